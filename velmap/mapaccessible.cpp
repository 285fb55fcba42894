/*
 * Presents the map widget to assistive technology as a list whose items are the states, although
 * no item has a widget of its own. The list object creates one item per state and registers each
 * with Qt's accessibility cache. An item stores just the view and its state number and asks the
 * view afresh at each query, so nothing here has to be updated when the map changes. The two
 * notify functions send events on the view that name an item by its index. That index, the list's
 * children and the hit test all follow map::NorthToSouth(), so they must keep using the same
 * order.
 */
#include "velmap/mapaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWindow>
#include <algorithm>

#include "platform/accessible.h"
#include "velmap/mapgeometry.h"
#include "velmap/mapview.h"
#include "velquiz/quizdata.h"

namespace vel {

namespace {

// The state's place in the list.
int IndexOfState(int state)
{
    const auto &order = map::NorthToSouth();
    // A number not in the order, such as 0, gives order.size(), which child() answers with null.
    return int(std::find(order.begin(), order.end(), state) - order.begin());
}

// One state: an item of the map's list, selectable while choosing, its extents its outline's
// bounds on screen (with its box, for a city state).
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
        // regionRect is in the view's own coordinates, so the corner is moved to the screen while
        // the size carries over unchanged.
        const QRect r = view_->regionRect(state_);
        return QRect(view_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        // Outside Choice mode a choosable state can still be focusable, but is neither selectable
        // nor reported as selected.
        const bool choosing = view_->mode() == MapView::TMode::Choice && view_->choosable(state_);
        QAccessible::State s;
        s.focusable = view_->choosable(state_);
        s.selectable = choosing;
        s.selected = choosing && view_->selected() == state_;
        s.focused = view_->hasFocus() && view_->focused() == state_;
        s.invisible = !view_->isVisible();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters because the result is a void pointer: the action base lies at another
        // address within the object than the first base.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        // The same condition as for selectable in state(), so an item offers a press exactly when
        // it says it can be selected.
        return view_->mode() == MapView::TMode::Choice && view_->choosable(state_) ? QStringList{pressAction()}
                                                                                     : QStringList{};
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            view_->selectState(state_);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    MapView *view_;
    int state_;
};

class MapViewAccessible : public QAccessibleWidget {
public:
    explicit MapViewAccessible(MapView *view) : QAccessibleWidget(view, QAccessible::List)
    {
        const auto &order = map::NorthToSouth();
        for (std::size_t i = 0; i < order.size(); ++i) {
            regions_[i] = new RegionAccessible(view, order[i]);
            // Registering hands the item to Qt's cache, which owns it from here on; the id is kept
            // to release it later.
            ids_[i] = QAccessible::registerAccessibleInterface(regions_[i]);
        }
    }
    ~MapViewAccessible() override
    {
        // Deletes the item along with its cache entry, so regions_ must not be deleted separately.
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
        const auto found = std::find(regions_.begin(), regions_.end(), child);
        return found == regions_.end() ? -1 : int(found - regions_.begin());
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint p = view()->mapFromGlobal(QPoint(x, y));
        // Tests the pixel's centre rather than its corner: pixel (10, 20) is looked up at (10.5,
        // 20.5).
        const int s = map::StateAt(view()->layout(), QPointF(p) + QPointF(0.5, 0.5), 0.0);
        return s > 0 ? child(IndexOfState(s)) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        // A focused state of 0 means none, and without keyboard focus on the view no item counts
        // as focused either.
        if (!view()->hasFocus() || view()->focused() == 0)
            return nullptr;
        return child(IndexOfState(view()->focused()));
    }

private:
    MapView *view() const { return static_cast<MapView *>(widget()); }
    std::array<RegionAccessible *, cNumStates> regions_{};
    std::array<QAccessible::Id, cNumStates> ids_{};
};

} // namespace

void InstallMapAccessible() { InstallAccessibleOnce<MapViewAccessible, MapView>(); }

// Sent whether or not a screen reader is listening yet: one event a click or key costs nothing,
// and Qt hands it to whoever watches.
void NotifyRegionFocus(MapView *view, int state)
{
    QAccessibleEvent event(view, QAccessible::Focus);
    // Receivers resolve this index through the list's child(), so it has to be the position in the
    // list, not the state number.
    event.setChild(IndexOfState(state));
    QAccessible::updateAccessibility(&event);
}

void NotifyRegionSelected(MapView *view, int state)
{
    QAccessible::State s;
    // In a state change event a set flag means that this flag changed; the current value is read
    // from the item's state().
    s.selected = true;
    QAccessibleStateChangeEvent event(view, s);
    event.setChild(IndexOfState(state));
    QAccessible::updateAccessibility(&event);
}

} // namespace vel
