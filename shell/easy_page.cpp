#include "shell/easy_page.h"

#include "content/consist_reader.h"
#include "content/content_scope.h"
#include "content/explore_files.h"
#include "content/item_lists.h"
#include "content/list_files.h"
#include "content/list_registry.h"
#include "content/route_readers.h"
#include "content/stock_reader.h"
#include "core/data_files.h"
#include "core/file_helpers.h"
#include "core/messages.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "easy/explore_activity.h"
#include "engine/shell_services.h"
#include "engine/survey_collectors.h"
#include "engine/tsection.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/relative_path.h"
#include "shell/explore_services.h"
#include "shell/item_information.h"
#include "shell/main_form_state.h"
#include "shell/program_services.h"
#include "shell/shell_state.h"
#include "tools/store_indicators.h"

#include <algorithm>
#include <cmath>

namespace quenby {

namespace {
    constexpr int EXPLORE_TAB = 1;
    constexpr double DEFAULT_START_TIME = 0.41667; // 10:00
    constexpr int EDITOR_CONSISTS = 0; // the list editor of consist lists

    bool IsItem(const ItemSet& item, uint32_t kind)
    {
        return (item.PType & kind) && !(item.PType & PTYPE_HEADING);
    }

    int RowOf(const FormControls& form, std::string_view name) { return form.RowIndex(name); }

    std::string LastPart(const std::string& folder)
    {
        const size_t slash = folder.find_last_of('\\');
        return slash == std::string::npos ? folder : folder.substr(slash + 1);
    }

    std::string FormatHoursMinutes(double dayFraction)
    {
        return FormatExploreStartTime(dayFraction);
    }

    ItemSet ConsistItem(const std::string& fileName, const std::string& description, uint32_t kind)
    {
        ItemSet item;
        item.Folder = "TRAINS\\CONSISTS";
        item.FileName = fileName;
        item.Description = description;
        item.PType = kind;
        return item;
    }

