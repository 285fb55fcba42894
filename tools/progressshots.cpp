// Pictures of the Lernstand window to look at: a record of six weeks of play written to a
// temporary file, the window opened on it in a light and a dark scheme, with the keys on the map
// and on the chart, and grabbed. Usage: progressshots OUTDIR [SUFFIX] (on a real X server; Qt's
// scale factor as the environment sets it).
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include "platform/clock.h"
#include "platform/velapplication.h"
#include "velprogress/daychart.h"
#include "velprogress/velprogress.h"

namespace {

QDateTime clockNow;
QDateTime Now() { return clockNow; }

void Save(QWidget *w, const QString &dir, const QString &name)
{
    QTest::qWait(200); // let the window system deliver the last paint
    const QString path = QDir(dir).filePath(name);
    if (!w->window()->grab().save(path))
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

int main(int argc, char **argv)
{
    vel::VelApplication app(argc, argv);
    if (argc < 2)
        qFatal("usage: progressshots OUTDIR [SUFFIX]");
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString suffix = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lernstand.sqlite"));
    vel::SetNowSource(&Now);
    const QDate today(2026, 12, 21);
    {
        // Six weeks, a round a day on most days; each state known better the lower its number's
        // remainder, so that every level shows.
        TLearnLog log(file);
        for (int d = 42; d >= 0; --d) {
            if (d % 5 == 3)
                continue;
            for (int s = 1; s <= cNumStates; ++s) {
                if ((s + d) % 4 == 0 && s > 6)
                    continue;
                clockNow = QDateTime(today.addDays(-d), QTime(18, s)).toUTC();
                const bool right = (s * 7 + d * 3) % (s % 4 + 2) != 0 || s <= 2;
                log.record(1, s, right ? QStringLiteral("richtig") : QStringLiteral("falsch"), right);
            }
        }
    }
    clockNow = QDateTime(today, QTime(20, 0)).toUTC();
    TLearnCaptions captions;
    const char *const texts[] = {"Hauptstädte (Liste)", "Hauptstädte (manuell)", "Landesflächen", "Einwohner",
                                 "Flaggen", "Lage (Karte)", "Bundesland zur Hauptstadt"};
    static_assert(std::size(texts) == cLearnKinds);
    for (int k = 1; k <= cLearnKinds; ++k)
        captions[k] = QString::fromUtf8(texts[k - 1]);

    const QPalette light = QApplication::palette();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x23, 0x26));
    dark.setColor(QPalette::WindowText, QColor(0xFC, 0xFC, 0xFC));
    dark.setColor(QPalette::Base, QColor(0x14, 0x16, 0x18));
    dark.setColor(QPalette::AlternateBase, QColor(0x1D, 0x1F, 0x22));
    dark.setColor(QPalette::Text, QColor(0xFC, 0xFC, 0xFC));
    dark.setColor(QPalette::Button, QColor(0x29, 0x2C, 0x30));
    dark.setColor(QPalette::ButtonText, QColor(0xFC, 0xFC, 0xFC));
    dark.setColor(QPalette::Highlight, QColor(0x3D, 0xAE, 0xE9));
    dark.setColor(QPalette::HighlightedText, QColor(0xFC, 0xFC, 0xFC));
    dark.setColor(QPalette::ToolTipBase, QColor(0x29, 0x2C, 0x30));
    dark.setColor(QPalette::ToolTipText, QColor(0xFC, 0xFC, 0xFC));

    TLearnLog log(file);
    for (const auto &[name, palette] : {std::pair{QStringLiteral("light"), light}, std::pair{QStringLiteral("dark"), dark}}) {
        QApplication::setPalette(palette);
        TfVelProgress window(log, captions);
        QTimer::singleShot(0, &window, [&] {
            if (!QTest::qWaitForWindowExposed(&window))
                qFatal("the window did not show");
            Save(&window, out, QStringLiteral("lernstand-%1%2.png").arg(name, suffix));
            // The keys on the map, then on the chart.
            window.mvProgress->setFocus(Qt::TabFocusReason);
            QTest::keyClick(window.mvProgress, Qt::Key_Down);
            QTest::keyClick(window.mvProgress, Qt::Key_Down);
            Save(&window, out, QStringLiteral("lernstand-%1-mapkeys%2.png").arg(name, suffix));
            window.chDays->setFocus(Qt::TabFocusReason);
            QTest::keyClick(window.chDays, Qt::Key_Left);
            QTest::keyClick(window.chDays, Qt::Key_Left);
            Save(&window, out, QStringLiteral("lernstand-%1-chartkeys%2.png").arg(name, suffix));
            window.reject();
        });
        window.ShowModal(1);
    }
    return 0;
}
