#pragma once
// What the map shows of each state beyond the plain land, free of any widget: its fill, the name
// written on it and what screen readers hear of it. Every use of the map (choosing, the solution,
// the review, ...) is such a set of marks, drawn and read by one path (mapview.h).
#include <QString>
#include <Qt>

#include "velquiz/quizdata.h"

namespace vel {

struct TMapMark {
    // The colours come from the scheme (MapColours in platform/palette.h).
    enum class TFill {
        Land,     // as the rest of the map
        Hover,    // under the pointer while choosing: lighter
        Selected, // the highlight, with a strong outline
        Right,    // lime, with a strong outline
        Wrong,    // red and hatched, so that it is not told by colour alone
        // How well a state is known (the Lernstand): four colours apart also for red-green colour
        // blindness, each with a pattern of its own, so that none is told by colour alone.
        LevelNew,      // plain
        LevelLearning, // dotted
        LevelFirming,  // hatched
        LevelSecure,   // cross-hatched
    };
    TFill fill = TFill::Land;
    QString label;  // written on the map, lines parted by '\n'; empty: the state is not named
    QString spoken; // what screen readers hear; empty: the neutral name that gives nothing away
    bool operator==(const TMapMark &) const = default;
};
using TMapMarks = TArray1<TMapMark, 1, cNumStates>;
using TStateFlags = TArray1<bool, 1, cNumStates>;
// Every state set.
TStateFlags AllStates();

// The pattern drawn over a fill (Qt::NoBrush: none), on the map and in a legend alike.
Qt::BrushStyle FillPattern(TMapMark::TFill fill);
// The level fills in their order, from "neu" to "sicher"; a level's index in TMapColours::level.
constexpr TMapMark::TFill cLevelFills[] = {TMapMark::TFill::LevelNew, TMapMark::TFill::LevelLearning,
                                           TMapMark::TFill::LevelFirming, TMapMark::TFill::LevelSecure};
constexpr int cLevels = 4;
// The fill's index in cLevelFills, -1 for a fill that is no level.
int LevelIndex(TMapMark::TFill fill);

// A state's name as written on the map: in two lines where it has a hyphen and is long.
QString MapLabelText(int state);

// The solution of a map question: `asked` lime, `picked` (when another state) red and hatched,
// those two and the states in `named` named; no others.
TMapMarks SolutionMarks(int asked, int picked, const TStateFlags &named);

// The answers of a quiz at once: each judged state lime (right) or red and hatched (wrong), and
// named with its verdict; the others neither.
enum class TVerdict { None, Right, Wrong };
using TVerdicts = TArray1<TVerdict, 1, cNumStates>;
TMapMarks ReviewMarks(const TVerdicts &verdicts);

} // namespace vel
