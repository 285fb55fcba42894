// The Lernstand window on a record written here with a known history and a set clock: the levels
// on the map (as painted, and as marks), the legend, the table and its sorting, the chart and its
// text, what screen readers hear of the map, the keys; light and dark schemes, colours apart under
// simulated red-green colour blindness; the export through the real file dialog, the reset, the
// messages of a damaged record; and the window on the screen it runs on (CTest also runs it on
// 1366 x 768 at 150 %). Runs with TZ=Europe/Berlin (set by CTest), so that local days are known.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "platform/announcer.h"
#include "platform/clock.h"
#include "platform/palette.h"
#include "platform/velapplication.h"
#include "testutil.h"
#include "velmap/mapgeometry.h"
#include "velmap/mapview.h"
#include "velprogress/daychart.h"
#include "velprogress/levellegend.h"
#include "velprogress/velprogress.h"

namespace {

// The states by number, as the quiz numbers them.
enum { BW = 1, BY, BE, BB, HB, HH, HE, MV, NI, NW, RP, SL, SN, ST, SH, TH };
const char *const kNames[] = {"",        "Baden-Württemberg", "Bayern",     "Berlin",      "Brandenburg",
                              "Bremen",  "Hamburg",           "Hessen",     "Mecklenburg-Vorpommern",
                              "Niedersachsen", "Nordrhein-Westfalen", "Rheinland-Pfalz", "Saarland", "Sachsen",
                              "Sachsen-Anhalt", "Schleswig-Holstein", "Thüringen"};
QString Name(int s) { return QString::fromUtf8(kNames[s]); }

TLearnCaptions Captions()
{
    TLearnCaptions c;
    const char *const texts[] = {"Hauptstädte (Liste)", "Hauptstädte (manuell)", "Landesflächen", "Einwohner",
                                 "Flaggen", "Lage (Karte)", "Bundesland zur Hauptstadt"};
    for (int k = 1; k <= 7; ++k)
        c[k] = QString::fromUtf8(texts[k - 1]);
    return c;
}

// The test's clock: set to each answer's time as it is recorded, then to the window's "now".
QDateTime clockNow;
QDateTime TestNow() { return clockNow; }
void SetLocal(QDate day, int hour) { clockNow = QDateTime(day, QTime(hour, 0)).toUTC(); }
const QDate kToday(2026, 12, 21); // a Monday

// The history, every answer at 10:00 in Berlin. Worked out by hand with the Leitner rules, as of
// 21.12.2026 (box, due day):
//   Bayern (kind 1): wrong 10.11., 12.11. (box 1); right 20.11. (2, due 23.11.), 21.11., 22.11.
//     (early), 23.11. (3, due 30.11.), 24.11. (early), 01.12. (4, due 15.12.), 15.12. (5, due
//     14.01.2027), 16.-20.12. (early): sicher, 12 of 14.
//   Berlin: right 01.12. (1), 02.12. (2), 05.12. (3, due 12.12.): festigen, due.
//   Niedersachsen: right 25.11. (1), 26.11. (2), 29.11. (3), 06.12. (4, due 20.12.): festigen, due.
//   Saarland: right 10.12. (1), 11.12. (2, due 14.12.), wrong 14.12. (1), wrong 20.12. (1, due
//     21.12.): lernen, due.
//   Sachsen: right 19.12. (1), 20.12. (2, due 23.12.), 21.12. (early): lernen.
//   Bremen: wrong 21.12. (1, due 22.12.): lernen.
//   Kind 6: Hessen right 21.12. (1, due 22.12.), Thüringen wrong 18.12. (1, due 19.12.): due.
struct Given {
    int kind, state;
    int month, day;
    bool right;
    const char *answer;
};
const Given kHistory[] = {
    {1, BY, 11, 10, false, "Nürnberg"}, {1, BY, 11, 12, false, "Nürnberg"}, {1, BY, 11, 20, true, "München"},
    {1, BY, 11, 21, true, "München"},   {1, BY, 11, 22, true, "München"},   {1, BY, 11, 23, true, "München"},
    {1, BY, 11, 24, true, "München"},   {1, BE, 12, 1, true, "Berlin"},     {1, BY, 12, 1, true, "München"},
    {1, BE, 12, 2, true, "Berlin"},     {1, BE, 12, 5, true, "Berlin"},     {1, NI, 11, 25, true, "Hannover"},
    {1, NI, 11, 26, true, "Hannover"},  {1, NI, 11, 29, true, "Hannover"},  {1, NI, 12, 6, true, "Hannover"},
    {1, SL, 12, 10, true, "Saarbrücken"}, {1, SL, 12, 11, true, "Saarbrücken"}, {1, SL, 12, 14, false, "Mainz"},
    {1, BY, 12, 15, true, "München"},   {1, BY, 12, 16, true, "München"},   {1, BY, 12, 17, true, "München"},
    {6, TH, 12, 18, false, "Hessen"},   {1, BY, 12, 18, true, "München"},   {1, BY, 12, 19, true, "München"},
    {1, SN, 12, 19, true, "Dresden"},   {1, BY, 12, 20, true, "München"},   {1, SL, 12, 20, false, "Trier"},
    {1, SN, 12, 20, true, "Dresden"},   {1, SN, 12, 21, true, "Dresden"},   {1, HB, 12, 21, false, "Bremerhaven"},
    {6, HE, 12, 21, true, "Hessen"},
};

// What the window must show for kind 1, worked out by hand from the history above.
const char *const kLegend1 = "sicher 1 · festigen 2 · lernen 3 · neu 10";
const char *const kHistory1 = "Letzte 30 Tage: 25 Antworten, 88 % richtig";
struct Row {
    int state;
    const char *level, *right, *total, *last, *due, *spoken;
};
const Row kRows1[] = {
    {BY, "sicher", "12", "14", "20.12.2026 10:00", "14.01.2027", "Bayern: sicher, 12 von 14 richtig, fällig am 14.01.2027"},
    {BE, "festigen", "3", "3", "05.12.2026 10:00", "12.12.2026", "Berlin: festigen, 3 von 3 richtig, fällig am 12.12.2026"},
    {HB, "lernen", "0", "1", "21.12.2026 10:00", "22.12.2026", "Bremen: lernen, 0 von 1 richtig, fällig am 22.12.2026"},
    {NI, "festigen", "4", "4", "06.12.2026 10:00", "20.12.2026",
     "Niedersachsen: festigen, 4 von 4 richtig, fällig am 20.12.2026"},
    {SL, "lernen", "2", "4", "20.12.2026 10:00", "21.12.2026", "Saarland: lernen, 2 von 4 richtig, fällig am 21.12.2026"},
    {SN, "lernen", "3", "3", "21.12.2026 10:00", "23.12.2026", "Sachsen: lernen, 3 von 3 richtig, fällig am 23.12.2026"},
};
// The level of each state in kind 1 (0 neu, 1 lernen, 2 festigen, 3 sicher).
int Level1(int state)
{
    switch (state) {
    case BY: return 3;
    case BE: case NI: return 2;
    case HB: case SL: case SN: return 1;
    default: return 0;
    }
}
QStringList ExpectedRow(int state)
{
    for (const Row &r : kRows1)
        if (r.state == state)
            return {Name(state), QString::fromUtf8(r.level), r.right, r.total, r.last, r.due};
    return {Name(state), QStringLiteral("neu"), QStringLiteral("0"), QStringLiteral("0"), QString(), QString()};
}
QString ExpectedSpoken(int state)
{
    for (const Row &r : kRows1)
        if (r.state == state)
            return QString::fromUtf8(r.spoken);
    return Name(state) + QStringLiteral(": neu");
}

using testutil::ModalDriver;

struct BoxSeen {
    QString title, text;
    QStringList buttons;
};
BoxSeen Seen(const QMessageBox *box)
{
    BoxSeen seen{box->windowTitle(), box->text(), {}};
    for (const QAbstractButton *b : box->buttons())
        seen.buttons << b->text();
    seen.buttons.sort();
    return seen;
}

// The colours of the pixels well inside a state (in its outline and, for a city state, in its
// box), counted; black and white left out, which are its name and its pattern.
std::map<QRgb, int> Inside(const vel::MapView &v, const QImage &image, int state, bool withMarks = false)
{
    std::map<QRgb, int> count;
    std::vector<QPainterPath> paths{v.layout().paths[std::size_t(state)]};
    if (const int inset = vel::map::InsetOf(state); inset >= 0)
        paths.push_back(v.layout().insets[std::size_t(inset)].path);
    for (const QPainterPath &path : paths) {
        const QRect r = path.boundingRect().toAlignedRect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                // Three pixels in from the outline every way, clear of the border's antialiasing.
                bool in = true;
                for (const QPointF d : {QPointF(0, 0), QPointF(3, 0), QPointF(-3, 0), QPointF(0, 3), QPointF(0, -3)})
                    in = in && path.contains(QPointF(x + 0.5, y + 0.5) + d);
                if (!in || !image.rect().contains(x, y))
                    continue;
                const QRgb c = image.pixel(x, y) | 0xFF000000;
                if (withMarks || (c != 0xFF000000 && c != 0xFFFFFFFF))
                    ++count[c];
            }
    }
    return count;
}

