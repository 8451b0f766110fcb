#pragma once
// A temporary MSTS folder and storage folder on drive C:, simulator files written in their own
// form, a main window that records its status bar and Information pane, and the caches in memory.

#include "core/data_files.h"
#include "core/shared_state.h"
#include "core/user_interface.h"
#include "platform/file_system.h"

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

// UTF-8 to UTF-16LE, enough for fixtures (surrogate pairs included).
inline std::string Utf16Le(const std::string& utf8)
{
    std::string out;
    auto put = [&](unsigned unit) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    };
    for (size_t i = 0; i < utf8.size();) {
        unsigned c = static_cast<unsigned char>(utf8[i]);
        unsigned code = c;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra)
            code = c & (0x3F >> extra);
        ++i;
        for (int k = 0; k < extra && i < utf8.size(); ++k, ++i)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        if (code >= 0x10000) {
            code -= 0x10000;
            put(0xD800 + (code >> 10));
            put(0xDC00 + (code & 0x3FF));
        } else {
            put(code);
        }
    }
    return out;
}

class RecordingPane : public TextPane {
public:
    int LineCount() const override { return static_cast<int>(lines.size()); }
    bool AppendLine(const std::string& line) override
    {
        lines.push_back(line);
        return true;
    }
    void Clear() override { lines.clear(); }
    std::string Text() const override
    {
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i)
            text += (i ? "\n" : "") + lines[i];
        return text;
    }
    void SetText(const std::string& text) override { lines = { text }; }
    int TextLength() const override { return static_cast<int>(Text().size()); }
    void SetCaret(int) override { }
    void SetCentred(bool) override { }
    void SetBoldUnderline(bool) override { }
    void SetTabStops(const std::vector<int>&) override { }

    std::vector<std::string> lines;
};

class RecordingStatusBar : public StatusPanels {
public:
    std::string PanelText(int panel) const override { return panels[panel & 1]; }
    void SetPanelText(int panel, const std::string& text) override { panels[panel & 1] = text; }
    void SetPanelWidth(int, int) override { }
    int Height() const override { return 20; }
    void Repaint() override { ++repaints; }

    std::string panels[2];
    int repaints = 0;
};

class RecordingMainWindow : public MainWindowHost {
public:
    StatusPanels* StatusBar() override { return &bar; }
    TextPane* InformationPane() override { return &pane; }
    int Top() const override { return 0; }
    int Left() const override { return 0; }
    int Width() const override { return 800; }
    int Height() const override { return 600; }
    void SetHeight(int) override { }
    bool IsMaximized() const override { return false; }
    void SetBusyControlsEnabled(bool) override { }
    void ProcessPendingEvents() override { }
    void SetHourglass(bool) override { }
    std::string CurrentHint() const override { return {}; }
    std::vector<int> LanguageMenuTags() const override { return {}; }
    void SetLanguageMenuChecked(int, bool) override { }
    void ApplySettingsToMainForm() override { }

    RecordingStatusBar bar;
    RecordingPane pane;
};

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
        char pattern[] = "/tmp/quenby-stock-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        SetDriveMap("C=" + m_dir);
        MstsFolder = "C:\\MSTS";
        StoreFolder = "C:\\STORE";
        std::filesystem::create_directories(m_dir + "/MSTS/TRAINS/TRAINSET");
        std::filesystem::create_directories(m_dir + "/MSTS/TRAINS/CONSISTS");
        std::filesystem::create_directories(m_dir + "/STORE/TRAINS/TRAINSET");
        std::filesystem::create_directories(m_dir + "/STORE/TRAINS/CONSISTS");
        InvalidateListingCache();
        ResetSharedState();
        m_previousWindow = Ui().mainWindow;
        Ui().mainWindow = &window;
    }

    void TearDown() override
    {
        Ui().mainWindow = m_previousWindow;
        ResetSharedState();
        std::filesystem::remove_all(m_dir);
        InvalidateListingCache();
        ResetDriveMap();
    }

    // The host path of a Windows path on drive C: (as written, no case resolution).
    std::string Host(const std::string& windowsPath) const
    {
        std::string rest = windowsPath.substr(2);
        for (char& c : rest)
            if (c == '\\')
                c = '/';
        return m_dir + rest;
    }

    // Writes a file the way the simulator stores text: byte-order mark, header line, CR LF.
    void WriteMsts(const std::string& windowsPath, const std::string& body,
        const std::string& header = ENGINE_HEADER)
    {
        std::string text = header + "\r\n\r\n";
        for (char c : body) {
            if (c == '\n')
                text += '\r';
            text += c;
        }
        WriteBytes(windowsPath, "\xFF\xFE" + Utf16Le(text));
    }

    void WriteBytes(const std::string& windowsPath, const std::string& bytes)
    {
        const std::string host = Host(windowsPath);
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        std::ofstream(host, std::ios::binary | std::ios::trunc) << bytes;
        InvalidateListingCache();
    }

    // Moves a file's write time by whole minutes, so that its DOS date-time changes.
    void Touch(const std::string& windowsPath, int minutes)
    {
        const std::string host = Host(windowsPath);
        std::filesystem::last_write_time(
            host, std::filesystem::last_write_time(host) + std::chrono::minutes(minutes));
        InvalidateListingCache();
    }

    std::string Detail() const { return window.bar.panels[1]; }

    Watchdog watchdog { std::chrono::seconds(60) };
    std::string m_dir;
    RecordingMainWindow window;
    CacheFileInfo stockCache;
    CacheFileInfo consistCache;

private:
    MainWindowHost* m_previousWindow = nullptr;
};

} // namespace quenby::testing
