#include "velprogress/learnlog.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/clock.h"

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

// ---- The log ----

namespace {

const QString kDriver = QStringLiteral("QSQLITE");

// SQLite's primary result codes that the reasons tell apart (the driver reports them as the
// native error code).
constexpr int kSqlitePerm = 3, kSqliteBusy = 5, kSqliteLocked = 6, kSqliteReadOnly = 8, kSqliteCorrupt = 11,
              kSqliteFull = 13, kSqliteCantOpen = 14, kSqliteNotADb = 26;

int SqliteCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xff : -1;
}

bool IsDamage(const QSqlError &error)
{
    const int code = SqliteCode(error);
    return code == kSqliteCorrupt || code == kSqliteNotADb;
}

QString Native(const QString &path) { return QDir::toNativeSeparators(path); }

// A plain German reason for a failed write, Qt's and SQLite's own text where none fits.
QString Reason(const QSqlError &error, const QString &path)
{
    switch (SqliteCode(error)) {
    case kSqliteFull: return QStringLiteral("die Platte ist voll");
    case kSqliteBusy:
    case kSqliteLocked: return QStringLiteral("die Datei ist gesperrt");
    case kSqliteReadOnly: return QStringLiteral("die Datei %1 ist schreibgeschützt").arg(Native(path));
    case kSqlitePerm: return QStringLiteral("der Zugriff auf die Datei %1 ist nicht erlaubt").arg(Native(path));
    case kSqliteCantOpen: return QStringLiteral("die Datei %1 kann nicht geöffnet werden").arg(Native(path));
    default: break;
    }
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.trimmed().isEmpty() ? QStringLiteral("unbekannter Fehler") : text.trimmed();
}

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

} // namespace

struct TLearnLog::TImpl {
    QString path;
    QString connection; // the log's own connection name; "<name>-check" and "<name>-read" beside it
    bool open = false;
    bool newer = false; // the file is a newer version's: never written
    TFileId fileId;
    std::optional<QSqlQuery> insert;
    QList<TLearnAnswer> pending;
    QStringList messages;
    bool failureOffered = false;
    // The file's rows as last read, kept while no other connection has committed to the file
    // (PRAGMA data_version tells), with the answers this log wrote since appended: a later read,
    // the due round's say, then costs no fetch. Dropped whenever it might disagree with the file.
    std::optional<TLearnRead> cache;
    qlonglong cacheVersion = -1;

    QSqlDatabase database() const { return QSqlDatabase::database(connection, false); }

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

    void failure(const QString &reason)
    {
        if (failureOffered)
            return;
        failureOffered = true;
        messages << QStringLiteral("Der Lernstand kann nicht gespeichert werden: %1. Das Quiz läuft weiter.").arg(reason);
    }

