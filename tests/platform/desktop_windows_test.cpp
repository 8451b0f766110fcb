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
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quenby {
namespace {

    using test::ScopedEnv;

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

    // A private X server for one test; skipped where none is installed.
    class XServer {
    public:
        XServer()
        {
            const char* candidates[] = { "/usr/bin/Xvfb", "/usr/local/bin/Xvfb" };
            std::string program;
            for (const char* c : candidates)
                if (::access(c, X_OK) == 0)
                    program = c;
            if (program.empty())
                return;
            for (int number = 90 + ::getpid() % 50; number < 200 && !m_client; ++number) {
                struct stat st { };
                const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
                if (::stat(lock.c_str(), &st) == 0)
                    continue;
                ShellOpenResult server = ShellOpen({ program,
                    ":" + std::to_string(number) + " -nolisten tcp -screen 0 320x200x24", "" });
                if (!server.started)
                    return;
                m_name = ":" + std::to_string(number);
                for (int tries = 0; tries < 100 && !m_client; ++tries) {
                    int error = 0;
                    if (WaitForProcessEnd(server.process, 50, error) != ProcessWait::TimedOut)
                        break; // that number was taken after all
                    m_client = XOpenDisplay(m_name.c_str());
                }
                if (m_client)
                    m_server = std::move(server.process);
            }
        }
        ~XServer()
        {
            if (m_client)
                XCloseDisplay(m_client);
            if (m_server.IsOpen()) {
                ::kill(static_cast<pid_t>(m_server.Id()), SIGTERM);
                int error = 0;
                for (int i = 0; i < 100; ++i)
                    if (WaitForProcessEnd(m_server, 50, error) != ProcessWait::TimedOut)
                        break;
            }
        }
        Display* Client() const { return m_client; }
        const std::string& Name() const { return m_name; }

        Window MakeWindow()
        {
            const Window w
                = XCreateSimpleWindow(m_client, DefaultRootWindow(m_client), 0, 0, 50, 50, 0, 0, 0);
            return w;
        }

    private:
        ProcessHandle m_server;
        Display* m_client = nullptr;
        std::string m_name;
    };

    TEST(DesktopWindowsTest, ReadsOtherProgramsWindowsFromTheDisplay)
    {
        XServer server;
        if (!server.Client())
            GTEST_SKIP() << "no X server to test with";
        Display* x = server.Client();
        const Window simulator = server.MakeWindow();
        XStoreName(x, simulator, "Train Simulator");
        XClassHint hint { const_cast<char*>("train.exe"), const_cast<char*>("TrainSim") };
        XSetClassHint(x, simulator, &hint);
        const unsigned long pid = 4242;
        XChangeProperty(x, simulator, XInternAtom(x, "_NET_WM_PID", False), XA_CARDINAL, 32,
            PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);

        const Window unicode = server.MakeWindow();
        XStoreName(x, unicode, "plain");
        const std::string name = "Z\xc3\xbcrich";
        XChangeProperty(x, unicode, XInternAtom(x, "_NET_WM_NAME", False),
            XInternAtom(x, "UTF8_STRING", False), 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()));

        const Window latin = server.MakeWindow();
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
