// Memory of the running program, settled: RSS and PSS (from /proc/PID/smaps_rollup) of the built
// program with 0, 10,000 and 100,000 reminders in its store, a few seconds after its first frame,
// and of a bare QApplication showing one 960 by 532 translucent window: Qt's own floor (fonts,
// the platform plugin, fontconfig) that no change of ours goes below.
//
//   cmake --preset bench && cmake --build --preset bench
//   Xvfb :N -screen 0 1920x1080x24 &  DISPLAY=:N openbox &
//   DISPLAY=:N build-bench/bench/bench_memory
//
// The figures are counters in MiB: rss, pss, and the anonymous (heap, decoded pictures) and
// file-backed (code, fonts, resources) parts of the RSS. A child is measured 4 seconds after
// its first frame; QUANDEL_BENCH_SETTLE_MS=35000 measures it after Qt's thread pool has let its
// idle threads go (30 seconds). The "time" of a row is only how long the
// program ran before it was measured. Without DISPLAY the children run on the offscreen platform,
// whose figures are not those of a desktop. Each start has its own copy of the program beside its
// store (the portable layout) and a private home, temporary and runtime directory.

#include "bench/benchhome.h"
#include "bench/benchstore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>

namespace {

// How long a child runs after its first frame before it is measured: its start-up work done,
// the first ticks drawn.
int SettleMs()
{
    bool set = false;
    const int ms = qEnvironmentVariableIntValue("QUANDEL_BENCH_SETTLE_MS", &set);
    return set && ms >= 0 ? ms : 4000;
}
constexpr const char *kFloorArgument = "--qt-floor";

// The fields of /proc/<pid>/smaps_rollup, in kB.
std::map<QByteArray, qint64> Rollup(qint64 pid)
{
    std::map<QByteArray, qint64> fields;
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return fields;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int colon = line.indexOf(':');
        if (colon <= 0 || !line.endsWith(" kB"))
            continue;
        fields[line.left(colon)] = line.mid(colon + 1).chopped(3).trimmed().toLongLong();
    }
    return fields;
}

struct Child
{
    QTemporaryDir home;
    QProcessEnvironment env = PrivateHomeEnvironment(home, !qEnvironmentVariableIsSet("DISPLAY"));

    // Starts program, waits for its first frame and SettleMs more, and sets the counters of
    // state from its rollup; the process is ended afterwards.
    void Measure(benchmark::State &state, const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        process.start(program, arguments);
        bool framed = false;
        while (!framed && process.waitForReadyRead(30000))
            framed = process.readAllStandardOutput().contains("first frame");
        // Output after the first frame is drained, so the child never blocks on a full pipe.
        const int settleMs = SettleMs();
        QElapsedTimer settle;
        settle.start();
        while (framed && settle.elapsed() < settleMs) {
            process.waitForReadyRead(int(settleMs - settle.elapsed()) + 1);
            process.readAllStandardOutput();
        }
        const auto rollup = Rollup(process.processId());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished();
        if (!framed || rollup.empty()) {
            state.SkipWithError("the program showed no frame or could not be measured");
            return;
        }
        const auto mib = [&rollup](const char *field) {
            const auto it = rollup.find(field);
            return it == rollup.end() ? 0.0 : double(it->second) / 1024.0;
        };
        state.counters["rss"] = mib("Rss");
        state.counters["pss"] = mib("Pss");
        state.counters["anon"] = mib("Anonymous");
        state.counters["file"] = mib("Rss") - mib("Anonymous") - mib("Shmem");
    }
};

void Program(benchmark::State &state)
{
    Child child;
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("quandel"));
    QFile::copy(QStringLiteral(QUANDEL_BINARY), program);
    {
        Database db;
        OpenPlanStore(db, dir.filePath(kStoreFileName));
        FillBenchStore(db, int(state.range(0)), CurrentTime(), state.range(0) > 0);
    }
    for (auto _ : state)
        child.Measure(state, program, {});
}
BENCHMARK(Program)
    ->Name("settled_memory/reminders")
    ->Arg(0)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void QtFloor(benchmark::State &state)
{
    Child child;
    for (auto _ : state)
        child.Measure(state, QCoreApplication::applicationFilePath(), {QString::fromLatin1(kFloorArgument)});
}
BENCHMARK(QtFloor)
    ->Name("settled_memory/bare_qt_window")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The floor: a frameless translucent window of the calendar's size, painted once with a
// half-transparent fill and a line of text (so that a font is loaded, as any window of ours has).
class FloorWindow : public QWidget
{
public:
    FloorWindow()
    {
        setWindowFlag(Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground);
        resize(960, 532);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(40, 80, 160, 128));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("二〇二六年十二月"));
        if (!m_framed) {
            m_framed = true;
            std::fputs("first frame\n", stdout);
            std::fflush(stdout);
        }
    }

private:
    bool m_framed = false;
};

int RunFloor(int argc, char **argv)
{
    QApplication app(argc, argv);
    FloorWindow window;
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kFloorArgument) == 0)
        return RunFloor(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
