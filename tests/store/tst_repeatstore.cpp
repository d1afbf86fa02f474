// The repeating reminders' rows beside TPlan over a real store file: the writer keeps a rule and
// the stopped occurrences with their TPlan row, in its transaction, and whoever deletes the row
// takes them with it.

#include "almanac/holidaytable.h"
#include "platform/database.h"
#include "repeat/planrepeat.h"
#include "repeat/workdaycalendar.h"
#include "store/reminderstore.h"
#include "tests/support/suiteguard.h"
#include "tests/support/teststore.h"

#include <QTest>

#include <optional>
#include <stdexcept>

namespace {

const QString kBegin = QStringLiteral("2026-12-24 08:00:00");
const QString kEnd = QStringLiteral("2026-12-24 09:00:00");
const StoredRule kWeekly{QStringLiteral("FREQ=WEEKLY;BYDAY=TH"), 0};
const StoredRule kWorkdays{QStringLiteral("FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR"), 2};

// The side rows as "id rule workdays" and "id date", ordered.
QStringList RuleRows(Database &db)
{
    QStringList rows;
    for (const DbRow &row :
         db.Query(QStringLiteral("select PlanID, Rule, Workdays from TRepeat order by PlanID")))
        rows.append(row.Text(0) + u' ' + row.Text(1) + u' ' + row.Text(2));
    return rows;
}

QStringList StoppedRows(Database &db)
{
    QStringList rows;
    for (const DbRow &row : db.Query(QStringLiteral(
             "select PlanID, OccurrenceDate from TStoppedOccurrence order by PlanID, OccurrenceDate")))
        rows.append(row.Text(0) + u' ' + row.Text(1));
    return rows;
}

int PlanRows(Database &db)
{
    return db.Query(QStringLiteral("select count(*) from TPlan")).front().Text(0).toInt();
}

QString Day(CalendarDate date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year)
        .arg(date.month, 2, 10, QLatin1Char('0'))
        .arg(date.day, 2, 10, QLatin1Char('0'));
}

// The days of a series' first occurrences.
QStringList FirstDays(const PlanSeries &series, int count)
{
    QStringList days;
    std::optional<Occurrence> next = series.NextAtOrAfter(0);
    while (next && days.size() < count) {
        days.append(Day(next->date));
        next = series.NextAtOrAfter(next->begin + 1);
    }
    return days;
}

// A holiday table of one autumn: three days off and a Saturday worked.
std::shared_ptr<const WorkdayCalendar> AutumnWorkdays()
{
    static const HolidayTable table = HolidayTable::Parse(
        u"2026-10-01 休 国庆节\n2026-10-02 休 国庆节\n2026-10-05 休 国庆节\n2026-10-10 班 国庆节\n",
        QStringLiteral("test"), nullptr);
    return std::make_shared<const WorkdayCalendar>(HolidayTableWorkdays(table));
}

RepeatRule Rule(RepeatKind kind, int interval = 1, quint8 weekdays = 0)
{
    RepeatRule rule;
    rule.kind = kind;
    rule.interval = interval;
    rule.weekdays = weekdays;
    return rule;
}

std::optional<LocalDateTime> Local(const QString &text)
{
    return ParseSixNumbers(text);
}

QStringList Days(const char *days)
{
    return QString::fromLatin1(days).split(u' ');
}

CalendarDate ParseCalendarDay(const QString &text)
{
    const QStringList parts = text.split(u'-');
    return CalendarDate{quint16(parts[0].toInt()), quint16(parts[1].toInt()), quint16(parts[2].toInt())};
}

} // namespace

Q_DECLARE_METATYPE(RepeatRule)

class TestRepeatStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void ruleRowsGoWithTheirPlanRow_data();
    void ruleRowsGoWithTheirPlanRow();
    void stopOccurrence();
    void loadGivesEachKindItsSeries_data();
    void loadGivesEachKindItsSeries();
    void unusableRuleLeavesAOneOff_data();
    void unusableRuleLeavesAOneOff();
    void sideRowsWithoutTheirPlanRowLoadNothing();
    void sharedTextReadForEachFirstOccurrence();
    void warningGoesWithItsPlanRow_data();
    void warningGoesWithItsPlanRow();
    void warningRowsOfAnotherProgramLoadWithinBounds();
    void identityIsGivenOnceAndGoesWithItsRow();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestRepeatStore::ruleRowsGoWithTheirPlanRow_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<int>("plans");       // TPlan rows afterwards
    QTest::addColumn<QStringList>("rules");   // TRepeat rows afterwards ("%1": the new row's ID)
    QTest::addColumn<QStringList>("stopped"); // TStoppedOccurrence rows afterwards

    // Each command starts from reminder 1 repeating weekly with one stopped occurrence.
    const QString weekly = QStringLiteral("1 FREQ=WEEKLY;BYDAY=TH 0");
    const QStringList stopped{QStringLiteral("1 2026-12-31")};
    QTest::newRow("insert with a rule") << "insertRule" << false << 2
                                        << QStringList{weekly, QStringLiteral("2 FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR 2")}
                                        << stopped;
    QTest::newRow("insert without a rule") << "insertOnce" << false << 2 << QStringList{weekly} << stopped;
    QTest::newRow("insert with Once's empty text: no rule row")
        << "insertEmpty" << false << 2 << QStringList{weekly} << stopped;
    QTest::newRow("insert refused: neither row") << "insertRefused" << true << 1 << QStringList{weekly} << stopped;
    QTest::newRow("insert in a batch rolled back: neither row")
        << "insertRolledBack" << true << 1 << QStringList{weekly} << stopped;
    QTest::newRow("insert in a batch committed")
        << "insertCommitted" << false << 2
        << QStringList{weekly, QStringLiteral("2 FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR 2")} << stopped;
    QTest::newRow("insert with a rule by a command inside another's batch")
        << "insertNested" << false << 2
        << QStringList{weekly, QStringLiteral("2 FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR 2")} << stopped;
    QTest::newRow("update to another rule: the stops kept")
        << "updateRule" << false << 1 << QStringList{QStringLiteral("1 FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR 2")}
        << stopped;
    QTest::newRow("update to a one-off: rule and stops removed")
        << "updateOnce" << false << 1 << QStringList() << QStringList();
    QTest::newRow("update without the rule: rule and stops kept")
        << "updateKeeping" << false << 1 << QStringList{weekly} << stopped;
    QTest::newRow("update of a row gone: no rule row written")
        << "updateGone" << true << 1 << QStringList{weekly} << stopped;
    QTest::newRow("update refused by its date: the rule stays")
        << "updateRefused" << true << 1 << QStringList{weekly} << stopped;
    QTest::newRow("delete: the side rows go") << "delete" << false << 0 << QStringList() << QStringList();
    QTest::newRow("delete by another program: the side rows go")
        << "deleteElsewhere" << false << 0 << QStringList() << QStringList();
}

