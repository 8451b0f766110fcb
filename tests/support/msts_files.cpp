/*
 * Builds UTF-16LE fixture files in memory and moves raw bytes to and from disk under
 * backslash-separated paths. Text goes through MstsFileBytes, which settles line breaks and
 * encodes, and then WriteBytes, which makes the parent folder, writes and drops the cached
 * listings. Reading and writing both resolve the host path through HostPathOf, which throws rather
 * than return an empty path.
 */
#include "tests/support/msts_files.h"

#include <cstdlib>

#include "platform/file_system.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quenby::testing {

namespace {

    std::string ParentOf(const std::string& windowsPath)
    {
        const size_t cut = windowsPath.find_last_of('\\');
        return cut == std::string::npos ? std::string() : windowsPath.substr(0, cut);
    }

    std::string HostPathOf(const std::string& windowsPath)
    {
        const std::string native = NativePath(windowsPath);
        if (native.empty())
            throw std::runtime_error("fixture path cannot be resolved: " + windowsPath);
        return native;
    }

    // Low byte first, whatever the host's byte order: 0x20AC becomes AC 20.
    void AppendUnit(std::string& out, uint32_t unit)
    {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>((unit >> 8) & 0xFF);
    }

} // namespace

std::string EncodeUtf16Le(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size() * 2);
    size_t i = 0;
    while (i < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        uint32_t code = byte;
        size_t extra = 0;
        if (byte >= 0xF0) {
            code = byte & 0x07;
            extra = 3;
        } else if (byte >= 0xE0) {
            code = byte & 0x0F;
            extra = 2;
        } else if (byte >= 0xC0) {
            code = byte & 0x1F;
            extra = 1;
        }
        // i + extra is the index of the sequence's last byte, so a character cut off at the end
        // throws before the loop below can read past the text.
        if (extra > 0 && i + extra >= utf8.size())
            throw std::runtime_error("fixture text is not UTF-8");
        for (size_t k = 1; k <= extra; ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += extra + 1;
        if (code >= 0x10000) {
            // Code points above 0xFFFF need a surrogate pair: 0x1F600 leaves 0xF600, whose upper
            // bits give 0xD83D and lower ten bits 0xDE00.
            code -= 0x10000;
            AppendUnit(out, 0xD800 + (code >> 10));
            AppendUnit(out, 0xDC00 + (code & 0x3FF));
        } else {
            AppendUnit(out, code);
        }
    }
    return out;
}

std::string MstsFileBytes(const std::string& headerLine, const std::string& body)
{
    std::string text = headerLine + "\r\n\r\n";
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n')
            continue; // CR LF is written once, from its LF
        if (body[i] == '\n')
            text += "\r\n";
        else
            text += body[i];
    }
    // The mark is joined on after encoding because FF FE is not UTF-8; inside text it would be
    // decoded as a lead byte.
    return "\xFF\xFE" + EncodeUtf16Le(text);
}

void WriteMstsFile(
    const std::string& windowsPath, const std::string& headerLine, const std::string& body)
{
    WriteBytes(windowsPath, MstsFileBytes(headerLine, body));
}

void WriteBytes(const std::string& windowsPath, const std::string& bytes)
{
    const std::string parent = ParentOf(windowsPath);
    // The stream creates the file but not its folders, so the parent has to exist before the open.
    if (!parent.empty() && !FolderExists(parent) && !CreateFolders(parent))
        throw std::runtime_error("cannot create fixture folder: " + parent);
    std::ofstream out(HostPathOf(windowsPath), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the one check below catches a failed open, write or flush.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write fixture: " + windowsPath);
    // The program keeps folder listings; a fixture written behind its back must be seen.
    InvalidateListingCache();
}

std::string ReadBytes(const std::string& windowsPath)
{
    std::ifstream in(HostPathOf(windowsPath), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read: " + windowsPath);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ToolsFolder()
{
    if (const char* tools = std::getenv("QUENBY_TOOLS"))
        return tools;
    const std::string source = __FILE__;
    // Cutting at the last "/support/" turns .../tests/support/msts_files.cpp into .../tests/tools,
    // even if a folder higher up has the same name.
    return source.substr(0, source.rfind("/support/")) + "/tools";
}

} // namespace quenby::testing
