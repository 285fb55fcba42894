// The ways to a state's card from the quiz: "Steckbrief" (Ctrl+I) and "Erkunden…" in the menu,
// Return, a double-click and the button in the review, the button on the solution map; mid-round
// each opens only the states judged in the round, before the first question and after the end
// all sixteen, and none of them changes the quiz. What a card offers is read from the window as
// a user meets it (its heading and lines, the states "Nächstes" and a click on the map reach) and
// judged against the states the test itself asked and answered.
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>

#include "expected.h"
#include "testutil.h"
#include "platform/announcer.h"
#include "velfacts/velfacts.h"
#include "velmap/mapgeometry.h"
#include "velmap/velmap.h"
#include "velquiz/velquiz.h"
#include "velreview/velreview.h"

using namespace testutil;
using expected::U;

namespace {

// Runs `step` on the next window of type T to become the active modal one, then closes it if the
// step did not; the timer goes with the returned object, so that none outlives its test.
template <typename T>
std::unique_ptr<QTimer> OnModal(std::function<void(T *)> step, bool *ran)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(5);
    QTimer *t = timer.get();
    QObject::connect(t, &QTimer::timeout, [t, step, ran] {
        auto *window = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        t->stop();
        *ran = true;
        step(window);
        if (window->isVisible())
            window->reject();
    });
    timer->start();
    return timer;
}

// A card as the window shows it: the state in its heading, its capital and neighbours lines,
// and the states it lets the user reach, by "Nächstes" round the alphabet and by a click on each
// state of its map (a city state in its box).
struct Card {
    int state = 0;
    QString capital, neighbours;
    std::set<int> byNext, byMap;
    const TfVelFacts *window = nullptr;
};

int HeadingState(const TfVelFacts *f)
{
    const QString heading = f->stHeading->text();
    const QString head = QStringLiteral("Steckbrief: ");
    return heading.startsWith(head) ? StateIndex(heading.mid(head.size())) : 0;
}

Card Read(TfVelFacts *f)
{
    Card c{HeadingState(f), f->laCapital->text(), f->laNeighbours->text(), {}, {}, f};
    if (c.state == 0)
        return c;
    c.byNext.insert(c.state);
    if (f->btNext->isEnabled())
        for (int i = 0; i < 17; ++i) {
            Click(f->btNext);
            const int s = HeadingState(f);
            if (s == c.state)
                break;
            c.byNext.insert(s);
        }
    vel::MapView *map = f->mvFacts;
    for (int s = 1; s <= 16; ++s) {
        QPoint at;
        if (const int inset = vel::map::InsetOf(s); inset >= 0) {
            at = map->layout().insets[std::size_t(inset)].box.center().toPoint();
        } else {
            const expected::Town &town = expected::kTowns[s - 1];
            at = map->layout().toView.map(vel::map::Project(town.lon, town.lat)).toPoint();
        }
        QTest::mouseClick(map, Qt::LeftButton, {}, at);
        if (HeadingState(f) == s)
            c.byMap.insert(s);
    }
    return c;
}

std::set<int> All()
{
    std::set<int> all;
    for (int s = 1; s <= 16; ++s)
        all.insert(s);
    return all;
}

// The card of `state` while the states in `open` may be shown, worked out from the test's own
// tables: the capital, the neighbours open by name (alphabetical, as the states are numbered)
// and the others counted.
QString CheckCard(const Card &c, int state, const std::set<int> &open)
{
    QStringList wrong;
    if (c.state != state)
        wrong << QStringLiteral("the card of %1, not of %2").arg(c.state).arg(state);
    if (state < 1 || state > 16)
        return wrong.join(QStringLiteral("; "));
    const QString capital = QStringLiteral("Hauptstadt: ") + expected::U(expected::kStates[state - 1].capital);
    if (c.capital != capital)
        wrong << QStringLiteral("„%1“, not „%2“").arg(c.capital, capital);
    QStringList named;
    int hidden = 0;
    for (int n = 1; n <= 16; ++n)
        for (const auto &[a, b] : expected::kNeighbourPairs)
            if ((a == state && b == n) || (b == state && a == n)) {
                if (open.count(n))
                    named << expected::U(expected::kStates[n - 1].name);
                else
                    ++hidden;
            }
    QString neighbours = QStringLiteral("Nachbarn: ") + named.join(QStringLiteral(", "));
    if (hidden > 0)
        neighbours += (named.isEmpty() ? QString() : QStringLiteral(" und ")) + QString::number(hidden)
                    + (hidden == 1 ? QStringLiteral(" noch offener") : QStringLiteral(" noch offene"));
    if (c.neighbours != neighbours)
        wrong << QStringLiteral("„%1“, not „%2“").arg(c.neighbours, neighbours);
    auto list = [](const std::set<int> &states) {
        QStringList l;
        for (int s : states)
            l << QString::number(s);
        return l.join(QLatin1Char(' '));
    };
    if (c.byNext != open)
        wrong << QStringLiteral("„Nächstes“ reaches {%1}, not {%2}").arg(list(c.byNext), list(open));
    if (c.byMap != open)
        wrong << QStringLiteral("the map opens {%1}, not {%2}").arg(list(c.byMap), list(open));
    return wrong.join(QStringLiteral("; "));
}

} // namespace

