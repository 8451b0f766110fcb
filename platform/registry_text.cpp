/*
 * Turns registry text into a tree of RegistryKey objects and back. Both readers go through one
 * Parse, which decodes the bytes to UTF-8 and walks them line by line: a bracketed line chooses
 * the current key, and a value line goes through ParseQuoted and ParseData into SetValue. Writing
 * walks the same tree depth first, a key before its subkeys, and gives the export form only. A key
 * finds its children and values through maps from the folded name to a position in its vectors, so
 * vectors and maps must change together, as the methods here make them do.
 */
#include "platform/registry_text.h"

#include "platform/case_fold.h"
#include "platform/text_encoding.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quenby {

namespace {

    constexpr const char* kHeader = "Windows Registry Editor Version 5.00";
    // Indexed by RegistryRoot, so the order must follow that enum. Parse and
    // SerialiseRegistryExport use the position here as the index into the roots.
    const char* const kRootNames[RegistryRootCount]
        = { "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT", "HKEY_USERS" };

    // Registry names ignore case by the program's one fold.
    std::string Fold(const std::string& text) { return FoldCase(text); }

    // Adds one UTF-16 unit low byte first, the order Utf16LeBytesToUtf8 reads: 0x00E9 becomes E9
    // 00.
    void AppendUnit(std::string& out, uint32_t unit)
    {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>((unit >> 8) & 0xFF);
    }

    // The value of a hex digit in either case, or -1, which the callers use as their test for the
    // end of a number or for bad input.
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
    // \xHHHH for other characters, one UTF-16 unit each, so that a pair comes as two escapes.
    bool ParseQuoted(const std::string& line, size_t& pos, bool wine, std::string& out)
    {
        out.clear();
        // Units are gathered rather than converted one by one because a surrogate pair only makes
        // sense whole: \xd83d\xde00 collects 3D D8 00 DE and becomes the single character U+1F600.
        std::string units; // escaped units not yet converted
        auto flush = [&] {
            if (!units.empty())
                out += Utf16LeBytesToUtf8(units);
            units.clear();
        };
        while (pos < line.size()) {
            const char c = line[pos++];
            if (c == '"') {
                flush();
                return true;
            }
            // A backslash that is the last character has nothing to escape and is kept as text.
            if (c != '\\' || pos >= line.size()) {
                flush();
                out += c;
                continue;
            }
            const char e = line[pos];
            // A numeric escape may complete a pair begun by the one before, so the units stay
            // open. Before anything else they must be written out, or the text would come out of
            // order.
            if (e != 'x' && !(wine && e >= '0' && e <= '7'))
                flush();
            if (e == '\\' || e == '"') {
                out += e;
                ++pos;
            } else if (!wine) {
                // pos stays on the character after the backslash, so the next round takes it as
                // ordinary text: C:\Temp keeps both its backslash and its T.
                out += '\\'; // a lone backslash written by hand stays as it is
            } else if (e == 'n' || e == 'r' || e == 't' || e == 'a' || e == 'b' || e == 'f'
                || e == 'v' || e == 'e') {
                static const char from[] = "nrtabfve";
                static const char to[] = "\n\r\t\a\b\f\v\x1b";
                // The two tables run in parallel: the place of the letter in from is the place of
                // its control character in to.
                out += to[std::strchr(from, e) - from];
                ++pos;
            } else if (e == 'x') {
                ++pos;
                uint32_t cp = 0;
                int digits = 0;
                // Stops after four digits or at the first other character, so \x41g is U+0041
                // followed by a plain g.
                while (digits < 4 && pos < line.size() && HexDigit(line[pos]) >= 0) {
                    cp = cp * 16 + static_cast<uint32_t>(HexDigit(line[pos++]));
                    ++digits;
                }
                // Without digits the x stands for itself and the backslash is dropped.
                if (digits == 0) {
                    flush();
                    out += 'x';
                } else {
                    AppendUnit(units, cp);
                }
            } else if (e >= '0' && e <= '7') {
                uint32_t cp = 0;
                int digits = 0;
                // Up to three octal digits, taken as a UTF-16 unit and not as a UTF-8 byte: \351
                // is 233, which is U+00E9.
                while (digits < 3 && pos < line.size() && line[pos] >= '0' && line[pos] <= '7') {
                    cp = cp * 8 + static_cast<uint32_t>(line[pos++] - '0');
                    ++digits;
                }
                AppendUnit(units, cp);
            } else {
                out += e;
                ++pos;
            }
        }
        flush();
        // out still holds what was read up to the end of the line, so callers must go by the
        // result and not by the text.
        return false; // no closing quote
    }

