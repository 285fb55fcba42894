#pragma once
// The review of a quiz, free of any widget: the record of the judged answers in the order asked,
// and the texts the review window shows of it (heading, summary, each row's cells), so that tests
// and benchmarks use them without a window. The record is kept in memory only.
#include <QList>
#include <QString>

#include "velquiz/quizdata.h"

// One judged answer: the state asked (its index also places it on a map), the answer exactly as
// judged, the right answer it was judged against (the answer table's text, alignment blanks and
// all), and the verdict.
struct TReviewEntry {
    std::int32_t state = 0;
    QString given;
    QString right;
    bool correct = false;
    bool operator==(const TReviewEntry &) const = default;
};

// The judged answers of the quiz or round under way.
class TReviewRecord {
public:
    TReviewRecord() { entries_.reserve(cNumStates); }
    void add(std::int32_t state, const QString &given, const QString &right, bool correct)
    {
        entries_.append(TReviewEntry{state, given, right, correct});
    }
    void clear() { entries_.clear(); } // keeps the room for sixteen
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    const TReviewEntry &at(qsizetype i) const { return entries_.at(i); }
    const QList<TReviewEntry> &entries() const { return entries_; }
    int correctCount() const;
    // The states answered wrong, in the order asked.
    QList<std::int32_t> wrongStates() const;

private:
    QList<TReviewEntry> entries_;
};

// A whole number with German thousands separators ("16.173"), whatever the user's locale.
QString GermanInteger(std::int64_t n);
// A number with one decimal and a decimal comma ("2,1"), whatever the user's locale.
QString GermanDecimal(double x);

// A menu item's caption without its accelerator marks ("&&" stands for a literal '&').
QString MenuCaption(const QString &menuText);

// "Auswertung: <caption>", mid-round with "(nach 5 von 16 Fragen)".
QString ReviewHeading(const QString &caption, int judged, int roundSize, bool finished);
// "11 von 16 richtig, Erfolgsquote 69%".
QString ReviewSummary(int correct, int judged);

// The cells of one row, as the review shows them.
struct TReviewRow {
    QString number, state, given, right, result;
};
// "Deine Antwort": as judged, in „ “ when blanks lead or trail, "(keine Antwort)" when empty.
QString ShownAnswer(const QString &given);
// "Richtige Antwort" for quiz kind `kind`: capitals as they are; area and population classes
// compacted, with the state's own figure; flags as "Flagge von <state> (<n>.jpg)".
QString ShownRightAnswer(int kind, const TReviewEntry &entry);
TReviewRow ReviewRow(int kind, int number, const TReviewEntry &entry);

// The end box of a round of the states answered wrong, of `n` states.
QString RepeatEndText(int n);
// Heard with the first question of such a round: "Wiederholung: 5 Bundesländer".
QString RepeatStartText(int n);
