#pragma once
// The "Anleitung" window (Hilfe > Anleitung, F1): the manual, compiled in from
// resources/anleitung.html, in a read-only text a screen reader walks line by line with the
// caret. Not modal, so that it can stay open beside the quiz; made by the main window at first
// use, as its child.
#include <QDialog>

#include "ui_velhelp.h"

class TfVelHelp : public QDialog, public Ui::TfVelHelp {
    Q_OBJECT
public:
    explicit TfVelHelp(QWidget *parent = nullptr);

    // Shows the window, or brings it to the front where it is open, with the focus in the text.
    void ShowManual();
};
