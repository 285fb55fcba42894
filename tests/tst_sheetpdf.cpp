// The worksheets as PDF files, read back by poppler's tools, not by the program: the pages and
// their size, the header, the key's numbering against numberings worked out apart from the
// program, no answer on the sheet and no text twice, each number of the map inside its state (as
// the page's own paths draw it, matched against the map data file), each flag in its cell, no picture in the file, and a file written whole or not at all.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineF>
#include <QPainterPath>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>
#include <QXmlStreamReader>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <csignal>
#include <sys/resource.h>

#include "expected.h"
#include "popplerpdf.h"
#include "velsheet/sheetpages.h"
#include "velsheet/sheetvariant.h"

using namespace vel::sheet;
using expected::U;
using poppler::Word;

namespace {

using TOrder = std::array<int, 16>;

// The states numbered 1 to 16 by four variants, worked out once from the generator's written
// definition by tools/sheetvariant.py (a separate implementation), not by the program. Among
// them every state has a number of two digits once, variant 13 all the small ones.
struct TPinned {
    int variant;
    TOrder order;
};
constexpr TPinned kPinned[] = {
    {1, {3, 12, 11, 7, 8, 14, 15, 1, 13, 6, 16, 10, 4, 9, 5, 2}},
    {12, {2, 5, 12, 16, 9, 10, 7, 14, 1, 15, 6, 11, 8, 3, 13, 4}},
    {13, {8, 10, 1, 14, 13, 15, 9, 2, 11, 12, 6, 4, 5, 3, 7, 16}},
    {9999, {10, 16, 15, 3, 4, 8, 12, 13, 5, 7, 11, 1, 9, 2, 14, 6}},
};

TOrder Pinned(int variant)
{
    for (const TPinned &p : kPinned)
        if (p.variant == variant)
            return p.order;
    qFatal("variant %d is not pinned", variant);
}

// The four sheets a teacher can print.
enum TKind { Map, Capitals, Reversed, Flags };
constexpr TKind kKinds[] = {Map, Capitals, Reversed, Flags};
const char *const kKindNames[] = {"Karte", "Hauptstädte", "Hauptstädte umgekehrt", "Flaggen"};
const char *const kTitles[] = {"Die Bundesländer auf der Karte", "Die Hauptstädte der Bundesländer",
                               "Die Bundesländer zu ihren Hauptstädten", "Die Flaggen der Bundesländer"};

TSheetSpec Spec(TKind kind, int variant, QPageSize::PageSizeId paper)
{
    TSheetSpec spec;
    spec.sheet = kind == Map ? TSheet::Map : kind == Flags ? TSheet::Flags : TSheet::Capitals;
    spec.reversed = kind == Reversed;
    spec.variant = variant;
    spec.paper = paper;
    return spec;
}

QString Name(int state) { return U(expected::kStates[state - 1].name); }
QString Capital(int state) { return U(expected::kStates[state - 1].capital); }

// Every state's name and every capital: the answers a sheet may or may not show.
QSet<QString> Answers()
{
    QSet<QString> all;
    for (int s = 1; s <= 16; ++s)
        all << Name(s) << Capital(s);
    return all;
}

bool IsNumber(const QString &s)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    return digits.match(s).hasMatch();
}

// The numbered rows of a page as `pdftotext -layout` sets them: a number and the names after it
// on its line (the tables), or the names in the same column of the next line below a line of
// numbers alone (the grid of flags). A number read twice keeps a row that matches none.
QMap<int, QStringList> NumberedRows(const QString &layout)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QSet<QString> names = Answers();
    QMap<int, QStringList> rows;
    auto add = [&rows](int k, const QStringList &row) { rows[k] = rows.contains(k) ? QStringList{"(zweimal)"} : row; };
    QStringList numbersAbove;
    for (const QString &line : layout.split(QLatin1Char('\n'))) {
        const QStringList t = line.split(space, Qt::SkipEmptyParts);
        if (t.isEmpty())
            continue;
        const bool allNumbers = std::all_of(t.begin(), t.end(), IsNumber);
        const bool restNames = std::all_of(t.begin() + 1, t.end(), [&](const QString &w) { return names.contains(w); });
        if (restNames && names.contains(t[0]) && numbersAbove.size() == t.size()) {
            for (qsizetype i = 0; i < t.size(); ++i)
                add(numbersAbove[i].toInt(), {t[i]});
        } else if (IsNumber(t[0]) && t.size() > 1 && restNames) {
            add(t[0].toInt(), t.mid(1));
        }
        numbersAbove = allNumbers && t.size() > 1 ? t : QStringList();
    }
    return rows;
}

// A page's words but the variant's number, which follows "Variante" in the header (and in the
// key's line under it).
QList<Word> BodyWords(const QList<Word> &words)
{
    QList<Word> body;
    for (qsizetype i = 0; i < words.size(); ++i)
        if (i == 0 || words[i - 1].text != QLatin1String("Variante"))
            body.push_back(words[i]);
    return body;
}

int Count(const QList<Word> &words, const QString &text)
{
    return int(std::count_if(words.begin(), words.end(), [&](const Word &w) { return w.text == text; }));
}

