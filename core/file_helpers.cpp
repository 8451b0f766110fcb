#include "core/file_helpers.h"

#include "core/messages.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/string_list.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "platform/file_system.h"

#include <climits>
#include <cstdio>

namespace quenby {

bool IsValidAbsolutePath(const std::string& path)
{
    if (path.empty() || path == "." || path == "..")
        return false;
    if (path.find_first_of("/?\"<>|") != std::string::npos)
        return false;
    // The broken bar in UTF-8; its code-page byte alone is part of other letters ("\xC3\xA6").
    if (path.find("\xC2\xA6") != std::string::npos)
        return false;
    if (path.rfind(':') != 1)
        return false;
    return path.find("\\\\") == std::string::npos;
}

std::string FsErrorReason(const FsErrorInfo& error)
{
    const char* key = "READ_REASON_OTHER";
    switch (error.error) {
    case FsError::IoError:
        key = "READ_REASON_IO";
        break;
    case FsError::AccessDenied:
        key = "READ_REASON_ACCESS";
        break;
    case FsError::Link:
        key = "READ_REASON_LINK";
        break;
    default:
        break;
    }
    return Msg(key) + " (" + Msg("READ_REASON_SYSTEM_ERROR") + " " + IntToStr(error.code) + ")";
}

std::string ReadFailureText(const ReadFailure& failure)
{
    return Msg("READ_FAILURE_PATH") + failure.path + "'" + Msg("READ_FAILURE_REASON")
        + FsErrorReason(failure.error);
}

bool IsFolderEmpty(const std::string& folder, FsErrorInfo* error)
{
    const auto entries = ListEntries(ExcludeTrailingBackslash(folder), "*.*");
    if (!entries) {
        if (error)
            *error = LastFsError();
        return false;
    }
    if (error)
        *error = FsErrorInfo {};
    return entries->empty();
}

int GetFileLength(const std::string& path)
{
    // A folder opens for reading on the host, not on Windows.
    if (!FileExists(path))
        return 1;
    FILE* file = OpenFile(path, "rb");
    if (!file)
        return 1;
    long long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = ftello(file);
    std::fclose(file);
    if (size < 0)
        return 1;
    // A signed 32-bit count: files of 2 GB and more read as the largest count.
    return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

std::string FormatFileSize(long long size)
{
    if (size < 1024)
        return IntToStr(size) + " bytes";
    std::string text;
    if (size < 1048576)
        text = FormatFixed(static_cast<double>(size) / 1024.0, 2, true) + " KB";
    else
        text = FormatFixed(static_cast<double>(size) / 1048576.0, 2, true) + " MB";
    return text + " (" + FormatThousands(size) + " bytes)";
}

namespace {
    bool ListEntriesInto(StringList& list, const std::string& folder, bool subfolders,
        const std::string& mask, const std::string& prefix, EntryDetail detail)
    {
        ProcessMessagesIfBusy();
        SetStatusDetail(Msg("STATUS_TEXT_SEARCHING") + " '" + folder + "'");
        RefreshStatusBar();
        // Packed dates compare as unsigned numbers: the year is in the top bits.
        const auto lastClose = static_cast<uint32_t>(Program().LastCloseFileDate);
        bool newer = false;
        for (const FindEntry& entry : FindEntries(folder, mask, detail)) {
            if (entry.isFolder != subfolders)
                continue;
            list.Add(prefix == "0" ? entry.name : prefix + "\\" + entry.name);
            newer = newer || static_cast<uint32_t>(ToDosDateTime(entry.writeTime)) > lastClose;
        }
        SetStatusDetail("");
        RefreshStatusBar();
        return newer;
    }
} // namespace

bool ListFolderEntries(StringList& list, const std::string& folder, bool subfolders,
    const std::string& mask, const std::string& prefix)
{
    return ListEntriesInto(list, folder, subfolders, mask, prefix, EntryDetail::Full);
}

void ListFolderNames(StringList& list, const std::string& folder, bool subfolders,
    const std::string& mask, const std::string& prefix)
{
    ListEntriesInto(list, folder, subfolders, mask, prefix, EntryDetail::NamesAndKinds);
}

int CountFiles(const std::string& folder, const std::string& mask, int depth)
{
    const std::string base = ExcludeTrailingBackslash(folder);
    const bool byExtension = !mask.empty() && mask[0] == '.';
    int count = 0;
    for (const FindEntry& entry : FindEntries(base, "*.*")) {
        if (entry.isFolder) {
            // A linked folder is not entered: a link to a parent would never end, and the moves
            // do not follow links either.
            if ((depth > 0 || depth == -1) && !entry.isSymlink) {
                const std::string sub = base + "\\" + entry.name;
                SetStatusDetail(Msg("STATUS_TEXT_COUNTING") + " " + sub);
                RefreshStatusBar();
                count += CountFiles(sub, mask, depth == -1 ? -1 : depth - 1);
            }
            continue;
        }
        if (mask == "0"
            || (byExtension ? SameText(ExtractFileExt(entry.name), mask)
                            : SameText(entry.name, mask)))
            ++count;
    }
    return count;
}

int CountStoredFiles(const std::string& storeFolder)
{
    StatusScope status("COUNT");
    StringList folders;
    folders.SetSorted(true);
    ListFolderEntries(folders, storeFolder, true, "*.*", "0");
    int count = 0;
    for (const std::string& name : folders) {
        // Ignoring case, as the data folder is found whatever its letters.
        if (SameText(name, "QBDATA"))
            continue;
        count += CountFiles(storeFolder + "\\" + name, "0", -1);
    }
    return count;
}

std::string MakeTempFileName(const std::string& prefix)
{
    TempFile temp = CreateTempFile(prefix);
    if (temp.file)
        std::fclose(temp.file);
    return temp.windowsPath;
}

bool FileMask::Matches(const std::string& name) const { return MatchesMask(name, m_mask); }

std::unique_ptr<FileMask> CreateFileMask(const std::string& text)
{
    if (text.empty())
        return nullptr;
    const std::string trimmed = Trim(text);
    if (!IsValidMask(trimmed)) {
        ShowMessage(Msg("INVALID_MASK_LEG") + " " + text, MessageIcon::Error);
        return nullptr;
    }
    return std::make_unique<FileMask>(trimmed);
}

std::string GetTextLine(const std::string& text, int index)
{
    if (index >= 0) {
        int line = 0;
        size_t pos = 0;
        const size_t n = text.size();
        // A break at the very end closes the last line and opens none.
        while (pos < n) {
            size_t end = pos;
            while (end < n && text[end] != '\r' && text[end] != '\n')
                ++end;
            if (line == index)
                return text.substr(pos, end - pos);
            ++line;
            pos = end + 1;
            if (end < n && text[end] == '\r' && pos < n && text[pos] == '\n')
                ++pos;
        }
    }
    return Msg("TYPE_UNKNOWN_LEG");
}

bool IntersectSortedLists(const StringList& first, const StringList& second, StringList& output)
{
    bool added = false;
    int i = 0, j = 0;
    while (i < first.Count() && j < second.Count()) {
        const int c = CompareText(first[i], second[j]);
        if (c == 0) {
            output.Add(first[i]);
            added = true;
            ++i;
            ++j;
        } else if (c < 0) {
            ++i;
        } else {
            ++j;
        }
    }
    return added;
}

bool SubtractSortedLists(const StringList& first, const StringList& second, StringList& output)
{
    bool added = false;
    int i = 0, j = 0;
    while (j < second.Count()) {
        const int c = i < first.Count() ? CompareText(first[i], second[j]) : 1;
        if (c == 0) {
            ++i;
            ++j;
        } else if (c < 0) {
            ++i;
        } else {
            output.Add(second[j]);
            added = true;
            ++j;
        }
    }
    return added;
}

} // namespace quenby
