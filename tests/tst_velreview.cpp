// The review after a quiz and the round of the states answered wrong, played through the real
// windows: the record's rows against answers written out here, the heading and summary, the
// buttons and keys of the review, and the repeat round's draws, counters and end texts.
#include <QAccessible>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <set>

#include "platform/announcer.h"
#include "platform/palette.h"
#include "testutil.h"
#include "velflags/velflags.h"
#include "velmap/mapview.h"
#include "velquiz/velquiz.h"
#include "velreview/reviewdata.h"
#include "velreview/velreview.h"

using expected::U;
using testutil::Click;
using testutil::MessageBoxWatcher;
using testutil::ReviewSeen;

namespace {

// Indexed by kind - 1, so kind 1 is "Hauptstädte (Liste)" and kind 5 "Flaggen". Kind 6, the map
// quiz, has no entry here, so nothing may look its caption up in this table.
const char *const kCaptions[5] = {"Hauptstädte (Liste)", "Hauptstädte (manuell)", "Landesflächen", "Einwohner",
                                  "Flaggen"};

// "Richtige Antwort" in the area and population quizzes, state by state.
const char *const kAreaRight[16] = {
    "30.000 - 50.000 km² (35.751 km²)", "über 50.000 km² (70.552 km²)", "500 - 1.000 km² (892 km²)",
    "25.000 - 30.000 km² (29.486 km²)", "weniger als 500 km² (419 km²)", "500 - 1.000 km² (755 km²)",
    "20.000 - 25.000 km² (21.115 km²)", "20.000 - 25.000 km² (23.180 km²)", "30.000 - 50.000 km² (47.635 km²)",
    "30.000 - 50.000 km² (34.098 km²)", "15.000 - 20.000 km² (19.853 km²)", "2.500 - 5.000 km² (2.570 km²)",
    "15.000 - 20.000 km² (18.416 km²)", "20.000 - 25.000 km² (20.446 km²)", "15.000 - 20.000 km² (15.799 km²)",
    "15.000 - 20.000 km² (16.173 km²)",
};
// Indexed by state - 1 like the areas above, so both tables must keep the order of
// expected::kStates. The class comes first and the figure in brackets, with a decimal comma and
// always one decimal, as in "8,0 Millionen".
const char *const kInhRight[16] = {
    "über 10 Millionen (11,1 Millionen)", "über 10 Millionen (13,1 Millionen)", "3 - 4 Millionen (3,7 Millionen)",
    "2 - 3 Millionen (2,5 Millionen)", "weniger als 1 Million (0,7 Millionen)", "1 - 2 Millionen (1,8 Millionen)",
    "6 - 7 Millionen (6,3 Millionen)", "1 - 2 Millionen (1,6 Millionen)", "8 - 9 Millionen (8,0 Millionen)",
    "über 10 Millionen (17,9 Millionen)", "4 - 5 Millionen (4,1 Millionen)", "1 - 2 Millionen (1,0 Millionen)",
    "4 - 5 Millionen (4,1 Millionen)", "2 - 3 Millionen (2,2 Millionen)", "2 - 3 Millionen (2,9 Millionen)",
    "2 - 3 Millionen (2,1 Millionen)",
};

// What the review's column for the right answer has to show, which can be more than the answer the
// quiz accepts: the size quizzes add the figure, and the flag quiz names the state beside the
// file, as in "Flagge von ... (5.jpg)" for state 5. States count from 1 to 16, hence the - 1 in
// each lookup. The two capital quizzes share the default branch.
QString ShownRight(int kind, int state)
{
    switch (kind) {
    case 3: return U(kAreaRight[state - 1]);
    case 4: return U(kInhRight[state - 1]);
    case 5: return QStringLiteral("Flagge von %1 (%2.jpg)").arg(U(expected::kStates[state - 1].name)).arg(state);
    default: return U(expected::kStates[state - 1].capital);
    }
}

// A wrong answer of the kind that is not state's right one.
QString OtherAnswer(int kind, int state)
{
    // Two candidates per kind are enough: the first is given unless it happens to be right, and
    // then the second. For the flag quiz, "1.jpg" is given for every state but the one whose right
    // answer is "1.jpg", which gets "2.jpg".
    const QString right = expected::RightAnswer(kind, state);
    QString a, b;
    switch (kind) {
    case 3: a = U("weniger als 500 km²"), b = U("über 50.000 km²"); break;
    case 4: a = U("weniger als 1 Million"), b = U("über 10 Millionen"); break;
    case 5: a = QStringLiteral("1.jpg"), b = QStringLiteral("2.jpg"); break;
    default: a = QStringLiteral("Bremen"), b = QStringLiteral("Kiel"); break;
    }
    return right == a ? b : a;
}

// German quotation marks, low at the start and high at the end, written as escapes so that they
// cannot be mistaken for plain quotes.
QString Quoted(const QString &s) { return QStringLiteral("\u201E") + s + QStringLiteral("\u201C"); }

// The names a screen reader can reach from `item`: its own and those of everything below it,
// leaving out what is invisible, with all it holds.
QStringList ReachableNames(QAccessibleInterface *item)
{
    // A null interface ends the recursion as well, since a child may have none. Returning before
    // the children are visited is what leaves out a whole hidden branch, even where its children
    // do not report themselves invisible.
    if (!item || item->state().invisible)
        return {};
    QStringList names{item->text(QAccessible::Name)};
    for (int i = 0; i < item->childCount(); ++i)
        names << ReachableNames(item->child(i));
    return names;
}

using testutil::Plan;
using testutil::PlanFor;

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name with _data
// exists, and puts init and cleanup around every such run. So each run begins with newly opened
// windows, and the helpers above the slots act on those windows through w.
class TestVelReview : public QObject, protected testutil::WindowsFixture {
    Q_OBJECT

