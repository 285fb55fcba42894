#pragma once
// The map of the sixteen states, free of any widget: the outlines (tables generated at build time
// from velmap/germany-states.json, with the neighbours), their projection, the layout of the map
// and of the enlarged boxes of the three city states inside a view, and hit-testing. What the map
// says of a state, and where the keys move, is in mapregions.h. The map control (mapview.h) draws
// by this; tests and benchmarks use it without a window.
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <array>
#include <vector>

#include "velquiz/quizdata.h"

namespace vel::map {

// Lambert conformal conic projection on the sphere, standard parallels 48.67° and 53.67° N,
// origin 51° N, 10.5° E; in units of the sphere's radius, x to the east, y to the north.
QPointF Project(double lonDeg, double latDeg);

// A state's label point (inside it), projected; states are 1 to 16, the quiz's order.
QPointF LabelPoint(int state);

// The states that share a border with `state`, in ascending order, as found in the data.
std::vector<int> Neighbours(int state);

// The state the first arrow key focuses: the one nearest the map's centre.
int FirstFocusState();

// The sixteen states ordered north to south (by their label points), as screen readers list them.
const std::array<int, cNumStates> &NorthToSouth();

// The city states drawn enlarged in boxes beside the map, each joined to its place by a line.
constexpr double cInsetScale = 4.0;
constexpr std::array<int, 3> cInsetStates = {6, 5, 3}; // Hamburg, Bremen, Berlin

// Where everything lies in a view of a given logical size, in the view's pixels (y down).
struct TMapLayout {
    QSizeF view;
    QRectF mapRect;                       // the map of Germany, as tall as the view
    QTransform toView;                    // projected -> view
    TArray1<QPainterPath, 1, cNumStates> paths; // each state's outline in the view
    struct TInset {
        int state = 0;
        QRectF box;          // the framed box
        QTransform toView;   // projected -> view, enlarged cInsetScale times
        QPainterPath path;   // the state in the box (Bremen: both parts)
        QPainterPath land;   // the other states' land the box shows, clipped to the box
        struct TAround {
            int state = 0;
            QPainterPath path; // that state's part of `land`
        };
        std::vector<TAround> around; // `land` state by state, so that each can take its own fill
        QPointF boxAnchor;   // the line's ends: at the box's edge ...
        QPointF mapAnchor;   // ... and at the state's place on the map
    };
    std::array<TInset, 3> insets{}; // in cInsetStates' order

    // Kept for StateAt, so that a click costs no transformation: each state's bounds in the view
    // and its rings as polygons in the view (for the distance to its outline).
    TArray1<QRectF, 1, cNumStates> viewBounds;
    TArray1<std::vector<QPolygonF>, 1, cNumStates> viewRings;
};
TMapLayout LayoutMap(QSizeF view);

// The state a click at `p` (view pixels) chooses: the one it lies in, on the map or in a box;
// outside every state the nearest one within `marginPx`; else 0.
int StateAt(const TMapLayout &layout, QPointF p, double marginPx = 6.0);

// The distance from `p` to the segment from `a` to `b`.
double SegmentDistance(QPointF p, QPointF a, QPointF b);

// The inset index (0 to 2) that shows `state`, or -1.
int InsetOf(int state);

} // namespace vel::map
