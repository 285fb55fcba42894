#pragma once
// Parts of the map painted onto any painter, free of any widget: the map control (mapview.h)
// and the worksheets (velsheet/sheetpages.h) draw the city states' boxes by the same steps, each
// with its own pens and colours.
#include <QColor>
#include <QPen>
#include <QTransform>

#include "velmap/mapgeometry.h"

class QPainter;

namespace vel::map {

// How the boxes look: the line from a box to its state's place, the outlines of the land
// around the state and of the state itself, the frame; the box's background, the land around,
// the state.
struct TInsetLook {
    QPen anchor, aroundBorder, stateBorder, frame;
    QColor background, around, state;
};

// The city states' boxes of `layout`, each with its line to the map, the land around the state
// and the state enlarged, framed; `toDevice` takes the layout's coordinates to the painter's
// (the pens stay as wide as they are).
void PaintInsets(QPainter &p, const TMapLayout &layout, const TInsetLook &look, const QTransform &toDevice = {});

} // namespace vel::map
