#include "velmap/mapview.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/announcer.h"
#include "velmap/mapaccessible.h"
#include "velmap/mappaint.h"

namespace vel {

MapView::MapView(QWidget *parent) : QWidget(parent)
{
    InstallMapAccessible();
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    layout_ = map::LayoutMap(size());
}

MapView::~MapView() = default;

void MapView::showMarks(const TMapMarks &marks, TMode mode)
{
    mode_ = mode;
    marks_ = marks;
    selected_ = hovered_ = focused_ = 0;
    setCursor(Qt::ArrowCursor);
    update();
}

void MapView::selectState(int state)
{
    if (mode_ != TMode::Choice || state < 1 || state > cNumStates || !choosable_[state])
        return;
    const bool changed = selected_ != state;
    selected_ = state;
    update();
    if (changed)
        NotifyRegionSelected(this, state);
    // Heard whether the pointer or a key selected, and also when the same state is chosen again.
    announce(regionName(state) + QStringLiteral(", ausgewählt"));
    emit stateChosen(state);
}

void MapView::focusState(int state)
{
    const bool changed = focused_ != state;
    focused_ = state;
    update();
    if (hasFocus() && state > 0)
        NotifyRegionFocus(this, state);
    if (changed && state > 0)
        emit focusMoved(state);
}

void MapView::setChoosable(const TStateFlags &states)
{
    choosable_ = states;
    if (hovered_ > 0 && !choosable_[hovered_])
        setHovered(0);
    update();
}

int MapView::firstFocus() const
{
    if (choosable_[map::FirstFocusState()])
        return map::FirstFocusState();
    for (const int s : map::NorthToSouth())
        if (choosable_[s])
            return s;
    return 0;
}

void MapView::moveFocus(map::TMoveKey key)
{
    if (focused_ == 0) {
        focusState(firstFocus());
        return;
    }
    const int to = map::MoveTarget(focused_, key, choosable_);
    if (to == focused_) {
        // Nothing lies that way: the focus stays, and the user hears where it is.
        announce(regionName(focused_));
        return;
    }
    focusState(to);
}

void MapView::announce(const QString &message)
{
    if (announcer_)
        announcer_->say(message);
}

void MapView::setFocusMarkShown(bool on)
{
    if (focusMarkShown_ == on)
        return;
    focusMarkShown_ = on;
    update();
}

QString MapView::regionName(int state) const
{
    const QString &spoken = marks_[state].spoken;
    return spoken.isEmpty() ? map::RegionName(state) : spoken;
}

QRect MapView::regionRect(int state) const
{
    QRectF r = layout_.viewBounds[std::size_t(state)];
    // A click on a city state's box chooses it, so screen readers find it there too.
    if (const int inset = map::InsetOf(state); inset >= 0)
        r = r.united(layout_.insets[std::size_t(inset)].box);
    return r.toAlignedRect();
}

void MapView::setHovered(int state)
{
    if (hovered_ == state)
        return;
    hovered_ = state;
    setCursor(state ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void MapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layout_ = map::LayoutMap(size());
}

void MapView::mouseMoveEvent(QMouseEvent *event)
{
    if (mode_ == TMode::Choice) {
        const int s = map::StateAt(layout_, event->position());
        setHovered(s > 0 && choosable_[s] ? s : 0);
    }
    QWidget::mouseMoveEvent(event);
}

void MapView::leaveEvent(QEvent *event)
{
    setHovered(0);
    QWidget::leaveEvent(event);
}

void MapView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || mode_ != TMode::Choice) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (const int s = map::StateAt(layout_, event->position()); s > 0 && choosable_[s]) {
        // The keys go on from the state clicked, and screen readers follow it there.
        focusState(s);
        selectState(s);
    } else if (s > 0) {
        emit stateRefused(s);
    }
    event->accept();
}

void MapView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left: moveFocus(map::TMoveKey::Left); break;
    case Qt::Key_Right: moveFocus(map::TMoveKey::Right); break;
    case Qt::Key_Up: moveFocus(map::TMoveKey::Up); break;
    case Qt::Key_Down: moveFocus(map::TMoveKey::Down); break;
    case Qt::Key_Space:
        if (event->isAutoRepeat())
            break;
        if (focused_ == 0)
            focusState(firstFocus());
        else
            selectState(focused_);
        break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void MapView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
    // Back on the map, the focused state is heard, not just the list.
    if (focused_ > 0)
        NotifyRegionFocus(this, focused_);
}

void MapView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

// ---- Painting ----

