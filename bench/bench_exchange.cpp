// Costs of the exchange files' rules for 10,000 reminders: the text layout of an export and the
// reading of a dropped text file, and the workbook export and import through CXlsSheet.
//
//   cmake --preset bench && cmake --build --preset bench
//   build-bench/bench/bench_exchange
//
//   Export/text/layout   the bytes of the whole text file in memory (ExportText)
//   Export/text/file     the whole export to a file: opened, written a line at a time, closed
//   Import/text/read     the records of a 10,000-row file's bytes (ReadTextImport)
//   Import/text/file     the file read from disk, its records read and their dates checked
//   Export/xls, Import/xls   the same rows as a workbook (ExportWorkbook, ReadWorkbookImport)
//   Export/ics/calendar  the bytes of an iCalendar file of 10,000 reminders, a tenth of them
//                        repeating (every tenth kind of rule), with warnings (IcsCalendar)
//   Export/ics/file      the same written to a file (ExportIcsFile)
//   Export/ics/gather    the same reminders gathered from a store file (GatherIcsReminders,
//                        their identities given on the first round and read on the others)
// Times are real time in milliseconds per operation, mean, median and spread of nine
// repetitions; the files live in a temporary directory.

#include "exchange/datetext.h"
#include "exchange/icsexport.h"
#include "exchange/icsgather.h"
#include "platform/database.h"
#include "store/planstore.h"
#include "store/reminderstore.h"
#include "exchange/textexport.h"
#include "exchange/textimport.h"
#include "exchange/workbookexport.h"
#include "exchange/workbookimport.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kRows = 10000;

std::vector<ExchangeRow> Rows()
{
    std::vector<ExchangeRow> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        const QString day = QStringLiteral("2024-%1-%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        rows.push_back({QStringLiteral("提醒标题%1").arg(i),
                        QStringLiteral("第%1条提醒的内容，带上会议材料\r\n三楼会议室").arg(i),
                        day + QStringLiteral(" 09:30:00"), day + QStringLiteral(" 11:00:00"),
                        WordOfFlag(i % 3 == 0), WordOfFlag(i % 2)});
    }
    return rows;
}

void Configure(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
}

void ExportTextLayout(benchmark::State &state)
{
    const std::vector<ExchangeRow> rows = Rows();
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportText(rows));
}

void ExportTextFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.txt"));
    const std::vector<ExchangeRow> rows = Rows();
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !WriteExportText(file, rows))
            state.SkipWithError("the file could not be written");
    }
}

void ImportTextRead(benchmark::State &state)
{
    const QByteArray bytes = ExportText(Rows());
    for (auto _ : state) {
        const TextImport read = ReadTextImport(bytes);
        if (read.records.size() != size_t(kRows))
            state.SkipWithError("the file did not read back whole");
    }
}

void ImportTextFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("import.txt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !WriteExportText(file, Rows()))
            state.SkipWithError("the file could not be written");
    }
    for (auto _ : state) {
        TextImport read = ReadTextImportFile(path);
        size_t stored = 0;
        for (ExchangeRecord &record : read.records)
            stored += !NormaliseRowDates(record.row);
        if (stored != size_t(kRows))
            state.SkipWithError("the file did not read back whole");
    }
}

void ExportXls(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.xls"));
    const std::vector<ExchangeRow> rows = Rows();
    for (auto _ : state) {
        QFile::remove(path);
        if (!ExportWorkbook(path, rows).Ok())
            state.SkipWithError("the workbook could not be written");
    }
}

void ImportXls(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("import.xls"));
    ExportWorkbook(path, Rows());
    for (auto _ : state) {
        if (ReadWorkbookImport(path).records.size() != size_t(kRows))
            state.SkipWithError("the workbook did not read back whole");
    }
}

