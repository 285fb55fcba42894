// A long random play through the real widgets: the menu items, the question button, typing and
// picking answers, the flag picker, the About box, the review and the rounds of the states
// answered wrong, as a user could reach them, with the
// window's invariants checked after every action. VELORA_SEED chooses the play (the same seed
// plays the same actions, the quiz's own draws included), VELORA_ACTIONS its length.
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <algorithm>
#include <memory>
#include <random>
#include <set>

#include "platform/random.h"
#include "reliabilityutil.h"
#include "testutil.h"
#include "velflags/velflags.h"
#include "velmap/mapgeometry.h"
#include "velmap/velmap.h"
#include "velprogress/learnlog.h"
#include "velquiz/velquiz.h"

using reliability::PickerStep;
using testutil::MessageBoxWatcher;

namespace {

constexpr quint64 kDefaultSeed = 20240611;
constexpr int kDefaultActions = 20000;

enum class Phase { Ready, Asking, Judged, Finished };

const char *PhaseName(Phase p)
{
    switch (p) {
    case Phase::Ready: return "Ready";
    case Phase::Asking: return "Asking";
    case Phase::Judged: return "Judged";
    case Phase::Finished: return "Finished";
    }
    return "?";
}

// Per cent rounded half to even, in integers.
int Rate(int correct, int questions)
{
    const int num = 100 * correct;
    int r = num / questions;
    const int twice = 2 * (num % questions);
    if (twice > questions || (twice == questions && r % 2 == 1))
        ++r;
    return r;
}

TColor RateColour(int rate) { return rate < 50 ? clRed : rate < 60 ? clYellow : clLime; }

using testutil::StateIndex;

quint64 EnvNumber(const char *name, quint64 fallback)
{
    bool ok = false;
    const quint64 v = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? v : fallback;
}

} // namespace

class TestRandomPlay : public QObject {
    Q_OBJECT

    TfVelQuiz *w = nullptr;
    TfVelFlags *flags = nullptr;
    MessageBoxWatcher *boxes = nullptr;
    std::mt19937_64 rng;

    // What the window should show, kept from the actions alone.
    struct Model {
        int kind = 1;
        Phase phase = Phase::Ready;
        int questions = 0;
        int correct = 0;
        std::set<int> drawn;
        int lastState = 0;
        int mapPick = 0; // the state the map handed over for this question
        bool flagsEnabled = false;
        bool mapEnabled = false; // "Karte" in the map quiz
        QStringList boxTitles; // every message box expected so far
        // The round: all sixteen, or the states answered wrong in the round before.
        std::set<int> round;
        int roundSize = cNumStates;
        QList<std::pair<int, bool>> record; // state and verdict of each judgement of the round
        // Every judgement of the run, as the learning record must keep it.
        struct Kept {
            int kind, state;
            QString answer;
            bool right;
        };
        QList<Kept> kept;
        int reviews = 0;                    // review windows expected so far
    } m;

    QStringList log;
    QString failure;
    int showings = 0, mapShowings = 0, picks = 0, repeats = 0, finished = 0;

    int random(int n) { return int(rng() % quint64(n)); }
    bool chance(int percent) { return random(100) < percent; }

    QAction *kindItem(int kind) const { return testutil::KindItem(w, kind); }

    static QStringList ExpectedItems(int kind)
    {
        switch (kind) {
        case 1: return expected::List(expected::kSortedCapitals);
        case 3: return expected::List(expected::kAreaGroups);
        case 4: return expected::List(expected::kInhGroups);
        case 7: return expected::StateNames();
        default: return {};
        }
    }

    bool usesList() const { return m.kind == 1 || m.kind == 3 || m.kind == 4 || m.kind == 7; }
    // The state asked, from the question field: its name, or in kind 7 its capital.
    int askedState() const
    {
        for (int s = 1; s <= cNumStates; ++s)
            if (w->edLand->text() == expected::U(m.kind == 7 ? expected::kStates[s - 1].capital : expected::kStates[s - 1].name))
                return s;
        return 0;
    }
    QString question(int state) const
    {
        return expected::U(m.kind == 7 ? expected::kStates[state - 1].capital : expected::kStates[state - 1].name);
    }
    QWidget *answerField() const { return usesList() ? static_cast<QWidget *>(w->cobQuizItem->lineEdit()) : w->edQuizItem; }
    QString givenAnswer() const { return usesList() ? w->cobQuizItem->currentText() : w->edQuizItem->text(); }

