#pragma once
// A text pane in front of another that can hold what is written to it: while held, lines are
// kept as text and handed to the pane behind in one piece, so that a report of thousands of
// lines costs the window one edit, not one a line. Not held, every call goes straight through.

#include "core/user_interface.h"

#include <string>
#include <vector>

namespace quenby {

class HeldTextPane : public TextPane {
public:
    // The pane behind is not owned; null: none, and nothing is kept.
    explicit HeldTextPane(TextPane* target = nullptr);
    // What is held for the old pane is dropped.
    void SetTarget(TextPane* target);
    TextPane* Target() const { return m_target; }

    // Holds nest; every end of a hold hands over what was kept, the outermost ends the holding.
    void Hold();
    void Release();
    // Hands over what was kept and goes on holding.
    void HandOver();
    bool Holding() const { return m_holds > 0; }

    // Counted as the pane behind counts them: characters are UTF-16 units, lines joined by one
    // break. A held line is never refused: hold only a pane without a length limit.
    int LineCount() const override;
    bool AppendLine(const std::string& line) override;
    // Clear and SetText act on the pane behind at once and drop what was kept; the attributes
    // start again from the defaults, as the window's pane does.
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
    void AppendText(const StyledLines& text) override;

private:
    bool Keeping() const { return m_target && Holding(); }
    void DropKept();

    TextPane* m_target;
    int m_holds = 0;
    StyledLines m_kept;
    int m_keptLines = 0;
    int m_keptLength = 0;
    PaneStyle m_style; // for the lines appended next
    PaneStyle m_targetStyle; // what the pane behind appends with
    static constexpr int NoCaret = -1;
    static constexpr int CaretAtEnd = -2;
    int m_caret = NoCaret; // where the caret goes at the hand-over
};

} // namespace quenby
