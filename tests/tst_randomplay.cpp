// A long random play through the real widgets: the menu items, the question button, typing and
// picking answers, the flag picker, the About box, the review and the rounds of the states
// answered wrong, "Fällige üben" on the days a clock of the test's own moves on to, the
// Lernstand, the Steckbrief by "Steckbrief" and "Erkunden…", and the worksheet window, as a user
// could reach them, with the window's invariants checked after every action: among them that a
// due round asks exactly the states the test's own model of the Leitner boxes finds due, the
// longest overdue first. VELORA_SEED chooses the play (the same seed plays the same actions, the
// quiz's own draws included), VELORA_ACTIONS its length. The learning record goes to the data
// folder CTest gives the test (XDG_DATA_HOME).
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "platform/clock.h"

#include "platform/random.h"
#include "reliabilityutil.h"
#include "testutil.h"
#include "velflags/velflags.h"
#include "velmap/mapgeometry.h"
#include "velfacts/velfacts.h"
#include "velmap/velmap.h"
#include "velprogress/learnlog.h"
#include "velprogress/velprogress.h"
#include "velquiz/velquiz.h"
#include "velsheet/velsheet.h"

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

// The test's clock: local time on day gDay after the first day, from 06:00 on, a second further
// each action. The program takes the day of an answer and today from it.
const QDate kFirstDay(2026, 3, 2);
int gDay = 0, gSecond = 0;
QDateTime TestNow() { return QDateTime(kFirstDay.addDays(gDay), QTime(6, 0)).addSecs(gSecond); }

// The Leitner boxes as the learning record's schedule is to keep them, per kind and state: a
// wrong answer puts the state into box 1, due the next day; a right one in box 0, or on or after
// its due day, moves it a box up (at most box 5), due 1, 3, 7, 14 or 30 days after the answer's
// day by the box it moved into; a right one before its due day changes nothing.
struct Leitner {
    int box = 0, due = 0; // due: a day number as gDay
    int right = 0, total = 0;
    void judge(bool correct, int day)
    {
        static constexpr int kDays[6] = {0, 1, 3, 7, 14, 30};
        ++total;
        if (!correct) {
            box = 1;
            due = day + 1;
            return;
        }
        ++right;
        if (box == 0 || day >= due) {
            box = std::min(box + 1, 5);
            due = day + kDays[box];
        }
    }
    bool dueOn(int day) const { return box >= 1 && due <= day; }
};

QString LevelName(int box) { return box == 0 ? "neu" : box <= 2 ? "lernen" : box <= 4 ? "festigen" : "sicher"; }
QString DateText(int day) { return kFirstDay.addDays(day).toString(QStringLiteral("dd.MM.yyyy")); }
// A count as German text writes it: 1.234.
QString CountText(int n)
{
    QString digits = QString::number(n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char('.'));
    return digits;
}

enum class Round { Full, Wrong, Due };

