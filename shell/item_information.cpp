#include "shell/item_information.h"

#include "core/status.h"
#include "core/user_interface.h"

namespace quenby {

void ClearPendingItemInfo()
{
    PendingInfoItem = nullptr;
    PendingInfoPane = nullptr;
}

void ShowItemInformation(const ItemSet& item, TextPane* pane)
{
    if (!pane)
        return;
    pane->Clear();
    StatusScope status("INFO");
    pane->AppendLine("");
    MoveMemoCaret(pane, 0);
    ClearPendingItemInfo();
}

} // namespace quenby
