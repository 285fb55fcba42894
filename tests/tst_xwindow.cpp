// What only a real X server shows: the window-manager hints of both windows, the picker's
// modality, and the painted flag cells. Runs under Xvfb on the xcb platform, once at 96 dpi and
// again on high-resolution screens (VELORA_TEST_DPI names the server's dpi), where every window
// must be scaled as a whole: device sizes are the designed ones times the screen's factor.
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <vector>
#include <memory>

#include "platform/imagecell.h"
#include "testutil.h"
#include "velflags/velflags.h"
#include "velmap/velmap.h"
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

// The X window's size in device pixels, as xwininfo reports it.
QSize DeviceSize(WId id)
{
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    if (!p.waitForFinished(5000))
        return {};
    const QString text = QString::fromLocal8Bit(p.readAllStandardOutput());
    const auto w = QRegularExpression(QStringLiteral("Width: (\\d+)")).match(text);
    const auto h = QRegularExpression(QStringLiteral("Height: (\\d+)")).match(text);
    return w.hasMatch() && h.hasMatch() ? QSize(w.captured(1).toInt(), h.captured(1).toInt()) : QSize();
}

// What each screen resolution must give, in device pixels: the main window's client area with its
// menu bar (663 x 306 as designed), the picker's client area (848 x 587) and the open "Auswahl"
// menu of seven kinds, which measures 215 x 154 at 96 dpi with the set-up's fonts.
struct Expected {
    int dpi;
    double scale;
    QSize quiz, picker, menu;
};
const Expected cExpected[] = {
    {96, 1.0, {663, 306}, {848, 587}, {215, 154}},
    {120, 1.25, {829, 383}, {1060, 734}, {269, 193}},
    {144, 1.5, {995, 459}, {1272, 881}, {323, 231}},
    {192, 2.0, {1326, 612}, {1696, 1174}, {430, 308}},
};

