#pragma once
// Fixture files as the simulator writes them, and raw bytes in and out of Windows-form paths.
// Missing parent folders are created. Failures throw, so that a broken fixture cannot pass as
// a test result.

#include <string>

namespace quenby::testing {

// UTF-16LE with a byte-order mark: the header line, an empty line, then the body (UTF-8) with
// every line break written as CR LF.
void WriteMstsFile(
    const std::string& windowsPath, const std::string& headerLine, const std::string& body);
// The bytes WriteMstsFile writes, for comparing a file the program wrote.
std::string MstsFileBytes(const std::string& headerLine, const std::string& body);
// UTF-8 to UTF-16LE, written here rather than taken from the program so that the fixtures do not
// share a fault with the reader under test.
std::string EncodeUtf16Le(const std::string& utf8);

void WriteBytes(const std::string& windowsPath, const std::string& bytes);
std::string ReadBytes(const std::string& windowsPath);

// The folder of the synthetic-installation generator: QUENBY_TOOLS, else the repository's copy.
std::string ToolsFolder();

} // namespace quenby::testing
