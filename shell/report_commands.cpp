#include "shell/report_commands.h"

#include "content/content_state.h"
#include "content/item_lists.h"
#include "content/statistics.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/string_list.h"
#include "core/user_interface.h"
#include "engine/move_engine.h"
#include "shell/classic_tree.h"
#include "shell/item_information.h"
#include "tools/where_used.h"

namespace quenby {

namespace {
    void AppendStatisticsBlock(
        TextPane* pane, const std::string& titleKey, const StatisticsInfo& counts, bool endLine)
    {
        const auto line = [pane](const std::string& label, const std::string& count) {
            pane->AppendLine(label + ":\t" + count);
        };
        pane->SetBold(true);
        pane->AppendLine("\t" + Msg(titleKey));
        pane->SetBold(false);
        line("\t\t" + Msg("TREE_HEADING_ROUTES"), FormatCount(counts.RouteCount));
        line("\t\t" + Msg("TREE_HEADING_ACTIVITIES"), FormatCount(counts.ActivityCount));
        line("\t\t" + Msg("TREE_HEADING_SERVICES"), FormatCount(counts.ServiceCount));
        line("\t\t" + Msg("TREE_HEADING_PATHS"), FormatCount(counts.PathCount));
        line("\t\t" + Msg("TREE_HEADING_CONSISTS"), FormatCount(counts.ConsistCount));
        pane->AppendLine("\t\t" + Msg("TREE_HEADING_STOCK_ITEMS") + ":");
        line("\t\t    " + Msg("TREE_HEADING_ENGINES"), FormatCount(counts.EngineCount));
        line("\t\t    " + Msg("TREE_HEADING_WAGONS"), FormatCount(counts.WagonCount));
        line("\t\t    " + Msg("TREE_HEADING_TOTAL"),
            FormatCount(counts.EngineCount + counts.WagonCount));
        if (endLine)
            pane->AppendLine("");
    }

    StatisticsInfo Sum(const StatisticsInfo& a, const StatisticsInfo& b)
    {
        StatisticsInfo sum;
        sum.RouteCount = a.RouteCount + b.RouteCount;
        sum.ActivityCount = a.ActivityCount + b.ActivityCount;
        sum.ServiceCount = a.ServiceCount + b.ServiceCount;
        sum.PathCount = a.PathCount + b.PathCount;
        sum.ConsistCount = a.ConsistCount + b.ConsistCount;
        sum.EngineCount = a.EngineCount + b.EngineCount;
        sum.WagonCount = a.WagonCount + b.WagonCount;
        return sum;
    }
} // namespace

void ReportStatistics(TextPane* pane)
{
    if (!pane)
        return;
    const ReportPhase phase;
    ScopedHourglass hourglass;
    ClearReport(pane);
    StatusScope status("STATS");
    const Collection roots = ProgramCollection();
    StatisticsInfo inUse;
    CountContentFiles(roots, inUse, roots.MstsFolder);
    WriteMemoHeading(Msg("TREE_HEADING_STATISTICS"), pane);
    AppendStatisticsBlock(pane, "TREE_HEADING_IN_USE", inUse, true);
    StatisticsInfo inStore;
    CountContentFiles(roots, inStore, roots.StoreFolder);
    AppendStatisticsBlock(pane, "TREE_HEADING_IN_STORE", inStore, true);
    AppendStatisticsBlock(pane, "TREE_HEADING_TOTALS", Sum(inUse, inStore), false);
    pane->SetFixedPitchText();
}

void ReportWhereUsedOfNode(const TreeNode* node, TextPane* pane)
{
    if (!node)
        return;
    const ItemSet& item = *node->Data();
    ShowItemInformation(item, pane);
    StringList items;
    items.SetSorted(true);
    items.SetDuplicates(StringList::Duplicates::Ignore);
    if (item.PType & (PTYPE_EXPLORE_MODE_PATH | PTYPE_MAINTENANCE_PATH))
        items.Add(item.Folder + "\\" + item.FileName);
    else
        items.Add(item.FileName);
    BusyScope busy;
    ReportWhereUsed(pane, items, WHERE_USED_MODE_ALL);
}

void RebuildCacheFiles()
{
    {
        BusyScope busy;
        ScopedHourglass hourglass;
        ContentScope scope = ProgramContentScope();
        scope.CacheRebuildRunning = true;
        ProgramState& program = Program();
        const struct {
            RecordList<ItemSet>& list;
            const char* status;
            bool (*build)(ContentScope&, RecordList<ItemSet>&, bool, StringList*);
        } caches[] = {
            { program.StockCacheList, "CONSSTK", BuildAllStockItems },
            { program.ConsistCacheList, "CONS", BuildAllConsistItems },
            { program.PathCacheList, "PATH", BuildAllPathItems },
        };
        for (const auto& cache : caches) {
            ClearRecordList(RECORD_ITEM_SET, cache.list);
            StatusScope status(cache.status);
            cache.build(scope, cache.list, true, nullptr);
        }
    }
    if (ReadSettingBool("Confirm Completion"))
        ShowMessage(Msg("PROCESS_COMPLETED"), MessageIcon::Information);
}

bool CheckAttributesOfFolders(TextPane* pane)
{
    const ReportPhase phase;
    StatusScope status("ATTR");
    ScopedHourglass hourglass;
    ClearReport(pane);
    bool clean = CheckFileAttributes(Program().MstsFolder);
    if (clean)
        clean = CheckFileAttributes(Program().StoreFolder);
    if (!clean)
        AddReportEntry(2, nullptr, Msg("CHECKATTR_ERROR3"), pane);
    return clean;
}

} // namespace quenby