const QString kIcsRules[] = {
    QStringLiteral("FREQ=DAILY"),
    QStringLiteral("FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR"),
    QStringLiteral("FREQ=WEEKLY;BYDAY=MO,WE"),
    QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=28,29,30,31;BYSETPOS=-1"),
    QStringLiteral("FREQ=YEARLY"),
    QStringLiteral("RSCALE=CHINESE;FREQ=MONTHLY"),
    QStringLiteral("RSCALE=CHINESE;FREQ=YEARLY"),
    QStringLiteral("FREQ=DAILY;INTERVAL=2;UNTIL=20251231T235959"),
    QStringLiteral("FREQ=WEEKLY;COUNT=10"),
    QStringLiteral("FREQ=MONTHLY;INTERVAL=3"),
};

std::vector<IcsReminder> IcsReminders()
{
    std::vector<IcsReminder> reminders;
    const std::vector<ExchangeRow> rows = Rows();
    reminders.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        IcsReminder reminder;
        reminder.id = qint32(i + 1);
        reminder.title = rows[i].title;
        reminder.text = rows[i].content;
        reminder.begin = rows[i].beginText;
        reminder.end = rows[i].endText;
        reminder.isValid = i % 7 ? 1 : 0;
        reminder.isWholeDay = i % 5 == 0;
        if (i % 10 == 0) {
            reminder.rule = StoredRule{kIcsRules[(i / 10) % 10], i % 20 == 10 ? 1 : 0};
            reminder.stopped = {CalendarDate{2024, 6, 1}};
        }
        reminder.warningMinutes = i % 4 ? 0 : 15;
        reminder.uid = PlanUid{NewPlanUid(), {}};
        reminders.push_back(std::move(reminder));
    }
    return reminders;
}

const IcsContext kIcsContext{1715342400, QStringLiteral("Asia/Shanghai")};

void ExportIcsCalendar(benchmark::State &state)
{
    const std::vector<IcsReminder> reminders = IcsReminders();
    for (auto _ : state)
        benchmark::DoNotOptimize(IcsCalendar(reminders, kIcsContext));
}

void ExportIcsToFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.ics"));
    const std::vector<IcsReminder> reminders = IcsReminders();
    for (auto _ : state) {
        if (ExportIcsFile(path, reminders, kIcsContext).outcome != ReplacedFile::Outcome::Written)
            state.SkipWithError("the file could not be written");
    }
}

void ExportIcsGather(benchmark::State &state)
{
    QTemporaryDir dir;
    Database db;
    if (!OpenPlanStore(db, dir.filePath(kStoreFileName)).ok) {
        state.SkipWithError("no store");
        return;
    }
    ReminderStore store(db);
    std::vector<qint32> ids;
    const std::vector<IcsReminder> reminders = IcsReminders();
    store.RefreshPlans([&](PlanWriter &writer) {
        PlanWriter::Batch batch(writer);
        for (const IcsReminder &r : reminders)
            ids.push_back(writer.Insert(r.title, r.text, r.begin, r.end, r.isValid, r.isWholeDay, r.rule,
                                        r.warningMinutes));
        batch.Commit();
    });
    for (auto _ : state) {
        if (GatherIcsReminders(store, ids).reminders.size() != reminders.size())
            state.SkipWithError("reminders missing");
    }
}

} // namespace

int main(int argc, char **argv)
{
    Configure(benchmark::RegisterBenchmark("Export/text/layout", ExportTextLayout));
    Configure(benchmark::RegisterBenchmark("Export/text/file", ExportTextFile));
    Configure(benchmark::RegisterBenchmark("Import/text/read", ImportTextRead));
    Configure(benchmark::RegisterBenchmark("Import/text/file", ImportTextFile));
    Configure(benchmark::RegisterBenchmark("Export/xls", ExportXls));
    Configure(benchmark::RegisterBenchmark("Import/xls", ImportXls));
    Configure(benchmark::RegisterBenchmark("Export/ics/calendar", ExportIcsCalendar));
    Configure(benchmark::RegisterBenchmark("Export/ics/file", ExportIcsToFile));
    Configure(benchmark::RegisterBenchmark("Export/ics/gather", ExportIcsGather));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