namespace {

// Text with a light halo, readable on every fill.
void DrawLabel(QPainter &p, const QPointF &centre, const QString &text, const TMapColours &c)
{
    const QFontMetricsF fm(p.font());
    const QStringList lines = text.split(QLatin1Char('\n'));
    const qreal lineHeight = fm.height();
    qreal y = centre.y() - lineHeight * lines.size() / 2 + fm.ascent();
    // The halo as the text drawn around itself, a pixel out each way: glyphs come from the glyph
    // cache, where stroking the text's outline would cost more than the whole map.
    static constexpr QPointF kAround[] = {{-1.2, 0}, {1.2, 0}, {0, -1.2}, {0, 1.2},
                                          {-0.85, -0.85}, {0.85, -0.85}, {-0.85, 0.85}, {0.85, 0.85}};
    for (const QString &line : lines) {
        const QPointF at(centre.x() - fm.horizontalAdvance(line) / 2, y);
        p.setPen(c.halo);
        for (const QPointF &d : kAround)
            p.drawText(at + d, line);
        p.setPen(c.label);
        p.drawText(at, line);
        y += lineHeight;
    }
}

// Smaller on a smaller map (the review's), so that neighbours' names keep apart.
constexpr int cLabelRows = 37; // label lines that fit the map's height
constexpr int cLabelMinPx = 9, cLabelMaxPx = 12;
constexpr qreal cStrongOutline = 3.0; // the selection's and the state asked

} // namespace

QColor FillColour(TMapMark::TFill fill, const TMapColours &c)
{
    switch (fill) {
    case TMapMark::TFill::Land: break;
    case TMapMark::TFill::Hover: return c.hover;
    case TMapMark::TFill::Selected: return c.selected;
    case TMapMark::TFill::Right: return c.asked;
    case TMapMark::TFill::Wrong: return c.picked;
    case TMapMark::TFill::LevelNew:
    case TMapMark::TFill::LevelLearning:
    case TMapMark::TFill::LevelFirming:
    case TMapMark::TFill::LevelSecure: return c.level[std::size_t(LevelIndex(fill))];
    }
    return c.land;
}

void PaintFill(QPainter &p, const QPainterPath &path, TMapMark::TFill fill, const TMapColours &c)
{
    p.fillPath(path, FillColour(fill, c));
    const Qt::BrushStyle pattern = FillPattern(fill);
    if (pattern == Qt::NoBrush)
        return;
    const int level = LevelIndex(fill);
    // Scaled as the painter is, so that the pattern looks the same on a screen of 200 %.
    p.save();
    p.setRenderHint(QPainter::NonCosmeticBrushPatterns);
    p.fillPath(path, QBrush(level >= 0 ? c.levelMark[std::size_t(level)] : c.hatch, pattern));
    p.restore();
}

