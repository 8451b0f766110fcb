#include "content/explore_files.h"

#include "core/file_helpers.h"
#include "core/messages.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/string_list.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "platform/file_system.h"
#include "platform/relative_path.h"

#include <vector>

namespace quenby {

namespace {

    bool IsExploreName(const std::string& name)
    {
        return StartsWithText(name, EXPLORE_TEMP_PREFIX) || SameText(name, EXPLORE_MARKER_FILE);
    }

    // Takes the explore names out of the list in one pass, keeping the list's own order and
    // settings; true when any went.
    bool RemoveExploreNames(StringList& names)
    {
        std::vector<std::string> kept;
        kept.reserve(static_cast<size_t>(names.Count()));
        for (const std::string& name : names)
            if (!IsExploreName(name))
                kept.push_back(name);
        if (static_cast<int>(kept.size()) == names.Count())
            return false;
        names.Clear();
        for (const std::string& name : kept)
            names.Add(name);
        return true;
    }

    // Deletes the files of one folder whose names begin with the prefix and end in the
    // extension; the listing's mask is checked again so that nothing else can go.
    void DeleteTempFiles(const std::string& folder, const std::string& extension)
    {
        StringList files;
        ListFolderEntries(files, folder, false, EXPLORE_TEMP_PREFIX + "*" + extension, "0");
        for (const std::string& name : files)
            if (StartsWithText(name, EXPLORE_TEMP_PREFIX) && EndsWithText(name, extension))
                DeleteFileAt(folder + "\\" + name);
    }

    void DeleteFromRoot(const std::string& root, const RelativePath& routeFolder)
    {
        if (root.empty())
            return; // a folder not set up yet names nothing to tidy
        const std::string route = JoinRoot(root, routeFolder);
        const std::string activities = route + "\\Activities";
        DeleteTempFiles(activities, ".act");
        DeleteTempFiles(route + "\\Services", ".srv");
        const std::string marker = activities + "\\" + EXPLORE_MARKER_FILE;
        if (FileExists(marker))
            DeleteFileAt(marker);
    }

} // namespace

void DeleteExploreTempFiles(
    const Collection& roots, const std::string& routeFolder, StringList* names)
{
    if (names && !RemoveExploreNames(*names))
        return;
    const std::optional<RelativePath> route = RelativePath::Make(routeFolder);
    if (!route) {
        AddReportEntry(REPORT_LEVEL_ERROR, nullptr,
            Msg("TYPE_ROUTE_LEG") + " " + Msg("GENERAL_NOT_FOUND0") + Msg("GENERAL_NOT_FOUND2")
                + routeFolder + "'",
            MainInformationPane());
        return;
    }
    DeleteFromRoot(roots.MstsFolder, *route);
    DeleteFromRoot(roots.StoreFolder, *route);
}

} // namespace quenby
