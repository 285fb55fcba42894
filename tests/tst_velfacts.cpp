// The Steckbrief window through the real widgets: each state's card against the facts written
// out here, the flags in words and as drawn, browsing by mouse, keys and buttons, what screen
// readers get, the window on a small screen, and that mid-round it never reaches nor names a
// state not yet open.
#include <QAccessible>
#include <QDir>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <set>

#include "platform/announcer.h"
#include "platform/palette.h"
#include "testutil.h"
#include "velfacts/flagdrawing.h"
#include "velfacts/flagview.h"
#include "velfacts/statefacts.h"
#include "velfacts/velfacts.h"
#include "velmap/mapgeometry.h"

using expected::U;

namespace {

constexpr int BW = 1, BY = 2, BE = 3, BB = 4, HB = 5, HH = 6, HE = 7, MV = 8, NI = 9, NW = 10,
              RP = 11, SL = 12, SN = 13, ST = 14, SH = 15, TH = 16;

// Each state's card as a learner must read it, written out by hand: the figures with German
// grouping and the classes as the judgement shows them (no alignment blanks), where it lies,
// and its neighbours in alphabetical order.
struct Card {
    const char *name, *capital, *area, *areaClass, *inhabitants, *inhClass, *position;
    const char *neighbours;
};
constexpr Card kCards[16] = {
    {"Baden-Württemberg", "Stuttgart", "35.751", "30.000 - 50.000 km²", "11,1", "über 10 Millionen", "im Südwesten",
     "Bayern, Hessen, Rheinland-Pfalz"},
    {"Bayern", "München", "70.552", "über 50.000 km²", "13,1", "über 10 Millionen", "im Südosten",
     "Baden-Württemberg, Hessen, Sachsen, Thüringen"},
    {"Berlin", "Berlin", "892", "500 - 1.000 km²", "3,7", "3 - 4 Millionen", "im Nordosten", "Brandenburg"},
    {"Brandenburg", "Potsdam", "29.486", "25.000 - 30.000 km²", "2,5", "2 - 3 Millionen", "im Nordosten",
     "Berlin, Mecklenburg-Vorpommern, Niedersachsen, Sachsen, Sachsen-Anhalt"},
    {"Bremen", "Bremen", "419", "weniger als 500 km²", "0,7", "weniger als 1 Million", "im Nordwesten",
     "Niedersachsen"},
    {"Hamburg", "Hamburg", "755", "500 - 1.000 km²", "1,8", "1 - 2 Millionen", "im Norden",
     "Niedersachsen, Schleswig-Holstein"},
    {"Hessen", "Wiesbaden", "21.115", "20.000 - 25.000 km²", "6,3", "6 - 7 Millionen", "in der Mitte",
     "Baden-Württemberg, Bayern, Niedersachsen, Nordrhein-Westfalen, Rheinland-Pfalz, Thüringen"},
    {"Mecklenburg-Vorpommern", "Schwerin", "23.180", "20.000 - 25.000 km²", "1,6", "1 - 2 Millionen", "im Nordosten",
     "Brandenburg, Niedersachsen, Schleswig-Holstein"},
    {"Niedersachsen", "Hannover", "47.635", "30.000 - 50.000 km²", "8,0", "8 - 9 Millionen", "im Nordwesten",
     "Brandenburg, Bremen, Hamburg, Hessen, Mecklenburg-Vorpommern, Nordrhein-Westfalen, Sachsen-Anhalt, "
     "Schleswig-Holstein, Thüringen"},
    {"Nordrhein-Westfalen", "Düsseldorf", "34.098", "30.000 - 50.000 km²", "17,9", "über 10 Millionen",
     "ganz im Westen", "Hessen, Niedersachsen, Rheinland-Pfalz"},
    {"Rheinland-Pfalz", "Mainz", "19.853", "15.000 - 20.000 km²", "4,1", "4 - 5 Millionen", "im Südwesten",
     "Baden-Württemberg, Hessen, Nordrhein-Westfalen, Saarland"},
    {"Saarland", "Saarbrücken", "2.570", "2.500 - 5.000 km²", "1,0", "1 - 2 Millionen", "im Südwesten",
     "Rheinland-Pfalz"},
    {"Sachsen", "Dresden", "18.416", "15.000 - 20.000 km²", "4,1", "4 - 5 Millionen", "ganz im Osten",
     "Bayern, Brandenburg, Sachsen-Anhalt, Thüringen"},
    {"Sachsen-Anhalt", "Magdeburg", "20.446", "20.000 - 25.000 km²", "2,2", "2 - 3 Millionen", "in der Mitte",
     "Brandenburg, Niedersachsen, Sachsen, Thüringen"},
    {"Schleswig-Holstein", "Kiel", "15.799", "15.000 - 20.000 km²", "2,9", "2 - 3 Millionen", "ganz im Norden",
     "Hamburg, Mecklenburg-Vorpommern, Niedersachsen"},
    {"Thüringen", "Erfurt", "16.173", "15.000 - 20.000 km²", "2,1", "2 - 3 Millionen", "in der Mitte",
     "Bayern, Hessen, Niedersachsen, Sachsen, Sachsen-Anhalt"},
};

using expected::kNeighbourPairs;

std::set<int> PairNeighbours(int state)
{
    std::set<int> n;
    for (const auto &[a, b] : kNeighbourPairs) {
        if (a == state)
            n.insert(b);
        if (b == state)
            n.insert(a);
    }
    return n;
}

QString Name(int state) { return U(kCards[state - 1].name); }

// "Thüringen, 5 Nachbarn", the count from the pairs.
QString MapName(int state)
{
    const auto n = PairNeighbours(state).size();
    return Name(state) + QStringLiteral(", ") + QString::number(n) + (n == 1 ? QStringLiteral(" Nachbar") : QStringLiteral(" Nachbarn"));
}

// The neutral name of a state not open, as screen readers hear it while choosing.
using expected::kRegionNames;

// Each flag as flags.md gives it: the colours named, in the order a description names them
// (stripes from the top, then what lies on them), and the figure that tells it apart.
struct FlagWords {
    int state;
    QStringList colours;
    const char *figure; // a word the description must hold; "" for a plain flag
};
const QList<FlagWords> &Flags()
{
    static const QList<FlagWords> flags = {
        {BW, {"schwarz", "gold"}, ""},
        {BY, {"weiß", "hellblau", "weiß"}, "Rauten"}, // the cut lozenge in the top hoist corner white
        {BE, {"rot", "weiß", "rot", "schwarz"}, "Bär"},
        {BB, {"rot", "weiß", "weiß", "rot"}, "Adler"}, // a white shield, a red eagle
        {HB, {"rot", "weiß"}, "Schachbrett"},         // red on top, alternating; the checked hoist
        {HH, {"rot", "weiß"}, "Burg"},
        {HE, {"rot", "weiß"}, ""},
        {MV, {"blau", "weiß", "gelb", "weiß", "rot"}, ""},
        {NI, {"schwarz", "rot", "gold", "rot", "weiß"}, "Pferd"}, // a red shield, a white horse
        {NW, {"grün", "weiß", "rot"}, ""},
        {RP, {"schwarz", "rot", "gold", "gold"}, "oben links"}, // arms in the top hoist corner, a gold crown
        {SL, {"schwarz", "rot", "gold", "blau", "weiß", "gold", "schwarz"}, "Mitte"}, // quartered arms, centred
        {SN, {"weiß", "grün"}, ""},
        {ST, {"gelb", "schwarz", "schwarz", "rot"}, "Bär"}, // the arms: a black bear on a red wall
        {SH, {"blau", "weiß", "rot"}, ""},
        {TH, {"weiß", "rot"}, ""},
    };
    return flags;
}

// The colour words of a description, in their order, as stems.
QStringList ColourWords(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("(?<![\\w])(schwarz|rot|gold|gelb|weiß|hellblau|blau|grün)\\w*"),
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QStringList found;
    for (auto it = word.globalMatch(text); it.hasNext();)
        found << it.next().captured(1).toLower();
    return found;
}

// Where to click for a state: a town of it on the map, or the middle of its box.
using testutil::WhereIs;

vel::TStateFlags Open(std::initializer_list<int> states)
{
    vel::TStateFlags open;
    for (const int s : states)
        open[s] = true;
    return open;
}

vel::TStateFlags AllOpen()
{
    vel::TStateFlags open;
    for (int s = 1; s <= 16; ++s)
        open[s] = true;
    return open;
}

// Runs `step` once the window is shown modally; the step closes it, else it is closed after.
// The timer runs until then: delete it where the window may not open.
QTimer *WhenShown(TfVelFacts *facts, std::function<void()> step)
{
    auto *timer = new QTimer(facts);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, facts, [facts, timer, step] {
        if (!facts->isVisible() || QApplication::activeModalWidget() != facts)
            return;
        timer->stop();
        timer->deleteLater();
        step();
        if (facts->isVisible())
            facts->reject();
    });
    timer->start();
    return timer;
}

} // namespace

