// The flag picker: cell drawing, selection, the hand-over to the quiz, and load failures.
#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <set>

#include "platform/imagecell.h"
#include "platform/jpegloader.h"
#include "testutil.h"
#include "platform/announcer.h"
#include "velflags/velflags.h"
#include "velquiz/velquiz.h"

using testutil::Click;
using testutil::MessageBoxWatcher;
using testutil::TypeText;

namespace {

QImage Filled(QSize size, QColor color)
{
    QImage img(size, QImage::Format_RGB888);
    img.fill(color);
    return img;
}

// Runs `step` once the picker is shown and its flags are loaded; the step ends the showing.
void WhenPickerShown(std::function<void(TfVelFlags *)> step)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        TfVelFlags *p = fVelFlags;
        if (!p || !p->isVisible() || QApplication::activeModalWidget() != p)
            return;
        for (int k = 1; k <= 16; ++k)
            if (p->cellFlag(k) == 0)
                return; // still loading
        timer->stop();
        timer->deleteLater();
        step(p);
    });
    timer->start();
}

// Writes `picture` as a JPEG file (by Qt's writer, not by the loader under test).
bool WriteJpeg(const QString &path, const QImage &picture, bool progressive = false)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(picture);
}

// A picture whose left half is red and right half blue, so that where it is drawn can be seen.
QImage Halves(QSize size)
{
    QImage img = Filled(size, Qt::red);
    QPainter(&img).fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), Qt::blue);
    return img;
}

bool Near(QColor a, QColor b, int tolerance = 40)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Whether the keyboard focus line is drawn on the cell: black and white dashes, four pixels each,
// down its left side inside the selection frame. No flag has that pattern there.
bool FocusLineDrawn(QWidget *cell)
{
    const QImage shot = cell->grab().toImage();
    int alternations = 0;
    for (int y = 12; y + 4 < shot.height() - 12; ++y) {
        const QColor a = shot.pixelColor(6, y), b = shot.pixelColor(6, y + 4);
        if ((a == QColor(Qt::black) && b == QColor(Qt::white)) || (a == QColor(Qt::white) && b == QColor(Qt::black)))
            ++alternations;
    }
    return alternations >= 8;
}

int CellShowing(TfVelFlags *p, int flag)
{
    for (int k = 1; k <= 16; ++k)
        if (p->cellFlag(k) == flag)
            return k;
    return 0;
}

void ClickCell(TfVelFlags *p, int k, QPoint at = QPoint(100, 50)) { QTest::mouseClick(p->cell(k), Qt::LeftButton, {}, at); }

} // namespace

class TestVelFlags : public QObject, protected testutil::FlagQuizFixture {
    Q_OBJECT



private slots:
    void init() { openFlagQuiz(); }
    void cleanup() { closeFlagQuiz(); }

