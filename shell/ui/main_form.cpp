/*
 * Builds the main window and connects its menus, tool bar, Easy page and Classic page to the code
 * that does the work. Controls are entered by name in a map, and the methods that read or set them
 * find the object there and then branch on its Qt type. The object tree is mirrored into a tree
 * view: the window observes the tree, passes the user's choices back to it and guards both
 * directions against echoes with one flag. The constructor only builds; FormShow runs the start-up
 * and starts a timer whose first tick loads the tree or the Easy page. FormClose saves the
 * settings and the selection, and until the start has finished closing writes nothing.
 */
#include "shell/ui/main_form.h"

#include "content/activity_reader.h"
#include "content/content_state.h"
#include "core/data_files.h"
#include "core/file_helpers.h"
#include "core/messages.h"
#include "core/program_identity.h"
#include "core/scripted_ui.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/stale_temps.h"
#include "core/status.h"
#include "core/text.h"
#include "core/ui/control_helpers.h"
#include "core/ui/folder_picker.h"
#include "core/ui/font_choice.h"
#include "core/ui/image_lists.h"
#include "core/user_interface.h"
#include "engine/ui/path_select_dialog.h"
#include "engine/ui/set_fixed_dialog.h"
#include "engine/ui/tsection_dialogs.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/version_info.h"
#include "shell/apply_launch.h"
#include "shell/item_information.h"
#include "shell/languages.h"
#include "shell/main_form_state.h"
#include "shell/object_tree_load.h"
#include "shell/option_toggles.h"
#include "shell/route_control.h"
#include "shell/scenario_query.h"
#include "shell/shell_hooks.h"
#include "shell/shell_links.h"
#include "shell/shell_state.h"
#include "shell/startup_settings.h"
#include "shell/tool_settings.h"
#include "shell/ui/about_box.h"
#include "shell/ui/command_controls.h"
#include "shell/ui/easy_background.h"
#include "shell/ui/language_texts.h"
#include "shell/ui/launch_settings_dialog.h"
#include "shell/ui/main_form_popup.h"
#include "shell/ui/route_picture.h"
#include "shell/ui/text_panes.h"
#include "shell/ui/tree_list_view.h"
#include "shell/ui/tree_model.h"
#include "shell/uninstall.h"
#include "shell/window_keys.h"
#include "shell/window_layout.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <ctime>
#include <limits>
#include <typeinfo>

namespace quenby {

namespace {
    // Each change of selection restarts a single-shot timer of this length. Running through ten
    // nodes with less than 50 ms between them therefore gives one refresh, 50 ms after the last.
    constexpr int TREE_CHANGE_DELAY_MS = 50;
    constexpr int TIMER_INTERVAL_MS = 1000;

    // Turns the line ends of a caption into the single line feed that Qt widgets break on. The
    // pair of carriage return and line feed is replaced first; the other way round it would become
    // two line breaks.
    QString WidgetText(const std::string& caption)
    {
        QString text = QString::fromStdString(caption);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return text;
    }

    // The way back from WidgetText: line feeds become carriage returns. A caption that went in
    // with a carriage return and line feed pair comes back with the carriage return alone, so the
    // two forms do not compare equal.
    std::string CaptionText(const QString& text)
    {
        QString caption = text;
        caption.replace(QLatin1Char('\n'), QLatin1Char('\r'));
        return caption.toStdString();
    }

    FocusKind FocusKindOf(const QWidget* control)
    {
        if (!control)
            return FocusKind::Other;
        // typeid compares the exact class, so a class derived from QTextEdit counts as Other. The
        // null test has to stand before it, because typeid on a dereferenced null pointer throws.
        const std::type_info& type = typeid(*control);
        if (type == typeid(QTextEdit))
            return FocusKind::RichEdit;
        if (type == typeid(QListWidget))
            return FocusKind::ListBox;
        if (type == typeid(QComboBox))
            return FocusKind::ComboBox;
        if (type == typeid(QTreeView) || type == typeid(QTreeWidget))
            return FocusKind::TreeView;
        return FocusKind::Other;
    }

    // Reduces a key event to what the window's commands are chosen by. Key_C gives the letter C
    // and Key_F3 gives 1 + 2 = 3; a key outside both ranges leaves the letter and the function key
    // at their defaults, so that only the modifiers are filled in.
    KeyStroke StrokeOf(const QKeyEvent& event)
    {
        KeyStroke stroke;
        const int key = event.key();
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            stroke.letter = static_cast<char>('A' + (key - Qt::Key_A));
        else if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
            stroke.functionKey = 1 + (key - Qt::Key_F1);
        stroke.ctrl = event.modifiers() & Qt::ControlModifier;
        stroke.alt = event.modifiers() & Qt::AltModifier;
        return stroke;
    }

    // Closed once it has opened: a menu cannot be refused while it is about to show.
    void CloseMenuLater(QMenu* menu)
    {
        if (menu)
            QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
    }
} // namespace

// The window as the Easy page sees it. As a nested class it can use the form's private members, so
// the page needs no access to the form itself. The form owns it and must have it ready before the
// page is made, since the page is given a reference.
class TMainForm::EasyWindow : public EasyPageWindow {
public:
    explicit EasyWindow(TMainForm& form)
        : m_form(form)
    {
    }
    // The panes belong to the form and exist only once ConnectEasyPage has wrapped them. A name
    // that is not one of the three is reported as an internal error and gives null, which the
    // caller must be ready for.
    TextPane* Pane(std::string_view name) override
    {
        if (name == "RouteDescription")
            return m_form.m_routeDescriptionPane.get();
        if (name == "ActivityDetails")
            return m_form.m_activityDetailsPane.get();
        if (name == "ExploreDetails")
            return m_form.m_exploreDetailsPane.get();
        ShowInternalError("MainForm", __LINE__, std::string(name));
        return nullptr;
    }
    double StartTime() const override
    {
        // The time as a part of the day: 06:00 is 21,600,000 ms, and divided by the 86,400,000 ms
        // of a day that gives 0.25.
        return m_form.StartTimePck->time().msecsSinceStartOfDay() / 86400000.0;
    }
    void SetStartTime(double dayFraction) override
    {
        // Without the blocker, setting the time here would send timeChanged and run the page's
        // handler as if the user had changed it.
        const QSignalBlocker blocker(m_form.StartTimePck);
        // Whole days are dropped, and floor makes this work below zero too: 2.25 gives 0.25 and
        // -0.25 gives 0.75. The rest is rounded to whole seconds. 0.999999 rounds up to 86400,
        // which the remainder turns into 0, so the result is midnight and not a time outside the
        // day.
        const double fraction = dayFraction - std::floor(dayFraction);
        const int ms = static_cast<int>(std::lround(fraction * 86400.0)) % 86400 * 1000;
        m_form.StartTimePck->setTime(QTime::fromMSecsSinceStartOfDay(ms));
    }
    void DropDown(std::string_view name) override
    {
        if (auto* box = qobject_cast<QComboBox*>(m_form.Control(name)))
            box->showPopup();
    }
    bool ShowRoutePicture(const std::string& windowsPath) override
    {
        return m_form.ShowRoutePicture(windowsPath);
    }
    void ShowDefaultBackground() override { m_form.ShowEasyBackground(); }
    void SetPanelsVisible(bool visible) override
    {
        m_form.SetVisible("RoutesPnl", visible);
        m_form.ActivityExplorePageCntrl->setVisible(visible);
    }
    bool ApplyAndLaunch(bool silent, int reselectIndex) override
    {
        return m_form.ApplyAndLaunch(silent, reselectIndex);
    }

private:
    TMainForm& m_form;
};

// Adds to the general window host the step that needs the form itself: applying the settings to
// its named controls. The call is qualified because the method would otherwise hide the free
// function of the same name.
class TMainForm::FormHost : public QtMainWindowHost {
public:
    explicit FormHost(TMainForm& form)
        : QtMainWindowHost(&form)
        , m_form(form)
    {
    }
    void ApplySettingsToMainForm() override { quenby::ApplySettingsToMainForm(m_form); }

private:
    TMainForm& m_form;
};

// Builds the window in an order that later steps depend on: images before icons, menus before the
// tool buttons that copy them, and both pages before the code that looks their controls up by
// name. No routes are loaded here, and the saved window placement is left to FormShow.
TMainForm::TMainForm(ProgramServices& services)
    : m_services(services)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Quenby"));
    resize(760, 600);
    // The tool bar and the glyph buttons take their icons from FixedDefsForm, so it has to exist
    // before either is built.
    CreateFixedDefsForm();
    m_host = std::make_unique<FormHost>(*this);
    BuildMenus();

    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    // Each row gives the button's name, its image index and the menu item it stands for. The items
    // must already be registered, so BuildMenus comes first; the button has no handler of its own
    // and simply triggers the item.
    const struct {
        const char* name;
        int image;
        const char* action;
    } buttons[] = { { "NewTBtn", 0, "New1" }, { "OpenTBtn", 1, "Open1" },
        { "SaveTBtn", 2, "Save1" }, { "SaveAsTBtn", 4, "SaveAs1" }, { "PrintTBtn", 3, "Print1" },
        { "UnStoreCompletelyTBtn", 5, "UnStoreCompletely" } };
    for (const auto& b : buttons) {
        auto* button = new QToolButton(ToolBar1);
        button->setIcon(FixedDefsForm()->ToolBarImageList.Icon(b.image));
        if (auto* action = qobject_cast<QAction*>(Control(b.action))) {
            connect(button, &QToolButton::clicked, action, &QAction::trigger);
            // The button is the item's: enabled exactly when it is.
            connect(action, &QAction::changed, button,
                [button, action] { button->setEnabled(action->isEnabled()); });
            // The changed signal reports later changes only, so the present state is copied once
            // by hand.
            button->setEnabled(action->isEnabled());
        }
        ToolBar1->addWidget(button);
        Register(button, b.name);
    }

    // The page control keeps its minimum inside a frame of its own, which does not hold the window
    // up: a window lower than the pages cuts their bottom off, the status bar stays in sight, and
    // the pane-width reset gives exactly 760 x 577.
    m_pageFrame = new QWidget(this);
    // There is no layout in the frame. eventFilter answers its resize events by giving the page
    // control the frame's rectangle.
    m_pageFrame->installEventFilter(this);
    MainPageControl = new QTabWidget(m_pageFrame);
    Register(MainPageControl, "MainPageControl");
    auto* easy = new QWidget;
    auto* classic = new QWidget;
    Register(easy, "Easy");
    Register(classic, "ClassicTab");
    MainPageControl->addTab(easy, QStringLiteral("Easy"));
    MainPageControl->addTab(classic, QStringLiteral("Classic"));
    MainPageControl->setMinimumSize(750, 535);
    BuildEasyPage(easy);
    BuildClassicPage(classic);
    // The three RailDriver boxes are one setting; the refresh shows it in all three.
    for (const char* name : { "StartRDCbx", "ActStartRDCbx", "ExpStartRDCbx" })
        connect(qobject_cast<QCheckBox*>(Control(name)), &QCheckBox::clicked, this,
            [](bool checked) { WriteSettingBool(checked, "Start RD"); });
    WireScenarioCommands();
    // The page is chosen before currentChanged is connected, so this first choice runs no handler.
    MainPageControl->setCurrentIndex(MAIN_PAGE_CLASSIC);
    setCentralWidget(m_pageFrame);
    connect(MainPageControl, &QTabWidget::currentChanged, this, [this] {
        // The settings choose the page before the folders are known: only a change the user
        // makes rebuilds the Easy page.
        if (!m_started || ShellProgram().InitialLoadPending || Program().BusyMode)
            RefreshState();
        else
            m_easy->MainPageControlChange();
    });

    m_host->SetInformationPane(InformationMemo);
    m_host->AddBusyControl(ToolBar1);
    m_host->AddBusyControl(menuBar());
    m_host->AddBusyControl(MainPageControl);
    if (auto* language = qobject_cast<QMenu*>(Control("LanguageMnu")))
        m_host->SetLanguageMenu(language);

