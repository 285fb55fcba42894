// The program as a Wayland client (Weston, where Qt draws the window frames itself): both windows
// at their designed sizes, the main window with a frame that never maximises, the picker without
// any border button, modal, and a flag question played to its judgement; the map window likewise,
// with a map question; the review, modal, without Qt's frame but resizable; and the Steckbrief
// likewise, within the screen.
#include <QMargins>
#include <QTest>
#include <QWindow>

#include "platform/imagecell.h"
#include "testutil.h"
#include "velfacts/velfacts.h"
#include "velflags/velflags.h"
#include "velmap/mapgeometry.h"
#include "velmap/velmap.h"
#include "velreview/velreview.h"
#include "velquiz/velquiz.h"

class TestWayland : public QObject, protected testutil::WindowsFixture {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName().startsWith(QLatin1String("wayland")),
                 "needs a Wayland compositor (weston-run.sh)");
        openWindows();
    }
    void cleanupTestCase() { closeWindows(); }

    void mainWindowAsDesigned()
    {
        QCOMPARE(w->size(), QSize(663, 306));
        QCOMPARE(w->centralWidget()->size(), QSize(663, 281));
        // Qt's own frame, with the caption bar above the window.
        QVERIFY2(w->windowHandle()->frameMargins().top() > 0,
                 qPrintable(QStringLiteral("%1").arg(w->windowHandle()->frameMargins().top())));
        QVERIFY(!flags->isVisible());
    }

    // What the maximise button of Qt's frame asks for, and what a double click on the caption does.
    void mainWindowNeverMaximised()
    {
        w->windowHandle()->setWindowStates(Qt::WindowMaximized);
        // Undone once the compositor has answered; then the window is as designed again.
        QTRY_VERIFY(!(w->windowHandle()->windowStates() & Qt::WindowMaximized));
        QTest::qWait(100); // a late configure of the compositor would show here
        QVERIFY(!(w->windowState() & Qt::WindowMaximized));
        QTRY_COMPARE(w->size(), QSize(663, 306));
        QCOMPARE(w->windowHandle()->size(), QSize(663, 306));
    }

    void flagQuestionThroughModalPicker()
    {
        w->mSelFlags->trigger();
        w->btQuestion->click();
        const int land = w->land();
        QVERIFY(land >= 1 && land <= 16);
        QMargins pickerFrame(-1, -1, -1, -1);
        QSize pickerSize;
        QWindow *modal = nullptr;
        bool mainBlocked = false;
        int cell = 0;
        QTimer::singleShot(0, [&] {
            // A timeout shows up in the checks below (no size, no cell).
            (void)QTest::qWaitFor([&] { return flags->isVisible() && flags->cellFlag(1) != 0 && flags->cellFlag(16) != 0; });
            (void)QTest::qWaitForWindowExposed(flags);
            pickerFrame = flags->windowHandle()->frameMargins();
            pickerSize = flags->size();
            modal = QGuiApplication::modalWindow();
            // A click on the main window's button, delivered to its window as the compositor does.
            const QPoint onButton = w->btQuestion->mapTo(w, w->btQuestion->rect().center());
            QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, onButton);
            QTest::qWait(50);
            mainBlocked = w->btQuestion->text() == QLatin1String("Antwort");
            for (int k = 1; k <= 16; ++k)
                if (flags->cellFlag(k) == land)
                    cell = k;
            if (cell)
                QTest::mouseClick(flags->cell(cell), Qt::LeftButton, {}, QPoint(20, 20));
            flags->btOK->click();
        });
        w->btFlags->click();

        QCOMPARE(pickerSize, QSize(848, 587));
        // No frame, so none of the buttons Qt's frame would draw whatever the flags say.
        QCOMPARE(pickerFrame, QMargins());
        QVERIFY(modal && modal == flags->windowHandle());
        QVERIFY(mainBlocked);
        QVERIFY(cell > 0);
        QCOMPARE(w->edQuizItem->text(), QString::number(land) + QStringLiteral(".jpg"));
        w->btQuestion->click();
        QCOMPARE(w->edEval->text(), QStringLiteral("Richtig!"));
        QCOMPARE(w->evalColor(), clLime);
        QCOMPARE(w->edSuccess->text(), QStringLiteral("100%"));
    }

    void mapQuestionThroughModalMap()
    {
        w->mQuizNew->trigger();
        w->mSelMap->trigger();
        w->btQuestion->click();
        const int land = w->land();
        QMargins mapFrame(-1, -1, -1, -1);
        QSize mapSize;
        QWindow *modal = nullptr;
        QTimer::singleShot(0, [&] {
            (void)QTest::qWaitFor([&] { return fVelMap && fVelMap->isVisible(); });
            (void)QTest::qWaitForWindowExposed(fVelMap);
            mapFrame = fVelMap->windowHandle()->frameMargins();
            mapSize = fVelMap->size();
            modal = QGuiApplication::modalWindow();
            // The asked state picked by a click where its label point lies (in its box for the
            // city states).
            const auto &layout = fVelMap->mvMap->layout();
            const int inset = vel::map::InsetOf(land);
            const QPointF at = inset >= 0 ? layout.insets[std::size_t(inset)].box.center()
                                          : layout.toView.map(vel::map::LabelPoint(land));
            QTest::mouseClick(fVelMap->mvMap, Qt::LeftButton, {}, at.toPoint());
            fVelMap->btOK->click();
        });
        w->btMap->click();

        QCOMPARE(mapSize, QSize(640, 587));
        QCOMPARE(mapFrame, QMargins());
        QVERIFY(modal && modal == fVelMap->windowHandle());
        QCOMPARE(w->edQuizItem->text(), cStates[land]);
        w->btQuestion->click();
        QCOMPARE(w->edEval->text(), QStringLiteral("Richtig!"));
    }

    void reviewModalWithoutFrame()
    {
        // After the map question above: judged, so "Auswertung" opens the review.
        QVERIFY(w->mQuizReview->isEnabled());
        QMargins frame(-1, -1, -1, -1);
        QWindow *modal = nullptr;
        int rows = -1;
        bool resized = false;
        QTimer::singleShot(0, [&] {
            (void)QTest::qWaitFor([&] { return w->reviewWindow() && w->reviewWindow()->isVisible(); });
            TfVelReview *r = w->reviewWindow();
            (void)QTest::qWaitForWindowExposed(r);
            frame = r->windowHandle()->frameMargins();
            modal = QGuiApplication::modalWindow();
            rows = r->tbReview->rowCount();
            // Resizable by the user, though no frame offers it.
            const QSize before = r->size();
            r->resize(before + QSize(60, 40));
            resized = QTest::qWaitFor([&] { return r->size() == before + QSize(60, 40); }, 2000);
            r->btClose->click();
        });
        w->mQuizReview->trigger();
        QCOMPARE(frame, QMargins());
        QVERIFY(modal && modal == w->reviewWindow()->windowHandle());
        QCOMPARE(rows, 1);
        QVERIFY(resized);
    }

    void factsModalWithoutFrame()
    {
        auto *facts = new TfVelFacts(w);
        vel::TStateFlags open;
        open.items.fill(true);
        QMargins frame(-1, -1, -1, -1);
        QWindow *modal = nullptr;
        QRect geometry, room;
        int shown = 0;
        QTimer::singleShot(0, [&] {
            (void)QTest::qWaitForWindowExposed(facts);
            frame = facts->windowHandle()->frameMargins();
            modal = QGuiApplication::modalWindow();
            geometry = facts->frameGeometry();
            room = facts->screen()->availableGeometry();
            testutil::Click(facts->btNext);
            shown = facts->state();
            facts->btClose->click();
        });
        facts->ShowModal(16, open);
        QCOMPARE(frame, QMargins());
        QVERIFY(modal && modal == facts->windowHandle());
        QVERIFY2(geometry.width() <= room.width() && geometry.height() <= room.height(),
                 qPrintable(QStringLiteral("%1 × %2").arg(geometry.width()).arg(geometry.height())));
        QCOMPARE(shown, 1); // round from Thüringen to Baden-Württemberg
        delete facts;
    }
};

VEL_TEST_MAIN(TestWayland)
#include "tst_wayland.moc"