    QString rightAnswer(int state) const { return expected::RightAnswer(m.kind, state); }

    QString someText()
    {
        const QStringList items = ExpectedItems(m.kind == 2 ? 1 : m.kind);
        switch (random(5)) {
        case 0: return m.lastState ? rightAnswer(m.lastState) : QStringLiteral("Mainz");
        case 1: return items.isEmpty() ? QString() : items[random(int(items.size()))];
        case 2: return FlagToken(1 + random(cNumStates + 1));
        case 3: return expected::RightAnswer(1, 1 + random(cNumStates)).toLower();
        default: {
            static const QString alphabet = QStringLiteral("aeinrstäöüßMKW 0123.-²j");
            QString s;
            for (int n = 1 + random(8); n > 0; --n)
                s += alphabet[random(int(alphabet.size()))];
            return s;
        }
        }
    }

    void fail(const QString &what)
    {
        if (failure.isEmpty())
            failure = what;
    }

    // ---- The actions ----

    // A click on the question button, or Return in the answer field: both go through the button.
    void questionButton(bool byReturn)
    {
        const bool enabled = w->btQuestion->isEnabled();
        const QString given = givenAnswer();
        log << QStringLiteral("%1 (given \"%2\")").arg(byReturn ? "Return in the answer field" : "click the question button", given);
        if (byReturn)
            testutil::PressReturn(answerField());
        else
            testutil::Click(w->btQuestion);
        if (!enabled)
            return; // Finished: nothing happens
        if (m.phase == Phase::Ready || m.phase == Phase::Judged) {
            const int state = askedState();
            if (state == 0)
                return fail(QStringLiteral("drawn state \"%1\" unknown").arg(w->edLand->text()));
            if (m.drawn.count(state))
                return fail(QStringLiteral("%1 drawn twice in one quiz").arg(cStates[state]));
            if (!m.round.empty() && !m.round.count(state))
                return fail(QStringLiteral("%1 drawn, not of the round").arg(cStates[state]));
            m.drawn.insert(state);
            m.lastState = state;
            m.mapPick = 0;
            ++m.questions;
            m.phase = Phase::Asking;
            m.flagsEnabled = true;
            m.mapEnabled = true;
            log.last() += QStringLiteral(" -> drew %1").arg(cStates[state]);
        } else if (m.phase == Phase::Asking) {
            const bool right = given == rightAnswer(m.lastState);
            if (right)
                ++m.correct;
            m.record.append({m.lastState, right});
            m.kept.append({m.kind, m.lastState, given, right});
            m.phase = m.questions == m.roundSize ? Phase::Finished : Phase::Judged;
            m.mapEnabled = true; // the solution from now on
            log.last() += right ? QStringLiteral(" -> right") : QStringLiteral(" -> wrong");
            if (m.phase == Phase::Finished) {
                m.boxTitles << QStringLiteral("Velora");
                const QString end = m.round.empty() ? QStringLiteral("Alle 16 Bundesländer abgefragt. Ende von diesem Velora.")
                                  : m.roundSize == 1 ? QStringLiteral("Das falsch beantwortete Bundesland wiederholt. Ende von diesem Velora.")
                                                     : QStringLiteral("Alle %1 falsch beantworteten Bundesländer wiederholt. Ende von diesem Velora.").arg(m.roundSize);
                if (boxes->seen.isEmpty() || boxes->seen.last().text != end)
                    fail(QStringLiteral("end box \"%1\", expected \"%2\"").arg(boxes->seen.isEmpty() ? QString() : boxes->seen.last().text, end));
                ++finished;
                reviewed(true); // the review follows the end box by itself
            } else {
                const QString eval = w->edEval->text();
                const QString wrongText = m.kind == 6 ? QStringLiteral("Falsch! ") + expected::U(expected::kStates[m.lastState - 1].name) + QStringLiteral(" liegt ")
                                                          + expected::U(expected::kPositionPhrases[m.lastState - 1]) + QLatin1Char('.')
                                                      : QStringLiteral("Falsch! Richtige Antwort = ");
                if (right ? eval != QStringLiteral("Richtig!") : m.kind == 6 ? eval != wrongText : !eval.startsWith(wrongText))
                    fail(QStringLiteral("judged \"%1\" as \"%2\"").arg(given, eval));
            }
        }
    }

