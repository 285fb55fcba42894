#include "velsheet/sheetpages.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QTransform>
#include <algorithm>
#include <limits>
#include <vector>

#include "platform/pdfout.h"
#include "platform/printout.h"
#include "velfacts/flagdrawing.h"
#include "velmap/mapgeometry.h"
#include "velmap/mappaint.h"

namespace vel::sheet {

namespace {

// The layout, in millimetres and points. A row is high enough to write in by hand.
constexpr double cHeaderMm = 26.0;
constexpr double cTitlePt = 15.0, cTextPt = 10.5, cNotePt = 9.5, cCellPt = 10.5, cNumberPt = 8.5;
constexpr double cMapRowMm = 7.0;     // the map sheet's table, under the map
constexpr double cListRowMm = 13.0;   // the capitals sheet's rows, at most
constexpr double cHeadRowMm = 8.0;    // a table's heading row
constexpr double cNumberColMm = 12.0; // the "Nr." column
constexpr double cGivenColMm = 78.0;  // the capitals sheet's given column
constexpr double cDiscMm = 2.7;       // the radius of a number's white disc on the map
// Pens: never thinner than a printer can put on paper.
constexpr double cBorderMm = 0.25, cGridMm = 0.2, cFineMm = 0.15, cRuleMm = 0.35;

// Light greys, far from the black of the numbers and lines, even where a printer screens them.
const QColor cLand(0xe4, 0xe4, 0xe4);
const QColor cLandAround(0xf4, 0xf4, 0xf4);
const QColor cHeadFill(0xe0, 0xe0, 0xe0);
const QColor cAroundBorder(0x80, 0x80, 0x80);

// Millimetres on a page: `area` is the page inside its margins in device units.
struct TPage {
    QPainter &p;
    QRectF area;
    TPageUnits u; // millimetres in device units

    double width() const { return u.mmX(area.width()); }
    double height() const { return u.mmY(area.height()); }
    QPointF at(double x, double y) const { return area.topLeft() + u.point(x, y); }
    QRectF rect(double x, double y, double w, double h) const { return QRectF(at(x, y), u.size(w, h)); }
    QPen pen(double mm, const QColor &colour = Qt::black) const
    {
        return QPen(colour, u.y(mm), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    }
    // Sized in device pixels, so that text and its measures agree on every device.
    QFont font(double pt, bool bold = false) const
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(std::max(1, qRound(u.y(pt * 25.4 / 72.0))));
        f.setBold(bold);
        return f;
    }
    void text(const QRectF &mmRect, int flags, const QString &s, const QFont &f)
    {
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(rect(mmRect.x(), mmRect.y(), mmRect.width(), mmRect.height()), flags, s);
    }
    void line(double x1, double y1, double x2, double y2, double mm)
    {
        p.setPen(pen(mm));
        p.drawLine(at(x1, y1), at(x2, y2));
    }
};

// What to do, a line each; under the key's title, what it belongs to.
QStringList Instructions(const TSheetSpec &spec, bool key)
{
    if (key)
        return {QStringLiteral("Zum Arbeitsblatt „%1“, Variante %2.").arg(SheetTitle(spec)).arg(spec.variant)};
    switch (spec.sheet) {
    case TSheet::Map: return {QStringLiteral("Trage zu jeder Nummer auf der Karte das Bundesland und seine Hauptstadt ein.")};
    case TSheet::Capitals:
        return {spec.reversed ? QStringLiteral("Schreibe zu jeder Hauptstadt ihr Bundesland.")
                              : QStringLiteral("Schreibe zu jedem Bundesland seine Hauptstadt.")};
    case TSheet::Flags:
        return {QStringLiteral("Schreibe unter jede Flagge ihr Bundesland."),
                QStringLiteral("Farbdruck empfohlen: manche Flaggen unterscheiden sich nur in der Farbe.")};
    }
    return {};
}

// Title and variant, the line for name, class and date, and what to do; the key keeps the same
// height, so that its map lies where the sheet's does.
double PaintHeader(TPage &pg, const TSheetSpec &spec, bool key)
{
    const double w = pg.width();
    const QString title = key ? QStringLiteral("Lösung: ") + SheetTitle(spec) : SheetTitle(spec);
    pg.text(QRectF(0, 0, w, 8), Qt::AlignLeft | Qt::AlignVCenter, title, pg.font(cTitlePt, true));
    pg.text(QRectF(0, 0, w, 8), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Variante %1").arg(spec.variant),
            pg.font(cTextPt));
    double y = 10;
    if (!key)
        pg.text(QRectF(0, y, w, 6), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("Name: ______________________   Klasse: ________   Datum: ______________"),
                pg.font(cTextPt));
    y += 6.5;
    for (const QString &line : Instructions(spec, key)) {
        pg.text(QRectF(0, y, w, 5), Qt::AlignLeft | Qt::AlignVCenter, line, pg.font(cNotePt));
        y += 5;
    }
    const double rule = std::max(cHeaderMm - 2.5, y + 1.5);
    pg.line(0, rule, w, rule, cRuleMm);
    return rule + 2.5;
}

struct TColumn {
    QString heading;
    double width;
};

// A ruled table: the heading row on light grey, then one row a line of `cells`.
void PaintTable(TPage &pg, double top, double rowMm, const std::vector<TColumn> &columns,
                const std::vector<std::vector<QString>> &cells)
{
    double width = 0;
    for (const TColumn &c : columns)
        width += c.width;
    const double bottom = top + cHeadRowMm + rowMm * double(cells.size());
    pg.p.fillRect(pg.rect(0, top, width, cHeadRowMm), cHeadFill);
    const QFont head = pg.font(cCellPt, true), body = pg.font(cCellPt);
    constexpr double pad = 2.0;
    double x = 0;
    for (const TColumn &c : columns) {
        pg.text(QRectF(x + pad, top, c.width - 2 * pad, cHeadRowMm), Qt::AlignLeft | Qt::AlignVCenter, c.heading, head);
        x += c.width;
    }
    for (std::size_t r = 0; r < cells.size(); ++r) {
        const double y = top + cHeadRowMm + rowMm * double(r);
        x = 0;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c < cells[r].size() && !cells[r][c].isEmpty())
                pg.text(QRectF(x + pad, y, columns[c].width - 2 * pad, rowMm), Qt::AlignLeft | Qt::AlignVCenter,
                        cells[r][c], body);
            x += columns[c].width;
        }
    }
    for (std::size_t r = 0; r <= cells.size() + 1; ++r) {
        const double y = r == 0 ? top : top + cHeadRowMm + rowMm * double(r - 1);
        pg.line(0, y, width, y, r <= 1 ? cBorderMm : cGridMm);
    }
    x = 0;
    pg.line(x, top, x, bottom, cGridMm);
    for (const TColumn &c : columns) {
        x += c.width;
        pg.line(x, top, x, bottom, cGridMm);
    }
}

