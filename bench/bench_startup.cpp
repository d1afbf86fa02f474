// Start-up of the built program: from the launch of the process to its first frame, on the
// offscreen platform, with 0, 10,000 and 100,000 reminders in its store (four of them on today,
// so that the bottom lines rotate); and with 20,000 one-offs against 10,000 repeating reminders
// (every rule kind) among 10,000 one-offs, where the goal is 1.2x.
//
//   cmake --preset bench && cmake --build --preset bench
//   build-bench/bench/bench_startup
//
// The program of the bench build prints "first frame" once its first frame is flushed (no other
// build does); the time is taken when that line arrives, and the program is then ended with
// SIGTERM, outside the measurement. Each start has its own copy of the program beside its store
// (the portable layout), and a private home, temporary and runtime directory. TZ is passed on
// as the bench was started with: unset, the system's zone file is what the program reads.

#include "bench/benchhome.h"
#include "bench/benchrepeats.h"
#include "bench/benchstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct ProgramDir
{
    QTemporaryDir dir;
    QTemporaryDir home;
    QProcessEnvironment env = PrivateHomeEnvironment(home, true);
    QString program;

    explicit ProgramDir(int count, int repeating = 0)
    {
        program = dir.filePath(QStringLiteral("quandel"));
        QFile::copy(QStringLiteral(QUANDEL_BINARY), program);
        {
            Database db;
            OpenPlanStore(db, dir.filePath(kStoreFileName));
            FillBenchStore(db, count, CurrentTime(), count > 0);
            FillRepeatingBenchStore(db, repeating, CurrentTime());
        }
    }
};

void StartUp(benchmark::State &state)
{
    const ProgramDir dir(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(dir.env);
        process.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        process.start(dir.program, {});
        bool framed = false;
        while (!framed && process.waitForReadyRead(30000))
            framed = process.readAllStandardOutput().contains("first frame");
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished();
        if (!framed) {
            state.SkipWithError("the program showed no frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(StartUp)
    ->Name("startup_to_first_frame/one-offs,repeating")
    ->Args({0, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({20000, 0})
    ->Args({10000, 10000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
