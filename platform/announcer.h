#pragma once
// A message for screen readers alone: an invisible notification that a window shows anew with
// each message. Screen readers speak a notification when it appears, wherever the keyboard focus
// is, so the user hears it without leaving the control they work in.
#include <QWidget>

namespace vel {

class Announcer : public QWidget {
    Q_OBJECT
public:
    Announcer(const QString &name, QWidget *parent);

    void say(const QString &message);
    const QString &message() const { return message_; }

private:
    QString message_;
};

} // namespace vel