    // The tree and its view are kept in step both ways: changes of the tree arrive through the
    // observer methods further down, the user's changes through the connections below.
    // m_syncingView marks a change that is already being passed on, so that its echo from the
    // other side is ignored.
    m_model = new ObjectTreeModel(m_tree, this);
    m_objectView->setModel(m_model);
    m_tree.SetObserver(this);
    auto* lists = new TreeListView(*m_objectView, *m_model, m_tree);
    connect(lists, &TreeListView::ListToggled, this, [this] { RefreshState(); });
    connect(lists, &TreeListView::ShowInViewer, this, [this](const ItemSet& item) {
        // ServiceWired stands before the call so that a link nobody has set is not called.
        if (ServiceWired(m_services.links.ShowItemInViewer, "ShowItemInViewer"))
            m_services.links.ShowItemInViewer(item);
    });
    connect(m_objectView->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current) {
            if (m_syncingView)
                return;
            // Selecting in the tree calls SelectionChanged, which the flag makes return at once,
            // so the view's current row is not set a second time. That early return also skips the
            // delay timer, which is why it is started here.
            m_syncingView = true;
            m_tree.Select(m_model->NodeOf(current));
            m_syncingView = false;
            m_changeDelay.start();
        });
    connect(m_objectView, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // TreeReset and NodeExpansionChanged open rows to match the tree. With the flag set, those
        // changes are not written back to the tree they came from.
        if (!m_syncingView)
            m_tree.SetExpanded(m_model->NodeOf(index), true);
    });
    connect(m_objectView, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (!m_syncingView)
            m_tree.SetExpanded(m_model->NodeOf(index), false);
    });
    m_changeDelay.setSingleShot(true);
    m_changeDelay.setInterval(TREE_CHANGE_DELAY_MS);
    connect(&m_changeDelay, &QTimer::timeout, this, &TMainForm::QuenbyObjectsChange);
    connect(&Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
    m_instance.onRaise = [this] { RaiseFromOtherStart(); };
    // The window looks at every key before the focused control does (and leaves it to it).
    qApp->installEventFilter(this);
    // A window that first shows after a language switch takes the loaded texts.
    qApp->installEventFilter(new LanguageTextsFilter(this));
    // The first value comes from the path of the running program. SetProgramFolder can replace it;
    // ProgramFile and the Easy background use whichever is set.
    m_programFolder = ExtractFileDir(ToWindowsPath(OwnProgramPath()));

    // One printer object serves both Print and Print Setup, so what the user chooses in the setup
    // holds for later prints from this window.
    m_printer = std::make_unique<QPrinter>();
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("MainFormPopup"));
    for (const char* name : { "QuenbyObjects", "InformationMemo", "RouteDescription",
             "ActivityDetails", "ExploreDetails", "RoutesLstbx", "ActivitiesLstbx",
             "LocomotivesLstbx", "FromCmbx", "ToCmbx", "ConsistsCmbx", "ConsistTrafficCmbx" }) {
        // The Easy page does not have all of its panes yet: those it lacks get theirs later.
        const auto found = m_controls.find(name);
        auto* control = found == m_controls.end() ? nullptr : qobject_cast<QWidget*>(found->second);
        if (!control)
            continue;
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(
            control, &QWidget::customContextMenuRequested, this, [this, control](const QPoint& at) {
                if (Program().BusyMode)
                    return;
                if (control == m_objectView) {
                    // The node under the click is the one the popup is for.
                    const QModelIndex row = m_objectView->indexAt(at);
                    if (row.isValid())
                        m_objectView->setCurrentIndex(row);
                } else {
                    control->setFocus(Qt::PopupFocusReason);
                }
                // EditMnuClick works from the focused control, so it has to run after the focus
                // has moved and before the popup is rebuilt from the window's state.
                EditMnuClick();
                RebuildMainFormPopup(*m_popup, control, *this);
                if (!m_popup->isEmpty())
                    m_popup->popup(control->mapToGlobal(at));
            });
    }
    // These are made in order of dependence. The launcher is given the three objects before it by
    // reference, and ConnectEasyPage passes the explore services on to the Easy page.
    m_desktop = CreateX11DesktopWindows();
    m_launchHost = std::make_unique<QtLaunchHost>(this);
    m_explore = std::make_unique<EasyExploreServices>(m_services);
    m_explore->SetProgramFolder(m_programFolder);
    m_launcher = std::make_unique<Launcher>(*m_desktop, *m_launchHost, *m_explore);
    ConnectEasyPage();
    ConnectClassicCommands();
}

// The folder is held in two places, here and in the explore services. Both must change together,
// or the Easy page would work with another folder than the rest of the window.
void TMainForm::SetProgramFolder(const std::string& windowsFolder)
{
    m_programFolder = windowsFolder;
    m_explore->SetProgramFolder(windowsFolder);
}

int TMainForm::LaunchProgram(const std::string& path, const std::string& params,
    const std::string& label, bool noWait, int mode, bool minimise)
{
    // The outcome is reduced to -1 for not started and 0 for anything else, so a caller cannot
    // tell the other outcomes apart. The mode is cast without a check and must be the value of a
    // LAUNCH_MODE.
    const LaunchOutcome outcome = m_launcher->LaunchProgram(
        path, params, label, noWait, static_cast<LAUNCH_MODE>(mode), minimise);
    return outcome == LaunchOutcome::NotStarted ? -1 : 0;
}

int TMainForm::LaunchProgramWithArguments(
    const std::string& path, const std::vector<std::string>& arguments)
{
    // The arguments go on as a list and are not joined to one string here. The launch runs with
    // noWait off, in plain mode and with minimise on; the result follows the same -1 and 0 as
    // LaunchProgram.
    const LaunchOutcome outcome
        = m_launcher->LaunchProgram(path, arguments, "", false, LAUNCH_MODE_PLAIN, true);
    return outcome == LaunchOutcome::NotStarted ? -1 : 0;
}

bool TMainForm::RaiseWindow(const std::string& windowClass, const std::string& title)
{
    // False means that no window with this class and title was found, so the caller can start the
    // program instead. A window that is found is restored before it is brought forward, since a
    // minimised one has nothing to show in front.
    const WindowHandle window = m_launcher->FindProgramWindow(windowClass, title);
    if (!window)
        return false;
    m_desktop->RestoreWindow(window);
    m_desktop->BringToFront(window);
    return true;
}

TMainForm::~TMainForm()
{
    // The observer is taken off first, so that nothing the tree does while the members are being
    // destroyed calls back into this window.
    m_tree.SetObserver(nullptr);
    m_instance.Close();
    // Nothing may report to a window that is gone.
    if (Program().MainWindow == m_host.get())
        Program().MainWindow = nullptr;
}

// Gives the object its Qt name and enters it in the map that Control reads. The map holds plain
// pointers and owns nothing. A name registered again replaces the earlier entry, which
// BuildLanguageMenu depends on when it creates its items anew.
void TMainForm::Register(QObject* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    m_controls[name] = object;
}

QObject* TMainForm::Control(std::string_view name) const
{
    // The result may be null after the report. The methods that read and set controls pass it
    // through qobject_cast, which hands null on, so an unknown name leaves the window unchanged
    // there.
    const auto it = m_controls.find(std::string(name));
    if (it != m_controls.end())
        return it->second;
    // The logic names controls as the window names them: a name it does not hold is a fault of
    // the program, which would otherwise pass for a control that does nothing.
    ShowInternalError("MainForm", __LINE__, std::string(name));
    return nullptr;
}

QMenu* TMainForm::AddMenu(QMenu* parent, const char* name, const char* caption)
{
    QMenu* menu = parent ? parent->addMenu(QString::fromUtf8(caption))
                         : menuBar()->addMenu(QString::fromUtf8(caption));
    Register(menu, name);
    // The menu's own entry gets a second name. File1 finds the menu and File1#action finds the
    // entry that opens it, which is the object that carries the caption.
    m_controls[std::string(name) + "#action"] = menu->menuAction();
    return menu;
}

QAction* TMainForm::AddAction(
    QMenu* menu, const char* name, const char* caption, const char* hint, bool checkable)
{
    QAction* action = new Probed<QAction>(QString::fromUtf8(caption), menu);
    menu->addAction(action);
    action->setCheckable(checkable);
    // An item with no hint gets no status tip. Otherwise the tip begins with a bar, and code that
    // reads it back, such as Hint, receives the bar too.
    if (*hint)
        action->setStatusTip(QStringLiteral("|") + QString::fromUtf8(hint));
    Register(action, name);
    connect(action, &QAction::hovered, this, [this, action] {
        m_host->SetCurrentHint(action->statusTip());
        ShowHintInStatusBar();
    });
    return action;
}