    // Reads comma-separated bytes of one or two hex digits with blanks allowed around them: "de,
    // a" gives 0xDE and 0x0A. Empty text succeeds with no bytes. An empty item that a comma
    // follows fails, and bytes may then hold the items before it.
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
            // Whatever follows the closing quote is ignored.
            return ParseQuoted(data, pos, wine, value.text);
        }
        const size_t colon = data.find(':');
        if (colon == std::string::npos)
            return false;
        // The kind is compared with upper-case words below, which relies on the fold giving upper
        // case; "dword" and "DWORD" are then the same.
        std::string kind = Fold(data.substr(0, colon));
        const std::string rest = data.substr(colon + 1);
        if (kind == "DWORD") {
            std::string digits = rest;
            while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t'))
                digits.pop_back();
            // Eight hex digits are the most that fit 32 bits, so the sum below cannot overflow.
            // Fewer are accepted: "1f" is 1 * 16 + 15 = 31.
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
        // The number in the parentheses is not looked at: str(2):"..." is stored as a String like
        // any other.
        if (kind.rfind("STR", 0) == 0 && !rest.empty() && rest[0] == '"') {
            size_t pos = 1;
            value.type = RegistryValue::Type::String;
            return ParseQuoted(rest, pos, wine, value.text);
        }
        int sub = 3; // hex: is REG_BINARY
        if (kind != "HEX") {
            if (kind.size() < 6 || kind.rfind("HEX(", 0) != 0 || kind.back() != ')')
                return false;
            // Takes what stands between "HEX(" and ")": for "HEX(2)" that is one character from
            // position 4. The number is hexadecimal, so hex(b) gives 11.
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
        // Types 1 and 2 hold UTF-16LE text. An odd last byte is dropped, then the zero units at
        // the end: 41,00,00,00 shrinks from four bytes to two and gives "A".
        if (sub == 1 || sub == 2) {
            size_t size = bytes.size() & ~size_t(1);
            while (size >= 2 && bytes[size - 1] == 0 && bytes[size - 2] == 0)
                size -= 2;
            value.type = RegistryValue::Type::String;
            value.text = Utf16LeBytesToUtf8(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), size));
        } else if (sub == 4 && bytes.size() == 4) {
            value.type = RegistryValue::Type::Integer;
            value.integer = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8)
                | (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
        } else {
            // The type number is not kept in the value, so AppendSection writes this back as plain
            // "hex:".
            value.type = RegistryValue::Type::Binary;
            value.bytes = std::move(bytes);
        }
        return true;
    }

    // Brings the file to UTF-8 and takes off its byte-order mark, which would otherwise stick to
    // the first line. Bytes without a mark are passed on as they stand.
    std::string DecodeText(std::string_view raw)
    {
        if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF
            && static_cast<unsigned char>(raw[1]) == 0xFE)
            return Utf16LeBytesToUtf8(raw.substr(2));
        if (raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0)
            return std::string(raw.substr(3));
        return std::string(raw);
    }

    // Own form: sections name their root ("[HKEY_LOCAL_MACHINE\SOFTWARE\...]").
    // Wine form: sections are relative to the file's root, with doubled backslashes and a time
    // stamp after the bracket; every key lands under wineRoot.
    void Parse(std::string_view raw, RegistryKey* roots, bool wine, RegistryKey* wineRoot)
    {
        // Nothing is cleared first: the file is merged into what the keys already hold, and for a
        // value given twice the last data that parses wins. In the Wine form roots is null, in the
        // own form wineRoot is, so each may be touched only in its own branch.
        const std::string text = DecodeText(raw);
        RegistryKey* current = nullptr;
        size_t pos = 0;
        // Gives the next line without its line end and outer blanks, or false at the end of the
        // text. It shares pos with the main loop, so the continuation lines read further down are
        // not seen again as lines of their own.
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
                // Reset before anything can fail: the values below a skipped section must not land
                // in the key of the section before it.
                current = nullptr;
                // The last bracket is taken, so a key name may itself contain "]". A section
                // starting with "-" is skipped and deletes nothing.
                const size_t close = line.rfind(']');
                if (close == std::string::npos || close < 2 || line[1] == '-')
                    continue;
                std::string name = line.substr(1, close - 1);
                if (wine) {
                    std::string unescaped;
                    size_t p = 0;
                    // ParseQuoted stops at a closing quote, which a section name lacks, so one is
                    // added. Software\\Wine becomes Software\Wine before it is split into parts.
                    ParseQuoted(name + '"', p, true, unescaped);
                    name = unescaped;
                }
                std::vector<std::string> parts = SplitKeyPath(name);
                if (parts.empty())
                    continue;
                RegistryKey* key = nullptr;
                size_t from = 0;
                if (wine) {
                    key = wineRoot;
                } else {
                    // An unknown root leaves key null, and the whole section is then passed over.
                    for (int r = 0; r < RegistryRootCount; ++r) {
                        if (SameNoCase(parts[0], kRootNames[r]))
                            key = &roots[r];
                    }
                    from = 1;
                }
                if (!key)
                    continue;
                // Missing keys on the way are created, even when no value follows, so that empty
                // keys survive loading.
                for (size_t i = from; i < parts.size(); ++i)
                    key = key->ChildOrNew(parts[i]);
                // The pointer stays good while more keys are added, because subkeys holds each key
                // in its own allocation and only the owning pointers move when the vector grows.
                current = key;
                continue;
            }
            if (!current || (line[0] != '"' && line[0] != '@'))
                continue;
            // For "@" the name stays empty, which marks the default value, and p = 1 is already
            // past the sign. A quoted name moves p past its closing quote.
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
                // nextLine is tried last, so it takes a line only when the data really goes on.
                // "hex:01,02,\" followed by "03" becomes "hex:01,02,03".
                while (!data.empty() && data.back() == '\\' && nextLine(more)) {
                    data.pop_back();
                    data += more;
                }
            }
            if (ParseData(data, wine, value))
                current->SetValue(std::move(value));
        }
    }

    // Escapes just the two characters that ParseQuoted undoes in the export form: a\b becomes
    // "a\\b". Line breaks are not handled here, which is why AppendSection looks for control
    // characters in the text first.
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

    // Two digits for each byte and no line wrapping: the bytes 1 and 171 give "01,ab".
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

    // The path goes out unescaped, matching Parse, which takes section names of the export form as
    // they stand.
    void AppendSection(std::string& out, const RegistryKey& key, const std::string& path)
    {
        out += "[" + path + "]\r\n";
        for (const auto& v : key.values) {
            out += v.name.empty() ? std::string("@") : QuoteText(v.name);
            out += '=';
            switch (v.type) {
            case RegistryValue::Type::String:
                if (HasControlCharacter(v.text)) {
                    // A line break inside a text would end the line: the text goes as UTF-16.
                    const std::string units = Utf8ToUtf16LeBytes(v.text);
                    std::vector<uint8_t> bytes(units.begin(), units.end());
                    // The closing zero unit of the string, which ParseData strips again: "A" and a
                    // line feed give hex(1):41,00,0a,00,00,00.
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
                // Always 14 characters, the six of "dword:" and eight digits, so buf has room to
                // spare: 31 gives dword:0000001f.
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
    }

    // Each key gets its section even without values, so an empty key is there again after reading.
    // The recursion goes as deep as the tree.
    void AppendKey(std::string& out, const RegistryKey& key, const std::string& path)
    {
        AppendSection(out, key, path);
        for (const auto& child : key.subkeys)
            AppendKey(out, *child, path + "\\" + child->name);
    }

} // namespace

RegistryKey* RegistryKey::Child(const std::string& childName) const
{
    // The map holds positions, not pointers. Code that changes the public vectors, or a name in
    // them, directly would leave these positions wrong.
    auto it = m_subkeyIndex.find(Fold(childName));
    return it == m_subkeyIndex.end() ? nullptr : subkeys[it->second].get();
}

RegistryKey* RegistryKey::ChildOrNew(const std::string& childName)
{
    if (RegistryKey* k = Child(childName))
        return k;
    subkeys.push_back(std::make_unique<RegistryKey>());
    subkeys.back()->name = childName;
    // Added after the push, so the new key's position is size() - 1. The name keeps the spelling
    // of its first use, since later spellings find this same entry.
    m_subkeyIndex.emplace(Fold(childName), subkeys.size() - 1);
    return subkeys.back().get();
}

const RegistryValue* RegistryKey::Value(const std::string& valueName) const
{
    auto it = m_valueIndex.find(Fold(valueName));
    // Points into the values vector, so a later SetValue or EraseValue on this key may leave it
    // dangling.
    return it == m_valueIndex.end() ? nullptr : &values[it->second];
}

bool RegistryKey::SetValue(RegistryValue value)
{
    auto it = m_valueIndex.find(Fold(value.name));
    if (it == m_valueIndex.end()) {
        // Added before the push, so size() is the position the value is about to take.
        m_valueIndex.emplace(Fold(value.name), values.size());
        values.push_back(std::move(value));
        return true;
    }
    RegistryValue& old = values[it->second];
    // Keeps the spelling first stored, so a call differing only in the case of the name counts as
    // no change.
    value.name = old.name;
    if (old.type == value.type && old.text == value.text && old.integer == value.integer
        && old.bytes == value.bytes)
        return false;
    old = std::move(value);
    return true;
}

bool RegistryKey::EraseValue(const std::string& valueName)
{
    auto it = m_valueIndex.find(Fold(valueName));
    if (it == m_valueIndex.end())
        return false;
    // The values behind the erased one move down by one place, so their stored positions are stale
    // and the map is built anew. With three values, erasing the one at 1 makes the one at 2 the
    // new 1.
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(it->second));
    m_valueIndex.clear();
    for (size_t i = 0; i < values.size(); ++i)
        m_valueIndex.emplace(Fold(values[i].name), i);
    return true;
}

bool RegistryKey::EraseChild(const std::string& childName)
{
    auto it = m_subkeyIndex.find(Fold(childName));
    if (it == m_subkeyIndex.end())
        return false;
    // Destroys the key with everything below it, so pointers into that subtree end here. The
    // positions are then rebuilt as in EraseValue.
    subkeys.erase(subkeys.begin() + static_cast<std::ptrdiff_t>(it->second));
    m_subkeyIndex.clear();
    for (size_t i = 0; i < subkeys.size(); ++i)
        m_subkeyIndex.emplace(Fold(subkeys[i]->name), i);
    return true;
}

std::vector<std::string> SplitKeyPath(const std::string& keyPath)
{
    std::vector<std::string> parts;
    size_t pos = 0;
    // pos may equal the size after a trailing separator; that last round finds an empty part and
    // drops it. "\A\\B\" gives A and B.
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

const RegistryKey* FindKey(const RegistryKey& root, const std::vector<std::string>& parts)
{
    // With no parts the result is root itself.
    const RegistryKey* key = &root;
    for (const auto& part : parts) {
        key = key->Child(part);
        if (!key)
            return nullptr;
    }
    return key;
}

RegistryKey* FindKey(RegistryKey& root, const std::vector<std::string>& parts)
{
    // Shares the const search. The cast only takes off the const added in this call, as root came
    // in modifiable.
    return const_cast<RegistryKey*>(FindKey(static_cast<const RegistryKey&>(root), parts));
}

bool HasControlCharacter(const std::string& text)
{
    // Read as unsigned, since with a signed char the bytes of non-ASCII UTF-8 would be negative
    // and pass for control characters.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f)
            return true;
    }
    return false;
}

void ParseRegistryExport(std::string_view raw, RegistryKey (&roots)[RegistryRootCount])
{
    Parse(raw, roots, false, nullptr);
}

void ParseWineHive(std::string_view raw, RegistryKey& hiveRoot)
{
    Parse(raw, nullptr, true, &hiveRoot);
}

std::string SerialiseRegistryExport(const RegistryKey (&roots)[RegistryRootCount])
{
    // Roots come in the fixed order of kRootNames, keys and values in the order held, so an
    // unchanged tree gives the same text each time. The text is in the strings' own bytes, without
    // a byte-order mark.
    std::string out = std::string(kHeader) + "\r\n\r\n";
    for (int r = 0; r < RegistryRootCount; ++r) {
        const RegistryKey& root = roots[r];
        // A root's own values get a section of their own; its subkeys follow as keys.
        if (!root.values.empty())
            AppendSection(out, root, kRootNames[r]);
        for (const auto& child : root.subkeys)
            AppendKey(out, *child, std::string(kRootNames[r]) + "\\" + child->name);
    }
    return out;
}

} // namespace quenby
