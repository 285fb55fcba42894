// What only a real X server shows: the window-manager hints of both windows, the picker's
// modality, and the painted flag cells. Runs under Xvfb on the xcb platform.
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <memory>

#include "platform/imagecell.h"
#include "testutil.h"
#include "velflags/velflags.h"
#include "velquiz/velquiz.h"

namespace {

QString Xprop(WId id, const char *property)
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), QString::fromLatin1(property)});
    if (!p.waitForFinished(5000))
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// The five numbers of _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
QList<qulonglong> MotifHints(WId id)
{
    const QString text = Xprop(id, "_MOTIF_WM_HINTS");
    QList<qulonglong> values;
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return values;
    for (const QString &part : text.mid(eq + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        values << part.trimmed().toULongLong(nullptr, 0);
    return values;
}

enum : qulonglong { FuncAll = 1, FuncResize = 2, FuncMinimize = 8, FuncMaximize = 16, FuncClose = 32 };
enum : qulonglong { DecorAll = 1, DecorTitle = 8, DecorMenu = 16, DecorMinimize = 32, DecorMaximize = 64 };

} // namespace

class TestXWindow : public QObject, protected testutil::WindowsFixture {
    Q_OBJECT


private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "needs an X server (xvfb-run)");
        openWindows();
    }
    void cleanupTestCase()
    {
        closeWindows();
    }

    void mainWindowHasNoMaximizeButton()
    {
        const auto hints = MotifHints(w->winId());
        QCOMPARE(hints.size(), 5);
        const qulonglong functions = hints[1], decorations = hints[2];
        QVERIFY(!(functions & FuncAll) && !(decorations & DecorAll));
        QVERIFY(functions & FuncMinimize);
        QVERIFY(functions & FuncClose);
        QVERIFY(!(functions & FuncMaximize));
        QVERIFY(!(decorations & DecorMaximize));
        QVERIFY(decorations & DecorTitle);
        // The picker is not shown at start.
        QVERIFY(!flags->isVisible());
    }

    void pickerIsFixedModalAndWithoutButtons()
    {
        w->mSelFlags->trigger();
        w->btQuestion->click();
        QString state, transient, normal;
        QList<qulonglong> hints;
        QImage painted;
        int cellOfFlag1 = 0;
        bool mainEnabledWhileShown = true;
        // Only gathers what it sees, and always ends the showing: the checks follow outside.
        QTimer::singleShot(0, [&] {
            // A timeout here shows up in the checks below (no hints, no cell found).
            (void)QTest::qWaitFor([&] { return flags->isVisible() && flags->cellFlag(1) != 0 && flags->cellFlag(16) != 0; });
            (void)QTest::qWaitForWindowExposed(flags);
            QTest::qWait(200); // let the hints reach the server
            const WId id = flags->winId();
            hints = MotifHints(id);
            state = Xprop(id, "_NET_WM_STATE");
            transient = Xprop(id, "WM_TRANSIENT_FOR");
            normal = Xprop(id, "WM_NORMAL_HINTS");
            // A click on the main window's button while the picker is shown must not get through.
            // (through the window, as the window system delivers it, so that modality applies)
            const QPoint onButton = w->btQuestion->mapTo(w, w->btQuestion->rect().center());
            QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, onButton);
            QTest::qWait(50);
            mainEnabledWhileShown = w->btQuestion->text() != QLatin1String("Antwort");
            for (int k = 1; k <= 16; ++k)
                if (flags->cellFlag(k) == 1)
                    cellOfFlag1 = k;
            if (cellOfFlag1) {
                QTest::mouseClick(flags->cell(cellOfFlag1), Qt::LeftButton, {}, QPoint(20, 20));
                QTest::qWait(200);
                const QPoint at = flags->cell(cellOfFlag1)->mapToGlobal(QPoint(0, 0));
                painted = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 200, 100).toImage();
            }
            flags->btOK->click();
        });
        w->btFlags->click();

        QCOMPARE(hints.size(), 5);
        // Qt leaves the resize function in the Motif hints; the fixed size is told by
        // WM_NORMAL_HINTS (minimum = maximum), checked below.
        QVERIFY2(!(hints[1] & (FuncAll | FuncMinimize | FuncMaximize | FuncClose)),
                 qPrintable(QString::number(hints[1])));
        QVERIFY2(!(hints[2] & (DecorAll | DecorMenu | DecorMinimize | DecorMaximize)),
                 qPrintable(QString::number(hints[2])));
        QVERIFY(cellOfFlag1 > 0);
        QVERIFY2(state.contains(QLatin1String("_NET_WM_STATE_MODAL")), qPrintable(state));
        QVERIFY2(transient.contains(QStringLiteral("0x%1").arg(w->winId(), 0, 16)), qPrintable(transient));
        QVERIFY2(normal.contains(QLatin1String("minimum size: 848 by 587"))
                     && normal.contains(QLatin1String("maximum size: 848 by 587")),
                 qPrintable(normal));
        QVERIFY(!mainEnabledWhileShown);
        QCOMPARE(w->edQuizItem->text(), QStringLiteral("1.jpg"));

        // Flag 1 is black over gold; selected, it is stretched to 166 x 100 and framed.
        QCOMPARE(painted.size(), QSize(200, 100));
        const QColor top = painted.pixelColor(80, 20), bottom = painted.pixelColor(80, 80);
        QVERIFY2(top.lightness() < 40, qPrintable(top.name()));
        QVERIFY2(bottom.red() > 200 && bottom.green() > 180 && bottom.blue() < 100, qPrintable(bottom.name()));
        QVERIFY2(painted.pixelColor(160, 80) == bottom || qAbs(painted.pixelColor(160, 80).red() - bottom.red()) < 30,
                 "the stretched picture reaches past its own width of 150");
        QCOMPARE(painted.pixelColor(1, 1), flags->cell(cellOfFlag1)->palette().color(QPalette::Highlight));
        QCOMPARE(painted.pixelColor(185, 50), flags->palette().color(QPalette::Window));
    }
};

VEL_TEST_MAIN(TestXWindow)
#include "tst_xwindow.moc"
