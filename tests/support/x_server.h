#pragma once
// A private X server (Xvfb) for one test, with a client connection of the test's own; no client
// where none is installed, so that the test can skip.

#include "platform/process.h"

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Xlib's macros come after every header of the program.
#include <X11/Xlib.h>

namespace quenby::testing {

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
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    Display* Client() const { return m_client; }
    const std::string& Name() const { return m_name; }

private:
    ProcessHandle m_server;
    Display* m_client = nullptr;
    std::string m_name;
};

} // namespace quenby::testing
