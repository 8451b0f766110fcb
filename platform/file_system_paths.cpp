// Windows-form paths: parsing, the plain form the program writes, and wildcard masks.

#include "platform/file_system_impl.h"

#include "platform/case_fold.h"
#include "platform/clock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quenby {

namespace {

    // A set at mask[pos] == '['; pos moves past its "]". Sets take ranges ("a-z") and "!" first
    // for "none of".
    bool MatchSet(const std::string& mask, size_t& pos, char c)
    {
        // MatchesMask has put the mask through IsValidMask first, so a "]" is found and the set
        // holds at least one character.
        const size_t close = mask.find(']', pos + 1);
        size_t j = pos + 1;
        bool negate = false;
        if (j < close && mask[j] == '!') {
            negate = true;
            ++j;
        }
        const unsigned char ch = static_cast<unsigned char>(FoldCase(c));
        bool hit = false;
        for (; j < close; ++j) {
            const unsigned char lo = static_cast<unsigned char>(FoldCase(mask[j]));
            // A range needs a character on both sides of the "-". In "[a-c]" the bounds are a and
            // c and j moves on to c; in "[a-]" there is no upper bound, so "a" and "-" each stand
            // for themselves.
            if (j + 2 < close && mask[j + 1] == '-') {
                const unsigned char hi = static_cast<unsigned char>(FoldCase(mask[j + 2]));
                if (ch >= lo && ch <= hi)
                    hit = true;
                j += 2;
            } else if (ch == lo) {
                hit = true;
            }
        }
        pos = close + 1;
        return hit != negate;
    }
    // Steps over one whole UTF-8 character: continuation bytes have the form 10xxxxxx, so a
    // two-byte letter uses up one "?" and not two.
    size_t NextCharacter(const std::string& text, size_t i)
    {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
        return i;
    }

} // namespace

// The root already ends in its separator; joined like other folders it would give "//name", which
// does not match the key a listing is kept under.
std::string FileSystem::Impl::Join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// "/data/a.txt" gives "/data" and "a.txt", "/a.txt" gives "/" and "a.txt", and a bare "a.txt" gets
// "." as its parent.
void FileSystem::Impl::SplitNative(
    const std::string& native, std::string& parent, std::string& name)
{
    const size_t slash = native.rfind('/');
    if (slash == std::string::npos) {
        parent = ".";
        name = native;
    } else {
        parent = slash == 0 ? "/" : native.substr(0, slash);
        name = native.substr(slash + 1);
    }
}

bool FileSystem::Impl::IsForbidden(unsigned char c)
{
    return c < 0x20 || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*'
        || c == ':';
}

bool FileSystem::Impl::HasForbiddenCharacters(const std::string& text, size_t from)
{
    for (size_t i = from; i < text.size(); ++i)
        if (IsForbidden(static_cast<unsigned char>(text[i])))
            return true;
    return false;
}

// The status becomes Ok only in the last step, so a caller must test it before using the drive,
// the root or the parts.
FileSystem::Impl::ParsedPath FileSystem::Impl::ParseWindowsPath(const std::string& path)
{
    ParsedPath p;
    if (path.empty())
        return p;
    char drive = 0;
    std::string rest;
    if (path.size() >= 2 && path[1] == ':') {
        drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
        if (drive < 'A' || drive > 'Z' || HasForbiddenCharacters(path, 2))
            return p;
        rest = path.substr(2);
    } else {
        // Relative to the current folder, as on Windows. Network paths name no drive here.
        if (HasForbiddenCharacters(path, 0)
            || (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])))
            return p;
        const std::string current = CurrentFolder();
        if (current.size() < 2) {
            p.status = ResolveStatus::NoDrive;
            return p;
        }
        drive = current[0];
        // With "C:\Docs" as the current folder, "a\b" becomes "\Docs\a\b", while "\a\b" takes only
        // the drive from it and starts at the drive's root.
        rest = IsSeparator(path[0]) ? path : current.substr(2) + "\\" + path;
    }
    const auto folder = DriveFolder(drive);
    if (!folder) {
        p.status = ResolveStatus::NoDrive;
        return p;
    }
    p.drive = drive;
    p.root = *folder;
    size_t pos = 0;
    // A trailing separator leaves pos equal to the size, which gives one empty part that is
    // skipped; the step past it ends the loop.
    while (pos <= rest.size()) {
        size_t sep = pos;
        while (sep < rest.size() && !IsSeparator(rest[sep]))
            ++sep;
        const std::string part = rest.substr(pos, sep - pos);
        pos = sep + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // At the drive's root ".." has nothing to remove and is dropped, so these parts cannot
            // climb above the drive's host folder.
            if (!p.parts.empty())
                p.parts.pop_back();
            continue;
        }
        p.parts.push_back(part);
    }
    p.status = ResolveStatus::Ok;
    return p;
}