// A number on the map: black on a white disc with a black ring, so that it reads on any fill.
void PaintNumber(TPage &pg, QPointF centre, int number)
{
    const double rx = pg.u.x(cDiscMm), ry = pg.u.y(cDiscMm);
    pg.p.setPen(pg.pen(cFineMm));
    pg.p.setBrush(Qt::white);
    pg.p.drawEllipse(centre, rx, ry);
    pg.p.setBrush(Qt::NoBrush);
    pg.p.setFont(pg.font(cNumberPt, true));
    pg.p.setPen(Qt::black);
    pg.p.drawText(QRectF(centre - QPointF(rx, ry), QSizeF(2 * rx, 2 * ry)), Qt::AlignCenter, QString::number(number));
}

// How far `p` lies from the nearest edge of the rings.
double Room(const QList<QPolygonF> &rings, QPointF p)
{
    double room = std::numeric_limits<double>::max();
    for (const QPolygonF &ring : rings)
        for (qsizetype i = 0; i + 1 < ring.size(); ++i)
            room = std::min(room, map::SegmentDistance(p, ring[i], ring[i + 1]));
    return room;
}

// Where a state's number goes: at its label point if the disc fits inside the state there, else
// at the point of the state farthest from its border. The label point is placed for the screen's
// text, and leaves the disc over the border in Saarland and in Bremen's box.
QPointF NumberPlace(const QPainterPath &state, QPointF label, double radius)
{
    const QList<QPolygonF> rings = state.toSubpathPolygons();
    double room = state.contains(label) ? Room(rings, label) : 0.0;
    if (room >= radius)
        return label;
    // A grid over the state, then finer ones around the best point so far.
    QPointF best = label;
    QRectF area = state.boundingRect();
    double step = std::max(area.width(), area.height()) / 40;
    for (int pass = 0; pass < 3; ++pass, step /= 8) {
        for (double y = area.top(); y <= area.bottom(); y += step)
            for (double x = area.left(); x <= area.right(); x += step)
                if (const QPointF p(x, y); state.contains(p))
                    if (const double r = Room(rings, p); r > room)
                        room = r, best = p;
        area = QRectF(best - QPointF(step, step), QSizeF(2 * step, 2 * step));
    }
    return best;
}

