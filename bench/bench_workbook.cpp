// Costs of writing and reading one sheet of a workbook through CXlsSheet, as the export and the
// import of reminders do: a sheet of the six exchange columns and 10,000 rows of Chinese text
// and date texts.
//
//   cmake --preset bench && cmake --build --preset bench
//   build-bench/bench/bench_workbook
//
//   Write/xls   a new workbook: header row and 10,000 rows put in a batch, then Save
//               (the file is read for its other sheets, written anew and renamed into place)
//   Read/xls    construction on that workbook and GetRow of every row
//   Write/text, Read/text   the same in the text mode (UTF-16 lines)
// Times are real time in milliseconds per operation, mean, median and spread of nine
// repetitions; the files live in a temporary directory.

#include "workbook/cxlssheet.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kRows = 10000;

const QStringList kLabels = {QStringLiteral("标题"), QStringLiteral("内容"), QStringLiteral("开始时间"),
                             QStringLiteral("结束时间"), QStringLiteral("全天"), QStringLiteral("提醒")};

std::vector<QStringList> Rows()
{
    std::vector<QStringList> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        rows.push_back({QStringLiteral("提醒标题%1").arg(i),
                        QStringLiteral("第%1条提醒的内容，带上会议材料").arg(i),
                        QStringLiteral("2024-%1-%2 09:30:00").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                        QStringLiteral("2024-%1-%2 11:00:00").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                        i % 3 ? QStringLiteral("否") : QStringLiteral("是"),
                        i % 2 ? QStringLiteral("是") : QStringLiteral("否")});
    }
    return rows;
}

QString Write(const QString &path, const QString &second, const std::vector<QStringList> &rows)
{
    QFile::remove(path);
    CXlsSheet sheet(path, second, false);
    sheet.BeginBatch();
    sheet.PutHeaderRow(kLabels);
    for (const QStringList &row : rows)
        sheet.PutRow(row, 0);
    return sheet.Save() ? QString() : sheet.LastError();
}

void WriteSheet(benchmark::State &state, const char *name, const char *second)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(name));
    const std::vector<QStringList> rows = Rows();
    for (auto _ : state) {
        const QString error = Write(path, QLatin1String(second), rows);
        if (!error.isEmpty())
            state.SkipWithError(qPrintable(error));
    }
}

void ReadSheet(benchmark::State &state, const char *name, const char *second)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(name));
    Write(path, QLatin1String(second), Rows());
    for (auto _ : state) {
        CXlsSheet sheet(path, QLatin1String(second), false);
        QStringList cells;
        qint64 count = 0;
        while (sheet.GetRow(0, cells))
            count += cells.size();
        benchmark::DoNotOptimize(count);
        if (count != (kRows + 1) * 6)
            state.SkipWithError("the sheet did not read back whole");
    }
}

void Configure(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
}

} // namespace

int main(int argc, char **argv)
{
    Configure(benchmark::RegisterBenchmark("Write/xls", WriteSheet, "sheet.xls", "Sheet1"));
    Configure(benchmark::RegisterBenchmark("Read/xls", ReadSheet, "sheet.xls", "Sheet1"));
    Configure(benchmark::RegisterBenchmark("Write/text", WriteSheet, "sheet.txt", " "));
    Configure(benchmark::RegisterBenchmark("Read/text", ReadSheet, "sheet.txt", " "));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
