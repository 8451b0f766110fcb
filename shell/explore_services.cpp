/*
 * Links the engine's explore calls to the free functions that do the work, handing them the
 * program's collection, the base activity and the duplicate-file question. GenerateExploreActivity
 * has to succeed first: it stores the session that the finish, and the watch in modes other than
 * 0, work on. The temp-file cleanup and the window title read need no session.
 */
#include "shell/explore_services.h"

#include "content/explore_files.h"
#include "core/program_identity.h"
#include "core/shared_state.h"
#include "shell/program_services.h"

namespace quenby {

EasyExploreServices::EasyExploreServices(const ProgramServices& services)
    : m_services(services)
{
}

// The pointer is fetched anew at each call, so a question wired after construction is still seen.
// On null the callers give up without touching the session's files.
DuplicateFileQuestion* EasyExploreServices::Question() const
{
    DuplicateFileQuestion* question = m_services.engine.duplicateQuestion;
    return ServiceWired(question, "duplicateQuestion") ? question : nullptr;
}

int EasyExploreServices::ExploreWaitCallback(int mode)
{
    if (mode != 0 && !m_session) {
        // A watch without a session of its own has nothing it could finish.
        ShowInternalError("ExploreServices", __LINE__, std::to_string(mode));
        return 0;
    }
    DuplicateFileQuestion* question = Question();
    if (!question)
        return 0;
    // Only mode 0 can arrive here without a session; it then works on a default-made one.
    return ExploreWaitStep(
        ProgramCollection(), m_session.value_or(ExploreSession {}), mode, *question);
}

void EasyExploreServices::FinishExploreActivity()
{
    DuplicateFileQuestion* question = Question();
    if (m_session && question)
        quenby::FinishExploreActivity(ProgramCollection(), *m_session, *question);
}

void EasyExploreServices::DeleteExploreTempFiles(const std::string& routeFolder, StringList* names)
{
    quenby::DeleteExploreTempFiles(ProgramCollection(), routeFolder, names);
}

bool EasyExploreServices::GenerateExploreActivity()
{
    // Dropped before anything can fail, so a failed generation never leaves the previous session
    // for the finish to act on.
    m_session.reset();
    DuplicateFileQuestion* question = Question();
    if (!Program().ExploreBaseActivity || !question)
        return false;
    ExploreSession session;
    if (!quenby::GenerateExploreActivity(
            ProgramCollection(), m_baseInfo, Program().ExploreSetup, session, *question))
        return false;
    m_session = session;
    return true;
}

void EasyExploreServices::ReloadSavedExplores()
{
    if (ServiceWired(m_reload, "ReloadSavedExplores"))
        m_reload();
}

ProcessesInfo EasyExploreServices::ReadMSTSTitleClass()
{
    return quenby::ReadMSTSTitleClass(m_programFolder);
}

} // namespace quenby
