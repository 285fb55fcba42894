// The neighbouring countries' map data. The borders with Germany are checked on the raw files:
// Germany's outer ring worked out here from velmap/germany-states.json (the edges only one state
// has), and each country's rings from velneighbours/data/neighbours.json walked along it. The
// reader (vel::neighbours) is checked against facts written out here: names, order, capitals,
// the states along each border.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <numbers>
#include <set>

#include "velmap/mapgeometry.h"
#include "velneighbours/neighbourdata.h"
#include "velquiz/quizdata.h"

using namespace vel::neighbours;

namespace {

constexpr int BW = 1, BY = 2, BB = 4, MV = 8, NI = 9, NW = 10, RP = 11, SL = 12, SN = 13, SH = 15;

struct TExpected {
    const char *name;
    const char *capital;
    double lon, lat;        // the capital, to about a kilometre
    std::set<int> states;   // the states along the border
    int sections;           // separate stretches of border (Poland: the mainland and Usedom)
};
// Written out by hand. The Bodensee counts as border: Baden-Württemberg borders Austria and
// Bayern Switzerland across the lake.
const std::vector<TExpected> kExpected = {
    {"Dänemark", "Kopenhagen", 12.57, 55.68, {SH}, 1},
    {"Polen", "Warschau", 21.01, 52.23, {BB, MV, SN}, 2},
    {"Tschechien", "Prag", 14.42, 50.09, {BY, SN}, 1},
    {"Österreich", "Wien", 16.37, 48.21, {BW, BY}, 1},
    {"Schweiz", "Bern", 7.45, 46.95, {BW, BY}, 1},
    {"Frankreich", "Paris", 2.35, 48.86, {BW, RP, SL}, 1},
    {"Luxemburg", "Luxemburg", 6.13, 49.61, {RP, SL}, 1},
    {"Belgien", "Brüssel", 4.35, 50.85, {NW, RP}, 1},
    {"Niederlande", "Amsterdam", 4.90, 52.37, {NI, NW}, 1},
};
constexpr int DK = 0, PL = 1, CZ = 2, AT = 3, CH = 4, FR = 5, LU = 6, BE = 7, NL = 8;

// A stretch shorter than this is a touch at a corner, not a border.
constexpr double kMinStretchKm = 3.0;

using TPoint = std::pair<double, double>; // lon, lat as in the files
using TRing = std::vector<TPoint>;
using TEdge = std::pair<TPoint, TPoint>;   // undirected: the smaller point first

TEdge Edge(TPoint a, TPoint b) { return a < b ? TEdge{a, b} : TEdge{b, a}; }

double Km(TPoint a, TPoint b)
{
    const double c = std::cos((a.second + b.second) / 2 * std::numbers::pi / 180.0);
    return std::hypot((a.first - b.first) * 111.32 * c, (a.second - b.second) * 110.57);
}

bool Inside(TPoint p, const std::vector<TRing> &rings)
{
    bool in = false;
    for (const TRing &r : rings)
        for (size_t k = 0; k + 1 < r.size(); ++k) {
            const TPoint a = r[k], b = r[k + 1];
            if ((a.second > p.second) != (b.second > p.second)
                && p.first < a.first + (p.second - a.second) * (b.first - a.first) / (b.second - a.second))
                in = !in;
        }
    return in;
}

QJsonObject ReadJson(const char *path)
{
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", path);
    return QJsonDocument::fromJson(file.readAll()).object();
}

TRing Ring(const QJsonValue &v)
{
    TRing ring;
    for (const QJsonValue &p : v.toArray())
        ring.emplace_back(p.toArray().at(0).toDouble(), p.toArray().at(1).toDouble());
    return ring;
}

std::vector<TRing> Rings(const QJsonValue &polygons)
{
    std::vector<TRing> rings;
    for (const QJsonValue &polygon : polygons.toArray())
        for (const QJsonValue &ring : polygon.toArray())
            rings.push_back(Ring(ring));
    return rings;
}

// A country's stretch of border with Germany: consecutive vertices of one of its rings, each
// step an edge of Germany's outer ring.
struct TStretch {
    TRing points;
    std::map<int, double> kmByState;
};

struct TRaw {
    std::map<TEdge, int> outerEdge;            // Germany's outer edges, each with its state
    std::map<TPoint, TPoint> next;             // Germany's outer ring, in the states' direction
    std::vector<TRing> germany;                // the states' union (all their rings: holes cancel)
    std::vector<std::vector<TRing>> stateRings; // by state, 1 to 16
    std::vector<std::vector<TRing>> countries; // the nine, in the file's order
    std::vector<QString> names;
    std::vector<std::vector<TStretch>> stretches;
};

std::vector<TStretch> Stretches(const TRaw &raw, const std::vector<TRing> &rings)
{
    std::vector<TStretch> out;
    for (const TRing &r : rings) {
        const size_t n = r.size() - 1; // closed: the last point is the first
        const auto onGermany = [&](size_t k) {
            return raw.outerEdge.count(Edge(r[k % n], r[(k + 1) % n])) > 0;
        };
        for (size_t k = 0; k < n; ++k) {
            if (!onGermany(k) || onGermany(k + n - 1))
                continue; // not the first step of a stretch
            TStretch s;
            s.points.push_back(r[k]);
            for (size_t j = k; onGermany(j) && s.points.size() <= n; ++j) {
                const TPoint a = r[j % n], b = r[(j + 1) % n];
                s.points.push_back(b);
                s.kmByState[raw.outerEdge.at(Edge(a, b))] += Km(a, b);
            }
            out.push_back(s);
        }
    }
    return out;
}

const TRaw &Raw()
{
    static const TRaw raw = [] {
        TRaw r;
        const QJsonObject states = ReadJson(VEL_MAP_DATA);
        std::map<TEdge, std::vector<std::pair<int, TEdge>>> uses;
        r.stateRings.resize(cNumStates + 1);
        for (const QJsonValue &v : states.value("states").toArray()) {
            const int id = v.toObject().value("id").toInt();
            for (const TRing &ring : Rings(v.toObject().value("polygons"))) {
                r.stateRings[id].push_back(ring);
                r.germany.push_back(ring);
                for (size_t k = 0; k + 1 < ring.size(); ++k)
                    uses[Edge(ring[k], ring[k + 1])].push_back({id, {ring[k], ring[k + 1]}});
            }
        }
        for (const auto &[edge, u] : uses)
            if (u.size() == 1) {
                r.outerEdge[edge] = u[0].first;
                r.next[u[0].second.first] = u[0].second.second;
            }
        const QJsonObject data = ReadJson(VEL_NEIGHBOUR_DATA);
        for (const QJsonValue &v : data.value("neighbours").toArray()) {
            r.names.push_back(v.toObject().value("name").toString());
            r.countries.push_back(Rings(v.toObject().value("polygons")));
            r.stretches.push_back(Stretches(r, r.countries.back()));
        }
        return r;
    }();
    return raw;
}

std::set<int> StatesAlong(const std::vector<TStretch> &stretches)
{
    std::set<int> states;
    for (const TStretch &s : stretches)
        for (const auto &[state, km] : s.kmByState)
            if (km > kMinStretchKm)
                states.insert(state);
    return states;
}

std::set<TPoint> Ends(const std::vector<TStretch> &stretches)
{
    std::set<TPoint> ends;
    for (const TStretch &s : stretches) {
        ends.insert(s.points.front());
        ends.insert(s.points.back());
    }
    return ends;
}

bool HasVertex(const std::vector<TRing> &rings, TPoint p)
{
    for (const TRing &r : rings)
        if (std::find(r.begin(), r.end(), p) != r.end())
            return true;
    return false;
}

} // namespace

