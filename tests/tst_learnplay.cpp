// A learner's days through the main window: every judged answer kept in the record as played,
// "Fällige üben" asking exactly what is due, the next day by the test's clock; and a record that
// cannot be written said once while the quiz plays on.
#include <QAccessible>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTimeZone>
#include <algorithm>
#include <map>
#include <set>

#include "expected.h"
#include "platform/announcer.h"
#include "platform/clock.h"
#include "testutil.h"
#include "velprogress/velprogress.h"
#include "velquiz/velquiz.h"

using namespace testutil;
using expected::U;

namespace {

QDateTime gNow;
QDateTime TestNow() { return gNow; }

QString RecordFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/velora");
}

struct Row {
    QString when;
    int kind, state;
    QString answer;
    bool correct;
    bool operator==(const Row &) const = default;
};

// The rows as the file holds them, read with a connection of the test's own.
QList<Row> FileRows()
{
    QList<Row> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-reader"));
        db.setDatabaseName(RecordFolder() + QStringLiteral("/lernstand.sqlite"));
        if (!db.open())
            return rows;
        QSqlQuery q(db);
        // The one table there is, whatever it is called: the test knows its columns by their order.
        q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        q.next();
        const QString table = q.value(0).toString();
        q.exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid"));
        while (q.next())
            rows.append({q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toString(),
                         q.value(5).toBool()});
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-reader"));
    return rows;
}

QString Name(int state) { return U(expected::kStates[state - 1].name); }

// What the Lernstand's map shows and says: each state's written name and fill, by state, and
// what screen readers hear of its items; and the table's states.
struct LernstandSeen {
    std::map<int, QString> labels;
    std::map<int, vel::TMapMark::TFill> fills;
    QStringList heard, table;
};

LernstandSeen ReadLernstand(const TfVelProgress *p)
{
    LernstandSeen seen;
    for (int s = 1; s <= 16; ++s) {
        seen.labels[s] = p->mvProgress->marks()[s].label;
        seen.fills[s] = p->mvProgress->marks()[s].fill;
    }
    QAccessibleInterface *map = QAccessible::queryAccessibleInterface(p->mvProgress);
    for (int i = 0; i < map->childCount(); ++i)
        seen.heard << map->child(i)->text(QAccessible::Name);
    for (int r = 0; r < p->tbStates->rowCount(); ++r)
        seen.table << p->tbStates->item(r, TfVelProgress::colState)->text();
    seen.table.sort();
    return seen;
}

// Whether `text` names the state (as a word: "Sachsen" is not named by "Sachsen-Anhalt").
bool Names(const QString &text, int state)
{
    const QRegularExpression name(QStringLiteral("(?<![\\w-])") + QRegularExpression::escape(Name(state))
                                  + QStringLiteral("(?![\\w-])"));
    return name.match(text).hasMatch();
}

} // namespace

class TestLearnPlay : public QObject, private WindowsFixture {
    Q_OBJECT

    // A capital that is not the state's.
    static QString WrongAnswer(int state) { return state == 11 ? QStringLiteral("Berlin") : QStringLiteral("Mainz"); }

    // Plays the round under way to its end: right for the states in `right`, wrong for the
    // others; returns the states in the order asked.
    QList<int> playRound(const std::set<int> &right)
    {
        QList<int> asked;
        while (w->btQuestion->isEnabled()) {
            if (w->btQuestion->text() == QLatin1String("Frage"))
                Click(w->btQuestion);
            const int state = StateIndex(w->edLand->text());
            asked << state;
            const QString answer = right.count(state) ? U(expected::kStates[state - 1].capital) : WrongAnswer(state);
            TfVelQuiz::SetComboText(w->cobQuizItem, answer);
            gNow = gNow.addSecs(5);
            Click(w->btQuestion);
        }
        return asked;
    }

    // "Lernstand" from the menu, read as it comes up, then for `otherKind` too (0: none) as
    // chosen in its list; closed by Escape.
    QList<LernstandSeen> lernstand(int otherKind = 0)
    {
        QList<LernstandSeen> seen;
        ModalDriver driver([&](QWidget *window) {
            auto *p = qobject_cast<TfVelProgress *>(window);
            if (!p)
                return;
            seen << ReadLernstand(p);
            if (otherKind > 0 && PickItem(p->cobKind, p->cobKind->itemText(p->cobKind->findData(otherKind))))
                seen << ReadLernstand(p);
            QTest::keyClick(p, Qt::Key_Escape);
        });
        w->mQuizProgress->trigger();
        return seen;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(qEnvironmentVariableIsSet("XDG_DATA_HOME")); // never a real home
        vel::SetNowSource(&TestNow);
    }
    void init()
    {
        QDir(RecordFolder()).removeRecursively();
        QFile::remove(RecordFolder());
        openWindows();
    }
    void cleanup() { closeWindows(); }

