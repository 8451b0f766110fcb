/*
 * Decides which controls of the main form are enabled, visible, captioned and checked, working
 * through the FormControls interface by control name. RefreshMainFormState first puts the controls
 * into a neutral state, then hands over to the Classic page's rules or to the callback for the
 * other page. RefreshClassicPageState mainly switches things on, so it relies on that reset having
 * run just before. What it offers depends on the tab, the settings and the selected node, with
 * GetListEditRights judging list nodes. ApplySettingsToMainForm copies the stored settings into
 * the controls, and CommandWired tells whether a command has the link it needs.
 */
#include "shell/main_form_state.h"

#include "core/messages.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/text.h"
#include "platform/file_system.h"
#include "shell/shell_state.h"

#include <algorithm>
#include <array>

namespace quenby {

namespace {
    // Consists and stock share one button, label and branch in RefreshClassicPageState, so their
    // bits are tested together; paths have their own set.
    constexpr uint32_t CONSIST_STOCK_LIST_BITS
        = PTYPE_EXPLORE_MODE_CONSIST | PTYPE_MAINTENANCE_CONSIST | PTYPE_MAINTENANCE_STOCK;
    constexpr uint32_t PATH_LIST_BITS = PTYPE_EXPLORE_MODE_PATH | PTYPE_MAINTENANCE_PATH;

    // "Selected Unstored" as a number; -1 when missing or not one.
    int SelectedUnstored() { return StrToIntDef(ReadSetting("Selected Unstored"), -1); }

    // One message text holds all the rows of a combo box, separated by carriage returns.
    std::vector<std::string> CaptionLines(const std::string& key)
    {
        std::vector<std::string> rows;
        for (std::string& row : SplitText(Msg(key), '\r'))
            rows.push_back(row);
        return rows;
    }

