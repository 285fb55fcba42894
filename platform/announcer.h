#pragma once
// A message for screen readers alone: an invisible notification that a window shows anew with
// each message. Screen readers speak a notification when it appears, wherever the keyboard focus
// is, so the user hears it without leaving the control they work in.
#include <QWidget>
#include <functional>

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

// Tells a window's message through its announcer once the window is active, after each showing
// from the program: a screen reader does not always read a dialog's description when the focus
// lands in it the moment it opens. As the window is shown the announcer is silenced; the message
// is asked for on activation, and an empty one waits for the next.
class SayWhenActive : public QObject {
public:
    SayWhenActive(QWidget *window, Announcer *announcer, std::function<QString()> message);

    // Shown, not yet told.
    bool pending() const { return pending_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Announcer *announcer_;
    std::function<QString()> message_;
    bool pending_ = false;
};

} // namespace vel
