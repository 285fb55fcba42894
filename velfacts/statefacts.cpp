// The states' cards: see statefacts.h.
#include "velfacts/statefacts.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <numeric>

#include "velmap/mapgeometry.h"
#include "velmap/mapregions.h"
#include "velreview/reviewdata.h"

namespace vel::facts {

namespace {

// Each flag as the program's own drawing (flags/N.svg) shows it: stripes from the top, then what
// lies on them. Fine detail the drawing leaves out is not named either.
const TArray1<const char *, 1, cNumStates> cFlagWords = {{
    "Schwarz über Gold, waagerecht geteilt", // Baden-Württemberg
    "schräg gestellte Rauten in Weiß und Hellblau, die Ecke oben links weiß", // Bayern
    "Rot, Weiß und Rot, waagerecht gestreift, der mittlere Streifen breit; darauf ein schwarzer "
    "Bär, aufgerichtet und nach links gewandt", // Berlin
    "Rot über Weiß, waagerecht geteilt; in der Mitte ein weißer Schild mit einem roten Adler", // Brandenburg
    "acht waagerechte Streifen, von oben Rot und Weiß im Wechsel; am linken Rand zwei Reihen "
    "kleiner Quadrate im Schachbrettmuster", // Bremen
    "Rot, in der Mitte eine weiße Burg mit drei Türmen, darüber zwei Sterne", // Hamburg
    "Rot über Weiß, waagerecht geteilt", // Hessen
    "Blau, Weiß, Gelb, Weiß und Rot, waagerecht gestreift, der mittlere Streifen schmal", // Mecklenburg-Vorpommern
    "Schwarz, Rot und Gold, waagerecht gestreift; darauf, etwas nach links gerückt, ein roter "
    "Schild mit einem weißen springenden Pferd", // Niedersachsen
    "Grün, Weiß und Rot, waagerecht gestreift", // Nordrhein-Westfalen
    "Schwarz, Rot und Gold, waagerecht gestreift; oben links das Landeswappen unter einer "
    "goldenen Krone", // Rheinland-Pfalz
    "Schwarz, Rot und Gold, waagerecht gestreift; genau in der Mitte ein geviertes Wappen in "
    "Blau, Weiß, Gold und Schwarz", // Saarland
    "Weiß über Grün, waagerecht geteilt", // Sachsen
    "Gelb über Schwarz, waagerecht geteilt; in der Mitte das Landeswappen mit einem schwarzen "
    "Bären auf einer roten Mauer", // Sachsen-Anhalt
    "Blau, Weiß und Rot, waagerecht gestreift", // Schleswig-Holstein
    "Weiß über Rot, waagerecht geteilt", // Thüringen
}};

// The states in alphabetical order, by the program's own comparison of texts.
const std::array<int, cNumStates> &Alphabetical()
{
    // Sorted once, at the first call. The entries are state numbers, so order[0] is the number of
    // the state whose name comes first, while the positions in the array count from 0.
    static const std::array<int, cNumStates> order = [] {
        std::array<int, cNumStates> o{};
        std::iota(o.begin(), o.end(), 1);
        std::stable_sort(o.begin(), o.end(), [](int a, int b) { return Utf8Less(cStates[a], cStates[b]); });
        return o;
    }();
    return order;
}

// "Nachbarn: " and the neighbours in `open` by name, alphabetical; the others counted.
QString NeighboursLine(int s, const TStateFlags &open)
{
    // Goes through the neighbours once, collecting the names that may be shown and only counting
    // the rest, so that a hidden state's name never reaches the text.
    QStringList names;
    int hidden = 0;
    for (const int n : map::Neighbours(s)) {
        if (open[n])
            names << cStates[n];
        else
            ++hidden;
    }
    // Sorted by the same comparison as Alphabetical(), so that names on the card and steps between
    // cards follow one order.
    std::sort(names.begin(), names.end(), Utf8Less);
    QString line = QStringLiteral("Nachbarn: ") + names.join(QStringLiteral(", "));
    if (hidden == 0)
        return line;
    // "offen" as the round's questions still to come: the state asked but not yet judged too.
    const QString rest = QString::number(hidden) + (hidden == 1 ? QStringLiteral(" noch offener") : QStringLiteral(" noch offene"));
    // With two names and three hidden the line ends "Bayern, Hessen und 3 noch offene"; with no
    // name at all the "und" is dropped, giving "Nachbarn: 3 noch offene".
    return names.isEmpty() ? line + rest : line + QStringLiteral(" und ") + rest;
}

// Builds the full card of state s, which must be 1 to cNumStates. The two answer tables are passed
// in so that they are derived once for all the cards, not once for each.
TStateFacts Gather(int s, const TArrayS &areaAnswers, const TArrayS &inhAnswers)
{
    TStateFacts f;
    f.name = cStates[s];
    f.flag = QStringLiteral("Flagge: ") + QString::fromUtf8(cFlagWords[s]);
    f.capital = QStringLiteral("Hauptstadt: ") + cCapitals[s];
    // The classes as the judgement shows them: the answer table's label, its alignment blanks removed.
    f.area = QStringLiteral("Fläche: ") + GermanInteger(cAreas[s]) + QStringLiteral(" km² (Klasse ")
           + CompactLabel(areaAnswers[s]) + QLatin1Char(')');
    f.inhabitants = QStringLiteral("Einwohner: ") + GermanDecimal(cInhabitants[s]) + QStringLiteral(" Millionen (Klasse ")
                  + CompactLabel(inhAnswers[s]) + QLatin1Char(')');
    f.position = QStringLiteral("Lage: ") + map::PositionPhrase(s);
    // The stored card names its neighbours in full; StateFacts with a set of open states replaces
    // just this line.
    f.neighbours = NeighboursLine(s, AllStates());
    return f;
}

} // namespace

// The reference stays valid for the rest of the program, and later calls return the same table
// without gathering again.
const TAllFacts &AllFacts()
{
    static const TAllFacts all = [] {
        const TArrayS areaAnswers = DeriveAreaAnswers(cAreas);
        const TArrayS inhAnswers = DeriveInhAnswers(cInhabitants);
        TAllFacts facts;
        for (int s = 1; s <= cNumStates; ++s)
            facts[s] = Gather(s, areaAnswers, inhAnswers);
        return facts;
    }();
    return all;
}

TStateFacts StateFacts(int state, const TStateFlags &open)
{
    // A copy of the stored card, so that shortening the neighbours here leaves the shared one
    // complete.
    TStateFacts f = StateFacts(state);
    f.neighbours = NeighboursLine(state, open);
    return f;
}

// The name is left out, since CardTitle and CardText put it in the title.
QStringList CardLines(const TStateFacts &f) { return {f.flag, f.capital, f.area, f.inhabitants, f.position, f.neighbours}; }

QString CardTitle(int state) { return QStringLiteral("Steckbrief: ") + cStates[state]; }

QString CardText(const TStateFacts &f)
{
    // The lines carry no full stop of their own: the join puts one between them and the last is
    // added here, so that each is heard as a sentence, as in "Steckbrief: Thüringen. Flagge: Weiß
    // über Rot, waagerecht geteilt. Hauptstadt: Erfurt."
    return QStringLiteral("Steckbrief: ") + f.name + QStringLiteral(". ") + CardLines(f).join(QStringLiteral(". "))
         + QLatin1Char('.');
}

QString MapName(int state)
{
    // Counts all the neighbours, whether or not they are open in the round.
    const auto n = map::Neighbours(state).size();
    return cStates[state] + QStringLiteral(", ") + QString::number(n)
         + (n == 1 ? QStringLiteral(" Nachbar") : QStringLiteral(" Nachbarn"));
}

TMapMarks CardMarks(const TStateFlags &open)
{
    // States that are not open keep their default marks, with neither label nor spoken name set
    // here.
    TMapMarks marks;
    for (int s = 1; s <= cNumStates; ++s)
        if (open[s]) {
            marks[s].label = MapLabelText(s);
            marks[s].spoken = MapName(s);
        }
    return marks;
}

int StepState(int state, int step, const TStateFlags &open)
{
    const auto &order = Alphabetical();
    // The place of `state` in the alphabet, from 0. It must be a valid state number, but need not
    // be open itself.
    const int at = int(std::find(order.begin(), order.end(), state) - order.begin());
    // With a step of 1 or -1, the 15 rounds for sixteen states visit every other state once,
    // nearest first, and never come back to `state`.
    for (int i = 1; i < cNumStates; ++i) {
        // In C++ the remainder of a negative number is negative, so cNumStates is added and the
        // remainder taken again. From place 0 with step -1, -1 % 16 is -1, then 15, the last
        // state; from place 15 with step 1, 16 % 16 is 0, then 16, then 0 again, the first.
        const int s = order[std::size_t(((at + step * i) % cNumStates + cNumStates) % cNumStates)];
        if (open[s])
            return s;
    }
    return state;
}

} // namespace vel::facts
