#pragma once
// A drop-down list whose screen-reader interface carries its value as text: Qt before 6.5 gives
// a non-editable combo box neither text nor a selection to read, and a screen reader (Orca 43)
// that takes its label from the box's buddy then hears "Quizart: combo box" without the choice.
#include <QComboBox>

namespace vel {

class ValueBox : public QComboBox {
    Q_OBJECT
public:
    explicit ValueBox(QWidget *parent = nullptr);
};

} // namespace vel
