// Costs of the query dialog over a store of 10,000 reminders, each from the command to the
// filled list: opening the dialog (the reminders of the selected day are read and listed) and a
// keyword search over all rows (查询 clicked).
//
//   cmake --preset bench && cmake --build --preset bench
//   QT_QPA_PLATFORM=offscreen TZ=Asia/Shanghai build-bench/bench/bench_query
//
//   Open/spread         10,000 reminders over three years, about nine on the day opened
//   Open/all_on_the_day all 10,000 overlap the day opened, so all of them are listed
//   Open/.../shown      the same, then shown and painted once
//   Search/keyword/all  a keyword that every row holds: 10,000 rows listed
//   Search/keyword/one  a keyword that one row holds
//   Search/keyword/all/shown   the search with the dialog on screen, repainted after it
//   Delete/menu/100, Delete/key/100   100 of the 10,000 listed rows deleted after the question;
//                       the reminder list is reloaded once at the end either way
//
// Repeating reminders, each search over 20,000 reminders spread over 2014..2016, the loaded
// list's series in place: .../one-offs has 20,000 one-offs, .../repeating the same rows with
// every other one repeating (10,000: every rule kind, without an end, ten times, until 2020):
//   Repeat/open/...            the dialog opened on a day (a range of one day)
//   Repeat/range/...           查询 over June 2015, no keyword
//   Repeat/keyword+range/...   查询 over June 2015 with a keyword that every row holds (the
//                              repeating ones are read again without the range)
//   Repeat/keyword/...         查询 with that keyword and no range: all 20,000 listed
//   Repeat/series/june         of Repeat/range/repeating, what the series cost alone: the
//                              10,000 asked for their first occurrence in June 2015
//                              (QuerySeries::InRange), without the statement or the list
// Times are real time in milliseconds per operation: mean, median and spread of nine
// repetitions. The store is a real SQLite file in a temporary directory.

#include "browser/cquerydlg.h"
#include "browser/querysearch.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "repeat/repeatrule.h"
#include "repeat/ruletext.h"
#include "store/planstatements.h"
#include "store/planstore.h"
#include "store/reminderstore.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <iterator>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr int kReminders = 10000;
constexpr CalendarDate kOpenDay{2015, 6, 15};

// A store of kReminders reminders: spread over 2014..2016 one every 2.6 hours or so, or all
// around kOpenDay.
struct Store
{
    explicit Store(bool allOnTheDay) : plans(db)
    {
        OpenPlanStore(db, dir.filePath(kStoreFileName));
        Database::Batch batch(db);
        const QDateTime start(QDate(2014, 1, 1), QTime(8, 0));
        for (int i = 0; i < kReminders; ++i) {
            const QDateTime begin = allOnTheDay
                ? QDateTime(QDate(2015, 6, 14 - i % 10), QTime(8, 0)).addSecs(i)
                : start.addSecs(qint64(i) * 9461);
            const QDateTime end = allOnTheDay ? QDateTime(QDate(2015, 6, 16), QTime(17, 0))
                                              : begin.addSecs(3600);
            InsertPlan(db, QStringLiteral("提醒标题%1").arg(i),
                       QStringLiteral("第%1条提醒的内容，带上会议材料\r\n三楼会议室").arg(i),
                       begin.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                       end.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), i % 2, i % 3 == 0);
        }
        batch.Commit();
    }

    QTemporaryDir dir;
    Database db;
    ReminderStore plans;
};

int ListedRows(const CQuerydlg &dialog)
{
    return dialog.findChild<QAbstractItemView *>(QStringLiteral("1008"))->model()->rowCount();
}

void Open(benchmark::State &state, bool allOnTheDay, bool shown)
{
    Store store(allOnTheDay);
    for (auto _ : state) {
        CQuerydlg dialog(store.plans, kOpenDay);
        if (shown) {
            dialog.show();
            dialog.repaint();
        }
        benchmark::DoNotOptimize(ListedRows(dialog));
        state.PauseTiming();
        dialog.hide();
        state.ResumeTiming();
    }
    CQuerydlg dialog(store.plans, kOpenDay);
    state.counters["rows"] = ListedRows(dialog);
}

void Search(benchmark::State &state, const QString &keyword, bool shown)
{
    Store store(false);
    CQuerydlg dialog(store.plans, kOpenDay);
    dialog.findChild<QLineEdit *>(QStringLiteral("1000"))->setText(keyword);
    auto *search = dialog.findChild<QPushButton *>(QStringLiteral("1009"));
    if (shown) {
        dialog.show();
        QApplication::processEvents();
    }
    for (auto _ : state) {
        search->click();
        if (shown)
            dialog.repaint();
        benchmark::DoNotOptimize(ListedRows(dialog));
    }
    state.counters["rows"] = ListedRows(dialog);
}