// The flag drawn below a number on a page rendered at `dpi`: the frame's top found straight down
// from the number, its left edge a little below that, its width along the top edge; 5 : 3.
QRect FlagBelow(const QImage &page, const QRectF &numberMm, double dpi)
{
    const double px = dpi / 25.4;
    auto ink = [&page](int x, int y) {
        const QRgb c = page.pixel(std::clamp(x, 0, page.width() - 1), std::clamp(y, 0, page.height() - 1));
        return std::min({qRed(c), qGreen(c), qBlue(c)}) < 235;
    };
    const int inside = qRound((numberMm.left() + 3) * px);
    int top = qRound(numberMm.bottom() * px);
    while (top < page.height() && !ink(inside, top))
        ++top;
    int left = qRound((numberMm.left() - 2) * px);
    while (left < inside && !ink(left, top + qRound(3 * px)))
        ++left;
    int right = left;
    for (int x = left, gap = 0; x < page.width() && gap < qRound(px); ++x) {
        const bool edge = ink(x, top) || ink(x, top + 1);
        right = edge ? x : right;
        gap = edge ? 0 : gap + 1;
    }
    const int width = right - left + 1;
    return QRect(left, top, width, qRound(width * 3.0 / 5.0));
}

// A flag reduced to 10 x 6 colours, its frame left off: enough to tell the sixteen apart.
QImage Signature(const QImage &flag)
{
    const QRect inner = flag.rect().adjusted(flag.width() / 25, flag.height() / 25, -flag.width() / 25,
                                             -flag.height() / 25);
    return flag.copy(inner).scaled(10, 6, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

double Distance(const QImage &a, const QImage &b)
{
    double d = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            d += std::pow(qRed(p) - qRed(q), 2) + std::pow(qGreen(p) - qGreen(q), 2) + std::pow(qBlue(p) - qBlue(q), 2);
        }
    return d;
}

// The flags' own drawings (flags/N.svg), on white, as signatures.
const std::array<QImage, 17> &Drawings()
{
    static const std::array<QImage, 17> drawings = [] {
        std::array<QImage, 17> d;
        for (int s = 1; s <= 16; ++s) {
            QImage image(250, 150, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            QSvgRenderer(QStringLiteral(VEL_FLAG_DRAWINGS "/%1.svg").arg(s)).render(&p, QRectF(image.rect()));
            p.end();
            d[std::size_t(s)] = Signature(image);
        }
        return d;
    }();
    return drawings;
}

// ---- The map as drawn, read from the page's vector paths (`pdftocairo -svg`) ----

// A filled path of the page: its subpaths as polygons, in millimetres from the top left.
struct TDrawnPath {
    QList<QPolygonF> rings;
    bool filled = false, curved = false;
};

// `a b c d e f` of an SVG transform("matrix(...)", "translate(...)", "scale(...)"), one or more.
QTransform SvgTransform(const QString &text)
{
    static const QRegularExpression one(QStringLiteral(R"((matrix|translate|scale)\s*\(([^)]*)\))"));
    static const QRegularExpression sep(QStringLiteral("[\\s,]+"));
    QTransform t;
    for (auto m = one.globalMatch(text); m.hasNext();) {
        const auto f = m.next();
        QList<double> v;
        for (const QString &n : f.captured(2).split(sep, Qt::SkipEmptyParts))
            v << n.toDouble();
        QTransform step;
        if (f.captured(1) == QLatin1String("matrix") && v.size() == 6)
            step = QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
        else if (f.captured(1) == QLatin1String("translate") && !v.isEmpty())
            step = QTransform::fromTranslate(v[0], v.value(1));
        else if (f.captured(1) == QLatin1String("scale") && !v.isEmpty())
            step = QTransform::fromScale(v[0], v.size() > 1 ? v[1] : v[0]);
        t = step * t; // SVG applies the rightmost first
    }
    return t;
}

// An SVG presentation value, from the attribute or from the style.
QString SvgValue(const QXmlStreamAttributes &a, const QString &name)
{
    if (a.hasAttribute(name))
        return a.value(name).toString().trimmed();
    for (const QString &decl : a.value(QStringLiteral("style")).toString().split(QLatin1Char(';'))) {
        const qsizetype colon = decl.indexOf(QLatin1Char(':'));
        if (colon > 0 && decl.left(colon).trimmed() == name)
            return decl.mid(colon + 1).trimmed();
    }
    return {};
}

// Every path drawn on page `page` (from 1), as cairo writes it: paths in the document's body
// only, not the glyphs' or the clips' definitions; groups' transforms applied.
QList<TDrawnPath> DrawnPaths(const QString &pdf, int page, QString *error)
{
    QTemporaryDir dir;
    const QString svg = dir.filePath(QStringLiteral("page.svg"));
    const QString n = QString::number(page);
    poppler::Run(QStringLiteral("pdftocairo"), {QStringLiteral("-svg"), QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, svg},
                 error);
    QFile file(svg);
    if (!error->isEmpty() || !file.open(QIODevice::ReadOnly)) {
        if (error->isEmpty())
            *error = QStringLiteral("pdftocairo wrote no SVG");
        return {};
    }
    static const QRegularExpression token(QStringLiteral(R"([MLCZmlcz]|-?\d*\.?\d+(?:[eE][-+]?\d+)?)"));
    QList<TDrawnPath> paths;
    QXmlStreamReader xml(&file);
    QList<QTransform> stack{QTransform()};
    int hidden = 0; // inside <defs>, <symbol> or <clipPath>
    while (!xml.atEnd()) {
        const auto type = xml.readNext();
        if (type == QXmlStreamReader::StartElement) {
            const auto a = xml.attributes();
            const QString name = xml.name().toString();
            if (name == QLatin1String("defs") || name == QLatin1String("symbol") || name == QLatin1String("clipPath")
                || name == QLatin1String("mask") || name == QLatin1String("pattern"))
                ++hidden;
            const QTransform t = SvgTransform(a.value(QStringLiteral("transform")).toString()) * stack.last();
            stack.push_back(t);
            if (name != QLatin1String("path") || hidden > 0)
                continue;
            TDrawnPath drawn;
            const QString fill = SvgValue(a, QStringLiteral("fill"));
            drawn.filled = !fill.isEmpty() && fill != QLatin1String("none");
            QList<QString> tokens;
            for (auto m = token.globalMatch(a.value(QStringLiteral("d")).toString()); m.hasNext();)
                tokens << m.next().captured(0);
            QPolygonF ring;
            auto number = [&](qsizetype &i) { return i < tokens.size() ? tokens[i++].toDouble() : 0.0; };
            auto point = [&](qsizetype &i) {
                const double x = number(i), y = number(i);
                return t.map(QPointF(x, y)) * poppler::kMmPerPt;
            };
            auto close = [&] {
                if (ring.size() > 1)
                    drawn.rings << ring;
                ring.clear();
            };
            QChar command;
            for (qsizetype i = 0; i < tokens.size();) {
                if (tokens[i].size() == 1 && tokens[i][0].isLetter())
                    command = tokens[i++][0];
                switch (command.toUpper().unicode()) {
                case 'M': close(); ring << point(i); command = QLatin1Char('L'); break;
                case 'L': ring << point(i); break;
                case 'C': drawn.curved = true; point(i); point(i); ring << point(i); break;
                case 'Z': close(); command = QChar(); break;
                default: ++i; break;
                }
            }
            close();
            paths << drawn;
        } else if (type == QXmlStreamReader::EndElement) {
            const QString name = xml.name().toString();
            if (name == QLatin1String("defs") || name == QLatin1String("symbol") || name == QLatin1String("clipPath")
                || name == QLatin1String("mask") || name == QLatin1String("pattern"))
                --hidden;
            stack.pop_back();
        }
    }
    if (xml.hasError())
        *error = QStringLiteral("SVG: ") + xml.errorString();
    return paths;
}

// The outlines of the map data file the map is built from, each state's rings (the outer ones and
// the holes, Bremen's two parts) as lon/lat, projected here by the Lambert conformal conic
// projection on the sphere (standard parallels 48.67° and 53.67° N, origin 51° N, 10.5° E): the
// map is this projection, scaled and moved onto the page.
using TStateRings = std::array<QList<QPolygonF>, 17>;
const TStateRings &DataRings()
{
    static const TStateRings rings = [] {
        TStateRings r;
        QFile file(QStringLiteral(VEL_MAP_DATA));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", VEL_MAP_DATA);
        const QJsonArray states = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("states")).toArray();
        constexpr double deg = std::numbers::pi / 180.0;
        const double phi1 = 48.67 * deg, phi2 = 53.67 * deg, phi0 = 51.0 * deg, lambda0 = 10.5 * deg;
        auto t = [](double phi) { return std::tan(std::numbers::pi / 4 + phi / 2); };
        const double n = std::log(std::cos(phi1) / std::cos(phi2)) / std::log(t(phi2) / t(phi1));
        const double f = std::cos(phi1) * std::pow(t(phi1), n) / n, rho0 = f / std::pow(t(phi0), n);
        for (const QJsonValue &state : states) {
            const int id = state.toObject().value(QStringLiteral("id")).toInt();
            if (id < 1 || id > 16 || U(expected::kStates[id - 1].name) != state.toObject().value(QStringLiteral("name")).toString())
                qFatal("the map data's state %d is not the expected one", id);
            for (const QJsonValue &polygon : state.toObject().value(QStringLiteral("polygons")).toArray())
                for (const QJsonValue &ring : polygon.toArray()) {
                    QPolygonF projected;
                    for (const QJsonValue &p : ring.toArray()) {
                        const double lon = p.toArray()[0].toDouble() * deg, lat = p.toArray()[1].toDouble() * deg;
                        const double rho = f / std::pow(t(lat), n), theta = n * (lon - lambda0);
                        projected << QPointF(rho * std::sin(theta), rho0 - rho * std::cos(theta));
                    }
                    r[std::size_t(id)] << projected;
                }
        }
        return r;
    }();
    return rings;
}

// Projected (x east, y north) onto the page (y down) by a scale and an offset.
struct TFit {
    double scale = 0;
    QPointF offset;
    double worst = 0; // mm, the largest distance of a drawn point from its place by the fit
    QPointF map(QPointF p) const { return QPointF(scale * p.x(), -scale * p.y()) + offset; }
};

// Rings without their closing point repeated, as the drawing may or may not keep it.
QPolygonF Open(QPolygonF ring)
{
    if (ring.size() > 1 && QLineF(ring.first(), ring.last()).length() < 1e-9)
        ring.removeLast();
    return ring;
}

// The least-squares fit of a drawn path to a state's rings, point by point, if their rings and
// points correspond one to one: x = s X + a, y = -s Y + b.
std::optional<TFit> FitRings(const QList<QPolygonF> &drawn, const QList<QPolygonF> &data)
{
    if (drawn.size() != data.size())
        return std::nullopt;
    QList<std::pair<QPointF, QPointF>> pairs; // projected, on the page
    for (qsizetype r = 0; r < drawn.size(); ++r) {
        const QPolygonF a = Open(drawn[r]), b = Open(data[r]);
        if (a.size() != b.size())
            return std::nullopt;
        for (qsizetype i = 0; i < a.size(); ++i)
            pairs.push_back({b[i], a[i]});
    }
    QPointF meanData, meanPage;
    for (const auto &[d, p] : pairs) {
        meanData += d;
        meanPage += p;
    }
    meanData /= double(pairs.size());
    meanPage /= double(pairs.size());
    double num = 0, den = 0;
    for (const auto &[d, p] : pairs) {
        const QPointF dc = d - meanData, pc = p - meanPage;
        num += dc.x() * pc.x() - dc.y() * pc.y();
        den += dc.x() * dc.x() + dc.y() * dc.y();
    }
    TFit fit;
    fit.scale = den > 0 ? num / den : 0;
    fit.offset = meanPage - QPointF(fit.scale * meanData.x(), -fit.scale * meanData.y());
    for (const auto &[d, p] : pairs)
        fit.worst = std::max(fit.worst, QLineF(fit.map(d), p).length());
    return fit;
}

// A state's outline placed on the page by a fit.
QPainterPath Placed(int state, const TFit &fit)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const QPolygonF &ring : DataRings()[std::size_t(state)]) {
        QPolygonF placed;
        for (QPointF p : ring)
            placed << fit.map(p);
        path.addPolygon(placed);
        path.closeSubpath();
    }
    return path;
}

