#pragma once
// Writing pages as a PDF file, whole or not at all: the pages go to a temporary file beside the
// target, which takes the target's name only once every page is written and on disk, so that a
// failure leaves neither a half-written file nor a damaged old one. What is not a regular file (a
// pipe, a device, standard output) cannot be replaced: the pages are written straight into it.
// The painting is the caller's: the same code paints onto a printer.
#include <QPageSize>
#include <QString>
#include <functional>

#include "platform/wholefile.h"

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

// Writes the pages to `path` as a PDF titled `title`: "-" is standard output, and a name for one
// of the program's own descriptors (/dev/stdout, /dev/fd/N) is that descriptor. On failure returns
// false and sets `error` to a German sentence that names the file and the cause (SystemReason).
// A closed pipe is EPIPE only where SIGPIPE is ignored; else the signal ends the program.

// The sentence WritePdf fails with: `path` named ("-" as standard output), and `cause`, a reason
// that ends it (SystemReason).
QString WriteFailure(const QString &path, const QString &cause);

bool WritePdf(const QString &path, const QPageSize &size, const QString &title, const TPaintPages &paint,
              QString *error);

} // namespace vel
