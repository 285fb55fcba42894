// Every window on a small screen: on an X server under a window manager (openbox), each window's
// frame as X reports it must lie inside the screen's work area, its OK or close button with it.
// Run on 1366 x 768 at 144 dpi (150 %, where the windows must give way) and on 1280 x 720 at
// 96 dpi, where everything fits as designed and must stay so. VELORA_TEST_DPI names the server's
// dpi; VELORA_SHOTS, if set, names a folder for a picture of the screen with each window.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <functional>

#include "platform/imagecell.h"
#include "velhelp/velhelp.h"
#include "testutil.h"
#include "velflags/velflags.h"
#include "velmap/velmap.h"
#include "velquiz/velquiz.h"
#include "velreview/velreview.h"
#include "velsheet/velsheet.h"

using expected::U;
using testutil::Click;
using testutil::MessageBoxWatcher;

namespace {

QString Run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(5000))
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The extents of the frame the window manager put around window `id` (left, right, top,
// bottom), as it tells them on the window; empty until it has framed the window.
QList<int> FrameExtents(WId id)
{
    const QString text = Run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), QStringLiteral("_NET_FRAME_EXTENTS")});
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    QList<int> n;
    if (eq >= 0)
        for (const QString &part : text.mid(eq + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            n << part.trimmed().toInt();
    return n.size() == 4 ? n : QList<int>();
}

bool Framed(WId id) { return !FrameExtents(id).isEmpty(); }

// The frame around window `id` on the screen, in device pixels: the window where xwininfo finds
// it, grown by the frame's extents.
QRect XFrame(WId id)
{
    const QString text = Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    const auto number = [&](const char *label) {
        const auto m = QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)")).match(text);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    const QRect client(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
    const QList<int> e = FrameExtents(id);
    return e.isEmpty() ? client : client.adjusted(-e[0], -e[2], e[1], e[3]);
}

// The work area the window manager gives windows (the screen less any panels), in device pixels.
QRect WorkArea()
{
    const QString text = Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    const QStringList n = text.mid(eq + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (eq < 0 || n.size() < 4)
        return {};
    return QRect(n[0].trimmed().toInt(), n[1].trimmed().toInt(), n[2].trimmed().toInt(), n[3].trimmed().toInt());
}

QString Text(const QRect &r)
{
    return QStringLiteral("(%1, %2) %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A widget's place on the screen in device pixels.
QRect DeviceRect(const QWidget *w)
{
    const double f = w->devicePixelRatioF();
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return QRectF(at.x() * f, at.y() * f, w->width() * f, w->height() * f).toAlignedRect();
}

bool AtDesignedScale() { return qEnvironmentVariableIntValue("VELORA_TEST_DPI") == 96; }

// What one window showed: its frame, the work area, and its button on the screen.
struct Seen {
    QRect frame, area, button, client;
    QString name;
};

// Waits until `window` is framed, and until its frame is inside the work area (or a few seconds
// have passed: a window that never gets there is measured where it stays).
Seen Measure(QWidget *window, const QWidget *button, const QString &name)
{
    Seen s;
    s.name = name;
    (void)QTest::qWaitForWindowExposed(window);
    (void)QTest::qWaitFor([&] { return Framed(window->winId()); }, 5000);
    s.area = WorkArea();
    (void)QTest::qWaitFor([&] { return s.area.contains(XFrame(window->winId())); }, 3000);
    QTest::qWait(100); // the last move, if one is on its way
    s.frame = XFrame(window->winId());
    s.button = DeviceRect(button);
    s.client = DeviceRect(window);
    qInfo("%s: frame %s, client %s, button %s, work area %s", qPrintable(name), qPrintable(Text(s.frame)),
          qPrintable(Text(s.client)), qPrintable(Text(s.button)), qPrintable(Text(s.area)));
    const QString shots = qEnvironmentVariable("VELORA_SHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        const QString file = QDir(shots).filePath(QStringLiteral("%1-%2dpi.png").arg(name).arg(qEnvironmentVariableIntValue("VELORA_TEST_DPI")));
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    }
    return s;
}

// Runs `step` once the modal window `get` returns is shown; the step ends the showing.
void WhenShown(std::function<QWidget *()> get, std::function<void(QWidget *)> step)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, get, step] {
        QWidget *window = get();
        if (!window || !window->isVisible() || QApplication::activeModalWidget() != window)
            return;
        timer->stop();
        timer->deleteLater();
        step(window);
    });
    timer->start();
}

} // namespace

class TestSmallScreen : public QObject, protected testutil::WindowsFixture {
    Q_OBJECT

    // The checks every window must pass: its frame inside the work area, and its button inside
    // both its window and the work area.
    void checkInside(const Seen &s)
    {
        QVERIFY2(s.area.isValid(), "no work area from the window manager");
        QVERIFY2(s.area.contains(s.frame), qPrintable(s.name + QStringLiteral(": frame ") + Text(s.frame)
                                                     + QStringLiteral(" outside the work area ") + Text(s.area)));
        QVERIFY2(s.client.contains(s.button) && s.area.contains(s.button),
                 qPrintable(s.name + QStringLiteral(": button at ") + Text(s.button) + QStringLiteral(", window ")
                            + Text(s.client)));
    }

    // On the screen of the designed scale: exactly the designed client size.
    void checkDesigned(const Seen &s, QSize client)
    {
        if (AtDesignedScale())
            QCOMPARE(s.client.size(), client);
    }