    QString startDir = QDir::currentPath();

    // The draw is random, so a test cannot know the state beforehand and reads it from the window.
    // The result is only meaningful once a question has been asked.
    int stateOnScreen() const { return expected::StateIndex(w->edLand->text()); }

    // Gives exactly `text` as the answer through the kind's control.
    void give(const QString &text)
    {
        // A text found exactly in the list is picked from it, and one that is not, such as a right
        // answer with a trailing blank, is typed into the box's edit line. The match is
        // case-sensitive so that a near miss is not replaced by the list's own spelling. Kinds
        // without a visible list take the text in the plain edit field.
        if (w->cobQuizItem->isVisible()) {
            if (w->cobQuizItem->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
                QVERIFY(testutil::PickItem(w->cobQuizItem, text));
            else
                testutil::TypeText(w->cobQuizItem->lineEdit(), text);
        } else {
            testutil::TypeText(w->edQuizItem, text);
        }
    }

    // Asks a question and answers it by `plan`; returns the state asked and the text given.
    std::pair<int, QString> play(Plan plan)
    {
        // QCOMPARE leaves its function with a bare return, which does not compile in one that
        // returns a value, so it sits in a lambda. A mismatch is recorded as a failure, but play
        // carries on.
        [&] { QCOMPARE(w->btQuestion->text(), QStringLiteral("Frage")); }();
        // The same button asks and judges. The first click draws the state, which must be read
        // before the answer can be worked out, and the second click judges what was given. After
        // the last question of a round the second click also brings up the end box and the review,
        // so a MessageBoxWatcher has to be in place by then.
        Click(w->btQuestion);
        const int state = stateOnScreen();
        const int kind = w->quizKind();
        QString given;
        switch (plan) {
        // Only this plan counts as right. The right answer with a blank behind it is judged wrong,
        // and an empty plan leaves the text null.
        case Plan::Right: given = expected::RightAnswer(kind, state); break;
        case Plan::Other: given = OtherAnswer(kind, state); break;
        case Plan::TrailingBlank: given = expected::RightAnswer(kind, state) + QLatin1Char(' '); break;
        case Plan::Empty: break;
        }
        give(given);
        Click(w->btQuestion);
        return {state, given};
    }

    // Plays a whole round, right or wrong by `right(q)`; returns the states in the order asked.
    QList<int> playRound(int size, const std::function<bool(int)> &right)
    {
        // The number passed to right is the position within this call, counted from 1, not the
        // number of the state. In a round whose first question has already been answered by hand,
        // 1 therefore means the round's second question.
        QList<int> states;
        for (int q = 1; q <= size; ++q)
            states << play(right(q) ? Plan::Right : Plan::Other).first;
        return states;
    }

    // The menu that holds the kinds is locked while a quiz runs and after it has ended, so a kind
    // has to be chosen before the first question or after "Neu".
    void chooseKind(int kind) { testutil::KindItem(w, kind)->trigger(); }

private slots:
    void init()
    {
        // The working directory belongs to the whole process and one test moves it to an empty
        // folder, so it is put back before the windows open.
        QDir::setCurrent(startDir);
        openWindows();
    }
    void cleanup()
    {
        // The windows close first, then the process-wide settings are restored: the directory that
        // the flag test changes and the default locale that textRules changes. This also runs
        // after a failed test, so a failure does not spill over into the next one.
        closeWindows();
        QDir::setCurrent(startDir);
        QLocale::setDefault(QLocale::system());
    }

    // The functions under test are called here, while the table is being built, so each row
    // compares texts that are already finished. Only the two calls at the end of textRules run
    // under the English locale.
    void textRules_data()
    {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("want");
        // German figures whatever the locale: set to English in textRules below.
        QTest::newRow("integer, thousands") << GermanInteger(16173) << "16.173";
        QTest::newRow("integer, under a thousand") << GermanInteger(892) << "892";
        QTest::newRow("integer, millions") << GermanInteger(1234567) << "1.234.567";
        QTest::newRow("decimal") << GermanDecimal(2.1) << "2,1";
        QTest::newRow("decimal, whole") << GermanDecimal(8.0) << "8,0";
        QTest::newRow("decimal, below one") << GermanDecimal(0.7) << "0,7";
        QTest::newRow("answer as it is") << ShownAnswer(U("München")) << U("München");
        // Quotes appear only where a blank at either end would otherwise go unseen and make a
        // wrong answer look right. A blank inside the text is visible anyway and leaves it
        // unquoted.
        QTest::newRow("answer, trailing blank") << ShownAnswer(U("München ")) << U("„München “");
        QTest::newRow("answer, leading blank") << ShownAnswer(U(" Kiel")) << U("„ Kiel“");
        QTest::newRow("answer, inner blank") << ShownAnswer(U("Bad Kiel")) << U("Bad Kiel");
        QTest::newRow("answer, blank only") << ShownAnswer(U(" ")) << U("„ “");
        QTest::newRow("no answer") << ShownAnswer(QString()) << U("(keine Antwort)");
        QTest::newRow("caption") << MenuCaption(U("&Hauptstädte (Liste)")) << U("Hauptstädte (Liste)");
        // A doubled ampersand stands for one that is shown and a single one only marks the
        // shortcut letter, so "A&&B&c" becomes "A&Bc". Removing every ampersand would give "ABc".
        QTest::newRow("caption, literal ampersand") << MenuCaption(U("A&&B&c")) << U("A&Bc");
        // The last argument says whether the quiz is finished. While it is not, the heading adds
        // how far it has come; at the end that addition is dropped.
        QTest::newRow("heading, mid-quiz") << ReviewHeading(U("Einwohner"), 5, 16, false)
                                           << U("Auswertung: Einwohner (nach 5 von 16 Fragen)");
        QTest::newRow("heading, end") << ReviewHeading(U("Einwohner"), 16, 16, true) << U("Auswertung: Einwohner");
        QTest::newRow("summary") << ReviewSummary(11, 16) << U("11 von 16 richtig, Erfolgsquote 69%");
        // 1 of 8 is 12.5 percent, exactly between two whole numbers, and goes to the even one, 12.
        // Rounding halves up would give 13. The row above has no such tie: 11 of 16 is 68.75 and
        // becomes 69.
        QTest::newRow("summary, half to even") << ReviewSummary(1, 8) << U("1 von 8 richtig, Erfolgsquote 12%");
        QTest::newRow("end, several") << RepeatEndText(5)
                                      << U("Alle 5 falsch beantworteten Bundesländer wiederholt. Ende von diesem Velora.");
        QTest::newRow("end, one") << RepeatEndText(1)
                                  << U("Das falsch beantwortete Bundesland wiederholt. Ende von diesem Velora.");
    }
    void textRules()
    {
        QFETCH(QString, got);
        QFETCH(QString, want);
        QCOMPARE(got, want);
        // Under this locale Qt's own formatting would give "16,173" and "17.9", so the two checks
        // below fail if the functions ever follow the default locale. cleanup sets it back.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(GermanInteger(16173), QStringLiteral("16.173"));
        QCOMPARE(GermanDecimal(17.9), QStringLiteral("17,9"));
    }

    void wholeQuizPerKind_data()
    {
        QTest::addColumn<int>("kind");
        for (int kind = 1; kind <= 5; ++kind)
            QTest::newRow(kCaptions[kind - 1]) << kind;
    }
    // Plays one full quiz of the kind and writes down, question by question, the row the review
    // must show. The review is opened twice, from the menu after question 5 and by itself at the
    // end, and both times its rows are held against the list as it stands by then.
    void wholeQuizPerKind()
    {
        QFETCH(int, kind);
        MessageBoxWatcher boxes;
        QList<qsizetype> boxesBefore; // end boxes seen as each review opens
        QStringList told; // what screen readers were told as each review came up
        // Runs while the review is open. The number of boxes is taken first, to prove the order:
        // none before the mid-quiz review, one before the final one. The announcement may come a
        // little later, so it is awaited for up to two seconds; if it stays away, an empty text is
        // kept and the comparison at the end fails.
        boxes.onReview = [&](TfVelReview *r) {
            boxesBefore << boxes.seen.size();
            (void)QTest::qWaitFor([r] { return !r->announcement()->message().isEmpty(); }, 2000);
            told << r->announcement()->message();
        };
        chooseKind(kind);
        QVERIFY(!w->reviewWindow()); // made at first use
        QList<QStringList> want;
        for (int q = 1; q <= 16; ++q) {
            const auto [state, given] = play(PlanFor(q));
            QString shown = given;
            // The column shows the answer as the user gave it, apart from two cases: nothing at
            // all gets a text of its own, and a blank at either end brings quotes.
            switch (PlanFor(q)) {
            case Plan::Empty: shown = U("(keine Antwort)"); break;
            case Plan::TrailingBlank: shown = Quoted(given); break;
            default: if (given.startsWith(QLatin1Char(' '))) shown = Quoted(given); // the aligned area classes
            }
            want << QStringList{QString::number(q), U(expected::kStates[state - 1].name), shown, ShownRight(kind, state),
                                PlanFor(q) == Plan::Right ? U("richtig") : U("falsch")};
            // Of the first five questions, 1 and 5 are answered right and 2, 3 and 4 wrong, which
            // gives the 2 of 5 and 40% checked below. The repeat button must be absent here
            // although there are mistakes, since the quiz is still running.
            if (q == 5) {
                // Mid-quiz, from the menu: the rows so far, no round to offer.
                w->mQuizReview->trigger();
                QCOMPARE(boxes.reviews.size(), 1);
                const ReviewSeen &mid = boxes.reviews[0];
                QCOMPARE(mid.heading, U("Auswertung: ") + U(kCaptions[kind - 1]) + U(" (nach 5 von 16 Fragen)"));
                QCOMPARE(mid.summary, U("2 von 5 richtig, Erfolgsquote 40%"));
                QCOMPARE(mid.rows, want);
                QVERIFY(!mid.repeatShown);
                QCOMPARE(w->questions(), 5); // the review changes nothing
                QCOMPARE(w->btQuestion->text(), U("Frage"));
            }
        }
        // The end box, then the review by itself.
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].text, U("Alle 16 Bundesländer abgefragt. Ende von diesem Velora."));
        QCOMPARE(boxes.reviews.size(), 2);
        QCOMPARE(boxesBefore, QList<qsizetype>({0, 1}));
        const ReviewSeen &end = boxes.reviews[1];
        QCOMPARE(end.heading, U("Auswertung: ") + U(kCaptions[kind - 1]));
        // Questions 2, 3, 4, 9, 12 and 15 are wrong, so 10 of 16 are right. That is 62.5 percent,
        // which rounds to the even 62.
        QCOMPARE(end.summary, U("10 von 16 richtig, Erfolgsquote 62%"));
        // Heading and summary arrive as one message joined by a full stop, so neither cuts the
        // other off.
        QCOMPARE(told, QStringList({U("Auswertung: ") + U(kCaptions[kind - 1]) + U(" (nach 5 von 16 Fragen). 2 von 5 richtig, Erfolgsquote 40%"),
                                    U("Auswertung: ") + U(kCaptions[kind - 1]) + U(". 10 von 16 richtig, Erfolgsquote 62%")}));
        QCOMPARE(end.description, end.summary);
        QCOMPARE(end.rows, want);
        QVERIFY(end.repeatShown && end.repeatEnabled);
        // Opened with the focus on the first row's state.
        QVERIFY(end.tableFocused);
        QCOMPARE(end.currentRow, 0);
        QCOMPARE(end.currentColumn, int(TfVelReview::colState));
        // The window is hidden but still there after closing, and no modal window may be left that
        // would block the main one.
        QVERIFY(!w->reviewWindow()->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The given answer is shown in the font of the answer list, which has a fixed pitch, while the
    // other columns keep a proportional one. QFontInfo is asked because it describes the font
    // really in use, where QFont only holds the one requested.
    void givenAnswerInTheListFont()
    {
        MessageBoxWatcher boxes;
        QFont answerFont, stateFont;
        boxes.onReview = [&](TfVelReview *r) {
            answerFont = r->tbReview->item(0, TfVelReview::colGiven)->font();
            stateFont = r->tbReview->item(0, TfVelReview::colState)->font();
        };
        play(Plan::Right);
        w->mQuizReview->trigger();
        QCOMPARE(boxes.reviews.size(), 1);
        QCOMPARE(answerFont, w->cobQuizItem->font());
        QVERIFY(QFontInfo(answerFont).fixedPitch());
        QVERIFY(!QFontInfo(stateFont).fixedPitch());
    }

    void flagPicturesFromThePicker()
    {
        // One showing of the picker decodes all sixteen flags; the review shows them with the
        // flags folder out of reach.
        MessageBoxWatcher boxes;
        chooseKind(5);
        Click(w->btQuestion);
        const int state = stateOnScreen();
        // Queued before the click on btFlags, because that click does not come back until the
        // picker is closed. The lambda then runs inside the picker's own event loop.
        QTimer::singleShot(0, flags, [this, state] {
            // The pictures are decoded after the window appears, so the first cell has to have one
            // before anything is clicked.
            QTRY_VERIFY(flags->isVisible() && !flags->cell(1)->picture().isNull());
            // A cell's position does not tell which flag it holds, so the cells are searched for
            // the state that was asked.
            for (int k = 1; k <= 16; ++k)
                if (flags->cellFlag(k) == state)
                    QTest::mouseClick(flags->cell(k), Qt::LeftButton);
            QTest::mouseClick(flags->btOK, Qt::LeftButton);
        });
        Click(w->btFlags);
        QCOMPARE(w->edQuizItem->text(), QStringLiteral("%1.jpg").arg(state));
        Click(w->btQuestion);
        QTemporaryDir empty;
        // From here on no flag can be loaded through a relative path, so an icon in the review can
        // only come from what the picker has already decoded.
        QVERIFY(QDir::setCurrent(empty.path()));
        QList<bool> icons;
        boxes.onReview = [&](TfVelReview *r) {
            for (int row = 0; row < r->tbReview->rowCount(); ++row)
                icons << !r->tbReview->item(row, TfVelReview::colRight)->icon().isNull();
        };
        for (int q = 2; q <= 16; ++q)
            play(Plan::Other);
        QCOMPARE(boxes.reviews.size(), 1);
        QCOMPARE(icons, QList<bool>(16, true));
        QCOMPARE(boxes.reviews[0].rows[0][TfVelReview::colResult], U("richtig"));
    }

    // The counterpart to the test above: the file name is typed and the picker never opened, so
    // nothing has been decoded and the review makes do with text. The flag icon starts as true so
    // that the test also fails if the callback never runs.
    void noPicturesWithoutThePicker()
    {
        MessageBoxWatcher boxes;
        chooseKind(5);
        bool icon = true;
        boxes.onReview = [&](TfVelReview *r) { icon = !r->tbReview->item(0, TfVelReview::colRight)->icon().isNull(); };
        play(Plan::Right);
        w->mQuizReview->trigger();
        QCOMPARE(boxes.reviews.size(), 1);
        QVERIFY(!icon);
    }

    void rowColoursReadable_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void rowColoursReadable()
    {
        QFETCH(bool, dark);
        // The palette belongs to the whole application, so the old one is kept and put back before
        // the first check. A failing check leaves the function at once and would otherwise hand
        // the dark colours on to later tests.
        const QPalette before = QApplication::palette();
        if (dark) {
            QPalette p = before;
            p.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
            p.setColor(QPalette::AlternateBase, QColor(0x2a, 0x2a, 0x2a));
            p.setColor(QPalette::Text, Qt::white);
            p.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
            p.setColor(QPalette::WindowText, Qt::white);
            // The highlighted text colour is deliberately not set here. White on this light blue
            // reaches a ratio of only about 2.5 to 1, so the table has to provide a fitting pair
            // of its own to pass the 4.5 asked for below.
            p.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
            QApplication::setPalette(p);
        }
        MessageBoxWatcher boxes;
        QList<double> right, wrong;
        QList<QColor> wrongBackgrounds, rightBackgrounds;
        double selected = 0;
        boxes.onReview = [&](TfVelReview *r) {
            // The colours a cell is drawn in: its own, or where it has none, the table's.
            const QPalette table = r->tbReview->palette();
            // A cell without a colour of its own returns an invalid variant. Reading that as a
            // brush would give a default colour nobody sees, so the table's colour is used in its
            // place.
            const auto shown = [](const QVariant &own, const QColor &tables) {
                return own.isValid() ? own.value<QBrush>().color() : tables;
            };
            for (int row = 0; row < r->tbReview->rowCount(); ++row)
                for (int c = 0; c < 5; ++c) {
                    const QTableWidgetItem *item = r->tbReview->item(row, c);
                    const QColor bg = shown(item->data(Qt::BackgroundRole), table.color(QPalette::Base));
                    const QColor fg = shown(item->data(Qt::ForegroundRole), table.color(QPalette::Text));
                    const bool ok = r->tbReview->item(row, TfVelReview::colResult)->text() == U("richtig");
                    (ok ? right : wrong) << vel::ContrastRatio(bg, fg);
                    (ok ? rightBackgrounds : wrongBackgrounds) << bg;
                }
            const QPalette p = r->tbReview->palette();
            selected = vel::ContrastRatio(p.color(QPalette::Highlight), p.color(QPalette::HighlightedText));
        };
        play(Plan::Right);
        play(Plan::Other);
        w->mQuizReview->trigger();
        QApplication::setPalette(before);
        // One right and one wrong row of five cells each. Checking the counts first also proves
        // that the callback ran; without it the loop over the ratios would pass with nothing in
        // it.
        QCOMPARE(right.size(), 5);
        QCOMPARE(wrong.size(), 5);
        for (double ratio : right + wrong)
            QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
        QVERIFY(selected >= 4.5);
        // The wrong row stands out from the right one, in red.
        QVERIFY(wrongBackgrounds[0] != rightBackgrounds[0]);
        // Being different is not enough; more red than green is asked for, and in the dark palette
        // as well.
        QVERIFY(wrongBackgrounds[0].red() > wrongBackgrounds[0].green());
    }

    void repeatRounds()
    {
        MessageBoxWatcher boxes;
        // Stays in force for every review of this test, so each one that offers mistakes starts
        // the next round by itself: 16 questions, then 6, then 2, then 1.
        boxes.reviewAction = MessageBoxWatcher::ReviewAction::Repeat;
        // The main window's counters as each review opens.
        QList<QStringList> counters;
        // The counters are read while the review is open, because starting the round clears them.
        boxes.onReview = [&](TfVelReview *) {
            counters << QStringList{w->edQuestions->text(), w->edCorrect->text(), w->edSuccess->text()};
        };
        // A quiz with six wrong: questions 2, 3, 4, 9, 12 and 15.
        QList<int> wrongStates;
        for (int q = 1; q <= 16; ++q) {
            const int state = play(PlanFor(q)).first;
            if (PlanFor(q) != Plan::Right)
                wrongStates << state;
        }
        // "Falsche üben" closed the review and drew the round's first question at once.
        QCOMPARE(boxes.reviews.size(), 1);
        QVERIFY(!w->reviewWindow()->isVisible());
        // The state right after a round begins. Its first question is already drawn and counts in
        // questions(), while the fields stay empty until something is judged. The record starts
        // afresh, so a later review covers this round only, and choosing a kind or opening the
        // review is locked.
        const auto asksRound = [&](const QList<int> &states, const QString &what) {
            QVERIFY2(w->btQuestion->text() == U("Antwort") && w->btQuestion->isEnabled(), qPrintable(what));
            QVERIFY2(states.contains(stateOnScreen()), qPrintable(what));
            QCOMPARE(w->questions(), 1);
            QCOMPARE(w->correct(), 0);
            QCOMPARE(w->edQuestions->text(), QString());
            QCOMPARE(w->edCorrect->text(), QString());
            QCOMPARE(w->edSuccess->text(), QString());
            QCOMPARE(w->edEval->text(), QString());
            QVERIFY(w->record().isEmpty());
            QVERIFY(!w->mSelect->isEnabled());
            QVERIFY(!w->mQuizReview->isEnabled());
        };
        asksRound(wrongStates, U("round of six"));

        // The six, each once: the first two wrong, the rest right.
        QList<int> asked{stateOnScreen()};
        w->cobQuizItem->lineEdit()->setFocus();
        // No state has a capital of this name, so the answer is wrong whatever was drawn.
        testutil::TypeText(w->cobQuizItem->lineEdit(), U("falsch"));
        Click(w->btQuestion);
        QCOMPARE(w->edQuestions->text(), U("1"));
        QCOMPARE(w->edCorrect->text(), U("0"));
        // Here 1 is the round's second question, so together with the one typed above the first
        // two are wrong. That leaves 4 of 6 right, 66.7 percent, shown as 67.
        asked << playRound(5, [](int q) { return q > 1; });
        // The round draws in an order of its own, so both lists are sorted before comparing.
        // Unlike a comparison of sets, this also fails if a state comes twice.
        QList<int> sortedAsked = asked, sortedWrong = wrongStates;
        std::sort(sortedAsked.begin(), sortedAsked.end());
        std::sort(sortedWrong.begin(), sortedWrong.end());
        QCOMPARE(sortedAsked, sortedWrong);
        QCOMPARE(counters.size(), 2);
        QCOMPARE(counters[0], QStringList({"16", "10", "62%"}));
        QCOMPARE(counters[1], QStringList({"6", "4", "67%"}));
        QCOMPARE(boxes.seen.size(), 2);
        QCOMPARE(boxes.seen[1].text, U("Alle 6 falsch beantworteten Bundesländer wiederholt. Ende von diesem Velora."));
        QCOMPARE(boxes.reviews.size(), 2);
        const ReviewSeen &second = boxes.reviews[1];
        QCOMPARE(second.heading, U("Auswertung: Hauptstädte (Liste)"));
        QCOMPARE(second.summary, U("4 von 6 richtig, Erfolgsquote 67%"));
        QCOMPARE(second.rows.size(), 6);
        QCOMPARE(second.rows[1][TfVelReview::colState], U(expected::kStates[asked[1] - 1].name));
        QCOMPARE(second.rows[1][TfVelReview::colResult], U("falsch"));

        // A repeat of the repeat: the two wrong ones; one of them wrong again.
        const QList<int> two{asked[0], asked[1]};
        asksRound(two, U("round of two"));
        const int first = stateOnScreen();
        testutil::TypeText(w->cobQuizItem->lineEdit(), U("falsch"));
        Click(w->btQuestion);
        // The state drawn first was answered wrong and this one right, so only the first is left
        // for the round of one.
        const QList<int> rest = playRound(1, [](int) { return true; });
        QCOMPARE(QSet<int>({first, rest[0]}), QSet<int>(two.begin(), two.end()));
        QCOMPARE(boxes.seen[2].text, U("Alle 2 falsch beantworteten Bundesländer wiederholt. Ende von diesem Velora."));
        QCOMPARE(boxes.reviews[2].summary, U("1 von 2 richtig, Erfolgsquote 50%"));
        QCOMPARE(counters[2], QStringList({"2", "1", "50%"}));

        // A round of one, answered right: no more to repeat.
        asksRound({first}, U("round of one"));
        QCOMPARE(stateOnScreen(), first);
        give(expected::RightAnswer(1, first));
        Click(w->btQuestion);
        QCOMPARE(boxes.seen[3].text, U("Das falsch beantwortete Bundesland wiederholt. Ende von diesem Velora."));
        QCOMPARE(boxes.reviews.size(), 4);
        QCOMPARE(boxes.reviews[3].summary, U("1 von 1 richtig, Erfolgsquote 100%"));
        // At the end of a round the button stays in view even when no mistake is left, but cannot
        // be used. In the mid-quiz review it is not shown at all.
        QVERIFY(boxes.reviews[3].repeatShown);
        QVERIFY(!boxes.reviews[3].repeatEnabled);
        QVERIFY(!w->btQuestion->isEnabled());
        QVERIFY(!w->mSelect->isEnabled());
        QVERIFY(w->mQuizReview->isEnabled());
    }

    void newInTheMiddleOfARound()
    {
        MessageBoxWatcher boxes;
        chooseKind(2);
        boxes.reviewAction = MessageBoxWatcher::ReviewAction::Repeat;
        // The first three are wrong, so the watcher's repeat starts a round of three with its
        // first question drawn.
        playRound(16, [](int q) { return q > 3; });
        QCOMPARE(w->roundSize(), 3);
        Click(w->btQuestion); // judges the first of the round
        w->mQuizNew->trigger();
        QVERIFY(w->mSelect->isEnabled());
        QCOMPARE(w->roundSize(), 16);
        QVERIFY(w->record().isEmpty());
        QCOMPARE(w->edQuestions->text(), QString());
        // The next quiz is to end without starting another round, although every answer in it is
        // wrong.
        boxes.reviewAction = MessageBoxWatcher::ReviewAction::Escape;
        const QList<int> states = playRound(16, [](int) { return false; });
        // Sixteen different states show that "Neu" brought back the full set and nothing of the
        // abandoned round remained.
        QCOMPARE(int(std::set<int>(states.begin(), states.end()).size()), 16);
        // One box for each of the two full quizzes. The round broken off by "Neu" has none, and
        // the second text is that of a quiz, not of a repeat.
        QCOMPARE(boxes.seen.size(), 2);
        QCOMPARE(boxes.seen[1].text, U("Alle 16 Bundesländer abgefragt. Ende von diesem Velora."));
        QCOMPARE(boxes.reviews.last().heading, U("Auswertung: Hauptstädte (manuell)"));
        QCOMPARE(boxes.reviews.last().summary, U("0 von 16 richtig, Erfolgsquote 0%"));
    }

    void reviewOnlyOnceJudged()
    {
        MessageBoxWatcher boxes;
        // Sent to the main window as a real key press, so the shortcut is tested together with the
        // menu entry: while the entry is disabled, the key must open nothing.
        const auto ctrlR = [this] { QTest::keyClick(w, Qt::Key_R, Qt::ControlModifier); };
        QVERIFY(!w->mQuizReview->isEnabled()); // nothing judged yet
        ctrlR();
        QCOMPARE(boxes.reviews.size(), 0);
        Click(w->btQuestion);
        QVERIFY(!w->mQuizReview->isEnabled()); // an answer is awaited
        ctrlR();
        QCOMPARE(boxes.reviews.size(), 0);
        // Judged without any input, which still counts as an answered question and gets its row in
        // the review.
        Click(w->btQuestion);
        QVERIFY(w->mQuizReview->isEnabled());
        ctrlR();
        QCOMPARE(boxes.reviews.size(), 1);
        QCOMPARE(boxes.reviews[0].heading, U("Auswertung: Hauptstädte (Liste) (nach 1 von 16 Fragen)"));
        QCOMPARE(boxes.reviews[0].rows[0][TfVelReview::colGiven], U("(keine Antwort)"));
        Click(w->btQuestion); // the next question: an answer is awaited again
        QVERIFY(!w->mQuizReview->isEnabled());
        ctrlR();
        QCOMPARE(boxes.reviews.size(), 1);
        Click(w->btQuestion);
        QVERIFY(w->mQuizReview->isEnabled());
        w->mQuizNew->trigger();
        QVERIFY(!w->mQuizReview->isEnabled());
        // The menu's order.
        const QList<QAction *> items = w->mQuiz->actions();
        QCOMPARE(items.size(), 8);
        QCOMPARE(items[0]->text(), U("Neu"));
        QCOMPARE(items[1]->text(), U("Auswertung"));
        QCOMPARE(items[2]->text(), U("Fällige üben"));
        QCOMPARE(items[3]->text(), U("Lernstand"));
        QCOMPARE(items[4]->text(), U("Steckbrief"));
        QCOMPARE(items[5]->text(), U("Erkunden…"));
        QCOMPARE(items[6]->text(), U("Arbeitsblatt…"));
        QCOMPARE(items[7]->text(), U("Verlassen"));
        QCOMPARE(items[1]->shortcut(), QKeySequence(U("Ctrl+R")));
    }

    void keys_data()
    {
        QTest::addColumn<bool>("anyWrong");
        QTest::newRow("with mistakes") << true;
        QTest::newRow("all right") << false;
    }
    void keys()
    {
        QFETCH(bool, anyWrong);
        MessageBoxWatcher boxes;
        QStringList focusPath;
        // The starting values match no valid result, so the checks fail if the callback stops
        // early, for example because the window never became active.
        int arrowRow = -1, arrowColumn = -1;
        bool modal = false, resizable = false;
        boxes.onReview = [&](TfVelReview *r) {
            r->activateWindow(); // as the window manager makes a new window active
            QVERIFY(QTest::qWaitForWindowActive(r));
            modal = r->isModal();
            // A window of fixed size has equal minimum and maximum sizes.
            resizable = r->minimumSize() != r->maximumSize();
            // The focus starts on row 0 in the state column, so one step down and one to the right
            // must end on row 1 in the column of the given answer.
            QTest::keyClick(r->tbReview, Qt::Key_Down);
            QTest::keyClick(r->tbReview, Qt::Key_Right);
            arrowRow = r->tbReview->currentRow();
            arrowColumn = r->tbReview->currentColumn();
            // Each Tab goes to the widget that has the focus at that moment. Six steps make one
            // full circle with mistakes; without them btRepeat is disabled and skipped, so the
            // circle has five stops and the sixth step is back at btPrint.
            for (int i = 0; i < 6; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                focusPath << QApplication::focusWidget()->objectName();
            }
        };
        playRound(16, [anyWrong](int q) { return !anyWrong || q != 7; });
        QCOMPARE(boxes.reviews.size(), 1);
        QVERIFY(modal);
        QVERIFY(resizable);
        QCOMPARE(arrowRow, 1);
        QCOMPARE(arrowColumn, int(TfVelReview::colGiven));
        // Tab leaves the table at once, for the buttons that take it, left to right, and comes back.
        if (anyWrong)
            QCOMPARE(focusPath, QStringList({"btPrint", "btPdf", "btFacts", "btRepeat", "btClose", "tbReview"}));
        else
            QCOMPARE(focusPath, QStringList({"btPrint", "btPdf", "btFacts", "btClose", "tbReview", "btPrint"}));
        QVERIFY(!w->reviewWindow()->isVisible()); // Escape closed it
        QCOMPARE(w->roundSize(), 16);
    }

    void noMapAfterAMapReview()
    {
        // A map quiz of three answers reviewed, then "Neu", the capitals and one answer: the second
        // review shows no map, tells screen readers of none, and is as wide as its table alone.
        MessageBoxWatcher boxes;
        // Taken while each review is open, because both use the same window and the second showing
        // changes what the first one left.
        struct Seen {
            bool mapArea = false, mapShown = false;
            QStringList reachable;
            int width = 0;
        };
        QList<Seen> seen;
        boxes.onReview = [&](TfVelReview *r) {
            seen << Seen{!r->paMap->isHidden(), r->answersMap() && r->answersMap()->isVisible(),
                         ReachableNames(QAccessible::queryAccessibleInterface(r)), r->width()};
        };
        chooseKind(6);
        QList<int> mapStates;
        for (int q = 1; q <= 3; ++q)
            mapStates << play(Plan::Empty).first;
        w->mQuizReview->trigger();
        // Needed before the next line, as the kinds can only be chosen again once the quiz has
        // been reset.
        w->mQuizNew->trigger();
        chooseKind(1);
        play(Plan::Right);
        w->mQuizReview->trigger();
        QCOMPARE(seen.size(), 2);

        // The map quiz's own review: the map and its three marks, heard.
        QVERIFY(seen[0].mapArea && seen[0].mapShown);
        QVERIFY(seen[0].reachable.contains(U("Karte der Antworten")));
        // All three were answered with nothing, so each mark must be read out as the state's name
        // followed by "falsch".
        for (int s : mapStates)
            QVERIFY2(seen[0].reachable.contains(U(expected::kStates[s - 1].name) + U(", falsch")),
                     qPrintable(seen[0].reachable.join(U(" | "))));
        QVERIFY(seen[0].width != 900); // so that the width below tells the kinds apart

        QVERIFY(!seen[1].mapArea);
        QVERIFY(!seen[1].mapShown);
        QVERIFY2(!seen[1].reachable.contains(U("Karte der Antworten")), qPrintable(seen[1].reachable.join(U(" | "))));
        // Every state with both verdicts is tried, not only the three asked, so no mark left over
        // from the map quiz goes unnoticed.
        for (int s = 1; s <= 16; ++s)
            for (const char *verdict : {", falsch", ", richtig"})
                QVERIFY2(!seen[1].reachable.contains(U(expected::kStates[s - 1].name) + U(verdict)),
                         qPrintable(U(expected::kStates[s - 1].name) + U(verdict)));
        // The width the layout gives the review of a table alone.
        QCOMPARE(seen[1].width, 900);
    }

    void closeButton()
    {
        MessageBoxWatcher boxes;
        boxes.reviewAction = MessageBoxWatcher::ReviewAction::Close;
        // Every second answer is wrong, eight in all, so the review does offer a repeat and
        // closing it is a real choice against one.
        playRound(16, [](int q) { return q % 2 == 0; });
        QCOMPARE(boxes.reviews.size(), 1);
        QVERIFY(!w->reviewWindow()->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        // Closed, not repeated: the quiz stays finished.
        QCOMPARE(w->roundSize(), 16);
        QVERIFY(!w->btQuestion->isEnabled());
        // The record outlives the closing, so the finished quiz can still be reviewed from the
        // menu.
        QCOMPARE(w->record().size(), 16);
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so its moc file has to be included after
// it, as the next line does.
VEL_TEST_MAIN(TestVelReview)
#include "tst_velreview.moc"
