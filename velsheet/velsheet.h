#pragma once
// The worksheet window ("Arbeitsblatt…"): the sheet, its variant and paper chosen, the sheet and
// its key shown as they will be printed, and printed through the system's print dialog (the key
// by a button of its own, so that a class set of sheets carries no keys) or saved as one PDF.
// The pages come from sheetpages.h. Made at first use, as the main window's child.
#include <QDialog>

#include "ui_velsheet.h"
#include "velsheet/sheetpages.h"

class TfVelSheet : public QDialog, public Ui::TfVelSheet {
    Q_OBJECT
public:
    explicit TfVelSheet(QWidget *parent = nullptr);

    // Shows the window modally, with the choices of its last showing. While a quiz runs
    // (`keyWithheld`) the sheets can be printed and saved, their key neither shown nor given out.
    int ShowModal(bool keyWithheld = false);
    bool keyWithheld() const { return withheld; }
    // The sheet as chosen.
    vel::sheet::TSheetSpec spec() const;

public slots:
    void btRandomClick();
    void btPrintClick();
    void btPrintKeyClick();
    void btPdfClick();

private:
    // The preview and what depends on the choices, after each change.
    void UpdateChoices();
    // Prints `pages` through the print dialog.
    void Print(vel::sheet::TPages pages, const QString &title);

    bool withheld = false;
    bool keyInPdf = true; // the user's choice, kept while the key is withheld
};
