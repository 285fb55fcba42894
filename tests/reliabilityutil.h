#pragma once
// Helpers shared by the reliability tests: driving the flag picker while it is shown modally,
// and counting the objects the windows own.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

#include "velflags/velflags.h"

namespace reliability {

// Runs `step` once the flag picker is shown and all sixteen flags are in their cells; the step
// ends the showing. Waiting ends with this object, so a showing that fails to load leaves no
// timer behind.
class PickerStep : public QObject {
public:
    explicit PickerStep(std::function<void(TfVelFlags *)> step) : step_(std::move(step))
    {
        timer_.setInterval(1);
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start();
    }
    bool ran() const { return ran_; }

private:
    void poll()
    {
        TfVelFlags *p = fVelFlags;
        if (ran_ || !p || !p->isVisible() || QApplication::activeModalWidget() != p)
            return;
        for (int k = 1; k <= 16; ++k)
            if (p->cellFlag(k) == 0)
                return; // still loading
        ran_ = true;
        timer_.stop();
        step_(p);
    }

    std::function<void(TfVelFlags *)> step_;
    QTimer timer_;
    bool ran_ = false;
};

// The sixteen cells hold each flag once.
inline bool EachFlagOnce(const TfVelFlags *p)
{
    bool seen[17] = {};
    for (int k = 1; k <= 16; ++k) {
        const int f = p->cellFlag(k);
        if (f < 1 || f > 16 || seen[f])
            return false;
        seen[f] = true;
    }
    return true;
}

inline int CellShowing(const TfVelFlags *p, int flag)
{
    for (int k = 1; k <= 16; ++k)
        if (p->cellFlag(k) == flag)
            return k;
    return 0;
}

// Objects that stay alive with the windows: what a repeated action leaves behind adds up here.
inline qsizetype LiveObjects(const QWidget *quiz, const QWidget *picker)
{
    return quiz->findChildren<QObject *>().size() + picker->findChildren<QObject *>().size()
         + QApplication::topLevelWidgets().size();
}

// The offscreen platform warns, for every popup and dialog shown, that it does not do what a
// window manager would (size hints, raise, keyboard grab). Thousands of those would pass QTest's
// limit on messages and hide the ones that matter, so just these are dropped.
inline QtMessageHandler &ForwardedHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}
inline void DropOffscreenWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support ")))
        return;
    if (ForwardedHandler())
        ForwardedHandler()(type, context, message);
}
// Call from initTestCase, once QTest has installed its own handler.
inline void QuietOffscreenPlatform() { ForwardedHandler() = qInstallMessageHandler(DropOffscreenWarnings); }

} // namespace reliability
