#include "platform/registry_store.h"

#include "platform/clock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace quenby {

namespace {

    constexpr const char* kHeader = "Windows Registry Editor Version 5.00";
    constexpr int kRootCount = 4;
    const char* const kRootNames[kRootCount]
        = { "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT", "HKEY_USERS" };

    // Registry names ignore case as the system's do for the names programs use (ASCII).
    std::string Fold(const std::string& text)
    {
        std::string out = text;
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        return out;
    }

    bool EqualsIgnoringCase(const std::string& a, const char* b)
    {
        const size_t n = std::strlen(b);
        if (a.size() != n)
            return false;
        for (size_t i = 0; i < n; ++i) {
            char x = a[i], y = b[i];
            if (x >= 'a' && x <= 'z')
                x = static_cast<char>(x - 'a' + 'A');
            if (y >= 'a' && y <= 'z')
                y = static_cast<char>(y - 'a' + 'A');
            if (x != y)
                return false;
        }
        return true;
    }

    bool HasControl(const std::string& text)
    {
        for (unsigned char c : text) {
            if (c < 0x20 || c == 0x7f)
                return true;
        }
        return false;
    }

    std::vector<std::string> SplitKeyPath(const std::string& keyPath)
    {
        std::vector<std::string> parts;
        size_t pos = 0;
        while (pos <= keyPath.size()) {
            size_t sep = keyPath.find('\\', pos);
            if (sep == std::string::npos)
                sep = keyPath.size();
            if (sep > pos)
                parts.push_back(keyPath.substr(pos, sep - pos));
            pos = sep + 1;
        }
        return parts;
    }

    // --- UTF-8 and UTF-16LE, for values stored as hex(1)/hex(2) and files saved in UTF-16 ----
    // Bytes that are not UTF-8 travel as U+DC80..U+DCFF so that any text comes back unchanged.

