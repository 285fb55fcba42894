#pragma once
// Giving a widget class an accessible interface of its own: Qt asks its factories by class name
// for every object a screen reader reaches, so each class installs one factory, once, before its
// first object can be asked for.
#include <QAccessible>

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

} // namespace vel
