#pragma once
// Giving a widget class an accessible interface of its own: Qt asks its factories by class name
// for every object a screen reader reaches, so each class installs one factory, once, before its
// first object can be asked for.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace vel {

template <typename Interface, typename Widget>
QAccessibleInterface *AccessibleFactory(const QString &className, QObject *object)
{
    if (object && object->isWidgetType() && className == QLatin1String(Widget::staticMetaObject.className()))
        return new Interface(static_cast<Widget *>(object));
    return nullptr;
}

// Call at the start of Widget's constructor: later, setting its properties may already make Qt
// build the plain interface and keep it.
template <typename Interface, typename Widget>
void InstallAccessibleOnce()
{
    static const bool installed = (QAccessible::installFactory(&AccessibleFactory<Interface, Widget>), true);
    Q_UNUSED(installed);
}

// Qt reports a dialog shown modally without the modal state; screen readers need it to know that
// the rest of the program is out of reach.
class ModalDialogAccessible : public QAccessibleWidget {
public:
    explicit ModalDialogAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Dialog) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.modal = widget()->isModal() && widget()->isVisible();
        return s;
    }
};

} // namespace vel
