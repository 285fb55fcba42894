/*
 * Turns the compiled-in JSON into a single TNeighbourData and answers point lookups on it. Read
 * projects each longitude and latitude pair as it parses, so outlines, points and frame are stored
 * in the map's plane and no caller projects them again. NeighbourData runs Read on its first call
 * and keeps the result, which NeighbourAt then searches; a result with valid false may hold
 * partial data or none.
 */
#include "velneighbours/neighbourdata.h"

#include "velmap/mapgeometry.h"
#include "velquiz/quizdata.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

// The resource lives in the static library: without this nothing would keep it linked in.
static void InitNeighbourResources() { Q_INIT_RESOURCE(neighbours); }

namespace vel::neighbours {

namespace {

QPointF ProjectedPoint(const QJsonValue &lonLat)
{
    const QJsonArray a = lonLat.toArray();
    // A missing coordinate reads as 0 instead of failing, so bad input shows up as a misplaced
    // point, not as an error.
    return vel::map::Project(a.at(0).toDouble(), a.at(1).toDouble());
}

QPolygonF ProjectedRing(const QJsonArray &ring)
{
    QPolygonF polygon;
    polygon.reserve(ring.size());
    for (const QJsonValue &p : ring)
        polygon << ProjectedPoint(p);
    return polygon;
}

// A country's polygons (each a list of rings, the first outer) as one path; holes by odd-even.
QPainterPath ProjectedPath(const QJsonArray &polygons, std::vector<QPolygonF> *rings)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const QJsonValue &polygon : polygons) {
        for (const QJsonValue &ring : polygon.toArray()) {
            const QPolygonF projected = ProjectedRing(ring.toArray());
            path.addPolygon(projected);
            path.closeSubpath();
            if (rings)
                rings->push_back(projected);
        }
    }
    return path;
}

int StateNumber(const QString &name)
{
    // The match is exact, umlauts and hyphens included; states count from 1, which leaves 0 free
    // for "not found".
    for (int s = 1; s <= cNumStates; ++s)
        if (cStates[s] == name)
            return s;
    return 0;
}

TNeighbourData Read()
{
    // Must run before the file is opened, or the resource path may not be registered yet.
    InitNeighbourResources();
    TNeighbourData d;
    QFile file(QStringLiteral(":/neighbours/neighbours.json"));
    if (!file.open(QIODevice::ReadOnly))
        return d;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();

    const QJsonArray neighbours = root.value(QLatin1String("neighbours")).toArray();
    for (const QJsonValue &v : neighbours) {
        const QJsonObject o = v.toObject();
        TNeighbour n;
        n.name = o.value(QLatin1String("name")).toString();
        n.iso = o.value(QLatin1String("iso")).toString();
        n.capital = o.value(QLatin1String("capital")).toString();
        n.capitalTitle = o.value(QLatin1String("capitalTitle")).toString();
        n.capitalPoint = ProjectedPoint(o.value(QLatin1String("capitalPoint")));
        n.labelPoint = ProjectedPoint(o.value(QLatin1String("label")));
        n.outline = ProjectedPath(o.value(QLatin1String("polygons")).toArray(), &n.rings);
        for (const QJsonValue &s : o.value(QLatin1String("borderStates")).toArray()) {
            const int state = StateNumber(s.toString());
            // One unknown state name discards everything read so far: the empty result has valid
            // false.
            if (state == 0)
                return {};
            n.borderStates.push_back(state);
        }
        std::sort(n.borderStates.begin(), n.borderStates.end());
        d.neighbours.push_back(std::move(n));
    }
    for (const QJsonValue &v : root.value(QLatin1String("others")).toArray())
        d.others.push_back(ProjectedPath(v.toObject().value(QLatin1String("polygons")).toArray(), nullptr));

    const QJsonArray germany = root.value(QLatin1String("germany")).toArray();
    d.germany.setFillRule(Qt::OddEvenFill);
    for (const QJsonValue &ring : germany) {
        d.germany.addPolygon(ProjectedRing(ring.toArray()));
        d.germany.closeSubpath();
    }

    // The frame: its meridians are straight once projected, its parallels arcs.
    const QJsonObject f = root.value(QLatin1String("frame")).toObject();
    const double west = f.value(QLatin1String("west")).toDouble(), east = f.value(QLatin1String("east")).toDouble();
    const double south = f.value(QLatin1String("south")).toDouble(), north = f.value(QLatin1String("north")).toDouble();
    QPolygonF frame;
    constexpr int steps = 64;
    // South side from west to east, 65 points, so that the chords between them follow the arc; i =
    // 32 is the middle meridian.
    for (int i = 0; i <= steps; ++i)
        frame << vel::map::Project(west + (east - west) * i / steps, south);
    // North side backwards, from east to west: the step from the last southern point to the first
    // northern one is then the eastern meridian, and the ring does not cross itself.
    for (int i = 0; i <= steps; ++i)
        frame << vel::map::Project(east - (east - west) * i / steps, north);
    frame << frame.first();
    d.frame.addPolygon(frame);
    d.bounds = frame.boundingRect();

    // Unparsable JSON gives an empty root and gets this far without an error; the neighbour count
    // of 0 then makes it invalid.
    d.valid = d.neighbours.size() == cNumNeighbours && !d.germany.isEmpty() && !frame.isEmpty();
    return d;
}

} // namespace

const TNeighbourData &NeighbourData()
{
    // A failed read is kept as well; there is no second attempt.
    static const TNeighbourData data = Read();
    return data;
}

int NeighbourAt(QPointF p)
{
    const TNeighbourData &d = NeighbourData();
    // Under the odd-even rule a point in a hole is outside the country; with no neighbours loaded
    // the result is -1.
    for (int i = 0; i < int(d.neighbours.size()); ++i)
        if (d.neighbours[i].outline.contains(p))
            return i;
    return -1;
}

} // namespace vel::neighbours
