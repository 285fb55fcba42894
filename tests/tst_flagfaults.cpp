// Faults in the flags folder, met by the running program: the flag quiz's picker is opened with
// one file of ./flags replaced by something else. Files that cannot be loaded give the error box,
// which names the file, and the quiz goes on; an empty or cut-off file loads without an error.
// The folder missing and a PNG named .jpg are in tst_velflags (loadFailure).
#include <QDir>
#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "reliabilityutil.h"
#include "testutil.h"
#include "velflags/velflags.h"
#include "velquiz/velquiz.h"

using reliability::PickerStep;
using testutil::Click;
using testutil::MessageBoxWatcher;
using testutil::TypeText;

namespace {

// The sixteen pictures, read before the test gives up root (the build folder may be closed to
// others).
QList<QByteArray> gFlags;
bool gUnprivileged = false;

// Root reads a file of mode 000 all the same, so a test started as root goes on as "nobody".
bool DropRoot()
{
    if (::geteuid() != 0)
        return true;
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
        return false;
    return ::geteuid() != 0;
}

enum class Fault {
    Unreadable, Directory, Fifo, LinkLoop, Empty, Truncated, FolderIsAFile,
    ProcLink,       // a link to a file whose stat size is 0 but which has (non-JPEG) content
    Photo,          // a 4000 × 3000 progressive photo
    PhotoCutInDht,  // the same cut inside a Huffman table after its first scans
    LongTail,       // the flag followed by a 2 GiB (sparse) tail
};

// A 4000 × 3000 progressive JPEG, written by Qt's writer: red left half, blue right half.
QByteArray Photo()
{
    QImage img(4000, 3000, QImage::Format_RGB888);
    img.fill(Qt::red);
    QPainter(&img).fillRect(QRect(2000, 0, 2000, 3000), Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    return writer.write(img) ? jpeg : QByteArray();
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestFlagFaults : public QObject, protected testutil::FlagQuizFixture {
    Q_OBJECT



    // A flags folder in `dir` with every picture but flag `broken`, which gets `fault`.
    bool makeFolder(const QTemporaryDir &dir, Fault fault, int broken)
    {
        const QDir root(dir.path());
        if (fault == Fault::FolderIsAFile) {
            QFile f(root.filePath(QStringLiteral("flags")));
            return f.open(QIODevice::WriteOnly) && f.write(gFlags[0]) == gFlags[0].size();
        }
        if (!root.mkdir(QStringLiteral("flags")))
            return false;
        for (int i = 1; i <= 16; ++i) {
            const QString path = root.filePath(QStringLiteral("flags/%1.jpg").arg(i));
            const QByteArray name = QFile::encodeName(path);
            QByteArray content = gFlags[i - 1];
            if (i == broken && (fault == Fault::Photo || fault == Fault::PhotoCutInDht)) {
                content = Photo();
                if (content.isEmpty())
                    return false;
                if (fault == Fault::PhotoCutInDht) {
                    const qsizetype second = content.indexOf("\xFF\xDA", content.indexOf("\xFF\xDA") + 2);
                    const qsizetype table = content.indexOf("\xFF\xC4", second);
                    if (second < 0 || table < 0)
                        return false;
                    content.truncate(table + 10);
                }
            }
            if (i == broken) {
                switch (fault) {
                case Fault::Directory: if (!root.mkdir(QStringLiteral("flags/%1.jpg").arg(i))) return false; continue;
                case Fault::Fifo: if (::mkfifo(name.constData(), 0644) != 0) return false; continue;
                // N.jpg -> loop.jpg -> N.jpg
                case Fault::LinkLoop:
                    if (!QFile::link(QStringLiteral("loop.jpg"), path)
                        || !QFile::link(QStringLiteral("%1.jpg").arg(i), root.filePath(QStringLiteral("flags/loop.jpg"))))
                        return false;
                    continue;
                case Fault::ProcLink:
                    if (!QFile::link(QStringLiteral("/proc/self/status"), path))
                        return false;
                    continue;
                case Fault::Empty: content.clear(); break;
                case Fault::Truncated: content.truncate(content.size() / 2); break;
                default: break;
                }
            }
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
                return false;
            if (i == broken && fault == Fault::LongTail && !f.resize(qint64(2) << 30))
                return false;
            f.close();
            if (i == broken && fault == Fault::Unreadable && ::chmod(name.constData(), 0) != 0)
                return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(gFlags.size(), 16);
        reliability::QuietOffscreenPlatform();
    }
    void init() { openFlagQuiz(); }
    void cleanup() { closeFlagQuiz(); }

    void loadFails_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("broken");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unreadable (mode 000)") << Fault::Unreadable << 3 << "keine Leseberechtigung";
        QTest::newRow("directory in its place") << Fault::Directory << 9 << "ist ein Ordner";
        QTest::newRow("FIFO in its place") << Fault::Fifo << 12 << "keine gewöhnliche Datei";
        QTest::newRow("symbolic-link loop") << Fault::LinkLoop << 6 << "zu viele symbolische Verknüpfungen";
        QTest::newRow("flags is a file") << Fault::FolderIsAFile << 1 << "kein Ordner";
        QTest::newRow("link to a file stat calls empty") << Fault::ProcLink << 1 << "keine JPEG-Datei";
    }
    void loadFails()
    {
        QFETCH(Fault, fault);
        QFETCH(int, broken);
        QFETCH(QString, reason);
        if (fault == Fault::Unreadable && !gUnprivileged)
            QSKIP("running as root, and the switch to the user nobody failed: mode 000 does not stop root");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(makeFolder(dir, fault, broken));
        if (fault == Fault::Unreadable)
            QVERIFY(::access(QFile::encodeName(dir.filePath(QStringLiteral("flags/%1.jpg").arg(broken))).constData(), R_OK) != 0);
        QVERIFY(QDir::setCurrent(dir.path()));
        const QString file = QStringLiteral("./flags/%1.jpg").arg(broken);

        MessageBoxWatcher boxes;
        Click(w->btQuestion);
        TypeText(w->edQuizItem, QStringLiteral("7.jpg"));
        // The fault stays, so every try gives the box again, and none of them hangs.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            PickerStep never([](TfVelFlags *p) { p->close(); });
            Click(w->btFlags);
            QTRY_COMPARE(boxes.seen.size(), attempt);
            QVERIFY(!never.ran());
            QCOMPARE(boxes.seen.last().title, vel::VelApplication::ErrorBoxTitle());
            const QString text = boxes.seen.last().text;
            QVERIFY2(text.contains(file) && text.contains(reason), qPrintable(text));
            QVERIFY(!flags->isVisible());
            QCOMPARE(QApplication::activeModalWidget(), nullptr);
            QVERIFY(w->isEnabled());
            QCOMPARE(w->edQuizItem->text(), QStringLiteral("7.jpg"));
            QVERIFY(w->btFlags->isEnabled());
        }
        // The quiz goes on: the typed answer is judged and the next state is drawn.
        Click(w->btQuestion);
        QCOMPARE(w->questions(), 1);
        // Typed 7.jpg is right for Hessen, state 7, only.
        const int state = stateOnScreen();
        QCOMPARE(w->edEval->text(), state == 7 ? QStringLiteral("Richtig!")
                                               : QStringLiteral("Falsch! Richtige Antwort = %1.jpg").arg(state));
        QCOMPARE(w->edQuestions->text(), QStringLiteral("1"));
        Click(w->btQuestion);
        QCOMPARE(w->questions(), 2);
        QCOMPARE(w->btQuestion->text(), QStringLiteral("Antwort"));
        QCOMPARE(boxes.seen.size(), 2);
    }

    // The picture of flag `broken` is empty, cut off or unusual: it loads, its cell can be picked.
    void loadsAnyway_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("broken");
        QTest::addColumn<QSize>("size"); // the file's, which the cell draws by
        QTest::newRow("0-byte file: blank cell") << Fault::Empty << 14 << QSize(0, 0);
        QTest::newRow("cut off halfway") << Fault::Truncated << 2 << QSize(150, 90);
        QTest::newRow("4000 x 3000 progressive photo") << Fault::Photo << 7 << QSize(4000, 3000);
        QTest::newRow("photo cut inside a later Huffman table") << Fault::PhotoCutInDht << 16 << QSize(4000, 3000);
        QTest::newRow("2 GiB tail after the picture") << Fault::LongTail << 1 << QSize(150, 90);
    }
    void loadsAnyway()
    {
        QFETCH(Fault, fault);
        QFETCH(int, broken);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(makeFolder(dir, fault, broken));
        QVERIFY(QDir::setCurrent(dir.path()));

        MessageBoxWatcher boxes;
        Click(w->btQuestion);
        const int state = stateOnScreen();
        QVERIFY(state > 0);
        QSize brokenSize(-1, -1);
        QRect brokenDrawn;
        QColor brokenLeft, brokenRight;
        bool others = true, eachOnce = false;
        PickerStep step([&](TfVelFlags *p) {
            eachOnce = reliability::EachFlagOnce(p);
            for (int k = 1; k <= 16; ++k) {
                if (p->cellFlag(k) == broken) {
                    brokenSize = p->cell(k)->pictureSize();
                    brokenDrawn = p->cell(k)->drawRect();
                    const QImage shot = p->cell(k)->grab().toImage();
                    brokenLeft = shot.pixelColor(20, 50);
                    brokenRight = shot.pixelColor(120, 50);
                } else
                    others = others && p->cell(k)->picture().size() == QSize(150, 90);
            }
            QTest::mouseClick(p->cell(reliability::CellShowing(p, broken)), Qt::LeftButton, {}, QPoint(100, 50));
            QTest::mouseClick(p->btOK, Qt::LeftButton);
        });
        Click(w->btFlags);
        QVERIFY(step.ran());
        QVERIFY(eachOnce);
        QVERIFY(others);
        QCOMPARE(brokenSize, size);
        if (size == QSize(4000, 3000)) {
            // Drawn by the file's size into the cell, the halves where they belong.
            QCOMPARE(brokenDrawn, QRect(0, 0, 133, 100));
            QVERIFY2(brokenLeft.red() > 200 && brokenLeft.blue() < 60, qPrintable(brokenLeft.name()));
            QVERIFY2(brokenRight.blue() > 200 && brokenRight.red() < 60, qPrintable(brokenRight.name()));
        }
        QCOMPARE(w->edQuizItem->text(), QStringLiteral("%1.jpg").arg(broken));
        Click(w->btQuestion);
        QCOMPARE(w->edEval->text() == QStringLiteral("Richtig!"), state == broken);
        QCOMPARE(w->questions(), 1);
        QCOMPARE(boxes.seen.size(), 0);
    }
};

int main(int argc, char **argv)
{
    for (int i = 1; i <= 16; ++i) {
        QFile f(QStringLiteral("flags/%1.jpg").arg(i));
        if (f.open(QIODevice::ReadOnly))
            gFlags << f.readAll();
    }
    // Before any thread exists, so that the whole process changes its user.
    gUnprivileged = DropRoot();
    // Its own folders, root's of the build no longer writable for it: the answers it judges are
    // kept in the learning record there.
    QTemporaryDir home;
    if (home.isValid())
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    testutil::RoomyOffscreenScreen();
    vel::VelApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestFlagFaults tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_flagfaults.moc"
