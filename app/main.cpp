// Velora: a quiz on the sixteen German federal states.
#include <QLibraryInfo>
#include <QTranslator>

#include "app/windows.h"
#include "platform/velapplication.h"

int main(int argc, char *argv[])
{
    // The windows are laid out in device pixels; no scaling of the program's own.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");

    vel::VelApplication app(argc, argv);

    // Qt's own texts (context menus, standard buttons) in German, like the rest of the program.
    // Named directly: Qt ships the German texts as qtbase_de only, so a lookup by locale would
    // only try and miss the regional names first.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);

    VelWindows windows;
    windows.quiz.show();
    return app.exec();
}
