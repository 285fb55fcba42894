#include "platform/picklist.h"

#include <QCompleter>
#include <QLineEdit>

namespace vel {

PickList::PickList(QWidget *parent) : QComboBox(parent)
{
    // A combo box gives a new field a completer over its whole list, unless the field has one:
    // a bare one, dropped at once (the combo box deletes it), spares making that larger one.
    auto *field = new QLineEdit(this);
    field->setCompleter(new QCompleter(field));
    setLineEdit(field);
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
}

} // namespace vel
