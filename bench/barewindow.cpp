// barewindow: the floor for the start-up check. A plain Qt application showing a main window with
// the same widgets as Velora's, built in code, and nothing else.
#include <QApplication>

#include "bench/barewidgets.h"

int main(int argc, char *argv[])
{
    // As the program does: the window is laid out in device pixels.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    const auto window = bare::BuildQuizWindow();
    window->show();
    return app.exec();
}
