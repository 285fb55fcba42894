// The map quiz through the real windows: "Karte" in each state of a question, choosing on the map
// by mouse and by keys, the judgement, the solution map, and what screen readers get.
#include <QAccessible>
#include <QMouseEvent>
#include <QPainterPathStroker>
#include <QSignalSpy>
#include <QTest>
#include <map>
#include <functional>

#include "platform/announcer.h"
#include "platform/palette.h"
#include "testutil.h"
#include "velmap/mapgeometry.h"
#include "velmap/velmap.h"
#include "velreview/velreview.h"

using testutil::Click;
using testutil::MessageBoxWatcher;
using testutil::TypeText;
using expected::U;

namespace {

using expected::kTowns;
using expected::Town;

constexpr int BE = 3, HB = 5, HH = 6, HE = 7, NI = 9, NW = 10, SN = 13, TH = 16;

// Runs `step` once the map window is shown and modal; the step ends the showing.
// Its polling timers, stopped after every test function: a map that never showed must not leave
// one running into the next test.
QObject *gMapWaits = nullptr;
void StopMapWaits()
{
    delete gMapWaits;
    gMapWaits = nullptr;
}

void WhenMapShown(std::function<void(TfVelMap *)> step)
{
    if (!gMapWaits)
        gMapWaits = new QObject;
    auto *timer = new QTimer(gMapWaits);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        TfVelMap *m = fVelMap;
        if (!m || !m->isVisible() || QApplication::activeModalWidget() != m)
            return;
        timer->stop();
        timer->deleteLater();
        step(m);
        // A failed check returns early from the step: the map must not stay open and block.
        if (m->isVisible())
            m->reject();
    });
    timer->start();
}

// The states the map fills otherwise than the land, with their fills.
using Fills = std::map<int, vel::TMapMark::TFill>;
Fills FillsOf(const vel::MapView *v)
{
    Fills fills;
    for (int s = 1; s <= 16; ++s)
        if (v->marks()[s].fill != vel::TMapMark::TFill::Land)
            fills[s] = v->marks()[s].fill;
    return fills;
}

// Where to click for a state: a town of it on the map, or the middle of its box.
QPoint WhereIs(const TfVelMap *m, int state)
{
    const vel::map::TMapLayout &layout = m->mvMap->layout();
    const int inset = vel::map::InsetOf(state);
    if (inset >= 0)
        return layout.insets[std::size_t(inset)].box.center().toPoint();
    for (const Town &t : kTowns)
        if (t.state == state)
            return layout.toView.map(vel::map::Project(t.lon, t.lat)).toPoint();
    return {};
}

void ClickState(TfVelMap *m, int state) { QTest::mouseClick(m->mvMap, Qt::LeftButton, {}, WhereIs(m, state)); }

QString Phrase(int state) { return U(expected::kPositionPhrases[state - 1]); }

using expected::kRegionNames;
QString Region(int state) { return U(kRegionNames[state - 1]); }

QString Wrong(int state)
{
    return QStringLiteral("Falsch! ") + U(expected::kStates[state - 1].name) + QStringLiteral(" liegt ") + Phrase(state)
         + QLatin1Char('.');
}

} // namespace

class TestVelMap : public QObject, protected testutil::WindowsFixture {
    Q_OBJECT

    int asked() const { return testutil::StateIndex(w->edLand->text()); }

    void startMapQuiz()
    {
        w->mSelMap->trigger();
        QCOMPARE(w->quizKind(), 6);
    }

    // Opens the map from "Karte" and runs `step` in it; returns once the map has closed.
    void inMap(std::function<void(TfVelMap *)> step)
    {
        bool ran = false;
        WhenMapShown([&](TfVelMap *m) {
            ran = true;
            step(m);
        });
        Click(w->btMap);
        QVERIFY(ran);
        QVERIFY(!fVelMap->isVisible());
    }

private slots:
    void init() { openWindows(); }
    void cleanup()
    {
        StopMapWaits();
        closeWindows();
    }

    void townsAreFoundOnTheMap()
    {
        // Every state by a click on a town of it (the city states in their boxes): OK writes it.
        MessageBoxWatcher boxes;
        startMapQuiz();
        for (const Town &t : kTowns) {
            Click(w->btQuestion);
            inMap([&](TfVelMap *m) {
                ClickState(m, t.state);
                QCOMPARE(m->mvMap->selected(), t.state);
                Click(m->btOK);
            });
            QCOMPARE(w->edQuizItem->text(), U(expected::kStates[t.state - 1].name));
            Click(w->btQuestion);
            QCOMPARE(w->edEval->text(),
                     t.state == asked() ? QStringLiteral("Richtig!") : Wrong(asked()));
        }
    }

