#pragma once
// The simulator's text files: UTF-16 little-endian with a byte-order mark and a header line.

#include <cstdio>
#include <string>
#include <vector>

namespace quenby {

// Reads a UTF-16LE file line by line the way the simulator's tools do: through a 4096-byte stream
// buffer, at most 255 characters a read. A longer physical line arrives in pieces of up to 255
// characters. A leading byte-order mark is dropped; invalid UTF-16 becomes U+FFFD. Text is UTF-8.
class Utf16LineReader {
public:
    static constexpr int MaxLineChars = 255;
    static constexpr int BufferBytes = 4096;

    Utf16LineReader() = default;
    ~Utf16LineReader();
    Utf16LineReader(const Utf16LineReader&) = delete;
    Utf16LineReader& operator=(const Utf16LineReader&) = delete;

    // Opens a Windows-form path read-only; false when it does not open.
    bool Open(const std::string& windowsPath);
    bool OpenNative(const std::string& nativePath);
    bool IsOpen() const { return m_file != nullptr; }
    // The next piece, line break included as read (callers trim); false at end of file.
    bool ReadLine(std::string& line);
    void Close();

private:
    bool FillBuffer();
    bool NextUnit(uint16_t& unit);

    FILE* m_file = nullptr;
    unsigned char m_buffer[BufferBytes];
    size_t m_pos = 0;
    size_t m_len = 0;
    bool m_first = true;
    bool m_pendingUnit = false;
    uint16_t m_pending = 0;
};

// Converts between UTF-8 and UTF-16LE bytes (no byte-order mark).
std::string Utf8ToUtf16LeBytes(const std::string& utf8);
std::string Utf16LeBytesToUtf8(const std::string& bytes);

// Writes a simulator text file: the byte-order mark, the header line, then lines ended by CR LF.
class Utf16Writer {
public:
    ~Utf16Writer();
    bool Create(const std::string& windowsPath, const std::string& headerLine);
    bool WriteLine(const std::string& utf8Line);
    bool Close(); // false when anything failed to write
    bool IsOpen() const { return m_file != nullptr; }

private:
    FILE* m_file = nullptr;
    bool m_failed = false;
};

} // namespace quenby
