#pragma once
// The application object: catches errors that escape an event handler and shows them in the
// error box, from which the user carries on or ends the program.
#include <QApplication>
#include <QString>

namespace vel {

class VelApplication : public QApplication {
    Q_OBJECT
public:
    VelApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The error box's title: the program file's name without extension.
    static QString ErrorBoxTitle();

    // Shows the error box; returns only when the user chose to carry on.
    static void ShowErrorBox(const QString &message);
};

} // namespace vel
