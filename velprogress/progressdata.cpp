/*
 * Turns the schedule's states into what the window shows: marks for the map, counts for the legend
 * and lines of German text. Marks and counts take the same path from a state's box through
 * LearnLevel() to LevelFill(), so the map and the numbers beside it agree. The functions keep no
 * state and work from their arguments alone.
 */
#include "velprogress/progressdata.h"

#include <QDate>

#include "velreview/reviewdata.h"

namespace vel {

TMapMark::TFill LevelFill(TLearnLevel level)
{
    switch (level) {
    // Leaves the switch for the return below, which also serves a value outside the enum. Without
    // a default, compilers can warn when a new level is not handled.
    case TLearnLevel::New: break;
    case TLearnLevel::Learning: return TMapMark::TFill::LevelLearning;
    case TLearnLevel::Firming: return TMapMark::TFill::LevelFirming;
    case TLearnLevel::Secure: return TMapMark::TFill::LevelSecure;
    }
    return TMapMark::TFill::LevelNew;
}

TMapMarks LearnMarks(const TLearnStates &states, const TStateFlags &named)
{
    TMapMarks marks;
    for (int s = 1; s <= cNumStates; ++s) {
        const TLearnLevel level = LearnLevel(states[s].box);
        marks[s] = named[s] ? TMapMark{LevelFill(level), MapLabelText(s), LearnStateDescription(s, states[s])}
                            : TMapMark{LevelFill(level), QString(), QStringLiteral("noch offen: ") + LearnLevelName(level)};
    }
    return marks;
}

std::array<int, cLevels> LevelCounts(const TLearnStates &states)
{
    std::array<int, cLevels> counts{};
    // Counted by way of the fill, so that the index follows cLevelFills and not the enum's own
    // order. Each state adds one, so the counts sum to cNumStates.
    for (int s = 1; s <= cNumStates; ++s)
        ++counts[std::size_t(LevelIndex(LevelFill(LearnLevel(states[s].box))))];
    return counts;
}

} // namespace vel

QString LearnProgressHeading(const QString &caption) { return QStringLiteral("Lernstand: ") + caption; }

int LearnDueCount(const TLearnStates &states, QDate today)
{
    int n = 0;
    // The test adds 1 or 0; a state in box 0 is not due and adds nothing.
    for (int s = 1; s <= cNumStates; ++s)
        n += IsLearnDue(states[s], today);
    return n;
}

QString LearnDueTodayText(int count) { return QStringLiteral("Heute fällig: ") + GermanInteger(count); }

QString LearnSkippedText(qsizetype skipped)
{
    if (skipped <= 0)
        return QString();
    // The singular changes the adjective as well as the noun, so the whole phrase is chosen, not
    // an ending.
    return GermanInteger(skipped)
         + (skipped == 1 ? QStringLiteral(" fehlerhafter Eintrag übersprungen") : QStringLiteral(" fehlerhafte Einträge übersprungen"));
}

QString LearnExportText(qsizetype written, qsizetype skipped)
{
    // Zero takes the plural: "0 Antworten exportiert.".
    QString text = GermanInteger(written) + (written == 1 ? QStringLiteral(" Antwort exportiert") : QStringLiteral(" Antworten exportiert"));
    if (skipped > 0)
        text += QStringLiteral(", ") + GermanInteger(skipped)
              + (skipped == 1 ? QStringLiteral(" fehlerhafte Zeile übersprungen") : QStringLiteral(" fehlerhafte Zeilen übersprungen"));
    return text + QLatin1Char('.');
}

QString LearnDayText(const TLearnDay &day)
{
    static const char *const kWeekdays[] = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
    const int weekday = day.date.dayOfWeek(); // 0 for no date
    // Qt counts Monday as 1 and Sunday as 7, hence the index less one. An invalid date has neither
    // weekday nor date text, and the line then begins with the colon.
    const QString head = (weekday > 0 ? QString::fromUtf8(kWeekdays[weekday - 1]) + QStringLiteral(", ") : QString())
                       + GermanDate(day.date) + QStringLiteral(": ");
    const int total = day.right + day.wrong;
    // Leaves before the rate is worked out, so SuccessRate() is not asked about a total of 0.
    if (total == 0)
        return head + QStringLiteral("keine Antworten");
    return head + GermanInteger(total) + (total == 1 ? QStringLiteral(" Antwort, ") : QStringLiteral(" Antworten, "))
         + GermanInteger(day.right) + QStringLiteral(" richtig (") + QString::number(SuccessRate(day.right, total))
         + QStringLiteral(" %)");
}
