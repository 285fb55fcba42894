#pragma once
// Writing pages as a PDF file, whole or not at all: the pages go to a temporary file beside the
// target, which takes the target's name only once every page is written (QSaveFile), so that a
// failure leaves neither a half-written file nor a damaged old one. The painting is the caller's:
// the same code paints onto a printer.
#include <QPageSize>
#include <QString>
#include <functional>

class QPainter;
class QPagedPaintDevice;

namespace vel {

// The margins every printed page keeps, in millimetres: inside what printers can reach.
constexpr double cPageMarginMm = 12.0;
// The PDF's resolution: its coordinates are this fine, whatever it is printed at.
constexpr int cPdfResolution = 1200;

// Paints the pages onto `device` (painter begun on it, margins set); calls device.newPage()
// between pages. Returns false to give up, with nothing written.
using TPaintPages = std::function<bool(QPainter &painter, QPagedPaintDevice &device)>;

// Sets `device`'s page to `size`, portrait, with cPageMarginMm all round.
void SetPrintedPage(QPagedPaintDevice &device, const QPageSize &size);

// Writes the pages to `path` as a PDF titled `title`. On failure returns false and sets `error`
// to a German sentence that names the file and the cause.
bool WritePdf(const QString &path, const QPageSize &size, const QString &title, const TPaintPages &paint,
              QString *error);

} // namespace vel
