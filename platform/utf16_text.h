#pragma once
// The simulator's text files: UTF-16 little-endian with a byte-order mark and a header line.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace quenby {

// Reads a UTF-16LE file line by line the way the simulator's tools do: through a 4096-byte stream
// buffer, at most 255 UTF-16 units a read. A read stops after a line feed, which is kept, or after
// 255 units; a carriage return does not end a read. A longer physical line arrives in chunks of up
// to 255 units; a surrogate pair is never split between two chunks (the chunk ends one unit early
// instead). A leading byte-order mark is dropped, a file without one is read as UTF-16LE all the
// same, invalid UTF-16 (a lone surrogate) becomes U+FFFD and an odd trailing byte is ignored.
// Text is UTF-8.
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
    // Reads from a copy of the bytes as if they were a file.
    void OpenMemory(std::string bytes);
    bool IsOpen() const { return m_file != nullptr || m_inMemory; }
    // The next chunk, line break included as read (callers trim); false at end of file. The
    // string's storage is reused from call to call.
    bool ReadLine(std::string& line);
    void Close();

private:
    void Reset();
    // Makes at least count unread bytes available, keeping those not yet read; false when the
    // file ends first.
    bool Ensure(size_t count);

    FILE* m_file = nullptr;
    bool m_inMemory = false;
    std::string m_memory;
    size_t m_memoryPos = 0;
    unsigned char m_buffer[BufferBytes];
    size_t m_pos = 0;
    size_t m_len = 0;
    bool m_first = true;
    bool m_eof = false;
};

// Converts between UTF-8 and UTF-16LE bytes (no byte-order mark is added or removed). Invalid input
// becomes U+FFFD; an odd trailing byte is ignored.
std::string Utf8ToUtf16LeBytes(const std::string& utf8);
std::string Utf16LeBytesToUtf8(const std::string& bytes);

// Writes a simulator text file: the byte-order mark, the header line, then lines, each ended by
// CR LF. An existing file is replaced.
class Utf16Writer {
public:
    Utf16Writer() = default;
    ~Utf16Writer();
    Utf16Writer(const Utf16Writer&) = delete;
    Utf16Writer& operator=(const Utf16Writer&) = delete;

    bool Create(const std::string& windowsPath, const std::string& headerLine);
    bool WriteLine(const std::string& utf8Line);
    bool Close(); // false when anything failed to write
    bool IsOpen() const { return m_file != nullptr; }

private:
    bool Write(const std::string& bytes);

    FILE* m_file = nullptr;
    bool m_failed = false;
};

} // namespace quenby
