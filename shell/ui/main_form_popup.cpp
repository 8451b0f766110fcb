#include "shell/ui/main_form_popup.h"

#include "core/item_set.h"
#include "core/messages.h"
#include "core/ui/control_helpers.h"
#include "core/ui/font_choice.h"
#include "shell/ui/main_form.h"

#include <QAction>
#include <QMenu>
#include <QTreeView>

namespace quenby {

namespace {

    // A copy that stands for its item: shown only while the item could be chosen.
    QAction* AddEnabledCopy(TMainForm& form, const char* name, QMenu& popup)
    {
        auto* item = qobject_cast<QAction*>(form.Control(name));
        if (!item || !item->isEnabled() || !item->isVisible())
            return nullptr;
        return AddMenuItemCopy(item, &popup);
    }

    void AddMenuCopies(TMainForm& form, const char* menuName, QMenu& popup)
    {
        auto* menu = qobject_cast<QMenu*>(form.Control(menuName));
        if (!menu)
            return;
        for (QAction* item : menu->actions())
            if (!item->isSeparator() && !item->menu() && item->isEnabled() && item->isVisible())
                AddMenuItemCopy(item, &popup);
    }

    // The store and unstore copies of a route or an activity name the node.
    void NameStoreItems(QMenu& popup, TMainForm& form, const char* store, const char* unstore,
        const std::string& description)
    {
        const QString storeText
            = form.Caption(store).empty() ? QString() : QString::fromStdString(form.Caption(store));
        const QString unstoreText = QString::fromStdString(form.Caption(unstore));
        for (QAction* copy : popup.actions()) {
            if (copy->text() == storeText)
                copy->setText(QString::fromStdString(Msg("STORE_MENU_TAG") + " " + description));
            else if (copy->text() == unstoreText)
                copy->setText(QString::fromStdString(Msg("UNSTORE_MENU_TAG") + " " + description));
        }
    }

} // namespace

void RebuildMainFormPopup(QMenu& popup, QWidget* control, TMainForm& form)
{
    popup.clear();
    form.RefreshState();
    if (control == form.ObjectView()) {
        if (TreeNode* node = form.Tree().Selected()) {
            const ItemSet* item = node->Data();
            const uint32_t type = item ? item->PType : 0;
            const bool heading = type & PTYPE_HEADING;
            const std::string description = item ? item->Description : std::string();
            if (type & PTYPE_ROUTE) {
                AddMenuCopies(form, "RoutesMnu", popup);
                if (!heading)
                    NameStoreItems(popup, form, "StoreRouteMnu", "UnstoreRouteMnu", description);
            } else if (type & PTYPE_ACTIVITY) {
                AddMenuCopies(form, "ActivitiesMnu", popup);
                if (!heading)
                    NameStoreItems(
                        popup, form, "StoreActivityMnu", "UnStoreActivityMnu", description);
            } else if (type & PTYPE_LIST_KINDS) {
                if (type & (PTYPE_EXPLORE_MODE_CONSIST | PTYPE_MAINTENANCE_CONSIST))
                    AddMenuCopies(form, "ExploreModeConsistsMnu", popup);
                else if (type & PTYPE_MAINTENANCE_STOCK)
                    AddMenuCopies(form, "StockMnu", popup);
                else
                    AddMenuCopies(form, "PathsMnu", popup);
            }
        }
    } else if (control) {
        control->setFocus(Qt::PopupFocusReason);
    }
    if (control && control->objectName() == QStringLiteral("RoutesLstbx"))
        AddEnabledCopy(form, "SetTSECTIONMnu", popup);
    if (IsCopyableControl(control)) {
        AddEnabledCopy(form, "CopyMnu", popup);
        AddEnabledCopy(form, "SaveTxtMnu", popup);
    }
    // Find's items are enabled by the Edit menu's rule, which ran just before.
    if (IsSearchableControl(control)) {
        AddEnabledCopy(form, "FindMnu", popup);
        AddEnabledCopy(form, "FindNextMnu", popup);
    }
    if (IsPrintableControl(control))
        AddEnabledCopy(form, "Print1", popup);
    if (IsFontChoiceControl(control))
        AddFontMenuItem(&popup, control, DialogFontAsker(&form));
}

} // namespace quenby
