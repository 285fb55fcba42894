// Writing each worksheet with its key as a PDF file (WriteSheetPdf, as the window's "Als PDF
// speichern…" and the command line do) against a bare QPdfWriter writing a file of the same
// drawing, placed beforehand: the sixteen outlines and the boxes of map::LayoutMap, as many
// drawText calls with the same strings and fonts, the flags' drawings through QSvgRenderer, the
// discs, frames and rules. What lies between them is the sheets' own layout and the file written
// whole through a temporary one.
#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "bench/benchmain.h"
#include "platform/pdfout.h"
#include "velmap/mapgeometry.h"
#include "velquiz/quizdata.h"
#include "velsheet/sheetpages.h"
#include "velsheet/sheetvariant.h"

// The flag drawings are compiled into the static library; their resource is registered by hand,
// outside any namespace, as Qt asks.
static void InitFlagDrawings() { Q_INIT_RESOURCE(flagsvgs); }

namespace {

using namespace vel::sheet;

// The four sheets a teacher can print, as the benchmarks' argument.
enum TKind { Map, Capitals, Reversed, Flags };

// Capitals and Reversed share TSheet::Capitals and differ in the reversed flag alone. The variant
// is fixed so that sheet and floor draw the same order of states; the floor's literal "Variante
// 12" has to change with it.
TSheetSpec Spec(int kind)
{
    TSheetSpec spec;
    spec.sheet = kind == Map ? TSheet::Map : kind == Flags ? TSheet::Flags : TSheet::Capitals;
    spec.reversed = kind == Reversed;
    spec.variant = 12;
    return spec;
}

// Created at the first call and removed with its contents when the program ends. Both benchmarks
// write here, under different file names.
QTemporaryDir &Folder()
{
    static QTemporaryDir folder;
    return folder;
}

void BM_SheetPdf(benchmark::State &state)
{
    const TSheetSpec spec = Spec(int(state.range(0)));
    const QString path = Folder().filePath(QStringLiteral("sheet.pdf"));
    QString error;
    // Each iteration writes over the same path. A range-based benchmark loop does not stop by
    // itself after SkipWithError, hence the break.
    for (auto _ : state)
        if (!WriteSheetPdf(path, spec, TPages::Both, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    // Size of the file the last iteration left, read outside the timed loop, to set beside the
    // floor's counter of the same name.
    state.counters["bytes"] = double(QFile(path).size());
}
// DenseRange includes both ends, so the arguments are 0 to 3 and become the /0 to /3 in the names
// main pairs up.
BENCHMARK(BM_SheetPdf)->DenseRange(Map, Flags)->Unit(benchmark::kMillisecond);

// A page of the floor, in the PDF's device units, everything placed.
struct TFloorPage {
    // Painted in the order pushed, so a later fill covers an earlier one where they overlap.
    std::vector<std::pair<QPainterPath, QColor>> fills;
    std::vector<QPainterPath> strokes;
    std::vector<QRectF> discs, frames;
    std::vector<QLineF> lines;
    // `at` is the left end of the text's baseline, as drawText takes it, and `font` an index from
    // 0 to 5 into the array Fonts returns.
    struct TText {
        QPointF at;
        int font;
        QString text;
    };
    std::vector<TText> texts;
    // State number, which is also the index of its renderer, and the rectangle the drawing is
    // stretched to.
    std::vector<std::pair<int, QRectF>> flags;
};

// The sheets' fonts: title, text, note, table cell, table heading, number on the map.
std::array<QFont, 6> Fonts(double u)
{
    // Points become millimetres, then device units by u (units per millimetre), rounded because a
    // pixel size is whole: at u = 10, 10.5 pt is 3.70 mm and gives 37.
    auto font = [u](double pt, bool bold) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(qRound(pt * 25.4 / 72.0 * u));
        f.setBold(bold);
        return f;
    };
    return {font(15, true), font(10.5, false), font(9.5, false), font(10.5, false), font(10.5, true), font(8.5, true)};
}

// The same strings and numbers of drawings as the sheet or its key, in plain rows and columns.
TFloorPage FloorPage(int kind, bool key, double u)
{
    const TSheetSpec spec = Spec(kind);
    const TSheetOrder order = VariantOrder(spec.variant);
    // The page less its margin on both sides, in millimetres. The floor's writer sets margins of
    // 12 mm, so cPageMarginMm has to agree with that for these positions to fit its page: 210 x
    // 297 then leaves 186 x 273.
    const QSizeF content = QPageSize(QPageSize::A4).size(QPageSize::Millimeter) - QSizeF(2, 2) * vel::cPageMarginMm;
    auto at = [u](double x, double y) { return QPointF(x * u, y * u); };
    TFloorPage pg;
    pg.texts.push_back({at(0, 6), 0, key ? QStringLiteral("Lösung: ") + SheetTitle(spec) : SheetTitle(spec)});
    pg.texts.push_back({at(160, 6), 1, QStringLiteral("Variante 12")});
    if (!key)
        pg.texts.push_back({at(0, 14), 1, QStringLiteral("Name: ______________________   Klasse: ________   Datum: ______________")});
    pg.texts.push_back({at(0, 20), 2, QStringLiteral("Schreibe zu jedem Bundesland seine Hauptstadt, zu jeder Nummer ihr Land.")});
    if (kind == Flags && !key)
        pg.texts.push_back({at(0, 25), 2, QStringLiteral("Farbdruck empfohlen: manche Flaggen unterscheiden sich nur in der Farbe.")});
    pg.lines.push_back(QLineF(at(0, 26), at(content.width(), 26)));

    // The map's table ends exactly at the foot of the content: a heading of 8 mm and sixteen rows
    // of 7 mm make 120. The other tables start at 30 mm and take 8 + 16 * 13 = 216.
    const double top = kind == Map ? content.height() - 120 : 30;
    if (kind == Map) {
        // Moved from the page's corner to the margin's corner, where the painter has its origin.
        const QRectF view = MapViewOnPage(spec).translated(-vel::cPageMarginMm, -vel::cPageMarginMm);
        const vel::map::TMapLayout layout = vel::map::LayoutMap(view.size());
        // QTransform applies the call made last to a point first, so points are scaled and then
        // shifted. With u = 10 and the view at (20, 30), the point (10, 5) lands on (300, 350);
        // the calls the other way round would scale the shift a second time.
        QTransform toPage;
        toPage.translate(view.x() * u, view.y() * u);
        toPage.scale(u, u);
        for (int s = 1; s <= cNumStates; ++s) {
            pg.fills.push_back({toPage.map(layout.paths[s]), QColor(0xe4, 0xe4, 0xe4)});
            pg.strokes.push_back(toPage.map(layout.paths[s]));
        }
        // The inset's land is pushed before its path, so the path's darker grey lies on top of it.
        for (const auto &inset : layout.insets) {
            pg.lines.push_back(QLineF(toPage.map(inset.boxAnchor), toPage.map(inset.mapAnchor)));
            pg.fills.push_back({toPage.map(inset.land), QColor(0xf4, 0xf4, 0xf4)});
            pg.strokes.push_back(toPage.map(inset.land));
            pg.fills.push_back({toPage.map(inset.path), QColor(0xe4, 0xe4, 0xe4)});
            pg.strokes.push_back(toPage.map(inset.path));
            pg.frames.push_back(toPage.mapRect(inset.box));
        }
        // k is the number printed and s the state the variant puts there. A state with an inset
        // gets its disc there, through the inset's own transform; a negative index means the main
        // map.
        for (int k = 1; k <= cNumStates; ++k) {
            const int s = order[std::size_t(k - 1)];
            const int i = vel::map::InsetOf(s);
            const QPointF place = toPage.map(i >= 0 ? layout.insets[std::size_t(i)].toView.map(vel::map::LabelPoint(s))
                                                    : layout.toView.map(vel::map::LabelPoint(s)));
            pg.discs.push_back(QRectF(place - at(2.7, 2.7), QSizeF(5.4 * u, 5.4 * u)));
            pg.texts.push_back({place + at(-1.5, 1), 5, QString::number(k)});
        }
    }
    if (kind != Flags) {
        // Fills are kept as paths, so the heading's grey bar is wrapped in one.
        pg.fills.push_back({[&] {
                                QPainterPath head;
                                head.addRect(QRectF(at(0, top), at(content.width(), top + 8)));
                                return head;
                            }(),
                            QColor(0xe0, 0xe0, 0xe0)});
        for (const auto &[heading, x] : {std::pair{"Nr.", 2.0}, std::pair{"Bundesland", 14.0}, std::pair{"Hauptstadt", 100.0}})
            pg.texts.push_back({at(x, top + 5), 4, QString::fromLatin1(heading)});
        const double row = kind == Map ? 7 : 13;
        for (int k = 1; k <= cNumStates; ++k) {
            const int s = order[std::size_t(k - 1)];
            // Baseline 1.5 mm below the middle of the row: for k = 1 and rows of 7 mm, top + 8 +
            // 3.5 + 1.5 = top + 13.
            const double y = top + 8 + row * (k - 1) + row / 2 + 1.5;
            pg.texts.push_back({at(2, y), 3, QString::number(k)});
            // The map's sheet leaves this column blank, since naming the numbered state is the
            // task; its key fills both columns.
            if (kind != Map || key)
                pg.texts.push_back({at(14, y), 3, kind == Reversed ? cCapitals[s] : cStates[s]});
            if (key)
                pg.texts.push_back({at(100, y), 3, kind == Reversed ? cStates[s] : cCapitals[s]});
        }
        // Eighteen rules: r = 0 is the top edge, r = 1 the line under the heading, r = 17 the
        // bottom edge.
        for (int r = 0; r <= cNumStates + 1; ++r) {
            const double y = r == 0 ? top : top + 8 + row * (r - 1);
            pg.lines.push_back(QLineF(at(0, y), at(content.width(), y)));
        }
        for (double x : {0.0, 12.0, 98.0, content.width()})
            pg.lines.push_back(QLineF(at(x, top), at(x, top + 8 + row * cNumStates)));
    } else {
        // Four by four cells, filled row by row: k = 6 gives column 5 % 4 = 1 and row 5 / 4 = 1,
        // counted from 0. Each flag is 6 mm narrower than its cell, 3 mm on either side, and 0.6
        // times as high as wide.
        const double cellW = content.width() / 4, cellH = (content.height() - top) / 4;
        for (int k = 1; k <= cNumStates; ++k) {
            const int s = order[std::size_t(k - 1)];
            const double x = cellW * ((k - 1) % 4) + 3, y = top + cellH * ((k - 1) / 4);
            pg.texts.push_back({at(x, y + 4.5), 4, QString::number(k)});
            const QRectF flag(at(x, y + 6), QSizeF((cellW - 6) * u, (cellW - 6) * 0.6 * u));
            pg.flags.push_back({s, flag});
            pg.frames.push_back(flag);
            // The writing line runs 10 mm below the flag; the key's answer stands 1 mm above it.
            const double lineY = y + 6 + (cellW - 6) * 0.6 + 10;
            pg.lines.push_back(QLineF(at(x, lineY), at(x + cellW - 6, lineY)));
            if (key)
                pg.texts.push_back({at(x, lineY - 1), 3, cStates[s]});
        }
    }
    return pg;
}

// The order of the groups matters: lines and frames go over the fills and flags, the discs over
// the outlines and the numbers over the discs.
void PaintFloor(QPainter &p, const TFloorPage &pg, const std::array<QFont, 6> &fonts,
                const std::array<std::unique_ptr<QSvgRenderer>, cNumStates + 1> &flags, double u)
{
    const QPen border(Qt::black, 0.25 * u, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    const QPen fine(Qt::black, 0.15 * u, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    for (const auto &[path, colour] : pg.fills)
        p.fillPath(path, colour);
    for (const QPainterPath &path : pg.strokes)
        p.strokePath(path, border);
    for (const auto &[s, rect] : pg.flags)
        flags[std::size_t(s)]->render(&p, rect);
    p.setPen(border);
    // No brush until the frames are done, or drawRect would fill them and hide the flags and
    // insets beneath. The discs then need the white one.
    p.setBrush(Qt::NoBrush);
    for (const QLineF &line : pg.lines)
        p.drawLine(line);
    p.setPen(fine);
    for (const QRectF &frame : pg.frames)
        p.drawRect(frame);
    p.setBrush(Qt::white);
    for (const QRectF &disc : pg.discs)
        p.drawEllipse(disc);
    p.setPen(Qt::black);
    for (const TFloorPage::TText &t : pg.texts) {
        p.setFont(fonts[std::size_t(t.font)]);
        p.drawText(t.at, t.text);
    }
}

void BM_SheetPdfFloor(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const double u = vel::cPdfResolution / 25.4;
    // Sheet and key are laid out before the loop, like the fonts and the renderers, so the
    // iterations time painting and writing.
    const std::array<TFloorPage, 2> pages = {FloorPage(kind, false, u), FloorPage(kind, true, u)};
    const std::array<QFont, 6> fonts = Fonts(u);
    // Has to come before the renderers are made, which load their drawings from the :/flags
    // resource.
    InitFlagDrawings();
    // Indexed by state number from 1; slot 0 stays null and must not be rendered.
    std::array<std::unique_ptr<QSvgRenderer>, cNumStates + 1> flags;
    for (int s = 1; s <= cNumStates; ++s)
        flags[std::size_t(s)] = std::make_unique<QSvgRenderer>(QStringLiteral(":/flags/%1.svg").arg(s));
    const QString path = Folder().filePath(QStringLiteral("floor.pdf"));
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("the floor's file cannot be written");
            break;
        }
        // File, writer and painter are declared in this order so that they are destroyed in
        // reverse, each before the one it writes to.
        QPdfWriter writer(&file);
        // The same resolution u was worked out from; with another one every position and pen width
        // would be off scale.
        writer.setResolution(vel::cPdfResolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        QPainter p(&writer);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        PaintFloor(p, pages[0], fonts, flags, u);
        writer.newPage();
        PaintFloor(p, pages[1], fonts, flags, u);
        // Ending the painter completes the PDF, so that work is part of the timed iteration, as is
        // closing the file at the end of the scope.
        p.end();
    }
    state.counters["bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_SheetPdfFloor)->DenseRange(Map, Flags)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The number after each slash is a TKind value, so reordering that enum would put these
    // captions on the wrong sheets.
    return bench::Main(argc, argv,
                       {{"map sheet and key as PDF", "BM_SheetPdf/0", "BM_SheetPdfFloor/0", 0},
                        {"capitals sheet and key as PDF", "BM_SheetPdf/1", "BM_SheetPdfFloor/1", 0},
                        {"reversed capitals and key as PDF", "BM_SheetPdf/2", "BM_SheetPdfFloor/2", 0},
                        {"flags sheet and key as PDF", "BM_SheetPdf/3", "BM_SheetPdfFloor/3", 0}});
}