void TestRepeatStore::ruleRowsGoWithTheirPlanRow()
{
    QFETCH(QString, command);
    QFETCH(bool, fails);
    QFETCH(int, plans);
    QFETCH(QStringList, rules);
    QFETCH(QStringList, stopped);

    TestStore f;
    f.store.RefreshPlans([&](PlanWriter &writer) {
        QCOMPARE(writer.Insert(QStringLiteral("周会"), QString(), kBegin, kEnd, 1, 0, kWeekly), 1);
        QCOMPARE(writer.StopOccurrence(1, CalendarDate{2026, 12, 31}), 1);
    });

    bool threw = false;
    try {
        f.store.RefreshPlans([&](PlanWriter &writer) {
            if (command == u"insertRule") {
                QCOMPARE(writer.Insert(QStringLiteral("新"), QString(), kBegin, kEnd, 1, 0, kWorkdays), 2);
            } else if (command == u"insertOnce") {
                QCOMPARE(writer.Insert(QStringLiteral("新"), QString(), kBegin, kEnd, 1, 0), 2);
            } else if (command == u"insertEmpty") {
                writer.Insert(QStringLiteral("新"), QString(), kBegin, kEnd, 1, 0, StoredRule{});
            } else if (command == u"insertRefused") {
                writer.Insert(QStringLiteral("坏"), QString(), QStringLiteral("2026-02-30 08:00:00"),
                              kEnd, 1, 0, kWorkdays);
            } else if (command == u"insertRolledBack") {
                PlanWriter::Batch batch(writer);
                writer.Insert(QStringLiteral("新"), QString(), kBegin, kEnd, 1, 0, kWorkdays);
                // Written inside the batch's transaction, not one of its own.
                QCOMPARE(RuleRows(f.db).size(), qsizetype(2));
                throw std::runtime_error("stopped before the commit");
            } else if (command == u"insertCommitted") {
                PlanWriter::Batch batch(writer);
                writer.Insert(QStringLiteral("新"), QString(), kBegin, kEnd, 1, 0, kWorkdays);
                batch.Commit();
            } else if (command == u"insertNested") {
                // Another command of the user, answered while this one's batch is open (a
                // popup's during an import): its rule goes into that batch.
                PlanWriter::Batch batch(writer);
                f.store.RefreshPlans([&](PlanWriter &other) {
                    other.Insert(QStringLiteral("新"), QString(), kBegin, kEnd, 1, 0, kWorkdays);
                });
                batch.Commit();
            } else if (command == u"updateRule") {
                writer.Update(1, QStringLiteral("周会"), QString(), kBegin, kEnd, 1, 0, kWorkdays);
            } else if (command == u"updateOnce") {
                writer.Update(1, QStringLiteral("周会"), QString(), kBegin, kEnd, 1, 0, std::nullopt);
            } else if (command == u"updateKeeping") {
                writer.Update(1, QStringLiteral("改名"), QString(), kBegin, kEnd, 1, 0);
            } else if (command == u"updateGone") {
                writer.Update(7, QStringLiteral("无此行"), QString(), kBegin, kEnd, 1, 0, kWorkdays);
            } else if (command == u"updateRefused") {
                writer.Update(1, QStringLiteral("周会"), QString(), kBegin, QString(), 1, 0, std::nullopt);
            } else if (command == u"delete") {
                QCOMPARE(writer.Delete(1), 1);
            } else if (command == u"deleteElsewhere") {
                Database other;
                other.Open(f.path, Database::Mode::ReadWrite);
                QCOMPARE(other.Execute(QStringLiteral("delete from TPlan where ID = 1")), 1);
            }
        });
    } catch (const std::exception &) {
        threw = true;
    }
    QCOMPARE(threw, fails);
    QCOMPARE(PlanRows(f.db), plans);
    QCOMPARE(RuleRows(f.db), rules);
    QCOMPARE(StoppedRows(f.db), stopped);
}

// One occurrence stopped once: a second stop writes nothing, another day is its own, a reminder
// that is not there gets none, a day that does not exist is refused.
void TestRepeatStore::stopOccurrence()
{
    TestStore f;
    f.store.RefreshPlans([&](PlanWriter &writer) {
        const qint32 id = writer.Insert(QStringLiteral("周会"), QString(), kBegin, kEnd, 1, 0, kWeekly);
        QCOMPARE(writer.StopOccurrence(id, CalendarDate{2026, 12, 31}), 1);
        QCOMPARE(writer.StopOccurrence(id, CalendarDate{2026, 12, 31}), 0);
        QCOMPARE(writer.StopOccurrence(id, CalendarDate{2027, 1, 7}), 1);
        QCOMPARE(writer.StopOccurrence(id + 1, CalendarDate{2026, 12, 31}), 0);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, writer.StopOccurrence(id, CalendarDate{2027, 2, 29}));
    });
    QCOMPARE(StoppedRows(f.db), (QStringList{QStringLiteral("1 2026-12-31"), QStringLiteral("1 2027-01-07")}));
    // The reminder itself stays active: only its occurrences are stopped.
    QCOMPARE(f.db.Query(QStringLiteral("select IsValid from TPlan")).front().Text(0), QStringLiteral("1"));
}