class TestFactsWays : public QObject, private WindowsFixture {
    Q_OBJECT

    // The states asked and judged so far in the round, in order, as the question field showed them.
    QList<int> judged_;

    // Opens a card by `open` and returns what it showed.
    Card cardBy(const std::function<void()> &open)
    {
        Card seen;
        bool ran = false;
        auto wait = OnModal<TfVelFacts>([&](TfVelFacts *f) { seen = Read(f); }, &ran);
        open();
        if (!ran)
            QTest::qWait(200); // a card that never opened stays empty
        return seen;
    }
    // The state the question field asks: its name, or in kind 7 its capital.
    int asked(int kind) const
    {
        for (int s = 1; s <= 16; ++s)
            if (w->edLand->text() == expected::U(kind == 7 ? expected::kStates[s - 1].capital : expected::kStates[s - 1].name))
                return s;
        return 0;
    }
    // "Frage", then "Antwort" with the field as it is: no answer given, each one wrong.
    void askAndJudge(int kind)
    {
        Click(w->btQuestion);
        judged_ << asked(kind);
        Click(w->btQuestion);
    }
    std::set<int> judged() const { return {judged_.begin(), judged_.end()}; }

private slots:
    void init()
    {
        openWindows();
        judged_.clear();
    }
    void cleanup() { closeWindows(); }

    void beforeTheFirstQuestionAllAreOpen()
    {
        QVERIFY(!w->mQuizFacts->isEnabled()); // nothing judged yet
        QVERIFY(w->mQuizExplore->isEnabled());
        const Card c = cardBy([&] { w->mQuizExplore->trigger(); });
        const QString wrong = CheckCard(c, 1, All()); // Baden-Württemberg, the first by name
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void midRoundOnlyTheJudged_data()
    {
        QTest::addColumn<int>("kind");
        for (int k = 1; k <= 7; ++k)
            QTest::newRow(qPrintable(QStringLiteral("kind %1").arg(k))) << k;
    }
    void midRoundOnlyTheJudged()
    {
        QFETCH(int, kind);
        MessageBoxWatcher boxes;
        KindItem(w, kind)->trigger();
        for (int q = 0; q < 2; ++q)
            askAndJudge(kind);
        QCOMPARE(judged().size(), std::size_t(2));
        QVERIFY(!judged().count(0));
        const int last = judged_.last();
        // Ctrl+I: the card of the state just judged, among the two judged.
        QVERIFY(w->mQuizFacts->isEnabled());
        Card c = cardBy([&] { QTest::keySequence(w, QKeySequence(Qt::CTRL | Qt::Key_I)); });
        QString wrong = CheckCard(c, last, judged());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        // The third question asked: still only the two, by "Erkunden…" too.
        Click(w->btQuestion);
        const int third = asked(kind);
        QVERIFY(third > 0 && !judged().count(third));
        c = cardBy([&] { w->mQuizExplore->trigger(); });
        wrong = CheckCard(c, last, judged());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        Click(w->btQuestion);
        judged_ << third;

        // The review: Return on a row, the button on the current row, a double-click; the review
        // stays open behind each card.
        QList<Card> fromReview;
        bool reviewOpenAfter = true;
        boxes.onReview = [&](TfVelReview *r) {
            r->tbReview->setFocus();
            r->tbReview->setCurrentCell(0, TfVelReview::colState);
            fromReview << cardBy([&] { QTest::keyClick(r->tbReview, Qt::Key_Return); });
            reviewOpenAfter = reviewOpenAfter && r->isVisible();
            r->tbReview->setCurrentCell(1, TfVelReview::colState);
            fromReview << cardBy([&] { Click(r->btFacts); });
            reviewOpenAfter = reviewOpenAfter && r->isVisible();
            const QRect cell = r->tbReview->visualItemRect(r->tbReview->item(2, TfVelReview::colState));
            fromReview << cardBy([&] {
                // As the window system sends a double-click: a click, then the second press.
                QTest::mouseClick(r->tbReview->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(r->tbReview->viewport(), Qt::LeftButton, {}, cell.center());
            });
            reviewOpenAfter = reviewOpenAfter && r->isVisible();
        };
        w->mQuizReview->trigger();
        QCOMPARE(fromReview.size(), 3);
        for (int i = 0; i < 3; ++i) {
            wrong = CheckCard(fromReview[i], judged_[i], judged());
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("row %1: ").arg(i + 1) + wrong));
        }
        QVERIFY(reviewOpenAfter);

        // The solution map's card, in the map quiz.
        if (kind == 6) {
            bool mapRan = false;
            Card fromMap;
            auto wait = OnModal<TfVelMap>([&](TfVelMap *m) {
                QVERIFY(m->btFacts->isVisible());
                fromMap = cardBy([&] { Click(m->btFacts); });
            }, &mapRan);
            Click(w->btMap);
            QVERIFY(mapRan);
            wrong = CheckCard(fromMap, third, judged());
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            QCOMPARE(fromMap.window, c.window);
        }
        // One Steckbrief, the main window's, whichever way it was reached.
        QCOMPARE(w->findChildren<TfVelFacts *>().size(), qsizetype(1));
        QCOMPARE(c.window, w->findChild<TfVelFacts *>());
        for (const Card &r : fromReview)
            QCOMPARE(r.window, c.window);
        // Nothing of the quiz changed.
        QCOMPARE(w->questions(), 3);
        QCOMPARE(w->correct(), 0);
        QCOMPARE(int(w->record().size()), 3);
        QCOMPARE(w->btQuestion->text(), QStringLiteral("Frage"));
    }

