/*
 * Turns the longitude and latitude tables of the state outlines into plane coordinates once, then
 * fits them into a view of a given size and finds the state at a point. Geometry() holds the
 * projected data for the rest of the run, and the queries and LayoutMap read from it. StateAt
 * works on a finished layout alone, so its point must be in the coordinates of the same view.
 * States count from 1, while the data tables and the insets count from 0.
 */
#include "velmap/mapgeometry.h"

#include "velmap/mapdata.h"

#include <QLineF>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace vel::map {

namespace {

constexpr int cStates = cNumStates;

// The cone constants of the spherical Lambert projection, worked out once on first use.
struct TLambert {
    double n = 0, f = 0, rho0 = 0;
};

const TLambert &Lambert()
{
    static const TLambert lambert = [] {
        constexpr double deg = std::numbers::pi / 180.0;
        const double phi1 = 48.67 * deg, phi2 = 53.67 * deg, phi0 = 51.0 * deg;
        const auto t = [](double phi) { return std::tan(std::numbers::pi / 4.0 + phi / 2.0); };
        TLambert l;
        // The share of a difference in longitude that is left as an angle at the cone's tip, about
        // 0.78 for these two parallels. They must differ, or this is 0 / 0.
        l.n = std::log(std::cos(phi1) / std::cos(phi2)) / std::log(t(phi2) / t(phi1));
        l.f = std::cos(phi1) * std::pow(t(phi1), l.n) / l.n;
        // The radius of the parallel at 51° N; Project subtracts from it, which puts 10.5° E, 51°
        // N at (0, 0).
        l.rho0 = l.f / std::pow(t(phi0), l.n);
        return l;
    }();
    return lambert;
}

// Everything the outlines give, built at the first question for it rather than at start-up.
template <typename T>
using TByState = TArray1<T, 1, cNumStates>;
struct TGeometry {
    TByState<QPainterPath> outlines;
    TByState<QPointF> labels;
    TByState<double> labelLat;
    TByState<QRectF> bounds;
    TByState<std::vector<QPolygonF>> rings;
    TByState<std::vector<int>> neighbours;
    std::array<int, cNumStates> northToSouth{};
    QRectF germany;
};

TGeometry Build()
{
    using namespace data;
    TGeometry g;

    for (int s = 1; s <= cStates; ++s) {
        const TMapState &st = cMapStates[s - 1];
        QPainterPath path;
        // Makes a ring inside another a hole, whichever way the two run.
        path.setFillRule(Qt::OddEvenFill);
        for (int p = st.firstPolygon; p < st.firstPolygon + st.polygonCount; ++p) {
            const TPolygon &polygon = cPolygons[p];
            for (int r = polygon.firstRing; r < polygon.firstRing + polygon.ringCount; ++r) {
                const TRing &ring = cRings[r];
                QPolygonF projected;
                projected.reserve(ring.count);
                for (int i = ring.first; i < ring.first + ring.count; ++i)
                    projected << Project(cPoints[i].lon, cPoints[i].lat);
                path.addPolygon(projected);
                path.closeSubpath();
                // The move gives the points away, so it comes after addPolygon has read them.
                g.rings[s].push_back(std::move(projected));
            }
        }
        g.outlines[s] = path;
        g.bounds[s] = path.boundingRect();
        g.labels[s] = Project(st.label.lon, st.label.lat);
        g.labelLat[s] = st.label.lat;
        g.germany = g.germany.isNull() ? g.bounds[s] : g.germany.united(g.bounds[s]);
    }

    // The generator lists each pair once, in ascending order: so each list comes out ascending.
    for (int i = 0; i < cNumNeighbourPairs; ++i) {
        g.neighbours[cNeighbourPairs[i].a].push_back(cNeighbourPairs[i].b);
        g.neighbours[cNeighbourPairs[i].b].push_back(cNeighbourPairs[i].a);
    }
    for (int s = 1; s <= cStates; ++s)
        std::sort(g.neighbours[s].begin(), g.neighbours[s].end());

    for (int i = 0; i < cStates; ++i)
        g.northToSouth[i] = i + 1;
    // By latitude, not by projected y: along one parallel y rises on both sides of 10.5° E, which
    // could put a state far east or west too early.
    std::sort(g.northToSouth.begin(), g.northToSouth.end(),
              [&g](int a, int b) { return g.labelLat[a] > g.labelLat[b]; });
    return g;
}

const TGeometry &Geometry()
{
    // Built once, even with several threads asking. Build must not call Geometry(), directly or
    // through LabelPoint, while this is being set up.
    static const TGeometry geometry = Build();
    return geometry;
}

int Checked(int state)
{
    // Stops a debug build; in a release build the clamp takes 0 to 1 and 17 to 16, so no index
    // leaves the arrays.
    Q_ASSERT(state >= 1 && state <= cStates);
    return std::clamp(state, 1, cStates);
}

} // namespace

double SegmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double len2 = QPointF::dotProduct(d, d);
    // The nearest point as a fraction of the segment, held to its ends. For p (5, 4), a (0, 0), b
    // (2, 0) it is 10 / 4, clamped to 1, and the distance is that to b, 5. Where a equals b, 0
    // avoids the division by zero.
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0) : 0.0;
    const QPointF q = a + t * d - p;
    return std::hypot(q.x(), q.y());
}

QPointF Project(double lonDeg, double latDeg)
{
    constexpr double deg = std::numbers::pi / 180.0;
    const TLambert &l = Lambert();
    const double rho = l.f / std::pow(std::tan(std::numbers::pi / 4.0 + latDeg * deg / 2.0), l.n);
    const double theta = l.n * (lonDeg - 10.5) * deg;
    return {rho * std::sin(theta), l.rho0 - rho * std::cos(theta)};
}

QPointF LabelPoint(int state) { return Geometry().labels[Checked(state)]; }

std::vector<int> Neighbours(int state) { return Geometry().neighbours[Checked(state)]; }

int FirstFocusState()
{
    // Measured from the middle of the bounds round all states; of two equally near, the lower
    // number stays.
    static const int first = [] {
        const TGeometry &g = Geometry();
        const QPointF centre = g.germany.center();
        int best = 1;
        for (int s = 2; s <= cStates; ++s)
            if (QLineF(centre, g.labels[s]).length() < QLineF(centre, g.labels[best]).length())
                best = s;
        return best;
    }();
    return first;
}

const std::array<int, cNumStates> &NorthToSouth() { return Geometry().northToSouth; }

int InsetOf(int state)
{
    for (std::size_t i = 0; i < cInsetStates.size(); ++i)
        if (cInsetStates[i] == state)
            return static_cast<int>(i);
    return -1;
}

