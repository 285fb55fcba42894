#include "platform/screenfit.h"

#include <QEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/design.h"

namespace vel {
namespace {

// At a fractional scale Qt rounds the screen's size and the frame's to whole logical pixels, which
// can come to a pixel or two more than the device pixels there are: that much is kept free.
int RoundingSlack(const QScreen *screen)
{
    const qreal factor = screen->devicePixelRatio();
    return factor == std::floor(factor) ? 0 : 2;
}

const QScreen *ScreenOf(const QWidget *window)
{
    // Before its first showing a window has no screen of its own: it opens on its parent's.
    if (!window->windowHandle() && window->parentWidget())
        return window->parentWidget()->window()->screen();
    return window->screen();
}

// The frame as the window system reports it: nothing until the window manager has framed it.
QMargins ReportedMargins(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

void CentreOverParent(QWidget *window)
{
    const QWidget *parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (!parent || !parent->isVisible())
        return;
    const QSize frame = window->size().grownBy(FrameMargins(window));
    const QRect over = parent->geometry().marginsAdded(FrameMargins(parent));
    window->move(over.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

// Where a frame of `frame` size at `at` comes to lie when kept inside `area`.
QPoint Inside(const QRect &area, QPoint at, QSize frame)
{
    return QPoint(std::max(area.left(), std::min(at.x(), area.left() + area.width() - frame.width())),
                  std::max(area.top(), std::min(at.y(), area.top() + area.height() - frame.height())));
}

class ScreenKeeper : public QObject {
public:
    ScreenKeeper(QWidget *window, std::function<void(QSize)> fit)
        : QObject(window), window_(window), fit_(std::move(fit)), ownPlace_(window->testAttribute(Qt::WA_Moved))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != window_)
            return false;
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            // Before the window system maps the window, so that it appears where it belongs.
            estimate_ = FrameMargins(window_);
            if (fit_)
                fit_(ClientRoom(window_));
            // Qt centres a dialog without a position over its parent as it opens, reckoning with
            // the frame's top but not its bottom: placed here instead, it is not placed again.
            if (!ownPlace_)
                CentreOverParent(window_);
            MoveIntoArea(window_);
            placed_ = window_->pos();
            framed_ = !ReportedMargins(window_).isNull();
        } else if (!framed_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)
                   && window_->isVisible() && !ReportedMargins(window_).isNull()) {
            // Framed now. The position reported with the frame's first news may still be the one
            // inside the new frame, so the check goes by the place given above; a frame larger
            // than estimated that no longer fits there is fitted and placed again.
            framed_ = true;
            const QMargins real = ReportedMargins(window_);
            const QRect area = AvailableArea(window_);
            if (real == estimate_ || area.contains(QRect(placed_, window_->size().grownBy(real))))
                return false;
            if (fit_)
                fit_(ClientRoom(window_));
            const QPoint inside = Inside(area, placed_, window_->size().grownBy(real));
            if (inside != placed_)
                window_->move(inside);
        }
        return false;
    }

private:
    QWidget *window_;
    std::function<void(QSize)> fit_;
    bool ownPlace_;
    bool framed_ = false;
    QMargins estimate_;
    QPoint placed_;
};

// The design's grid: controls keep this far from the form's edges and from each other, so a
// control within this of an edge of the elastic area stands at that edge.
constexpr int kGrid = 10;
const char *const kDesignGeometry = "designGeometry";
const char *const kDesignFitWidth = "designFitWidth";

// One axis of a form giving up room: the elastic controls' designed extent [lo, hi) and the
// pixels it gives up.
struct TAxis {
    int lo = 0, hi = 0, cut = 0;

    double scale() const { return hi > lo ? double(hi - lo - cut) / (hi - lo) : 1.0; }
    // An elastic control, scaled about the area's start: equal controls stay equal.
    void elastic(int &pos, int &length) const
    {
        pos = lo + int(std::lround((pos - lo) * scale()));
        length = int(std::lround(length * scale()));
    }
    // Any other control: before the area it stays, after it it moves by the whole cut, across it
    // (a label) it narrows; otherwise it goes with the side of the area its middle is nearer to,
    // or with the middle.
    void other(int &pos, int &length, bool narrows) const
    {
        const int end = pos + length;
        if (cut == 0 || end <= lo + kGrid)
            return;
        if (pos >= hi - kGrid) {
            pos -= cut;
        } else if (narrows && pos <= lo + kGrid && end >= hi - kGrid) {
            length -= cut;
        } else {
            const int middle = pos + length / 2, areaMiddle = (lo + hi) / 2;
            if (std::abs(middle - areaMiddle) <= kGrid)
                pos -= cut / 2;
            else if (middle > areaMiddle)
                pos -= cut;
        }
    }
};

} // namespace

