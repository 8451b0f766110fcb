/*
 * Drives a started main form through the commands of its Classic page and its menus, as a user
 * would by clicking, and checks what the commands leave behind. The outside world is faked:
 * messages land in a recorder that can also supply the answers, program starts are written to a
 * list, and registry and disk are reached through the test environment. A test usually starts the
 * form, selects a tree node, refreshes the form's state so that the controls follow the selection,
 * triggers a control, and then reads messages, settings, tree or files. That refresh must come
 * between a change and the check of a control, because enabling is worked out there.
 */
#include "tests/shell/shell_fixture.h"

#include "core/messages.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/text.h"
#include "shell/classic_commands.h"
#include "shell/main_form_state.h"
#include "shell/report_commands.h"
#include "shell/shell_state.h"
#include "shell/ui/command_controls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <set>

namespace quenby::testing {
namespace {

    // Closes whatever modal dialog a command opens, as a user pressing Escape would.
    class DialogCloser {
    public:
        DialogCloser()
        {
            // A modal dialog runs its own event loop inside the call that opened it, so the test
            // is stuck at that call. Timers still fire in the nested loop, which lets this one
            // close the dialog and give control back. Each tick closes just the topmost dialog, so
            // a stack of them goes down one tick at a time.
            QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [] {
                if (QWidget* dialog = QApplication::activeModalWidget())
                    dialog->close();
            });
            m_timer.start(20);
        }

    private:
        QTimer m_timer;
    };

    bool IsInternalError(const RecordedMessage& message)
    {
        // Matched as a part of the text, so words added before or after the message do not hide
        // it.
        return message.text.find(Msg("UNEXPECTED_LEG")) != std::string::npos;
    }

    // Every menu item of the menu bar, at any depth, by name.
    std::vector<QAction*> MenuItems(TMainForm& form)
    {
        std::vector<QAction*> items;
        std::vector<QMenu*> pending;
        for (QAction* top : form.menuBar()->actions())
            if (top->menu())
                pending.push_back(top->menu());
        // The pending list works as a stack, so the last menu of the bar is emptied first and the
        // result is not in the order of the screen. No caller depends on the order.
        while (!pending.empty()) {
            QMenu* menu = pending.back();
            pending.pop_back();
            for (QAction* action : menu->actions()) {
                // An action that opens a submenu is not an item itself: its menu is queued and its
                // own actions are collected later.
                if (action->menu())
                    pending.push_back(action->menu());
                else if (!action->isSeparator())
                    items.push_back(action);
            }
        }
        return items;
    }

    std::vector<QAbstractButton*> ClassicButtons(TMainForm& form)
    {
        std::vector<QAbstractButton*> buttons;
        auto* page = qobject_cast<QWidget*>(form.Control("ClassicTab"));
        // The search goes through all depths below the page. Buttons without a name are passed
        // over, since the callers look controls up and report them by name, and check boxes are
        // passed over because they hold options, which have tests of their own.
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
            if (!button->objectName().isEmpty() && !qobject_cast<QCheckBox*>(button))
                buttons.push_back(button);
        return buttons;
    }

    // The first node of the kind (PType bits masked as a selection remembers them).
    TreeNode* FirstNodeOfKind(ClassicTree& tree, int32_t kind, bool heading)
    {
        for (TreeNode* node : tree.Nodes()) {
            const int32_t type = node->Data()->PType;
            // The kind must already be masked with PTYPE_SELECTION_BITS: a bit outside that mask
            // could never match. The heading bit is compared apart from the kind, so a heading and
            // an entry of the same kind count as two different things.
            if ((type & PTYPE_SELECTION_BITS) == kind && bool(type & PTYPE_HEADING) == heading)
                return node;
        }
        return nullptr;
    }