class TestVelFacts : public QObject {
    Q_OBJECT

    TfVelFacts *facts = nullptr;
    QTemporaryDir elsewhere;

    // The window shown (not modally) at `state` among `open`.
    void showAt(int state, const vel::TStateFlags &open)
    {
        QVERIFY(facts->Fill(state, open));
        facts->show();
        QVERIFY(QTest::qWaitForWindowExposed(facts));
    }

    void clickState(int state) { QTest::mouseClick(facts->mvFacts, Qt::LeftButton, {}, WhereIs(facts->mvFacts, state)); }

    // Every text the window shows or tells: its title, description, labels, announcement, and the
    // map's names, written and heard.
    QStringList everyText() const
    {
        QStringList texts{facts->windowTitle(), facts->accessibleDescription(), facts->announcement()->message(),
                          facts->imFlag->accessibleName()};
        for (const QLabel *l : facts->findChildren<QLabel *>())
            texts << l->text();
        QAccessibleInterface *map = QAccessible::queryAccessibleInterface(facts->mvFacts);
        for (int i = 0; i < map->childCount(); ++i)
            texts << map->child(i)->text(QAccessible::Name);
        for (int s = 1; s <= 16; ++s)
            texts << facts->mvFacts->marks()[s].label << facts->mvFacts->marks()[s].spoken;
        return texts;
    }

