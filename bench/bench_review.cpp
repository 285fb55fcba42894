// The review: opening it on a whole capitals quiz (filling the table and showing the window)
// against the same table widget, alone, filled with the same sixteen rows and shown; the same
// for a map quiz, whose review shows the map beside the table, against that table beside the
// map's floor; and recording one judged answer, which each judgement does.
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <chrono>

#include "app/windows.h"
#include "bench/benchmain.h"
#include "bench/floormap.h"
#include "velreview/velreview.h"

namespace {

// A whole quiz of capitals, every third answer wrong, some with a trailing blank.
TReviewRecord WholeQuiz()
{
    TReviewRecord record;
    for (int s = 1; s <= cNumStates; ++s) {
        const bool right = s % 3 != 0;
        record.add(s, right ? cCapitals[s] : cCapitals[s % cNumStates + 1] + QLatin1Char(' '), cCapitals[s], right);
    }
    return record;
}

// A whole map quiz, every third answer a neighbour's place.
TReviewRecord WholeMapQuiz()
{
    TReviewRecord record;
    for (int s = 1; s <= cNumStates; ++s) {
        const bool right = s % 3 != 0;
        record.add(s, right ? cStates[s] : cStates[vel::map::Neighbours(s).front()], cStates[s], right);
    }
    return record;
}

void OpenReview(benchmark::State &state, int kind, const TReviewRecord &record)
{
    VelWindows windows;
    windows.quiz.show();
    auto *review = new TfVelReview(&windows.quiz);
    review->setAnswerFont(windows.quiz.cobQuizItem->font());
    TReviewSheet sheet;
    sheet.kind = kind;
    sheet.caption = kind == 6 ? QStringLiteral("Lage (Karte)") : QStringLiteral("Hauptstädte (Liste)");
    sheet.finished = true;
    sheet.record = &record;
    for (auto _ : state) {
        review->Fill(sheet);
        bench::ShowOnce(state, *review);
    }
}

void FillTable(QTableWidget &table, const TReviewRecord &record)
{
    table.clearContents();
    table.setRowCount(int(record.size()));
    for (int r = 0; r < int(record.size()); ++r) {
        const TReviewEntry &e = record.at(r);
        table.setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        table.setItem(r, 1, new QTableWidgetItem(cStates[e.state]));
        table.setItem(r, 2, new QTableWidgetItem(e.given));
        table.setItem(r, 3, new QTableWidgetItem(e.right));
        table.setItem(r, 4, new QTableWidgetItem(e.correct ? QStringLiteral("richtig") : QStringLiteral("falsch")));
    }
}

void BM_ReviewOpenMap(benchmark::State &state) { OpenReview(state, 6, WholeMapQuiz()); }
BENCHMARK(BM_ReviewOpenMap)->Unit(benchmark::kMicrosecond);

// The floor of the map quiz's review: the bare table filled and, beside it, the map's floor.
void BM_ReviewOpenMapFloor(benchmark::State &state)
{
    const TReviewRecord record = WholeMapQuiz();
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *table = new QTableWidget(0, 5);
    table->setHorizontalHeaderLabels({QStringLiteral("Nr."), QStringLiteral("Bundesland"), QStringLiteral("Deine Antwort"),
                                      QStringLiteral("Richtige Antwort"), QStringLiteral("Ergebnis")});
    row->addWidget(table);
    auto *map = new bench::FloorMap(QSize(520, 540));
    map->setFixedSize(520, 540);
    row->addWidget(map);
    window.resize(1500, 600);
    for (auto _ : state) {
        FillTable(*table, record);
        bench::ShowOnce(state, window);
    }
}
BENCHMARK(BM_ReviewOpenMapFloor)->Unit(benchmark::kMicrosecond);

void BM_ReviewOpen(benchmark::State &state) { OpenReview(state, 1, WholeQuiz()); }
BENCHMARK(BM_ReviewOpen)->Unit(benchmark::kMicrosecond);

void BM_ReviewOpenFloor(benchmark::State &state)
{
    const TReviewRecord record = WholeQuiz();
    QTableWidget table(0, 5);
    table.setHorizontalHeaderLabels({QStringLiteral("Nr."), QStringLiteral("Bundesland"), QStringLiteral("Deine Antwort"),
                                     QStringLiteral("Richtige Antwort"), QStringLiteral("Ergebnis")});
    table.resize(900, 600);
    for (auto _ : state) {
        FillTable(table, record);
        bench::ShowOnce(state, table);
    }
}
BENCHMARK(BM_ReviewOpenFloor)->Unit(benchmark::kMicrosecond);

void BM_RecordAnswer(benchmark::State &state)
{
    TReviewRecord record;
    const QString given = QStringLiteral("München "), right = QStringLiteral("München");
    std::int64_t answers = 0;
    double seconds = 0;
    for (auto _ : state) {
        // A quiz's sixteen, then the record is cleared as "Neu" does.
        const auto t0 = std::chrono::steady_clock::now();
        for (int s = 1; s <= cNumStates; ++s)
            record.add(s, given, right, false);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        answers += cNumStates;
        const TReviewEntry *last = &record.at(cNumStates - 1);
        benchmark::DoNotOptimize(last);
        record.clear();
    }
    state.counters["ns_per_answer"] = answers ? 1e9 * seconds / double(answers) : 0.0;
}
BENCHMARK(BM_RecordAnswer);

} // namespace

int main(int argc, char **argv)
{
    return bench::Main(argc, argv,
                       {{"opening the review, kind 1", "BM_ReviewOpen", "BM_ReviewOpenFloor", 1.3},
                        {"opening the review of a map quiz", "BM_ReviewOpenMap", "BM_ReviewOpenMapFloor", 1.3},
                        {"recording one answer", "BM_RecordAnswer", "", 1000, "ns_per_answer", "ns"}});
}
