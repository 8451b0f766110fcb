// quenby_viewer_bench: the 3D viewer on a consist of ten vehicles of real size (2,000 triangles
// each, a 512 by 512 texture with its mipmaps each, five shapes each used twice), opened from the
// files and drawn, in a window of the viewer's own size and in a taller one. Needs a display
// (scripts/bench viewer starts a virtual one). Exit code 1 when a target was missed.

#include "content/content_state.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "platform/file_system.h"
#include "tests/support/model_files.h"
#include "tests/support/msts_files.h"
#include "viewer/ui/program_viewers.h"
#include "viewer/ui/viewer_form.h"
#include "viewer/viewer_files.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace quenby {
namespace {

    constexpr double OPEN_TARGET_SECONDS = 1.0;
    constexpr double FPS_TARGET = 30;
    constexpr int VEHICLES = 10;
    constexpr int SHAPES = 5;
    constexpr int FRAMES = 120;
    const std::string HEADER = "SIMISA@@@@@@@@@@JINX0D0t______";

    void WriteCollection()
    {
        const std::vector<testing::AceChannel> rgba = { { 3, 8 }, { 4, 8 }, { 5, 8 }, { 6, 8 } };
        for (int s = 0; s < SHAPES; ++s) {
            const std::string folder = "C:\\MSTS\\TRAINS\\TRAINSET\\CAR" + std::to_string(s) + "\\";
            testing::WriteMstsFile(folder + "car.wag", HEADER,
                "Wagon ( car\n\tType ( Freight )\n\tWagonShape ( car.s )\n"
                "\tSize ( 3m 4m 20m )\n)\n");
            testing::WriteBytes(
                folder + "car.s", testing::ShapeBinaryFile(testing::GridShape(2000, 18), true));
            std::vector<std::vector<uint8_t>> levels;
            for (int i = 0; 512 >> i >= 1; ++i)
                levels.push_back(testing::AcePattern(512 >> i, 512 >> i, i + s));
            testing::WriteBytes(
                folder + "grid.ace", testing::AceChannelFile(512, 512, rgba, levels, true));
        }
        std::string body = "Train (\n\tTrainCfg ( Ten\n\t\tName ( Ten )\n\t\tSerial ( 1 )\n";
        for (int v = 0; v < VEHICLES; ++v)
            body += "\t\tWagon (\n\t\t\tUiD ( " + std::to_string(v)
                + " )\n\t\t\tWagonData ( car CAR" + std::to_string(v % SHAPES) + " )\n\t\t)\n";
        body += "\t)\n)\n";
        testing::WriteMstsFile("C:\\MSTS\\TRAINS\\CONSISTS\\Ten.con", HEADER, body);
    }

    // Opens the consist, draws it and reports; false when a target was missed.
    bool Run(const char* what, QWidget& mainWindow)
    {
        ViewerWindowList* view = nullptr;
        QtViewerHost host(&mainWindow, view);
        ViewerWindowList list(host, ViewerConfig {});
        view = &list;
        ItemSet item;
        item.PType = PTYPE_CONSIST;
        item.FileName = "Ten.con";
        item.Description = "Ten";
        ContentScope scope = ProgramContentScope();

        QElapsedTimer clock;
        clock.start();
        if (!list.ViewItemInViewer(item, scope)) {
            std::printf("  the consist was not found\n");
            return false;
        }
        SVIEWWindowInfo& entry = *list.Entries().back();
        auto& form = static_cast<TViewerForm&>(*entry.Form);
        QElapsedTimer waited;
        waited.start();
        while (!form.GlCanvas().isValid() && waited.elapsed() < 5000)
            QApplication::processEvents();
        list.ServiceViewerWindows(false);
        form.GlCanvas().Refresh();
        const double open = clock.nsecsElapsed() / 1e9;
        if (entry.State != VIEWER_STATE_READY) {
            std::printf("  the consist did not load\n");
            return false;
        }
        clock.restart();
        // Each frame a step of the animation, drawn and read back whole: the reading is part of
        // the figure, so the drawing itself is faster still.
        for (int i = 0; i < FRAMES; ++i) {
            list.KeyDown(form, ViewerKey::A, 0);
            if (form.GlCanvas().Frame().isNull()) {
                std::printf("  nothing was drawn\n");
                return false;
            }
        }
        const double fps = FRAMES / (clock.nsecsElapsed() / 1e9);
        const bool met = open < OPEN_TARGET_SECONDS && fps >= FPS_TARGET;
        std::printf("  %-34s window %4d x %3d   open %7.1f ms (target < %.0f)   %6.1f fps "
                    "(target >= %.0f)%s\n",
            what, form.GlCanvas().width(), form.GlCanvas().height(), open * 1000,
            OPEN_TARGET_SECONDS * 1000, fps, FPS_TARGET, met ? "" : "   MISSED");
        list.ServiceViewerWindows(true);
        return met;
    }

} // namespace
} // namespace quenby

int main(int argc, char** argv)
{
    using namespace quenby;
    char pattern[] = "/tmp/quenby-viewer-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        std::fprintf(stderr, "quenby_viewer_bench: no temporary folder\n");
        return 2;
    }
    const std::filesystem::path root = made;
    std::filesystem::create_directories(root / "c" / "MSTS");
    std::filesystem::create_directories(root / "c" / "STORE" / "QBDATA");
    setenv("QUENBY_DRIVES", ("C=" + (root / "c").string()).c_str(), 1);
    setenv("QUENBY_REGISTRY", (root / "Quenby.reg").c_str(), 1);
    setenv("WINEPREFIX", (root / "wine").c_str(), 1);

    QApplication app(argc, argv);
    ProgramState state;
    ScopedProgramState installed(state);
    state.MstsFolder = "C:\\MSTS";
    state.StoreFolder = "C:\\STORE";
    WriteCollection();
    QWidget mainWindow;
    mainWindow.setGeometry(0, 0, 1000, 700);

    std::printf("The 3D viewer: %d vehicles, %d shapes of 2,000 triangles, textures 512 x 512\n",
        VEHICLES, SHAPES);
    bool met = Run("the viewer's own height", mainWindow);
    WriteSetting(VIEWER_HEIGHT_SETTING, "480");
    met = Run("a window 480 high", mainWindow) && met;
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return met ? 0 : 1;
}
