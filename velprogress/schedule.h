#pragma once
// The schedule of the learning record, free of any widget and of the file: pure functions of the
// answers the log read (velprogress/learnlog.h) and of the day they are asked about, so that
// tests give any history and any today.
//
// Leitner boxes, per quiz kind and state, the answers taken in the order written, each on the
// local calendar day of the time it counts as (LearnCountedTimes): a state never asked is in box 0. A wrong answer puts it into box 1, due the next
// day. A right answer in box 0, or on or after the due day, moves it one box up (at most 5), due
// cLearnIntervals days later; a right answer before the due day changes nothing.
#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>
#include <random>

#include "velprogress/learnlog.h"

constexpr int cLearnBoxes = 5;
// Days from the answer's day to the due day, for the box it moved into: 1, 3, 7, 14, 30.
extern const TArray1<int, 1, cLearnBoxes> cLearnIntervals;
// The days the history covers, today included.
constexpr int cLearnHistoryDays = 30;

// Box 0 "neu", 1–2 "lernen", 3–4 "festigen", 5 "sicher".
enum class TLearnLevel { New, Learning, Firming, Secure };
TLearnLevel LearnLevel(int box);
QString LearnLevelName(TLearnLevel level);

// Where one state stands in one kind.
struct TLearnStatus {
    int box = 0;
    QDate due;             // invalid in box 0
    int right = 0;         // right answers, all of them
    int total = 0;         // answers, all of them
    std::int64_t last = 0; // the last answer's time, msecs UTC as TLearnAnswer's; 0 when total is 0
    bool operator==(const TLearnStatus &) const = default;
};
using TLearnStates = TArray1<TLearnStatus, 1, cNumStates>;

// The time each answer counts as, UTC msecs, for answers in the order written (as
// TLearnLog::read() returns them) read at `now`: the earliest of its own time, `now`, and the time
// the next answer counts as. So an answer always counts after the one written before it and never
// in the future, whatever a clock once said; the stored times stay as they are.
QList<std::int64_t> LearnCountedTimes(const QList<TLearnAnswer> &answers, std::int64_t now);
// The answers whose own time lies after `now`.
qsizetype LearnFutureCount(const QList<TLearnAnswer> &answers, std::int64_t now);
// "1 Antwort trägt ein Datum in der Zukunft; sie zählt als zuletzt gegeben." / "3 Antworten
// tragen …; sie zählen …"; empty for none.
QString LearnFutureText(qsizetype count);

// The states of quiz kind `kind`, from answers in the order written, read at `now`.
TLearnStates LearnSchedule(const QList<TLearnAnswer> &answers, int kind, std::int64_t now);

// Due: in box 1 or above and due on or before today.
bool IsLearnDue(const TLearnStatus &status, QDate today);
// The due round: each due state once, the longest overdue first (earliest due day), states due on
// the same day in random order.
QList<int> LearnDueRound(const TLearnStates &states, QDate today, std::mt19937 &random);

// The state due next after today, on the earliest due day, of equal days the first by name;
// state 0 when none is due after today.
struct TLearnNext {
    int state = 0;
    QDate due;
};
TLearnNext LearnNextDue(const TLearnStates &states, QDate today);

// For a kind with nothing due today, shown in place of the round: "Heute ist in „<caption>“ nichts
// fällig. Als Nächstes fällig: Saarland am 21.12.2026." or, for a kind never played, "… Noch nichts
// gelernt: „Neu“ beginnt ein Quiz." Empty when something is due today.
QString LearnNothingDueText(const QString &caption, const TLearnStates &states, QDate today);
// The end of a due round of n states.
QString LearnRoundEndText(int n);
// Heard with the first question of a due round of n states: "Fällig: 7 Bundesländer".
QString LearnRoundStartText(int n);

// Right and wrong answers of one kind on one local day.
struct TLearnDay {
    QDate date;
    int right = 0;
    int wrong = 0;
    bool operator==(const TLearnDay &) const = default;
};
// The last cLearnHistoryDays days of kind `kind`, the oldest first, today last; each answer on the
// day of the time it counts as (LearnCountedTimes, read at `now`).
QList<TLearnDay> LearnHistory(const QList<TLearnAnswer> &answers, int kind, QDate today, std::int64_t now);
// The history as text: "Letzte 30 Tage: 240 Antworten, 81 % richtig"; "Letzte 30 Tage: keine
// Antworten" without any.
QString LearnHistoryText(const QList<TLearnDay> &days);

// How many states stand at each level: "sicher 5 · festigen 3 · lernen 4 · neu 4".
QString LearnLegend(const TLearnStates &states);
// One state for screen readers: "Bayern: sicher, 12 von 14 richtig, fällig am 21.12.2026";
// "Saarland: neu".
QString LearnStateDescription(int state, const TLearnStatus &status);

// A date as "21.12.2026", whatever the locale.
QString GermanDate(QDate date);

// The cells of the Lernstand table for one state: Bundesland, Stufe, Richtig, Gesamt, Zuletzt (the
// local date and time, "21.12.2026 08:15"), Fällig (the due day); the last two empty in box 0.
struct TLearnRow {
    QString state, level, right, total, last, due;
    bool operator==(const TLearnRow &) const = default;
};
TLearnRow LearnRow(int state, const TLearnStatus &status);
