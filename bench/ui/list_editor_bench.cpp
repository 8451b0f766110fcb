// quenby_editor_bench <MSTS folder> [rounds]
// The consist editor's first fill on a generated installation with current caches, beside the
// read of the same consists from the caches, and a filter change; offscreen. Exit code 1 when a
// target was missed, 2 when the world could not be set up.

#include "bench/bench_support.h"

#include "content/content_scope.h"
#include "content/item_lists.h"
#include "core/shared_state.h"
#include "core/string_list.h"
#include "core/ui/image_lists.h"
#include "tools/ui/list_editor_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace quenby::bench {
namespace {

    constexpr double FILL_RATIO = 1.5; // first fill beside the cache read
    constexpr double FILTER_SECONDS = 0.1;

    // The editor's host with no main window: nothing selected, no routes, nothing started.
    class BenchHost : public ListEditorHost {
    public:
        ObjectTreeNode* SelectedNode() override { return nullptr; }
        void SelectNode(ObjectTreeNode*) override { }
        std::vector<ObjectTreeNode*> RouteNodes() override { return {}; }
        ListEditOutcome ApplyListEdit(
            const RecordList<ItemSet>&, uint32_t, RouteListsInfo&, int) override
        {
            return {};
        }
        QWidget* Window() override { return nullptr; }
        bool MaintenanceTabShown() override { return false; }
        bool ViewerAvailable(bool) override { return false; }
        void ShowItemInViewer(const ItemSet&) override { }
        void StartConBuilder() override { }
        void LaunchEditor(const ProgramLaunch&) override { }
        TextPane* InformationPane() override { return nullptr; }
        WhereUsedSearch* WhereUsed() override { return nullptr; }
        DuplicateFileQuestion& DuplicateQuestion() override { std::abort(); }
        void ShowInformationLater(const ItemSet&, TextPane*) override { }
        void ForgetPendingInformation() override { }
        std::string MenuCaption(const std::string& name) override { return name; }
        std::string MenuHint(const std::string&) override { return {}; }
        void FindInControl(QWidget*, bool) override { }
        bool CanFindNext(QWidget*) override { return false; }
        void SaveControlText(QWidget*) override { }
        void PrintControlText(QWidget*) override { }
    };

    // The consists as the editor's fill reads them with current caches.
    double CacheRead(size_t& items)
    {
        RecordList<ItemSet> consists;
        ContentScope scope { ProgramCollection(), Program().Lots };
        const double start = Clock::now();
        BuildAllConsistItems(scope, consists, false, nullptr);
        items = consists.size();
        return SecondsSince(start);
    }

    bool Run(BenchWorld& world)
    {
        ProgramState& state = Program();
        ContentScope scope { ProgramCollection(), state.Lots };
        // The caches are built once, as the splash would; then they are current.
        BuildAllStockItems(scope, state.StockCacheList, false, nullptr);
        RecordList<ItemSet> warm;
        BuildAllConsistItems(scope, warm, false, nullptr);
        warm.clear();

        double read = 1e9, fill = 1e9, change = 0, mask = 0;
        size_t items = 0;
        int rows = 0;
        for (int round = 0; round < std::max(1, Rounds()); ++round) {
            world.FreshStart();
            read = std::min(read, CacheRead(items));
            world.FreshStart();
            state.ConsistCacheList.clear();
            state.ConsistsMoved = true;
            BenchHost host;
            TEditListsDlg dialog(FilterEditor::Consists, LIST_EDITOR_VIEW_ALL, host, {}, nullptr);
            const double start = Clock::now();
            dialog.FormShow();
            fill = std::min(fill, SecondsSince(start));
            // A status filter that shows everything, then a ticked type box, then a name mask.
            auto* status = dialog.findChild<QComboBox*>("StoreIndCmbx");
            status->setCurrentIndex(status->count() - 1);
            rows = dialog.AvailableModel().rowCount();
            double worst = 0;
            for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
                const double tick = Clock::now();
                box->click();
                worst = std::max(worst, SecondsSince(tick));
                box->click();
            }
            change = round == 0 ? worst : std::min(change, worst);
            auto* name = dialog.findChild<QComboBox*>("ConsistNameFilterCmbx");
            name->setEditText(QStringLiteral("*1*"));
            const double typed = Clock::now();
            dialog.FilterComboKey(name, Qt::Key_Return, {});
            const double masked = SecondsSince(typed);
            mask = round == 0 ? masked : std::min(mask, masked);
            dialog.reject();
        }
        const double ratio = read > 0 ? fill / read : 0;
        std::printf("\nConsist editor, View All, current caches (%zu consists, %zu stock items):\n",
            items, state.StockCacheList.size());
        std::printf("  read from the caches  %10s\n", Millis(read).c_str());
        std::printf("  first fill            %10s  x%.2f (target x%.1f), %d rows\n",
            Millis(fill).c_str(), ratio, FILL_RATIO, rows);
        std::printf("  filter change (worst box) %6s  (target %s)\n", Millis(change).c_str(),
            Millis(FILTER_SECONDS).c_str());
        std::printf("  name mask with Enter  %10s\n", Millis(mask).c_str());
        if (world.messages.count > 0)
            std::printf("  %d message boxes, the first: %s\n", world.messages.count,
                world.messages.first.empty() ? "" : world.messages.first[0].c_str());
        return ratio <= FILL_RATIO && change <= FILTER_SECONDS && mask <= FILTER_SECONDS;
    }

} // namespace
} // namespace quenby::bench

int main(int argc, char** argv)
{
    using namespace quenby::bench;
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <MSTS folder> [rounds]\n", argv[0]);
        return 2;
    }
    if (argc == 3)
        SetRounds(std::atoi(argv[2]));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchWorld world(argv[1]);
    if (!world.Ready()) {
        std::fprintf(stderr, "quenby_editor_bench: %s\n", world.Problem().c_str());
        return 2;
    }
    quenby::CreateFixedDefsForm();
    const bool met = Run(world);
    std::fflush(stdout);
    return met ? 0 : 1;
}