    // A read-only connection of the given name, opened; the caller removes it.
    QSqlDatabase readOnly(const QString &name) const
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriver, name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(cLearnBusyTimeout));
        db.open();
        return db;
    }

    // Looks at an existing file, read-only, so that a newer version's file is not changed at all.
    // One read transaction throughout: another Velora may commit between two statements.
    TCheck check(QString &reason) const
    {
        const QString name = connection + QStringLiteral("-check");
        TCheck result = TCheck::Failed;
        {
            QSqlDatabase db = readOnly(name);
            QSqlQuery q(db);
            q.setForwardOnly(true);
            result = [&] {
                const auto failed = [&](const QSqlError &error) {
                    reason = Reason(error, path);
                    return IsDamage(error) ? TCheck::Damaged : TCheck::Failed;
                };
                if (!db.isOpen())
                    return failed(db.lastError());
                if (!q.exec(QStringLiteral("BEGIN")))
                    return failed(q.lastError());
                if (!q.exec(QStringLiteral("SELECT (SELECT application_id FROM pragma_application_id),"
                                           " (SELECT user_version FROM pragma_user_version),"
                                           " (SELECT count(*) FROM sqlite_master)"))
                    || !q.next())
                    return failed(q.lastError());
                const qint64 applicationId = q.value(0).toLongLong(), version = q.value(1).toLongLong(),
                             objects = q.value(2).toLongLong();
                if (applicationId == 0 && version == 0 && objects == 0)
                    return TCheck::Blank;
                if (applicationId != cLearnApplicationId || version < 1)
                    return TCheck::Damaged;
                if (version > cLearnSchemaVersion)
                    return TCheck::Newer;
                if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next())
                    return failed(q.lastError());
                return q.value(0).toString() == QLatin1String("ok") ? TCheck::Ours : TCheck::Damaged;
            }();
            q.finish();
            q.exec(QStringLiteral("ROLLBACK"));
            q.clear();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return result;
    }

    // Makes a new file under a name of its own, schema and journal mode and all, and only then
    // moves it into place, so that another Velora starting at the same moment never finds a
    // half-made file (which it would take for a damaged one). False when it cannot be made; true
    // also when another Velora's file got there first.
    bool create(QString &reason)
    {
        static QAtomicInteger<quint64> made;
        const QString temporary = QStringLiteral("%1.neu-%2-%3")
                                      .arg(path)
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(made.fetchAndAddRelaxed(1));
        const QString name = connection + QStringLiteral("-new");
        bool ready = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(kDriver, name);
            db.setDatabaseName(temporary);
            if (db.open()) {
                ready = prepare(db, temporary, reason);
            } else {
                reason = Reason(db.lastError(), temporary);
            }
            db.close(); // folds the journal into the file
        }
        QSqlDatabase::removeDatabase(name);
        const auto removeTemporary = [&] {
            for (const char *companion : kCompanions)
                QFile::remove(temporary + QLatin1String(companion)); // our own, still empty
        };
        if (!ready) {
            removeTemporary();
            return false;
        }
        if (!RenameNoReplace(temporary, path)) {
            const int error = errno;
            removeTemporary();
            if (error == EEXIST)
                return true;
            reason = QStringLiteral("die Datei %1 kann nicht angelegt werden").arg(Native(path));
            return false;
        }
        // The new name made lasting too: answers written to the file must not vanish with it.
        const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
        return true;
    }

    // The journal, the syncs and the schema on an open connection.
    bool prepare(QSqlDatabase &db, const QString &file, QString &reason)
    {
        QSqlQuery q(db);
        // WAL with full syncs: a commit survives a crash at any moment, and a second Velora reads
        // while this one writes. File systems without shared memory (NFS) refuse WAL; the
        // rollback journal is safe there too.
        if (!exec(q, "PRAGMA journal_mode = WAL", file, &reason) || !q.next())
            return false;
        if (q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0
            && !exec(q, "PRAGMA journal_mode = DELETE", file, &reason))
            return false;
        if (!exec(q, "PRAGMA synchronous = FULL", file, &reason))
            return false;
        q.clear();
        return migrate(db, file, reason);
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

    bool exec(QSqlQuery &q, const char *sql, const QString &file, QString *reason)
    {
        if (q.exec(QString::fromLatin1(sql)))
            return true;
        if (reason)
            *reason = Reason(q.lastError(), file);
        return false;
    }

    // Brings a file up to cLearnSchemaVersion from the version it has (0: a new file), in one
    // transaction.
    bool migrate(QSqlDatabase &db, const QString &file, QString &reason)
    {
        QSqlQuery q(db);
        if (!exec(q, "BEGIN IMMEDIATE", file, &reason))
            return false;
        const auto fail = [&](const QString &why) {
            reason = why;
            exec(q, "ROLLBACK", file, nullptr);
            return false;
        };
        // Read again inside the transaction: another Velora may have changed the file meanwhile.
        if (!exec(q, "SELECT (SELECT application_id FROM pragma_application_id), (SELECT user_version FROM pragma_user_version)",
                  file, &reason)
            || !q.next())
            return fail(Reason(q.lastError(), file));
        const qint64 applicationId = q.value(0).toLongLong(), version = q.value(1).toLongLong();
        q.finish();
        if (version > cLearnSchemaVersion) {
            newer = true;
            return fail(QString());
        }
        if (version == cLearnSchemaVersion && applicationId == cLearnApplicationId) {
            exec(q, "COMMIT", file, nullptr);
            return true;
        }
        if (applicationId != (version == 0 ? 0 : cLearnApplicationId))
            return fail(QStringLiteral("die Datei %1 gehört nicht zu Velora").arg(Native(file)));
        // One step per version, never changed once released: a new version adds a step.
        for (qint64 v = version; v < cLearnSchemaVersion; ++v) {
            switch (v) {
            case 0:
                if (!exec(q,
                          "CREATE TABLE answers (id INTEGER PRIMARY KEY, at TEXT, kind INTEGER, state INTEGER,"
                          " answer TEXT, correct INTEGER)",
                          file, &reason))
                    return fail(reason);
                break;
            case 1:
                // Kind 7 is new: its rows fit the table as it is; the version tells older builds.
                break;
            }
        }
        if (!q.exec(QStringLiteral("PRAGMA application_id = %1").arg(cLearnApplicationId))
            || !q.exec(QStringLiteral("PRAGMA user_version = %1").arg(cLearnSchemaVersion)))
            return fail(Reason(q.lastError(), file));
        if (!exec(q, "COMMIT", file, &reason))
            return fail(reason);
        return true;
    }

    QString newerMessage() const
    {
        return QStringLiteral("Der Lernstand in %1 stammt von einer neueren Version von Velora. Das Quiz läuft "
                              "weiter, ohne Antworten aufzuzeichnen.")
            .arg(Native(path));
    }

    // Sets a damaged file aside; false (the reason offered) when it cannot be renamed.
    bool setDamagedAside()
    {
        QString newPath;
        if (!setAside(QStringLiteral("beschädigt"), newPath)) {
            failure(QStringLiteral("die beschädigte Datei %1 kann nicht beiseitegelegt werden").arg(Native(path)));
            return false;
        }
        messages << QStringLiteral("Der Lernstand in %1 war beschädigt und wurde als %2 beiseitegelegt. Ein neuer "
                                   "Lernstand wurde begonnen.")
                        .arg(Native(path), Native(newPath));
        return true;
    }

    // Opens the file for writing, making it and its folder when missing. False when it cannot be
    // written (the reason offered once) or is a newer version's.
    bool openLog()
    {
        if (!QSqlDatabase::isDriverAvailable(kDriver)) {
            failure(QStringLiteral("Qt fehlt der SQLite-Treiber (Paket libqt6sql6-sqlite)"));
            return false;
        }
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
            failure(QStringLiteral("der Ordner %1 kann nicht angelegt werden").arg(Native(folder)));
            return false;
        }
        QString reason;
        // A journal without its file would be replayed into the next file of that name.
        if (!Exists(path) && Exists(path + QLatin1String("-wal")) && !setDamagedAside())
            return false;
        if (!Exists(path) && !create(reason)) {
            failure(reason);
            return false;
        }
        if (!QFileInfo(path).isFile()) {
            failure(QStringLiteral("%1 ist keine Datei").arg(Native(path)));
            return false;
        }
        switch (check(reason)) {
        case TCheck::Ours:
        case TCheck::Blank: break;
        case TCheck::Newer:
            newer = true;
            messages << newerMessage();
            return false;
        case TCheck::Failed: failure(reason); return false;
        case TCheck::Damaged:
            if (!setDamagedAside())
                return false;
            if (!create(reason)) {
                failure(reason);
                return false;
            }
            break;
        }

        {
            QSqlDatabase db = QSqlDatabase::addDatabase(kDriver, connection);
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(cLearnBusyTimeout));
            bool ready = false;
            if (db.open())
                ready = prepare(db, path, reason);
            else
                reason = Reason(db.lastError(), path);
            if (ready) {
                insert.emplace(db);
                if (!insert->prepare(QStringLiteral(
                        "INSERT INTO answers (at, kind, state, answer, correct) VALUES (?, ?, ?, ?, ?)"))) {
                    reason = Reason(insert->lastError(), path);
                    insert.reset();
                }
            }
        }
        const std::optional<TFileId> id = FileId(path);
        if (!insert || !id) {
            close();
            if (newer)
                messages << newerMessage();
            else
                failure(reason.isEmpty() ? QStringLiteral("die Datei %1 kann nicht geöffnet werden").arg(Native(path))
                                         : reason);
            return false;
        }
        fileId = *id;
        open = true;
        return true;
    }

    // Open for writing, reopened when the file was removed or replaced meanwhile.
    bool ensureOpen()
    {
        if (newer)
            return false;
        if (open) {
            if (FileId(path) == fileId)
                return true;
            close();
        }
        return openLog();
    }

    bool write(const TLearnAnswer &a, QString &reason)
    {
        insert->bindValue(0, LearnTimeText(a.msecs));
        insert->bindValue(1, a.kind);
        insert->bindValue(2, a.state);
        // An empty answer is text all the same: a null QString would be bound as NULL.
        insert->bindValue(3, a.answer.isNull() ? QStringLiteral("") : a.answer);
        insert->bindValue(4, a.correct ? 1 : 0);
        if (insert->exec())
            return true;
        reason = Reason(insert->lastError(), path);
        return false;
    }

    // Writes the pending answers in order; false at the first that fails (it and those after it
    // stay pending).
    bool writePending()
    {
        if (pending.isEmpty())
            return true;
        if (!ensureOpen())
            return false;
        QString reason;
        qsizetype written = 0;
        while (written < pending.size() && write(pending.at(written), reason)) {
            if (cache && !cache->answers.isEmpty() && pending.at(written).msecs < cache->answers.constLast().msecs)
                cache.reset(); // out of time order: the next read sorts the file's rows anew
            else if (cache)
                cache->answers.append(pending.at(written));
            ++written;
        }
        pending.remove(0, written);
        if (pending.isEmpty())
            return true;
        // Opened afresh next time, so that a file damaged or replaced meanwhile is looked at again.
        close();
        failure(reason);
        return false;
    }

    void readRows(QSqlDatabase &db, TLearnRead &r)
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Room for every row at once: the highest row id bounds their number, and costs no scan.
        if (q.exec(QStringLiteral("SELECT max(id) FROM answers")) && q.next())
            r.answers.reserve(qsizetype(std::clamp<qlonglong>(q.value(0).toLongLong(), 0, 10000000)) + pending.size());
        q.finish();
        // Every row is fetched in the order written and checked here, where the check costs
        // nothing beside the fetch (SQLite's typeof() and comparisons would double the time);
        // only an overlong answer is left in the file (NULL here), so that a hostile megabyte is
        // never fetched.
        const QString select = QStringLiteral("SELECT at, kind, state,"
                                              " CASE WHEN length(answer) <= %1 THEN answer END, correct"
                                              " FROM answers ORDER BY id")
                                   .arg(cMaxLearnAnswer);
        if (!q.exec(select)) {
            r.ok = false;
            return;
        }
        qsizetype total = 0;
        TLearnAnswer a;
        bool ordered = true;
        while (q.next()) {
            ++total;
            const QVariant at = q.value(0), kind = q.value(1), state = q.value(2), answer = q.value(3),
                           correct = q.value(4);
            // The driver gives SQLite's own types: integers as qlonglong, text as QString, NULL
            // as a null QVariant.
            if (at.typeId() != QMetaType::QString || kind.typeId() != QMetaType::LongLong
                || state.typeId() != QMetaType::LongLong || answer.typeId() != QMetaType::QString
                || correct.typeId() != QMetaType::LongLong || at.isNull() || kind.isNull() || state.isNull()
                || answer.isNull() || correct.isNull())
                continue;
            const qlonglong k = kind.toLongLong(), s = state.toLongLong(), c = correct.toLongLong();
            if (k < 1 || k > cLearnKinds || s < 1 || s > cNumStates || (c != 0 && c != 1)
                || !ParseLearnTime(at.toString(), a.msecs))
                continue;
            a.kind = std::int32_t(k);
            a.state = std::int32_t(s);
            a.answer = answer.toString();
            a.correct = c == 1;
            if (!r.answers.isEmpty() && a.msecs < r.answers.constLast().msecs)
                ordered = false;
            r.answers.append(std::move(a));
            a = TLearnAnswer();
        }
        if (q.lastError().isValid()) {
            r.ok = false;
            r.answers.clear();
            return;
        }
        r.skipped = total - r.answers.size();
        // Rows are written in time order but for answers written late (pending ones, another
        // Velora's): sorted then, equal times kept in the order of their row ids.
        if (!ordered)
            std::stable_sort(r.answers.begin(), r.answers.end(),
                             [](const TLearnAnswer &x, const TLearnAnswer &y) { return x.msecs < y.msecs; });
    }
};