    // "Erkunden…" mid-round: a click on a state not yet answered, the one asked or one still to
    // come, says on the card and to screen readers why no card comes, naming no state; the card
    // shown stays. A click on an answered one shows its card, and the line goes.
    void aStateNotYetAnsweredSaysWhy()
    {
        const QString why = QStringLiteral("Den Steckbrief von diesem Bundesland gibt es nach seiner Antwort.");
        MessageBoxWatcher boxes;
        std::set<int> answered;
        for (int q = 0; q < 2; ++q) {
            Click(w->btQuestion);
            answered.insert(StateIndex(w->edLand->text()));
            Click(w->btQuestion);
        }
        Click(w->btQuestion);
        const int asked = StateIndex(w->edLand->text());
        int later = 1;
        while (answered.count(later) || later == asked)
            ++later;
        const int first = *answered.begin(), second = *answered.rbegin();
        struct Seen {
            bool lineBefore = true, line = false, lineAfter = true;
            QString text, heard, headingAfter;
            int stateBefore = 0, state = 0, stateAfter = 0;
        };
        QList<Seen> seen;
        for (const int clicked : {asked, later}) {
            Seen s;
            bool ran = false;
            auto wait = OnModal<TfVelFacts>([&](TfVelFacts *f) {
                f->ShowState(first);
                s.lineBefore = f->laNotYet->isVisible();
                s.stateBefore = f->state();
                QTest::mouseClick(f->mvFacts, Qt::LeftButton, {}, WhereIs(f->mvFacts, clicked));
                s.line = f->laNotYet->isVisible();
                s.text = f->laNotYet->text();
                s.heard = f->announcement()->message();
                s.state = f->state();
                QTest::mouseClick(f->mvFacts, Qt::LeftButton, {}, WhereIs(f->mvFacts, second));
                s.lineAfter = f->laNotYet->isVisible();
                s.stateAfter = f->state();
                s.headingAfter = f->stHeading->text();
            }, &ran);
            w->mQuizExplore->trigger();
            QVERIFY(ran);
            seen << s;
        }
        for (const Seen &s : seen) {
            QVERIFY(!s.lineBefore);
            QCOMPARE(s.stateBefore, first);
            QVERIFY(s.line);
            QCOMPARE(s.text, why);
            QCOMPARE(s.heard, why);
            QCOMPARE(s.state, first);
            QVERIFY(!s.lineAfter);
            QCOMPARE(s.stateAfter, second);
            QCOMPARE(s.headingAfter, QStringLiteral("Steckbrief: ") + U(expected::kStates[second - 1].name));
        }
    }

    void whileChoosingTheMapHasNoCard()
    {
        KindItem(w, 6)->trigger();
        Click(w->btQuestion);
        bool ran = false;
        bool shown = true;
        auto wait = OnModal<TfVelMap>([&](TfVelMap *m) { shown = m->btFacts->isVisible(); }, &ran);
        Click(w->btMap);
        QVERIFY(ran);
        QVERIFY(!shown);
    }

    void afterTheEndAllAreOpen()
    {
        MessageBoxWatcher boxes;
        for (int q = 0; q < 16; ++q)
            askAndJudge(1);
        QCOMPARE(judged(), All());
        QVERIFY(!w->btQuestion->isEnabled());
        const Card c = cardBy([&] { w->mQuizFacts->trigger(); });
        const QString wrong = CheckCard(c, judged_.last(), All());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

VEL_TEST_MAIN(TestFactsWays)
#include "tst_factsways.moc"
