/*
 * Shows one worksheet page in a widget, drawn from a cached picture. setPage stores what to show
 * and schedules a repaint. paintEvent fits the page into the widget with pageRect, renders a new
 * picture when the spec, the key flag or the size in pixels has changed, and draws it over a
 * shadow and inside a frame.
 */
#include "velsheet/pagepreview.h"

#include <QPaintEvent>
#include <QPainter>

namespace vel {

PagePreview::PagePreview(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PagePreview::setPage(const sheet::TSheetSpec &spec, bool key)
{
    // Without shown_, a first call with the default spec would count as no change and the widget
    // would stay empty.
    if (shown_ && spec_ == spec && key_ == key)
        return;
    spec_ = spec;
    key_ = key;
    shown_ = true;
    update();
}

QRectF PagePreview::pageRect() const
{
    const QSizeF page = QPageSize(spec_.paper).size(QPageSize::Millimeter);
    const QRectF room = QRectF(rect()).adjusted(2, 2, -4, -4); // the frame and its shadow
    QSizeF size = page.scaled(room.size(), Qt::KeepAspectRatio);
    return QRectF(room.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void PagePreview::paintEvent(QPaintEvent *)
{
    if (!shown_)
        return;
    const QRectF page = pageRect();
    if (page.width() < 1 || page.height() < 1)
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (page.size() * dpr).toSize();
    const TPictureKey wanted{spec_, key_, pixels};
    if (picture_.isNull() || !(pictureKey_ == wanted)) {
        // The resolution follows from the width: A4 is 8.27 inches wide, so 827 pixels give about
        // 100 dpi.
        const double dpi = pixels.width() / QPageSize(spec_.paper).size(QPageSize::Inch).width();
        picture_ = sheet::PagePicture(spec_, key_, dpi);
        picture_.setDevicePixelRatio(dpr);
        pictureKey_ = wanted;
    }
    QPainter p(this);
    // Paper on any scheme: white, with a shadow that stands apart from a light or dark window.
    p.fillRect(page.translated(2, 2), QColor(0, 0, 0, 90));
    p.drawImage(page, picture_);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1));
    p.drawRect(page);
}

} // namespace vel
