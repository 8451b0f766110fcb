#include "platform/desktop_windows.h"
#include "platform/process.h"

#include "scoped_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Xlib's macros come after every header of the program.
#include "tests/support/x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quenby {
namespace {

    using test::ScopedEnv;
    using testing::XServer;

    TEST(DesktopWindowsTest, WithoutADisplayThereAreNoWindows)
    {
        ScopedEnv display("DISPLAY", nullptr);
        const auto desktop = CreateX11DesktopWindows();
        EXPECT_TRUE(desktop->TopLevelWindows().empty());
        EXPECT_FALSE(desktop->WindowProcessId(42));
        EXPECT_EQ(desktop->WindowTitle(42), "");
        EXPECT_TRUE(desktop->WindowClassNames(42).empty());
        desktop->RestoreWindow(42);
        desktop->BringToFront(42);
    }

    // A window of the test's own on the private server.
    Window MakeWindow(const XServer& server)
    {
        return XCreateSimpleWindow(
            server.Client(), DefaultRootWindow(server.Client()), 0, 0, 50, 50, 0, 0, 0);
    }

    TEST(DesktopWindowsTest, ReadsOtherProgramsWindowsFromTheDisplay)
    {
        XServer server;
        if (!server.Client())
            GTEST_SKIP() << "no X server to test with";
        Display* x = server.Client();
        const Window simulator = MakeWindow(server);
        XStoreName(x, simulator, "Train Simulator");
        XClassHint hint { const_cast<char*>("train.exe"), const_cast<char*>("TrainSim") };
        XSetClassHint(x, simulator, &hint);
        const unsigned long pid = 4242;
        XChangeProperty(x, simulator, XInternAtom(x, "_NET_WM_PID", False), XA_CARDINAL, 32,
            PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);

        const Window unicode = MakeWindow(server);
        XStoreName(x, unicode, "plain");
        const std::string name = "Z\xc3\xbcrich";
        XChangeProperty(x, unicode, XInternAtom(x, "_NET_WM_NAME", False),
            XInternAtom(x, "UTF8_STRING", False), 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()));

        const Window latin = MakeWindow(server);
        XStoreName(x, latin, "Caf\xe9");
        XSync(x, False);

        ScopedEnv display("DISPLAY", server.Name().c_str());
        const auto desktop = CreateX11DesktopWindows();
        const std::vector<WindowHandle> windows = desktop->TopLevelWindows();
        for (const Window w : { simulator, unicode, latin })
            EXPECT_NE(std::find(windows.begin(), windows.end(), w), windows.end());
        EXPECT_EQ(desktop->WindowProcessId(simulator), 4242u);
        EXPECT_FALSE(desktop->WindowProcessId(latin));
        EXPECT_EQ(desktop->WindowTitle(simulator), "Train Simulator");
        EXPECT_EQ(desktop->WindowTitle(unicode), name);
        EXPECT_EQ(desktop->WindowTitle(latin), "Caf\xc3\xa9");
        EXPECT_EQ(desktop->WindowClassNames(simulator),
            (std::vector<std::string> { "train.exe", "TrainSim" }));
        EXPECT_TRUE(desktop->WindowClassNames(latin).empty());

        // A window manager's list of its clients is the list, in its order.
        const unsigned long clients[] = { latin, simulator };
        XChangeProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_CLIENT_LIST", False),
            XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(clients), 2);
        XSync(x, False);
        EXPECT_EQ(desktop->TopLevelWindows(), (std::vector<WindowHandle> { latin, simulator }));

        desktop->RestoreWindow(unicode);
        XWindowAttributes attributes {};
        ASSERT_TRUE(XGetWindowAttributes(x, unicode, &attributes));
        EXPECT_EQ(attributes.map_state, IsViewable);

        // A window that is gone reads as empty and changes nothing.
        XDestroyWindow(x, simulator);
        XSync(x, False);
        EXPECT_FALSE(desktop->WindowProcessId(simulator));
        EXPECT_EQ(desktop->WindowTitle(simulator), "");
        EXPECT_TRUE(desktop->WindowClassNames(simulator).empty());
        desktop->RestoreWindow(simulator);
        desktop->BringToFront(simulator);
        EXPECT_EQ(desktop->WindowTitle(latin), "Caf\xc3\xa9");
    }

} // namespace
} // namespace quenby