TLearnLog::TLearnLog(const QString &path) : d(std::make_unique<TImpl>())
{
    d->path = path;
    d->connection = QStringLiteral("velora-lernstand-%1").arg(connectionCount.fetchAndAddRelaxed(1));
}

TLearnLog::~TLearnLog() { d->close(); }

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
    if (d->writePending())
        return true;
    if (d->newer) // found out only now: nothing is kept for a file that is never written
        d->pending.clear();
    return false;
}

bool TLearnLog::flush() { return d->newer || d->writePending(); }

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
    if (d->ensureOpen()) {
        QSqlDatabase db = d->database();
        QSqlQuery version(db);
        const qlonglong now = version.exec(QStringLiteral("PRAGMA data_version")) && version.next()
                                ? version.value(0).toLongLong()
                                : -1;
        version.finish();
        if (d->cache && now >= 0 && now == d->cacheVersion) {
            r = *d->cache;
        } else {
            d->readRows(db, r);
            d->cache.reset();
            if (r.ok && now >= 0) {
                d->cache = r;
                d->cacheVersion = now;
            }
        }
    } else if (QFileInfo(d->path).isFile()) {
        // Not writable, or a newer version's: read what can be read, without writing.
        const QString name = d->connection + QStringLiteral("-read");
        {
            QSqlDatabase db = d->readOnly(name);
            if (db.isOpen())
                d->readRows(db, r);
            else
                r.ok = false;
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    if (!d->pending.isEmpty()) {
        QList<TLearnAnswer> merged;
        merged.reserve(r.answers.size() + d->pending.size());
        std::merge(r.answers.cbegin(), r.answers.cend(), d->pending.cbegin(), d->pending.cend(),
                   std::back_inserter(merged),
                   [](const TLearnAnswer &a, const TLearnAnswer &b) { return a.msecs < b.msecs; });
        r.answers = std::move(merged);
    }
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
    return true;
}

QStringList TLearnLog::takeMessages() { return std::exchange(d->messages, {}); }

TLearnExport TLearnLog::exportCsv(const QString &file, const TLearnCaptions &captions)
{
    TLearnExport result;
    const TLearnRead r = read();
    if (!r.ok) {
        result.error = QStringLiteral("Der Lernstand in %1 kann nicht gelesen werden.").arg(Native(d->path));
        return result;
    }
    QSaveFile out(file);
    // The write buffer flushed and checked before commit(): Qt 6.4's commit() takes a failed
    // last flush (a full disk) for success and puts an empty file in place.
    if (!out.open(QIODevice::WriteOnly) || out.write(LearnCsv(r.answers, captions)) < 0 || !out.flush()
        || !out.commit()) {
        result.error = QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2.").arg(Native(file), out.errorString());
        return result;
    }
    result.ok = true;
    result.written = r.answers.size();
    result.skipped = r.skipped;
    return result;
}
