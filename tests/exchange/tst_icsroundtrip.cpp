// Reminders exported as an iCalendar file and dropped on a fresh store come back as they were:
// the rows, their rules (each kind, an interval, an end by date or count), their stopped state
// and stopped occurrences, their warnings and their UIDs; the same file dropped again is all
// duplicates. The writer and the reader are this program's own, so what this shows is that
// they agree with each other; each is checked against other programs in its own suite.

#include "exchange/icsexport.h"
#include "exchange/icsgather.h"
#include "exchange/planimport.h"
#include "repeat/ruletext.h"
#include "tests/exchange/importsinks.h"
#include "tests/support/suiteguard.h"
#include "tests/support/teststore.h"
#include "tests/support/timezoneguard.h"

#include <QTest>

#include <optional>

namespace {

// Every row of a store with what is kept beside it, one text each, sorted (a fresh store's IDs
// need not be the same).
QStringList StoreContents(Database &db)
{
    QStringList rows;
    for (const DbRow &row : db.Query(QStringLiteral(
             "select p.Title, p.ReminderText, p.BeginDate, p.EndDate, p.IsValid, p.IsWholeDay, "
             "r.Rule, r.Workdays, w.Minutes, u.Uid, u.RecurrenceId, "
             "(select group_concat(OccurrenceDate, ',') from (select OccurrenceDate from "
             "TStoppedOccurrence s where s.PlanID = p.ID order by OccurrenceDate)) "
             "from TPlan p left join TRepeat r on r.PlanID = p.ID left join TWarning w on "
             "w.PlanID = p.ID left join TUid u on u.PlanID = p.ID"))) {
        QStringList fields;
        for (int column = 0; column < row.ColumnCount(); ++column)
            fields.append(row.Text(column));
        rows.append(fields.join(u'|'));
    }
    rows.sort();
    return rows;
}

RepeatRule Rule(RepeatKind kind, int interval = 1)
{
    RepeatRule rule;
    rule.kind = kind;
    rule.interval = interval;
    return rule;
}

} // namespace

class TestIcsRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void storesEqualAfterARoundTrip_data();
    void storesEqualAfterARoundTrip();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestIcsRoundTrip::storesEqualAfterARoundTrip_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("Asia/Shanghai") << QByteArray("Asia/Shanghai");
    // Daylight-saving time: a weekly reminder's wall-clock time across the change, and an end
    // by date in a zone whose offset differs at the begin and at the end.
    QTest::newRow("Europe/Berlin") << QByteArray("Europe/Berlin");
    QTest::newRow("America/New_York") << QByteArray("America/New_York");
}

