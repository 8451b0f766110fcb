#pragma once
// A relative item path taken from outside (a simulator file, a data file, a list, a setting), as
// the simulator writes it: "TRAINS\TRAINSET\DASH9\dash9.eng". It can only be made through Make,
// which checks it once, so that whatever holds one names something strictly below its root.

#include <optional>
#include <string>
#include <string_view>

namespace quenby {

class RelativePath {
public:
    // None unless the text names something strictly below a root: no drive or other ":", no
    // leading separator, no empty part (doubled or trailing separator), no "." or ".." part, no
    // NUL. Forward slashes count as separators and are carried as backslashes.
    static std::optional<RelativePath> Make(std::string_view text);

    const std::string& Text() const { return m_text; }

    bool operator==(const RelativePath& other) const = default;

private:
    explicit RelativePath(std::string text)
        : m_text(std::move(text))
    {
    }
    std::string m_text;
};

// Whether RelativePath::Make accepts the text.
bool IsSafeRelativePath(std::string_view relativePath);

// The Windows path of a relative path below a root folder ("C:\MSTS" + "TRAINS\x" ->
// "C:\MSTS\TRAINS\x"); a trailing backslash of the root is not doubled.
std::string JoinRoot(const std::string& windowsRoot, const RelativePath& relative);

} // namespace quenby