void TestRepeatStore::loadGivesEachKindItsSeries_data()
{
    QTest::addColumn<RepeatRule>("rule");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QStringList>("days"); // of the first occurrences, the row's own first
    QTest::addColumn<QString>("words");

    QTest::newRow("every 2 days") << Rule(RepeatKind::Daily, 2) << QStringLiteral("2026-12-24 08:00:00")
                                  << Days("2026-12-24 2026-12-26 2026-12-28 2026-12-30")
        << QStringLiteral("每2天");
    QTest::newRow("every workday, by the store's holiday table")
        << Rule(RepeatKind::Workdays) << QStringLiteral("2026-09-30 09:00:00")
        << Days("2026-09-30 2026-10-06 2026-10-07 2026-10-08 2026-10-09 2026-10-10")
        << QStringLiteral("每个工作日，按法定节假日调休");
    QTest::newRow("weekly on Monday and Wednesday, from a Thursday")
        << Rule(RepeatKind::Weekly, 1, WeekdayBit(1) | WeekdayBit(3)) << QStringLiteral("2026-12-24 08:00:00")
        << Days("2026-12-24 2026-12-28 2026-12-30 2027-01-04")
        << QStringLiteral("每周的周一、周三");
    QTest::newRow("monthly on the 31st") << Rule(RepeatKind::Monthly) << QStringLiteral("2027-01-31 08:00:00")
                                         << Days("2027-01-31 2027-02-28 2027-03-31 2027-04-30")
        << QStringLiteral("每月31日（没有31日的月份为该月最后一天）");
    QTest::newRow("yearly on 29 February") << Rule(RepeatKind::Yearly) << QStringLiteral("2028-02-29 08:00:00")
                                           << Days("2028-02-29 2029-02-28 2030-02-28 2031-02-28 2032-02-29")
        << QStringLiteral("每年2月29日（平年为2月28日）");
    QTest::newRow("lunar monthly on 初一") << Rule(RepeatKind::LunarMonthly) << QStringLiteral("2026-02-17 08:00:00")
                                         << Days("2026-02-17 2026-03-19 2026-04-17 2026-05-17")
        << QStringLiteral("农历每月初一");
    QTest::newRow("lunar yearly on 八月十五") << Rule(RepeatKind::LunarYearly) << QStringLiteral("2025-10-06 20:00:00")
                                          << Days("2025-10-06 2026-09-25 2027-09-15 2028-10-03")
        << QStringLiteral("每年农历八月十五");
    RepeatRule general = Rule(RepeatKind::General);
    general.general = QStringLiteral("FREQ=MONTHLY;BYDAY=2SU");
    general.EndAfter(3);
    QTest::newRow("an imported rule: the second Sunday, three times")
        << general << QStringLiteral("2026-12-13 10:00:00") << Days("2026-12-13 2027-01-10 2027-02-14")
        << QStringLiteral("按导入的规则重复，共3次");
}

// A rule written with its reminder comes back as that rule, and its series from the row's times
// (and the store's workday calendar) gives the rule's days; the one-off beside it stays one.
void TestRepeatStore::loadGivesEachKindItsSeries()
{
    QFETCH(RepeatRule, rule);
    QFETCH(QString, begin);
    QFETCH(QStringList, days);
    QFETCH(QString, words);

    TestStore f;
    f.store.SetWorkdays(AutumnWorkdays);
    const std::optional<LocalDateTime> first = Local(begin);
    QVERIFY(first);
    const TimeValue beginTime = *LocalToTime(*first);
    qint32 id = 0;
    f.store.RefreshPlans([&](PlanWriter &writer) {
        writer.Insert(QStringLiteral("一次"), QString(), QStringLiteral("2026-12-01 08:00:00"),
                      QStringLiteral("2026-12-01 09:00:00"), 1, 0);
        id = writer.Insert(QStringLiteral("重复"), QString(), begin, FormatTime(beginTime + 3600), 1, 0,
                           ToStored(rule, *first));
        writer.StopOccurrence(id, ParseCalendarDay(days[1]));
    });

    const std::shared_ptr<const PlanSnapshot> plans = f.Snapshot();
    QCOMPARE(plans->Items().size(), std::size_t(2));
    QCOMPARE(plans->Repeating().size(), std::size_t(1));
    const std::size_t at = plans->Repeating().front();
    QCOMPARE(plans->Items()[at].ID, id);
    QVERIFY(!plans->SeriesAt(1 - at));
    const RepeatingPlan *repeating = RepeatOf(plans->SeriesAt(at));
    QVERIFY(repeating);
    QCOMPARE(repeating->Series().Rule(), rule);
    QCOMPARE(FirstDays(*repeating, int(days.size()) + 1).mid(0, days.size()), days);
    QCOMPARE(repeating->Words(), words);
    QCOMPARE(repeating->Series().First().begin, beginTime);
    QCOMPARE(repeating->Series().First().end, beginTime + 3600);
    QVERIFY(plans->IsStopped(id, ParseCalendarDay(days[1])));
    QVERIFY(!plans->IsStopped(id, ParseCalendarDay(days[2])));
    QVERIFY(plans->UnreadableRules().empty());
    QVERIFY(plans->Unreadable().empty());
}