// A path in the form the program itself writes, "X:\part\...\name": no "." or ".." part, no
// doubled, forward or trailing separator, nothing Windows forbids in a name. Such a path
// needs no parsing; folded receives it case-folded in the same pass.
bool FileSystem::Impl::FoldPlainPath(const std::string& path, std::string& folded)
{
    if (path.size() < 4 || path[1] != ':' || path[2] != '\\')
        return false;
    // Clearing bit 0x20 turns an ASCII small letter into its capital; the range test after it
    // turns away all else.
    const char drive = static_cast<char>(path[0] & ~0x20);
    if (drive < 'A' || drive > 'Z')
        return false;
    folded.resize(path.size());
    folded[0] = drive;
    folded[1] = ':';
    folded[2] = '\\';
    size_t partStart = 3;
    for (size_t i = 3; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\') {
            const size_t length = i - partStart;
            if (length == 0
                || (length <= 2 && path[partStart] == '.'
                    && (length == 1 || path[partStart + 1] == '.')))
                return false;
            if (i < path.size())
                folded[i] = '\\';
            partStart = i + 1;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (c == '/' || IsForbidden(c))
            return false;
        folded[i] = FoldChar(static_cast<char>(c));
    }
    return true;
}

// A drive's own folder is never renamed or removed: on Windows it is no folder of its own.
bool FileSystem::Impl::IsDriveRoot(const std::string& windowsPath)
{
    const ParsedPath parsed = ParseWindowsPath(windowsPath);
    return parsed.status == ResolveStatus::Ok && parsed.parts.empty();
}

// A mask is refused when a "[" is not closed or its set is empty, as in "[]" or "[!]". MatchSet
// relies on this.
bool IsValidMask(const std::string& mask)
{
    for (size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] != '[')
            continue;
        const size_t close = mask.find(']', i + 1);
        if (close == std::string::npos)
            return false;
        const size_t first = (i + 1 < close && mask[i + 1] == '!') ? i + 2 : i + 1;
        if (first >= close)
            return false; // an empty set
        i = close;
    }
    return true;
}

// Matches without recursion: on a mismatch it goes back to the latest "*" and lets that take one
// more byte. Earlier stars need no second try, as the latest one can take up whatever they would
// have.
bool MatchesMask(const std::string& name, const std::string& mask)
{
    if (!IsValidMask(mask))
        return false;
    // Names without a dot match "*.*" too, as in a Windows search.
    if (mask == "*.*")
        return true;
    size_t n = 0;
    size_t m = 0;
    size_t starMask = std::string::npos;
    size_t starName = 0;
    while (n < name.size()) {
        if (m < mask.size()) {
            const char mc = mask[m];
            if (mc == '*') {
                // For "*b" against "ab" the star first takes nothing, "b" fails on "a", and the
                // star then takes "a" so that "b" meets "b".
                starMask = ++m;
                starName = n;
                continue;
            }
            if (mc == '?') {
                ++m;
                n = NextCharacter(name, n);
                continue;
            }
            if (mc == '[') {
                size_t after = m;
                if (MatchSet(mask, after, name[n])) {
                    m = after;
                    ++n;
                    continue;
                }
            } else if (FoldCase(mc) == FoldCase(name[n])) {
                ++m;
                ++n;
                continue;
            }
        }
        if (starMask == std::string::npos)
            return false;
        m = starMask;
        n = ++starName;
    }
    // The name is used up; only stars may be left in the mask, since they can match nothing.
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

} // namespace quenby