    QString mapChildName(int state) const
    {
        // The map's items are listed north to south; found here by their extents.
        QAccessibleInterface *map = QAccessible::queryAccessibleInterface(facts->mvFacts);
        const QPoint at = facts->mvFacts->mapToGlobal(WhereIs(facts->mvFacts, state));
        QAccessibleInterface *item = map->childAt(at.x(), at.y());
        return item ? item->text(QAccessible::Name) : QString();
    }

private slots:
    void initTestCase()
    {
        // From a folder without any flag pictures: the drawings must come from the program itself.
        QVERIFY(elsewhere.isValid());
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        QVERIFY(!QFile::exists(QStringLiteral("flags/16.svg")) && !QFile::exists(QStringLiteral("flags/16.jpg")));
    }
    void init() { facts = new TfVelFacts; }
    void cleanup()
    {
        delete facts;
        facts = nullptr;
    }

    void everyCard_data()
    {
        QTest::addColumn<int>("state");
        for (int s = 1; s <= 16; ++s)
            QTest::newRow(kCards[s - 1].name) << s;
    }
    void everyCard()
    {
        QFETCH(int, state);
        const Card &c = kCards[state - 1];
        // The table's neighbours are the pairs'.
        std::set<int> listed;
        for (const QString &n : U(c.neighbours).split(QStringLiteral(", ")))
            listed.insert(expected::StateIndex(n));
        QCOMPARE(listed, PairNeighbours(state));

        const QString capital = QStringLiteral("Hauptstadt: ") + U(c.capital);
        const QString area = QStringLiteral("Fläche: ") + U(c.area) + QStringLiteral(" km² (Klasse ") + U(c.areaClass) + QLatin1Char(')');
        const QString inhabitants = QStringLiteral("Einwohner: ") + U(c.inhabitants) + QStringLiteral(" Millionen (Klasse ")
                                  + U(c.inhClass) + QLatin1Char(')');
        const QString position = QStringLiteral("Lage: ") + U(c.position);
        const QString neighbours = QStringLiteral("Nachbarn: ") + U(c.neighbours);
        const vel::facts::TStateFacts &f = vel::facts::StateFacts(state);
        QCOMPARE(f.name, U(c.name));
        QCOMPARE(f.capital, capital);
        QCOMPARE(f.area, area);
        QCOMPARE(f.inhabitants, inhabitants);
        QCOMPARE(f.position, position);
        QCOMPARE(f.neighbours, neighbours);

        // The window shows each line as text of its own, the state in the title and heading.
        showAt(state, AllOpen());
        QCOMPARE(facts->state(), state);
        QCOMPARE(facts->windowTitle(), QStringLiteral("Steckbrief: ") + U(c.name));
        QCOMPARE(facts->stHeading->text(), facts->windowTitle());
        const QList<std::pair<QLabel *, QString>> lines = {{facts->laCapital, capital}, {facts->laArea, area},
                                                          {facts->laInhabitants, inhabitants},
                                                          {facts->laPosition, position}, {facts->laNeighbours, neighbours}};
        for (const auto &[label, text] : lines) {
            QCOMPARE(label->text(), text);
            QVERIFY(label->isVisible());
            // Real text for screen readers, which users can select.
            QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByKeyboard);
            QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), text);
        }
        // The card's state is marked on the map, and the keys go on from it.
        QCOMPARE(facts->mvFacts->selected(), state);
        QCOMPARE(facts->mvFacts->focused(), state);
    }

    void flagsInWords_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("colours");
        QTest::addColumn<QString>("figure");
        for (const FlagWords &f : Flags())
            QTest::newRow(kCards[f.state - 1].name) << f.state << f.colours << U(f.figure);
    }
    void flagsInWords()
    {
        QFETCH(int, state);
        QFETCH(QStringList, colours);
        QFETCH(QString, figure);
        const QString text = vel::facts::StateFacts(state).flag;
        QVERIFY2(text.startsWith(QStringLiteral("Flagge: ")), qPrintable(text));
        QCOMPARE(ColourWords(text), colours);
        QVERIFY2(text.contains(figure), qPrintable(text));
        // A plain bicolour is named as such; the three stripes of a tricolour likewise.
        if (colours.size() == 2 && figure.isEmpty())
            QVERIFY2(text.contains(QStringLiteral("waagerecht geteilt")), qPrintable(text));
        showAt(state, AllOpen());
        QCOMPARE(facts->laFlag->text(), text);
        // The picture is a graphic named for screen readers; its words are beside it.
        QAccessibleInterface *picture = QAccessible::queryAccessibleInterface(facts->imFlag);
        QCOMPARE(picture->role(), QAccessible::Graphic);
        QCOMPARE(picture->text(QAccessible::Name), QStringLiteral("Flagge von ") + Name(state));
    }

    void flagsDrawn_data()
    {
        // Points of each drawing (as fractions of its width and height) and the colour flags.md
        // gives there.
        QTest::addColumn<int>("state");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QList<QColor>>("colours");
        QTest::newRow("Thüringen") << TH << QList<QPointF>{{0.5, 0.25}, {0.5, 0.75}}
                                   << QList<QColor>{QColor("#FFFFFF"), QColor("#E10000")};
        QTest::newRow("Baden-Württemberg") << BW << QList<QPointF>{{0.5, 0.25}, {0.5, 0.75}}
                                           << QList<QColor>{QColor("#000000"), QColor("#F9DD16")};
        QTest::newRow("Mecklenburg-Vorpommern") << MV << QList<QPointF>{{0.5, 0.1}, {0.5, 0.37}, {0.5, 0.5}, {0.5, 0.9}}
                                                << QList<QColor>{QColor("#2B58A3"), QColor("#FFFFFF"), QColor("#F9F400"),
                                                                 QColor("#DE0029")};
        // The shield well inside: red, with the horse white; the stripes beside it.
        QTest::newRow("Niedersachsen") << NI << QList<QPointF>{{0.1, 0.15}, {0.1, 0.5}, {0.1, 0.85}, {0.3, 0.222}}
                                       << QList<QColor>{QColor("#000000"), QColor("#DD0000"), QColor("#FFCE00"),
                                                        QColor("#DD0000")};
        QTest::newRow("Hamburg") << HH << QList<QPointF>{{0.1, 0.5}, {0.4, 0.667}}
                                 << QList<QColor>{QColor("#DA121A"), QColor("#FFFFFF")};
        // The top hoist corner white, a whole lozenge blue.
        QTest::newRow("Bayern") << BY << QList<QPointF>{{0.01, 0.01}, {0.575, 0.606}}
                                << QList<QColor>{QColor("#FFFFFF"), QColor("#0098D4")};
    }
    void flagsDrawn()
    {
        QFETCH(int, state);
        QFETCH(QList<QPointF>, points);
        QFETCH(QList<QColor>, colours);
        showAt(state, AllOpen());
        const QImage shot = facts->imFlag->grab().toImage();
        // In the picture's own pixels, which a scaled screen has more of.
        const qreal dpr = shot.devicePixelRatio();
        const QRectF logical = facts->imFlag->flagRect();
        const QRectF r(logical.topLeft() * dpr, logical.size() * dpr);
        QVERIFY(logical.width() >= 150 && logical.height() >= 90);
        // Not empty: every pixel of the drawing painted, in more than one colour.
        std::set<QRgb> seen;
        for (int y = int(r.top()) + 1; y < int(r.bottom()) - 1; y += 3)
            for (int x = int(r.left()) + 1; x < int(r.right()) - 1; x += 3) {
                QCOMPARE(qAlpha(shot.pixel(x, y)), 255);
                seen.insert(shot.pixel(x, y));
            }
        QVERIFY(seen.size() >= 2);
        // Framed on all four sides, so that a white stripe stands apart from a light window.
        const QColor window = facts->imFlag->palette().color(QPalette::Window);
        const int left = int(std::floor(r.left())) - 1, right = int(std::ceil(r.right()));
        const int top = int(std::floor(r.top())) - 1, bottom = int(std::ceil(r.bottom()));
        const int midX = int(r.center().x()), midY = int(r.center().y());
        for (const QPoint &edge : {QPoint(left, midY), QPoint(right, midY), QPoint(midX, top), QPoint(midX, bottom)})
            QVERIFY2(vel::ContrastRatio(QColor(shot.pixel(edge)), window) >= 1.5,
                     qPrintable(QStringLiteral("%1, %2: %3").arg(edge.x()).arg(edge.y()).arg(QColor(shot.pixel(edge)).name())));
        for (qsizetype i = 0; i < points.size(); ++i) {
            const QPoint at(int(r.left() + points[i].x() * r.width()), int(r.top() + points[i].y() * r.height()));
            QCOMPARE(QColor(shot.pixel(at)), colours[i]);
        }
    }

    void flagsSharpAtAnyScale()
    {
        // Drawn as vectors: ten times the size, the edge between Thüringen's stripes is still one
        // pixel's step, where a picture of 150 × 90 scaled up would blur across several.
        const QImage big = vel::FlagPicture(TH, QSize(1500, 900));
        QVERIFY(!big.isNull());
        QCOMPARE(QColor(big.pixel(750, 448)), QColor("#FFFFFF"));
        QCOMPARE(QColor(big.pixel(750, 451)), QColor("#E10000"));
        QCOMPARE(QColor(big.pixel(20, 449)), QColor("#FFFFFF"));
        QCOMPARE(QColor(big.pixel(20, 450)), QColor("#E10000"));
        QVERIFY(vel::FlagPicture(0, QSize(150, 90)).isNull());
    }

    void browseByMouse()
    {
        showAt(TH, AllOpen());
        // A click on another state shows its card; the city states by their boxes too.
        for (const int s : {HE, BE, NW, HB, SH, TH}) {
            clickState(s);
            QCOMPARE(facts->state(), s);
            QCOMPARE(facts->laCapital->text(), QStringLiteral("Hauptstadt: ") + U(kCards[s - 1].capital));
            QCOMPARE(facts->windowTitle(), QStringLiteral("Steckbrief: ") + Name(s));
            QCOMPARE(facts->mvFacts->selected(), s);
            QCOMPARE(facts->mvFacts->focused(), s);
        }
        // Outside Germany nothing changes.
        QTest::mouseClick(facts->mvFacts, Qt::LeftButton, {}, QPoint(facts->mvFacts->width() - 3, facts->mvFacts->height() - 3));
        QCOMPARE(facts->state(), TH);
    }

    void browseByKeys()
    {
        // The map's move table, from Thüringen: each arrow shows the card it leads to.
        showAt(TH, AllOpen());
        const struct {
            Qt::Key key;
            int to;
        } walk[] = {{Qt::Key_Left, HE}, {Qt::Key_Left, NW}, {Qt::Key_Down, RP}, {Qt::Key_Left, SL}, {Qt::Key_Down, BW},
                    {Qt::Key_Right, BY}, {Qt::Key_Up, TH}, {Qt::Key_Up, ST}, {Qt::Key_Right, BB}, {Qt::Key_Right, BE}};
        for (const auto &step : walk) {
            QTest::keyClick(facts->mvFacts, step.key);
            QCOMPARE(facts->state(), step.to);
            QCOMPARE(facts->mvFacts->focused(), step.to);
            QCOMPARE(facts->laPosition->text(), QStringLiteral("Lage: ") + U(kCards[step.to - 1].position));
        }
        // Keys show the focus mark; nothing lies west of Nordrhein-Westfalen: the card stays and
        // the place is told again.
        QVERIFY(facts->mvFacts->focusMarkShown());
        clickState(NW);
        QVERIFY(!facts->mvFacts->focusMarkShown());
        QTest::keyClick(facts->mvFacts, Qt::Key_Left);
        QCOMPARE(facts->state(), NW);
        QCOMPARE(facts->announcement()->message(), MapName(NW));
        // Space keeps the card.
        QTest::keyClick(facts->mvFacts, Qt::Key_Space);
        QCOMPARE(facts->state(), NW);
    }

    void buttonsGoAlphabeticallyRound()
    {
        showAt(TH, AllOpen());
        // Nächstes from the last state goes round to the first; sixteen clicks come back.
        QStringList seen;
        for (int i = 0; i < 16; ++i) {
            testutil::Click(facts->btNext);
            seen << facts->windowTitle().mid(QStringLiteral("Steckbrief: ").size());
        }
        QStringList alphabetical;
        for (const Card &c : kCards)
            alphabetical << U(c.name);
        QCOMPARE(seen, alphabetical);
        // Vorheriges the other way, round the start too.
        testutil::Click(facts->btPrevious);
        QCOMPARE(facts->state(), SH);
        facts->ShowState(BW);
        testutil::Click(facts->btPrevious);
        QCOMPARE(facts->state(), TH);
        // By keys: Tab from the map to the buttons, Space presses.
        facts->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(facts));
        facts->mvFacts->setFocus();
        QTest::keyClick(facts->mvFacts, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), facts->btPrevious);
        QTest::keyClick(facts->btPrevious, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), facts->btNext);
        QTest::keyClick(facts->btNext, Qt::Key_Space);
        QCOMPARE(facts->state(), BW);
        QTest::keyClick(facts->btNext, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), facts->btClose);
    }

    void heardByScreenReaders()
    {
        showAt(HE, AllOpen());
        // The card is told as the window becomes active, and afresh whenever it changes.
        const QString hessen = QStringLiteral(
            "Steckbrief: Hessen. Flagge: Rot über Weiß, waagerecht geteilt. Hauptstadt: Wiesbaden. "
            "Fläche: 21.115 km² (Klasse 20.000 - 25.000 km²). Einwohner: 6,3 Millionen (Klasse 6 - 7 Millionen). "
            "Lage: in der Mitte. Nachbarn: Baden-Württemberg, Bayern, Niedersachsen, Nordrhein-Westfalen, "
            "Rheinland-Pfalz, Thüringen.");
        QTRY_COMPARE(facts->announcement()->message(), hessen);
        QVERIFY(facts->accessibleDescription().startsWith(hessen + QLatin1Char(' ')));
        QVERIFY(facts->accessibleDescription().contains(QStringLiteral("Pfeiltasten")));
        testutil::Click(facts->btNext);
        QVERIFY(facts->announcement()->message().startsWith(
            QStringLiteral("Steckbrief: Mecklenburg-Vorpommern. Flagge: Blau, Weiß, Gelb, Weiß und Rot")));
        QVERIFY(facts->announcement()->message().endsWith(
            QStringLiteral("Nachbarn: Brandenburg, Niedersachsen, Schleswig-Holstein.")));
        QVERIFY(facts->accessibleDescription().startsWith(facts->announcement()->message()));

        // The map's items: every state by its name with its neighbour count.
        QAccessibleInterface *map = QAccessible::queryAccessibleInterface(facts->mvFacts);
        QCOMPARE(map->childCount(), 16);
        QStringList names, want;
        for (int i = 0; i < 16; ++i)
            names << map->child(i)->text(QAccessible::Name);
        for (int s = 1; s <= 16; ++s) {
            want << MapName(s);
            QCOMPARE(mapChildName(s), MapName(s));
        }
        names.sort();
        want.sort();
        QCOMPARE(names, want);
        QCOMPARE(MapName(TH), QStringLiteral("Thüringen, 5 Nachbarn"));
        QCOMPARE(vel::facts::MapName(BE), QStringLiteral("Berlin, 1 Nachbar"));
        // The card's state is the selected item.
        for (int i = 0; i < 16; ++i)
            QCOMPARE(map->child(i)->state().selected, map->child(i)->text(QAccessible::Name) == MapName(MV));
        // The window is a modal dialog for them.
        QCOMPARE(QAccessible::queryAccessibleInterface(facts)->role(), QAccessible::Dialog);
    }

    void nothingOpenGivenAway_data()
    {
        // Three states open, as mid-round after three judged answers: the cards that may be
        // shown, in alphabetical order, and their neighbours as the card may say them.
        QTest::addColumn<QList<int>>("open");
        QTest::addColumn<QStringList>("neighbours");
        QTest::newRow("Bayern, Hessen, Thüringen")
            << QList<int>{BY, HE, TH}
            << QStringList{"Nachbarn: Hessen, Thüringen und 2 noch offene", "Nachbarn: Bayern, Thüringen und 4 noch offene",
                           "Nachbarn: Bayern, Hessen und 3 noch offene"};
        QTest::newRow("Berlin, Bremen, Saarland")
            << QList<int>{BE, HB, SL}
            << QStringList{"Nachbarn: 1 noch offener", "Nachbarn: 1 noch offener", "Nachbarn: 1 noch offener"};
        QTest::newRow("Niedersachsen, Schleswig-Holstein, Sachsen")
            << QList<int>{NI, SN, SH}
            << QStringList{"Nachbarn: Schleswig-Holstein und 8 noch offene", "Nachbarn: 4 noch offene",
                           "Nachbarn: Niedersachsen und 2 noch offene"};
    }
    void nothingOpenGivenAway()
    {
        QFETCH(QList<int>, open);
        QFETCH(QStringList, neighbours);
        vel::TStateFlags flags;
        for (const int s : open)
            flags[s] = true;
        const auto isOpen = [&](int s) { return open.contains(s); };
        showAt(open.front(), flags);
        QStringList texts;
        const auto collect = [&] {
            QVERIFY2(isOpen(facts->state()), qPrintable(Name(facts->state())));
            QCOMPARE(facts->mvFacts->selected(), facts->state());
            QVERIFY(isOpen(facts->mvFacts->focused()));
            texts << everyText();
        };
        // The cards' neighbours: only the open ones by name.
        for (qsizetype i = 0; i < open.size(); ++i) {
            facts->ShowState(open[i]);
            QCOMPARE(facts->laNeighbours->text(), neighbours[i]);
            collect();
        }

        // Clicks: on an open state its card, on any other nothing, not even the pointer's light.
        for (int s = 1; s <= 16; ++s) {
            const int before = facts->state();
            const QPoint at = WhereIs(facts->mvFacts, s);
            QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(facts->mvFacts->mapToGlobal(at)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(facts->mvFacts, &move);
            QCOMPARE(facts->mvFacts->hovered(), isOpen(s) ? s : 0);
            clickState(s);
            QCOMPARE(facts->state(), isOpen(s) ? s : before);
            collect();
        }
        // Keys: every arrow from every card reached, never leading to a state not open.
        std::set<int> reached{facts->state()};
        QList<int> todo{facts->state()};
        while (!todo.isEmpty()) {
            const int from = todo.takeFirst();
            for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
                facts->ShowState(from);
                QTest::keyClick(facts->mvFacts, key);
                collect();
                if (reached.insert(facts->state()).second)
                    todo << facts->state();
            }
            QTest::keyClick(facts->mvFacts, Qt::Key_Space);
            collect();
        }
        // Assistive technology's press action does not choose one either.
        QAccessibleInterface *map = QAccessible::queryAccessibleInterface(facts->mvFacts);
        for (int i = 0; i < map->childCount(); ++i) {
            QAccessibleInterface *item = map->child(i);
            if (QAccessibleActionInterface *action = item->actionInterface())
                action->doAction(QAccessibleActionInterface::pressAction());
            collect();
        }
        // The buttons: round the open states in alphabetical order, both ways.
        QList<int> forwards, backwards;
        facts->ShowState(open.front());
        for (int i = 0; i < 2 * open.size(); ++i) {
            testutil::Click(facts->btNext);
            forwards << facts->state();
            collect();
        }
        for (int i = 0; i < 2 * open.size(); ++i) {
            testutil::Click(facts->btPrevious);
            backwards << facts->state();
            collect();
        }
        QList<int> sorted = open;
        std::sort(sorted.begin(), sorted.end()); // the states' numbers are alphabetical
        QCOMPARE(forwards, (QList<int>{sorted[1], sorted[2], sorted[0], sorted[1], sorted[2], sorted[0]}));
        QCOMPARE(backwards, (QList<int>{sorted[2], sorted[1], sorted[0], sorted[2], sorted[1], sorted[0]}));

        // The others unnamed on the map, heard by their neutral names only.
        for (int s = 1; s <= 16; ++s) {
            QCOMPARE(facts->mvFacts->named(s), isOpen(s));
            QCOMPARE(mapChildName(s), isOpen(s) ? MapName(s) : U(kRegionNames[s - 1]));
        }
        // No text of the window ever named a state not open, or its capital.
        for (int s = 1; s <= 16; ++s) {
            if (isOpen(s))
                continue;
            for (const char *word : {kCards[s - 1].name, kCards[s - 1].capital}) {
                const QRegularExpression named(QStringLiteral("(?<![\\w-])") + QRegularExpression::escape(U(word))
                                               + QStringLiteral("(?![\\w-])"));
                for (const QString &t : texts)
                    QVERIFY2(!named.match(t).hasMatch(), qPrintable(U(word) + QStringLiteral(" in: ") + t));
            }
        }
    }

    void namesStayWholeBesideTheCard()
    {
        // The card's state drawn strong over the map must not cut its neighbours' names: every
        // pixel of a name (in the names' colour where the unnamed map has not) stays so when
        // the state beside it is selected.
        vel::MapView v;
        v.resize(480, 420);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        const QColor ink = vel::MapColours(v.palette().color(QPalette::Window), v.palette().color(QPalette::Highlight)).label;
        v.showMarks(vel::TMapMarks{}, vel::MapView::TMode::Choice);
        const QImage bare = v.grab().toImage();
        v.showMarks(vel::facts::CardMarks(AllOpen()), vel::MapView::TMode::Choice);
        const QImage named = v.grab().toImage();
        v.selectState(NI);
        const QImage selected = v.grab().toImage();
        for (const int s : {ST, NW, HE, TH, MV, SH, BB}) {
            const QPoint at = v.layout().toView.map(vel::map::LabelPoint(s)).toPoint();
            int glyphs = 0, lost = 0;
            for (int dy = -14; dy <= 14; ++dy)
                for (int dx = -45; dx <= 45; ++dx) {
                    const QPoint p = at + QPoint(dx, dy);
                    if (QColor(named.pixel(p)) != ink || QColor(bare.pixel(p)) == ink)
                        continue;
                    ++glyphs;
                    lost += QColor(selected.pixel(p)) != ink;
                }
            QVERIFY(glyphs > 20);
            QVERIFY2(lost == 0, qPrintable(Name(s) + QStringLiteral(": %1 of %2 lost").arg(lost).arg(glyphs)));
        }
    }

    void opensModallyAndEscapeCloses()
    {
        // A state not open is not shown: the next open one is; Escape closes.
        int seen = 0;
        WhenShown(facts, [&] {
            seen = facts->state();
            QTest::keyClick(facts->mvFacts, Qt::Key_Escape);
        });
        QCOMPARE(facts->ShowModal(BW, Open({HE, TH})), int(QDialog::Rejected));
        QCOMPARE(seen, HE);
        QVERIFY(!facts->isVisible());
        // "Schließen" closes too, the focus starting on the map.
        bool mapFocused = false;
        WhenShown(facts, [&] {
            // The window's own focus child: the application's waits for the window to be
            // activated, which a loaded machine may not have done yet.
            mapFocused = facts->focusWidget() == facts->mvFacts;
            testutil::Click(facts->btClose);
        });
        QCOMPARE(facts->ShowModal(TH, AllOpen()), int(QDialog::Rejected));
        QVERIFY(mapFocused);
        // With none open the window does not open at all.
        bool opened = false;
        QTimer *wait = WhenShown(facts, [&] { opened = true; });
        QCOMPARE(facts->ShowModal(TH, vel::TStateFlags{}), int(QDialog::Rejected));
        delete wait;
        QVERIFY(!opened);
        // One open: nowhere to browse to.
        QVERIFY(facts->Fill(BE, Open({BE})));
        QVERIFY(!facts->btNext->isEnabled());
        QVERIFY(!facts->btPrevious->isEnabled());
        QVERIFY(facts->Fill(BE, AllOpen()));
        QVERIFY(facts->btNext->isEnabled());
    }

    void fitsTheScreen()
    {
        // Opened on whatever screen the test runs (a roomy one, or 1366 × 768 at 150 %: see
        // CMakeLists.txt): within its room, every line whole, the map usable.
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        if (const QByteArray want = qgetenv("VELORA_TEST_SCREEN"); !want.isEmpty())
            QCOMPARE(QStringLiteral("%1x%2").arg(room.width()).arg(room.height()), QString::fromLatin1(want));
        for (int s = 1; s <= 16; ++s) {
            bool checked = false;
            WhenShown(facts, [&] {
                checked = true;
                QVERIFY2(room.contains(facts->frameGeometry()),
                         qPrintable(QStringLiteral("%1 × %2 in %3 × %4").arg(facts->frameGeometry().width())
                                        .arg(facts->frameGeometry().height()).arg(room.width()).arg(room.height())));
                for (QLabel *l : facts->findChildren<QLabel *>()) {
                    if (!l->isVisible())
                        continue;
                    const int needed = l->wordWrap() ? l->heightForWidth(l->width()) : l->sizeHint().height();
                    QVERIFY2(l->height() >= needed, qPrintable(l->objectName() + QLatin1Char(' ') + l->text()));
                    if (!l->wordWrap())
                        QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->objectName() + QLatin1Char(' ') + l->text()));
                    QVERIFY(facts->rect().contains(QRect(l->mapTo(facts, QPoint()), l->size())));
                }
                QVERIFY(facts->mvFacts->width() >= 300 && facts->mvFacts->height() >= 280);
                for (QWidget *b : {facts->btPrevious, facts->btNext, facts->btClose})
                    QVERIFY(facts->rect().contains(QRect(b->mapTo(facts, QPoint()), b->size())));
            });
            facts->ShowModal(s, AllOpen());
            QVERIFY(checked);
        }
    }

    void changesNothingOfTheQuiz()
    {
        // Two questions judged, then the card browsed: the quiz is as it was.
        testutil::MessageBoxWatcher boxes;
        VelWindows windows;
        TfVelQuiz &quiz = windows.quiz;
        quiz.show();
        QVERIFY(QTest::qWaitForWindowExposed(&quiz));
        for (int q = 0; q < 2; ++q) {
            testutil::Click(quiz.btQuestion);
            TfVelQuiz::SetComboText(quiz.cobQuizItem, expected::RightAnswerFor(1, quiz.edLand->text()));
            testutil::Click(quiz.btQuestion);
        }
        const auto state = [&] {
            return QStringList{QString::number(quiz.questions()), QString::number(quiz.correct()), quiz.edLand->text(),
                               quiz.edEval->text(), quiz.btQuestion->text(), QString::number(quiz.record().size()),
                               QString::number(quiz.roundStates().size()), quiz.windowTitle()};
        };
        const QStringList before = state();
        auto *card = new TfVelFacts(&quiz);
        WhenShown(card, [&] {
            testutil::Click(card->btNext);
            QTest::keyClick(card->mvFacts, Qt::Key_Down);
            QTest::mouseClick(card->mvFacts, Qt::LeftButton, {}, WhereIs(card->mvFacts, NI));
            QCOMPARE(card->state(), NI);
            QTest::keyClick(card->mvFacts, Qt::Key_Escape);
        });
        card->ShowModal(quiz.record().at(1).state, AllOpen());
        QCOMPARE(state(), before);
        QCOMPARE(boxes.seen.size(), 0);
    }
};

VEL_TEST_MAIN(TestVelFacts)
#include "tst_velfacts.moc"
