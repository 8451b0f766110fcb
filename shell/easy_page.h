#pragma once
// The Easy page: a route, then one of its activities to run or an explore session to set up and
// launch, or a saved explore to reload. Its lists come from the object tree and the item lists;
// its commands mark the tree and take the road of "Go!". The logic works on the window's named
// controls and the few things below that the window gives it.

#include "content/activity_reader.h"
#include "core/item_set.h"
#include "core/record_lists.h"
#include "easy/easy_lists.h"
#include "easy/explore_saves.h"
#include "shell/classic_tree.h"
#include "shell/form_controls.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quenby {

class EasyExploreServices;
class ShellServices;
class TextPane;
struct ProgramServices;

// What the Easy page needs of the window besides its named controls.
class EasyPageWindow {
public:
    virtual ~EasyPageWindow() = default;
    // "RouteDescription", "ActivityDetails" or "ExploreDetails".
    virtual TextPane* Pane(std::string_view name) = 0;
    // StartTimePck, as a fraction of a day.
    virtual double StartTime() const = 0;
    virtual void SetStartTime(double dayFraction) = 0;
    // Opens a drop-down list's list.
    virtual void DropDown(std::string_view name) = 0;
    // The route's loading-screen picture (a Windows path) behind the page; false, with the
    // background as it was, when it cannot be shown.
    virtual bool ShowRoutePicture(const std::string& windowsPath) = 0;
    virtual void ShowDefaultBackground() = 0;
    // The two panels hidden while a mouse button is held on the background.
    virtual void SetPanelsVisible(bool visible) = 0;
    virtual bool ApplyAndLaunch(bool silent, int reselectIndex) = 0;
};

class EasyPage {
public:
    EasyPage(FormControls& form, ClassicTree& tree, ShellServices& shell, EasyPageWindow& window,
        EasyExploreServices& explore, const ProgramServices& services);

    // Rebuilds the page from the tree and reselects the route of that node (-1: the first).
    void RefreshEasyPage(int routeIndex);
    // The enabling of the page's controls, as the window's refresh asks on the Easy page.
    void RefreshEasyPageState();
    void UpdateExploreButton();
    void RefreshExploreOptions();

    // Handlers.
    void MainPageControlChange();
    void ActivityExplorePageCntrlChange();
    void RoutesLstbxClick();
    void ActivitiesLstbxClick();
    void RunActivityBtnClick();
    void LocomotivesLstbxClick();
    void AllLocomotivesCmbxChange();
    void ConsistsCmbxClick();
    void FromCmbxSelect();
    void AddRemoveConsistBtnClick();
    void ConsistUsedTxtClick();
    void LocomotiveUsedTxtClick();
    void ShowExpConsistBtnClick();
    void ShowActConsistBtnClick();
    void EasyBackgroundMouse(bool down);
    void ExploreLoadCmbxDropDown() { m_autoDropDown = true; }
    void ExploreLoadCmbxSelect();
    void ConsistTrafficCmbxClick();
    void ExploreBtnClick();
    void StartTimePckChange();
    void SeasonCmbxChange();
    void WeatherCmbxChange();
    void LooseStockCbxClick();
    void AITrafficCbxClick();
    // After a waited session that reloaded a saved explore.
    void ReloadSavedExplores();

    bool SetExploreBaseActivity(const ItemSet& item);
    bool LaunchExploreWithRouteActivity();
    bool LoadSavedExplore(int row);

    // The lists as shown, for tests and the benchmark.
    const EasyRows& Routes() const { return m_routes; }
    const EasyRows& Activities() const { return m_activities; }
    const std::vector<std::string>& Locomotives() const { return m_locomotives; }
    const EasyRows& Consists() const { return m_consists; }
    const std::vector<std::string>& StartPoints() const { return m_startPoints; }
    const EasyRows& Destinations() const { return m_destinations; }
    const EasyRows& ActivityChoices() const { return m_choices; }
    const std::vector<SavedExploreRow>& SavedExplores() const { return m_saved; }
    bool RoutePictureShown() const { return m_routePictureShown; }

private:
    void FillEasyRoutes(int routeIndex);
    void FillEasyActivities(const ItemSet& route);
    void FillEasyLocomotives(TreeNode* routeNode);
    void FillEasyConsists(const std::string& locomotive);
    void FillEasyStartPoints(const ItemSet& route);
    void FillEasyDestinations(const std::string& start);
    void FillExploreActivityChoices(int routeIndex);
    void ListSavedExplores(const std::string& routeName);
    void ShowExploreSaveDetails();
    void ClearRouteLists();
    void SetListRows(std::string_view name, const std::vector<std::string>& rows);
    // The route node of the chosen route row; null without one.
    TreeNode* ChosenRouteNode() const;
    int ChosenRouteIndex() const;
    const ItemSet* ChosenConsist() const;
    bool Reloading() const;
    bool SuppressLaunch() const;
    void TickLaunch();
    void SetExploreRowsFromChoice();
    TextPane* Pane(std::string_view name) { return m_window.Pane(name); }
    void ForgetBaseActivity();

    FormControls& m_form;
    ClassicTree& m_tree;
    ShellServices& m_shell;
    EasyPageWindow& m_window;
    EasyExploreServices& m_explore;
    const ProgramServices& m_services;

    EasyRows m_routes;
    EasyRows m_activities;
    std::vector<std::string> m_locomotives;
    EasyRows m_consists;
    std::vector<std::string> m_startPoints;
    EasyRows m_destinations;
    EasyRows m_choices; // the base-activity choices of a new explore
    std::vector<SavedExploreRow> m_saved; // the saved explores while reloading
    RecordList<ItemSet> m_sourceConsists; // the consists of a locomotive source other than all
    std::optional<ItemSet> m_activityItem; // the activity the Run tab shows and runs
    std::string m_activityConsistName;
    // The locomotives of the whole consist list, without and with the electric ones left out, and
    // the list they were taken from.
    struct LocomotiveNamesKey {
        const void* items = nullptr;
        size_t count = 0;
        uint32_t excluded = 0;
        bool operator==(const LocomotiveNamesKey&) const = default;
    };
    std::optional<std::pair<LocomotiveNamesKey, std::vector<std::string>>> m_allLocomotives[2];
    bool m_routePictureShown = false;
    bool m_autoDropDown = false;
};

// The check of the first tick for games saved since the last close while no named scenario was
// active: true when a saved game newer than the reference is found (explore saves aside) and the
// question is to be asked. lastClose: the "Last Close" value; empty or not a number: now.
bool NewActivitySavesFound(const Collection& roots, const std::string& lastClose);
// The check with its question; Yes saves the current scenario (building the tree first when it
// is empty).
void CheckForNewActivitySaves(
    ClassicTree& tree, ShellServices& shell, const std::function<void()>& saveScenario);

} // namespace quenby