class TestNeighbourData : public QObject {
    Q_OBJECT
private slots:
    void nineInOrder();
    void borderIsTheStatesRing_data();
    void borderIsTheStatesRing();
    void neighboursMeetAtTripoints_data();
    void neighboursMeetAtTripoints();
    void bodenseeCorner();
    void borderTable_data();
    void borderTable();
    void capitalsAndLabels_data();
    void capitalsAndLabels();
    void germanyAndOthers();
};

// The reader and the file give the nine in the quiz's order, with their German names and
// capitals; Bern is the Bundesstadt, the others' capitals carry no title.
void TestNeighbourData::nineInOrder()
{
    const TNeighbourData &d = NeighbourData();
    QVERIFY(d.valid);
    QCOMPARE(int(d.neighbours.size()), cNumNeighbours);
    QCOMPARE(int(Raw().names.size()), cNumNeighbours);
    for (int i = 0; i < cNumNeighbours; ++i) {
        QCOMPARE(d.neighbours[i].name, QString::fromUtf8(kExpected[i].name));
        QCOMPARE(Raw().names[i], QString::fromUtf8(kExpected[i].name));
        QCOMPARE(d.neighbours[i].capital, QString::fromUtf8(kExpected[i].capital));
        QCOMPARE(d.neighbours[i].capitalTitle, i == CH ? QStringLiteral("Bundesstadt") : QString());
    }
    const QStringList iso = {"DK", "PL", "CZ", "AT", "CH", "FR", "LU", "BE", "NL"};
    for (int i = 0; i < cNumNeighbours; ++i)
        QCOMPARE(d.neighbours[i].iso, iso[i]);
}

