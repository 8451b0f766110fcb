#pragma once
// The picture behind the Easy page's panels, stretched over the page.

#include "shell/jpeg_picture.h"

#include <QImage>
#include <QWidget>

namespace quenby {

class EasyBackgroundPicture : public QWidget {
    Q_OBJECT
public:
    explicit EasyBackgroundPicture(QWidget* page);
    // Tag 1 while a background picture is available, 0 otherwise; the resize reads it.
    int Tag() const { return m_tag; }
    // Takes what LoadEasyBackground found; the widget shows itself when the picture is shown.
    void Take(const EasyBackgroundState& state);
    const QImage& Picture() const { return m_picture; }
    // Shows another picture (a route's) in place of the standard one, until the next Take.
    void ShowPicture(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_tag = 0;
    QImage m_picture;
};

QImage ImageOf(const DecodedPicture& picture);

} // namespace quenby
