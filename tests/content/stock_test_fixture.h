#pragma once
// The shared test environment (C:\MSTS and C:\STORE in a private folder, a fake main window) with
// the trees the stock tests use, the two caches in memory and a watchdog against readers that loop.

#include "content/content_state.h"
#include "core/data_files.h"
#include "core/shared_state.h"
#include "core/user_interface.h"
#include "platform/file_system.h"
#include "tests/support/msts_files.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quenby::testing {

inline const std::string ENGINE_HEADER = "SIMISA@@@@@@@@@@JINX0D0t______";

// A reader that loops for ever would stop the whole run without a word: end it loudly instead.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : m_thread([this, limit] {
            std::unique_lock lock(m_mutex);
            if (!m_done_cv.wait_for(lock, limit, [this] { return m_done; })) {
                std::fprintf(stderr, "a reader did not return within %d s\n",
                    static_cast<int>(limit.count()));
                std::abort();
            }
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_done_cv.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done_cv;
    bool m_done = false;
    std::thread m_thread;
};

class StockTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* folder : { "C:\\MSTS\\TRAINS\\TRAINSET", "C:\\MSTS\\TRAINS\\CONSISTS",
                 "C:\\STORE\\TRAINS\\TRAINSET", "C:\\STORE\\TRAINS\\CONSISTS" })
            ASSERT_TRUE(CreateFolders(folder));
    }

    // The host path of a Windows path on drive C: (existing parts in their on-disk case).
    std::string Host(const std::string& windowsPath) const { return env.HostPath(windowsPath); }

    void WriteMsts(const std::string& windowsPath, const std::string& body,
        const std::string& header = ENGINE_HEADER)
    {
        WriteMstsFile(windowsPath, header, body);
    }
    void WriteBytes(const std::string& windowsPath, const std::string& bytes)
    {
        testing::WriteBytes(windowsPath, bytes);
    }
    // The simulator's form in bytes, for mutating.
    std::string Simulator(const std::string& body) const
    {
        return MstsFileBytes(ENGINE_HEADER, body);
    }

    // Moves a file's write time by whole minutes, so that its DOS date-time changes.
    void Touch(const std::string& windowsPath, int minutes)
    {
        const std::string host = Host(windowsPath);
        std::filesystem::last_write_time(
            host, std::filesystem::last_write_time(host) + std::chrono::minutes(minutes));
        InvalidateListingCache();
    }

    std::string Detail() const { return env.window.statusBar.texts[1]; }
    FakeTextPane& Pane() { return env.window.informationPane; }
    // The host folder that stands for drive C:.
    std::string DriveC() const { return (env.Root() / "c").string(); }

    Watchdog watchdog { std::chrono::seconds(60) };
    TestEnvironment env;
    ContentScope scope = ProgramContentScope();
    CacheFileInfo stockCache;
    CacheFileInfo consistCache;
};

} // namespace quenby::testing