// The map as it is with nothing marked: every state in the land colour with its borders, and the
// boxes.
void MapView::paintBase(QPainter &p, const TMapColours &c) const
{
    // Cosmetic, in device pixels as wide as the logical ones: the raster engine strokes these
    // several times faster.
    QPen border(c.border, devicePixelRatioF(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    border.setCosmetic(true);
    for (int s = 1; s <= cNumStates; ++s)
        p.fillPath(layout_.paths[std::size_t(s)], c.land);
    for (int s = 1; s <= cNumStates; ++s)
        p.strokePath(layout_.paths[std::size_t(s)], border);
    // The boxes: the city states enlarged, with the land around them, joined to their places.
    map::PaintInsets(p, layout_, {border, border, border, border, palette().color(QPalette::Window), c.land, c.land});
}

// One state's look, on the map and in its box alike: fill, hatching and outline.
void MapView::paintState(QPainter &p, int state, TMapMark::TFill fill, const TMapColours &c) const
{
    const qreal dpr = devicePixelRatioF();
    const bool strong = fill == TMapMark::TFill::Selected || fill == TMapMark::TFill::Right;
    QColor outline = LevelIndex(fill) >= 0 ? c.levelBorder : c.border;
    if (fill == TMapMark::TFill::Selected)
        outline = c.selectedOutline;
    else if (fill == TMapMark::TFill::Right)
        outline = c.askedOutline;
    QPen pen(outline, (strong ? cStrongOutline : 1.0) * dpr, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setCosmetic(true);
    const auto draw = [&](const QPainterPath &path) {
        PaintFill(p, path, fill, c);
        p.strokePath(path, pen);
    };
    draw(layout_.paths[std::size_t(state)]);
    if (const int inset = map::InsetOf(state); inset >= 0) {
        const map::TMapLayout::TInset &box = layout_.insets[std::size_t(inset)];
        p.save();
        p.setClipRect(box.box.adjusted(0.5, 0.5, -0.5, -0.5));
        draw(box.path);
        p.restore();
    }
}

// A state's land around a city state in that one's box, filled as the state is on the map, with
// its thin border: a strong outline belongs to the state's own shape, not to a piece of it cut off
// by the box's edge.
void MapView::paintAround(QPainter &p, int state, TMapMark::TFill fill, const TMapColours &c) const
{
    QPen pen(LevelIndex(fill) >= 0 ? c.levelBorder : c.border, devicePixelRatioF(), Qt::SolidLine, Qt::RoundCap,
             Qt::RoundJoin);
    pen.setCosmetic(true);
    for (const map::TMapLayout::TInset &inset : layout_.insets)
        for (const map::TMapLayout::TInset::TAround &around : inset.around)
            if (around.state == state) {
                p.save();
                p.setClipRect(inset.box.adjusted(0.5, 0.5, -0.5, -0.5));
                PaintFill(p, around.path, fill, c);
                p.strokePath(around.path, pen);
                p.restore();
            }
}

void MapView::paintLabel(QPainter &p, int state, const TMapColours &c) const
{
    const QString &text = marks_[state].label;
    QFont font = p.font();
    font.setPixelSize(std::clamp(int(layout_.mapRect.height() / cLabelRows), cLabelMinPx, cLabelMaxPx));
    font.setBold(true);
    p.setFont(font);
    if (const int inset = map::InsetOf(state); inset >= 0) {
        // In its box, below the state, where the box has room for it.
        constexpr qreal cBelow = 4;
        const auto &box = layout_.insets[std::size_t(inset)];
        const qreal height = QFontMetricsF(font).height() * (text.count(QLatin1Char('\n')) + 1);
        DrawLabel(p, QPointF(box.box.center().x(), box.box.bottom() - cBelow - height / 2), text, c);
        return;
    }
    DrawLabel(p, layout_.toView.map(map::LabelPoint(state)), text, c);
}

// A dashed white-and-black line round the focused state, seen on every fill.
void MapView::paintFocusMark(QPainter &p) const
{
    const auto draw = [&](const QPainterPath &path) {
        p.strokePath(path, QPen(Qt::white, 2));
        QPen dashes(Qt::black, 2, Qt::CustomDashLine);
        dashes.setDashPattern({2, 2});
        p.strokePath(path, dashes);
    };
    draw(layout_.paths[std::size_t(focused_)]);
    if (const int inset = map::InsetOf(focused_); inset >= 0) {
        const map::TMapLayout::TInset &box = layout_.insets[std::size_t(inset)];
        p.save();
        p.setClipRect(box.box.adjusted(0.5, 0.5, -0.5, -0.5));
        draw(box.path);
        p.restore();
    }
}

void MapView::paintEvent(QPaintEvent *)
{
    const qreal dpr = devicePixelRatioF();
    const TMapColours c = MapColours(palette().color(QPalette::Window), palette().color(QPalette::Highlight));
    TPictureKey key{size() * dpr, dpr, c, marks_};
    if (picture_.isNull() || !(key == pictureKey_)) {
        picture_ = QPixmap(key.size);
        picture_.setDevicePixelRatio(dpr);
        picture_.fill(Qt::transparent);
        QPainter pp(&picture_);
        pp.setRenderHint(QPainter::Antialiasing);
        paintBase(pp, c);
        // Where every state has its level (the Lernstand), the land around the city states in
        // their boxes is filled as the states it belongs to, so that the map shows no colour its
        // legend lacks; before the city states themselves, whose outlines go over it. A verdict
        // (the solution, the review) stays on the state's own shape: around a city state marked
        // the same it would hide the city in its box.
        for (int s = 1; s <= cNumStates; ++s)
            if (LevelIndex(marks_[s].fill) >= 0)
                paintAround(pp, s, marks_[s].fill, c);
        // The plainer marks first, the strong outlines last, so that no neighbour cuts them.
        for (const bool strong : {false, true})
            for (int s = 1; s <= cNumStates; ++s) {
                const TMapMark::TFill fill = marks_[s].fill;
                const bool isStrong = fill == TMapMark::TFill::Right || fill == TMapMark::TFill::Selected;
                if (fill != TMapMark::TFill::Land && isStrong == strong)
                    paintState(pp, s, fill, c);
            }
        for (int s = 1; s <= cNumStates; ++s)
            if (named(s))
                paintLabel(pp, s, c);
        pictureKey_ = std::move(key);
    }

    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
    p.setRenderHint(QPainter::Antialiasing);
    // While choosing: the state under the pointer, then the selection over it.
    if (mode_ == TMode::Choice) {
        for (const auto &[s, fill] : {std::pair{hovered_, TMapMark::TFill::Hover},
                                      std::pair{selected_, TMapMark::TFill::Selected}})
            if (s > 0 && !(fill == TMapMark::TFill::Hover && s == selected_)) {
                paintState(p, s, fill, c);
                if (named(s))
                    paintLabel(p, s, c);
                // The neighbours' names again over its strong outline, as the picture has all
                // names over every outline.
                if (fill == TMapMark::TFill::Selected)
                    for (const int n : map::Neighbours(s))
                        if (named(n))
                            paintLabel(p, n, c);
            }
    }
    // Wherever the keys are used: sighted keyboard users must see where they are.
    if (focusMarkShown_ && hasFocus() && focused_ > 0)
        paintFocusMark(p);
}

} // namespace vel