// Creates the menus and enters their items under the names the logic uses. The two pages, the
// printer and the launcher do not exist yet at this point, so handlers connected here may reach
// for them only when they run, not while they are being set up.
void TMainForm::BuildMenus()
{
    QMenu* file = AddMenu(nullptr, "File1", "&File");
    AddAction(file, "New1", "&New", "Start a new Scenario");
    AddAction(file, "Open1", "&Open...", "Open a saved Scenario");
    QAction* save = AddAction(file, "Save1", "&Save", "Save the current Scenario");
    QAction* saveAs
        = AddAction(file, "SaveAs1", "Save &As...", "Save the current Scenario as a new file");
    file->addSeparator();
    // The control printed is the one that last had the focus inside this window, because
    // focusWidget here is the window's own record. The printer is created later in the constructor
    // and is first used when the item is triggered.
    connect(AddAction(file, "Print1", "&Print...", "Print the Information pane"),
        &QAction::triggered, this,
        [this] { PrintTextPane(focusWidget(), *m_printer, DialogPrintConfirm(this)); });
    connect(AddAction(file, "PrintSetup1", "P&rint Setup..."), &QAction::triggered, this,
        [this] { RunPrinterSetup(*m_printer, this); });
    file->addSeparator();
    AddAction(file, "UnStoreCompletely", "Unstore &Everything!",
        "Move every stored item back into the MSTS folder");
    file->addSeparator();
    AddAction(file, "Exit1", "E&xit");
    const ChooseScenarioFile choose = ScenarioChooser();
    // A key can reach them while the menus are shut.
    connect(save, &QAction::triggered, this, [this, choose] {
        if (Program().BusyMode)
            return;
        SaveScenario(m_tree, choose);
        RefreshState();
    });
    connect(saveAs, &QAction::triggered, this, [this, choose] {
        if (Program().BusyMode)
            return;
        SaveScenarioAs(m_tree, choose);
        RefreshState();
    });
    connect(file, &QMenu::aboutToShow, this, &TMainForm::BusyMenuClick);

    QMenu* edit = AddMenu(nullptr, "EditMnu", "&Edit");
    QAction* copy = AddAction(edit, "CopyMnu", "&Copy              CTRL+C");
    connect(copy, &QAction::triggered, this, [this] { CopyControlText(focusWidget()); });
    connect(AddAction(edit, "SaveTxtMnu", "&Save contents"), &QAction::triggered, this,
        [this] { SaveTextPane(focusWidget(), DialogSaveFileAsker(this)); });
    AddAction(edit, "FindMnu", "&Find ...            CTRL+F");
    AddAction(edit, "FindNextMnu", "Find N&ext        F3");
    connect(edit, &QMenu::aboutToShow, this, &TMainForm::BusyMenuClick);
    // The focused control decides which of the Copy, Save and Find items make sense, so they are
    // set afresh each time the menu is about to open.
    connect(edit, &QMenu::aboutToShow, this, &TMainForm::EditMnuClick);

    QMenu* view = AddMenu(nullptr, "ViewMnu", "&View");
    QAction* refresh = AddAction(
        view, "ViewRefresh", "&Refresh", "Reload the tree from the MSTS and storage folders");
    connect(refresh, &QAction::triggered, this, &TMainForm::ViewRefreshClick);

    QMenu* routes = AddMenu(nullptr, "RoutesMnu", "&Routes");
    // The store and unstore items of routes and activities lead to the same call with a state.
    // What is affected follows from the node selected in the tree, not from the menu that was
    // used.
    connect(AddAction(routes, "StoreRouteMnu", "&Store Selected Route(s)"), &QAction::triggered,
        this, [this] { StoreBtnClick(STORE_IND_IN_STORE); });
    connect(AddAction(routes, "UnstoreRouteMnu", "&Unstore Selected Route(s)"), &QAction::triggered,
        this, [this] { StoreBtnClick(STORE_IND_IN_USE); });
    AddAction(routes, "UnStoreThisRouteOnlyMnu", "Unstore This Route Only");
    connect(AddAction(routes, "SetTSECTIONMnu", "&TSECTION.DAT Settings ..."), &QAction::triggered,
        this, &TMainForm::SetTSECTIONMnuClick);

    QMenu* activities = AddMenu(nullptr, "ActivitiesMnu", "&Activities");
    connect(AddAction(activities, "StoreActivityMnu", "&Store Selected Activity(ies)"),
        &QAction::triggered, this, [this] { StoreBtnClick(STORE_IND_IN_STORE); });
    connect(AddAction(activities, "UnStoreActivityMnu", "&Unstore Selected Activity(ies)"),
        &QAction::triggered, this, [this] { StoreBtnClick(STORE_IND_IN_USE); });
    AddAction(activities, "UnStoreThisActivityOnlyMnu", "Unstore This Activity Only");

    QMenu* paths = AddMenu(nullptr, "PathsMnu", "&Paths");
    AddAction(paths, "ViewAllPathsMnu", "View All Paths for This Route");
    AddAction(paths, "AddExploreModePathsMnu", "Edit Selected Explore Mode Paths List ...");
    AddAction(paths, "AddMaintenancePathsMnu", "Edit Selected Maintenance Mode Paths List ...");
    AddAction(paths, "AddPathListMnu", "Create new Path List ...");
    AddAction(paths, "ActivatePathListMnu", "Activate Selected Path List(s)");
    AddAction(paths, "DeActivatePathListMnu", "DeActivate Selected Path List(s)");
    AddAction(paths, "ActivateThisPathListOnlyMnu", "Activate Selected Path List Only");
    AddAction(paths, "WhereUsedMnu2", "Where &Used");

    QMenu* consists = AddMenu(nullptr, "ExploreModeConsistsMnu", "&Consists");
    AddAction(consists, "ViewAllConsistsMnu", "View all Consists ...");
    AddAction(consists, "AddExploreModeConsistMnu", "Edit Selected Explore Mode Consist List ...");
    AddAction(consists, "AddMaintenanceConsistsMnu", "Edit Selected Maintenance Consist List ...");
    AddAction(consists, "AddConsistListMnu", "Create new Consist List ...");
    AddAction(consists, "ActivateConsistListMnu", "Activate Selected Consist List(s)");
    AddAction(consists, "DeActivateConsistListMnu", "DeActivate Selected Consist List(s)");
    AddAction(consists, "ActivateThisConsistListOnlyMnu", "Activate Selected Consist List Only");
    AddAction(consists, "WhereUsedMnu", "Where &Used", "Show where the selected item is used");
    connect(AddAction(consists, "SVIEWMnu", "Show Selected Item in Viewer",
                "Show the selected item in the viewer"),
        &QAction::triggered, this, &TMainForm::SVIEWMnuClick);

    QMenu* stock = AddMenu(nullptr, "StockMnu", "&Stock");
    AddAction(stock, "ViewAllStockItemsMnu", "View all Stock Items ...");
    AddAction(stock, "AddMaintenanceStockMnu", "Edit Selected Maintenance Stock List ...");
    AddAction(stock, "AddStockListMnu", "Create new Stock List ...");
    AddAction(stock, "ActivateStockListMnu", "Activate Selected Stock List(s)");
    AddAction(stock, "DeActivateStockListMnu", "DeActivate Selected Stock List(s)");
    AddAction(stock, "ActivateThisStockListOnlyMnu", "Activate Selected Stock List Only");
    AddAction(stock, "WhereUsedMnu1", "Where &Used");
    connect(AddAction(stock, "SVIEWMnu1", "Show Selected Item in Viewer"), &QAction::triggered,
        this, &TMainForm::SVIEWMnuClick);

    QMenu* tools = AddMenu(nullptr, "ToolsMnu", "&Tools");
    AddAction(tools, "RebuildCachesMnu", "&Rebuild Cache Files");
    AddAction(tools, "CheckAttributes", "Check A&ttributes")->setVisible(false);
    AddAction(tools, "ResetPaneWidthMnu", "Reset Pane &Widths",
        "Reset the widths of the Tree Pane and the Information Pane to their default values");
    connect(
        qobject_cast<QAction*>(Control("ResetPaneWidthMnu")), &QAction::triggered, this, [this] {
            // The width is set before the window is resized, because the resize event lays the
            // panes out from it. A maximised window keeps its size and has only its panes reset.
            // The width is written here since setting the splitter's sizes from code does not send
            // splitterMoved, on which SaveTreeWidth depends.
            m_treeWidth = DESIGN_TREE_WIDTH;
            if (!isMaximized())
                resize(RESET_WINDOW_WIDTH, RESET_WINDOW_HEIGHT);
            ApplyTreeWidth();
            WriteRegistryString(SETTINGS_KEY, "Last MainForm Tree Width", IntToStr(m_treeWidth));
        });
    QMenu* reports = AddMenu(tools, "ReportsMnu", "Reports");
    AddAction(reports, "StatisticsMnu", "&Statistics");
    AddAction(reports, "WhereUsedNoUnusedMnu", "Where Used (no unused items)");
    AddAction(reports, "UnusedItemsMnu", "Unused Items");
    AddAction(reports, "WhereUsedCompleteMnu", "Where Used (Complete)");
    connect(AddAction(tools, "TSectionMnu", "System Default &TSECTION.DAT Settings ..."),
        &QAction::triggered, this, &TMainForm::TSectionMnuClick);
    // Runs when a tool's item is used, by which time the launcher made at the end of the
    // constructor exists. An empty handle means that no such window was found.
    const auto windowExists = [this](const std::string& windowClass, const std::string& title) {
        return m_launcher->FindProgramWindow(windowClass, title) != WindowHandle {};
    };
    connect(AddAction(tools, "StartCBMnu", "Start ConBuilder"), &QAction::triggered, this,
        [this, windowExists] {
            StartOutsideTool(ConBuilderTool(), m_services.links, windowExists);
        });
    connect(AddAction(tools, "StartRRMnu", "Start Route_Riter"), &QAction::triggered, this,
        [this, windowExists] {
            StartOutsideTool(RouteRiterTool(), m_services.links, windowExists);
        });
    QMenu* options = AddMenu(tools, "Options1", "&Options");
    // The name is more than the key to the control: it is also passed to OptionToggleClick to say
    // which option was clicked. Renaming an item here means changing it there as well.
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
    } checks[] = {
        { "ExpandListByDefault", "E&xpand Routes List when Created",
            "If checked, the list of routes, activities, consists and stock will be shown expanded "
            "by default" },
        { "ViewObjectsbyFileNameMnu", "&View Objects by File Name",
            "If checked, lists will show the objects' file name; if unchecked the list will show "
            "the 'Name' assigned" },
        { "ShowAllEasyConsistsMnu", "Show All Consists for a Locomotive",
            "If checked, all Consists available in MSTS for the selected locomotive will be "
            "shown" },
        { "SuppMSTSLaunchMnu", "Suppress MSTS Launc&h",
            "If checked, MSTS will NOT be launched after pressing the Run button, or the Explore "
            "button" },
        { "SuppBackgrdImageMnu", "Suppress Background &Image",
            "If checked, the background image will not be shown and the screen panels will be "
            "maximised to use all of the space in the window" },
        { "SpawnWaitMnu", "Return to Quenby &after MSTS launch",
            "If checked, after launching MSTS, Quenby will wait to return automatically after MSTS "
            "is closed" },
        { "StartBlank", "Start with &Blank Routes Window",
            "If checked, Quenby will not load the current MSTS configuration on starting" },
        { "ShowSaveWarning", "Always Show Scenario Save &Warning",
            "If checked, a Prompt to Save will be displayed for the current MSTS on-disk "
            "configuration as well as any Saved Configurations" },
        { "ConfirmCompletion", "&Confirm Completion",
            "If checked, Quenby will confirm the completion of moves with a confirmation dialogue "
            "box" },
        { "SuppressMoveErrorDialogue", "Suppress Move &Error Dialogue",
            "If checked, the message, warning of errors during the move preparation process, will "
            "be suppressed" },
        { "SuppressActivitySavedWarning", "S&uppress Activity Saved Warning",
            "If checked, when Quenby is started, there will be no warning messages displayed for "
            "new Activity Saves" },
        { "SuppressMaintenanceWarning", "Suppress Mainte&nance Warning",
            "If checked, the heading which warns if the configuration is not in a state suitable "
            "for MSTS editing, will not be displayed" },
        { "SuppressWarningMessagesMnu", "Suppress Warning Messages",
            "Suppress warning type messages from the Information pane." },
        { "SuppressWhereUsedMnu", "Suppress 'Where Used' Analysis of Errors",
            "If checked, the analysis, which shows where items that are in error have been used, "
            "will not be carried out" },
        { "SuppressErrorsMnu", "Suppress Error/Warning Highlighting",
            "If checked, items in error (or warning) in the list editors will not be highlighted" },
        { "StrictSMSChecking", "&Strict .SMS Checking",
            "If checked, Quenby will report all missing aliased .SMS files as errors" },
        { "UseSVIEWMnu", "Use SVIEW as item viewer",
            "If checked, items will be viewed with SVIEW instead of the internal viewer" },
    };
    // What a changed option may ask of the window, handed over as callbacks. formResize repeats
    // the layout part of a resize without writing the window's size.
    OptionToggleWindow toggleWindow;
    toggleWindow.refreshState = [this] { RefreshState(); };
    toggleWindow.showEasyBackground = [this] { ShowEasyBackground(); };
    toggleWindow.formResize = [this] {
        ApplyTreeWidth();
        LayoutEasyPage();
    };
    for (const auto& c : checks) {
        QAction* item = AddAction(options, c.name, c.caption, c.hint, true);
        const std::string name = c.name;
        // The callbacks and the name are copied into each handler, because the locals are gone
        // when the item is clicked. The checked argument is the state after the click.
        connect(item, &QAction::triggered, this, [this, name, toggleWindow](bool checked) {
            OptionToggleClick(name, checked, *this, toggleWindow);
        });
    }
    qobject_cast<QAction*>(Control("StrictSMSChecking"))->setVisible(false);
    AddAction(options, "DefaultScenarioMnu", "Use &Default Scenario", "", true);
    connect(
        AddAction(options, "ChangeHighlightingMnu", "Change List Highlighting (Unstored Items) ...",
            "Change the highlighting characteristics for the unstored items in the editors "
            "Available lists"),
        &QAction::triggered, this,
        [this] { ChooseAndSaveFont(DialogFontAsker(this), "ListHighlight", true); });
    options->addSeparator();
    connect(AddAction(options, "StorageFolder1", "Quenby Storage &Folder ..."), &QAction::triggered,
        this, &TMainForm::StorageFolder1Click);
    // Reached by its key (Ctrl+Alt+O) only.
    QAction* fixedObjects = AddAction(options, "FixedObjects1", "Fixed &Objects ...");
    fixedObjects->setVisible(false);
    connect(fixedObjects, &QAction::triggered, this, &TMainForm::FixedObjects1Click);
    connect(AddAction(options, "MSTSTopFolder", "&MSTS Folder ..."), &QAction::triggered, this,
        [this] { ChooseMstsFolder(m_services.links); });
    AddAction(options, "MSTSLaunchSettings", "MSTS &Launch Settings ...");
    AddAction(options, "EditorSettingsMnu", "Editor Sett&ings ...");
    AddAction(options, "ConBuilderMnu", "C&onBuilder Settings ...");
    AddAction(options, "RouteRiterMnu", "Ro&ute_Riter Settings ...");
    AddAction(options, "RDLaunchSettings", "RailDriver Launch Settings ...");
    AddAction(options, "RCLaunchSettings", "&Route Control Launch Settings ...")->setVisible(false);
    AddAction(options, "SVIEWSettingsMnu", "SVIEW Settings ...");
    // The handler keeps a reference to its row, so the table behind LaunchSettingsRows must last
    // as long as the window. Each row's item has to be created above, or the lookup finds nothing
    // to connect.
    for (const LaunchSettingsRow& row : LaunchSettingsRows())
        connect(qobject_cast<QAction*>(Control(row.item)), &QAction::triggered, this,
            [this, &row] { LaunchSettingsClick(row); });
    connect(AddAction(options, "ViewerScreenshotFolderMnu", "Viewer Screenshot Folder ..."),
        &QAction::triggered, this, [this] { ChooseScreenshotFolder(m_services.links); });
    // The menu starts empty; BuildLanguageMenu fills it when the installed languages have been
    // listed.
    AddMenu(tools, "LanguageMnu", "&Language");

    QMenu* help = AddMenu(nullptr, "HelpMnu", "&Help");
    connect(AddAction(help, "QuenbyManual", "Quenby &Manual", "View the Quenby Manual"),
        &QAction::triggered, this, [this] { OpenManual(ProgramFile(), m_services.links); });
    connect(AddAction(help, "About1", "&About ..."), &QAction::triggered, this,
        [this] { ShowAboutBox(this); });
    // A blank menu that keeps the uninstall command at a distance from Help.
    QMenu* spacer = AddMenu(nullptr, "Spacer", "                              ");
    spacer->menuAction()->setEnabled(false);
    // A command of the menu bar itself, with no menu below it.
    QAction* uninstall = menuBar()->addAction(QStringLiteral("&Uninstall Quenby"));
    Register(uninstall, "UninstallQuenby1");
    connect(uninstall, &QAction::triggered, this, &TMainForm::UninstallQuenby1Click);
}

