// The map's geometry without a window: the projection against figures worked out independently
// (spherical Lambert formulas in Python), the tables generated from the data, hit-testing at a map
// 440 px tall, the neighbours as the data's description lists them, the keyboard moves against
// their rules on the data's label points, the position phrases and the layout of the boxes.
#include <QGuiApplication>
#include <QTest>
#include <cmath>
#include <numbers>
#include <set>

#include "expected.h"
#include "velmap/mapgeometry.h"
#include "velmap/mapregions.h"
#include "velquiz/quizdata.h"

using namespace vel::map;

namespace {

constexpr int BW = 1, BY = 2, BE = 3, BB = 4, HB = 5, HH = 6, HE = 7, MV = 8, NI = 9, NW = 10,
              RP = 11, SL = 12, SN = 13, ST = 14, SH = 15, TH = 16;

// Germany's projected height (sphere-radius units) from the same Python run; with it the 0.5 px
// at a 440 px map the projection must keep.
constexpr double kGermanyHeight = 0.1362962;
constexpr double kHalfPx = 0.5 * kGermanyHeight / 440.0;

// A view whose map is 440 px tall (4 px kept off top and bottom).
const QSizeF kView(600, 448);

QPointF ViewPoint(const TMapLayout &layout, double lon, double lat)
{
    return layout.toView.map(Project(lon, lat));
}

// The bounds of all sixteen outlines, projected back from a view.
QRectF Germany()
{
    const TMapLayout layout = LayoutMap(kView);
    QRectF all;
    for (int s = 1; s <= 16; ++s)
        all = all.united(layout.paths[s].boundingRect());
    return layout.toView.inverted().mapRect(all);
}

// Degrees between the direction from `from` to `to` (projected, y north) and `towardsDeg`
// (0 east, 90 north).
double Deviation(QPointF from, QPointF to, double towardsDeg)
{
    const double a = std::atan2(to.y() - from.y(), to.x() - from.x()) * 180.0 / std::numbers::pi;
    return std::abs(std::remainder(a - towardsDeg, 360.0));
}

double KeyDirection(TMoveKey key)
{
    switch (key) {
    case TMoveKey::Left: return 180;
    case TMoveKey::Right: return 0;
    case TMoveKey::Up: return 90;
    case TMoveKey::Down: return -90;
    }
    return 0;
}

TMoveKey Opposite(TMoveKey key)
{
    switch (key) {
    case TMoveKey::Left: return TMoveKey::Right;
    case TMoveKey::Right: return TMoveKey::Left;
    case TMoveKey::Up: return TMoveKey::Down;
    case TMoveKey::Down: return TMoveKey::Up;
    }
    return key;
}

constexpr TMoveKey kKeys[] = {TMoveKey::Left, TMoveKey::Right, TMoveKey::Up, TMoveKey::Down};

using expected::kNeighbourPairs;

std::vector<int> ExpectedNeighbours(int state)
{
    std::vector<int> n;
    for (const auto &[a, b] : kNeighbourPairs) {
        if (a == state)
            n.push_back(b);
        if (b == state)
            n.push_back(a);
    }
    std::sort(n.begin(), n.end());
    return n;
}

} // namespace

class TestMapGeometry : public QObject {
    Q_OBJECT
private slots:
    void generatedTables();
    void projection_data();
    void projection();
    void germanyBounds();
    void towns_data();
    void towns();
    void holes();
    void boxes();
    void seaAndOutside();
    void neighbours();
    void moveRules();
    void namedMovesAndFirstFocus();
    void phrases();
    void regionNames();
    void northToSouth();
    void layout_data();
    void layout();
};

// Each outline is filled by the odd-even rule (holes stay holes) and holds its label point.
void TestMapGeometry::generatedTables()
{
    const TMapLayout layout = LayoutMap(kView);
    for (int s = 1; s <= 16; ++s) {
        QCOMPARE(layout.paths[s].fillRule(), Qt::OddEvenFill);
        QVERIFY(layout.paths[s].contains(layout.toView.map(LabelPoint(s))));
    }
}

void TestMapGeometry::projection_data()
{
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::newRow("origin 10.5E 51N") << 10.5 << 51.0 << 0.0 << 0.0;
    QTest::newRow("6E 47.5N") << 6.0 << 47.5 << -0.0530845535 << -0.0594471555;
    QTest::newRow("15E 55N") << 15.0 << 55.0 << 0.0450800248 << 0.0711766275;
}