QRgb Majority(const std::map<QRgb, int> &count)
{
    if (count.empty())
        return 0;
    return std::max_element(count.begin(), count.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
}

// The pattern over a fill, read from the pixels of an area inside it: "none", "dots" (marks
// apart), "lines" (marks joined along one diagonal) or "cross" (along both).
QString PatternIn(const QImage &image, const QRect &rect, QRgb fill)
{
    const auto marked = [&](int x, int y) {
        if (!rect.contains(x, y))
            return false;
        const QRgb c = image.pixel(x, y) | 0xFF000000;
        return c != fill && vel::ContrastRatio(QColor(c), QColor(fill)) >= 2.0;
    };
    int marks = 0, rising = 0, falling = 0, area = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            ++area;
            if (!marked(x, y))
                continue;
            ++marks;
            rising += marked(x + 1, y - 1);
            falling += marked(x + 1, y + 1);
        }
    if (marks * 50 < area)
        return QStringLiteral("none");
    // Along a line every mark but its ends has a neighbour on it.
    const double up = double(rising) / marks, down = double(falling) / marks;
    if (up < 0.2 && down < 0.2)
        return QStringLiteral("dots");
    if (std::max(up, down) >= 0.7 && std::min(up, down) < 0.2)
        return QStringLiteral("lines");
    // A mark lies on one of the two lines: each direction holds about half.
    if (up >= 0.3 && down >= 0.3)
        return QStringLiteral("cross");
    return QStringLiteral("unclear (%1, %2)").arg(up).arg(down);
}

// A square of 25 pixels well inside a state and clear of its name, to read its pattern in.
std::optional<QRect> ClearSquare(const vel::MapView &v, int state)
{
    const QPainterPath &path = v.layout().paths[std::size_t(state)];
    const QPointF label = v.layout().toView.map(vel::map::LabelPoint(state));
    // The name in its bold 12 pixels, the map's largest, with its halo.
    QFont font = v.font();
    font.setPixelSize(12);
    font.setBold(true);
    const QFontMetricsF fm(font);
    const QStringList lines = vel::MapLabelText(state).split(QLatin1Char('\n'));
    qreal width = 0;
    for (const QString &line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    const QSizeF size(width + 6, fm.height() * lines.size() + 6);
    const QRectF name(label - QPointF(size.width() / 2, size.height() / 2), size);
    const QRect bounds = path.boundingRect().toAlignedRect();
    for (int y = bounds.top(); y + 25 <= bounds.bottom(); y += 4)
        for (int x = bounds.left(); x + 25 <= bounds.right(); x += 4) {
            const QRect square(x, y, 25, 25);
            if (name.intersects(square.adjusted(-4, -4, 4, 4)))
                continue;
            bool inside = true;
            for (int dy = -4; dy <= 29 && inside; dy += 3)
                for (int dx = -4; dx <= 29 && inside; dx += 3)
                    inside = path.contains(QPointF(x + dx, y + dy));
            if (inside)
                return square;
        }
    return std::nullopt;
}

// Red-green colour blindness as Machado, Oliveira and Fernandes (2009) simulate it at full
// severity, on linear RGB; and the CIELAB difference of two colours seen so.
enum class TVision { Normal, Protan, Deutan };
std::array<double, 3> Linear(QRgb c)
{
    const auto lin = [](int v) {
        const double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return {lin(qRed(c)), lin(qGreen(c)), lin(qBlue(c))};
}
std::array<double, 3> Lab(QRgb c, TVision vision)
{
    static const double kProtan[3][3] = {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216},
                                         {-0.003882, -0.048116, 1.051998}};
    static const double kDeutan[3][3] = {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413},
                                         {-0.011820, 0.042940, 0.968881}};
    std::array<double, 3> rgb = Linear(c);
    if (vision != TVision::Normal) {
        const auto &m = vision == TVision::Protan ? kProtan : kDeutan;
        std::array<double, 3> o{};
        for (int i = 0; i < 3; ++i)
            o[i] = std::clamp(m[i][0] * rgb[0] + m[i][1] * rgb[1] + m[i][2] * rgb[2], 0.0, 1.0);
        rgb = o;
    }
    const double X = (0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.95047;
    const double Y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    const double Z = (0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.08883;
    const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(Y) - 16, 500 * (f(X) - f(Y)), 200 * (f(Y) - f(Z))};
}
double DeltaE(QRgb a, QRgb b, TVision vision)
{
    const auto la = Lab(a, vision), lb = Lab(b, vision);
    return std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]);
}