    // Checks the review just closed against the round's judgements; after "Falsche üben", the
    // round of the wrong ones has begun with its first question.
    void reviewed(bool roundOver)
    {
        ++m.reviews;
        if (boxes->reviews.size() != m.reviews)
            return fail(QStringLiteral("%1 reviews shown, expected %2").arg(boxes->reviews.size()).arg(m.reviews));
        const testutil::ReviewSeen &r = boxes->reviews.last();
        int correct = 0;
        std::set<int> wrong;
        for (qsizetype i = 0; i < m.record.size(); ++i) {
            const auto [state, right] = m.record[i];
            correct += right ? 1 : 0;
            if (!right)
                wrong.insert(state);
            const QStringList want{QString::number(i + 1), question(state)};
            if (i >= r.rows.size() || r.rows[i].mid(0, 2) != want
                || r.rows[i][4] != (right ? QStringLiteral("richtig") : QStringLiteral("falsch")))
                return fail(QStringLiteral("review row %1: %2").arg(i + 1).arg(r.rows.value(i).join(QStringLiteral(" | "))));
        }
        if (r.rows.size() != m.record.size())
            return fail(QStringLiteral("review of %1 rows for %2 judgements").arg(r.rows.size()).arg(m.record.size()));
        const QString summary = QStringLiteral("%1 von %2 richtig, Erfolgsquote %3%")
                                    .arg(correct).arg(m.record.size()).arg(m.record.isEmpty() ? 0 : Rate(correct, int(m.record.size())));
        if (r.summary != summary)
            return fail(QStringLiteral("review summary \"%1\", expected \"%2\"").arg(r.summary, summary));
        if (r.mapShown != (m.kind == 6))
            return fail(QStringLiteral("the review of kind %1 %2 a map").arg(m.kind).arg(r.mapShown ? "showed" : "did not show"));
        if (r.repeatShown != roundOver || r.repeatEnabled != (roundOver && !wrong.empty()))
            return fail(QStringLiteral("\"Falsche üben\" %1, %2").arg(r.repeatShown ? "shown" : "hidden", r.repeatEnabled ? "enabled" : "disabled"));
        if (!roundOver || wrong.empty() || boxes->reviewAction != MessageBoxWatcher::ReviewAction::Repeat) {
            log.last() += QStringLiteral(", review closed");
            return;
        }
        ++repeats;
        const int state = askedState();
        log.last() += QStringLiteral(", review: repeat %1 states, drew %2").arg(wrong.size()).arg(cStates[state]);
        if (!wrong.count(state))
            return fail(QStringLiteral("the round of the wrong ones began with %1").arg(cStates[state]));
        m.round = wrong;
        m.roundSize = int(wrong.size());
        m.record.clear();
        m.questions = 1;
        m.correct = 0;
        m.drawn = {state};
        m.lastState = state;
        m.mapPick = 0;
        m.phase = Phase::Asking;
        m.flagsEnabled = true;
        m.mapEnabled = true;
    }

    void review()
    {
        log << QStringLiteral("Auswertung");
        const bool enabled = w->mQuizReview->isEnabled();
        w->mQuizReview->trigger();
        if (enabled)
            reviewed(m.phase == Phase::Finished);
        else if (boxes->reviews.size() != m.reviews)
            fail(QStringLiteral("a disabled Auswertung opened the review"));
    }

