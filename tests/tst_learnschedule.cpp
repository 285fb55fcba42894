// The schedule of the learning record: answer histories against the boxes and due days worked
// out by hand, the due round's order, the next due state, and the texts of the Lernstand. Runs
// with TZ=Europe/Berlin (set by CTest), so that local days are known here.
#include <QLocale>
#include <QTest>

#include <set>

#include "expected.h"
#include "velprogress/schedule.h"

using expected::U;

namespace {

// "2026-12-01T10:00Z r; 2026-12-02T09:00Z w" → answers of kind `kind` to `state`; an entry may
// name another kind or state as "k2" or "s5" after the verdict.
QList<TLearnAnswer> History(const QString &text, int kind, int state)
{
    // Entries keep the order of the text and are not sorted here; the written-order cases rely on
    // that. An empty text gives an empty list, which is how the "never asked" row works.
    QList<TLearnAnswer> answers;
    for (const QString &entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.trimmed().split(QLatin1Char(' '));
        const QDateTime when = QDateTime::fromString(parts[0], Qt::ISODate);
        // A time without the trailing Z would be read as local time and shift the case by one or
        // two hours, so only UTC stamps pass in builds with asserts on.
        Q_ASSERT(when.isValid() && when.timeSpec() == Qt::UTC);
        // Any verdict other than "r" becomes a wrong answer. Words must be parted by exactly one
        // space, since a second space would put an empty string in parts[1].
        TLearnAnswer a{when.toMSecsSinceEpoch(), kind, state, QStringLiteral("x"), parts[1] == QLatin1String("r")};
        // Words after the verdict override the defaults for their own entry alone:
        // "2026-12-02T10:00:00Z w k2" is a wrong answer of kind 2 to the default state. Words with
        // another first letter are ignored.
        for (int i = 2; i < parts.size(); ++i) {
            if (parts[i].startsWith(QLatin1Char('k')))
                a.kind = parts[i].mid(1).toInt();
            else if (parts[i].startsWith(QLatin1Char('s')))
                a.state = parts[i].mid(1).toInt();
        }
        answers << a;
    }
    return answers;
}

QDate Day(const char *iso) { return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate); }

std::int64_t Msecs(const char *iso)
{
    const QDateTime t = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
    Q_ASSERT(t.isValid() && t.timeSpec() == Qt::UTC);
    return t.toMSecsSinceEpoch();
}

// A reading after every answer of the histories here: none of them lies in its future.
constexpr std::int64_t kLater = 1893456000000; // 2030-01-01T00:00:00.000Z

// Builds a status without a history. A null `due` leaves the date invalid, as for a state in box
// 0. A box above 0 gets a total of 1, so that it looks asked at least once; `right` and `last`
// keep their defaults.
TLearnStatus Status(int box, const char *due)
{
    TLearnStatus s;
    s.box = box;
    if (due)
        s.due = Day(due);
    s.total = box > 0 ? 1 : 0;
    return s;
}

} // namespace

