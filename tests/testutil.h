#pragma once
// Helpers for driving the real widgets from a test.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "app/windows.h"
#include "expected.h"
#include "platform/velapplication.h"
#include "velmap/mapgeometry.h"
#include "velmap/mapview.h"
#include "velreview/velreview.h"

namespace testutil {

// What the review window showed, read from its widgets.
struct ReviewSeen {
    QString title, heading, summary, description;
    QList<QStringList> rows; // the cells' texts, row by row
    bool repeatShown = false, repeatEnabled = false;
    int currentRow = -1, currentColumn = -1;
    bool tableFocused = false;
    bool mapShown = false; // the map of the answers beside the table
};

inline ReviewSeen ReadReview(const TfVelReview *r)
{
    ReviewSeen seen{r->windowTitle(), r->stHeading->text(), r->laSummary->text(), r->accessibleDescription(), {},
                    r->btRepeat->isVisible(), r->btRepeat->isEnabled(), r->tbReview->currentRow(),
                    r->tbReview->currentColumn(), r->focusWidget() == r->tbReview};
    for (int row = 0; row < r->tbReview->rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < r->tbReview->columnCount(); ++c)
            cells << r->tbReview->item(row, c)->text();
        seen.rows << cells;
    }
    seen.mapShown = r->answersMap() && r->answersMap()->isVisible();
    return seen;
}

// Closes every modal message box shortly after it appears, recording its title and text; and
// the review window too, recorded apart, by Escape unless told to repeat the wrong ones.
class MessageBoxWatcher : public QObject {
public:
    struct Seen {
        QString title, text;
        QStringList buttons;
    };
    enum class ReviewAction { Escape, Close, Repeat };
    QList<ReviewSeen> reviews;
    ReviewAction reviewAction = ReviewAction::Escape;
    // Runs on the open review before it is closed, if set.
    std::function<void(TfVelReview *)> onReview;
    explicit MessageBoxWatcher(QMessageBox::StandardButton button = QMessageBox::Ok) : button_(button)
    {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start();
    }
    QList<Seen> seen;
    bool byKeys = false;
    void setButton(QMessageBox::StandardButton button) { button_ = button; }

private:
    void poll()
    {
        if (auto *review = qobject_cast<TfVelReview *>(QApplication::activeModalWidget())) {
            if (!review->isVisible() || handledReview_ == review)
                return;
            handledReview_ = review; // while this showing lasts
            reviews.append(ReadReview(review));
            if (onReview)
                onReview(review);
            if (!review->isVisible()) {
                handledReview_ = nullptr;
                return;
            }
            switch (reviewAction) {
            case ReviewAction::Escape: QTest::keyClick(review, Qt::Key_Escape); break;
            case ReviewAction::Close: QTest::mouseClick(review->btClose, Qt::LeftButton); break;
            case ReviewAction::Repeat: QTest::mouseClick(review->btRepeat, Qt::LeftButton); break;
            }
            // "Falsche üben" out of reach (hidden or disabled): closed as a user then would.
            if (review->isVisible())
                QTest::keyClick(review, Qt::Key_Escape);
            // Closed now; the same window may open again before the next poll.
            if (!review->isVisible())
                handledReview_ = nullptr;
            return;
        }
        handledReview_ = nullptr;
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || handled_ == box)
            return;
        handled_ = box;
        QStringList buttons;
        for (QAbstractButton *b : box->buttons())
            buttons << b->text();
        buttons.sort();
        seen.append({box->windowTitle(), box->text(), buttons});
        QAbstractButton *b = box->button(button_);
        if (!b)
            b = box->buttons().value(0);
        if (byKeys) {
            // As a keyboard user closes it: Return on the default button.
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        b->click();
    }
    QTimer timer_;
    QMessageBox::StandardButton button_;
    QPointer<QMessageBox> handled_;
    QPointer<TfVelReview> handledReview_;
};

// Types text as key events; non-ASCII text goes in as the events' text, one code point at a time.
inline void TypeText(QWidget *w, const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        QString unit(text[i]);
        if (text[i].isHighSurrogate() && i + 1 < text.size())
            unit += text[++i];
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, unit, Qt::NoModifier);
    }
}

// Runs `action` each time `target` receives an event of type `type`, while it lives.
class OnEvent : public QObject {
public:
    OnEvent(QObject *target, QEvent::Type type, std::function<void()> action)
        : type_(type), action_(std::move(action))
    {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type_)
            action_();
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> action_;
};