void PaintMap(TPage &pg, const QRectF &viewMm, const TSheetOrder &order)
{
    const map::TMapLayout layout = map::LayoutMap(viewMm.size());
    QTransform toPage;
    toPage.translate(pg.at(viewMm.x(), viewMm.y()).x(), pg.at(viewMm.x(), viewMm.y()).y());
    toPage.scale(pg.u.x(1), pg.u.y(1));
    QPen border = pg.pen(cBorderMm);
    border.setJoinStyle(Qt::RoundJoin);
    QPen around = pg.pen(cFineMm, cAroundBorder);
    around.setJoinStyle(Qt::RoundJoin);

    for (int s = 1; s <= cNumStates; ++s)
        pg.p.fillPath(toPage.map(layout.paths[s]), cLand);
    for (int s = 1; s <= cNumStates; ++s)
        pg.p.strokePath(toPage.map(layout.paths[s]), border);
    map::PaintInsets(pg.p, layout, {pg.pen(cGridMm), around, border, pg.pen(cBorderMm), Qt::white, cLandAround, cLand},
                     toPage);
    for (int k = 1; k <= cNumStates; ++k) {
        const int s = order[std::size_t(k - 1)];
        const int inset = map::InsetOf(s);
        const QPointF place = inset >= 0 ? NumberPlace(layout.insets[std::size_t(inset)].path,
                                                       layout.insets[std::size_t(inset)].toView.map(map::LabelPoint(s)), cDiscMm)
                                         : NumberPlace(layout.paths[s], layout.toView.map(map::LabelPoint(s)), cDiscMm);
        PaintNumber(pg, toPage.map(place), k);
    }
}

constexpr double cMapTableMm = cHeadRowMm + cMapRowMm * cNumStates;

// The map's view on the map sheet, in millimetres from the top left of the page inside its margins.
QRectF MapViewIn(double widthMm, double heightMm)
{
    return QRectF(0, cHeaderMm, widthMm, heightMm - cHeaderMm - cMapTableMm - 4);
}

void PaintMapSheet(TPage &pg, const TSheetSpec &spec, bool key)
{
    const TSheetOrder order = VariantOrder(spec.variant);
    PaintMap(pg, MapViewIn(pg.width(), pg.height()), order);
    const double name = (pg.width() - cNumberColMm) / 2;
    std::vector<std::vector<QString>> cells;
    for (int k = 1; k <= cNumStates; ++k) {
        const int s = order[std::size_t(k - 1)];
        cells.push_back({QString::number(k), key ? cStates[s] : QString(), key ? cCapitals[s] : QString()});
    }
    PaintTable(pg, pg.height() - cMapTableMm, cMapRowMm,
               {{QStringLiteral("Nr."), cNumberColMm}, {QStringLiteral("Bundesland"), name},
                {QStringLiteral("Hauptstadt"), pg.width() - cNumberColMm - name}},
               cells);
}

void PaintCapitalsSheet(TPage &pg, const TSheetSpec &spec, bool key, double top)
{
    const TSheetOrder order = VariantOrder(spec.variant);
    const double row = std::min(cListRowMm, (pg.height() - top - cHeadRowMm) / cNumStates);
    const QString state = QStringLiteral("Bundesland"), capital = QStringLiteral("Hauptstadt");
    std::vector<std::vector<QString>> cells;
    for (int k = 1; k <= cNumStates; ++k) {
        const int s = order[std::size_t(k - 1)];
        const QString given = spec.reversed ? cCapitals[s] : cStates[s];
        const QString asked = spec.reversed ? cStates[s] : cCapitals[s];
        cells.push_back({QString::number(k), given, key ? asked : QString()});
    }
    PaintTable(pg, top, row,
               {{QStringLiteral("Nr."), cNumberColMm}, {spec.reversed ? capital : state, cGivenColMm},
                {spec.reversed ? state : capital, pg.width() - cNumberColMm - cGivenColMm}},
               cells);
}

// The text in the font, made smaller until it fits `width` (down to 6 pt).
QFont FittingFont(const TPage &pg, const QString &text, double pt, double widthMm)
{
    QFont f = pg.font(pt);
    while (pt > 6.0 && QFontMetricsF(f).horizontalAdvance(text) > pg.u.x(widthMm)) {
        pt -= 0.5;
        f = pg.font(pt);
    }
    return f;
}

