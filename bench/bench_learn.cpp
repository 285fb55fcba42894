// The learning record: recording one answer on a real file of this disk (the build folder, not a
// tmpfs), each committed and synced, against a bare insert of the same row with the same pragmas;
// reading a generated record of 100,000 answers (and 1,000,000, reported) against a bare select
// of the same rows; the first read of a run, which opens and checks the file as well; the
// schedule of every kind computed from it; and the due round's draw from the 100,000. Absolute limits: recording 2 ms median and 20 ms at the 99th percentile, reading
// with the schedule and the draw 50 ms each at 100,000.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/learnrecord.h"

#include <algorithm>
#include <optional>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "bench/benchmain.h"
#include "platform/random.h"
#include "velprogress/learnlog.h"
#include "velprogress/schedule.h"

namespace {

using Clock = std::chrono::steady_clock;

// The benchmarks' files, below the working directory (the build folder) and removed at the end.
QTemporaryDir &Folder()
{
    static QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-learn-XXXXXX"));
    return dir;
}

// Median and 99th percentile of the samples, in microseconds, as counters of the run.
void Percentiles(benchmark::State &state, std::vector<double> &us)
{
    if (us.empty())
        return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

// One answer recorded per iteration, each timed: its median and 99th percentile as counters.
// `written`: whether each must be in the file at once.
void TimeRecords(benchmark::State &state, TLearnLog &log, bool written)
{
    std::vector<double> us;
    us.reserve(state.max_iterations);
    int n = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool in = log.record(1 + n % 6, 1 + n % 16, QStringLiteral("München"), n % 3 != 0);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        if (in != written)
            state.SkipWithError(written ? "record() failed" : "written though the file was held");
        ++n;
    }
    Percentiles(state, us);
}

void BM_LearnRecord(benchmark::State &state)
{
    TLearnLog log(Folder().filePath(QStringLiteral("record/lernstand.sqlite")));
    log.record(1, 1, QStringLiteral("Stuttgart"), true); // opened and made outside the timing
    TimeRecords(state, log, true);
}
BENCHMARK(BM_LearnRecord)->Iterations(400)->Unit(benchmark::kMicrosecond);

// Giving one answer while another process holds the file (BEGIN IMMEDIATE, as another Velora
// writing or a backup): the time record() takes on the GUI thread, which must not wait for the
// lock. The holder is a child of the benchmark that holds the lock until it is ended.
void BM_LearnRecordHeld(benchmark::State &state)
{
    const QString path = Folder().filePath(QStringLiteral("held/lernstand.sqlite"));
    TLearnLog log(path);
    log.record(1, 1, QStringLiteral("Stuttgart"), true); // made outside the timing
    int ready[2];
    if (::pipe(ready) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    const pid_t holder = ::fork();
    if (holder == 0) {
        sqlite3 *db = nullptr;
        char go = 0;
        if (sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
            && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK)
            go = 1;
        if (::write(ready[1], &go, 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char go = 0;
    if (holder < 0 || ::read(ready[0], &go, 1) != 1 || go != 1) {
        state.SkipWithError("the other process could not hold the file");
        return;
    }
    TimeRecords(state, log, false);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    state.counters["pending"] = double(log.pendingCount());
    log.flush(cLearnExitWaitMs);
}
BENCHMARK(BM_LearnRecordHeld)->Iterations(400)->Unit(benchmark::kMicrosecond);

// The floor: the same insert, bound and committed with the same pragmas, straight through Qt SQL.
void BM_LearnRecordFloor(benchmark::State &state)
{
    const QString path = Folder().filePath(QStringLiteral("floor.sqlite"));
    std::vector<double> us;
    us.reserve(state.max_iterations);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("floor"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous = FULL"));
        q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS answers (id INTEGER PRIMARY KEY, at TEXT, kind INTEGER,"
                              " state INTEGER, answer TEXT, correct INTEGER)"));
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO answers (at, kind, state, answer, correct) VALUES (?, ?, ?, ?, ?)"));
        int n = 0;
        for (auto _ : state) {
            const auto t0 = Clock::now();
            insert.bindValue(0, QStringLiteral("2026-12-01T10:00:00.000Z"));
            insert.bindValue(1, 1 + n % 6);
            insert.bindValue(2, 1 + n % 16);
            insert.bindValue(3, QStringLiteral("München"));
            insert.bindValue(4, n % 3 != 0 ? 1 : 0);
            if (!insert.exec())
                state.SkipWithError("insert failed");
            us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            ++n;
        }
        insert.clear();
        q.clear();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("floor"));
    Percentiles(state, us);
}
BENCHMARK(BM_LearnRecordFloor)->Iterations(400)->Unit(benchmark::kMicrosecond);

// A record of n answers over two years, in time order, made once per size in one transaction:
// each kind and state, three of four right.
QString Generated(int n)
{
    static std::map<int, QString> made;
    if (const auto it = made.find(n); it != made.end())
        return it->second;
    const QString path = Folder().filePath(QStringLiteral("gen-%1/lernstand.sqlite").arg(n));
    const std::int64_t start = 1733050800000; // 2024-12-01T11:00:00Z
    bench::WriteLearnRecord(path, n, start, 2LL * 365 * 86400000 / n, 4);
    made[n] = path;
    return path;
}

// Reading the whole record and the schedule of every kind from it, the file open and read once
// already in this run, as after the first answer: what the log holds serves, checked against the
// file's data version.
void BM_LearnReadSchedule(benchmark::State &state)
{
    const int n = int(state.range(0));
    TLearnLog log(Generated(n));
    log.read(); // opened outside the timing
    for (auto _ : state) {
        const TLearnRead r = log.read();
        if (r.answers.size() != n)
            state.SkipWithError("not every row read");
        for (int kind = 1; kind <= cLearnKinds; ++kind) {
            // Not const: Google Benchmark 1.8 takes no const reference of a large value.
            TLearnStates states = LearnSchedule(r.answers, kind, r.readAt);
            benchmark::DoNotOptimize(states);
        }
    }
    state.counters["rows"] = n;
}
BENCHMARK(BM_LearnReadSchedule)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_LearnRead(benchmark::State &state)
{
    const int n = int(state.range(0));
    TLearnLog log(Generated(n));
    log.read();
    for (auto _ : state) {
        const TLearnRead r = log.read();
        benchmark::DoNotOptimize(r.answers.size());
    }
}
BENCHMARK(BM_LearnRead)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LearnSchedule(benchmark::State &state)
{
    const int n = int(state.range(0));
    TLearnLog log(Generated(n));
    const TLearnRead r = log.read();
    for (auto _ : state) {
        for (int kind = 1; kind <= cLearnKinds; ++kind) {
            // Not const: Google Benchmark 1.8 takes no const reference of a large value.
            TLearnStates states = LearnSchedule(r.answers, kind, r.readAt);
            benchmark::DoNotOptimize(states);
        }
    }
}
BENCHMARK(BM_LearnSchedule)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same rows fetched through Qt SQL with nothing done to them.
void BM_LearnReadFloor(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QString path = Generated(n);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("read-floor"));
        db.setDatabaseName(path);
        db.open();
        for (auto _ : state) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(QStringLiteral("SELECT at, kind, state, answer, correct FROM answers ORDER BY id"));
            int rows = 0;
            while (q.next()) {
                for (int c = 0; c < 5; ++c) {
                    QVariant v = q.value(c); // not const, as above
                    benchmark::DoNotOptimize(v);
                }
                ++rows;
            }
            if (rows != n)
                state.SkipWithError("not every row read");
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("read-floor"));
}
BENCHMARK(BM_LearnReadFloor)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The first read of a run: opening the file (with its quick_check) as well.
void BM_LearnFirstRead(benchmark::State &state)
{
    const QString path = Generated(int(state.range(0)));
    for (auto _ : state) {
        TLearnLog log(path);
        const TLearnRead r = log.read();
        benchmark::DoNotOptimize(r.answers.size());
    }
}
BENCHMARK(BM_LearnFirstRead)->Arg(100000)->Unit(benchmark::kMillisecond);

// The due round of a kind, from the answers read: its schedule and the draw.
void BM_LearnDueRound(benchmark::State &state)
{
    const int n = int(state.range(0));
    TLearnLog log(Generated(n));
    const TLearnRead r = log.read();
    const QDate today(2026, 12, 1);
    for (auto _ : state) {
        const QList<int> round = LearnDueRound(LearnSchedule(r.answers, 1, r.readAt), today, vel::Random());
        benchmark::DoNotOptimize(round.size());
    }
}
BENCHMARK(BM_LearnDueRound)->Arg(100000)->Unit(benchmark::kMicrosecond);

// "Fällige üben" as the window does it: the record read, the kind's schedule, the draw; cold (the
// first use in a run, the file opened and checked) and warm (the log used before in the run).
void BM_LearnDueMenu(benchmark::State &state)
{
    const QString path = Generated(int(state.range(0)));
    const bool warm = state.range(1) != 0;
    std::optional<TLearnLog> log;
    if (warm)
        log.emplace(path).read();
    const QDate today(2026, 12, 1);
    for (auto _ : state) {
        if (!warm)
            log.emplace(path);
        const TLearnRead r = log->read();
        const QList<int> round = LearnDueRound(LearnSchedule(r.answers, 1, r.readAt), today, vel::Random());
        benchmark::DoNotOptimize(round.size());
    }
}
BENCHMARK(BM_LearnDueMenu)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::Main(argc, argv,
                       {{"recording one answer, median", "BM_LearnRecord/iterations:400", "", 2000, "median_us"},
                        {"recording one answer, 99th pct.", "BM_LearnRecord/iterations:400", "", 20000, "p99_us"},
                        {"an answer while another process holds the file, median", "BM_LearnRecordHeld/iterations:400", "", 1000, "median_us"},
                        {"an answer while another process holds the file, 99th pct.", "BM_LearnRecordHeld/iterations:400", "", 5000, "p99_us"},
                        {"recording vs a bare insert", "BM_LearnRecord/iterations:400",
                         "BM_LearnRecordFloor/iterations:400", 1.2},
                        {"read + schedule, 100,000", "BM_LearnReadSchedule/100000", "", 50000},
                        {"read + schedule, 1,000,000", "BM_LearnReadSchedule/1000000", "", 0},
                        {"read + schedule vs bare select, 100k", "BM_LearnReadSchedule/100000", "BM_LearnReadFloor/100000", 0},
                        {"read + schedule vs bare select, 1M", "BM_LearnReadSchedule/1000000", "BM_LearnReadFloor/1000000", 0},
                        {"schedules of six kinds, 100,000", "BM_LearnSchedule/100000", "", 0},
                        {"first read (open, check), 100,000", "BM_LearnFirstRead/100000", "", 0},
                        {"due round, 100,000", "BM_LearnDueRound/100000", "", 50000},
                        {"\"Fällige üben\", first use, 100,000", "BM_LearnDueMenu/100000/0", "", 50000},
                        {"\"Fällige üben\", later uses, 100,000", "BM_LearnDueMenu/100000/1", "", 50000}});
}
