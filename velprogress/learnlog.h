#pragma once
// The learning record ("Lernstand"), free of any widget: every judged answer of every quiz, one
// row each, kept in one SQLite file that outlives the run, and read back in the order written for the
// schedule (velprogress/schedule.h), the Lernstand window and the CSV export.
//
// Nothing the user does is lost to a file that cannot be written: an answer that cannot be written
// is kept in memory and written at the next chance; a damaged file is set aside (renamed, never
// deleted or overwritten) and a fresh one begun; a file of a newer Velora is left untouched. Each
// of these is said once in a message the caller shows (takeMessages()), while the quiz plays on.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "velquiz/quizdata.h"

// The file's schema version (PRAGMA user_version). Raise it whenever a new quiz kind appears,
// together with cLearnKinds and a migration step in learnlog.cpp, so that an older build that
// finds a higher version knows the rows of the new kind are not hostile and leaves the file alone.
constexpr int cLearnSchemaVersion = 2;
// The highest quiz kind that schema version cLearnSchemaVersion holds: version 1 holds kinds 1 to 6,
// version 2 kind 7 ("Bundesland zur Hauptstadt") too.
// Rows of any other kind are skipped as hostile when read.
constexpr int cLearnKinds = 7;
static_assert(cLearnKinds == cNumKinds,
              "a new quiz kind needs a new schema version of the Lernstand: raise cLearnSchemaVersion "
              "and cLearnKinds together and add the migration step");
// PRAGMA application_id of every Lernstand file: ASCII "VELO". A file with another is not ours.
constexpr std::int32_t cLearnApplicationId = 0x56454C4F;
// The longest answer a row holds, in characters; record() cuts a longer one to this length (no
// right answer is near it), and reading skips a longer row as hostile.
constexpr int cMaxLearnAnswer = 1000;
// A write never waits on the GUI thread for another program that holds the file (another Velora
// of the same login, a backup, a sync client): what cannot be written at once is kept in memory,
// in order, and tried again every cLearnRetryMs until it is in. The user hears of a lock only
// when it lasts cLearnLockGraceMs; at the end of the run the pending answers get cLearnExitWaitMs.
constexpr int cLearnRetryMs = 250;
constexpr int cLearnLockGraceMs = 5000;
constexpr int cLearnExitWaitMs = 3000;
// How long one write may wait for a lock that another Velora holds for a moment (its own
// commit), in milliseconds: short enough for the window, long enough for a commit.
constexpr int cLearnBusyMs = 3;

// One judged answer.
struct TLearnAnswer {
    std::int64_t msecs = 0; // when it was judged: UTC, milliseconds since 1970-01-01T00:00:00Z
    std::int32_t kind = 0;  // 1 to cLearnKinds
    std::int32_t state = 0; // 1 to cNumStates
    QString answer;         // exactly as judged
    bool correct = false;
    bool operator==(const TLearnAnswer &) const = default;
};

// What read() found.
struct TLearnRead {
    // The valid rows in the order written (by row id), then the answers not yet written. The
    // times are the stored ones, as they may be: a clock once wrong, a record from another
    // machine; the schedule decides what they count as (LearnCountedTimes).
    QList<TLearnAnswer> answers;
    // Rows skipped as hostile: a kind or state out of range, NULL or a wrong type in any column,
    // an answer longer than cMaxLearnAnswer, a time not in the stored format.
    qsizetype skipped = 0;
    // False when the file exists but could not be read; answers then holds the unwritten ones only.
    bool ok = true;
    // Another program holds the file (in the rollback journal, while it writes): answers holds
    // what was read before (or only the unwritten ones); read again shortly.
    bool busy = false;
    // The moment of reading, UTC msecs: no answer counts as given later than this.
    std::int64_t readAt = 0;
};

// Shown while `busy`: "Der Lernstand wird gerade von einem anderen Programm geschrieben; er wird
// gleich aktualisiert."
QString LearnBusyText();

// The menu captions of the quiz kinds, for the CSV's "Quizart" (the main window's own texts).
using TLearnCaptions = TArray1<QString, 1, cLearnKinds>;

// What an export wrote: the rows written and skipped, or, when !ok, why the file was not written
// (then nothing of it was: it is written whole or not at all).
struct TLearnExport {
    bool ok = false;
    qsizetype written = 0;
    qsizetype skipped = 0;
    QString error;
};