void TestRepeatStore::unusableRuleLeavesAOneOff_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("workdays");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("reason"); // part of the description

    const QString begin = QStringLiteral("2026-12-24 08:00:00");
    QTest::newRow("not a rule") << "FREQ=WEEKLY;FOO=1" << 0 << begin << QStringLiteral("不认识“FOO”");
    QTest::newRow("empty") << "" << 0 << begin << QStringLiteral("规则是空的");
    QTest::newRow("hourly, which is not expanded") << "FREQ=HOURLY" << 0 << begin
                                                   << QStringLiteral("不支持这种重复规则");
    QTest::newRow("workday interval on a weekly text") << "FREQ=WEEKLY" << 3 << begin
                                                       << QStringLiteral("工作日规则与它的文字不符");
    QTest::newRow("lunar rule before the lunar calendar's first year")
        << "RSCALE=CHINESE;FREQ=YEARLY" << 0 << QStringLiteral("1900-05-01 08:00:00") << QStringLiteral("农历");
}

// A rule row that cannot be used (damaged, or written by another program) leaves its reminder a
// one-off, named in the list's unusable rules by its ID, title and rule, with the same
// description at each load (what the user is told once by); a good rule beside it loads.
void TestRepeatStore::unusableRuleLeavesAOneOff()
{
    QFETCH(QString, rule);
    QFETCH(int, workdays);
    QFETCH(QString, begin);
    QFETCH(QString, reason);

    TestStore f;
    const qint32 good = f.Add(QStringLiteral("周会"), QString(), kBegin, kEnd);
    const qint32 bad = f.Add(QStringLiteral("坏规则"), QString(), begin, begin);
    f.db.Execute(QStringLiteral("insert into TRepeat (PlanID, Rule, Workdays) values (?, ?, ?), (?, ?, ?)"),
                 {good, kWeekly.rrule, 0, bad, rule, workdays});
    f.store.Reload();

    const std::shared_ptr<const PlanSnapshot> plans = f.Snapshot();
    QCOMPARE(plans->Items().size(), std::size_t(2));
    QCOMPARE(plans->Repeating().size(), std::size_t(1));
    QCOMPARE(plans->Items()[plans->Repeating().front()].ID, good);
    QCOMPARE(plans->UnreadableRules().size(), std::size_t(1));
    const UnreadablePlan &told = plans->UnreadableRules().front();
    QCOMPARE(told.id, QString::number(bad));
    QCOMPARE(told.title, QStringLiteral("坏规则"));
    QVERIFY2(told.description.startsWith(QStringLiteral("提醒记录 %1（坏规则）的重复规则“%2”：").arg(bad).arg(rule)),
             qPrintable(told.description));
    QVERIFY2(told.description.contains(reason), qPrintable(told.description));

    f.store.Reload();
    QCOMPARE(f.Snapshot()->UnreadableRules(), plans->UnreadableRules());
}

