// barewindow: the floor for the start-up check. A plain Qt application showing a main window with
// the same widgets as Velora's, built in code, and nothing else.
#include <QApplication>

#include "bench/barewidgets.h"

#ifdef VEL_BARE_MODULES
#include <QPrinterInfo>
#include <QSqlDatabase>
#include <QSvgRenderer>
#endif

int main(int argc, char *argv[])
{
    // As the program does: Qt scales by the screen's factor as it is.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
#ifdef VEL_BARE_MODULES
    // Never true: a call into Qt SQL, SVG and Print Support, so that the linker keeps them all,
    // loaded at start.
    if (argc < 0)
        return QSqlDatabase::isDriverAvailable(QString()) + QSvgRenderer().isValid()
               + int(QPrinterInfo::availablePrinterNames().size());
#endif
    const auto window = bare::BuildQuizWindow();
    window->show();
    return app.exec();
}
