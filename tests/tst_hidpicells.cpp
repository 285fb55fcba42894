// Flag cells on screens of more device pixels than the pictures have: which file a cell draws
// (a picture, or its twin of twice the resolution beside it), at what size, and what a fault in
// either file does. Run once per device-pixel ratio (QT_SCALE_FACTOR on the offscreen platform;
// VELORA_TEST_DPR says which, so that the run can check the screen is as intended).
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <set>

#include <sys/inotify.h>
#include <unistd.h>

#include "platform/imagecell.h"
#include "testutil.h"
#include "velflags/velflags.h"
#include "velquiz/velquiz.h"

using testutil::Click;
using testutil::MessageBoxWatcher;

namespace {

// The fixtures: every picture 150 x 90 in red, every twin 300 x 180 in blue, so that the colour
// tells which file a cell holds.
const QSize cOwnSize(150, 90), cTwinSize(300, 180);
const QColor cOwnColour(220, 0, 0), cTwinColour(0, 0, 220);

// What each device-pixel ratio must give. The cell is 200 x 100; the largest a 150 x 90 picture
// is drawn is stretched, 166 x 100, so a cell needs 166 x 100 times the ratio, at most what the
// file has: of the twin 208 x 125 at 1.25 (207.5 rounded up) and all 300 x 180 at 2; of the
// picture itself all 150 x 90 at every ratio.
struct Screen {
    double dpr;
    bool twinDrawn;
    QSize twinHeld;
};
const Screen cScreens[] = {
    {1.0, false, {}},
    {1.25, true, {208, 125}},
    {2.0, true, {300, 180}},
};

const Screen &ThisScreen()
{
    const QByteArray dpr = qgetenv("VELORA_TEST_DPR");
    for (const Screen &s : cScreens)
        if (qFuzzyCompare(s.dpr, dpr.isEmpty() ? 1.0 : dpr.toDouble()))
            return s;
    qFatal("no expectations for a device-pixel ratio of %s", dpr.constData());
}

bool Near(QColor a, QColor b, int tolerance = 40)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

bool WriteFilled(const QString &path, QSize size, QColor colour)
{
    QImage img(size, QImage::Format_RGB888);
    img.fill(colour);
    QImageWriter writer(path, "jpeg"); // Qt's writer, not the loader under test
    writer.setQuality(90);
    return writer.write(img);
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// What one of the two files of a flag is made as.
enum class Made { Good, Missing, NotJpeg, Empty };

bool Make(const QString &path, Made made, QSize size, QColor colour)
{
    switch (made) {
    case Made::Good: return WriteFilled(path, size, colour);
    case Made::Missing: return !QFile::exists(path);
    case Made::NotJpeg: return WriteBytes(path, QByteArray("GIF89a, not a JPEG at all"));
    case Made::Empty: return WriteBytes(path, {});
    }
    return false;
}

// Sixteen flags in ./flags below `dir`, each a good picture with a good twin, but flag 7 as asked.
bool MakeFlags(const QTemporaryDir &dir, Made own7, Made twin7)
{
    if (!QDir(dir.path()).mkdir(QStringLiteral("flags")))
        return false;
    for (int i = 1; i <= 16; ++i) {
        const QString base = dir.filePath(QStringLiteral("flags/%1").arg(i));
        if (!Make(base + QStringLiteral(".jpg"), i == 7 ? own7 : Made::Good, cOwnSize, cOwnColour)
            || !Make(base + QStringLiteral("@2x.jpg"), i == 7 ? twin7 : Made::Good, cTwinSize, cTwinColour))
            return false;
    }
    return true;
}

// The names of the files opened in a folder from now on (inotify), until asked.
class OpenedFiles {
public:
    explicit OpenedFiles(const QString &folder)
    {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0 && inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~OpenedFiles()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool watching() const { return fd_ >= 0; }
    std::set<QString> names()
    {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (char *at = buffer; at < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                if (event->len > 0)
                    names_.insert(QFile::decodeName(event->name));
                at += sizeof(inotify_event) + event->len;
            }
        return names_;
    }

private:
    int fd_ = -1;
    std::set<QString> names_;
};

} // namespace

Q_DECLARE_METATYPE(Made)

class TestHiDpiCells : public QObject, protected testutil::FlagQuizFixture {
    Q_OBJECT

    // Shows the picker with the flags below the current folder and, once they are loaded, runs
    // `loaded`, then closes it with OK; an error box instead is recorded in `boxes`.
    void showPicker(MessageBoxWatcher &boxes, const std::function<void()> &loaded)
    {
        bool ran = false;
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (ran || !flags->isVisible() || QApplication::activeModalWidget() != flags)
                return;
            for (int k = 1; k <= 16; ++k)
                if (flags->cellFlag(k) == 0)
                    return; // still loading
            ran = true;
            loaded();
            flags->btOK->click();
        });
        poll.start();
        Click(w->btQuestion);
        Click(w->btFlags);
        QTRY_VERIFY(ran || !boxes.seen.isEmpty());
        QTRY_VERIFY(!flags->isVisible());
    }

