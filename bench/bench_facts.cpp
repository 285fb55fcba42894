// The Steckbrief window: opening it on a state's card (filling the card and the map, showing the
// window) against a bare dialog of the same size with the same labels, a prepared picture of the
// flag and the map's floor, filled and shown the same way. Each opening shows the next state, so
// that every flag is drawn in turn.
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <array>

#include "app/windows.h"
#include "bench/benchmain.h"
#include "bench/floormap.h"
#include "velfacts/flagdrawing.h"
#include "velfacts/flagview.h"
#include "velfacts/statefacts.h"
#include "velfacts/velfacts.h"

namespace {

vel::TStateFlags AllOpen()
{
    vel::TStateFlags open;
    open.items.fill(true);
    return open;
}

void BM_FactsOpen(benchmark::State &state)
{
    VelWindows windows;
    windows.quiz.show();
    auto *facts = new TfVelFacts(&windows.quiz);
    const vel::TStateFlags open = AllOpen();
    int s = 0;
    for (auto _ : state) {
        s = s % cNumStates + 1;
        facts->Fill(s, open);
        bench::ShowOnce(state, *facts);
    }
}
BENCHMARK(BM_FactsOpen)->Unit(benchmark::kMicrosecond);

// The floor: the same texts in plain labels, the flag as a picture prepared beforehand, the map's
// floor and three buttons.
void BM_FactsOpenFloor(benchmark::State &state)
{
    QDialog window;
    auto *column = new QVBoxLayout(&window);
    auto *heading = new QLabel;
    column->addWidget(heading);
    auto *row = new QHBoxLayout;
    column->addLayout(row);
    auto *card = new QVBoxLayout;
    row->addLayout(card);
    auto *flagRow = new QHBoxLayout;
    card->addLayout(flagRow);
    auto *picture = new QLabel;
    picture->setFixedSize(152, 92);
    flagRow->addWidget(picture);
    std::array<QLabel *, 6> lines{};
    for (QLabel *&l : lines) {
        l = new QLabel;
        l->setWordWrap(true);
    }
    flagRow->addWidget(lines[0]);
    for (std::size_t i = 1; i < lines.size(); ++i)
        card->addWidget(lines[i]);
    card->addStretch();
    auto *map = new bench::FloorMap(QSize(480, 400));
    map->setMinimumSize(300, 280);
    row->addWidget(map, 1);
    auto *buttons = new QHBoxLayout;
    column->addLayout(buttons);
    for (const char *text : {"Vorheriges", "Nächstes", "Schließen"})
        buttons->addWidget(new QPushButton(QString::fromUtf8(text)));
    // The window's own size, for the same area painted.
    {
        TfVelFacts sized;
        window.resize(sized.size());
    }
    std::array<QPixmap, cNumStates + 1> flags;
    for (int n = 1; n <= cNumStates; ++n)
        flags[std::size_t(n)] = QPixmap::fromImage(vel::FlagPicture(n, QSize(150, 90)));

    int s = 0;
    for (auto _ : state) {
        s = s % cNumStates + 1;
        const vel::facts::TStateFacts &f = vel::facts::StateFacts(s);
        window.setWindowTitle(vel::facts::CardTitle(s));
        heading->setText(window.windowTitle());
        picture->setPixmap(flags[std::size_t(s)]);
        const QString texts[] = {f.flag, f.capital, f.area, f.inhabitants, f.position, f.neighbours};
        for (std::size_t i = 0; i < lines.size(); ++i)
            lines[i]->setText(texts[i]);
        bench::ShowOnce(state, window);
    }
}
BENCHMARK(BM_FactsOpenFloor)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::Main(argc, argv, {{"opening the Steckbrief", "BM_FactsOpen", "BM_FactsOpenFloor", 1.3}});
}