void TMainForm::BuildClassicPage(QWidget* page)
{
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* mainPanel = new QWidget(page);
    Register(mainPanel, "MainPanel");
    auto* mainLayout = new QVBoxLayout(mainPanel);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    SplitterPnl = new QSplitter(Qt::Horizontal, mainPanel);
    Register(SplitterPnl, "SplitterPnl");
    auto* treeSide = new QWidget(SplitterPnl);
    auto* treeLayout = new QVBoxLayout(treeSide);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    auto* treeLabel = new QLabel(treeSide);
    // Plain text keeps a name that contains angle brackets or other markup from being read as rich
    // text.
    treeLabel->setTextFormat(Qt::PlainText);
    Register(treeLabel, "TreePanelLbl");
    m_objectView = new QTreeView(treeSide);
    Register(m_objectView, "QuenbyObjects");
    m_objectView->setHeaderHidden(true);
    // Lets the view measure one row and use that height for the rest, which saves much work in a
    // long tree. It requires that the rows are in fact equally high.
    m_objectView->setUniformRowHeights(true);
    m_objectView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeLayout->addWidget(treeLabel);
    treeLayout->addWidget(m_objectView);
    auto* infoSide = new QWidget(SplitterPnl);
    auto* infoLayout = new QVBoxLayout(infoSide);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    auto* infoLabel = new QLabel(QStringLiteral("Information"), infoSide);
    Register(infoLabel, "InformationLabel");
    InformationMemo = new QTextEdit(infoSide);
    Register(InformationMemo, "InformationMemo");
    InformationMemo->setReadOnly(true);
    InformationMemo->setAcceptRichText(false);
    InformationMemo->setLineWrapMode(QTextEdit::NoWrap);
    infoLayout->addWidget(infoLabel);
    infoLayout->addWidget(InformationMemo);
    SplitterPnl->addWidget(treeSide);
    SplitterPnl->addWidget(infoSide);
    // Index 1 is the Information side. It alone has a stretch factor, so extra width goes there
    // and the tree keeps its own.
    SplitterPnl->setStretchFactor(1, 1);
    SplitterPnl->setSizes({ DESIGN_TREE_WIDTH, 300 });
    // The boundary moves when the splitter is dropped, and only then is the width written.
    SplitterPnl->setOpaqueResize(false);
    connect(SplitterPnl, &QSplitter::splitterMoved, this, [this] { SaveTreeWidth(); });
    mainLayout->addWidget(SplitterPnl);
    layout->addWidget(mainPanel, 1);

    auto* controls = new QWidget(page);
    Register(controls, "ControlsPanel");
    controls->setFixedWidth(CONTROLS_PANEL_WIDTH);
    auto* c = new QVBoxLayout(controls);
    c->setContentsMargins(2, 0, 2, 0);
    auto button = [&](const char* name, const char* caption) {
        auto* b = new Probed<QPushButton>(QString::fromUtf8(caption), controls);
        b->setIconSize(QSize(32, 32));
        b->setMinimumHeight(44);
        Register(b, name);
        c->addWidget(b);
        return b;
    };
    auto label = [&](const char* name) {
        auto* l = new QLabel(controls);
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        Register(l, name);
        c->addWidget(l);
        return l;
    };
    auto* store = button("StoreRoute_ActivityBtn", "");
    auto* unstore = button("UnStoreRoute_ActivityBtn", "");
    connect(store, &QPushButton::clicked, this, [this] { StoreBtnClick(STORE_IND_IN_STORE); });
    connect(unstore, &QPushButton::clicked, this, [this] { StoreBtnClick(STORE_IND_IN_USE); });
    label("ExplMaintConsistStockLbl");
    button("AddExploreModeConsistsBtn", "");
    label("ExplMaintPathLbl");
    button("AddExploreModePathsBtn", "");

    SimulationMaintPageControl = new QTabWidget(controls);
    Register(SimulationMaintPageControl, "SimulationMaintPageControl");
    auto* simulation = new QWidget;
    auto* maintenance = new QWidget;
    SimulationMaintPageControl->addTab(simulation, QStringLiteral("Simulation"));
    SimulationMaintPageControl->addTab(maintenance, QStringLiteral("Maintenance"));
    auto check = [this](QWidget* parent, QLayout* l, const char* name, const char* caption) {
        auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
        Register(box, name);
        l->addWidget(box);
        return box;
    };
    auto* sim = new QVBoxLayout(simulation);
    auto* go = new Probed<QPushButton>(QStringLiteral("Go!"), simulation);
    Register(go, "GoBtn");
    sim->addWidget(go);
    connect(go, &QPushButton::clicked, this, &TMainForm::GoBtnClick);
    check(simulation, sim, "LaunchMSTSCbx", "Launch MSTS");
    check(simulation, sim, "StartRDCbx", "Use RailDriver");
    check(simulation, sim, "IncludeExploreModeCbx", "+ Explore Consists");
    check(simulation, sim, "IncludeExploreModePathsCbx", "+ Explore Paths");
    sim->addStretch();
    auto* maint = new QVBoxLayout(maintenance);
    auto* prepare = new Probed<QPushButton>(QStringLiteral("Prepare"), maintenance);
    Register(prepare, "UnstoreBtn");
    maint->addWidget(prepare);
    check(maintenance, maint, "DefaultRoutesCbx", "+ Def. Routes");
    check(maintenance, maint, "PartialRouteCbx", "Partial Route");
    check(maintenance, maint, "AllStockCbx", "+ All Stock");
    check(maintenance, maint, "AllConsistsCbx", "+ All Consists")->setVisible(false);
    check(maintenance, maint, "EveryThingCbx", "EveryThing!");
    check(maintenance, maint, "LaunchEditorCbx", "Launch MSTS Editor");
    maint->addStretch();
    SimulationMaintPageControl->setUsesScrollButtons(false);
    SimulationMaintPageControl->tabBar()->setExpanding(true);
    c->addWidget(SimulationMaintPageControl);
    connect(SimulationMaintPageControl, &QTabWidget::currentChanged, this, [this] {
        // With an empty tree, or during other work, there is nothing to rebuild and only the state
        // of the controls is brought up to date.
        if (m_tree.Empty() || Program().BusyMode) {
            RefreshState();
            return;
        }
        // The list sections follow the tab; the marks stay.
        SaveTreeSelection(m_tree, ShellProgram().LastTreeSelection, false);
        // ListMode already returns the tab just chosen, so the copy gets the list sections of the
        // new mode. The selection is saved before the copy and put back after it, so that the user
        // keeps the place in the tree.
        CopyObjectTree(m_tree, -1, ListMode(), m_host->InformationPane());
        RestoreTreeSelection(false, m_tree, ShellProgram().LastTreeSelection);
        RefreshState();
        ShowSelectedNodeInformation();
    });
    auto* warning = label("MaintenanceLabel");
    warning->setText(
        QStringLiteral("The current settings are NOT suitable for editing the MSTS configuration"));
    warning->setStyleSheet(QStringLiteral("color: #b00000"));
    c->addStretch();
    auto* exitButton = new QPushButton(QStringLiteral("E&xit"), controls);
    Register(exitButton, "ExitBtn");
    c->addWidget(exitButton);
    layout->addWidget(controls);
}

void TMainForm::BuildEasyPage(QWidget* page)
{
    m_easyPage = page;
    m_background = new EasyBackgroundPicture(page);
    // Resizing the page lays the background and the panels out again, and mouse presses on the
    // page are passed to the Easy page. The background exists before the filter is installed,
    // because the filter uses it.
    page->installEventFilter(this);
    auto* layout = new QHBoxLayout(page);
    m_easyLayout = layout;
    auto* routes = new QWidget(page);
    Register(routes, "RoutesPnl");
    auto* r = new QVBoxLayout(routes);
    auto* routeList = new QListWidget(routes);
    Register(routeList, "RoutesLstbx");
    r->addWidget(routeList, 1);
    const auto richText = [this](QWidget* parent, const char* name) {
        auto* edit = new QTextEdit(parent);
        edit->setReadOnly(true);
        edit->setAcceptRichText(false);
        Register(edit, name);
        return edit;
    };
    r->addWidget(richText(routes, "RouteDescription"), 1);
    layout->addWidget(routes, 1);

    ActivityExplorePageCntrl = new QTabWidget(page);
    Register(ActivityExplorePageCntrl, "ActivityExplorePageCntrl");
    auto* run = new QWidget;
    auto* explore = new QWidget;
    Register(run, "RunActivityTabSheet");
    Register(explore, "ExploreTabSheet");
    ActivityExplorePageCntrl->addTab(run, QStringLiteral("Run an Activity"));
    ActivityExplorePageCntrl->addTab(explore, QStringLiteral("Explore the Route"));
    const auto label = [this](QWidget* parent, const char* name, const char* caption) {
        auto* l = new QLabel(QString::fromUtf8(caption), parent);
        l->setTextFormat(Qt::PlainText);
        if (name)
            Register(l, name);
        return l;
    };
    // The activity's locomotive and consist are texts that show their item when clicked.
    const auto clickable = [this](QWidget* parent, const char* name) {
        auto* b = new QPushButton(parent);
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 0px;"));
        Register(b, name);
        return b;
    };
    const auto glyph = [this](QWidget* parent, const char* name) {
        auto* b = new QPushButton(parent);
        b->setIcon(FixedDefsForm()->StateImageList.Icon(5));
        b->setFixedWidth(28);
        Register(b, name);
        return b;
    };

    auto* runLayout = new QVBoxLayout(run);
    auto* activities = new QListWidget(run);
    Register(activities, "ActivitiesLstbx");
    runLayout->addWidget(activities, 1);
    auto* values = new QGridLayout;
    values->addWidget(label(run, "Label1", "Locomotive"), 0, 0);
    values->addWidget(clickable(run, "LocomotiveUsedTxt"), 0, 1, 1, 3);
    values->addWidget(label(run, "Label2", "Consist"), 1, 0);
    values->addWidget(clickable(run, "ConsistUsedTxt"), 1, 1, 1, 2);
    values->addWidget(glyph(run, "ShowActConsistBtn"), 1, 3);
    values->addWidget(label(run, "Label3", "Starting at"), 2, 0);
    values->addWidget(label(run, "PathFromLbl", ""), 2, 1, 1, 3);
    values->addWidget(label(run, "Label4", "Heading towards"), 3, 0);
    values->addWidget(label(run, "PathToLbl", ""), 3, 1, 1, 3);
    values->addWidget(label(run, "Label5", "Starting"), 4, 0);
    values->addWidget(label(run, "DepartureTimeTextLbl", ""), 4, 1);
    values->addWidget(label(run, "Label6", "Duration"), 4, 2);
    values->addWidget(label(run, "DurationTextLbl", ""), 4, 3);
    values->addWidget(label(run, "Label7", "Season"), 5, 0);
    values->addWidget(label(run, "SeasonTextLbl", ""), 5, 1);
    values->addWidget(label(run, "Label8", "Weather"), 5, 2);
    values->addWidget(label(run, "WeatherTextLbl", ""), 5, 3);
    values->addWidget(label(run, "Label9", "Difficulty"), 6, 0);
    values->addWidget(label(run, "DifficultyLevelTextLbl", ""), 6, 1);
    values->setColumnStretch(1, 1);
    values->setColumnStretch(3, 1);
    runLayout->addLayout(values);
    runLayout->addWidget(richText(run, "ActivityDetails"), 1);
    auto* runButtons = new QHBoxLayout;
    auto* actRd = new QCheckBox(QStringLiteral("Use RailDriver"), run);
    Register(actRd, "ActStartRDCbx");
    runButtons->addWidget(actRd);
    runButtons->addStretch();
    auto* runButton = new QPushButton(QStringLiteral("Run"), run);
    runButton->setEnabled(false);
    Register(runButton, "RunActivityBtn");
    runButtons->addWidget(runButton);
    runLayout->addLayout(runButtons);

    auto* exploreLayout = new QVBoxLayout(explore);
    const auto combo = [this](QWidget* parent, const char* name) {
        auto* box = new QComboBox(parent);
        Register(box, name);
        return box;
    };
    exploreLayout->addWidget(combo(explore, "AllLocomotivesCmbx"));
    auto* locomotives = new QListWidget(explore);
    Register(locomotives, "LocomotivesLstbx");
    exploreLayout->addWidget(locomotives, 1);
    auto* choices = new QGridLayout;
    choices->addWidget(label(explore, "Label14", "Consist"), 0, 0);
    choices->addWidget(combo(explore, "ConsistsCmbx"), 0, 1);
    choices->addWidget(glyph(explore, "ShowExpConsistBtn"), 0, 2);
    auto* editList = new QPushButton(QStringLiteral("Edit List"), explore);
    Register(editList, "AddRemoveConsistBtn");
    choices->addWidget(editList, 0, 3);
    choices->addWidget(label(explore, "Label22", "Starting at"), 1, 0);
    choices->addWidget(combo(explore, "FromCmbx"), 1, 1, 1, 3);
    choices->addWidget(label(explore, "Label20", "Heading towards"), 2, 0);
    choices->addWidget(combo(explore, "ToCmbx"), 2, 1, 1, 3);
    choices->addWidget(combo(explore, "ExploreLoadCmbx"), 3, 0, 1, 4);
    auto* traffic = combo(explore, "ConsistTrafficCmbx");
    traffic->setMaxVisibleItems(20);
    traffic->setToolTip(QStringLiteral("Choose the Activity containing the Loose Consists and/or "
                                       "Traffic that you want to include in your exploration "
                                       "session"));
    qobject_cast<QWidget*>(Control("ExploreLoadCmbx"))
        ->setToolTip(QStringLiteral(
            "Set up a QUENBY EXPLORE, or load a previously saved QUENBY EXPLORE session"));
    choices->addWidget(traffic, 4, 0, 1, 4);
    choices->setColumnStretch(1, 1);
    exploreLayout->addLayout(choices);
    auto* options = new QGridLayout;
    auto* loose = new QCheckBox(QStringLiteral("Loose Stock"), explore);
    loose->setChecked(true);
    loose->setEnabled(false);
    Register(loose, "LooseStockCbx");
    options->addWidget(loose, 0, 0);
    auto* ai = new QCheckBox(QStringLiteral("AI Traffic"), explore);
    ai->setEnabled(false);
    Register(ai, "AITrafficCbx");
    options->addWidget(ai, 0, 1);
    options->addWidget(label(explore, "Label18", "Starting"), 0, 2);
    StartTimePck = new QTimeEdit(explore);
    StartTimePck->setDisplayFormat(QStringLiteral("HH:mm"));
    StartTimePck->setEnabled(false);
    Register(StartTimePck, "StartTimePck");
    options->addWidget(StartTimePck, 0, 3);
    options->addWidget(label(explore, "SeasonLbl", "Season"), 1, 0);
    auto* season = combo(explore, "SeasonCmbx");
    season->setEnabled(false);
    season->setToolTip(QStringLiteral("Choose the season"));
    options->addWidget(season, 1, 1);
    options->addWidget(label(explore, "WeatherLbl", "Weather"), 1, 2);
    auto* weather = combo(explore, "WeatherCmbx");
    weather->setEnabled(false);
    weather->setToolTip(QStringLiteral("Choose the weather"));
    options->addWidget(weather, 1, 3);
    exploreLayout->addLayout(options);
    exploreLayout->addWidget(richText(explore, "ExploreDetails"), 1);
    auto* exploreButtons = new QHBoxLayout;
    auto* expRd = new QCheckBox(QStringLiteral("Use RailDriver"), explore);
    Register(expRd, "ExpStartRDCbx");
    exploreButtons->addWidget(expRd);
    exploreButtons->addStretch();
    auto* exploreButton = new QPushButton(QStringLiteral("Explore"), explore);
    exploreButton->setEnabled(false);
    Register(exploreButton, "ExploreBtn");
    exploreButtons->addWidget(exploreButton);
    exploreLayout->addLayout(exploreButtons);
    layout->addWidget(ActivityExplorePageCntrl, 1);
    // The Locomotive caption of the saved-explore details.
    label(explore, "Label12", "Locomotive")->hide();
}

