// Makes the README's screenshots: runs the real windows, plays a little, and grabs them.
// Usage: screenshots OUTDIR (run from the folder that holds flags/, on a real X server).
#include <QAbstractItemView>
#include <QDir>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/imagecell.h"
#include "platform/random.h"
#include "platform/velapplication.h"
#include "app/windows.h"
#include "velfacts/velfacts.h"
#include "velflags/velflags.h"
#include "velmap/mapgeometry.h"
#include "velmap/velmap.h"
#include "velquiz/velquiz.h"
#include "velreview/velreview.h"

namespace {

QString outDir;

void Save(QWidget *w, const QString &name)
{
    QTest::qWait(150); // let the window system deliver the last paint
    const QPixmap shot = w->window()->grab();
    const QString path = QDir(outDir).filePath(name);
    if (!shot.save(path))
        qFatal("cannot write %s", qPrintable(path));
}

int StateOnScreen(const TfVelQuiz &quiz)
{
    for (int i = 1; i <= 16; ++i)
        if (cStates[i] == quiz.edLand->text())
            return i;
    return 0;
}

// Asks `right` questions right and `wrong` wrong, then draws one more and leaves it open.
void Play(TfVelQuiz &quiz, int right, int wrong)
{
    for (int q = 0; q < right + wrong; ++q) {
        quiz.btQuestion->click();
        QString answer;
        GetAnswer(quiz.quizKind(), StateOnScreen(quiz), cCapitals, quiz.areaAnswers(), quiz.inhAnswers(), answer);
        if (q >= right)
            answer = QStringLiteral("?");
        if (quiz.cobQuizItem->isVisible())
            TfVelQuiz::SetComboText(quiz.cobQuizItem, answer);
        else
            quiz.edQuizItem->setText(answer);
        quiz.btQuestion->click();
    }
}

// Plays a whole quiz of sixteen, each answer given by `answer(question, state)`, closes the end
// box and grabs the review that follows it.
void PlayToReview(TfVelQuiz &quiz, const QString &shot, const std::function<void(int, int)> &answer)
{
    QTimer endWatch;
    endWatch.setInterval(50);
    QObject::connect(&endWatch, &QTimer::timeout, &quiz, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            box->accept();
        } else if (auto *review = qobject_cast<TfVelReview *>(modal); review && review->isVisible()) {
            endWatch.stop();
            review->activateWindow();
            Save(review, shot);
            review->reject();
        }
    });
    for (int q = 0; q < 16; ++q) {
        quiz.btQuestion->click();
        answer(q, StateOnScreen(quiz));
        if (q == 15)
            endWatch.start();
        quiz.btQuestion->click();
    }
}

} // namespace

