#include "platform/velapplication.h"

#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <cstdlib>
#include <exception>

static void InitVeloraResources() { Q_INIT_RESOURCE(velora); }

namespace vel {

VelApplication::VelApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // The resources sit in a static library, so they must be registered by hand.
    InitVeloraResources();
    // The program icon MAINICON in the sizes the window system is handed, rendered from
    // resources/velora.svg at build time: nothing to render at start, no SVG engine to load.
    QIcon icon;
    for (int size : {16, 32, 64, 128})
        icon.addFile(QStringLiteral(":/MAINICON/velora-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
}

bool VelApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ShowErrorBox(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowErrorBox(QStringLiteral("Unbekannter Fehler."));
    }
    return false;
}

QString VelApplication::ErrorBoxTitle()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void VelApplication::ShowErrorBox(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, ErrorBoxTitle(), message, QMessageBox::Ok | QMessageBox::Abort,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("errorBox"));
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    // Says what it does: "Abbrechen" would read as "close this box".
    box.button(QMessageBox::Abort)->setText(QStringLiteral("Programm beenden"));
    box.setDefaultButton(QMessageBox::Ok);
    if (box.exec() == QMessageBox::Abort)
        std::_Exit(EXIT_FAILURE); // ends the process at once, as the box promises
}

} // namespace vel
