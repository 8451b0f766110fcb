#pragma once
// The one case fold and the one case-insensitive comparison of the program. ASCII letters fold to
// upper case, as the simulator's platform does, so that "_" and "[" sort after the letters (AB AZ
// A[1] a^ A_B); other bytes compare as they are, whatever the machine's locale. A sort and a walk
// over the same list must agree, so listings, sorted lookups and CompareText all use these.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quenby {

inline unsigned char FoldCase(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

inline char FoldCase(char c) { return static_cast<char>(FoldCase(static_cast<unsigned char>(c))); }

inline std::string FoldCase(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = FoldCase(c);
    return out;
}

// Below, equal or above 0.
inline int CompareNoCase(std::string_view a, std::string_view b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        if (a[i] == b[i])
            continue;
        const unsigned char ca = FoldCase(static_cast<unsigned char>(a[i]));
        const unsigned char cb = FoldCase(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

inline bool SameNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

// A hash that agrees with SameNoCase (FNV-1a over the folded bytes).
inline size_t HashNoCase(std::string_view text)
{
    uint64_t h = 1469598103934665603ULL;
    for (char c : text) {
        h ^= FoldCase(static_cast<unsigned char>(c));
        h *= 1099511628211ULL;
    }
    return static_cast<size_t>(h);
}

} // namespace quenby