    void AppendUtf8(std::string& out, uint32_t cp)
    {
        if (cp >= 0xDC80 && cp <= 0xDCFF) {
            out += static_cast<char>(cp - 0xDC00);
        } else if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::vector<uint8_t> Utf8ToUtf16Le(const std::string& text)
    {
        std::vector<uint8_t> out;
        auto unit = [&out](uint32_t u) {
            out.push_back(static_cast<uint8_t>(u & 0xFF));
            out.push_back(static_cast<uint8_t>(u >> 8));
        };
        const auto* s = reinterpret_cast<const unsigned char*>(text.data());
        const size_t n = text.size();
        for (size_t i = 0; i < n;) {
            const unsigned char c = s[i];
            uint32_t cp = 0;
            size_t len = 0;
            if (c < 0x80) {
                cp = c;
                len = 1;
            } else if ((c & 0xE0) == 0xC0) {
                cp = c & 0x1F;
                len = 2;
            } else if ((c & 0xF0) == 0xE0) {
                cp = c & 0x0F;
                len = 3;
            } else if ((c & 0xF8) == 0xF0) {
                cp = c & 0x07;
                len = 4;
            }
            bool ok = len > 0 && i + len <= n;
            for (size_t k = 1; ok && k < len; ++k) {
                if ((s[i + k] & 0xC0) != 0x80)
                    ok = false;
                else
                    cp = (cp << 6) | (s[i + k] & 0x3F);
            }
            static const uint32_t minimum[5] = { 0, 0, 0x80, 0x800, 0x10000 };
            if (ok && (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
                ok = false;
            if (!ok) {
                unit(0xDC00 + c);
                ++i;
                continue;
            }
            if (cp >= 0x10000) {
                cp -= 0x10000;
                unit(0xD800 + (cp >> 10));
                unit(0xDC00 + (cp & 0x3FF));
            } else {
                unit(cp);
            }
            i += len;
        }
        return out;
    }

    std::string Utf16LeToUtf8(const uint8_t* bytes, size_t size)
    {
        std::string out;
        const size_t units = size / 2;
        for (size_t i = 0; i < units; ++i) {
            uint32_t u = bytes[2 * i] | (bytes[2 * i + 1] << 8);
            if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
                const uint32_t v = bytes[2 * i + 2] | (bytes[2 * i + 3] << 8);
                if (v >= 0xDC00 && v <= 0xDFFF) {
                    AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                    ++i;
                    continue;
                }
            }
            if (u >= 0xD800 && u <= 0xDFFF && !(u >= 0xDC80 && u <= 0xDCFF))
                u = 0xFFFD;
            AppendUtf8(out, u);
        }
        return out;
    }

    // --- In-memory keys ----------------------------------------------------------------------

    struct Key {
        std::string name;
        std::vector<RegistryValue> values;
        std::unordered_map<std::string, size_t> valueIndex;
        std::vector<std::unique_ptr<Key>> subkeys;
        std::unordered_map<std::string, size_t> subkeyIndex;

        Key* Child(const std::string& childName) const
        {
            auto it = subkeyIndex.find(Fold(childName));
            return it == subkeyIndex.end() ? nullptr : subkeys[it->second].get();
        }
        Key* ChildOrNew(const std::string& childName)
        {
            if (Key* k = Child(childName))
                return k;
            subkeys.push_back(std::make_unique<Key>());
            subkeys.back()->name = childName;
            subkeyIndex.emplace(Fold(childName), subkeys.size() - 1);
            return subkeys.back().get();
        }
        const RegistryValue* Value(const std::string& valueName) const
        {
            auto it = valueIndex.find(Fold(valueName));
            return it == valueIndex.end() ? nullptr : &values[it->second];
        }
        // Returns whether anything changed. An existing value keeps its name and place.
        bool SetValue(RegistryValue value)
        {
            auto it = valueIndex.find(Fold(value.name));
            if (it == valueIndex.end()) {
                valueIndex.emplace(Fold(value.name), values.size());
                values.push_back(std::move(value));
                return true;
            }
            RegistryValue& old = values[it->second];
            value.name = old.name;
            if (old.type == value.type && old.text == value.text && old.integer == value.integer
                && old.bytes == value.bytes)
                return false;
            old = std::move(value);
            return true;
        }
        bool EraseValue(const std::string& valueName)
        {
            auto it = valueIndex.find(Fold(valueName));
            if (it == valueIndex.end())
                return false;
            values.erase(values.begin() + static_cast<std::ptrdiff_t>(it->second));
            valueIndex.clear();
            for (size_t i = 0; i < values.size(); ++i)
                valueIndex.emplace(Fold(values[i].name), i);
            return true;
        }
        bool EraseChild(const std::string& childName)
        {
            auto it = subkeyIndex.find(Fold(childName));
            if (it == subkeyIndex.end())
                return false;
            subkeys.erase(subkeys.begin() + static_cast<std::ptrdiff_t>(it->second));
            subkeyIndex.clear();
            for (size_t i = 0; i < subkeys.size(); ++i)
                subkeyIndex.emplace(Fold(subkeys[i]->name), i);
            return true;
        }
    };

    const Key* Find(const Key& root, const std::vector<std::string>& parts)
    {
        const Key* key = &root;
        for (const auto& part : parts) {
            key = key->Child(part);
            if (!key)
                return nullptr;
        }
        return key;
    }

    struct FileStamp {
        bool exists = false;
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        struct timespec mtime { };

        bool operator==(const FileStamp& o) const
        {
            return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size
                && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
        }
    };

    FileStamp StampOf(const std::string& path)
    {
        FileStamp stamp;
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            stamp.exists = true;
            stamp.dev = st.st_dev;
            stamp.ino = st.st_ino;
            stamp.size = st.st_size;
            stamp.mtime = st.st_mtim;
        }
        return stamp;
    }

    bool ReadFileBytes(const std::string& path, std::string& bytes)
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return false;
        bytes.clear();
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            bytes.append(buf, n);
        const bool ok = !std::ferror(f);
        std::fclose(f);
        return ok;
    }