void TestIcsRoundTrip::storesEqualAfterARoundTrip()
{
    QFETCH(QByteArray, zone);
    const TimeZoneGuard pinned(zone.constData());

    struct Reminder
    {
        QString title, text, begin, end;
        int isValid = 1, isWholeDay = 0;
        std::optional<RepeatRule> rule;
        int warning = 0;
        std::vector<CalendarDate> stopped;
    };
    RepeatRule weekly = Rule(RepeatKind::Weekly, 2);
    weekly.weekdays = WeekdayBit(1) | WeekdayBit(4);
    weekly.EndOnDay(2027, 6, 30);
    RepeatRule daily = Rule(RepeatKind::Daily, 3);
    daily.EndAfter(12);
    const std::vector<Reminder> reminders = {
        {QStringLiteral("会议"), QStringLiteral("议程：\r\n一、预算, 二; 三\\四"),
         QStringLiteral("2026-03-02 09:00:00"), QStringLiteral("2026-03-02 10:30:00"), 1, 0, {}, 15, {}},
        {QStringLiteral("生日🎂"), QStringLiteral("𠮷 emoji 🎉"), QStringLiteral("2026-05-01 00:00:00"),
         QStringLiteral("2026-05-01 23:59:59"), 1, 1, Rule(RepeatKind::Yearly), 0, {}},
        {QStringLiteral("假期"), QString(), QStringLiteral("2026-10-01 00:00:00"),
         QStringLiteral("2026-10-07 23:59:59"), 1, 1, {}, 0, {}},
        {QStringLiteral("已停止"), QStringLiteral("停了"), QStringLiteral("2026-01-05 08:00:00"),
         QStringLiteral("2026-01-05 08:30:00"), 0, 0, {}, 0, {}},
        {QStringLiteral("周会"), QString(), QStringLiteral("2026-03-02 10:00:00"),
         QStringLiteral("2026-03-02 11:00:00"), 1, 0, weekly, 30, {{2026, 3, 16}, {2026, 4, 2}}},
        {QStringLiteral("吃药"), QString(), QStringLiteral("2026-03-01 21:00:00"),
         QStringLiteral("2026-03-01 21:05:00"), 1, 0, daily, 0, {}},
        {QStringLiteral("打卡"), QString(), QStringLiteral("2026-09-28 08:50:00"),
         QStringLiteral("2026-09-28 09:00:00"), 1, 0, Rule(RepeatKind::Workdays, 2), 5, {}},
        {QStringLiteral("还款"), QString(), QStringLiteral("2026-01-31 09:00:00"),
         QStringLiteral("2026-01-31 09:10:00"), 1, 0, Rule(RepeatKind::Monthly), 0, {}},
        {QStringLiteral("闰日"), QString(), QStringLiteral("2028-02-29 12:00:00"),
         QStringLiteral("2028-02-29 12:10:00"), 1, 0, Rule(RepeatKind::Yearly, 4), 0, {}},
        {QStringLiteral("初一上香"), QString(), QStringLiteral("2026-02-17 07:00:00"),
         QStringLiteral("2026-02-17 07:30:00"), 1, 0, Rule(RepeatKind::LunarMonthly), 0, {}},
        {QStringLiteral("农历生日"), QString(), QStringLiteral("2026-06-13 00:00:00"),
         QStringLiteral("2026-06-13 23:59:59"), 1, 1, Rule(RepeatKind::LunarYearly), 60, {}},
    };

    TestStore from;
    std::vector<qint32> ids;
    from.store.RefreshPlans([&](PlanWriter &writer) {
        for (const Reminder &r : reminders) {
            std::optional<StoredRule> stored;
            if (r.rule)
                stored = ToStored(*r.rule, *ParseSixNumbers(r.begin));
            ids.push_back(writer.Insert(r.title, r.text, r.begin, r.end, r.isValid, r.isWholeDay, stored,
                                        r.warning));
            for (const CalendarDate &day : r.stopped)
                writer.StopOccurrence(ids.back(), day);
        }
    });
    const IcsGathering gathered = GatherIcsReminders(from.store, ids);
    QVERIFY(gathered.missing.empty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("all.ics"));
    const ReplacedFile written = ExportIcsFile(path, gathered.reminders, IcsContext::Current());
    QCOMPARE(int(written.outcome), int(ReplacedFile::Outcome::Written));

    TestStore to;
    CollectingSink sink;
    PlanImport import(sink);
    to.store.RefreshPlans([&](PlanWriter &writer) { import.ImportFile(writer, path); });
    QCOMPARE(sink.told, QStringList());
    QCOMPARE(import.ImportCount(), qint32(reminders.size()));
    QCOMPARE(import.DuplicateCount(), 0);
    QCOMPARE(StoreContents(to.db), StoreContents(from.db));

    import.Reset();
    to.store.RefreshPlans([&](PlanWriter &writer) { import.ImportFile(writer, path); });
    QCOMPARE(import.ImportCount(), 0);
    QCOMPARE(import.DuplicateCount(), qint32(reminders.size()));
}

QTEST_GUILESS_MAIN(TestIcsRoundTrip)
#include "tst_icsroundtrip.moc"
