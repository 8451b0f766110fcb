#pragma once
// Record lists: ordered lists of owned records of one kind. The caller names the kind when it
// empties or frees a list; a kind outside the table is an internal error.

#include <memory>
#include <vector>

namespace quenby {

enum RecordKind : int {
    RECORD_ITEM_SET = 0,
    RECORD_CONFLICT_INFO = 1,
    RECORD_SERVICE_INFO = 2,
    RECORD_ACTIVITY_INFO = 4,
    RECORD_CONSIST_INFO = 8,
    RECORD_USED_IN_INFO = 16,
    RECORD_PATH_INFO = 32,
    RECORD_EXPLORE_SAVE_INFO = 128,
    RECORD_EXCLUSION_INFO = 256,
    RECORD_LANGUAGE_SET = 512
};

// A list owns its records; null entries are allowed and skipped.
template <typename T> using RecordList = std::vector<std::unique_ptr<T>>;

bool IsKnownRecordKind(int kind);
// Shows the internal error for a kind outside the table ("ListProcess", line 3291).
void ReportBadRecordKind(int kind);

// Frees every record and leaves the list empty; false (list untouched) for an unknown kind.
template <typename T> bool ClearRecordList(int kind, RecordList<T>& list)
{
    if (!IsKnownRecordKind(kind)) {
        ReportBadRecordKind(kind);
        return false;
    }
    list.clear();
    return true;
}

// ClearRecordList, then deletes the list itself (the pointer becomes null); false, with the list
// neither emptied nor deleted, for an unknown kind.
template <typename T> bool FreeRecordList(int kind, std::unique_ptr<RecordList<T>>& list)
{
    if (!list)
        return IsKnownRecordKind(kind) || (ReportBadRecordKind(kind), false);
    if (!ClearRecordList(kind, *list))
        return false;
    list.reset();
    return true;
}

} // namespace quenby