    // --- Parsing -------------------------------------------------------------------------------
    // Both our own export form and Wine's hive files. Lines that do not parse are skipped: a
    // damaged file loses those lines, never the program.

    int HexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Reads a quoted text starting after the opening quote; pos ends after the closing quote.
    // The export form escapes only backslash and quote; Wine's also control characters and
    // \xHHHH for other characters.
    bool ParseQuoted(const std::string& line, size_t& pos, bool wine, std::string& out)
    {
        out.clear();
        while (pos < line.size()) {
            const char c = line[pos++];
            if (c == '"')
                return true;
            if (c != '\\' || pos >= line.size()) {
                out += c;
                continue;
            }
            const char e = line[pos];
            if (e == '\\' || e == '"') {
                out += e;
                ++pos;
            } else if (!wine) {
                out += '\\'; // a lone backslash written by hand stays as it is
            } else if (e == 'n' || e == 'r' || e == 't' || e == 'a' || e == 'b' || e == 'f'
                || e == 'v' || e == 'e') {
                static const char from[] = "nrtabfve";
                static const char to[] = "\n\r\t\a\b\f\v\x1b";
                out += to[std::strchr(from, e) - from];
                ++pos;
            } else if (e == 'x') {
                ++pos;
                uint32_t cp = 0;
                int digits = 0;
                while (digits < 4 && pos < line.size() && HexDigit(line[pos]) >= 0) {
                    cp = cp * 16 + static_cast<uint32_t>(HexDigit(line[pos++]));
                    ++digits;
                }
                if (digits == 0)
                    out += 'x';
                else
                    AppendUtf8(out, cp);
            } else if (e >= '0' && e <= '7') {
                uint32_t cp = 0;
                int digits = 0;
                while (digits < 3 && pos < line.size() && line[pos] >= '0' && line[pos] <= '7') {
                    cp = cp * 8 + static_cast<uint32_t>(line[pos++] - '0');
                    ++digits;
                }
                AppendUtf8(out, cp);
            } else {
                out += e;
                ++pos;
            }
        }
        return false; // no closing quote
    }

    bool ParseHexBytes(const std::string& text, std::vector<uint8_t>& bytes)
    {
        bytes.clear();
        size_t pos = 0;
        while (pos < text.size()) {
            size_t comma = text.find(',', pos);
            if (comma == std::string::npos)
                comma = text.size();
            std::string item = text.substr(pos, comma - pos);
            const size_t a = item.find_first_not_of(" \t");
            const size_t b = item.find_last_not_of(" \t");
            item = a == std::string::npos ? std::string() : item.substr(a, b - a + 1);
            pos = comma + 1;
            if (item.empty()) {
                if (comma == text.size())
                    break; // a trailing comma
                return false;
            }
            if (item.size() > 2 || HexDigit(item[0]) < 0
                || (item.size() == 2 && HexDigit(item[1]) < 0))
                return false;
            bytes.push_back(static_cast<uint8_t>(
                item.size() == 2 ? HexDigit(item[0]) * 16 + HexDigit(item[1]) : HexDigit(item[0])));
        }
        return true;
    }

