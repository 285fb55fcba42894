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
#include <cstdio>
#include <cstdlib>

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

// A C++ string literal of UTF-8 text, non-ASCII bytes as octal escapes.
QByteArray Literal(const QString &s)
{
    QByteArray out = "\"";
    for (const char c : s.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if (u == '"' || u == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u >= 0x7f)
            out += '\\' + QByteArray::number(u, 8).rightJustified(3, '0');
        else
            out += c;
    }
    return out + '"';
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
        stateRows += "    {" + Literal(name) + ", {" + Number(labelLon) + ", " + Number(labelLat) + "}, " +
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
                for (const QJsonValue &point : points) {
                    double lon = 0, lat = 0;
                    ReadPoint(point, lon, lat, name);
                    pointRows += "    {" + Number(lon) + ", " + Number(lat) + "},\n";
                    ++numPoints;
                }
            }
        }
    }

    QSaveFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly))
        Fail(QStringLiteral("cannot write %1").arg(args[2]));
    out.write("// Generated by mapgen from velmap/germany-states.json; do not edit.\n"
              "#include \"velmap/mapdata.h\"\n\nnamespace vel::map::data {\n\n");
    out.write("const TMapState cMapStates[16] = {\n" + stateRows + "};\n\n");
    out.write("const TPolygon cPolygons[] = {\n" + polygonRows + "};\n\n");
    out.write("const TRing cRings[] = {\n" + ringRows + "};\n\n");
    out.write("const TLonLat cPoints[] = {\n" + pointRows + "};\n\n");
    out.write("const int cNumPolygons = " + QByteArray::number(numPolygons) + ";\nconst int cNumRings = " +
              QByteArray::number(numRings) + ";\nconst int cNumPoints = " + QByteArray::number(numPoints) +
              ";\n\n} // namespace vel::map::data\n");
    if (!out.commit())
        Fail(QStringLiteral("cannot write %1").arg(args[2]));
    return 0;
}
