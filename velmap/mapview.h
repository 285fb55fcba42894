#pragma once
// The map of Germany as a control: the sixteen states drawn from the geometry unit
// (mapgeometry.h), with the city states' boxes beside it, and over them a set of marks
// (mapmarks.h) that says how each state is filled, named and heard. While choosing, the pointer
// lights up the state under it and a click or Space selects it; in every use the arrow keys move
// a keyboard focus from state to state. Screen readers see each state as one item
// (mapaccessible.h).
#include <QPixmap>
#include <QWidget>

#include "platform/palette.h"
#include "velmap/mapgeometry.h"
#include "velmap/mapmarks.h"
#include "velmap/mapregions.h"

class QPainter;
class QPainterPath;

namespace vel {

class Announcer;

// A fill's colour as the map paints it.
QColor FillColour(TMapMark::TFill fill, const TMapColours &c);
// Fills `path` as the map fills a state: the colour, then the fill's pattern over it. A legend
// draws its swatches with it, so that they look as the map does.
void PaintFill(QPainter &p, const QPainterPath &path, TMapMark::TFill fill, const TMapColours &c);

class MapView : public QWidget {
    Q_OBJECT
public:
    // What the map draws over the plain land: Choice, its marks with the state under the pointer
    // and the one selected over them (states can be hovered and selected); MarksOnly, its marks
    // alone (the solution, the review's answers, the Lernstand's levels).
    enum class TMode { Choice, MarksOnly };

    explicit MapView(QWidget *parent = nullptr);
    ~MapView() override;

    // Shows `marks`; nothing selected, hovered or focused.
    void showMarks(const TMapMarks &marks, TMode mode);
    // A new choice: no marks, nothing named.
    void startChoice() { showMarks(TMapMarks{}, TMode::Choice); }
    // The solution of a question (SolutionMarks).
    void showSolution(int asked, int picked, const TStateFlags &named)
    {
        showMarks(SolutionMarks(asked, picked, named), TMode::MarksOnly);
    }

    TMode mode() const { return mode_; }
    const TMapMarks &marks() const { return marks_; }
    int selected() const { return selected_; }
    int hovered() const { return hovered_; }
    int focused() const { return focused_; }
    // Whether the state's name is written on the map.
    bool named(int state) const { return !marks_[state].label.isEmpty(); }
    const map::TMapLayout &layout() const { return layout_; }

    // Selects as a click does (keys, assistive technology); only while choosing.
    void selectState(int state);
    // Moves the keyboard focus to a state (0: none), telling screen readers.
    void focusState(int state);
    // The arrow keys: from no focus to the state nearest the centre, then by the move table.
    void moveFocus(map::TMoveKey key);

    // The focus mark is drawn only while this is on, as in the flag picker.
    bool focusMarkShown() const { return focusMarkShown_; }
    void setFocusMarkShown(bool on);

    // What a screen reader hears of a state.
    QString regionName(int state) const;
    // Where the state is drawn, in the view's coordinates: its outline, with its box if it has one.
    QRect regionRect(int state) const;

    // Messages for screen readers that no focus change carries (a selection, a move that stays).
    void setAnnouncer(Announcer *announcer) { announcer_ = announcer; }

    // The states that can be hovered, selected and reached by the keys while choosing (all,
    // unless set): the others are passed over by the arrows and refuse clicks.
    void setChoosable(const TStateFlags &states);
    bool choosable(int state) const { return choosable_[state]; }

signals:
    // A state was selected (by a click, Space or assistive technology), also the same one again.
    void stateChosen(int state);
    // The keyboard focus went to another state (by the keys or a click).
    void focusMoved(int state);
    // A click while choosing landed on a state that cannot be chosen (setChoosable).
    void stateRefused(int state);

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
    // Where the first arrow key goes: the state nearest the centre, or the first choosable one.
    int firstFocus() const;
    void paintBase(QPainter &p, const TMapColours &c) const;
    void paintState(QPainter &p, int state, TMapMark::TFill fill, const TMapColours &c) const;
    void paintAround(QPainter &p, int state, TMapMark::TFill fill, const TMapColours &c) const;
    void paintLabel(QPainter &p, int state, const TMapColours &c) const;
    void paintFocusMark(QPainter &p) const;
    void announce(const QString &message);

    TMode mode_ = TMode::Choice;
    TMapMarks marks_;
    map::TMapLayout layout_;
    int selected_ = 0, hovered_ = 0, focused_ = 0;
    bool focusMarkShown_ = false;
    TStateFlags choosable_ = AllStates();
    Announcer *announcer_ = nullptr;
    // The map with its marks and names, painted once for them, a size, a scale and a scheme, so
    // that the pointer or the focus moving only repaints what they mark.
    QPixmap picture_;
    struct TPictureKey {
        QSize size;
        qreal dpr = 0;
        TMapColours colours;
        TMapMarks marks;
        bool operator==(const TPictureKey &) const = default;
    } pictureKey_;
};

} // namespace vel
