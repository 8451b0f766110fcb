#include "core/held_text_pane.h"

#include <algorithm>

namespace quenby {

namespace {
    // As the window's pane counts: one unit a character, two beyond the basic plane. A byte that
    // continues a sequence adds nothing.
    int Utf16Length(const std::string& text)
    {
        int length = 0;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if ((byte & 0xC0) != 0x80)
                length += byte >= 0xF0 ? 2 : 1;
        }
        return length;
    }
} // namespace

HeldTextPane::HeldTextPane(TextPane* target)
    : m_target(target)
{
}

void HeldTextPane::SetTarget(TextPane* target)
{
    DropKept();
    m_target = target;
    m_style = m_targetStyle = PaneStyle();
}

void HeldTextPane::Hold() { ++m_holds; }

void HeldTextPane::Release()
{
    if (m_holds == 0)
        return;
    HandOver();
    --m_holds;
}

void HeldTextPane::HandOver()
{
    if (!m_target)
        return;
    if (!m_kept.runs.empty() || !(m_style == m_targetStyle)) {
        m_kept.style = m_style;
        m_target->AppendText(m_kept);
        m_targetStyle = m_style;
    }
    const int caret = m_caret;
    DropKept();
    if (caret != NoCaret)
        m_target->SetCaret(caret == CaretAtEnd ? m_target->TextLength() : caret);
}

void HeldTextPane::DropKept()
{
    m_kept.runs.clear();
    m_keptLines = 0;
    m_keptLength = 0;
    m_caret = NoCaret;
}

int HeldTextPane::LineCount() const { return m_target ? m_target->LineCount() + m_keptLines : 0; }

int HeldTextPane::TextLength() const
{
    return m_target ? m_target->TextLength() + m_keptLength : 0;
}

bool HeldTextPane::AppendLine(const std::string& line)
{
    if (!m_target)
        return false;
    if (!Keeping())
        return m_target->AppendLine(line);
    m_keptLength += (LineCount() == 0 ? 0 : 1) + Utf16Length(line);
    if (m_kept.runs.empty() || !(m_kept.runs.back().style == m_style))
        m_kept.runs.push_back({ m_style, line });
    else
        m_kept.runs.back().text.append(1, '\n').append(line);
    ++m_keptLines;
    return true;
}

void HeldTextPane::AppendText(const StyledLines& text)
{
    if (!m_target)
        return;
    if (!Keeping()) {
        m_target->AppendText(text);
        m_style = m_targetStyle = text.style;
        return;
    }
    TextPane::AppendText(text);
}

void HeldTextPane::Clear()
{
    DropKept();
    m_style = m_targetStyle = PaneStyle();
    if (m_target)
        m_target->Clear();
}

std::string HeldTextPane::Text() const
{
    if (!m_target)
        return {};
    std::string text = m_target->Text();
    bool first = m_target->LineCount() == 0;
    for (const StyledLines::Run& run : m_kept.runs) {
        if (!first)
            text += '\n';
        text += run.text;
        first = false;
    }
    return text;
}

void HeldTextPane::SetText(const std::string& text)
{
    DropKept();
    m_style = m_targetStyle = PaneStyle();
    if (m_target)
        m_target->SetText(text);
}

void HeldTextPane::SetCaret(int position)
{
    if (!m_target)
        return;
    // A caret at the end stays at the end as lines follow, as the window's caret does.
    if (Keeping())
        m_caret = position >= TextLength() ? CaretAtEnd : std::max(0, position);
    else
        m_target->SetCaret(position);
}

void HeldTextPane::SetCentred(bool centred)
{
    m_style.centred = centred;
    if (m_target && !Keeping()) {
        m_target->SetCentred(centred);
        m_targetStyle.centred = centred;
    }
}

void HeldTextPane::SetBoldUnderline(bool on)
{
    m_style.bold = m_style.underline = on;
    if (m_target && !Keeping()) {
        m_target->SetBoldUnderline(on);
        m_targetStyle.bold = m_targetStyle.underline = on;
    }
}

void HeldTextPane::SetBold(bool on)
{
    m_style.bold = on;
    if (m_target && !Keeping()) {
        m_target->SetBold(on);
        m_targetStyle.bold = on;
    }
}

void HeldTextPane::SetTabStops(const std::vector<int>& points)
{
    m_style.tabStops = points;
    if (m_target && !Keeping()) {
        m_target->SetTabStops(points);
        m_targetStyle.tabStops = points;
    }
}

void HeldTextPane::SetFixedPitchText()
{
    if (!m_target)
        return;
    // It marks what the pane holds now: the kept lines first.
    HandOver();
    m_target->SetFixedPitchText();
}

} // namespace quenby