    // The data part after "=": a string, dword:, hex:, hex(n): or Wine's str(n):.
    bool ParseData(const std::string& data, bool wine, RegistryValue& value)
    {
        if (data.empty())
            return false;
        if (data[0] == '"') {
            size_t pos = 1;
            value.type = RegistryValue::Type::String;
            return ParseQuoted(data, pos, wine, value.text);
        }
        const size_t colon = data.find(':');
        if (colon == std::string::npos)
            return false;
        std::string kind = Fold(data.substr(0, colon));
        const std::string rest = data.substr(colon + 1);
        if (kind == "dword") {
            std::string digits = rest;
            while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t'))
                digits.pop_back();
            if (digits.empty() || digits.size() > 8)
                return false;
            uint32_t v = 0;
            for (char c : digits) {
                if (HexDigit(c) < 0)
                    return false;
                v = v * 16 + static_cast<uint32_t>(HexDigit(c));
            }
            value.type = RegistryValue::Type::Integer;
            value.integer = v;
            return true;
        }
        if (kind.rfind("str", 0) == 0 && !rest.empty() && rest[0] == '"') {
            size_t pos = 1;
            value.type = RegistryValue::Type::String;
            return ParseQuoted(rest, pos, wine, value.text);
        }
        int sub = 3; // hex: is REG_BINARY
        if (kind != "hex") {
            if (kind.size() < 6 || kind.rfind("hex(", 0) != 0 || kind.back() != ')')
                return false;
            const std::string n = kind.substr(4, kind.size() - 5);
            char* end = nullptr;
            const long v = std::strtol(n.c_str(), &end, 16);
            if (n.empty() || *end != '\0')
                return false;
            sub = static_cast<int>(v);
        }
        std::vector<uint8_t> bytes;
        if (!ParseHexBytes(rest, bytes))
            return false;
        if (sub == 1 || sub == 2) {
            size_t size = bytes.size() & ~size_t(1);
            while (size >= 2 && bytes[size - 1] == 0 && bytes[size - 2] == 0)
                size -= 2;
            value.type = RegistryValue::Type::String;
            value.text = Utf16LeToUtf8(bytes.data(), size);
        } else if (sub == 4 && bytes.size() == 4) {
            value.type = RegistryValue::Type::Integer;
            value.integer = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8)
                | (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
        } else {
            value.type = RegistryValue::Type::Binary;
            value.bytes = std::move(bytes);
        }
        return true;
    }

