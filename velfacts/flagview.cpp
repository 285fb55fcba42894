#include "velfacts/flagview.h"

#include <QAccessibleWidget>
#include <QPainter>

#include "platform/accessible.h"
#include "velfacts/flagdrawing.h"
#include "velquiz/quizdata.h"

namespace vel {

namespace {

class FlagAccessible : public QAccessibleWidget {
public:
    explicit FlagAccessible(FlagView *view) : QAccessibleWidget(view, QAccessible::Graphic) {}
};

} // namespace

FlagView::FlagView(QWidget *parent) : QWidget(parent)
{
    InstallAccessibleOnce<FlagAccessible, FlagView>();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FlagView::setFlag(int n)
{
    if (flag_ == n)
        return;
    flag_ = n;
    update();
}

QRectF FlagView::flagRect() const
{
    // The largest 5 : 3 inside the frame, centred.
    const QRectF inner = QRectF(rect()).adjusted(1, 1, -1, -1);
    QSizeF size(inner.width(), inner.width() * 3 / 5);
    if (size.height() > inner.height())
        size = QSizeF(inner.height() * 5 / 3, inner.height());
    QRectF r(QPointF(), size);
    r.moveCenter(inner.center());
    return r;
}

void FlagView::paintEvent(QPaintEvent *)
{
    if (flag_ == 0)
        return;
    const QRectF r = flagRect();
    const qreal dpr = devicePixelRatioF();
    // Drawn at the screen's own pixels, so that it is as sharp there as at 100 %.
    TPictureKey key{flag_, (r.size() * dpr).toSize(), dpr};
    if (picture_.isNull() || !(key == pictureKey_)) {
        picture_ = QPixmap::fromImage(FlagPicture(flag_, key.size));
        picture_.setDevicePixelRatio(dpr);
        pictureKey_ = key;
    }
    QPainter p(this);
    // A frame in the text's colour, half seen, on light and dark schemes alike: filled under the
    // drawing a pixel wider each way, so that it is whole at any scale, where a pen's line
    // would fall between the screen's pixels.
    QColor frame = palette().color(QPalette::WindowText);
    frame.setAlphaF(0.55);
    p.fillRect(r.adjusted(-1, -1, 1, 1), frame);
    p.drawPixmap(r.topLeft(), picture_);
}

} // namespace vel
