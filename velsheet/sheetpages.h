#pragma once
// The worksheets and their answer keys, free of any widget: each page laid out in millimetres and
// painted onto any paint device (a printer, a PDF, a preview picture). Everything is drawn as
// vector paths and real text, black on white or light grey, so that it prints sharp and reads
// on a black-and-white laser printer; only the flags need colour.
#include <QImage>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include "platform/printout.h"
#include "velsheet/sheetvariant.h"

class QPainter;
class QPagedPaintDevice;

namespace vel::sheet {

enum class TSheet { Map, Capitals, Flags };

struct TSheetSpec {
    TSheet sheet = TSheet::Map;
    bool reversed = false; // the capitals sheet the other way round: capitals given, states asked
    int variant = cFirstVariant;
    QPageSize::PageSizeId paper = QPageSize::A4;
    bool operator==(const TSheetSpec &) const = default;
};

// Which pages: the sheet, its key ("Lösung"), or the sheet followed by its key.
enum class TPages { Sheet, Key, Both };

// The sheet's title as printed on it; the key's is "Lösung: " and this.
QString SheetTitle(const TSheetSpec &spec);

// Paints the sheet (or its key) into `area`, the page inside its margins, in the painter's
// device units, `units` telling millimetres in them.
void PaintPage(QPainter &painter, const TSheetSpec &spec, bool key, const QRectF &area, const TPageUnits &units);

// Paints the pages onto the device the painter is begun on, as its page layout says.
bool PaintPages(QPainter &painter, QPagedPaintDevice &device, const TSheetSpec &spec, TPages pages);
// The same page by page: how many `pages` are, and page `page` of them (from 0) alone; false for
// one that is not there. Both for printing (platform/printout.h).
int PageCount(TPages pages);
bool PaintPageOf(QPainter &painter, QPagedPaintDevice &device, const TSheetSpec &spec, TPages pages, int page);
TPrintedPages PrintedPages(const TSheetSpec &spec, TPages pages);

// Writes the pages as a PDF file, whole or not at all (platform/pdfout.h).
bool WriteSheetPdf(const QString &path, const TSheetSpec &spec, TPages pages, QString *error);

// A page as a picture `dpi` dots to the inch, margins and all, on white: the window's preview.
QImage PagePicture(const TSheetSpec &spec, bool key, double dpi);

// Where the map sheet's map is laid out (map::LayoutMap of its size), in millimetres from the
// page's top left corner.
QRectF MapViewOnPage(const TSheetSpec &spec);

} // namespace vel::sheet
