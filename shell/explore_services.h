#pragma once
// The Easy page's part in an explore session, as the engine and the launcher call it: the
// session's files written just before the simulator starts, the watch on the running simulator,
// the finish once the simulator has taken the session, and the tidy-up afterwards.

#include "content/activity_reader.h"
#include "core/launch.h"
#include "easy/explore_activity.h"
#include "engine/shell_services.h"

#include <functional>
#include <optional>
#include <string>

namespace quenby {

struct ProgramServices;

class EasyExploreServices : public ExploreServices, public ExploreWatcher {
public:
    // services: its duplicate-file question answers the moves of the base activity.
    explicit EasyExploreServices(const ProgramServices& services);

    // The folder whose QB_TEMP_PARAM.DAT names the simulator's window (a Windows path).
    void SetProgramFolder(const std::string& windowsFolder) { m_programFolder = windowsFolder; }
    // The base activity as it was read when the Easy page chose it; the generation takes its
    // route id and folder from it.
    ActivityInfo& BaseActivityInfo() { return m_baseInfo; }
    // What the Easy page does after a waited session that reloaded a saved explore.
    void SetReloadSavedExplores(std::function<void()> reload) { m_reload = std::move(reload); }
    // The session of the last generation that succeeded; none before.
    const std::optional<ExploreSession>& Session() const { return m_session; }

    // ExploreServices and ExploreWatcher
    int ExploreWaitCallback(int mode) override;
    void FinishExploreActivity() override;
    void DeleteExploreTempFiles(const std::string& routeFolder, StringList* names) override;
    bool GenerateExploreActivity() override;
    void ReloadSavedExplores() override;
    ProcessesInfo ReadMSTSTitleClass() override;

private:
    DuplicateFileQuestion* Question() const;

    const ProgramServices& m_services;
    std::string m_programFolder;
    ActivityInfo m_baseInfo;
    std::optional<ExploreSession> m_session;
    std::function<void()> m_reload;
};

} // namespace quenby
