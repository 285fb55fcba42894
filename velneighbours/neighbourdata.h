#pragma once
// Germany's nine neighbouring countries as map data, free of any widget: their outlines, label
// points, capitals and the states along each border, the other countries around as grey outlines,
// and Germany's own outline. Read from the compiled-in velneighbours/data/neighbours.json at the
// first question, projected like the states' map (vel::map::Project), so that both lie in one
// plane: x to the east, y to the north, in units of the sphere's radius.
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <vector>

namespace vel::neighbours {

constexpr int cNumNeighbours = 9;

struct TNeighbour {
    QString name;          // German, as the quiz asks for it: "Dänemark"
    QString iso;           // ISO 3166 alpha-2: "DK"
    QString capital;       // "Kopenhagen"
    QString capitalTitle;  // what the capital is called where not "Hauptstadt": Bern's "Bundesstadt"
    QPointF capitalPoint;  // projected
    QPointF labelPoint;    // projected, inside the country, with room around it
    QPainterPath outline;  // projected, the part inside the frame
    std::vector<QPolygonF> rings; // the same outline as closed rings (outer, then its holes)
    std::vector<int> borderStates; // the states along the border (1 to 16), ascending
};

struct TNeighbourData {
    bool valid = false;                 // false only if the compiled-in data could not be read
    std::vector<TNeighbour> neighbours; // the nine, in the quiz's order (Dänemark first)
    std::vector<QPainterPath> others;   // the other countries in the frame, unnamed
    QPainterPath germany;               // the states' union, each border shared point for point
    QPainterPath frame;                 // the frame's outline (its parallels are arcs)
    QRectF bounds;                      // the frame's bounding box
};

// Read on the first call and kept.
const TNeighbourData &NeighbourData();

// The neighbour (0 to 8) whose outline holds `p` (projected), else -1.
int NeighbourAt(QPointF p);

} // namespace vel::neighbours
