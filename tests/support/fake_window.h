#pragma once
// Stand-ins for the main window, its status bar and a rich-text pane: they keep what the logic
// writes so that tests can look at it, and never show anything.

#include "core/user_interface.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quenby::testing {

class FakeStatusPanels : public StatusPanels {
public:
    std::string PanelText(int panel) const override;
    void SetPanelText(int panel, const std::string& text) override;
    void SetPanelWidth(int panel, int width) override;
    int Height() const override { return height; }
    void Repaint() override;
    void SetProgress(long long done, long long total) override
    {
        progress.push_back({ done, total });
    }

    // What the panels showed at each repaint, in order.
    struct Painted {
        std::string panel0;
        std::string panel1;
    };
    int RepaintCount() const { return static_cast<int>(repaints.size()); }

    std::string texts[2];
    int widths[2] = { 0, 0 };
    int height = 19;
    std::vector<Painted> repaints;
    // Every progress set, in order: done and total.
    std::vector<std::pair<long long, long long>> progress;
};

// Lines in a vector, each with the attributes it was appended with. Characters are bytes.
class FakeTextPane : public TextPane {
public:
    struct Line {
        std::string text;
        bool centred = false;
        bool boldUnderline = false;
        bool bold = false;
        bool fixedPitch = false;
        std::vector<int> tabStops;
    };

    int LineCount() const override { return static_cast<int>(lines.size()); }
    bool AppendLine(const std::string& line) override;
    void Clear() override;
    std::string Text() const override;
    void SetText(const std::string& text) override;
    int TextLength() const override;
    void SetCaret(int position) override { caret = position; }
    void SetCentred(bool on) override { centred = on; }
    void SetBoldUnderline(bool on) override { boldUnderline = on; }
    void SetBold(bool on) override { bold = on; }
    void SetTabStops(const std::vector<int>& points) override { tabStops = points; }
    void SetFixedPitchText() override
    {
        for (Line& line : lines)
            line.fixedPitch = true;
    }

    std::vector<std::string> LineTexts() const;

    std::vector<Line> lines;
    int caret = 0;
    bool centred = false;
    bool boldUnderline = false;
    bool bold = false;
    std::vector<int> tabStops;
    // A line for which this gives true is refused, as a full pane refuses it.
    std::function<bool(const std::string&)> refuse;
};

class FakeMainWindow : public MainWindowHost {
public:
    StatusPanels* StatusBar() override { return &statusBar; }
    TextPane* InformationPane() override { return &informationPane; }
    int Top() const override { return top; }
    int Left() const override { return left; }
    int Width() const override { return width; }
    int Height() const override { return height; }
    void SetHeight(int value) override;
    bool IsMaximized() const override { return maximized; }
    void SetBusyControlsEnabled(bool enabled) override;
    void ProcessPendingEvents() override;
    void SetHourglass(bool on) override { hourglass = on; }
    bool Hourglass() const override { return hourglass; }
    std::string CurrentHint() const override { return hint; }
    std::vector<int> LanguageMenuTags() const override { return languageTags; }
    void SetLanguageMenuChecked(int index, bool checked) override;
    void ApplySettingsToMainForm() override { ++applySettingsCount; }

    FakeStatusPanels statusBar;
    FakeTextPane informationPane;
    int top = 100;
    int left = 100;
    int width = 800;
    int height = 600;
    bool maximized = false;
    // The window's height as each SetHeight left it, with the size-save flag at that moment.
    struct HeightChange {
        int height;
        bool sizeSaveSuppressed;
    };
    std::vector<HeightChange> heightChanges;
    bool busyControlsEnabled = true;
    std::vector<bool> busyControlChanges;
    int pendingEventRuns = 0;
    std::function<void()> onProcessEvents; // runs inside ProcessPendingEvents
    bool hourglass = false;
    std::string hint;
    std::vector<int> languageTags;
    std::vector<bool> languageChecked;
    int applySettingsCount = 0;
};

} // namespace quenby::testing
