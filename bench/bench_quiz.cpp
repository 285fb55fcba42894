// The question cycle through btQuestionClick: one question and one judgement, and a whole quiz of
// sixteen with its end box, for each quiz kind. Absolute figures: each click must stay far under
// a frame (16 ms). Only the clicks are timed; giving the answer and the repaint that follows each
// click (the event loop's work) are left out.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/benchmain.h"
#include "app/windows.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename F>
double Seconds(F &&f)
{
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The windows as start-up creates them, shown, with the quiz kind chosen from the menu.
struct Game : VelWindows {
    explicit Game(int kind)
    {
        quiz.show();
        QAction *items[] = {quiz.mSelCapitalsList, quiz.mSelCapitalsManual, quiz.mSelAreas, quiz.mSelInhabitants,
                            quiz.mSelFlags};
        items[kind - 1]->trigger();
        QCoreApplication::processEvents();
    }

    // Answers the question on screen as a player would: picked from the list or typed. A wrong
    // answer is another state's answer that differs from the right one.
    void answer(bool right)
    {
        const int kind = quiz.quizKind();
        QString text;
        GetAnswer(kind, quiz.land(), cCapitals, quiz.areaAnswers(), quiz.inhAnswers(), text);
        for (int s = 1; !right && s <= cNumStates; ++s) {
            QString other;
            GetAnswer(kind, s, cCapitals, quiz.areaAnswers(), quiz.inhAnswers(), other);
            if (other != text) {
                text = other;
                break;
            }
        }
        if (kind == 2 || kind == 5)
            quiz.edQuizItem->setText(text);
        else
            TfVelQuiz::SetComboText(quiz.cobQuizItem, text);
    }
};

// Clicks OK in the quiz's end box once its modal loop runs; gives up after a few tries so that a
// missing box cannot leave a timer behind.
void CloseEndBoxWhenShown(int tries = 100)
{
    QTimer::singleShot(0, [tries] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
        else if (tries > 0)
            CloseEndBoxWhenShown(tries - 1);
    });
}

void BM_QuestionAndJudgement(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const bool right = state.range(1) != 0;
    Game g(kind);
    for (auto _ : state) {
        // The sixteenth judgement ends the quiz with its box: that one is in the whole quiz below.
        if (g.quiz.questions() == 15)
            g.quiz.mQuizNewClick();
        double seconds = Seconds([&] { g.quiz.btQuestionClick(); });
        g.answer(right);
        seconds += Seconds([&] { g.quiz.btQuestionClick(); });
        state.SetIterationTime(seconds);
        QCoreApplication::processEvents();
    }
    const bool judged = g.quiz.edEval->text().startsWith(right ? QStringLiteral("Richtig!") : QStringLiteral("Falsch!"));
    if (!judged)
        state.SkipWithError("the answer was not judged as given");
}
BENCHMARK(BM_QuestionAndJudgement)
    ->ArgsProduct({{1, 2, 3, 4, 5}, {1, 0}})
    ->ArgNames({"kind", "right"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A new quiz (Quiz > Neu), sixteen questions answered right and wrong in turn, and the end box.
void BM_WholeQuiz(benchmark::State &state)
{
    const int kind = int(state.range(0));
    Game g(kind);
    double slowest = 0, endBox = 0;
    for (auto _ : state) {
        double seconds = Seconds([&] { g.quiz.mQuizNewClick(); });
        for (int q = 1; q <= 16; ++q) {
            double click = Seconds([&] { g.quiz.btQuestionClick(); });
            slowest = std::max(slowest, click);
            seconds += click;
            g.answer(q % 2 == 1);
            if (q == 16)
                CloseEndBoxWhenShown();
            click = Seconds([&] { g.quiz.btQuestionClick(); });
            slowest = std::max(slowest, click);
            seconds += click;
            if (q == 16)
                endBox += click;
            QCoreApplication::processEvents();
        }
        state.SetIterationTime(seconds);
        if (g.quiz.btQuestion->isEnabled() || g.quiz.questions() != 16) {
            state.SkipWithError("the quiz did not come to its end");
            break;
        }
    }
    state.counters["last_judgement_us"] = benchmark::Counter(endBox * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["slowest_click_us"] = slowest * 1e6;
}
BENCHMARK(BM_WholeQuiz)->DenseRange(1, 5)->ArgName("kind")->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    std::vector<bench::Summary> summaries;
    for (int kind = 1; kind <= 5; ++kind) {
        for (int right : {1, 0})
            summaries.push_back({"question+judgement kind " + std::to_string(kind) + (right ? " right" : " wrong"),
                                 "BM_QuestionAndJudgement/kind:" + std::to_string(kind) + "/right:" + std::to_string(right)
                                     + "/manual_time",
                                 "", 16000});
    }
    for (int kind = 1; kind <= 5; ++kind) {
        const std::string name = "BM_WholeQuiz/kind:" + std::to_string(kind) + "/manual_time";
        summaries.push_back({"whole quiz kind " + std::to_string(kind) + ", all 32 clicks", name, "", 0});
        summaries.push_back({"  its slowest click", name, "", 16000, "slowest_click_us"});
    }
    return bench::Main(argc, argv, summaries);
}
