#include "core/date_text.h"
#include "core/ui/main_window_host.h"
#include "core/ui/qt_panes.h"
#include "core/ui/qt_user_interface.h"

#include "core/shared_state.h"
#include "core/status.h"
#include "platform/clock.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace quenby {
namespace {

    using ::testing::ElementsAre;

    std::vector<std::string> BlockTexts(const QTextEdit& edit)
    {
        std::vector<std::string> texts;
        for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
            texts.push_back(block.text().toStdString());
        return texts;
    }

    QTextCharFormat FormatOfText(const QTextBlock& block)
    {
        return block.begin().fragment().charFormat();
    }

    // --- The text pane ----------------------------------------------------------------------

    class QtTextPaneTest : public testing::EnvironmentTest { };

    TEST_F(QtTextPaneTest, AReportOnAnEmptyPaneHasItsHeadingCentredBoldAndUnderlined)
    {
        QTextEdit edit;
        QtTextPane pane(&edit);
        EXPECT_EQ(pane.LineCount(), 0);

        AddReportEntry(REPORT_LEVEL_ERROR, nullptr, "x", &pane);

        EXPECT_THAT(BlockTexts(edit),
            ElementsAre("", "Report/Error/Warning List", "", "Error: - Item No. 1", "x", ""));
        EXPECT_EQ(pane.LineCount(), 6);
        EXPECT_EQ(pane.Text(), "\nReport/Error/Warning List\n\nError: - Item No. 1\nx\n");

        const QTextBlock heading = edit.document()->findBlockByNumber(1);
        EXPECT_EQ(heading.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_EQ(FormatOfText(heading).fontWeight(), QFont::Bold);
        EXPECT_TRUE(FormatOfText(heading).fontUnderline());

        const QTextBlock entry = edit.document()->findBlockByNumber(3);
        EXPECT_EQ(entry.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        EXPECT_NE(FormatOfText(entry).fontWeight(), QFont::Bold);
        EXPECT_FALSE(FormatOfText(entry).fontUnderline());

        // Tab stops at 20, 40 and 130 points for what follows the heading.
        const auto tabs = entry.blockFormat().tabPositions();
        ASSERT_EQ(tabs.size(), 3);
        const qreal perPoint = edit.logicalDpiX() / 72.0;
        EXPECT_DOUBLE_EQ(tabs[0].position, 20 * perPoint);
        EXPECT_DOUBLE_EQ(tabs[1].position, 40 * perPoint);
        EXPECT_DOUBLE_EQ(tabs[2].position, 130 * perPoint);
    }

    TEST_F(QtTextPaneTest, LinesAppendAsParagraphsAndAClearedPaneStartsAgain)
    {
        QTextEdit edit;
        QtTextPane pane(&edit);
        AppendMemoText(&pane, "a\nb\n", false);
        EXPECT_THAT(BlockTexts(edit), ElementsAre("a", "b", ""));
        EXPECT_EQ(pane.LineCount(), 3);
        AppendMemoText(&pane, "one\\ntwo\\tend", true);
        EXPECT_EQ(pane.Text(), "a\nb\n\none\ntwo\tend");
        EXPECT_EQ(pane.TextLength(), static_cast<int>(pane.Text().size()));

        pane.Clear();
        EXPECT_EQ(pane.LineCount(), 0);
        pane.AppendLine("only");
        EXPECT_EQ(pane.LineCount(), 1);
        EXPECT_THAT(BlockTexts(edit), ElementsAre("only"));

        pane.SetText("p\nq");
        EXPECT_THAT(BlockTexts(edit), ElementsAre("p", "q"));
        pane.SetText("");
        EXPECT_EQ(pane.LineCount(), 0);
    }

    TEST_F(QtTextPaneTest, AFullPaneRefusesLinesAndTakesTheShorterOnesAfter)
    {
        QTextEdit edit;
        QtTextPane pane(&edit);
        pane.SetMaxLength(12);
        AppendMemoText(&pane, "short\nfar too long a line\nok", false);
        EXPECT_THAT(BlockTexts(edit), ElementsAre("short", "ok"));
        EXPECT_FALSE(pane.AppendLine("more than fits"));
        EXPECT_EQ(pane.Text(), "short\nok");
    }

    // A report of thousands of lines, written while busy, is laid out once: the lines wait as
    // text, counted already, and reach the edit in one edit when the work ends, formats and the
    // length limit as if each had gone in at once.
    TEST_F(QtTextPaneTest, LinesWrittenWhileBusyReachTheEditTogetherWhenTheWorkEnds)
    {
        QMainWindow window;
        QTextEdit edit;
        window.setCentralWidget(&edit);
        QtMainWindowHost host(&window);
        host.SetInformationPane(&edit);
        QtTextPane& pane = *host.Pane();
        pane.SetMaxLength(200);
        Program().MainWindow = &host;
        int edits = 0;
        QObject::connect(
            edit.document(), &QTextDocument::contentsChange, [&edits](int, int, int) { ++edits; });
        {
            BusyScope busy;
            AddReportEntry(REPORT_LEVEL_ERROR, nullptr, "first", &pane);
            AddReportEntry(REPORT_LEVEL_ERROR, nullptr, "second", &pane);
            EXPECT_FALSE(pane.AppendLine(std::string(200, 'x')));
            EXPECT_EQ(edits, 0);
            EXPECT_TRUE(edit.document()->isEmpty());
            EXPECT_EQ(pane.LineCount(), 9);
            EXPECT_EQ(pane.TextLength(),
                static_cast<int>(std::string("\nReport/Error/Warning List\n\nError: - Item No. "
                                             "1\nfirst\n\nError: - Item No. 2\nsecond\n")
                                     .size()));
        }
        EXPECT_EQ(edits, 1);
        EXPECT_THAT(BlockTexts(edit),
            ElementsAre("", "Report/Error/Warning List", "", "Error: - Item No. 1", "first", "",
                "Error: - Item No. 2", "second", ""));
        const QTextBlock heading = edit.document()->findBlockByNumber(1);
        EXPECT_EQ(heading.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_TRUE(FormatOfText(heading).fontUnderline());
        EXPECT_FALSE(FormatOfText(edit.document()->findBlockByNumber(4)).fontUnderline());

        // Long work that lets events run shows its report a few times a second meanwhile.
        {
            BusyScope busy;
            pane.AppendLine("later");
            EXPECT_EQ(BlockTexts(edit).size(), 9u);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (BlockTexts(edit).size() == 9u && std::chrono::steady_clock::now() < until)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            EXPECT_EQ(BlockTexts(edit).back(), "later");
        }
        Program().MainWindow = nullptr;
    }

    // A run's report: errors with and without an item, a warning of two lines, a second
    // heading with a bold line under it, text beyond ASCII.
    void WriteRun(TextPane* pane, const std::function<void()>& midway)
    {
        ItemSet item;
        item.Folder = "TRAINS\\TRAINSET\\DASH9";
        item.FileName = "dash9.eng";
        item.Description = "Zug f\u00fcr \U0001F682";
        AddReportEntry(REPORT_LEVEL_ERROR, &item, "File not found", pane);
        AddReportEntry(REPORT_LEVEL_WARNING, nullptr, "Odd entry\r\nsecond line", pane);
        midway();
        WriteMemoHeading("Error Analysis", pane);
        pane->SetBold(true);
        pane->AppendLine("\tused by \u2713");
        pane->SetBold(false);
        AppendMemoText(pane, "one\\ntwo\\tend", true);
        AddReportEntry(REPORT_LEVEL_REPORT, nullptr, "last", pane);
    }

    // Each paragraph's text, its format and the formats of its pieces, or where two documents
    // first differ.
    std::string FirstDifference(const QTextDocument& a, const QTextDocument& b)
    {
        QTextBlock x = a.begin();
        QTextBlock y = b.begin();
        for (int n = 0; x.isValid() || y.isValid(); ++n, x = x.next(), y = y.next()) {
            const std::string at = "paragraph " + std::to_string(n) + ": ";
            if (!x.isValid() || !y.isValid())
                return at + "only in one";
            if (x.text() != y.text())
                return at + x.text().toStdString() + " / " + y.text().toStdString();
            if (x.blockFormat() != y.blockFormat())
                return at + "paragraph format";
            if (x.charFormat() != y.charFormat())
                return at + "format of the paragraph";
            QTextBlock::iterator i = x.begin();
            QTextBlock::iterator j = y.begin();
            for (; !i.atEnd() || !j.atEnd(); ++i, ++j)
                if (i.atEnd() || j.atEnd() || i.fragment().text() != j.fragment().text()
                    || i.fragment().charFormat() != j.fragment().charFormat())
                    return at + "pieces";
        }
        return {};
    }

    // Busy work's report is built as text and reaches the window once, or before a box; the
    // window shows it as it showed each line appended on its own.
    TEST_F(QtTextPaneTest, BusyWorkHandsItsReportOverOnceAndItLooksAsLineByLine)
    {
        QTextEdit reference;
        QtTextPane direct(&reference);
        int directAtBox = 0;
        WriteRun(&direct, [&] { directAtBox = direct.LineCount(); });

        QMainWindow window;
        QTextEdit edit;
        window.setCentralWidget(&edit);
        QtMainWindowHost host(&window);
        host.SetInformationPane(&edit);
        Program().MainWindow = &host;
        TextPane& pane = *host.InformationPane();
        int edits = 0;
        QObject::connect(
            edit.document(), &QTextDocument::contentsChange, [&edits](int, int, int) { ++edits; });
        int shownAtBox = -1;
        env.messages.answer = [&edit, &shownAtBox](const testing::RecordedMessage&) {
            shownAtBox = edit.document()->blockCount();
            return IDOK;
        };
        {
            BusyScope busy;
            WriteRun(&pane, [&] {
                EXPECT_EQ(edits, 0);
                EXPECT_TRUE(edit.document()->isEmpty());
                ShowMessage("a question midway", MessageIcon::Question);
            });
            EXPECT_EQ(edits, 1);
            EXPECT_EQ(pane.LineCount(), direct.LineCount());
            EXPECT_EQ(pane.TextLength(), direct.TextLength());
            EXPECT_EQ(pane.Text(), direct.Text());
        }
        EXPECT_EQ(shownAtBox, directAtBox);
        EXPECT_EQ(edits, 2);
        EXPECT_EQ(FirstDifference(*edit.document(), *reference.document()), "");
        EXPECT_EQ(edit.textCursor().position(), reference.textCursor().position());

        // What follows takes the attributes the report left, held or not.
        direct.AppendLine("after");
        pane.AppendLine("after");
        EXPECT_EQ(FirstDifference(*edit.document(), *reference.document()), "");
        Program().MainWindow = nullptr;
    }

    TEST_F(QtTextPaneTest, TheCaretGoesWhereAskedOrToTheEnd)
    {
        QTextEdit edit;
        QtTextPane pane(&edit);
        AppendMemoText(&pane, "first line\nsecond", false);
        MoveMemoCaret(&pane, 3);
        EXPECT_EQ(edit.textCursor().position(), 3);
        EXPECT_FALSE(edit.textCursor().hasSelection());
        MoveMemoCaret(&pane, -1);
        EXPECT_EQ(edit.textCursor().position(), pane.TextLength());
        pane.SetCaret(10000);
        EXPECT_EQ(edit.textCursor().position(), pane.TextLength());
    }

    TEST_F(QtTextPaneTest, AStoppedTraceLogReplacesThePaneWithTheLog)
    {
        SetFakeNow(1149516900); // any fixed moment
        const std::string date = FormatTraceDate(1149516900);
        QTextEdit edit;
        QtTextPane pane(&edit);
        AppendMemoText(&pane, "earlier report", false);

        ToggleTraceLog(&pane);
        ToggleTraceLog(&pane);

        EXPECT_THAT(BlockTexts(edit),
            ElementsAre("Logging Started on " + date, "", "Logging Ended on " + date));
        EXPECT_TRUE(env.messages.shown.empty());
    }

    // --- The status-bar panels --------------------------------------------------------------

    class PaintCounter : public QObject {
    public:
        int paints = 0;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            return QObject::eventFilter(watched, event);
        }
    };

    TEST(QtStatusPanelsTest, PanelsHoldTheirTextsAndRepaintAtOnce)
    {
        QMainWindow window;
        window.resize(800, 400);
        QtStatusPanels panels(window.statusBar());
        window.show();
        QApplication::processEvents();

        panels.SetPanelText(0, "SURVEY");
        panels.SetPanelText(1, "<b>ROUTES\\USA1</b>");
        EXPECT_EQ(panels.PanelText(0), "SURVEY");
        EXPECT_EQ(panels.PanelText(1), "<b>ROUTES\\USA1</b>");
        EXPECT_EQ(panels.Panel(1)->textFormat(), Qt::PlainText);
        EXPECT_EQ(panels.PanelText(2), "");

        PaintCounter counter;
        panels.Panel(0)->installEventFilter(&counter);
        panels.Repaint(); // no event loop in between: long work holds it
        EXPECT_GT(counter.paints, 0);

        panels.SetPanelWidth(0, 120);
        QApplication::processEvents();
        EXPECT_EQ(panels.Panel(0)->width(), 120);
        EXPECT_GT(panels.Panel(1)->width(), 400); // panel 1 takes the rest
        EXPECT_EQ(panels.Height(), window.statusBar()->height());

        // However long the file name, the window keeps its width.
        panels.SetPanelText(1, std::string(3000, 'W'));
        QApplication::processEvents();
        EXPECT_LE(window.statusBar()->minimumSizeHint().width(), 800);
        EXPECT_LE(window.layout()->minimumSize().width(), 800);
    }

    // Work that sets the panels once a file pays for the texts only: the labels and the bar
    // take them a few times a second, the last ones always, and the run's progress shows as a
    // count and a bar that go again when it ends.
    TEST(QtStatusPanelsTest, TextsAndProgressShowAFewTimesASecondNeverOnceAFile)
    {
        QMainWindow window;
        window.resize(800, 400);
        QtStatusPanels panels(window.statusBar());
        window.show();
        QApplication::processEvents();
        int labelChanges = 0;
        PaintCounter counter;
        panels.Panel(1)->installEventFilter(&counter);

        const auto start = std::chrono::steady_clock::now();
        QString shown = panels.Panel(1)->text();
        for (int file = 1; file <= 2000; ++file) {
            panels.SetPanelText(1, "Moving file to 'C:\\STORE\\F" + std::to_string(file) + "'");
            panels.SetProgress(file, 31800);
            panels.Repaint();
            if (panels.Panel(1)->text() != shown) {
                shown = panels.Panel(1)->text();
                ++labelChanges;
            }
        }
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(panels.PanelText(1), "Moving file to 'C:\\STORE\\F2000'");
        EXPECT_LE(labelChanges, 2 + static_cast<int>(seconds * 1000 / 250));
        EXPECT_LE(counter.paints, 2 + static_cast<int>(seconds * 1000 / 250));

        // The last texts show by the timer once events run.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (panels.CountLabel()->text() != "2,000 of 31,800"
            && std::chrono::steady_clock::now() < until)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(panels.Panel(1)->text().toStdString(), "Moving file to 'C:\\STORE\\F2000'");
        EXPECT_EQ(panels.CountLabel()->text().toStdString(), "2,000 of 31,800");
        EXPECT_TRUE(panels.CountLabel()->isVisible());
        EXPECT_TRUE(panels.ProgressBar()->isVisible());
        EXPECT_EQ(panels.ProgressBar()->value(), panels.ProgressBar()->maximum() * 2000 / 31800);

        panels.SetProgress(0, 0);
        panels.Show();
        EXPECT_FALSE(panels.CountLabel()->isVisible());
        EXPECT_FALSE(panels.ProgressBar()->isVisible());
    }

    // --- Message boxes ----------------------------------------------------------------------

    // Presses a button of the next message box once it is shown; a null button closes it.
    void AnswerNextBox(std::function<void(QMessageBox&)> answer)
    {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, answer] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (box && box->isVisible()) {
                    timer->stop();
                    timer->deleteLater();
                    answer(*box);
                    return;
                }
            }
        });
        timer->start(5);
    }

    TEST(QtMessageBoxTest, ButtonsGiveTheProgramsReturnCodes)
    {
        struct Case {
            MessageButtons buttons;
            QMessageBox::StandardButton press; // NoButton: closed without a button
            int result;
        };
        const Case cases[] = {
            { MessageButtons::Ok, QMessageBox::Ok, IDOK },
            { MessageButtons::Ok, QMessageBox::NoButton, IDOK },
            { MessageButtons::OkCancel, QMessageBox::Cancel, IDCANCEL },
            { MessageButtons::OkCancel, QMessageBox::NoButton, IDCANCEL },
            { MessageButtons::YesNo, QMessageBox::Yes, IDYES },
            { MessageButtons::YesNo, QMessageBox::NoButton, IDNO },
            { MessageButtons::YesNoCancel, QMessageBox::No, IDNO },
            { MessageButtons::YesNoCancel, QMessageBox::NoButton, IDCANCEL },
            { MessageButtons::RetryCancel, QMessageBox::Retry, IDRETRY },
            { MessageButtons::AbortRetryIgnore, QMessageBox::Ignore, IDIGNORE },
            { MessageButtons::AbortRetryIgnore, QMessageBox::NoButton, IDABORT },
        };
        QtMessageBox service;
        for (const Case& c : cases) {
            QMessageBox::StandardButtons offered;
            AnswerNextBox([&](QMessageBox& box) {
                offered = box.standardButtons();
                if (c.press == QMessageBox::NoButton)
                    box.reject();
                else
                    box.button(c.press)->click();
            });
            const int result = service.Show("Quenby", "Question", MessageIcon::Question, c.buttons);
            EXPECT_EQ(result, c.result) << static_cast<int>(c.buttons) << " " << c.press;
            EXPECT_EQ(offered, QtMessageBox::ButtonsOf(c.buttons));
        }
    }

    TEST(QtMessageBoxTest, CaptionIconAndLineBreaksAreShown)
    {
        const std::pair<MessageIcon, QMessageBox::Icon> icons[] = {
            { MessageIcon::Error, QMessageBox::Critical },
            { MessageIcon::Warning, QMessageBox::Warning },
            { MessageIcon::Information, QMessageBox::Information },
            { MessageIcon::Question, QMessageBox::Question },
            { MessageIcon::None, QMessageBox::NoIcon },
        };
        QtMessageBox service;
        for (const auto& [icon, qtIcon] : icons) {
            QString caption, text;
            QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
            AnswerNextBox([&](QMessageBox& box) {
                caption = box.windowTitle();
                text = box.text();
                shownIcon = box.icon();
                box.button(QMessageBox::Ok)->click();
            });
            service.Show("Quenby", "First\rFolder: '<x>'\r\nlast\nend", icon, MessageButtons::Ok);
            EXPECT_EQ(caption, "Quenby");
            EXPECT_EQ(text, "First\nFolder: '<x>'\nlast\nend");
            EXPECT_EQ(shownIcon, qtIcon);
        }
    }

    // --- The main window --------------------------------------------------------------------

    TEST(QtMainWindowHostTest, TheLogicDrivesTheWindowThroughTheHost)
    {
        testing::TestEnvironment env;
        QMainWindow window;
        QTextEdit info;
        QToolBar tools;
        QWidget pages;
        window.setCentralWidget(&info);
        window.addToolBar(&tools);
        QtMainWindowHost host(&window);
        host.SetInformationPane(&info);
        host.AddBusyControl(&tools);
        host.AddBusyControl(&pages);
        window.resize(640, 400);
        window.show();
        QApplication::processEvents();

        Program().MainWindow = &host;

        PushStatusText("MOVE");
        EXPECT_EQ(host.Panels()->PanelText(0), "MOVE");
        AddReportEntry(REPORT_LEVEL_REPORT, nullptr, "done", host.InformationPane());
        EXPECT_EQ(info.toPlainText().toStdString(),
            "\nReport/Error/Warning List\n\nReport: - Item No. 1\ndone\n");

        {
            BusyScope busy;
            EXPECT_FALSE(tools.isEnabled());
            EXPECT_FALSE(pages.isEnabled());
            bool ran = false;
            QTimer::singleShot(0, [&ran] { ran = true; });
            ProcessMessagesIfBusy();
            EXPECT_TRUE(ran);
            // Asked once a file, the window answers at most once an interval.
            ran = false;
            QTimer::singleShot(0, [&ran] { ran = true; });
            ProcessMessagesIfBusy();
            EXPECT_FALSE(ran);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            while (!ran && std::chrono::steady_clock::now() < until)
                ProcessMessagesIfBusy();
            EXPECT_TRUE(ran);
        }
        EXPECT_TRUE(tools.isEnabled());
        EXPECT_TRUE(pages.isEnabled());

        host.SetHourglass(true);
        host.SetHourglass(true); // once on the cursor stack, however often asked
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        host.SetHourglass(false);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        const int height = host.Height();
        GrowMainFormByStatusBar();
        EXPECT_EQ(host.Height(), height + window.statusBar()->height());

        host.SetCurrentHint("Go|Apply the marks");
        ShowHintInStatusBar();
        EXPECT_EQ(host.Panels()->PanelText(1), "Apply the marks");

        QMenu languages;
        languages.addAction("English")->setData(0x809);
        languages.addSeparator();
        languages.addAction("Deutsch")->setData(0x407);
        host.SetLanguageMenu(&languages);
        EXPECT_EQ(host.LanguageMenuTags(), (std::vector<int> { 0x809, 0x407 }));
        host.SetLanguageMenuChecked(1, true);
        EXPECT_TRUE(languages.actions()[2]->isChecked());

        PopStatusText();
        Program().MainWindow = nullptr;
    }

} // namespace
} // namespace quenby

namespace quenby {
namespace {

    // A question whose Yes is the risky answer offers No first, and closing it is a No.
    TEST(MessageBoxButtons, YesNoDefaultNoHasNoAsDefaultAndWayOut)
    {
        EXPECT_EQ(QtMessageBox::ButtonsOf(MessageButtons::YesNoDefaultNo),
            QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(QtMessageBox::DefaultButtonOf(MessageButtons::YesNoDefaultNo), QMessageBox::No);
        EXPECT_EQ(QtMessageBox::EscapeButtonOf(MessageButtons::YesNoDefaultNo), QMessageBox::No);
        EXPECT_EQ(CancellingAnswer(MessageButtons::YesNoDefaultNo), IDNO);
        EXPECT_EQ(QtMessageBox::DefaultButtonOf(MessageButtons::YesNo), QMessageBox::Yes);
    }

} // namespace
} // namespace quenby
