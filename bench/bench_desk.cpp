// The desk window's idle tick: the due check, the composition with the bottom lines rotated by
// one, the push and the window's paint and flush, with 10,000 and 100,000 reminders in the
// store, four of them on today (more than three, so the lines rotate every tick).
//
//   cmake --preset bench && cmake --build --preset bench
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_desk
//
// or under Xvfb (DISPLAY set, QT_QPA_PLATFORM=xcb) for the real window system's flush. CPU
// time is the whole process's (Qt's raster engine may fill on worker threads). The desk's own
// one-second timer stays running and adds a tick now and then.

#include "bench/benchstore.h"
#include "desk/zoravorurav.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void IdleTick(benchmark::State &state)
{
    QTemporaryDir dir;
    Database db;
    OpenPlanStore(db, dir.filePath(kStoreFileName));
    FillBenchStore(db, int(state.range(0)), CurrentTime());
    DeskEnvironment env;
    env.cursorPos = [] { return QPoint(-500, -500); };
    env.programPath = QStringLiteral("/opt/quandel/quandel");
    env.autoStartDir = dir.filePath(QStringLiteral("autostart"));
    env.trayIcon = false;
    ReminderStore store(db);
    ZoravoruRav desk(store, dir.path(), env);
    desk.Initialise();
    QApplication::processEvents();
    for (auto _ : state) {
        desk.Tick();
        // The paint and flush that the push asked for.
        QApplication::processEvents();
    }
}
BENCHMARK(IdleTick)
    ->Name("idle_tick/reminders")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->MinTime(1.0)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
