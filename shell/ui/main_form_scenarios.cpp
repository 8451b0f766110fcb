// The main window's scenario commands: New, Open, Exit, the recent files of the File menu and the
// default scenario.
#include "core/messages.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/string_list.h"
#include "core/ui/control_helpers.h"
#include "core/user_interface.h"
#include "platform/file_system.h"
#include "shell/main_form_state.h"
#include "shell/scenario_query.h"
#include "shell/shell_state.h"
#include "shell/ui/main_form.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

namespace quenby {

namespace {
    constexpr int RECENT_FILES = 9;
    constexpr int RECENT_FILE_WIDTH = 200; // pixels of the shortened path in the menu

    std::string RecentFileName(int index) { return "MRU" + std::to_string(index); }
} // namespace

void TMainForm::WireScenarioCommands()
{
    const auto onTrigger = [this](const char* name, void (TMainForm::*handler)()) {
        if (auto* action = qobject_cast<QAction*>(Control(name)))
            connect(action, &QAction::triggered, this, handler);
    };
    onTrigger("New1", &TMainForm::New1Click);
    onTrigger("Open1", &TMainForm::Open1Click);
    onTrigger("Exit1", &TMainForm::ExitBtnClick);
    onTrigger("DefaultScenarioMnu", &TMainForm::DefaultScenarioMnuClick);
    if (auto* button = qobject_cast<QPushButton*>(Control("ExitBtn")))
        connect(button, &QPushButton::clicked, this, &TMainForm::ExitBtnClick);

    auto* file = qobject_cast<QMenu*>(Control("File1"));
    auto* exit = qobject_cast<QAction*>(Control("Exit1"));
    if (!file || !exit)
        return;
    // NLBeforeMRU, MRU0 to MRU8 and NLAfterMRU stand just above Exit, hidden until the menu opens.
    const auto separator = [this, file, exit](const char* name) {
        QAction* line = file->insertSeparator(exit);
        line->setVisible(false);
        Register(line, name);
    };
    separator("NLBeforeMRU");
    for (int i = 0; i < RECENT_FILES; ++i) {
        auto* item = new QAction(file);
        item->setVisible(false);
        item->setData(i);
        file->insertAction(exit, item);
        Register(item, RecentFileName(i).c_str());
        connect(item, &QAction::triggered, this, [this, item] { MRU0Click(item->data().toInt()); });
        connect(item, &QAction::hovered, this, [this, item] {
            m_host->SetCurrentHint(item->statusTip());
            ShowHintInStatusBar();
        });
    }
    separator("NLAfterMRU");
    connect(file, &QMenu::aboutToShow, this, &TMainForm::File1Click);
}

std::string TMainForm::ChooseScenarioToOpen(const char* titleKey) const
{
    const auto& choose = m_services.links.ChooseOpenScenarioFile;
    if (!ServiceWired(choose, "ChooseOpenScenarioFile"))
        return {};
    return choose(Msg(titleKey), ReadSetting("Last Scenario Save Folder"));
}

void TMainForm::New1Click()
{
    if (Program().BusyMode || QuerySaveScenario(nullptr) == IDCANCEL)
        return;
    // A walk that lets events run keeps the nodes it holds.
    if (m_tree.NodesHeld()) {
        ShowInternalError("MainForm", __LINE__, "New1Click");
        return;
    }
    ShellProgram().TreeClearing = true;
    m_tree.Clear();
    ShellProgram().TreeClearing = false;
    Program().TreeSynchronised = false;
    ShellProgram().ScenarioModified = false;
    Program().CurrentScenarioFile.clear();
    ClearReport(m_host->InformationPane());
    RefreshState();
}

void TMainForm::Open1Click()
{
    if (Program().BusyMode || QuerySaveScenario(nullptr) == IDCANCEL)
        return;
    const std::string file = ChooseScenarioToOpen("OPEN_SCENARIO_TITLE_OPEN");
    if (!file.empty())
        OpenScenarioFile(file);
}

void TMainForm::ExitBtnClick()
{
    if (Program().BusyMode)
        return;
    const int answer = QuerySaveScenario(nullptr);
    if (answer == IDCANCEL)
        return;
    if (answer == IDNO)
        Program().CurrentScenarioFile.clear();
    ShellProgram().CloseSilently = true;
    // A close refused after all must not leave the next one without its question.
    if (!close())
        ShellProgram().CloseSilently = false;
}

void TMainForm::File1Click()
{
    if (CancelMenuWhenBusy())
        return;
    SetVisible("NLBeforeMRU", false);
    for (int i = 0; i < RECENT_FILES; ++i)
        SetVisible(RecentFileName(i), false);
    SetVisible("NLAfterMRU", false);
    const std::unique_ptr<StringList> recent = ReadHistoryList("MRUs");
    if (MainPageControl->currentIndex() == MAIN_PAGE_CLASSIC && recent && recent->Count() > 0) {
        SetVisible("NLBeforeMRU", true);
        const QFontMetrics metrics(font());
        for (int i = 0; i < std::min(recent->Count(), RECENT_FILES); ++i) {
            auto* item = qobject_cast<QAction*>(Control(RecentFileName(i)));
            if (!item)
                continue;
            const QString path = QString::fromStdString((*recent)[i]);
            QString shown = metrics.elidedText(path, Qt::ElideMiddle, RECENT_FILE_WIDTH);
            // A "&" of the path is shown, not taken for the item's accelerator.
            shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
            item->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
            item->setStatusTip(QStringLiteral("|") + path);
            item->setData(i);
            item->setVisible(true);
        }
        SetVisible("NLAfterMRU", true);
    }
    SetEnabled("Print1", IsPrintableControl(focusWidget()));
}

void TMainForm::MRU0Click(int index)
{
    if (Program().BusyMode)
        return;
    const std::unique_ptr<StringList> recent = ReadHistoryList("MRUs");
    if (!recent || index < 0 || index >= recent->Count())
        return;
    const std::string file = (*recent)[index];
    if (FileExists(file)) {
        if (QuerySaveScenario(nullptr) != IDCANCEL)
            OpenScenarioFile(file);
        return;
    }
    UpdateHistoryList("MRUs", file, true, RECENT_FILES);
    ShowMessage(MissingScenarioFileText(file), MessageIcon::Warning);
}

void TMainForm::DefaultScenarioMnuClick()
{
    if (Program().BusyMode)
        return;
    const bool named = ToggleDefaultScenario(
        [this] { return ChooseScenarioToOpen("OPEN_SCENARIO_TITLE_CHOOSE"); });
    // The click has already turned the tick over; the setting decides it.
    SetChecked("DefaultScenarioMnu", named);
}

} // namespace quenby
