// The desk's look, every tick, whether another program changed the store
// (ReminderStore::ReloadIfChangedElsewhere): what it costs when nothing changed, with 10,000
// reminders loaded (the look reads the file's header only, so the list's length plays no part),
// beside the bare statement it runs; and what it costs while another connection holds the
// store's write lock (readers go on in WAL) or, on a store without WAL, keeps it locked from
// readers: the look must come back at once, not after the commands' busy wait of 250 ms.
// Last, a reload after a row inserted by another connection, the price paid once per change.
//
//   cmake --preset bench && cmake --build --preset bench
//   build-bench/bench/bench_changedelsewhere
//
// The idle tick with the look in it is bench_desk's IdleTick.

#include "bench/benchstore.h"
#include "store/reminderstore.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kReminders = 10000;

// A store of kReminders in a temporary directory, loaded, and a second connection to the same
// file: the other program.
struct WatchedStore
{
    QTemporaryDir dir;
    Database db;
    ReminderStore store{db};
    Database other;

    WatchedStore()
    {
        OpenPlanStore(db, dir.filePath(kStoreFileName));
        FillBenchStore(db, kReminders, CurrentTime());
        store.Reload();
        other.Open(dir.filePath(kStoreFileName), Database::Mode::ReadWrite);
    }
};

void Expect(benchmark::State &state, ReminderStore::ElsewhereChange found,
            ReminderStore::ElsewhereChange expected)
{
    if (found != expected)
        state.SkipWithError("the look found something else than expected");
}

void LookWhenNothingChanged(benchmark::State &state)
{
    WatchedStore s;
    for (auto _ : state)
        Expect(state, s.store.ReloadIfChangedElsewhere(), ReminderStore::ElsewhereChange::None);
}
BENCHMARK(LookWhenNothingChanged)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The statement alone, as a connection that never changes its busy wait would run it.
void BareDataVersionStatement(benchmark::State &state)
{
    WatchedStore s;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.db.Query(QStringLiteral("PRAGMA data_version")));
}
BENCHMARK(BareDataVersionStatement)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void LookWhileAnotherHoldsTheWriteLock(benchmark::State &state)
{
    WatchedStore s;
    s.other.Execute(QStringLiteral("BEGIN IMMEDIATE"));
    s.other.Execute(QStringLiteral("update TPlan set Title = 'theirs' where ID = 1"));
    for (auto _ : state)
        Expect(state, s.store.ReloadIfChangedElsewhere(), ReminderStore::ElsewhereChange::None);
    s.other.Execute(QStringLiteral("ROLLBACK"));
}
BENCHMARK(LookWhileAnotherHoldsTheWriteLock)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Readers are locked out only where the store cannot keep its log in WAL (a file system
// without shared memory), and there by any other program's commit or exclusive transaction.
void LookWhileAnotherLocksReadersOut(benchmark::State &state)
{
    WatchedStore s;
    s.other.Close();
    s.db.Query(QStringLiteral("PRAGMA journal_mode = DELETE"));
    s.other.Open(s.dir.filePath(kStoreFileName), Database::Mode::Inspect);
    s.other.Execute(QStringLiteral("BEGIN EXCLUSIVE"));
    for (auto _ : state)
        Expect(state, s.store.ReloadIfChangedElsewhere(), ReminderStore::ElsewhereChange::NotNow);
    s.other.Execute(QStringLiteral("ROLLBACK"));
}
BENCHMARK(LookWhileAnotherLocksReadersOut)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The bare statement under the same lock, waiting as the commands' statements do: what every
// tick would cost without the look's own wait of none.
void BareDataVersionStatementWhileLockedOut(benchmark::State &state)
{
    WatchedStore s;
    s.other.Close();
    s.db.Query(QStringLiteral("PRAGMA journal_mode = DELETE"));
    s.other.Open(s.dir.filePath(kStoreFileName), Database::Mode::Inspect);
    s.other.Execute(QStringLiteral("BEGIN EXCLUSIVE"));
    for (auto _ : state) {
        try {
            s.db.Query(QStringLiteral("PRAGMA data_version"));
            state.SkipWithError("the statement read through the lock");
        } catch (const DatabaseError &) {
        }
    }
    s.other.Execute(QStringLiteral("ROLLBACK"));
}
BENCHMARK(BareDataVersionStatementWhileLockedOut)->Unit(benchmark::kMillisecond)->Iterations(4);

void ReloadAfterAnotherInserted(benchmark::State &state)
{
    WatchedStore s;
    for (auto _ : state) {
        state.PauseTiming();
        InsertPlan(s.other, QStringLiteral("theirs"), QString(), QStringLiteral("2020-01-01 08:00:00"),
                   QStringLiteral("2020-01-01 09:00:00"), 1, 0);
        state.ResumeTiming();
        Expect(state, s.store.ReloadIfChangedElsewhere(), ReminderStore::ElsewhereChange::Reloaded);
    }
}
BENCHMARK(ReloadAfterAnotherInserted)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
