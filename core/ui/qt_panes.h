#pragma once
// The Qt side of the text pane and the status-bar panels that the logic writes to.

#include "core/user_interface.h"

#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QStatusBar;
class QTextCursor;
class QTextEdit;
class QTimer;

namespace quenby {

// A rich-text pane over a QTextEdit (not owned; the edit stays a plain QTextEdit so that the
// print, search and copy commands know it). Each appended line is one paragraph; positions are
// the edit's own character positions. An empty pane has no lines.
// While the program is busy, appended lines are kept as text and put into the edit together, in
// one edit, a few times a second and when the work ends: a report of thousands of lines must not
// lay out the document once a line. Everything the logic asks of the pane counts them already.
class QtTextPane : public TextPane {
public:
    explicit QtTextPane(QTextEdit* edit);
    ~QtTextPane() override;
    QtTextPane(const QtTextPane&) = delete;
    QtTextPane& operator=(const QtTextPane&) = delete;

    // Puts the lines kept so far into the edit.
    void Flush();

    QTextEdit* Edit() const { return m_edit; }
    // A pane refuses a line that would take its text beyond this many characters; 0: no limit.
    void SetMaxLength(int characters) { m_maxLength = characters; }

    int LineCount() const override;
    bool AppendLine(const std::string& line) override;
    void Clear() override;
    std::string Text() const override;
    void SetText(const std::string& text) override;
    int TextLength() const override;
    void SetCaret(int position) override;
    void SetCentred(bool centred) override;
    void SetBoldUnderline(bool on) override;
    void SetBold(bool on) override;
    void SetTabStops(const std::vector<int>& points) override;
    void SetFixedPitchText() override;
    // In one edit, at once, busy or not.
    void AppendText(const StyledLines& text) override;

private:
    struct PendingLine {
        QString text;
        QTextBlockFormat block;
        QTextCharFormat format;
    };

    void ResetFormats();
    void TakeStyle(const PaneStyle& style);
    int EditLineCount() const;
    int EditTextLength() const;
    static void Insert(QTextCursor& cursor, const PendingLine& line, bool first);

    QTextEdit* m_edit;
    QTextBlockFormat m_block; // for the paragraphs appended next
    QTextCharFormat m_char;
    bool m_hasLines = false;
    int m_maxLength = 0;
    std::vector<PendingLine> m_pending;
    int m_pendingLength = 0; // characters, with a paragraph break before each line
    std::unique_ptr<QTimer> m_flushTimer;
};

// The two panels of the main window's status bar: panel 0 of a fixed width for the status code,
// panel 1 taking the rest, and at the right how far a run of known length is, as a count and a
// bar. Texts and progress are kept as they are set and shown a few times a second (on a timer
// while events run, and at a repaint that comes due while long work holds them): work that
// reports every file pays for a string, not for a layout and a paint.
class QtStatusPanels : public StatusPanels {
public:
    static constexpr int DefaultCodeWidth = 100;
    static constexpr std::chrono::milliseconds ShowInterval { 250 };

    explicit QtStatusPanels(QStatusBar* bar);
    ~QtStatusPanels() override;
    QtStatusPanels(const QtStatusPanels&) = delete;
    QtStatusPanels& operator=(const QtStatusPanels&) = delete;

    // The progress widgets, hidden while no run of known length is under way.
    QLabel* CountLabel() const { return m_count; }
    QProgressBar* ProgressBar() const { return m_progressBar; }
    // Puts what was set into the widgets now.
    void Show();

    QStatusBar* Bar() const { return m_bar; }
    QLabel* Panel(int panel) const;

    std::string PanelText(int panel) const override;
    void SetPanelText(int panel, const std::string& text) override;
    void SetPanelWidth(int panel, int width) override;
    int Height() const override;
    // Paints at once, without waiting for the event loop (long work holds it), at most once an
    // interval.
    void Repaint() override;
    void SetProgress(long long done, long long total) override;

private:
    using Clock = std::chrono::steady_clock;
    void ShowSoon();
    void LayOutNow();
    void FitPanel1();

    QStatusBar* m_bar;
    QLabel* m_panels[2];
    QLabel* m_count;
    QProgressBar* m_progressBar;
    std::string m_texts[2];
    int m_panel1Width = 0;
    long long m_done = 0;
    long long m_total = 0;
    bool m_changed = false;
    Clock::time_point m_lastShown {};
    Clock::time_point m_lastPaint {};
    std::unique_ptr<QTimer> m_showTimer;
};

} // namespace quenby
