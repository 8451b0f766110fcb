/*
 * Builds the content tree without a window, marks its routes and activities as stored or in use,
 * and times plain renames of definition files as a yardstick. Load has to come first, since
 * marking, finding and counting routes walk the tree it builds. Files are known by keys in
 * capitals: DefinitionFiles lists them for comparison, and BareRenames turns each key back into
 * the spelling on disk before it renames.
 */
#include "bench/go_world.h"

#include "bench/bench_support.h"

#include "content/content_state.h"
#include "core/shared_state.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sys/syscall.h>
#include <unistd.h>

namespace quenby::bench {

namespace {
    bool IsRoute(ObjectTreeNode* node)
    {
        return (node->Data()->PType & PTYPE_ROUTE) && !(node->Data()->PType & PTYPE_HEADING);
    }
} // namespace

void BenchShell::Load()
{
    RecordList<ItemSet> items;
    ContentScope scope = ProgramContentScope();
    BuildTreeItems(scope, items, LIST_MODE_SIMULATION, true, true);
    tree = ItemTree(items);
    // The old tree is replaced, so the selection is dropped with it; a route found before a second
    // Load has to be looked up again.
    selected = nullptr;
}

void BenchShell::Mark(int all, ObjectTreeNode* route, int state)
{
    for (ObjectTreeNode* node : NodesInDisplayOrder(tree))
        if ((node->Data()->PType & (PTYPE_ROUTE | PTYPE_ACTIVITY))
            && !(node->Data()->PType & PTYPE_HEADING))
            node->Data()->StoreInd = all;
    // Must follow the loop above, which has just given this route the general state too.
    route->Data()->StoreInd = state;
    // The activities are two levels down: a child with the activity bit groups them, and its own
    // children take the state.
    for (int i = 0; i < route->ChildCount(); ++i)
        if (route->Child(i)->Data()->PType & PTYPE_ACTIVITY)
            for (int j = 0; j < route->Child(i)->ChildCount(); ++j)
                route->Child(i)->Child(j)->Data()->StoreInd = state;
}

ObjectTreeNode* BenchShell::FirstRoute()
{
    for (ObjectTreeNode* node : NodesInDisplayOrder(tree))
        if (IsRoute(node))
            return node;
    return nullptr;
}

size_t BenchShell::RouteCount()
{
    size_t routes = 0;
    for (ObjectTreeNode* node : NodesInDisplayOrder(tree))
        routes += IsRoute(node);
    return routes;
}

namespace fs = std::filesystem;

namespace {
    bool IsDefinition(const fs::path& path)
    {
        std::string ext = path.extension().string();
        for (char& c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const char* kind : { ".trk", ".act", ".asv", ".srv", ".pat", ".con", ".eng", ".wag" })
            if (ext == kind)
                return true;
        return false;
    }

    int RenameNoReplaceHost(const std::string& from, const std::string& to)
    {
        // With RENAME_NOREPLACE the kernel fails with EEXIST instead of overwriting. The result is
        // 0, or -1 with errno set.
        return static_cast<int>(::syscall(
            SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
    }
} // namespace

namespace {
    // Each definition file below root, by its key, as it is spelt there.
    std::map<std::string, std::string> SpeltDefinitionFiles(const fs::path& root)
    {
        std::map<std::string, std::string> files;
        if (!fs::exists(root))
            return files;
        const size_t skip = root.string().size() + 1;
        for (auto it = fs::recursive_directory_iterator(root);
             it != fs::recursive_directory_iterator(); ++it)
            if (IsDefinition(it->path()) && it->is_regular_file()) {
                std::string relative = it->path().string().substr(skip);
                // std::move is only a cast here, so DefinitionKey still copies the full text. Of
                // two names that differ only in case, emplace keeps the first.
                files.emplace(DefinitionKey(relative), std::move(relative));
            }
        return files;
    }
} // namespace

std::string DefinitionKey(std::string relative)
{
    for (char& c : relative)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return relative;
}

std::set<std::string> DefinitionFiles(const fs::path& root)
{
    std::set<std::string> files;
    for (auto& [key, spelt] : SpeltDefinitionFiles(root))
        files.insert(key);
    return files;
}

double BareRenames(const std::vector<std::string>& files, const fs::path& from, const fs::path& to)
{
    // The folder is walked before the clock starts, so the search is not counted as bare work.
    const std::map<std::string, std::string> spelt = SpeltDefinitionFiles(from);
    const auto start = Clock::now();
    std::set<std::string> made;
    for (const std::string& key : files) {
        const auto found = spelt.find(key);
        if (found == spelt.end()) {
            std::fprintf(stderr, "bare rename failed: %s (not found)\n", key.c_str());
            continue;
        }
        const std::string& file = found->second;
        const fs::path parent = (to / file).parent_path();
        // Only the first file of a folder creates it: 50 files in one folder cost one call. An
        // error is ignored here because the rename below then fails and reports it.
        if (made.insert(parent.string()).second) {
            std::error_code error;
            fs::create_directories(parent, error);
        }
        if (RenameNoReplaceHost((from / file).string(), (to / file).string()) != 0)
            std::fprintf(stderr, "bare rename failed: %s (%d)\n", file.c_str(), errno);
    }
    return SecondsSince(start);
}

} // namespace quenby::bench