// Wraps the three text panes, creates the Easy page and connects the controls to its methods. It
// has to run after BuildEasyPage, whose controls it looks up by name, and after the explore
// services are made, since the page is given them.
void TMainForm::ConnectEasyPage()
{
    const auto pane = [this](const char* name) {
        return std::make_unique<QtTextPane>(qobject_cast<QTextEdit*>(Control(name)));
    };
    m_routeDescriptionPane = pane("RouteDescription");
    m_activityDetailsPane = pane("ActivityDetails");
    m_exploreDetailsPane = pane("ExploreDetails");
    // The page gets this object by reference, so it must exist first.
    m_easyWindow = std::make_unique<EasyWindow>(*this);
    m_easy
        = std::make_unique<EasyPage>(*this, m_tree, *this, *m_easyWindow, *m_explore, m_services);
    EasyPage& easy = *m_easy;
    // Every handler is for the user's own choices: the page's own changes of rows send nothing.
    const auto idle = [] { return !Program().BusyMode; };
    // Takes the page's method as a member pointer, so that one handler form serves the lists. The
    // inner lambda copies the pointer and the idle test, because the references the outer one uses
    // end with this function. currentRowChanged is also sent for changes made by code, which is
    // why SetRows and SetRowIndex block signals.
    const auto onRow = [&, idle](const char* name, void (EasyPage::*handler)()) {
        connect(qobject_cast<QListWidget*>(Control(name)), &QListWidget::currentRowChanged, this,
            [this, handler, idle] {
                if (idle())
                    (m_easy.get()->*handler)();
            });
    };
    // activated is sent when the user picks a row, even the row that is already current, and not
    // when code sets the index.
    const auto onChoice = [&, idle](const char* name, void (EasyPage::*handler)()) {
        connect(qobject_cast<QComboBox*>(Control(name)), &QComboBox::activated, this,
            [this, handler, idle] {
                if (idle())
                    (m_easy.get()->*handler)();
            });
    };
    // clicked is not sent when code calls setChecked, so filling in the check boxes does not run
    // these handlers.
    const auto onClick = [&, idle](const char* name, void (EasyPage::*handler)()) {
        connect(qobject_cast<QAbstractButton*>(Control(name)), &QAbstractButton::clicked, this,
            [this, handler, idle] {
                if (idle())
                    (m_easy.get()->*handler)();
            });
    };
    onRow("RoutesLstbx", &EasyPage::RoutesLstbxClick);
    onRow("ActivitiesLstbx", &EasyPage::ActivitiesLstbxClick);
    onRow("LocomotivesLstbx", &EasyPage::LocomotivesLstbxClick);
    onChoice("AllLocomotivesCmbx", &EasyPage::AllLocomotivesCmbxChange);
    onChoice("ConsistsCmbx", &EasyPage::ConsistsCmbxClick);
    onChoice("FromCmbx", &EasyPage::FromCmbxSelect);
    onChoice("ExploreLoadCmbx", &EasyPage::ExploreLoadCmbxSelect);
    onChoice("ConsistTrafficCmbx", &EasyPage::ConsistTrafficCmbxClick);
    onChoice("SeasonCmbx", &EasyPage::SeasonCmbxChange);
    onChoice("WeatherCmbx", &EasyPage::WeatherCmbxChange);
    onClick("RunActivityBtn", &EasyPage::RunActivityBtnClick);
    onClick("ExploreBtn", &EasyPage::ExploreBtnClick);
    onClick("AddRemoveConsistBtn", &EasyPage::AddRemoveConsistBtnClick);
    onClick("LocomotiveUsedTxt", &EasyPage::LocomotiveUsedTxtClick);
    onClick("ConsistUsedTxt", &EasyPage::ConsistUsedTxtClick);
    onClick("ShowExpConsistBtn", &EasyPage::ShowExpConsistBtnClick);
    onClick("ShowActConsistBtn", &EasyPage::ShowActConsistBtnClick);
    onClick("LooseStockCbx", &EasyPage::LooseStockCbxClick);
    onClick("AITrafficCbx", &EasyPage::AITrafficCbxClick);
    // This one has no busy test. SetStartTime blocks the signal instead, so times set by the page
    // itself do not come back here.
    connect(StartTimePck, &QTimeEdit::timeChanged, this, [this] { m_easy->StartTimePckChange(); });
    connect(ActivityExplorePageCntrl, &QTabWidget::currentChanged, this, [this] {
        // Tab changes made by the start-up settings or during other work are passed over. Unlike
        // the handler of the main page control, this one does not even refresh in that case.
        if (!m_started || ShellProgram().InitialLoadPending || Program().BusyMode)
            return;
        m_easy->ActivityExplorePageCntrlChange();
    });
    Control("ExploreLoadCmbx")->installEventFilter(this);
    (void)easy;
}

bool TMainForm::ShowRoutePicture(const std::string& windowsPath)
{
    // A picture that cannot be loaded leaves the present background as it is, and the false result
    // lets the caller choose another.
    const QImage picture = LoadRoutePicture(windowsPath);
    if (picture.isNull())
        return false;
    m_background->ShowPicture(picture);
    return true;
}

// --- FormControls ------------------------------------------------------------------------------

void TMainForm::SetEnabled(std::string_view name, bool enabled)
{
    QObject* object = Control(name);
    // A command with nothing behind it cannot be switched on: the request to enable it is turned
    // into one to disable it. Switching off needs no such test.
    if (enabled && !CommandBuilt(name, object))
        enabled = false;
    // The order of the tests matters. A QMenu is also a QWidget, so it is tested first; otherwise
    // the menu window would be switched instead of the entry that opens it.
    if (auto* action = qobject_cast<QAction*>(object))
        action->setEnabled(enabled);
    else if (auto* menu = qobject_cast<QMenu*>(object))
        menu->menuAction()->setEnabled(enabled);
    else if (auto* widget = qobject_cast<QWidget*>(object))
        widget->setEnabled(enabled);
}

bool TMainForm::IsEnabled(std::string_view name) const
{
    QObject* object = Control(name);
    if (auto* action = qobject_cast<QAction*>(object))
        return action->isEnabled();
    if (auto* menu = qobject_cast<QMenu*>(object))
        return menu->menuAction()->isEnabled();
    // For a widget the answer also depends on its parents: a button on a disabled page reads as
    // disabled, although nobody switched the button itself off.
    if (auto* widget = qobject_cast<QWidget*>(object))
        return widget->isEnabled();
    return false;
}

void TMainForm::SetVisible(std::string_view name, bool visible)
{
    // Menus are hidden through their entry for the same reason as in SetEnabled. Showing a QMenu
    // itself would open it on the screen.
    QObject* object = Control(name);
    if (auto* action = qobject_cast<QAction*>(object))
        action->setVisible(visible);
    else if (auto* menu = qobject_cast<QMenu*>(object))
        menu->menuAction()->setVisible(visible);
    else if (auto* widget = qobject_cast<QWidget*>(object))
        widget->setVisible(visible);
}

bool TMainForm::IsVisible(std::string_view name) const
{
    QObject* object = Control(name);
    if (auto* action = qobject_cast<QAction*>(object))
        return action->isVisible();
    if (auto* menu = qobject_cast<QMenu*>(object))
        return menu->menuAction()->isVisible();
    // isHidden asks whether the control was hidden on purpose. isVisible would give false for a
    // control on a tab that is not in front, which here must still count as visible.
    if (auto* widget = qobject_cast<QWidget*>(object))
        return !widget->isHidden();
    return false;
}

void TMainForm::SetChecked(std::string_view name, bool checked)
{
    // Setting a mark from code sends neither triggered nor clicked, so the option handlers, which
    // write settings, do not run.
    QObject* object = Control(name);
    if (auto* action = qobject_cast<QAction*>(object))
        action->setChecked(checked);
    else if (auto* button = qobject_cast<QAbstractButton*>(object))
        button->setChecked(checked);
}

bool TMainForm::IsChecked(std::string_view name) const
{
    QObject* object = Control(name);
    if (auto* action = qobject_cast<QAction*>(object))
        return action->isChecked();
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        return button->isChecked();
    return false;
}

void TMainForm::SetCaption(std::string_view name, const std::string& caption)
{
    // A menu matches none of the three branches. Its caption is set through the second name
    // AddMenu gives it, such as File1#action.
    QObject* object = Control(name);
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setText(QString::fromStdString(caption));
    } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        button->setText(WidgetText(caption));
    } else if (auto* label = qobject_cast<QLabel*>(object)) {
        // In a button or menu caption a doubled ampersand stands for one that is shown. These
        // labels show their text as it is, so the pair is reduced here: A && B becomes A & B.
        QString text = WidgetText(caption);
        text.replace(QStringLiteral("&&"), QStringLiteral("&"));
        label->setText(text);
    }
}

std::string TMainForm::Caption(std::string_view name) const
{
    QObject* object = Control(name);
    if (auto* action = qobject_cast<QAction*>(object))
        return action->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        return CaptionText(button->text());
    // A label gives back its text after SetCaption has reduced doubled ampersands, so the result
    // can differ from the caption that was set.
    if (auto* label = qobject_cast<QLabel*>(object))
        return CaptionText(label->text());
    return {};
}

void TMainForm::SetHint(std::string_view name, const std::string& hint)
{
    // The tip of an action is stored as given, while that of a widget has its line ends converted.
    // Hint undoes the conversion on the way back.
    QObject* object = Control(name);
    if (auto* action = qobject_cast<QAction*>(object))
        action->setStatusTip(QString::fromStdString(hint));
    else if (auto* widget = qobject_cast<QWidget*>(object))
        SetControlHint(widget, WidgetText(hint));
}

std::string TMainForm::Hint(std::string_view name) const
{
    QObject* object = Control(name);
    if (auto* action = qobject_cast<QAction*>(object))
        return action->statusTip().toStdString();
    if (auto* widget = qobject_cast<QWidget*>(object))
        return CaptionText(ControlHint(widget));
    return {};
}

void TMainForm::SetPicture(std::string_view name, int index)
{
    // A negative index takes the picture away; other values are positions in the button image
    // list.
    if (auto* button = qobject_cast<QAbstractButton*>(Control(name)))
        button->setIcon(index < 0 ? QIcon() : FixedDefsForm()->ButtonImageList.Icon(index));
}

void TMainForm::DisableMenuItems(std::string_view name)
{
    auto* menu = qobject_cast<QMenu*>(Control(name));
    if (!menu)
        return;
    // Submenus are walked with a list of menus still to do instead of recursion. The items inside
    // the named menu are switched off at every depth, while the entry that opens the menu itself
    // is left alone.
    std::vector<QMenu*> pending { menu };
    while (!pending.empty()) {
        QMenu* current = pending.back();
        pending.pop_back();
        for (QAction* action : current->actions()) {
            action->setEnabled(false);
            if (action->menu())
                pending.push_back(action->menu());
        }
    }
}

int TMainForm::PageIndex(std::string_view name) const
{
    if (auto* tabs = qobject_cast<QTabWidget*>(Control(name)))
        return tabs->currentIndex();
    return -1;
}

void TMainForm::SetPageIndex(std::string_view name, int index)
{
    // An index past the last page leaves the page as it is. A real change sends currentChanged, so
    // the page handlers run here, unlike with the row setters below, which block their signals.
    if (auto* tabs = qobject_cast<QTabWidget*>(Control(name)); tabs && index < tabs->count())
        tabs->setCurrentIndex(index);
}

// The program's own changes of rows send no signal: the handlers answer the user's choices.
void TMainForm::SetRows(std::string_view name, const std::vector<std::string>& rows)
{
    QObject* control = Control(name);
    // Both clearing and filling can change the current row, so the blocker covers the whole
    // exchange. It accepts a null control, in which case neither branch does anything.
    const QSignalBlocker blocker(control);
    if (auto* box = qobject_cast<QComboBox*>(control)) {
        // A combo box that was empty makes its first new row current by itself, while a list is
        // left with no current row. A caller that wants another row sets it afterwards with
        // SetRowIndex.
        box->clear();
        for (const std::string& row : rows)
            box->addItem(QString::fromStdString(row));
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
        list->clear();
        for (const std::string& row : rows)
            list->addItem(QString::fromStdString(row));
    }
}

