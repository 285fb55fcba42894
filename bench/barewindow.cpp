// barewindow: the floor for the start-up check. A plain Qt application showing a main window with
// the same widgets as Velora's, built in code, and nothing else.
#include <QApplication>

#include "bench/barewidgets.h"

int main(int argc, char *argv[])
{
    // As the program does: Qt scales by the screen's factor as it is.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    const auto window = bare::BuildQuizWindow();
    window->show();
    return app.exec();
}
