#include "platform/announcer.h"

#include <QAccessibleWidget>
#include <QEvent>

#include "platform/accessible.h"

namespace vel {
namespace {

class AnnouncerAccessible : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(Announcer *a) : QAccessibleWidget(a, QAccessible::Notification) {}
};

} // namespace

Announcer::Announcer(const QString &name, QWidget *parent) : QWidget(parent)
{
    InstallAccessibleOnce<AnnouncerAccessible, Announcer>();
    setAccessibleName(name); // after the factory: the name makes the accessible interface
    // Nothing to see or to reach: no size, no focus, no mouse.
    setFixedSize(0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void Announcer::say(const QString &message)
{
    message_ = message;
    // The message is the description: screen readers speak a notification's name and description
    // as it appears, and read the description afresh, where they keep the name they saw first.
    setAccessibleDescription(message);
    hide();
    if (!message.isEmpty())
        show();
}

SayWhenActive::SayWhenActive(QWidget *window, Announcer *announcer, std::function<QString()> message)
    : QObject(window), announcer_(announcer), message_(std::move(message))
{
    window->installEventFilter(this);
}

bool SayWhenActive::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            announcer_->say(QString());
            pending_ = true;
        } else if (event->type() == QEvent::WindowActivate && pending_) {
            if (const QString message = message_(); !message.isEmpty()) {
                pending_ = false;
                announcer_->say(message);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vel