// Rows beside TPlan whose TPlan row is not there (a program that dropped the trigger), or is left
// out as unreadable, make no reminder, no stop and no unusable rule.
void TestRepeatStore::sideRowsWithoutTheirPlanRowLoadNothing()
{
    TestStore f;
    const qint32 kept = f.Add(QStringLiteral("周会"), QString(), kBegin, kEnd);
    f.db.Execute(QStringLiteral("drop trigger TPlanSideRows"));
    f.db.Execute(QStringLiteral("insert into TRepeat (PlanID, Rule) values (?, ?), (99, 'FREQ=DAILY'), "
                                "(100, 'FREQ=DAILY')"),
                 {kept, kWeekly.rrule});
    f.db.Execute(QStringLiteral("insert into TStoppedOccurrence values (?, '2026-12-31'), "
                                "(99, '2026-12-24'), (?, 'not a day')"),
                 {kept, kept});
    f.db.Execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    f.db.Execute(QStringLiteral("insert into TPlan (ID, Title, BeginDate, EndDate) values "
                                "(100, '坏', '2026-02-30 08:00:00', '2026-02-30 09:00:00')"));
    f.db.Execute(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
    f.store.Reload();

    const std::shared_ptr<const PlanSnapshot> plans = f.Snapshot();
    QCOMPARE(plans->Items().size(), std::size_t(1));
    QCOMPARE(plans->Unreadable().size(), std::size_t(1));
    QVERIFY(plans->UnreadableRules().empty());
    QCOMPARE(plans->Repeating(), std::vector<std::size_t>{0});
    QVERIFY(plans->IsStopped(kept, CalendarDate{2026, 12, 31}));
    QVERIFY(!plans->IsStopped(99, CalendarDate{2026, 12, 24}));

    // Another program's IDs far apart: each rule still finds its reminder.
    f.db.Execute(QStringLiteral("insert into TPlan (ID, Title, BeginDate, EndDate) values "
                                "(2000000000, '远', '2026-12-25 08:00:00', '2026-12-25 09:00:00')"));
    f.db.Execute(QStringLiteral("insert into TRepeat (PlanID, Rule) values (2000000000, 'FREQ=DAILY')"));
    f.store.Reload();
    const std::shared_ptr<const PlanSnapshot> far = f.Snapshot();
    QCOMPARE(far->Repeating().size(), std::size_t(2));
    for (const std::size_t at : far->Repeating())
        QCOMPARE(RepeatOf(far->SeriesAt(at))->Series().Rule().kind,
                 far->Items()[at].ID == kept ? RepeatKind::Weekly : RepeatKind::Daily);
}

// One text read once serves reminders whose first occurrences make different rules of it: a bare
// FREQ=MONTHLY is 每月 on the 15th, but on the 31st the months without that day are skipped, as
// any iCalendar reader skips them (an imported rule, not the editor's 每月).
void TestRepeatStore::sharedTextReadForEachFirstOccurrence()
{
    TestStore f;
    const qint32 fifteenth = f.Add(QStringLiteral("十五"), QString(), QStringLiteral("2027-01-15 08:00:00"),
                                   QStringLiteral("2027-01-15 09:00:00"));
    const qint32 last = f.Add(QStringLiteral("月末"), QString(), QStringLiteral("2027-01-31 08:00:00"),
                              QStringLiteral("2027-01-31 09:00:00"));
    f.db.Execute(QStringLiteral("insert into TRepeat (PlanID, Rule) values (?, 'FREQ=MONTHLY'), (?, 'FREQ=MONTHLY')"),
                 {fifteenth, last});
    f.store.Reload();

    const std::shared_ptr<const PlanSnapshot> plans = f.Snapshot();
    QCOMPARE(plans->Repeating().size(), std::size_t(2));
    for (const std::size_t at : plans->Repeating()) {
        const RepeatingPlan *series = RepeatOf(plans->SeriesAt(at));
        if (plans->Items()[at].ID == fifteenth) {
            QCOMPARE(series->Series().Rule().kind, RepeatKind::Monthly);
            QCOMPARE(FirstDays(*series, 3), Days("2027-01-15 2027-02-15 2027-03-15"));
        } else {
            QCOMPARE(series->Series().Rule().kind, RepeatKind::General);
            QCOMPARE(FirstDays(*series, 3), Days("2027-01-31 2027-03-31 2027-05-31"));
        }
    }
}

// The advance warning's row beside TPlan: written with the row's insert and update in their
// transaction, kept by an update that does not know it, removed by 0 and with the row, and read
// back into the list at the reminder's position.
void TestRepeatStore::warningGoesWithItsPlanRow_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QStringList>("warnings"); // TWarning rows afterwards, "id minutes"

    // Each command starts from reminder 1 with a 10-minute warning.
    const QStringList ten{QStringLiteral("1 10")};
    QTest::newRow("insert with a warning") << "insertWarned" << false << QStringList{QStringLiteral("1 10"), QStringLiteral("2 1440")};
    QTest::newRow("insert repeating with a warning")
        << "insertRepeating" << false << QStringList{QStringLiteral("1 10"), QStringLiteral("2 30")};
    QTest::newRow("insert with 0: no row") << "insertZero" << false << ten;
    QTest::newRow("insert refused: no warning row") << "insertRefused" << true << ten;
    QTest::newRow("update to another warning") << "updateWarning" << false << QStringList{QStringLiteral("1 60")};
    QTest::newRow("update to none") << "updateNone" << false << QStringList();
    QTest::newRow("update not knowing warnings: kept") << "updateKeeping" << false << ten;
    QTest::newRow("update with the rule alone: kept") << "updateRuleOnly" << false << ten;
    QTest::newRow("update refused by its date: the warning stays") << "updateRefused" << true << ten;
    QTest::newRow("update of a row gone: none written") << "updateGone" << true << ten;
    QTest::newRow("delete: the warning goes") << "delete" << false << QStringList();
}