    // Where the room is short, a shrinking window takes all of the work area's height.
    void checkTakesTheHeight(const Seen &s, int designedHeight)
    {
        const double f = QGuiApplication::primaryScreen()->devicePixelRatio();
        if (s.client.height() < int(designedHeight * f))
            QVERIFY2(s.frame.height() >= s.area.height() - 8,
                     qPrintable(s.name + QStringLiteral(": frame ") + Text(s.frame) + QStringLiteral(" in ") + Text(s.area)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "needs an X server under a window manager");
        const int dpi = qEnvironmentVariableIntValue("VELORA_TEST_DPI");
        QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), dpi / 96.0);
    }
    void init() { openWindows(); }
    void cleanup() { closeWindows(); }

    void mainWindow()
    {
        const Seen s = Measure(w, w->btQuestion, QStringLiteral("main"));
        checkInside(s);
        checkDesigned(s, QSize(663, 306));
        // Where it fits, at its designed place.
        if (AtDesignedScale())
            QCOMPARE(s.frame.topLeft(), QPoint(395, 235));
    }

    void picker()
    {
        w->mSelFlags->trigger();
        Click(w->btQuestion);
        Seen s;
        QSize cell;
        WhenShown([this] { return static_cast<QWidget *>(flags); }, [&](QWidget *) {
            (void)QTest::qWaitFor([&] { return !flags->cell(16)->picture().isNull(); });
            s = Measure(flags, flags->btOK, QStringLiteral("picker"));
            cell = flags->cell(1)->size();
            Click(flags->btOK);
        });
        Click(w->btFlags);
        checkInside(s);
        checkDesigned(s, QSize(848, 587));
        checkTakesTheHeight(s, 587);
        // The cells shrink no further than two thirds of their designed 200 x 100.
        QVERIFY2(cell.width() >= 133 && cell.height() >= 66, qPrintable(QStringLiteral("%1 x %2").arg(cell.width()).arg(cell.height())));
    }

    void mapAndSolution()
    {
        MessageBoxWatcher boxes;
        w->mSelMap->trigger();
        Click(w->btQuestion);
        for (const bool solution : {false, true}) {
            Seen s;
            QSize map;
            WhenShown([] { return static_cast<QWidget *>(fVelMap); }, [&](QWidget *) {
                s = Measure(fVelMap, fVelMap->btOK, solution ? QStringLiteral("solution") : QStringLiteral("map"));
                map = fVelMap->mvMap->size();
                Click(fVelMap->btOK);
            });
            Click(w->btMap);
            checkInside(s);
            checkDesigned(s, QSize(640, 587));
            checkTakesTheHeight(s, 587);
            // The map shrinks no further than two thirds of its designed 620 x 450.
            QVERIFY2(map.width() >= 413 && map.height() >= 300, qPrintable(QStringLiteral("%1 x %2").arg(map.width()).arg(map.height())));
            if (!solution)
                Click(w->btQuestion); // judged: "Karte" now shows the solution
        }
    }

    void review_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("capitals") << 1;
        QTest::newRow("map") << 6;
    }
    void review()
    {
        QFETCH(int, kind);
        MessageBoxWatcher boxes;
        Seen s;
        boxes.onReview = [&](TfVelReview *r) {
            s = Measure(r, r->btClose, kind == 6 ? QStringLiteral("review-map") : QStringLiteral("review"));
        };
        testutil::KindItem(w, kind)->trigger();
        // A whole quiz without answers: sixteen rows, more than a small screen shows at once.
        for (int q = 1; q <= 16; ++q) {
            Click(w->btQuestion);
            Click(w->btQuestion);
        }
        QCOMPARE(boxes.reviews.size(), 1);
        checkInside(s);
        if (kind == 1)
            checkDesigned(s, QSize(900, 600));
        checkTakesTheHeight(s, 600);
    }

    void worksheet()
    {
        Seen s;
        TfVelSheet *sheet = nullptr;
        WhenShown([] { return qobject_cast<TfVelSheet *>(QApplication::activeModalWidget()); }, [&](QWidget *window) {
            sheet = static_cast<TfVelSheet *>(window);
            s = Measure(sheet, sheet->btClose, QStringLiteral("worksheet"));
            Click(sheet->btClose);
        });
        w->mQuizSheet->trigger();
        QVERIFY(sheet);
        checkInside(s);
        checkDesigned(s, QSize(980, 620));
        checkTakesTheHeight(s, 620);
        for (QWidget *b : {static_cast<QWidget *>(sheet->btPrint), static_cast<QWidget *>(sheet->btPrintKey),
                           static_cast<QWidget *>(sheet->btPdf)})
            QVERIFY2(s.client.contains(DeviceRect(b)), qPrintable(b->objectName()));
    }

    void manual()
    {
        // Not modal: measured as it stands beside the main window.
        w->mHelpManual->trigger();
        TfVelHelp *manual = w->manualWindow();
        QVERIFY(manual);
        const Seen s = Measure(manual, manual->btClose, QStringLiteral("manual"));
        checkInside(s);
        checkDesigned(s, QSize(760, 620));
        checkTakesTheHeight(s, 620);
        QVERIFY2(s.client.contains(DeviceRect(manual->tbManual)), "the text");
        Click(manual->btClose);
    }
};

VEL_TEST_MAIN(TestSmallScreen)
#include "tst_smallscreen.moc"