// The city states, drawn enlarged in boxes of their own beside the map as well.
constexpr int kCityStates[] = {3, 5, 6}; // Berlin, Bremen, Hamburg

// The map of a page as drawn: each state's fit on the map, the city states' in their boxes, and
// those boxes (the framed rectangles around them).
struct TDrawnMap {
    std::array<std::optional<TFit>, 17> map, inset;
    std::array<QRectF, 17> box;
    TFit mapFit; // the map's, its worst point of any state
    QString error;
};

TDrawnMap ReadMap(const QString &pdf, int page)
{
    TDrawnMap m;
    const QList<TDrawnPath> paths = DrawnPaths(pdf, page, &m.error);
    if (!m.error.isEmpty())
        return m;
    // Each filled polygon that is a state's outline, point for point, with the fit that places it.
    struct TFound {
        int state;
        TFit fit;
        QList<QPolygonF> rings;
    };
    QList<TFound> found;
    for (const TDrawnPath &p : paths) {
        if (!p.filled || p.curved)
            continue;
        for (int s = 1; s <= 16; ++s)
            if (const auto fit = FitRings(p.rings, DataRings()[std::size_t(s)]); fit && fit->scale > 0 && fit->worst < 0.05)
                found.push_back({s, *fit, p.rings});
    }
    // The map's own scale is the one most states are drawn at (within a per cent: the boxes
    // enlarge several times); a city state drawn larger besides is its box.
    auto alike = [](double a, double b) { return std::abs(a / b - 1) < 0.01; };
    double mapScale = 0;
    qsizetype most = 0;
    for (const TFound &f : found)
        if (const auto n = std::count_if(found.begin(), found.end(), [&](const TFound &o) { return alike(o.fit.scale, f.fit.scale); });
            n > most)
            most = n, mapScale = f.fit.scale;
    // One fit for the whole map, of all its states' points together: each state lies where the
    // map places it, not only shaped as it should be.
    QList<QPolygonF> drawnRings, dataRings;
    std::array<bool, 17> onMap{};
    for (const TFound &f : found) {
        if (!alike(f.fit.scale, mapScale)) {
            m.inset[std::size_t(f.state)] = f.fit;
        } else if (!onMap[std::size_t(f.state)]) {
            onMap[std::size_t(f.state)] = true;
            drawnRings << f.rings;
            dataRings << DataRings()[std::size_t(f.state)];
        }
    }
    if (const auto whole = FitRings(drawnRings, dataRings)) {
        m.mapFit = *whole;
        for (int s = 1; s <= 16; ++s)
            if (onMap[std::size_t(s)])
                m.map[std::size_t(s)] = *whole;
    }
    // The box of each enlarged state: the smallest rectangle drawn around it.
    for (int s = 1; s <= 16; ++s) {
        if (!m.inset[std::size_t(s)])
            continue;
        const QRectF state = Placed(s, *m.inset[std::size_t(s)]).boundingRect();
        for (const TDrawnPath &p : paths) {
            if (p.rings.size() != 1 || p.curved)
                continue;
            const QPolygonF r = Open(p.rings[0]);
            if (r.size() != 4)
                continue;
            const QRectF rect = r.boundingRect();
            bool axisAligned = true;
            for (QPointF c : r)
                axisAligned = axisAligned && (std::abs(c.x() - rect.left()) < 0.01 || std::abs(c.x() - rect.right()) < 0.01)
                           && (std::abs(c.y() - rect.top()) < 0.01 || std::abs(c.y() - rect.bottom()) < 0.01);
            if (axisAligned && rect.contains(state) && (m.box[std::size_t(s)].isNull() || rect.width() < m.box[std::size_t(s)].width()))
                m.box[std::size_t(s)] = rect;
        }
    }
    return m;
}

} // namespace

