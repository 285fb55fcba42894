// The Lernstand window opened on a record of 100,000 answers (about three years of daily play)
// and of 1,000,000, to its first paint: the record opened and checked, read, the schedule and the
// history worked out, the map, table and chart filled and painted. Measured from a log not yet
// opened (the first use in a run), against opening and reading the record alone; and from a log
// already open and read (a later use, which the log serves from the rows it holds).
#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include "bench/learnrecord.h"

#include <map>
#include <memory>
#include <random>

#include "bench/benchmain.h"
#include "platform/clock.h"
#include "velprogress/velprogress.h"

namespace {

// The benchmark's today: the record's last answers were given on it.
QDateTime Now() { return QDateTime(QDate(2026, 12, 21), QTime(11, 0), QTimeZone::utc()); }

QDir Folder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/velora-bench-progress-XXXXXX"));
    return QDir(dir.path());
}

// A record of n answers up to today, about 90 a day, made once per size in one transaction: every
// kind, every state, four of five right.
QString Generated(int n)
{
    static std::map<int, QString> made;
    if (const auto it = made.find(n); it != made.end())
        return it->second;
    const QString path = Folder().filePath(QStringLiteral("gen-%1/lernstand.sqlite").arg(n));
    const std::int64_t step = 86400000LL / 90;
    bench::WriteLearnRecord(path, n, Now().toMSecsSinceEpoch() - std::int64_t(n) * step, step, 5);
    made[n] = path;
    return path;
}

TLearnCaptions Captions()
{
    TLearnCaptions c;
    for (int k = 1; k <= cLearnKinds; ++k)
        c[k] = QStringLiteral("Quizart %1").arg(k);
    return c;
}

// Waits for the window's first paint: the offscreen platform paints a shown window at the next
// round of events.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget *w) { w->installEventFilter(this); }
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void OpenAndPaint(TLearnLog &log)
{
    TfVelProgress window(log, Captions());
    FirstPaint paint(window.mvProgress); // the map is painted last of the window's parts
    window.Fill(1);
    window.show();
    while (!paint.painted)
        QCoreApplication::processEvents();
}

void BM_ProgressOpenFirst(benchmark::State &state)
{
    vel::SetNowSource(&Now);
    const QString path = Generated(int(state.range(0)));
    for (auto _ : state) {
        TLearnLog log(path); // opened, checked and read at the window's first use
        OpenAndPaint(log);
    }
    vel::SetNowSource(nullptr);
}
BENCHMARK(BM_ProgressOpenFirst)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ProgressOpen(benchmark::State &state)
{
    vel::SetNowSource(&Now);
    TLearnLog log(Generated(int(state.range(0))));
    log.read(); // open already, as after the first answer of a run
    for (auto _ : state)
        OpenAndPaint(log);
    vel::SetNowSource(nullptr);
}
BENCHMARK(BM_ProgressOpen)->Arg(100000)->Unit(benchmark::kMillisecond);

// The floor of the first use: the record alone opened, checked and read, as the window's first
// use does before it fills anything.
void BM_ProgressReadFloor(benchmark::State &state)
{
    const QString path = Generated(int(state.range(0)));
    for (auto _ : state) {
        TLearnLog log(path);
        const TLearnRead read = log.read();
        benchmark::DoNotOptimize(read.answers.size());
    }
}
BENCHMARK(BM_ProgressReadFloor)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::Main(argc, argv,
                       {{"Lernstand to its first paint, 100,000 answers, first use", "BM_ProgressOpenFirst/100000", "",
                         150000},
                        {"Lernstand to its first paint, 1,000,000 answers, first use", "BM_ProgressOpenFirst/1000000", "", 0},
                        {"Lernstand to its first paint, 100,000 answers, record open", "BM_ProgressOpen/100000", "", 150000},
                        {"Lernstand's first use against reading the record alone, 100,000",
                         "BM_ProgressOpenFirst/100000", "BM_ProgressReadFloor/100000", 0}});
}