void TestMapGeometry::projection()
{
    QFETCH(double, lon);
    QFETCH(double, lat);
    QFETCH(double, x);
    QFETCH(double, y);
    const QPointF p = Project(lon, lat);
    QVERIFY2(std::abs(p.x() - x) <= kHalfPx && std::abs(p.y() - y) <= kHalfPx,
             qPrintable(QStringLiteral("%1, %2").arg(p.x(), 0, 'g', 10).arg(p.y(), 0, 'g', 10)));
}

void TestMapGeometry::germanyBounds()
{
    // West (Selfkant), east (Neiße), south (Alps) and north (Sylt) ends, from the Python run.
    const QRectF b = Germany();
    QVERIFY(std::abs(b.left() - -0.0509174) <= kHalfPx);
    QVERIFY(std::abs(b.right() - 0.0493374) <= kHalfPx);
    QVERIFY(std::abs(b.top() - -0.0650627) <= kHalfPx);
    QVERIFY(std::abs(b.bottom() - 0.0712336) <= kHalfPx);
}

// One place per state, each at least 3 px inside its state at a 440 px map (measured in Python on
// the data's polygons), so that it and the points 3 px around it choose that state.
void TestMapGeometry::towns_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("lat");
    QTest::newRow("Stuttgart, 35.7 px") << BW << 9.1829 << 48.7758;
    QTest::newRow("Nürnberg, 33.4 px") << BY << 11.0767 << 49.4521;
    QTest::newRow("Berlin, 5.9 px") << BE << 13.4050 << 52.5200;
    QTest::newRow("Cottbus, 9.2 px") << BB << 14.3343 << 51.7563;
    // The city of Bremen is a narrow strip along the Weser; this is near its widest place, north
    // of the old town.
    QTest::newRow("Bremen, 3.3 px") << HB << 8.792 << 53.111;
    QTest::newRow("Hamburg, 5.4 px") << HH << 9.9937 << 53.5511;
    QTest::newRow("Fulda, 8.6 px") << HE << 9.6753 << 50.5558;
    QTest::newRow("Schwerin, 15.3 px") << MV << 11.4148 << 53.6355;
    QTest::newRow("Hannover, 20.8 px") << NI << 9.7320 << 52.3759;
    QTest::newRow("Köln, 18.9 px") << NW << 6.9603 << 50.9375;
    QTest::newRow("Koblenz, 14.0 px") << RP << 7.5886 << 50.3569;
    QTest::newRow("Neunkirchen, 4.6 px") << SL << 7.1800 << 49.3500;
    QTest::newRow("Dresden, 16.1 px") << SN << 13.7373 << 51.0504;
    QTest::newRow("Magdeburg, 19.7 px") << ST << 11.6276 << 52.1205;
    QTest::newRow("Neumünster, 15.2 px") << SH << 9.9817 << 54.0717;
    QTest::newRow("Erfurt, 15.6 px") << TH << 11.0299 << 50.9848;
}

void TestMapGeometry::towns()
{
    QFETCH(int, state);
    QFETCH(double, lon);
    QFETCH(double, lat);
    const TMapLayout layout = LayoutMap(kView);
    QCOMPARE(layout.mapRect.height(), 440.0);
    const QPointF p = ViewPoint(layout, lon, lat);
    QCOMPARE(StateAt(layout, p), state);
    for (int i = 0; i < 8; ++i) {
        const double a = i * std::numbers::pi / 4;
        const QPointF q = p + 3.0 * QPointF(std::cos(a), std::sin(a));
        QCOMPARE(StateAt(layout, q, 0.0), state);
    }
}

// Berlin lies in a hole of Brandenburg, the city of Bremen in one of Niedersachsen.
void TestMapGeometry::holes()
{
    const TMapLayout layout = LayoutMap(kView);
    QVERIFY(!layout.paths[BB].contains(ViewPoint(layout, 13.4050, 52.5200)));
    QVERIFY(!layout.paths[NI].contains(ViewPoint(layout, 8.792, 53.111)));
    QVERIFY(layout.paths[NI].contains(ViewPoint(layout, 9.7320, 52.3759)));
}