void TestRepeatStore::warningGoesWithItsPlanRow()
{
    QFETCH(QString, command);
    QFETCH(bool, fails);
    QFETCH(QStringList, warnings);

    TestStore f;
    f.store.RefreshPlans([&](PlanWriter &writer) {
        QCOMPARE(writer.Insert(QStringLiteral("会"), QString(), kBegin, kEnd, 1, 0, std::nullopt, 10), 1);
    });
    bool threw = false;
    try {
        f.store.RefreshPlans([&](PlanWriter &writer) {
            if (command == u"insertWarned")
                writer.Insert(QStringLiteral("新"), QString(), kBegin, kEnd, 1, 0, std::nullopt, 1440);
            else if (command == u"insertRepeating")
                writer.Insert(QStringLiteral("新"), QString(), kBegin, kEnd, 1, 0, kWeekly, 30);
            else if (command == u"insertZero")
                writer.Insert(QStringLiteral("新"), QString(), kBegin, kEnd, 1, 0, std::nullopt, 0);
            else if (command == u"insertRefused")
                writer.Insert(QStringLiteral("坏"), QString(), QStringLiteral("2026-02-30 08:00:00"), kEnd, 1,
                              0, std::nullopt, 5);
            else if (command == u"updateWarning")
                writer.Update(1, QStringLiteral("会"), QString(), kBegin, kEnd, 1, 0, std::nullopt, 60);
            else if (command == u"updateNone")
                writer.Update(1, QStringLiteral("会"), QString(), kBegin, kEnd, 1, 0, std::nullopt, 0);
            else if (command == u"updateKeeping")
                writer.Update(1, QStringLiteral("改名"), QString(), kBegin, kEnd, 1, 0);
            else if (command == u"updateRuleOnly")
                writer.Update(1, QStringLiteral("改名"), QString(), kBegin, kEnd, 1, 0, kWeekly);
            else if (command == u"updateRefused")
                writer.Update(1, QStringLiteral("会"), QString(), kBegin, QString(), 1, 0, std::nullopt, 60);
            else if (command == u"updateGone")
                writer.Update(7, QStringLiteral("无此行"), QString(), kBegin, kEnd, 1, 0, std::nullopt, 60);
            else if (command == u"delete")
                QCOMPARE(writer.Delete(1), 1);
        });
    } catch (const std::exception &) {
        threw = true;
    }
    QCOMPARE(threw, fails);
    QStringList rows;
    for (const DbRow &row : f.db.Query(QStringLiteral("select PlanID, Minutes from TWarning order by PlanID")))
        rows.append(row.Text(0) + u' ' + row.Text(1));
    QCOMPARE(rows, warnings);

    // The list holds each reminder's warning at its position, 0 for none.
    const auto snapshot = f.store.Plans().Snapshot();
    QStringList loaded;
    for (std::size_t i = 0; i < snapshot->Items().size(); ++i) {
        if (snapshot->WarningAt(i) > 0)
            loaded.append(QString::number(snapshot->Items()[i].ID) + u' ' + QString::number(snapshot->WarningAt(i)));
    }
    loaded.sort();
    QCOMPARE(loaded, warnings);
    QCOMPARE(snapshot->Warned().size(), std::size_t(warnings.size()));
}

