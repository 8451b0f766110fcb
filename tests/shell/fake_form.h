#pragma once
// The main window's controls as a table of names, for the logic that sets and reads them.

#include "shell/form_controls.h"

#include <map>
#include <string>
#include <vector>

namespace quenby::testing {

class FakeForm : public FormControls {
public:
    struct Control {
        bool enabled = true;
        bool visible = true;
        bool checked = false;
        std::string caption;
        std::string hint;
        int picture = -1;
        int page = 0;
        int row = -1;
        std::vector<std::string> rows;
        bool menuItemsDisabled = false;
    };
    Control& operator[](std::string_view name) { return controls[std::string(name)]; }

    void SetEnabled(std::string_view name, bool on) override { (*this)[name].enabled = on; }
    bool IsEnabled(std::string_view name) const override { return Get(name).enabled; }
    void SetVisible(std::string_view name, bool on) override { (*this)[name].visible = on; }
    bool IsVisible(std::string_view name) const override { return Get(name).visible; }
    void SetChecked(std::string_view name, bool on) override { (*this)[name].checked = on; }
    bool IsChecked(std::string_view name) const override { return Get(name).checked; }
    void SetCaption(std::string_view name, const std::string& text) override
    {
        (*this)[name].caption = text;
    }
    std::string Caption(std::string_view name) const override { return Get(name).caption; }
    void SetHint(std::string_view name, const std::string& text) override
    {
        (*this)[name].hint = text;
    }
    std::string Hint(std::string_view name) const override { return Get(name).hint; }
    void SetPicture(std::string_view name, int index) override { (*this)[name].picture = index; }
    void DisableMenuItems(std::string_view name) override
    {
        (*this)[name].menuItemsDisabled = true;
    }
    int PageIndex(std::string_view name) const override { return Get(name).page; }
    void SetPageIndex(std::string_view name, int index) override { (*this)[name].page = index; }
    void SetRows(std::string_view name, const std::vector<std::string>& rows) override
    {
        (*this)[name].rows = rows;
    }
    void SetRowIndex(std::string_view name, int index) override { (*this)[name].row = index; }
    int RowIndex(std::string_view name) const override { return Get(name).row; }
    void SetWindowCaption(const std::string& text) override { caption = text; }
    std::string WindowCaption() const override { return caption; }

    std::map<std::string, Control, std::less<>> controls;
    std::string caption;

private:
    Control Get(std::string_view name) const
    {
        const auto it = controls.find(name);
        return it == controls.end() ? Control {} : it->second;
    }
};

} // namespace quenby::testing