void Delete(benchmark::State &state, bool byKey, int rows)
{
    Messages::Recorder answers; // Yes to every question
    for (auto _ : state) {
        state.PauseTiming();
        Store store(false);
        store.plans.Reload();
        CQuerydlg dialog(store.plans, kOpenDay);
        dialog.findChild<QPushButton *>(QStringLiteral("1009"))->click(); // every row listed
        auto *list = dialog.findChild<QAbstractItemView *>(QStringLiteral("1008"));
        for (int row = 0; row < rows; ++row)
            list->selectionModel()->select(list->model()->index(row * 50, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list->setFocus();
        state.ResumeTiming();
        if (byKey) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QCoreApplication::sendEvent(list, &key);
        } else {
            dialog.OnCommand(CQuerydlg::ID_DELETE_SELECTED);
        }
        state.PauseTiming();
        if (store.plans.Plans().Snapshot()->Items().size() != std::size_t(kReminders - rows))
            state.SkipWithError("the rows were not deleted");
        state.ResumeTiming();
    }
}

constexpr int kMixedReminders = 20000;

// kMixedReminders reminders one every 78 minutes or so from 2014-01-01 08:00, an hour long;
// with repeating, every other one repeats, the kinds and ends taken in turn.
struct MixedStore
{
    explicit MixedStore(bool repeating) : plans(db)
    {
        OpenPlanStore(db, dir.filePath(kStoreFileName));
        constexpr RepeatKind kinds[] = {RepeatKind::Daily,   RepeatKind::Workdays,
                                        RepeatKind::Weekly,  RepeatKind::Monthly,
                                        RepeatKind::Yearly,  RepeatKind::LunarMonthly,
                                        RepeatKind::LunarYearly};
        const QDateTime start(QDate(2014, 1, 1), QTime(8, 0));
        plans.RefreshPlans([&](PlanWriter &writer) {
            PlanWriter::Batch batch(writer);
            for (int i = 0; i < kMixedReminders; ++i) {
                const QDateTime begin = start.addSecs(qint64(i) * 4730);
                const QString beginText = begin.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                const QString endText =
                    begin.addSecs(3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                std::optional<StoredRule> rule;
                if (repeating && i % 2 == 1) {
                    RepeatRule repeat;
                    repeat.kind = kinds[(i / 2) % std::size(kinds)];
                    if (i % 3 == 1)
                        repeat.EndAfter(10);
                    else if (i % 3 == 2)
                        repeat.EndOnDay(2020, 12, 31);
                    rule = ToStored(repeat, *ParseSixNumbers(beginText));
                }
                writer.Insert(QStringLiteral("提醒标题%1").arg(i),
                              QStringLiteral("第%1条提醒的内容").arg(i), beginText, endText, 1,
                              0, rule);
            }
            batch.Commit();
        });
    }

    QTemporaryDir dir;
    Database db;
    ReminderStore plans;
};

void RepeatOpen(benchmark::State &state, bool repeating)
{
    MixedStore store(repeating);
    for (auto _ : state) {
        CQuerydlg dialog(store.plans, kOpenDay);
        benchmark::DoNotOptimize(ListedRows(dialog));
    }
    CQuerydlg dialog(store.plans, kOpenDay);
    state.counters["rows"] = ListedRows(dialog);
    state.counters["repeating"] = double(store.plans.Plans().Snapshot()->Repeating().size());
}

void RepeatSearch(benchmark::State &state, bool repeating, const QString &keyword, bool ranged)
{
    MixedStore store(repeating);
    CQuerydlg dialog(store.plans, kOpenDay);
    dialog.findChild<QLineEdit *>(QStringLiteral("1000"))->setText(keyword);
    if (ranged) {
        dialog.findChild<QCheckBox *>(QStringLiteral("1013"))->setChecked(true);
        dialog.findChild<QDateEdit *>(QStringLiteral("1007"))->setDate(QDate(2015, 6, 1));
        dialog.findChild<QDateEdit *>(QStringLiteral("1011"))->setDate(QDate(2015, 6, 30));
    }
    auto *search = dialog.findChild<QPushButton *>(QStringLiteral("1009"));
    for (auto _ : state) {
        search->click();
        benchmark::DoNotOptimize(ListedRows(dialog));
    }
    state.counters["rows"] = ListedRows(dialog);
    state.counters["repeating"] = double(store.plans.Plans().Snapshot()->Repeating().size());
}

void RepeatSeries(benchmark::State &state)
{
    MixedStore store(true);
    const QuerySeries series(store.plans.Plans().Snapshot());
    const DayRange june{QDate(2015, 6, 1), QDate(2015, 6, 30)};
    std::size_t found = 0;
    for (auto _ : state) {
        found = series.InRange(june).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
}

void Configure(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Configure(benchmark::RegisterBenchmark("Open/spread", Open, false, false));
    Configure(benchmark::RegisterBenchmark("Open/spread/shown", Open, false, true));
    Configure(benchmark::RegisterBenchmark("Open/all_on_the_day", Open, true, false));
    Configure(benchmark::RegisterBenchmark("Open/all_on_the_day/shown", Open, true, true));
    Configure(benchmark::RegisterBenchmark("Search/keyword/all", Search, QStringLiteral("提醒"), false));
    Configure(benchmark::RegisterBenchmark("Search/keyword/all/shown", Search, QStringLiteral("提醒"), true));
    Configure(benchmark::RegisterBenchmark("Search/keyword/one", Search, QStringLiteral("标题1234"), false));
    benchmark::RegisterBenchmark("Delete/menu/100", Delete, false, 100)
        ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
    benchmark::RegisterBenchmark("Delete/key/100", Delete, true, 100)
        ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

    for (const bool repeating : {false, true}) {
        const std::string kind = repeating ? "repeating" : "one-offs";
        const QString every = QStringLiteral("提醒");
        Configure(benchmark::RegisterBenchmark(("Repeat/open/" + kind).c_str(), RepeatOpen, repeating));
        Configure(benchmark::RegisterBenchmark(("Repeat/range/" + kind).c_str(), RepeatSearch,
                                               repeating, QString(), true));
        Configure(benchmark::RegisterBenchmark(("Repeat/keyword+range/" + kind).c_str(),
                                               RepeatSearch, repeating, every, true));
        Configure(benchmark::RegisterBenchmark(("Repeat/keyword/" + kind).c_str(), RepeatSearch,
                                               repeating, every, false));
    }

    Configure(benchmark::RegisterBenchmark("Repeat/series/june", RepeatSeries));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
