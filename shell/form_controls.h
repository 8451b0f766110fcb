#pragma once
// The main window's menus, buttons, check boxes, labels and pages as the shell's logic sees them:
// named as the window names them, so that the refresh and the settings can be computed and tested
// without widgets. A name the window does not hold is ignored (and reads as off and empty).

#include <string>
#include <string_view>
#include <vector>

namespace quenby {

class FormControls {
public:
    virtual ~FormControls() = default;
    virtual void SetEnabled(std::string_view name, bool enabled) = 0;
    virtual bool IsEnabled(std::string_view name) const = 0;
    virtual void SetVisible(std::string_view name, bool visible) = 0;
    virtual bool IsVisible(std::string_view name) const = 0;
    virtual void SetChecked(std::string_view name, bool checked) = 0;
    virtual bool IsChecked(std::string_view name) const = 0;
    // A carriage return in a caption is a line break.
    virtual void SetCaption(std::string_view name, const std::string& caption) = 0;
    virtual std::string Caption(std::string_view name) const = 0;
    virtual void SetHint(std::string_view name, const std::string& hint) = 0;
    virtual std::string Hint(std::string_view name) const = 0;
    // A picture of the shared button images; -1 removes it.
    virtual void SetPicture(std::string_view name, int index) = 0;
    // Every menu item below the named one, at any depth, is disabled.
    virtual void DisableMenuItems(std::string_view name) = 0;
    // Page controls and choice lists.
    virtual int PageIndex(std::string_view name) const = 0;
    virtual void SetPageIndex(std::string_view name, int index) = 0;
    virtual void SetRows(std::string_view name, const std::vector<std::string>& rows) = 0;
    virtual void SetRowIndex(std::string_view name, int index) = 0; // -1: none
    virtual int RowIndex(std::string_view name) const = 0;
    virtual void SetWindowCaption(const std::string& caption) = 0;
    virtual std::string WindowCaption() const = 0;
};

} // namespace quenby
