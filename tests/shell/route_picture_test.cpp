// The route's loading-screen picture: the simulator's textures through our own decoder, other
// pictures through Qt's readers, and nothing for a file that is missing or damaged.

#include "shell/ui/route_picture.h"

#include "platform/file_system.h"
#include "tests/support/model_files.h"
#include "tests/support/msts_files.h"
#include "tests/support/test_env.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace quenby::testing {
namespace {

    class RoutePictureTest : public EnvironmentTest { };

    TEST_F(RoutePictureTest, TexturesAndPicturesAreDecodedAndDamagedOnesGiveNothing)
    {
        // The pattern is read below as four bytes per pixel, row after row. At x = 3, y = 2 the
        // offset is (2 * 8 + 3) * 4 = 76; the fourth byte is not compared.
        const std::vector<uint8_t> pixels = AcePattern(8, 4, 3);
        const std::vector<AceChannel> rgb = { { 3, 8 }, { 4, 8 }, { 5, 8 } };
        // Both files carry the same pixels and differ in the last argument and the case of the
        // extension, so one loop can check them against one source.
        WriteBytes("C:\\MSTS\\plain.ace", AceChannelFile(8, 4, rgb, { pixels }, false));
        WriteBytes("C:\\MSTS\\packed.ACE", AceChannelFile(8, 4, rgb, { pixels }, true));
        for (const char* file : { "C:\\MSTS\\plain.ace", "C:\\MSTS\\packed.ACE" }) {
            const QImage image = LoadRoutePicture(file);
            // Stops before the pixel loop, which would otherwise read outside an image of the
            // wrong size.
            ASSERT_EQ(image.size(), QSize(8, 4)) << file;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x) {
                    const uint8_t* p = &pixels[(y * 8 + x) * 4];
                    EXPECT_EQ(image.pixelColor(x, y), QColor(p[0], p[1], p[2])) << file;
                }
        }
        QImage bitmap(5, 3, QImage::Format_RGB32);
        bitmap.fill(QColor(10, 200, 30));
        // QImage saves straight to the host path and creates no folders, so the folder must exist
        // first and the cached listings must be dropped afterwards.
        CreateFolders("C:\\MSTS\\ROUTES");
        ASSERT_TRUE(bitmap.save(
            QString::fromStdString(env.HostPath("C:\\MSTS\\ROUTES") + "/load.bmp"), "BMP"));
        InvalidateListingCache();
        // The file was saved as load.bmp and is asked for in capitals, so the lookup must ignore
        // case even on a case-sensitive host.
        const QImage loaded = LoadRoutePicture("C:\\MSTS\\ROUTES\\LOAD.BMP");
        ASSERT_EQ(loaded.size(), QSize(5, 3));
        EXPECT_EQ(loaded.pixelColor(2, 1), QColor(10, 200, 30));

        WriteBytes("C:\\MSTS\\broken.ace", "SIMISA@@@@@@@@@@ nonsense");
        // Half of a valid texture keeps a proper beginning, unlike broken.ace, whose content is
        // nonsense after the first characters. The third name, none.ace, is never written.
        std::string cut = AceChannelFile(8, 4, rgb, { pixels }, false);
        cut.resize(cut.size() / 2);
        WriteBytes("C:\\MSTS\\cut.ace", cut);
        for (const char* file :
            { "C:\\MSTS\\broken.ace", "C:\\MSTS\\cut.ace", "C:\\MSTS\\none.ace" })
            EXPECT_TRUE(LoadRoutePicture(file).isNull()) << file;
    }

} // namespace
} // namespace quenby::testing
