#include "platform/windowframe.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPainter>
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

// A one-pixel edge around a window without a frame, so that it stands apart from the one below.
// Drawn before the window's own painting, which leaves its border free.
class EdgePainter : public QObject {
public:
    explicit EdgePainter(QWidget *window) : QObject(window), window_(window) { window->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_ && event->type() == QEvent::Paint) {
            QPainter p(window_);
            p.setPen(window_->palette().color(QPalette::Dark));
            p.drawRect(window_->rect().adjusted(0, 0, -1, -1));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *window_;
};

} // namespace

void SetFlagsWithoutBorderButtons(QWidget *window, Qt::WindowFlags flags)
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // Qt keeps a frame for any border button asked for, and its frame there has them all.
        flags &= ~(Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint);
        flags |= Qt::FramelessWindowHint;
        new EdgePainter(window);
    }
    window->setWindowFlags(flags);
}

void RefuseMaximize(QWidget *window) { new MaximizeRefuser(window); }

} // namespace vel