void TestNeighbourData::borderIsTheStatesRing_data()
{
    QTest::addColumn<int>("country");
    for (int i = 0; i < cNumNeighbours; ++i)
        QTest::newRow(kExpected[i].name) << i;
}

// Each stretch of border follows Germany's outer ring vertex for vertex, in one direction, with
// no vertex left out (a gap) and none of the country's own between (an overlap); the country's
// other vertices lie outside Germany, and Germany's other vertices outside the country.
void TestNeighbourData::borderIsTheStatesRing()
{
    QFETCH(int, country);
    const TRaw &raw = Raw();
    const std::vector<TStretch> &stretches = raw.stretches[country];
    QCOMPARE(int(stretches.size()), kExpected[country].sections);

    std::set<TPoint> shared;
    for (const TStretch &s : stretches) {
        QVERIFY(s.points.size() >= 3);
        // Along Germany's ring forwards or backwards, step by step.
        const bool forwards = raw.next.at(s.points[0]) == s.points[1];
        for (size_t k = 0; k + 1 < s.points.size(); ++k) {
            const TPoint a = forwards ? s.points[k] : s.points[k + 1];
            const TPoint b = forwards ? s.points[k + 1] : s.points[k];
            QVERIFY2(raw.next.count(a) && raw.next.at(a) == b,
                     qPrintable(QStringLiteral("step %1 leaves Germany's ring").arg(k)));
        }
        shared.insert(s.points.begin(), s.points.end());
    }
    int ownVertices = 0;
    for (const TRing &r : raw.countries[country])
        for (const TPoint &p : r)
            if (!shared.count(p)) {
                ++ownVertices;
                QVERIFY2(!Inside(p, raw.germany),
                         qPrintable(QStringLiteral("%1, %2 lies in Germany").arg(p.first).arg(p.second)));
            }
    QVERIFY(ownVertices > 10);
    for (const auto &[p, q] : raw.next)
        if (!shared.count(p))
            QVERIFY2(!Inside(p, raw.countries[country]),
                     qPrintable(QStringLiteral("Germany's %1, %2 lies in it").arg(p.first).arg(p.second)));
}

void TestNeighbourData::neighboursMeetAtTripoints_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::newRow("NL-BE") << NL << BE;
    QTest::newRow("BE-LU") << BE << LU;
    QTest::newRow("LU-FR") << LU << FR;
    QTest::newRow("FR-CH") << FR << CH;
    QTest::newRow("CH-AT") << CH << AT;
    QTest::newRow("AT-CZ") << AT << CZ;
    QTest::newRow("CZ-PL") << CZ << PL;
}

