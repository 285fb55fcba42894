#include "velhelp/velhelp.h"

#include <QFile>

#include "platform/design.h"
#include "platform/screenfit.h"
#include "platform/windowframe.h"

// The manual sits in the static library, so its resource is registered by hand.
static void InitManualResource() { Q_INIT_RESOURCE(anleitung); }

TfVelHelp::TfVelHelp(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    vel::ApplyDesign(this);
    // As the other windows: no minimise on Wayland's own frame, where it would hide the window
    // with no way back but the menu.
    vel::SetFlagsWithoutBorderButtons(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                | Qt::WindowCloseButtonHint);
    // As designed where the screen has room, else as large as it has: the text scrolls.
    vel::KeepDesignOnScreen(this);

    static const bool registered = (InitManualResource(), true);
    Q_UNUSED(registered);
    QFile manual(QStringLiteral(":/velora/anleitung.html"));
    if (manual.open(QIODevice::ReadOnly))
        tbManual->setHtml(QString::fromUtf8(manual.readAll()));
    else // only a build without its resource
        tbManual->setPlainText(QStringLiteral("Die Anleitung fehlt in diesem Programm."));
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfVelHelp::ShowManual()
{
    show();
    raise();
    activateWindow();
    tbManual->setFocus(Qt::OtherFocusReason);
}
