// The review's record and texts: see reviewdata.h.
#include "velreview/reviewdata.h"

#include "velmap/mapregions.h"

#include <QLocale>

// Counts afresh from the entries on each call, so add() and clear() have no separate tally to keep
// in step.
int TReviewRecord::correctCount() const
{
    int n = 0;
    for (const TReviewEntry &e : entries_)
        n += e.correct ? 1 : 0;
    return n;
}

// Keeps one element per wrong entry without removing duplicates; the list is empty when every
// answer was right.
QList<std::int32_t> TReviewRecord::wrongStates() const
{
    QList<std::int32_t> states;
    for (const TReviewEntry &e : entries_)
        if (!e.correct)
            states.append(e.state);
    return states;
}

namespace {

// German figures whatever locale the user runs in: the review's numbers are part of its German text.
const QLocale &German()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

} // namespace

QString GermanInteger(std::int64_t n) { return German().toString(qlonglong(n)); }

// Format 'f' with precision 1 rounds and keeps a trailing zero: 2.06 gives "2,1" and 2.0 gives
// "2,0".
QString GermanDecimal(double x) { return German().toString(x, 'f', 1); }

QString MenuCaption(const QString &menuText)
{
    QString caption;
    for (qsizetype i = 0; i < menuText.size(); ++i) {
        if (menuText[i] == QLatin1Char('&')) {
            // The ++i consumes the second '&' of a pair, so it isn't taken for a new mark: "A &&
            // &B" becomes "A & B". A single '&', even at the very end, is dropped.
            if (i + 1 < menuText.size() && menuText[i + 1] == QLatin1Char('&'))
                caption += menuText[++i];
            continue;
        }
        caption += menuText[i];
    }
    return caption;
}

QString ReviewHeading(const QString &caption, int judged, int roundSize, bool finished)
{
    QString heading = QStringLiteral("Auswertung: ") + caption;
    // arg() works on the suffix alone, so a "%1" inside the caption would stay untouched.
    if (!finished)
        heading += QStringLiteral(" (nach %1 von %2 Fragen)").arg(judged).arg(roundSize);
    return heading;
}

QString ReviewSummary(int correct, int judged)
{
    // With nothing judged yet the rate is 0 and SuccessRate isn't called.
    const int rate = judged > 0 ? SuccessRate(correct, judged) : 0;
    return QStringLiteral("%1 von %2 richtig, Erfolgsquote %3%").arg(correct).arg(judged).arg(rate);
}

QString ShownAnswer(const QString &given)
{
    // Must come first: front() and back() below require a non-empty string.
    if (given.isEmpty())
        return QStringLiteral("(keine Antwort)");
    // Blanks at either end would not be seen, yet they made the answer differ.
    if (given.front().isSpace() || given.back().isSpace())
        return QStringLiteral("\u201E") + given + QStringLiteral("\u201C");
    return given;
}

// Kinds 3 and 4 index the figure tables by entry.state, so it must be a valid state number. Kind 6
// ignores entry.right and builds its text from the state alone.
QString ShownRightAnswer(int kind, const TReviewEntry &entry)
{
    const int s = entry.state;
    switch (kind) {
    case 3: return CompactLabel(entry.right) + QStringLiteral(" (") + GermanInteger(cAreas[s]) + QStringLiteral(" km\u00B2)");
    case 4: return CompactLabel(entry.right) + QStringLiteral(" (") + GermanDecimal(cInhabitants[s]) + QStringLiteral(" Millionen)");
    case 5: return QStringLiteral("Flagge von ") + cStates[s] + QStringLiteral(" (") + entry.right + QLatin1Char(')');
    case 6: return cStates[s] + QStringLiteral(" (") + vel::map::PositionPhrase(s) + QLatin1Char(')');
    default: return entry.right;
    }
}

TReviewRow ReviewRow(int kind, int number, const TReviewEntry &entry)
{
    // The other way round, the question was the capital.
    const QString &asked = kind == 7 ? cCapitals[entry.state] : cStates[entry.state];
    // The values follow the member order of TReviewRow; all five are strings, so a swapped pair
    // would still compile.
    return {QString::number(number), asked, ShownAnswer(entry.given), ShownRightAnswer(kind, entry),
            entry.correct ? QStringLiteral("richtig") : QStringLiteral("falsch")};
}

QString RepeatStartText(int n)
{
    return n == 1 ? QStringLiteral("Wiederholung: 1 Bundesland") : QStringLiteral("Wiederholung: %1 Bundesländer").arg(n);
}

QString RepeatEndText(int n)
{
    // The singular needs its own sentence, since the plural pattern would read "Alle 1".
    if (n == 1)
        return QStringLiteral("Das falsch beantwortete Bundesland wiederholt. Ende von diesem Velora.");
    return QStringLiteral("Alle %1 falsch beantworteten Bundesländer wiederholt. Ende von diesem Velora.").arg(n);
}
