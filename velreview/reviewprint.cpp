// The review on paper: see reviewprint.h.
#include "velreview/reviewprint.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <numeric>

#include "platform/printout.h"

namespace {

// Type in points; everything else in millimetres, turned into the device's pixels as it is drawn.
constexpr qreal kHeadingPt = 15, kLinePt = 11, kTablePt = 10, kFooterPt = 8;
constexpr qreal kCellPadMm = 1.5;     // around a cell's text
constexpr qreal kRuleMm = 0.35;       // above and below the header row, and under the table
constexpr qreal kRowLineMm = 0.15;    // between rows
constexpr qreal kMinColumnMm = 16;    // no text column is cut narrower
constexpr qreal kHeadGapMm = 2, kTableGapMm = 5, kFooterGapMm = 3;
// Behind a wrong row: light enough that black text on it reads from any laser printer's screen.
const QColor kWrongGrey(0xDD, 0xDD, 0xDD);

constexpr int kColumns = 5;
enum { colNumber, colState, colGiven, colRight, colResult };

QFont PrintFont(qreal points, bool bold)
{
    QFont font;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Lays `text` out in lines no wider than `width`, breaking between words, or inside a word wider
// than that, so that a long answer wraps rather than runs into the next column; returns its height.
qreal LayOut(QTextLayout &layout, qreal width, Qt::Alignment align = Qt::AlignLeft)
{
    QTextOption option(align);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

qreal TextHeight(const QString &text, const QFont &font, QPaintDevice *device, qreal width)
{
    QTextLayout layout(text, font, device);
    return LayOut(layout, width);
}

// Draws `text` wrapped to `width` with its top left at `at`; returns the height it took.
qreal DrawText(QPainter &painter, const QString &text, const QFont &font, QPointF at, qreal width,
               Qt::Alignment align = Qt::AlignLeft)
{
    QTextLayout layout(text, font, painter.device());
    const qreal height = LayOut(layout, width, align);
    layout.draw(&painter, at);
    return height;
}

// The widths of the columns in `room`: each as wide as its widest text while all fit, the texts'
// columns sharing what is left over. Where they do not fit, the number and the verdict keep
// theirs and the widest text columns give way first, cut to one width (their texts then wrap).
std::array<qreal, kColumns> ColumnWidths(const std::array<qreal, kColumns> &natural, qreal room, qreal minimum)
{
    std::array<qreal, kColumns> widths = natural;
    constexpr std::array<int, 3> texts{colState, colGiven, colRight};
    qreal total = 0;
    for (qreal w : natural)
        total += w;
    if (total <= room) {
        for (int c : texts)
            widths[c] += (room - total) / texts.size();
        return widths;
    }
    qreal left = room - natural[colNumber] - natural[colResult];
    std::array<qreal, 3> sorted{natural[colState], natural[colGiven], natural[colRight]};
    std::sort(sorted.begin(), sorted.end());
    qreal cap = left / 3;
    for (int i = 0; i < 3; ++i) {
        const int rest = 3 - i;
        if (sorted[i] * rest > left) {
            cap = left / rest;
            break;
        }
        left -= sorted[i];
    }
    cap = std::max(cap, minimum);
    for (int c : texts)
        widths[c] = std::min(natural[c], cap);
    return widths;
}

// A row's five texts and how they are set.
struct TCells {
    std::array<QString, kColumns> text;
    bool header = false, wrong = false;
};

} // namespace

QString NameDateLine(const QDate &date)
{
    return QStringLiteral("Name: ______________    Datum: ") + date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString PrintedResult(const TPrintedRow &row)
{
    return row.correct ? row.cells.result : QStringLiteral("\u2717 ") + row.cells.result;
}

namespace {

// The review laid out on a device: the fonts, the columns, each row's height and the rows each
// page takes, the same for counting the pages and for painting any one of them.
struct TLayout {
    vel::TPageUnits mm;
    qreal pageWidth = 0, pageHeight = 0; // inside the margins
    QFont headingFont, lineFont, cellFont, boldFont, footerFont;
    qreal padX = 0, padY = 0;
    QList<TCells> table; // the header row first
    std::array<qreal, kColumns> widths{};
    QList<qreal> heights;
    QString nameDate;
    qreal footerHeight = 0;
    QList<qsizetype> pageStarts;

    static bool Bold(const TCells &cells, int c) { return cells.header || (cells.wrong && c == colResult); }
    const QFont &fontOf(const TCells &cells, int c) const { return Bold(cells, c) ? boldFont : cellFont; }
};

TLayout LayOutReview(QPagedPaintDevice &device, const TPrintedReview &review, const QDate &date)
{
    TLayout l;
    l.mm = vel::TPageUnits::Of(device);
    const vel::TPageUnits &mm = l.mm;
    l.pageWidth = device.width(), l.pageHeight = device.height();
    const qreal pageWidth = l.pageWidth, pageHeight = l.pageHeight;
    l.headingFont = PrintFont(kHeadingPt, true), l.lineFont = PrintFont(kLinePt, false);
    l.cellFont = PrintFont(kTablePt, false), l.boldFont = PrintFont(kTablePt, true);
    l.footerFont = PrintFont(kFooterPt, false);
    l.padX = mm.x(kCellPadMm), l.padY = mm.y(kCellPadMm);
    const qreal padX = l.padX, padY = l.padY;

    QList<TCells> &table = l.table;
    TCells header{{}, true, false};
    for (int c = 0; c < kColumns; ++c)
        header.text[c] = review.headers.value(c);
    table << header;
    for (const TPrintedRow &row : review.rows)
        table << TCells{{row.cells.number, row.cells.state, row.cells.given, row.cells.right, PrintedResult(row)},
                        false, !row.correct};

    // The columns, then each row's height with its texts wrapped to them.
    const QFontMetricsF plainMetrics(l.cellFont, &device), boldMetrics(l.boldFont, &device);
    std::array<qreal, kColumns> natural{};
    for (const TCells &cells : table)
        for (int c = 0; c < kColumns; ++c) {
            const QFontMetricsF &m = TLayout::Bold(cells, c) ? boldMetrics : plainMetrics;
            natural[c] = std::max(natural[c], m.horizontalAdvance(cells.text[c]) + 2 * padX);
        }
    l.widths = ColumnWidths(natural, pageWidth, mm.x(kMinColumnMm));
    for (const TCells &cells : table) {
        qreal height = 0;
        for (int c = 0; c < kColumns; ++c)
            height = std::max(height, TextHeight(cells.text[c], l.fontOf(cells, c), &device, l.widths[c] - 2 * padX));
        l.heights << height + 2 * padY;
    }

    // The heading, the name and date, the summary: on the first page above the table.
    l.nameDate = NameDateLine(date);
    const qreal headHeight = TextHeight(review.heading, l.headingFont, &device, pageWidth) + mm.y(kHeadGapMm)
                           + TextHeight(l.nameDate, l.lineFont, &device, pageWidth) + mm.y(kHeadGapMm)
                           + TextHeight(review.summary, l.lineFont, &device, pageWidth) + mm.y(kTableGapMm);
    l.footerHeight = QFontMetricsF(l.footerFont, &device).height();
    const qreal bodyBottom = pageHeight - l.footerHeight - mm.y(kFooterGapMm);

    // The rows each page takes: as many as fit below the header row, at least one.
    l.pageStarts = {1};
    qreal y = headHeight + l.heights[0];
    for (qsizetype r = 1; r < table.size(); ++r) {
        if (y + l.heights[r] > bodyBottom && r > l.pageStarts.last()) {
            l.pageStarts << r;
            y = l.heights[0];
        }
        y += l.heights[r];
    }
    return l;
}

void PaintLaidOutPage(QPainter &painter, const TLayout &l, const TPrintedReview &review, qsizetype p)
{
    const vel::TPageUnits &mm = l.mm;
    const qsizetype pages = l.pageStarts.size();
    const qreal pageWidth = l.pageWidth, pageHeight = l.pageHeight;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    const QPen text(Qt::black);
    const QPen rule(Qt::black, mm.y(kRuleMm), Qt::SolidLine, Qt::FlatCap);
    const QPen rowLine(Qt::black, mm.y(kRowLineMm), Qt::SolidLine, Qt::FlatCap);
    const qreal tableWidth = std::accumulate(l.widths.begin(), l.widths.end(), 0.0);
    const auto drawRow = [&](qsizetype r, qreal top) {
        const TCells &cells = l.table[r];
        if (cells.wrong)
            painter.fillRect(QRectF(0, top, tableWidth, l.heights[r]), kWrongGrey);
        painter.setPen(text);
        qreal x = 0;
        for (int c = 0; c < kColumns; ++c) {
            DrawText(painter, cells.text[c], l.fontOf(cells, c), QPointF(x + l.padX, top + l.padY),
                     l.widths[c] - 2 * l.padX, c == colNumber ? Qt::AlignRight : Qt::AlignLeft);
            x += l.widths[c];
        }
        return top + l.heights[r];
    };
    const auto drawLine = [&](const QPen &pen, qreal at) {
        painter.setPen(pen);
        painter.drawLine(QPointF(0, at), QPointF(tableWidth, at));
    };

    qreal top = 0;
    if (p == 0) {
        painter.setPen(text);
        top += DrawText(painter, review.heading, l.headingFont, QPointF(0, top), pageWidth) + mm.y(kHeadGapMm);
        top += DrawText(painter, l.nameDate, l.lineFont, QPointF(0, top), pageWidth) + mm.y(kHeadGapMm);
        top += DrawText(painter, review.summary, l.lineFont, QPointF(0, top), pageWidth) + mm.y(kTableGapMm);
    }
    drawLine(rule, top);
    top = drawRow(0, top);
    drawLine(rule, top);
    const qsizetype end = p + 1 < pages ? l.pageStarts[p + 1] : l.table.size();
    for (qsizetype r = l.pageStarts[p]; r < end; ++r) {
        top = drawRow(r, top);
        drawLine(r + 1 < end ? rowLine : rule, top);
    }
    // A loose sheet says where it belongs.
    if (pages > 1) {
        painter.setPen(text);
        const qreal at = pageHeight - l.footerHeight;
        DrawText(painter, review.heading, l.footerFont, QPointF(0, at), pageWidth);
        DrawText(painter, QStringLiteral("Seite %1 von %2").arg(p + 1).arg(pages), l.footerFont, QPointF(0, at),
                 pageWidth, Qt::AlignRight);
    }
    painter.restore();
}

} // namespace

int ReviewPageCount(QPagedPaintDevice &device, const TPrintedReview &review, const QDate &date)
{
    return int(LayOutReview(device, review, date).pageStarts.size());
}

bool PaintReviewPage(QPainter &painter, QPagedPaintDevice &device, const TPrintedReview &review, const QDate &date,
                     int page)
{
    const TLayout layout = LayOutReview(device, review, date);
    if (page < 0 || page >= layout.pageStarts.size())
        return false;
    PaintLaidOutPage(painter, layout, review, page);
    return true;
}

bool PaintReview(QPainter &painter, QPagedPaintDevice &device, const TPrintedReview &review, const QDate &date)
{
    const TLayout layout = LayOutReview(device, review, date);
    for (qsizetype p = 0; p < layout.pageStarts.size(); ++p) {
        if (p > 0 && !device.newPage())
            return false;
        PaintLaidOutPage(painter, layout, review, p);
    }
    return true;
}

vel::TPrintedPages ReviewPages(const TPrintedReview &review, const QDate &date)
{
    return {[=](QPagedPaintDevice &device) { return ReviewPageCount(device, review, date); },
            [=](QPainter &painter, QPagedPaintDevice &device, int page) {
                return PaintReviewPage(painter, device, review, date, page);
            }};
}

QPageSize DefaultPaper()
{
    return QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                         : QPageSize::A4);
}