// The log. Use it from one thread, the one that created it: it holds a Qt SQL connection of its
// own (a unique name per object), and retries from a timer of that thread's event loop. Nothing
// is opened in the constructor; the file is opened at the first record() or read(), and it and
// its folder are made then if missing.
//
// The journal is SQLite's WAL where the file system gives it shared memory, proven by a
// transaction at each open; where it does not (a FUSE mount whose shared mmap fails), and on a
// network file system (NFS, SMB/CIFS, sshfs and the like, where SQLite's documentation advises
// against WAL), the rollback journal.
//
// A file of a newer schema version is never written to, not even a pragma: answers recorded
// meanwhile are not kept (they could never be written there), record() returns false, and read()
// returns the rows of the kinds this build knows (the others count as skipped). reset() sets such
// a file aside like any other.
class TLearnLog {
public:
    // `mountTable`: the mount table that tells a network home, /proc/self/mountinfo's format.
    explicit TLearnLog(const QString &path = DefaultPath(),
                       const QString &mountTable = QStringLiteral("/proc/self/mountinfo"));
    ~TLearnLog();
    TLearnLog(const TLearnLog &) = delete;
    TLearnLog &operator=(const TLearnLog &) = delete;

    // $XDG_DATA_HOME/velora/lernstand.sqlite (GenericDataLocation): the same whatever the
    // application's or organisation's name.
    static QString DefaultPath();
    QString path() const;

    // Records a judged answer at vel::NowUtc(), committed at once unless another program holds
    // the file. The answers that could not be written before are written first, in order, with
    // their own times. Returns false when this answer is not in the file: then it is kept in
    // memory (pending) and written at the next try (a timer, every cLearnRetryMs), the next
    // record() or flush(), unless the file is a newer version's. A kind or state out of range is
    // refused (false, nothing kept).
    bool record(int kind, int state, const QString &answer, bool correct);
    // Tries to write the pending answers now, waiting up to `waitMs` for another program's lock
    // (cLearnExitWaitMs before the program ends, say). True when none is left.
    bool flush(int waitMs = 0);
    qsizetype pendingCount() const;
    // For the end of the run: "3 Antworten konnten nicht in den Lernstand geschrieben werden.";
    // empty when every answer was written.
    QString unsavedText() const;

    // The whole record, pending answers included.
    TLearnRead read();

    // Sets the file aside (renamed to lernstand.sqlite.zurückgesetzt-<date-time>, with its -wal
    // and -shm) and drops the pending answers; the next use begins a fresh record. False (and a
    // message) when the file could not be renamed; then nothing changed.
    bool reset();

    // The messages for the user not yet taken, each offered once: that answers cannot be saved
    // (once per run, however often it fails; for a lock only once it has lasted
    // cLearnLockGraceMs), that a damaged file was set aside, that the file belongs to a newer
    // Velora, that a reset failed.
    QStringList takeMessages();
    // Called when a retry from the timer has left messages to take, so that the window shows them.
    void setMessageHandler(std::function<void()> handler);

    // The whole record, as read(), written to `file` as CSV (LearnCsv), whole or not at all.
    TLearnExport exportCsv(const QString &file, const TLearnCaptions &captions);

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
};

// Whether the folder lies on a network file system, where the log keeps the rollback journal:
// NFS, SMB/CIFS and the like by statfs's magic number, FUSE network file systems (sshfs ...) by
// the type `mountTable` gives the mount that holds the folder.
bool LearnOnNetwork(const QString &folder, const QString &mountTable);
// The file system type of the mount that holds `path` (an absolute path without symbolic links),
// from the text of a mount table in /proc/self/mountinfo's format: "ext4", "nfs4",
// "fuse.sshfs"; empty when no mount holds it.
QString LearnMountType(const QByteArray &mountTable, const QString &path);
// Whether SQLite's documentation counts a file system of this type as a network one.
bool IsNetworkFileSystem(const QString &type);

// The stored form of a time, "2026-12-21T08:15:00.000Z" (UTC, milliseconds), and back. The parser
// takes exactly that form and a real date and time; anything else is false.
QString LearnTimeText(std::int64_t msecs);
bool ParseLearnTime(QStringView text, std::int64_t &msecs);

// The answers as CSV: UTF-8 with a byte-order mark, fields separated by ';', lines ended by CRLF,
// quoted as RFC 4180 says (a field with ';', '"', CR or LF in quotes, its quotes doubled). The
// header "Zeitpunkt;Quizart;Bundesland;Antwort;Ergebnis", then one line per answer: the stored
// UTC time, the kind's caption, the state's name, the answer as judged, "richtig" or "falsch".
QByteArray LearnCsv(const QList<TLearnAnswer> &answers, const TLearnCaptions &captions);
