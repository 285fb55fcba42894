// The program as a Wayland client (Weston, where Qt draws the window frames itself): both windows
// at their designed sizes, the main window with a frame that never maximises, the picker without
// any border button, modal, and a flag question played to its judgement.
#include <QMargins>
#include <QTest>
#include <QWindow>
#include <memory>

#include "platform/imagecell.h"
#include "testutil.h"
#include "velflags/velflags.h"
#include "velquiz/velquiz.h"

class TestWayland : public QObject {
    Q_OBJECT

    std::unique_ptr<TfVelQuiz> quiz;
    std::unique_ptr<TfVelFlags> flags;

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName().startsWith(QLatin1String("wayland")),
                 "needs a Wayland compositor (weston-run.sh)");
        quiz = std::make_unique<TfVelQuiz>();
        flags = std::make_unique<TfVelFlags>(quiz.get());
        quiz->show();
        QVERIFY(QTest::qWaitForWindowExposed(quiz.get()));
    }
    void cleanupTestCase()
    {
        flags.reset();
        quiz.reset();
    }

    void mainWindowAsDesigned()
    {
        QCOMPARE(quiz->size(), QSize(663, 306));
        QCOMPARE(quiz->centralWidget()->size(), QSize(663, 281));
        // Qt's own frame, with the caption bar above the window.
        QVERIFY2(quiz->windowHandle()->frameMargins().top() > 0,
                 qPrintable(QStringLiteral("%1").arg(quiz->windowHandle()->frameMargins().top())));
        QVERIFY(!flags->isVisible());
    }

    // What the maximise button of Qt's frame asks for, and what a double click on the caption does.
    void mainWindowNeverMaximised()
    {
        quiz->windowHandle()->setWindowStates(Qt::WindowMaximized);
        // Undone once the compositor has answered; then the window is as designed again.
        QTRY_VERIFY(!(quiz->windowHandle()->windowStates() & Qt::WindowMaximized));
        QTest::qWait(100); // a late configure of the compositor would show here
        QVERIFY(!(quiz->windowState() & Qt::WindowMaximized));
        QTRY_COMPARE(quiz->size(), QSize(663, 306));
        QCOMPARE(quiz->windowHandle()->size(), QSize(663, 306));
    }

    void flagQuestionThroughModalPicker()
    {
        quiz->mSelFlags->trigger();
        quiz->btQuestion->click();
        const int land = quiz->land();
        QVERIFY(land >= 1 && land <= 16);
        QMargins pickerFrame(-1, -1, -1, -1);
        QSize pickerSize;
        QWindow *modal = nullptr;
        bool mainBlocked = false;
        int cell = 0;
        QTimer::singleShot(0, [&] {
            // A timeout shows up in the checks below (no size, no cell).
            (void)QTest::qWaitFor([&] { return flags->isVisible() && flags->cellFlag(1) != 0 && flags->cellFlag(16) != 0; });
            (void)QTest::qWaitForWindowExposed(flags.get());
            pickerFrame = flags->windowHandle()->frameMargins();
            pickerSize = flags->size();
            modal = QGuiApplication::modalWindow();
            // A click on the main window's button, delivered to its window as the compositor does.
            const QPoint onButton = quiz->btQuestion->mapTo(quiz.get(), quiz->btQuestion->rect().center());
            QTest::mouseClick(quiz->windowHandle(), Qt::LeftButton, {}, onButton);
            QTest::qWait(50);
            mainBlocked = quiz->btQuestion->text() == QLatin1String("Antwort");
            for (int k = 1; k <= 16; ++k)
                if (flags->cellFlag(k) == land)
                    cell = k;
            if (cell)
                QTest::mouseClick(flags->cell(cell), Qt::LeftButton, {}, QPoint(20, 20));
            flags->btOK->click();
        });
        quiz->btFlags->click();

        QCOMPARE(pickerSize, QSize(848, 587));
        // No frame, so none of the buttons Qt's frame would draw whatever the flags say.
        QCOMPARE(pickerFrame, QMargins());
        QVERIFY(modal && modal == flags->windowHandle());
        QVERIFY(mainBlocked);
        QVERIFY(cell > 0);
        QCOMPARE(quiz->edQuizItem->text(), QString::number(land) + QStringLiteral(".jpg"));
        quiz->btQuestion->click();
        QCOMPARE(quiz->edEval->text(), QStringLiteral("Richtig!"));
        QCOMPARE(quiz->evalColor(), clLime);
        QCOMPARE(quiz->edSuccess->text(), QStringLiteral("100%"));
    }
};

VEL_TEST_MAIN(TestWayland)
#include "tst_wayland.moc"