    // Mid-way through a map round the Lernstand's map, whichever kind it shows, names and voices
    // only the states answered in the round: the others, whose places are still to be asked, are
    // drawn by their level, unnamed, and heard as "noch offen" with the level. The table stays
    // whole; after the round's end box all sixteen are named again.
    void aMapRoundGivesNoPlaceAway()
    {
        MessageBoxWatcher boxes;
        gNow = QDateTime(QDate(2026, 12, 21), QTime(9, 0), QTimeZone::utc());
        KindItem(w, 6)->trigger();
        // A first round with no state chosen: every state wrong once, at "lernen".
        while (w->btQuestion->isEnabled())
            Click(w->btQuestion);
        QCOMPARE(boxes.reviews.size(), 1);
        w->mQuizNew->trigger();
        std::set<int> answered;
        for (int q = 0; q < 3; ++q) {
            Click(w->btQuestion);
            answered.insert(StateIndex(w->edLand->text()));
            Click(w->btQuestion);
        }
        Click(w->btQuestion); // the fourth asked, not yet answered
        const int asked = StateIndex(w->edLand->text());
        QVERIFY(asked > 0 && !answered.count(asked));
        QCOMPARE(int(answered.size()), 3);

        QStringList all;
        for (int s = 1; s <= 16; ++s)
            all << Name(s);
        all.sort();
        const QList<LernstandSeen> mid = lernstand(1);
        QCOMPARE(mid.size(), 2);
        const QString levels[] = {QStringLiteral("lernen"), QStringLiteral("neu")}; // the map quiz's, the capitals'
        const vel::TMapMark::TFill fills[] = {vel::TMapMark::TFill::LevelLearning, vel::TMapMark::TFill::LevelNew};
        for (int k = 0; k < 2; ++k) {
            const LernstandSeen &seen = mid[k];
            QCOMPARE(seen.table, all);
            QCOMPARE(int(seen.heard.size()), 16);
            QCOMPARE(int(seen.heard.count(QStringLiteral("noch offen: ") + levels[k])), 13);
            for (int s = 1; s <= 16; ++s) {
                QCOMPARE(seen.fills.at(s), fills[k]);
                if (answered.count(s)) {
                    QCOMPARE(QString(seen.labels.at(s)).remove(QLatin1Char('\n')), Name(s));
                    const QString heard = Name(s) + QStringLiteral(": ") + levels[k];
                    QVERIFY2(std::count_if(seen.heard.begin(), seen.heard.end(),
                                           [&](const QString &t) { return t.startsWith(heard); }) == 1,
                             qPrintable(seen.heard.join(QStringLiteral(" | "))));
                    continue;
                }
                QVERIFY2(seen.labels.at(s).isEmpty(), qPrintable(seen.labels.at(s)));
                for (const QString &t : seen.heard)
                    QVERIFY2(!Names(t, s), qPrintable(t));
            }
        }

        // The round played to its end box and review: every state named and heard by its name.
        while (w->btQuestion->isEnabled())
            Click(w->btQuestion);
        QCOMPARE(boxes.reviews.size(), 2);
        const QList<LernstandSeen> after = lernstand();
        QCOMPARE(after.size(), 1);
        for (int s = 1; s <= 16; ++s) {
            QCOMPARE(QString(after[0].labels.at(s)).remove(QLatin1Char('\n')), Name(s));
            QVERIFY2(std::count_if(after[0].heard.begin(), after[0].heard.end(),
                                   [&](const QString &t) { return t.startsWith(Name(s) + QStringLiteral(": lernen")); }) == 1,
                     qPrintable(Name(s)));
        }
        QCOMPARE(int(after[0].heard.count(QStringLiteral("noch offen: lernen"))), 0);
    }

