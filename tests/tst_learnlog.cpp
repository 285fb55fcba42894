// The learning record's file: answers recorded and read back, kill -9 while writing, two
// programs writing at once, damaged files and a newer version's file, a folder that cannot be
// made, a full disk, a locked file, hostile rows, reset, and the CSV export as Python's csv
// module reads it. Every file lives in a temporary folder; the program's own default place is
// only looked at. Runs with TZ=Europe/Berlin (set by CTest), so that the set-aside names' local
// times are known here.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "expected.h"
#include "platform/clock.h"
#include "platform/failreason.h"
#include "velprogress/learnlog.h"

using expected::U;

namespace {

// The test's clock: each reading clockStep after the last (1.5 s unless a test stops it), from
// 2026-12-01T10:00:00Z, 11:00 in Berlin.
constexpr std::int64_t kStart = 1796119200000; // 2026-12-01T10:00:00.000Z
std::int64_t clockNow = kStart;
std::int64_t clockStep = 1500;
QDateTime TestNow()
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(clockNow, QTimeZone::utc());
    clockNow += clockStep;
    return now;
}

QByteArray Bytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<cannot be read>");
    return f.readAll();
}

bool Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray RandomBytes(int n, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(n, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// A connection of the test's own to a file, for what the program must cope with.
class TRaw {
public:
    explicit TRaw(const QString &path, const QString &options = QString())
        : name_(QStringLiteral("raw-%1").arg(++count_))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.setConnectOptions(options);
        db.open();
    }
    ~TRaw()
    {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    bool exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        if (q.exec(sql))
            return true;
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    QVariant value(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        if (!q.exec(sql) || !q.next()) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            return QVariant();
        }
        return q.value(0);
    }
    // The answers column, in time order (by time, then id).
    QStringList answers() { return column(QStringLiteral("SELECT answer FROM answers ORDER BY at, id")); }
    QStringList column(const QString &sql)
    {
        QStringList values;
        QSqlQuery q(QSqlDatabase::database(name_, false));
        if (!q.exec(sql))
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        while (q.next())
            values << q.value(0).toString();
        return values;
    }

private:
    QString name_;
    static inline int count_ = 0;
};

// The schema of version 1, written out here, for files the test makes by hand.
const char *const kSchema =
    "CREATE TABLE answers (id INTEGER PRIMARY KEY, at TEXT, kind INTEGER, state INTEGER, answer TEXT, correct INTEGER)";

// A child process of this test program that records answers "<tag>-0", "<tag>-1", ... into a
// log and prints the number of each answer once it is in the file (another child may hold the
// file for a moment: the answer then waits in memory and is written with the next); after
// `count` answers (-1: never) it writes what still waits, and ends normally or kills itself with
// SIGKILL.
int Child(const QString &path, int count, const QString &tag, const QString &end)
{
    TLearnLog log(path);
    int committed = 0;
    const auto acknowledge = [&](int given) {
        for (const int in = given - int(log.pendingCount()); committed < in; ++committed)
            std::printf("%d\n", committed);
        std::fflush(stdout);
    };
    for (int i = 0; count < 0 || i < count; ++i) {
        log.record(1 + i % 6, 1 + i % 16, tag + QLatin1Char('-') + QString::number(i), i % 3 != 0);
        acknowledge(i + 1);
    }
    if (!log.flush(cLearnExitWaitMs)) {
        std::fprintf(stderr, "%lld answers not written: %s\n", static_cast<long long>(log.pendingCount()),
                     qPrintable(log.takeMessages().join(QLatin1Char(' '))));
        return 1;
    }
    acknowledge(count);
    // Nothing to tell the user: a file set aside or a failure would be a fault here.
    if (const QStringList messages = log.takeMessages(); !messages.isEmpty()) {
        std::fprintf(stderr, "told: %s\n", qPrintable(messages.join(QLatin1Char(' '))));
        return 3;
    }
    if (end == QLatin1String("kill"))
        std::raise(SIGKILL);
    return 0;
}

QProcess *StartChild(QObject *parent, const QString &path, int count, const QString &tag, const QString &end)
{
    auto *p = new QProcess(parent);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--child"), path, QString::number(count), tag, end});
    return p;
}

// The numbers a child printed.
int Acknowledged(const QByteArray &out) { return int(out.count('\n')); }

// A tmpfs of its own, unmounted again however the test ends.
class TMount {
public:
    TMount(const QString &where, const char *size) : where_(QFile::encodeName(where))
    {
        QDir().mkpath(where);
        const QByteArray options = QByteArray("size=") + size;
        mounted_ = ::mount("velora-test", where_.constData(), "tmpfs", 0, options.constData()) == 0;
        if (!mounted_)
            error_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~TMount()
    {
        if (mounted_)
            ::umount2(where_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    QString error() const { return error_; }

private:
    QByteArray where_;
    bool mounted_ = false;
    QString error_;
};

// A child of this test program that holds `path` with `sql` ("BEGIN IMMEDIATE") for `ms`
// milliseconds, as another program would: it prints "held" once it has the lock and "released"
// once it has let go.
int Hold(const QString &path, const QString &sql, int ms)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hold"));
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "cannot hold %s: %s\n", qPrintable(path), qPrintable(q.lastError().text()));
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    ::usleep(useconds_t(ms) * 1000);
    q.exec(QStringLiteral("ROLLBACK"));
    q.clear();
    db.close();
    std::printf("released\n");
    std::fflush(stdout);
    return 0;
}

// Reads a child's standard output until it has printed `line`, the event loop running meanwhile.
bool WaitForLine(QProcess *p, const QByteArray &line, QByteArray &out, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!out.contains(line + '\n')) {
        if (t.elapsed() > ms || (p->state() != QProcess::Running && p->bytesAvailable() == 0))
            return false;
        QTest::qWait(10);
        out += p->readAllStandardOutput();
    }
    return true;
}

// The journal a file keeps, from its header: 1 the rollback journal, 2 WAL (bytes 18 and 19); -1
// when it cannot be read. Read in a child process: closing a descriptor of the file here would
// drop the POSIX locks that this process's SQLite connections hold on it.
int HeaderJournal(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const pid_t pid = ::fork();
    if (pid == 0) {
        unsigned char head[20];
        const int fd = ::open(name.constData(), O_RDONLY);
        ::_exit(fd >= 0 && ::pread(fd, head, 20, 0) == 20 && head[18] == head[19] && head[18] < 100 ? head[18] : 255);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

// A mount table that puts `folder` on a file system of type `type`, above a local root.
QByteArray MountTable(const QString &folder, const QString &type)
{
    QByteArray point = QFile::encodeName(folder);
    point.replace("\\", "\\134").replace(" ", "\\040");
    return "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
           "95 22 0:52 /export " + point + " rw,relatime shared:50 - " + type.toUtf8() + " server:/export rw\n";
}

// Whether a shared mapping of a file named "<folder>/probe-shm" works, as SQLite makes WAL's.
bool SharedMapWorks(const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder + QStringLiteral("/probe-shm"));
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT, 0600);
    if (fd < 0)
        return false;
    bool works = false;
    if (::ftruncate(fd, 32768) == 0) {
        void *map = ::mmap(nullptr, 32768, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        works = map != MAP_FAILED;
        if (works)
            ::munmap(map, 32768);
    }
    ::close(fd);
    ::unlink(name.constData());
    return works;
}

const QString kLockMessage = QStringLiteral("Der Lernstand kann nicht gespeichert werden: die Datei ist gesperrt. "
                                            "Das Quiz läuft weiter.");

TLearnCaptions Captions()
{
    TLearnCaptions c;
    const char *const names[6] = {"Hauptstädte (Liste)", "Hauptstädte (manuell)", "Landesflächen", "Einwohner",
                                  "Flaggen", "Lage (Karte)"};
    for (int k = 1; k <= 6; ++k)
        c[k] = U(names[k - 1]);
    return c;
}

} // namespace

class TestLearnLog : public QObject {
    Q_OBJECT

    QTemporaryDir *dir = nullptr;
    QString file; // a fresh path below the temporary folder, for each test function

    // A log on `path` writes every answer into the rollback journal without a message, after
    // the rows the file `before` holds.
    void ExpectEveryAnswer(const QString &path, const QStringList &before)
    {
        QStringList want = before;
        {
            TLearnLog log(path);
            for (int i = 0; i < 3; ++i) {
                want << QStringLiteral("n-%1").arg(i);
                QVERIFY2(log.record(1, 1 + i, want.constLast(), true), qPrintable(log.takeMessages().join(' ')));
            }
            QCOMPARE(log.pendingCount(), qsizetype(0));
            QVERIFY(log.takeMessages().isEmpty());
            QStringList read;
            for (const TLearnAnswer &a : log.read().answers)
                read << a.answer;
            QCOMPARE(read, want);
        }
        QCOMPARE(HeaderJournal(path), 1);
        TLearnLog again(path);
        QCOMPARE(again.read().answers.size(), want.size());
        QVERIFY(again.record(1, 5, QStringLiteral("danach"), true));
        QVERIFY(again.takeMessages().isEmpty());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")), "Qt's SQLite driver (libqt6sql6-sqlite)");
        QVERIFY2(QDateTime(QDate(2026, 12, 1), QTime(12, 0)).offsetFromUtc() == 3600, "run with TZ=Europe/Berlin");
    }

    void init()
    {
        clockNow = kStart;
        clockStep = 1500;
        vel::SetNowSource(&TestNow);
        delete dir;
        dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/tst_learnlog-XXXXXX"));
        QVERIFY(dir->isValid());
        file = dir->filePath(QStringLiteral("data/velora/lernstand.sqlite"));
    }

    void cleanup() { vel::SetNowSource(nullptr); }

    void cleanupTestCase() { delete dir; }

    // The place follows XDG_DATA_HOME, not the application's or organisation's name; nothing is
    // made before the first use.
    void defaultPathAndLazyOpen()
    {
        const QByteArray home = qgetenv("XDG_DATA_HOME");
        QVERIFY2(!home.isEmpty(), "CTest sets XDG_DATA_HOME");
        QCoreApplication::setApplicationName(QStringLiteral("Etwas"));
        QCoreApplication::setOrganizationName(QStringLiteral("Andere"));
        QCOMPARE(TLearnLog::DefaultPath(), QString::fromLocal8Bit(home) + QStringLiteral("/velora/lernstand.sqlite"));
        {
            TLearnLog log;
            QCOMPARE(log.path(), TLearnLog::DefaultPath());
        }
        TLearnLog log(file);
        QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("data"))));
        QVERIFY(log.record(1, 2, QStringLiteral("München"), true));
        QVERIFY(QFileInfo(file).isFile());
    }

    void timeText_data()
    {
        QTest::addColumn<qint64>("msecs");
        QTest::addColumn<QString>("text");
        QTest::newRow("epoch") << qint64(0) << "1970-01-01T00:00:00.000Z";
        QTest::newRow("one ms") << qint64(1) << "1970-01-01T00:00:00.001Z";
        QTest::newRow("leap day") << qint64(951868799999) << "2000-02-29T23:59:59.999Z";
        QTest::newRow("test start") << qint64(1796119200000) << "2026-12-01T10:00:00.000Z";
        QTest::newRow("late evening") << qint64(1796167800000) << "2026-12-01T23:30:00.000Z";
        QTest::newRow("last of year 9999") << qint64(253402300799999) << "9999-12-31T23:59:59.999Z";
    }

    void timeText()
    {
        QFETCH(qint64, msecs);
        QFETCH(QString, text);
        QCOMPARE(LearnTimeText(msecs), text);
        std::int64_t parsed = -1;
        QVERIFY(ParseLearnTime(text, parsed));
        QCOMPARE(qint64(parsed), msecs);
    }

    void badTimeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blank for T") << "2026-12-01 10:00:00.000Z";
        QTest::newRow("no Z") << "2026-12-01T10:00:00.000";
        QTest::newRow("offset") << "2026-12-01T10:00:00.000+01:00";
        QTest::newRow("one more") << "2026-12-01T10:00:00.000Z0";
        QTest::newRow("no leap day") << "2026-02-29T10:00:00.000Z";
        QTest::newRow("31 April") << "2026-04-31T10:00:00.000Z";
        QTest::newRow("month 13") << "2026-13-01T10:00:00.000Z";
        QTest::newRow("month 0") << "2026-00-01T10:00:00.000Z";
        QTest::newRow("day 0") << "2026-12-00T10:00:00.000Z";
        QTest::newRow("hour 24") << "2026-12-01T24:00:00.000Z";
        QTest::newRow("minute 60") << "2026-12-01T10:60:00.000Z";
        QTest::newRow("second 60") << "2026-12-01T10:00:60.000Z";
        QTest::newRow("sign") << "2026-12-01T10:00:00.-00Z";
        QTest::newRow("letters") << "2026-12-0xT10:00:00.000Z";
        QTest::newRow("Arabic-Indic digit") << U("2026-12-0\u0661T10:00:00.000Z");
        QTest::newRow("word") << U("gestern um zehn Uhr früh");
    }

    void badTimeText()
    {
        QFETCH(QString, text);
        std::int64_t parsed = 42;
        QVERIFY(!ParseLearnTime(text, parsed));
    }

    // Recorded answers come back as given, with the clock's times; equal times in the order
    // written; a kind or state out of range is refused; an overlong answer is cut.
    void recordAndRead()
    {
        TLearnLog log(file);
        QVERIFY(log.record(1, 2, QStringLiteral("München"), true));
        QVERIFY(log.record(3, 16, U("   500 -  1.000 km² "), false));
        clockNow -= 1500; // the next answer at the same time as the last
        QVERIFY(log.record(6, 12, QString(), false));
        QVERIFY(log.record(2, 1, QString(1500, QLatin1Char('x')), false));
        QVERIFY(!log.record(0, 1, QStringLiteral("a"), true));
        QVERIFY(!log.record(8, 1, QStringLiteral("a"), true));
        QVERIFY(!log.record(1, 0, QStringLiteral("a"), true));
        QVERIFY(!log.record(1, 17, QStringLiteral("a"), true));
        QCOMPARE(log.pendingCount(), qsizetype(0));
        QVERIFY(log.takeMessages().isEmpty());
        QVERIFY(log.unsavedText().isEmpty());

        const QList<TLearnAnswer> want{
            {1796119200000, 1, 2, U("München"), true},
            {1796119201500, 3, 16, U("   500 -  1.000 km² "), false},
            {1796119201500, 6, 12, QString(), false},
            {1796119203000, 2, 1, QString(1000, QLatin1Char('x')), false},
        };
        TLearnRead r = log.read();
        QVERIFY(r.ok);
        QCOMPARE(r.skipped, qsizetype(0));
        QCOMPARE(r.answers, want);
        // Another log on the file (another run) reads the same.
        TLearnLog again(file);
        r = again.read();
        QCOMPARE(r.answers, want);

        TRaw raw(file);
        QCOMPARE(raw.value(QStringLiteral("PRAGMA application_id")).toLongLong(), 1447382095LL); // "VELO"
        QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), 2);
        QCOMPARE(raw.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(raw.column(QStringLiteral("SELECT at FROM answers ORDER BY id")),
                 QStringList({"2026-12-01T10:00:00.000Z", "2026-12-01T10:00:01.500Z", "2026-12-01T10:00:01.500Z",
                              "2026-12-01T10:00:03.000Z"}));
        QCOMPARE(raw.column(QStringLiteral("SELECT kind || '/' || state || '/' || correct FROM answers ORDER BY id")),
                 QStringList({"1/2/1", "3/16/0", "6/12/0", "2/1/0"}));
    }

    // kill -9 loses at most the answer being written and leaves a sound file.
    void killed_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("killAfter"); // from outside, after this many were acknowledged; 0: the child kills itself
        QTest::newRow("kills itself after 1") << 1 << 0;
        QTest::newRow("kills itself after 25") << 25 << 0;
        QTest::newRow("killed after 10") << -1 << 10;
        QTest::newRow("killed after 60") << -1 << 60;
    }

    void killed()
    {
        QFETCH(int, count);
        QFETCH(int, killAfter);
        QProcess *child = StartChild(this, file, count, QStringLiteral("k"), QStringLiteral("kill"));
        QVERIFY(child->waitForStarted(10000));
        QByteArray out;
        if (killAfter > 0) {
            while (Acknowledged(out) < killAfter && child->state() == QProcess::Running) {
                child->waitForReadyRead(10000);
                out += child->readAllStandardOutput();
            }
            ::kill(pid_t(child->processId()), SIGKILL);
        }
        QVERIFY(child->waitForFinished(30000));
        out += child->readAllStandardOutput();
        QCOMPARE(child->exitStatus(), QProcess::CrashExit);
        delete child;

        const int acknowledged = Acknowledged(out);
        TRaw raw(file);
        QCOMPARE(raw.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        const QStringList answers = raw.column(QStringLiteral("SELECT answer FROM answers ORDER BY id"));
        if (count > 0)
            QCOMPARE(answers.size(), count);
        else
            QVERIFY2(answers.size() == acknowledged || answers.size() == acknowledged + 1,
                     qPrintable(QStringLiteral("%1 rows, %2 acknowledged").arg(answers.size()).arg(acknowledged)));
        for (int i = 0; i < answers.size(); ++i)
            QCOMPARE(answers[i], QStringLiteral("k-%1").arg(i));
        // And the program goes on with it.
        TLearnLog log(file);
        QVERIFY(log.record(1, 1, QStringLiteral("danach"), true));
        QCOMPARE(log.read().answers.size(), answers.size() + 1);
        QVERIFY(log.takeMessages().isEmpty());
    }

    // Two programs at once, both making the file: every answer of both is there.
    void twoPrograms()
    {
        QProcess *a = StartChild(this, file, 200, QStringLiteral("a"), QStringLiteral("exit"));
        QProcess *b = StartChild(this, file, 200, QStringLiteral("b"), QStringLiteral("exit"));
        for (QProcess *p : {a, b}) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
            QCOMPARE(Acknowledged(p->readAllStandardOutput()), 200);
        }
        delete a;
        delete b;
        TRaw raw(file);
        QCOMPARE(raw.value(QStringLiteral("SELECT count(*) FROM answers")).toInt(), 400);
        for (const char *tag : {"a", "b"}) {
            QStringList want;
            for (int i = 0; i < 200; ++i)
                want << QStringLiteral("%1-%2").arg(QLatin1String(tag)).arg(i);
            QCOMPARE(raw.column(QStringLiteral("SELECT answer FROM answers WHERE answer LIKE '%1-%' ORDER BY id")
                                    .arg(QLatin1String(tag))),
                     want);
        }
        QCOMPARE(raw.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // A damaged file is set aside with its journal files, bytes unchanged, and a fresh one begun.
    void damaged_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("nameTaken"); // the set-aside name is taken already
        QTest::newRow("random bytes") << "random" << false;
        QTest::newRow("truncated") << "truncated" << false;
        QTest::newRow("a page of the table overwritten") << "page" << false;
        QTest::newRow("another application_id") << "other" << false;
        QTest::newRow("another program's file without an id") << "foreign" << false;
        QTest::newRow("random bytes, name taken") << "random" << true;
    }

    void damaged()
    {
        QFETCH(QString, kind);
        QFETCH(bool, nameTaken);
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        if (kind == QLatin1String("random")) {
            QVERIFY(Write(file, RandomBytes(8192, 7)));
        } else if (kind == QLatin1String("truncated") || kind == QLatin1String("page")) {
            {
                TLearnLog log(file);
                for (int i = 0; i < 300; ++i)
                    QVERIFY(log.record(1, 1, QString(200, QLatin1Char('a' + i % 26)), true));
            } // closed: the journal is folded into the file
            QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
            QByteArray whole = Bytes(file);
            QVERIFY(whole.size() > 40000);
            if (kind == QLatin1String("truncated")) {
                QVERIFY(Write(file, whole.left(whole.size() / 2)));
            } else {
                // Page 1 (the header and the schema) intact: only a check of every page finds it.
                constexpr int kPage = 4096;
                whole.replace(5 * kPage, kPage, RandomBytes(kPage, 5));
                QVERIFY(Write(file, whole));
            }
        } else {
            TRaw raw(file);
            QVERIFY(raw.exec(QString::fromLatin1(kSchema)));
            QVERIFY(raw.exec(QStringLiteral("INSERT INTO answers (at, kind, state, answer, correct) VALUES "
                                            "('2026-11-30T10:00:00.000Z', 1, 1, 'Stuttgart', 1)")));
            if (kind == QLatin1String("other")) {
                QVERIFY(raw.exec(QStringLiteral("PRAGMA application_id = 42")));
                QVERIFY(raw.exec(QStringLiteral("PRAGMA user_version = 1")));
            }
        }
        // Journal files beside it, which must not be replayed into the fresh file.
        const QByteArray original = Bytes(file), wal = RandomBytes(4000, 11), shm = RandomBytes(32768, 13);
        QVERIFY(Write(file + QStringLiteral("-wal"), wal));
        QVERIFY(Write(file + QStringLiteral("-shm"), shm));
        // 10:00 UTC is 11:00 in Berlin.
        const QString aside = file + U(".beschädigt-20261201-110000");
        QString newPath = aside;
        if (nameTaken) {
            QVERIFY(Write(aside, "mine"));
            newPath = aside + QStringLiteral("-2");
        }

        clockNow = kStart;
        clockStep = 0;
        TLearnLog log(file);
        QVERIFY(log.record(4, 9, QStringLiteral("Potsdam"), false));
        QCOMPARE(log.takeMessages(),
                 QStringList(U("Der Lernstand in %1 war beschädigt und wurde als %2 beiseitegelegt. Ein neuer "
                               "Lernstand wurde begonnen.")
                                 .arg(file, newPath)));
        QCOMPARE(Bytes(newPath), original);
        QCOMPARE(Bytes(newPath + QStringLiteral("-wal")), wal);
        QVERIFY(QFileInfo::exists(newPath + QStringLiteral("-shm")));
        if (nameTaken)
            QCOMPARE(Bytes(aside), QByteArray("mine"));
        // The fresh file holds the new answer only.
        const TLearnRead r = log.read();
        QVERIFY(r.ok);
        QCOMPARE(r.answers, QList<TLearnAnswer>({{kStart, 4, 9, QStringLiteral("Potsdam"), false}}));
        QCOMPARE(r.skipped, qsizetype(0));
        QVERIFY(log.record(4, 10, QStringLiteral("Düsseldorf"), true));
        QVERIFY(log.takeMessages().isEmpty());
        QCOMPARE(Bytes(newPath), original);
        QCOMPARE(Bytes(newPath + QStringLiteral("-wal")), wal);
        TRaw raw(file);
        QCOMPARE(raw.value(QStringLiteral("PRAGMA application_id")).toLongLong(), 1447382095LL);
    }

    // A file of the first version (kinds 1 to 6) is brought up to the second, its rows kept, and
    // takes kind 7 from then on.
    void olderVersionMigrated()
    {
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        {
            TRaw raw(file);
            QVERIFY(raw.exec(QString::fromLatin1(kSchema)));
            QVERIFY(raw.exec(QStringLiteral("INSERT INTO answers (at, kind, state, answer, correct) VALUES "
                                            "('2026-11-30T10:00:00.000Z', 6, 5, 'Bremen', 1)")));
            QVERIFY(raw.exec(QStringLiteral("PRAGMA application_id = 1447382095")));
            QVERIFY(raw.exec(QStringLiteral("PRAGMA user_version = 1")));
        }
        {
            TLearnLog log(file);
            QVERIFY(log.record(7, 16, U("Thüringen"), true));
            QVERIFY(log.takeMessages().isEmpty());
            const TLearnRead r = log.read();
            QCOMPARE(r.skipped, qsizetype(0));
            QCOMPARE(r.answers.size(), 2);
            QCOMPARE(r.answers[0], (TLearnAnswer{1796032800000, 6, 5, QStringLiteral("Bremen"), true}));
            QCOMPARE(r.answers[1].kind, 7);
            QCOMPARE(r.answers[1].answer, U("Thüringen"));
        }
        TRaw raw(file);
        QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), 2);
    }

    // A read after a read is served from what the log holds, yet never misses a row: those this
    // log wrote since, nor those another program wrote meanwhile.
    void readsAgainSeeEveryRow()
    {
        TLearnLog mine(file), other(file);
        QVERIFY(mine.record(1, 1, QStringLiteral("Stuttgart"), true));
        QCOMPARE(mine.read().answers.size(), 1);
        QVERIFY(mine.record(1, 2, QStringLiteral("München"), true));
        QVERIFY(other.record(1, 3, QStringLiteral("Berlin"), false));
        QVERIFY(mine.record(1, 4, QStringLiteral("Potsdam"), true));
        const QList<TLearnAnswer> a = mine.read().answers;
        QCOMPARE(a.size(), 4);
        QCOMPARE(QList<int>({a[0].state, a[1].state, a[2].state, a[3].state}), QList<int>({1, 2, 3, 4}));
        QCOMPARE(a[2].answer, QStringLiteral("Berlin"));
        QCOMPARE(mine.read().answers, a); // and once more, unchanged
        QVERIFY(other.record(1, 5, QStringLiteral("Bremen"), true));
        QCOMPARE(mine.read().answers.size(), 5);
    }

    // A newer version's file is never written to, not even a pragma; its known rows are read.
    void newerVersion()
    {
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        {
            TRaw raw(file);
            QVERIFY(raw.exec(QString::fromLatin1(kSchema)));
            QVERIFY(raw.exec(QStringLiteral("INSERT INTO answers (at, kind, state, answer, correct) VALUES "
                                            "('2026-11-30T10:00:00.000Z', 1, 5, 'Bremen', 1),"
                                            "('2026-11-30T10:01:00.000Z', 8, 5, 'Bremen', 0)")));
            QVERIFY(raw.exec(QStringLiteral("PRAGMA application_id = 1447382095")));
            QVERIFY(raw.exec(QStringLiteral("PRAGMA user_version = 3")));
        }
        const QByteArray before = Bytes(file);
        const QStringList filesBefore = QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files);
        QCOMPARE(filesBefore, QStringList({"lernstand.sqlite"}));

        TLearnLog log(file);
        QVERIFY(!log.record(1, 1, QStringLiteral("Stuttgart"), true));
        QCOMPARE(log.takeMessages(),
                 QStringList(U("Der Lernstand in %1 stammt von einer neueren Version von Velora. Das Quiz läuft "
                               "weiter, ohne Antworten aufzuzeichnen.")
                                 .arg(file)));
        QVERIFY(!log.record(2, 3, QStringLiteral("Berlin"), true));
        QVERIFY(log.takeMessages().isEmpty());
        QCOMPARE(log.pendingCount(), qsizetype(0));
        QVERIFY(log.flush());
        const TLearnRead r = log.read();
        QVERIFY(r.ok);
        QCOMPARE(r.answers, QList<TLearnAnswer>({{1796032800000, 1, 5, QStringLiteral("Bremen"), true}}));
        QCOMPARE(r.skipped, qsizetype(1));
        QCOMPARE(Bytes(file), before);
        QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files), filesBefore);
    }

    // A file standing where the folder should be: the answers wait in memory, the user is told
    // once, and they are written with their own times once the way is clear.
    void folderCannotBeMade()
    {
        const QString folder = dir->filePath(QStringLiteral("data/velora"));
        QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("data"))));
        QVERIFY(Write(folder, "im Weg"));
        TLearnLog log(file);
        QVERIFY(!log.record(1, 1, QStringLiteral("Stuttgart"), true));
        QCOMPARE(log.takeMessages(), QStringList(U("Der Lernstand kann nicht gespeichert werden: der Ordner %1 kann "
                                                   "nicht angelegt werden. Das Quiz läuft weiter.")
                                                     .arg(folder)));
        QVERIFY(!log.record(1, 2, QStringLiteral("Augsburg"), false));
        QVERIFY(!log.record(1, 3, QStringLiteral("Berlin"), true));
        QVERIFY(log.takeMessages().isEmpty());
        QCOMPARE(log.pendingCount(), qsizetype(3));
        QCOMPARE(log.unsavedText(), U("3 Antworten konnten nicht in den Lernstand geschrieben werden."));
        const QList<TLearnAnswer> first{
            {kStart, 1, 1, QStringLiteral("Stuttgart"), true},
            {kStart + 1500, 1, 2, QStringLiteral("Augsburg"), false},
            {kStart + 3000, 1, 3, QStringLiteral("Berlin"), true},
        };
        TLearnRead r = log.read();
        QVERIFY(r.ok);
        QCOMPARE(r.answers, first);
        QVERIFY(!log.flush());
        QCOMPARE(Bytes(folder), QByteArray("im Weg"));

        QVERIFY(QFile::remove(folder));
        QVERIFY(log.record(1, 4, QStringLiteral("Potsdam"), true));
        QCOMPARE(log.pendingCount(), qsizetype(0));
        QVERIFY(log.unsavedText().isEmpty());
        QVERIFY(log.takeMessages().isEmpty());
        TLearnLog again(file);
        QList<TLearnAnswer> all = first;
        all << TLearnAnswer{kStart + 6000, 1, 4, QStringLiteral("Potsdam"), true}; // the read took a reading too
        QCOMPARE(again.read().answers, all);
    }

    void unsavedText_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "1 Antwort konnte nicht in den Lernstand geschrieben werden.";
        QTest::newRow("2") << 2 << "2 Antworten konnten nicht in den Lernstand geschrieben werden.";
    }

    void unsavedText()
    {
        QFETCH(int, n);
        QFETCH(QString, text);
        QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("data"))));
        QVERIFY(Write(dir->filePath(QStringLiteral("data/velora")), "im Weg"));
        TLearnLog log(file);
        for (int i = 0; i < n; ++i)
            QVERIFY(!log.record(1, 1, QStringLiteral("x"), true));
        QCOMPARE(log.unsavedText(), text);
    }

    // A full disk: told once, nothing lost once there is room again, an export not half written.
    void diskFull()
    {
        if (::geteuid() != 0)
            QSKIP("mounting a small file system for the full disk needs root");
        const QString where = dir->filePath(QStringLiteral("small"));
        TMount mount(where, "1m");
        if (!mount.mounted())
            QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here: %1").arg(mount.error())));
        const QString path = where + QStringLiteral("/velora/lernstand.sqlite");
        QList<TLearnAnswer> want;
        {
            TLearnLog log(path);
            QVERIFY(log.record(1, 1, QStringLiteral("Stuttgart"), true));
            want << TLearnAnswer{kStart, 1, 1, QStringLiteral("Stuttgart"), true};
            // Enough that an export needs more room than the last export's file frees.
            for (int i = 0; i < 40; ++i) {
                const QString answer = QStringLiteral("vorher-%1-").arg(i) + QString(300, QLatin1Char('w'));
                want << TLearnAnswer{clockNow, 4, 1 + i % 16, answer, true};
                QVERIFY(log.record(4, 1 + i % 16, answer, true));
            }
            const QString exported = where + QStringLiteral("/lernstand.csv");
            QVERIFY(Write(exported, "die letzte Ausfuhr"));
            // Fills the disk to the last byte.
            const QString filler = where + QStringLiteral("/filler");
            const auto fill = [&] {
                QFile f(filler);
                if (!f.open(QIODevice::Append))
                    return false;
                const QByteArray block(4096, 'f');
                while (f.write(block) == block.size() && f.flush()) {
                }
                const QByteArray byte(1, 'f');
                while (f.write(byte) == 1 && f.flush()) {
                }
                return true;
            };
            QVERIFY(fill());
            // Closing after a failure may free a page or two of journal, so that some of the later
            // answers get in: three failures, and the last left waiting.
            int failed = 0;
            for (int i = 0; i < 400 && failed < 3; ++i) {
                const QString answer = QStringLiteral("voll-%1-").arg(i) + QString(300, QLatin1Char('v'));
                want << TLearnAnswer{clockNow, 2, 1 + i % 16, answer, false};
                if (!log.record(2, 1 + i % 16, answer, false))
                    ++failed;
            }
            QCOMPARE(failed, 3);
            QVERIFY(log.pendingCount() >= 1);
            QCOMPARE(log.unsavedText(), log.pendingCount() == 1
                                            ? U("1 Antwort konnte nicht in den Lernstand geschrieben werden.")
                                            : U("%1 Antworten konnten nicht in den Lernstand geschrieben werden.")
                                                  .arg(log.pendingCount()));
            QCOMPARE(log.takeMessages(), QStringList(U("Der Lernstand kann nicht gespeichert werden: die Platte ist voll. "
                                                       "Das Quiz läuft weiter.")));
            // An export that does not fit leaves the last one as it was.
            QVERIFY(fill());
            const TLearnExport e = log.exportCsv(exported, Captions());
            QVERIFY(!e.ok);
            QCOMPARE(Bytes(exported), QByteArray("die letzte Ausfuhr"));
            QVERIFY(QFile::remove(filler));
            QVERIFY(log.record(3, 5, QStringLiteral("Bremen"), true));
            want << TLearnAnswer{clockNow - 1500, 3, 5, QStringLiteral("Bremen"), true};
            QCOMPARE(log.pendingCount(), qsizetype(0));
            QVERIFY(log.takeMessages().isEmpty());
        }
        TLearnLog again(path);
        const TLearnRead r = again.read();
        QCOMPARE(r.answers, want);
        TRaw raw(path);
        QCOMPARE(raw.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // Another program holds the file for 10 s while 20 answers are given: the window's timer goes
    // on firing, nothing is said for the first seconds and the lock once after that, and within
    // 2 s of the release every answer is in the file in order, with no further answer.
    void lockedByAnotherProgram_data()
    {
        QTest::addColumn<QString>("fileSystem"); // of the record's folder, as the mount table says
        QTest::addColumn<QString>("hold");
        QTest::addColumn<int>("journal");        // the file's header: 2 WAL, 1 the rollback journal
        QTest::addColumn<bool>("readsHeld");     // whether reading must wait for the other program too
        QTest::newRow("WAL, another program writing") << "ext4" << "BEGIN IMMEDIATE" << 2 << false;
        QTest::newRow("rollback journal, another program writing") << "nfs4" << "BEGIN IMMEDIATE" << 1 << false;
        QTest::newRow("rollback journal, another program holding it whole") << "nfs4" << "BEGIN EXCLUSIVE" << 1 << true;
    }

    void lockedByAnotherProgram()
    {
        QFETCH(QString, fileSystem);
        QFETCH(QString, hold);
        QFETCH(int, journal);
        QFETCH(bool, readsHeld);
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        const QString table = dir->filePath(QStringLiteral("mountinfo"));
        QVERIFY(Write(table, MountTable(QFileInfo(file).absolutePath(), fileSystem)));
        TLearnLog log(file, table);
        int shown = 0;
        log.setMessageHandler([&] { ++shown; });
        QVERIFY(log.record(1, 1, QStringLiteral("vorher"), true));
        QCOMPARE(log.read().answers.size(), 1);
        QCOMPARE(HeaderJournal(file), journal);

        QProcess holder;
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), file, hold, QStringLiteral("10000")});
        QVERIFY(holder.waitForStarted(10000));
        QByteArray out;
        QVERIFY2(WaitForLine(&holder, "held", out), "the other program never held the file");

        // The window's timer: its longest gap while the answers are given.
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer tick;
        tick.setInterval(20);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, sinceTick.restart());
        });
        sinceTick.start();
        tick.start();
        QStringList want{QStringLiteral("vorher")};
        for (int i = 0; i < 20; ++i) {
            const QString answer = QStringLiteral("a-%1").arg(i);
            want << answer;
            QVERIFY(!log.record(1 + i % 7, 1 + i % 16, answer, i % 2 == 0));
            if (i == 8) // 3.2 s after the lock: not said yet
                QVERIFY(log.takeMessages().isEmpty());
            QTest::qWait(400);
        }
        QCOMPARE(log.pendingCount(), qsizetype(20));
        // Reading never waits: the last state written, then the answers waiting, in order; where
        // the other program holds the file whole, what was read before, and it says so.
        const TLearnRead r = log.read();
        QStringList read;
        for (const TLearnAnswer &a : r.answers)
            read << a.answer;
        QCOMPARE(read, want);
        QCOMPARE(r.busy, readsHeld);
        QVERIFY(r.ok);
        // The lock said once, after its first seconds.
        QCOMPARE(log.takeMessages(), QStringList(kLockMessage));

        QVERIFY2(WaitForLine(&holder, "released", out, 15000), "the other program never let go");
        QElapsedTimer released;
        released.start();
        QTRY_COMPARE_WITH_TIMEOUT(log.pendingCount(), qsizetype(0), 2000);
        tick.stop();
        QVERIFY2(longestGap < 1000, qPrintable(QStringLiteral("the timer waited %1 ms").arg(longestGap)));
        QVERIFY(holder.state() == QProcess::NotRunning || holder.waitForFinished(10000));
        QCOMPARE(holder.exitCode(), 0);
        TRaw raw(file);
        QCOMPARE(raw.column(QStringLiteral("SELECT answer FROM answers ORDER BY id")), want);
        QCOMPARE(HeaderJournal(file), journal);
        QVERIFY(log.takeMessages().isEmpty());
        QVERIFY(shown <= 1);
    }

    // kill -9 while answers wait for another program's lock: every answer written before is
    // there, the file is sound; the waiting ones were only in the killed program's memory.
    void killedWhilePending()
    {
        QProcess *child = StartChild(this, file, -1, QStringLiteral("p"), QStringLiteral("kill"));
        QVERIFY(child->waitForStarted(10000));
        QByteArray out;
        while (Acknowledged(out) < 5 && child->state() == QProcess::Running) {
            child->waitForReadyRead(10000);
            out += child->readAllStandardOutput();
        }
        {
            TRaw raw(file, QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
            QVERIFY(raw.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QTest::qWait(500); // the child goes on answering into its memory
            out += child->readAllStandardOutput();
            const int before = Acknowledged(out);
            QTest::qWait(500);
            out += child->readAllStandardOutput();
            QCOMPARE(Acknowledged(out), before); // nothing written while held
            ::kill(pid_t(child->processId()), SIGKILL);
            QVERIFY(child->waitForFinished(10000));
            out += child->readAllStandardOutput();
            QVERIFY(raw.exec(QStringLiteral("ROLLBACK")));
        }
        delete child;
        const int acknowledged = Acknowledged(out);
        QVERIFY(acknowledged >= 5);
        TRaw raw(file);
        QCOMPARE(raw.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QStringList want;
        for (int i = 0; i < acknowledged; ++i)
            want << QStringLiteral("p-%1").arg(i);
        QCOMPARE(raw.column(QStringLiteral("SELECT answer FROM answers ORDER BY id")), want);
    }

    // Which mount holds a folder, and which file systems are a network's.
    void mountType_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("network");
        const QByteArray root = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
        QTest::newRow("the root") << root << "/home/lea/.local/share/velora" << "ext4" << false;
        QTest::newRow("an NFS home")
            << root + "40 22 0:45 / /home rw,relatime shared:20 - nfs4 srv:/home rw,vers=4.2\n"
            << "/home/lea/.local/share/velora" << "nfs4" << true;
        QTest::newRow("the mount point itself")
            << root + "40 22 0:45 / /home/lea rw - cifs //srv/lea rw\n" << "/home/lea" << "cifs" << true;
        QTest::newRow("a name that only begins like the mount point")
            << root + "40 22 0:45 / /home/le rw - nfs srv:/le rw\n" << "/home/lea" << "ext4" << false;
        QTest::newRow("the longest mount point")
            << root + "40 22 0:45 / /home rw - nfs4 srv:/home rw\n41 40 0:46 / /home/lea/local rw - ext4 /dev/sdb1 rw\n"
            << "/home/lea/local/velora" << "ext4" << false;
        QTest::newRow("the later of two mounts on one point")
            << root + "40 22 0:45 / /home rw - ext4 /dev/sdb1 rw\n41 22 0:46 / /home rw - fuse.sshfs lea@srv: rw\n"
            << "/home/lea" << "fuse.sshfs" << true;
        QTest::newRow("optional fields, and a blank in the mount point")
            << root + "40 22 0:45 / /media/Neuer\\040Ordner rw shared:7 master:3 - smb3 //srv/x rw\n"
            << "/media/Neuer Ordner/velora" << "smb3" << true;
        QTest::newRow("a local FUSE file system") << root + "40 22 0:45 / /home rw - fuse.bindfs /srv/home rw\n"
                                                  << "/home/lea" << "fuse.bindfs" << false;
        QTest::newRow("a broken line") << root + "40 22 0:45 / /home rw nfs4\n" << "/home/lea" << "ext4" << false;
        QTest::newRow("no table") << QByteArray() << "/home/lea" << "" << false;
    }

    void mountType()
    {
        QFETCH(QByteArray, table);
        QFETCH(QString, path);
        QFETCH(QString, type);
        QFETCH(bool, network);
        QCOMPARE(LearnMountType(table, path), type);
        QCOMPARE(IsNetworkFileSystem(LearnMountType(table, path)), network);
    }

    // On a network home the record keeps the rollback journal from the start; elsewhere WAL.
    void networkHome_data()
    {
        QTest::addColumn<QString>("fileSystem");
        QTest::addColumn<int>("journal");
        QTest::newRow("NFS") << "nfs4" << 1;
        QTest::newRow("SMB") << "cifs" << 1;
        QTest::newRow("sshfs") << "fuse.sshfs" << 1;
        QTest::newRow("a local disk") << "ext4" << 2;
    }

    void networkHome()
    {
        QFETCH(QString, fileSystem);
        QFETCH(int, journal);
        const QString folder = QFileInfo(file).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        const QString table = dir->filePath(QStringLiteral("mountinfo"));
        QVERIFY(Write(table, MountTable(folder, fileSystem)));
        {
            TLearnLog log(file, table);
            QVERIFY(log.record(1, 1, QStringLiteral("Stuttgart"), true));
            QCOMPARE(HeaderJournal(file), journal);
            // While open, a WAL file has its -wal beside it; the rollback journal leaves none.
            QCOMPARE(QFileInfo::exists(file + QStringLiteral("-wal")), journal == 2);
            QVERIFY(log.record(1, 2, QStringLiteral("München"), true));
            QVERIFY(log.takeMessages().isEmpty());
        }
        // A record begun on a local disk, carried to a network home, leaves WAL there.
        if (journal == 1) {
            QVERIFY(QFile::remove(file));
            {
                TLearnLog local(file, dir->filePath(QStringLiteral("none")));
                QVERIFY(local.record(1, 3, QStringLiteral("Berlin"), true));
                QCOMPARE(HeaderJournal(file), 2);
            }
            TLearnLog log(file, table);
            QVERIFY(log.record(1, 4, QStringLiteral("Potsdam"), true));
            QCOMPARE(HeaderJournal(file), 1);
            QCOMPARE(log.read().answers.size(), 2);
            QVERIFY(log.takeMessages().isEmpty());
        }
    }

    // Where a shared mapping of WAL's -shm fails (a FUSE mount with direct_io; here a shim
    // preloaded by CTest, which refuses every shared mapping of a "-shm"), the record falls back
    // to the rollback journal, without a message: every answer is written, also into a file
    // that WAL was set on elsewhere.
    void noSharedMemory()
    {
        if (qEnvironmentVariableIsEmpty("VELORA_SHM_SHIM"))
            QSKIP("run by CTest as tst_learnlog_noshm, with the shim preloaded");
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QVERIFY2(!SharedMapWorks(QFileInfo(file).absolutePath()), "the shim does not refuse shared mappings");
        // A record made where WAL works: a child without the shim.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("LD_PRELOAD"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), file, QStringLiteral("3"), QStringLiteral("w"), QStringLiteral("exit")});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(HeaderJournal(file), 2);
        ExpectEveryAnswer(file, {QStringLiteral("w-0"), QStringLiteral("w-1"), QStringLiteral("w-2")});
        // And a new one.
        QVERIFY(QFile::remove(file));
        ExpectEveryAnswer(file, {});
    }

    // The same on a real FUSE mount, bindfs with direct_io, where the kernel refuses a shared
    // mapping.
    void bindfsDirectIo()
    {
        if (::geteuid() != 0)
            QSKIP("mounting bindfs needs root");
        const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
        if (bindfs.isEmpty())
            QSKIP("bindfs is not installed (scripts/deps.d/learning.txt)");
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
            QSKIP("no /dev/fuse here (a container without FUSE)");
        const QString source = dir->filePath(QStringLiteral("bind-source")), where = dir->filePath(QStringLiteral("bind"));
        QVERIFY(QDir().mkpath(source) && QDir().mkpath(where));
        QProcess mount;
        mount.start(bindfs, {QStringLiteral("-o"), QStringLiteral("direct_io"), source, where});
        if (!mount.waitForFinished(30000) || mount.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("bindfs cannot mount here: %1").arg(QString::fromLocal8Bit(mount.readAllStandardError()))));
        const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(where).constData(), MNT_DETACH); });
        if (SharedMapWorks(where))
            QSKIP("a shared mapping works on this bindfs: nothing to fall back from");
        ExpectEveryAnswer(where + QStringLiteral("/velora/lernstand.sqlite"), {});
    }

    // A folder on a read-only file system: the reason in German, naming no temporary file.
    void readOnlyFolder()
    {
        if (::geteuid() != 0)
            QSKIP("mounting a file system needs root");
        const QString where = dir->filePath(QStringLiteral("ro"));
        TMount mount(where, "1m");
        if (!mount.mounted())
            QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here: %1").arg(mount.error())));
        QVERIFY(QDir().mkpath(where + QStringLiteral("/velora")));
        QVERIFY(::mount("velora-test", QFile::encodeName(where).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0);
        TLearnLog log(where + QStringLiteral("/velora/lernstand.sqlite"));
        QVERIFY(!log.record(1, 1, QStringLiteral("Stuttgart"), true));
        const QStringList messages = log.takeMessages();
        QCOMPARE(messages, QStringList(U("Der Lernstand kann nicht gespeichert werden: das Dateisystem ist nur lesbar. "
                                         "Das Quiz läuft weiter.")));
    }

    // The reasons for SQLite's codes, with and without the system's error number behind them.
    void sqliteReasons_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("system");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full") << 13 << 0 << "die Platte ist voll";
        QTest::newRow("disk I/O error, the disk full") << (10 | (13 << 8)) << ENOSPC << "die Platte ist voll";
        QTest::newRow("busy") << 5 << 0 << "die Datei ist gesperrt";
        QTest::newRow("locked, shared cache") << (6 | (1 << 8)) << 0 << "die Datei ist gesperrt";
        QTest::newRow("cannot open, no rights") << 14 << EACCES << "keine Schreibrechte im Ordner /home/lea/velora";
        QTest::newRow("cannot open, no folder") << 14 << ENOENT << "der Ordner fehlt";
        QTest::newRow("read-only mount") << (8 | (3 << 8)) << EROFS << "das Dateisystem ist nur lesbar";
        QTest::newRow("read-only file") << 8 << 0 << "keine Schreibrechte für die Datei /home/lea/velora/lernstand.sqlite";
        QTest::newRow("shared memory") << (10 | (21 << 8)) << 0 << "Fehler 5386";
        QTest::newRow("damaged") << 11 << 0 << "die Datei /home/lea/velora/lernstand.sqlite ist beschädigt";
    }

    void sqliteReasons()
    {
        QFETCH(int, code);
        QFETCH(int, system);
        QFETCH(QString, reason);
        QCOMPARE(vel::SqliteReason(code, system, QStringLiteral("/home/lea/velora"),
                                   QStringLiteral("/home/lea/velora/lernstand.sqlite")),
                 reason);
    }

    // Hostile rows are skipped and counted, the good ones returned in the order written.
    void hostileRows()
    {
        {
            TLearnLog log(file);
            QVERIFY(log.record(1, 1, QStringLiteral("Stuttgart"), true));
            QVERIFY(log.record(5, 16, QStringLiteral("16.jpg"), true));
        }
        TRaw raw(file);
        const QString insert = QStringLiteral("INSERT INTO answers (at, kind, state, answer, correct) VALUES (%1)");
        const QStringList hostile{
            "'2026-12-01T09:00:00.000Z', 1, 0, 'a', 1",
            "'2026-12-01T09:00:00.000Z', 1, 17, 'a', 1",
            "'2026-12-01T09:00:00.000Z', 1, -3, 'a', 1",
            "'2026-12-01T09:00:00.000Z', 99, 1, 'a', 1",
            "'2026-12-01T09:00:00.000Z', 0, 1, 'a', 1",
            "'2026-12-01T09:00:00.000Z', 8, 1, 'a', 1",
            "NULL, 1, 1, 'a', 1",
            "'2026-12-01T09:00:00.000Z', NULL, 1, 'a', 1",
            "'2026-12-01T09:00:00.000Z', 1, NULL, 'a', 1",
            "'2026-12-01T09:00:00.000Z', 1, 1, NULL, 1",
            "'2026-12-01T09:00:00.000Z', 1, 1, 'a', NULL",
            "'2026-12-01T09:00:00.000Z', 'eins', 1, 'a', 1",
            "'2026-12-01T09:00:00.000Z', 1, 2.5, 'a', 1",
            "'2026-12-01T09:00:00.000Z', 1, 1, X'00FF', 1",
            "'2026-12-01T09:00:00.000Z', 1, 1, 'a', 2",
            "'2026-12-01T09:00:00.000Z', 1, 1, 'a', 'ja'",
            "'2026-12-01T09:00:00.000Z', 1, 1, printf('%.*c', 1000001, 'x'), 0",
            "'2026-12-01T09:00:00.000Z', 1, 1, printf('%.*c', 1001, 'x'), 0",
            "'2026-12-01 09:00:00.000Z', 1, 1, 'a', 1",
            "'2026-02-30T09:00:00.000Z', 1, 1, 'a', 1",
            "'gestern', 1, 1, 'a', 1",
            "'2026-12-01T09:00:00.000+01', 1, 1, 'a', 1",
            "1796119200000, 1, 1, 'a', 1",
            "X'323032362D31322D30315430393A30303A30302E3030305A', 1, 1, 'a', 1",
        };
        for (const QString &values : hostile)
            QVERIFY(raw.exec(insert.arg(values)));
        // Good rows: one earlier than the log's, one of exactly 1000 characters.
        QVERIFY(raw.exec(insert.arg(QStringLiteral("'2026-12-01T08:00:00.000Z', 2, 3, 'Berlin', 0"))));
        QVERIFY(raw.exec(insert.arg(QStringLiteral("'2026-12-01T11:00:00.000Z', 6, 8, printf('%.*c', 1000, 'y'), 1"))));
        QCOMPARE(raw.value(QStringLiteral("SELECT count(*) FROM answers")).toInt(), 2 + 24 + 2);

        TLearnLog log(file);
        const TLearnRead r = log.read();
        QVERIFY(r.ok);
        QCOMPARE(r.skipped, qsizetype(24));
        QCOMPARE(r.answers, QList<TLearnAnswer>({
                                {kStart, 1, 1, QStringLiteral("Stuttgart"), true},
                                {kStart + 1500, 5, 16, QStringLiteral("16.jpg"), true},
                                {1796112000000, 2, 3, QStringLiteral("Berlin"), false},
                                {1796122800000, 6, 8, QString(1000, QLatin1Char('y')), true},
                            }));
        // Writing goes on beside them.
        QVERIFY(log.record(1, 2, QStringLiteral("München"), true));
        QCOMPARE(log.read().skipped, qsizetype(24));
    }

    // A file removed while the program runs: the next answer begins a fresh one.
    void removedWhileOpen()
    {
        TLearnLog log(file);
        QVERIFY(log.record(1, 1, QStringLiteral("Stuttgart"), true));
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(suffix));
        QVERIFY(log.record(1, 2, QStringLiteral("München"), true));
        TRaw raw(file);
        QCOMPARE(raw.answers(), QStringList({U("München")}));
    }

    // reset() sets the file aside with its journal files (held open by another reader here);
    // the next answer begins a fresh record; the old one stays readable.
    void reset()
    {
        TLearnLog log(file);
        QVERIFY(log.record(1, 1, QStringLiteral("Stuttgart"), true));
        QVERIFY(log.record(1, 2, QStringLiteral("München"), false));
        const QString aside = file + U(".zurückgesetzt-20261201-110003");
        {
            TRaw reader(file);
            QCOMPARE(reader.value(QStringLiteral("SELECT count(*) FROM answers")).toInt(), 2);
            QVERIFY(QFileInfo::exists(file + QStringLiteral("-wal")));
            QVERIFY(log.reset());
            for (const char *suffix : {"", "-wal", "-shm"}) {
                QVERIFY(!QFileInfo::exists(file + QLatin1String(suffix)));
                QVERIFY2(QFileInfo::exists(aside + QLatin1String(suffix)), suffix);
            }
        }
        QVERIFY(log.takeMessages().isEmpty());
        QVERIFY(log.read().answers.isEmpty());
        QVERIFY(log.record(1, 3, QStringLiteral("Berlin"), true));
        QCOMPARE(log.read().answers.size(), 1);
        TLearnLog old(aside);
        QCOMPARE(old.read().answers, QList<TLearnAnswer>({{kStart, 1, 1, QStringLiteral("Stuttgart"), true},
                                                          {kStart + 1500, 1, 2, QStringLiteral("München"), false}}));
    }

    // The export, byte for byte, and as Python's csv module reads it.
    void csv()
    {
        {
            TLearnLog log(file);
            QVERIFY(log.record(1, 2, QStringLiteral("München"), true));
            QVERIFY(log.record(2, 12, U("Saar;brücken"), false));
            QVERIFY(log.record(2, 13, U("\"Dresden\" Stadt"), false));
            QVERIFY(log.record(2, 16, U("Er\nfurt"), false));
            QVERIFY(log.record(6, 10, U("Düsseldorf \r\n"), false));
            QVERIFY(log.record(3, 5, QString(), false));
        }
        TRaw(file).exec(QStringLiteral("INSERT INTO answers (at, kind, state, answer, correct) VALUES "
                                       "('gestern', 1, 1, 'a', 1)"));
        const QString out = dir->filePath(QStringLiteral("lernstand.csv"));
        TLearnLog log(file);
        const TLearnExport e = log.exportCsv(out, Captions());
        QVERIFY2(e.ok, qPrintable(e.error));
        QCOMPARE(e.written, qsizetype(6));
        QCOMPARE(e.skipped, qsizetype(1));
        const QByteArray want = "\xEF\xBB\xBF"
                                "Zeitpunkt;Quizart;Bundesland;Antwort;Ergebnis\r\n"
                                "2026-12-01T10:00:00.000Z;Hauptstädte (Liste);Bayern;München;richtig\r\n"
                                "2026-12-01T10:00:01.500Z;Hauptstädte (manuell);Saarland;\"Saar;brücken\";falsch\r\n"
                                "2026-12-01T10:00:03.000Z;Hauptstädte (manuell);Sachsen;\"\"\"Dresden\"\" Stadt\";falsch\r\n"
                                "2026-12-01T10:00:04.500Z;Hauptstädte (manuell);Thüringen;\"Er\nfurt\";falsch\r\n"
                                "2026-12-01T10:00:06.000Z;Lage (Karte);Nordrhein-Westfalen;\"Düsseldorf \r\n\";falsch\r\n"
                                "2026-12-01T10:00:07.500Z;Landesflächen;Bremen;;falsch\r\n";
        QCOMPARE(Bytes(out), want);

        QProcess python;
        python.start(QStringLiteral("python3"), {QStringLiteral(VELORA_LEARNCSV_SCRIPT), out});
        QVERIFY(python.waitForFinished(30000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        const QList<QStringList> wantRows{
            {"Zeitpunkt", "Quizart", "Bundesland", "Antwort", "Ergebnis"},
            {"2026-12-01T10:00:00.000Z", U("Hauptstädte (Liste)"), "Bayern", U("München"), "richtig"},
            {"2026-12-01T10:00:01.500Z", U("Hauptstädte (manuell)"), "Saarland", U("Saar;brücken"), "falsch"},
            {"2026-12-01T10:00:03.000Z", U("Hauptstädte (manuell)"), "Sachsen", "\"Dresden\" Stadt", "falsch"},
            {"2026-12-01T10:00:04.500Z", U("Hauptstädte (manuell)"), U("Thüringen"), "Er\nfurt", "falsch"},
            {"2026-12-01T10:00:06.000Z", "Lage (Karte)", "Nordrhein-Westfalen", U("Düsseldorf \r\n"), "falsch"},
            {"2026-12-01T10:00:07.500Z", U("Landesflächen"), "Bremen", "", "falsch"},
        };
        QCOMPARE(rows.size(), wantRows.size());
        for (int i = 0; i < rows.size(); ++i) {
            QStringList got;
            for (const QJsonValue &v : rows[i].toArray())
                got << v.toString();
            QCOMPARE(got, wantRows[i]);
        }
    }

    // An export that cannot be written leaves nothing behind.
    void csvNotWritten()
    {
        TLearnLog log(file);
        QVERIFY(log.record(1, 2, QStringLiteral("München"), true));
        const QString out = dir->filePath(QStringLiteral("fehlt/lernstand.csv"));
        const TLearnExport e = log.exportCsv(out, Captions());
        QVERIFY(!e.ok);
        QVERIFY(e.error.startsWith(U("Die Datei %1 kann nicht geschrieben werden: ").arg(out)));
        QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("fehlt"))));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--hold") == 0)
        return Hold(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0)
        return Child(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]),
                     QString::fromLocal8Bit(argv[5]));
    TestLearnLog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_learnlog.moc"