    void type()
    {
        QWidget *field = answerField();
        const QString before = givenAnswer();
        // Only the map answers in the map quiz: whatever is typed, the field stays as it was.
        const auto unchanged = qScopeGuard([&] {
            if (m.kind == 6 && givenAnswer() != before)
                fail(QStringLiteral("typing changed the map quiz's field to \"%1\"").arg(givenAnswer()));
        });
        if (chance(30)) {
            // Typing over the whole field, mostly the right answer: the rates then spread over
            // the whole range instead of staying near zero.
            const QString text = m.phase == Phase::Asking && chance(70) ? rightAnswer(m.lastState) : someText();
            log << QStringLiteral("type \"%1\" over the field").arg(text);
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            testutil::TypeText(field, text);
        } else if (chance(20)) {
            log << QStringLiteral("erase the answer field");
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Backspace);
        } else if (chance(15)) {
            log << QStringLiteral("Backspace in the answer field");
            QTest::keyClick(field, Qt::Key_Backspace);
        } else {
            const QString text = someText();
            log << QStringLiteral("type \"%1\"").arg(text);
            testutil::TypeText(field, text);
        }
    }

    void pick()
    {
        QComboBox *cob = w->cobQuizItem;
        QString text = cob->itemText(random(cob->count()));
        if (m.phase == Phase::Asking && chance(50))
            text = rightAnswer(m.lastState);
        log << QStringLiteral("pick \"%1\"").arg(text);
        ++picks;
        if (!testutil::PickItem(cob, text))
            fail(QStringLiteral("could not pick \"%1\"").arg(text));
    }

    void flagButton()
    {
        if (!w->btFlags->isEnabled()) {
            log << QStringLiteral("click the disabled flag button");
            testutil::Click(w->btFlags);
            if (QApplication::activeModalWidget() || flags->isVisible())
                fail(QStringLiteral("the disabled flag button opened something"));
            return;
        }
        const QString before = w->edQuizItem->text();
        const int flagBefore = flags->flag();
        int handedOver = flagBefore;
        QString steps;
        const bool ok = chance(75);
        PickerStep step([&](TfVelFlags *p) {
            if (!reliability::EachFlagOnce(p))
                fail(QStringLiteral("a showing without each flag once"));
            if (p->selectedCell() != 0)
                fail(QStringLiteral("a showing began with a selection"));
            int selected = 0;
            for (int n = random(4); n > 0; --n) {
                int k = 1 + random(16);
                if (m.phase == Phase::Asking && chance(40))
                    k = reliability::CellShowing(p, m.lastState);
                QTest::mouseClick(p->cell(k), Qt::LeftButton, {}, QPoint(1 + random(198), 1 + random(98)));
                selected = k;
                steps += QStringLiteral(" cell %1 (flag %2)").arg(k).arg(p->cellFlag(k));
            }
            for (int k = 1; k <= 16; ++k)
                if (p->cell(k)->stretch() != (k == selected))
                    fail(QStringLiteral("cell %1 marked wrongly").arg(k));
            if (ok) {
                handedOver = selected ? p->cellFlag(selected) : 0;
                QTest::mouseClick(p->btOK, Qt::LeftButton);
            } else {
                p->close();
            }
        });
        testutil::Click(w->btFlags);
        ++showings;
        log << QStringLiteral("flag button:%1, %2").arg(steps.isEmpty() ? QStringLiteral(" no cell") : steps,
                                                       ok ? QStringLiteral("OK") : QStringLiteral("closed"));
        if (!step.ran())
            return fail(QStringLiteral("the picker did not show its flags"));
        if (flags->isVisible() || QApplication::activeModalWidget())
            return fail(QStringLiteral("the picker stayed open"));
        if (flags->flag() != handedOver)
            fail(QStringLiteral("picker handed over %1, expected %2").arg(flags->flag()).arg(handedOver));
        // Only an OK in this showing writes the answer; closing leaves the field as it was.
        const QString text = ok && handedOver > 0 ? expected::RightAnswer(5, handedOver) : before;
        if (w->edQuizItem->text() != text)
            fail(QStringLiteral("answer field \"%1\" after the picker, expected \"%2\"").arg(w->edQuizItem->text(), text));
        m.flagsEnabled = false;
    }

    // "Karte": choosing while an answer is awaited (clicks anywhere on the map, then OK, Abbrechen,
    // Escape or the system's close), the solution once judged; disabled otherwise.
    void mapButton()
    {
        if (!w->btMap->isEnabled()) {
            log << QStringLiteral("click the disabled map button");
            testutil::Click(w->btMap);
            if (QApplication::activeModalWidget())
                fail(QStringLiteral("the disabled map button opened something"));
            return;
        }
        const QString before = w->edQuizItem->text();
        const bool choosing = m.phase == Phase::Asking;
        const int how = random(4); // OK, Abbrechen, Escape, close
        int selected = 0;
        QString steps;
        bool ran = false;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TfVelMap *map = fVelMap;
            if (ran || !map || !map->isVisible() || QApplication::activeModalWidget() != map)
                return;
            ran = true;
            poll.stop();
            vel::MapView *v = map->mvMap;
            if (v->mode() != (choosing ? vel::MapView::TMode::Choice : vel::MapView::TMode::MarksOnly))
                fail(QStringLiteral("the map opened in the wrong mode"));
            if (!choosing) {
                // The state asked lime, a wrong pick red; named: the states judged in this round
                // so far, and the pick.
                for (int st = 1; st <= cNumStates; ++st) {
                    const vel::TMapMark::TFill fill = st == m.lastState                   ? vel::TMapMark::TFill::Right
                                                    : st == m.mapPick                     ? vel::TMapMark::TFill::Wrong
                                                                                          : vel::TMapMark::TFill::Land;
                    if (v->marks()[st].fill != fill)
                        fail(QStringLiteral("%1 filled %2 on the solution, expected %3")
                                 .arg(cStates[st]).arg(int(v->marks()[st].fill)).arg(int(fill)));
                    bool judged = st == m.mapPick;
                    for (const auto &[state, right] : m.record)
                        judged = judged || state == st;
                    if (v->named(st) != judged)
                        fail(QStringLiteral("%1 %2 on the solution").arg(cStates[st], v->named(st) ? "named" : "not named"));
                }
            } else if (v->selected() != 0) {
                fail(QStringLiteral("a map showing began with a selection"));
            }
            // A town of some state (often the one asked), or the view's corner beside the map,
            // where no state lies.
            for (int n = random(4); n > 0; --n) {
                const int target = chance(20) ? 0 : choosing && chance(40) ? m.lastState : 1 + random(16);
                QPoint at(1, v->height() - 2);
                if (const int inset = vel::map::InsetOf(target); target > 0 && inset >= 0) {
                    // A city state in its box, which is larger than the state on the map.
                    at = v->layout().insets[std::size_t(inset)].box.center().toPoint();
                } else if (target > 0) {
                    const expected::Town &town = expected::kTowns[target - 1];
                    at = v->layout().toView.map(vel::map::Project(town.lon, town.lat)).toPoint();
                }
                QTest::mouseClick(v, Qt::LeftButton, {}, at);
                steps += target ? QStringLiteral(" %1").arg(QString::fromUtf8(expected::kTowns[target - 1].name))
                                : QStringLiteral(" beside the map");
                if (choosing && target)
                    selected = target;
            }
            if (v->selected() != (choosing ? selected : 0))
                fail(QStringLiteral("map selection %1, expected %2").arg(v->selected()).arg(selected));
            if (how == 0)
                QTest::mouseClick(map->btOK, Qt::LeftButton);
            else if (how == 1 && map->btCancel->isVisible())
                QTest::mouseClick(map->btCancel, Qt::LeftButton);
            else if (how == 2)
                QTest::keyClick(v, Qt::Key_Escape);
            else
                map->close();
        });
        poll.start();
        testutil::Click(w->btMap);
        log << QStringLiteral("map button%1:%2, %3").arg(choosing ? "" : " (solution)",
                                                          steps.isEmpty() ? QStringLiteral(" no click") : steps)
                                                     .arg(how == 0 ? "OK" : how == 1 ? "Abbrechen" : how == 2 ? "Escape" : "closed");
        if (!ran)
            return fail(QStringLiteral("the map did not show"));
        ++mapShowings;
        if (QApplication::activeModalWidget())
            return fail(QStringLiteral("the map stayed open"));
        // Only an OK while choosing writes, and ends the map for this question.
        const bool ok = choosing && how == 0;
        const QString text = ok && selected ? cStates[selected] : before;
        if (w->edQuizItem->text() != text)
            fail(QStringLiteral("answer field \"%1\" after the map, expected \"%2\"").arg(w->edQuizItem->text(), text));
        if (ok) {
            m.mapEnabled = false;
            m.mapPick = selected;
        }
    }

    void newQuiz()
    {
        log << QStringLiteral("Neu");
        w->mQuizNew->trigger();
        m.phase = Phase::Ready;
        m.questions = m.correct = 0;
        m.drawn.clear();
        m.lastState = 0;
        m.round.clear();
        m.roundSize = cNumStates;
        m.record.clear();
        m.mapEnabled = false;
    }

    void chooseKind()
    {
        const int kind = 1 + random(7);
        log << QStringLiteral("choose kind %1").arg(kind);
        if (kind == 5 && m.kind != 5)
            m.flagsEnabled = true;
        if (kind != m.kind)
            m.mapEnabled = false;
        kindItem(kind)->trigger();
        m.kind = kind;
    }

    void about()
    {
        log << QStringLiteral("About");
        w->mHelpAbout->trigger();
        m.boxTitles << QStringLiteral("Über \"Velora\"");
    }

    void act()
    {
        // How the next review will be left.
        const int leave = random(10);
        boxes->reviewAction = leave < 4 ? MessageBoxWatcher::ReviewAction::Repeat
                            : leave < 7 ? MessageBoxWatcher::ReviewAction::Escape
                                        : MessageBoxWatcher::ReviewAction::Close;
        // A finished quiz is mostly followed by a new one, as a user would do.
        if (m.phase == Phase::Finished && chance(30))
            return newQuiz();
        const int r = random(100);
        if (r < 26)
            return questionButton(false);
        if (r < 32)
            return questionButton(true);
        if (r < 50)
            return type();
        if (r < 62) {
            if (usesList())
                return pick();
            return type();
        }
        if (r < 76) {
            if (m.kind == 5)
                return flagButton();
            if (m.kind == 6)
                return mapButton();
            return questionButton(false);
        }
        if (r < 90) {
            // The kind items are in the "Auswahl" menu: out of reach while it is disabled.
            if (w->mSelect->isEnabled() && w->mSelect->menuAction()->isEnabled())
                return chooseKind();
            return type();
        }
        if (r < 91)
            return about();
        if (r < 92)
            return review();
        if (r < 94)
            return newQuiz();
        return questionButton(false);
    }

    // ---- The invariants ----

    QString violation() const
    {
        const int q = w->questions(), c = w->correct();
        if (!(0 <= c && c <= q && q <= cNumStates))
            return QStringLiteral("counters out of range: %1 correct of %2").arg(c).arg(q);
        if (w->record().size() != m.record.size())
            return QStringLiteral("%1 judgements recorded, expected %2").arg(w->record().size()).arg(m.record.size());
        if (w->roundSize() != m.roundSize)
            return QStringLiteral("a round of %1, expected %2").arg(w->roundSize()).arg(m.roundSize);
        if (q != m.questions || c != m.correct)
            return QStringLiteral("counters %1/%2, expected %3/%4").arg(c).arg(q).arg(m.correct).arg(m.questions);
        if (w->quizKind() != m.kind)
            return QStringLiteral("kind %1, expected %2").arg(w->quizKind()).arg(m.kind);

        // The button and the menu as a row of the phase table.
        const QString caption = w->btQuestion->text();
        const bool enabled = w->btQuestion->isEnabled(), select = w->mSelect->isEnabled();
        if (select != w->mSelect->menuAction()->isEnabled())
            return QStringLiteral("the menu and its menu item disagree");
        Phase seen;
        if (caption == QStringLiteral("Frage") && enabled && select)
            seen = Phase::Ready;
        else if (caption == QStringLiteral("Antwort") && enabled && !select)
            seen = Phase::Asking;
        else if (caption == QStringLiteral("Frage") && enabled && !select)
            seen = Phase::Judged;
        else if (caption == QStringLiteral("Frage") && !enabled && !select)
            seen = Phase::Finished;
        else
            return QStringLiteral("button \"%1\" %2, Auswahl %3: no phase").arg(caption, enabled ? "enabled" : "disabled",
                                                                             select ? "enabled" : "disabled");
        if (seen != m.phase)
            return QStringLiteral("phase %1, expected %2").arg(PhaseName(seen), PhaseName(m.phase));
        const bool countFits = (seen == Phase::Ready && q == 0) || (seen == Phase::Asking && q >= 1)
                            || (seen == Phase::Judged && q >= 1 && q < m.roundSize)
                            || (seen == Phase::Finished && q == m.roundSize);
        if (!countFits)
            return QStringLiteral("phase %1 with %2 questions").arg(PhaseName(seen)).arg(q);
        if (w->mQuizReview->isEnabled() != (seen == Phase::Judged || seen == Phase::Finished))
            return QStringLiteral("Auswertung %1 in phase %2").arg(w->mQuizReview->isEnabled() ? "enabled" : "disabled", PhaseName(seen));

        int checked = 0;
        for (int k = 1; k <= 7; ++k)
            if (kindItem(k)->isChecked())
                checked += k == m.kind ? 1 : 100;
        if (checked != 1)
            return QStringLiteral("check marks do not mark kind %1 alone").arg(m.kind);

        // The counters show the last judgement; none after Neu.
        const int judged = seen == Phase::Asking ? q - 1 : q;
        if (judged == 0) {
            if (!w->edQuestions->text().isEmpty() || !w->edCorrect->text().isEmpty() || !w->edSuccess->text().isEmpty())
                return QStringLiteral("counter fields not empty before a judgement");
            if (w->successColor() != clDefault)
                return QStringLiteral("success field coloured before a judgement");
        } else {
            const int rate = Rate(c, judged);
            if (w->edQuestions->text() != QString::number(judged) || w->edCorrect->text() != QString::number(c))
                return QStringLiteral("fields show %1/%2, expected %3/%4")
                    .arg(w->edCorrect->text(), w->edQuestions->text()).arg(c).arg(judged);
            if (w->edSuccess->text() != QString::number(rate) + QLatin1Char('%'))
                return QStringLiteral("success \"%1\", expected %2%").arg(w->edSuccess->text()).arg(rate);
            if (w->successColor() != RateColour(rate))
                return QStringLiteral("success colour %1 for %2%").arg(w->successColor(), 0, 16).arg(rate);
        }
        if (seen == Phase::Ready && (!w->edLand->text().isEmpty() || !w->edEval->text().isEmpty()))
            return QStringLiteral("state or judgement shown after Neu");

        if (seen != Phase::Ready) {
            if (int(m.drawn.size()) != q)
                return QStringLiteral("%1 states drawn for %2 questions").arg(m.drawn.size()).arg(q);
            for (int s : m.drawn)
                if (!w->asked(s))
                    return QStringLiteral("%1 drawn but not marked asked").arg(cStates[s]);
            if (w->edLand->text() != question(m.lastState))
                return QStringLiteral("state field \"%1\", expected %2").arg(w->edLand->text(), cStates[m.lastState]);
        }

        // The controls of the kind, and its pick list unchanged.
        if (w->cobQuizItem->isVisible() != usesList() || w->edQuizItem->isVisible() == usesList()
            || w->btFlags->isVisible() != (m.kind == 5) || w->btMap->isVisible() != (m.kind == 6)
            || w->edQuizItem->isReadOnly() != (m.kind == 6))
            return QStringLiteral("answer controls do not fit kind %1").arg(m.kind);
        if (m.kind == 6 && w->btMap->isEnabled() != m.mapEnabled)
            return QStringLiteral("map button %1").arg(m.mapEnabled ? "disabled" : "enabled");
        if (usesList()) {
            QStringList items;
            for (int i = 0; i < w->cobQuizItem->count(); ++i)
                items << w->cobQuizItem->itemText(i);
            if (items != ExpectedItems(m.kind))
                return QStringLiteral("pick list changed: %1").arg(items.join(QStringLiteral(" | ")));
        }
        if (m.kind == 5 && w->btFlags->isEnabled() != m.flagsEnabled)
            return QStringLiteral("flag button %1").arg(m.flagsEnabled ? "disabled" : "enabled");

        QStringList titles;
        for (const auto &box : boxes->seen)
            titles << box.title;
        if (titles != m.boxTitles)
            return QStringLiteral("message boxes [%1], expected [%2]").arg(titles.join(", "), m.boxTitles.join(", "));
        if (QApplication::activeModalWidget())
            return QStringLiteral("a modal window is left open");
        return {};
    }

    void report(quint64 seed, int count)
    {
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("tst_randomplay-%1.log").arg(seed));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Text))
            file.write(log.join(QLatin1Char('\n')).toUtf8() + '\n');
        qInfo("Seed %llu failed after action %d of %d: replay with VELORA_SEED=%llu VELORA_ACTIONS=%d",
              seed, int(log.size()), count, seed, int(log.size()));
        qInfo("All actions are in %s; the last ones:", qPrintable(path));
        for (qsizetype i = std::max<qsizetype>(0, log.size() - 60); i < log.size(); ++i)
            qInfo("  #%lld %s", static_cast<long long>(i + 1), qPrintable(log[i]));
    }

