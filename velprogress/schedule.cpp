/*
 * Replays the recorded answers in their written order to find each state's box and due day, and
 * derives the due round, the next due state, the daily history and the German texts.
 * LearnCountedTimes() first makes the times run forwards, then TLocalDays turns them into local
 * days. LearnSchedule() and LearnHistory() both go this way, so table and chart put an answer on
 * the same day. Today and the time of reading are passed in and must belong together, as due days
 * are compared with that today.
 */
#include "velprogress/schedule.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <limits>

#include "velreview/reviewdata.h"

// Indexed from 1, so a box number is its own index. Box 0 has no interval and must not be looked
// up.
const TArray1<int, 1, cLearnBoxes> cLearnIntervals{{1, 3, 7, 14, 30}};

namespace {

// The local calendar day of UTC times. The local time's offset from UTC is asked once and kept
// until the time zone's next transition (a history of years asks a few times, not once per
// answer: QDateTime's local time costs microseconds); the day is then plain arithmetic.
class TLocalDays {
public:
    QDate of(std::int64_t msecs)
    {
        // The range begins empty (0 to 0), so the first call always refreshes.
        if (msecs < from_ || msecs >= to_)
            refresh(msecs);
        const std::int64_t local = msecs + offset_;
        // Rounds down for times before 1970 too, where plain division would round towards zero: -1
        // gives day -1, not day 0, and -86400000 is still day -1.
        const std::int64_t day = local >= 0 ? local / kMsecsPerDay : (local + 1) / kMsecsPerDay - 1;
        // Answers in a row mostly share a day, so the date is built only when the day number
        // changes.
        if (day != day_) {
            day_ = day;
            date_ = QDate::fromJulianDay(day + kJulianDay1970);
        }
        return date_;
    }

private:
    static constexpr std::int64_t kMsecsPerDay = 86400000;
    static constexpr std::int64_t kJulianDay1970 = 2440588;

    void refresh(std::int64_t msecs)
    {
        // The offset as local time has it (Today() is local time too); the zone only tells how
        // long it holds, and is trusted only where it agrees.
        offset_ = std::int64_t(QDateTime::fromMSecsSinceEpoch(msecs).offsetFromUtc()) * 1000;
        // Valid for this one millisecond until more is known: each early return below leaves it
        // so, and the next different time asks again.
        from_ = msecs;
        to_ = msecs + 1;
        if (!zone_.isValid())
            return;
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
        if (std::int64_t(zone_.offsetFromUtc(at)) * 1000 != offset_)
            return;
        // Without transitions and without daylight time the offset holds for good. With daylight
        // time but no list of changes, its end is unknown and the short range stays.
        if (!zone_.hasTransitions()) {
            if (!zone_.hasDaylightTime()) {
                from_ = std::numeric_limits<std::int64_t>::min();
                to_ = std::numeric_limits<std::int64_t>::max();
            }
            return;
        }
        // previousTransition() looks strictly before its argument; the added millisecond lets a
        // change at exactly this time count as the start of the range.
        const QTimeZone::OffsetData before = zone_.previousTransition(at.addMSecs(1));
        const QTimeZone::OffsetData after = zone_.nextTransition(at);
        // No transition on a side leaves the range open on that side.
        from_ = before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch() : std::numeric_limits<std::int64_t>::min();
        to_ = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch() : std::numeric_limits<std::int64_t>::max();
        // A range that misses the very time asked about is not to be used for others; back to the
        // single millisecond.
        if (!(msecs >= from_ && msecs < to_)) {
            from_ = msecs;
            to_ = msecs + 1;
        }
    }

    QTimeZone zone_ = QTimeZone::systemTimeZone();
    std::int64_t from_ = 0, to_ = 0, offset_ = 0;
    // A day number no time can yield, so the first call builds the date.
    std::int64_t day_ = std::numeric_limits<std::int64_t>::min();
    QDate date_;
};

} // namespace

TLearnLevel LearnLevel(int box)
{
    if (box <= 0)
        return TLearnLevel::New;
    if (box <= 2)
        return TLearnLevel::Learning;
    if (box <= 4)
        return TLearnLevel::Firming;
    return TLearnLevel::Secure;
}

QString LearnLevelName(TLearnLevel level)
{
    switch (level) {
    case TLearnLevel::New: return QStringLiteral("neu");
    case TLearnLevel::Learning: return QStringLiteral("lernen");
    case TLearnLevel::Firming: return QStringLiteral("festigen");
    case TLearnLevel::Secure: return QStringLiteral("sicher");
    }
    return QString();
}