    int cellOf(int flag) const
    {
        for (int k = 1; k <= 16; ++k)
            if (flags->cellFlag(k) == flag)
                return k;
        return 0;
    }

private slots:
    void initTestCase()
    {
        // The run is on the screen it says, or the expectations below would prove nothing.
        QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), ThisScreen().dpr);
    }
    void init() { openFlagQuiz(); }
    void cleanup() { closeFlagQuiz(); }

    // One cell loading a picture whose twin is good or faulty, with the selection mark off or on:
    // which file it holds and at how many pixels, the rectangle the rule gives on the picture's own
    // size, and what a grab of the cell in device pixels shows inside and outside it.
    void cellDrawsPictureOrTwin_data()
    {
        QTest::addColumn<Made>("twin");
        QTest::addColumn<bool>("stretch");
        QTest::newRow("good twin") << Made::Good << false;
        QTest::newRow("good twin, selected") << Made::Good << true;
        QTest::newRow("no twin") << Made::Missing << false;
        QTest::newRow("twin not a JPEG") << Made::NotJpeg << false;
        QTest::newRow("twin not a JPEG, selected") << Made::NotJpeg << true;
        QTest::newRow("twin of no bytes") << Made::Empty << false;
    }
    void cellDrawsPictureOrTwin()
    {
        QFETCH(Made, twin);
        QFETCH(bool, stretch);
        const Screen &screen = ThisScreen();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("3.jpg"));
        QVERIFY(Make(path, Made::Good, cOwnSize, cOwnColour));
        QVERIFY(Make(dir.filePath(QStringLiteral("3@2x.jpg")), twin, cTwinSize, cTwinColour));

        vel::ImageCell cell;
        cell.resize(200, 100);
        QCOMPARE(cell.devicePixelRatioF(), screen.dpr);
        cell.loadFromFile(path);
        cell.setStretch(stretch);

        const bool twinDrawn = screen.twinDrawn && twin == Made::Good;
        const QColor colour = twinDrawn ? cTwinColour : cOwnColour;
        QCOMPARE(cell.pictureSize(), cOwnSize);
        QCOMPARE(cell.picture().size(), twinDrawn ? screen.twinHeld : cOwnSize);
        QVERIFY(Near(cell.picture().pixelColor(cell.picture().width() / 2, cell.picture().height() / 2), colour));
        const QRect drawn = stretch ? QRect(0, 0, 166, 100) : QRect(0, 0, 150, 90);
        QCOMPARE(cell.drawRect(), drawn);

        // In device pixels: the picture fills the logical rectangle, not more.
        const QImage shot = cell.grab().toImage();
        QCOMPARE(shot.size(), QSize(qRound(200 * screen.dpr), qRound(100 * screen.dpr)));
        const auto at = [&](int x, int y) { return shot.pixelColor(int(x * screen.dpr), int(y * screen.dpr)); };
        const int right = drawn.right(), bottom = drawn.bottom();
        for (QPoint inside : {QPoint(8, 8), QPoint(right - 6, 50), QPoint(50, bottom - 6)})
            QVERIFY2(Near(at(inside.x(), inside.y()), colour), qPrintable(at(inside.x(), inside.y()).name()));
        for (QPoint outside : {QPoint(right + 6, 50), QPoint(50, bottom + 4)})
            if (outside.y() < 97 && outside.x() < 197) // clear of the selection frame
                QVERIFY2(!Near(at(outside.x(), outside.y()), colour), qPrintable(at(outside.x(), outside.y()).name()));
    }

    // The whole picker with flag 7's two files as the rows make them: a fault in the picture is
    // reported as on any screen, whatever its twin; a fault in the twin is not reported at all,
    // the picture is drawn instead. The other fifteen flags draw as the screen wants.
    void pickerWithFaultyFile_data()
    {
        QTest::addColumn<Made>("own");
        QTest::addColumn<Made>("twin");
        QTest::addColumn<bool>("errorBox");
        QTest::newRow("twin not a JPEG") << Made::Good << Made::NotJpeg << false;
        QTest::newRow("twin of no bytes") << Made::Good << Made::Empty << false;
        QTest::newRow("no twin") << Made::Good << Made::Missing << false;
        QTest::newRow("picture not a JPEG, twin good") << Made::NotJpeg << Made::Good << true;
        QTest::newRow("picture not a JPEG, twin not either") << Made::NotJpeg << Made::NotJpeg << true;
        QTest::newRow("no picture, twin good") << Made::Missing << Made::Good << true;
        QTest::newRow("picture of no bytes, twin good") << Made::Empty << Made::Good << false;
    }
    void pickerWithFaultyFile()
    {
        QFETCH(Made, own);
        QFETCH(Made, twin);
        QFETCH(bool, errorBox);
        const Screen &screen = ThisScreen();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(MakeFlags(dir, own, twin));
        QVERIFY(QDir::setCurrent(dir.path()));

        MessageBoxWatcher boxes;
        QStringList wrong;
        QSize held7, size7;
        showPicker(boxes, [&] {
            for (int k = 1; k <= 16; ++k) {
                const vel::ImageCell *cell = flags->cell(k);
                if (flags->cellFlag(k) == 7) {
                    held7 = cell->picture().size();
                    size7 = cell->pictureSize();
                    if (!cell->picture().isNull() && !Near(cell->picture().pixelColor(10, 10), cOwnColour))
                        wrong << QStringLiteral("flag 7 does not hold its picture");
                    continue;
                }
                const QColor colour = screen.twinDrawn ? cTwinColour : cOwnColour;
                if (cell->picture().isNull() || !Near(cell->picture().pixelColor(10, 10), colour)
                    || cell->pictureSize() != cOwnSize)
                    wrong << QStringLiteral("flag %1 is not drawn from its %2").arg(flags->cellFlag(k))
                                 .arg(screen.twinDrawn ? QStringLiteral("twin") : QStringLiteral("picture"));
            }
        });
        if (errorBox) {
            QCOMPARE(boxes.seen.size(), 1);
            QCOMPARE(boxes.seen[0].title, vel::VelApplication::ErrorBoxTitle());
            const QString text = boxes.seen[0].text;
            QVERIFY2(text.contains(QStringLiteral("./flags/7.jpg")) && !text.contains(QStringLiteral("@2x")),
                     qPrintable(text));
            return;
        }
        QCOMPARE(boxes.seen.size(), 0);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        if (own == Made::Empty) {
            // A picture of no bytes is an empty picture, as on any screen: nothing to draw.
            QVERIFY(held7.isEmpty());
            QVERIFY(size7.isEmpty());
        } else {
            QCOMPARE(held7, cOwnSize);
            QCOMPARE(size7, cOwnSize);
        }
    }

    // The files a showing opens: at one device pixel per pixel only the sixteen pictures, above
    // that the sixteen twins as well.
    void showingOpens()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(MakeFlags(dir, Made::Good, Made::Good));
        QVERIFY(QDir::setCurrent(dir.path()));
        OpenedFiles opened(dir.filePath(QStringLiteral("flags")));
        QVERIFY(opened.watching());

        MessageBoxWatcher boxes;
        int twinCells = 0;
        showPicker(boxes, [&] {
            for (int k = 1; k <= 16; ++k)
                twinCells += Near(flags->cell(k)->picture().pixelColor(10, 10), cTwinColour) ? 1 : 0;
        });
        QCOMPARE(boxes.seen.size(), 0);
        std::set<QString> expected;
        for (int i = 1; i <= 16; ++i) {
            expected.insert(QStringLiteral("%1.jpg").arg(i));
            if (ThisScreen().twinDrawn)
                expected.insert(QStringLiteral("%1@2x.jpg").arg(i));
        }
        QCOMPARE(opened.names(), expected);
        QCOMPARE(twinCells, ThisScreen().twinDrawn ? 16 : 0);
        // The cell of flag 1 holds its twin at the resolution the screen needs, drawn by the
        // picture's size.
        const vel::ImageCell *cell = flags->cell(cellOf(1));
        QCOMPARE(cell->pictureSize(), cOwnSize);
        QCOMPARE(cell->picture().size(), ThisScreen().twinDrawn ? ThisScreen().twinHeld : cOwnSize);
    }

    void twinNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("twin");
        QTest::newRow("flag") << QStringLiteral("./flags/3.jpg") << QStringLiteral("./flags/3@2x.jpg");
        QTest::newRow("separators of Windows") << QStringLiteral(".\\flags\\12.jpg") << QStringLiteral(".\\flags\\12@2x.jpg");
        QTest::newRow("dot in a folder") << QStringLiteral("/tmp/a.b/flag") << QStringLiteral("/tmp/a.b/flag@2x");
        QTest::newRow("two dots") << QStringLiteral("x/flag.old.jpeg") << QStringLiteral("x/flag.old@2x.jpeg");
    }
    void twinNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, twin);
        QCOMPARE(vel::ImageCell::highResolutionName(path), twin);
    }
};

VEL_TEST_MAIN(TestHiDpiCells)
#include "tst_hidpicells.moc"