void TMainForm::SetRowIndex(std::string_view name, int index)
{
    QObject* control = Control(name);
    const QSignalBlocker blocker(control);
    // An index past the end selects nothing instead of being cut to the last row: with three rows,
    // 2 selects the last and 3 gives -1. The index left over from a longer list is therefore
    // harmless.
    if (auto* box = qobject_cast<QComboBox*>(control))
        box->setCurrentIndex(index < box->count() ? index : -1);
    else if (auto* list = qobject_cast<QListWidget*>(control))
        list->setCurrentRow(index < list->count() ? index : -1);
}

int TMainForm::RowIndex(std::string_view name) const
{
    QObject* control = Control(name);
    if (auto* box = qobject_cast<QComboBox*>(control))
        return box->currentIndex();
    if (auto* list = qobject_cast<QListWidget*>(control))
        return list->currentRow();
    return -1;
}

void TMainForm::SetWindowCaption(const std::string& caption)
{
    setWindowTitle(QString::fromStdString(caption));
}

std::string TMainForm::WindowCaption() const { return windowTitle().toStdString(); }

// --- The tree's view ---------------------------------------------------------------------------

void TMainForm::TreeAboutToReset() { m_model->BeginReset(); }

void TMainForm::TreeReset()
{
    m_syncingView = true;
    m_model->EndReset();
    // A reset makes the view forget which rows were open. They are opened again from the tree's
    // own record, under the flag, so that the expanded signals are not written back.
    for (TreeNode* node : m_tree.Nodes())
        if (node->Expanded())
            m_objectView->setExpanded(m_model->IndexOf(node), true);
    m_syncingView = false;
}

// The tree calls these observer methods in pairs around each change of its nodes. Qt needs the
// begin call before the rows change and the matching end call after it; a pair that is broken or
// nested wrongly leaves the view with rows that no longer fit the model.
void TMainForm::NodesAboutToBeInserted(TreeNode* parent, int first, int last)
{
    m_model->BeginInsert(parent, first, last);
}

void TMainForm::NodesInserted(TreeNode*, int, int) { m_model->EndInsert(); }

void TMainForm::NodesAboutToBeRemoved(TreeNode* parent, int first, int last)
{
    m_model->BeginRemove(parent, first, last);
}

void TMainForm::NodesRemoved(TreeNode*, int, int) { m_model->EndRemove(); }

void TMainForm::NodeChanged(TreeNode* node) { m_model->NodeChanged(node); }

// The tree's record is the leading one here. The flag keeps the view's expanded and collapsed
// signals from setting the same state in the tree again.
void TMainForm::NodeExpansionChanged(TreeNode* node)
{
    m_syncingView = true;
    m_objectView->setExpanded(m_model->IndexOf(node), node->Expanded());
    m_syncingView = false;
}

void TMainForm::SelectionChanged(TreeNode* node)
{
    // A selection that began in the view arrives here with the flag set. It needs no mirroring,
    // and the view's handler starts the delay timer itself.
    if (m_syncingView)
        return;
    m_syncingView = true;
    const QModelIndex index = m_model->IndexOf(node);
    m_objectView->setCurrentIndex(index);
    if (index.isValid())
        m_objectView->scrollTo(index);
    m_syncingView = false;
    m_changeDelay.start();
}

// The index of the tab doubles as the list mode, so the order in which BuildClassicPage adds the
// tabs matters: Simulation is 0 and Maintenance is 1.
int TMainForm::ListMode() const { return SimulationMaintPageControl->currentIndex(); }

// --- Commands ----------------------------------------------------------------------------------

void TMainForm::RefreshState()
{
    // The unbuilt commands are dealt with after the refresh, so that the refresh cannot leave one
    // of them enabled.
    quenby::RefreshMainFormState(*this, m_tree, m_services.easyRefresh);
    DisableUnbuiltCommands();
}

// Runs when the delay timer fires after the last change of selection, whether it came from the
// user or from the program. While the tree is being emptied it does nothing, since the nodes are
// on their way out.
void TMainForm::QuenbyObjectsChange()
{
    if (ShellProgram().TreeClearing)
        return;
    RefreshState();
    if (MainPageControl->currentIndex() == MAIN_PAGE_CLASSIC)
        ShowSelectedNodeInformation();
}

void TMainForm::ShowSelectedNodeInformation()
{
    TreeNode* node = m_tree.Selected();
    // The information follows the tree only while the tree view has the focus. A refresh made
    // while the user is in another control thus leaves the Information pane as it is.
    if (!node || focusWidget() != m_objectView)
        return;
    Program().ReportEntryCount = 0;
    ShowItemInformation(*node->Data(), m_host->InformationPane());
}

void TMainForm::LoadObjectTree(const std::string& scenarioFile, int index)
{
    // The prefix picks the free function; inside the class the plain name would mean the member.
    // The same holds for the other calls below that are written this way.
    quenby::LoadObjectTree(
        m_tree, scenarioFile, nullptr, index, ListMode(), m_host->InformationPane());
}

int TMainForm::QuerySaveScenario(const void*)
{
    return quenby::QuerySaveScenario(m_tree, ScenarioChooser());
}

ChooseScenarioFile TMainForm::ScenarioChooser() const
{
    // The service is looked up each time the chooser is called, so a chooser made while the menus
    // are built still finds one that is set later. With no service the answer is an empty name.
    return [this](const std::string& file, const std::string& folder) {
        const auto& choose = m_services.links.ChooseScenarioFile;
        return ServiceWired(choose, "ChooseScenarioFile") ? choose(file, folder) : std::string();
    };
}

bool TMainForm::SimulationTabShown() const
{
    return SimulationMaintPageControl->currentIndex() == CLASSIC_TAB_SIMULATION;
}

void TMainForm::ShowSimulationTab()
{
    SimulationMaintPageControl->setCurrentIndex(CLASSIC_TAB_SIMULATION);
}

void TMainForm::SelectNode(ObjectTreeNode* node)
{
    // The pointer is looked up in the tree before it is used, so a node that the tree does not
    // hold changes nothing.
    if (TreeNode* found = m_tree.Find(node))
        m_tree.Select(found);
}

void TMainForm::SetSelectedNodeState(int state, bool only)
{
    // The state of the partial-route box goes in by pointer and may come back changed, so it is
    // written to the box again afterwards.
    bool partial = IsChecked("PartialRouteCbx");
    quenby::SetSelectedNodeState(m_tree, state, only,
        SimulationMaintPageControl->currentIndex() == CLASSIC_TAB_MAINTENANCE, &partial);
    SetChecked("PartialRouteCbx", partial);
}

bool TMainForm::SelectDefaultRoutes()
{
    return quenby::SelectDefaultRoutes(m_tree, m_host->InformationPane(),
        SimulationMaintPageControl->currentIndex() == CLASSIC_TAB_MAINTENANCE);
}

int TMainForm::MainPage() const { return MainPageControl->currentIndex(); }

int TMainForm::ActivityExploreTab() const { return ActivityExplorePageCntrl->currentIndex(); }

void TMainForm::StoreBtnClick(int state)
{
    if (Program().BusyMode)
        return;
    SetSelectedNodeState(state, false);
    RefreshState();
}

void TMainForm::GoBtnClick()
{
    if (Program().BusyMode)
        return;
    ApplyAndLaunch(false, -1);
}

bool TMainForm::ApplyAndLaunch(bool silent, int reselectIndex)
{
    LaunchWindow window;
    // The launch code reaches the window through these three callbacks, which are needed only
    // during the call. close still passes through FormClose, where the question about saving is
    // left out if CloseSilently has been set.
    window.querySaveScenario = [this] { return QuerySaveScenario(nullptr); };
    window.closeSilently = [this] { close(); };
    window.restore = [this] {
        if (isMinimized())
            showNormal();
    };
    return quenby::ApplyAndLaunch(*this, m_tree, window, silent, reselectIndex, m_services);
}

void TMainForm::OpenScenarioFile(const std::string& file)
{
    WriteRegistryString(
        SETTINGS_KEY, "Last Scenario Save Folder", IncludeTrailingBackslash(ExtractFileDir(file)));
    UpdateHistoryList("MRUs", file, false, 9);
    ShellProgram().ScenarioModified = false;
    // The tree no longer counts as matching the files on the disk: it is about to show what the
    // scenario describes.
    Program().TreeSynchronised = false;
    Program().CurrentScenarioFile = file;
    {
        // The block ends the busy state before the refresh, so that the controls are set for a
        // program that is idle again.
        BusyScope busy;
        quenby::LoadObjectTree(m_tree, file, nullptr, -1, ListMode(), m_host->InformationPane());
    }
    RefreshState();
    ShowSelectedNodeInformation();
}

void TMainForm::ViewRefreshClick()
{
    // The busy test comes first, so no question about saving appears in the middle of other work.
    // Cancel leaves the tree and the current scenario untouched.
    if (Program().BusyMode || quenby::QuerySaveScenario(m_tree, ScenarioChooser()) == IDCANCEL)
        return;
    Program().CurrentScenarioFile.clear();
    ShellProgram().ScenarioModified = false;
    BusyScope busy;
    // The text 0 is given where OpenScenarioFile gives a file name. No scenario is in use here, as
    // its name has been cleared above, and the tree is read afresh.
    quenby::LoadObjectTree(m_tree, "0", nullptr, -1, ListMode(), m_host->InformationPane());
    if (MainPageControl->currentIndex() == MAIN_PAGE_EASY) {
        if (auto* routes = qobject_cast<QListWidget*>(Control("RoutesLstbx")))
            routes->clear();
        if (ServiceWired(m_services.hooks.RefreshEasyPage, "RefreshEasyPage"))
            m_services.hooks.RefreshEasyPage();
    }
    RefreshState();
    ShowSelectedNodeInformation();
}

void TMainForm::ApplyLargeFontConstraints()
{
    // The larger minimum replaces 750 x 535 in one step and does not grow with the resolution: 120
    // and 192 dpi give the same 917 x 661, and 96 dpi changes nothing.
    if (logicalDpiX() > 96)
        MainPageControl->setMinimumSize(917, 661);
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (ShellProgram().StartupAborted)
        return;
    ApplyTreeWidth();
    // The panes follow each resize, but the size is written only for a window that has started, is
    // not closing and has saving switched on. Otherwise the sizes passed through while the window
    // is built or placed would replace the ones the user left.
    if (!m_started || m_closing || Program().WindowSizeSaveSuppressed)
        return;
    WriteRegistryString(SETTINGS_KEY, "Last MainForm Width", IntToStr(width()));
    WriteRegistryString(SETTINGS_KEY, "Last MainForm Height", IntToStr(height()));
    // Tells SwitchLanguage that a resize has already taken place, so that it need not lay the
    // window out itself.
    ShellProgram().FormResizeRan = true;
}

void TMainForm::SaveTreeWidth()
{
    const QList<int> sizes = SplitterPnl->sizes();
    // The first size is that of the tree side. A drop at the old place writes nothing.
    if (sizes.isEmpty() || sizes[0] == m_treeWidth)
        return;
    m_treeWidth = sizes[0];
    WriteRegistryString(SETTINGS_KEY, "Last MainForm Tree Width", IntToStr(m_treeWidth));
}

void TMainForm::ApplyTreeWidth()
{
    // The width the user chose stays in m_treeWidth even when ResizePanes gives the tree a
    // different one, so a passing squeeze of the window does not become the stored choice.
    const ClassicPanes panes = ResizePanes(width(), m_treeWidth, 0);
    // The Information pane gets at least 1, because a splitter hides a pane whose size is 0.
    SplitterPnl->setSizes({ panes.treeWidth, std::max(1, panes.informationWidth) });
}

void TMainForm::ShowEasyBackground()
{
    const ShellState& shell = ShellProgram();
    m_background->Take(LoadEasyBackground(m_programFolder, shell.EasyBackgroundSuppressed));
    // With a picture in place the page's layout is switched off and LayoutEasyPage puts the panels
    // where they belong. Without one the layout is switched on and activated at once, because
    // otherwise the panels would stay at their last hand-set places until the next layout.
    const bool placed = m_background->isVisible();
    m_easyLayout->setEnabled(!placed);
    if (!placed)
        m_easyLayout->activate();
    LayoutEasyPage();
}

void TMainForm::LayoutEasyPage()
{
    if (!m_background->isVisible())
        return; // docked: the page's layout places the two panels
    m_background->setGeometry(m_easyPage->rect());
    // The background has already been fitted to the page. When the setting suppresses the picture,
    // or the background has no tag, the panels are left where they are.
    if (ReadSettingBool("Easy Suppress Image") || !m_background->Tag())
        return;
    auto* routes = qobject_cast<QWidget*>(Control("RoutesPnl"));
    QWidget* inner = ActivityExplorePageCntrl->currentWidget();
    EasyLayoutInput in;
    in.pixelsPerInch = logicalDpiX();
    in.pageWidth = m_easyPage->width();
    in.backgroundHeight = m_easyPage->height();
    // The panels keep the page's designed distances from its top and bottom.
    const QMargins designed = m_easyLayout->contentsMargins();
    in.routesPanelTop = designed.top();
    in.routesPanelBottomGap = designed.bottom();
    // The width of the page inside the tab control is used, which leaves out the control's frame.
    // With no current page the width of the whole control has to do.
    in.activitiesPanelWidth = inner ? inner->width() : ActivityExplorePageCntrl->width();
    in.picture = true;
    const EasyLayout out = ComputeEasyLayout(in);
    const auto place = [](QWidget* widget, const LayoutRect& r) {
        widget->setGeometry(r.left, r.top, r.width, r.height);
    };
    place(routes, out.routesPanel);
    place(ActivityExplorePageCntrl, out.pageControl);
}

