#include "platform/pdfout.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace vel {

namespace {

// The cause in German: the system's own text comes in English under the C locale.
QString WhyNotWritten(const QString &path, const QSaveFile &file)
{
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (!folder.exists())
        return QStringLiteral("Den Ordner „%1“ gibt es nicht.").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isWritable() || (target.exists() && !target.isWritable()))
        return QStringLiteral("Dort darf nicht geschrieben werden.");
    return QStringLiteral("Schreibfehler (%1).").arg(file.errorString());
}

} // namespace

void SetPrintedPage(QPagedPaintDevice &device, const QPageSize &size)
{
    device.setPageLayout(QPageLayout(size, QPageLayout::Portrait,
                                     QMarginsF(cPageMarginMm, cPageMarginMm, cPageMarginMm, cPageMarginMm),
                                     QPageLayout::Millimeter));
}

bool WritePdf(const QString &path, const QPageSize &size, const QString &title, const TPaintPages &paint,
              QString *error)
{
    const QString shown = QDir::toNativeSeparators(path);
    auto fail = [&](const QString &cause) {
        if (error)
            *error = QStringLiteral("Die Datei „%1“ konnte nicht geschrieben werden: %2").arg(shown, cause);
        return false;
    };
    if (QFileInfo(path).isDir())
        return fail(QStringLiteral("Das ist ein Ordner."));
    // Unbuffered, so that a write cut short (a full disk) comes back short at once.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(WhyNotWritten(path, file));
    // The pages are made in memory and written in one go: QFile reports a write that stops part
    // of the way without an error, which would commit a cut-off file in place of the old one.
    QBuffer pages;
    if (!pages.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Für die Seiten ist kein Speicher frei."));
    {
        QPdfWriter writer(&pages);
        writer.setResolution(cPdfResolution);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Velora"));
        SetPrintedPage(writer, size);
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            return fail(QStringLiteral("Die Seiten ließen sich nicht anlegen."));
        }
        const bool painted = paint(painter, writer);
        painter.end();
        if (!painted) {
            file.cancelWriting();
            return fail(QStringLiteral("Die Seiten ließen sich nicht zeichnen."));
        }
    }
    if (file.write(pages.data()) != pages.size()) {
        file.cancelWriting();
        return fail(QStringLiteral("Sie ließ sich nur zum Teil schreiben. Ist der Datenträger voll?"));
    }
    if (!file.commit())
        return fail(WhyNotWritten(path, file));
    return true;
}

} // namespace vel
