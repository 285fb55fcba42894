// Repetition: a whole quiz of each kind and 200 showings of the flag picker. Whatever one round
// leaves alive adds up in the objects the windows own; what it loses, LeakSanitizer reports at the
// exit in the sanitizer build (and valgrind, run on this program by hand).
#include <QTest>
#include <memory>

#include "reliabilityutil.h"
#include "testutil.h"
#include "velflags/velflags.h"
#include "velquiz/velquiz.h"

using reliability::LiveObjects;
using reliability::PickerStep;
using testutil::Click;
using testutil::MessageBoxWatcher;

namespace {

using testutil::StateIndex;

} // namespace

class TestShowings : public QObject, protected testutil::WindowsFixture {
    Q_OBJECT


    QAction *kindItem(int kind) const { return testutil::KindItem(w, kind); }

    // Answers the question on screen through the kind's own control, right or wrong.
    bool answer(bool right)
    {
        const int state = StateIndex(w->edLand->text());
        QString text = expected::RightAnswer(w->quizKind(), state);
        switch (w->quizKind()) {
        case 1:
        case 3:
        case 4: {
            QComboBox *cob = w->cobQuizItem;
            if (!right)
                text = cob->itemText(cob->itemText(0) == text ? 1 : 0);
            return testutil::PickItem(cob, text);
        }
        case 2:
            testutil::TypeText(w->edQuizItem, right ? text : QStringLiteral("Bonn"));
            return true;
        default: {
            const int flag = right ? state : state % cNumStates + 1;
            PickerStep step([flag](TfVelFlags *p) {
                QTest::mouseClick(p->cell(reliability::CellShowing(p, flag)), Qt::LeftButton, {}, QPoint(100, 50));
                p->btOK->click();
            });
            Click(w->btFlags);
            return step.ran() && w->edQuizItem->text() == expected::RightAnswer(5, flag);
        }
        }
    }

private slots:
    void initTestCase() { reliability::QuietOffscreenPlatform(); }
    void init()
    {
        openWindows();
    }
    void cleanup()
    {
        closeWindows();
    }

    void wholeQuizOfEachKind()
    {
        MessageBoxWatcher boxes;
        qsizetype live = -1;
        for (int kind = 1; kind <= 5; ++kind) {
            w->mQuizNew->trigger();
            kindItem(kind)->trigger();
            QCOMPARE(w->quizKind(), kind);
            for (int q = 1; q <= 16; ++q) {
                Click(w->btQuestion);
                QVERIFY2(answer(q % 2 == 0), qPrintable(QStringLiteral("kind %1, question %2").arg(kind).arg(q)));
                Click(w->btQuestion);
            }
            QCOMPARE(w->questions(), 16);
            QCOMPARE(w->correct(), 8);
            QCOMPARE(w->edSuccess->text(), QStringLiteral("50%"));
            QTRY_COMPARE(boxes.seen.size(), kind);
            QVERIFY(!w->btQuestion->isEnabled());
            // The first quiz makes what Qt makes once (the list's popup, the picker's cells' state).
            if (kind == 1)
                live = LiveObjects(w, flags);
        }
        w->mQuizNew->trigger();
        kindItem(1)->trigger();
        // Fewer is fine: Qt drops some helpers it made once.
        QVERIFY2(LiveObjects(w, flags) <= live,
                 qPrintable(QStringLiteral("%1 objects, %2 after the first quiz").arg(LiveObjects(w, flags)).arg(live)));
    }

    void twoHundredShowings()
    {
        MessageBoxWatcher boxes;
        kindItem(5)->trigger();
        qsizetype live = -1;
        for (int showing = 1; showing <= 200; ++showing) {
            // One showing per question, as the program allows, over twelve and a half quizzes.
            if (w->questions() == 16)
                w->mQuizNew->trigger();
            Click(w->btQuestion);
            bool eachOnce = false, loaded = true;
            const int cell = 1 + showing % 16;
            int picked = 0;
            const bool ok = showing % 3 != 0;
            PickerStep step([&](TfVelFlags *p) {
                eachOnce = reliability::EachFlagOnce(p);
                for (int k = 1; k <= 16; ++k)
                    loaded = loaded && p->cell(k)->picture().size() == QSize(150, 90);
                QTest::mouseClick(p->cell(cell), Qt::LeftButton, {}, QPoint(100, 50));
                picked = p->cellFlag(cell);
                if (ok)
                    QTest::mouseClick(p->btOK, Qt::LeftButton);
                else
                    p->close();
            });
            const int before = flags->flag();
            Click(w->btFlags);
            QVERIFY2(step.ran(), qPrintable(QStringLiteral("showing %1").arg(showing)));
            QVERIFY(eachOnce);
            QVERIFY(loaded);
            QVERIFY(!flags->isVisible());
            QCOMPARE(flags->flag(), ok ? picked : before);
            Click(w->btQuestion);
            // From the end of the first quiz, whose review makes its window.
            if (showing == 16)
                live = LiveObjects(w, flags);
        }
        QVERIFY2(LiveObjects(w, flags) <= live,
                 qPrintable(QStringLiteral("%1 objects, %2 after the first quiz").arg(LiveObjects(w, flags)).arg(live)));
        QCOMPARE(w->questions(), 200 - 12 * 16);
        QTRY_COMPARE(boxes.seen.size(), 12);
    }
};

VEL_TEST_MAIN(TestShowings)
#include "tst_showings.moc"