    void theMapButtonThroughAQuestion()
    {
        MessageBoxWatcher boxes;
        startMapQuiz();
        // Ready: "Karte" in the flag button's place, disabled; the map is not made yet.
        QVERIFY(w->btMap->isVisible());
        QVERIFY(!w->btFlags->isVisible());
        QCOMPARE(w->btMap->geometry(), QRect(430, 137, 75, 31));
        QVERIFY(!w->btMap->isEnabled());
        QCOMPARE(fVelMap, nullptr);

        Click(w->btQuestion);
        QVERIFY(w->btMap->isEnabled());
        QCOMPARE(QApplication::focusWidget(), w->btMap);
        const int state = asked();
        const int other = state % 16 + 1;

        // Abbrechen, Escape and the system's close leave everything as it was.
        const std::function<void(TfVelMap *)> cancels[] = {
            [&](TfVelMap *m) { ClickState(m, other); Click(m->btCancel); },
            [&](TfVelMap *m) { ClickState(m, other); QTest::keyClick(m->mvMap, Qt::Key_Escape); },
            [&](TfVelMap *m) { ClickState(m, other); m->close(); },
        };
        for (const auto &cancel : cancels) {
            inMap(cancel);
            QVERIFY(w->btMap->isEnabled());
            QCOMPARE(w->edQuizItem->text(), QString());
            QCOMPARE(w->focusWidget(), w->edQuizItem); // the window gives it back on activation
        }
        // The window is fixed in size and no taller than the flag picker.
        QCOMPARE(fVelMap->minimumSize(), fVelMap->maximumSize());
        QVERIFY(fVelMap->height() <= 587);
        QVERIFY(fVelMap->mvMap->height() >= 440);
        QCOMPARE(fVelMap->stTitle->text(), QStringLiteral("Bundesländer-Karte."));

        // OK with a state chosen writes it, and "Karte" is done with for this question.
        inMap([&](TfVelMap *m) {
            QCOMPARE(m->laHint->text(), QStringLiteral("Wo liegt ") + w->edLand->text()
                                            + QStringLiteral("? Anklicken, dann OK drücken."));
            QCOMPARE(m->mvMap->selected(), 0); // each showing starts afresh
            // For screen readers the hint, and the keys.
            QVERIFY(m->accessibleDescription().startsWith(m->laHint->text() + QLatin1Char(' ')));
            QVERIFY(m->accessibleDescription().contains(QStringLiteral("Pfeiltasten")));
            ClickState(m, other);
            Click(m->btOK);
        });
        QCOMPARE(w->edQuizItem->text(), U(expected::kStates[other - 1].name));
        QVERIFY(!w->btMap->isEnabled());
        QVERIFY(w->edQuizItem->isReadOnly());

        // Judged: wrong, in words; then "Karte" shows the solution.
        Click(w->btQuestion);
        QCOMPARE(w->edEval->text(), Wrong(state));
        QCOMPARE(w->evalColor(), clRed);
        QVERIFY(w->btMap->isEnabled());
        inMap([&](TfVelMap *m) {
            QCOMPARE(m->mvMap->mode(), vel::MapView::TMode::MarksOnly);
            QCOMPARE(FillsOf(m->mvMap), (Fills{{state, vel::TMapMark::TFill::Right}, {other, vel::TMapMark::TFill::Wrong}}));
            QCOMPARE(m->laHint->text(), QStringLiteral("Gesucht: ") + U(expected::kStates[state - 1].name)
                                            + QStringLiteral(". Gewählt: ") + U(expected::kStates[other - 1].name)
                                            + QLatin1Char('.'));
            // Nothing can be chosen there.
            ClickState(m, state);
            QCOMPARE(m->mvMap->selected(), 0);
            Click(m->btOK);
        });
        QCOMPARE(w->edQuizItem->text(), U(expected::kStates[other - 1].name));
        QCOMPARE(w->correct(), 0);
        QCOMPARE(w->focusWidget(), w->edQuizItem); // the window gives it back on activation

        // The next question: OK without a choice writes nothing and ends the map for it.
        Click(w->btQuestion);
        inMap([&](TfVelMap *m) { Click(m->btOK); });
        QCOMPARE(w->edQuizItem->text(), QString());
        QVERIFY(!w->btMap->isEnabled());
        Click(w->btQuestion);
        QCOMPARE(w->edEval->text(), Wrong(asked()));
        inMap([&](TfVelMap *m) {
            QCOMPARE(FillsOf(m->mvMap), (Fills{{asked(), vel::TMapMark::TFill::Right}}));
            QVERIFY(m->laHint->text().endsWith(QStringLiteral("Nichts gewählt.")));
            Click(m->btOK);
        });

        // "Neu": Ready again, disabled.
        w->mQuizNew->trigger();
        QVERIFY(!w->btMap->isEnabled());
        QCOMPARE(boxes.seen.size(), 0);
    }