TMapLayout LayoutMap(QSizeF view)
{
    // The map keeps this much off the view's top and bottom; a box keeps `gap` off the map, the
    // view's edge and the other box, and its state `pad` off its frame.
    constexpr double margin = 4.0, gap = 6.0, pad = 6.0;
    const TGeometry &g = Geometry();
    const QRectF germany = g.germany;
    TMapLayout layout;
    layout.view = view;

    // The boxes grow with the map, so the columns' widths are a part of the map's scale.
    const auto insetWidth = [&g](int state) { return g.bounds[state].width() * cInsetScale; };
    const double leftUnits = std::max(insetWidth(cInsetStates[0]), insetWidth(cInsetStates[1]));
    const double rightUnits = insetWidth(cInsetStates[2]);
    const double fixedWidth = 4 * gap + 4 * pad; // two columns, each with a gap either side
    // First as tall as the view allows. The floor of 1 pixel keeps the scale above zero in a tiny
    // view, as the insets' transforms are inverted below.
    double scale = std::max(view.height() - 2 * margin, 1.0) / germany.height();
    // The gaps and pads, 48 pixels in all, do not scale; if the height's scale is too wide, map
    // and columns share the width left after them.
    const double wide = fixedWidth + scale * (germany.width() + leftUnits + rightUnits);
    if (wide > view.width())
        scale = std::max(view.width() - fixedWidth, 1.0) / (germany.width() + leftUnits + rightUnits);
    const double leftColumn = 2 * gap + 2 * pad + scale * leftUnits;
    const double rightColumn = 2 * gap + 2 * pad + scale * rightUnits;

    const QSizeF mapSize(germany.width() * scale, germany.height() * scale);
    double x = (view.width() - mapSize.width()) / 2;
    // Centred, then pushed right to clear the left column; the right column's limit is applied
    // last and so wins.
    x = std::min(std::max(x, leftColumn), view.width() - rightColumn - mapSize.width());
    const double y = (view.height() - mapSize.height()) / 2;
    layout.mapRect = QRectF(QPointF(x, y), mapSize);
    // Projected y runs north, the view's down.
    layout.toView = QTransform(scale, 0, 0, -scale, x - germany.left() * scale, y + germany.bottom() * scale);

    for (int s = 1; s <= cStates; ++s) {
        layout.paths[s] = layout.toView.map(g.outlines[s]);
        layout.paths[s].setFillRule(Qt::OddEvenFill);
        layout.viewBounds[s] = layout.paths[s].boundingRect();
        layout.viewRings[s].reserve(g.rings[s].size());
        for (const QPolygonF &ring : g.rings[s])
            layout.viewRings[s].push_back(layout.toView.map(ring));
    }

    // The boxes: Hamburg near its own height left of the map, Bremen below it, Berlin right of
    // the map near its own height; all kept inside the view.
    std::array<QRectF, 3> boxes;
    for (std::size_t i = 0; i < 3; ++i) {
        const int s = cInsetStates[i];
        const QSizeF size = g.bounds[s].size() * scale * cInsetScale + QSizeF(2 * pad, 2 * pad);
        const double left = i < 2 ? x - gap - size.width() : x + mapSize.width() + gap;
        const double top = layout.viewBounds[s].center().y() - size.height() / 2;
        boxes[i] = QRectF(QPointF(left, top), size);
    }
    const double lowest = view.height() - gap;
    // Pushes the second box down, then both up from the bottom edge. With boxes 100 high at 150
    // and 160 in a view 300 high, the second goes to 256, back to 194, and the first up to 88.
    boxes[1].moveTop(std::max(boxes[1].top(), boxes[0].bottom() + gap));
    if (boxes[1].bottom() > lowest) {
        boxes[1].moveBottom(lowest);
        boxes[0].moveBottom(std::min(boxes[0].bottom(), boxes[1].top() - gap));
    }
    if (boxes[0].top() < gap) {
        boxes[0].moveTop(gap);
        boxes[1].moveTop(std::max(boxes[1].top(), boxes[0].bottom() + gap));
    }
    // std::clamp needs a lower bound no greater than the upper, hence the inner max for a box too
    // tall for the view.
    boxes[2].moveTop(std::clamp(boxes[2].top(), gap, std::max(gap, lowest - boxes[2].height())));

    for (std::size_t i = 0; i < 3; ++i) {
        TMapLayout::TInset &inset = layout.insets[i];
        const int s = cInsetStates[i];
        const double k = scale * cInsetScale;
        inset.state = s;
        inset.box = boxes[i];
        // Puts the state `pad` inside the box's left and top edges. bottom() is the greatest y,
        // which is the north edge in projected units.
        inset.toView = QTransform(k, 0, 0, -k, boxes[i].left() + pad - g.bounds[s].left() * k,
                                  boxes[i].top() + pad + g.bounds[s].bottom() * k);
        inset.path = inset.toView.map(g.outlines[s]);
        inset.path.setFillRule(Qt::OddEvenFill);
        // The land around the state, from the outlines that reach into the box.
        QPainterPath frame;
        frame.addRect(boxes[i]);
        // The box taken back to projected units, so that the bounds rule out distant states before
        // the costly intersection of paths.
        const QRectF seen = inset.toView.inverted().mapRect(boxes[i]);
        inset.land.setFillRule(Qt::OddEvenFill);
        for (int o = 1; o <= cStates; ++o)
            if (o != s && g.bounds[o].intersects(seen)) {
                QPainterPath piece = inset.toView.map(g.outlines[o]).intersected(frame);
                if (piece.isEmpty())
                    continue;
                inset.land.addPath(piece);
                inset.around.push_back({o, std::move(piece)});
            }
        // The label point lies inside the state, where its bounds' centre need not (Bremen).
        inset.mapAnchor = layout.toView.map(g.labels[s]);
        // The edge that faces the map; the line runs level unless the state's place is above or
        // below the box.
        const double edge = i < 2 ? boxes[i].right() : boxes[i].left();
        inset.boxAnchor = QPointF(edge, std::clamp(inset.mapAnchor.y(), boxes[i].top(), boxes[i].bottom()));
    }
    return layout;
}

int StateAt(const TMapLayout &layout, QPointF p, double marginPx)
{
    // The boxes go first: a point anywhere in one, even on a neighbour's land, means its city
    // state.
    for (const TMapLayout::TInset &inset : layout.insets)
        if (inset.box.contains(p))
            return inset.state;
    for (int s = 1; s <= cStates; ++s)
        if (layout.viewBounds[s].contains(p) && layout.paths[s].contains(p))
            return s;
    int best = 0;
    // Starts at the margin and only shrinks: a distance of exactly marginPx still counts, and
    // after finds at 5 and then 3 the state at 3 stays. Equal distances go to the higher number.
    double bestDistance = marginPx;
    for (int s = 1; s <= cStates; ++s) {
        if (!layout.viewBounds[s].adjusted(-marginPx, -marginPx, marginPx, marginPx).contains(p))
            continue;
        for (const QPolygonF &ring : layout.viewRings[s])
            for (qsizetype i = 0; i + 1 < ring.size(); ++i) {
                const double d = SegmentDistance(p, ring[i], ring[i + 1]);
                if (d <= bestDistance) {
                    bestDistance = d;
                    best = s;
                }
            }
    }
    return best;
}

} // namespace vel::map
