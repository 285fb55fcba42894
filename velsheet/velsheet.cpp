/*
 * Runs the worksheet dialog: the widgets hold the choices, and spec() reads them afresh whenever a
 * preview, a print job or a PDF needs them. A changed choice leads through its signal to
 * UpdateChoices, which hands the new spec to the previews. Whether the key may be given out is
 * held in `withheld`, set by ShowModal before it refreshes the window and asked again wherever the
 * key would be drawn, printed or saved.
 */
#include "velsheet/velsheet.h"

#include <QRandomGenerator>

#include "platform/accessible.h"
#include "platform/design.h"
#include "platform/printdialogs.h"
#include "platform/screenfit.h"
#include "platform/windowframe.h"

using vel::sheet::TPages;
using vel::sheet::TSheet;
using vel::sheet::TSheetSpec;

namespace {

QString SheetFileStem(const TSheetSpec &spec)
{
    switch (spec.sheet) {
    case TSheet::Map: return QStringLiteral("karte");
    case TSheet::Capitals: return spec.reversed ? QStringLiteral("hauptstaedte-umgekehrt") : QStringLiteral("hauptstaedte");
    case TSheet::Flags: return QStringLiteral("flaggen");
    }
    return {};
}

} // namespace

TfVelSheet::TfVelSheet(QWidget *parent) : QDialog(parent)
{
    vel::InstallAccessibleOnce<vel::ModalDialogAccessible, TfVelSheet>();
    setupUi(this);
    vel::ApplyDesign(this);
    vel::SetFlagsWithoutBorderButtons(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                | Qt::WindowCloseButtonHint);
    // As designed where the screen has room, else as large as it allows: the previews give way.
    vel::KeepDesignOnScreen(this);

    // A new sheet for every class: a variant of its own each time the program starts.
    spVariant->setValue(int(QRandomGenerator::global()->bounded(vel::sheet::cFirstVariant, vel::sheet::cLastVariant + 1)));

    // Switching sheets toggles one button off and another on; acting on the latter alone refreshes
    // the previews once per switch.
    for (QRadioButton *b : {rbMap, rbCapitals, rbFlags})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                UpdateChoices();
        });
    connect(cbReversed, &QCheckBox::toggled, this, &TfVelSheet::UpdateChoices);
    connect(spVariant, &QSpinBox::valueChanged, this, &TfVelSheet::UpdateChoices);
    connect(cbPaper, &QComboBox::currentIndexChanged, this, &TfVelSheet::UpdateChoices);
    connect(btRandom, &QPushButton::clicked, this, &TfVelSheet::btRandomClick);
    connect(btPrint, &QPushButton::clicked, this, &TfVelSheet::btPrintClick);
    connect(btPrintKey, &QPushButton::clicked, this, &TfVelSheet::btPrintKeyClick);
    connect(btPdf, &QPushButton::clicked, this, &TfVelSheet::btPdfClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    laKeyWithheld->setVisible(false);
    // The variant was set before its signal was connected, so this call is what first fills the
    // previews.
    UpdateChoices();
}

TSheetSpec TfVelSheet::spec() const
{
    TSheetSpec s;
    s.sheet = rbFlags->isChecked() ? TSheet::Flags : rbCapitals->isChecked() ? TSheet::Capitals : TSheet::Map;
    // The box keeps its tick while disabled, so it counts for the capitals alone; otherwise two
    // equal map sheets could compare as different.
    s.reversed = s.sheet == TSheet::Capitals && cbReversed->isChecked();
    s.variant = spVariant->value();
    s.paper = cbPaper->currentIndex() == 1 ? QPageSize::Letter : QPageSize::A4;
    return s;
}

int TfVelSheet::ShowModal(bool keyWithheld)
{
    // The tick is stored and cleared only when the state changes. With the box ticked, a first
    // withheld showing stores true and clears it; a second must not store the cleared box over
    // that, so that the next free showing ticks it again.
    if (keyWithheld != withheld) {
        if (keyWithheld)
            keyInPdf = cbKey->isChecked();
        cbKey->setChecked(!keyWithheld && keyInPdf);
        withheld = keyWithheld;
    }
    pvKey->setVisible(!withheld);
    laKeyWithheld->setVisible(withheld);
    btPrintKey->setEnabled(!withheld);
    cbKey->setEnabled(!withheld);
    // Needs `withheld` already set: after a withheld showing this brings the key's preview up to
    // the choices made meanwhile, which UpdateChoices had skipped.
    UpdateChoices();
    return exec();
}

void TfVelSheet::UpdateChoices()
{
    const TSheetSpec s = spec();
    cbReversed->setEnabled(s.sheet == TSheet::Capitals);
    pvSheet->setPage(s, false);
    if (!withheld)
        pvKey->setPage(s, true);
    const QString about = QStringLiteral("%1, Variante %2, %3")
                              .arg(vel::sheet::SheetTitle(s))
                              .arg(s.variant)
                              .arg(s.paper == QPageSize::Letter ? QStringLiteral("Letter") : QStringLiteral("A4"));
    pvSheet->setAccessibleDescription(about);
    pvKey->setAccessibleDescription(about);
}

void TfVelSheet::btRandomClick()
{
    // Another one than shown, so that the button always changes the sheet.
    const int now = spVariant->value();
    int next = now;
    // The range holds more than one number, so the loop ends; the differing value then makes
    // setValue emit valueChanged, which refreshes the previews.
    while (next == now)
        next = int(QRandomGenerator::global()->bounded(vel::sheet::cFirstVariant, vel::sheet::cLastVariant + 1));
    spVariant->setValue(next);
}

void TfVelSheet::btPrintClick() { Print(TPages::Sheet, QStringLiteral("Arbeitsblatt drucken")); }

void TfVelSheet::btPrintKeyClick()
{
    // The slot is public and can be called without the button, so disabling that is not enough.
    if (!withheld)
        Print(TPages::Key, QStringLiteral("Lösung drucken"));
}

void TfVelSheet::Print(TPages pages, const QString &title)
{
    const TSheetSpec s = spec();
    vel::TPrintJob job;
    job.title = title;
    // For variant 7 the key's job is named "Lösung: ", the sheet's title, then " – Variante 7";
    // the sheet's own has an empty first part.
    job.name = QStringLiteral("%1%2 – Variante %3")
                   .arg(pages == TPages::Key ? QStringLiteral("Lösung: ") : QString(), vel::sheet::SheetTitle(s))
                   .arg(s.variant);
    // The pages are laid out upright; a paper size chosen in the dialog is kept.
    job.paper = QPageSize(s.paper);
    job.upright = true;
    job.failed = pages == TPages::Key ? QStringLiteral("Die Lösung konnte nicht gedruckt werden")
                                      : QStringLiteral("Das Arbeitsblatt konnte nicht gedruckt werden");
    job.pages = vel::sheet::PrintedPages(s, pages);
    vel::PrintThroughDialog(this, job);
}

void TfVelSheet::btPdfClick()
{
    const TSheetSpec s = spec();
    const TPages pages = cbKey->isChecked() && !withheld ? TPages::Both : TPages::Sheet;
    // Suggests a name such as "arbeitsblatt-flaggen-variante-12". The lambda holds `s` and `pages`
    // by reference, so it must not be kept beyond this call.
    vel::SavePdfThroughDialog(this, QStringLiteral("arbeitsblatt-%1-variante-%2").arg(SheetFileStem(s)).arg(s.variant),
                              [&](const QString &path, QString *error) {
                                  return vel::sheet::WriteSheetPdf(path, s, pages, error);
                              });
}