    // True for a list node below a heading of the same kind. A heading that holds its one list
    // directly fails, because its parent lacks the kind bits. The item must carry one of the bits:
    // with none on either side the comparison would be 0 == 0 and match.
    bool IsNamedList(const TreeNode* node, uint32_t bits)
    {
        const ItemSet& item = *node->Data();
        return (item.PType & PTYPE_HEADING) && !item.FileName.empty() && node->ParentNode()
            && (node->ParentNode()->Data()->PType & bits) == (item.PType & bits);
    }
} // namespace

// The result is a bit set: 1 allows editing the selected list, 2 allows adding another list of the
// kind. An entry is judged by the node above it. Examples: a heading without a file gives 2, a
// heading holding its one list gives 3, and a list node under a kind heading, or an entry in it,
// gives 1.
int GetListEditRights(const TreeNode* node)
{
    if (!node || !(node->Data()->PType & PTYPE_LIST_KINDS))
        return 0;
    int rights = 0;
    const TreeNode* list = node;
    if (!(node->Data()->PType & PTYPE_HEADING)) {
        // An entry can be edited with its list in any case; the tests below can only add the right
        // to a new list.
        rights = 1;
        list = node->ParentNode();
        if (!list)
            return rights;
    }
    // No file name means either a heading of several lists or one with no list yet, and both can
    // take a new one.
    if (list->Data()->FileName.empty())
        rights |= 2;
    else if (!list->ParentNode() || !(list->ParentNode()->Data()->PType & PTYPE_LIST_KINDS))
        rights |= 3;
    else
        rights |= 1;
    return rights;
}

// Parts are appended in a fixed order: product name, scenario with its changed mark inside the
// same brackets, unstored state, synchronised mark. The changed mark is left out while no scenario
// file is named, even if ScenarioModified is set.
std::string BuildMainFormCaption()
{
    std::string caption = Program().ProductNameText;
    if (!Program().CurrentScenarioFile.empty()) {
        caption += " [" + Program().CurrentScenarioFile;
        if (ShellProgram().ScenarioModified)
            caption += " (" + Msg("CAPTION_TEXT_CHANGED") + ")";
        caption += "]";
    }
    // Everything Unstored takes precedence, so the narrower Selected Unstored text is not shown
    // beside it.
    if (ReadSettingBool("Everything Unstored")) {
        caption += " [" + Msg("CAPTION_TEXT_EVERYTHING_UNSTORED") + "]";
    } else {
        // Only 0, 1 and 2 have a text; -1, for a missing or unreadable setting, and other numbers
        // add nothing.
        switch (SelectedUnstored()) {
        case 0:
            caption += " " + Msg("MAINT_UNSTORED");
            break;
        case 1:
            caption += " " + Msg("MAINT_UNSTORED_ALL_CONSISTS");
            break;
        case 2:
            caption += " " + Msg("MAINT_UNSTORED_ALL_STOCK");
            break;
        default:
            break;
        }
    }
    if (Program().TreeSynchronised)
        caption += " [" + Msg("CAPTION_TEXT_SYNCHRONISED") + "]";
    return caption;
}

// The order matters: everything is reset first, then the common parts are set, then the current
// page adds its own. A control that a page rule may switch on has to be switched off here, or it
// would keep the state of the previous selection.
void RefreshMainFormState(
    FormControls& form, const ClassicTree& tree, const EasyPageRefresh& easyRefresh)
{
    for (const char* name :
        { "GoBtn", "UnstoreBtn", "DefaultRoutesCbx", "AddRemoveConsistBtn", "ExploreBtn" })
        form.SetEnabled(name, false);
    for (const char* name :
        { "RoutesMnu", "ActivitiesMnu", "PathsMnu", "ExploreModeConsistsMnu", "StockMnu" })
        form.DisableMenuItems(name);
    for (const char* name : { "RebuildCachesMnu", "ResetPaneWidthMnu", "ReportsMnu",
             "ExpandListByDefault", "ViewObjectsbyFileNameMnu", "ShowAllEasyConsistsMnu",
             "SuppMSTSLaunchMnu", "SuppBackgrdImageMnu", "StartBlank", "SuppressMaintenanceWarning",
             "SuppressWhereUsedMnu", "DefaultScenarioMnu", "EditorSettingsMnu", "ConBuilderMnu",
             "RouteRiterMnu", "New1", "Open1", "Save1", "SaveAs1", "StartCBMnu", "StartRRMnu" })
        form.SetVisible(name, false);
    form.SetEnabled("TSectionMnu", false);
    // The captions set below are the defaults for a route; RefreshClassicPageState replaces them
    // when an activity or a global list is selected.
    for (const char* name : { "AddExploreModeConsistsBtn", "AddExploreModePathsBtn",
             "StoreRoute_ActivityBtn", "UnStoreRoute_ActivityBtn" }) {
        form.SetPicture(name, -1);
        form.SetEnabled(name, false);
    }
    form.SetCaption("StoreRoute_ActivityBtn", Msg("STORE_ROUTE_TAG"));
    form.SetCaption("UnStoreRoute_ActivityBtn", Msg("UNSTORE_ROUTE_TAG"));
    form.SetCaption("AddExploreModeConsistsBtn", Msg("EDIT_GLOBAL_SETTINGS_TAG"));
    form.SetCaption("AddExploreModePathsBtn", Msg("EDIT_SELECTED_ROUTE_TAG"));
    form.SetVisible("MaintenanceLabel", false);
    // These two need no selection, unlike ViewAllPathsMnu, which waits for an item in a route's
    // folder.
    form.SetEnabled("ViewAllConsistsMnu", true);
    form.SetEnabled("ViewAllStockItemsMnu", true);

    form.SetWindowCaption(BuildMainFormCaption());
    if (!tree.Empty())
        form.SetEnabled("TSectionMnu", true);

    // The three boxes stand for one setting on different pages. They are shown only when a program
    // path is registered, but their check mark follows the setting even while hidden.
    const bool railDriver
        = !ReadRegistryString(SETTINGS_KEY + "\\RailDriver", "RD EXE Path").empty();
    const bool startRd = ReadSettingBool("Start RD");
    for (const char* name : { "StartRDCbx", "ActStartRDCbx", "ExpStartRDCbx" }) {
        form.SetVisible(name, railDriver);
        form.SetChecked(name, startRd);
    }

    // The callback is checked only when the Classic page is not the current one, so the Classic
    // page works without it.
    if (form.PageIndex("MainPageControl") == MAIN_PAGE_CLASSIC)
        RefreshClassicPageState(form, tree);
    else if (ServiceWired(easyRefresh, "easyRefresh"))
        easyRefresh(form, tree);
    // Cleared last. The early returns in RefreshClassicPageState leave only that function, so this
    // line is still reached.
    ShellProgram().MainFormRefreshPending = false;
}

// Goes from the general to the particular: page menus, tab, viewer, tree, then the selected node.
// It returns as soon as the node's kind has been dealt with, leaving the remaining controls as the
// reset set them.
void RefreshClassicPageState(FormControls& form, const ClassicTree& tree)
{
    for (const char* name : { "New1", "Open1", "Save1", "SaveAs1", "RebuildCachesMnu",
             "ResetPaneWidthMnu", "ReportsMnu", "ExpandListByDefault", "ViewObjectsbyFileNameMnu",
             "StartBlank", "DefaultScenarioMnu", "SuppressMaintenanceWarning",
             "SuppressWhereUsedMnu", "EditorSettingsMnu", "ConBuilderMnu", "RouteRiterMnu" })
        form.SetVisible(name, true);
    const bool maintenance
        = form.PageIndex("SimulationMaintPageControl") == CLASSIC_TAB_MAINTENANCE;
    // The two external tools are offered on the maintenance tab only, each if its program path is
    // registered.
    if (maintenance) {
        if (!ReadRegistryString(SETTINGS_KEY + "\\ConBuilder", "CB EXE Path").empty())
            form.SetVisible("StartCBMnu", true);
        if (!ReadRegistryString(SETTINGS_KEY + "\\Route_Riter", "RR EXE Path").empty())
            form.SetVisible("StartRRMnu", true);
    }
    // SVIEWMnu needs the registered control, while SVIEWMnu1 is also shown when just an external
    // program is known. With no control but a path set, the first is hidden and the second
    // visible.
    const bool viewer = ShellProgram().ViewerControlRegistered && !ShellProgram().ViewerSuppressed;
    form.SetVisible("SVIEWMnu", viewer);
    form.SetVisible("SVIEWMnu1", viewer || !ShellProgram().SviewExePath.empty());
    // Starting it only makes sense along with the simulator, so the box follows LaunchMSTSCbx.
    form.SetEnabled("StartRDCbx", form.IsChecked("LaunchMSTSCbx"));

    if (!tree.Empty()) {
        form.SetEnabled("GoBtn", true);
        form.SetEnabled("DefaultRoutesCbx", true);
        // UnstoreBtn needs something to act on: the default routes box ticked, or at least one
        // route in use. The nodes are searched only when the box is off, and the search ends at
        // the first match.
        bool prepare = form.IsChecked("DefaultRoutesCbx");
        if (!prepare) {
            for (const TreeNode* node : tree.Nodes()) {
                if ((node->Data()->PType & PTYPE_ROUTE)
                    && node->Data()->StoreInd == STORE_IND_IN_USE) {
                    prepare = true;
                    break;
                }
            }
        }
        if (prepare)
            form.SetEnabled("UnstoreBtn", true);
    }

    // The warning is shown only while nothing is unstored for maintenance and the user has not
    // suppressed it.
    if (!ReadSettingBool("Suppress Maintenance Edit Warning")
        && !ReadSettingBool("Everything Unstored") && SelectedUnstored() < 0)
        form.SetVisible("MaintenanceLabel", true);

    form.SetCaption(
        "TreePanelLbl", Msg(maintenance ? "TREE_PANEL_MAINT_LABEL" : "TREE_PANEL_SIM_LABEL"));
    // Labels for the tab alone; a selected list that can be edited replaces them further down with
    // the text for its own kind.
    form.SetCaption("ExplMaintConsistStockLbl",
        Msg(maintenance ? "EXPLMAINTCONSISTSTOCK_LBL_MAINT" : "EXPLMAINTCONSISTSTOCK_LBL_SIM"));
    form.SetCaption(
        "ExplMaintPathLbl", Msg(maintenance ? "EXPLMAINTPATH_LBL_MAINT" : "EXPLMAINTPATH_LBL_SIM"));

    // Without a selection the commands that depend on a node stay disabled.
    const TreeNode* node = tree.Selected();
    if (!node)
        return;
    const ItemSet& item = *node->Data();
    const int rights = GetListEditRights(node);
    if (StartsWithText(item.Folder, "ROUTES\\"))
        form.SetEnabled("ViewAllPathsMnu", true);

    // The reset removes picture and enabled state together, so both are given back together.
    auto enableButton = [&](const char* button, int picture) {
        form.SetPicture(button, picture);
        form.SetEnabled(button, true);
    };

    if (item.PType & (PTYPE_ROUTE | PTYPE_ACTIVITY)) {
        // The route bit decides, so an item carrying both bits is treated as a route.
        const bool activity = !(item.PType & PTYPE_ROUTE);
        if (activity) {
            form.SetCaption("StoreRoute_ActivityBtn", Msg("STORE_ACTIVITY_TAG"));
            form.SetCaption("UnStoreRoute_ActivityBtn", Msg("UNSTORE_ACTIVITY_TAG"));
        }
        const char* unstoreMenu = activity ? "UnStoreActivityMnu" : "UnstoreRouteMnu";
        const char* storeMenu = activity ? "StoreActivityMnu" : "StoreRouteMnu";
        ChildStateCounts counts;
        // A heading stands for all its children, so both directions can be offered at once: with
        // two children in store and one in use, unstoring and storing are both enabled.
        if (item.PType & PTYPE_HEADING) {
            if (node->ChildCount() == 0)
                return;
            CountChildStates(node, counts, true);
            if (counts.InStore > 0) {
                enableButton("UnStoreRoute_ActivityBtn", 5);
                form.SetEnabled(unstoreMenu, true);
            }
            if (counts.InUse > 0) {
                enableButton("StoreRoute_ActivityBtn", 4);
                form.SetEnabled(storeMenu, true);
            }
            return;
        }
        if (activity) {
            form.SetEnabled("UnStoreThisActivityOnlyMnu", true);
            // On the maintenance tab, without partial routes, an activity gets only the command
            // for itself and not the general store and unstore commands.
            if (maintenance && !form.IsChecked("PartialRouteCbx"))
                return;
        } else {
            form.SetEnabled("SetTSECTIONMnu", true);
            form.SetEnabled("UnStoreThisRouteOnlyMnu", true);
        }
        // The parent is counted, so the numbers cover the item together with its siblings.
        CountChildStates(node->ParentNode(), counts, true);
        // A single item has one state, so at most one of the two directions is enabled, unlike for
        // a heading.
        if (item.StoreInd == STORE_IND_IN_STORE) {
            enableButton("UnStoreRoute_ActivityBtn", 5);
            form.SetEnabled(unstoreMenu, true);
        } else if (item.StoreInd == STORE_IND_IN_USE && counts.InUse > 0) {
            enableButton("StoreRoute_ActivityBtn", 4);
            form.SetEnabled(storeMenu, true);
        }
        return;
    }

    // Filled only for a heading without a file. For other nodes the counts keep their initial
    // values, and the tests on ListsOff and ListsOn below rely on these being zero.
    ChildStateCounts counts;
    const bool kindHeading = (item.PType & PTYPE_HEADING) && item.FileName.empty();
    const bool entry = !(item.PType & PTYPE_HEADING);
    if (item.PType & CONSIST_STOCK_LIST_BITS) {
        // Climbs past entry, list node and heading to the first ancestor that is no list, which is
        // the global node or a route. The button caption then says whether global settings or the
        // route is edited.
        const TreeNode* owner = node;
        while (owner && (owner->Data()->PType & CONSIST_STOCK_LIST_BITS))
            owner = owner->ParentNode();
        form.SetCaption("AddExploreModeConsistsBtn",
            Msg(owner && (owner->Data()->PType & PTYPE_GLOBAL) ? "EDIT_GLOBAL_SETTINGS_TAG"
                                                               : "EDIT_SELECTED_ROUTE_TAG"));
        if (kindHeading)
            CountChildStates(node, counts, true);
        const bool named = IsNamedList(node, CONSIST_STOCK_LIST_BITS);
        // A heading with no list yet has only right 2, but it can still be edited, since there is
        // no other list to choose from. The path branch applies the same rule.
        const bool editable = (rights & 1) || node->ChildCount() == 0;
        if (item.PType & (PTYPE_EXPLORE_MODE_CONSIST | PTYPE_MAINTENANCE_CONSIST)) {
            // A list node has a single state, so only the opposite command is enabled, along with
            // making it the only active list.
            if (named) {
                form.SetEnabled("ActivateThisConsistListOnlyMnu", true);
                form.SetEnabled(item.StoreInd == STORE_IND_LIST_ON ? "DeActivateConsistListMnu"
                                                                   : "ActivateConsistListMnu",
                    true);
            }
            if (entry) {
                form.SetEnabled("WhereUsedMnu", true);
                form.SetEnabled("SVIEWMnu", true);
            }
            // For a heading both commands may be enabled at once, as when one of its lists is on
            // and another off.
            if (counts.ListsOff > 0)
                form.SetEnabled("ActivateConsistListMnu", true);
            if (counts.ListsOn > 0)
                form.SetEnabled("DeActivateConsistListMnu", true);
            if (rights & 2)
                form.SetEnabled("AddConsistListMnu", true);
            if (editable) {
                const bool explore = item.PType & PTYPE_EXPLORE_MODE_CONSIST;
                form.SetEnabled("AddExploreModeConsistsBtn", true);
                form.SetEnabled(
                    explore ? "AddExploreModeConsistMnu" : "AddMaintenanceConsistsMnu", true);
                // The label follows the kind of the selected list and not the tab, so an explore
                // mode list keeps the simulation text even on the maintenance tab.
                form.SetCaption("ExplMaintConsistStockLbl",
                    Msg(explore ? "EXPLMAINTCONSISTSTOCK_LBL_SIM"
                                : "EXPLMAINTCONSISTSTOCK_LBL_MAINT_CONS"));
                form.SetPicture("AddExploreModeConsistsBtn", explore ? 0 : 1);
            }
        } else {
            // Only PTYPE_MAINTENANCE_STOCK is left of the three bits here, so no explore mode
            // variant is needed.
            if (named) {
                form.SetEnabled("ActivateThisStockListOnlyMnu", true);
                form.SetEnabled(item.StoreInd == STORE_IND_LIST_ON ? "DeActivateStockListMnu"
                                                                   : "ActivateStockListMnu",
                    true);
            }
            if (entry) {
                // Stock entries use the second copies of the viewer and where-used items;
                // ApplySettingsToMainForm gives them the captions and hints of the first.
                form.SetEnabled("SVIEWMnu1", true);
                form.SetEnabled("WhereUsedMnu1", true);
            }
            if (counts.ListsOff > 0)
                form.SetEnabled("ActivateStockListMnu", true);
            if (counts.ListsOn > 0)
                form.SetEnabled("DeActivateStockListMnu", true);
            if (editable) {
                form.SetEnabled("AddMaintenanceStockMnu", true);
                form.SetCaption(
                    "ExplMaintConsistStockLbl", Msg("EXPLMAINTCONSISTSTOCK_LBL_MAINT_STOCK"));
                form.SetPicture("AddExploreModeConsistsBtn", 2);
                form.SetEnabled("AddExploreModeConsistsBtn", true);
            }
            if (rights & 2)
                form.SetEnabled("AddStockListMnu", true);
        }
        return;
    }
    // Follows the consist branch without looking for an owner: the caption from
    // RefreshMainFormState, for the selected route, stays as it is.
    if (item.PType & PATH_LIST_BITS) {
        if (kindHeading)
            CountChildStates(node, counts, true);
        if (IsNamedList(node, PATH_LIST_BITS)) {
            form.SetEnabled("ActivateThisPathListOnlyMnu", true);
            form.SetEnabled(item.StoreInd == STORE_IND_LIST_ON ? "DeActivatePathListMnu"
                                                               : "ActivatePathListMnu",
                true);
        }
        if (entry)
            form.SetEnabled("WhereUsedMnu2", true);
        if (counts.ListsOff > 0)
            form.SetEnabled("ActivatePathListMnu", true);
        if (counts.ListsOn > 0)
            form.SetEnabled("DeActivatePathListMnu", true);
        if (rights & 2)
            form.SetEnabled("AddPathListMnu", true);
        if ((rights & 1) || node->ChildCount() == 0) {
            const bool explore = item.PType & PTYPE_EXPLORE_MODE_PATH;
            form.SetEnabled("AddExploreModePathsBtn", true);
            form.SetEnabled(explore ? "AddExploreModePathsMnu" : "AddMaintenancePathsMnu", true);
            form.SetCaption("ExplMaintPathLbl",
                Msg(explore ? "EXPLMAINTPATH_LBL_SIM" : "EXPLMAINTPATH_LBL_MAINT"));
            form.SetPicture("AddExploreModePathsBtn", explore ? 6 : 7);
        }
    }
}

// Settings are only read here, not written. Enabled states and page-dependent visibility are
// mostly left to RefreshMainFormState, so this sets check marks, pages, hints and combo box rows.
void ApplySettingsToMainForm(FormControls& form)
{
    // Without the simulator's path neither program can be launched, and nothing in this function
    // enables the boxes again.
    if (ReadSetting("MSTS EXE Path").empty()) {
        form.SetEnabled("LaunchMSTSCbx", false);
        form.SetEnabled("LaunchEditorCbx", false);
    }
    form.SetChecked("ExpandListByDefault", ReadSettingBool("Expand List"));
    form.SetChecked("ViewObjectsbyFileNameMnu", Program().ViewByFileName);
    form.SetChecked("ShowAllEasyConsistsMnu", ReadSettingBool("Easy Show All Consists"));
    form.SetChecked("SuppMSTSLaunchMnu", ReadSettingBool("Easy Suppress MSTS Launch"));
    form.SetChecked("SuppBackgrdImageMnu", ReadSettingBool("Easy Suppress Image"));
    form.SetChecked("IncludeExploreModeCbx", ReadSettingBool("Include Explore Consists"));
    form.SetChecked("IncludeExploreModePathsCbx", ReadSettingBool("Include Explore Paths"));
    form.SetChecked("PartialRouteCbx", ReadSettingBool("Partial Route"));
    form.SetChecked("AllStockCbx", ReadSettingBool("All Stock"));
    form.SetChecked("StartBlank", ReadSettingBool("Start Blank"));
    form.SetChecked("ShowSaveWarning", ReadSettingBool("Show Save Warning"));
    form.SetChecked("StrictSMSChecking", ReadSettingBool("Strict SMS Checking"));
    // A missing or unreadable page number becomes -1 and leaves the page control where it is; the
    // same holds for the easy page below.
    const int mainPage = StrToIntDef(ReadSetting("Last Main Page"), -1);
    if (mainPage >= 0)
        form.SetPageIndex("MainPageControl", mainPage);
    const int easyPage = StrToIntDef(ReadSetting("Last Easy Page"), -1);
    if (easyPage >= 0)
        form.SetPageIndex("ActivityExplorePageCntrl", easyPage);
    // The tab isn't stored itself: a Selected Unstored value of 0 or more means maintenance was
    // under way, so that tab is opened again.
    form.SetPageIndex("SimulationMaintPageControl",
        SelectedUnstored() >= 0 ? CLASSIC_TAB_MAINTENANCE : CLASSIC_TAB_SIMULATION);
    form.SetChecked("ConfirmCompletion", ReadSettingBool("Confirm Completion"));
    form.SetChecked("SuppressMoveErrorDialogue", ReadSettingBool("Suppress Move Errors"));
    form.SetChecked(
        "SuppressActivitySavedWarning", ReadSettingBool("Suppress Activity Saved Warning"));
    form.SetChecked(
        "SuppressMaintenanceWarning", ReadSettingBool("Suppress Maintenance Edit Warning"));
    form.SetChecked("SuppressWarningMessagesMnu", ReadSettingBool("Suppress Warnings"));
    form.SetChecked("SuppressWhereUsedMnu", ReadSettingBool("Suppress Where Used Analysis"));
    form.SetChecked("SuppressErrorsMnu", ReadSettingBool("Suppress Error Highlighting"));
    // The setting holds a text and not a flag, so the item is ticked when the text isn't empty.
    form.SetChecked("DefaultScenarioMnu", !ReadSetting("Default Scenario").empty());
    form.SetChecked("SpawnWaitMnu", ReadSettingBool("Spawn Wait"));
    form.SetChecked("UseSVIEWMnu", ReadSettingBool("Use SVIEW"));
    const int locos = StrToIntDef(ReadSetting("All Locos Index"), 0);

    // Toolbar buttons and the menu items whose hints they take over.
    static constexpr std::array<std::pair<const char*, const char*>, 6> hintCopies = { {
        { "NewTBtn", "New1" },
        { "OpenTBtn", "Open1" },
        { "SaveTBtn", "Save1" },
        { "SaveAsTBtn", "SaveAs1" },
        { "PrintTBtn", "Print1" },
        { "UnStoreCompletelyTBtn", "UnStoreCompletely" },
    } };
    for (const auto& [button, menu] : hintCopies) {
        std::string hint = form.Hint(menu);
        // Drops the first character and puts a bar at the end, so "|Save the file" becomes "Save
        // the file|". The text then moves from the part after the bar to the part before it. An
        // empty hint must be skipped, since substr(1) throws on an empty string.
        if (!hint.empty())
            hint = hint.substr(1) + "|";
        form.SetHint(button, hint);
    }
    for (const char* name : { "WhereUsedMnu1", "WhereUsedMnu2" }) {
        form.SetCaption(name, form.Caption("WhereUsedMnu"));
        form.SetHint(name, form.Hint("WhereUsedMnu"));
    }
    form.SetCaption("SVIEWMnu1", form.Caption("SVIEWMnu"));
    form.SetHint("SVIEWMnu1", form.Hint("SVIEWMnu"));
    // ShowExpConsistBtn gets the hint with the bar moved as above, while ShowActConsistBtn takes
    // it unchanged.
    std::string viewerHint = form.Hint("SVIEWMnu");
    if (!viewerHint.empty())
        viewerHint = viewerHint.substr(1) + "|";
    form.SetHint("ShowExpConsistBtn", viewerHint);
    form.SetHint("ShowActConsistBtn", form.Hint("SVIEWMnu"));
    form.SetHint("MaintenanceLabel", Msg("MAINT_LABEL_HINT"));
    for (const char* name : { "ActStartRDCbx", "ExpStartRDCbx" }) {
        form.SetCaption(name, form.Caption("StartRDCbx"));
        form.SetHint(name, form.Hint("StartRDCbx"));
    }

    const bool viewerAvailable
        = !ShellProgram().SviewExePath.empty() || ShellProgram().ViewerControlRegistered;
    form.SetVisible("ViewerScreenshotFolderMnu", viewerAvailable);
    form.SetVisible("ShowExpConsistBtn", viewerAvailable);
    form.SetVisible("ShowActConsistBtn", viewerAvailable);
    // A choice between the two viewers is offered only when both are present; the other viewer
    // controls need just one of them.
    form.SetVisible("UseSVIEWMnu",
        !ShellProgram().SviewExePath.empty() && ShellProgram().ViewerControlRegistered);
    // The folder name is checked first, as an empty one would make the path start at the root of
    // the current drive. The item is only ever shown here and not hidden again.
    if (!Program().MstsFolder.empty()
        && FolderExists(Program().MstsFolder + "\\Routes\\RtCntrl-route"))
        form.SetVisible("RCLaunchSettings", true);

    form.SetRows("AllLocomotivesCmbx", CaptionLines("ALL_LOCOMOTIVES_ACTION_STRINGS"));
    // The rows are set before the index that refers to them. Only 0 to 3 are accepted: a stored 2
    // selects the third row, while 4 or -2 selects none. A missing setting was read as 0 and
    // selects the first.
    form.SetRowIndex("AllLocomotivesCmbx", locos >= 0 && locos <= 3 ? locos : -1);
    form.SetHint("AllLocomotivesCmbx", Msg("ALL_LOCOMOTIVES_HINT"));
    form.SetRows("ExploreLoadCmbx", CaptionLines("EXPLORE_LOAD_STRINGS"));
    form.SetRows("SeasonCmbx", CaptionLines("SEASONS_LEG_STRINGS"));
    form.SetRows("WeatherCmbx", CaptionLines("WEATHER_LEG_STRINGS"));
}

// Names that are not listed count as wired, so a new command that depends on a link must be added
// here. The comparison is exact, including case.
bool CommandWired(std::string_view name, const ShellLinks& links)
{
    // The size must match the names: one too many doesn't compile, and one too few leaves an empty
    // entry that would match an empty name.
    static constexpr std::array<std::string_view, 13> listEditors = { "ViewAllConsistsMnu",
        "AddExploreModeConsistMnu", "AddMaintenanceConsistsMnu", "AddConsistListMnu",
        "ViewAllStockItemsMnu", "AddMaintenanceStockMnu", "AddStockListMnu", "ViewAllPathsMnu",
        "AddExploreModePathsMnu", "AddMaintenancePathsMnu", "AddPathListMnu",
        "AddExploreModePathsBtn", "AddExploreModeConsistsBtn" };
    if (std::find(listEditors.begin(), listEditors.end(), name) != listEditors.end())
        return static_cast<bool>(links.ShowListEditor);
    if (name == "SVIEWMnu" || name == "SVIEWMnu1")
        return static_cast<bool>(links.ShowItemInViewer);
    if (name == "FindMnu" || name == "FindNextMnu")
        return static_cast<bool>(links.FindInWindow);
    return true;
}

} // namespace quenby
