#include "shell/ui/easy_background.h"

#include <QPainter>

namespace quenby {

QImage ImageOf(const DecodedPicture& picture)
{
    QImage image(picture.width, picture.height, QImage::Format_RGB888);
    const size_t stride = static_cast<size_t>(picture.width) * 3;
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(picture.rgb.data() + stride * y, stride, image.scanLine(y));
    return image;
}

EasyBackgroundPicture::EasyBackgroundPicture(QWidget* page)
    : QWidget(page)
{
    setObjectName(QStringLiteral("EasyBackground"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void EasyBackgroundPicture::Take(const EasyBackgroundState& state)
{
    m_tag = state.tag;
    if (state.picture)
        m_picture = ImageOf(*state.picture);
    else if (!state.tag)
        m_picture = QImage();
    setVisible(state.shown);
    if (state.shown)
        lower();
    update();
}

void EasyBackgroundPicture::ShowPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void EasyBackgroundPicture::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(rect(), m_picture);
}

} // namespace quenby
