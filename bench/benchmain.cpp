#include "bench/benchmain.h"

#include <QCoreApplication>
#include <QWidget>

#include <QByteArray>
#include <QDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <unistd.h>

#include "platform/velapplication.h"

namespace bench {
namespace {

// A run that skipped itself or failed: Google Benchmark 1.7 flags it in error_occurred, later
// releases in skipped (with or without an error).
template <typename R>
auto Skipped(const R &run, int) -> decltype(bool(run.error_occurred))
{
    return run.error_occurred;
}
template <typename R>
auto Skipped(const R &run, long) -> decltype(bool(run.skipped))
{
    return bool(run.skipped);
}

// Collects the median of every benchmark while the console reporter prints as usual.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(OutputOptions options) : ConsoleReporter(options) {}

    struct Figures {
        std::vector<double> cpu, real; // one per repetition, in microseconds
        double medianCpu = -1, medianReal = -1;
        std::map<std::string, std::vector<double>> counters;
        std::map<std::string, double> medianCounters;
        bool failed = false;
    };
    std::map<std::string, Figures> figures;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            Figures &f = figures[run.run_name.str()];
            if (Skipped(run, 0)) {
                f.failed = true;
                continue;
            }
            const double scale = 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Iteration) {
                f.cpu.push_back(run.GetAdjustedCPUTime() * scale);
                f.real.push_back(run.GetAdjustedRealTime() * scale);
                for (const auto &[name, counter] : run.counters)
                    f.counters[name].push_back(counter.value);
            } else if (run.aggregate_name == "median") {
                f.medianCpu = run.GetAdjustedCPUTime() * scale;
                f.medianReal = run.GetAdjustedRealTime() * scale;
                for (const auto &[name, counter] : run.counters)
                    f.medianCounters[name] = counter.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    static double Median(std::vector<double> v)
    {
        if (v.empty())
            return -1;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    // CPU time for the ratios: it leaves out the time other processes take the core away, which
    // on a shared machine is most of the noise. Manual timing (UseManualTime) is wall time.
    bool Lookup(const std::string &name, double &cpu, double &real) const
    {
        const auto it = figures.find(name);
        if (it == figures.end() || it->second.failed)
            return false;
        const Figures &f = it->second;
        cpu = f.medianCpu >= 0 ? f.medianCpu : Median(f.cpu);
        real = f.medianReal >= 0 ? f.medianReal : Median(f.real);
        return cpu >= 0;
    }

    bool LookupCounter(const std::string &name, const std::string &counter, double &value) const
    {
        const auto it = figures.find(name);
        if (it == figures.end() || it->second.failed)
            return false;
        const Figures &f = it->second;
        if (const auto m = f.medianCounters.find(counter); m != f.medianCounters.end())
            value = m->second;
        else if (const auto c = f.counters.find(counter); c != f.counters.end())
            value = Median(c->second);
        else
            return false;
        return true;
    }
};

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform warns each time a shown window gets a fixed size (the picker, every
// message box); repeated thousands of times, that would bury the figures.
void QuietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    defaultHandler(type, context, message);
}

} // namespace

int Main(int argc, char **argv, const std::vector<Summary> &summaries)
{
    // On a screen with room for every window's design (Qt's own offscreen screen, 800 x 800, is
    // narrower than the picker, which would give way to it), as the tests have it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VEL_OFFSCREEN_CONFIG);
    defaultHandler = qInstallMessageHandler(QuietHandler);
    vel::VelApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
#ifdef VEL_BUILD_DIR
    QDir::setCurrent(QStringLiteral(VEL_BUILD_DIR));
#endif

    // Defaults first, so that the command line overrides them.
    std::vector<char *> args{argv[0]};
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    static char minTime[] = "--benchmark_min_time=0.2";
    args.insert(args.end(), {repetitions, interleave, aggregates, minTime});
    args.insert(args.end(), argv + 1, argv + argc);
    int n = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 2;

    SummaryReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                   : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    int status = 0;
    std::printf("\nSummary (medians; CPU time for ratios, of the whole process where worker threads take part;"
                " wall time for manually timed figures)\n");
    for (const Summary &s : summaries) {
        double pathCpu, pathReal;
        if (!reporter.Lookup(s.path, pathCpu, pathReal)) {
            if (reporter.figures.count(s.path)) {
                std::printf("  %-34s %s failed\n", s.label.c_str(), s.path.c_str());
                status = 1;
            }
            continue; // filtered out
        }
        if (s.floor.empty()) {
            double value = pathReal;
            if (!s.counter.empty() && !reporter.LookupCounter(s.path, s.counter, value)) {
                std::printf("  %-34s no counter %s\n", s.label.c_str(), s.counter.c_str());
                continue;
            }
            std::printf("  %-34s %10.1f %s", s.label.c_str(), value, s.unit.c_str());
            if (s.goal > 0)
                std::printf("   limit %.0f %s: %s", s.goal, s.unit.c_str(), value <= s.goal ? "within" : "OVER");
            std::printf("\n");
            continue;
        }
        double floorCpu, floorReal;
        if (!reporter.Lookup(s.floor, floorCpu, floorReal)) {
            std::printf("  %-34s floor %s not run\n", s.label.c_str(), s.floor.c_str());
            continue;
        }
        const double ratio = pathCpu / floorCpu;
        std::printf("  %-34s %10.1f us vs floor %10.1f us   ratio %.3f (wall %.3f)", s.label.c_str(), pathCpu,
                    floorCpu, ratio, pathReal / floorReal);
        if (s.goal > 0)
            std::printf("   goal <= %.2f: %s", s.goal, ratio <= s.goal ? "met" : "MISSED");
        std::printf("\n");
    }
    return status;
}

void ShowOnce(benchmark::State &state, QWidget &window)
{
    window.show();
    QCoreApplication::processEvents();
    state.PauseTiming();
    window.hide();
    QCoreApplication::processEvents();
    state.ResumeTiming();
}

} // namespace bench
