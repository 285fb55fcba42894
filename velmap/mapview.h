#pragma once
// The map of Germany as a control: the sixteen states drawn from the geometry unit
// (mapgeometry.h), with the city states' boxes beside it. While choosing, the pointer lights up
// the state under it, a click or Space selects, the arrow keys move a keyboard focus from state to
// state; screen readers see each state as one item, named so that nothing gives it away. In the
// solution the state asked and a wrong pick are marked and the judged states named.
#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <array>

#include "velmap/mapgeometry.h"

class QPainter;

namespace vel {

class Announcer;

// The map's colours for a background, chosen by contrast so that the land stands out from the
// background and the borders from the land at 3 : 1 or more, in light and dark schemes alike.
struct TMapColours {
    QColor land, hover, border, selected, asked, askedOutline, picked, hatch, label, halo;
};
TMapColours MapColours(const QColor &background, const QColor &highlight);

class MapView : public QWidget {
    Q_OBJECT
public:
    enum class TMode { Choose, Solution, Review };
    using TNamed = std::array<bool, 17>; // 1-based; entry 0 unused
    // How each state was answered in a review: not asked (yet), right or wrong.
    enum class TMark { None, Right, Wrong };
    using TMarks = std::array<TMark, 17>; // 1-based; entry 0 unused

    explicit MapView(QWidget *parent = nullptr);
    ~MapView() override;

    // A new choice: nothing selected, hovered or focused, no names.
    void startChoice();
    // The solution: `asked` filled lime, `picked` (when another state) red and hatched, the states
    // in `named` and those two named. Nothing can be selected.
    void showSolution(int asked, int picked, const TNamed &named);
    // The answers of a quiz at once: each judged state lime (right) or red and hatched (wrong),
    // and named; the others neither. Nothing can be selected.
    void showMarks(const TMarks &marks);
    TMark mark(int state) const { return marks_.at(std::size_t(state)); }

    TMode mode() const { return mode_; }
    int selected() const { return selected_; }
    int hovered() const { return hovered_; }
    int focused() const { return focused_; }
    int asked() const { return asked_; }
    int picked() const { return picked_; }
    bool named(int state) const;
    const map::TMapLayout &layout() const { return layout_; }

    // Selects as a click does (keys, assistive technology); ignored in the solution.
    void selectState(int state);
    // Moves the keyboard focus to a state (0: none), telling screen readers.
    void focusState(int state);
    // The arrow keys: from no focus to the state nearest the centre, then by the move table.
    void moveFocus(map::TMoveKey key);

    // The focus mark is drawn only while this is on, as in the flag picker.
    bool focusMarkShown() const { return focusMarkShown_; }
    void setFocusMarkShown(bool on);

    // What a screen reader hears of a state, in the current mode.
    QString regionName(int state) const;
    // The state's outline on the map, in the view's coordinates.
    QRect regionRect(int state) const;

    // Messages for screen readers that no focus change carries (a selection, a move that stays).
    void setAnnouncer(Announcer *announcer) { announcer_ = announcer; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setHovered(int state);
    void paintBase(QPainter &p, const TMapColours &c) const;
    void paintMarks(QPainter &p, const TMapColours &c) const;
    void announce(const QString &message);
    void notifyFocus();

    TMode mode_ = TMode::Choose;
    map::TMapLayout layout_;
    int selected_ = 0, hovered_ = 0, focused_ = 0;
    int asked_ = 0, picked_ = 0;
    TNamed named_{};
    TMarks marks_{};
    bool focusMarkShown_ = false;
    Announcer *announcer_ = nullptr;
    // The unmarked map, painted once for a size, scale and scheme.
    QPixmap base_;
    QColor baseLand_, baseBorder_;
    // The review's map with its marks, painted once for them.
    QPixmap reviewCache_;
    TMarks reviewMarks_{};
    QColor reviewLand_, reviewBorder_;
};

} // namespace vel