inline void PressReturn(QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }

// Picks the item with `text` from the combo box's drop-down list with the mouse.
inline bool PickItem(QComboBox *cob, const QString &text)
{
    const int index = cob->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    cob->showPopup();
    QAbstractItemView *view = cob->view();
    if (!QTest::qWaitForWindowExposed(view->window()))
        return false;
    const QModelIndex mi = cob->model()->index(index, 0);
    view->scrollTo(mi);
    const QPoint at = view->visualRect(mi).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    return cob->currentIndex() == index && cob->currentText() == text;
}

inline void Click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

// The state index of a state's name, 0 for none, from the test's own table.
using expected::StateIndex;

// Where to click a state on a map: at a town inside it, or in its box for a city state.
inline QPoint WhereIs(const vel::MapView *v, int state)
{
    const vel::map::TMapLayout &layout = v->layout();
    const int inset = vel::map::InsetOf(state);
    if (inset >= 0)
        return layout.insets[std::size_t(inset)].box.center().toPoint();
    for (const expected::Town &t : expected::kTowns)
        if (t.state == state)
            return layout.toView.map(vel::map::Project(t.lon, t.lat)).toPoint();
    return {};
}

// For a test class: the two windows as the program makes them, built before each test function
// (openWindows in init) and removed after it (closeWindows in cleanup).
class WindowsFixture {
protected:
    std::optional<VelWindows> windows;
    TfVelQuiz *w = nullptr;
    TfVelFlags *flags = nullptr;

    void openWindows(bool show = true)
    {
        windows.emplace();
        w = &windows->quiz;
        flags = &windows->flags;
        if (show) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
        }
    }
    void closeWindows()
    {
        w = nullptr;
        flags = nullptr;
        windows.reset();
    }
};

// The "Auswahl" item of a quiz kind.
inline QAction *KindItem(const TfVelQuiz *w, int kind)
{
    QAction *items[] = {w->mSelCapitalsList, w->mSelCapitalsManual, w->mSelAreas, w->mSelInhabitants,
                        w->mSelFlags, w->mSelMap, w->mSelCapitalStates};
    return items[kind - 1];
}

// For the flag picker's tests: the windows in the flag quiz, each test starting in the folder the
// test program was started in (where flags/ is), whichever folder the last one went to.
class FlagQuizFixture : protected WindowsFixture {
protected:
    QString startDir = QDir::currentPath();

    void openFlagQuiz()
    {
        QDir::setCurrent(startDir);
        openWindows();
        w->mSelFlags->trigger();
    }
    void closeFlagQuiz()
    {
        closeWindows();
        QDir::setCurrent(startDir);
    }
    int stateOnScreen() const { return StateIndex(w->edLand->text()); }
};

// How question q (1-based) of a scripted quiz is answered: a mix of right, wrong, blank-trailing
// and empty answers, the same in every test that plays one.
enum class Plan { Right, Other, TrailingBlank, Empty };
inline Plan PlanFor(int q)
{
    switch (q) {
    case 2: case 9: case 12: case 15: return Plan::Other;
    case 3: return Plan::TrailingBlank;
    case 4: return Plan::Empty;
    default: return Plan::Right;
    }
}

// Acts on each modal window as it comes up (a message box, a file or print dialog, and the window
// under test itself, which `handle` passes over), once per showing, by `handle`.
class ModalDriver : public QObject {
public:
    explicit ModalDriver(std::function<void(QWidget *)> handle) : handle_(std::move(handle))
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || w == handled_)
                return;
            handled_ = w;
            handle_(w);
        });
        timer_.start(10);
    }

private:
    std::function<void(QWidget *)> handle_;
    QTimer timer_;
    QPointer<QWidget> handled_;
};

} // namespace testutil

namespace testutil {

// On the offscreen platform, a screen with room for every window at its designed size: Qt's own
// is 800 x 800, narrower than the picker, which would give way to it. Call before the application
// object is made. Small screens are tested on X (tst_smallscreen).
inline void RoomyOffscreenScreen()
{
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VEL_OFFSCREEN_CONFIG);
}

} // namespace testutil

// A test main that runs under the program's own application object, so that errors escaping a
// handler reach the error box as in the program.
#define VEL_TEST_MAIN(TestClass)                                                                   \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        testutil::RoomyOffscreenScreen();                                                          \
        vel::VelApplication app(argc, argv);                                                       \
        app.setQuitOnLastWindowClosed(false);                                                      \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
