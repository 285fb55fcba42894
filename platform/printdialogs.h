#pragma once
// The print and save dialogs as every window that prints uses them: "Drucken…" through the
// system's print dialog onto the printer's paper or the window's, "Als PDF speichern…" through
// the file dialog from the documents folder with a name any USB stick takes; a failure said in a
// box in German, the window staying open. The pages and the file are printout.h's and pdfout.h's.
#include <QPageSize>
#include <QString>
#include <functional>
#include <optional>

#include "platform/printout.h"

class QWidget;

namespace vel {

struct TPrintJob {
    QString title;       // the dialog's and the failure box's title: "Auswertung drucken"
    QString name;        // what is printed; a print queue shows it and a PDF output is named after it
    std::optional<QPageSize> paper; // the window's paper; none for the printer's own
    bool upright = false;           // upright whatever the dialog says
    QString failed;      // the start of the failure's sentence: "Die Auswertung konnte nicht gedruckt werden"
    TPrintedPages pages;
};

// Prints `job` through the print dialog over `parent`; says in a box why, if it could not.
void PrintThroughDialog(QWidget *parent, const TPrintJob &job);

// Writes a file whole: true, or false with the German sentence in `error`.
using TWriteFile = std::function<bool(const QString &path, QString *error)>;

// "Als PDF speichern": the file dialog over `parent` from SaveFolder() with `offered` as the file
// name (made one by PdfFileName), then `write`; a failure said in a box.
void SavePdfThroughDialog(QWidget *parent, const QString &offered, const TWriteFile &write);

} // namespace vel