// Anywhere in a box chooses its state, also a corner far from the state's outline.
void TestMapGeometry::boxes()
{
    const TMapLayout layout = LayoutMap(kView);
    const int expectedStates[3] = {HH, HB, BE};
    for (int i = 0; i < 3; ++i) {
        const TMapLayout::TInset &inset = layout.insets[i];
        QCOMPARE(inset.state, expectedStates[i]);
        QCOMPARE(InsetOf(expectedStates[i]), i);
        const QRectF in = inset.box.adjusted(1, 1, -1, -1);
        for (const QPointF &corner : {in.topLeft(), in.topRight(), in.bottomLeft(), in.bottomRight()}) {
            QVERIFY(!inset.path.contains(corner));
            QCOMPARE(StateAt(layout, corner), inset.state);
        }
    }
    QCOMPARE(InsetOf(BB), -1);
    QCOMPARE(InsetOf(NI), -1);
}

void TestMapGeometry::seaAndOutside()
{
    const TMapLayout layout = LayoutMap(kView);
    // In the Jade 3.8 px off Niedersachsen, and in the Baltic 4.6 px off Fehmarn (Python).
    QCOMPARE(StateAt(layout, ViewPoint(layout, 8.2, 53.8)), NI);
    QCOMPARE(StateAt(layout, ViewPoint(layout, 11.0, 54.6)), SH);
    QCOMPARE(StateAt(layout, ViewPoint(layout, 8.2, 53.8), 2.0), 0);
    // 37 px out in the North Sea, and the view's corners.
    QCOMPARE(StateAt(layout, ViewPoint(layout, 6.5, 54.3)), 0);
    QCOMPARE(StateAt(layout, QPointF(0.5, 0.5)), 0);
    QCOMPARE(StateAt(layout, QPointF(kView.width() - 0.5, kView.height() - 0.5)), 0);
}

void TestMapGeometry::neighbours()
{
    int pairs = 0;
    for (int s = 1; s <= 16; ++s) {
        QCOMPARE(Neighbours(s), ExpectedNeighbours(s));
        pairs += static_cast<int>(Neighbours(s).size());
    }
    QCOMPARE(pairs, 2 * 29);
}

// The move table's rules, checked on the label points: a target within 67.5° of the key's
// direction, a neighbour wherever one lies that way, the state itself only where none lies that
// way, and the opposite key back where the neighbours allow it.
void TestMapGeometry::moveRules()
{
    const auto inCone = [](int from, int to, TMoveKey key) {
        return Deviation(LabelPoint(from), LabelPoint(to), KeyDirection(key)) <= 67.5;
    };
    for (int s = 1; s <= 16; ++s) {
        const std::vector<int> n = Neighbours(s);
        for (TMoveKey key : kKeys) {
            const int t = MoveTarget(s, key);
            const QByteArray what = QByteArray::number(s) + " key " + QByteArray::number(int(key)) + " -> " +
                                    QByteArray::number(t);
            bool any = false, anyNeighbour = false;
            for (int o = 1; o <= 16; ++o)
                if (o != s && inCone(s, o, key)) {
                    any = true;
                    anyNeighbour = anyNeighbour || std::count(n.begin(), n.end(), o);
                }
            QVERIFY2(t >= 1 && t <= 16, what);
            if (!any) {
                QVERIFY2(t == s, what);
                continue;
            }
            QVERIFY2(t != s && inCone(s, t, key), what);
            if (anyNeighbour)
                QVERIFY2(std::count(n.begin(), n.end(), t), what);
        }
    }

    // Where the opposite key cannot lead back: the target's way back goes to a neighbour that
    // the rules prefer, or to a state lying straighter that way.
    const std::set<std::pair<int, TMoveKey>> noWayBack = {
        {BY, TMoveKey::Right}, // Sachsen's Left is Thüringen, straight west of it
        {HB, TMoveKey::Left},  // Nordrhein-Westfalen's Right is Hessen, as required
        {HB, TMoveKey::Right}, // Hamburg's Left must be its neighbour Niedersachsen
        {HH, TMoveKey::Left},  // Niedersachsen's Right is Sachsen-Anhalt, straight east of it
        {HH, TMoveKey::Right}, // Mecklenburg-Vorpommern's Left must be a neighbour
        {MV, TMoveKey::Right}, // Berlin's Left must be its only neighbour, Brandenburg
        {NI, TMoveKey::Left},  // Nordrhein-Westfalen's Right is Hessen, as required
        {SH, TMoveKey::Left},  // Niedersachsen's Right is Sachsen-Anhalt
        {BE, TMoveKey::Up},    // Brandenburg's Down is Sachsen, straight south of it
        {BE, TMoveKey::Down},  // Sachsen's Up must be a neighbour
        {HB, TMoveKey::Up},    // Schleswig-Holstein's Down must be a neighbour
        {HH, TMoveKey::Down},  // Niedersachsen's Up is Bremen, straight north of it
        {NW, TMoveKey::Up},    // Niedersachsen's Down is Hessen, straight south of it
        {SL, TMoveKey::Down},  // Baden-Württemberg's Up must be a neighbour
        {SN, TMoveKey::Down},  // Bayern's Up is Thüringen, straight north of it
        {ST, TMoveKey::Up},    // Brandenburg's Down is Sachsen
    };
    for (int s = 1; s <= 16; ++s)
        for (TMoveKey key : kKeys) {
            const int t = MoveTarget(s, key);
            if (t == s || !inCone(t, s, Opposite(key)))
                continue;
            const bool back = MoveTarget(t, Opposite(key)) == s;
            // Each listed exception is one: a list longer than the map needs fails too.
            QVERIFY2(back != noWayBack.count({s, key}),
                     QByteArray::number(s) + " key " + QByteArray::number(int(key)) + " -> " + QByteArray::number(t));
        }
}

