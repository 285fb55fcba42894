/*
 * Turns a state's number into its flag, either as a new image or painted straight onto the
 * caller's painter. Both ways go through one parsed drawing per flag, made at first use and kept
 * until the program ends, and both report failure through their result when the number or the
 * drawing is unusable.
 */
#include "velfacts/flagdrawing.h"

#include <QPainter>
#include <QSvgRenderer>
#include <array>
#include <memory>

#include "velquiz/quizdata.h"

// The drawings sit in the static library, so their resource is registered by hand.
static void InitFlagResources() { Q_INIT_RESOURCE(flagsvgs); }

namespace vel {

namespace {

// Each drawing parsed once, at its first use.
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
    // A drawing that failed to load keeps its slot, so later calls get null without parsing it
    // again.
    return r->isValid() ? r.get() : nullptr;
}

} // namespace

QImage FlagPicture(int n, QSize size)
{
    QSvgRenderer *renderer = Renderer(n);
    if (!renderer || size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised; without this, leftovers would show wherever the
    // drawing is transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer->render(&p, QRectF(QPointF(), QSizeF(size)));
    return image;
}

bool PaintFlag(QPainter &painter, int n, const QRectF &target)
{
    QSvgRenderer *renderer = Renderer(n);
    if (!renderer || target.isEmpty())
        return false;
    renderer->render(&painter, target);
    return true;
}

} // namespace vel
