// The quiz's data and rules, free of widgets: see quizdata.h.
#include "velquiz/quizdata.h"

#include <cmath>
#include <utility>

// Holds the quiz's constant tables and the rules that turn them into answers, labels and a score.
// A state is its position from 1 to 16, and the same position picks its name, capital, area,
// inhabitants and flag, so a reordering here must be made in the other tables and in the flag
// files too. The main window derives the class answers once at start, gets each right answer from
// GetAnswer, and compares it exactly with the one given. The label is shortened for display only
// after that comparison, and the success rate and its colour follow from the counts.
const TArrayS cStates{{
    QStringLiteral("Baden-Württemberg"), QStringLiteral("Bayern"), QStringLiteral("Berlin"),
    QStringLiteral("Brandenburg"), QStringLiteral("Bremen"), QStringLiteral("Hamburg"),
    QStringLiteral("Hessen"), QStringLiteral("Mecklenburg-Vorpommern"), QStringLiteral("Niedersachsen"),
    QStringLiteral("Nordrhein-Westfalen"), QStringLiteral("Rheinland-Pfalz"), QStringLiteral("Saarland"),
    QStringLiteral("Sachsen"), QStringLiteral("Sachsen-Anhalt"), QStringLiteral("Schleswig-Holstein"),
    QStringLiteral("Thüringen"),
}};

const TArrayS cCapitals{{
    QStringLiteral("Stuttgart"), QStringLiteral("München"), QStringLiteral("Berlin"),
    QStringLiteral("Potsdam"), QStringLiteral("Bremen"), QStringLiteral("Hamburg"),
    QStringLiteral("Wiesbaden"), QStringLiteral("Schwerin"), QStringLiteral("Hannover"),
    QStringLiteral("Düsseldorf"), QStringLiteral("Mainz"), QStringLiteral("Saarbrücken"),
    QStringLiteral("Dresden"), QStringLiteral("Magdeburg"), QStringLiteral("Kiel"),
    QStringLiteral("Erfurt"),
}};

const TStateAreas cAreas{{
    35751, 70552, 892, 29486, 419, 755, 21115, 23180, 47635, 34098, 19853, 2570, 18416, 20446, 15799, 16173,
}};

const TStateInhabitants cInhabitants{{
    11.1, 13.1, 3.7, 2.5, 0.7, 1.8, 6.3, 1.6, 8.0, 17.9, 4.1, 1.0, 4.1, 2.2, 2.9, 2.1,
}};

// Label j belongs to the span between limits j-1 and j of cAreaLimits. The padding blanks are part
// of the answer, because the pick list and the derived answers both take their text from here.
const TAreaGroups cAreaGroups{{
    QStringLiteral("weniger als 500 km²"), QStringLiteral("   500 -  1.000 km²"),
    QStringLiteral(" 1.000 -  2.500 km²"), QStringLiteral(" 2.500 -  5.000 km²"),
    QStringLiteral(" 5.000 - 10.000 km²"), QStringLiteral("10.000 - 15.000 km²"),
    QStringLiteral("15.000 - 20.000 km²"), QStringLiteral("20.000 - 25.000 km²"),
    QStringLiteral("25.000 - 30.000 km²"), QStringLiteral("30.000 - 50.000 km²"),
    QStringLiteral("über 50.000 km²"),
}};

// Twelve bounds enclose eleven classes. The last one, 100, closes the open-ended class: an area
// above 100,000 km² would match no class.
const TClassLimits cAreaLimits{{0, 0.5, 1.0, 2.5, 5, 10, 15, 20, 25, 30, 50, 100}};

const TInhGroups cInhGroups{{
    QStringLiteral("weniger als 1 Million"), QStringLiteral("1 -  2 Millionen"), QStringLiteral("2 -  3 Millionen"),
    QStringLiteral("3 -  4 Millionen"), QStringLiteral("4 -  5 Millionen"), QStringLiteral("5 -  6 Millionen"),
    QStringLiteral("6 -  7 Millionen"), QStringLiteral("7 -  8 Millionen"), QStringLiteral("8 -  9 Millionen"),
    QStringLiteral("9 - 10 Millionen"), QStringLiteral("über 10 Millionen"),
}};

const TClassLimits cInhLimits{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20}};

// Indexed by quiz kind. Kinds 1 and 2 share their texts because they ask the same thing, once with
// a pick list and once with a typed answer.
const TKindTexts cQuizTitles{{
    QStringLiteral("Hauptstädte"), QStringLiteral("Hauptstädte"), QStringLiteral("Landesflächen"),
    QStringLiteral("Einwohner"), QStringLiteral("Flaggen"), QStringLiteral("Lage"),
    QStringLiteral("Bundesland zur Hauptstadt"),
}};

