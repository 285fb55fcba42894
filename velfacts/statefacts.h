#pragma once
// A state's card, free of any widget: what the program's own tables and map say of each state
// (capital, area and inhabitants with their classes as the quiz names them, where it lies, its
// neighbours) and its flag in words. The Steckbrief window (velfacts.h) shows these; tests and
// benchmarks use them without a window.
#include <QString>

#include "velmap/mapmarks.h"
#include "velquiz/quizdata.h"

namespace vel::facts {

// One card's lines, each as shown and heard.
struct TStateFacts {
    QString name;        // "Thüringen"
    QString flag;        // "Flagge: Weiß über Rot, waagerecht geteilt"
    QString capital;     // "Hauptstadt: Erfurt"
    QString area;        // "Fläche: 16.173 km² (Klasse 15.000 - 20.000 km²)"
    QString inhabitants; // "Einwohner: 2,1 Millionen (Klasse 2 - 3 Millionen)"
    QString position;    // "Lage: in der Mitte"
    QString neighbours;  // "Nachbarn: Bayern, Hessen, Niedersachsen, Sachsen, Sachsen-Anhalt"
    bool operator==(const TStateFacts &) const = default;
};
using TAllFacts = TArray1<TStateFacts, 1, cNumStates>;

// Every state's card, gathered once on first use.
const TAllFacts &AllFacts();
inline const TStateFacts &StateFacts(int state) { return AllFacts()[state]; }
// A state's card while only the states in `open` may be named: the neighbours not open are
// counted, not named ("Nachbarn: Bayern, Hessen und 3 noch offene"), so that a card seen
// mid-round tells nothing of the states still to be asked.
TStateFacts StateFacts(int state, const TStateFlags &open);

// The card's lines in the order shown, flag first.
QStringList CardLines(const TStateFacts &facts);
// The whole card as a screen reader hears it: the title, then each line as a sentence.
QString CardText(const TStateFacts &facts);
// "Steckbrief: Thüringen"
QString CardTitle(int state);

// A state on the card's map, as screen readers hear it: "Thüringen, 5 Nachbarn" ("1 Nachbar").
QString MapName(int state);
// The card's map: the states in `open` named and heard by their names, the others neither.
TMapMarks CardMarks(const TStateFlags &open);

// The state after (`step` 1) or before (-1) `state` in alphabetical order, wrapping round, among
// the states in `open`; `state` itself when no other is open.
int StepState(int state, int step, const TStateFlags &open);

} // namespace vel::facts