    void theFieldTakesNoTyping()
    {
        startMapQuiz();
        Click(w->btQuestion);
        w->edQuizItem->setFocus();
        TypeText(w->edQuizItem, w->edLand->text());
        QCOMPARE(w->edQuizItem->text(), QString());
        // Return there judges: nothing chosen is wrong.
        QTest::keyClick(w->edQuizItem, Qt::Key_Return);
        QCOMPARE(w->edEval->text(), Wrong(asked()));
        QCOMPARE(w->questions(), 1);
    }

    void theSolutionNamesOnlyWhatWasJudged()
    {
        MessageBoxWatcher boxes;
        startMapQuiz();
        QList<int> judged;
        for (int q = 1; q <= 16; ++q) {
            Click(w->btQuestion);
            const int state = asked();
            // Right on even questions, a neighbour's place on odd ones.
            const int pick = q % 2 == 0 ? state : vel::map::Neighbours(state).front();
            inMap([&](TfVelMap *m) { ClickState(m, pick); Click(m->btOK); });
            Click(w->btQuestion);
            judged << state;
            QCOMPARE(w->correct(), q / 2);
            if (q != 3 && q != 16)
                continue;
            inMap([&](TfVelMap *m) {
                QAccessibleInterface *map = QAccessible::queryAccessibleInterface(m->mvMap);
                QCOMPARE(map->childCount(), 16);
                for (int s = 1; s <= 16; ++s) {
                    const bool named = judged.contains(s) || s == pick;
                    QCOMPARE(m->mvMap->named(s), named);
                    QString name = named ? U(expected::kStates[s - 1].name) : Region(s);
                    if (named && s == state)
                        name += QStringLiteral(", gesucht");
                    if (named && s == pick && pick != state)
                        name += QStringLiteral(", gewählt");
                    bool found = false;
                    for (int i = 0; i < 16; ++i)
                        found = found || map->child(i)->text(QAccessible::Name) == name;
                    QVERIFY2(found, qPrintable(name));
                }
                Click(m->btOK);
            });
        }
        // The end: all sixteen named, "Karte" still shows the last solution.
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(!w->btQuestion->isEnabled());
        QVERIFY(w->btMap->isEnabled());
    }