    std::string DecodeText(const std::string& raw)
    {
        if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF
            && static_cast<unsigned char>(raw[1]) == 0xFE)
            return Utf16LeToUtf8(reinterpret_cast<const uint8_t*>(raw.data()) + 2, raw.size() - 2);
        if (raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0)
            return raw.substr(3);
        return raw;
    }

    // Own form: sections name their root ("[HKEY_LOCAL_MACHINE\SOFTWARE\...]").
    // Wine form: sections are relative to the file's root, with doubled backslashes and a time
    // stamp after the bracket; every key lands under wineRoot.
    void Parse(const std::string& raw, Key* roots, bool wine, Key* wineRoot)
    {
        const std::string text = DecodeText(raw);
        Key* current = nullptr;
        size_t pos = 0;
        auto nextLine = [&](std::string& line) {
            if (pos >= text.size())
                return false;
            size_t eol = text.find('\n', pos);
            if (eol == std::string::npos)
                eol = text.size();
            line = text.substr(pos, eol - pos);
            pos = eol + 1;
            while (
                !line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
                line.pop_back();
            const size_t first = line.find_first_not_of(" \t");
            line = first == std::string::npos ? std::string() : line.substr(first);
            return true;
        };
        std::string line;
        while (nextLine(line)) {
            if (line.empty() || line[0] == ';' || line[0] == '#')
                continue;
            if (line[0] == '[') {
                current = nullptr;
                const size_t close = line.rfind(']');
                if (close == std::string::npos || close < 2 || line[1] == '-')
                    continue;
                std::string name = line.substr(1, close - 1);
                if (wine) {
                    std::string unescaped;
                    size_t p = 0;
                    ParseQuoted(name + '"', p, true, unescaped);
                    name = unescaped;
                }
                std::vector<std::string> parts = SplitKeyPath(name);
                if (parts.empty())
                    continue;
                Key* key = nullptr;
                size_t from = 0;
                if (wine) {
                    key = wineRoot;
                } else {
                    for (int r = 0; r < kRootCount; ++r) {
                        if (EqualsIgnoringCase(parts[0], kRootNames[r]))
                            key = &roots[r];
                    }
                    from = 1;
                }
                if (!key)
                    continue;
                for (size_t i = from; i < parts.size(); ++i)
                    key = key->ChildOrNew(parts[i]);
                current = key;
                continue;
            }
            if (!current || (line[0] != '"' && line[0] != '@'))
                continue;
            RegistryValue value;
            size_t p = 1;
            if (line[0] == '"') {
                if (!ParseQuoted(line, p, wine, value.name))
                    continue;
            }
            while (p < line.size() && (line[p] == ' ' || line[p] == '\t'))
                ++p;
            if (p >= line.size() || line[p] != '=')
                continue;
            ++p;
            while (p < line.size() && (line[p] == ' ' || line[p] == '\t'))
                ++p;
            std::string data = line.substr(p);
            // Long binary data goes on over several lines, each but the last ending in "\".
            if (data.rfind("hex", 0) == 0 || data.rfind("HEX", 0) == 0) {
                std::string more;
                while (!data.empty() && data.back() == '\\' && nextLine(more)) {
                    data.pop_back();
                    data += more;
                }
            }
            if (ParseData(data, wine, value))
                current->SetValue(std::move(value));
        }
    }

    // --- Writing the export form ---------------------------------------------------------------

    std::string QuoteText(const std::string& text)
    {
        std::string out = "\"";
        for (char c : text) {
            if (c == '\\' || c == '"')
                out += '\\';
            out += c;
        }
        out += '"';
        return out;
    }

    void AppendHex(std::string& out, const std::vector<uint8_t>& bytes)
    {
        static const char digits[] = "0123456789abcdef";
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (i)
                out += ',';
            out += digits[bytes[i] >> 4];
            out += digits[bytes[i] & 15];
        }
    }

    void AppendKey(std::string& out, const Key& key, const std::string& path)
    {
        out += "[" + path + "]\r\n";
        for (const auto& v : key.values) {
            out += v.name.empty() ? std::string("@") : QuoteText(v.name);
            out += '=';
            switch (v.type) {
            case RegistryValue::Type::String:
                if (HasControl(v.text)) {
                    // A line break inside a text would end the line: the text goes as UTF-16.
                    std::vector<uint8_t> bytes = Utf8ToUtf16Le(v.text);
                    bytes.push_back(0);
                    bytes.push_back(0);
                    out += "hex(1):";
                    AppendHex(out, bytes);
                } else {
                    out += QuoteText(v.text);
                }
                break;
            case RegistryValue::Type::Integer: {
                char buf[20];
                std::snprintf(buf, sizeof buf, "dword:%08x", v.integer);
                out += buf;
                break;
            }
            case RegistryValue::Type::Binary:
                out += "hex:";
                AppendHex(out, v.bytes);
                break;
            }
            out += "\r\n";
        }
        out += "\r\n";
        for (const auto& child : key.subkeys)
            AppendKey(out, *child, path + "\\" + child->name);
    }

    std::string Serialise(const Key* roots)
    {
        std::string out = std::string(kHeader) + "\r\n\r\n";
        for (int r = 0; r < kRootCount; ++r) {
            const Key& root = roots[r];
            if (!root.values.empty()) {
                Key copy;
                copy.values = root.values;
                AppendKey(out, copy, kRootNames[r]);
            }
            for (const auto& child : root.subkeys)
                AppendKey(out, *child, std::string(kRootNames[r]) + "\\" + child->name);
        }
        return out;
    }

    std::string ParentFolder(const std::string& path)
    {
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            return ".";
        return slash == 0 ? "/" : path.substr(0, slash);
    }

    bool MakeFolders(const std::string& folder)
    {
        struct stat st;
        if (::stat(folder.c_str(), &st) == 0)
            return S_ISDIR(st.st_mode);
        const std::string parent = ParentFolder(folder);
        if (parent != folder && !MakeFolders(parent))
            return false;
        return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
    }

    // Temporary file beside the target, flushed to disk, then renamed over it: a crash leaves
    // either the old file or the new one, never half of one.
    bool SaveAtomically(
        const std::string& path, const std::string& text, bool createFolders, std::string& error)
    {
        const std::string folder = ParentFolder(path);
        if (createFolders && !MakeFolders(folder)) {
            error = "cannot create the folder " + folder + ": " + std::strerror(errno);
            return false;
        }
        std::string temp = path + ".XXXXXX";
        const int fd = ::mkstemp(temp.data());
        if (fd < 0) {
            error = "cannot create a file beside " + path + ": " + std::strerror(errno);
            return false;
        }
        ::fchmod(fd, 0644);
        size_t done = 0;
        bool ok = true;
        while (ok && done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ok = false;
            else
                done += static_cast<size_t>(n);
        }
        ok = ok && ::fsync(fd) == 0;
        const int savedErrno = errno;
        ok = (::close(fd) == 0) && ok;
        if (ok && ::rename(temp.c_str(), path.c_str()) != 0)
            ok = false;
        if (!ok) {
            error = "cannot save " + path + ": " + std::strerror(errno ? errno : savedErrno);
            ::unlink(temp.c_str());
            return false;
        }
        const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
        return true;
    }

    std::string HomeFolder()
    {
        std::string home = Environment("HOME");
        if (home.empty()) {
            if (const struct passwd* pw = ::getpwuid(::getuid()))
                home = pw->pw_dir ? pw->pw_dir : "";
        }
        return home;
    }

    // The named file when QUENBY_REGISTRY names one (isDefault false), else the user's.
    std::string DefaultStorePath(bool& isDefault)
    {
        const std::string own = Environment("QUENBY_REGISTRY");
        isDefault = own.empty();
        if (!own.empty())
            return own;
        const std::string xdg = Environment("XDG_CONFIG_HOME");
        if (!xdg.empty() && xdg[0] == '/')
            return xdg + "/Holvane/Quenby.reg";
        return HomeFolder() + "/.config/Holvane/Quenby.reg";
    }

    std::string DefaultWinePrefix()
    {
        const std::string prefix = Environment("WINEPREFIX");
        if (!prefix.empty())
            return prefix;
        return HomeFolder() + "/.wine";
    }

    std::unique_ptr<RegistryStore>& InstanceSlot()
    {
        static std::unique_ptr<RegistryStore> store;
        return store;
    }

    void ValidateNames(const std::vector<std::string>& parts, const std::string* valueName)
    {
        for (const auto& part : parts) {
            if (HasControl(part))
                throw RegistryError("Invalid registry key name");
        }
        if (valueName && HasControl(*valueName))
            throw RegistryError("Invalid registry value name");
    }

} // namespace