    void cellRule_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<QRect>("drawn");
        QTest::newRow("larger, wide") << QSize(400, 100) << false << QRect(0, 0, 200, 50);
        QTest::newRow("larger, tall") << QSize(100, 300) << false << QRect(0, 0, 33, 100);
        QTest::newRow("larger in one direction") << QSize(150, 120) << false << QRect(0, 0, 125, 100);
        QTest::newRow("larger, stretch on") << QSize(400, 300) << true << QRect(0, 0, 133, 100);
        QTest::newRow("smaller, own size") << QSize(150, 90) << false << QRect(0, 0, 150, 90);
        QTest::newRow("smaller, stretched") << QSize(150, 90) << true << QRect(0, 0, 166, 100);
        QTest::newRow("smaller flat, stretched") << QSize(100, 20) << true << QRect(0, 0, 200, 40);
        QTest::newRow("equal") << QSize(200, 100) << false << QRect(0, 0, 200, 100);
        QTest::newRow("equal, stretched") << QSize(200, 100) << true << QRect(0, 0, 200, 100);
        QTest::newRow("empty") << QSize(0, 0) << true << QRect();
        QTest::newRow("no height") << QSize(50, 0) << false << QRect();
        QTest::newRow("huge") << QSize(60000, 60000) << false << QRect(0, 0, 100, 100);
    }
    void cellRule()
    {
        QFETCH(QSize, picture);
        QFETCH(bool, stretch);
        QFETCH(QRect, drawn);
        QCOMPARE(vel::CellDrawRect(picture, QSize(200, 100), stretch), drawn);
    }

    void cellPaintsFromTheTopLeft_data()
    {
        QTest::addColumn<bool>("stretch");
        QTest::newRow("own size") << false;
        QTest::newRow("stretched") << true;
    }
    void cellPaintsFromTheTopLeft()
    {
        QFETCH(bool, stretch);
        vel::ImageCell cell;
        cell.resize(200, 100);
        cell.setPicture(Filled(QSize(150, 90), Qt::red));
        cell.setStretch(stretch);
        const QImage shot = cell.grab().toImage();
        const QRect expected = stretch ? QRect(0, 0, 166, 100) : QRect(0, 0, 150, 90);
        const QColor red(Qt::red);
        // Inside the drawn rectangle, clear of the selection frame, the picture shows.
        QCOMPARE(shot.pixelColor(5, 5), red);
        QCOMPARE(shot.pixelColor(expected.right() - 4, 50), red);
        QCOMPARE(shot.pixelColor(50, expected.bottom() - 4), red);
        QVERIFY(shot.pixelColor(expected.right() + 4, 50) != red);
        if (stretch) {
            // The marked cell is framed as well, all around its 200 x 100 rectangle.
            const QColor frame = cell.palette().color(QPalette::Highlight);
            for (QPoint at : {QPoint(0, 0), QPoint(199, 50), QPoint(100, 99), QPoint(0, 99)})
                QCOMPARE(shot.pixelColor(at), frame);
        } else {
            QCOMPARE(shot.pixelColor(0, 0), red);
            QVERIFY(shot.pixelColor(50, 95) != red);
        }
    }

    void cellTakesClicksAnywhere()
    {
        vel::ImageCell cell; // empty: a click on a cell without picture counts too
        cell.resize(200, 100);
        int clicks = 0;
        connect(&cell, &vel::ImageCell::clicked, [&] { ++clicks; });
        for (QPoint at : {QPoint(0, 0), QPoint(199, 99), QPoint(199, 0), QPoint(180, 95)})
            QTest::mouseClick(&cell, Qt::LeftButton, {}, at);
        QCOMPARE(clicks, 4);
        QTest::mouseClick(&cell, Qt::RightButton, {}, QPoint(10, 10));
        QCOMPARE(clicks, 4);
    }

    // A camera-size file is decoded small, but drawn by the rule on its own size: 4000 × 3000 into
    // 200 × 100 is w = 200, h = 3000 × 200 div 4000 = 150 > 100, so h = 100, w = 4000 × 100 div
    // 3000 = 133, stretched or not.
    void cellDrawsLargeFileBySize_data()
    {
        QTest::addColumn<bool>("stretch");
        QTest::newRow("own size") << false;
        QTest::newRow("stretched") << true;
    }
    void cellDrawsLargeFileBySize()
    {
        QFETCH(bool, stretch);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(WriteJpeg(path, Halves(QSize(4000, 3000))));
        vel::ImageCell cell;
        cell.resize(200, 100);
        cell.loadFromFile(path);
        cell.setStretch(stretch);
        QCOMPARE(cell.pictureSize(), QSize(4000, 3000));
        QCOMPARE(cell.drawRect(), QRect(0, 0, 133, 100));
        // Decoded at what is drawn (one device pixel per pixel here), not at the file's size.
        QCOMPARE(cell.picture().size(), QSize(133, 100));
        const QImage shot = cell.grab().toImage();
        QVERIFY(Near(shot.pixelColor(30, 50), Qt::red));
        QVERIFY(Near(shot.pixelColor(100, 50), Qt::blue));
        QVERIFY(Near(shot.pixelColor(128, 95), Qt::blue));
        QVERIFY(!Near(shot.pixelColor(140, 50), Qt::blue)); // right of 133: nothing drawn
    }

    void failedLoadKeepsThePicture()
    {
        vel::ImageCell cell;
        cell.setPicture(Filled(QSize(10, 10), Qt::blue));
        QVERIFY_THROWS_EXCEPTION(vel::LoadError, cell.loadFromFile(QStringLiteral("./nonexistent/1.jpg")));
        QCOMPARE(cell.picture().size(), QSize(10, 10));
    }

    void pickerAsDesigned()
    {
        QCOMPARE(flags->windowTitle(), QStringLiteral("Velora"));
        QCOMPARE(flags->size(), QSize(848, 587));
        QCOMPARE(flags->minimumSize(), flags->maximumSize());
        const Qt::WindowFlags f = flags->windowFlags();
        QVERIFY(!(f & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                       | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint)));
        QCOMPARE(flags->stTitle->text(), QStringLiteral("Bundesländer-Flaggen."));
        QCOMPARE(flags->stTitle->font().pixelSize(), 27);
        QVERIFY(flags->stTitle->font().bold());
        QCOMPARE(flags->stTitle->geometry(), QRect(169, 10, 510, 46));
        // The hint grows to its whole text, as labels do, within the window.
        QCOMPARE(flags->laSelect->pos(), QPoint(10, 65));
        QVERIFY(flags->laSelect->width() >= 545 && flags->laSelect->geometry().right() < 848);
        QVERIFY(QFontMetrics(flags->laSelect->font()).horizontalAdvance(flags->laSelect->text())
                <= flags->laSelect->width());
        QCOMPARE(flags->btOK->geometry(), QRect(746, 552, 94, 31));
        QCOMPARE(flags->btOK->font().pixelSize(), 17);
        QVERIFY(!flags->btOK->isDefault());
        QVERIFY(!flags->btOK->autoDefault());
        const int lefts[] = {10, 220, 430, 640}, tops[] = {110, 220, 330, 440};
        for (int k = 1; k <= 16; ++k)
            QCOMPARE(flags->cell(k)->geometry(), QRect(lefts[(k - 1) % 4], tops[(k - 1) / 4], 200, 100));
        QVERIFY(!flags->isVisible());
    }

    void everyShowingPlacesEachFlagOnce()
    {
        QList<QList<int>> arrangements;
        for (int showing = 0; showing < 4; ++showing) {
            WhenPickerShown([&](TfVelFlags *p) {
                QList<int> cells;
                std::set<int> seen;
                for (int k = 1; k <= 16; ++k) {
                    cells << p->cellFlag(k);
                    seen.insert(p->cellFlag(k));
                    QVERIFY(!p->cell(k)->picture().isNull());
                    QVERIFY(!p->cell(k)->stretch());
                }
                QCOMPARE(seen.size(), std::size_t(16));
                QCOMPARE(*seen.begin(), 1);
                QCOMPARE(*seen.rbegin(), 16);
                QCOMPARE(p->selectedCell(), 0);
                arrangements << cells;
                ClickCell(p, 1 + showing); // leave a selection behind for the next showing
                p->btOK->click();
            });
            w->btFlags->setEnabled(true);
            Click(w->btFlags);
            QVERIFY(!flags->isVisible());
        }
        QCOMPARE(arrangements.size(), 4);
        // 16! arrangements: two showings in a row in the same order would mean no new shuffle.
        for (int i = 1; i < 4; ++i)
            QVERIFY(arrangements[i] != arrangements[i - 1]);
    }

    void cellsShowTheirFlags()
    {
        // Cell k must show the file of the flag the picker says it holds. Each cell's pixels are
        // matched against all sixteen files, read here by Qt's own JPEG reader and sampled at the
        // drawn size: the nearest file must be the cell's flag, and near enough that no other
        // scaling filter would change the verdict.
        QList<QImage> files;
        for (int i = 1; i <= 16; ++i) {
            const QImage file(QStringLiteral("flags/%1.jpg").arg(i));
            QVERIFY(!file.isNull());
            files << file.convertToFormat(QImage::Format_RGB32);
        }
        const auto distance = [](const QImage &shot, const QImage &file) {
            // The shipped pictures are smaller than the cell, so they are drawn at their own size
            // from the top-left corner; sample a grid clear of their edges.
            double sum = 0;
            int n = 0;
            for (int gy = 1; gy < 10; ++gy)
                for (int gx = 1; gx < 16; ++gx) {
                    const int x = gx * file.width() / 16, y = gy * file.height() / 10;
                    const QColor a = shot.pixelColor(x, y), b = file.pixelColor(x, y);
                    sum += qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
                    n += 3;
                }
            return sum / n;
        };
        int cellsChecked = 0;
        QStringList wrong;
        for (int showing = 0; showing < 2; ++showing) {
            WhenPickerShown([&](TfVelFlags *p) {
                for (int k = 1; k <= 16; ++k) {
                    const QImage shot = p->cell(k)->grab().toImage().convertToFormat(QImage::Format_RGB32);
                    int nearest = 0;
                    double best = 1e9;
                    for (int i = 1; i <= 16; ++i)
                        if (const double d = distance(shot, files[i - 1]); d < best) {
                            best = d;
                            nearest = i;
                        }
                    if (nearest != p->cellFlag(k) || best >= 12)
                        wrong << QStringLiteral("cell %1 holds flag %2 but shows flag %3 (distance %4)")
                                     .arg(k).arg(p->cellFlag(k)).arg(nearest).arg(best);
                    ++cellsChecked;
                }
                p->btOK->click();
            });
            w->btFlags->setEnabled(true);
            Click(w->btFlags);
        }
        QCOMPARE(cellsChecked, 32);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    void selectionMovesAndOkHandsOver()
    {
        Click(w->btQuestion);
        int expected = 0;
        WhenPickerShown([&](TfVelFlags *p) {
            ClickCell(p, 3);
            QVERIFY(p->cell(3)->stretch());
            ClickCell(p, 7, QPoint(199, 99)); // the cell's far corner counts as well
            for (int k = 1; k <= 16; ++k)
                QCOMPARE(p->cell(k)->stretch(), k == 7);
            ClickCell(p, 7); // clicking the selected cell keeps it selected
            QVERIFY(p->cell(7)->stretch());
            QCOMPARE(p->selectedCell(), 7);
            expected = p->cellFlag(7);
            QTest::mouseClick(p->btOK, Qt::LeftButton);
        });
        Click(w->btFlags);
        QVERIFY(expected > 0);
        QCOMPARE(flags->flag(), expected);
        QCOMPARE(w->edQuizItem->text(), QString::number(expected) + QStringLiteral(".jpg"));
        QVERIFY(!w->btFlags->isEnabled()); // one pick per question
        QVERIFY(w->btFlags->isVisible());
    }

    void okWithoutSelection()
    {
        Click(w->btQuestion);
        TypeText(w->edQuizItem, QStringLiteral("4.jpg"));
        WhenPickerShown([](TfVelFlags *p) { p->btOK->click(); });
        Click(w->btFlags);
        QCOMPARE(flags->flag(), 0);
        QCOMPARE(w->edQuizItem->text(), QStringLiteral("4.jpg"));
        QVERIFY(!w->btFlags->isEnabled());
        // The next question offers the picker again.
        Click(w->btQuestion);
        Click(w->btQuestion);
        QVERIFY(w->btFlags->isEnabled());
    }

    void closingWithoutOkWritesNothing()
    {
        int first = 0;
        Click(w->btQuestion);
        WhenPickerShown([&](TfVelFlags *p) {
            ClickCell(p, 5);
            first = p->cellFlag(5);
            p->btOK->click();
        });
        Click(w->btFlags);
        Click(w->btQuestion);
        Click(w->btQuestion);
        QCOMPARE(w->edQuizItem->text(), QString());
        WhenPickerShown([&](TfVelFlags *p) {
            ClickCell(p, p->cellFlag(5) == first ? 6 : 5);
            QVERIFY(p->close()); // the system's close shortcut: OK does not run
        });
        Click(w->btFlags);
        // The picker keeps the last confirmed flag, but no answer is written that was not chosen
        // in this showing; the button is used up all the same.
        QCOMPARE(flags->flag(), first);
        QCOMPARE(w->edQuizItem->text(), QString());
        QVERIFY(!w->btFlags->isEnabled());
        // A typed answer stays as typed.
        Click(w->btQuestion);
        Click(w->btQuestion);
        TypeText(w->edQuizItem, QStringLiteral("12.jpg"));
        WhenPickerShown([&](TfVelFlags *p) { QVERIFY(p->close()); });
        Click(w->btFlags);
        QCOMPARE(w->edQuizItem->text(), QStringLiteral("12.jpg"));
    }

    void focusMarkOnlyForTheKeyboard_data()
    {
        QTest::addColumn<QString>("opened"); // how "Flagge" is pressed
        QTest::addColumn<bool>("markAtOnce");
        QTest::newRow("mouse click") << "click" << false;
        QTest::newRow("Space") << "space" << true;
        QTest::newRow("Return") << "return" << true;
    }

    void focusMarkOnlyForTheKeyboard()
    {
        // As desktops show focus cues: not for a mouse user, but from the first key used in the
        // picker (an arrow, Tab, Space), and at once when it was opened from the keyboard; a click
        // takes the mark away again. The selection mark is drawn either way.
        QFETCH(QString, opened);
        QFETCH(bool, markAtOnce);
        Click(w->btQuestion);
        QStringList wrong;
        bool played = false;
        const auto marked = [&](TfVelFlags *p, int focused, const QString &after) {
            if (QApplication::focusWidget() != p->cell(focused))
                wrong << QStringLiteral("after %1: the focus is not on cell %2").arg(after).arg(focused);
            for (int k = 1; k <= 16; ++k)
                if (FocusLineDrawn(p->cell(k)) != (k == focused && !after.startsWith(QLatin1String("click"))
                                                   && (markAtOnce || after != QLatin1String("opening"))))
                    wrong << QStringLiteral("after %1: cell %2 %3 the focus mark").arg(after).arg(k)
                                 .arg(FocusLineDrawn(p->cell(k)) ? "has" : "lacks");
        };
        WhenPickerShown([&](TfVelFlags *p) {
            if (QApplication::activeWindow() != p)
                p->activateWindow(); // the offscreen platform has no window manager to do it
            QTRY_COMPARE(QApplication::focusWidget(), p->cell(1));
            marked(p, 1, QStringLiteral("opening"));
            QTest::keyClick(p->cell(1), Qt::Key_Right);
            marked(p, 2, QStringLiteral("Right"));
            QTest::mouseClick(p->cell(5), Qt::LeftButton);
            marked(p, 5, QStringLiteral("click on 5"));
            if (p->cell(5)->grab().toImage().pixelColor(1, 50) != p->cell(5)->palette().color(QPalette::Highlight))
                wrong << QStringLiteral("no selection frame on the clicked cell");
            QTest::keyClick(p->cell(5), Qt::Key_Tab);
            marked(p, 6, QStringLiteral("Tab"));
            QTest::mouseClick(p->cell(7), Qt::LeftButton);
            marked(p, 7, QStringLiteral("click on 7"));
            QTest::keyClick(p->cell(7), Qt::Key_Space);
            marked(p, 7, QStringLiteral("Space"));
            if (p->selectedCell() != 7)
                wrong << QStringLiteral("selected cell %1, not 7").arg(p->selectedCell());
            Click(p->btOK);
            played = true;
        });
        if (opened == QLatin1String("click"))
            Click(w->btFlags);
        else
            QTest::keyClick(w->btFlags, opened == QLatin1String("space") ? Qt::Key_Space : Qt::Key_Return);
        QVERIFY2(played, "the picker did not open");
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        QVERIFY(!flags->isVisible());
    }

    void pickerByKeys()
    {
        // The arrow keys move the focus over the grid and stop at its edges, Space selects the
        // focused cell as a click does, Tab goes on from the last cell to OK.
        Click(w->btQuestion);
        QStringList wrong;
        int picked = 0;
        WhenPickerShown([&](TfVelFlags *p) {
            if (QApplication::activeWindow() != p)
                p->activateWindow(); // the offscreen platform has no window manager to do it
            QTRY_COMPARE(QApplication::focusWidget(), p->cell(1));
            const struct { Qt::Key key; int cell; } moves[] = {
                {Qt::Key_Left, 1}, {Qt::Key_Up, 1}, {Qt::Key_Right, 2}, {Qt::Key_Down, 6}, {Qt::Key_Down, 10},
                {Qt::Key_Down, 14}, {Qt::Key_Down, 14}, {Qt::Key_Right, 15}, {Qt::Key_Right, 16},
                {Qt::Key_Right, 16}, {Qt::Key_Up, 12}, {Qt::Key_Left, 11}};
            for (const auto &m : moves) {
                QTest::keyClick(QApplication::focusWidget(), m.key);
                if (QApplication::focusWidget() != p->cell(m.cell))
                    wrong << QStringLiteral("key %1 did not reach cell %2").arg(m.key).arg(m.cell);
            }
            QTest::keyClick(p->cell(11), Qt::Key_Space);
            for (int k = 1; k <= 16; ++k)
                if (p->cell(k)->stretch() != (k == 11))
                    wrong << QStringLiteral("cell %1 marked after Space on 11").arg(k);
            if (p->selectedCell() != 11)
                wrong << QStringLiteral("selected cell %1").arg(p->selectedCell());
            // Both marks at once, told apart: the selection frame at the edge, the focus line inside it.
            const QImage shot = p->cell(11)->grab().toImage();
            const QColor frame = p->cell(11)->palette().color(QPalette::Highlight);
            if (shot.pixelColor(1, 50) != frame)
                wrong << QStringLiteral("no selection frame");
            const QColor focusLine = shot.pixelColor(6, 50);
            if (focusLine == frame || (focusLine != QColor(Qt::black) && focusLine != QColor(Qt::white)))
                wrong << QStringLiteral("no focus line: %1").arg(focusLine.name());
            const QImage unfocused = p->cell(12)->grab().toImage();
            if (unfocused.pixelColor(6, 50) == QColor(Qt::black) && unfocused.pixelColor(6, 52) == QColor(Qt::white))
                wrong << QStringLiteral("focus line on a cell without the focus");
            QTest::keyClick(p->cell(11), Qt::Key_Tab);
            for (int k = 12; k <= 16; ++k) {
                if (QApplication::focusWidget() != p->cell(k))
                    wrong << QStringLiteral("Tab did not reach cell %1").arg(k);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            if (QApplication::focusWidget() != p->btOK)
                wrong << QStringLiteral("Tab after cell 16 did not reach OK");
            picked = p->cellFlag(11);
            QTest::keyClick(p->btOK, Qt::Key_Space);
        });
        Click(w->btFlags);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        QVERIFY(!flags->isVisible());
        QCOMPARE(w->edQuizItem->text(), QString::number(picked) + QStringLiteral(".jpg"));
    }

    void cellsForScreenReaders()
    {
        // Each cell a selectable item named by its place, never by what it shows; its press action
        // selects it; the picker is a modal dialog while it is shown.
        Click(w->btQuestion);
        QStringList wrong;
        bool modal = false;
        WhenPickerShown([&](TfVelFlags *p) {
            QAccessibleInterface *dialog = QAccessible::queryAccessibleInterface(p);
            modal = dialog->role() == QAccessible::Dialog && dialog->state().modal;
            for (int k = 1; k <= 16; ++k) {
                QAccessibleInterface *ai = QAccessible::queryAccessibleInterface(p->cell(k));
                const QString name = QStringLiteral("Flagge, Reihe %1, Spalte %2").arg((k - 1) / 4 + 1).arg((k - 1) % 4 + 1);
                if (ai->role() != QAccessible::ListItem || ai->text(QAccessible::Name) != name || !ai->state().selectable
                    || ai->state().selected)
                    wrong << QStringLiteral("cell %1: role %2, name \"%3\"").arg(k).arg(ai->role()).arg(ai->text(QAccessible::Name));
            }
            QAccessibleInterface *cell7 = QAccessible::queryAccessibleInterface(p->cell(7));
            QAccessibleActionInterface *action = cell7->actionInterface();
            if (!action || !action->actionNames().contains(QAccessibleActionInterface::pressAction()))
                wrong << QStringLiteral("no press action");
            else
                action->doAction(QAccessibleActionInterface::pressAction());
            if (p->selectedCell() != 7 || !p->cell(7)->stretch() || !cell7->state().selected)
                wrong << QStringLiteral("the press action did not select cell 7");
            // The selection is heard, by the cell's place.
            if (p->announcement()->message() != QStringLiteral("Flagge, Reihe 2, Spalte 3, ausgewählt"))
                wrong << QStringLiteral("heard \"%1\"").arg(p->announcement()->message());
            p->btOK->click();
        });
        Click(w->btFlags);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        QVERIFY(modal);
        QVERIFY(!QAccessible::queryAccessibleInterface(flags)->state().modal); // hidden again
        QCOMPARE(flags->flag(), flags->cellFlag(7));
    }

    void escapeAndEnterDoNotClose()
    {
        Click(w->btQuestion);
        bool stillShown = false;
        WhenPickerShown([&](TfVelFlags *p) {
            ClickCell(p, 2);
            p->btOK->setFocus();
            for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
                QTest::keyClick(p, key);
                QTest::keyClick(p->btOK, key);
            }
            QTest::qWait(20);
            stillShown = p->isVisible();
            p->btOK->click();
        });
        Click(w->btFlags);
        QVERIFY(stillShown);
        QVERIFY(flags->flag() > 0); // it was OK that closed it
    }

    void wholeFlagQuizRight()
    {
        MessageBoxWatcher boxes;
        for (int q = 1; q <= 16; ++q) {
            Click(w->btQuestion);
            const int state = stateOnScreen();
            WhenPickerShown([state](TfVelFlags *p) {
                ClickCell(p, CellShowing(p, state));
                QTest::mouseClick(p->btOK, Qt::LeftButton);
            });
            Click(w->btFlags);
            QCOMPARE(w->edQuizItem->text(), QString::number(state) + QStringLiteral(".jpg"));
            Click(w->btQuestion);
            QCOMPARE(w->edEval->text(), QStringLiteral("Richtig!"));
        }
        QCOMPARE(w->edQuestions->text(), QStringLiteral("16"));
        QCOMPARE(w->edCorrect->text(), QStringLiteral("16"));
        QCOMPARE(w->edSuccess->text(), QStringLiteral("100%"));
        QCOMPARE(w->successColor(), clLime);
        QTRY_COMPARE(boxes.seen.size(), 1);
        QVERIFY(!w->btQuestion->isEnabled());
    }

    void wrongPick()
    {
        Click(w->btQuestion);
        const int state = stateOnScreen();
        WhenPickerShown([state](TfVelFlags *p) {
            ClickCell(p, CellShowing(p, state % 16 + 1));
            p->btOK->click();
        });
        Click(w->btFlags);
        Click(w->btQuestion);
        QCOMPARE(w->edEval->text(), QStringLiteral("Falsch! Richtige Antwort = ") + QString::number(state)
                                        + QStringLiteral(".jpg"));
        QCOMPARE(w->evalColor(), clRed);
        QCOMPARE(w->correct(), 0);
    }

    // All sixteen flags camera photos: each cell holds its flag at the cell's resolution and draws
    // it by the file's size.
    void sixteenCameraPhotos()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("flags")));
        const QString first = dir.filePath(QStringLiteral("flags/1.jpg"));
        QVERIFY(WriteJpeg(first, Halves(QSize(4000, 3000)), true));
        for (int i = 2; i <= 16; ++i)
            QVERIFY(QFile::copy(first, dir.filePath(QStringLiteral("flags/%1.jpg").arg(i))));
        QVERIFY(QDir::setCurrent(dir.path()));

        MessageBoxWatcher boxes;
        Click(w->btQuestion);
        QList<QSize> sizes, held;
        QList<QRect> drawn;
        bool coloured = true;
        WhenPickerShown([&](TfVelFlags *p) {
            for (int k = 1; k <= 16; ++k) {
                sizes << p->cell(k)->pictureSize();
                held << p->cell(k)->picture().size();
                drawn << p->cell(k)->drawRect();
                const QImage &img = p->cell(k)->picture();
                coloured = coloured && Near(img.pixelColor(20, 50), Qt::red) && Near(img.pixelColor(110, 50), Qt::blue);
            }
            ClickCell(p, 1);
            QTest::mouseClick(p->btOK, Qt::LeftButton);
        });
        Click(w->btFlags);
        QTRY_COMPARE(sizes.size(), 16);
        QCOMPARE(boxes.seen.size(), 0);
        for (int k = 0; k < 16; ++k) {
            QCOMPARE(sizes[k], QSize(4000, 3000));
            QCOMPARE(drawn[k], QRect(0, 0, 133, 100));
            QCOMPARE(held[k], QSize(133, 100));
        }
        QVERIFY(coloured);
        QVERIFY(!w->edQuizItem->text().isEmpty());
    }

    // A failure is reported for the first failing flag in flag order, however the files were
    // decoded; the cells of the flags before it show their new pictures, every other cell keeps
    // what it had.
    void firstFailureInFlagOrder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("flags")));
        const auto flagPath = [&](int i) { return dir.filePath(QStringLiteral("flags/%1.jpg").arg(i)); };
        // Each picture tells its flag and its generation by its size.
        const auto oldSize = [](int i) { return QSize(100 + i, 40); };
        const auto newSize = [](int i) { return QSize(150 + i, 60); };
        for (int i = 1; i <= 16; ++i)
            QVERIFY(WriteJpeg(flagPath(i), Filled(oldSize(i), Qt::darkGreen)));
        QVERIFY(QDir::setCurrent(dir.path()));

        MessageBoxWatcher boxes;
        Click(w->btQuestion);
        QList<QSize> before;
        WhenPickerShown([&](TfVelFlags *p) {
            for (int k = 1; k <= 16; ++k)
                before << p->cell(k)->pictureSize();
            QTest::mouseClick(p->btOK, Qt::LeftButton);
        });
        Click(w->btFlags);
        QTRY_COMPARE(before.size(), 16);
        for (int k = 1; k <= 16; ++k)
            QCOMPARE(before[k - 1], oldSize(flags->cellFlag(k)));

        // Now flags 5 and 11 are broken and the others new.
        for (int i = 1; i <= 16; ++i) {
            QFile::remove(flagPath(i));
            if (i == 5 || i == 11) {
                QFile f(flagPath(i));
                QVERIFY(f.open(QIODevice::WriteOnly) && f.write("not a picture") > 0);
            } else {
                QVERIFY(WriteJpeg(flagPath(i), Filled(newSize(i), Qt::darkGreen)));
            }
        }
        Click(w->btQuestion); // judges the empty answer, draws the next state
        Click(w->btQuestion);
        Click(w->btFlags);
        QTRY_COMPARE(boxes.seen.size(), 1);
        const QString text = boxes.seen.last().text;
        QVERIFY2(text.contains(QStringLiteral("./flags/5.jpg")) && !text.contains(QStringLiteral("11.jpg")), qPrintable(text));
        QVERIFY(!flags->isVisible());
        int renewed = 0;
        for (int k = 1; k <= 16; ++k) {
            const int f = flags->cellFlag(k);
            if (f >= 1 && f <= 4) {
                QCOMPARE(flags->cell(k)->pictureSize(), newSize(f));
                ++renewed;
            } else {
                QCOMPARE(flags->cell(k)->pictureSize(), before[k - 1]);
            }
        }
        QCOMPARE(renewed, 4);
    }

    void loadFailure_data()
    {
        QTest::addColumn<QString>("broken");   // which flag file is broken, or "" for no flags folder
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no flags folder") << QString() << QByteArray();
        QTest::newRow("flag 5 not a JPEG") << QStringLiteral("5.jpg") << QByteArray("\x89PNG\r\n\x1a\n", 8);
        QTest::newRow("flag 16 missing") << QStringLiteral("16.jpg") << QByteArray();
    }
    void loadFailure()
    {
        QFETCH(QString, broken);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (!broken.isEmpty()) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("flags")));
            for (int i = 1; i <= 16; ++i) {
                const QString name = QString::number(i) + QStringLiteral(".jpg");
                const QString target = dir.filePath(QStringLiteral("flags/") + name);
                if (name != broken) {
                    QVERIFY(QFile::copy(startDir + QStringLiteral("/flags/") + name, target));
                } else if (!content.isEmpty()) {
                    QFile f(target);
                    QVERIFY(f.open(QIODevice::WriteOnly));
                    f.write(content);
                }
            }
        }
        QVERIFY(QDir::setCurrent(dir.path()));
        const QString expectedName = QStringLiteral("./flags/") + (broken.isEmpty() ? QStringLiteral("1.jpg") : broken);

        MessageBoxWatcher boxes;
        Click(w->btQuestion);
        TypeText(w->edQuizItem, QStringLiteral("7.jpg"));
        for (int attempt = 1; attempt <= 2; ++attempt) {
            // With flag 1 found but another broken, the error may come at any of the sixteen loads.
            Click(w->btFlags);
            QTRY_COMPARE(boxes.seen.size(), attempt);
            QCOMPARE(boxes.seen.last().title, vel::VelApplication::ErrorBoxTitle());
            QVERIFY2(boxes.seen.last().text.contains(expectedName), qPrintable(boxes.seen.last().text));
            QVERIFY(!flags->isVisible());
            QCOMPARE(QApplication::activeModalWidget(), nullptr);
            QVERIFY(w->isEnabled());
            QCOMPARE(w->edQuizItem->text(), QStringLiteral("7.jpg"));
            QVERIFY(w->btFlags->isEnabled());
        }
        // The quiz goes on with a typed answer.
        Click(w->btQuestion);
        // Typed 7.jpg is right for Hessen, state 7, only.
        const int state = stateOnScreen();
        QCOMPARE(w->edEval->text(), state == 7 ? QStringLiteral("Richtig!")
                                               : QStringLiteral("Falsch! Richtige Antwort = %1.jpg").arg(state));
        QCOMPARE(w->questions(), 1);
    }
};

VEL_TEST_MAIN(TestVelFlags)
#include "tst_velflags.moc"