void TestMapGeometry::namedMovesAndFirstFocus()
{
    QCOMPARE(MoveTarget(NW, TMoveKey::Right), HE);
    QCOMPARE(MoveTarget(HE, TMoveKey::Left), NW);
    // Thüringen's label point lies 0.064 map heights from the middle, the next (Hessen) 0.139.
    QCOMPARE(FirstFocusState(), TH);
}

// Each phrase's compass word is true of the direction from the map's middle to the state's label
// point; "in der Mitte" only within a fifth of the map's height of that middle.
void TestMapGeometry::phrases()
{
    const std::pair<const char *, double> compass[] = {
        {"Osten", 0},     {"Nordosten", 45},   {"Norden", 90},  {"Nordwesten", 135},
        {"Westen", 180},  {"Südwesten", -135}, {"Süden", -90},  {"Südosten", -45},
    };
    const QRectF germany = Germany();
    for (int s = 1; s <= 16; ++s) {
        const QString phrase = PositionPhrase(s);
        QCOMPARE(phrase, expected::U(expected::kPositionPhrases[s - 1]));
        QVERIFY(phrase.size() <= 14);
        const QString word = phrase.section(QLatin1Char(' '), -1);
        const auto it = std::find_if(std::begin(compass), std::end(compass),
                                     [&](const auto &c) { return word == QString::fromUtf8(c.first); });
        if (it == std::end(compass)) {
            QCOMPARE(phrase, QStringLiteral("in der Mitte"));
            QVERIFY2(QLineF(germany.center(), LabelPoint(s)).length() <= 0.2 * germany.height(), qPrintable(phrase));
        } else {
            QVERIFY2(Deviation(germany.center(), LabelPoint(s), it->second) <= 45.0,
                     qPrintable(cStates[s] + QStringLiteral(": ") + phrase));
        }
    }
}

void TestMapGeometry::regionNames()
{
    QStringList names;
    for (int s = 1; s <= 16; ++s) {
        const auto n = ExpectedNeighbours(s).size();
        const QString name = RegionName(s);
        QCOMPARE(name, QStringLiteral("Gebiet ") + expected::U(expected::kPositionPhrases[s - 1]) +
                           QStringLiteral(", ") + QString::number(n) +
                           (n == 1 ? QStringLiteral(" Nachbar") : QStringLiteral(" Nachbarn")));
        for (const expected::State &st : expected::kStates) {
            QVERIFY2(!name.contains(expected::U(st.name), Qt::CaseInsensitive), qPrintable(name));
            QVERIFY2(!name.contains(expected::U(st.capital), Qt::CaseInsensitive), qPrintable(name));
        }
        for (int o = 1; o <= 16; ++o)
            QVERIFY(!name.contains(cStates[o], Qt::CaseInsensitive) && !name.contains(cCapitals[o], Qt::CaseInsensitive));
        QVERIFY2(!names.contains(name), qPrintable(name));
        names << name;
    }
    QCOMPARE(RegionName(TH), QStringLiteral("Gebiet in der Mitte, 5 Nachbarn"));
    QCOMPARE(RegionName(BE), QStringLiteral("Gebiet im Nordosten, 1 Nachbar"));
}

