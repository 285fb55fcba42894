#include "velprogress/learnlog.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>

#include "platform/clock.h"
#include "platform/failreason.h"
#include "platform/wholefile.h"

// ---- Times ----

namespace {

constexpr int kTimeLength = 24; // "yyyy-MM-ddTHH:mm:ss.zzzZ"
constexpr std::int64_t kMsecsPerDay = 86400000;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back (H. Hinnant's
// algorithms): the stored times are parsed and written by hand, many times faster than QDateTime.
constexpr std::int64_t DaysFromCivil(std::int64_t y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int &y, int &m, int &d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

int DaysInMonth(int y, int m)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// The digits at text[from, from + n) as a number; -1 unless all are ASCII digits.
int Digits(QStringView text, int from, int n)
{
    int v = 0;
    for (int i = from; i < from + n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

void PutDigits(QChar *out, int v, int n)
{
    for (int i = n - 1; i >= 0; --i) {
        out[i] = QChar(char16_t(u'0' + v % 10));
        v /= 10;
    }
}

} // namespace

QString LearnTimeText(std::int64_t msecs)
{
    std::int64_t days = msecs / kMsecsPerDay, rest = msecs % kMsecsPerDay;
    if (rest < 0) {
        rest += kMsecsPerDay;
        --days;
    }
    int y, m, d;
    CivilFromDays(days, y, m, d);
    QString text(kTimeLength, Qt::Uninitialized);
    QChar *out = text.data();
    PutDigits(out, y, 4);
    out[4] = u'-';
    PutDigits(out + 5, m, 2);
    out[7] = u'-';
    PutDigits(out + 8, d, 2);
    out[10] = u'T';
    PutDigits(out + 11, int(rest / 3600000), 2);
    out[13] = u':';
    PutDigits(out + 14, int(rest / 60000 % 60), 2);
    out[16] = u':';
    PutDigits(out + 17, int(rest / 1000 % 60), 2);
    out[19] = u'.';
    PutDigits(out + 20, int(rest % 1000), 3);
    out[23] = u'Z';
    return text;
}

bool ParseLearnTime(QStringView t, std::int64_t &msecs)
{
    if (t.size() != kTimeLength || t[4] != u'-' || t[7] != u'-' || t[10] != u'T' || t[13] != u':'
        || t[16] != u':' || t[19] != u'.' || t[23] != u'Z')
        return false;
    const int y = Digits(t, 0, 4), mo = Digits(t, 5, 2), d = Digits(t, 8, 2);
    const int h = Digits(t, 11, 2), mi = Digits(t, 14, 2), s = Digits(t, 17, 2), ms = Digits(t, 20, 3);
    if (y < 0 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h < 0 || h > 23 || mi < 0 || mi > 59
        || s < 0 || s > 59 || ms < 0)
        return false;
    msecs = DaysFromCivil(y, mo, d) * kMsecsPerDay + ((h * 60 + mi) * 60 + s) * std::int64_t(1000) + ms;
    return true;
}

// ---- CSV ----

namespace {

void AppendField(QByteArray &out, const QString &field)
{
    const QByteArray bytes = field.toUtf8();
    if (!bytes.contains(';') && !bytes.contains('"') && !bytes.contains('\r') && !bytes.contains('\n')) {
        out += bytes;
        return;
    }
    out += '"';
    for (const char c : bytes) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

QByteArray LearnCsv(const QList<TLearnAnswer> &answers, const TLearnCaptions &captions)
{
    QByteArray out;
    out.reserve(64 + answers.size() * 80);
    out += "\xEF\xBB\xBF";
    out += "Zeitpunkt;Quizart;Bundesland;Antwort;Ergebnis\r\n";
    for (const TLearnAnswer &a : answers) {
        AppendField(out, LearnTimeText(a.msecs));
        out += ';';
        AppendField(out, captions[a.kind]);
        out += ';';
        AppendField(out, cStates[a.state]);
        out += ';';
        AppendField(out, a.answer);
        out += ';';
        out += a.correct ? "richtig" : "falsch";
        out += "\r\n";
    }
    return out;
}

// ---- Network homes ----

namespace {

// Octal escapes of the mount table's fields ("\040" for a blank), undone.
QByteArray Unescape(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out += char((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

} // namespace

QString LearnMountType(const QByteArray &mountTable, const QString &path)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray type;
    qsizetype bestLength = -1;
    for (const QByteArray &line : mountTable.split('\n')) {
        // "36 35 98:0 /root /mount/point options [optional fields] - type source super-options"
        const QList<QByteArray> fields = line.trimmed().split(' ');
        const qsizetype dash = fields.indexOf(QByteArray("-"));
        if (fields.size() < 5 || dash < 6 || dash + 1 >= fields.size())
            continue;
        QByteArray point = Unescape(fields[4]);
        while (point.size() > 1 && point.endsWith('/'))
            point.chop(1);
        const bool holds = point == "/" || target == point
                        || (target.startsWith(point) && target.size() > point.size() && target[point.size()] == '/');
        // Of equal mount points the later one, mounted over the earlier.
        if (holds && point.size() >= bestLength) {
            bestLength = point.size();
            type = fields[dash + 1];
        }
    }
    return QString::fromUtf8(type);
}

bool IsNetworkFileSystem(const QString &type)
{
    static const QStringList kernel{QStringLiteral("nfs"),   QStringLiteral("nfs4"),      QStringLiteral("cifs"),
                                    QStringLiteral("smb3"),  QStringLiteral("smbfs"),     QStringLiteral("ncpfs"),
                                    QStringLiteral("afs"),   QStringLiteral("ceph"),      QStringLiteral("glusterfs"),
                                    QStringLiteral("lustre"), QStringLiteral("coda"),     QStringLiteral("davfs")};
    // FUSE file systems that reach another machine.
    static const QStringList fuse{QStringLiteral("sshfs"),    QStringLiteral("rclone"),   QStringLiteral("s3fs"),
                                  QStringLiteral("gcsfuse"),  QStringLiteral("glusterfs"), QStringLiteral("ceph-fuse"),
                                  QStringLiteral("smbnetfs"), QStringLiteral("curlftpfs"), QStringLiteral("davfs2"),
                                  QStringLiteral("httpdirfs"), QStringLiteral("juicefs"), QStringLiteral("goofys"),
                                  QStringLiteral("s3ql"),     QStringLiteral("moosefs"),  QStringLiteral("lizardfs")};
    if (type.startsWith(QLatin1String("fuse.")))
        return fuse.contains(type.mid(5));
    return kernel.contains(type);
}

bool LearnOnNetwork(const QString &folder, const QString &mountTable)
{
    struct statfs fs;
    if (::statfs(QFile::encodeName(folder).constData(), &fs) == 0) {
        switch (static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFUL) {
        case 0x6969UL:     // NFS
        case 0x517BUL:     // SMB
        case 0xFF534D42UL: // CIFS
        case 0xFE534D42UL: // SMB2
        case 0x5346414FUL: // AFS
        case 0x00C36400UL: // Ceph
            return true;
        default: break;
        }
    }
    QFile table(mountTable);
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return IsNetworkFileSystem(LearnMountType(table.readAll(), canonical.isEmpty() ? folder : canonical));
}

// ---- The log ----

namespace {

const QString kDriver = QStringLiteral("QSQLITE");

// Why a statement failed: SQLite's extended result code and the system's error number behind it.
struct TFail {
    int code = 0;
    int system = 0;
    int primary() const { return code & 0xff; }
    bool busy() const { return primary() == SQLITE_BUSY || primary() == SQLITE_LOCKED; }
    bool damage() const { return primary() == SQLITE_CORRUPT || primary() == SQLITE_NOTADB; }
};

// The connection's own sqlite3 handle, for what Qt SQL does not say: the extended code, the
// system's error number, the busy timeout, and a fetch without a QVariant per value.
sqlite3 *Handle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

TFail FailOf(const QSqlError &error, sqlite3 *handle)
{
    TFail f;
    bool ok = false;
    f.code = error.nativeErrorCode().toInt(&ok);
    if (!ok)
        f.code = SQLITE_ERROR;
    if (handle) {
        const int extended = sqlite3_extended_errcode(handle);
        if ((extended & 0xff) == f.primary())
            f.code = extended;
        f.system = sqlite3_system_errno(handle);
    }
    return f;
}

TFail FailOf(sqlite3 *handle)
{
    return TFail{sqlite3_extended_errcode(handle), sqlite3_system_errno(handle)};
}

QString Native(const QString &path) { return QDir::toNativeSeparators(path); }

// Renames without ever replacing an existing file.
bool RenameNoReplace(const QString &from, const QString &to)
{
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) // file systems without RENAME_NOREPLACE
        return false;
    struct stat st;
    if (::lstat(t.constData(), &st) == 0)
        return false;
    return ::rename(f.constData(), t.constData()) == 0;
}

const char *const kCompanions[] = {"", "-wal", "-shm"};

bool Exists(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The file's identity, to notice it being replaced or removed while the connection is open.
struct TFileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const TFileId &) const = default;
};

std::optional<TFileId> FileId(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return TFileId{st.st_dev, st.st_ino};
}

QAtomicInteger<quint64> connectionCount;

// The outcome of looking at an existing file without writing to it.
enum class TCheck { Ours, Blank, Newer, Damaged, Failed };

// The extended codes of the shared memory WAL needs, where it cannot work on this file system.
bool IsShmFault(const TFail &f, const QString &file)
{
    switch (f.code) {
    case SQLITE_IOERR_SHMOPEN:
    case SQLITE_IOERR_SHMMAP: return true;
    case SQLITE_IOERR_SHMSIZE: return f.system != ENOSPC && f.system != EDQUOT; // else the disk is full
    default: break;
    }
    if (f.primary() != SQLITE_CANTOPEN)
        return false;
    // The -shm that could not be opened, not the file itself or its -wal.
    return ::access(QFile::encodeName(file + QLatin1String("-shm")).constData(), R_OK | W_OK) != 0
        && ::access(QFile::encodeName(file).constData(), R_OK | W_OK) == 0;
}

// Whether a shared mapping of a file works in `folder`, as WAL's -shm needs: tried on a file of
// our own. Leaving WAL in exclusive locking mode ignores any other program using the file's WAL
// (it does not see their shared memory) and would lose what they write; so the record leaves WAL
// only where no program can use it, because a shared mapping fails for all.
bool SharedMemoryWorks(const QString &folder)
{
    static QAtomicInteger<quint64> probes;
    const QByteArray name = QFile::encodeName(QStringLiteral("%1/.velora-probe-%2-%3-shm")
                                                  .arg(folder)
                                                  .arg(QCoreApplication::applicationPid())
                                                  .arg(probes.fetchAndAddRelaxed(1)));
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return true; // no file of our own: nothing shows that it fails
    bool works = false;
    constexpr size_t kSize = 32768; // one region of WAL's index
    if (::ftruncate(fd, off_t(kSize)) == 0) {
        void *map = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        works = map != MAP_FAILED;
        if (works)
            ::munmap(map, kSize);
    } else {
        works = true;
    }
    ::close(fd);
    ::unlink(name.constData());
    return works;
}

} // namespace

QString LearnBusyText()
{
    return QStringLiteral("Der Lernstand wird gerade von einem anderen Programm geschrieben; er wird gleich "
                          "aktualisiert.");
}

struct TLearnLog::TImpl {
    QString path;
    QString mountTable;
    QString connection; // the log's own connection name; "<name>-check" and "<name>-read" beside it
    bool open = false;
    bool newer = false; // the file is a newer version's: never written
    TFileId fileId;
    std::optional<QSqlQuery> insert;
    QList<TLearnAnswer> pending;
    QStringList messages;
    bool failureOffered = false;
    // The file's rows as last read, with the answers this log wrote since appended, kept while no
    // other connection has committed to the file (PRAGMA data_version tells): a later read, the
    // due round's say, then costs no fetch. While another program holds the file, it is what
    // there is to show.
    std::optional<TLearnRead> cache;
    qlonglong cacheVersion = -1;
    // The journal: decided at the first open (a network home), changed to the rollback journal for
    // the run when WAL's shared memory fails.
    bool journalDecided = false;
    bool rollback = false;
    // How long a statement waits for another connection's lock, in milliseconds.
    int busyMs = cLearnBusyMs;
    // The attempts that failed since the last success: since when, whether the last one failed
    // on a lock, and why.
    QElapsedTimer failing;
    bool lastBusy = false;
    QString lockReason;
    std::unique_ptr<QTimer> retry;
    std::function<void()> messageHandler;
    // The file whose every page this log has checked.
    std::optional<TFileId> checkedId;

    QSqlDatabase database() const { return QSqlDatabase::database(connection, false); }
    QString folder() const { return QFileInfo(path).absolutePath(); }

    // The reason for the user: names the folder or the record's file, never a temporary one.
    QString reason(const TFail &f) const { return vel::SqliteReason(f.code, f.system, folder(), path); }

    // A connection that could not even be opened has no handle to ask: the system's reason is
    // found where it lies, in the folder or the file.
    TFail openFail(const QSqlError &error, const QString &file) const
    {
        TFail f = FailOf(error, nullptr);
        const QByteArray dir = QFile::encodeName(folder());
        if (::access(dir.constData(), W_OK | X_OK) != 0)
            f.system = errno;
        else if (Exists(file) && ::access(QFile::encodeName(file).constData(), R_OK | W_OK) != 0)
            f.system = errno;
        return f;
    }

    void setBusy(int ms)
    {
        busyMs = ms;
        if (open)
            if (sqlite3 *h = Handle(database()))
                sqlite3_busy_timeout(h, ms);
    }

    void close()
    {
        cache.reset();
        insert.reset();
        if (QSqlDatabase::contains(connection)) {
            QSqlDatabase::database(connection, false).close();
            QSqlDatabase::removeDatabase(connection);
        }
        open = false;
    }

    // Once a run, whatever fails how often.
    void failure(const QString &reason)
    {
        if (failureOffered)
            return;
        failureOffered = true;
        messages << QStringLiteral("Der Lernstand kann nicht gespeichert werden: %1. Das Quiz läuft weiter.").arg(reason);
    }

    // A write that failed: a lock is said only once it has lasted cLearnLockGraceMs, anything
    // else at once.
    void failed(const QString &reason, bool busy)
    {
        if (!failing.isValid())
            failing.start();
        lastBusy = busy;
        if (!busy) {
            failure(reason);
            return;
        }
        lockReason = reason;
        if (failing.elapsed() >= cLearnLockGraceMs)
            failure(lockReason);
    }

    void succeeded()
    {
        failing.invalidate();
        lastBusy = false;
    }

    void scheduleRetry()
    {
        if (!QCoreApplication::instance())
            return;
        if (!retry) {
            retry = std::make_unique<QTimer>();
            retry->setSingleShot(true);
            QObject::connect(retry.get(), &QTimer::timeout, [this] { retryNow(); });
        }
        if (!retry->isActive())
            retry->start(lastBusy ? cLearnRetryMs : 4 * cLearnRetryMs);
    }

    void retryNow()
    {
        if (pending.isEmpty() || newer)
            return;
        const qsizetype before = messages.size();
        setBusy(cLearnBusyMs);
        writePending();
        if (messages.size() > before && messageHandler)
            messageHandler();
    }

    bool exec(QSqlDatabase &db, QSqlQuery &q, const char *sql, TFail *fail)
    {
        if (q.exec(QString::fromLatin1(sql)))
            return true;
        if (fail)
            *fail = FailOf(q.lastError(), Handle(db));
        return false;
    }

    // A connection of the given name to `file`, opened; the caller removes it. Read-only, or for
    // writing in exclusive locking mode, which reads a WAL file without its shared memory.
    QSqlDatabase openConnection(const QString &name, const QString &file, bool readOnly) const
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriver, name);
        db.setDatabaseName(file);
        // Qt's driver waits 5 s unless told otherwise.
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(busyMs)
                                      : QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyMs));
        db.open();
        return db;
    }

    // Looks at an existing file without changing it, so that a newer version's file is not
    // changed at all; every page checked at the first look of a run. One read transaction
    // throughout: another Velora may commit between two statements. Where WAL's shared memory
    // fails, the look is taken in exclusive locking mode, which needs none.
    TCheck check(TFail &fail)
    {
        const QString name = connection + QStringLiteral("-check");
        TCheck result = TCheck::Failed;
        bool exclusive = false;
        for (int attempt = 0; attempt < 2; ++attempt) {
            {
                QSqlDatabase db = openConnection(name, path, !exclusive);
                QSqlQuery q(db);
                q.setForwardOnly(true);
                result = [&] {
                    const auto failed = [&](const TFail &f) {
                        fail = f;
                        return f.damage() ? TCheck::Damaged : TCheck::Failed;
                    };
                    if (!db.isOpen())
                        return failed(openFail(db.lastError(), path));
                    if (exclusive && !exec(db, q, "PRAGMA locking_mode = EXCLUSIVE", &fail))
                        return TCheck::Failed;
                    if (!exec(db, q, "BEGIN", &fail))
                        return failed(fail);
                    if (!exec(db, q,
                              "SELECT (SELECT application_id FROM pragma_application_id),"
                              " (SELECT user_version FROM pragma_user_version),"
                              " (SELECT count(*) FROM sqlite_master)",
                              &fail)
                        || !q.next())
                        return failed(fail);
                    const qint64 applicationId = q.value(0).toLongLong(), version = q.value(1).toLongLong(),
                                 objects = q.value(2).toLongLong();
                    if (applicationId == 0 && version == 0 && objects == 0)
                        return TCheck::Blank;
                    if (applicationId != cLearnApplicationId || version < 1)
                        return TCheck::Damaged;
                    if (version > cLearnSchemaVersion)
                        return TCheck::Newer;
                    // Every page checked once a run: reopening the same file (after a failure, say)
                    // does not read it all again.
                    const std::optional<TFileId> id = FileId(path);
                    if (id && checkedId == id)
                        return TCheck::Ours;
                    if (!exec(db, q, "PRAGMA quick_check", &fail) || !q.next())
                        return failed(fail);
                    if (q.value(0).toString() != QLatin1String("ok"))
                        return TCheck::Damaged;
                    checkedId = id;
                    return TCheck::Ours;
                }();
                q.finish();
                q.exec(QStringLiteral("ROLLBACK"));
                q.clear();
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
            if (result != TCheck::Failed || exclusive || !IsShmFault(fail, path))
                break;
            if (SharedMemoryWorks(folder())) {
                // Another program's WAL index in the making or going away: tried again shortly.
                fail = TFail{SQLITE_BUSY, 0};
                break;
            }
            rollback = true;
            exclusive = true;
        }
        return result;
    }

    // The journal on an open connection to `file`: WAL, proven by a transaction, where the file
    // system gives its shared memory; the rollback journal elsewhere. May reopen `db`.
    bool setJournal(QSqlDatabase &db, const QString &file, TFail &fail)
    {
        if (!rollback) {
            QSqlQuery q(db);
            if (!exec(db, q, "PRAGMA journal_mode = WAL", &fail) || !q.next())
                return false;
            const bool wal = q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
            q.finish();
            if (wal) {
                // SQLite answers "wal" before it has mapped the shared memory: only a transaction
                // tells whether WAL works here.
                if (exec(db, q, "BEGIN IMMEDIATE", &fail) && exec(db, q, "COMMIT", &fail))
                    return true;
                exec(db, q, "ROLLBACK", nullptr);
                if (!IsShmFault(fail, file))
                    return false;
                if (SharedMemoryWorks(QFileInfo(file).absolutePath())) {
                    fail = TFail{SQLITE_BUSY, 0}; // a moment's race with another program: tried again shortly
                    return false;
                }
                // Exclusive locking holds only where it is set before the first use of WAL.
                q.clear();
                db.close();
                if (!db.open()) {
                    fail = openFail(db.lastError(), file);
                    return false;
                }
            }
            rollback = true; // for the rest of the run: no message, it is not a failure
        }
        {
            // A WAL file leaves WAL without the shared memory only in exclusive locking mode;
            // the connection is opened afresh afterwards, so that it locks as usual again.
            QSqlQuery q(db);
            if (!exec(db, q, "PRAGMA locking_mode = EXCLUSIVE", &fail) || !exec(db, q, "PRAGMA journal_mode = DELETE", &fail)
                || !q.next())
                return false;
            const bool rollbackJournal = q.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0;
            q.finish();
            if (!rollbackJournal) {
                fail = TFail{SQLITE_IOERR, 0};
                return false;
            }
        }
        db.close();
        if (!db.open()) {
            fail = openFail(db.lastError(), file);
            return false;
        }
        QSqlQuery q(db);
        return exec(db, q, "PRAGMA locking_mode = NORMAL", &fail);
    }

    // The journal, the syncs and the schema on an open connection.
    bool prepare(QSqlDatabase &db, const QString &file, TFail &fail)
    {
        if (!setJournal(db, file, fail))
            return false;
        QSqlQuery q(db);
        // Full syncs: a commit survives a crash at any moment.
        if (!exec(db, q, "PRAGMA synchronous = FULL", &fail))
            return false;
        q.clear();
        return migrate(db, fail);
    }

    // Renames the file with its -wal and -shm to "<path>.<word>-<local date-time>", all three or
    // none: a journal left behind would be replayed into the next file of that name.
    bool setAside(const QString &word, QString &newPath) const
    {
        const QString base = path + QLatin1Char('.') + word + QLatin1Char('-')
                           + vel::NowUtc().toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        newPath = base;
        for (int n = 2; Exists(newPath) || Exists(newPath + QLatin1String("-wal")) || Exists(newPath + QLatin1String("-shm")); ++n)
            newPath = base + QLatin1Char('-') + QString::number(n);
        QList<int> done;
        for (int i = 0; i < 3; ++i) {
            const QString from = path + QLatin1String(kCompanions[i]);
            if (!Exists(from))
                continue;
            if (!RenameNoReplace(from, newPath + QLatin1String(kCompanions[i]))) {
                for (const int j : done)
                    RenameNoReplace(newPath + QLatin1String(kCompanions[j]), path + QLatin1String(kCompanions[j]));
                return false;
            }
            done << i;
        }
        return true;
    }

    // Brings a file up to cLearnSchemaVersion from the version it has (0: a new file), in one
    // transaction. A `fail` of code 0 means not ours (`notOurs` set) or a newer version's.
    bool migrate(QSqlDatabase &db, TFail &fail)
    {
        QSqlQuery q(db);
        if (!exec(db, q, "BEGIN IMMEDIATE", &fail))
            return false;
        const auto abort = [&] {
            exec(db, q, "ROLLBACK", nullptr);
            return false;
        };
        // Read again inside the transaction: another Velora may have changed the file meanwhile.
        if (!exec(db, q,
                  "SELECT (SELECT application_id FROM pragma_application_id), (SELECT user_version FROM pragma_user_version)",
                  &fail)
            || !q.next())
            return abort();
        const qint64 applicationId = q.value(0).toLongLong(), version = q.value(1).toLongLong();
        q.finish();
        if (version > cLearnSchemaVersion) {
            newer = true;
            fail = TFail{};
            return abort();
        }
        if (version == cLearnSchemaVersion && applicationId == cLearnApplicationId) {
            exec(db, q, "COMMIT", nullptr);
            return true;
        }
        if (applicationId != (version == 0 ? 0 : cLearnApplicationId)) {
            notOurs = true;
            fail = TFail{};
            return abort();
        }
        // One step per version, never changed once released: a new version adds a step.
        for (qint64 v = version; v < cLearnSchemaVersion; ++v) {
            switch (v) {
            case 0:
                if (!exec(db, q,
                          "CREATE TABLE answers (id INTEGER PRIMARY KEY, at TEXT, kind INTEGER, state INTEGER,"
                          " answer TEXT, correct INTEGER)",
                          &fail))
                    return abort();
                break;
            case 1:
                // Kind 7 is new: its rows fit the table as it is; the version tells older builds.
                break;
            }
        }
        if (!q.exec(QStringLiteral("PRAGMA application_id = %1").arg(cLearnApplicationId))
            || !q.exec(QStringLiteral("PRAGMA user_version = %1").arg(cLearnSchemaVersion))) {
            fail = FailOf(q.lastError(), Handle(db));
            return abort();
        }
        if (!exec(db, q, "COMMIT", &fail))
            return abort();
        return true;
    }
    bool notOurs = false; // set by migrate() for a file of another program

    // The reason for a failed open or migration.
    QString openReason(const TFail &f)
    {
        if (std::exchange(notOurs, false))
            return QStringLiteral("die Datei %1 gehört nicht zu Velora").arg(Native(path));
        return reason(f);
    }

    QString newerMessage() const
    {
        return QStringLiteral("Der Lernstand in %1 stammt von einer neueren Version von Velora. Das Quiz läuft "
                              "weiter, ohne Antworten aufzuzeichnen.")
            .arg(Native(path));
    }

    // Sets a damaged file aside; false (and `why`) when it cannot be renamed.
    bool setDamagedAside(QString &why)
    {
        QString newPath;
        if (!setAside(QStringLiteral("beschädigt"), newPath)) {
            why = QStringLiteral("die beschädigte Datei %1 kann nicht beiseitegelegt werden").arg(Native(path));
            return false;
        }
        messages << QStringLiteral("Der Lernstand in %1 war beschädigt und wurde als %2 beiseitegelegt. Ein neuer "
                                   "Lernstand wurde begonnen.")
                        .arg(Native(path), Native(newPath));
        return true;
    }

    // Makes a new file under a name of its own, schema and journal mode and all, and only then
    // moves it into place, so that another Velora starting at the same moment never finds a
    // half-made file (which it would take for a damaged one). False when it cannot be made; true
    // also when another Velora's file got there first.
    bool create(QString &why, bool &busy)
    {
        static QAtomicInteger<quint64> made;
        const QString temporary = QStringLiteral("%1.neu-%2-%3")
                                      .arg(path)
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(made.fetchAndAddRelaxed(1));
        const QString name = connection + QStringLiteral("-new");
        bool ready = false;
        TFail fail;
        {
            QSqlDatabase db = openConnection(name, temporary, false);
            if (db.isOpen())
                ready = prepare(db, temporary, fail);
            else
                fail = openFail(db.lastError(), temporary);
            db.close(); // folds the journal into the file
        }
        QSqlDatabase::removeDatabase(name);
        const auto removeTemporary = [&] {
            for (const char *companion : kCompanions)
                QFile::remove(temporary + QLatin1String(companion)); // our own, still empty
            QFile::remove(temporary + QLatin1String("-journal"));
        };
        if (!ready) {
            removeTemporary();
            why = openReason(fail);
            busy = fail.busy();
            return false;
        }
        if (!RenameNoReplace(temporary, path)) {
            const int error = errno;
            removeTemporary();
            if (error == EEXIST)
                return true;
            why = QStringLiteral("die Datei %1 kann nicht angelegt werden: %2")
                      .arg(Native(path), vel::SystemReason(error, folder(), path));
            return false;
        }
        // The new name made lasting too: answers written to the file must not vanish with it.
        const int dir = ::open(QFile::encodeName(folder()).constData(), O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return true;
    }

    // Opens the file for writing, making it and its folder when missing. False when it cannot be
    // written (`why`; `busy` when another program holds it) or is a newer version's (`newer`,
    // its message offered).
    bool openLog(QString &why, bool &busy)
    {
        busy = false;
        if (!QSqlDatabase::isDriverAvailable(kDriver)) {
            why = QStringLiteral("Qt fehlt der SQLite-Treiber (Paket libqt6sql6-sqlite)");
            return false;
        }
        const QString dir = folder();
        if (!QDir().mkpath(dir) || !QFileInfo(dir).isDir()) {
            why = QStringLiteral("der Ordner %1 kann nicht angelegt werden").arg(Native(dir));
            return false;
        }
        if (!journalDecided) {
            // SQLite's documentation advises against WAL on a network file system.
            rollback = LearnOnNetwork(dir, mountTable);
            journalDecided = true;
        }
        // A journal without its file would be replayed into the next file of that name.
        if (!Exists(path) && Exists(path + QLatin1String("-wal")) && !setDamagedAside(why))
            return false;
        if (!Exists(path) && !create(why, busy))
            return false;
        if (!QFileInfo(path).isFile()) {
            why = QStringLiteral("%1 ist keine Datei").arg(Native(path));
            return false;
        }
        TFail fail;
        switch (check(fail)) {
        case TCheck::Ours:
        case TCheck::Blank: break;
        case TCheck::Newer:
            newer = true;
            messages << newerMessage();
            return false;
        case TCheck::Failed:
            why = reason(fail);
            busy = fail.busy();
            return false;
        case TCheck::Damaged:
            if (!setDamagedAside(why))
                return false;
            if (!create(why, busy))
                return false;
            break;
        }

        bool ready = false;
        {
            QSqlDatabase db = openConnection(connection, path, false);
            if (db.isOpen())
                ready = prepare(db, path, fail);
            else
                fail = openFail(db.lastError(), path);
            if (ready) {
                insert.emplace(db);
                if (!insert->prepare(QStringLiteral(
                        "INSERT INTO answers (at, kind, state, answer, correct) VALUES (?, ?, ?, ?, ?)"))) {
                    fail = FailOf(insert->lastError(), Handle(db));
                    insert.reset();
                    ready = false;
                }
            }
        }
        const std::optional<TFileId> id = FileId(path);
        if (!ready || !id) {
            close();
            if (newer) {
                messages << newerMessage();
                return false;
            }
            why = ready ? QStringLiteral("die Datei %1 kann nicht geöffnet werden").arg(Native(path)) : openReason(fail);
            busy = fail.busy();
            return false;
        }
        fileId = *id;
        open = true;
        return true;
    }

    // Open for writing, reopened when the file was removed or replaced meanwhile.
    bool ensureOpen(QString &why, bool &busy)
    {
        busy = false;
        if (newer)
            return false;
        if (open) {
            if (FileId(path) == fileId)
                return true;
            close();
        }
        return openLog(why, busy);
    }

    bool write(const TLearnAnswer &a, TFail &fail)
    {
        insert->bindValue(0, LearnTimeText(a.msecs));
        insert->bindValue(1, a.kind);
        insert->bindValue(2, a.state);
        // An empty answer is text all the same: a null QString would be bound as NULL.
        insert->bindValue(3, a.answer.isNull() ? QStringLiteral("") : a.answer);
        insert->bindValue(4, a.correct ? 1 : 0);
        if (insert->exec())
            return true;
        fail = FailOf(insert->lastError(), Handle(database()));
        return false;
    }

    // Writes the pending answers in order; false at the first that fails (it and those after it
    // stay pending, and are tried again from the timer).
    bool writePending()
    {
        if (pending.isEmpty())
            return true;
        QString why;
        bool busy = false;
        if (!ensureOpen(why, busy)) {
            if (newer) {
                pending.clear(); // nothing is kept for a file that is never written
                return false;
            }
            failed(why, busy);
            scheduleRetry();
            return false;
        }
        TFail fail;
        qsizetype written = 0;
        while (written < pending.size() && write(pending.at(written), fail)) {
            if (cache)
                cache->answers.append(pending.at(written));
            ++written;
        }
        pending.remove(0, written);
        if (pending.isEmpty()) {
            succeeded();
            return true;
        }
        // A lock passes; anything else is looked at afresh next time (a file damaged or
        // replaced meanwhile).
        if (!fail.busy())
            close();
        failed(reason(fail), fail.busy());
        scheduleRetry();
        return false;
    }

    // Every row in the order written, checked here, where the check costs nothing beside the
    // fetch; only an overlong answer is left in the file (NULL here), so that a hostile megabyte
    // is never fetched. Through SQLite's own interface: Qt SQL's value per column costs twice the
    // fetch. False with `fail` set when the file could not be read.
    bool readRows(QSqlDatabase &db, TLearnRead &r, TFail &fail)
    {
        sqlite3 *h = Handle(db);
        if (!h) {
            fail = TFail{SQLITE_ERROR, 0};
            return false;
        }
        const QByteArray select = QByteArrayLiteral("SELECT at, kind, state, CASE WHEN length(answer) <= ")
                                + QByteArray::number(cMaxLearnAnswer)
                                + QByteArrayLiteral(" THEN answer END, correct, (SELECT max(id) FROM answers)"
                                                    " FROM answers ORDER BY id");
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h, select.constData(), int(select.size()), &st, nullptr) != SQLITE_OK) {
            fail = FailOf(h);
            sqlite3_finalize(st);
            return false;
        }
        QList<TLearnAnswer> answers;
        qsizetype total = 0;
        int rc;
        TLearnAnswer a;
        char16_t at[kTimeLength];
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (total++ == 0) // room for every row at once: the highest row id bounds their number
                answers.reserve(qsizetype(std::clamp<sqlite3_int64>(sqlite3_column_int64(st, 5), 0, 10000000)));
            if (sqlite3_column_type(st, 0) != SQLITE_TEXT || sqlite3_column_type(st, 1) != SQLITE_INTEGER
                || sqlite3_column_type(st, 2) != SQLITE_INTEGER || sqlite3_column_type(st, 3) != SQLITE_TEXT
                || sqlite3_column_type(st, 4) != SQLITE_INTEGER)
                continue;
            const sqlite3_int64 k = sqlite3_column_int64(st, 1), s = sqlite3_column_int64(st, 2),
                                c = sqlite3_column_int64(st, 4);
            if (k < 1 || k > cLearnKinds || s < 1 || s > cNumStates || (c != 0 && c != 1))
                continue;
            const auto *text = reinterpret_cast<const unsigned char *>(sqlite3_column_text(st, 0));
            if (sqlite3_column_bytes(st, 0) != kTimeLength)
                continue;
            for (int i = 0; i < kTimeLength; ++i)
                at[i] = text[i]; // a byte past ASCII makes no digit or separator, and fails the parse
            if (!ParseLearnTime(QStringView(at, kTimeLength), a.msecs))
                continue;
            a.kind = std::int32_t(k);
            a.state = std::int32_t(s);
            const char *answer = reinterpret_cast<const char *>(sqlite3_column_text(st, 3));
            a.answer = QString::fromUtf8(answer, sqlite3_column_bytes(st, 3));
            a.correct = c == 1;
            answers.append(std::move(a));
            a = TLearnAnswer();
        }
        if (rc != SQLITE_DONE) {
            fail = FailOf(h);
            sqlite3_finalize(st);
            return false;
        }
        sqlite3_finalize(st);
        r.answers = std::move(answers);
        r.skipped = total - r.answers.size();
        return true;
    }

    // PRAGMA data_version of the connection, -1 when it cannot be asked.
    static qlonglong dataVersion(QSqlDatabase &db)
    {
        sqlite3 *h = Handle(db);
        sqlite3_stmt *st = nullptr;
        qlonglong version = -1;
        if (h && sqlite3_prepare_v2(h, "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            version = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return version;
    }
};

TLearnLog::TLearnLog(const QString &path, const QString &mountTable) : d(std::make_unique<TImpl>())
{
    d->path = path;
    d->mountTable = mountTable;
    d->connection = QStringLiteral("velora-lernstand-%1").arg(connectionCount.fetchAndAddRelaxed(1));
}

TLearnLog::~TLearnLog()
{
    d->retry.reset();
    d->close();
}

QString TLearnLog::DefaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
         + QStringLiteral("/velora/lernstand.sqlite");
}

QString TLearnLog::path() const { return d->path; }

bool TLearnLog::record(int kind, int state, const QString &answer, bool correct)
{
    if (kind < 1 || kind > cLearnKinds || state < 1 || state > cNumStates)
        return false;
    QString text = answer;
    if (text.size() > cMaxLearnAnswer) {
        qsizetype n = cMaxLearnAnswer;
        if (text.at(n - 1).isHighSurrogate())
            --n;
        text.truncate(n);
    }
    if (d->newer)
        return false;
    d->pending.append(TLearnAnswer{vel::NowUtc().toMSecsSinceEpoch(), kind, state, text, correct});
    // While another program holds the file, the answer joins the queue without waiting at all.
    d->setBusy(d->lastBusy ? 0 : cLearnBusyMs);
    const bool written = d->writePending();
    d->setBusy(cLearnBusyMs);
    return written;
}

bool TLearnLog::flush(int waitMs)
{
    if (d->newer)
        return true;
    d->setBusy(std::max(waitMs, cLearnBusyMs));
    const bool written = d->writePending();
    d->setBusy(cLearnBusyMs);
    return written;
}

qsizetype TLearnLog::pendingCount() const { return d->pending.size(); }

QString TLearnLog::unsavedText() const
{
    const qsizetype n = d->pending.size();
    if (n == 0)
        return QString();
    if (n == 1)
        return QStringLiteral("1 Antwort konnte nicht in den Lernstand geschrieben werden.");
    return QStringLiteral("%1 Antworten konnten nicht in den Lernstand geschrieben werden.").arg(n);
}

TLearnRead TLearnLog::read()
{
    TLearnRead r;
    r.readAt = vel::NowUtc().toMSecsSinceEpoch();
    QString why;
    bool busy = false;
    TFail fail;
    const auto held = [&] {
        // Another program holds the file: what was read before, and the caller reads again soon.
        r.busy = true;
        if (d->cache) {
            r.answers = d->cache->answers;
            r.skipped = d->cache->skipped;
        }
    };
    if (d->ensureOpen(why, busy)) {
        QSqlDatabase db = d->database();
        const qlonglong now = TImpl::dataVersion(db);
        if (d->cache && now >= 0 && now == d->cacheVersion) {
            r.answers = d->cache->answers;
            r.skipped = d->cache->skipped;
        } else if (d->readRows(db, r, fail)) {
            if (now >= 0) {
                d->cache = r;
                d->cacheVersion = now;
            } else {
                d->cache.reset();
            }
        } else if (fail.busy()) {
            held();
        } else {
            r.ok = false;
            d->cache.reset();
        }
    } else {
        if (!d->newer && !busy && !why.isEmpty())
            d->failure(why);
        if (QFileInfo(d->path).isFile()) {
            // Not writable, or a newer version's, or held: read what can be read, without writing.
            const QString name = d->connection + QStringLiteral("-read");
            {
                QSqlDatabase db = d->openConnection(name, d->path, true);
                if (!db.isOpen())
                    r.ok = false;
                else if (!d->readRows(db, r, fail)) {
                    if (fail.busy())
                        held();
                    else
                        r.ok = false;
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        } else if (busy) {
            held();
        }
    }
    // The answers not yet written come after every row of the file: they are written after them.
    r.answers.append(d->pending);
    return r;
}

bool TLearnLog::reset()
{
    d->close();
    QString newPath;
    if (!d->setAside(QStringLiteral("zurückgesetzt"), newPath)) {
        d->messages << QStringLiteral("Der Lernstand in %1 kann nicht zurückgesetzt werden: die Datei kann nicht "
                                      "umbenannt werden.")
                           .arg(Native(d->path));
        return false;
    }
    d->pending.clear();
    d->newer = false;
    d->succeeded();
    return true;
}

QStringList TLearnLog::takeMessages() { return std::exchange(d->messages, {}); }

void TLearnLog::setMessageHandler(std::function<void()> handler) { d->messageHandler = std::move(handler); }

TLearnExport TLearnLog::exportCsv(const QString &file, const TLearnCaptions &captions)
{
    TLearnExport result;
    const TLearnRead r = read();
    if (!r.ok) {
        result.error = QStringLiteral("Der Lernstand in %1 kann nicht gelesen werden.").arg(Native(d->path));
        return result;
    }
    QString folder;
    if (const int error = vel::WriteWhole(file, LearnCsv(r.answers, captions), &folder)) {
        result.error = QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2.")
                           .arg(Native(file), vel::SystemReason(error, folder, file));
        return result;
    }
    result.ok = true;
    result.written = r.answers.size();
    result.skipped = r.skipped;
    return result;
}
