// One question of each quiz kind answered with key presses that come through the X server, as a
// keyboard user's do (xdotool), so that the focus really moves as the user sees it. Runs under
// Xvfb on the xcb platform; the test reads the windows but sends them nothing itself.
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "testutil.h"

namespace {

// Presses the keys (xdotool key names) one after another through the X server, and waits until
// the program has taken them in.
bool XKeys(const QStringList &keys)
{
    for (const QString &k : keys) {
        QProcess p;
        p.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), k});
        if (!p.waitForStarted(5000))
            return false;
        while (p.state() != QProcess::NotRunning)
            QTest::qWait(5); // the program goes on reacting while xdotool runs
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return false;
        QTest::qWait(30);
    }
    return true;
}

QStringList Repeat(const QString &key, int n)
{
    QStringList keys;
    for (int i = 0; i < n; ++i)
        keys << key;
    return keys;
}

// xdotool's names for the keys that type `text`.
QStringList TypeKeys(const QString &text)
{
    QStringList keys;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0xFC: keys << QStringLiteral("udiaeresis"); break;
        case 0xE4: keys << QStringLiteral("adiaeresis"); break;
        case 0xF6: keys << QStringLiteral("odiaeresis"); break;
        case '.': keys << QStringLiteral("period"); break;
        default: keys << QString(c);
        }
    }
    return keys;
}

} // namespace

class TestXKeys : public QObject, protected testutil::WindowsFixture {
    Q_OBJECT

    // Tab through the X server until `target` has the focus.
    // Each Tab waits for the focus to move, so that a slow machine does not overshoot.
    bool tabTo(QWidget *target)
    {
        for (int i = 0; i < 20 && QApplication::focusWidget() != target; ++i) {
            QWidget *before = QApplication::focusWidget();
            if (!XKeys({QStringLiteral("Tab")}))
                return false;
            for (int t = 0; t < 300 && QApplication::focusWidget() == before; ++t)
                QTest::qWait(10);
        }
        return QApplication::focusWidget() == target;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "needs an X server (xvfb-run)");
        QVERIFY(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("version")}) == 0);
    }
    void init()
    {
        openWindows();
        QVERIFY(QTest::qWaitForWindowActive(w, 30000)); // the window manager activates it
    }
    void cleanup() { closeWindows(); }

    void oneQuestionByKeys_data()
    {
        QTest::addColumn<int>("kind");
        for (int k = 1; k <= 5; ++k)
            QTest::addRow("kind %d", k) << k;
    }
    void oneQuestionByKeys()
    {
        QFETCH(int, kind);
        // The kind from the menu: Alt, Right to "Auswahl", Down into it and to the item, Return.
        QVERIFY(XKeys(QStringList{QStringLiteral("alt"), QStringLiteral("Right"), QStringLiteral("Down")}
                      + Repeat(QStringLiteral("Down"), kind - 1) + QStringList{QStringLiteral("Return")}));
        QTRY_COMPARE(w->quizKind(), kind);
        QVERIFY(tabTo(w->btQuestion));
        QVERIFY(XKeys({QStringLiteral("space")}));
        QTRY_COMPARE(w->btQuestion->text(), QStringLiteral("Antwort"));
        const int state = testutil::StateIndex(w->edLand->text());
        QVERIFY(state > 0);
        const QString right = expected::RightAnswer(kind, state);
        if (kind == 2) {
            QTRY_COMPARE(QApplication::focusWidget(), w->edQuizItem);
            QVERIFY(XKeys(TypeKeys(right)));
            QTRY_COMPARE(w->edQuizItem->text(), right);
            QVERIFY(XKeys({QStringLiteral("Return")}));
        } else if (kind == 5) {
            QTRY_COMPARE(QApplication::focusWidget(), w->btFlags); // the control to answer with
            QVERIFY(tabTo(w->btFlags));
            // The picker runs its own modal loop inside the key press that opens it: play it from
            // there, once it shows its flags.
            QStringList wrong;
            bool played = false;
            QTimer poll;
            connect(&poll, &QTimer::timeout, this, [&] {
                if (played || !flags->isVisible() || flags->cellFlag(16) == 0
                    || QApplication::focusWidget() != flags->cell(1))
                    return;
                played = true;
                if (!flags->cell(1)->focusMarkShown())
                    wrong << QStringLiteral("opened by Space, but without the focus mark");
                int cell = 1;
                while (flags->cellFlag(cell) != state)
                    ++cell;
                if (!XKeys(Repeat(QStringLiteral("Down"), (cell - 1) / 4) + Repeat(QStringLiteral("Right"), (cell - 1) % 4)
                           + QStringList{QStringLiteral("space")}))
                    wrong << QStringLiteral("xdotool failed");
                for (int t = 0; t < 300 && flags->selectedCell() != cell; ++t)
                    QTest::qWait(10);
                if (flags->selectedCell() != cell)
                    wrong << QStringLiteral("cell %1 selected, not %2").arg(flags->selectedCell()).arg(cell);
                if (!tabTo(flags->btOK) || !XKeys({QStringLiteral("space")}))
                    wrong << QStringLiteral("OK not reached");
            });
            poll.start(20);
            QVERIFY(XKeys({QStringLiteral("space")}));
            QTRY_VERIFY_WITH_TIMEOUT(played && !flags->isVisible(), 60000);
            poll.stop();
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
            QCOMPARE(w->edQuizItem->text(), right);
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == w, 30000);
            QVERIFY(tabTo(w->btQuestion));
            QVERIFY(XKeys({QStringLiteral("space")}));
        } else {
            // The list has the focus; Down from no selection walks its items.
            QTRY_VERIFY(QApplication::focusWidget() == w->cobQuizItem
                        || QApplication::focusWidget() == w->cobQuizItem->lineEdit());
            const QStringList list = kind == 1 ? expected::List(expected::kSortedCapitals)
                                   : kind == 3 ? expected::List(expected::kAreaGroups)
                                               : expected::List(expected::kInhGroups);
            QVERIFY(XKeys(Repeat(QStringLiteral("Down"), int(list.indexOf(right)) + 1)));
            QTRY_COMPARE(w->cobQuizItem->currentText(), right);
            QVERIFY(XKeys({QStringLiteral("Return")}));
        }
        QTRY_COMPARE(w->edEval->text(), QStringLiteral("Richtig!"));
        QCOMPARE(w->edQuestions->text(), QStringLiteral("1"));
        QCOMPARE(w->edCorrect->text(), QStringLiteral("1"));
    }
};

VEL_TEST_MAIN(TestXKeys)
#include "tst_xkeys.moc"
