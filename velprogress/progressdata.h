#pragma once
// What the Lernstand window (velprogress.h) shows beyond the schedule's own texts, free of any
// widget: the map's marks for one quiz kind, the counts per level, and the window's lines.
#include <QString>
#include <array>

#include "velmap/mapmarks.h"
#include "velprogress/schedule.h"

namespace vel {

// The map's fill of a level.
TMapMark::TFill LevelFill(TLearnLevel level);

// The map of one kind: each state filled by its level and named; screen readers hear
// LearnStateDescription ("Bayern: sicher, 12 von 14 richtig, fällig am 21.12.2026"). A state not
// in `named` (mid-round, one still to be asked where it lies) is filled by its level only, unnamed,
// and heard as "noch offen: sicher": its figures would point to its row in the table.
TMapMarks LearnMarks(const TLearnStates &states, const TStateFlags &named = AllStates());

// How many states stand at each level, in the order of cLevelFills ("neu" first).
std::array<int, cLevels> LevelCounts(const TLearnStates &states);

} // namespace vel

// "Lernstand: Hauptstädte (Liste)".
QString LearnProgressHeading(const QString &caption);
// The states due today: "Heute fällig: 3".
int LearnDueCount(const TLearnStates &states, QDate today);
QString LearnDueTodayText(int count);
// Rows of the file that could not be read: "3 fehlerhafte Einträge übersprungen"; empty for none.
QString LearnSkippedText(qsizetype skipped);
// After an export: "240 Antworten exportiert, 2 fehlerhafte Zeilen übersprungen."; "1 Antwort
// exportiert." when none was skipped.
QString LearnExportText(qsizetype written, qsizetype skipped);
// One day of the chart: "Montag, 21.12.2026: 8 Antworten, 6 richtig (75 %)"; "Montag,
// 21.12.2026: keine Antworten". The weekday in German whatever the locale.
QString LearnDayText(const TLearnDay &day);
