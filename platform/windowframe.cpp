#include "platform/windowframe.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QWidget>

namespace vel {
namespace {

class MaximizeRefuser : public QObject {
public:
    explicit MaximizeRefuser(QWidget *window) : QObject(window), window_(window) { window->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_ && event->type() == QEvent::WindowStateChange
            && (window_->windowState() & Qt::WindowMaximized)
            && !(window_->windowFlags() & Qt::WindowMaximizeButtonHint)) {
            // Not from inside the state change itself: the platform window is still applying it.
            QMetaObject::invokeMethod(
                this, [w = window_] { w->setWindowState(w->windowState() & ~Qt::WindowMaximized); },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *window_;
};

} // namespace

Qt::WindowFlags WithoutBorderButtons(Qt::WindowFlags flags)
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        flags |= Qt::FramelessWindowHint;
    return flags;
}

void RefuseMaximize(QWidget *window) { new MaximizeRefuser(window); }

} // namespace vel
