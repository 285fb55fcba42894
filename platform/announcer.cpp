#include "platform/announcer.h"

#include <QAccessibleWidget>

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

} // namespace vel
