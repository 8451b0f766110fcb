#include "tests/shell/shell_fixture.h"

#include "core/item_set.h"
#include "tests/support/model_files.h"
#include "tests/support/msts_files.h"
#include "viewer/ui/viewer_form.h"

#include <QApplication>

namespace quenby::testing {
namespace {

    std::vector<TViewerForm*> ViewerWindows()
    {
        std::vector<TViewerForm*> windows;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<TViewerForm*>(widget))
                windows.push_back(form);
        return windows;
    }

    class ViewerWiringTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            if (!GenerateInstallation(env))
                GTEST_SKIP() << "no generator";
            WriteMstsFile("C:\\MSTS\\TRAINS\\TRAINSET\\VIEWED\\box.wag",
                "SIMISA@@@@@@@@@@JINX0D0t______",
                "Wagon ( box\n\tType ( Freight )\n\tWagonShape ( box.s )\n\tSize ( 2m 2m 4m "
                ")\n)\n");
            WriteBytes("C:\\MSTS\\TRAINS\\TRAINSET\\VIEWED\\box.s",
                ShapeBinaryFile(TexturedBoxShape(), true));
        }
        WindowServices services;
    };

    TEST_F(ViewerWiringTest, TheLinkOpensAWindowTheTimerLoadsItAndTheCloseFreesIt)
    {
        auto form = StartMainForm(services);
        ASSERT_TRUE(services.services.links.ShowItemInViewer);
        ItemSet item;
        item.PType = PTYPE_STOCK_ITEM;
        item.FileName = "VIEWED\\box.wag";
        item.Description = "Car 4";
        services.services.links.ShowItemInViewer(item);
        if (!ShellProgram().ViewerControlRegistered) {
            // No OpenGL on this display (the offscreen platform without an X server): the
            // viewer makes no window, and nothing fails.
            EXPECT_TRUE(ViewerWindows().empty());
            EXPECT_TRUE(env.messages.shown.empty());
            GTEST_SKIP() << "no OpenGL here: the window is tested under the virtual X server";
        }
        ASSERT_EQ(ViewerWindows().size(), 1u);
        TViewerForm* viewer = ViewerWindows().front();
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_EQ(viewer->windowTitle(), "Car 4");
        // The next tick loads the models; the caption showed the shape while it loaded.
        form->Timer1Timer();
        EXPECT_EQ(viewer->windowTitle(), "Car 4");
        EXPECT_TRUE(env.messages.shown.empty());

        // A consist whose stock is missing opens nothing.
        item.PType = PTYPE_CONSIST;
        item.FileName = "No such.con";
        services.services.links.ShowItemInViewer(item);
        EXPECT_EQ(ViewerWindows().size(), 1u);

        // Closing the main window closes and frees every viewer.
        ShellProgram().CloseSilently = true;
        EXPECT_TRUE(form->FormClose());
        EXPECT_TRUE(ViewerWindows().empty());
    }

} // namespace
} // namespace quenby::testing
