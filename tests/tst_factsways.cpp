// The ways to a state's card from the quiz: "Steckbrief" (Ctrl+I) and "Erkunden…" in the menu,
// Return, a double-click and the button in the review, the button on the solution map; mid-round
// each opens only the states judged in the round, before the first question and after the end
// all sixteen, and none of them changes the quiz.
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>

#include "expected.h"
#include "testutil.h"
#include "platform/announcer.h"
#include "velfacts/velfacts.h"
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

struct Card {
    int state = 0;
    std::set<int> open;
    const TfVelFacts *window = nullptr;
};

Card Read(const TfVelFacts *f)
{
    Card c{f->state(), {}, f};
    for (int s = 1; s <= 16; ++s)
        if (f->openStates()[s])
            c.open.insert(s);
    return c;
}

std::set<int> All()
{
    std::set<int> all;
    for (int s = 1; s <= 16; ++s)
        all.insert(s);
    return all;
}

} // namespace

class TestFactsWays : public QObject, private WindowsFixture {
    Q_OBJECT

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
    std::set<int> judged() const
    {
        std::set<int> s;
        for (const TReviewEntry &e : w->record().entries())
            s.insert(e.state);
        return s;
    }

private slots:
    void init() { openWindows(); }
    void cleanup() { closeWindows(); }

    void beforeTheFirstQuestionAllAreOpen()
    {
        QVERIFY(!w->mQuizFacts->isEnabled()); // nothing judged yet
        QVERIFY(w->mQuizExplore->isEnabled());
        const Card c = cardBy([&] { w->mQuizExplore->trigger(); });
        QCOMPARE(c.state, 1); // Baden-Württemberg, the first by name
        QCOMPARE(c.open, All());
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
        for (int q = 0; q < 2; ++q) {
            Click(w->btQuestion);
            Click(w->btQuestion); // judged: no answer is wrong
        }
        const int last = w->record().at(1).state;
        QCOMPARE(judged().size(), std::size_t(2));
        // Ctrl+I: the card of the state just judged, among the two judged.
        QVERIFY(w->mQuizFacts->isEnabled());
        Card c = cardBy([&] { QTest::keySequence(w, QKeySequence(Qt::CTRL | Qt::Key_I)); });
        QCOMPARE(c.state, last);
        QCOMPARE(c.open, judged());
        // The third question asked: still only the two, by "Erkunden…" too.
        Click(w->btQuestion);
        const int asked = w->land();
        c = cardBy([&] { w->mQuizExplore->trigger(); });
        QCOMPARE(c.state, last);
        QCOMPARE(c.open, judged());
        QVERIFY(!c.open.count(asked));
        Click(w->btQuestion);
        QCOMPARE(judged().size(), std::size_t(3));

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
            QCOMPARE(fromReview[i].state, w->record().at(i).state);
            QCOMPARE(fromReview[i].open, judged());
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
            QCOMPARE(fromMap.state, w->land());
            QCOMPARE(fromMap.open, judged());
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
        for (int q = 0; q < 16; ++q) {
            Click(w->btQuestion);
            Click(w->btQuestion);
        }
        QVERIFY(!w->btQuestion->isEnabled());
        const Card c = cardBy([&] { w->mQuizFacts->trigger(); });
        QCOMPARE(c.state, w->record().at(15).state);
        QCOMPARE(c.open, All());
    }
};

VEL_TEST_MAIN(TestFactsWays)
#include "tst_factsways.moc"
