/*
 * Checks relative paths in one pass over their characters and joins a checked one to a root
 * folder. Make returns a normalised copy, IsSafeRelativePath gives just the verdict, and their
 * rules must stay the same.
 */
#include "platform/relative_path.h"

namespace quenby {

std::optional<RelativePath> RelativePath::Make(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::string checked;
    checked.reserve(text.size());
    size_t partStart = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        // One separator is imagined past the end so that the last part is checked like the others.
        // "a\" therefore fails on the empty part after its separator.
        const char c = i < text.size() ? text[i] : '\\';
        if (c == ':' || c == '\0')
            return std::nullopt;
        if (c != '\\' && c != '/') {
            checked += c;
            continue;
        }
        const std::string_view part = text.substr(partStart, i - partStart);
        if (part.empty() || part == "." || part == "..")
            return std::nullopt;
        // The imagined separator is not copied, so "TRAINS/x" becomes "TRAINS\x" with nothing
        // added.
        if (i < text.size())
            checked += '\\';
        partStart = i + 1;
    }
    return RelativePath(std::move(checked));
}

bool IsSafeRelativePath(std::string_view relativePath)
{
    // Make's checks without building the text: builders ask this of every item.
    if (relativePath.empty())
        return false;
    size_t partStart = 0;
    for (size_t i = 0; i <= relativePath.size(); ++i) {
        const char c = i < relativePath.size() ? relativePath[i] : '\\';
        if (c == ':' || c == '\0')
            return false;
        if (c != '\\' && c != '/')
            continue;
        const std::string_view part = relativePath.substr(partStart, i - partStart);
        if (part.empty() || part == "." || part == "..")
            return false;
        partStart = i + 1;
    }
    return true;
}

std::string JoinRoot(const std::string& windowsRoot, const RelativePath& relative)
{
    // An empty root gets a separator too, giving "\TRAINS\x".
    if (!windowsRoot.empty() && (windowsRoot.back() == '\\' || windowsRoot.back() == '/'))
        return windowsRoot + relative.Text();
    return windowsRoot + "\\" + relative.Text();
}

} // namespace quenby
