#include "velfacts/flagview.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QSvgRenderer>
#include <array>
#include <memory>

#include "platform/accessible.h"
#include "velquiz/quizdata.h"

// The drawings sit in the static library, so their resource is registered by hand.
static void InitFlagResources() { Q_INIT_RESOURCE(flagsvgs); }

namespace vel {

namespace {

class FlagAccessible : public QAccessibleWidget {
public:
    explicit FlagAccessible(FlagView *view) : QAccessibleWidget(view, QAccessible::Graphic) {}
};

// Each drawing parsed once, at its first showing.
QSvgRenderer *Renderer(int n)
{
    static const bool registered = (InitFlagResources(), true);
    Q_UNUSED(registered);
    static std::array<std::unique_ptr<QSvgRenderer>, cNumStates + 1> renderers;
    if (n < 1 || n > cNumStates)
        return nullptr;
    auto &r = renderers[std::size_t(n)];
    if (!r)
        r = std::make_unique<QSvgRenderer>(QStringLiteral(":/flags/%1.svg").arg(n));
    return r->isValid() ? r.get() : nullptr;
}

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

QImage FlagView::Render(int n, QSize size)
{
    QSvgRenderer *renderer = Renderer(n);
    if (!renderer || size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer->render(&p, QRectF(QPointF(), QSizeF(size)));
    return image;
}

bool FlagView::Paint(QPainter &painter, int n, const QRectF &target)
{
    QSvgRenderer *renderer = Renderer(n);
    if (!renderer || target.isEmpty())
        return false;
    renderer->render(&painter, target);
    return true;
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
        picture_ = QPixmap::fromImage(Render(flag_, key.size));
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
