// Build-time generator: turns velmap/germany-states.json into the constant tables of mapdata.h.
//   mapgen <germany-states.json> <output.cpp> <name of state 1> ... <name of state 16>
// It fails (and so the build does) when the file's states are not the sixteen given names in that
// order, or when a ring or a point is malformed: a map that silently mislabels a state is worse
// than none.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void Fail(const QString &why)
{
    std::fprintf(stderr, "mapgen: %s\n", qPrintable(why));
    std::exit(1);
}

QByteArray Number(double v) { return QByteArray::number(v, 'g', QLocale::FloatingPointShortest); }

// A [lon, lat] pair inside the box around Germany; anything else is a broken file.
void ReadPoint(const QJsonValue &v, double &lon, double &lat, const QString &where)
{
    const QJsonArray a = v.toArray();
    if (a.size() != 2 || !a[0].isDouble() || !a[1].isDouble())
        Fail(where + QStringLiteral(": a point is not [lon, lat]"));
    lon = a[0].toDouble();
    lat = a[1].toDouble();
    if (lon < 5.0 || lon > 16.0 || lat < 47.0 || lat > 56.0)
        Fail(where + QStringLiteral(": point %1, %2 lies outside Germany").arg(lon).arg(lat));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    constexpr int cStates = 16;
    if (args.size() != 3 + cStates)
        Fail(QStringLiteral("usage: mapgen <json> <output.cpp> <16 state names>"));
    const QStringList names = args.mid(3);

    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1").arg(args[1]));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(in.readAll(), &error);
    if (doc.isNull())
        Fail(QStringLiteral("%1: %2").arg(args[1], error.errorString()));
    const QJsonArray states = doc.object().value(QStringLiteral("states")).toArray();
    if (states.size() != cStates)
        Fail(QStringLiteral("%1 states instead of 16").arg(states.size()));

    QByteArray stateRows, polygonRows, ringRows, pointRows;
    int numPolygons = 0, numRings = 0, numPoints = 0;
    // Each segment as its two end points, the lesser first, with its state: a segment that two
    // states both use is their shared border.
    using TSegment = std::tuple<double, double, double, double, int>;
    std::vector<TSegment> segments;
    for (int i = 0; i < cStates; ++i) {
        const QJsonObject s = states[i].toObject();
        const QString name = s.value(QStringLiteral("name")).toString();
        if (s.value(QStringLiteral("id")).toInt() != i + 1 || name != names[i])
            Fail(QStringLiteral("state %1 is \"%2\" (id %3), expected \"%4\"")
                     .arg(i + 1)
                     .arg(name)
                     .arg(s.value(QStringLiteral("id")).toInt())
                     .arg(names[i]));
        double labelLon = 0, labelLat = 0;
        ReadPoint(s.value(QStringLiteral("label")), labelLon, labelLat, name);
        const QJsonArray polygons = s.value(QStringLiteral("polygons")).toArray();
        if (polygons.isEmpty())
            Fail(name + QStringLiteral(": no polygons"));
        stateRows += "    {{" + Number(labelLon) + ", " + Number(labelLat) + "}, " +
                     QByteArray::number(numPolygons) + ", " + QByteArray::number(polygons.size()) + "},\n";
        for (const QJsonValue &polygon : polygons) {
            const QJsonArray rings = polygon.toArray();
            if (rings.isEmpty())
                Fail(name + QStringLiteral(": a polygon without rings"));
            polygonRows += "    {" + QByteArray::number(numRings) + ", " + QByteArray::number(rings.size()) + "},\n";
            ++numPolygons;
            for (const QJsonValue &ring : rings) {
                const QJsonArray points = ring.toArray();
                if (points.size() < 4 || points.first() != points.last())
                    Fail(name + QStringLiteral(": a ring that is not closed"));
                ringRows += "    {" + QByteArray::number(numPoints) + ", " + QByteArray::number(points.size()) + "},\n";
                ++numRings;
                double lastLon = 0, lastLat = 0;
                for (qsizetype k = 0; k < points.size(); ++k) {
                    double lon = 0, lat = 0;
                    ReadPoint(points[k], lon, lat, name);
                    pointRows += "    {" + Number(lon) + ", " + Number(lat) + "},\n";
                    ++numPoints;
                    if (k > 0) {
                        auto a = std::pair(lastLon, lastLat), b = std::pair(lon, lat);
                        if (b < a)
                            std::swap(a, b);
                        segments.emplace_back(a.first, a.second, b.first, b.second, i + 1);
                    }
                    lastLon = lon;
                    lastLat = lat;
                }
            }
        }
    }

    std::sort(segments.begin(), segments.end());
    std::set<std::pair<int, int>> pairs;
    const auto line = [](const TSegment &t) { return std::tuple(std::get<0>(t), std::get<1>(t), std::get<2>(t), std::get<3>(t)); };
    for (std::size_t a = 0; a < segments.size();) {
        std::size_t b = a + 1;
        while (b < segments.size() && line(segments[b]) == line(segments[a]))
            ++b;
        for (std::size_t x = a; x < b; ++x)
            for (std::size_t y = x + 1; y < b; ++y) {
                const int s = std::get<4>(segments[x]), t = std::get<4>(segments[y]);
                if (s != t)
                    pairs.emplace(std::min(s, t), std::max(s, t));
            }
        a = b;
    }
    QByteArray pairRows;
    for (const auto &[s, t] : pairs)
        pairRows += "    {" + QByteArray::number(s) + ", " + QByteArray::number(t) + "},\n";

    QSaveFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly))
        Fail(QStringLiteral("cannot write %1").arg(args[2]));
    out.write("// Generated by mapgen from velmap/germany-states.json; do not edit.\n"
              "#include \"velmap/mapdata.h\"\n\nnamespace vel::map::data {\n\n");
    out.write("const TMapState cMapStates[16] = {\n" + stateRows + "};\n\n");
    out.write("const TPolygon cPolygons[] = {\n" + polygonRows + "};\n\n");
    out.write("const TRing cRings[] = {\n" + ringRows + "};\n\n");
    out.write("const TLonLat cPoints[] = {\n" + pointRows + "};\n\n");
    out.write("const TNeighbourPair cNeighbourPairs[] = {\n" + pairRows + "};\n\n");
    out.write("const int cNumPoints = " + QByteArray::number(numPoints) + ";\nconst int cNumNeighbourPairs = " +
              QByteArray::number(qsizetype(pairs.size())) + ";\n\n} // namespace vel::map::data\n");
    if (!out.commit())
        Fail(QStringLiteral("cannot write %1").arg(args[2]));
    return 0;
}