// Neighbours along Germany's border end their stretches at the same vertex, so that nothing lies
// between them and no edge of Germany belongs to two; the pair also shares an edge of its own
// there, leaving Germany.
void TestNeighbourData::neighboursMeetAtTripoints()
{
    QFETCH(int, a);
    QFETCH(int, b);
    const TRaw &raw = Raw();
    std::set<TPoint> common;
    const std::set<TPoint> ea = Ends(raw.stretches[a]), eb = Ends(raw.stretches[b]);
    std::set_intersection(ea.begin(), ea.end(), eb.begin(), eb.end(), std::inserter(common, common.end()));
    QCOMPARE(int(common.size()), 1);
    std::set<TEdge> edgesA;
    for (const TStretch &s : raw.stretches[a])
        for (size_t k = 0; k + 1 < s.points.size(); ++k)
            edgesA.insert(Edge(s.points[k], s.points[k + 1]));
    for (const TStretch &s : raw.stretches[b])
        for (size_t k = 0; k + 1 < s.points.size(); ++k)
            QVERIFY(!edgesA.count(Edge(s.points[k], s.points[k + 1])));
    // Their common border leaves from the tripoint.
    const TPoint t = *common.begin();
    std::set<TEdge> fromA, fromB;
    for (const TRing &r : raw.countries[a])
        for (size_t k = 0; k + 1 < r.size(); ++k)
            if ((r[k] == t || r[k + 1] == t) && !raw.outerEdge.count(Edge(r[k], r[k + 1])))
                fromA.insert(Edge(r[k], r[k + 1]));
    for (const TRing &r : raw.countries[b])
        for (size_t k = 0; k + 1 < r.size(); ++k)
            if ((r[k] == t || r[k + 1] == t) && !raw.outerEdge.count(Edge(r[k], r[k + 1])))
                fromB.insert(Edge(r[k], r[k + 1]));
    QCOMPARE(fromA, fromB);
    QCOMPARE(int(fromA.size()), 1);
}

// In the lake the data meet at one point: where Austria's border ends and Switzerland's begins,
// Baden-Württemberg and Bayern meet too. That corner is why the table lists Baden-Württemberg
// for Austria and Bayern for Switzerland, with no stretch to show for it.
void TestNeighbourData::bodenseeCorner()
{
    const TRaw &raw = Raw();
    std::set<TPoint> common;
    const std::set<TPoint> ea = Ends(raw.stretches[AT]), eb = Ends(raw.stretches[CH]);
    std::set_intersection(ea.begin(), ea.end(), eb.begin(), eb.end(), std::inserter(common, common.end()));
    QCOMPARE(int(common.size()), 1);
    const TPoint corner = *common.begin();
    QVERIFY(std::abs(corner.first - 9.55) < 0.1 && std::abs(corner.second - 47.55) < 0.1);
    QVERIFY(HasVertex(raw.stateRings[BW], corner));
    QVERIFY(HasVertex(raw.stateRings[BY], corner));
    QVERIFY(!StatesAlong(raw.stretches[AT]).count(BW));
    QVERIFY(!StatesAlong(raw.stretches[CH]).count(BY));
}

void TestNeighbourData::borderTable_data()
{
    borderIsTheStatesRing_data();
}

// The table written out here is what the geometry says (the states with a stretch of border
// longer than a few km), plus the two Bodensee corners; the reader gives the same table.
void TestNeighbourData::borderTable()
{
    QFETCH(int, country);
    std::set<int> geometry = StatesAlong(Raw().stretches[country]);
    if (country == AT)
        geometry.insert(BW);
    if (country == CH)
        geometry.insert(BY);
    QCOMPARE(geometry, kExpected[country].states);
    const std::vector<int> &read = NeighbourData().neighbours[country].borderStates;
    QCOMPARE(std::set<int>(read.begin(), read.end()), kExpected[country].states);
    QCOMPARE(int(read.size()), int(kExpected[country].states.size()));
}

