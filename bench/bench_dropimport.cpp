// Costs of the exchange as the user meets it, for 10,000 reminders: a text file of 10,000 new
// rows dropped into a store of 10,000 (the duplicate test of every row, the inserts in one
// transaction, the reload of the 20,000), the same file dropped again (10,000 duplicates), and
// the query dialog's export of 10,000 selected rows as text and as a workbook.
//
//   cmake --preset bench && cmake --build --preset bench
//   QT_QPA_PLATFORM=offscreen TZ=Asia/Shanghai build-bench/bench/bench_dropimport
//
//   Import/text/new         from the drop's paths to the summary: the file read, every row
//                           tested and inserted, committed, the reminder list reloaded
//   Import/ics/new          the same for an iCalendar file of 10,000 events, a tenth repeating:
//                           every event read by libical, its zone applied, its UID looked up,
//                           inserted with its rule, warning and identity
//   Import/text/duplicates  the same file into the store that holds it: every row a duplicate
//   Export/text, Export/xls from 导出选中 with all 10,000 rows selected to the file written and
//                           "导出成功", the save dialog answered at once
// Times are real time in milliseconds per operation: mean, median and spread of nine
// repetitions. The store is a real SQLite file in a temporary directory; each new import gets
// a fresh copy of it, made outside the timing. The progress dialog is part of what is timed.

#include "bench/benchstore.h"
#include "browser/cquerydlg.h"
#include "exchange/dropimport.h"
#include "exchange/textexport.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "store/reminderstore.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kReminders = 10000;
const QString kSummary = QStringLiteral("总共导入新提醒%1条(不包括重复或已存在的提醒%2条)");

void Configure(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
}

TimeValue Now()
{
    return *LocalToTime({2024, 3, 15, 10, 0, 0});
}