QList<std::int64_t> LearnCountedTimes(const QList<TLearnAnswer> &answers, std::int64_t now)
{
    QList<std::int64_t> times(answers.size());
    // Walks backwards, carrying the earliest time so far. Own times 100, 900, 300 read at 500
    // count as 300 for the last, 300 for the middle one and 100 for the first. The result never
    // falls, which the binary search in LearnHistory() needs.
    std::int64_t next = now;
    for (qsizetype i = answers.size() - 1; i >= 0; --i) {
        next = std::min(next, answers[i].msecs);
        times[i] = next;
    }
    return times;
}

qsizetype LearnFutureCount(const QList<TLearnAnswer> &answers, std::int64_t now)
{
    // Compares the stored times; the counted ones are already capped at `now`.
    return std::count_if(answers.cbegin(), answers.cend(), [now](const TLearnAnswer &a) { return a.msecs > now; });
}

QString LearnFutureText(qsizetype count)
{
    if (count <= 0)
        return QString();
    if (count == 1)
        return QStringLiteral("1 Antwort trägt ein Datum in der Zukunft; sie zählt als zuletzt gegeben.");
    return QStringLiteral("%1 Antworten tragen ein Datum in der Zukunft; sie zählen als zuletzt gegeben.")
        .arg(GermanInteger(count));
}

TLearnStates LearnSchedule(const QList<TLearnAnswer> &answers, int kind, std::int64_t now)
{
    TLearnStates states;
    TLocalDays days;
    // Taken over the answers of all kinds before any is skipped, so times[i] belongs to answers[i]
    // and one kind's clock error is bounded by the others' answers.
    const QList<std::int64_t> times = LearnCountedTimes(answers, now);
    for (qsizetype i = 0; i < answers.size(); ++i) {
        const TLearnAnswer &a = answers[i];
        // A state outside the range would index past the array.
        if (a.kind != kind || a.state < 1 || a.state > cNumStates)
            continue;
        TLearnStatus &s = states[a.state];
        const QDate day = days.of(times[i]);
        ++s.total;
        s.last = times[i];
        // A wrong answer counts even before the due day and from any box: box 4 falls straight to
        // 1.
        if (!a.correct) {
            s.box = 1;
            s.due = day.addDays(cLearnIntervals[1]);
            continue;
        }
        ++s.right;
        // First right on day 10: box 1, due day 11. Right again on day 10: only the figures grow.
        // Right on day 11: box 2, due day 14. In box 5 the box stays and the due day moves on by
        // 30.
        if (s.box == 0 || day >= s.due) {
            s.box = std::min(s.box + 1, cLearnBoxes);
            s.due = day.addDays(cLearnIntervals[s.box]);
        }
    }
    return states;
}

// Box 0 is ruled out first, since its invalid due day would compare as earlier than any real one.
bool IsLearnDue(const TLearnStatus &status, QDate today) { return status.box >= 1 && status.due <= today; }

QList<int> LearnDueRound(const TLearnStates &states, QDate today, std::mt19937 &random)
{
    QList<int> round;
    for (int s = 1; s <= cNumStates; ++s)
        if (IsLearnDue(states[s], today))
            round << s;
    // Shuffle first, then sort stably: states due on the same day keep their random order. The
    // other way round, the shuffle would undo the order by day.
    std::shuffle(round.begin(), round.end(), random);
    std::stable_sort(round.begin(), round.end(), [&](int a, int b) { return states[a].due < states[b].due; });
    return round;
}

TLearnNext LearnNextDue(const TLearnStates &states, QDate today)
{
    TLearnNext next;
    for (int s = 1; s <= cNumStates; ++s) {
        const TLearnStatus &st = states[s];
        if (st.box < 1 || st.due <= today)
            continue;
        // The first candidate is taken by the test for state 0, as `next` has no due day or name
        // to compare with yet.
        if (next.state == 0 || st.due < next.due || (st.due == next.due && Utf8Less(cStates[s], cStates[next.state])))
            next = TLearnNext{s, st.due};
    }
    return next;
}

QString LearnNothingDueText(const QString &caption, const TLearnStates &states, QDate today)
{
    for (int s = 1; s <= cNumStates; ++s)
        if (IsLearnDue(states[s], today))
            return QString();
    const QString head = QStringLiteral("Heute ist in \u201E%1\u201C nichts fällig. ").arg(caption);
    const TLearnNext next = LearnNextDue(states, today);
    // Nothing is due up to today and nothing later, so every state is in box 0.
    if (next.state == 0)
        return head + QStringLiteral("Noch nichts gelernt: \u201ENeu\u201C beginnt ein Quiz.");
    return head + QStringLiteral("Als Nächstes fällig: %1 am %2.").arg(cStates[next.state], GermanDate(next.due));
}