// Installed on the application as well as on a few widgets, so events of other windows pass
// through here too and each part has to check what it is looking at. The layout and mouse parts
// act and let the event go on; key presses are then matched against the window's commands.
bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_easyPage && event->type() == QEvent::Resize)
        LayoutEasyPage();
    if (watched == m_pageFrame && event->type() == QEvent::Resize)
        MainPageControl->setGeometry(m_pageFrame->rect()); // never below its minimum
    // Events reach this filter while the constructor is still building the pages, before m_easy
    // exists, so it is tested first.
    if (m_easy && watched == m_easyPage && m_background->isVisible() && !Program().BusyMode
        && (event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonRelease))
        m_easy->EasyBackgroundMouse(event->type() == QEvent::MouseButtonPress);
    if (m_easy && event->type() == QEvent::MouseButtonPress
        && watched->objectName() == QLatin1String("ExploreLoadCmbx"))
        m_easy->ExploreLoadCmbxDropDown();
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Each key once, where it is first delivered: the focused control, or the window itself.
    QWidget* focus = QApplication::focusWidget();
    // Qt offers a key that the focused control ignores to its parents in turn, and the filter sees
    // each attempt. Accepting the first one alone keeps a command from running twice. The window
    // test leaves out the keys typed in dialogs, and with no focused control the window itself
    // must be the receiver.
    if (!widget || widget->window() != this || (focus ? widget != focus : widget != this))
        return QMainWindow::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    const auto trigger = [this](const char* name) {
        // Going through the menu item makes a key obey its enabled state: the key for Find does
        // nothing while the Find item is disabled.
        if (auto* action = qobject_cast<QAction*>(Control(name)); action && action->isEnabled())
            action->trigger();
    };
    // The busy state goes into the choice of the command, so what may be used during other work is
    // decided in WindowCommandFor and not in the branches below.
    switch (WindowCommandFor(StrokeOf(key), FocusKindOf(focus), Program().BusyMode)) {
    case WindowCommand::None:
        break;
    case WindowCommand::Refresh:
        ViewRefreshClick();
        break;
    case WindowCommand::FixedObjects:
        FixedObjects1Click(); // its menu item is hidden
        break;
    case WindowCommand::MemoryUsage:
        ShowMemoryUsage(m_host->StatusBar());
        break;
    case WindowCommand::TraceLog:
        ToggleTraceLog(m_host->InformationPane());
        break;
    case WindowCommand::FindNext:
        trigger("FindNextMnu");
        break;
    case WindowCommand::Find:
        trigger("FindMnu");
        break;
    case WindowCommand::Copy:
        // Copies straight from the focused control, whatever the state of the Copy item, which
        // EditMnuClick brings up to date when the menu or the popup opens.
        CopyControlText(focus);
        break;
    case WindowCommand::SaveText:
        trigger("SaveTxtMnu");
        break;
    case WindowCommand::Print:
        trigger("Print1");
        break;
    }
    // False lets the key go on to the focused control, even when it has just run a command.
    return false;
}

void TMainForm::RestoreWindowPlacement()
{
    // The former value is kept and put back, so a caller that had already switched saving off
    // finds it still off.
    const bool was = Program().WindowSizeSaveSuppressed;
    Program().WindowSizeSaveSuppressed = true;
    // A window can lie at 0 or at a negative place, on a screen to the left for instance, so -1
    // cannot mark a missing position. The smallest int does that instead; for widths and heights,
    // which are not negative, -1 is enough.
    constexpr int MISSING = std::numeric_limits<int>::min();
    StoredPlacement stored;
    stored.treeWidth = ReadSettingInt("Last MainForm Tree Width", -1);
    stored.maximised = ReadSetting("Last MainForm Maximized") == "true";
    stored.width = ReadSettingInt("Last MainForm Width", -1);
    stored.height = ReadSettingInt("Last MainForm Height", -1);
    stored.top = ReadSettingInt("Last MainForm Top", MISSING);
    stored.left = ReadSettingInt("Last MainForm Left", MISSING);
    stored.hasTop = stored.top != MISSING;
    stored.hasLeft = stored.left != MISSING;
    const QRect screen
        = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    const Placement placement
        = PlaceWindow(stored, width(), height(), screen.width(), screen.height());
    // -1 means that there is no width to apply, and the tree keeps the one it has.
    if (placement.treeWidth != -1)
        m_treeWidth = placement.treeWidth;
    ApplyTreeWidth();
    if (placement.maximised) {
        // A window that is already maximised goes back to normal first, so that showMaximized is a
        // change of state again. This branch sets no size or position.
        if (isMaximized())
            showNormal();
        showMaximized();
        Program().WindowSizeSaveSuppressed = was;
        return;
    }
    // Width and position are set while saving is off. The height is held back for the last call,
    // made after saving is restored, so one resize at the end has the complete size to write.
    resize(placement.width, height());
    move(placement.left, placement.top);
    Program().WindowSizeSaveSuppressed = was;
    // This resize lays the pages out and writes the size again.
    resize(width(), placement.height);
}

void TMainForm::RaiseFromOtherStart()
{
    // Called through m_instance when a second start asks for this window. A minimised window is
    // restored first, because raising it would not open it.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

bool TMainForm::CancelMenuWhenBusy()
{
    // Closes whatever menu is open while the program works and returns the busy state, so the
    // caller can use the result to stop.
    if (Program().BusyMode)
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            popup->close();
    return Program().BusyMode;
}

void TMainForm::EditMnuClick()
{
    if (Program().BusyMode)
        return;
    // All four items are switched off first and then switched on as the focused control allows, so
    // nothing is left over from the control before. One that can be copied but not searched gets
    // Copy and Save. Find Next also needs an earlier search that can go on in this control.
    for (const char* name : { "CopyMnu", "SaveTxtMnu", "FindMnu", "FindNextMnu" })
        SetEnabled(name, false);
    QWidget* focus = focusWidget();
    if (IsCopyableControl(focus)) {
        SetEnabled("CopyMnu", true);
        SetEnabled("SaveTxtMnu", true);
    }
    if (IsSearchableControl(focus)) {
        SetEnabled("FindMnu", true);
        SetEnabled("FindNextMnu", CanFindNext(ShellProgram().SearchState, focus));
    }
}

void TMainForm::BusyMenuClick()
{
    // The menu that sent the signal is only about to show, so it may not yet be the active popup
    // that CancelMenuWhenBusy closes. It is closed later for that reason. sender works only when
    // this runs as a slot, not when it is called directly.
    if (CancelMenuWhenBusy())
        CloseMenuLater(qobject_cast<QMenu*>(sender()));
}

// --- Folder and outside-tool settings ----------------------------------------------------------

bool TMainForm::RunModal(QDialog& dialog)
{
    // Nobody could answer a dialog in the scripted mode: it counts as cancelled.
    if (ScriptedModeRequested())
        return false;
    return dialog.exec() == QDialog::Accepted;
}

void TMainForm::LaunchSettingsClick(const LaunchSettingsRow& row)
{
    TGenericProgParamsBoxDlg dialog(Msg(row.programNameLabel), Msg(row.descriptionLabel),
        row.showParams, LaunchSettingsKey(row), std::string(row.pathValue),
        std::string(row.paramsValue), this);
    // The dialog writes its values on OK, so the follow-up is done only then; after a cancel
    // nothing has changed.
    if (RunModal(dialog))
        AfterLaunchSettings(row, *this, [this] { RefreshState(); });
}

void TMainForm::FixedObjects1Click()
{
    TSetFixedDlg dialog(this);
    RunModal(dialog);
}

void TMainForm::StorageFolder1Click()
{
    // The dialog takes the question by reference, so the pointer must be tested before it is
    // followed.
    if (!ServiceWired(m_services.engine.duplicateQuestion, "duplicateQuestion"))
        return;
    TPathSelectDlg dialog(*m_services.engine.duplicateQuestion, this);
    RunModal(dialog);
}

void TMainForm::TSectionMnuClick()
{
    if (m_tree.Empty())
        return;
    // No particular route is meant, so an otherwise fresh RouteInfo with just its type set goes to
    // the dialog that also serves single routes.
    RouteInfo systemDefault;
    systemDefault.PType = 1;
    TTSECTIONParamsBoxDlg dialog(systemDefault, *this, this);
    RunModal(dialog);
}

void TMainForm::SetTSECTIONMnuClick()
{
    // Which route is meant depends on the main page shown as well as on the tree. With none to
    // work on, no dialog opens.
    std::optional<RouteInfo> route = RouteForTSectionSettings(m_tree, MainPage());
    if (!route)
        return;
    TTSECTIONParamsBoxDlg dialog(*route, *this, this);
    RunModal(dialog);
}

void TMainForm::UninstallQuenby1Click()
{
    if (CancelMenuWhenBusy())
        return;
    if (!UninstallQuenby(this, m_services.engine, m_services.links))
        return;
    // The settings are gone: the window closes without its close handling, which would write
    // them back, and the program ends with it.
    m_closing = true;
    Timer1.stop();
    close();
}

bool TMainForm::StartRouteControl()
{
    // The second argument lets the launch code open the settings dialog itself when it needs to.
    // Following the pointer without a test relies on the table holding a row for RCLaunchSettings.
    return quenby::StartRouteControl(m_services.links,
        [this] { LaunchSettingsClick(*FindLaunchSettingsRow("RCLaunchSettings")); });
}

// --- Languages ---------------------------------------------------------------------------------

std::string TMainForm::ProgramFile() const
{
    const std::string host = OwnProgramPath();
    if (m_programFolder.empty())
        return host;
    // The folder is in Windows form while the program path uses forward slashes, so only the part
    // after the last slash is taken: /opt/q/quenby under C:\Quenby gives C:\Quenby\quenby. If
    // there is no slash the search returns npos, and adding 1 wraps to 0, so the whole name is
    // kept.
    return m_programFolder + "\\" + host.substr(host.find_last_of('/') + 1);
}

bool TMainForm::ChooseStartupLanguage()
{
    const std::string file = ProgramFile();
    if (!quenby::ChooseStartupLanguage(file))
        return false;
    // The languages are listed before the menu is built from the list, and the forms are set up
    // anew last. When no language was chosen all three steps are left out.
    ListInstalledLanguages(file);
    BuildLanguageMenu();
    ReinitializeForms();
    return true;
}

void TMainForm::BuildLanguageMenu()
{
    auto* menu = qobject_cast<QMenu*>(Control("LanguageMnu"));
    if (!menu)
        return;
    // Clearing deletes the old items, which belong to the menu. The loop then registers new ones
    // under the same names, beginning at 0.
    menu->clear();
    int number = 0;
    for (const auto& language : ShellProgram().LanguageList) {
        // A language that is not available uses up no number: if the second of three is missing,
        // the items are LangMnu0 and LangMnu1. The position thus says nothing about the language,
        // which is why its id is stored in the item's data.
        if (!language->Available)
            continue;
        QAction* item = menu->addAction(QString::fromStdString(LanguageMenuCaption(*language)));
        Register(item, ("LangMnu" + IntToStr(number++)).c_str());
        item->setData(language->Lcid);
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { LanguageItemMnuClick(item); });
    }
}

void TMainForm::LanguageItemMnuClick(QAction* item)
{
    // The click has already flipped the mark: it was checked when it is not now.
    const bool wasChecked = !item->isChecked();
    // The result is the id of the language that was loaded, or 0 for none. The program file is
    // passed in the form ProgramFile gives it, under the folder set for the program.
    const int loaded = ToggleLanguage(ProgramFile(), item->data().toInt(), wasChecked);
    // The mark is taken off first and comes back only if the click was meant to set it and a
    // language was loaded. Taking the mark off can load a language too, but then this item stays
    // unmarked.
    item->setChecked(false);
    if (loaded) {
        SwitchLanguage(loaded);
        if (!wasChecked)
            item->setChecked(true);
    }
    ApplySavedFonts(this);
    ApplyLargeFontConstraints();
}

void TMainForm::SwitchLanguage(int lcid)
{
    ShellState& shell = ShellProgram();
    shell.CurrentLanguageId = lcid;
    // The three tabs are noted before the forms and the display settings are gone through again,
    // since those can choose other pages, and are put back afterwards.
    const int mainPage = MainPageControl->currentIndex();
    const int classicTab = SimulationMaintPageControl->currentIndex();
    const int easyTab = ActivityExplorePageCntrl->currentIndex();
    SetRuntimeLocale(lcid);
    // The position is saved now so that RestoreWindowPlacement further down brings the window back
    // to where it is.
    SaveMainFormPosition();
    shell.FormResizeRan = false;
    ReinitializeForms();
    ApplyDisplaySettings();
    RestoreWindowPlacement();
    MainPageControl->setCurrentIndex(mainPage);
    SimulationMaintPageControl->setCurrentIndex(classicTab);
    ActivityExplorePageCntrl->setCurrentIndex(easyTab);
    // If the window came back at the size it had, no resize event has run and nothing has been
    // laid out. The flag cleared above shows this, and the layout is then done by hand.
    if (!shell.FormResizeRan) {
        ApplyTreeWidth();
        LayoutEasyPage();
    }
    Timer1.setInterval(TIMER_INTERVAL_MS);
    // The captions the window sets itself follow the new catalogue.
    setWindowTitle(QString::fromStdString(Program().ProductNameText));
    RefreshState();
}