void TestNeighbourData::capitalsAndLabels_data()
{
    borderIsTheStatesRing_data();
}

// The capital's dot where the capital is, inside its country and no other; the label point
// inside its country, clear of its outline by some way.
void TestNeighbourData::capitalsAndLabels()
{
    QFETCH(int, country);
    const TNeighbourData &d = NeighbourData();
    const TNeighbour &n = d.neighbours[country];
    const QPointF expected = vel::map::Project(kExpected[country].lon, kExpected[country].lat);
    // 0.0003 sphere radii are about 2 km.
    QVERIFY(std::hypot(n.capitalPoint.x() - expected.x(), n.capitalPoint.y() - expected.y()) < 0.0003);
    for (int i = 0; i < cNumNeighbours; ++i) {
        QCOMPARE(d.neighbours[i].outline.contains(n.capitalPoint), i == country);
        QCOMPARE(d.neighbours[i].outline.contains(n.labelPoint), i == country);
    }
    QCOMPARE(NeighbourAt(n.capitalPoint), country);
    QVERIFY(!d.germany.contains(n.capitalPoint));
    for (const QPainterPath &other : d.others)
        QVERIFY(!other.contains(n.capitalPoint));
    // Some room for the name: no edge within about 4 km (0.0006 radii).
    double nearest = 1e9;
    for (const QPolygonF &r : n.rings)
        for (int k = 0; k + 1 < r.size(); ++k)
            nearest = std::min(nearest, vel::map::SegmentDistance(n.labelPoint, r[k], r[k + 1]));
    QVERIFY2(nearest > 0.0006, qPrintable(QString::number(nearest)));
}

// Germany's outline holds every state's label point and no neighbour does; the outline is the
// states' outer ring worked out here; the frame holds every country; places outside the nine
// and Germany lie in the grey countries (Rome is outside the frame).
void TestNeighbourData::germanyAndOthers()
{
    const TNeighbourData &d = NeighbourData();
    for (int s = 1; s <= cNumStates; ++s) {
        const QPointF p = vel::map::LabelPoint(s);
        QVERIFY(d.germany.contains(p));
        QCOMPARE(NeighbourAt(p), -1);
    }
    int outerVertices = 0;
    for (const QPolygonF &ring : d.germany.toSubpathPolygons())
        outerVertices += ring.size() - 1;
    QCOMPARE(outerVertices, int(Raw().next.size()));

    QVERIFY(d.others.size() >= 8);
    const struct {
        const char *place;
        double lon, lat;
    } grey[] = {{"Bergamo", 9.67, 45.70}, {"Ljubljana", 14.51, 46.06}, {"Vaduz", 9.52, 47.14},
                {"Malmö", 13.00, 55.61}, {"Budapest", 19.04, 47.50}, {"Bratislava", 17.11, 48.15},
                {"Zagreb", 15.98, 45.81}, {"Kaliningrad", 20.51, 54.71}, {"Canterbury", 1.08, 51.28}};
    for (const auto &g : grey) {
        const QPointF p = vel::map::Project(g.lon, g.lat);
        int in = 0;
        for (const QPainterPath &other : d.others)
            in += other.contains(p) ? 1 : 0;
        QVERIFY2(in == 1, g.place);
        QCOMPARE(NeighbourAt(p), -1);
        QVERIFY(!d.germany.contains(p));
    }
    for (const TNeighbour &n : d.neighbours)
        QVERIFY(d.bounds.contains(n.outline.boundingRect().adjusted(1e-6, 1e-6, -1e-6, -1e-6)));
    QVERIFY(!d.frame.contains(vel::map::Project(12.50, 41.90))); // Rome
}

QTEST_GUILESS_MAIN(TestNeighbourData)
#include "tst_neighbourdata.moc"
