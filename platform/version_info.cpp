#include "platform/version_info.h"

#include <cstdio>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quenby {

namespace {

    // The markers are assembled at run time with the line break after them, so the program's own
    // binary, which holds the pieces as constants, never reads as carrying a block.
    const char* const kBeginMarker = "--- QUENBY VERSION RESOURCE BEGIN ---";
    const char* const kEndMarker = "--- QUENBY VERSION RESOURCE END ---";
    const char* const kTranslationKey = "Translation";

    std::string MarkerLine(const char* marker) { return std::string(marker) + '\n'; }

    std::string Escape(const std::string& text)
    {
        std::string out;
        out.reserve(text.size());
        for (char c : text) {
            if (c == '\\')
                out += "\\\\";
            else if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else
                out += c;
        }
        return out;
    }

    std::string Unescape(const std::string& text)
    {
        std::string out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                const char n = text[++i];
                out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
            } else {
                out += text[i];
            }
        }
        return out;
    }

    std::string PrefixOf(uint16_t language, uint16_t codePage)
    {
        char buf[40];
        std::snprintf(buf, sizeof buf, "\\StringFileInfo\\%04x%04x\\", language, codePage);
        return buf;
    }

    bool ParseHex16(const std::string& text, uint16_t& value)
    {
        if (text.empty() || text.size() > 4)
            return false;
        unsigned v = 0;
        for (char c : text) {
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return false;
            v = v * 16 + static_cast<unsigned>(d);
        }
        value = static_cast<uint16_t>(v);
        return true;
    }

    // "0809 04e4, 0409 04b0": the pairs in order; malformed pairs are skipped.
    void ParseTranslations(const std::string& text, VersionResource& resource)
    {
        size_t pos = 0;
        while (pos <= text.size()) {
            size_t comma = text.find(',', pos);
            if (comma == std::string::npos)
                comma = text.size();
            const std::string pair = text.substr(pos, comma - pos);
            const size_t first = pair.find_first_not_of(' ');
            const size_t blank = first == std::string::npos ? first : pair.find(' ', first);
            if (blank != std::string::npos) {
                const size_t second = pair.find_first_not_of(' ', blank);
                const size_t end = second == std::string::npos ? second : pair.find(' ', second);
                uint16_t language = 0;
                uint16_t codePage = 0;
                if (second != std::string::npos
                    && ParseHex16(pair.substr(first, blank - first), language)
                    && ParseHex16(
                        pair.substr(second, end == std::string::npos ? end : end - second),
                        codePage))
                    resource.translations.emplace_back(language, codePage);
            }
            pos = comma + 1;
        }
    }

    bool SameFileOnDisk(const std::string& a, const std::string& b)
    {
        struct stat sa, sb;
        return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
            && sa.st_ino == sb.st_ino;
    }

} // namespace

std::optional<std::string> VersionResource::Query(const std::string& path) const
{
    // Version queries ignore case, as the system's do.
    for (const auto& [key, value] : values) {
        if (key.size() == path.size() && strncasecmp(key.c_str(), path.c_str(), key.size()) == 0)
            return value;
    }
    return std::nullopt;
}

const VersionResource& OwnVersionResource()
{
    static const VersionResource resource = [] {
        VersionResource r;
        r.translations.emplace_back(0x0809, 0x04E4);
        const std::string prefix = PrefixOf(0x0809, 0x04E4);
        r.values = {
            { prefix + "CompanyName", "Holvane" },
            { prefix + "FileDescription", "Quenby" },
            { prefix + "FileVersion", "3.2.2.563" },
            { prefix + "LegalCopyright", "Copyright (C) 2026 Holvane" },
            { prefix + "ProductName", "Quenby" },
            { prefix + "ProductVersion", "3.2" },
        };
        return r;
    }();
    return resource;
}

std::string OwnProgramPath()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    return std::string(buf, static_cast<size_t>(n));
}

std::optional<VersionResource> ReadVersionResource(const std::string& nativePath)
{
    const std::string own = OwnProgramPath();
    if (!own.empty() && SameFileOnDisk(nativePath, own))
        return OwnVersionResource();

    FILE* f = std::fopen(nativePath.c_str(), "rb");
    if (!f)
        return std::nullopt;
    std::string bytes;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, n);
    std::fclose(f);

    const std::string begin = MarkerLine(kBeginMarker);
    const std::string end = MarkerLine(kEndMarker);
    const size_t start = bytes.find(begin);
    if (start == std::string::npos)
        return std::nullopt;
    const size_t bodyStart = start + begin.size();
    const size_t stop = bytes.find(end, bodyStart);
    if (stop == std::string::npos)
        return std::nullopt;

    VersionResource resource;
    size_t pos = bodyStart;
    while (pos < stop) {
        size_t eol = bytes.find('\n', pos);
        if (eol == std::string::npos || eol > stop)
            eol = stop;
        std::string line = bytes.substr(pos, eol - pos);
        pos = eol + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0)
            continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == kTranslationKey)
            ParseTranslations(value, resource);
        else
            resource.values.emplace_back(key, Unescape(value));
    }
    return resource;
}

std::string WriteVersionBlock(const VersionResource& resource)
{
    std::string block = "\n" + MarkerLine(kBeginMarker);
    block += kTranslationKey;
    block += '=';
    for (size_t i = 0; i < resource.translations.size(); ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%s%04x %04x", i ? ", " : "", resource.translations[i].first,
            resource.translations[i].second);
        block += buf;
    }
    block += '\n';
    for (const auto& [key, value] : resource.values) {
        // A key cannot carry a line break or "=": such a value could not be read back.
        if (key.empty() || key.find_first_of("=\r\n") != std::string::npos)
            continue;
        block += key + '=' + Escape(value) + '\n';
    }
    block += MarkerLine(kEndMarker);
    return block;
}

} // namespace quenby
