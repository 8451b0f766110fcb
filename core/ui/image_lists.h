#pragma once
// The shared image lists of the windows: drawn once, referred to by index from the tool bar, the
// buttons, the About box and splash, the object tree's state images and the list editors.

#include <QIcon>
#include <QList>
#include <QPixmap>

namespace quenby {

// Pictures of one size with transparent backgrounds (the masked bitmaps of the lists).
class ImageList {
public:
    ImageList(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return static_cast<int>(m_images.size()); }
    // The picture at the index; a null pixmap for an index outside the list.
    QPixmap Image(int index) const;
    QIcon Icon(int index) const;
    void Add(const QPixmap& image);

private:
    int m_width;
    int m_height;
    QList<QPixmap> m_images;
};

// The four lists. Indices are the pictures' numbers:
// - ToolBarImageList (16 x 16): 0 blank page, 1 open folder, 2 diskette, 3 printer, 4 page with a
//   diskette, 5 stack of items with an arrow, 6 pair of glasses.
// - ButtonImageList (32 x 32): 0 train, 1 train with a spanner, 2 locomotive with a spanner,
//   3 yellow folder, 4 locomotive in a shed, 5 locomotive with a puff of steam, 6 dotted path,
//   7 dotted path with a spanner.
// - LargeImageList (64 x 64): 0 locomotive in a shed.
// - StateImageList (16 x 16): 0 two wagons, 1 locomotive on track, 2 locomotive in a shed,
//   3 route map, 4 letter A with an arrow, 5 train, 6 train with a spanner, 7 locomotive,
//   8 locomotive with a spanner, 9 dotted path, 10 dotted path with a spanner, 11 empty check box,
//   12 ticked check box.
class FixedDefs {
public:
    FixedDefs(); // needs the application object (pixmaps)

    ImageList ToolBarImageList;
    ImageList ButtonImageList;
    ImageList LargeImageList;
    ImageList StateImageList;
};

// The shared instance: created in the main window's first showing and destroyed with it; null
// outside that time.
FixedDefs* FixedDefsForm();
void CreateFixedDefsForm(); // keeps an instance that exists
void DestroyFixedDefsForm();

} // namespace quenby