const TKindTexts cQuizItems{{
    QStringLiteral("Hauptstadt"), QStringLiteral("Hauptstadt"), QStringLiteral("Landesfläche"),
    QStringLiteral("Einwohner"), QStringLiteral("Flagge"), QStringLiteral("Lage"),
    QStringLiteral("Bundesland"),
}};

// ---- Flag names ----

QString FlagToken(int n) { return QString::number(n) + QStringLiteral(".jpg"); }

QString FlagFileName(int n) { return QStringLiteral("./flags/") + FlagToken(n); }

// ---- Answer tables ----

bool Utf8Less(const QString &a, const QString &b)
{
    // QByteArray compares as unsigned bytes, a proper prefix first.
    return a.toUtf8() < b.toUtf8();
}

// Only for filling the pick list: after sorting, a position no longer stands for a state, so
// GetAnswer needs the unsorted table.
TArrayS SortedCapitals(const TArrayS &capitals)
{
    TArrayS sorted = capitals;
    // Pass i leaves the smallest remaining name at position i, so the part before i is final.
    for (int i = 1; i <= cNumStates - 1; ++i)
        for (int j = i; j <= cNumStates; ++j)
            if (Utf8Less(sorted[j], sorted[i]))
                std::swap(sorted[i], sorted[j]);
    return sorted;
}

// The limits are scaled from thousands to km². Bremen's 419 lies between 0 and 500 and gets label
// 1; Bayern's 70552 lies between 50,000 and 100,000 and gets label 11. An area outside all classes
// keeps an empty answer.
TArrayS DeriveAreaAnswers(const TStateAreas &areas)
{
    TArrayS answers;
    for (int i = 1; i <= cNumStates; ++i)
        for (int j = 1; j <= cNumClasses; ++j) // every class is tested: a value on a limit takes the higher one
            if (1000.0 * cAreaLimits[j - 1] <= double(areas[i]) && 1000.0 * cAreaLimits[j] >= double(areas[i]))
                answers[i] = cAreaGroups[j];
    return answers;
}

// Works as for the areas, with limits and values both in millions. Niedersachsen's 8.0 matches
// class 8 (7 to 8) and then class 9 (8 to 9); the later match overwrites the earlier, giving "8 -
// 9 Millionen".
TArrayS DeriveInhAnswers(const TStateInhabitants &inhabitants)
{
    TArrayS answers;
    for (int i = 1; i <= cNumStates; ++i)
        for (int j = 1; j <= cNumClasses; ++j)
            if (cInhLimits[j - 1] <= inhabitants[i] && cInhLimits[j] >= inhabitants[i])
                answers[i] = cInhGroups[j];
    return answers;
}

// The capitals must be in state order, and the class labels come back with their padding, as the
// pick list holds them. For a known kind, a state outside 1 to 16 makes the table access throw.
void GetAnswer(int kind, int state, const TArrayS &capitals, const TArrayS &areaAnswers,
               const TArrayS &inhAnswers, QString &answer)
{
    switch (kind) {
    case 1:
    case 2: answer = capitals[state]; break;
    case 3: answer = areaAnswers[state]; break;
    case 4: answer = inhAnswers[state]; break;
    case 5: answer = FlagToken(state); break;
    case 6:
    case 7: answer = cStates[state]; break;
    default: answer.clear(); break;
    }
}

QString CompactLabel(const QString &label)
{
    // Range labels are "lower - upper unit"; the open-ended ones carry no alignment blanks.
    const QString dash = QStringLiteral(" - ");
    const int d = label.indexOf(dash);
    if (d < 0)
        return label;
    // "   500 -  1.000 km²" splits into "500" and "1.000 km²", and is put together again as "500 -
    // 1.000 km²".
    const QString lower = label.left(d).trimmed();
    const QString rest = label.mid(d + dash.size()).trimmed();
    const int unit = rest.indexOf(QLatin1Char(' '));
    if (unit < 0)
        return lower + dash + rest;
    return lower + dash + rest.left(unit) + QLatin1Char(' ') + rest.mid(unit + 1).trimmed();
}

// Needs at least one question, since it divides by the count; JudgeAnswer calls it with a question
// already drawn.
int SuccessRate(int correct, int questions)
{
    const double rate = double(correct) / double(questions) * 100.0;
    // Splitting off the fraction lets an exact half be told apart: 1 of 8 is 12.5 and stays at the
    // even 12, while 3 of 8 is 37.5 and goes up to 38.
    const double low = std::floor(rate);
    const double frac = rate - low;
    double r = low;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(low, 2.0) != 0.0))
        r = low + 1.0;
    return static_cast<int>(r);
}

// Takes the rounded rate: 50 is already yellow and 60 already lime.
TColor SuccessColor(int rate)
{
    if (rate < 50)
        return clRed;
    if (rate < 60)
        return clYellow;
    return clLime;
}
