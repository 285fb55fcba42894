#include "platform/printdialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

#include "platform/pdfout.h"

namespace vel {

void PrintThroughDialog(QWidget *parent, const TPrintJob &job)
{
    QPrinter printer(QPrinter::HighResolution);
    // The window's paper or the printer's own, with the margins every printed page keeps.
    SetPrintedPage(printer, job.paper ? *job.paper : printer.pageLayout().pageSize());
    // The print dialog offers the document's name as the name of its PDF output.
    printer.setDocName(FileStem(job.name));
    printer.setCreator(QStringLiteral("Velora"));
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(job.title);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies);
    dialog.setMinMax(1, std::max(1, job.pages.count(printer)));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString failure = PrintPages(printer, job.pages, job.upright, job.failed);
    if (!failure.isEmpty())
        QMessageBox::warning(parent, job.title, failure, QMessageBox::Ok);
}

void SavePdfThroughDialog(QWidget *parent, const QString &offered, const TWriteFile &write)
{
    const QString title = QStringLiteral("Als PDF speichern");
    QFileDialog dialog(parent, title, SaveFolder(), QStringLiteral("PDF-Dateien (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(PdfFileName(offered));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    const bool existed = QFileInfo::exists(path);
    QString error;
    if (write(path, &error))
        return;
    // Written whole or not at all: a file of that name is still the old one.
    if (existed)
        error += QStringLiteral(" Eine schon vorhandene Datei bleibt, wie sie war.");
    QMessageBox::warning(parent, title, error, QMessageBox::Ok);
}

} // namespace vel
