#include "velmap/mapview.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "platform/accessible.h"
#include "platform/announcer.h"
#include "platform/palette.h"
#include "velquiz/quizdata.h"

namespace vel {

// ---- Colours ----

namespace {

// The colour of `hue`'s kind whose contrast with `background` is nearest above `ratio`, going
// darker on a light background and lighter on a dark one.
QColor AtContrast(QColor hue, const QColor &background, double ratio)
{
    const bool darker = RelativeLuminance(background) > 0.18;
    float h, s, l;
    hue.getHslF(&h, &s, &l);
    QColor best = hue;
    for (int step = 0; step <= 100; ++step) {
        const float light = darker ? 1.0f - step / 100.0f : step / 100.0f;
        const QColor c = QColor::fromHslF(h, s, light);
        best = c;
        if (ContrastRatio(c, background) >= ratio)
            break;
    }
    return best;
}

} // namespace

TMapColours MapColours(const QColor &background, const QColor &highlight)
{
    TMapColours c;
    // A muted green for the land, as an atlas has it, just past 3 : 1 against the background.
    c.land = AtContrast(QColor::fromHsl(95, 40, 128), background, 3.3);
    // Black or white for the borders, whichever stands out more from the land.
    c.border = ReadableOn(c.land);
    // Lighter under the pointer, but with the borders still at 3 : 1 on it.
    c.hover = c.land.lighter(125);
    if (ContrastRatio(c.hover, c.border) < 3.0)
        c.hover = c.land.darker(125);
    c.selected = highlight;
    c.asked = QColor(0x00, 0xFF, 0x00); // the quiz's lime and red
    // The lime is light in every scheme: its outline is the colour that reads on it.
    c.askedOutline = ReadableOn(c.asked);
    c.picked = QColor(0xFF, 0x00, 0x00);
    c.hatch = Qt::black;
    c.label = Qt::black;
    c.halo = Qt::white;
    return c;
}

// ---- Screen readers ----

namespace {

class MapViewAccessible;

// One state: an item of the map's list, selectable, its extents its outline's bounds on screen.
class RegionAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RegionAccessible(MapView *view, int state) : view_(view), state_(state) {}

