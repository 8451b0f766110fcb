#pragma once
// Version resources. The program's own resource is compiled in; another file has one when it
// carries a version block written by WriteVersionBlock (the language modules do).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quenby {

struct VersionResource {
    // (language, code page) pairs, in resource order.
    std::vector<std::pair<uint16_t, uint16_t>> translations;
    // Values by query path, e.g. "\StringFileInfo\080904e4\ProductName".
    std::vector<std::pair<std::string, std::string>> values;

    std::optional<std::string> Query(const std::string& path) const;
};

// The running program's own resource: one translation 0x0809 / 0x04E4 with ProductName "Quenby",
// ProductVersion "3.2", FileVersion "3.2.2.563" and LegalCopyright.
const VersionResource& OwnVersionResource();

// The host path of the running program; empty when it cannot be found.
std::string OwnProgramPath();

// Reads the version resource of a file (a host path); none when the file has no resource.
// The program's own file answers with OwnVersionResource().
std::optional<VersionResource> ReadVersionResource(const std::string& nativePath);

// The text block that marks a version resource inside a file.
std::string WriteVersionBlock(const VersionResource& resource);

} // namespace quenby