// A hive read from a Wine prefix, kept while its file is unchanged.
struct WineHive {
    std::string file;
    FileStamp stamp;
    bool loaded = false;
    Key root;
};

struct RegistryStore::Impl {
    Key roots[kRootCount];
    FileStamp stamp;
    bool loaded = false;
    WineHive system;
    WineHive user;
};

namespace {

    const Key* WineKey(RegistryStore::Impl& impl, const std::string& prefix, RegistryRoot root,
        const std::vector<std::string>& parts)
    {
        WineHive* hive = nullptr;
        std::vector<std::string> path = parts;
        switch (root) {
        case RegistryRoot::LocalMachine:
            hive = &impl.system;
            break;
        case RegistryRoot::CurrentUser:
            hive = &impl.user;
            break;
        case RegistryRoot::ClassesRoot:
            hive = &impl.system;
            path.insert(path.begin(), { "Software", "Classes" });
            break;
        case RegistryRoot::Users:
            return nullptr;
        }
        if (prefix.empty())
            return nullptr;
        const std::string file = prefix + (hive == &impl.user ? "/user.reg" : "/system.reg");
        const FileStamp now = StampOf(file);
        if (!hive->loaded || hive->file != file || !(hive->stamp == now)) {
            hive->root = Key();
            hive->file = file;
            hive->stamp = now;
            hive->loaded = true;
            std::string raw;
            if (now.exists && ReadFileBytes(file, raw))
                Parse(raw, nullptr, true, &hive->root);
        }
        if (const Key* key = Find(hive->root, path))
            return key;
        // A 64-bit prefix keeps the keys of 32-bit programs such as the simulator apart.
        if (hive == &impl.system && path.size() > 1 && EqualsIgnoringCase(path[0], "Software")
            && !EqualsIgnoringCase(path[1], "Wow6432Node")) {
            path.insert(path.begin() + 1, "Wow6432Node");
            return Find(hive->root, path);
        }
        return nullptr;
    }

} // namespace

