#pragma once
// An editable combo box to pick an answer from a fixed list or type it: nothing is added to the
// list and nothing is completed, since the text judged is exactly what was picked or typed.
#include <QComboBox>

namespace vel {

class PickList : public QComboBox {
    Q_OBJECT
public:
    explicit PickList(QWidget *parent = nullptr);
};

} // namespace vel
