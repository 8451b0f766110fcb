#include "core/ui/image_lists.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <functional>
#include <memory>

namespace quenby {

ImageList::ImageList(int width, int height)
    : m_width(width)
    , m_height(height)
{
}

QPixmap ImageList::Image(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return m_images[index];
}

QIcon ImageList::Icon(int index) const
{
    const QPixmap image = Image(index);
    return image.isNull() ? QIcon() : QIcon(image);
}

void ImageList::Add(const QPixmap& image) { m_images.append(image); }

namespace {

    // Every picture is drawn on a 32 x 32 grid and scaled to its list's size, so one drawing serves
    // the small, the button and the large pictures alike.
    constexpr double kGrid = 32.0;

    using Drawing = std::function<void(QPainter&)>;

    QPixmap Paint(int size, const Drawing& draw)
    {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / kGrid, size / kGrid);
        draw(painter);
        return pixmap;
    }

    // Draws a picture of the grid into a part of the current one.
    void Place(QPainter& p, const QRectF& area, const Drawing& draw)
    {
        p.save();
        p.translate(area.topLeft());
        p.scale(area.width() / kGrid, area.height() / kGrid);
        draw(p);
        p.restore();
    }

    QPen Outline(const QColor& colour, double width = 1.2)
    {
        return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    }

    const QColor kInk(40, 40, 40);

    // --- Rolling stock, places and paths ------------------------------------------------------

    void Wheels(QPainter& p, std::initializer_list<double> centres, double y, double radius)
    {
        p.setPen(Outline(kInk));
        p.setBrush(QColor(60, 60, 60));
        for (double x : centres)
            p.drawEllipse(QPointF(x, y), radius, radius);
        p.setBrush(QColor(190, 190, 190));
        p.setPen(Qt::NoPen);
        for (double x : centres)
            p.drawEllipse(QPointF(x, y), radius / 3, radius / 3);
    }

    // A steam locomotive facing left.
    void Locomotive(QPainter& p)
    {
        const QColor body(34, 120, 58);
        const QColor cab(22, 86, 40);
        p.setPen(Outline(kInk));
        p.setBrush(QColor(80, 80, 80));
        p.drawRect(QRectF(3, 20, 26, 3)); // frame
        p.setBrush(body);
        p.drawRoundedRect(QRectF(4, 11, 17, 9), 2, 2); // boiler
        p.drawRect(QRectF(6, 5.5, 4, 5.5)); // chimney
        p.drawEllipse(QPointF(15, 10.5), 2.2, 2); // dome
        p.setBrush(cab);
        p.drawRect(QRectF(20, 6, 9, 14)); // cab
        p.drawRect(QRectF(19, 4.5, 11, 2)); // roof
        p.setBrush(QColor(170, 215, 240));
        p.drawRect(QRectF(22, 8.5, 5, 4)); // window
        p.setBrush(QColor(200, 40, 30));
        p.drawRect(QRectF(1, 18.5, 3, 3.5)); // buffer beam
        Wheels(p, { 8, 16, 24 }, 25.5, 3.5);
    }

    // A covered goods wagon.
    void Wagon(QPainter& p)
    {
        const QColor body(150, 75, 40);
        p.setPen(Outline(kInk));
        p.setBrush(body);
        p.drawRect(QRectF(3, 8, 26, 14));
        p.setBrush(QColor(110, 55, 30));
        p.drawRect(QRectF(12, 10, 8, 12)); // door
        p.setPen(Outline(QColor(90, 45, 25), 0.8));
        for (double x : { 6.0, 9.0, 23.0, 26.0 })
            p.drawLine(QPointF(x, 9), QPointF(x, 21)); // planks
        p.setPen(Outline(kInk));
        p.setBrush(QColor(80, 80, 80));
        p.drawRect(QRectF(3, 22, 26, 2));
        Wheels(p, { 9, 23 }, 26, 3.5);
    }

    // A locomotive and a wagon coupled.
    void Train(QPainter& p)
    {
        Place(p, QRectF(0, 9, 19, 19), Locomotive);
        Place(p, QRectF(17, 11, 15, 17), Wagon);
    }

