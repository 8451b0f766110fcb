#pragma once
// The Qt side of the text pane and the status-bar panels that the logic writes to.

#include "core/user_interface.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>

class QLabel;
class QStatusBar;
class QTextEdit;

namespace quenby {

// A rich-text pane over a QTextEdit (not owned; the edit stays a plain QTextEdit so that the
// print, search and copy commands know it). Each appended line is one paragraph; positions are
// the edit's own character positions. An empty pane has no lines.
class QtTextPane : public TextPane {
public:
    explicit QtTextPane(QTextEdit* edit);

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
    void SetTabStops(const std::vector<int>& points) override;

private:
    void ResetFormats();

    QTextEdit* m_edit;
    QTextBlockFormat m_block; // for the paragraphs appended next
    QTextCharFormat m_char;
    bool m_hasLines = false;
    int m_maxLength = 0;
};

// The two panels of the main window's status bar: panel 0 of a fixed width for the status code,
// panel 1 taking the rest.
class QtStatusPanels : public StatusPanels {
public:
    static constexpr int DefaultCodeWidth = 100;

    explicit QtStatusPanels(QStatusBar* bar);

    QStatusBar* Bar() const { return m_bar; }
    QLabel* Panel(int panel) const;

    std::string PanelText(int panel) const override;
    void SetPanelText(int panel, const std::string& text) override;
    void SetPanelWidth(int panel, int width) override;
    int Height() const override;
    // Paints at once, without waiting for the event loop (long work holds it).
    void Repaint() override;

private:
    QStatusBar* m_bar;
    QLabel* m_panels[2];
};

} // namespace quenby