// TWarning rows another program wrote: minutes beyond the editor's 30 days count as 30 days (a
// daily reminder warned years ahead would be due thousands of times at once), none below 1 or
// not a number count, and a row without its TPlan row makes nothing.
void TestRepeatStore::warningRowsOfAnotherProgramLoadWithinBounds()
{
    TestStore f;
    f.store.RefreshPlans([&](PlanWriter &writer) {
        for (int i = 0; i < 4; ++i)
            writer.Insert(QStringLiteral("会%1").arg(i), QString(), kBegin, kEnd, 1, 0, kWeekly);
    });
    Database other;
    other.Open(f.path, Database::Mode::ReadWrite);
    other.Execute(QStringLiteral("insert into TWarning values (1, 2000000000), (2, -5), (3, 'abc'), "
                                 "(4, 45), (99, 10)"));
    f.store.Reload();
    const auto snapshot = f.store.Plans().Snapshot();
    QStringList loaded;
    for (std::size_t i = 0; i < snapshot->Items().size(); ++i)
        loaded << QString::number(snapshot->Items()[i].ID) + u' ' + QString::number(snapshot->WarningAt(i));
    loaded.sort();
    QCOMPARE(loaded, (QStringList{QStringLiteral("1 43200"), QStringLiteral("2 0"), QStringLiteral("3 0"),
                                  QStringLiteral("4 45")}));
    QCOMPARE(snapshot->Warned().size(), std::size_t(2));
}

// An iCalendar identity: given once and then the same (the same reminder exported twice carries
// one UID), kept as another calendar wrote it, found again with its RECURRENCE-ID, never written
// for a row that is not there, and deleted with its row. Writing identities alone reloads nothing.
void TestRepeatStore::identityIsGivenOnceAndGoesWithItsRow()
{
    TestStore f;
    qint32 mine = 0, theirs = 0, changed = 0;
    f.store.RefreshPlans([&](PlanWriter &writer) {
        mine = writer.Insert(QStringLiteral("周会"), QString(), kBegin, kEnd, 1, 0, kWeekly);
        theirs = writer.Insert(QStringLiteral("评审"), QString(), kBegin, kEnd, 1, 0);
        changed = writer.Insert(QStringLiteral("评审改期"), QString(), kBegin, kEnd, 1, 0);
        QCOMPARE(writer.SetUid(theirs, PlanUid{QStringLiteral("Abc-1@example.com"), {}}), 1);
        QCOMPARE(writer.SetUid(changed, PlanUid{QStringLiteral("Abc-1@example.com"),
                                                QStringLiteral("20261231T090000Z")}),
                 1);
        QCOMPARE(writer.SetUid(changed + 1, PlanUid{QStringLiteral("gone@example.com"), {}}), 0);
    });
    const quint64 version = f.store.Plans().Snapshot()->Version();

    QHash<qint32, PlanUid> first, second;
    f.store.RefreshPlans([&](PlanWriter &writer) {
        first = writer.GiveUids({mine, theirs, changed, changed + 1});
        second = writer.GiveUids({mine});
        QCOMPARE(writer.FindUid(QStringLiteral("Abc-1@example.com"), QString()), std::optional<qint32>(theirs));
        QCOMPARE(writer.FindUid(QStringLiteral("Abc-1@example.com"), QStringLiteral("20261231T090000Z")),
                 std::optional<qint32>(changed));
        QCOMPARE(writer.FindUid(QStringLiteral("abc-1@example.com"), QString()), std::nullopt);
    });
    QCOMPARE(f.store.Plans().Snapshot()->Version(), version);
    QCOMPARE(first.size(), 3);
    QVERIFY(first.value(mine).uid.endsWith(QStringLiteral("@quandel")));
    QCOMPARE(second.value(mine), first.value(mine));
    QCOMPARE(first.value(theirs), (PlanUid{QStringLiteral("Abc-1@example.com"), {}}));
    QCOMPARE(first.value(changed).recurrenceId, QStringLiteral("20261231T090000Z"));

    f.store.RefreshPlans([&](PlanWriter &writer) { writer.Delete(mine); });
    QCOMPARE(f.db.Query(QStringLiteral("select count(*) from TUid where PlanID = ?"), {mine}).front().Text(0),
             QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(TestRepeatStore)
#include "tst_repeatstore.moc"