void TestMapGeometry::northToSouth()
{
    // By the data's label latitudes: 54.13 53.75 53.56 53.12 52.82 52.78 52.51 51.93 51.61
    // 51.01 50.91 50.61 49.87 49.40 49.01 48.59.
    const std::array<int, 16> order = {SH, MV, HH, HB, BB, NI, BE, ST, NW, SN, TH, HE, RP, SL, BY, BW};
    QCOMPARE(NorthToSouth(), order);
}

void TestMapGeometry::layout_data()
{
    QTest::addColumn<QSizeF>("view");
    QTest::addColumn<bool>("fullHeight");
    QTest::newRow("600x448") << QSizeF(600, 448) << true;
    QTest::newRow("600x450") << QSizeF(600, 450) << true;
    QTest::newRow("900x587") << QSizeF(900, 587) << true;
    QTest::newRow("1200x450") << QSizeF(1200, 450) << true;
    QTest::newRow("narrow 450x450") << QSizeF(450, 450) << false;
    QTest::newRow("small 320x240") << QSizeF(320, 240) << false;
}

void TestMapGeometry::layout()
{
    QFETCH(QSizeF, view);
    QFETCH(bool, fullHeight);
    const TMapLayout layout = LayoutMap(view);
    const QRectF all(QPointF(0, 0), view);
    const QRectF map = layout.mapRect;
    QCOMPARE(layout.view, view);
    QVERIFY(all.contains(map));
    // Germany is 0.7356 times as wide as tall in this projection.
    QVERIFY(std::abs(map.width() / map.height() - 0.7356) < 0.001);
    if (fullHeight) {
        QCOMPARE(map.height(), view.height() - 8);
        // Centred where the columns leave room for it.
        if (view.width() >= 900)
            QCOMPARE(map.center().x(), view.width() / 2);
    }
    // The map's states fill its rectangle.
    QRectF states;
    for (int s = 1; s <= 16; ++s)
        states = states.united(layout.paths[s].boundingRect());
    QVERIFY(std::abs(states.left() - map.left()) < 0.01 && std::abs(states.bottom() - map.bottom()) < 0.01);
    QVERIFY(std::abs(states.width() - map.width()) < 0.01 && std::abs(states.height() - map.height()) < 0.01);

    for (int i = 0; i < 3; ++i) {
        const TMapLayout::TInset &inset = layout.insets[i];
        const QRectF box = inset.box;
        QVERIFY2(all.contains(box), qPrintable(QString::number(i)));
        QVERIFY(!box.intersects(map));
        for (int j = i + 1; j < 3; ++j)
            QVERIFY(!box.intersects(layout.insets[j].box));
        // Four times the state's size on the map, with a padding of 6 px each side.
        const QRectF onMap = layout.paths[inset.state].boundingRect();
        QVERIFY(std::abs(box.width() - (4 * onMap.width() + 12)) < 0.01);
        QVERIFY(std::abs(box.height() - (4 * onMap.height() + 12)) < 0.01);
        // The state itself fills the box inside the padding.
        const QRectF drawn = inset.path.boundingRect(), inner = box.adjusted(6, 6, -6, -6);
        QVERIFY(QLineF(drawn.topLeft(), inner.topLeft()).length() < 0.01 &&
                QLineF(drawn.bottomRight(), inner.bottomRight()).length() < 0.01);
        // Hamburg and Bremen on the sea side, Berlin to the east, each line from the edge facing
        // the map to a point in the state.
        const bool left = inset.state != BE;
        QVERIFY(left ? box.right() <= map.left() : box.left() >= map.right());
        QCOMPARE(inset.boxAnchor.x(), left ? box.right() : box.left());
        QVERIFY(inset.boxAnchor.y() >= box.top() && inset.boxAnchor.y() <= box.bottom());
        QVERIFY(layout.paths[inset.state].contains(inset.mapAnchor));
        // The surrounding land, clipped to the box, and not over the state itself.
        const QPointF label = inset.toView.map(LabelPoint(inset.state));
        QVERIFY(!inset.land.isEmpty());
        QVERIFY(box.adjusted(-0.01, -0.01, 0.01, 0.01).contains(inset.land.boundingRect()));
        QVERIFY(inset.path.contains(label) && !inset.land.contains(label));
    }
    QVERIFY(layout.insets[0].box.bottom() < layout.insets[1].box.top());
}

QTEST_MAIN(TestMapGeometry)
#include "tst_mapgeometry.moc"
