#include "tests/support/fake_window.h"

#include "core/shared_state.h"

namespace quenby::testing {

namespace {
    bool ValidPanel(int panel) { return panel == 0 || panel == 1; }
} // namespace

std::string FakeStatusPanels::PanelText(int panel) const
{
    return ValidPanel(panel) ? texts[panel] : std::string();
}

void FakeStatusPanels::SetPanelText(int panel, const std::string& text)
{
    if (ValidPanel(panel))
        texts[panel] = text;
}

void FakeStatusPanels::SetPanelWidth(int panel, int width)
{
    if (ValidPanel(panel))
        widths[panel] = width;
}

void FakeStatusPanels::Repaint() { repaints.push_back({ texts[0], texts[1] }); }

bool FakeTextPane::AppendLine(const std::string& line)
{
    if (refuse && refuse(line))
        return false;
    lines.push_back({ line, centred, boldUnderline, bold, false, tabStops });
    return true;
}

void FakeTextPane::Clear()
{
    lines.clear();
    caret = 0;
}

std::string FakeTextPane::Text() const
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += lines[i].text;
    }
    return text;
}

void FakeTextPane::SetText(const std::string& text)
{
    Clear();
    if (text.empty())
        return;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        lines.push_back({ text.substr(start, end - start), false, false, false, false, {} });
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

int FakeTextPane::TextLength() const { return static_cast<int>(Text().size()); }

std::vector<std::string> FakeTextPane::LineTexts() const
{
    std::vector<std::string> texts;
    for (const auto& line : lines)
        texts.push_back(line.text);
    return texts;
}

void FakeMainWindow::SetHeight(int value)
{
    height = value;
    heightChanges.push_back({ value, Program().WindowSizeSaveSuppressed });
}

void FakeMainWindow::SetBusyControlsEnabled(bool enabled)
{
    busyControlsEnabled = enabled;
    busyControlChanges.push_back(enabled);
}

void FakeMainWindow::ProcessPendingEvents()
{
    ++pendingEventRuns;
    if (onProcessEvents)
        onProcessEvents();
}

void FakeMainWindow::SetLanguageMenuChecked(int index, bool checked)
{
    if (index < 0)
        return;
    if (static_cast<size_t>(index) >= languageChecked.size())
        languageChecked.resize(static_cast<size_t>(index) + 1, false);
    languageChecked[static_cast<size_t>(index)] = checked;
}

} // namespace quenby::testing