    // Fixture for the tests below: it needs a generated installation and holds the window's
    // services and the record of program starts. Both outlive a form that is a local of the test
    // body, since the fixture's members are destroyed after the body ends.
    class ClassicCommandsTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            // A skip in SetUp keeps the test body from running, so no test has to cope with an
            // installation that is not there.
            if (!GenerateInstallation(env))
                GTEST_SKIP() << "no generator";
        }

        // Starts a form and then swaps the launch link for one that notes the command line and
        // returns 0. An entry is the path, a space and the parameters, with " (no wait)" added
        // when the caller does not wait. The list is not emptied here, so a test that starts more
        // than one form and compares the list has to clear it itself.
        std::unique_ptr<TMainForm> Start()
        {
            auto form = StartMainForm(services);
            // Programs are recorded, never started.
            services.services.links.LaunchProgram
                = [this](const std::string& path, const std::string& params, const std::string&,
                      bool noWait, int, bool) {
                      launched.push_back(path + " " + params + (noWait ? " (no wait)" : ""));
                      return 0;
                  };
            return form;
        }

        bool AnyInternalError() const
        {
            // Looks at the messages still in the record, so a test that clears the record also
            // drops what was shown before that point.
            return std::any_of(env.messages.shown.begin(), env.messages.shown.end(),
                [](const RecordedMessage& message) { return IsInternalError(message); });
        }

        // Tests change links in this object after the form has started and expect the form to
        // follow, so it must be the same object that was passed to the start.
        WindowServices services;
        std::vector<std::string> launched;
    };

    // The controls of the Classic page's commands and of the Reports menu: each has a handler,
    // whether or not the part it calls is built.
    TEST_F(ClassicCommandsTest, EveryCommandOfTheClassicPageHasAHandler)
    {
        auto form = Start();
        // The handler is asked for without regard to whether the control is enabled at the moment.
        // The check does not stop at the first failure, so one run names every control that lacks
        // a handler.
        for (const char* name :
            { "UnstoreBtn", "GoBtn", "StoreRoute_ActivityBtn", "UnStoreRoute_ActivityBtn",
                "AddExploreModeConsistsBtn", "AddExploreModePathsBtn", "StoreRouteMnu",
                "StoreActivityMnu", "UnstoreRouteMnu", "UnStoreActivityMnu",
                "UnStoreThisRouteOnlyMnu", "UnStoreThisActivityOnlyMnu", "UnStoreCompletely",
                "AddExploreModeConsistMnu", "AddMaintenanceConsistsMnu", "AddExploreModePathsMnu",
                "AddMaintenancePathsMnu", "AddMaintenanceStockMnu", "AddPathListMnu",
                "AddConsistListMnu", "AddStockListMnu", "ViewAllConsistsMnu",
                "ViewAllStockItemsMnu", "ViewAllPathsMnu", "ActivatePathListMnu",
                "ActivateConsistListMnu", "ActivateStockListMnu", "DeActivatePathListMnu",
                "DeActivateConsistListMnu", "DeActivateStockListMnu", "ActivateThisPathListOnlyMnu",
                "ActivateThisConsistListOnlyMnu", "ActivateThisStockListOnlyMnu", "SVIEWMnu",
                "SVIEWMnu1", "SetTSECTIONMnu", "TSectionMnu", "StorageFolder1", "FixedObjects1",
                "MSTSTopFolder", "StatisticsMnu", "WhereUsedNoUnusedMnu", "UnusedItemsMnu",
                "WhereUsedCompleteMnu", "WhereUsedMnu", "WhereUsedMnu1", "WhereUsedMnu2",
                "RebuildCachesMnu", "CheckAttributes", "FindMnu", "FindNextMnu" })
            EXPECT_TRUE(HasHandler(form->Control(name))) << name;
    }

    // The walk: with each kind of node selected, every menu item and button of the window that is
    // shown enabled has a handler, and running it (every question answered as by closing it,
    // every dialog closed) meets no internal error.
    TEST_F(ClassicCommandsTest, EveryEnabledControlDoesWhatItSaysWithEachKindOfNodeSelected)
    {
        auto form = Start();
        ClassicTree& tree = form->Tree();
        ASSERT_FALSE(tree.Empty());
        // The list headings fill as they open.
        form->ObjectView()->expandAll();
        Settle(20);
        std::set<std::pair<int32_t, bool>> kinds;
        // Has to follow the expansion, or kinds that appear only inside opened lists would be left
        // out of the walk. The set keeps one pair for each kind and heading flag, however many
        // nodes share it.
        for (const TreeNode* node : tree.Nodes())
            kinds.insert({ node->Data()->PType & PTYPE_SELECTION_BITS,
                bool(node->Data()->PType & PTYPE_HEADING) });
        // Guards against an almost empty tree, with which the walk would pass without trying much.
        ASSERT_GT(kinds.size(), 5u);
        // Closing the window, printing and the printer set-up are left out of the run, and so are
        // the scenario commands that put another tree in place of the one walked.
        const std::set<std::string> notRun = { "Exit1", "ExitBtn", "Print1", "PrintSetup1",
            "PrintTBtn", "New1", "NewTBtn", "Open1", "OpenTBtn" };
        // Must exist before the first command runs and stay until the walk ends, otherwise a
        // command that opens a dialog would never return.
        DialogCloser closer;
        // Names are kept across kinds and tabs, so a command runs once, with the first kind that
        // enables it. The check for a handler is repeated for every kind in which the control is
        // shown enabled.
        std::set<std::string> ran;
        for (int tab : { CLASSIC_TAB_SIMULATION, CLASSIC_TAB_MAINTENANCE }) {
            form->SetPageIndex("SimulationMaintPageControl", tab);
            Settle(20);
            for (const auto& [kind, heading] : kinds) {
                // The node is searched for again at each call instead of being kept, because a
                // command may have changed the tree in between. False means that no node of this
                // kind is left.
                const auto select = [&] {
                    TreeNode* node = FirstNodeOfKind(tree, kind, heading);
                    if (node)
                        tree.Select(node);
                    form->RefreshState();
                    return node != nullptr;
                };
                if (!select())
                    continue;
                // Gathered anew for each kind, so that changes made by earlier commands are taken
                // into account.
                std::vector<std::pair<std::string, QObject*>> controls;
                for (QAction* action : MenuItems(*form))
                    controls.push_back({ action->objectName().toStdString(), action });
                for (QAbstractButton* button : ClassicButtons(*form))
                    controls.push_back({ button->objectName().toStdString(), button });
                for (const auto& [name, control] : controls) {
                    auto* action = qobject_cast<QAction*>(control);
                    auto* button = qobject_cast<QAbstractButton*>(control);
                    // Exactly one of the two casts succeeds, as the list holds just actions and
                    // buttons. A button's visibility is judged relative to the form, so buttons on
                    // the tab page that is not current count as hidden; this is why the walk goes
                    // through both tabs.
                    const bool shown = action
                        ? action->isEnabled() && action->isVisible()
                        : button->isEnabled() && button->isVisibleTo(form.get());
                    if (!shown)
                        continue;
                    EXPECT_TRUE(HasHandler(control)) << name << " is enabled with no handler";
                    // The last condition means "begins with": a name such as MRU1 is left out,
                    // while one with MRU further in is not. These controls have had their handler
                    // checked by now; they are just not run.
                    if (notRun.count(name) || ran.count(name) || name.rfind("MRU", 0) == 0)
                        continue;
                    ran.insert(name);
                    // Remembering the count lets the loop below look at the messages of this
                    // command alone and name it in the failure, while the whole record stays
                    // intact.
                    const size_t before = env.messages.shown.size();
                    if (action)
                        action->trigger();
                    else
                        button->click();
                    // Gives work that the command left in the event queue time to run before its
                    // messages are judged.
                    Settle(10);
                    for (size_t i = before; i < env.messages.shown.size(); ++i)
                        EXPECT_FALSE(IsInternalError(env.messages.shown[i]))
                            << name << ": " << env.messages.shown[i].text;
                    // The command may have moved the selection or removed the node, and the next
                    // control has to be tried with the same kind selected. If the kind is gone,
                    // the controls not yet run get their turn with the remaining kinds.
                    if (!select())
                        break;
                }
            }
        }
        // The walk reached the commands of the Classic page and of the Reports menu.
        for (const char* name :
            { "UnstoreBtn", "GoBtn", "StoreRoute_ActivityBtn", "UnStoreThisRouteOnlyMnu",
                "UnStoreCompletely", "StatisticsMnu", "WhereUsedCompleteMnu", "RebuildCachesMnu",
                "SetTSECTIONMnu", "TSectionMnu", "StorageFolder1", "MSTSTopFolder" })
            EXPECT_TRUE(ran.count(name)) << name << " was never enabled";
        // Shows that none of the commands run closed or hid the window on the way.
        EXPECT_TRUE(form->isVisible());
    }

    // A link that is not wired leaves the commands that call it disabled; once it is filled
    // they call it with the editor of the node's kind.
    TEST_F(ClassicCommandsTest, TheListEditorsAndFindAreCalledThroughTheirLinks)
    {
        auto form = Start();
        ShellLinks& links = services.services.links;
        links.ShowListEditor = nullptr;
        links.FindInWindow = nullptr;
        form->RefreshState();
        for (const char* name : { "ViewAllConsistsMnu", "ViewAllStockItemsMnu", "FindMnu" })
            EXPECT_FALSE(form->IsEnabled(name)) << name;
        // Find also needs the right conditions in the window. With the object view focused here,
        // the missing link is what keeps it disabled: the same item is enabled further down once
        // the link is filled.
        form->ObjectView()->setFocus();
        QApplication::setActiveWindow(form.get());
        Settle(20);
        form->EditMnuClick();
        EXPECT_FALSE(form->IsEnabled("FindMnu"));

        std::vector<std::string> opened;
        // The editor number is an index into the names, so 0 is consists, 1 is paths and 2 is
        // stock; another value would read past the array. Editor 0 in mode 2 is noted as "consists
        // 2".
        links.ShowListEditor = [&](int editor, int mode) {
            const char* names[] = { "consists", "paths", "stock" };
            opened.push_back(std::string(names[editor]) + " " + std::to_string(mode));
            return 2;
        };
        std::vector<bool> finds;
        links.FindInWindow = [&](bool next) { finds.push_back(next); };
        form->RefreshState();
        ASSERT_TRUE(form->IsEnabled("ViewAllConsistsMnu"));
        qobject_cast<QAction*>(form->Control("ViewAllConsistsMnu"))->trigger();
        qobject_cast<QAction*>(form->Control("ViewAllStockItemsMnu"))->trigger();
        EXPECT_EQ(opened, (std::vector<std::string> { "consists 0", "stock 0" }));
        // Opening the Edit menu is what brings the Find item up to date, so the call is repeated
        // after the link is filled.
        form->EditMnuClick();
        ASSERT_TRUE(form->IsEnabled("FindMnu"));
        qobject_cast<QAction*>(form->Control("FindMnu"))->trigger();
        // False is the argument for a fresh search, as opposed to finding the next match.
        EXPECT_EQ(finds, std::vector<bool> { false });

        // A route allows no new list: the create item opens nothing.
        opened.clear();
        TreeNode* route = FirstNodeOfKind(form->Tree(), PTYPE_ROUTE, false);
        ASSERT_NE(route, nullptr);
        // Called directly with mode 2. Should it open an editor all the same, the extra entry
        // would also spoil the exact comparison of the opened list at the end of the test.
        EXPECT_FALSE(OpenListEditorForNode(route, 2, links));
        // A consist-list heading of a route may get a new list.
        TreeNode* heading = nullptr;
        // Both conditions test single bits, so other bits may be set beside them. The 2 in the
        // rights corresponds to the mode 2 that the create command passes on.
        for (TreeNode* node : form->Tree().Nodes())
            if ((node->Data()->PType & PTYPE_EXPLORE_MODE_CONSIST)
                && (GetListEditRights(node) & 2)) {
                heading = node;
                break;
            }
        ASSERT_NE(heading, nullptr);
        form->Tree().Select(heading);
        form->RefreshState();
        ASSERT_TRUE(form->IsEnabled("AddConsistListMnu"));
        qobject_cast<QAction*>(form->Control("AddConsistListMnu"))->trigger();
        EXPECT_EQ(opened, (std::vector<std::string> { "consists 2" }));
        EXPECT_FALSE(AnyInternalError());
    }

    // "Use RailDriver" and the other boxes keep what the user ticked: each click writes its
    // setting, a refresh shows the stored value, and the next start ticks them again.
    TEST_F(ClassicCommandsTest, OptionBoxesWriteTheirSettingsAndARefreshKeepsTheTicks)
    {
        // Written before the start so that the form finds the path from the beginning; the
        // StartRDCbx box has to be enabled in the loop below.
        WriteRegistryString(SETTINGS_KEY + "\\RailDriver", "RD EXE Path", "C:\\RD\\RDMgr.exe");
        auto form = Start();
        struct Box {
            const char* box;
            const char* setting;
            int tab;
        };
        const Box boxes[] = {
            { "LaunchMSTSCbx", "Launch MSTS", CLASSIC_TAB_SIMULATION },
            { "StartRDCbx", "Start RD", CLASSIC_TAB_SIMULATION },
            { "IncludeExploreModeCbx", "Include Explore Consists", CLASSIC_TAB_SIMULATION },
            { "IncludeExploreModePathsCbx", "Include Explore Paths", CLASSIC_TAB_SIMULATION },
            { "PartialRouteCbx", "Partial Route", CLASSIC_TAB_MAINTENANCE },
            { "AllStockCbx", "All Stock", CLASSIC_TAB_MAINTENANCE },
        };
        for (bool tick : { true, false }) {
            // "Use RailDriver" is enabled only while "Launch MSTS" is ticked.
            std::vector<const Box*> order;
            for (const auto& b : boxes)
                order.push_back(&b);
            // When ticking, LaunchMSTSCbx comes first and so enables StartRDCbx. When unticking,
            // the order is turned round so that StartRDCbx is cleared while it can still be
            // clicked; in the first order it would already be disabled and the assertion below
            // would stop the test.
            if (!tick)
                std::reverse(order.begin(), order.end());
            for (const auto* pb : order) {
                const auto& b = *pb;
                form->SetPageIndex("SimulationMaintPageControl", b.tab);
                Settle(10);
                auto* box = qobject_cast<QCheckBox*>(form->Control(b.box));
                ASSERT_TRUE(box->isEnabled() && box->isVisibleTo(form.get())) << b.box;
                // A click toggles, so a box that already has the wanted state must be left alone.
                if (box->isChecked() != tick)
                    box->click();
                // The refresh sets the boxes again from the stored settings, so a click that
                // changed the box but not its setting would show up here.
                form->RefreshState();
                EXPECT_EQ(box->isChecked(), tick) << b.box;
                EXPECT_EQ(ReadSetting(b.setting), tick ? "true" : "false") << b.box;
            }
            // The Easy page's RailDriver boxes show the same value.
            EXPECT_EQ(form->IsChecked("ActStartRDCbx"), tick);
            EXPECT_EQ(form->IsChecked("ExpStartRDCbx"), tick);
        }
        // The loop ended with the boxes unticked, so this click leaves one ticked and the others
        // not. The next start must then bring back two different values, which a fixed default
        // could not do.
        qobject_cast<QCheckBox*>(form->Control("IncludeExploreModeCbx"))->click();
        // The first form is destroyed before the second starts, so the second can know the ticks
        // only from the settings.
        form.reset();
        auto again = Start();
        EXPECT_TRUE(again->IsChecked("IncludeExploreModeCbx"));
        EXPECT_FALSE(again->IsChecked("StartRDCbx"));
    }

    TEST_F(ClassicCommandsTest, EverythingTicksAndLocksTheAllBoxes)
    {
        auto form = Start();
        form->SetPageIndex("SimulationMaintPageControl", CLASSIC_TAB_MAINTENANCE);
        Settle(10);
        auto* everything = qobject_cast<QCheckBox*>(form->Control("EveryThingCbx"));
        // One click must change the dependent boxes, lock them and write their settings too, as
        // the stored "All Stock" shows. The second click has to undo all three.
        everything->click();
        EXPECT_TRUE(form->IsChecked("AllConsistsCbx"));
        EXPECT_TRUE(form->IsChecked("AllStockCbx"));
        EXPECT_FALSE(form->IsEnabled("AllStockCbx"));
        EXPECT_EQ(ReadSetting("All Stock"), "true");
        everything->click();
        EXPECT_FALSE(form->IsChecked("AllConsistsCbx"));
        EXPECT_FALSE(form->IsChecked("AllStockCbx"));
        EXPECT_TRUE(form->IsEnabled("AllStockCbx"));
        EXPECT_EQ(ReadSetting("All Stock"), "false");
    }

    TEST_F(ClassicCommandsTest, DefaultRoutesIsUntickedWhenOneIsMissing)
    {
        std::filesystem::remove_all(env.HostPath("C:\\MSTS\\ROUTES\\JAPAN2"));
        // A listing read before the folder was removed could still contain it, so the cache is
        // dropped before the form starts.
        InvalidateListingCache();
        auto form = Start();
        form->SetPageIndex("SimulationMaintPageControl", CLASSIC_TAB_MAINTENANCE);
        Settle(10);
        // Messages from the start are dropped, so that the count of one below belongs to the
        // click.
        env.messages.shown.clear();
        qobject_cast<QCheckBox*>(form->Control("DefaultRoutesCbx"))->click();
        EXPECT_FALSE(form->IsChecked("DefaultRoutesCbx"));
        ASSERT_EQ(env.messages.shown.size(), 1u);
        EXPECT_NE(env.messages.shown[0].text.find("JAPAN2"), std::string::npos)
            << env.messages.shown[0].text;
    }

    TEST_F(ClassicCommandsTest, UnstoreThisRouteOnlyStoresEveryOtherRoute)
    {
        auto form = Start();
        ClassicTree& tree = form->Tree();
        TreeNode* routes = tree.Root(1);
        // At least three routes are needed: the chosen one is the middle of the first three, so
        // there is a route before it and one after it to be checked.
        ASSERT_GT(routes->ChildCount(), 2);
        TreeNode* chosen = routes->ChildNode(1);
        tree.Select(chosen);
        form->RefreshState();
        ASSERT_TRUE(form->IsEnabled("UnStoreThisRouteOnlyMnu"));
        qobject_cast<QAction*>(form->Control("UnStoreThisRouteOnlyMnu"))->trigger();
        for (int i = 0; i < routes->ChildCount(); ++i)
            EXPECT_EQ(routes->ChildNode(i)->Data()->StoreInd,
                i == 1 ? STORE_IND_IN_USE : STORE_IND_IN_STORE)
                << routes->ChildNode(i)->Text();
    }

    // "Prepare" with the editor: the moves, then the screen check (asked again after the
    // display settings until the screen is large enough or the answer is No), then the editor
    // from the MSTS folder and the window closed.
    TEST_F(ClassicCommandsTest, PrepareChecksTheScreenBeforeItStartsTheEditor)
    {
        // In the last case the screen is too small at the first two looks, each answered with Yes,
        // and large enough at the third: two questions, two visits to the display settings, then
        // the editor. In the second case the single No ends it without the editor.
        const struct {
            std::vector<std::pair<int, int>> screens; // one size per look
            std::vector<int> resolutionAnswers;
            int questions;
            bool editor;
        } cases[] = {
            { { { 1024, 768 } }, {}, 0, true },
            { { { 800, 600 } }, { IDNO }, 1, false },
            { { { 800, 600 }, { 800, 600 }, { 1280, 1024 } }, { IDYES, IDYES }, 2, true },
        };
        for (const auto& c : cases) {
            auto form = Start();
            // The cases share one fixture, so the starts recorded for the previous case have to
            // go.
            launched.clear();
            ClassicTree& tree = form->Tree();
            form->SetPageIndex("SimulationMaintPageControl", CLASSIC_TAB_MAINTENANCE);
            Settle(10);
            tree.Select(tree.Root(1)->ChildNode(0));
            form->SetSelectedNodeState(STORE_IND_IN_USE, true);
            form->SetChecked("LaunchEditorCbx", true);
            int questions = 0;
            std::deque<int> answers(c.resolutionAnswers.begin(), c.resolutionAnswers.end());
            // Questions about the screen take the case's answers in turn and are counted; other
            // questions get Yes, and plain notices get OK. A case must list an answer for each
            // question it causes, because taking one from the empty queue is not allowed.
            env.messages.answer = [&](const RecordedMessage& message) {
                if (message.text == Msg("QUERY_SCREEN_RESOLUTION")) {
                    ++questions;
                    const int answer = answers.front();
                    answers.pop_front();
                    return answer;
                }
                return int(message.buttons == MessageButtons::Ok ? IDOK : IDYES);
            };
            // Counts the looks at the screen. The first width reads entry 0 and raises the counter
            // to 1, and the height then reads entry 1 - 1 = 0, the same size. Looks beyond the end
            // of the list repeat its last size. Asking the height first would break the pairing.
            size_t look = 0;
            PrepareWindow window;
            window.querySaveScenario = [] { return IDNO; };
            // Each look at the screen asks its width first.
            window.screenWidth
                = [&] { return c.screens[std::min(look++, c.screens.size() - 1)].first; };
            window.screenHeight
                = [&] { return c.screens[std::min(look - 1, c.screens.size() - 1)].second; };
            bool closed = false;
            window.closeSilently = [&] { closed = true; };
            EXPECT_EQ(PrepareForMaintenance(*form, tree, window, services.services), c.editor);
            EXPECT_EQ(questions, c.questions);
            EXPECT_EQ(closed, c.editor);
            // Each Yes opens the display settings once and a No opens nothing, so the number of
            // copies is the answers less the No answers: 0 - 0 = 0, 1 - 1 = 0 and 2 - 0 = 2 for
            // the three cases.
            std::vector<std::string> expected(c.resolutionAnswers.size()
                    - std::count(c.resolutionAnswers.begin(), c.resolutionAnswers.end(), IDNO),
                "RunDll32.exe shell32.dll,Control_RunDLL desk.cpl,@0,3");
            // The editor comes after any display settings and is started without waiting for it to
            // end. The order counts, since the lists are compared as a whole.
            if (c.editor)
                expected.push_back(ReadSetting("MSTS EXE Path") + " -toolset (no wait)");
            EXPECT_EQ(launched, expected);
            EXPECT_FALSE(AnyInternalError());
            // The answer function refers to variables of this round of the loop, so it must be
            // removed before they go out of scope. The flag below belongs to the whole program and
            // would otherwise carry over into the next case.
            env.messages.answer = nullptr;
            ShellProgram().CloseSilently = false;
        }
    }

    TEST_F(ClassicCommandsTest, PrepareWithoutTheEditorOnlyMoves)
    {
        auto form = Start();
        ClassicTree& tree = form->Tree();
        form->SetPageIndex("SimulationMaintPageControl", CLASSIC_TAB_MAINTENANCE);
        Settle(10);
        tree.Select(tree.Root(1)->ChildNode(0));
        form->SetSelectedNodeState(STORE_IND_IN_USE, true);
        env.messages.answer = [](const RecordedMessage& message) {
            return int(message.buttons == MessageButtons::Ok ? IDOK : IDYES);
        };
        // Goes through the real button, unlike the test above, so the form's own wiring of the
        // command is covered as well.
        qobject_cast<QAbstractButton*>(form->Control("UnstoreBtn"))->click();
        Settle(10);
        EXPECT_TRUE(launched.empty());
        EXPECT_TRUE(form->isVisible());
        // The other routes went to the storage folder.
        EXPECT_TRUE(std::filesystem::exists(env.HostPath("C:\\STORE\\ROUTES")));
        // The default of -1 makes a missing or unreadable setting fail, while a stored 0 passes.
        EXPECT_GE(StrToIntDef(ReadSetting("Selected Unstored"), -1), 0);
        EXPECT_FALSE(AnyInternalError());
    }

    // The rebuild reads every item again and gives none a lot number, then confirms.
    TEST_F(ClassicCommandsTest, RebuildingTheCachesGivesNoNewLotNumbers)
    {
        auto form = Start();
        WriteSetting("Confirm Completion", "true");
        // With the file gone beforehand, its presence at the end proves that the rebuild wrote it.
        // The stock list is emptied below for the same reason: its entries must come from the
        // rebuild.
        std::filesystem::remove(env.HostPath("C:\\STORE\\QBDATA\\CACHESTK.QBC"));
        InvalidateListingCache();
        Program().Lots.Next = "7";
        // Cleared by hand so that the check after the rebuild tells whether a lot number was given
        // out during it.
        Program().Lots.NewStockLotsAssigned = false;
        ClearRecordList(RECORD_ITEM_SET, Program().StockCacheList);
        env.messages.shown.clear();
        ASSERT_TRUE(form->IsVisible("RebuildCachesMnu") && form->IsEnabled("RebuildCachesMnu"));
        qobject_cast<QAction*>(form->Control("RebuildCachesMnu"))->trigger();
        // the small preset's engines and wagons, and the simulator's default wagon
        EXPECT_EQ(Program().StockCacheList.size(), 56u);
        EXPECT_EQ(Program().ConsistCacheList.size(), 40u);
        EXPECT_FALSE(Program().Lots.NewStockLotsAssigned);
        EXPECT_TRUE(std::filesystem::exists(env.HostPath("C:\\STORE\\QBDATA\\CACHESTK.QBC")));
        // The comparison covers the whole record, so the confirmation must be the one message
        // shown.
        EXPECT_EQ(env.messages.Texts(), std::vector<std::string> { Msg("PROCESS_COMPLETED") });
        EXPECT_FALSE(Program().BusyMode);
    }

    // Where Used of a path list's entry: its Information view, then the services that follow it.
    TEST_F(ClassicCommandsTest, WhereUsedOfTheSelectionFollowsItsInformation)
    {
        auto form = Start();
        // A path that a service of the route follows (its name stands in the service's text).
        std::string services;
        for (const auto& entry :
            std::filesystem::directory_iterator(env.HostPath("C:\\MSTS\\ROUTES\\USA1\\SERVICES"))) {
            std::ifstream in(entry.path(), std::ios::binary);
            for (char c; in.get(c);)
                if (c != 0)
                    services += c;
        }
        std::string pathFile;
        for (const auto& entry :
            std::filesystem::directory_iterator(env.HostPath("C:\\MSTS\\ROUTES\\USA1\\PATHS")))
            if (services.find(entry.path().stem().string()) != std::string::npos) {
                pathFile = entry.path().filename().string();
                break;
            }
        ASSERT_FALSE(pathFile.empty());
        RecordList<ItemSet> items;
        auto item = std::make_unique<ItemSet>();
        // Level 0 makes the item a root of the tree, where it is fetched as Root(0) below.
        item->PLevel = 0;
        item->PType = PTYPE_EXPLORE_MODE_PATH;
        item->StoreInd = STORE_IND_IN_USE;
        item->Description = pathFile;
        item->Folder = "ROUTES\\USA1\\PATHS";
        item->FileName = pathFile;
        items.push_back(std::move(item));
        // A tree of its own, apart from the form's, holds just this entry. The items are declared
        // before it and therefore outlive it.
        ClassicTree tree;
        tree.FillFromItemList(items);
        FakeTextPane& pane = env.window.informationPane;
        ReportWhereUsedOfNode(tree.Root(0), &pane);
        const std::string text = pane.Text();
        const size_t report = text.find(Msg("WHERE_USED_TAG"));
        ASSERT_NE(report, std::string::npos) << text;
        // A position above 0 means that something, the item's information, stands before the
        // report.
        EXPECT_GT(report, 0u);
        // Searched from the start of the report on, because the information before it may mention
        // the same file name and would satisfy the check by itself.
        EXPECT_NE(text.find(pathFile, report), std::string::npos) << text;
        EXPECT_NE(text.find(".srv", report), std::string::npos) << text.substr(report);
        EXPECT_FALSE(Program().BusyMode);
        EXPECT_FALSE(AnyInternalError());
    }

} // namespace
} // namespace quenby::testing