    bool isValid() const override { return view_ != nullptr; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return view_->window()->windowHandle(); }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(view_); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? view_->regionName(state_) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const QRect r = view_->regionRect(state_);
        return QRect(view_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.focusable = true;
        s.selectable = view_->mode() == MapView::TMode::Choose;
        s.selected = view_->mode() == MapView::TMode::Choose && view_->selected() == state_;
        s.focused = view_->hasFocus() && view_->focused() == state_;
        s.invisible = !view_->isVisible();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        return view_->mode() == MapView::TMode::Choose ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            view_->selectState(state_);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    int regionState() const { return state_; }

private:
    MapView *view_;
    int state_;
};

// The map: a list of the sixteen states, north to south, so that the order gives none away.
class MapViewAccessible : public QAccessibleWidget {
public:
    explicit MapViewAccessible(MapView *view) : QAccessibleWidget(view, QAccessible::List)
    {
        const auto &order = map::NorthToSouth();
        for (std::size_t i = 0; i < order.size(); ++i) {
            regions_[i] = new RegionAccessible(view, order[i]);
            ids_[i] = QAccessible::registerAccessibleInterface(regions_[i]);
        }
    }
    ~MapViewAccessible() override
    {
        for (QAccessible::Id id : ids_)
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return int(regions_.size()); }
    QAccessibleInterface *child(int index) const override
    {
        return index >= 0 && index < childCount() ? regions_[std::size_t(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (std::size_t i = 0; i < regions_.size(); ++i)
            if (regions_[i] == child)
                return int(i);
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint p = view()->mapFromGlobal(QPoint(x, y));
        const int s = map::StateAt(view()->layout(), QPointF(p) + QPointF(0.5, 0.5), 0.0);
        return s > 0 ? child(indexOfState(s)) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        if (!view()->hasFocus() || view()->focused() == 0)
            return nullptr;
        return child(indexOfState(view()->focused()));
    }
    int indexOfState(int state) const
    {
        const auto &order = map::NorthToSouth();
        return int(std::find(order.begin(), order.end(), state) - order.begin());
    }

private:
    MapView *view() const { return static_cast<MapView *>(widget()); }
    std::array<RegionAccessible *, 16> regions_{};
    std::array<QAccessible::Id, 16> ids_{};
};

} // namespace

// ---- The control ----

MapView::MapView(QWidget *parent) : QWidget(parent)
{
    InstallAccessibleOnce<MapViewAccessible, MapView>();
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    layout_ = map::LayoutMap(size());
}

MapView::~MapView() = default;

bool MapView::named(int state) const
{
    if (mode_ == TMode::Review)
        return marks_.at(std::size_t(state)) != TMark::None;
    return mode_ == TMode::Solution
        && (named_.at(std::size_t(state)) || state == asked_ || state == picked_);
}

void MapView::startChoice()
{
    mode_ = TMode::Choose;
    selected_ = hovered_ = focused_ = 0;
    asked_ = picked_ = 0;
    named_ = {};
    setCursor(Qt::ArrowCursor);
    update();
}

void MapView::showSolution(int asked, int picked, const TNamed &named)
{
    mode_ = TMode::Solution;
    selected_ = hovered_ = focused_ = 0;
    asked_ = asked;
    picked_ = picked;
    named_ = named;
    setCursor(Qt::ArrowCursor);
    update();
}

void MapView::showMarks(const TMarks &marks)
{
    mode_ = TMode::Review;
    selected_ = hovered_ = focused_ = 0;
    asked_ = picked_ = 0;
    named_ = {};
    marks_ = marks;
    setCursor(Qt::ArrowCursor);
    update();
}

void MapView::selectState(int state)
{
    if (mode_ != TMode::Choose || state < 1 || state > cNumStates)
        return;
    const bool changed = selected_ != state;
    selected_ = state;
    update();
    if (QAccessible::isActive() && changed) {
        QAccessible::State s;
        s.selected = true;
        QAccessibleStateChangeEvent event(this, s);
        event.setChild(static_cast<MapViewAccessible *>(QAccessible::queryAccessibleInterface(this))->indexOfState(state));
        QAccessible::updateAccessibility(&event);
    }
    // Heard whether the pointer or a key selected, and also when the same state is chosen again.
    announce(regionName(state) + QStringLiteral(", ausgewählt"));
}

void MapView::focusState(int state)
{
    focused_ = state;
    update();
    notifyFocus();
}

void MapView::moveFocus(map::TMoveKey key)
{
    if (focused_ == 0) {
        focusState(map::FirstFocusState());
        return;
    }
    const int to = map::MoveTarget(focused_, key);
    if (to == focused_) {
        // Nothing lies that way: the focus stays, and the user hears where it is.
        announce(regionName(focused_));
        return;
    }
    focusState(to);
}

void MapView::notifyFocus()
{
    if (!QAccessible::isActive() || !hasFocus() || focused_ == 0)
        return;
    auto *iface = static_cast<MapViewAccessible *>(QAccessible::queryAccessibleInterface(this));
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(iface->indexOfState(focused_));
    QAccessible::updateAccessibility(&event);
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
    if (mode_ == TMode::Choose || !named(state))
        return map::RegionName(state);
    QString name = cStates[state];
    if (mode_ == TMode::Review)
        return name + (mark(state) == TMark::Right ? QStringLiteral(", richtig") : QStringLiteral(", falsch"));
    if (state == asked_)
        name += QStringLiteral(", gesucht");
    if (state == picked_ && picked_ != asked_)
        name += QStringLiteral(", gewählt");
    return name;
}

QRect MapView::regionRect(int state) const
{
    return layout_.paths.at(std::size_t(state)).boundingRect().toAlignedRect();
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
    if (mode_ == TMode::Choose)
        setHovered(map::StateAt(layout_, event->position()));
    QWidget::mouseMoveEvent(event);
}

void MapView::leaveEvent(QEvent *event)
{
    setHovered(0);
    QWidget::leaveEvent(event);
}

void MapView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || mode_ != TMode::Choose) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int s = map::StateAt(layout_, event->position());
    if (s > 0) {
        // The keys go on from the state clicked.
        focused_ = s;
        selectState(s);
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
            focusState(map::FirstFocusState());
        else if (mode_ == TMode::Choose)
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
    notifyFocus();
}

void MapView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

// ---- Painting ----

namespace {

// A state's name in two lines where it has a hyphen and is long, so that it fits its state.
QString LabelText(int state)
{
    QString name = cStates[state];
    const qsizetype hyphen = name.indexOf(QLatin1Char('-'));
    if (hyphen > 0 && name.size() > 12)
        name.insert(hyphen + 1, QLatin1Char('\n'));
    return name;
}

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

} // namespace

// The map as it is with nothing marked: every state in the land colour with its borders, and the
// boxes. Painted once for a size, scale and background, so that the pointer moving over the map
// only repaints the states it marks.
void MapView::paintBase(QPainter &p, const TMapColours &c) const
{
    QPen border(c.border, devicePixelRatioF(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    border.setCosmetic(true);
    for (int s = 1; s <= cNumStates; ++s)
        p.fillPath(layout_.paths[std::size_t(s)], c.land);
    for (int s = 1; s <= cNumStates; ++s)
        p.strokePath(layout_.paths[std::size_t(s)], border);
    // The boxes: the city states enlarged, with the land around them, joined to their places.
    for (const map::TMapLayout::TInset &inset : layout_.insets) {
        p.setPen(border);
        p.drawLine(inset.boxAnchor, inset.mapAnchor);
        p.save();
        p.setClipRect(inset.box);
        p.fillRect(inset.box, palette().color(QPalette::Window));
        p.fillPath(inset.land, c.land);
        p.strokePath(inset.land, border);
        p.fillPath(inset.path, c.land);
        p.strokePath(inset.path, border);
        p.restore();
        p.setPen(border);
        p.setBrush(Qt::NoBrush);
        p.drawRect(inset.box);
    }
}

void MapView::paintEvent(QPaintEvent *)
{
    const TMapColours c = MapColours(palette().color(QPalette::Window), palette().color(QPalette::Highlight));
    const qreal dpr = devicePixelRatioF();
    if (base_.isNull() || base_.devicePixelRatio() != dpr || base_.size() != size() * dpr || baseLand_ != c.land
        || baseBorder_ != c.border) {
        base_ = QPixmap(size() * dpr);
        base_.setDevicePixelRatio(dpr);
        base_.fill(Qt::transparent);
        QPainter bp(&base_);
        bp.setRenderHint(QPainter::Antialiasing);
        paintBase(bp, c);
        baseLand_ = c.land;
        baseBorder_ = c.border;
    }
    if (mode_ == TMode::Review) {
        // The review's map changes only with its marks: painted once for them, as the base is.
        if (reviewCache_.isNull() || reviewCache_.devicePixelRatio() != dpr || reviewCache_.size() != base_.size()
            || reviewMarks_ != marks_ || reviewLand_ != c.land || reviewBorder_ != c.border) {
            reviewCache_ = QPixmap(base_.size());
            reviewCache_.setDevicePixelRatio(dpr);
            reviewCache_.fill(Qt::transparent);
            QPainter rp(&reviewCache_);
            rp.drawPixmap(0, 0, base_);
            rp.setRenderHint(QPainter::Antialiasing);
            paintMarks(rp, c);
            reviewMarks_ = marks_;
            reviewLand_ = c.land;
            reviewBorder_ = c.border;
        }
        QPainter(this).drawPixmap(0, 0, reviewCache_);
        return;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, base_);
    p.setRenderHint(QPainter::Antialiasing);
    paintMarks(p, c);
}

// What the base does not show: the marked states, on the map and in their boxes, and the names.
void MapView::paintMarks(QPainter &p, const TMapColours &c) const
{
    const qreal dpr = devicePixelRatioF();
    const bool review = mode_ == TMode::Review;
    const bool solution = mode_ == TMode::Solution || review;
    const bool wrongPick = mode_ == TMode::Solution && picked_ > 0 && picked_ != asked_;
    const bool marked = focusMarkShown_ && hasFocus() && focused_ > 0;
    const auto right = [&](int s) { return review ? mark(s) == TMark::Right : s == asked_; };
    const auto wrong = [&](int s) { return review ? mark(s) == TMark::Wrong : wrongPick && s == picked_; };

    const auto fillOf = [&](int s) -> QColor {
        if (review)
            return right(s) ? c.asked : wrong(s) ? c.picked : c.land;
        if (solution)
            return s == asked_ ? c.asked : s == picked_ && wrongPick ? c.picked : c.land;
        return s == selected_ ? c.selected : s == hovered_ ? c.hover : c.land;
    };
    // Cosmetic, in device pixels as wide as the logical ones: the raster engine strokes these
    // several times faster, which the review's sixteen marked states need.
    QPen border(c.border, dpr, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    border.setCosmetic(true);
    QPen thick(c.border, 3 * dpr, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    thick.setCosmetic(true);

    // A marked state's look, on the map and in its box alike: fill, hatching, outline, focus mark.
    const auto drawState = [&](const QPainterPath &path, int s) {
        p.fillPath(path, fillOf(s));
        if (wrong(s))
            p.fillPath(path, QBrush(c.hatch, Qt::BDiagPattern));
        const bool strong = solution ? right(s) : s == selected_;
        QPen pen = strong ? thick : border;
        if (solution && right(s))
            pen.setColor(c.askedOutline);
        p.strokePath(path, pen);
        if (marked && s == focused_) {
            p.strokePath(path, QPen(Qt::white, 2));
            QPen dashes(Qt::black, 2, Qt::CustomDashLine);
            dashes.setDashPattern({2, 2});
            p.strokePath(path, dashes);
        }
    };
    // The states to draw over the base, the strongest last so that no neighbour cuts its outline:
    // the pointer's, the keyboard focus, then the selection (or the pick and the state asked).
    const std::array<int, 3> order = solution ? std::array<int, 3>{0, wrongPick ? picked_ : 0, asked_}
                                              : std::array<int, 3>{hovered_, marked ? focused_ : 0, selected_};
    std::vector<int> over;
    for (int s : order)
        if (s > 0 && std::find(over.begin(), over.end(), s) == over.end())
            over.push_back(s);
    if (review)
        for (int s = 1; s <= cNumStates; ++s)
            if (mark(s) != TMark::None)
                over.push_back(s);
    for (int s : over) {
        drawState(layout_.paths[std::size_t(s)], s);
        if (const int inset = map::InsetOf(s); inset >= 0) {
            const map::TMapLayout::TInset &box = layout_.insets[std::size_t(inset)];
            p.save();
            p.setClipRect(box.box.adjusted(0.5, 0.5, -0.5, -0.5));
            drawState(box.path, s);
            p.restore();
        }
    }

    if (!solution)
        return;
    QFont font = p.font();
    // Smaller on a smaller map (the review's), so that neighbours' names keep apart.
    font.setPixelSize(std::clamp(int(layout_.mapRect.height() / 37), 9, 12));
    font.setBold(true);
    p.setFont(font);
    const QFontMetricsF fm(font);
    const auto labelFor = [&](int s) {
        QString text = LabelText(s);
        if (s == asked_)
            text += QStringLiteral("\ngesucht");
        else if (wrongPick && s == picked_)
            text += QStringLiteral("\ngewählt");
        return text;
    };
    for (int s = 1; s <= cNumStates; ++s) {
        if (!named(s))
            continue;
        const int inset = map::InsetOf(s);
        if (inset >= 0) {
            // In its box, below the state, where the box has room for it.
            const auto &box = layout_.insets[std::size_t(inset)];
            const QString text = labelFor(s);
            const qreal height = fm.height() * (text.count(QLatin1Char('\n')) + 1);
            const QPointF centre(box.box.center().x(), box.box.bottom() - 4 - height / 2);
            DrawLabel(p, centre, text, c);
            continue;
        }
        DrawLabel(p, layout_.toView.map(map::LabelPoint(s)), labelFor(s), c);
    }
}

} // namespace vel
