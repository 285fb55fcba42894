/*
 * Paints pages into a PDF in memory and passes the finished bytes to WriteWhole in a single call.
 * A failure at any step ends in one lambda, which words it through WriteFailure and returns false.
 * SetPrintedPage lays out the page before painting starts.
 */
#include "platform/pdfout.h"

#include <QBuffer>
#include <QDir>
#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <cerrno>

#include "platform/failreason.h"

namespace vel {

QString WriteFailure(const QString &path, const QString &cause)
{
    if (path == QLatin1String("-"))
        return QStringLiteral("In die Standardausgabe konnte nicht geschrieben werden: %1.").arg(cause);
    // Both values go in by one arg() call, so a path that itself holds "%2" stays as it is.
    return QStringLiteral("Die Datei „%1“ konnte nicht geschrieben werden: %2.").arg(QDir::toNativeSeparators(path), cause);
}

void SetPrintedPage(QPagedPaintDevice &device, const QPageSize &size)
{
    device.setPageLayout(QPageLayout(size, QPageLayout::Portrait,
                                     QMarginsF(cPageMarginMm, cPageMarginMm, cPageMarginMm, cPageMarginMm),
                                     QPageLayout::Millimeter));
}

bool WritePdf(const QString &path, const QPageSize &size, const QString &title, const TPaintPages &paint,
              QString *error)
{
    auto fail = [&](const QString &cause) {
        if (error)
            *error = WriteFailure(path, cause);
        return false;
    };
    // The pages are made in memory and written in one go, so that a write stopping part of the way
    // (a full disk) is seen before the file takes its name.
    QBuffer pages;
    if (!pages.open(QIODevice::WriteOnly))
        return fail(SystemReason(ENOMEM, QString(), path));
    {
        QPdfWriter writer(&pages);
        writer.setResolution(cPdfResolution);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Velora"));
        // Set before begin(), so that the first page has this layout too.
        SetPrintedPage(writer, size);
        QPainter painter;
        if (!painter.begin(&writer))
            return fail(QStringLiteral("die Seiten ließen sich nicht anlegen"));
        const bool painted = paint(painter, writer);
        // Ending the painter completes the PDF in the buffer, so it comes before pages.data() is
        // read.
        painter.end();
        if (!painted)
            return fail(QStringLiteral("die Seiten ließen sich nicht zeichnen"));
    }
    QString folder;
    // 0 means written; otherwise it is the error number that SystemReason words.
    if (const int written = WriteWhole(path, pages.data(), &folder))
        return fail(SystemReason(written, folder, path));
    return true;
}

} // namespace vel
