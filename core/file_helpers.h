#pragma once
// Shared operations on paths, folders, files and texts. None stops the program or reports a failed
// file-system call: an unsearchable folder lists nothing and counts 0 (only IsFolderEmpty tells
// it from an empty one).

#include <memory>
#include <string>

namespace quenby {

class StringList;
struct FsErrorInfo;
struct ReadFailure;

bool IsValidAbsolutePath(const std::string& path);
// The system's reason for a failed call, in words, with its error number: "an input or output
// error of the disk (system error 5)".
std::string FsErrorReason(const FsErrorInfo& error);
// The path of a read that failed and why, as lines to follow a message's lead.
std::string ReadFailureText(const ReadFailure& failure);
// Whether a folder holds no entry at all (hidden ones count). A folder that is missing or cannot
// be read is not called empty: false, with error (when asked for) telling why.
bool IsFolderEmpty(const std::string& folder, FsErrorInfo* error = nullptr);
int GetFileLength(const std::string& path); // 1 when the file cannot be opened
std::string FormatFileSize(long long size);
// Appends the folder's files (or subfolders) matching the mask; prefix "0" means bare names. True
// when an entry listed was written after the last close (Program().LastCloseFileDate), which is
// what makes a cache built from the listing stale.
bool ListFolderEntries(StringList& list, const std::string& folder, bool subfolders,
    const std::string& mask, const std::string& prefix);
// The same names from the folder's listing alone, without looking at each entry's date.
void ListFolderNames(StringList& list, const std::string& folder, bool subfolders,
    const std::string& mask, const std::string& prefix);
int CountFiles(const std::string& folder, const std::string& mask, int depth);
// The files below the storage folder's top folders, the data folder left out.
int CountStoredFiles(const std::string& storeFolder);
// The Windows path of a new empty temporary file; empty when none could be made.
std::string MakeTempFileName(const std::string& prefix);

// A wildcard mask matched without regard to case.
class FileMask {
public:
    explicit FileMask(std::string mask)
        : m_mask(std::move(mask))
    {
    }
    bool Matches(const std::string& name) const;
    const std::string& Text() const { return m_mask; }

private:
    std::string m_mask;
};
// No mask for the empty text; an invalid mask is reported and gives no mask.
std::unique_ptr<FileMask> CreateFileMask(const std::string& text);

std::string GetTextLine(const std::string& text, int index);
bool IntersectSortedLists(const StringList& first, const StringList& second, StringList& output);
bool SubtractSortedLists(const StringList& first, const StringList& second, StringList& output);

} // namespace quenby