int main(int argc, char **argv)
{
    vel::VelApplication app(argc, argv);
    if (argc < 2)
        qFatal("usage: screenshots OUTDIR");
    outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir);

    VelWindows windows;
    TfVelQuiz &quiz = windows.quiz;
    TfVelFlags &flags = windows.flags;
    quiz.show();
    vel::Random().seed(2026); // the same pictures every time
    if (!QTest::qWaitForWindowExposed(&quiz))
        qFatal("no window");

    Save(&quiz, QStringLiteral("start.png"));

    Play(quiz, 3, 1);
    quiz.btQuestion->click();
    QString answer;
    GetAnswer(1, StateOnScreen(quiz), cCapitals, quiz.areaAnswers(), quiz.inhAnswers(), answer);
    TfVelQuiz::SetComboText(quiz.cobQuizItem, answer);
    quiz.btQuestion->click();
    Save(&quiz, QStringLiteral("capitals.png"));

    quiz.mQuizNew->trigger();
    quiz.mSelAreas->trigger();
    Play(quiz, 4, 3);
    Save(&quiz, QStringLiteral("areas.png"));
    // The open pick list, to see the class labels line up.
    quiz.btQuestion->click();
    quiz.cobQuizItem->showPopup();
    QTest::qWait(300);
    {
        const QRect area = quiz.frameGeometry().united(quiz.cobQuizItem->view()->window()->frameGeometry());
        QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .save(QDir(outDir).filePath(QStringLiteral("areas-list.png")));
    }
    quiz.cobQuizItem->hidePopup();

    quiz.mQuizNew->trigger();
    quiz.mSelFlags->trigger();
    Play(quiz, 2, 0);
    quiz.btQuestion->click();
    const int state = StateOnScreen(quiz);
    QTimer::singleShot(300, &flags, [&] {
        int cell = 1;
        for (int k = 1; k <= 16; ++k)
            if (flags.cellFlag(k) == state)
                cell = k;
        // Active, as a window manager makes it, so that the clicked flag has the keyboard focus:
        // opened and played with the mouse, the picker shows no focus mark all the same.
        flags.activateWindow();
        QTest::qWait(100);
        QTest::mouseClick(flags.cell(cell), Qt::LeftButton, {}, QPoint(50, 50));
        if (!flags.cell(cell)->hasFocus())
            qWarning("picker.png: the clicked flag has no keyboard focus");
        Save(&flags, QStringLiteral("picker.png"));
        flags.btOK->click();
    });
    quiz.btFlags->click();
    Save(&quiz, QStringLiteral("flags.png"));

    // The picker played with the keyboard: opened by Space on "Flagge", the focus mark from the
    // start; Right and Space select the second flag, Down takes the focus on below it.
    quiz.mQuizNew->trigger();
    quiz.btQuestion->click();
    QTimer::singleShot(300, &flags, [&] {
        flags.activateWindow();
        QTest::qWait(100);
        QTest::keyClick(flags.cell(1), Qt::Key_Right);
        QTest::keyClick(flags.cell(2), Qt::Key_Space);
        QTest::keyClick(flags.cell(2), Qt::Key_Down);
        Save(&flags, QStringLiteral("picker-keys.png"));
        flags.btOK->click();
    });
    QTest::keyClick(quiz.btFlags, Qt::Key_Space);

    // The map quiz: Hessen chosen for another state by keys, then the solution after a few judged.
    quiz.mQuizNew->trigger();
    quiz.mSelMap->trigger();
    for (int q = 0; q < 5; ++q) {
        quiz.btQuestion->click();
        const int asked = StateOnScreen(quiz);
        const bool last = q == 4;
        QTimer::singleShot(300, &quiz, [&, asked, last] {
            TfVelMap *m = fVelMap;
            m->activateWindow();
            QTest::qWait(100);
            const int pick = last ? vel::map::Neighbours(asked).front() : asked;
            m->mvMap->focusState(pick);
            m->mvMap->selectState(pick);
            if (last) {
                // The pointer over a neighbour, lighter, the keyboard focus on the pick.
                const int other = vel::map::Neighbours(asked).back();
                const QPointF at = m->mvMap->layout().toView.map(vel::map::LabelPoint(other));
                QTest::mouseMove(m->mvMap, at.toPoint());
                QTest::qWait(100);
                m->mvMap->setFocusMarkShown(true);
                Save(m, QStringLiteral("map.png"));
            }
            m->btOK->click();
        });
        quiz.btMap->click();
        quiz.btQuestion->click();
    }
    QTimer::singleShot(300, &quiz, [&] {
        fVelMap->activateWindow();
        Save(fVelMap, QStringLiteral("map-solution.png"));
        fVelMap->btOK->click();
    });
    quiz.btMap->click();
    // A whole capitals quiz with mistakes (another capital, a trailing blank, no answer), and the
    // review that follows its end box.
    quiz.mQuizNew->trigger();
    quiz.mSelCapitalsList->trigger();
    PlayToReview(quiz, QStringLiteral("review.png"), [&](int q, int s) {
        QString answer = cCapitals[s];
        if (q == 2 || q == 7 || q == 11)
            answer = cCapitals[s % 16 + 1];
        else if (q == 5)
            answer += QLatin1Char(' ');
        else if (q == 9)
            answer.clear();
        TfVelQuiz::SetComboText(quiz.cobQuizItem, answer);
    });

    // A whole map quiz with mistakes (a neighbour's place, once nothing), and its review with the
    // map beside the table. The answers go straight into the field the map would fill.
    quiz.mQuizNew->trigger();
    quiz.mSelMap->trigger();
    PlayToReview(quiz, QStringLiteral("review-map.png"), [&](int q, int s) {
        const int pick = q == 3 || q == 8 || q == 13 ? vel::map::Neighbours(s).front() : q == 10 ? 0 : s;
        quiz.edQuizItem->setText(pick ? cStates[pick] : QString());
    });

    // The Steckbrief of Niedersachsen, all sixteen open; then mid-round, three states judged, by
    // keys: the others unnamed, the focus mark on the card's state.
    auto *facts = new TfVelFacts(&quiz);
    vel::TStateFlags all;
    all.items.fill(true);
    QTimer::singleShot(300, facts, [&] {
        facts->activateWindow();
        Save(facts, QStringLiteral("facts.png"));
        facts->reject();
    });
    facts->ShowModal(9, all);
    vel::TStateFlags three;
    for (const int s : {2, 7, 16})
        three[s] = true;
    QTimer::singleShot(300, facts, [&] {
        facts->activateWindow();
        QTest::qWait(100);
        QTest::keyClick(facts->mvFacts, Qt::Key_Up);
        Save(facts, QStringLiteral("facts-round.png"));
        facts->reject();
    });
    facts->ShowModal(2, three);

    QTimer::singleShot(300, &quiz, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box) {
            Save(box, QStringLiteral("about.png"));
            box->accept();
        }
    });
    quiz.mHelpAbout->trigger();
    return 0;
}