// A dark scheme with the given background (Breeze's #202326, Fusion's darker grey #353535).
QPalette DarkPalette(const QColor &window = QColor(0x20, 0x23, 0x26))
{
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, QColor(0xFC, 0xFC, 0xFC));
    p.setColor(QPalette::Base, QColor(0x14, 0x16, 0x18));
    p.setColor(QPalette::Text, QColor(0xFC, 0xFC, 0xFC));
    p.setColor(QPalette::Button, QColor(0x29, 0x2C, 0x30));
    p.setColor(QPalette::ButtonText, QColor(0xFC, 0xFC, 0xFC));
    p.setColor(QPalette::Highlight, QColor(0x3D, 0xAE, 0xE9));
    p.setColor(QPalette::HighlightedText, QColor(0xFC, 0xFC, 0xFC));
    return p;
}

} // namespace

class TestVelProgress : public QObject {
    Q_OBJECT

    std::optional<QTemporaryDir> dir;
    QString file;
    std::optional<TLearnLog> log;
    std::optional<TfVelProgress> window;
    QPalette original;

    void writeHistory()
    {
        // In the order of their days, as a program writes them: the record counts an answer
        // written later as given later.
        QList<Given> history(std::begin(kHistory), std::end(kHistory));
        std::stable_sort(history.begin(), history.end(),
                         [](const Given &a, const Given &b) { return a.month * 100 + a.day < b.month * 100 + b.day; });
        TLearnLog writer(file);
        for (const Given &g : history) {
            SetLocal(QDate(2026, g.month, g.day), 10);
            QVERIFY(writer.record(g.kind, g.state, QString::fromUtf8(g.answer), g.right));
        }
        QVERIFY(writer.takeMessages().isEmpty());
    }
    // Rows written past the log, as another program (or a hand) would.
    void insertRows(const QString &values)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("past the log"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("INSERT INTO answers (at, kind, state, answer, correct) VALUES ") + values));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("past the log"));
    }
    // Rows no build may read: a kind and a state out of range.
    void writeHostileRows()
    {
        insertRows(QStringLiteral("('2026-12-21T09:00:00.000Z', 99, 1, 'x', 1), ('2026-12-21T09:00:00.000Z', 1, 17, 'x', 1)"));
    }
    // The window for `kind`, shown as the lead's window shows it but not modally.
    void open(int kind)
    {
        SetLocal(kToday, 12);
        log.emplace(file);
        window.emplace(*log, Captions());
        window->Fill(kind);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(&*window));
    }
    QStringList tableRow(int row) const
    {
        QStringList cells;
        for (int c = 0; c < window->tbStates->columnCount(); ++c)
            cells << window->tbStates->item(row, c)->text();
        return cells;
    }
    QStringList tableColumn(int column) const
    {
        QStringList cells;
        for (int r = 0; r < window->tbStates->rowCount(); ++r)
            cells << window->tbStates->item(r, column)->text();
        return cells;
    }
    // Clicks a column's header until it sorts in `order`.
    void sortBy(int column, Qt::SortOrder order)
    {
        QHeaderView *header = window->tbStates->horizontalHeader();
        for (int i = 0; i < 2; ++i) {
            if (header->sortIndicatorSection() == column && header->sortIndicatorOrder() == order)
                break;
            const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(header->sortIndicatorSection(), column);
        QCOMPARE(header->sortIndicatorOrder(), order);
    }
    // What screen readers hear of each state of the map, by state.
    std::map<int, QString> spokenStates() const
    {
        std::map<int, QString> names;
        QAccessibleInterface *map = QAccessible::queryAccessibleInterface(window->mvProgress);
        for (int i = 0; i < map->childCount(); ++i) {
            const QString name = map->child(i)->text(QAccessible::Name);
            for (int s = 1; s <= cNumStates; ++s)
                if (name.startsWith(Name(s) + QLatin1Char(':')))
                    names[s] = name;
        }
        return names;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QDateTime(QDate(2026, 12, 1), QTime(12, 0)).offsetFromUtc() == 3600, "run with TZ=Europe/Berlin");
        QVERIFY2(!qEnvironmentVariableIsEmpty("XDG_DATA_HOME") && !qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"),
                 "CTest gives the test data and settings folders of its own");
        original = QApplication::palette();
    }

    void init()
    {
        vel::SetNowSource(&TestNow);
        dir.emplace(QDir::tempPath() + QStringLiteral("/tst_velprogress-XXXXXX"));
        QVERIFY(dir->isValid());
        file = dir->filePath(QStringLiteral("lernstand.sqlite"));
        writeHistory();
    }

    void cleanup()
    {
        window.reset();
        log.reset();
        dir.reset();
        QApplication::setPalette(original);
        vel::SetNowSource(nullptr);
    }

    // Heading, legend, due states, the table and the chart's text for two kinds; the choice of
    // kinds with the one asked for first.
    void showsTheKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("choice");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("legend");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("history");
        const TLearnCaptions c = Captions();
        QTest::newRow("capitals") << 1 << QStringList{c[1], c[2], c[3], c[4], c[5], c[6], c[7]}
                                  << QStringLiteral("Lernstand: Hauptstädte (Liste)") << QString::fromUtf8(kLegend1)
                                  << QStringLiteral("Heute fällig: 3") << QString::fromUtf8(kHistory1);
        QTest::newRow("map") << 6 << QStringList{c[6], c[1], c[2], c[3], c[4], c[5], c[7]}
                             << QStringLiteral("Lernstand: Lage (Karte)")
                             << QStringLiteral("sicher 0 · festigen 0 · lernen 2 · neu 14")
                             << QStringLiteral("Heute fällig: 1")
                             << QStringLiteral("Letzte 30 Tage: 2 Antworten, 50 % richtig");
        QTest::newRow("never played") << 7 << QStringList{c[7], c[1], c[2], c[3], c[4], c[5], c[6]}
                                      << QStringLiteral("Lernstand: Bundesland zur Hauptstadt")
                                      << QStringLiteral("sicher 0 · festigen 0 · lernen 0 · neu 16")
                                      << QStringLiteral("Heute fällig: 0")
                                      << QStringLiteral("Letzte 30 Tage: keine Antworten");
    }
    void showsTheKind()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, choice);
        QFETCH(QString, heading);
        QFETCH(QString, legend);
        QFETCH(QString, due);
        QFETCH(QString, history);
        open(kind);
        QStringList items;
        for (int i = 0; i < window->cobKind->count(); ++i)
            items << window->cobKind->itemText(i);
        QCOMPARE(items, choice);
        QCOMPARE(window->cobKind->currentText(), choice.first());
        QCOMPARE(window->stHeading->text(), heading);
        QCOMPARE(window->windowTitle(), heading);
        QCOMPARE(window->lgLevels->accessibleName(), legend);
        QCOMPARE(window->laDue->text(), due);
        QCOMPARE(window->chDays->accessibleName(), history);
        QCOMPARE(window->laDay->text(), history);
        QVERIFY(!window->laSkipped->isVisible());
        QCOMPARE(window->tbStates->rowCount(), 16);
        // Read from the painted legend's counts too, "sicher" last here as in cLevelFills.
        const QStringList parts = legend.split(QStringLiteral(" · "));
        QCOMPARE(window->lgLevels->entryText(3), parts[0]);
        QCOMPARE(window->lgLevels->entryText(0), parts[3]);
    }

    // Another kind chosen by the keys: everything shown anew for it, and said.
    void choosingAnotherKind()
    {
        open(1);
        window->cobKind->setFocus();
        QTest::keyClick(window->cobKind, Qt::Key_End);
        QTest::keyClick(window->cobKind, Qt::Key_Up);
        QCOMPARE(window->cobKind->currentText(), QStringLiteral("Lage (Karte)"));
        QCOMPARE(window->stHeading->text(), QStringLiteral("Lernstand: Lage (Karte)"));
        const QString legend = QStringLiteral("sicher 0 · festigen 0 · lernen 2 · neu 14");
        QCOMPARE(window->lgLevels->accessibleName(), legend);
        QCOMPARE(window->laDue->text(), QStringLiteral("Heute fällig: 1"));
        QCOMPARE(window->chDays->accessibleName(), QStringLiteral("Letzte 30 Tage: 2 Antworten, 50 % richtig"));
        QCOMPARE(window->announcement()->message(), legend + QStringLiteral(". Heute fällig: 1."));
        const std::map<int, QString> spoken = spokenStates();
        QCOMPARE(spoken.at(HE), QStringLiteral("Hessen: lernen, 1 von 1 richtig, fällig am 22.12.2026"));
        QCOMPARE(spoken.at(TH), QStringLiteral("Thüringen: lernen, 0 von 1 richtig, fällig am 19.12.2026"));
        QCOMPARE(spoken.at(BY), QStringLiteral("Bayern: neu"));
        QCOMPARE(window->mvProgress->marks()[TH].fill, vel::TMapMark::TFill::LevelLearning);
        QCOMPARE(window->mvProgress->marks()[BY].fill, vel::TMapMark::TFill::LevelNew);
        QCOMPARE(tableRow(TH - 1), (QStringList{Name(TH), QStringLiteral("lernen"), QStringLiteral("0"), QStringLiteral("1"),
                                                QStringLiteral("18.12.2026 10:00"), QStringLiteral("19.12.2026")}));
        QCOMPARE(tableRow(BY - 1), (QStringList{Name(BY), QStringLiteral("neu"), QStringLiteral("0"), QStringLiteral("0"),
                                                QString(), QString()}));
    }

    void tableOfTheStates()
    {
        open(1);
        // Alphabetical at first.
        for (int s = 1; s <= cNumStates; ++s)
            QCOMPARE(tableRow(s - 1), ExpectedRow(s));
        QStringList headers;
        for (int c = 0; c < 6; ++c)
            headers << window->tbStates->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, (QStringList{QStringLiteral("Bundesland"), QStringLiteral("Stufe"), QStringLiteral("Richtig"),
                                       QStringLiteral("Gesamt"), QStringLiteral("Zuletzt"), QStringLiteral("Fällig")}));
        // Heard with the column's name.
        QCOMPARE(window->tbStates->item(BY - 1, 2)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("Richtig 12"));
        QCOMPARE(window->tbStates->item(BW - 1, 5)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("nicht fällig"));
    }

    // By a click on the header: numbers as numbers, days as days, equal ones alphabetically.
    void tableSorts_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("states"); // the first rows' states, top down
        QTest::newRow("due, earliest first")
            << 5 << int(Qt::AscendingOrder)
            << QStringList{Name(BE), Name(NI), Name(SL), Name(HB), Name(SN), Name(BY), Name(BW), Name(BB)};
        QTest::newRow("right, most first")
            << 2 << int(Qt::DescendingOrder)
            << QStringList{Name(BY), Name(NI), Name(BE), Name(SN), Name(SL), Name(BW), Name(BB), Name(HB)};
        QTest::newRow("total, fewest first")
            << 3 << int(Qt::AscendingOrder)
            << QStringList{Name(BW), Name(BB), Name(HH), Name(HE), Name(MV), Name(NW), Name(RP), Name(ST), Name(SH),
                           Name(TH), Name(HB), Name(BE), Name(SN), Name(NI), Name(SL), Name(BY)};
        QTest::newRow("last, latest first")
            << 4 << int(Qt::DescendingOrder)
            << QStringList{Name(HB), Name(SN), Name(BY), Name(SL), Name(NI), Name(BE), Name(BW)};
        QTest::newRow("level, best first")
            << 1 << int(Qt::DescendingOrder)
            << QStringList{Name(BY), Name(NI), Name(BE), Name(SN), Name(HB), Name(SL), Name(BW)};
        QTest::newRow("name, backwards") << 0 << int(Qt::DescendingOrder)
                                         << QStringList{Name(TH), Name(SH), Name(ST), Name(SN), Name(SL)};
    }
    void tableSorts()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QStringList, states);
        open(1);
        sortBy(column, Qt::SortOrder(order));
        QCOMPARE(tableColumn(0).mid(0, states.size()), states);
        // Each row still whole.
        for (int r = 0; r < cNumStates; ++r) {
            const QStringList row = tableRow(r);
            int state = 0;
            for (int s = 1; s <= cNumStates; ++s)
                if (Name(s) == row[0])
                    state = s;
            QCOMPARE(row, ExpectedRow(state));
        }
        // A new kind keeps the order the user chose.
        QTest::keyClick(window->cobKind, Qt::Key_End);
        QTest::keyClick(window->cobKind, Qt::Key_Up);
        QCOMPARE(window->stHeading->text(), QStringLiteral("Lernstand: Lage (Karte)"));
        QCOMPARE(window->tbStates->horizontalHeader()->sortIndicatorSection(), column);
    }

    // Each state's marks and what screen readers hear of it, and the keys walking the map.
    void mapMarksAndNames()
    {
        open(1);
        const vel::TMapMark::TFill fills[] = {vel::TMapMark::TFill::LevelNew, vel::TMapMark::TFill::LevelLearning,
                                              vel::TMapMark::TFill::LevelFirming, vel::TMapMark::TFill::LevelSecure};
        const std::map<int, QString> spoken = spokenStates();
        QCOMPARE(int(spoken.size()), 16);
        for (int s = 1; s <= cNumStates; ++s) {
            QCOMPARE(window->mvProgress->marks()[s].fill, fills[Level1(s)]);
            QCOMPARE(spoken.at(s), ExpectedSpoken(s));
            QVERIFY(window->mvProgress->named(s));
        }
        QCOMPARE(window->mvProgress->mode(), vel::MapView::TMode::MarksOnly);

        // The keys: Tab from the choice to the map, whose focused state screen readers hear; an
        // arrow moves it.
        window->cobKind->setFocus();
        QTest::keyClick(window->cobKind, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window->mvProgress);
        QAccessibleInterface *map = QAccessible::queryAccessibleInterface(window->mvProgress);
        const int first = window->mvProgress->focused();
        QVERIFY(first > 0);
        QCOMPARE(map->focusChild()->text(QAccessible::Name), ExpectedSpoken(first));
        // Seen in words below the map too.
        QTRY_COMPARE(window->laState->text(), ExpectedSpoken(first));
        bool moved = false;
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right}) {
            QTest::keyClick(window->mvProgress, key);
            if (window->mvProgress->focused() != first) {
                moved = true;
                break;
            }
        }
        QVERIFY(moved);
        QCOMPARE(map->focusChild()->text(QAccessible::Name), ExpectedSpoken(window->mvProgress->focused()));
        QTRY_COMPARE(window->laState->text(), ExpectedSpoken(window->mvProgress->focused()));
        QTest::keyClick(window->mvProgress, Qt::Key_Tab);
        QTRY_COMPARE(window->laState->text(), QString());
    }

    // The names are written on the map where they have room, and left off a small map, whose
    // states are still heard and told below it.
    void namesWhereTheyFit()
    {
        open(1);
        const auto namedStates = [&] {
            int n = 0;
            for (int s = 1; s <= cNumStates; ++s)
                n += window->mvProgress->named(s);
            return n;
        };
        QCOMPARE(namedStates(), 16);
        window->resize(760, 460);
        QTRY_COMPARE(namedStates(), 0);
        QVERIFY(window->mvProgress->height() < 330);
        // The marks stay.
        QCOMPARE(window->mvProgress->marks()[BY].fill, vel::TMapMark::TFill::LevelSecure);
        QCOMPARE(spokenStates().at(BY), ExpectedSpoken(BY));
        window->resize(1280, 760);
        QTRY_COMPARE(namedStates(), 16);
    }

    void tabOrder()
    {
        open(1);
        window->cobKind->setFocus();
        QList<QWidget *> seen{QApplication::focusWidget()};
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget();
        }
        QCOMPARE(seen, (QList<QWidget *>{window->cobKind, window->mvProgress, window->tbStates, window->chDays,
                                         window->btExport, window->btReset, window->btClose}));
    }

    // The fills as painted: one colour per level, the light scheme's as designed; the four apart
    // for normal sight and under simulated protanopia and deuteranopia, in light and dark; each
    // with its pattern; the legend's swatches as the map.
    void paintedLevels_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("background");
        QTest::newRow("light") << false << QColor();
        QTest::newRow("dark") << true << QColor(0x20, 0x23, 0x26);
        QTest::newRow("dark grey") << true << QColor(0x35, 0x35, 0x35);
    }
    void paintedLevels()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, background);
        if (dark)
            QApplication::setPalette(DarkPalette(background));
        open(1);
        // Large, so that the states have room beside their names to read the patterns in.
        window->resize(1900, 1250);
        QTest::qWait(20);
        vel::MapView &map = *window->mvProgress;
        QVERIFY2(map.width() >= 700 && map.height() >= 800, qPrintable(QStringLiteral("%1x%2").arg(map.width()).arg(map.height())));
        const QImage image = map.grab().toImage();
        std::array<std::optional<QRgb>, 4> levelColour;
        for (int s = 1; s <= cNumStates; ++s) {
            const QRgb fill = Majority(Inside(map, image, s));
            QVERIFY2(fill != 0, qPrintable(Name(s)));
            auto &expected = levelColour[std::size_t(Level1(s))];
            if (!expected)
                expected = fill;
            QVERIFY2(fill == *expected, qPrintable(Name(s) + QStringLiteral(": ") + QColor(fill).name()));
        }
        if (!dark) {
            // As designed on a light background: grey, orange, light and dark blue.
            QCOMPARE(QColor(*levelColour[0]), QColor(0xE6, 0xE6, 0xE6));
            QCOMPARE(QColor(*levelColour[1]), QColor(0xF0, 0xA8, 0x30));
            QCOMPARE(QColor(*levelColour[2]), QColor(0x6A, 0xAE, 0xE0));
            QCOMPARE(QColor(*levelColour[3]), QColor(0x2F, 0x6D, 0xB8));
        }
        background = window->palette().color(QPalette::Window);
        for (int a = 0; a < 4; ++a) {
            // Parted from the background by 3 : 1 in the dark, where the black borders are not.
            if (dark)
                QVERIFY2(vel::ContrastRatio(QColor(*levelColour[a]), background) >= 3.0,
                         qPrintable(QColor(*levelColour[a]).name()));
            // The borders (black in both schemes) on every fill.
            QVERIFY(vel::ContrastRatio(QColor(*levelColour[a]), Qt::black) >= 3.0);
            for (int b = a + 1; b < 4; ++b)
                for (const TVision vision : {TVision::Normal, TVision::Protan, TVision::Deutan}) {
                    const double d = DeltaE(*levelColour[a], *levelColour[b], vision);
                    QVERIFY2(d >= 20.0, qPrintable(QStringLiteral("levels %1 and %2 (%3, %4) differ by %5 in vision %6")
                                                      .arg(a).arg(b).arg(QColor(*levelColour[a]).name(),
                                                                         QColor(*levelColour[b]).name())
                                                      .arg(d).arg(int(vision))));
                }
        }
        // The patterns, read where a large state has no name written: Brandenburg neu,
        // Sachsen lernen, Niedersachsen festigen, Bayern sicher.
        const struct {
            int state;
            const char *pattern;
        } patterns[] = {{BB, "none"}, {SN, "dots"}, {NI, "lines"}, {BY, "cross"}};
        for (const auto &p : patterns) {
            const std::optional<QRect> square = ClearSquare(map, p.state);
            QVERIFY2(square, qPrintable(Name(p.state)));
            const QString seen = PatternIn(image, *square, *levelColour[std::size_t(Level1(p.state))]);
            QVERIFY2(seen == QLatin1String(p.pattern), qPrintable(Name(p.state) + QStringLiteral(": ") + seen));
        }

        // The legend: each swatch in the colour and pattern of its level on the map.
        const QImage legend = window->lgLevels->grab().toImage();
        const char *const swatchPatterns[] = {"none", "dots", "lines", "cross"};
        for (int level = 0; level < 4; ++level) {
            const QRect r = window->lgLevels->swatchRect(level).adjusted(2, 2, -2, -2);
            std::map<QRgb, int> count;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    ++count[legend.pixel(x, y) | 0xFF000000];
            QCOMPARE(QColor(Majority(count)), QColor(*levelColour[std::size_t(level)]));
            QCOMPARE(PatternIn(legend, r, *levelColour[std::size_t(level)]), QLatin1String(swatchPatterns[level]));
        }
    }

    // The land around a city state in its box is the neighbouring states' own, filled as they
    // are on the map by their level (kind 1: Brandenburg and Schleswig-Holstein neu, Niedersachsen
    // festigen), not in a colour of its own that the legend does not have.
    void cityBoxesSurroundingsByLevel_data()
    {
        QTest::addColumn<int>("city");
        QTest::addColumn<int>("around");
        QTest::addColumn<QColor>("fill");
        const QColor neu(0xE6, 0xE6, 0xE6), festigen(0x6A, 0xAE, 0xE0);
        QTest::newRow("Berlin's box, Brandenburg") << int(BE) << int(BB) << neu;
        QTest::newRow("Bremen's box, Niedersachsen") << int(HB) << int(NI) << festigen;
        QTest::newRow("Hamburg's box, Niedersachsen") << int(HH) << int(NI) << festigen;
        QTest::newRow("Hamburg's box, Schleswig-Holstein") << int(HH) << int(SH) << neu;
    }
    void cityBoxesSurroundingsByLevel()
    {
        QFETCH(int, city);
        QFETCH(int, around);
        QFETCH(QColor, fill);
        open(1);
        window->resize(1900, 1250);
        QTest::qWait(20);
        vel::MapView &map = *window->mvProgress;
        const QImage image = map.grab().toImage();
        const vel::map::TMapLayout &layout = map.layout();
        const auto &inset = layout.insets[std::size_t(vel::map::InsetOf(city))];
        // The neighbour's outline on the map, taken into the box's enlargement and cut to the
        // box; the city state and its name below it left out.
        QPainterPath box;
        box.addRect(inset.box);
        const QPainterPath piece = inset.toView.map(layout.toView.inverted().map(layout.paths[std::size_t(around)]))
                                       .intersected(box);
        QVERIFY2(!piece.isEmpty(), qPrintable(Name(around)));
        std::map<QRgb, int> count;
        const QRect r = piece.boundingRect().toAlignedRect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                bool in = true;
                for (const QPointF d : {QPointF(0, 0), QPointF(3, 0), QPointF(-3, 0), QPointF(0, 3), QPointF(0, -3)}) {
                    const QPointF at = QPointF(x + 0.5, y + 0.5) + d;
                    in = in && piece.contains(at) && !inset.path.contains(at) && inset.box.adjusted(2, 2, -2, -2).contains(at);
                }
                if (!in || !image.rect().contains(x, y))
                    continue;
                const QRgb c = image.pixel(x, y) | 0xFF000000;
                if (c != 0xFF000000 && c != 0xFFFFFFFF)
                    ++count[c];
            }
        QVERIFY2(!count.empty(), qPrintable(Name(around)));
        QCOMPARE(QColor(Majority(count)), fill);
        // The city state itself keeps its level in its box (Berlin festigen, Bremen lernen, Hamburg neu).
        const QColor cityFill = city == BE ? QColor(0x6A, 0xAE, 0xE0) : city == HB ? QColor(0xF0, 0xA8, 0x30)
                                                                               : QColor(0xE6, 0xE6, 0xE6);
        QCOMPARE(QColor(Majority(Inside(map, image, city))), cityFill);
    }

    // The chart: its text alternative, the day the keys are on told in the line below and to
    // screen readers, and the bars as painted, right below and wrong above.
    void chart()
    {
        open(1);
        vel::DayChart *chart = window->chDays;
        QCOMPARE(chart->days().size(), 30);
        QCOMPARE(chart->accessibleName(), QString::fromUtf8(kHistory1));
        chart->setFocus(Qt::TabFocusReason);
        QCOMPARE(window->laDay->text(), QStringLiteral("Montag, 21.12.2026: 2 Antworten, 1 richtig (50 %)"));
        QCOMPARE(chart->accessibleDescription(), window->laDay->text());
        QTest::keyClick(chart, Qt::Key_Left);
        const QString sunday = QStringLiteral("Sonntag, 20.12.2026: 3 Antworten, 2 richtig (67 %)");
        QCOMPARE(window->laDay->text(), sunday);
        QCOMPARE(window->announcement()->message(), sunday);
        QTest::keyClick(chart, Qt::Key_Left);
        QCOMPARE(window->laDay->text(), QStringLiteral("Samstag, 19.12.2026: 2 Antworten, 2 richtig (100 %)"));
        QTest::keyClick(chart, Qt::Key_Home);
        QCOMPARE(window->laDay->text(), QStringLiteral("Sonntag, 22.11.2026: 1 Antwort, 1 richtig (100 %)"));
        QTest::keyClick(chart, Qt::Key_Right);
        QCOMPARE(window->laDay->text(), QStringLiteral("Montag, 23.11.2026: 1 Antwort, 1 richtig (100 %)"));
        QTest::keyClick(chart, Qt::Key_Right);
        QTest::keyClick(chart, Qt::Key_Right);
        QCOMPARE(window->laDay->text(), QStringLiteral("Mittwoch, 25.11.2026: 1 Antwort, 1 richtig (100 %)"));
        QTest::keyClick(chart, Qt::Key_Right);
        QCOMPARE(window->laDay->text(), QStringLiteral("Donnerstag, 26.11.2026: 1 Antwort, 1 richtig (100 %)"));
        QTest::keyClick(chart, Qt::Key_Right);
        QCOMPARE(window->laDay->text(), QStringLiteral("Freitag, 27.11.2026: keine Antworten"));
        QTest::keyClick(chart, Qt::Key_End);
        QCOMPARE(chart->focusedDay(), 29);
        // The pointer over a day tells it too.
        QTest::mouseMove(chart, chart->daySlot(28).center());
        QCOMPARE(window->laDay->text(), sunday);

        // As painted, along the middle of a day's bar from the bottom: Sunday's two right ones in
        // one colour, then its wrong one in another, half as high; Friday 27.11. has none.
        chart->clearFocus();
        QTest::mouseMove(window->stHeading);
        const QImage image = chart->grab().toImage();
        const auto runs = [&](int day) {
            const QRect slot = chart->daySlot(day);
            const int x = slot.center().x();
            QList<std::pair<QRgb, int>> r; // colour, length, bottom up, marks and fills taken apart
            for (int y = slot.bottom() - 1; y > slot.top(); --y) {
                const QRgb c = image.pixel(x, y) | 0xFF000000;
                if (!r.isEmpty() && r.back().first == c)
                    ++r.back().second;
                else
                    r.append({c, 1});
            }
            return r;
        };
        const QRgb background = window->palette().color(QPalette::Window).rgb() | 0xFF000000;
        int rightHeight = 0, wrongHeight = 0;
        QRgb right = 0;
        std::set<QRgb> above;
        for (const auto &[colour, length] : runs(28)) {
            if (colour == background)
                break;
            if (!right)
                right = colour;
            if (colour == right && above.empty())
                rightHeight += length;
            else {
                above.insert(colour);
                wrongHeight += length;
            }
        }
        QVERIFY2(rightHeight > 0 && wrongHeight > 0, qPrintable(QStringLiteral("%1 %2").arg(rightHeight).arg(wrongHeight)));
        QVERIFY2(std::abs(rightHeight - 2 * wrongHeight) <= 3, qPrintable(QStringLiteral("%1 %2").arg(rightHeight).arg(wrongHeight)));
        // Three answers are the most of any day: its bar fills the chart's height.
        QVERIFY2(std::abs(rightHeight + wrongHeight - chart->daySlot(28).height()) <= 3,
                 qPrintable(QStringLiteral("%1 of %2").arg(rightHeight + wrongHeight).arg(chart->daySlot(28).height())));
        QVERIFY(!above.count(right));
        // The wrong ones hatched: more than one colour in their part.
        QVERIFY(above.size() >= 2);
        int empty = 0;
        for (const auto &[colour, length] : runs(5))
            if (colour != background)
                empty += length;
        QVERIFY2(empty <= 2, qPrintable(QString::number(empty))); // at most the base line
    }

    // Rows stamped in the future (a clock once wrong): the window says how many, once; they count
    // as given when read, and the kind's history shows them today.
    void answersFromTheFuture()
    {
        insertRows(QStringLiteral("('2031-06-01T08:00:00.000Z', 7, 1, 'Stuttgart', 1),"
                                  " ('2031-06-02T08:00:00.000Z', 7, 2, 'Nürnberg', 0)"));
        open(7);
        QCOMPARE(window->laSkipped->text(),
                 QStringLiteral("2 Antworten tragen ein Datum in der Zukunft; sie zählen als zuletzt gegeben"));
        QVERIFY(window->laSkipped->isVisible());
        QCOMPARE(window->lgLevels->accessibleName(), QStringLiteral("sicher 0 · festigen 0 · lernen 2 · neu 14"));
        // Bayern wrong "now" (21.12.2026 12:00 in Berlin): due the next day.
        QCOMPARE(window->laDue->text(), QStringLiteral("Heute fällig: 0"));
        QCOMPARE(window->chDays->accessibleName(), QStringLiteral("Letzte 30 Tage: 2 Antworten, 50 % richtig"));
        QVERIFY(window->accessibleDescription().contains(QStringLiteral("Datum in der Zukunft")));
    }

    // Another program holds the record whole while the window opens (a rollback journal, on a
    // network home): the window does not wait, says so, and shows the record once it is free.
    void heldByAnotherProgram()
    {
        const QString table = dir->filePath(QStringLiteral("mountinfo"));
        {
            QFile t(table);
            QVERIFY(t.open(QIODevice::WriteOnly));
            t.write("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n95 22 0:52 /export " + QFile::encodeName(dir->path())
                    + " rw - nfs4 server:/export rw\n");
        }
        {
            // Into the rollback journal first, as on such a home.
            TLearnLog network(file, table);
            QVERIFY(network.record(3, 1, QStringLiteral("x"), true));
        }
        std::optional<QSqlDatabase> holder;
        holder.emplace(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder")));
        holder->setDatabaseName(file);
        QVERIFY(holder->open());
        QVERIFY(QSqlQuery(*holder).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        SetLocal(kToday, 12);
        log.emplace(file, table);
        window.emplace(*log, Captions());
        window->Fill(1);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(&*window));
        QCOMPARE(window->laSkipped->text(),
                 QStringLiteral("Der Lernstand wird gerade von einem anderen Programm geschrieben; er wird gleich "
                                "aktualisiert"));
        QVERIFY(window->laSkipped->isVisible());
        QCOMPARE(window->lgLevels->accessibleName(), QStringLiteral("sicher 0 · festigen 0 · lernen 0 · neu 16"));
        QTest::qWait(1000);
        QVERIFY(window->laSkipped->isVisible()); // still held
        QVERIFY(QSqlQuery(*holder).exec(QStringLiteral("ROLLBACK")));
        holder->close();
        holder.reset();
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        QTRY_VERIFY_WITH_TIMEOUT(!window->laSkipped->isVisible(), 3000);
        QCOMPARE(window->lgLevels->accessibleName(), QString::fromUtf8(kLegend1));
    }

    // Exportieren: the real file dialog, with lernstand.csv offered; the file written; the message
    // says how many rows went out and how many were skipped, and the window says it too.
    void exportThroughTheWindow()
    {
        writeHostileRows();
        open(1);
        QCOMPARE(window->laSkipped->text(), QStringLiteral("2 fehlerhafte Einträge übersprungen"));
        QVERIFY(window->laSkipped->isVisible());
        const QString target = dir->filePath(QStringLiteral("ausgabe.csv"));
        QString offered;
        QList<BoxSeen> boxes;
        ModalDriver driver([&](QWidget *w) {
            if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
                auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                offered = name->text();
                // Set whole: typed, the name's completion would take the Return.
                name->setText(target);
                QTest::keyClick(name, Qt::Key_Return);
                if (dialog->isVisible())
                    dialog->reject(); // so that the test fails rather than waits
            } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
                boxes << Seen(box);
                box->button(QMessageBox::Ok)->click();
            }
        });
        QTest::mouseClick(window->btExport, Qt::LeftButton);
        QCOMPARE(offered, QStringLiteral("lernstand.csv"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Lernstand exportieren"));
        QCOMPARE(boxes[0].text, QStringLiteral("31 Antworten exportiert, 2 fehlerhafte Zeilen übersprungen."));
        QFile csv(target);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().split('\n');
        QCOMPARE(lines.size(), 1 + 31 + 1); // the header, the rows, nothing after the last CRLF
        QCOMPARE(lines[0], QByteArray("\xEF\xBB\xBFZeitpunkt;Quizart;Bundesland;Antwort;Ergebnis\r"));
        QCOMPARE(lines[1], QString::fromUtf8("2026-11-10T09:00:00.000Z;Hauptstädte (Liste);Bayern;Nürnberg;falsch\r").toUtf8());
        QCOMPARE(lines[31], QString::fromUtf8("2026-12-21T09:00:00.000Z;Lage (Karte);Hessen;Hessen;richtig\r").toUtf8());
        // Nothing of the record changed.
        QCOMPARE(window->lgLevels->accessibleName(), QString::fromUtf8(kLegend1));
    }

    void exportCancelled()
    {
        open(1);
        QList<BoxSeen> boxes;
        ModalDriver driver([&](QWidget *w) {
            if (auto *dialog = qobject_cast<QFileDialog *>(w))
                dialog->reject();
            else if (auto *box = qobject_cast<QMessageBox *>(w)) {
                boxes << Seen(box);
                box->button(QMessageBox::Ok)->click();
            }
        });
        QTest::mouseClick(window->btExport, Qt::LeftButton);
        QVERIFY(boxes.isEmpty());
        QVERIFY(QDir(dir->path()).entryList({QStringLiteral("*.csv")}, QDir::Files).isEmpty());
    }

    // Zurücksetzen: asked first, in German; yes sets the file aside (renamed) and the window shows
    // an empty record; no changes nothing.
    void reset_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void reset()
    {
        QFETCH(bool, confirm);
        open(1);
        QList<BoxSeen> boxes;
        ModalDriver driver([&](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                boxes << Seen(box);
                // Answered by the keys: the button wanted, then Space.
                QAbstractButton *b = box->button(confirm ? QMessageBox::Yes : QMessageBox::No);
                b->setFocus();
                QTest::keyClick(b, Qt::Key_Space);
            }
        });
        QTest::mouseClick(window->btReset, Qt::LeftButton);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Lernstand zurücksetzen"));
        QVERIFY2(boxes[0].text.startsWith(QStringLiteral("Den ganzen Lernstand aller Quizarten zurücksetzen?")),
                 qPrintable(boxes[0].text));
        QCOMPARE(boxes[0].buttons, (QStringList{QStringLiteral("Abbrechen"), QStringLiteral("Zurücksetzen")}));
        const QStringList aside = QDir(dir->path()).entryList({QStringLiteral("lernstand.sqlite.zurückgesetzt-*")}, QDir::Files);
        if (!confirm) {
            QVERIFY(aside.isEmpty());
            QCOMPARE(window->lgLevels->accessibleName(), QString::fromUtf8(kLegend1));
            QCOMPARE(window->laDue->text(), QStringLiteral("Heute fällig: 3"));
            return;
        }
        QCOMPARE(aside.size(), 1);
        // The answers are all in the file set aside.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("aside"));
            db.setDatabaseName(dir->filePath(aside[0]));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM answers")) && q.next());
            QCOMPARE(q.value(0).toInt(), 31);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("aside"));
        QCOMPARE(window->lgLevels->accessibleName(), QStringLiteral("sicher 0 · festigen 0 · lernen 0 · neu 16"));
        QCOMPARE(window->laDue->text(), QStringLiteral("Heute fällig: 0"));
        QCOMPARE(window->chDays->accessibleName(), QStringLiteral("Letzte 30 Tage: keine Antworten"));
        for (int s = 1; s <= cNumStates; ++s) {
            QCOMPARE(tableRow(s - 1), (QStringList{Name(s), QStringLiteral("neu"), QStringLiteral("0"), QStringLiteral("0"),
                                                   QString(), QString()}));
            QCOMPARE(window->mvProgress->marks()[s].fill, vel::TMapMark::TFill::LevelNew);
        }
        QCOMPARE(spokenStates().at(BY), QStringLiteral("Bayern: neu"));
    }

    // A damaged record: set aside by the log, whose message the window shows once it is up, in a
    // warning; the window shows an empty record and closes with Escape.
    void damagedRecordSaid()
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
        f.close();
        SetLocal(kToday, 12);
        log.emplace(file);
        window.emplace(*log, Captions());
        QList<BoxSeen> boxes;
        bool windowUp = false;
        ModalDriver driver([&](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                boxes << Seen(box);
                box->button(QMessageBox::Ok)->click();
            } else if (w == &*window) {
                windowUp = true;
                // The warning comes after the window.
                QTimer::singleShot(300, w, [w] { QTest::keyClick(w, Qt::Key_Escape); });
            }
        });
        QCOMPARE(window->ShowModal(1), int(QDialog::Rejected));
        QVERIFY(windowUp);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Lernstand"));
        const QStringList aside = QDir(dir->path()).entryList({QStringLiteral("lernstand.sqlite.beschädigt-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QVERIFY2(boxes[0].text.contains(aside[0]), qPrintable(boxes[0].text));
        QCOMPARE(window->lgLevels->accessibleName(), QStringLiteral("sicher 0 · festigen 0 · lernen 0 · neu 16"));
    }

    // On the screen it runs on (CTest: also 1366 x 768 at 150 %): the whole window within the
    // screen's free room, every part at a usable size.
    void fitsTheScreen()
    {
        SetLocal(kToday, 12);
        log.emplace(file);
        window.emplace(*log, Captions());
        const QRect room = window->screen()->availableGeometry();
        if (const QByteArray want = qgetenv("VELORA_TEST_SCREEN"); !want.isEmpty())
            QCOMPARE(QStringLiteral("%1x%2").arg(room.width()).arg(room.height()), QString::fromLatin1(want));
        QRect frame, map, table, chart, close;
        ModalDriver driver([&](QWidget *w) {
            if (w != &*window)
                return;
            frame = w->frameGeometry();
            const auto inWindow = [&](QWidget *c) { return QRect(c->mapTo(w, QPoint(0, 0)), c->size()); };
            map = inWindow(window->mvProgress);
            table = inWindow(window->tbStates);
            chart = inWindow(window->chDays);
            close = inWindow(window->btClose);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QCOMPARE(window->ShowModal(1), int(QDialog::Rejected));
        QVERIFY2(room.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6").arg(frame.x()).arg(frame.y())
                                                      .arg(frame.width()).arg(frame.height()).arg(room.width()).arg(room.height())));
        QVERIFY2(map.width() >= 250 && map.height() >= 210, qPrintable(QStringLiteral("%1x%2").arg(map.width()).arg(map.height())));
        // Four rows of the table at least; it scrolls for the others.
        QVERIFY(table.height() >= 5 * window->tbStates->verticalHeader()->defaultSectionSize());
        QVERIFY(chart.height() >= window->chDays->minimumSizeHint().height());
        const QRect client(QPoint(0, 0), window->size());
        for (const QRect &r : {map, table, chart, close})
            QVERIFY(client.contains(r));
    }
};

VEL_TEST_MAIN(TestVelProgress)

#include "tst_velprogress.moc"
