#include "platform/printout.h"

#include <QDir>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>

#include <cerrno>

#include "platform/failreason.h"
#include "platform/pdfout.h"

namespace vel {

namespace {

// Why the print dialog's file output could not be written, from what the file system shows: the
// PDF engine keeps no error of its own.
QString FileReason(const QString &path, int error)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    if (target.isDir())
        error = EISDIR;
    else if (!QFileInfo(folder).isDir())
        error = ENOENT;
    else if (!QFileInfo(folder).isWritable() || (target.exists() && !target.isWritable()))
        error = EACCES;
    return SystemReason(error, folder, path);
}

} // namespace

TPageUnits TPageUnits::Of(const QPaintDevice &device)
{
    return {double(device.logicalDpiX()), double(device.logicalDpiY())};
}

QList<int> PrintOrder(int count, const QPageRanges &range, int copies, bool collate)
{
    QList<int> chosen;
    for (int page = 0; page < count; ++page)
        if (range.isEmpty() || range.contains(page + 1))
            chosen << page;
    copies = std::max(1, copies);
    QList<int> order;
    if (collate) {
        for (int c = 0; c < copies; ++c)
            order << chosen;
    } else {
        for (int page : chosen)
            for (int c = 0; c < copies; ++c)
                order << page;
    }
    return order;
}

QString PrintPages(QPrinter &printer, const TPrintedPages &pages, bool upright, const QString &failed)
{
    // The paper chosen in the dialog, within the margins every printed page keeps.
    if (upright)
        printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(cPageMarginMm, cPageMarginMm, cPageMarginMm, cPageMarginMm), QPageLayout::Millimeter);
    const int count = pages.count(printer);
    const QPageRanges range = printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
    // A printer that makes the copies itself (a print queue) is sent one and told how many.
    const int copies = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
    const QList<int> order = PrintOrder(count, range, copies, printer.collateCopies());
    if (order.isEmpty())
        return failed
             + (count == 1 ? QStringLiteral(": im gewählten Seitenbereich liegt keine Seite; es gibt nur Seite 1.")
                           : QStringLiteral(": im gewählten Seitenbereich liegt keine Seite; es gibt die Seiten 1 bis %1.")
                                 .arg(count));

    QPainter painter;
    errno = 0;
    bool printed = painter.begin(&printer);
    const int beginError = errno;
    for (qsizetype i = 0; printed && i < order.size(); ++i)
        printed = (i == 0 || printer.newPage()) && pages.paint(painter, printer, order[i]);
    if (painter.isActive()) {
        if (!printed)
            printer.abort();
        printed = painter.end() && printed;
    }
    if (printed && printer.printerState() != QPrinter::Error)
        return {};
    const QString file = printer.outputFileName();
    if (file.isEmpty())
        return failed + QStringLiteral(": der Drucker „%1“ hat die Seiten nicht angenommen.").arg(printer.printerName());
    return failed + QStringLiteral(": die Datei „%1“ lässt sich nicht schreiben: %2.")
                        .arg(QDir::toNativeSeparators(file), FileReason(file, beginError));
}

QString FileStem(const QString &title)
{
    QString stem;
    for (const QChar c : title) {
        QChar kept;
        if (c.isLetter() || c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-'))
            kept = c;
        else if (c.category() == QChar::Punctuation_Dash)
            kept = QLatin1Char('-');
        else if (c.isSpace())
            kept = QLatin1Char(' ');
        else
            continue;
        // One blank where a dropped sign stood between two: "Lösung: Die" gives "Lösung Die".
        if (kept == QLatin1Char(' ') && stem.endsWith(QLatin1Char(' ')))
            continue;
        stem += kept;
    }
    // A leading dot would hide the file; a trailing dot or blank is taken off by some systems.
    while (!stem.isEmpty() && (stem.front() == QLatin1Char('.') || stem.front() == QLatin1Char(' ')))
        stem.remove(0, 1);
    while (!stem.isEmpty() && (stem.back() == QLatin1Char('.') || stem.back() == QLatin1Char(' ')))
        stem.chop(1);
    return stem.isEmpty() ? QStringLiteral("Velora") : stem;
}

QString PdfFileName(const QString &title) { return FileStem(title) + QStringLiteral(".pdf"); }

QString SaveFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

} // namespace vel