private slots:
    void initTestCase() { reliability::QuietOffscreenPlatform(); }
    void play()
    {
        const quint64 seed = EnvNumber("VELORA_SEED", kDefaultSeed);
        const int count = int(EnvNumber("VELORA_ACTIONS", kDefaultActions));
        qInfo("Seed %llu, %d actions", seed, count);

        // A record of this run alone.
        for (const char *end : {"", "-wal", "-shm"})
            QFile::remove(TLearnLog::DefaultPath() + QLatin1String(end));
        auto windows = std::make_unique<VelWindows>();
        w = &windows->quiz;
        flags = &windows->flags;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The quiz's draws and the picker's arrangements follow the seed as well.
        vel::Random().seed(std::uint32_t(seed));
        rng.seed(seed);
        m = Model{};
        m.flagsEnabled = w->btFlags->isEnabled();
        MessageBoxWatcher watcher;
        boxes = &watcher;

        QString broken = violation();
        if (!broken.isEmpty()) {
            report(seed, count);
            QFAIL(qPrintable(QStringLiteral("at the start: ") + broken));
        }
        finished = repeats = 0;
        std::set<int> kindsPlayed;
        for (int i = 0; i < count; ++i) {
            const int finishedBefore = finished;
            act();
            QCoreApplication::processEvents();
            if (finished != finishedBefore)
                kindsPlayed.insert(m.kind);
            broken = failure.isEmpty() ? violation() : failure;
            if (!broken.isEmpty()) {
                report(seed, count);
                QFAIL(qPrintable(QStringLiteral("after action %1 (%2): %3").arg(i + 1).arg(log.last(), broken)));
            }
        }
        // Every judgement played is in the learning record, in the order played.
        const TLearnRead kept = TLearnLog().read();
        QVERIFY(kept.ok);
        QCOMPARE(kept.skipped, qsizetype(0));
        QCOMPARE(kept.answers.size(), m.kept.size());
        for (qsizetype i = 0; i < m.kept.size(); ++i) {
            const TLearnAnswer &a = kept.answers[i];
            const Model::Kept &k = m.kept[i];
            QVERIFY2(a.kind == k.kind && a.state == k.state && a.answer == k.answer && a.correct == k.right,
                     qPrintable(QStringLiteral("judgement %1: kept %2 %3 \"%4\" %5").arg(i + 1).arg(a.kind).arg(a.state)
                                    .arg(a.answer).arg(a.correct)));
        }
        qInfo("%d quizzes and rounds finished, of %d kinds; %d rounds of the wrong ones, %d reviews; %d showings of "
              "the picker, %d of the map, %d picks from a list, %lld message boxes",
              finished, int(kindsPlayed.size()), repeats, m.reviews, showings, mapShowings, picks,
              static_cast<long long>(watcher.seen.size()));
        boxes = nullptr;
    }
};

VEL_TEST_MAIN(TestRandomPlay)
#include "tst_randomplay.moc"
