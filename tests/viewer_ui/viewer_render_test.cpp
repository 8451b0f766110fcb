#include "viewer/ui/program_viewers.h"
#include "viewer/ui/viewer_form.h"
#include "viewer/ui/viewer_help_window.h"

#include "core/item_set.h"
#include "core/messages.h"
#include "core/settings.h"
#include "platform/file_system.h"
#include "tests/support/model_files.h"
#include "tests/support/msts_files.h"
#include "tests/support/test_env.h"
#include "viewer/viewer_files.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace quenby::testing {
namespace {

    const std::string HEADER = "SIMISA@@@@@@@@@@JINX0D0t______";
    const std::string TRAINSET = "C:\\MSTS\\TRAINS\\TRAINSET\\";
    // The box's texture: a red that no background or shading of grey could give.
    const uint8_t RED[4] = { 220, 30, 30, 255 };
    constexpr uint32_t BACKGROUND = 0x00FF8000; // blue 0xFF, green 0x80, red 0: 0x00BBGGRR

    std::vector<uint8_t> Solid(int side)
    {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < side * side; ++i)
            pixels.insert(pixels.end(), RED, RED + 4);
        return pixels;
    }

    std::string BoxShape(ShapeForm form)
    {
        const SimisNode box = TexturedBoxShape();
        switch (form) {
        case ShapeForm::Text:
            return ShapeTextFile(box);
        case ShapeForm::Binary:
            return ShapeBinaryFile(box, false);
        case ShapeForm::CompressedBinary:
            break;
        }
        return ShapeBinaryFile(box, true);
    }

    class ViewerRenderTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            mainWindow.setGeometry(100, 100, 800, 600);
            WriteSetting("Viewer Background", std::to_string(BACKGROUND));
        }
        void TearDown() override { list.ServiceViewerWindows(true); }

        // A wagon of the box shape in its own folder, with the box's texture beside it.
        void Wagon(const std::string& folder, const std::string& shapeBytes, bool texture = true)
        {
            WriteMstsFile(TRAINSET + folder + "\\box.wag", HEADER,
                "Wagon ( box\n\tType ( Freight )\n\tWagonShape ( box.s )\n\tSize ( 2m 2m 4m "
                ")\n)\n");
            WriteBytes(TRAINSET + folder + "\\box.s", shapeBytes);
            const std::vector<AceChannel> rgb = { { 3, 8 }, { 4, 8 }, { 5, 8 } };
            if (texture)
                WriteBytes(TRAINSET + folder + "\\box body.ace",
                    AceChannelFile(16, 16, rgb, { Solid(16) }, true));
        }
        ItemSet Stock(const std::string& folder)
        {
            ItemSet item;
            item.PType = PTYPE_STOCK_ITEM;
            item.FileName = folder + "\\box.wag";
            item.Description = "Box wagon";
            return item;
        }
        // Opens the item, lets the timer's pass load it and waits for its first paint.
        SVIEWWindowInfo* Open(const ItemSet& item)
        {
            if (!list.ViewItemInViewer(item, scope))
                return nullptr;
            SVIEWWindowInfo* entry = list.Entries().back().get();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&Form(*entry)));
            list.ServiceViewerWindows(false);
            QApplication::processEvents();
            return entry;
        }
        static TViewerForm& Form(SVIEWWindowInfo& entry)
        {
            return static_cast<TViewerForm&>(*entry.Form);
        }
        static bool IsRed(QRgb pixel)
        {
            return qRed(pixel) > 60 && qRed(pixel) > 2 * qGreen(pixel)
                && qRed(pixel) > 2 * qBlue(pixel);
        }
        static bool IsBackground(QRgb pixel)
        {
            return qRed(pixel) == 0 && qGreen(pixel) == 0x80 && qBlue(pixel) == 0xFF;
        }

        QWidget mainWindow;
        ViewerWindowList* view = nullptr;
        QtViewerHost host { &mainWindow, view };
        ViewerConfig config { true, false, "", "C:\\SHOTS" };
        ViewerWindowList list { host, config };
        bool wired = [this] {
            view = &list;
            return true;
        }();
    };

    class ViewerFormsTest : public ViewerRenderTest,
                            public ::testing::WithParamInterface<ShapeForm> { };

    TEST_P(ViewerFormsTest, AShapeInEachFormIsDrawnTexturedWhereTheCameraLooks)
    {
        Wagon("BOX", BoxShape(GetParam()));
        SVIEWWindowInfo* entry = Open(Stock("BOX"));
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry->State, VIEWER_STATE_READY);
        EXPECT_TRUE(env.messages.shown.empty());
        const QImage frame = Form(*entry).GlCanvas().Frame();
        ASSERT_FALSE(frame.isNull());
        // The camera looks level at 2.25 m, just above the box's roof at 2 m: the box fills the
        // middle below the centre, the sky is everywhere else.
        const int cx = frame.width() / 2, cy = frame.height() / 2;
        EXPECT_TRUE(IsRed(frame.pixel(cx, cy + 25))) << std::hex << frame.pixel(cx, cy + 25);
        EXPECT_TRUE(IsRed(frame.pixel(cx - 20, cy + 40)));
        EXPECT_TRUE(IsBackground(frame.pixel(2, 2))) << std::hex << frame.pixel(2, 2);
        EXPECT_TRUE(IsBackground(frame.pixel(frame.width() - 3, 2)));
        EXPECT_TRUE(IsBackground(frame.pixel(cx, 3)));
    }

    INSTANTIATE_TEST_SUITE_P(ShapeForms, ViewerFormsTest,
        ::testing::Values(ShapeForm::Text, ShapeForm::Binary, ShapeForm::CompressedBinary));

    TEST_F(ViewerRenderTest, MoreAmbientLightTheOtherSideAndTheFlatViewAreDrawnToo)
    {
        Wagon("BOX", BoxShape(ShapeForm::CompressedBinary));
        SVIEWWindowInfo* entry = Open(Stock("BOX"));
        ASSERT_NE(entry, nullptr);
        GlViewerCanvas& canvas = Form(*entry).GlCanvas();
        const int cx = canvas.width() / 2, cy = canvas.height() / 2 + 25;
        const int before = qRed(canvas.Frame().pixel(cx, cy));
        for (int i = 0; i < 40; ++i)
            list.KeyDown(Form(*entry), ViewerKey::Insert, 0);
        const int brighter = qRed(canvas.Frame().pixel(cx, cy));
        EXPECT_GT(brighter, before);
        list.KeyDown(Form(*entry), ViewerKey::R, 0);
        EXPECT_TRUE(IsRed(canvas.Frame().pixel(cx, cy)));
        // Orthogonal: the box keeps its place and size on the screen.
        list.KeyDown(Form(*entry), ViewerKey::P, VIEWER_CTRL);
        ASSERT_TRUE(canvas.Orthogonal());
        const QImage flat = canvas.Frame();
        EXPECT_TRUE(IsRed(flat.pixel(cx, cy)));
        EXPECT_TRUE(IsBackground(flat.pixel(2, 2)));
    }

    TEST_F(ViewerRenderTest, TwoVehiclesOfOneShapeAreBothDrawnWithTheSharedTextures)
    {
        Wagon("BOX", BoxShape(ShapeForm::Binary));
        WriteMstsFile("C:\\MSTS\\TRAINS\\CONSISTS\\Pair.con", HEADER,
            "Train (\n\tTrainCfg ( Pair\n\t\tName ( Pair )\n\t\tSerial ( 1 )\n"
            "\t\tWagon (\n\t\t\tUiD ( 0 )\n\t\t\tWagonData ( box BOX )\n\t\t)\n"
            "\t\tWagon (\n\t\t\tUiD ( 1 )\n\t\t\tWagonData ( box BOX )\n\t\t)\n\t)\n)\n");
        ItemSet item;
        item.PType = PTYPE_CONSIST;
        item.FileName = "Pair.con";
        item.Description = "Pair";
        SVIEWWindowInfo* entry = Open(item);
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry->State, VIEWER_STATE_READY);
        const SVIEWHeaderInfo& header = *entry->Header;
        ASSERT_EQ(header.Models.size(), 2u);
        EXPECT_EQ(header.Models[1]->MainModel->LoadAceFiles(), false);
        // The two boxes stand at 2 m and 6 m along a train of 8; the camera looks at 4, between.
        const QImage frame = Form(*entry).GlCanvas().Frame();
        const int cy = frame.height() / 2 + 25;
        int redLeft = 0, redRight = 0;
        for (int x = 0; x < frame.width(); ++x)
            if (IsRed(frame.pixel(x, cy)))
                ++(x < frame.width() / 2 ? redLeft : redRight);
        EXPECT_GT(redLeft, 10);
        EXPECT_GT(redRight, 10);
    }

    TEST_F(ViewerRenderTest, ADamagedShapeGivesTheErrorBoxAndTheWindowCloses)
    {
        std::string bytes = BoxShape(ShapeForm::Binary);
        bytes.resize(bytes.size() / 2);
        Wagon("BOX", bytes);
        SVIEWWindowInfo* entry = Open(Stock("BOX"));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->State, VIEWER_STATE_FAILED);
        ASSERT_EQ(env.messages.Texts().size(), 1u);
        EXPECT_EQ(env.messages.Texts()[0], Msg("SVIEW_INCOMPATIBLE_LEG"));
        list.ServiceViewerWindows(false);
        EXPECT_TRUE(list.Entries().empty());
    }

    TEST_F(ViewerRenderTest, AMissingTextureDrawsTheShapeUntextured)
    {
        Wagon("BOX", BoxShape(ShapeForm::Text), false);
        SVIEWWindowInfo* entry = Open(Stock("BOX"));
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry->State, VIEWER_STATE_READY);
        const QImage frame = Form(*entry).GlCanvas().Frame();
        const QRgb pixel = frame.pixel(frame.width() / 2, frame.height() / 2 + 25);
        EXPECT_FALSE(IsBackground(pixel));
        EXPECT_FALSE(IsRed(pixel));
    }

    TEST_F(ViewerRenderTest, F11WritesTheScreenshotIntoTheFolder)
    {
        ASSERT_TRUE(CreateFolders("C:\\SHOTS"));
        Wagon("BOX", BoxShape(ShapeForm::Binary));
        SVIEWWindowInfo* entry = Open(Stock("BOX"));
        ASSERT_NE(entry, nullptr);
        list.KeyDown(Form(*entry), ViewerKey::F11, 0);
        list.KeyDown(Form(*entry), ViewerKey::F11, 0);
        EXPECT_EQ(Form(*entry).GlCanvas().LastScreenshot(), "C:\\SHOTS\\QBV0002.png");
        QImage shot;
        ASSERT_TRUE(shot.load(QString::fromStdString(env.HostPath("C:\\SHOTS\\QBV0001.png"))));
        EXPECT_EQ(shot.width(), Form(*entry).GlCanvas().width());
        EXPECT_TRUE(IsRed(shot.pixel(shot.width() / 2, shot.height() / 2 + 25)));
    }

    TEST_F(ViewerRenderTest, F1OpensTheHelpWrappedAtTheWindowsWidthAndClosesItAgain)
    {
        Wagon("BOX", BoxShape(ShapeForm::Binary));
        SVIEWWindowInfo* entry = Open(Stock("BOX"));
        ASSERT_NE(entry, nullptr);
        list.KeyDown(Form(*entry), ViewerKey::F1, 0);
        TMyHintWindow* help = host.HelpWindow();
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->Text().startsWith("A Animates the model.\n\nR Shows"));
        EXPECT_TRUE(help->Text().endsWith("[Esc] Closes an open Viewer window."));
        EXPECT_LE(help->width(), Form(*entry).width() + 6);
        const int narrowHeight = help->height();
        list.KeyDown(Form(*entry), ViewerKey::F1, 0);
        EXPECT_EQ(host.HelpWindow(), nullptr);

        // A wider window gives a wider, lower help.
        host.OpenHelpWindow(ViewerHelpText(), 2000);
        ASSERT_NE(host.HelpWindow(), nullptr);
        EXPECT_LT(host.HelpWindow()->height(), narrowHeight);
        // Esc in the help closes it; so does the last viewer's going.
        QTest::keyClick(host.HelpWindow(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(host.HelpWindow(), nullptr);
        list.KeyDown(Form(*entry), ViewerKey::F1, 0);
        ASSERT_NE(host.HelpWindow(), nullptr);
        list.KeyDown(Form(*entry), ViewerKey::Escape, 0);
        list.ServiceViewerWindows(false);
        QApplication::processEvents();
        EXPECT_EQ(host.HelpWindow(), nullptr);
    }

    TEST_F(ViewerRenderTest, DraggingTheHelpMovesIt)
    {
        host.OpenHelpWindow("Some help", 300);
        TMyHintWindow* help = host.HelpWindow();
        ASSERT_NE(help, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
        const QPoint start = help->pos();
        QTest::mousePress(help, Qt::LeftButton, {}, QPoint(5, 5));
        QMouseEvent move(QEvent::MouseMove, QPointF(45, 25), help->mapToGlobal(QPointF(45, 25)),
            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(help, &move);
        EXPECT_EQ(help->pos(), start + QPoint(40, 20));
        host.CloseHelpWindow();
    }

    TEST(ViewerKeysTest, QtKeysAndModifiersBecomeTheViewersOwn)
    {
        EXPECT_EQ(ViewerKeyOf(Qt::Key_Insert), ViewerKey::Insert);
        EXPECT_EQ(ViewerKeyOf(Qt::Key_F6), ViewerKey::F6);
        EXPECT_EQ(ViewerKeyOf(Qt::Key_Plus), ViewerKey::KeypadPlus);
        EXPECT_EQ(ViewerKeyOf(Qt::Key_Minus), ViewerKey::KeypadMinus);
        EXPECT_EQ(ViewerKeyOf(Qt::Key_Q), std::nullopt);
        EXPECT_EQ(ViewerModifiersOf(Qt::ShiftModifier | Qt::ControlModifier), 3);
        EXPECT_EQ(ViewerModifiersOf(Qt::AltModifier | Qt::KeypadModifier), 4);
    }

} // namespace
} // namespace quenby::testing