QRect AvailableArea(const QWidget *window)
{
    const QScreen *screen = ScreenOf(window);
    if (!screen)
        return {};
    const int slack = RoundingSlack(screen);
    return screen->availableGeometry().adjusted(0, 0, -slack, -slack);
}

QMargins FrameMargins(const QWidget *window)
{
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    if (const QMargins reported = ReportedMargins(window); !reported.isNull())
        return reported;
    if (const QWidget *parent = window->parentWidget())
        if (const QMargins theirs = ReportedMargins(parent->window()); !theirs.isNull())
            return theirs;
    // Nothing of this program framed yet: a title bar as the style draws one, and thin edges.
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    constexpr int edge = 2;
    return QMargins(edge, title + edge, edge, edge);
}

QSize ClientRoom(const QWidget *window)
{
    const QRect area = AvailableArea(window);
    if (area.isEmpty())
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return area.size().shrunkBy(FrameMargins(window)).expandedTo(QSize(1, 1));
}

void MoveIntoArea(QWidget *window)
{
    const QRect area = AvailableArea(window);
    if (area.isEmpty())
        return;
    // A window's position is its frame's.
    const QPoint inside = Inside(area, window->pos(), window->size().grownBy(FrameMargins(window)));
    if (inside != window->pos())
        window->move(inside);
}

void KeepOnScreen(QWidget *window, std::function<void(QSize room)> fit) { new ScreenKeeper(window, std::move(fit)); }

QSize FitDesign(QWidget *form, QSize room, const QList<QWidget *> &elastic, double floor)
{
    const QSize designed(form->property("clientWidth").toInt(), form->property("clientHeight").toInt());
    const QList<QWidget *> controls = form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *c : controls) {
        if (c->property(kDesignGeometry).isValid())
            continue;
        c->setProperty(kDesignGeometry, c->geometry());
        if (const QVariant fit = c->property("fitWidth"); fit.isValid())
            c->setProperty(kDesignFitWidth, fit);
    }
    QRect area;
    for (const QWidget *e : elastic)
        area |= e->property(kDesignGeometry).toRect();
    // What an axis gives up: what the design is larger than the room by, but no more than the
    // floor leaves of the elastic area.
    const auto cut = [floor](int want, int have, int span) {
        return std::clamp(want - have, 0, int(span * (1 - floor)));
    };
    const TAxis x{area.left(), area.left() + area.width(), cut(designed.width(), room.width(), area.width())};
    const TAxis y{area.top(), area.top() + area.height(), cut(designed.height(), room.height(), area.height())};
    for (QWidget *c : controls) {
        const QRect design = c->property(kDesignGeometry).toRect();
        int left = design.x(), top = design.y(), width = design.width(), height = design.height();
        if (elastic.contains(c)) {
            x.elastic(left, width);
            y.elastic(top, height);
        } else {
            x.other(left, width, qobject_cast<QLabel *>(c) != nullptr);
            y.other(top, height, false);
        }
        if (c->geometry() != QRect(left, top, width, height))
            c->setGeometry(left, top, width, height);
        if (const QVariant fit = c->property(kDesignFitWidth); fit.isValid()) {
            // A label fitted to its room narrows its room with it.
            c->setProperty("fitWidth", fit.toInt() - (design.width() - width));
            FitLabel(static_cast<QLabel *>(c));
        }
    }
    return QSize(designed.width() - x.cut, designed.height() - y.cut);
}

void KeepDesignOnScreen(QWidget *window)
{
    const QSize designed = window->size();
    KeepOnScreen(window, [window, designed](QSize room) {
        window->resize(designed.boundedTo(room).expandedTo(window->minimumSizeHint().boundedTo(room)));
    });
}

} // namespace vel
