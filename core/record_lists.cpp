#include "core/record_lists.h"

#include "core/program_identity.h"
#include "core/text.h"

namespace quenby {

bool IsKnownRecordKind(int kind)
{
    switch (kind) {
    case RECORD_ITEM_SET:
    case RECORD_CONFLICT_INFO:
    case RECORD_SERVICE_INFO:
    case RECORD_ACTIVITY_INFO:
    case RECORD_CONSIST_INFO:
    case RECORD_USED_IN_INFO:
    case RECORD_PATH_INFO:
    case RECORD_EXPLORE_SAVE_INFO:
    case RECORD_EXCLUSION_INFO:
    case RECORD_LANGUAGE_SET:
        return true;
    default:
        return false;
    }
}

void ReportBadRecordKind(int kind) { ShowInternalError("ListProcess", 3291, IntToStr(kind)); }

} // namespace quenby