const Expected &ForThisScreen()
{
    const int dpi = qEnvironmentVariableIntValue("VELORA_TEST_DPI");
    for (const Expected &e : cExpected)
        if (e.dpi == (dpi ? dpi : 96))
            return e;
    qFatal("no expected sizes for %d dpi", dpi);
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
        // The server is set up as the test run says (else the sizes below would prove nothing).
        QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), ForThisScreen().scale);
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

    // The main window and an open menu, each scaled as a whole.
    void mainWindowAndMenuScaled()
    {
        const Expected &e = ForThisScreen();
        QCOMPARE(DeviceSize(w->winId()), e.quiz);
        // Logical sizes stay the designed ones.
        QCOMPARE(w->size(), QSize(663, 306));
        QCOMPARE(w->centralWidget()->size(), QSize(663, 281));
        QMenu *menu = w->mSelect;
        menu->popup(w->mapToGlobal(QPoint(50, 30)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QSize device = DeviceSize(menu->winId());
        menu->hide();
        QCOMPARE(device, e.menu);
    }

    // The program itself, started as the user starts it, scales its window to the screen too.
    void programScaledAsAWhole()
    {
        QProcess velora;
        velora.setWorkingDirectory(QStringLiteral(VELORA_BUILD_DIR));
        velora.start(QStringLiteral(VELORA_PROGRAM), {});
        QVERIFY(velora.waitForStarted(5000));
        QSize size;
        // The window appears when the program has started; its size once it is mapped.
        const bool shown = QTest::qWaitFor(
            [&] {
                QProcess search;
                search.start(QStringLiteral("xdotool"),
                             {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--pid"), QString::number(velora.processId()),
                              QStringLiteral("--name"), QStringLiteral("^Velora$")});
                search.waitForFinished(5000);
                const QString id = QString::fromLatin1(search.readAllStandardOutput()).trimmed();
                if (!id.isEmpty())
                    size = DeviceSize(WId(id.section(QLatin1Char('\n'), 0, 0).toULongLong()));
                return size.isValid();
            },
            20000);
        velora.kill();
        velora.waitForFinished(5000);
        QVERIFY(shown);
        QCOMPARE(size, ForThisScreen().quiz);
    }

    void pickerIsFixedModalAndWithoutButtons()
    {
        w->mSelFlags->trigger();
        w->btQuestion->click();
        QString state, transient, normal;
        QSize pickerSize;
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
            pickerSize = DeviceSize(id);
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
        const QSize picker = ForThisScreen().picker;
        const QString fixed = QStringLiteral("%1 by %2").arg(picker.width()).arg(picker.height());
        QVERIFY2(normal.contains(QLatin1String("minimum size: ") + fixed)
                     && normal.contains(QLatin1String("maximum size: ") + fixed),
                 qPrintable(normal));
        QCOMPARE(pickerSize, picker);
        QVERIFY(!mainEnabledWhileShown);
        QCOMPARE(w->edQuizItem->text(), QStringLiteral("1.jpg"));

        // Flag 1 is black over gold; selected, it is stretched to 166 x 100 and framed. Read back
        // from the screen in device pixels: the cell is 200 x 100 times the factor.
        const double f = ForThisScreen().scale;
        const auto at = [&](int x, int y) { return painted.pixelColor(int(x * f), int(y * f)); };
        QCOMPARE(painted.size(), (QSizeF(200, 100) * f).toSize());
        const QColor top = at(80, 20), bottom = at(80, 80);
        QVERIFY2(top.lightness() < 40, qPrintable(top.name()));
        QVERIFY2(bottom.red() > 200 && bottom.green() > 180 && bottom.blue() < 100, qPrintable(bottom.name()));
        QVERIFY2(at(160, 80) == bottom || qAbs(at(160, 80).red() - bottom.red()) < 30,
                 "the stretched picture reaches past its own width of 150");
        QCOMPARE(at(1, 1), flags->cell(cellOfFlag1)->palette().color(QPalette::Highlight));
        QCOMPARE(at(185, 50), flags->palette().color(QPalette::Window));
    }

    // A cell that is neither selected nor focused is its file copied pixel for pixel: at 200 % the
    // flag's twin of twice the resolution, at 96 dpi the picture itself, compared with what Qt's
    // own JPEG reader makes of that file. Bremen's stripe edges, at 22.5 and 33.75 of the 90
    // pixels, stay one or two device pixels wide (the 150 x 90 picture enlarged would smear them
    // over three or four). At 125 % and 150 % the cell scales, so no file is copied.
    void cellIsItsFilePixelForPixel()
    {
        const double f = ForThisScreen().scale;
        if (f != 1.0 && f != 2.0)
            QSKIP("at 125 % and 150 % a cell scales its file");
        const int bremen = 5;
        const QString file = f == 2.0 ? QStringLiteral("flags/5@2x.jpg") : QStringLiteral("flags/5.jpg");
        const QImage reference = QImage(file, "jpeg").convertToFormat(QImage::Format_RGB32);
        QCOMPARE(reference.size(), (QSizeF(150, 90) * f).toSize());

        w->mSelFlags->trigger();
        w->btFlags->setEnabled(true);
        QImage painted;
        QTimer::singleShot(0, [&] {
            (void)QTest::qWaitFor([&] { return flags->isVisible() && flags->cellFlag(1) != 0 && flags->cellFlag(16) != 0; });
            (void)QTest::qWaitForWindowExposed(flags);
            flags->btOK->setFocus(Qt::OtherFocusReason); // no focus mark on the cells
            QTest::qWait(200);
            for (int k = 1; k <= 16; ++k)
                if (flags->cellFlag(k) == bremen) {
                    const QPoint at = flags->cell(k)->mapToGlobal(QPoint(0, 0));
                    painted = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 200, 100).toImage();
                }
            flags->btOK->click();
        });
        w->btFlags->click();
        QCOMPARE(painted.size(), (QSizeF(200, 100) * f).toSize());
        painted = painted.convertToFormat(QImage::Format_RGB32);

        int worst = 0;
        double sum = 0;
        for (int y = 0; y < reference.height(); ++y)
            for (int x = 0; x < reference.width(); ++x) {
                const QColor a = painted.pixelColor(x, y), b = reference.pixelColor(x, y);
                const int d = std::max({qAbs(a.red() - b.red()), qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())});
                worst = std::max(worst, d);
                sum += d;
            }
        const double mean = sum / (reference.width() * reference.height());
        QVERIFY2(worst <= 8 && mean <= 1.0, qPrintable(QStringLiteral("worst %1, mean %2").arg(worst).arg(mean)));

        // Down a column through the stripes, the device pixels that are neither red nor white.
        const auto near = [](QColor a, QColor b) {
            return qAbs(a.red() - b.red()) <= 24 && qAbs(a.green() - b.green()) <= 24 && qAbs(a.blue() - b.blue()) <= 24;
        };
        const int column = int(75 * f);
        for (double edge : {22.5, 33.75}) {
            int between = 0;
            for (int y = int(edge * f) - 6; y <= int(edge * f) + 6; ++y) {
                const QColor c = painted.pixelColor(column, y);
                if (!near(c, QColor(0xDD, 0, 0)) && !near(c, Qt::white))
                    ++between;
            }
            QVERIFY2(between <= 2, qPrintable(QStringLiteral("the edge at %1 is %2 device pixels wide").arg(edge).arg(between)));
        }
    }

    // The map window: fixed in size, its client area the designed 640 x 587 times the factor (at
    // 144 dpi 960 x 881, within a 1920 x 1080 screen); its borders drawn at the screen's own
    // resolution, not enlarged from 100 %: along a row through the map no dark run is wider than
    // two device pixels, and an enlarged 100 % painting differs from it along the borders.
    void mapIsFixedAndSharp()
    {
        const double f = ForThisScreen().scale;
        w->mQuizNew->trigger();
        w->mSelMap->trigger();
        w->btQuestion->click();
        QString normal;
        QSize mapSize;
        QImage painted, enlarged;
        QTimer::singleShot(0, [&] {
            (void)QTest::qWaitFor([&] { return fVelMap && fVelMap->isVisible(); });
            (void)QTest::qWaitForWindowExposed(fVelMap);
            fVelMap->btOK->setFocus(Qt::OtherFocusReason); // no focus mark on the map
            QTest::qWait(200);
            normal = Xprop(fVelMap->winId(), "WM_NORMAL_HINTS");
            mapSize = DeviceSize(fVelMap->winId());
            vel::MapView *v = fVelMap->mvMap;
            const QPoint at = v->mapToGlobal(QPoint(0, 0));
            painted = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), v->width(), v->height()).toImage();
            QImage plain(v->size(), QImage::Format_RGB32);
            plain.setDevicePixelRatio(1);
            v->render(&plain);
            enlarged = plain.scaled(painted.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            fVelMap->btCancel->click();
        });
        w->btMap->click();
        const QSize designed = (QSizeF(640, 587) * f).toSize();
        QCOMPARE(mapSize, designed);
        const QString fixed = QStringLiteral("%1 by %2").arg(designed.width()).arg(designed.height());
        QVERIFY2(normal.contains(QLatin1String("minimum size: ") + fixed)
                     && normal.contains(QLatin1String("maximum size: ") + fixed),
                 qPrintable(normal));
        // A 1920 x 1080 screen at 144 dpi keeps room for a panel and the window's title.
        if (f == 1.5)
            QVERIFY2(designed.height() + 150 <= 1080 && designed.width() <= 1920, qPrintable(fixed));

        QCOMPARE(painted.size(), (QSizeF(620, 450) * f).toSize());
        painted = painted.convertToFormat(QImage::Format_RGB32);
        // A border's width at a dark pixel: the shortest dark run through it across the four
        // directions of the grid (a diagonal step counting its length), as along the border the
        // run is long and across it short.
        const auto dark = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < painted.width() && y < painted.height()
                && painted.pixelColor(x, y).lightness() < 50;
        };
        const auto run = [&](int x, int y, int dx, int dy) {
            int n = 1;
            for (int i = 1; dark(x - i * dx, y - i * dy) && n < 50; ++i) ++n;
            for (int i = 1; dark(x + i * dx, y + i * dy) && n < 50; ++i) ++n;
            return n;
        };
        std::vector<double> widths;
        for (int y = 0; y < painted.height(); y += 3)
            for (int x = 0; x < painted.width(); x += 3)
                if (dark(x, y))
                    widths.push_back(std::min({double(run(x, y, 1, 0)), double(run(x, y, 0, 1)),
                                               run(x, y, 1, 1) * M_SQRT2, run(x, y, 1, -1) * M_SQRT2}));
        QVERIFY2(widths.size() >= 200, qPrintable(QString::number(widths.size())));
        std::sort(widths.begin(), widths.end());
        const double median = widths[widths.size() / 2], p90 = widths[widths.size() * 9 / 10];
        QVERIFY2(median <= 2 && p90 <= 2.9,
                 qPrintable(QStringLiteral("borders %1 device pixels wide, 90 %: %2").arg(median).arg(p90)));
        if (f == 1.0)
            return;
        enlarged = enlarged.convertToFormat(QImage::Format_RGB32);
        int differing = 0;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x)
                if (qAbs(painted.pixelColor(x, y).lightness() - enlarged.pixelColor(x, y).lightness()) > 40)
                    ++differing;
        QVERIFY2(differing > 500, qPrintable(QString::number(differing)));
    }
};

VEL_TEST_MAIN(TestXWindow)
#include "tst_xwindow.moc"
