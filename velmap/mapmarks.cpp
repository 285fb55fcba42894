/*
 * Builds the marks the map draws and reads out, one per state, and tells how a fill is patterned.
 * A set of marks starts as plain land without names; SolutionMarks and ReviewMarks then write only
 * the states concerned, so the rest keep their neutral look.
 */
#include "velmap/mapmarks.h"

namespace vel {

Qt::BrushStyle FillPattern(TMapMark::TFill fill)
{
    switch (fill) {
    case TMapMark::TFill::Wrong: return Qt::BDiagPattern;
    case TMapMark::TFill::LevelLearning: return Qt::Dense6Pattern;
    case TMapMark::TFill::LevelFirming: return Qt::BDiagPattern;
    case TMapMark::TFill::LevelSecure: return Qt::DiagCrossPattern;
    default: return Qt::NoBrush;
    }
}

TStateFlags AllStates()
{
    TStateFlags all;
    all.items.fill(true);
    return all;
}

int LevelIndex(TMapMark::TFill fill)
{
    for (int i = 0; i < cLevels; ++i)
        if (cLevelFills[i] == fill)
            return i;
    return -1;
}

QString MapLabelText(int state)
{
    QString name = cStates[state];
    const qsizetype hyphen = name.indexOf(QLatin1Char('-'));
    // "Sachsen-Anhalt" has 14 characters and its hyphen at 7, so the break goes in at 8 and the
    // hyphen stays on the first line.
    if (hyphen > 0 && name.size() > 12)
        name.insert(hyphen + 1, QLatin1Char('\n'));
    return name;
}

TMapMarks SolutionMarks(int asked, int picked, const TStateFlags &named)
{
    TMapMarks marks;
    for (int s = 1; s <= cNumStates; ++s)
        if (named[s]) {
            marks[s].label = MapLabelText(s);
            marks[s].spoken = cStates[s];
        }
    // Replaces the whole mark, so it must come after the loop over `named`. When picked equals
    // asked, only the right mark below is set.
    if (picked > 0 && picked != asked) {
        marks[picked] = {TMapMark::TFill::Wrong, MapLabelText(picked) + QStringLiteral("\ngewählt"),
                         cStates[picked] + QStringLiteral(", gewählt")};
    }
    if (asked > 0) {
        marks[asked] = {TMapMark::TFill::Right, MapLabelText(asked) + QStringLiteral("\ngesucht"),
                        cStates[asked] + QStringLiteral(", gesucht")};
    }
    return marks;
}

TMapMarks ReviewMarks(const TVerdicts &verdicts)
{
    TMapMarks marks;
    for (int s = 1; s <= cNumStates; ++s) {
        if (verdicts[s] == TVerdict::None)
            continue;
        const bool right = verdicts[s] == TVerdict::Right;
        marks[s] = {right ? TMapMark::TFill::Right : TMapMark::TFill::Wrong, MapLabelText(s),
                    cStates[s] + (right ? QStringLiteral(", richtig") : QStringLiteral(", falsch"))};
    }
    return marks;
}

} // namespace vel
