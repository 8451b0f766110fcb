#pragma once
// The top-level windows of the desktop, other programs' included: the stand-in for the Windows
// window enumeration. The real desktop is the X display; tests use a fake.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quenby {

using WindowHandle = uint64_t; // 0: no window

class DesktopWindows {
public:
    virtual ~DesktopWindows() = default;
    // The top-level windows in the system's order; empty when there is no desktop.
    virtual std::vector<WindowHandle> TopLevelWindows() = 0;
    // The process that owns the window; none when the system cannot tell.
    virtual std::optional<uint32_t> WindowProcessId(WindowHandle window) = 0;
    // The title; empty when it has none or the window is gone.
    virtual std::string WindowTitle(WindowHandle window) = 0;
    // The names of the window's class, the class proper last (under X the instance and class
    // names of WM_CLASS; for a program under Wine they carry its Windows identity). Empty when
    // it has none or the window is gone.
    virtual std::vector<std::string> WindowClassNames(WindowHandle window) = 0;
    // Shows a minimised window normally again; a window that is gone is no error.
    virtual void RestoreWindow(WindowHandle window) = 0;
    virtual void BringToFront(WindowHandle window) = 0;
};

// The windows of the X display that DISPLAY names, through a connection of its own, opened at
// the first question. Without a display there are no windows; a window that vanishes while it is
// looked at reads as empty, never as a failure of the program.
std::unique_ptr<DesktopWindows> CreateX11DesktopWindows();

} // namespace quenby