    bool AllLocosSource(const FormControls& form)
    {
        return form.RowIndex("AllLocomotivesCmbx") <= 0;
    }
} // namespace

EasyPage::EasyPage(FormControls& form, ClassicTree& tree, ShellServices& shell,
    EasyPageWindow& window, EasyExploreServices& explore, const ProgramServices& services)
    : m_form(form)
    , m_tree(tree)
    , m_shell(shell)
    , m_window(window)
    , m_explore(explore)
    , m_services(services)
{
}

void EasyPage::SetListRows(std::string_view name, const std::vector<std::string>& rows)
{
    m_form.SetRows(name, rows);
    m_form.SetRowIndex(name, -1);
}

void EasyPage::ForgetBaseActivity() { Program().ExploreBaseActivity.reset(); }

bool EasyPage::Reloading() const { return m_form.RowIndex("ExploreLoadCmbx") == 1; }

bool EasyPage::SuppressLaunch() const { return m_form.IsChecked("SuppMSTSLaunchMnu"); }

void EasyPage::TickLaunch()
{
    if (!ReadSettingBool("Easy Suppress MSTS Launch"))
        m_form.SetChecked("LaunchMSTSCbx", true);
}

int EasyPage::ChosenRouteIndex() const
{
    const int row = m_form.RowIndex("RoutesLstbx");
    return row >= 0 && row < m_routes.Count() ? m_routes.Map[row] : -1;
}

TreeNode* EasyPage::ChosenRouteNode() const
{
    const int index = ChosenRouteIndex();
    return index < 0 ? nullptr : m_tree.NodeAt(index);
}

const ItemSet* EasyPage::ChosenConsist() const
{
    const int row = m_form.RowIndex("ConsistsCmbx");
    const auto& consists = Program().ConsistCacheList;
    if (row < 0 || row >= m_consists.Count())
        return nullptr;
    const int index = m_consists.Map[row];
    return index >= 0 && index < static_cast<int>(consists.size()) ? consists[index].get()
                                                                   : nullptr;
}

// --- Lists ---------------------------------------------------------------------------------------

void EasyPage::RefreshEasyPage(int routeIndex)
{
    ExploreActivitySaveInfo& setup = Program().ExploreSetup;
    setup.ConsistFileName.clear();
    setup.PlayerPathFileName.clear();
    ForgetBaseActivity();
    if (m_tree.Empty() || m_form.PageIndex("SimulationMaintPageControl") == 1) {
        m_shell.ShowSimulationTab();
        m_shell.LoadObjectTree("0", -1);
        routeIndex = RestoreTreeSelection(true, m_tree, ShellProgram().LastTreeSelection);
    }
    if (m_routes.Count() == 0)
        FillEasyRoutes(routeIndex);
    ShellProgram().EasyLastRouteIndex = -1;
    RoutesLstbxClick();
}

void EasyPage::FillEasyRoutes(int routeIndex)
{
    std::vector<ObjectTreeNode*> nodes(m_tree.Nodes().begin(), m_tree.Nodes().end());
    m_routes = ListEasyRoutes(nodes);
    SetListRows("RoutesLstbx", m_routes.Texts);
    if (m_routes.Count() == 0)
        return;
    int row = 0;
    if (routeIndex >= 0)
        for (int i = 0; i < m_routes.Count(); ++i)
            if (m_routes.Map[i] == routeIndex) {
                row = i;
                break;
            }
    m_form.SetRowIndex("RoutesLstbx", row);
}

void EasyPage::FillEasyActivities(const ItemSet& route)
{
    std::vector<ObjectTreeNode*> nodes(m_tree.Nodes().begin(), m_tree.Nodes().end());
    m_activities = ListEasyActivities(nodes, route);
    SetListRows("ActivitiesLstbx", m_activities.Texts);
    if (m_activities.Count() > 0)
        m_form.SetRowIndex("ActivitiesLstbx", 0);
}

void EasyPage::FillEasyLocomotives(TreeNode* routeNode)
{
    StatusScope status("REFLOCO");
    ProgramState& program = Program();
    ContentScope scope(ProgramCollection(), program.Lots);
    if (program.ConsistCacheList.empty()) {
        StatusScope building("CONS");
        program.ConsistsMoved = true;
        BuildAllConsistItems(scope, program.ConsistCacheList, false, nullptr);
    }
    if (program.ConsistsMoved)
        for (auto& cached : m_allLocomotives)
            cached.reset();
    if (program.ConsistsMoved && program.MessageBox)
        UpdateStoreIndicators(scope.Roots, program, program.ConsistCacheList, PTYPE_CONSIST,
            program.ErrorItemList, *program.MessageBox);
    const uint32_t excluded = routeNode ? EasyExcludedBits(*routeNode->Data()) : PTYPE_ELECTRIC;
    const int source = m_form.RowIndex("AllLocomotivesCmbx");
    const RecordList<ItemSet>* consists = &program.ConsistCacheList;
    if (source > 0) {
        ClearRecordList(RECORD_ITEM_SET, m_sourceConsists);
        CollectEasyConsistSource(scope, m_sourceConsists, routeNode, source);
        consists = &m_sourceConsists;
    }
    if (source > 0) {
        m_locomotives = CollectEasyLocomotiveNames(*consists, excluded);
    } else {
        // The whole list gives the same names on every route of a kind: they are worked out
        // once for each while the list stays as it was.
        const LocomotiveNamesKey key { consists->data(), consists->size(), excluded };
        auto& cached = m_allLocomotives[excluded == 0 ? 0 : 1];
        if (!cached || cached->first != key)
            cached.emplace(key, CollectEasyLocomotiveNames(*consists, excluded));
        m_locomotives = cached->second;
    }
    SetListRows("LocomotivesLstbx", m_locomotives);
    if (!m_locomotives.empty())
        m_form.SetRowIndex("LocomotivesLstbx", 0);
}

void EasyPage::FillEasyConsists(const std::string& locomotive)
{
    const bool filter = !ReadSettingBool("Easy Show All Consists") && !AllLocosSource(m_form);
    m_consists = ListEasyConsists(
        Program().ConsistCacheList, locomotive, filter ? &m_sourceConsists : nullptr);
    SetListRows("ConsistsCmbx", m_consists.Texts);
    if (m_consists.Count() > 0)
        m_form.SetRowIndex("ConsistsCmbx", 0);
}

void EasyPage::FillEasyStartPoints(const ItemSet& route)
{
    m_startPoints = ListEasyStartPoints(Program().PathCacheList, route);
    SetListRows("FromCmbx", m_startPoints);
    if (m_startPoints.empty()) {
        m_form.SetEnabled("ExploreBtn", false);
        m_destinations = {};
        SetListRows("ToCmbx", {});
        return;
    }
    m_form.SetRowIndex("FromCmbx", 0);
}

void EasyPage::FillEasyDestinations(const std::string& start)
{
    m_destinations = ListEasyDestinations(Program().PathCacheList, start);
    SetListRows("ToCmbx", m_destinations.Texts);
    if (m_destinations.Count() > 0)
        m_form.SetRowIndex("ToCmbx", 0);
}

void EasyPage::FillExploreActivityChoices(int routeIndex)
{
    std::vector<ObjectTreeNode*> nodes(m_tree.Nodes().begin(), m_tree.Nodes().end());
    m_choices = ListExploreActivityChoices(nodes, routeIndex);
    m_saved.clear();
    SetListRows("ConsistTrafficCmbx", m_choices.Texts);
    m_form.SetRowIndex("ConsistTrafficCmbx", 0);
}

void EasyPage::ListSavedExplores(const std::string& routeName)
{
    m_choices = {};
    m_saved = quenby::ListSavedExplores(ProgramCollection(), routeName);
    std::vector<std::string> texts;
    for (const SavedExploreRow& row : m_saved)
        texts.push_back(row.Text);
    SetListRows("ConsistTrafficCmbx", texts);
    if (m_saved.empty())
        m_form.SetEnabled("ExploreBtn", false);
    else
        m_form.SetRowIndex("ConsistTrafficCmbx", 0);
}

void EasyPage::ClearRouteLists()
{
    ForgetBaseActivity();
    m_activities = {};
    m_locomotives.clear();
    m_startPoints.clear();
    m_destinations = {};
    m_choices = {};
    m_saved.clear();
    for (const char* name :
        { "ActivitiesLstbx", "LocomotivesLstbx", "FromCmbx", "ToCmbx", "ConsistTrafficCmbx" })
        SetListRows(name, {});
}

// --- Enabling ------------------------------------------------------------------------------------

void EasyPage::UpdateExploreButton()
{
    bool enabled = m_form.RowIndex("LocomotivesLstbx") >= 0 && m_form.RowIndex("ConsistsCmbx") >= 0
        && m_form.RowIndex("FromCmbx") >= 0;
    if (enabled) {
        if (!Reloading()) {
            const ItemSet* consist = ChosenConsist();
            enabled = consist && ConsistCanLeadExplore(*consist);
        } else {
            enabled = !m_saved.empty();
        }
    }
    m_form.SetEnabled("ExploreBtn", enabled);
}

void EasyPage::RefreshExploreOptions()
{
    static constexpr const char* OPTIONS[]
        = { "LooseStockCbx", "AITrafficCbx", "StartTimePck", "SeasonCmbx", "WeatherCmbx" };
    if (Reloading()) {
        for (const char* name : OPTIONS)
            m_form.SetEnabled(name, false);
        m_form.SetEnabled("ExpStartRDCbx", false);
        return;
    }
    m_form.SetEnabled("ConsistTrafficCmbx", !SuppressLaunch());
    const int choice = m_form.RowIndex("ConsistTrafficCmbx");
    const bool usable = choice > 0 && m_form.IsEnabled("ConsistTrafficCmbx")
        && Program().ExploreBaseActivity.has_value();
    for (const char* name : OPTIONS)
        m_form.SetEnabled(name, usable);
    m_form.SetEnabled("ExpStartRDCbx", !usable);
    if (Program().ExploreBaseActivity) {
        const ActivityInfo& base = m_explore.BaseActivityInfo();
        m_form.SetChecked("LooseStockCbx", base.LooseStock);
        m_form.SetEnabled("LooseStockCbx", base.LooseStock);
        m_form.SetEnabled("AITrafficCbx", !base.Traffic.empty());
    }
    if (choice <= 0) {
        m_form.SetChecked("LooseStockCbx", false);
        m_form.SetChecked("AITrafficCbx", false);
        m_window.SetStartTime(DEFAULT_START_TIME);
        m_form.SetRowIndex("SeasonCmbx", -1);
        m_form.SetRowIndex("WeatherCmbx", -1);
    }
}

void EasyPage::RefreshEasyPageState()
{
    m_form.SetEnabled("SetTSECTIONMnu", true);
    // "View All Paths for This Route" has no command behind it yet: it stays off here.
    if (m_form.PageIndex("ActivityExplorePageCntrl") == EXPLORE_TAB) {
        m_form.SetVisible("ShowAllEasyConsistsMnu", true);
        UpdateExploreButton();
        for (const char* name :
            { "AllLocomotivesCmbx", "LocomotivesLstbx", "ConsistsCmbx", "FromCmbx", "ToCmbx" })
            m_form.SetEnabled(name, !Reloading());
        m_form.SetEnabled("ConsistTrafficCmbx", !SuppressLaunch());
        RefreshExploreOptions();
        const int load = m_form.RowIndex("ExploreLoadCmbx");
        if (load != 0 || SuppressLaunch())
            m_form.SetEnabled("ExpStartRDCbx", false);
        else
            m_form.SetEnabled("ExpStartRDCbx",
                !(m_form.RowIndex("ConsistTrafficCmbx") > 0
                    && m_form.IsEnabled("ConsistTrafficCmbx")));
        const int source = m_form.RowIndex("AllLocomotivesCmbx");
        const bool editable = load == 0 && (source == 1 || source == 2)
            && static_cast<bool>(m_services.links.ShowListEditor);
        m_form.SetEnabled("AddRemoveConsistBtn", editable);
        if (load == 0 && (source == 1 || source == 2))
            m_form.SetHint("AddRemoveConsistBtn",
                Msg("EDIT_EXPLORE_MODE_CONSIST_LIST_TAG") + " "
                    + Msg(source == 1 ? "TREE_HEADING_GLOBAL" : "EDIT_THIS_ROUTE_TAG") + "|");
    } else {
        m_form.SetEnabled("ActStartRDCbx", !SuppressLaunch());
    }
    m_form.SetVisible("SuppMSTSLaunchMnu", true);
    m_form.SetVisible("SuppBackgrdImageMnu", true);
    // The viewer's buttons work once a viewer is there: the internal one or SVIEW.
    const ShellState& shell = ShellProgram();
    const bool viewer = static_cast<bool>(m_services.links.ShowItemInViewer)
        && (shell.ViewerControlRegistered || !shell.SviewExePath.empty());
    m_form.SetEnabled("ShowActConsistBtn", viewer);
    m_form.SetEnabled("ShowExpConsistBtn", viewer);
}

// --- Page and route ------------------------------------------------------------------------------

void EasyPage::MainPageControlChange()
{
    if (m_form.PageIndex("MainPageControl") == MAIN_PAGE_CLASSIC) {
        ForgetBaseActivity();
        if (Program().ReportEntryCount == 0)
            m_shell.ShowSelectedNodeInformation();
    } else {
        int routeIndex = -1;
        TreeNode* node = m_tree.Selected();
        while (node && node->Data()->PLevel > 1 && node->ParentNode())
            node = node->ParentNode();
        if (node && (node->Data()->PType & PTYPE_ROUTE))
            routeIndex = m_tree.IndexOf(node);
        ShellState& shell = ShellProgram();
        shell.EasyLastRouteText.clear();
        shell.EasyLastRouteIndex = -1;
        shell.EasyLastTabIndex = -1;
        m_routes = {};
        SetListRows("RoutesLstbx", {});
        RefreshEasyPage(routeIndex);
    }
    m_shell.RefreshMainFormState();
}

void EasyPage::ActivityExplorePageCntrlChange()
{
    RefreshEasyPage(-1);
    m_shell.RefreshMainFormState();
}

void EasyPage::RoutesLstbxClick()
{
    ShellState& shell = ShellProgram();
    ClearReport(Program().MainWindow ? Program().MainWindow->InformationPane() : nullptr);
    const int row = m_form.RowIndex("RoutesLstbx");
    const std::string text = row >= 0 && row < m_routes.Count() ? m_routes.Texts[row] : "";
    const int tab = m_form.PageIndex("ActivityExplorePageCntrl");
    if (row != shell.EasyLastRouteIndex || !SameText(text, shell.EasyLastRouteText))
        ClearRouteLists();
    if (row < 0
        || (row == shell.EasyLastRouteIndex && tab == shell.EasyLastTabIndex
            && SameText(text, shell.EasyLastRouteText)))
        return;
    for (const char* name :
        { "LocomotiveUsedTxt", "ConsistUsedTxt", "PathFromLbl", "PathToLbl", "DepartureTimeTextLbl",
            "SeasonTextLbl", "WeatherTextLbl", "DifficultyLevelTextLbl", "DurationTextLbl" })
        m_form.SetCaption(name, "");
    if (TextPane* details = Pane("ActivityDetails"))
        details->Clear();
    TreeNode* node = ChosenRouteNode();
    if (!node || !IsItem(*node->Data(), PTYPE_ROUTE) || !SameText(node->Data()->Description, text))
        return;
    const ItemSet route = *node->Data();
    m_shell.SelectNode(node);
    RouteInfo info;
    const Collection roots = ProgramCollection();
    if (!ReadRoute(roots, route.Folder, route.FileName, info))
        return;
    if (TextPane* description = Pane("RouteDescription")) {
        description->Clear();
        AppendMemoText(description, info.Description, true);
    }
    ProgramState& program = Program();
    ClearRecordList(RECORD_ITEM_SET, program.PathCacheList);
    {
        ContentScope scope(roots, program.Lots);
        BuildRoutePathItems(scope, program.PathCacheList, route.Folder, false, nullptr);
    }
    // The route node may have moved while the lists were read: look it up again.
    node = ChosenRouteNode();
    if (tab != EXPLORE_TAB) {
        SetListRows("ConsistTrafficCmbx", {});
        if (m_activities.Count() == 0)
            FillEasyActivities(route);
        ActivitiesLstbxClick();
    } else {
        m_form.SetRowIndex("ExploreLoadCmbx", 0);
        m_form.SetEnabled("ExploreBtn", true);
        if (m_locomotives.empty())
            FillEasyLocomotives(node);
        if (m_startPoints.empty())
            FillEasyStartPoints(route);
        if (m_choices.Count() == 0 && m_saved.empty())
            ExploreLoadCmbxSelect();
        LocomotivesLstbxClick();
        FromCmbxSelect();
    }
    shell.EasyLastRouteText = text;
    shell.EasyLastRouteIndex = row;
    shell.EasyLastTabIndex = tab;

    bool shown = false;
    if (shell.MwgfxAvailable && !shell.EasyBackgroundSuppressed && !info.LoadingScreen.empty()) {
        // The name comes from the route's file: one that leaves the route's folder shows nothing.
        const auto picture = RelativePath::Make(route.Folder + "\\" + info.LoadingScreen);
        if (picture && IsSafeRelativePath(info.LoadingScreen))
            shown = m_window.ShowRoutePicture(JoinRoot(program.MstsFolder, *picture));
        if (shown)
            m_routePictureShown = true;
    }
    if (!shown && m_routePictureShown) {
        m_routePictureShown = false;
        m_window.ShowDefaultBackground();
    }
}

// --- Run tab -------------------------------------------------------------------------------------

void EasyPage::ActivitiesLstbxClick()
{
    m_form.SetEnabled("RunActivityBtn", false);
    const int row = m_form.RowIndex("ActivitiesLstbx");
    if (row < 0 || row >= m_activities.Count())
        return;
    StatusScope status("ACTIV");
    TreeNode* node = m_tree.NodeAt(m_activities.Map[row]);
    if (!node || !IsItem(*node->Data(), PTYPE_ACTIVITY)
        || !SameText(node->Data()->Description, m_activities.Texts[row]))
        return;
    const ItemSet activity = *node->Data();
    m_activityConsistName.clear();
    const Collection roots = ProgramCollection();
    auto activityCache = OpenCacheFile(roots, ACTIVITY_CACHE_FILE);
    ActivityInfo info;
    info.ForceParse = true;
    bool read = ReadActivity(roots, activity, *activityCache, info, nullptr, nullptr);
    ServiceInfo service;
    if (read)
        read = ReadService(roots, info.PlayerSrv, service);
    if (read) {
        const ItemSet consist = ConsistItem(service.TrainConfig, "", PTYPE_CONSIST);
        TextPane* exploreDetails = Pane("ExploreDetails");
        // The consist's view reads it through the caches, so that its section is there: needed
        // only while the section lacks its engine (the view is on the other tab, which fills the
        // pane again when shown). The engine's name can come in on the second read.
        auto consistCache = OpenCacheFile(roots, CONSIST_CACHE_FILE);
        std::string engine = consistCache->Ini.ReadString(service.TrainConfig, "EngineName", "");
        for (int pass = 0; pass < 2 && engine.empty(); ++pass) {
            CloseCacheFile(std::move(consistCache));
            ShowItemInformation(consist, exploreDetails);
            consistCache = OpenCacheFile(roots, CONSIST_CACHE_FILE);
            engine = consistCache->Ini.ReadString(service.TrainConfig, "EngineName", "");
        }
        m_form.SetCaption("LocomotiveUsedTxt", engine);
        m_form.SetCaption(
            "ConsistUsedTxt", consistCache->Ini.ReadString(service.TrainConfig, "Description", ""));
        m_activityConsistName = service.TrainConfig;
        TextPane* details = Pane("ActivityDetails");
        if (details)
            details->Clear();
        m_form.SetCaption("DepartureTimeTextLbl", FormatHoursMinutes(info.StartTime));
        m_form.SetCaption("DurationTextLbl", FormatHoursMinutes(info.Duration));
        m_form.SetCaption("SeasonTextLbl", GetTextLine(Msg("SEASONS_LEG_STRINGS"), info.Season));
        m_form.SetCaption("WeatherTextLbl", GetTextLine(Msg("WEATHER_LEG_STRINGS"), info.Weather));
        m_form.SetCaption(
            "DifficultyLevelTextLbl", GetTextLine(Msg("DIFFICULTY_STRINGS"), info.Difficulty));
        if (details) {
            AppendMemoText(details, info.Description, true);
            details->AppendLine("");
            details->AppendLine(Msg("TREE_HEADING_BRIEFING") + ":");
            AppendMemoText(details, info.Briefing, true);
            details->SetCaret(0);
        }
        for (const auto& path : Program().PathCacheList)
            if (SameText(path->FileName, info.PathID)) {
                m_form.SetCaption("PathFromLbl", path->Extra1);
                m_form.SetCaption("PathToLbl", path->Extra2);
                break;
            }
        CloseCacheFile(std::move(consistCache));
    }
    CloseCacheFile(std::move(activityCache));
    if (read && !m_form.Caption("LocomotiveUsedTxt").empty()
        && !m_form.Caption("ConsistUsedTxt").empty() && !m_form.Caption("PathFromLbl").empty()) {
        m_form.SetEnabled("RunActivityBtn", true);
        m_activityItem = activity;
    }
}

void EasyPage::RunActivityBtnClick()
{
    const int row = m_form.RowIndex("ActivitiesLstbx");
    if (row < 0 || row >= m_activities.Count())
        return;
    m_shell.ShowSimulationTab();
    TreeNode* node = m_tree.NodeAt(m_activities.Map[row]);
    if (!node || !IsItem(*node->Data(), PTYPE_ACTIVITY) || !m_activityItem
        || !SameText(node->Data()->Folder, m_activityItem->Folder)
        || !SameText(node->Data()->FileName, m_activityItem->FileName))
        return;
    m_shell.SelectNode(node);
    m_shell.SetSelectedNodeState(STORE_IND_IN_USE, true);
    m_shell.RefreshMainFormState();
    TickLaunch();
    m_window.ApplyAndLaunch(false, -1);
}

// --- Explore tab ---------------------------------------------------------------------------------

void EasyPage::LocomotivesLstbxClick()
{
    TextPane* details = Pane("ExploreDetails");
    const int row = m_form.RowIndex("LocomotivesLstbx");
    if (row < 0 || row >= static_cast<int>(m_locomotives.size())) {
        if (details)
            details->Clear();
        m_consists = {};
        SetListRows("ConsistsCmbx", {});
        m_form.SetEnabled("ExploreBtn", false);
        return;
    }
    FillEasyConsists(m_locomotives[row]);
    UpdateExploreButton();
    const ItemSet* chosen = ChosenConsist();
    if (!chosen) {
        if (details)
            details->Clear();
        return;
    }
    // The lead engine comes from the consist's own file; its view reads the engine's cache.
    ItemSet engine;
    engine.FileName = ReadLeadEngineId(ProgramCollection(), chosen->FileName);
    engine.Description = chosen->Extra1;
    engine.PType = PTYPE_MAINTENANCE_STOCK;
    if (!engine.FileName.empty())
        ShowItemInformation(engine, details);
}

void EasyPage::AllLocomotivesCmbxChange()
{
    WriteRegistryString(
        SETTINGS_KEY, "All Locos Index", IntToStr(m_form.RowIndex("AllLocomotivesCmbx")));
    if (TreeNode* node = ChosenRouteNode()) {
        FillEasyLocomotives(node);
        LocomotivesLstbxClick();
        m_shell.RefreshMainFormState();
    }
}

void EasyPage::ConsistsCmbxClick()
{
    const ItemSet* chosen = ChosenConsist();
    if (!chosen) {
        m_form.SetEnabled("ExploreBtn", false);
        return;
    }
    ItemSet copy = *chosen;
    copy.PType |= PTYPE_EXPLORE_MODE_CONSIST;
    ShowItemInformation(copy, Pane("ExploreDetails"));
}

void EasyPage::FromCmbxSelect()
{
    const int row = m_form.RowIndex("FromCmbx");
    if (row < 0 || row >= static_cast<int>(m_startPoints.size())) {
        m_form.SetEnabled("ExploreBtn", false);
        return;
    }
    FillEasyDestinations(m_startPoints[row]);
}

void EasyPage::AddRemoveConsistBtnClick()
{
    TreeNode* routeNode = ChosenRouteNode();
    const auto& editor = m_services.links.ShowListEditor;
    if (!routeNode || !ServiceWired(editor, "ShowListEditor"))
        return;
    const bool global = m_form.RowIndex("AllLocomotivesCmbx") == 1;
    TreeNode* owner = global ? (m_tree.Empty() ? nullptr : m_tree.Root(0)) : routeNode;
    const std::string folder = global ? "TRAINS\\CONSISTS" : routeNode->Data()->Folder;
    const StringList lists
        = GetRouteLists(ProgramCollection(), folder, PTYPE_EXPLORE_MODE_CONSIST, false);
    if (lists.Count() >= 2) {
        ShowError(Msg("EASY_EDITLIST_MULTIPLE_LIST_ERROR"));
        return;
    }
    int mode = 0;
    if (owner) {
        for (int i = 0; i < owner->ChildCount(); ++i) {
            TreeNode* child = owner->ChildNode(i);
            if (!StartsWithText(child->Data()->Folder, owner->Data()->Folder))
                break;
            if (child->Data()->PType & PTYPE_EXPLORE_MODE_CONSIST) {
                m_shell.SelectNode(child);
                const int rights = GetListEditRights(child);
                mode = (rights & 1) ? 1 : ((rights & 2) ? 2 : 0);
                break;
            }
        }
    }
    const TreeNodeHandle route = routeNode->Handle();
    if (editor(EDITOR_CONSISTS, mode) == 1 || ShellProgram().MainFormRefreshPending) {
        routeNode = m_tree.Resolve(route);
        FillEasyLocomotives(routeNode);
        LocomotivesLstbxClick();
        m_shell.RefreshMainFormState();
    }
    if (TreeNode* node = m_tree.Resolve(route))
        m_shell.SelectNode(node);
    MainPageControlChange();
}

void EasyPage::ConsistUsedTxtClick()
{
    const std::string text = m_form.Caption("ConsistUsedTxt");
    if (text.empty())
        return;
    ShowItemInformation(ConsistItem(m_activityConsistName, text, PTYPE_EXPLORE_MODE_CONSIST),
        Pane("ActivityDetails"));
}

void EasyPage::LocomotiveUsedTxtClick()
{
    const std::string text = m_form.Caption("LocomotiveUsedTxt");
    if (text.empty())
        return;
    ProgramState& program = Program();
    ContentScope scope(ProgramCollection(), program.Lots);
    auto stockCache = OpenCacheFile(scope.Roots, STOCK_CACHE_FILE);
    auto consistCache = OpenCacheFile(scope.Roots, CONSIST_CACHE_FILE);
    ConsistInfo info;
    info.ForceRead = true;
    const ItemSet consist = ConsistItem(m_activityConsistName, "", PTYPE_CONSIST);
    ReadConsist(scope, consist, info, *consistCache, *stockCache, nullptr);
    ItemSet engine;
    engine.FileName = info.FirstEngine;
    engine.Description = text;
    engine.PType = PTYPE_MAINTENANCE_STOCK;
    ShowItemInformation(engine, Pane("ActivityDetails"));
    CloseCacheFile(std::move(consistCache));
    CloseCacheFile(std::move(stockCache));
}

void EasyPage::ShowExpConsistBtnClick()
{
    const ItemSet* chosen = ChosenConsist();
    const auto& viewer = m_services.links.ShowItemInViewer;
    if (!chosen || !ServiceWired(viewer, "ShowItemInViewer"))
        return;
    ItemSet copy = *chosen;
    copy.PType |= PTYPE_EXPLORE_MODE_CONSIST;
    viewer(copy);
}

void EasyPage::ShowActConsistBtnClick()
{
    const auto& viewer = m_services.links.ShowItemInViewer;
    if (!ServiceWired(viewer, "ShowItemInViewer"))
        return;
    viewer(ConsistItem(
        m_activityConsistName, m_form.Caption("ConsistUsedTxt"), PTYPE_EXPLORE_MODE_CONSIST));
}

void EasyPage::EasyBackgroundMouse(bool down) { m_window.SetPanelsVisible(!down); }

void EasyPage::ExploreLoadCmbxSelect()
{
    TreeNode* routeNode = ChosenRouteNode();
    if (!routeNode)
        return;
    if (m_form.RowIndex("ExploreLoadCmbx") <= 0)
        FillExploreActivityChoices(ChosenRouteIndex());
    else
        ListSavedExplores(LastPart(routeNode->Data()->Folder));
    ConsistTrafficCmbxClick();
    if (m_autoDropDown) {
        const int rows = Reloading() ? static_cast<int>(m_saved.size()) : m_choices.Count();
        if (rows > 1)
            m_window.DropDown("ConsistTrafficCmbx");
        m_autoDropDown = false;
    }
    if (TextPane* details = Pane("ExploreDetails"))
        details->Clear();
    m_shell.RefreshMainFormState();
}

void EasyPage::ConsistTrafficCmbxClick()
{
    ForgetBaseActivity();
    const int row = m_form.RowIndex("ConsistTrafficCmbx");
    if (Reloading()) {
        if (row < 0 || row >= static_cast<int>(m_saved.size())) {
            RefreshExploreOptions();
            return;
        }
        StatusScope status("LDSVEXP");
        const bool ok = LoadSavedExplore(row);
        if (!ok)
            ForgetBaseActivity();
        m_form.SetEnabled("ExploreBtn", ok);
        ShowExploreSaveDetails();
        RefreshExploreOptions();
        return;
    }
    if (row <= 0 || row >= m_choices.Count()) {
        RefreshExploreOptions();
        return;
    }
    StatusScope status("CONTRAF");
    TreeNode* node = m_tree.NodeAt(m_choices.Map[row]);
    if (!node || !IsItem(*node->Data(), PTYPE_ACTIVITY)
        || !SameText(node->Data()->Description, m_choices.Texts[row]))
        return;
    const ItemSet item = *node->Data();
    const bool ok = SetExploreBaseActivity(item);
    RefreshExploreOptions();
    const ActivityInfo& base = m_explore.BaseActivityInfo();
    if (ok) {
        ExploreActivitySaveInfo& setup = Program().ExploreSetup;
        setup.SaveNumber = -1;
        setup.Name = base.Name;
        setup.Folder = base.Folder;
        setup.FileName = base.FileName;
        setup.StartTime = base.StartTime;
        setup.Season = base.Season;
        setup.Weather = base.Weather;
        m_window.SetStartTime(base.StartTime);
        m_form.SetRowIndex("SeasonCmbx", base.Season);
        m_form.SetRowIndex("WeatherCmbx", base.Weather);
        setup.LooseStock = m_form.IsChecked("LooseStockCbx");
        setup.AITraffic = m_form.IsChecked("AITrafficCbx");
        if (TextPane* details = Pane("ExploreDetails")) {
            details->Clear();
            AppendMemoText(details, base.Description, true);
        }
    }
    // The start follows the base activity's player path.
    for (const auto& path : Program().PathCacheList) {
        if (!SameText(path->FileName, base.PathID))
            continue;
        for (size_t i = 0; i < m_startPoints.size(); ++i)
            if (SameText(m_startPoints[i], path->Extra1)) {
                m_form.SetRowIndex("FromCmbx", static_cast<int>(i));
                FillEasyDestinations(m_startPoints[i]);
                break;
            }
        break;
    }
}

bool EasyPage::SetExploreBaseActivity(const ItemSet& item)
{
    m_activityConsistName.clear();
    ShowItemInformation(item, Pane("ActivityDetails"));
    const Collection roots = ProgramCollection();
    auto consistCache = OpenCacheFile(roots, CONSIST_CACHE_FILE);
    auto activityCache = OpenCacheFile(roots, ACTIVITY_CACHE_FILE);
    ActivityInfo& base = m_explore.BaseActivityInfo();
    base = {};
    base.ForceParse = true;
    bool ok = ReadActivity(roots, item, *activityCache, base, nullptr, nullptr);
    ServiceInfo service;
    if (ok)
        ok = ReadService(roots, base.PlayerSrv, service);
    if (ok)
        ok = !consistCache->Ini.ReadString(service.TrainConfig, "EngineName", "").empty()
            && !consistCache->Ini.ReadString(service.TrainConfig, "Description", "").empty();
    if (ok)
        Program().ExploreBaseActivity = item;
    CloseCacheFile(std::move(activityCache));
    CloseCacheFile(std::move(consistCache));
    return ok;
}

bool EasyPage::LoadSavedExplore(int row)
{
    TreeNode* routeNode = ChosenRouteNode();
    if (!routeNode || row < 0 || row >= static_cast<int>(m_saved.size()))
        return false;
    ExploreActivitySaveInfo& setup = Program().ExploreSetup;
    if (!ReadSavedExplore(
            ProgramCollection(), LastPart(routeNode->Data()->Folder), m_saved[row], setup))
        return false;
    const std::vector<TreeNode*>& nodes = m_tree.Nodes();
    const TreeNode* base = nullptr;
    for (size_t i = m_tree.IndexOf(routeNode); i < nodes.size(); ++i) {
        const ItemSet& item = *nodes[i]->Data();
        if (IsItem(item, PTYPE_ACTIVITY) && SameText(item.Folder, setup.Folder)
            && SameText(item.FileName, setup.FileName)) {
            base = nodes[i];
            break;
        }
    }
    if (!base)
        return false;
    const ItemSet item = *base->Data();
    if (!SetExploreBaseActivity(item))
        return false;
    ContentScope scope(ProgramCollection(), Program().Lots);
    if (!CanReloadExplore(scope, setup))
        return false;
    m_form.SetChecked("LooseStockCbx", setup.LooseStock);
    m_form.SetChecked("AITrafficCbx", setup.AITraffic);
    m_window.SetStartTime(setup.StartTime - std::floor(setup.StartTime));
    m_form.SetRowIndex("SeasonCmbx", setup.Season);
    m_form.SetRowIndex("WeatherCmbx", setup.Weather);
    return true;
}

void EasyPage::ShowExploreSaveDetails()
{
    TextPane* pane = Pane("ExploreDetails");
    if (!pane)
        return;
    pane->Clear();
    ContentScope scope(ProgramCollection(), Program().Lots);
    const ExploreSaveDetails details
        = DescribeExploreSave(scope, Program().ExploreSetup, m_form.Caption("AITrafficCbx"));
    WriteMemoHeading(details.Heading, pane);
    const auto line = [pane](const std::string& label, const std::string& value) {
        pane->AppendLine(label + ": " + value);
    };
    line(Msg("SAVED_LEG"), details.Saved);
    line(m_form.Caption("Label12"), details.Locomotive);
    line(m_form.Caption("Label14"), details.Consist);
    line(Msg("USING_LEG"), details.Using);
    line(m_form.Caption("Label22"), details.StartingAt);
    line(m_form.Caption("Label18"), details.StartTime);
    line(m_form.Caption("Label20"), details.HeadingTowards);
    line(m_form.Caption("SeasonLbl"), details.Season);
    line(m_form.Caption("WeatherLbl"), details.Weather);
}

void EasyPage::SetExploreRowsFromChoice()
{
    ExploreActivitySaveInfo& setup = Program().ExploreSetup;
    const ItemSet* consist = ChosenConsist();
    setup.ConsistFileName = consist ? consist->FileName : "";
    const int to = m_form.RowIndex("ToCmbx");
    const auto& paths = Program().PathCacheList;
    if (to >= 0 && to < m_destinations.Count()
        && m_destinations.Map[to] < static_cast<int>(paths.size())) {
        const ItemSet& path = *paths[m_destinations.Map[to]];
        setup.PlayerPathFileName = path.Folder + "\\" + path.FileName;
    } else {
        setup.PlayerPathFileName.clear();
    }
}

void EasyPage::ExploreBtnClick()
{
    TreeNode* routeNode = ChosenRouteNode();
    if (!routeNode)
        return;
    m_shell.ShowSimulationTab();
    const bool reloading = Reloading();
    if ((reloading && m_form.RowIndex("ConsistTrafficCmbx") < 0)
        || (!reloading && m_form.RowIndex("ConsistTrafficCmbx") <= 0))
        ForgetBaseActivity();
    if (!reloading)
        SetExploreRowsFromChoice();
    const TreeNodeHandle route = routeNode->Handle();
    const std::string routeFolder = routeNode->Data()->Folder;
    m_shell.SelectNode(routeNode);
    m_shell.SetSelectedNodeState(STORE_IND_IN_USE, true);
    {
        const std::vector<TreeNode*>& nodes = m_tree.Nodes();
        for (size_t i = m_tree.IndexOf(routeNode); i < nodes.size(); ++i) {
            const ItemSet& item = *nodes[i]->Data();
            if ((item.PType & PTYPE_ACTIVITY) && (item.PType & PTYPE_HEADING)
                && SameText(item.Folder, routeFolder + "\\Activities")) {
                m_shell.SelectNode(nodes[i]);
                m_shell.SetSelectedNodeState(STORE_IND_IN_STORE, false);
                break;
            }
        }
    }
    if (Program().ExploreBaseActivity) {
        if (ReadSettingBool("Easy Suppress MSTS Launch"))
            m_form.SetChecked("LaunchMSTSCbx", false);
        else
            m_form.SetChecked("LaunchMSTSCbx", true);
        if (!m_window.ApplyAndLaunch(true, -1)) {
            const TextPane* info
                = Program().MainWindow ? Program().MainWindow->InformationPane() : nullptr;
            ShowError(Msg("ERROR_LEG") + ": " + Msg("SURVEY_ERRORS") + "\n"
                + (info ? info->Text() : std::string()));
        }
        return;
    }
    // Without a base activity the simulator needs a ready-made activity beside the route.
    TreeNode* tutorial = nullptr;
    for (TreeNode* node : m_tree.Nodes()) {
        const ItemSet& item = *node->Data();
        if (!IsItem(item, PTYPE_ACTIVITY)
            || !SameText(item.Folder, "ROUTES\\TUTORIAL ROUTE\\Activities"))
            continue;
        tutorial = node;
        if (SameText(item.FileName, "elesson1.act"))
            break;
    }
    bool launched = false;
    if (tutorial) {
        if (ReadSettingBool("Easy Suppress MSTS Launch"))
            m_form.SetChecked("LaunchMSTSCbx", false);
        else
            m_form.SetChecked("LaunchMSTSCbx", true);
        m_shell.SelectNode(tutorial);
        m_shell.SetSelectedNodeState(STORE_IND_IN_USE, false);
        m_shell.RefreshMainFormState();
        RecordList<ConflictInfo> rows;
        if (BuildTSectionConflictRows(rows, false, m_shell)
            && !CountTSectionConflicts(rows, true)) {
            TreeNode* again = m_tree.Resolve(route);
            m_window.ApplyAndLaunch(true, again ? m_tree.IndexOf(again) : -1);
            launched = true;
        }
    }
    if (!launched)
        launched = LaunchExploreWithRouteActivity();
    if (!launched)
        ShowMessage(Msg("WARN_NO_VALID_ACTIVTY"), MessageIcon::Warning);
}

bool EasyPage::LaunchExploreWithRouteActivity()
{
    SetExploreRowsFromChoice();
    TreeNode* routeNode = ChosenRouteNode();
    if (!routeNode)
        return false;
    const Collection roots = ProgramCollection();
    const ItemSet route = *routeNode->Data();
    const std::string activities = route.Folder + "\\Activities";
    RouteInfo info;
    info.Folder = route.Folder;
    ReadRouteExploreActivity(roots, info);
    std::vector<TreeNodeHandle> candidates;
    TreeNodeHandle choice;
    {
        auto cache = OpenCacheFile(roots, ACTIVITY_CACHE_FILE);
        const std::vector<TreeNode*>& nodes = m_tree.Nodes();
        const size_t from = m_tree.IndexOf(routeNode);
        for (size_t i = from; i < nodes.size(); ++i) {
            const ItemSet& item = *nodes[i]->Data();
            if (!StartsWithText(LowerCase(item.Folder), LowerCase(route.Folder)))
                break;
            if (!IsItem(item, PTYPE_ACTIVITY) || !SameText(item.Folder, activities))
                continue;
            const int date
                = cache->Ini.ReadInteger(item.Folder + "\\" + item.FileName, "FileDate", -1);
            if (date > info.SetupDate) {
                info.SetupDate = -1;
                choice = {};
                break;
            }
            if (SameText(item.FileName, info.ExploreActivity))
                choice = nodes[i]->Handle();
        }
        if (choice.Id == 0) {
            int best = -1;
            for (size_t i = from; i < nodes.size(); ++i) {
                const ItemSet& item = *nodes[i]->Data();
                if (!IsItem(item, PTYPE_ACTIVITY) || !SameText(item.Folder, activities))
                    continue;
                const int n
                    = CountOtherActivityConsists(item, Program().ExploreSetup.ConsistFileName);
                if (n >= 1 && (best < 0 || n < best)) {
                    best = n;
                    choice = nodes[i]->Handle();
                }
            }
            if (choice.Id != 0) {
                info.ExploreActivity = m_tree.Resolve(choice)->Data()->FileName;
                WriteRouteExploreActivity(roots, info);
            }
        }
        for (size_t i = from; i < nodes.size(); ++i) {
            const ItemSet& item = *nodes[i]->Data();
            if (IsItem(item, PTYPE_ACTIVITY) && SameText(item.Folder, activities))
                candidates.push_back(nodes[i]->Handle());
        }
        CloseCacheFile(std::move(cache));
    }
    TickLaunch();
    const auto launch = [this](TreeNodeHandle handle) {
        TreeNode* node = m_tree.Resolve(handle);
        if (!node)
            return false;
        m_shell.SelectNode(node);
        m_shell.SetSelectedNodeState(STORE_IND_IN_USE, true);
        m_shell.RefreshMainFormState();
        return m_window.ApplyAndLaunch(true, -1);
    };
    if (choice.Id != 0 && launch(choice))
        return true;
    for (const TreeNodeHandle handle : candidates) {
        SetExploreRowsFromChoice();
        if (launch(handle))
            return true;
    }
    return false;
}

void EasyPage::StartTimePckChange() { Program().ExploreSetup.StartTime = m_window.StartTime(); }
void EasyPage::SeasonCmbxChange() { Program().ExploreSetup.Season = m_form.RowIndex("SeasonCmbx"); }
void EasyPage::WeatherCmbxChange()
{
    Program().ExploreSetup.Weather = m_form.RowIndex("WeatherCmbx");
}
void EasyPage::LooseStockCbxClick()
{
    Program().ExploreSetup.LooseStock = m_form.IsChecked("LooseStockCbx");
}
void EasyPage::AITrafficCbxClick()
{
    Program().ExploreSetup.AITraffic = m_form.IsChecked("AITrafficCbx");
}

void EasyPage::ReloadSavedExplores()
{
    TreeNode* routeNode = ChosenRouteNode();
    if (!routeNode)
        return;
    ListSavedExplores(LastPart(routeNode->Data()->Folder));
    ConsistTrafficCmbxClick();
}

// --- Newly saved games ---------------------------------------------------------------------------

bool NewActivitySavesFound(const Collection& roots, const std::string& lastClose)
{
    StringList folders;
    ListFolderEntries(
        folders, roots.MstsFolder + "\\SAVES", true, "*.*", roots.MstsFolder + "\\SAVES");
    // A reference that is not a date is taken as now: nothing counts as new then.
    int64_t reference = NowSeconds();
    char* end = nullptr;
    const double days = std::strtod(lastClose.c_str(), &end);
    if (!lastClose.empty() && end && *end == '\0')
        if (const auto seconds = SecondsOfLocalDateTimeNumber(days))
            reference = *seconds;
    for (const std::string& folder : folders) {
        StringList saves;
        ListFolderEntries(saves, folder, false, "*.SAV", folder);
        for (const std::string& save : saves) {
            if (StartsWithText(ExtractFileName(save), EXPLORE_TEMP_PREFIX))
                continue;
            const auto times = GetFileTimes(save);
            if (times && times->write > reference)
                return true;
        }
    }
    return false;
}

void CheckForNewActivitySaves(
    ClassicTree& tree, ShellServices& shell, const std::function<void()>& saveScenario)
{
    ShellProgram().InitialLoadPending = false;
    if (!ReadRegistryString(SETTINGS_KEY, "Last Close Scenario").empty()
        || ReadSettingBool("Suppress Activity Saved Warning"))
        return;
    if (!NewActivitySavesFound(ProgramCollection(), ReadRegistryString(SETTINGS_KEY, "Last Close")))
        return;
    if (ShowMessage(Msg("ACTIVITY_SAVED1") + Msg("ACTIVITY_SAVED2"), MessageIcon::Question,
            MessageButtons::YesNo)
        != IDYES)
        return;
    if (tree.Empty())
        shell.LoadObjectTree("0", -1);
    if (saveScenario)
        saveScenario();
}

} // namespace quenby