// QtTest runs the private slots in the order of declaration and pairs each `x_data` slot with the
// slot `x` by name, so the two need not stand together. Tables use fixed dates throughout, and
// "today" or "now" is always passed in, so the results do not depend on the day of the run.
class TestLearnSchedule : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this once before the other slots and runs none of them if it fails. Both a
    // winter and a summer offset are checked because a zone fixed at +1 would pass the first and
    // then break the summer cases.
    void initTestCase()
    {
        // The local-day cases mean what they say only in Berlin's time, and the dates must not
        // follow the user's locale.
        QVERIFY2(QDateTime(QDate(2026, 12, 1), QTime(12, 0)).offsetFromUtc() == 3600
                     && QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc() == 7200,
                 "run with TZ=Europe/Berlin");
        // The expected texts carry German forms such as "1.500" and "21.12.2026". Under a US
        // default locale, code that formatted by the default would give "1,500" and fail.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Each row gives a history and the status it must end in. The waits that the rows pin down are
    // 1, 3, 7, 14 and 30 days for boxes 1 to 5, counted in local days from the answer that set the
    // box.
    void boxes_data()
    {
        QTest::addColumn<QString>("history");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("due");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("total");

        // The empty due text parses to an invalid QDate, which equals the unset date of a state
        // without answers.
        QTest::newRow("never asked") << QString() << 0 << QString() << 0 << 0;
        QTest::newRow("one right") << "2026-12-01T10:00:00Z r" << 1 << "2026-12-02" << 1 << 1;
        // A first answer leads to box 1 whether right or wrong; the two rows differ in the count
        // of right answers alone.
        QTest::newRow("one wrong") << "2026-12-01T10:00:00Z w" << 1 << "2026-12-02" << 0 << 1;
        QTest::newRow("right on the due day") << "2026-12-01T10:00:00Z r; 2026-12-02T08:00:00Z r" << 2 << "2026-12-05"
                                             << 2 << 2;
        // The new wait runs from the day of the answer, not from the missed due day: 10 December
        // plus 3 days is the 13th, where counting from the 2nd would give the 5th.
        QTest::newRow("right late") << "2026-12-01T10:00:00Z r; 2026-12-10T08:00:00Z r" << 2 << "2026-12-13" << 2 << 2;
        // A right answer before the due day adds to both counts but moves neither the box nor the
        // due day, so repeating a state within a day cannot push it up.
        QTest::newRow("right again the same day") << "2026-12-01T10:00:00Z r; 2026-12-01T15:00:00Z r" << 1
                                                 << "2026-12-02" << 2 << 2;
        QTest::newRow("right before due in box 2")
            << "2026-12-01T10:00:00Z r; 2026-12-02T10:00:00Z r; 2026-12-04T10:00:00Z r" << 2 << "2026-12-05" << 3 << 3;
        QTest::newRow("wrong, then right the next day") << "2026-12-01T10:00:00Z w; 2026-12-02T10:00:00Z r" << 2
                                                       << "2026-12-05" << 1 << 2;
        // 1 + 3 + 7 + 14 days: the fifth right answer 25 days after the first.
        const QString fiveRights = QStringLiteral("2026-12-01T10:00:00Z r; 2026-12-02T10:00:00Z r; 2026-12-05T10:00:00Z "
                                                  "r; 2026-12-12T10:00:00Z r; 2026-12-26T10:00:00Z r");
        // Traced: box 1 due on the 2nd, box 2 due on the 5th, box 3 due on the 12th, box 4 due on
        // the 26th, then box 5 with 30 days to 25 January.
        QTest::newRow("five rights over 25 days: sicher") << fiveRights << 5 << "2027-01-25" << 5 << 5;
        // Box 5 is the top: a right answer on the due day keeps the box and starts another 30
        // days, from 25 January to 24 February.
        QTest::newRow("right in box 5 on its due day") << fiveRights + "; 2027-01-25T10:00:00Z r" << 5 << "2027-02-24"
                                                      << 6 << 6;
        QTest::newRow("right in box 5 before due") << fiveRights + "; 2027-01-20T10:00:00Z r" << 5 << "2027-01-25" << 6
                                                  << 6;
        // A wrong answer leads back to box 1 from any height, not one box down.
        QTest::newRow("wrong in box 5") << fiveRights + "; 2027-01-25T10:00:00Z w" << 1 << "2027-01-26" << 5 << 6;
        // Unlike a right answer, a wrong one takes effect before the due day too: box 4 was due on
        // the 26th, yet the answer on the 13th resets it to box 1, due on the 14th.
        QTest::newRow("four rights, then wrong before due")
            << "2026-12-01T10:00:00Z r; 2026-12-02T10:00:00Z r; 2026-12-05T10:00:00Z r; 2026-12-12T10:00:00Z r; "
               "2026-12-13T10:00:00Z w"
            << 1 << "2026-12-14" << 4 << 5;
        // 23:30 UTC is 00:30 of the next day in Berlin (CET, +1): the second answer is on the due day.
        QTest::newRow("23:30 UTC is the next local day") << "2026-12-01T10:00:00Z r; 2026-12-01T23:30:00Z r" << 2
                                                        << "2026-12-05" << 2 << 2;
        QTest::newRow("22:30 UTC in summer is the next local day (CEST, +2)")
            << "2026-07-01T10:00:00Z r; 2026-07-01T22:30:00Z r" << 2 << "2026-07-05" << 2 << 2;
        // 21:30 UTC is 23:30 in Berlin, still 1 July and so before the due day; an offset one hour
        // too large would turn this into box 2.
        QTest::newRow("21:30 UTC in summer is still the same local day")
            << "2026-07-01T10:00:00Z r; 2026-07-01T21:30:00Z r" << 1 << "2026-07-02" << 2 << 2;
        // Summer time begins on 29.03.2026 at 01:00 UTC and ends on 25.10.2026 at 01:00 UTC.
        QTest::newRow("local midnight before the spring change (CET)")
            << "2026-03-28T12:00:00Z r; 2026-03-28T23:30:00Z r" << 2 << "2026-04-01" << 2 << 2;
        // The three answers fall at 01:30, 03:30 and 23:59 local time on 29 March. The wrong one
        // sets the due day to the 30th, so both right ones come too early to move the box.
        QTest::newRow("either side of the spring change, one local day")
            << "2026-03-29T00:30:00Z w; 2026-03-29T01:30:00Z r; 2026-03-29T21:59:00Z r" << 1 << "2026-03-30" << 2 << 3;
        // The first answer before the change, the second after it: the offset must follow.
        QTest::newRow("22:00 UTC after the spring change is the next local day")
            << "2026-03-28T12:00:00Z w; 2026-03-29T22:00:00Z r" << 2 << "2026-04-02" << 1 << 2;
        QTest::newRow("local midnight before the autumn change (CEST)")
            << "2026-10-24T12:00:00Z r; 2026-10-24T22:30:00Z r" << 2 << "2026-10-28" << 2 << 2;
        // 22:30 UTC is 23:30 on the 25th at the winter offset, the due day itself, and 3 days lead
        // to the 28th. Keeping the summer offset would make it the 26th and give the 29th.
        QTest::newRow("22:30 UTC after the autumn change is still the same local day")
            << "2026-10-24T12:00:00Z w; 2026-10-25T22:30:00Z r" << 2 << "2026-10-28" << 1 << 2;
        // This is exactly local midnight: 23:00 UTC is 00:00 on the 26th, which already belongs to
        // the new day.
        QTest::newRow("23:00 UTC after the autumn change is the next local day")
            << "2026-10-25T12:00:00Z w; 2026-10-25T23:00:00Z r" << 2 << "2026-10-29" << 1 << 2;
        QTest::newRow("a wrong answer late in the local evening is due the next local day")
            << "2026-12-01T22:59:00Z w" << 1 << "2026-12-02" << 0 << 1;
        QTest::newRow("a wrong answer after local midnight is due the day after")
            << "2026-12-01T23:01:00Z w" << 1 << "2026-12-03" << 0 << 1;
        // Answers of another kind and of other states do not count.
        QTest::newRow("other kinds and states apart")
            << "2026-12-01T10:00:00Z r; 2026-12-02T10:00:00Z w k2; 2026-12-02T11:00:00Z w s3; 2026-12-02T12:00:00Z r"
            << 2 << "2026-12-05" << 2 << 2;
    }

    void boxes()
    {
        QFETCH(QString, history);
        QFETCH(int, box);
        QFETCH(QString, due);
        QFETCH(int, right);
        QFETCH(int, total);
        // History() gives these to entries that name no others. One row also holds an answer of
        // this kind to state 3, which is why the last loop leaves state 3 out.
        const int kind = 1, state = 2;
        const QList<TLearnAnswer> answers = History(history, kind, state);
        // With kLater as the reading time no stamp counts as future, so the rows are judged by
        // their own times.
        const TLearnStates states = LearnSchedule(answers, kind, kLater);
        const TLearnStatus &s = states[state];
        QCOMPARE(s.box, box);
        QCOMPARE(s.due, QDate::fromString(due, Qt::ISODate));
        QCOMPARE(s.right, right);
        QCOMPARE(s.total, total);
        // Takes the last matching answer in the list rather than the greatest time. The two agree
        // because the histories of this table are in ascending order; without a match it stays 0.
        std::int64_t last = 0;
        for (const TLearnAnswer &a : answers)
            if (a.kind == kind && a.state == state)
                last = a.msecs;
        QCOMPARE(s.last, last);
        // Every other state of the kind stays new.
        for (int other = 1; other <= cNumStates; ++other)
            if (other != state && other != 3)
                QCOMPARE(states[other], TLearnStatus());
    }

    void levels_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "neu";
        QTest::newRow("1") << 1 << "lernen";
        QTest::newRow("2") << 2 << "lernen";
        QTest::newRow("3") << 3 << "festigen";
        QTest::newRow("4") << 4 << "festigen";
        QTest::newRow("5") << 5 << "sicher";
    }

    void levels()
    {
        QFETCH(int, box);
        QFETCH(QString, name);
        QCOMPARE(LearnLevelName(LearnLevel(box)), name);
    }

    // The rows lie around the fixed day 10 December 2026, and the due day itself counts as due. An
    // invalid QDate sorts before any valid one, so a bare `due <= today` would wrongly take the
    // new state as due.
    void dueToday_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("due");
        QTest::addColumn<bool>("isDue");
        QTest::newRow("new") << 0 << QString() << false;
        QTest::newRow("due yesterday") << 2 << "2026-12-09" << true;
        QTest::newRow("due today") << 1 << "2026-12-10" << true;
        QTest::newRow("due tomorrow") << 5 << "2026-12-11" << false;
    }

    void dueToday()
    {
        QFETCH(int, box);
        QFETCH(QString, due);
        QFETCH(bool, isDue);
        TLearnStatus s;
        s.box = box;
        s.due = QDate::fromString(due, Qt::ISODate);
        QCOMPARE(IsLearnDue(s, QDate(2026, 12, 10)), isDue);
    }

    // Longest overdue first; the two due on the same day in either order, each once.
    void dueRoundOrder()
    {
        // States 7 and 9 share a due day but sit in boxes 1 and 4, so an order that used the box
        // to break the tie would show up as a single order below.
        TLearnStates states;
        states[3] = Status(2, "2026-12-05");
        states[7] = Status(1, "2026-12-08");
        states[9] = Status(4, "2026-12-08");
        states[12] = Status(1, "2026-12-10");
        states[2] = Status(3, "2026-12-11"); // tomorrow
        std::set<QList<int>> seen;
        for (unsigned seed = 1; seed <= 40; ++seed) {
            // The same seed gives the same generator sequence, so the seed printed on a failure is
            // enough to repeat it.
            std::mt19937 random(seed);
            const QList<int> round = LearnDueRound(states, QDate(2026, 12, 10), random);
            QVERIFY2(round == QList<int>({3, 7, 9, 12}) || round == QList<int>({3, 9, 7, 12}),
                     qPrintable(QStringLiteral("seed %1").arg(seed)));
            seen.insert(round);
        }
        // Both orders of the tied pair must turn up within the forty seeds; a fixed tie-break
        // would leave one.
        QCOMPARE(seen.size(), std::size_t(2));
    }

    // Sixteen due on one day: each once, in an order that changes with the generator.
    void dueRoundTies()
    {
        // The boxes vary as 1 + s % 5, for example 2 for state 1 and 1 for state 5, so that equal
        // due days are the one thing the states share.
        TLearnStates states;
        for (int s = 1; s <= cNumStates; ++s)
            states[s] = Status(1 + s % 5, "2026-12-01");
        std::set<QList<int>> seen;
        for (unsigned seed = 1; seed <= 20; ++seed) {
            std::mt19937 random(seed);
            QList<int> round = LearnDueRound(states, QDate(2026, 12, 1), random);
            // The order is stored before the sort below; afterwards every round would look the
            // same and the set would hold a single entry.
            seen.insert(round);
            std::sort(round.begin(), round.end());
            QCOMPARE(round, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
        }
        // Sixteen states allow about 2·10^13 orders, so twenty seeds should hardly repeat one; a
        // single repeat is tolerated.
        QVERIFY(seen.size() >= 19);
        // Nothing due: an empty round.
        std::mt19937 random(1);
        QVERIFY(LearnDueRound(states, QDate(2026, 11, 30), random).isEmpty());
    }

    // `stateList` and `dueList` belong together by index and must be equally long. A `nextState`
    // of 0 stands for no next state.
    void nothingDue_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QList<int>>("stateList");
        QTest::addColumn<QStringList>("dueList");
        QTest::addColumn<int>("nextState");
        QTest::addColumn<QString>("text");
        // Thüringen and Saarland both next on the 21st: Saarland by name.
        QTest::newRow("next due, tie by name")
            << "Hauptstädte (Liste)" << QList<int>{16, 12, 2, 5} << QStringList{"2026-12-21", "2026-12-21", "2026-12-25", "2027-01-02"}
            << 12 << U("Heute ist in „Hauptstädte (Liste)“ nichts fällig. Als Nächstes fällig: Saarland am 21.12.2026.");
        QTest::newRow("next due tomorrow") << "Lage (Karte)" << QList<int>{9, 1} << QStringList{"2026-12-30", "2026-12-11"} << 1
                                           << U("Heute ist in „Lage (Karte)“ nichts fällig. Als Nächstes fällig: "
                                                "Baden-Württemberg am 11.12.2026.");
        QTest::newRow("never played") << "Flaggen" << QList<int>{} << QStringList{} << 0
                                      << U("Heute ist in „Flaggen“ nichts fällig. Noch nichts gelernt: „Neu“ beginnt ein "
                                           "Quiz.");
        // The text is empty as soon as something is due today, while the next due state still
        // passes over today's state 4 and gives 6.
        QTest::newRow("something due today") << "Flaggen" << QList<int>{4, 6} << QStringList{"2026-12-10", "2026-12-12"}
                                              << 6 << QString();
    }

    void nothingDue()
    {
        QFETCH(QString, caption);
        QFETCH(QList<int>, stateList);
        QFETCH(QStringList, dueList);
        QFETCH(int, nextState);
        QFETCH(QString, text);
        const QDate today(2026, 12, 10);
        TLearnStates states;
        // The byte array made by toLatin1() lives until the end of the statement, long enough for
        // Status() to parse the date from its pointer.
        for (int i = 0; i < stateList.size(); ++i)
            states[stateList[i]] = Status(2, dueList[i].toLatin1().constData());
        QCOMPARE(LearnNextDue(states, today).state, nextState);
        QCOMPARE(LearnNothingDueText(caption, states, today), text);
    }

    void roundEnd_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << U("Das fällige Bundesland wiederholt. Ende von diesem Velora.");
        QTest::newRow("2") << 2 << U("Alle 2 fälligen Bundesländer wiederholt. Ende von diesem Velora.");
        QTest::newRow("16") << 16 << U("Alle 16 fälligen Bundesländer wiederholt. Ende von diesem Velora.");
    }

    // Answers in the order written, read at `now`: a time in the future or before the answer
    // written ahead of it counts as the next answer's (or the reading's), never later.
    void writtenOrder_data()
    {
        // The counted time of an answer is the smallest of its own stamp, the counted time of the
        // answer after it and `now`. It is easiest to work out from the end of the list backwards.
        QTest::addColumn<QString>("history"); // in the order written
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("total");
        // The wrong answer counts at the time of the next one, 2 December, and gives box 1 due on
        // the 3rd. The right answer of the same moment is then too early to move the box.
        QTest::newRow("a wrong answer from the future, then a right one")
            << "2026-12-01T10:00:00Z r; 2031-06-01T10:00:00Z w; 2026-12-02T10:00:00Z r" << "2026-12-03T10:00:00Z" << 1
            << "2026-12-03" << "2026-12-02T10:00:00Z" << 2 << 3;
        // With no answer after it, the future stamp is cut to `now`, 3 December, which becomes
        // both the last time and the base of the due day.
        QTest::newRow("a wrong answer from the future, the last one")
            << "2026-12-01T10:00:00Z r; 2031-06-01T10:00:00Z w" << "2026-12-03T10:00:00Z" << 1 << "2026-12-04"
            << "2026-12-03T10:00:00Z" << 1 << 2;
        // The wrong answer counts on the 2nd, so the right one that day changes nothing; the right
        // one on the 5th is past the due day, the 3rd, and leads to box 2, due on the 8th.
        QTest::newRow("answered again after a wrong one from the future")
            << "2031-06-01T10:00:00Z w; 2026-12-02T10:00:00Z r; 2026-12-05T10:00:00Z r" << "2026-12-06T10:00:00Z" << 2
            << "2026-12-08" << "2026-12-05T10:00:00Z" << 2 << 3;
        // The right answer stamped the 5th is pulled back to the 1st, where the wrong one then
        // sets box 1, due on the 2nd.
        QTest::newRow("an earlier time written later")
            << "2026-12-05T10:00:00Z r; 2026-12-01T10:00:00Z w" << "2026-12-10T10:00:00Z" << 1 << "2026-12-02"
            << "2026-12-01T10:00:00Z" << 1 << 2;
        QTest::newRow("in order and in the past: as stamped")
            << "2026-12-01T10:00:00Z w; 2026-12-02T10:00:00Z r" << "2026-12-10T10:00:00Z" << 2 << "2026-12-05"
            << "2026-12-02T10:00:00Z" << 1 << 2;
    }

    void writtenOrder()
    {
        QFETCH(QString, history);
        QFETCH(QString, now);
        QFETCH(int, box);
        QFETCH(QString, due);
        QFETCH(QString, last);
        QFETCH(int, right);
        QFETCH(int, total);
        const QList<TLearnAnswer> answers = History(history, 1, 2);
        // The status is copied out of the temporary table, so that it can be used after this
        // statement.
        const TLearnStatus s = LearnSchedule(answers, 1, Msecs(qPrintable(now)))[2];
        QCOMPARE(s.box, box);
        QCOMPARE(s.due, Day(qPrintable(due)));
        QCOMPARE(s.last, Msecs(qPrintable(last)));
        QCOMPARE(s.right, right);
        QCOMPARE(s.total, total);
        // The answers themselves keep their stamps.
        QCOMPARE(answers, History(history, 1, 2));
    }

    // The counted times and the count of future ones, worked out by hand.
    void countedTimes()
    {
        // From the end: 4 December is cut to `now`, the 3rd; 30 November stands; and everything
        // written before it has a later stamp and is pulled down to 30 November as well.
        const QList<TLearnAnswer> answers = History(
            "2026-12-01T10:00:00Z r; 2031-06-01T10:00:00Z w; 2026-12-02T10:00:00Z r; 2040-01-01T00:00:00Z r; "
            "2026-11-30T10:00:00Z w; 2026-12-04T10:00:00Z r",
            1, 2);
        const std::int64_t now = Msecs("2026-12-03T10:00:00Z");
        QCOMPARE(LearnCountedTimes(answers, now),
                 QList<std::int64_t>({Msecs("2026-11-30T10:00:00Z"), Msecs("2026-11-30T10:00:00Z"),
                                      Msecs("2026-11-30T10:00:00Z"), Msecs("2026-11-30T10:00:00Z"),
                                      Msecs("2026-11-30T10:00:00Z"), Msecs("2026-12-03T10:00:00Z")}));
        // The stamps themselves are compared with `now`, not the counted times: 2031, 2040 and 4
        // December lie after it, although most of these count on 30 November.
        QCOMPARE(LearnFutureCount(answers, now), qsizetype(3));
        QCOMPARE(LearnFutureCount(answers, Msecs("2041-01-01T00:00:00Z")), qsizetype(0));
        QVERIFY(LearnCountedTimes({}, now).isEmpty());
    }

    // A count of 0 gives an empty text, and 1 changes the noun and both verbs, not just the
    // number.
    void futureText_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one") << 1 << U("1 Antwort trägt ein Datum in der Zukunft; sie zählt als zuletzt gegeben.");
        QTest::newRow("three") << 3 << U("3 Antworten tragen ein Datum in der Zukunft; sie zählen als zuletzt gegeben.");
        QTest::newRow("thousands") << 1500 << U("1.500 Antworten tragen ein Datum in der Zukunft; sie zählen als zuletzt gegeben.");
    }

    void futureText()
    {
        QFETCH(int, n);
        QFETCH(QString, text);
        QCOMPARE(LearnFutureText(n), text);
    }

    // An answer from the future is on today's bar of the history, where it counts.
    void historyFromTheFuture()
    {
        const QList<TLearnAnswer> answers = History("2026-12-09T08:00:00Z w; 2031-06-01T10:00:00Z r", 1, 4);
        const QList<TLearnDay> days = LearnHistory(answers, 1, QDate(2026, 12, 10), Msecs("2026-12-10T12:00:00Z"));
        QCOMPARE(days.size(), 30);
        // Index 29 is today and 28 yesterday; the numbers after the date are right, then wrong.
        // The outer parentheses are needed because the preprocessor would split the braced commas
        // into extra macro arguments.
        QCOMPARE(days[28], (TLearnDay{QDate(2026, 12, 9), 0, 1}));
        QCOMPARE(days[29], (TLearnDay{QDate(2026, 12, 10), 1, 0}));
    }

    void roundEnd()
    {
        QFETCH(int, n);
        QFETCH(QString, text);
        QCOMPARE(LearnRoundEndText(n), text);
    }

    // Thirty local days to today, answers of other kinds and older ones left out.
    void history()
    {
        // The pieces join into one string, so each but the last must end in a semicolon. The edges
        // are set by local days: 23:30 UTC belongs to the day after.
        const QList<TLearnAnswer> answers = History(
            "2026-11-09T23:30:00Z r; "  // 10.11. local: one day too early
            "2026-11-10T23:30:00Z r; "  // 11.11. local: the first day
            "2026-12-09T08:00:00Z w; 2026-12-09T09:00:00Z w; 2026-12-09T10:00:00Z r k3; "
            "2026-12-09T23:30:00Z r; "  // 10.12. local: today
            "2026-12-10T23:30:00Z r",   // 11.12. local: tomorrow
            1, 4);
        // The reading time is deliberately far ahead of today. Read on 10 December, the answer
        // stamped for the 11th would be pulled back into today's count instead of being left out.
        const QList<TLearnDay> days = LearnHistory(answers, 1, QDate(2026, 12, 10), kLater);
        QCOMPARE(days.size(), 30);
        for (int i = 0; i < 30; ++i) {
            TLearnDay want{QDate(2026, 11, 11).addDays(i), 0, 0};
            if (i == 0)
                want.right = 1;
            if (i == 28)
                want.wrong = 2;
            if (i == 29)
                want.right = 1;
            QCOMPARE(days[i], want);
        }
        // Two right answers, on the first and last day, and two wrong ones on the day before today
        // make 4 answers and 50 %.
        QCOMPARE(LearnHistoryText(days), U("Letzte 30 Tage: 4 Antworten, 50 % richtig"));
    }

    // Exact halves go to the even number: 5 of 8 is 62.5 and gives 62, 3 of 8 is 37.5 and gives
    // 38. With no answers there is no percentage, which would need a division by zero.
    void historyText_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << 0 << "Letzte 30 Tage: keine Antworten";
        QTest::newRow("one") << 1 << 0 << "Letzte 30 Tage: 1 Antwort, 100 % richtig";
        QTest::newRow("81 %") << 195 << 45 << "Letzte 30 Tage: 240 Antworten, 81 % richtig";
        QTest::newRow("62.5 % to the even 62") << 5 << 3 << "Letzte 30 Tage: 8 Antworten, 62 % richtig";
        QTest::newRow("37.5 % to the even 38") << 3 << 5 << "Letzte 30 Tage: 8 Antworten, 38 % richtig";
        QTest::newRow("thousands") << 1240 << 0 << "Letzte 30 Tage: 1.240 Antworten, 100 % richtig";
    }

    void historyText()
    {
        QFETCH(int, right);
        QFETCH(int, wrong);
        QFETCH(QString, text);
        // Spread over two of the thirty days.
        QList<TLearnDay> days(30);
        // The halves add up again for odd counts: 5 splits into 2 and 3, and 1 into 0 and 1. A
        // text built from a single day would therefore miss answers.
        days[3].right = right / 2;
        days[20].right = right - right / 2;
        days[20].wrong = wrong;
        QCOMPARE(LearnHistoryText(days), text);
    }

    void legend()
    {
        TLearnStates states;
        // Entry s - 1 is the box of state s. Five in box 5, three in boxes 3 and 4, four in boxes
        // 1 and 2 and four in box 0 add up to the sixteen states.
        const int boxes[16] = {5, 5, 5, 5, 5, 3, 4, 4, 1, 2, 1, 2, 0, 0, 0, 0};
        for (int s = 1; s <= cNumStates; ++s)
            states[s] = Status(boxes[s - 1], boxes[s - 1] ? "2026-12-21" : nullptr);
        QCOMPARE(LearnLegend(states), U("sicher 5 · festigen 3 · lernen 4 · neu 4"));
        // Levels without any state stay in the legend with a 0.
        QCOMPARE(LearnLegend(TLearnStates()), U("sicher 0 · festigen 0 · lernen 0 · neu 16"));
    }

    void description()
    {
        TLearnStatus bayern = Status(5, "2026-12-21");
        bayern.right = 12;
        bayern.total = 14;
        QCOMPARE(LearnStateDescription(2, bayern), U("Bayern: sicher, 12 von 14 richtig, fällig am 21.12.2026"));
        // A new state has neither counts nor a due day to show, so its text ends after the level.
        QCOMPARE(LearnStateDescription(12, TLearnStatus()), U("Saarland: neu"));
        TLearnStatus thueringen = Status(1, "2027-01-05");
        thueringen.right = 0;
        thueringen.total = 1;
        QCOMPARE(LearnStateDescription(16, thueringen), U("Thüringen: lernen, 0 von 1 richtig, fällig am 05.01.2027"));
    }

    void row()
    {
        TLearnStatus s = Status(3, "2026-12-21");
        s.right = 7;
        s.total = 9;
        // 23:30 UTC is chosen so that the local date differs from the UTC one: the row must show
        // 00:30 on the 2nd.
        s.last = QDateTime::fromString(QStringLiteral("2026-12-01T23:30:00Z"), Qt::ISODate).toMSecsSinceEpoch();
        QCOMPARE(LearnRow(2, s), (TLearnRow{U("Bayern"), U("festigen"), U("7"), U("9"), U("02.12.2026 00:30"),
                                            U("21.12.2026")}));
        // Unasked states keep their counts as 0 but leave both date columns empty, so an unset
        // time does not appear as a date in 1970.
        QCOMPARE(LearnRow(12, TLearnStatus()),
                 (TLearnRow{U("Saarland"), U("neu"), U("0"), U("0"), QString(), QString()}));
    }
};

// Runs on a QCoreApplication, so no display is needed. The include after it brings in the moc
// output, which a Q_OBJECT class declared in a .cpp file needs in order to link.
QTEST_GUILESS_MAIN(TestLearnSchedule)
#include "tst_learnschedule.moc"