void PaintFlagsSheet(TPage &pg, const TSheetSpec &spec, bool key, double top)
{
    const TSheetOrder order = VariantOrder(spec.variant);
    constexpr int columns = 4;
    const double cellW = pg.width() / columns, cellH = (pg.height() - top) / (cNumStates / columns);
    constexpr double side = 3.0, numberRow = 6.0, lineBelow = 10.0;
    const double flagW = cellW - 2 * side, flagH = flagW * 3 / 5;
    for (int k = 1; k <= cNumStates; ++k) {
        const int s = order[std::size_t(k - 1)];
        const double x = cellW * ((k - 1) % columns), y = top + cellH * ((k - 1) / columns);
        pg.text(QRectF(x + side, y, flagW, numberRow), Qt::AlignLeft | Qt::AlignVCenter, QString::number(k),
                pg.font(cTextPt, true));
        const QRectF flag = pg.rect(x + side, y + numberRow, flagW, flagH);
        PaintFlag(pg.p, s, flag); // compiled in: drawn unless the program itself is broken
        pg.p.setPen(pg.pen(cFineMm));
        pg.p.setBrush(Qt::NoBrush);
        pg.p.drawRect(flag);
        const double lineY = y + numberRow + flagH + lineBelow;
        pg.line(x + side, lineY, x + side + flagW, lineY, cGridMm);
        if (key)
            pg.text(QRectF(x + side, lineY - 6, flagW, 5.5), Qt::AlignLeft | Qt::AlignBottom, cStates[s],
                    FittingFont(pg, cStates[s], cCellPt, flagW));
    }
}

QRectF ContentOnPage(QPageSize::PageSizeId paper)
{
    const QSizeF page = QPageSize(paper).size(QPageSize::Millimeter);
    return QRectF(cPageMarginMm, cPageMarginMm, page.width() - 2 * cPageMarginMm, page.height() - 2 * cPageMarginMm);
}

} // namespace

QString SheetTitle(const TSheetSpec &spec)
{
    switch (spec.sheet) {
    case TSheet::Map: return QStringLiteral("Die Bundesländer auf der Karte");
    case TSheet::Capitals:
        return spec.reversed ? QStringLiteral("Die Bundesländer zu ihren Hauptstädten")
                             : QStringLiteral("Die Hauptstädte der Bundesländer");
    case TSheet::Flags: return QStringLiteral("Die Flaggen der Bundesländer");
    }
    return {};
}

void PaintPage(QPainter &painter, const TSheetSpec &spec, bool key, const QRectF &area, const TPageUnits &units)
{
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    TPage pg{painter, area, units};
    const double top = PaintHeader(pg, spec, key);
    switch (spec.sheet) {
    case TSheet::Map: PaintMapSheet(pg, spec, key); break;
    case TSheet::Capitals: PaintCapitalsSheet(pg, spec, key, top); break;
    case TSheet::Flags: PaintFlagsSheet(pg, spec, key, top); break;
    }
    painter.restore();
}

int PageCount(TPages pages) { return pages == TPages::Both ? 2 : 1; }

bool PaintPageOf(QPainter &painter, QPagedPaintDevice &device, const TSheetSpec &spec, TPages pages, int page)
{
    if (page < 0 || page >= PageCount(pages))
        return false;
    // The page inside its margins, as the device measures it.
    const QRectF area(QPointF(0, 0), QSizeF(device.width(), device.height()));
    const bool key = pages == TPages::Key || (pages == TPages::Both && page == 1);
    PaintPage(painter, spec, key, area, TPageUnits::Of(device));
    return true;
}

TPrintedPages PrintedPages(const TSheetSpec &spec, TPages pages)
{
    return {[=](QPagedPaintDevice &) { return PageCount(pages); },
            [=](QPainter &painter, QPagedPaintDevice &device, int page) {
                return PaintPageOf(painter, device, spec, pages, page);
            }};
}

bool PaintPages(QPainter &painter, QPagedPaintDevice &device, const TSheetSpec &spec, TPages pages)
{
    const int count = PageCount(pages);
    for (int page = 0; page < count; ++page)
        if ((page > 0 && !device.newPage()) || !PaintPageOf(painter, device, spec, pages, page))
            return false;
    return true;
}

bool WriteSheetPdf(const QString &path, const TSheetSpec &spec, TPages pages, QString *error)
{
    const QString title = QStringLiteral("%1 – Variante %2").arg(SheetTitle(spec)).arg(spec.variant);
    return WritePdf(
        path, QPageSize(spec.paper), title,
        [&](QPainter &painter, QPagedPaintDevice &device) { return PaintPages(painter, device, spec, pages); }, error);
}

QImage PagePicture(const TSheetSpec &spec, bool key, double dpi)
{
    const double u = dpi / 25.4;
    const QSizeF page = QPageSize(spec.paper).size(QPageSize::Millimeter);
    QImage image(QSize(qRound(page.width() * u), qRound(page.height() * u)), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    const QRectF content = ContentOnPage(spec.paper);
    const TPageUnits units{dpi, dpi};
    PaintPage(painter, spec, key, units.rect(content.x(), content.y(), content.width(), content.height()), units);
    return image;
}

QRectF MapViewOnPage(const TSheetSpec &spec)
{
    const QRectF content = ContentOnPage(spec.paper);
    return MapViewIn(content.width(), content.height()).translated(content.topLeft());
}

} // namespace vel::sheet