RegistryStore& RegistryStore::Instance()
{
    auto& slot = InstanceSlot();
    if (!slot) {
        bool isDefault = false;
        slot = std::make_unique<RegistryStore>(DefaultStorePath(isDefault));
        slot->m_createFolders = isDefault;
    }
    return *slot;
}

void RegistryStore::UseFile(const std::string& nativePath)
{
    if (nativePath.empty())
        InstanceSlot().reset();
    else
        InstanceSlot() = std::make_unique<RegistryStore>(nativePath);
}

RegistryStore::RegistryStore(std::string nativePath)
    : m_path(std::move(nativePath))
    , m_winePrefix(DefaultWinePrefix())
    , m_impl(std::make_shared<Impl>())
{
}

void RegistryStore::SetWinePrefix(const std::string& nativePrefix) { m_winePrefix = nativePrefix; }

// Reads the file again only when it changed on disk (size, time, inode) since it was last read
// or saved; a missing file is an empty store.
void RegistryStore::Refresh()
{
    const FileStamp now = StampOf(m_path);
    if (m_impl->loaded && m_impl->stamp == now)
        return;
    for (auto& root : m_impl->roots)
        root = Key();
    m_impl->stamp = now;
    m_impl->loaded = true;
    if (!now.exists)
        return;
    std::string raw;
    if (ReadFileBytes(m_path, raw)) {
        ++m_loadCount;
        Parse(raw, m_impl->roots, false, nullptr);
    } else {
        m_impl->loaded = false; // try again next time
    }
}

void RegistryStore::Save()
{
    std::string error;
    if (!SaveAtomically(m_path, Serialise(m_impl->roots), m_createFolders, error)) {
        // The memory now differs from the file: read the file again on the next access.
        m_impl->loaded = false;
        throw RegistryError(error);
    }
    m_impl->stamp = StampOf(m_path);
}

bool RegistryStore::KeyExists(RegistryRoot root, const std::string& keyPath)
{
    Refresh();
    const auto parts = SplitKeyPath(keyPath);
    if (Find(m_impl->roots[static_cast<int>(root)], parts))
        return true;
    return WineKey(*m_impl, m_winePrefix, root, parts) != nullptr;
}

void RegistryStore::CreateKey(RegistryRoot root, const std::string& keyPath)
{
    Refresh();
    if (m_failWrites)
        throw RegistryError("Registry write refused: " + keyPath);
    const auto parts = SplitKeyPath(keyPath);
    ValidateNames(parts, nullptr);
    if (parts.empty() || Find(m_impl->roots[static_cast<int>(root)], parts))
        return;
    Key* key = &m_impl->roots[static_cast<int>(root)];
    for (const auto& part : parts)
        key = key->ChildOrNew(part);
    Save();
}

std::optional<RegistryValue> RegistryStore::ReadValue(
    RegistryRoot root, const std::string& keyPath, const std::string& name)
{
    Refresh();
    const auto parts = SplitKeyPath(keyPath);
    const Key* key = Find(m_impl->roots[static_cast<int>(root)], parts);
    if (!key)
        key = WineKey(*m_impl, m_winePrefix, root, parts);
    if (!key)
        return std::nullopt;
    const RegistryValue* value = key->Value(name);
    if (!value)
        return std::nullopt;
    return *value;
}