    void Track(QPainter& p)
    {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 85, 50));
        for (double x = 1; x < 32; x += 5)
            p.drawRect(QRectF(x, 29, 2.5, 2.5)); // sleepers
        p.setPen(Outline(QColor(110, 110, 120), 1.6));
        p.drawLine(QPointF(0, 29.5), QPointF(32, 29.5));
    }

    // An engine shed seen from the front, with what stands in it drawn by the caller.
    void Shed(QPainter& p, const Drawing& inside)
    {
        p.setPen(Outline(kInk));
        p.setBrush(QColor(235, 225, 205));
        p.drawRect(QRectF(3, 12, 26, 19)); // back wall
        Place(p, QRectF(5, 13.5, 22, 17), inside);
        p.setPen(Outline(kInk));
        p.setBrush(QColor(170, 60, 45));
        p.drawRect(QRectF(2, 12, 3.5, 19)); // door posts
        p.drawRect(QRectF(26.5, 12, 3.5, 19));
        p.setBrush(QColor(90, 90, 105));
        p.drawPolygon(QPolygonF({ QPointF(0, 13), QPointF(16, 2), QPointF(32, 13) })); // roof
        p.setPen(Outline(QColor(110, 110, 120), 1.4));
        p.drawLine(QPointF(2, 31), QPointF(30, 31));
    }

    void LocomotiveInShed(QPainter& p) { Shed(p, Locomotive); }

    void SteamPuff(QPainter& p)
    {
        p.setPen(Outline(QColor(130, 130, 140), 1));
        p.setBrush(QColor(245, 245, 248));
        p.drawEllipse(QPointF(5.5, 9), 3, 3);
        p.drawEllipse(QPointF(9.5, 5.5), 4, 3.6);
        p.drawEllipse(QPointF(15.5, 4), 4.2, 3.5);
        p.drawEllipse(QPointF(21.5, 3.5), 3.2, 2.8);
    }

    void LocomotiveWithSteam(QPainter& p)
    {
        Place(p, QRectF(0, 8, 32, 24), Locomotive);
        SteamPuff(p);
    }

    // A spanner lying across the lower right corner.
    void Spanner(QPainter& p)
    {
        Place(p, QRectF(13, 13, 19, 19), [](QPainter& q) {
            const QColor steel(150, 155, 165);
            q.setPen(QPen(kInk, 7, Qt::SolidLine, Qt::RoundCap));
            q.drawLine(QPointF(6, 27), QPointF(19, 14));
            q.setPen(QPen(steel, 4.5, Qt::SolidLine, Qt::RoundCap));
            q.drawLine(QPointF(6, 27), QPointF(19, 14));
            // The open jaws face away from the handle.
            const QRectF head(16, 3, 12, 12);
            q.setPen(QPen(kInk, 6.5, Qt::SolidLine, Qt::FlatCap));
            q.drawArc(head, 90 * 16, 270 * 16);
            q.setPen(QPen(steel, 4, Qt::SolidLine, Qt::FlatCap));
            q.drawArc(head, 95 * 16, 260 * 16);
        });
    }

    Drawing WithSpanner(const Drawing& base)
    {
        return [base](QPainter& p) {
            Place(p, QRectF(0, 0, 26, 26), base);
            Spanner(p);
        };
    }

    // A winding path of dots from a green start to a red end.
    void DottedPath(QPainter& p)
    {
        QPainterPath path(QPointF(4, 27));
        path.cubicTo(QPointF(12, 4), QPointF(20, 28), QPointF(28, 5));
        QPen dots(QColor(30, 60, 150), 3.6, Qt::CustomDashLine, Qt::RoundCap);
        dots.setDashPattern({ 0.01, 1.3 }); // round dots a little apart
        p.setPen(dots);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(Outline(kInk));
        p.setBrush(QColor(40, 170, 60));
        p.drawEllipse(QPointF(4, 27), 3, 3);
        p.setBrush(QColor(210, 40, 40));
        p.drawEllipse(QPointF(28, 5), 3, 3);
    }

    void RouteMap(QPainter& p)
    {
        p.setPen(Outline(kInk));
        p.setBrush(QColor(240, 228, 190));
        p.drawPolygon(QPolygonF({ QPointF(2, 6), QPointF(11, 4), QPointF(21, 6), QPointF(30, 4),
            QPointF(30, 26), QPointF(21, 28), QPointF(11, 26), QPointF(2, 28) }));
        p.setPen(Outline(QColor(170, 150, 110), 0.8));
        p.drawLine(QPointF(11, 4), QPointF(11, 26)); // folds
        p.drawLine(QPointF(21, 6), QPointF(21, 28));
        p.setPen(Outline(QColor(200, 30, 30), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF(
            { QPointF(5, 22), QPointF(10, 15), QPointF(16, 18), QPointF(22, 10), QPointF(27, 9) }));
        p.setPen(Outline(kInk, 0.8));
        p.setBrush(QColor(30, 80, 200));
        for (const QPointF& station : { QPointF(5, 22), QPointF(16, 18), QPointF(27, 9) })
            p.drawEllipse(station, 1.8, 1.8);
    }

    void Arrow(QPainter& p, const QPointF& from, const QPointF& to, const QColor& colour)
    {
        const QLineF line(from, to);
        p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(line.pointAt(0), line.pointAt(0.62));
        QLineF side = QLineF(to, from);
        side.setLength(9);
        QLineF left = side;
        left.setAngle(side.angle() + 28);
        QLineF right = side;
        right.setAngle(side.angle() - 28);
        p.setPen(Outline(colour, 1));
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({ to, left.p2(), right.p2() }));
    }

    void LetterWithArrow(QPainter& p)
    {
        QFont font;
        font.setBold(true);
        font.setPixelSize(24);
        p.setFont(font);
        p.setPen(QColor(30, 60, 150));
        p.drawText(QRectF(0, 2, 20, 28), Qt::AlignCenter, "A");
        Arrow(p, QPointF(17, 16), QPointF(31, 16), QColor(200, 40, 30));
    }

    void CheckBox(QPainter& p, bool ticked)
    {
        p.setPen(Outline(kInk, 2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5, 5, 22, 22));
        if (!ticked)
            return;
        p.setPen(QPen(QColor(20, 120, 40), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({ QPointF(9.5, 16), QPointF(14, 21.5), QPointF(23, 10) }));
    }

    // --- Office things for the tool bar -----------------------------------------------------

    void Page(QPainter& p)
    {
        p.setPen(Outline(kInk, 1.5));
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF(
            { QPointF(7, 3), QPointF(20, 3), QPointF(26, 9), QPointF(26, 29), QPointF(7, 29) }));
        p.setBrush(QColor(225, 225, 225));
        p.drawPolygon(QPolygonF({ QPointF(20, 3), QPointF(20, 9), QPointF(26, 9) }));
    }

    void Folder(QPainter& p)
    {
        p.setPen(Outline(QColor(140, 100, 0), 1.5));
        p.setBrush(QColor(249, 201, 35));
        p.drawPolygon(QPolygonF({ QPointF(3, 7), QPointF(12, 7), QPointF(14.5, 10), QPointF(29, 10),
            QPointF(29, 27), QPointF(3, 27) }));
        p.drawLine(QPointF(3, 13), QPointF(29, 13));
    }

    void OpenFolder(QPainter& p)
    {
        p.setPen(Outline(QColor(140, 100, 0), 1.5));
        p.setBrush(QColor(215, 165, 20));
        p.drawPolygon(QPolygonF({ QPointF(3, 7), QPointF(11, 7), QPointF(13, 10), QPointF(26, 10),
            QPointF(26, 27), QPointF(3, 27) }));
        p.setBrush(QColor(250, 210, 60));
        p.drawPolygon(
            QPolygonF({ QPointF(8, 15), QPointF(31, 15), QPointF(26, 27), QPointF(3, 27) }));
    }

    void Diskette(QPainter& p)
    {
        p.setPen(Outline(kInk, 1.5));
        p.setBrush(QColor(30, 50, 130));
        p.drawPolygon(QPolygonF(
            { QPointF(4, 4), QPointF(25, 4), QPointF(28, 7), QPointF(28, 28), QPointF(4, 28) }));
        p.setBrush(QColor(200, 200, 210));
        p.drawRect(QRectF(10, 4, 12, 8)); // shutter
        p.setBrush(QColor(30, 50, 130));
        p.drawRect(QRectF(17, 5.5, 3, 5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 17, 16, 11)); // label
        p.setPen(Outline(QColor(120, 120, 200), 0.8));
        p.drawLine(QPointF(10, 21), QPointF(22, 21));
        p.drawLine(QPointF(10, 24.5), QPointF(22, 24.5));
    }

    void Printer(QPainter& p)
    {
        p.setPen(Outline(kInk, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 3, 14, 11)); // paper in
        p.setBrush(QColor(170, 170, 175));
        p.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 20, 16, 9)); // paper out
        p.setPen(Outline(QColor(90, 90, 90), 0.8));
        p.drawLine(QPointF(10, 23.5), QPointF(22, 23.5));
        p.drawLine(QPointF(10, 26.5), QPointF(20, 26.5));
        p.setPen(Outline(kInk, 0.8));
        p.setBrush(QColor(40, 180, 60));
        p.drawEllipse(QPointF(25, 16), 1.5, 1.5);
    }

    void PageWithDiskette(QPainter& p)
    {
        Place(p, QRectF(-2, 0, 28, 28), Page);
        Place(p, QRectF(13, 13, 19, 19), Diskette);
    }

    void StackWithArrow(QPainter& p)
    {
        const QColor shades[] = { QColor(150, 75, 40), QColor(34, 120, 58), QColor(30, 80, 170) };
        double y = 22;
        double x = 2;
        for (const QColor& shade : shades) {
            p.setPen(Outline(kInk, 1.3));
            p.setBrush(shade);
            p.drawRect(QRectF(x, y, 16, 7));
            y -= 8;
            x += 2;
        }
        Arrow(p, QPointF(26, 3), QPointF(26, 30), QColor(200, 40, 30));
    }

    void Glasses(QPainter& p)
    {
        p.setPen(Outline(kInk, 2.2));
        p.setBrush(QColor(170, 215, 240, 170));
        p.drawEllipse(QPointF(9, 18), 6, 5.5);
        p.drawEllipse(QPointF(23, 18), 6, 5.5);
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(14, 14, 4, 5), 20 * 16, 140 * 16); // bridge
        p.drawLine(QPointF(3, 17), QPointF(1, 11)); // temples
        p.drawLine(QPointF(29, 17), QPointF(31, 11));
    }

    void TwoWagons(QPainter& p)
    {
        Place(p, QRectF(0, 9, 17, 19), Wagon);
        Place(p, QRectF(15, 9, 17, 19), Wagon);
    }

    void LocomotiveOnTrack(QPainter& p)
    {
        Place(p, QRectF(1, 4, 30, 26), Locomotive);
        Track(p);
    }

    void Fill(ImageList& list, std::initializer_list<Drawing> drawings)
    {
        for (const Drawing& draw : drawings)
            list.Add(Paint(list.Width(), draw));
    }

    std::unique_ptr<FixedDefs>& Instance()
    {
        static std::unique_ptr<FixedDefs> instance;
        return instance;
    }

} // namespace