    void aLearnersWeek()
    {
        MessageBoxWatcher boxes;
        // Monday: a whole capitals quiz, right but for Bayern, Hessen and Sachsen (2, 7, 13).
        gNow = QDateTime(QDate(2026, 12, 21), QTime(9, 0), QTimeZone::utc());
        const std::set<int> wrongMonday = {2, 7, 13};
        std::set<int> rightMonday;
        for (int s = 1; s <= 16; ++s)
            if (!wrongMonday.count(s))
                rightMonday.insert(s);
        Click(w->btQuestion);
        const QList<int> monday = playRound(rightMonday);
        QCOMPARE(monday.size(), 16);
        // Every answer in the file as played: its time, kind 1, the state, the answer as judged.
        const QList<Row> rows = FileRows();
        QCOMPARE(rows.size(), 16);
        for (int i = 0; i < 16; ++i) {
            const int s = monday[i];
            const bool right = !wrongMonday.count(s);
            // Five seconds apart from 09:00:05 UTC, as the test's clock went.
            const QString when = QDateTime(QDate(2026, 12, 21), QTime(9, 0), QTimeZone::utc())
                                     .addSecs(5 * (i + 1))
                                     .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
            const Row want{when, 1, s, right ? U(expected::kStates[s - 1].capital) : QStringLiteral("Mainz"), right};
            QCOMPARE(rows[i].when, want.when);
            QCOMPARE(rows[i].kind, want.kind);
            QCOMPARE(rows[i].state, want.state);
            QCOMPARE(rows[i].answer, want.answer);
            QCOMPARE(rows[i].correct, want.correct);
        }
        QCOMPARE(rows[0].when, QStringLiteral("2026-12-21T09:00:05.000Z"));
        QCOMPARE(rows[15].when, QStringLiteral("2026-12-21T09:01:20.000Z"));

        // The same day nothing is due: all sixteen are due on Tuesday, Baden-Württemberg first by name.
        boxes.seen.clear();
        w->mQuizDue->trigger();
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].text, QStringLiteral("Heute ist in „Hauptstädte (Liste)“ nichts fällig. "
                                                    "Als Nächstes fällig: Baden-Württemberg am 22.12.2026."));
        QVERIFY(w->btQuestion->isEnabled() == false); // the round over, as it was

        // Tuesday: all sixteen due, asked once each; Bayern and Saarland wrong now.
        gNow = QDateTime(QDate(2026, 12, 22), QTime(18, 0), QTimeZone::utc());
        boxes.seen.clear();
        w->mQuizDue->trigger();
        QCOMPARE(w->round(), TfVelQuiz::TRound::Due);
        std::set<int> rightTuesday;
        for (int s = 1; s <= 16; ++s)
            if (s != 2 && s != 12)
                rightTuesday.insert(s);
        const QList<int> tuesday = playRound(rightTuesday);
        QCOMPARE(std::set<int>(tuesday.begin(), tuesday.end()).size(), std::size_t(16));
        QCOMPARE(tuesday.size(), 16);
        QCOMPARE(boxes.seen.last().text, QStringLiteral("Alle 16 fälligen Bundesländer wiederholt. Ende von diesem Velora."));
        QCOMPARE(FileRows().size(), 32);

        // Wednesday: due are the two wrong on Tuesday (box 1, due Wednesday); the others rose to
        // box 2 (Hessen and Sachsen too, right on Tuesday after Monday's slip), due Friday.
        gNow = QDateTime(QDate(2026, 12, 23), QTime(8, 0), QTimeZone::utc());
        w->mQuizDue->trigger();
        const QList<int> wednesday = playRound({2, 12});
        QCOMPARE(std::set<int>(wednesday.begin(), wednesday.end()), (std::set<int>{2, 12}));
        QCOMPARE(boxes.seen.last().text, QStringLiteral("Alle 2 fälligen Bundesländer wiederholt. Ende von diesem Velora."));

        // Thursday: nothing; next are the fourteen on Friday, Baden-Württemberg first; Bayern and
        // Saarland, now in box 2 from Wednesday, are due on Saturday.
        gNow = QDateTime(QDate(2026, 12, 24), QTime(8, 0), QTimeZone::utc());
        boxes.seen.clear();
        w->mQuizDue->trigger();
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].text, QStringLiteral("Heute ist in „Hauptstädte (Liste)“ nichts fällig. "
                                                    "Als Nächstes fällig: Baden-Württemberg am 25.12.2026."));
        // Friday: the fourteen, the longest overdue first (all due that day).
        gNow = QDateTime(QDate(2026, 12, 25), QTime(8, 0), QTimeZone::utc());
        w->mQuizDue->trigger();
        std::set<int> fourteen;
        for (int s = 1; s <= 16; ++s)
            if (s != 2 && s != 12)
                fourteen.insert(s);
        const QList<int> friday = playRound(fourteen);
        QCOMPARE(std::set<int>(friday.begin(), friday.end()), fourteen);

        // "Lernstand" through the menu: the fourteen right on Friday in box 3 (festigen), Bayern
        // and Saarland in box 2 (lernen), none due on Friday any more.
        bool seenProgress = false;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(w->progressWindow() && w->progressWindow()->isVisible());
            TfVelProgress *p = w->progressWindow();
            QCOMPARE(p->stHeading->text(), U("Lernstand: Hauptstädte (Liste)"));
            QCOMPARE(p->lgLevels->accessibleName(), U("sicher 0 · festigen 14 · lernen 2 · neu 0"));
            QCOMPARE(p->laDue->text(), U("Heute fällig: 0"));
            seenProgress = true;
            p->reject();
        });
        w->mQuizProgress->trigger();
        QVERIFY(seenProgress);

        // Another kind, never played: nothing learnt yet.
        w->mQuizNew->trigger();
        KindItem(w, 3)->trigger();
        boxes.seen.clear();
        w->mQuizDue->trigger();
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].text, QStringLiteral("Heute ist in „Landesflächen“ nichts fällig. "
                                                    "Noch nichts gelernt: „Neu“ beginnt ein Quiz."));
    }

    void theLongestOverdueFirst()
    {
        // Monday all right: all sixteen due on Tuesday. On Tuesday the due round's first state
        // is answered wrong (due Wednesday) and the round left with "Neu": the other fifteen stay
        // due since Tuesday. On Thursday they come first, that one last.
        MessageBoxWatcher boxes;
        std::set<int> all;
        for (int s = 1; s <= 16; ++s)
            all.insert(s);
        gNow = QDateTime(QDate(2026, 12, 21), QTime(9, 0), QTimeZone::utc());
        Click(w->btQuestion);
        playRound(all);
        gNow = QDateTime(QDate(2026, 12, 22), QTime(9, 0), QTimeZone::utc());
        w->mQuizDue->trigger();
        const int first = StateIndex(w->edLand->text());
        TfVelQuiz::SetComboText(w->cobQuizItem, WrongAnswer(first));
        Click(w->btQuestion);
        w->mQuizNew->trigger();
        gNow = QDateTime(QDate(2026, 12, 24), QTime(9, 0), QTimeZone::utc());
        w->mQuizDue->trigger();
        std::set<int> others = all;
        others.erase(first);
        const QList<int> thursday = playRound(others); // `first` wrong again: due Friday
        QCOMPARE(thursday.size(), 16);
        QCOMPARE(std::set<int>(thursday.begin(), thursday.end() - 1), others);
        QCOMPARE(thursday.last(), first);
        // Friday: that one alone.
        gNow = QDateTime(QDate(2026, 12, 25), QTime(9, 0), QTimeZone::utc());
        w->mQuizDue->trigger();
        QCOMPARE(playRound(all), QList<int>{first});
        QCOMPARE(boxes.seen.last().text, QStringLiteral("Das fällige Bundesland wiederholt. Ende von diesem Velora."));
    }

    // Answers `count` questions of the round under way, drawing each that is not drawn yet: right
    // but for the states in `wrong`.
    void answer(int count, const std::set<int> &wrong)
    {
        for (int i = 0; i < count; ++i) {
            if (w->btQuestion->text() == QLatin1String("Frage"))
                Click(w->btQuestion);
            const int state = StateIndex(w->edLand->text());
            TfVelQuiz::SetComboText(w->cobQuizItem,
                                    wrong.count(state) ? WrongAnswer(state) : U(expected::kStates[state - 1].capital));
            gNow = gNow.addSecs(5);
            Click(w->btQuestion);
        }
    }

    // A round of some states only is heard as one with its first question, in the notification
    // of the state asked (what AT-SPI hands a screen reader as it appears): "Wiederholung: …" for
    // "Falsche üben", "Fällig: …" for "Fällige üben"; its later questions and a quiz of all
    // sixteen without it.
    void aRoundIsHeardAsOne_data()
    {
        QTest::addColumn<bool>("due");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("heard");
        QTest::newRow("Falsche üben, 5") << false << 5 << QStringLiteral("Wiederholung: 5 Bundesländer");
        QTest::newRow("Falsche üben, 1") << false << 1 << QStringLiteral("Wiederholung: 1 Bundesland");
        QTest::newRow("Fällige üben, 7") << true << 7 << QStringLiteral("Fällig: 7 Bundesländer");
        QTest::newRow("Fällige üben, 1") << true << 1 << QStringLiteral("Fällig: 1 Bundesland");
    }
    void aRoundIsHeardAsOne()
    {
        QFETCH(bool, due);
        QFETCH(int, n);
        QFETCH(QString, heard);
        auto *told = const_cast<vel::Announcer *>(w->questionAnnouncement());
        QAccessibleInterface *ai = QAccessible::queryAccessibleInterface(told);
        QVERIFY(ai && ai->role() == QAccessible::Notification);
        QStringList shown;
        OnEvent watch(told, QEvent::Show, [&] { shown << ai->text(QAccessible::Description); });
        const auto asked = [this] { return QStringLiteral("Bundesland ") + U(expected::kStates[w->land() - 1].name); };
        std::set<int> first; // the states 1 to n
        for (int s = 1; s <= n; ++s)
            first.insert(s);
        MessageBoxWatcher boxes;

        // Monday: a whole quiz, plainly heard; for "Falsche üben" the states 1 to n wrong, and
        // the round of them begun from the review.
        gNow = QDateTime(QDate(2026, 12, 21), QTime(9, 0), QTimeZone::utc());
        if (!due)
            boxes.reviewAction = MessageBoxWatcher::ReviewAction::Repeat;
        Click(w->btQuestion);
        QCOMPARE(shown, QStringList{asked()});
        answer(16, due ? std::set<int>{} : first);
        if (due) {
            // Tuesday all sixteen are due; the states 1 to n wrong, due again on Wednesday.
            gNow = QDateTime(QDate(2026, 12, 22), QTime(9, 0), QTimeZone::utc());
            w->mQuizDue->trigger();
            QCOMPARE(w->round(), TfVelQuiz::TRound::Due);
            QCOMPARE(shown.last(), QStringLiteral("Fällig: 16 Bundesländer. ") + asked());
            answer(16, first);
            gNow = QDateTime(QDate(2026, 12, 23), QTime(9, 0), QTimeZone::utc());
            w->mQuizDue->trigger();
        }
        boxes.reviewAction = MessageBoxWatcher::ReviewAction::Escape;
        QCOMPARE(w->round(), due ? TfVelQuiz::TRound::Due : TfVelQuiz::TRound::Wrong);
        QCOMPARE(w->roundSize(), n);
        QCOMPARE(w->questions(), 1);
        QCOMPARE(shown.last(), heard + QStringLiteral(". ") + asked());
        answer(1, {});
        if (n > 1) {
            Click(w->btQuestion);
            QCOMPARE(shown.last(), asked());
            answer(n - 1, {});
        }
        QVERIFY(!w->btQuestion->isEnabled()); // the round over
        // Said once a round: every other showing names the state alone.
        QCOMPARE(shown.filter(QStringLiteral("Bundesländer. ")).size() + shown.filter(QStringLiteral("Bundesland. ")).size(),
                 due ? 2 : 1);
        // Back to a quiz of all sixteen: plain again.
        w->mQuizNew->trigger();
        Click(w->btQuestion);
        QCOMPARE(w->round(), TfVelQuiz::TRound::Full);
        QCOMPARE(shown.last(), asked());
    }

    void aRecordThatCannotBeWrittenIsSaidOnce()
    {
        // A file where the record's folder should be: the quiz plays on, one message says why.
        QVERIFY(QDir().mkpath(QFileInfo(RecordFolder()).path()));
        QFile blocker(RecordFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        MessageBoxWatcher boxes;
        gNow = QDateTime(QDate(2026, 12, 21), QTime(9, 0), QTimeZone::utc());
        Click(w->btQuestion);
        for (int q = 0; q < 3; ++q) {
            const int state = StateIndex(w->edLand->text());
            TfVelQuiz::SetComboText(w->cobQuizItem, U(expected::kStates[state - 1].capital));
            Click(w->btQuestion);
            QCOMPARE(w->edEval->text(), QStringLiteral("Richtig!"));
            Click(w->btQuestion);
        }
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY2(boxes.seen[0].text.startsWith(QStringLiteral("Der Lernstand kann nicht gespeichert werden: ")),
                 qPrintable(boxes.seen[0].text));
        QVERIFY(boxes.seen[0].text.endsWith(QStringLiteral(". Das Quiz läuft weiter.")));
        QCOMPARE(w->correct(), 3);
        // The obstacle gone, the next answer writes all four.
        QVERIFY(QFile::remove(RecordFolder()));
        const int state = StateIndex(w->edLand->text());
        TfVelQuiz::SetComboText(w->cobQuizItem, U(expected::kStates[state - 1].capital));
        Click(w->btQuestion);
        QCOMPARE(FileRows().size(), 4);
        QCOMPARE(boxes.seen.size(), 1);
    }
};

VEL_TEST_MAIN(TestLearnPlay)
#include "tst_learnplay.moc"
