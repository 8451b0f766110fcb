#include "core/ui/image_lists.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

namespace quenby {
namespace {

    struct ListShape {
        const char* name;
        const ImageList FixedDefs::*list;
        int size;
        int count;
    };

    const ListShape kLists[] = {
        { "ToolBarImageList", &FixedDefs::ToolBarImageList, 16, 7 },
        { "ButtonImageList", &FixedDefs::ButtonImageList, 32, 8 },
        { "LargeImageList", &FixedDefs::LargeImageList, 64, 1 },
        { "StateImageList", &FixedDefs::StateImageList, 16, 13 },
    };

    TEST(ImageListsTest, EachListHasItsSizeAndNumberOfPictures)
    {
        const FixedDefs defs;
        for (const ListShape& shape : kLists) {
            const ImageList& list = defs.*shape.list;
            EXPECT_EQ(list.Width(), shape.size) << shape.name;
            EXPECT_EQ(list.Height(), shape.size) << shape.name;
            ASSERT_EQ(list.Count(), shape.count) << shape.name;
            for (int i = 0; i < list.Count(); ++i) {
                const QPixmap image = list.Image(i);
                ASSERT_FALSE(image.isNull()) << shape.name << " " << i;
                EXPECT_EQ(image.size(), QSize(shape.size, shape.size)) << shape.name << " " << i;
                EXPECT_FALSE(list.Icon(i).isNull()) << shape.name << " " << i;
            }
            EXPECT_TRUE(list.Image(-1).isNull()) << shape.name;
            EXPECT_TRUE(list.Image(shape.count).isNull()) << shape.name;
            EXPECT_TRUE(list.Icon(shape.count).isNull()) << shape.name;
        }
    }

    // Masked pictures: something drawn on a background that lets the control's colour through,
    // and no two pictures of a list alike.
    TEST(ImageListsTest, PicturesAreDrawnOnATransparentGroundAndDifferFromEachOther)
    {
        const FixedDefs defs;
        for (const ListShape& shape : kLists) {
            const ImageList& list = defs.*shape.list;
            std::vector<QImage> images;
            for (int i = 0; i < list.Count(); ++i) {
                const QImage image = list.Image(i).toImage().convertToFormat(QImage::Format_ARGB32);
                int clear = 0;
                int drawn = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        (qAlpha(image.pixel(x, y)) == 0 ? clear : drawn) += 1;
                const int area = image.width() * image.height();
                EXPECT_GT(clear, area / 20) << shape.name << " " << i;
                EXPECT_GT(drawn, area / 10) << shape.name << " " << i;
                for (size_t j = 0; j < images.size(); ++j)
                    EXPECT_NE(images[j], image) << shape.name << " " << j << " and " << i;
                images.push_back(image);
            }
        }
    }

    TEST(ImageListsTest, TheSharedInstanceLivesFromCreationToDestruction)
    {
        EXPECT_EQ(FixedDefsForm(), nullptr);
        CreateFixedDefsForm();
        FixedDefs* created = FixedDefsForm();
        ASSERT_NE(created, nullptr);
        CreateFixedDefsForm();
        EXPECT_EQ(FixedDefsForm(), created);
        EXPECT_EQ(FixedDefsForm()->StateImageList.Count(), 13);
        DestroyFixedDefsForm();
        EXPECT_EQ(FixedDefsForm(), nullptr);
    }

} // namespace
} // namespace quenby
