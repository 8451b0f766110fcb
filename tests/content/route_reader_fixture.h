#pragma once
// The world of the route, path and activity reader tests: the test environment with its MSTS and
// storage folders, simulator files written in their own form, and the caches in memory.

#include "core/data_files.h"
#include "core/ini_file.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/string_list.h"
#include "platform/file_system.h"
#include "tests/support/msts_files.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace quenby::testing {

inline const std::string TRK_HEADER = "SIMISA@@@@@@@@@@JINX0r0t______";
inline const std::string ACT_HEADER = "SIMISA@@@@@@@@@@JINX0a0t______";
inline const std::string SRV_HEADER = "SIMISA@@@@@@@@@@JINX0v0t______";
inline const std::string TRF_HEADER = "SIMISA@@@@@@@@@@JINX0f0t______";
inline const std::string PAT_HEADER = "SIMISA@@@@@@@@@@JINX0P0t______";

class RouteReaderTest : public EnvironmentTest {
protected:
    void SetUp() override
    {
        Program().ExtendedActivityCache = false;
        scope.CacheRebuildRunning = false;
        SetProgressRefreshInterval(0);
    }
    void TearDown() override
    {
        // Flags the environment leaves alone.
        Program().ExtendedActivityCache = false;
        scope.CacheRebuildRunning = false;
        SetProgressRefreshInterval(20);
    }

    static std::string Msts() { return TestEnvironment::Msts; }
    static std::string Store() { return TestEnvironment::Store; }

    // Writes <root>\<relative> as the simulator does.
    void Write(const std::string& root, const std::string& relative, const std::string& header,
        const std::string& body)
    {
        WriteMstsFile(root + "\\" + relative, header, body);
        InvalidateListingCache();
    }

    // Moves a file's write time by whole minutes, so that its DOS date-time changes.
    void Touch(const std::string& windowsPath, int minutes)
    {
        const std::string host = env.HostPath(windowsPath);
        std::filesystem::last_write_time(
            host, std::filesystem::last_write_time(host) + std::chrono::minutes(minutes));
        InvalidateListingCache();
    }

    // The "key=value" lines of a cache section, in order.
    static std::vector<std::string> SectionLines(const IniFile& ini, const std::string& section)
    {
        StringList lines;
        ini.ReadSectionValues(section, lines);
        return lines.Items();
    }

    static std::vector<std::string> Items(const StringList& list) { return list.Items(); }

    // Runs the call while the process can open no further file: a file that exists then cannot
    // be opened, whatever rights the test runs with. The folders are listed first, so that
    // finding the file needs no handle.
    template <typename Call> static auto WithNoFreeFileHandle(const std::string& path, Call call)
    {
        (void)FileDosDateTime(path);
        rlimit old {};
        getrlimit(RLIMIT_NOFILE, &old);
        const int lowest = ::open("/dev/null", O_RDONLY);
        ::close(lowest);
        rlimit tight = old;
        tight.rlim_cur = static_cast<rlim_t>(lowest);
        setrlimit(RLIMIT_NOFILE, &tight);
        auto result = call();
        setrlimit(RLIMIT_NOFILE, &old);
        return result;
    }

    CacheFileInfo cache;
};

} // namespace quenby::testing