QString LearnRoundStartText(int n)
{
    return n == 1 ? QStringLiteral("Fällig: 1 Bundesland") : QStringLiteral("Fällig: %1 Bundesländer").arg(n);
}

QString LearnRoundEndText(int n)
{
    if (n == 1)
        return QStringLiteral("Das fällige Bundesland wiederholt. Ende von diesem Velora.");
    return QStringLiteral("Alle %1 fälligen Bundesländer wiederholt. Ende von diesem Velora.").arg(n);
}

QList<TLearnDay> LearnHistory(const QList<TLearnAnswer> &answers, int kind, QDate today, std::int64_t now)
{
    const QList<std::int64_t> times = LearnCountedTimes(answers, now);
    QList<TLearnDay> history(cLearnHistoryDays);
    // 29 days back, so that today is the thirtieth and last entry.
    const QDate first = today.addDays(1 - cLearnHistoryDays);
    for (int i = 0; i < cLearnHistoryDays; ++i)
        history[i].date = first.addDays(i);
    // Only the answers from the first day's local midnight on (less a day for any time zone) need
    // their day worked out: the counted times never fall.
    const std::int64_t from = QDateTime(first, QTime(0, 0)).toMSecsSinceEpoch() - 86400000;
    TLocalDays days;
    for (qsizetype n = std::lower_bound(times.cbegin(), times.cend(), from) - times.cbegin(); n < answers.size(); ++n) {
        const TLearnAnswer &a = answers[n];
        if (a.kind != kind)
            continue;
        const qint64 i = first.daysTo(days.of(times[n]));
        // The day of margin lets in answers from before the first day, which give a negative
        // index; a day later than `today` gives 30 or more.
        if (i < 0 || i >= cLearnHistoryDays)
            continue;
        ++(a.correct ? history[i].right : history[i].wrong);
    }
    return history;
}

QString LearnHistoryText(const QList<TLearnDay> &days)
{
    std::int64_t right = 0, total = 0;
    for (const TLearnDay &d : days) {
        right += d.right;
        total += d.right + d.wrong;
    }
    const QString head = QStringLiteral("Letzte %1 Tage: ").arg(days.size());
    // No rate is asked for a total of 0.
    if (total == 0)
        return head + QStringLiteral("keine Antworten");
    return head + GermanInteger(total) + (total == 1 ? QStringLiteral(" Antwort, ") : QStringLiteral(" Antworten, "))
         + QString::number(SuccessRate(int(right), int(total))) + QStringLiteral(" % richtig");
}

QString LearnLegend(const TLearnStates &states)
{
    int count[4] = {};
    for (int s = 1; s <= cNumStates; ++s)
        ++count[int(LearnLevel(states[s].box))];
    // The order of LevelLegend's entries, so that what is heard matches what is seen; the counts
    // stay indexed by the enum's value.
    const TLearnLevel order[4] = {TLearnLevel::Secure, TLearnLevel::Firming, TLearnLevel::Learning, TLearnLevel::New};
    QStringList parts;
    for (const TLearnLevel level : order)
        parts << LearnLevelName(level) + QLatin1Char(' ') + QString::number(count[int(level)]);
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString LearnStateDescription(int state, const TLearnStatus &status)
{
    const QString level = LearnLevelName(LearnLevel(status.box));
    // Any answer LearnSchedule() counts takes a state out of box 0, so here there are no figures
    // and no due day to tell.
    if (status.box == 0)
        return cStates[state] + QStringLiteral(": ") + level;
    // One arg() call with all the texts fills the places at once, so a percent sign within a text
    // is not taken for a place.
    return QStringLiteral("%1: %2, %3 von %4 richtig, fällig am %5")
        .arg(cStates[state], level, GermanInteger(status.right), GermanInteger(status.total), GermanDate(status.due));
}

QString GermanDate(QDate date)
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1.%2.%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

TLearnRow LearnRow(int state, const TLearnStatus &status)
{
    TLearnRow row{cStates[state], LearnLevelName(LearnLevel(status.box)), GermanInteger(status.right),
                  GermanInteger(status.total), QString(), QString()};
    // Without an answer `last` is 0, which would show as a date around the start of 1970.
    if (status.total > 0) {
        const QDateTime last = QDateTime::fromMSecsSinceEpoch(status.last);
        row.last = GermanDate(last.date()) + QLatin1Char(' ') + last.time().toString(QStringLiteral("HH:mm"));
    }
    if (status.box > 0)
        row.due = GermanDate(status.due);
    return row;
}