FixedDefs::FixedDefs()
    : ToolBarImageList(16, 16)
    , ButtonImageList(32, 32)
    , LargeImageList(64, 64)
    , StateImageList(16, 16)
{
    Fill(ToolBarImageList,
        { Page, OpenFolder, Diskette, Printer, PageWithDiskette, StackWithArrow, Glasses });
    Fill(ButtonImageList,
        { Train, WithSpanner(Train), WithSpanner(Locomotive), Folder, LocomotiveInShed,
            LocomotiveWithSteam, DottedPath, WithSpanner(DottedPath) });
    Fill(LargeImageList, { LocomotiveInShed });
    Fill(StateImageList,
        { TwoWagons, LocomotiveOnTrack, LocomotiveInShed, RouteMap, LetterWithArrow, Train,
            WithSpanner(Train), Locomotive, WithSpanner(Locomotive), DottedPath,
            WithSpanner(DottedPath), [](QPainter& p) { CheckBox(p, false); },
            [](QPainter& p) { CheckBox(p, true); } });
}

FixedDefs* FixedDefsForm() { return Instance().get(); }

void CreateFixedDefsForm()
{
    if (!Instance())
        Instance() = std::make_unique<FixedDefs>();
}

void DestroyFixedDefsForm() { Instance().reset(); }

} // namespace quenby