std::vector<std::string> RegistryStore::ValueNames(RegistryRoot root, const std::string& keyPath)
{
    Refresh();
    const auto parts = SplitKeyPath(keyPath);
    const Key* key = Find(m_impl->roots[static_cast<int>(root)], parts);
    if (!key)
        key = WineKey(*m_impl, m_winePrefix, root, parts);
    std::vector<std::string> names;
    if (key) {
        for (const auto& v : key->values)
            names.push_back(v.name);
    }
    return names;
}

std::vector<std::string> RegistryStore::SubkeyNames(RegistryRoot root, const std::string& keyPath)
{
    Refresh();
    const auto parts = SplitKeyPath(keyPath);
    const Key* key = Find(m_impl->roots[static_cast<int>(root)], parts);
    if (!key)
        key = WineKey(*m_impl, m_winePrefix, root, parts);
    std::vector<std::string> names;
    if (key) {
        for (const auto& k : key->subkeys)
            names.push_back(k->name);
    }
    return names;
}

namespace {
    void Write(RegistryStore::Impl& impl, RegistryRoot root, const std::string& keyPath,
        RegistryValue value, bool& changed)
    {
        const auto parts = SplitKeyPath(keyPath);
        ValidateNames(parts, &value.name);
        if (parts.empty())
            throw RegistryError("Registry write without a key: " + value.name);
        Key* key = &impl.roots[static_cast<int>(root)];
        for (const auto& part : parts) {
            Key* next = key->Child(part);
            if (!next) {
                next = key->ChildOrNew(part);
                changed = true;
            }
            key = next;
        }
        if (key->SetValue(std::move(value)))
            changed = true;
    }
} // namespace

void RegistryStore::WriteValue(RegistryRoot root, const std::string& keyPath, RegistryValue value)
{
    Refresh();
    if (m_failWrites)
        throw RegistryError("Registry write refused: " + value.name);
    bool changed = false;
    Write(*m_impl, root, keyPath, std::move(value), changed);
    if (changed)
        Save();
}

void RegistryStore::WriteString(
    RegistryRoot root, const std::string& keyPath, const std::string& name, const std::string& text)
{
    RegistryValue value;
    value.name = name;
    value.type = RegistryValue::Type::String;
    value.text = text;
    WriteValue(root, keyPath, std::move(value));
}

void RegistryStore::WriteInteger(
    RegistryRoot root, const std::string& keyPath, const std::string& name, uint32_t integer)
{
    RegistryValue value;
    value.name = name;
    value.type = RegistryValue::Type::Integer;
    value.integer = integer;
    WriteValue(root, keyPath, std::move(value));
}

void RegistryStore::WriteBinary(RegistryRoot root, const std::string& keyPath,
    const std::string& name, const std::vector<uint8_t>& bytes)
{
    RegistryValue value;
    value.name = name;
    value.type = RegistryValue::Type::Binary;
    value.bytes = bytes;
    WriteValue(root, keyPath, std::move(value));
}

void RegistryStore::DeleteValue(
    RegistryRoot root, const std::string& keyPath, const std::string& name)
{
    Refresh();
    if (m_failDeletes)
        throw RegistryError("Registry delete refused: " + name);
    Key* key = const_cast<Key*>(Find(m_impl->roots[static_cast<int>(root)], SplitKeyPath(keyPath)));
    if (key && key->EraseValue(name))
        Save();
}

void RegistryStore::DeleteKey(RegistryRoot root, const std::string& keyPath)
{
    Refresh();
    if (m_failDeletes)
        throw RegistryError("Registry delete refused: " + keyPath);
    auto parts = SplitKeyPath(keyPath);
    if (parts.empty())
        throw RegistryError("A registry root cannot be deleted");
    const std::string last = parts.back();
    parts.pop_back();
    Key* parent = const_cast<Key*>(Find(m_impl->roots[static_cast<int>(root)], parts));
    const Key* key = parent ? parent->Child(last) : nullptr;
    if (!key)
        return;
    if (!key->subkeys.empty())
        throw RegistryError("Registry key has subkeys: " + keyPath);
    parent->EraseChild(last);
    Save();
}

} // namespace quenby