// Runs `step` on the next window of type T to become the active modal one, while `open` opens it;
// closes it after if the step did not. Whether it came up.
template <typename T>
bool WhileModal(const std::function<void()> &open, const std::function<void(T *)> &step)
{
    bool ran = false;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *window = qobject_cast<T *>(QApplication::activeModalWidget());
        if (ran || !window || !window->isVisible())
            return;
        ran = true;
        poll.stop();
        step(window);
        if (window->isVisible())
            window->reject();
    });
    poll.start();
    open();
    return ran;
}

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
        Round roundKind = Round::Full;
        std::map<int, int> dueAtStart;      // a due round's states, each with its due day
        int lastJudged = 0;                 // the state judged last in the run
        std::array<std::array<Leitner, 17>, 8> leitner{}; // by kind and state
    } m;

    QStringList log;
    QString failure;
    int showings = 0, mapShowings = 0, picks = 0, repeats = 0, finished = 0;
    int dueRounds = 0, nothingDue = 0, progressShowings = 0, cards = 0, sheetShowings = 0;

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
            if (const QString why = dueOrder(state); !why.isEmpty())
                return fail(why);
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
            m.leitner[std::size_t(m.kind)][std::size_t(m.lastState)].judge(right, gDay);
            m.lastJudged = m.lastState;
            m.phase = m.questions == m.roundSize ? Phase::Finished : Phase::Judged;
            m.mapEnabled = true; // the solution from now on
            log.last() += right ? QStringLiteral(" -> right") : QStringLiteral(" -> wrong");
            if (m.phase == Phase::Finished) {
                m.boxTitles << QStringLiteral("Velora");
                const QString end = m.roundKind == Round::Full ? QStringLiteral("Alle 16 Bundesländer abgefragt. Ende von diesem Velora.")
                                  : m.roundKind == Round::Due
                                      ? (m.roundSize == 1 ? QStringLiteral("Das fällige Bundesland wiederholt. Ende von diesem Velora.")
                                                          : QStringLiteral("Alle %1 fälligen Bundesländer wiederholt. Ende von diesem Velora.").arg(m.roundSize))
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
        m.roundKind = Round::Wrong;
        m.dueAtStart.clear();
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
        m.roundKind = Round::Full;
        m.dueAtStart.clear();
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

    // ---- The learning record, the cards and the worksheets ----

    // The states of the current kind due today by the model, each with its due day.
    std::map<int, int> dueToday() const
    {
        std::map<int, int> due;
        for (int s = 1; s <= cNumStates; ++s)
            if (const Leitner &l = m.leitner[std::size_t(m.kind)][std::size_t(s)]; l.dueOn(gDay))
                due[s] = l.due;
        return due;
    }

    // In a due round, a state drawn while one due longer ago is still to come is out of order.
    QString dueOrder(int state) const
    {
        if (m.roundKind != Round::Due)
            return {};
        int earliest = INT_MAX;
        for (const auto &[s, due] : m.dueAtStart)
            if (!m.drawn.count(s))
                earliest = std::min(earliest, due);
        const auto at = m.dueAtStart.find(state);
        if (at == m.dueAtStart.end() || at->second != earliest)
            return QStringLiteral("the due round drew %1 (due %2) while one due on %3 was still to come")
                .arg(cStates[state], at == m.dueAtStart.end() ? QStringLiteral("never") : DateText(at->second), DateText(earliest));
        return {};
    }

    // A day or more goes by: the next action is on a later day, in the morning.
    void daysPass()
    {
        static constexpr int kSteps[] = {1, 1, 1, 2, 3, 4, 7, 15, 31};
        const int days = kSteps[random(int(std::size(kSteps)))];
        gDay += days;
        gSecond = 0;
        log << QStringLiteral("%1 day(s) later: %2").arg(days).arg(DateText(gDay));
    }

    // "Fällige üben": a round of exactly the states the model finds due in the current kind, the
    // longest overdue first; with none due a box says what is due next, and nothing changes.
    void practiseDue()
    {
        const std::map<int, int> due = dueToday();
        log << QStringLiteral("Fällige üben (%1 due)").arg(due.size());
        w->mQuizDue->trigger();
        if (due.empty()) {
            ++nothingDue;
            m.boxTitles << QStringLiteral("Velora");
            int next = 0;
            for (int s = 1; s <= cNumStates; ++s)
                if (const Leitner &l = m.leitner[std::size_t(m.kind)][std::size_t(s)]; l.box >= 1 && l.due > gDay
                    && (next == 0 || l.due < m.leitner[std::size_t(m.kind)][std::size_t(next)].due))
                    next = s; // of equal days the first by name, as the states are numbered
            const QString tail = next == 0 ? QStringLiteral(" nichts fällig. Noch nichts gelernt: „Neu“ beginnt ein Quiz.")
                                           : QStringLiteral(" nichts fällig. Als Nächstes fällig: %1 am %2.")
                                                 .arg(cStates[next], DateText(m.leitner[std::size_t(m.kind)][std::size_t(next)].due));
            const QString text = boxes->seen.isEmpty() ? QString() : boxes->seen.last().text;
            if (!text.startsWith(QStringLiteral("Heute ist in „")) || !text.endsWith(tail))
                fail(QStringLiteral("nothing due told as \"%1\", expected \"…%2\"").arg(text, tail));
            return;
        }
        ++dueRounds;
        const int state = askedState();
        m.round.clear();
        for (const auto &[s, day] : due)
            m.round.insert(s);
        m.roundKind = Round::Due;
        m.dueAtStart = due;
        m.roundSize = int(due.size());
        m.record.clear();
        m.drawn.clear();
        m.questions = 1;
        m.correct = 0;
        m.mapPick = 0;
        m.phase = Phase::Asking;
        m.flagsEnabled = true;
        m.mapEnabled = true;
        m.lastState = state;
        log.last() += QStringLiteral(" -> drew %1").arg(state ? cStates[state] : QStringLiteral("nothing"));
        if (!m.round.count(state))
            return fail(QStringLiteral("the due round began with %1, not due").arg(state ? cStates[state] : QStringLiteral("no state")));
        if (const QString why = dueOrder(state); !why.isEmpty())
            return fail(why);
        m.drawn.insert(state);
    }

    // "Lernstand": each state of the current kind at the model's level, with its counts and due
    // day, and the number due today.
    void progressWindow()
    {
        log << QStringLiteral("Lernstand");
        ++progressShowings;
        const bool shown = WhileModal<TfVelProgress>([&] { w->mQuizProgress->trigger(); }, [&](TfVelProgress *p) {
            const std::map<int, int> due = dueToday();
            if (p->laDue->text() != QStringLiteral("Heute fällig: ") + CountText(int(due.size())))
                fail(QStringLiteral("Lernstand says \"%1\", %2 due").arg(p->laDue->text()).arg(due.size()));
            QTableWidget *table = p->tbStates;
            std::set<int> rows;
            for (int r = 0; r < table->rowCount(); ++r) {
                const int s = StateIndex(table->item(r, TfVelProgress::colState)->text());
                rows.insert(s);
                if (s == 0)
                    continue;
                const Leitner &l = m.leitner[std::size_t(m.kind)][std::size_t(s)];
                const QStringList seen{table->item(r, TfVelProgress::colLevel)->text(), table->item(r, TfVelProgress::colRight)->text(),
                                       table->item(r, TfVelProgress::colTotal)->text(), table->item(r, TfVelProgress::colDue)->text()};
                const QStringList want{LevelName(l.box), CountText(l.right), CountText(l.total),
                                       l.box > 0 ? DateText(l.due) : QString()};
                if (seen != want)
                    fail(QStringLiteral("Lernstand of %1: %2, expected %3")
                             .arg(cStates[s], seen.join(QStringLiteral(" | ")), want.join(QStringLiteral(" | "))));
            }
            if (rows.size() != std::size_t(cNumStates) || rows.count(0))
                fail(QStringLiteral("the Lernstand table does not list each state once"));
            if (chance(50))
                QTest::keyClick(p, Qt::Key_Escape);
            else
                QTest::mouseClick(p->btClose, Qt::LeftButton);
        });
        if (!shown)
            fail(QStringLiteral("the Lernstand did not show"));
    }

    // The states whose cards may be seen now: mid-round those judged in it, else all.
    std::set<int> openCards() const
    {
        std::set<int> open;
        const bool roundRuns = m.questions > 0 && int(m.record.size()) < m.roundSize;
        for (int s = 1; s <= cNumStates; ++s)
            if (!roundRuns)
                open.insert(s);
        if (roundRuns)
            for (const auto &[state, right] : m.record)
                open.insert(state);
        return open;
    }

    // "Steckbrief" (the state judged last) or "Erkunden…" (the same, or the first by name): the
    // card shown, and the states "Nächstes" goes round, are the model's open ones.
    void card(bool explore)
    {
        QAction *item = explore ? w->mQuizExplore : w->mQuizFacts;
        const std::set<int> open = openCards();
        log << (explore ? QStringLiteral("Erkunden") : QStringLiteral("Steckbrief"));
        if (!item->isEnabled()) {
            item->trigger();
            if (QApplication::activeModalWidget())
                fail(QStringLiteral("a disabled card item opened something"));
            return;
        }
        int first = explore && m.lastJudged == 0 ? 1 : m.lastJudged;
        for (int i = 0; i < cNumStates && !open.count(first); ++i)
            first = first % cNumStates + 1; // the next open one by name
        ++cards;
        const bool shown = WhileModal<TfVelFacts>([&] { item->trigger(); }, [&](TfVelFacts *f) {
            auto heading = [f] { return f->stHeading->text(); };
            const QString want = QStringLiteral("Steckbrief: ") + cStates[first];
            if (heading() != want)
                fail(QStringLiteral("the card \"%1\", expected \"%2\"").arg(heading(), want));
            std::set<int> reached{first};
            if (f->btNext->isEnabled())
                for (int i = 0; i < cNumStates; ++i) {
                    QTest::mouseClick(f->btNext, Qt::LeftButton);
                    const QString h = heading();
                    if (h == want)
                        break;
                    reached.insert(StateIndex(h.mid(h.indexOf(QLatin1Char(' ')) + 1)));
                }
            if (reached != open)
                fail(QStringLiteral("\"Nächstes\" reached %1 states, %2 open").arg(reached.size()).arg(open.size()));
            if (chance(50))
                QTest::keyClick(f, Qt::Key_Escape);
            else
                QTest::mouseClick(f->btClose, Qt::LeftButton);
        });
        if (!shown)
            fail(QStringLiteral("the card did not show"));
    }

    // "Arbeitsblatt…": a sheet and a variant chosen, the previews following, closed again.
    void sheetWindow()
    {
        log << QStringLiteral("Arbeitsblatt");
        ++sheetShowings;
        const bool shown = WhileModal<TfVelSheet>([&] { w->mQuizSheet->trigger(); }, [&](TfVelSheet *sheet) {
            QRadioButton *kinds[] = {sheet->rbMap, sheet->rbCapitals, sheet->rbFlags};
            const int kind = random(3);
            kinds[kind]->click();
            const int variant = 1 + random(9999);
            sheet->spVariant->selectAll();
            QTest::keyClicks(sheet->spVariant, QString::number(variant));
            const vel::sheet::TSheet sheets[] = {vel::sheet::TSheet::Map, vel::sheet::TSheet::Capitals, vel::sheet::TSheet::Flags};
            // Mid-round the key is withheld: its preview hidden, not following the sheet.
            const bool withheld = w->roundUnderWay();
            if (sheet->spVariant->value() != variant || sheet->pvSheet->spec().variant != variant
                || sheet->pvSheet->spec().sheet != sheets[kind]
                || (!withheld && sheet->pvKey->spec() != sheet->pvSheet->spec()))
                fail(QStringLiteral("the worksheet window shows variant %1, not %2").arg(sheet->pvSheet->spec().variant).arg(variant));
            if (sheet->pvKey->isVisibleTo(sheet) == withheld || sheet->btPrintKey->isEnabled() == withheld)
                fail(withheld ? QStringLiteral("the key is shown mid-round") : QStringLiteral("the key is withheld after the round"));
            log.last() += QStringLiteral(" %1, variant %2").arg(kind).arg(variant);
            if (chance(50))
                QTest::keyClick(sheet, Qt::Key_Escape);
            else
                QTest::mouseClick(sheet->btClose, Qt::LeftButton);
        });
        if (!shown)
            fail(QStringLiteral("the worksheet window did not show"));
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
        if (r < 95)
            return daysPass();
        if (r < 97)
            return practiseDue();
        if (r < 98) {
            // The Lernstand reads the whole record as it opens: now and then only.
            if (chance(25))
                return progressWindow();
            return card(chance(50));
        }
        if (r < 99 && chance(20))
            return sheetWindow();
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

        // The round as the model has it; a due round of exactly the states found due, all asked
        // by its end.
        const TfVelQuiz::TRound round = m.roundKind == Round::Full ? TfVelQuiz::TRound::Full
                                      : m.roundKind == Round::Wrong ? TfVelQuiz::TRound::Wrong
                                                                    : TfVelQuiz::TRound::Due;
        if (w->round() != round)
            return QStringLiteral("a round of kind %1, expected %2").arg(int(w->round())).arg(int(round));
        if (m.roundKind != Round::Full) {
            const std::set<int> states(w->roundStates().begin(), w->roundStates().end());
            if (states != m.round || int(w->roundStates().size()) != m.roundSize)
                return QStringLiteral("the round holds %1 states, the model %2").arg(w->roundStates().size()).arg(m.round.size());
            if (seen == Phase::Finished && m.drawn != m.round)
                return QStringLiteral("the round ended with %1 of its %2 states asked").arg(m.drawn.size()).arg(m.round.size());
        }

        // The cards open: the state judged last, if open; "Erkunden…" while any is.
        const std::set<int> open = openCards();
        if (w->mQuizFacts->isEnabled() != (m.lastJudged > 0 && open.count(m.lastJudged) > 0))
            return QStringLiteral("\"Steckbrief\" %1").arg(w->mQuizFacts->isEnabled() ? "enabled" : "disabled");
        if (w->mQuizExplore->isEnabled() != !open.empty())
            return QStringLiteral("\"Erkunden…\" %1").arg(w->mQuizExplore->isEnabled() ? "enabled" : "disabled");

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

        // A record of this run alone, in the data folder CTest gives the test, never a real home.
        const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
        QVERIFY2(!dataHome.isEmpty(), "XDG_DATA_HOME not set: run the test through CTest, which gives it a folder of its own");
        QVERIFY2(TLearnLog::DefaultPath().startsWith(QDir(dataHome).absolutePath() + QLatin1Char('/')),
                 qPrintable(TLearnLog::DefaultPath()));
        vel::SetNowSource(&TestNow);
        const auto systemClock = qScopeGuard([] { vel::SetNowSource(nullptr); });
        gDay = gSecond = 0;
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
            // A second a step; a morning's steps at most, then the next day.
            if (++gSecond >= 12 * 3600)
                daysPass();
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
        qInfo("%d due rounds and %d times nothing due over %d days; %d showings of the Lernstand, %d cards, %d of the "
              "worksheet window", dueRounds, nothingDue, gDay + 1, progressShowings, cards, sheetShowings);
        boxes = nullptr;
    }
};

VEL_TEST_MAIN(TestRandomPlay)
#include "tst_randomplay.moc"