    void playedByKeys()
    {
        // No mouse: Frage, Space on "Karte", the arrows, Space, Tab to OK, Return, Return.
        startMapQuiz();
        w->btQuestion->setFocus();
        QTest::keyClick(w->btQuestion, Qt::Key_Space);
        QCOMPARE(QApplication::focusWidget(), w->btMap);
        const int state = asked();
        bool ran = false;
        WhenMapShown([&](TfVelMap *m) {
            ran = true;
            vel::MapView *v = m->mvMap;
            // Once the window system has activated the map window (later on a loaded machine).
            QTRY_COMPARE(QApplication::focusWidget(), v);
            QVERIFY(v->focusMarkShown()); // opened by a key: the mark at once
            QCOMPARE(v->focused(), 0);
            QTest::keyClick(v, Qt::Key_Right);
            QCOMPARE(v->focused(), 16); // nearest the centre: Thüringen
            // Walk to Nordrhein-Westfalen and back by the named moves.
            for (int guard = 0; v->focused() != 10 && guard < 4; ++guard)
                QTest::keyClick(v, Qt::Key_Left);
            QCOMPARE(v->focused(), 10);
            QTest::keyClick(v, Qt::Key_Right);
            QCOMPARE(v->focused(), 7);
            QTest::keyClick(v, Qt::Key_Left);
            QCOMPARE(v->focused(), 10);
            QTest::keyClick(v, Qt::Key_Left);
            // Nothing lies west of Nordrhein-Westfalen: the focus stays and is told again.
            QCOMPARE(v->focused(), 10);
            QCOMPARE(m->announcement()->message(), Region(10));
            QTest::keyClick(v, Qt::Key_Space);
            QCOMPARE(v->selected(), 10);
            QCOMPARE(m->announcement()->message(), Region(10) + QStringLiteral(", ausgewählt"));
            QTest::keyClick(v, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), m->btOK);
            QTest::keyClick(m->btOK, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), m->btCancel);
            QTest::keyClick(m->btCancel, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), v);
            QTest::keyClick(v, Qt::Key_Tab);
            QTest::keyClick(m->btOK, Qt::Key_Return);
        });
        QCOMPARE(QApplication::focusWidget(), w->btMap);
        QTest::keyClick(w->btMap, Qt::Key_Space);
        QVERIFY(ran);
        QCOMPARE(w->edQuizItem->text(), QStringLiteral("Nordrhein-Westfalen"));
        QCOMPARE(w->focusWidget(), w->edQuizItem); // the window gives it back on activation
        QTest::keyClick(w->edQuizItem, Qt::Key_Return);
        QCOMPARE(w->edEval->text(), state == 10 ? QStringLiteral("Richtig!") : Wrong(state));
    }

    void whileChoosingNothingGivesTheStateAway()
    {
        startMapQuiz();
        Click(w->btQuestion);
        inMap([&](TfVelMap *m) {
            QAccessibleInterface *map = QAccessible::queryAccessibleInterface(m->mvMap);
            QCOMPARE(map->childCount(), 16);
            // North to south, by the states' label points.
            const int order[16] = {15, 8, 6, 5, 4, 9, 3, 14, 10, 13, 16, 7, 11, 12, 2, 1};
            QStringList names;
            for (int i = 0; i < 16; ++i) {
                QAccessibleInterface *region = map->child(i);
                QCOMPARE(region->role(), QAccessible::ListItem);
                QCOMPARE(region->text(QAccessible::Name), Region(order[i]));
                QCOMPARE(region->text(QAccessible::Description), QString());
                QVERIFY(region->state().selectable);
                // Its extents are its outline's on the map, inside the map control.
                const QRect r(m->mvMap->mapFromGlobal(region->rect().topLeft()), region->rect().size());
                QVERIFY(QRect(QPoint(), m->mvMap->size()).contains(r));
                names << region->text(QAccessible::Name);
            }
            for (int s = 1; s <= 16; ++s)
                for (const QString &n : names) {
                    QVERIFY2(!n.contains(U(expected::kStates[s - 1].name)), qPrintable(n));
                    QVERIFY2(!n.contains(U(expected::kStates[s - 1].capital)), qPrintable(n));
                }
            // The state under the pointer is lighter; one selected takes the selection colour.
            const vel::TMapColours colours = vel::MapColours(m->mvMap->palette().color(QPalette::Window),
                                                             m->mvMap->palette().color(QPalette::Highlight));
            // (sent as the window system sends it: the offscreen platform has no pointer to move)
            const QPoint over = WhereIs(m, 16);
            QMouseEvent move(QEvent::MouseMove, QPointF(over), QPointF(m->mvMap->mapToGlobal(over)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(m->mvMap, &move);
            QCOMPARE(m->mvMap->hovered(), 16);
            QCOMPARE(m->mvMap->grab().toImage().pixel(WhereIs(m, 16)), colours.hover.rgb());
            QCOMPARE(m->mvMap->grab().toImage().pixel(WhereIs(m, 2)), colours.land.rgb());
            // Selecting is heard, and seen as the item's state.
            ClickState(m, 13);
            QCOMPARE(m->mvMap->grab().toImage().pixel(WhereIs(m, 13)), colours.selected.rgb());
            QVERIFY(map->child(9)->state().selected);
            QCOMPARE(m->announcement()->message(), Region(13) + QStringLiteral(", ausgewählt"));
            Click(m->btCancel);
        });
    }

    void theReviewShowsTheAnswersOnTheMap()
    {
        // Right, wrong (a neighbour's place) and unanswered questions; the review mid-quiz and at
        // the end: its rows, and the map beside the table with the judged states marked.
        MessageBoxWatcher boxes;
        struct Seen {
            QList<QStringList> rows;
            Fills fills;
            std::array<bool, 17> named{};
            bool mapShown = false;
        };
        QList<Seen> seen;
        boxes.onReview = [&](TfVelReview *r) {
            Seen v;
            v.rows = testutil::ReadReview(r).rows;
            v.mapShown = r->answersMap() && r->answersMap()->isVisible();
            for (int s = 1; s <= 16 && r->answersMap(); ++s) {
                v.named[std::size_t(s)] = r->answersMap()->named(s);
            if (r->answersMap())
                v.fills = FillsOf(r->answersMap());
            }
            seen << v;
        };
        startMapQuiz();
        QList<QStringList> want;
        Fills marks;
        for (int q = 1; q <= 16; ++q) {
            Click(w->btQuestion);
            const int state = asked();
            const int pick = q % 3 == 0 ? vel::map::Neighbours(state).front() : q % 5 == 0 ? 0 : state;
            inMap([&](TfVelMap *m) {
                if (pick)
                    ClickState(m, pick);
                Click(m->btOK);
            });
            Click(w->btQuestion);
            const QString name = U(expected::kStates[state - 1].name);
            want << QStringList{QString::number(q), name,
                                pick ? U(expected::kStates[pick - 1].name) : QStringLiteral("(keine Antwort)"),
                                name + QStringLiteral(" (") + Phrase(state) + QLatin1Char(')'),
                                pick == state ? QStringLiteral("richtig") : QStringLiteral("falsch")};
            marks[state] = pick == state ? vel::TMapMark::TFill::Right : vel::TMapMark::TFill::Wrong;
            if (q == 5)
                w->mQuizReview->trigger();
        }
        QCOMPARE(seen.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const int judged = i == 0 ? 5 : 16;
            QCOMPARE(seen[i].rows, want.mid(0, judged));
            QVERIFY(seen[i].mapShown);
        }
        // Mid-quiz only the five judged are marked and named; at the end all sixteen.
        QCOMPARE(seen[1].fills, marks);
        int markedMid = 0;
        for (int s = 1; s <= 16; ++s) {
            const bool judgedByFive = seen[0].fills.count(s) > 0;
            markedMid += judgedByFive;
            if (judgedByFive)
                QCOMPARE(seen[0].fills.at(s), marks.at(s));
            QCOMPARE(seen[0].named[std::size_t(s)], judgedByFive);
            QVERIFY(seen[1].named[std::size_t(s)]);
        }
        QCOMPARE(markedMid, 5);
    }

    void coloursStandOutInEveryScheme_data()
    {
        // Light and dark schemes, each with highlights light and dark, and one close to the land.
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("highlight");
        const std::pair<const char *, QColor> backgrounds[] = {
            {"Fusion light", QColor(0xEF, 0xEF, 0xEF)}, {"white", QColor(Qt::white)},
            {"Adwaita dark", QColor(0x24, 0x24, 0x24)}, {"black", QColor(Qt::black)},
            {"mid grey", QColor(0x80, 0x80, 0x80)},
        };
        const std::pair<const char *, QColor> highlights[] = {
            {"Fusion blue", QColor(0x30, 0x8C, 0xC6)}, {"dark blue", QColor(0x1E, 0x3A, 0x5F)},
            {"Breeze blue", QColor(0x3D, 0xAE, 0xE9)}, {"yellow", QColor(0xFF, 0xD7, 0x00)},
            {"light grey", QColor(0xE0, 0xE0, 0xE0)},  {"navy", QColor(0x00, 0x00, 0x80)},
            {"green", QColor(0x76, 0xB9, 0x00)},       {"land green", QColor(0x7A, 0x9A, 0x60)},
        };
        for (const auto &[bName, b] : backgrounds)
            for (const auto &[hName, h] : highlights)
                QTest::newRow((QByteArray(bName) + ", " + hName).constData()) << b << h;
    }
    void coloursStandOutInEveryScheme()
    {
        // As painted: the land against the background, the selection against the land and its
        // own outline, the state asked against its outline, a wrong pick against its border and
        // its hatching; 3 : 1 or more in every scheme.
        QFETCH(QColor, background);
        QFETCH(QColor, highlight);
        vel::MapView v;
        QPalette pal = v.palette();
        pal.setColor(QPalette::Window, background);
        pal.setColor(QPalette::Highlight, highlight);
        v.setPalette(pal);
        v.resize(600, 448);
        const auto at = [&](int state) { return v.layout().toView.map(vel::map::Project(kTowns[state - 1].lon, kTowns[state - 1].lat)).toPoint(); };
        const auto ratio = [](QRgb a, QRgb b) { return vel::ContrastRatio(QColor(a), QColor(b)); };
        // The colour most of the state's pixels around its town have: its fill.
        const auto fillOf = [&](const QImage &image, int state) {
            std::map<QRgb, int> count;
            for (int dx = -10; dx <= 10; ++dx)
                for (int dy = -10; dy <= 10; ++dy)
                    ++count[image.pixel(at(state) + QPoint(dx, dy))];
            return std::max_element(count.begin(), count.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
        };
        // The most any pixel on the state's outline stands out from `fill`.
        const auto alongOutline = [&](const QImage &image, int state, QRgb fill) {
            double best = 1.0;
            const QPainterPath &path = v.layout().paths[state];
            for (int i = 0; i < 400; ++i)
                best = std::max(best, ratio(image.pixel(path.pointAtPercent(i / 400.0).toPoint()), fill));
            return best;
        };
        // The most any pixel near the state's town stands out from `fill`.
        const auto inside = [&](const QImage &image, int state, QRgb fill) {
            double best = 1.0;
            for (int dx = -6; dx <= 6; ++dx)
                for (int dy = -6; dy <= 6; ++dy)
                    best = std::max(best, ratio(image.pixel(at(state) + QPoint(dx, dy)), fill));
            return best;
        };

        v.startChoice();
        v.selectState(TH);
        QImage image = v.grab().toImage();
        const QRgb land = fillOf(image, NI), selected = fillOf(image, TH);
        QVERIFY2(ratio(land, background.rgb()) >= 3.0, qPrintable(QColor(land).name()));
        QVERIFY2(ratio(selected, land) >= 3.0, qPrintable(QColor(selected).name() + QStringLiteral(" on ") + QColor(land).name()));
        QVERIFY2(alongOutline(image, TH, selected) >= 3.0, qPrintable(QColor(selected).name()));
        QVERIFY(alongOutline(image, NI, land) >= 3.0); // the borders

        v.showSolution(TH, HE, vel::TStateFlags{});
        image = v.grab().toImage();
        const QRgb asked = fillOf(image, TH), picked = fillOf(image, HE);
        QCOMPARE(QColor(asked), QColor(0x00, 0xFF, 0x00));
        QVERIFY(alongOutline(image, TH, asked) >= 3.0);
        QCOMPARE(QColor(picked), QColor(0xFF, 0x00, 0x00));
        QVERIFY(inside(image, HE, picked) >= 3.0);
        QVERIFY(alongOutline(image, HE, picked) >= 3.0);
    }

    // A verdict stays on the state's own shape: in the solution of Bremen picked as Niedersachsen,
    // the land around Bremen in its box keeps the land colour, so that Bremen stands out in it,
    // while Niedersachsen on the map is the wrong pick's red. (The Lernstand's levels fill that
    // land as its states: tst_velprogress.)
    void aVerdictStaysOutOfTheBoxes()
    {
        vel::MapView v;
        v.resize(600, 448);
        v.showSolution(HB, NI, vel::TStateFlags{});
        const QImage image = v.grab().toImage();
        const vel::TMapColours colours = vel::MapColours(v.palette().color(QPalette::Window), v.palette().color(QPalette::Highlight));
        const auto &inset = v.layout().insets[std::size_t(vel::map::InsetOf(HB))];
        std::map<QRgb, int> count;
        const QRect r = inset.box.toAlignedRect().adjusted(3, 3, -3, -3);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QPointF p(x + 0.5, y + 0.5);
                if (inset.land.contains(p) && !inset.path.contains(p))
                    ++count[image.pixel(x, y) | 0xFF000000];
            }
        QVERIFY(!count.empty());
        const QRgb most = std::max_element(count.begin(), count.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
        QCOMPARE(QColor(most), colours.land);
        QCOMPARE(QColor(image.pixel(v.layout().toView.map(vel::map::Project(kTowns[NI - 1].lon, kTowns[NI - 1].lat)).toPoint())),
                 QColor(0xFF, 0x00, 0x00));
    }

    void theFocusIsSeenInEveryUse_data()
    {
        QTest::addColumn<bool>("solution");
        QTest::newRow("choosing") << false;
        QTest::newRow("the solution") << true;
    }
    void theFocusIsSeenInEveryUse()
    {
        // Sighted keyboard users see where the arrows took them: a dashed white and black line
        // round the focused state, in the solution as while choosing.
        QFETCH(bool, solution);
        vel::MapView v;
        v.resize(600, 448);
        v.show();
        v.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&v));
        v.setFocus();
        if (solution)
            v.showSolution(HE, 0, vel::TStateFlags{});
        else
            v.startChoice();
        v.setFocusMarkShown(true);
        const QImage before = v.grab().toImage();
        // How many of 200 points along the state's outline look otherwise than before.
        const auto changedOnOutline = [&](int state) {
            const QImage now = v.grab().toImage();
            int changed = 0;
            for (int i = 0; i < 200; ++i) {
                const QPoint p = v.layout().paths[state].pointAtPercent(i / 200.0).toPoint();
                changed += now.pixel(p) != before.pixel(p);
            }
            return changed;
        };
        QTest::keyClick(&v, Qt::Key_Right); // Thüringen, nearest the centre
        QTest::keyClick(&v, Qt::Key_Right); // Sachsen
        QCOMPARE(v.focused(), SN);
        QVERIFY2(changedOnOutline(SN) >= 100, qPrintable(QString::number(changedOnOutline(SN))));
        // The mark went with the focus: Thüringen's outline looks as before but where it is
        // Sachsen's too.
        QPainterPathStroker shared;
        shared.setWidth(8);
        const QPainterPath nearSaxony = shared.createStroke(v.layout().paths[SN]);
        const QImage now = v.grab().toImage();
        for (int i = 0; i < 200; ++i) {
            const QPointF p = v.layout().paths[TH].pointAtPercent(i / 200.0);
            if (!nearSaxony.contains(p))
                QCOMPARE(now.pixel(p.toPoint()), before.pixel(p.toPoint()));
        }
    }

    void screenReadersFollowTheMouseAndFindTheBoxes()
    {
        // A click moves the focus as a key does; a city state's extents take in its box, where a
        // click also chooses it.
        startMapQuiz();
        Click(w->btQuestion);
        inMap([&](TfVelMap *m) {
            QAccessibleInterface *map = QAccessible::queryAccessibleInterface(m->mvMap);
            const auto indexOf = [&](int state) {
                for (int i = 0; i < map->childCount(); ++i)
                    if (map->child(i)->text(QAccessible::Name) == Region(state))
                        return i;
                return -1;
            };
            // Once the window system has activated the map window (later on a loaded machine).
            QTRY_COMPARE(QApplication::focusWidget(), m->mvMap);
            ClickState(m, NW);
            QCOMPARE(m->mvMap->focused(), NW); // the keys go on from there
            QCOMPARE(map->focusChild(), map->child(indexOf(NW)));
            for (int city : {HH, HB, BE}) {
                const QPoint box = m->mvMap->mapToGlobal(WhereIs(m, city)); // the middle of its box
                QVERIFY2(map->child(indexOf(city))->rect().contains(box), qPrintable(cStates[city]));
                QCOMPARE(map->childAt(box.x(), box.y()), map->child(indexOf(city)));
            }
            Click(m->btCancel);
        });
    }

    void everyJudgementIsShownWhole()
    {
        // Each state's wrong-answer text, as the judgement sets it: whole in the field, at the
        // designed 17 px, condensed where that face is too wide (a few names are long), but by
        // no more than a fifth.
        MessageBoxWatcher boxes;
        startMapQuiz();
        const int room = w->edEval->contentsRect().width() - 8; // the field's own text margins
        QStringList seen;
        for (int q = 1; q <= 16; ++q) {
            Click(w->btQuestion);
            QTest::keyClick(w->edQuizItem, Qt::Key_Return);
            const QString text = Wrong(asked());
            QCOMPARE(w->edEval->text(), text);
            const QFont f = w->edEval->font();
            QCOMPARE(f.pixelSize(), 17);
            QVERIFY2(QFontMetrics(f).horizontalAdvance(text) <= room, qPrintable(text));
            QVERIFY2(f.stretch() == QFont::AnyStretch || f.stretch() >= 80, qPrintable(text + QStringLiteral(": stretch ") + QString::number(f.stretch())));
            seen << text;
        }
        QCOMPARE(seen.size(), 16);
    }
};

VEL_TEST_MAIN(TestVelMap)
#include "tst_velmap.moc"
