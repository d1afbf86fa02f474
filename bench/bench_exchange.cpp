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
// Times are real time in milliseconds per operation, mean, median and spread of nine
// repetitions; the files live in a temporary directory.

#include "exchange/datetext.h"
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

} // namespace

int main(int argc, char **argv)
{
    Configure(benchmark::RegisterBenchmark("Export/text/layout", ExportTextLayout));
    Configure(benchmark::RegisterBenchmark("Export/text/file", ExportTextFile));
    Configure(benchmark::RegisterBenchmark("Import/text/read", ImportTextRead));
    Configure(benchmark::RegisterBenchmark("Import/text/file", ImportTextFile));
    Configure(benchmark::RegisterBenchmark("Export/xls", ExportXls));
    Configure(benchmark::RegisterBenchmark("Import/xls", ImportXls));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