// --- Start-up, timer, close --------------------------------------------------------------------

bool TMainForm::FormShow()
{
    // Runs the start-up in order: the test for another running copy, fresh program state, language
    // and fonts, folders, saved placement and at last the timer. False means that the start was
    // given up; m_started is then still unset, so closing writes no settings.
    Program().ReportThreshold = 0;
    ShellProgram().StartupAborted = false;
    // The resource-locale pin always holds on this system: the program never restarts itself.
    // Taking the instance socket is the test itself: of two starts at the same moment only one
    // can, and the other is the second start whatever it saw a moment before. A socket that
    // cannot be had for another reason does not stop the program.
    if (!m_instance.Listen() && SingleInstance::OtherInstanceRunning()) {
        // The setting says how a second start is treated: 1 ends it without a word, 2 lets it go
        // on beside the first, and any other value, or a missing one read as 0, raises the other
        // window and ends this start.
        const int semaphore = StrToIntDef(ReadSetting("Waiting Semaphore"), 0);
        if (semaphore == 1) {
            ShellProgram().StartupAborted = true;
            return false;
        }
        if (semaphore != 2) {
            SingleInstance::RaiseOtherInstance();
            ShellProgram().StartupAborted = true;
            return false;
        }
    }
    DisableUnbuiltCommands();
    SetEnabled("Spacer", true);
    // UniqueConnection keeps a repeated call from connecting the same slot twice. File and Edit
    // are not in the list because BuildMenus has connected them already.
    for (const char* name : { "ViewMnu", "RoutesMnu", "ActivitiesMnu", "PathsMnu",
             "ExploreModeConsistsMnu", "StockMnu", "ToolsMnu", "HelpMnu", "Spacer" })
        if (auto* menu = qobject_cast<QMenu*>(Control(name)))
            connect(
                menu, &QMenu::aboutToShow, this, &TMainForm::BusyMenuClick, Qt::UniqueConnection);
    LoadVersionInfo();
    // The value is set back to 0, so that a special treatment asked for by 1 or 2 does not carry
    // over to later starts.
    WriteRegistryString(SETTINGS_KEY, "Waiting Semaphore", "0");
    Program().LastCloseFileDate = LastCloseFileDate(ReadSetting("Last Close"));

    ProgramState& program = Program();
    ShellState& shell = ShellProgram();
    program.ResetStartValues();
    program.BusyMode = false;
    shell.CloseSilently = false;
    program.BatchMode = false;
    // Stays set until the first tick has done its loading. Until then the page handlers at most
    // refresh the controls, so pages chosen by the settings do not start loading on their own.
    shell.InitialLoadPending = true;
    shell.FirstTickPending = false;
    shell.MainFormRefreshPending = true;
    program.ErrorsChanged = false;
    program.ExtendedActivityCache = ReadSettingBool("Extended Activity Cache");
    shell.EasyLastRouteText.clear();
    shell.EasyLastRouteIndex = -1;
    shell.EasyLastTabIndex = -1;
    program.ExploreBaseActivity.reset();
    shell.EasyBackgroundSuppressed = ReadSettingBool("Easy Suppress Image");
    shell.MwgfxAvailable = true; // our own converter stands in for the outside image library
    shell.TreeClearing = false;
    shell.ViewerShiftHeld = shell.CloseViewersRequested = shell.MinimiseViewersRequested
        = shell.ViewerSuppressed = false;
    shell.LastTreeSelection = ReadTreeSelectionSettings();

    const ShellHookSet& hooks = m_services.hooks;
    // When the hook is missing or returns false, the Language menu is switched off and the larger
    // minimum size is not applied here.
    if (ServiceWired(hooks.ChooseStartupLanguage, "ChooseStartupLanguage")
        && hooks.ChooseStartupLanguage())
        ApplyLargeFontConstraints();
    else
        SetEnabled("LanguageMnu", false);
    ApplySavedFonts(this);
    GrowMainFormByStatusBar();
    // What the start-up checks and the splash's work report shows when they are done.
    const ReportPhase startReport;
    ClearReport(m_host->InformationPane());
    // Resizes are still not written from here on, because resizeEvent also waits for m_started,
    // which is set at the very end.
    Program().WindowSizeSaveSuppressed = false;
    // Reaches the widgets that exist now; one created later keeps Qt's own tool tip time.
    for (QWidget* child : findChildren<QWidget*>())
        child->setToolTipDuration(7000);
    Program().StartupFolder = CurrentFolder();
    if (ServiceWired(hooks.ShowEasyBackground, "ShowEasyBackground"))
        hooks.ShowEasyBackground();

    if (!ProcessStartupSettings(m_services.links))
        return false;
    // The folders are known now, and nothing of this run is being saved in them yet.
    RemoveStaleTemporaryFiles(ProgramCollection(), m_host->InformationPane());
    // The setting says that nothing is stored. If files are found in the storage folder after all,
    // it is withdrawn and the tree marked as out of step with the disk.
    if (ReadSettingBool("Everything Unstored") && CountStoredFiles(Program().StoreFolder) > 0) {
        WriteRegistryString(SETTINGS_KEY, "Everything Unstored", "false");
        Program().TreeSynchronised = false;
    }
    ApplyDisplaySettings();
    setWindowTitle(QString::fromStdString(Program().ProductNameText));
    if (ServiceWired(hooks.RunStartupWork, "RunStartupWork"))
        hooks.RunStartupWork();
    // A batch run closes on the first tick, so placing its window would serve no purpose.
    if (!Program().BatchMode)
        RestoreWindowPlacement();
    // Loading is left to the first tick, a second from now, so this method returns and the window
    // can be drawn first. Setting the flag after the start of the timer is in order, because a
    // tick is delivered by the event loop and cannot come in between.
    Timer1.start(TIMER_INTERVAL_MS);
    ShellProgram().FirstTickPending = true;
    // ShowSelectedNodeInformation requires the tree view to have the focus; giving it now lets the
    // first load show its selected node.
    if (MainPageControl->currentIndex() == MAIN_PAGE_CLASSIC)
        m_objectView->setFocus();
    // Set last, because closeEvent and resizeEvent take it as the sign that there is a complete
    // window whose state may be written.
    m_started = true;
    return true;
}

void TMainForm::Timer1Timer()
{
    m_host->StatusBar()->Repaint();
    if (ShellProgram().FirstTickPending) {
        ShellProgram().FirstTickPending = false;
        // CloseSilently makes FormClose leave out the question about saving, which nobody would be
        // there to answer in a batch run.
        if (Program().BatchMode) {
            ShellProgram().CloseSilently = true;
            close();
            return;
        }
        RefreshState();
        if (ShellProgram().InitialLoadPending) {
            {
                BusyScope busy;
                // The page in front decides what is loaded. On the Classic page the Start Blank
                // setting leaves the tree empty, and then there is nothing to refresh or show
                // either.
                if (MainPageControl->currentIndex() == MAIN_PAGE_EASY) {
                    if (ServiceWired(m_services.hooks.RefreshEasyPage, "RefreshEasyPage"))
                        m_services.hooks.RefreshEasyPage();
                } else if (!ReadSettingBool("Start Blank")) {
                    const std::string scenario = ReadSetting("Default Scenario");
                    // Without a default scenario the tree is loaded as in ViewRefreshClick and the
                    // selection of the last session is put back. A default scenario becomes the
                    // current file instead, and the old selection is not applied to it.
                    if (scenario.empty()) {
                        quenby::LoadObjectTree(
                            m_tree, "0", nullptr, -1, ListMode(), m_host->InformationPane());
                        RestoreTreeSelection(false, m_tree, ShellProgram().LastTreeSelection);
                    } else {
                        Program().CurrentScenarioFile = scenario;
                        quenby::LoadObjectTree(
                            m_tree, scenario, nullptr, -1, ListMode(), m_host->InformationPane());
                    }
                    RefreshState();
                    ShowSelectedNodeInformation();
                }
            }
            if (ServiceWired(m_services.hooks.CheckForNewActivitySaves, "CheckForNewActivitySaves"))
                m_services.hooks.CheckForNewActivitySaves();
            ShellProgram().InitialLoadPending = false;
        }
        // The first tick ends here; the regular work below begins with the next one.
        return;
    }
    ShowPendingItemInformation();
    if (ServiceWired(m_services.hooks.ServiceViewerWindows, "ServiceViewerWindows"))
        m_services.hooks.ServiceViewerWindows(false);
}

void TMainForm::SVIEWMnuClick()
{
    const TreeNode* node = m_tree.Selected();
    if (!node || !node->Data())
        return;
    // A copy: the viewer reads the item after the tree may have been rebuilt.
    const ItemSet item = *node->Data();
    if (ServiceWired(m_services.links.ShowItemInViewer, "ShowItemInViewer"))
        m_services.links.ShowItemInViewer(item);
}

void TMainForm::PruneActivityCache()
{
    auto cache = OpenCacheFile(ProgramCollection(), ACTIVITY_CACHE_FILE);
    for (const std::string& section : cache->Ini.SectionNames()) {
        // This section holds no activity, so no file of its name exists. Without the test it would
        // be erased along with the outdated entries.
        if (SameText(section, VERSION_SECTION))
            continue;
        // The section name is used as a path under both folders. An entry stays while its file is
        // in either one, so storing or unstoring an activity does not cost its cache entry.
        if (FileExists(Program().StoreFolder + "\\" + section)
            || FileExists(Program().MstsFolder + "\\" + section))
            continue;
        cache->Ini.EraseSection(section);
        cache->Modified = true;
    }
    CloseCacheFile(std::move(cache));
}

// Asks about unsaved changes, then saves the state of the session and empties the shared lists.
// False keeps the window open, either because work is going on or because the user cancelled; both
// tests come before anything is torn down.
bool TMainForm::FormClose()
{
    if (Program().BusyMode)
        return false;
    if (!ShellProgram().CloseSilently) {
        const int answer = quenby::QuerySaveScenario(m_tree, ScenarioChooser());
        if (answer == IDCANCEL)
            return false;
        // The user does not want the changes, so the scenario's name is dropped and the entry for
        // the last scenario is written empty further down.
        if (answer == IDNO)
            Program().CurrentScenarioFile.clear();
    }
    if (ServiceWired(m_services.hooks.ServiceViewerWindows, "ServiceViewerWindows"))
        m_services.hooks.ServiceViewerWindows(true);
    // The selection is read from the tree, so it must be saved before the tree is cleared. The
    // flag around the clearing makes QuenbyObjectsChange do nothing for a tree that is half gone.
    SaveTreeSelection(m_tree, ShellProgram().LastTreeSelection, true);
    ShellProgram().TreeClearing = true;
    m_tree.Clear();
    ShellProgram().TreeClearing = false;
    // With no storage folder set, the search for stored activities would look in the wrong place
    // and their cache entries would be erased as missing.
    if (!Program().StoreFolder.empty())
        PruneActivityCache();
    ClearRecordList(RECORD_ITEM_SET, Program().ConsistCacheList);
    ClearRecordList(RECORD_ITEM_SET, Program().StockCacheList);
    ClearRecordList(RECORD_ITEM_SET, Program().PathCacheList);
    Program().ErrorItemList.Clear();
    Program().StatusStack.Clear();
    // The same call switches the log on and off, so it is made only when the log is running;
    // otherwise closing would start it.
    if (TraceLogIsActive())
        ToggleTraceLog(nullptr);
    WriteRegistryString(SETTINGS_KEY, "Last Close Scenario", Program().CurrentScenarioFile);
    // FormShow reads this time at the next start, where it becomes LastCloseFileDate.
    WriteRegistryString(SETTINGS_KEY, "Last Close", LastCloseText(NowSeconds()));
    WriteRegistryString(SETTINGS_KEY, "Last Main Page", IntToStr(MainPageControl->currentIndex()));
    WriteRegistryString(
        SETTINGS_KEY, "Last Easy Page", IntToStr(ActivityExplorePageCntrl->currentIndex()));
    SaveMainFormPosition();
    WriteRegistryString(SETTINGS_KEY, "Last Version", Program().ProductVersionText);
    // From here on a late resize must not replace the size and position just saved. Closing the
    // socket then frees the place, so that a new start is not taken for a second one.
    Program().WindowSizeSaveSuppressed = true;
    m_instance.Close();
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // A start that ended early closes without the close handler: nothing of it is written.
    if (!m_started || m_closing) {
        event->accept();
        return;
    }
    // A refused close must be ignored explicitly, or Qt would go on to close the window.
    if (!FormClose()) {
        event->ignore();
        return;
    }
    // Set before the event is accepted, so that a further close event passes straight through and
    // FormClose does not run twice.
    m_closing = true;
    Timer1.stop();
    event->accept();
}

} // namespace quenby
