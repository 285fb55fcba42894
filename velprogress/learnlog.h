#pragma once
// The learning record ("Lernstand"), free of any widget: every judged answer of every quiz, one
// row each, kept in one SQLite file that outlives the run, and read back in time order for the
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
// How long a write waits for another Velora that holds the file, in milliseconds.
constexpr int cLearnBusyTimeout = 5000;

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
    // The valid rows in time order (equal times by row id), merged with the answers not yet
    // written (after the rows of an equal time).
    QList<TLearnAnswer> answers;
    // Rows skipped as hostile: a kind or state out of range, NULL or a wrong type in any column,
    // an answer longer than cMaxLearnAnswer, a time not in the stored format.
    qsizetype skipped = 0;
    // False when the file exists but could not be read; answers then holds the unwritten ones only.
    bool ok = true;
};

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
// own (a unique name per object). Nothing is opened in the constructor; the file is opened at the
// first record() or read(), and it and its folder are made then if missing.
//
// A file of a newer schema version is never written to, not even a pragma: answers recorded
// meanwhile are not kept (they could never be written there), record() returns false, and read()
// returns the rows of the kinds this build knows (the others count as skipped). reset() sets such
// a file aside like any other.
class TLearnLog {
public:
    explicit TLearnLog(const QString &path = DefaultPath());
    ~TLearnLog();
    TLearnLog(const TLearnLog &) = delete;
    TLearnLog &operator=(const TLearnLog &) = delete;

    // $XDG_DATA_HOME/velora/lernstand.sqlite (GenericDataLocation): the same whatever the
    // application's or organisation's name.
    static QString DefaultPath();
    QString path() const;

    // Records a judged answer at vel::NowUtc(), committed at once. The answers that could not be
    // written before are written first, in order, with their own times. Returns false when this
    // answer is not in the file: then it is kept in memory (pending) and written at the next
    // record() or flush(), unless the file is a newer version's. A kind or state out of range is
    // refused (false, nothing kept).
    bool record(int kind, int state, const QString &answer, bool correct);
    // Tries to write the pending answers now (before the program ends, say). True when none is left.
    bool flush();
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
    // (once per run, however often it fails), that a damaged file was set aside, that the file
    // belongs to a newer Velora, that a reset failed.
    QStringList takeMessages();

    // The whole record, as read(), written to `file` as CSV (LearnCsv), whole or not at all.
    TLearnExport exportCsv(const QString &file, const TLearnCaptions &captions);

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
};

// The stored form of a time, "2026-12-21T08:15:00.000Z" (UTC, milliseconds), and back. The parser
// takes exactly that form and a real date and time; anything else is false.
QString LearnTimeText(std::int64_t msecs);
bool ParseLearnTime(QStringView text, std::int64_t &msecs);

// The answers as CSV: UTF-8 with a byte-order mark, fields separated by ';', lines ended by CRLF,
// quoted as RFC 4180 says (a field with ';', '"', CR or LF in quotes, its quotes doubled). The
// header "Zeitpunkt;Quizart;Bundesland;Antwort;Ergebnis", then one line per answer: the stored
// UTC time, the kind's caption, the state's name, the answer as judged, "richtig" or "falsch".
QByteArray LearnCsv(const QList<TLearnAnswer> &answers, const TLearnCaptions &captions);
