#pragma once
// Pages on paper, free of any widget: millimetres in a device's units, the pages a print job
// paints (its range, copies and their order), the printing itself with its failure in German, and
// the names and folder a window offers for a saved file. The print and file dialogs around them
// are in printdialogs.h; writing a PDF file whole is pdfout.h.
#include <QList>
#include <QPageRanges>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

class QPaintDevice;
class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace vel {

// Millimetres in a device's units, across and down apart: a printer may resolve more dots to the
// inch one way than the other, and a page laid out by one of them would come out stretched.
struct TPageUnits {
    double dpiX = 25.4, dpiY = 25.4;

    // The device's logical resolution, which is what a painter on it draws in.
    static TPageUnits Of(const QPaintDevice &device);

    double x(double mm) const { return mm * dpiX / 25.4; }
    double y(double mm) const { return mm * dpiY / 25.4; }
    QPointF point(double xMm, double yMm) const { return {x(xMm), y(yMm)}; }
    QSizeF size(double widthMm, double heightMm) const { return {x(widthMm), y(heightMm)}; }
    QRectF rect(double xMm, double yMm, double widthMm, double heightMm) const
    {
        return {point(xMm, yMm), size(widthMm, heightMm)};
    }
    // Device units back in millimetres.
    double mmX(double units) const { return units * 25.4 / dpiX; }
    double mmY(double units) const { return units * 25.4 / dpiY; }
};

// A document to print: its pages counted and painted on the device as its layout says then (the
// paper may change in the print dialog). `paint` paints page `page` (from 0) with the painter
// begun on the device; it returns false to give up.
struct TPrintedPages {
    std::function<int(QPagedPaintDevice &device)> count;
    std::function<bool(QPainter &painter, QPagedPaintDevice &device, int page)> paint;
};

// The pages to paint, from 0, in the order they go onto the paper: those of `count` within
// `range` (numbered from 1; empty for all), `copies` times over, collated (1 2 3 1 2 3) or not
// (1 1 2 2 3 3).
QList<int> PrintOrder(int count, const QPageRanges &range, int copies, bool collate);

// Prints `pages` onto `printer` as the print dialog left it: its paper within the margins every
// printed page keeps (upright if `upright`), its page range, and its copies, which are painted
// here where the printer cannot make them itself (a PDF file). Returns an empty string, or why
// nothing was printed in German: "<failed>: der Drucker „…“ hat die Seiten nicht angenommen."
QString PrintPages(QPrinter &printer, const TPrintedPages &pages, bool upright, const QString &failed);

// A title as the name of a file that any USB stick takes (FAT refuses : and others): letters
// (umlauts and ß too), digits, blanks, hyphens and dots only, a dash made a hyphen, anything else
// dropped, doubled blanks made one, no dot or blank at either end; "Velora" where nothing is left.
// "Lösung: Die Flaggen – Variante 3" gives "Lösung Die Flaggen - Variante 3".
QString FileStem(const QString &title);
// The same with ".pdf".
QString PdfFileName(const QString &title);

// Where a file dialog for saving starts: the user's documents folder, or the home folder where
// there is none (as xdg-user-dirs does), never the working folder, which may be a build folder.
QString SaveFolder();

} // namespace vel