// A text file of kReminders rows, none of them in the store of FillBenchStore.
QString WriteImportFile(const QTemporaryDir &dir)
{
    std::vector<ExchangeRow> rows;
    rows.reserve(kReminders);
    for (int i = 0; i < kReminders; ++i) {
        const QString day = QStringLiteral("2025-%1-%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        rows.push_back({QStringLiteral("导入的提醒%1").arg(i), QStringLiteral("第%1条提醒的内容，带上会议材料\r\n三楼会议室").arg(i),
                        day + QStringLiteral(" 09:30:00"), day + QStringLiteral(" 11:00:00"),
                        WordOfFlag(i % 3 == 0), WordOfFlag(i % 2)});
    }
    const QString path = dir.filePath(QStringLiteral("import.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !WriteExportText(file, rows))
        return {};
    return path;
}

// An iCalendar file of kReminders events, none of them in the store, as a calendar program
// writes them: each with a UID, a tenth repeating (weekly, daily, monthly, yearly, with counts
// and ends), half of them in Europe/Berlin with its VTIMEZONE, the others in UTC, a third with an
// alarm.
QString WriteIcsFile(const QTemporaryDir &dir)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Google Inc//Google Calendar 70.9054//EN\r\n"
                      "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
                      "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\n"
                      "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
                      "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\n"
                      "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
                      "END:VTIMEZONE\r\n";
    const char *const rules[] = {"FREQ=WEEKLY;BYDAY=MO,WE;COUNT=20", "FREQ=DAILY;UNTIL=20251231T235959Z",
                                 "FREQ=MONTHLY;INTERVAL=2", "FREQ=YEARLY"};
    for (int i = 0; i < kReminders; ++i) {
        const QByteArray day = QStringLiteral("2025%1%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0')).toLatin1();
        const QByteArray zone = i % 2 ? ";TZID=Europe/Berlin:" : ":";
        const QByteArray utc = i % 2 ? "" : "Z";
        text += "BEGIN:VEVENT\r\nUID:" + QByteArray::number(i) + "-bench@example.com\r\nDTSTAMP:20250101T000000Z\r\n"
              + "DTSTART" + zone + day + "T093000" + utc + "\r\nDTEND" + zone + day + "T110000" + utc + "\r\n"
              + "SUMMARY:" + QStringLiteral("导入的事件%1").arg(i).toUtf8() + "\r\n"
              + "DESCRIPTION:" + QStringLiteral("第%1个事件的内容，带上会议材料\\n三楼会议室").arg(i).toUtf8() + "\r\n";
        if (i % 10 == 0)
            text += QByteArray("RRULE:") + rules[(i / 10) % 4] + "\r\n";
        if (i % 3 == 0)
            text += "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n";
        text += "END:VEVENT\r\n";
    }
    text += "END:VCALENDAR\r\n";
    const QString path = dir.filePath(QStringLiteral("import.ics"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return path;
}

// The store of kReminders reminders, made once and copied for each new import.
QString MakeStore(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("original.jep"));
    Database db;
    if (!OpenPlanStore(db, path).ok)
        return {};
    FillBenchStore(db, kReminders, Now(), false);
    return path;
}

void ImportNew(benchmark::State &state, QString (*writeFile)(const QTemporaryDir &))
{
    QTemporaryDir dir;
    const QString file = writeFile(dir);
    const QString original = MakeStore(dir);
    const QString store = dir.filePath(kStoreFileName);
    QWidget owner;
    Messages::Recorder messages;
    std::unique_ptr<Database> db;
    std::unique_ptr<ReminderStore> plans;
    std::unique_ptr<DropImport> import;
    for (auto _ : state) {
        state.PauseTiming();
        import.reset();
        plans.reset();
        db.reset();
        QFile::remove(store);
        QFile::copy(original, store);
        db = std::make_unique<Database>();
        OpenPlanStore(*db, store);
        plans = std::make_unique<ReminderStore>(*db);
        plans->Reload();
        import = std::make_unique<DropImport>(*plans, &owner);
        messages.Clear();
        state.ResumeTiming();

        import->Run({file});

        state.PauseTiming();
        if (messages.Texts() != QStringList{kSummary.arg(kReminders).arg(0)}
            || plans->Plans().Snapshot()->Items().size() != size_t(2 * kReminders))
            state.SkipWithError("the file was not imported whole");
        state.ResumeTiming();
    }
}

void ImportDuplicates(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = WriteImportFile(dir);
    Database db;
    OpenPlanStore(db, MakeStore(dir));
    ReminderStore plans(db);
    plans.Reload();
    QWidget owner;
    Messages::Recorder messages;
    DropImport import(plans, &owner);
    import.Run({file});
    for (auto _ : state) {
        messages.Clear();
        import.Run({file});
        if (messages.Texts() != QStringList{kSummary.arg(0).arg(kReminders)})
            state.SkipWithError("the rows were not all found");
    }
}

void Export(benchmark::State &state, const QString &name)
{
    QTemporaryDir dir;
    Database db;
    OpenPlanStore(db, MakeStore(dir));
    ReminderStore plans(db);
    Messages::Recorder messages;
    CQuerydlg dialog(plans, CalendarDate{2024, 3, 15});
    dialog.findChild<QPushButton *>(QString::number(CQuerydlg::IDC_SEARCH))->click();
    dialog.findChild<QCheckBox *>(QString::number(CQuerydlg::IDC_SELECT_ALL))->click();
    const QString path = dir.filePath(name);
    dialog.SetFileChooser([path](QWidget *) { return path; });
    auto *exportButton = dialog.findChild<QPushButton *>(QString::number(CQuerydlg::IDC_EXPORT));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        messages.Clear();
        state.ResumeTiming();
        exportButton->click();
        if (messages.Texts() != QStringList{QStringLiteral("导出成功")})
            state.SkipWithError("the export failed");
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Configure(benchmark::RegisterBenchmark("Import/text/new", [](benchmark::State &state) {
        ImportNew(state, WriteImportFile);
    }));
    Configure(benchmark::RegisterBenchmark("Import/ics/new", [](benchmark::State &state) {
        ImportNew(state, WriteIcsFile);
    }));
    Configure(benchmark::RegisterBenchmark("Import/text/duplicates", ImportDuplicates));
    Configure(benchmark::RegisterBenchmark("Export/text", [](benchmark::State &state) {
        Export(state, QStringLiteral("export.txt"));
    }));
    Configure(benchmark::RegisterBenchmark("Export/xls", [](benchmark::State &state) {
        Export(state, QStringLiteral("export.xls"));
    }));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