class TestSheetPdf : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    int written_ = 0;
    struct TRead {
        QString path;
        poppler::Pdf pdf;
    };
    QHash<QString, TRead> read_; // each spec written and read once

    QString Write(const TSheetSpec &spec, TPages pages)
    {
        const QString path = dir_.filePath(QStringLiteral("blatt%1.pdf").arg(++written_));
        QString error;
        return WriteSheetPdf(path, spec, pages, &error) ? path : QString();
    }
    // The pages written through WriteSheetPdf, as poppler reads them.
    const TRead &Written(const TSheetSpec &spec, TPages pages = TPages::Both)
    {
        const QString key = QStringLiteral("%1 %2 %3 %4 %5")
                                .arg(int(spec.sheet)).arg(spec.reversed).arg(spec.variant).arg(int(spec.paper)).arg(int(pages));
        if (!read_.contains(key)) {
            TRead r{Write(spec, pages), {}};
            if (r.path.isEmpty())
                r.pdf.error = QStringLiteral("WriteSheetPdf failed");
            else
                r.pdf = poppler::Read(r.path);
            read_.insert(key, r);
        }
        return read_[key];
    }
    const poppler::Pdf &Read(const TSheetSpec &spec, TPages pages = TPages::Both) { return Written(spec, pages).pdf; }

    // Every sheet at the pinned variants on both papers.
    static void SheetRows(std::initializer_list<TKind> kinds = {Map, Capitals, Reversed, Flags})
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("paper");
        for (TKind kind : kinds)
            for (const TPinned &p : kPinned)
                for (auto paper : {QPageSize::A4, QPageSize::Letter})
                    QTest::addRow("%s %d %s", kKindNames[kind], p.variant, paper == QPageSize::A4 ? "A4" : "Letter")
                        << int(kind) << p.variant << int(paper);
    }
    static TSheetSpec RowSpec()
    {
        QFETCH(int, kind);
        QFETCH(int, variant);
        QFETCH(int, paper);
        return Spec(TKind(kind), variant, QPageSize::PageSizeId(paper));
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // The generator against the numberings worked out apart from the program.
    void generatorPinned_data()
    {
        QTest::addColumn<int>("variant");
        for (const TPinned &p : kPinned)
            QTest::addRow("%d", p.variant) << p.variant;
    }
    void generatorPinned()
    {
        QFETCH(int, variant);
        const TSheetOrder order = VariantOrder(variant);
        QCOMPARE(TOrder(order), Pinned(variant));
    }

    // The generator's draws, worked out by tools/sheetvariant.py: SplitMix64's first outputs from
    // 0 (as its author's reference code gives them), and draws below n, where below 2^63 + 1 about
    // half the outputs are rejected (seed 1: the first three).
    void drawsPinned_data()
    {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<quint64>("below"); // 0: the outputs themselves
        QTest::addColumn<QList<quint64>>("draws");
        const quint64 half = (quint64(1) << 63) + 1;
        QTest::newRow("outputs from 0") << quint64(0) << quint64(0)
                                        << QList<quint64>{0xE220A8397B1DCDAFULL, 0x6E789E6AA1B965F4ULL, 0x06C45D188009454FULL};
        QTest::newRow("below 16") << quint64(12) << quint64(16) << QList<quint64>{3, 7, 14, 9};
        QTest::newRow("below 3") << quint64(12) << quint64(3) << QList<quint64>{0, 0, 2, 0};
        QTest::newRow("below 2^63 + 1, seed 1")
            << quint64(1) << half
            << QList<quint64>{8196980753821780235ULL, 8195237237126968761ULL, 5266705631892356520ULL, 7455107161863376737ULL};
        QTest::newRow("below 2^63 + 1, seed 12")
            << quint64(12) << half
            << QList<quint64>{4330166885954844398ULL, 5425630273831533980ULL, 2570129635822222897ULL, 5848207637393850386ULL};
    }
    void drawsPinned()
    {
        QFETCH(quint64, seed);
        QFETCH(quint64, below);
        QFETCH(QList<quint64>, draws);
        SplitMix64 g(seed);
        for (quint64 expected : draws)
            QCOMPARE(quint64(below ? g.below(below) : g.next()), expected);
    }

    // Every variant numbers all sixteen states once each, and no two variants alike.
    void everyVariantItsOwnOrder()
    {
        QSet<QByteArray> seen;
        for (int v = cFirstVariant; v <= cLastVariant; ++v) {
            const TSheetOrder order = VariantOrder(v);
            TOrder sorted = order;
            std::sort(sorted.begin(), sorted.end());
            QCOMPARE(sorted, (TOrder{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
            const QByteArray bytes(reinterpret_cast<const char *>(order.data()), sizeof order);
            QVERIFY2(!seen.contains(bytes), qPrintable(QStringLiteral("variant %1 repeats an earlier one").arg(v)));
            seen.insert(bytes);
        }
    }

    // Two pages, the sheet and then its key, or the one asked for; every page of the paper's size.
    void pages_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("paper");
        QTest::addColumn<QSize>("pt");
        QTest::addColumn<QList<bool>>("keyPages");
        for (TKind kind : kKinds)
            for (auto [paper, pt] : {std::pair{QPageSize::A4, QSize(595, 842)}, std::pair{QPageSize::Letter, QSize(612, 792)}}) {
                const char *paperName = paper == QPageSize::A4 ? "A4" : "Letter";
                QTest::addRow("%s %s both", kKindNames[kind], paperName)
                    << int(kind) << int(TPages::Both) << int(paper) << pt << QList<bool>{false, true};
                QTest::addRow("%s %s sheet", kKindNames[kind], paperName)
                    << int(kind) << int(TPages::Sheet) << int(paper) << pt << QList<bool>{false};
                QTest::addRow("%s %s key", kKindNames[kind], paperName)
                    << int(kind) << int(TPages::Key) << int(paper) << pt << QList<bool>{true};
            }
    }
    void pages()
    {
        QFETCH(int, kind);
        QFETCH(int, pages);
        QFETCH(int, paper);
        QFETCH(QSize, pt);
        QFETCH(QList<bool>, keyPages);
        const poppler::Pdf &pdf = Read(Spec(TKind(kind), 12, QPageSize::PageSizeId(paper)), TPages(pages));
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(pdf.pages.size(), keyPages.size());
        for (qsizetype i = 0; i < pdf.pages.size(); ++i) {
            QCOMPARE(pdf.pages[i].pt.toSize(), pt);
            QCOMPARE(pdf.pages[i].layout.contains(QStringLiteral("Lösung")), keyPages[i]);
        }
    }

    // The sheet's header: title and variant on its first line, the line for name, class and date;
    // the key's first line says "Lösung", the title and the variant. No other variant is named.
    // Only the flags ask for colour.
    void header_data() { SheetRows(); }
    void header()
    {
        const TSheetSpec spec = RowSpec();
        QFETCH(int, kind);
        const poppler::Pdf &pdf = Read(spec);
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(pdf.pages.size(), 2);
        const QString &sheet = pdf.pages[0].layout, &key = pdf.pages[1].layout;
        const QString title = U(kTitles[kind]);
        const QRegularExpression variant(QStringLiteral("Variante (\\d+)"));
        QVERIFY2(sheet.startsWith(title), qPrintable(sheet.left(200)));
        for (const char *field : {"Name:", "Klasse:", "Datum:"})
            QVERIFY2(sheet.contains(U(field)), field);
        QVERIFY2(key.startsWith(QStringLiteral("Lösung: ") + title), qPrintable(key.left(200)));
        for (const QString &page : {sheet, key}) {
            const QString top = page.section(QLatin1Char('\n'), 0, 0);
            QVERIFY2(top.endsWith(QStringLiteral("Variante %1").arg(spec.variant)), qPrintable(top));
            for (auto m = variant.globalMatch(page); m.hasNext();)
                QCOMPARE(m.next().captured(1).toInt(), spec.variant);
        }
        QCOMPARE(sheet.contains(QStringLiteral("Farbdruck empfohlen")), kind == Flags);
    }

    // The key numbers the states as the variant does, and as the sheet does where the sheet names
    // them (the capitals sheets' given column); the map's and the flags' numbers are followed to
    // their places by numbersInsideStates and flagsInTheirCells.
    void keyNumbering_data() { SheetRows(); }
    void keyNumbering()
    {
        const TSheetSpec spec = RowSpec();
        QFETCH(int, kind);
        const poppler::Pdf &pdf = Read(spec);
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(pdf.pages.size(), 2);
        const TOrder order = Pinned(spec.variant);
        QMap<int, QStringList> keyRows, sheetRows;
        for (int k = 1; k <= 16; ++k) {
            const int s = order[std::size_t(k - 1)];
            switch (TKind(kind)) {
            case Map: keyRows[k] = {Name(s), Capital(s)}; break;
            case Capitals:
                keyRows[k] = {Name(s), Capital(s)};
                sheetRows[k] = {Name(s)};
                break;
            case Reversed:
                keyRows[k] = {Capital(s), Name(s)};
                sheetRows[k] = {Capital(s)};
                break;
            case Flags: keyRows[k] = {Name(s)}; break;
            }
        }
        QCOMPARE(NumberedRows(pdf.pages[1].layout), keyRows);
        QCOMPARE(NumberedRows(pdf.pages[0].layout), sheetRows);
    }

    // No word is drawn over itself (a halo or bold made of copies); the sheet names no answer,
    // the key each once; every number stands once (on the map sheet twice: on the map and in the
    // table). Berlin, Hamburg and Bremen are both a state and its capital.
    void nothingTwice_data() { SheetRows(); }
    void nothingTwice()
    {
        const TSheetSpec spec = RowSpec();
        QFETCH(int, kind);
        const poppler::Pdf &pdf = Read(spec);
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(pdf.pages.size(), 2);
        for (int page = 0; page < 2; ++page) {
            const bool key = page == 1;
            QStringList shown; // the names the page shows, as often as it shows them
            for (int s = 1; s <= 16; ++s) {
                const bool names = key || kind == Capitals;
                const bool capitals = kind == Reversed || (key && (kind == Map || kind == Capitals));
                if (names)
                    shown << Name(s);
                if (capitals)
                    shown << Capital(s);
            }
            const QList<Word> &words = pdf.pages[page].words;
            for (qsizetype i = 0; i < words.size(); ++i)
                for (qsizetype j = i + 1; j < words.size(); ++j)
                    QVERIFY2(words[i].text != words[j].text || !words[i].mm.intersects(words[j].mm),
                             qPrintable(QStringLiteral("page %1: „%2“ drawn over itself").arg(page + 1).arg(words[i].text)));
            const QList<Word> body = BodyWords(words);
            for (const QString &answer : Answers())
                QVERIFY2(Count(body, answer) == shown.count(answer),
                         qPrintable(QStringLiteral("page %1: „%2“ %3 times, not %4")
                                        .arg(page + 1).arg(answer).arg(Count(body, answer)).arg(shown.count(answer))));
            for (int k = 1; k <= 16; ++k)
                QVERIFY2(Count(body, QString::number(k)) == (kind == Map ? 2 : 1),
                         qPrintable(QStringLiteral("page %1: number %2 %3 times").arg(page + 1).arg(k).arg(Count(body, QString::number(k)))));
        }
    }

    // On the map, on the sheet and on its key, each number's box (from pdftotext -bbox) lies in
    // the state the key's table gives it, as the page's own paths draw that state: each path
    // matched point for point to a state's outline in the map data file, placed by a fit of
    // scale and offset made here. Its centre inside, no part over another state or over a box;
    // the city states' in their boxes, over none of the land around them. The key's numbers
    // stand where the sheet's do.
    void numbersInsideStates_data() { SheetRows({Map}); }
    void numbersInsideStates()
    {
        const TSheetSpec spec = RowSpec();
        const TRead &read = Written(spec);
        const poppler::Pdf &pdf = read.pdf;
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(pdf.pages.size(), 2);
        // Which number is which state: the key's table.
        std::array<int, 17> stateOf{};
        const QMap<int, QStringList> key = NumberedRows(pdf.pages[1].layout);
        for (int k = 1; k <= 16; ++k) {
            QVERIFY2(key.contains(k) && !key[k].isEmpty(), qPrintable(QStringLiteral("the key has no row %1").arg(k)));
            stateOf[std::size_t(k)] = expected::StateIndex(key[k][0]);
            QVERIFY2(stateOf[std::size_t(k)] > 0, qPrintable(key[k].join(QLatin1Char(' '))));
        }
        std::array<QRectF, 17> placed[2];
        for (int page = 0; page < 2; ++page) {
            const TDrawnMap drawn = ReadMap(read.path, page + 1);
            QVERIFY2(drawn.error.isEmpty(), qPrintable(drawn.error));
            // One map: every state drawn where one scale and offset place it; the city states
            // besides enlarged in their boxes, and no other.
            QVERIFY2(drawn.mapFit.scale > 0 && drawn.mapFit.worst < 0.05,
                     qPrintable(QStringLiteral("page %1: the states off the map's places by up to %2 mm")
                                    .arg(page + 1).arg(drawn.mapFit.worst)));
            for (int s = 1; s <= 16; ++s) {
                QVERIFY2(drawn.map[std::size_t(s)],
                         qPrintable(QStringLiteral("page %1: %2 not drawn as in the map data").arg(page + 1).arg(Name(s))));
                const bool city = std::find(std::begin(kCityStates), std::end(kCityStates), s) != std::end(kCityStates);
                QCOMPARE(bool(drawn.inset[std::size_t(s)]), city);
                if (city)
                    QVERIFY2(!drawn.box[std::size_t(s)].isNull(), qPrintable(QStringLiteral("no box around %1").arg(Name(s))));
            }
            // The numbers on the map: those above the table's heading.
            const auto head = std::find_if(pdf.pages[page].words.begin(), pdf.pages[page].words.end(),
                                           [](const Word &w) { return w.text == QLatin1String("Nr."); });
            QVERIFY(head != pdf.pages[page].words.end());
            QMap<int, int> seen;
            for (const Word &w : pdf.pages[page].words) {
                if (!IsNumber(w.text) || w.mm.bottom() > head->mm.top())
                    continue;
                if (std::any_of(pdf.pages[page].words.begin(), pdf.pages[page].words.end(), [&](const Word &v) {
                        return v.text == QLatin1String("Variante") && std::abs(v.mm.center().y() - w.mm.center().y()) < 1;
                    }))
                    continue; // the header's variant
                const int k = w.text.toInt();
                QVERIFY2(k >= 1 && k <= 16, qPrintable(w.text));
                QVERIFY2(++seen[k] == 1, qPrintable(QStringLiteral("number %1 twice on the map").arg(k)));
                placed[page][std::size_t(k)] = w.mm;
                const int s = stateOf[std::size_t(k)];
                const QString what = QStringLiteral("page %1: number %2 (%3) at %4, %5 mm")
                                         .arg(page + 1).arg(k).arg(Name(s)).arg(w.mm.center().x(), 0, 'f', 1).arg(w.mm.center().y(), 0, 'f', 1);
                if (const auto &inset = drawn.inset[std::size_t(s)]) {
                    QVERIFY2(drawn.box[std::size_t(s)].contains(w.mm), qPrintable(what + QStringLiteral(" leaves its box")));
                    QVERIFY2(Placed(s, *inset).contains(w.mm.center()), qPrintable(what + QStringLiteral(" not in its state")));
                    for (int o = 1; o <= 16; ++o)
                        QVERIFY2(o == s || !Placed(o, *inset).intersects(w.mm),
                                 qPrintable(what + QStringLiteral(" over ") + Name(o) + QStringLiteral(" in its box")));
                } else {
                    QVERIFY2(Placed(s, *drawn.map[std::size_t(s)]).contains(w.mm.center()),
                             qPrintable(what + QStringLiteral(" not in its state")));
                    for (int o = 1; o <= 16; ++o)
                        QVERIFY2(o == s || !Placed(o, *drawn.map[std::size_t(o)]).intersects(w.mm),
                                 qPrintable(what + QStringLiteral(" over ") + Name(o)));
                    for (int c : kCityStates)
                        QVERIFY2(!drawn.box[std::size_t(c)].intersects(w.mm), qPrintable(what + QStringLiteral(" over a box")));
                }
            }
            QCOMPARE(seen.size(), 16);
        }
        for (int k = 1; k <= 16; ++k) {
            const QPointF moved = placed[1][std::size_t(k)].center() - placed[0][std::size_t(k)].center();
            QVERIFY2(moved.manhattanLength() < 0.05, qPrintable(QStringLiteral("number %1 moved on the key").arg(k)));
        }
    }

    // On the flags sheet and its key, the flag under each number is that state's own drawing:
    // found on the rendered page and told apart from the other fifteen by its colours.
    void flagsInTheirCells_data() { SheetRows({Flags}); }
    void flagsInTheirCells()
    {
        const TSheetSpec spec = RowSpec();
        const poppler::Pdf &pdf = Read(spec);
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(pdf.pages.size(), 2);
        const TOrder order = Pinned(spec.variant);
        constexpr int dpi = 150;
        for (int page = 0; page < 2; ++page) {
            QString error;
            const QImage image = poppler::Render(Written(spec).path, page + 1, dpi, &error);
            QVERIFY2(!image.isNull(), qPrintable(error));
            const QList<Word> body = BodyWords(pdf.pages[page].words);
            for (int k = 1; k <= 16; ++k) {
                const auto number = std::find_if(body.begin(), body.end(), [k](const Word &w) { return w.text == QString::number(k); });
                QVERIFY(number != body.end());
                const QRect frame = FlagBelow(image, number->mm, dpi);
                QVERIFY2(frame.width() > 30 * dpi / 25.4, qPrintable(QStringLiteral("no flag under %1").arg(k)));
                const QImage seen = Signature(image.copy(frame));
                int nearest = 0;
                double best = 0;
                for (int s = 1; s <= 16; ++s)
                    if (const double d = Distance(seen, Drawings()[std::size_t(s)]); nearest == 0 || d < best)
                        nearest = s, best = d;
                QVERIFY2(nearest == order[std::size_t(k - 1)],
                         qPrintable(QStringLiteral("page %1: under %2 the flag of %3, not of %4")
                                        .arg(page + 1).arg(k).arg(Name(nearest), Name(order[std::size_t(k - 1)]))));
            }
        }
    }

    // The map and the flags are vector paths: the file holds no picture at all.
    void noPictures_data() { SheetRows(); }
    void noPictures()
    {
        const TSheetSpec spec = RowSpec();
        const QString path = Written(spec).path;
        QVERIFY(!path.isEmpty());
        QString error;
        QCOMPARE(poppler::PictureCount(path, &error), 0);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // The same variant written again gives the same pages, word for word and place for place;
    // other variants number otherwise.
    void sameVariantSamePages_data()
    {
        QTest::addColumn<int>("kind");
        for (TKind kind : kKinds)
            QTest::addRow("%s", kKindNames[kind]) << int(kind);
    }
    void sameVariantSamePages()
    {
        QFETCH(int, kind);
        const TSheetSpec spec = Spec(TKind(kind), 12, QPageSize::A4);
        const QString first = Write(spec, TPages::Both), second = Write(spec, TPages::Both);
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        const poppler::Pdf a = poppler::Read(first), b = poppler::Read(second);
        QVERIFY2(a.error.isEmpty() && b.error.isEmpty(), qPrintable(a.error + b.error));
        QCOMPARE(a.pages.size(), 2);
        QCOMPARE(b.pages.size(), 2);
        for (int page = 0; page < 2; ++page) {
            QCOMPARE(a.pages[page].layout, b.pages[page].layout);
            QCOMPARE(a.pages[page].words.size(), b.pages[page].words.size());
            for (qsizetype i = 0; i < a.pages[page].words.size(); ++i) {
                QCOMPARE(a.pages[page].words[i].text, b.pages[page].words[i].text);
                QCOMPARE(a.pages[page].words[i].mm, b.pages[page].words[i].mm);
            }
        }
    }
    void variantsDiffer_data() { sameVariantSamePages_data(); }
    void variantsDiffer()
    {
        QFETCH(int, kind);
        QList<QMap<int, QStringList>> keys;
        for (int variant : {1, 2, 12, 9999}) {
            const poppler::Pdf &pdf = Read(Spec(TKind(kind), variant, QPageSize::A4));
            QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
            QCOMPARE(pdf.pages.size(), 2);
            const QMap<int, QStringList> key = NumberedRows(pdf.pages[1].layout);
            QCOMPARE(key.size(), 16);
            for (const auto &earlier : keys)
                QVERIFY(key != earlier);
            keys << key;
        }
    }

    // A file is written whole or not at all: a missing folder or a folder in the file's place is
    // told in German with the file's name, and a write that fails on the way (the file size limit
    // of the process, as a full disk would) leaves the old file as it was, and no temporary file.
    void noHalfWrittenFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("old");
        QTest::addColumn<qint64>("sizeLimit");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("missing folder") << "fehlt/blatt.pdf" << false << qint64(0)
                                        << QStringList{"blatt.pdf", "konnte nicht geschrieben werden: der Ordner fehlt."};
        QTest::newRow("a folder") << "ordner" << false << qint64(0)
                                  << QStringList{"ordner", "konnte nicht geschrieben werden", "ordner ist ein Ordner."};
        QTest::newRow("write fails over an old file")
            << "alt.pdf" << true << qint64(4096) << QStringList{"alt.pdf", "konnte nicht geschrieben werden: die Datei ist zu groß für diesen Datenträger."};
    }
    void noHalfWrittenFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, old);
        QFETCH(qint64, sizeLimit);
        QFETCH(QStringList, words);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("ordner")));
        const QByteArray before = "%PDF-1.4 das Blatt vom letzten Jahr\n";
        if (old) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        const QStringList entries = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        rlimit kept{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &kept) == 0);
        const auto signalKept = std::signal(SIGXFSZ, SIG_IGN);
        if (sizeLimit > 0) {
            const rlimit small{rlim_t(sizeLimit), kept.rlim_max};
            QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        }
        QString error;
        const bool written = WriteSheetPdf(folder.filePath(name), Spec(Flags, 7, QPageSize::A4), TPages::Both, &error);
        setrlimit(RLIMIT_FSIZE, &kept);
        std::signal(SIGXFSZ, signalKept);

        QVERIFY(!written);
        for (const QString &word : words)
            QVERIFY2(error.contains(word), qPrintable(error));
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
        if (old) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
        }
    }
};

QTEST_MAIN(TestSheetPdf)
#include "tst_sheetpdf.moc"
