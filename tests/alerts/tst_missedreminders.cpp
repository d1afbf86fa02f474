#include "alerts/missedreminders.h"
#include "repeat/planrepeat.h"
#include "tests/support/suiteguard.h"

#include <QTest>

#include <memory>
#include <optional>

namespace {

TimeValue At(int year, int month, int day, int hour, int minute, int second = 0)
{
    const auto time = LocalToTime({year, month, day, hour, minute, second});
    Q_ASSERT(time);
    return *time;
}

// A reminder of a case: a one-off, or a daily one (from its own row on) when daily is set, with
// the days of the occurrences the user stopped.
struct CasePlan
{
    QString title;
    TimeValue begin = 0;
    TimeValue end = 0;
    int isValid = 1;
    int isWholeDay = 0;
    bool daily = false;
    QList<CalendarDate> stopped;
};

CasePlan OneOff(const QString &title, TimeValue begin, TimeValue end, int isValid = 1)
{
    return CasePlan{title, begin, end, isValid, 0, false, {}};
}

CasePlan Daily(const QString &title, TimeValue begin, TimeValue end,
               QList<CalendarDate> stopped = {}, int isValid = 1)
{
    return CasePlan{title, begin, end, isValid, 0, true, stopped};
}

// The list as a load publishes it: latest BeginDate first, a series beside each repeating row.
std::shared_ptr<const PlanSnapshot> Snapshot(QList<CasePlan> plans)
{
    std::sort(plans.begin(), plans.end(),
              [](const CasePlan &a, const CasePlan &b) { return a.begin > b.begin; });
    std::vector<PlanItem> items;
    PlanRepeats repeats;
    RepeatRule daily;
    daily.kind = RepeatKind::Daily;
    qint32 id = 0;
    for (const CasePlan &plan : plans) {
        items.push_back(PlanItem{++id, plan.title, QString(), plan.begin, plan.end, plan.isValid,
                                 plan.isWholeDay});
        repeats.series.push_back(plan.daily
                                     ? MakeRepeatingPlan(daily, plan.begin, plan.end, nullptr)
                                     : nullptr);
        for (const CalendarDate &day : plan.stopped)
            repeats.stopped.push_back(StoppedOccurrence{id, day});
    }
    return std::make_shared<const PlanSnapshot>(std::move(items), std::vector<UnreadablePlan>(),
                                                1, std::move(repeats));
}

// "title begin", and the occurrence's day for an occurrence.
QStringList Described(const MissedList &missed)
{
    QStringList described;
    for (const MissedReminder &reminder : missed.listed) {
        QString text = reminder.plan.Title + u' ' + FormatTime(reminder.plan.BeginDate);
        if (reminder.occurrence)
            text += QStringLiteral(" (%1-%2)").arg(reminder.occurrence->month).arg(reminder.occurrence->day);
        described << text;
    }
    return described;
}

} // namespace

Q_DECLARE_METATYPE(CasePlan)

// Away from Sunday 2026-12-20 18:00 to Wednesday 2026-12-23 09:00, in Asia/Shanghai, unless a
// case says otherwise.
class TestMissedReminders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void missed_data();
    void missed();
    void longAbsenceIsBounded();
    void laterAbsenceAdds();
    void timeText_data();
    void timeText();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestMissedReminders::missed_data()
{
    QTest::addColumn<QList<CasePlan>>("plans");
    QTest::addColumn<TimeValue>("lastAwake");
    QTest::addColumn<TimeValue>("now");
    QTest::addColumn<QStringList>("expected");

    const TimeValue away = At(2026, 12, 20, 18, 0);
    const TimeValue back = At(2026, 12, 23, 9, 0);

    QTest::newRow("passed wholly while away: listed")
        << QList{OneOff(QStringLiteral("会"), At(2026, 12, 21, 10, 0), At(2026, 12, 21, 11, 0))}
        << away << back << QStringList{QStringLiteral("会 2026-12-21 10:00:00")};
    QTest::newRow("ending after now: due now, not listed")
        << QList{OneOff(QStringLiteral("会"), At(2026, 12, 23, 8, 0), At(2026, 12, 23, 9, 30))}
        << away << back << QStringList();
    QTest::newRow("ending at now: still due, not listed")
        << QList{OneOff(QStringLiteral("会"), At(2026, 12, 23, 8, 0), back)} << away << back
        << QStringList();
    QTest::newRow("ending a second before now: listed")
        << QList{OneOff(QStringLiteral("会"), At(2026, 12, 23, 8, 0), back - 1)} << away << back
        << QStringList{QStringLiteral("会 2026-12-23 08:00:00")};
    QTest::newRow("began before the last moment awake, ended while away: shown then")
        << QList{OneOff(QStringLiteral("会"), At(2026, 12, 20, 17, 0), At(2026, 12, 21, 10, 0))}
        << away << back << QStringList();
    QTest::newRow("began at the last moment awake: shown then")
        << QList{OneOff(QStringLiteral("会"), away, away + 600)} << away << back << QStringList();
    QTest::newRow("began a second after the last moment awake: listed")
        << QList{OneOff(QStringLiteral("会"), away + 1, away + 600)} << away << back
        << QStringList{QStringLiteral("会 2026-12-20 18:00:01")};
    QTest::newRow("stopped (IsValid 0): not listed")
        << QList{OneOff(QStringLiteral("会"), At(2026, 12, 21, 10, 0), At(2026, 12, 21, 11, 0), 0)}
        << away << back << QStringList();
    QTest::newRow("begin after end: never due, not listed")
        << QList{OneOff(QStringLiteral("会"), At(2026, 12, 21, 11, 0), At(2026, 12, 21, 10, 0))}
        << away << back << QStringList();
    QTest::newRow("several: the earliest first")
        << QList{OneOff(QStringLiteral("晚"), At(2026, 12, 22, 19, 0), At(2026, 12, 22, 20, 0)),
                 OneOff(QStringLiteral("早"), At(2026, 12, 21, 7, 0), At(2026, 12, 21, 8, 0)),
                 OneOff(QStringLiteral("同时开始，先结束"), At(2026, 12, 22, 19, 0),
                        At(2026, 12, 22, 19, 30))}
        << away << back
        << QStringList{QStringLiteral("早 2026-12-21 07:00:00"),
                       QStringLiteral("同时开始，先结束 2026-12-22 19:00:00"),
                       QStringLiteral("晚 2026-12-22 19:00:00")};
    QTest::newRow("whole day while away: listed")
        << QList{CasePlan{QStringLiteral("全天"), At(2026, 12, 21, 0, 0), At(2026, 12, 21, 23, 59, 59), 1, 1, false, {}}}
        << away << back << QStringList{QStringLiteral("全天 2026-12-21 00:00:00")};
    QTest::newRow("no absence: nothing")
        << QList{OneOff(QStringLiteral("会"), away - 1, away)} << away << away << QStringList();
    QTest::newRow("clock set back (now before the last moment): nothing")
        << QList{OneOff(QStringLiteral("会"), At(2026, 12, 21, 10, 0), At(2026, 12, 21, 11, 0))}
        << back << away << QStringList();

    // Daily at 20:00 from 1 December: the 20th (after 18:00), 21st and 22nd; the 23rd's is
    // after now.
    const TimeValue daily = At(2026, 12, 1, 20, 0);
    QTest::newRow("daily over a 3-day absence: 3 occurrences")
        << QList{Daily(QStringLiteral("吃药"), daily, daily + 1800)} << away << back
        << QStringList{QStringLiteral("吃药 2026-12-20 20:00:00 (12-20)"),
                       QStringLiteral("吃药 2026-12-21 20:00:00 (12-21)"),
                       QStringLiteral("吃药 2026-12-22 20:00:00 (12-22)")};
    QTest::newRow("daily with one occurrence stopped: the others")
        << QList{Daily(QStringLiteral("吃药"), daily, daily + 1800, {CalendarDate{2026, 12, 21}})}
        << away << back
        << QStringList{QStringLiteral("吃药 2026-12-20 20:00:00 (12-20)"),
                       QStringLiteral("吃药 2026-12-22 20:00:00 (12-22)")};
    QTest::newRow("daily, stopped as a whole (IsValid 0): none")
        << QList{Daily(QStringLiteral("吃药"), daily, daily + 1800, {}, 0)} << away << back
        << QStringList();
    // Its own row is its first occurrence: told once, not once as a row and once as an
    // occurrence.
    QTest::newRow("daily beginning while away: its first occurrence once")
        << QList{Daily(QStringLiteral("跑步"), At(2026, 12, 21, 6, 30), At(2026, 12, 21, 7, 0))}
        << away << back
        << QStringList{QStringLiteral("跑步 2026-12-21 06:30:00 (12-21)"),
                       QStringLiteral("跑步 2026-12-22 06:30:00 (12-22)"),
                       QStringLiteral("跑步 2026-12-23 06:30:00 (12-23)")};
    QTest::newRow("daily occurrence meeting now: due, not listed")
        << QList{Daily(QStringLiteral("早会"), At(2026, 12, 1, 8, 30), At(2026, 12, 1, 9, 30))}
        << away << back
        << QStringList{QStringLiteral("早会 2026-12-21 08:30:00 (12-21)"),
                       QStringLiteral("早会 2026-12-22 08:30:00 (12-22)")};
}

void TestMissedReminders::missed()
{
    QFETCH(QList<CasePlan>, plans);
    QFETCH(TimeValue, lastAwake);
    QFETCH(TimeValue, now);
    QFETCH(QStringList, expected);

    const MissedList missed = MissedReminders(*Snapshot(plans), lastAwake, now);
    QCOMPARE(Described(missed), expected);
    QCOMPARE(missed.more, std::size_t(0));
}

// Eleven years away, with 20 daily reminders and 1,000 one-offs inside: the earliest
// kMissedListLimit listed, every other one counted.
void TestMissedReminders::longAbsenceIsBounded()
{
    const TimeValue away = At(2016, 1, 1, 0, 0);
    const TimeValue back = At(2026, 12, 23, 9, 0);
    QList<CasePlan> plans;
    for (int i = 0; i < 20; ++i) {
        const TimeValue begin = At(2015, 6, 1, 20, i);
        plans << Daily(QStringLiteral("每天%1").arg(i), begin, begin + 60);
    }
    for (int i = 0; i < 1000; ++i) {
        const TimeValue begin = At(2020, 1, 1, 0, 0) + TimeValue(i) * 3600;
        plans << OneOff(QStringLiteral("一次%1").arg(i), begin, begin + 60);
    }
    // 2016-01-01 .. 2026-12-22 hold one occurrence a day of each daily reminder.
    const int days = DayNumber({2026, 12, 23}) - DayNumber({2016, 1, 1});
    const std::size_t total = std::size_t(20) * std::size_t(days) + 1000;

    const MissedList missed = MissedReminders(*Snapshot(plans), away, back);
    QCOMPARE(missed.listed.size(), kMissedListLimit);
    QCOMPARE(missed.listed.size() + missed.more, total);
    // The earliest: the first two and a half days' occurrences, 20 a day at 20:00..20:19.
    QCOMPARE(FormatTime(missed.listed.front().plan.BeginDate), QStringLiteral("2016-01-01 20:00:00"));
    QCOMPARE(FormatTime(missed.listed.back().plan.BeginDate), QStringLiteral("2016-01-03 20:09:00"));
    for (std::size_t i = 1; i < missed.listed.size(); ++i)
        QVERIFY(missed.listed[i - 1].plan.BeginDate <= missed.listed[i].plan.BeginDate);
}

void TestMissedReminders::laterAbsenceAdds()
{
    const auto missed = [](const QString &title, TimeValue begin) {
        return MissedReminder{PlanItem{1, title, QString(), begin, begin + 60, 1, 0}, std::nullopt};
    };
    const TimeValue t = At(2026, 12, 21, 10, 0);
    MissedList told{{missed(QStringLiteral("一"), t), missed(QStringLiteral("三"), t + 7200)}, 0};
    // The same reminder again (an absence told twice), one earlier than all, and two counted.
    const MissedList later{{missed(QStringLiteral("三"), t + 7200), missed(QStringLiteral("零"), t - 3600)}, 2};

    AddMissed(told, later, 2);
    QCOMPARE(Described(told),
             (QStringList{QStringLiteral("零 2026-12-21 09:00:00"), QStringLiteral("一 2026-12-21 10:00:00")}));
    QCOMPARE(told.more, std::size_t(3)); // 三, and the two the later absence counted
}

void TestMissedReminders::timeText_data()
{
    QTest::addColumn<TimeValue>("begin");
    QTest::addColumn<TimeValue>("end");
    QTest::addColumn<int>("wholeDay");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one day") << At(2026, 12, 24, 9, 0) << At(2026, 12, 24, 10, 30) << 0
                             << QStringLiteral("2026-12-24 09:00–10:30");
    QTest::newRow("seconds where a time has them")
        << At(2026, 12, 24, 9, 0) << At(2026, 12, 24, 9, 0, 30) << 0
        << QStringLiteral("2026-12-24 09:00:00–09:00:30");
    QTest::newRow("across midnight: both dates")
        << At(2026, 12, 24, 22, 0) << At(2026, 12, 25, 1, 0) << 0
        << QStringLiteral("2026-12-24 22:00 – 2026-12-25 01:00");
    QTest::newRow("whole day") << At(2026, 12, 24, 0, 0) << At(2026, 12, 24, 23, 59, 59) << 1
                               << QStringLiteral("2026-12-24 全天");
    QTest::newRow("whole days") << At(2026, 12, 24, 0, 0) << At(2026, 12, 26, 23, 59, 59) << 1
                                << QStringLiteral("2026-12-24 – 2026-12-26 全天");
}

void TestMissedReminders::timeText()
{
    QFETCH(TimeValue, begin);
    QFETCH(TimeValue, end);
    QFETCH(int, wholeDay);
    QFETCH(QString, expected);
    QCOMPARE(MissedTimeText(PlanItem{1, QStringLiteral("会"), QString(), begin, end, 1, wholeDay}),
             expected);
}

QTEST_GUILESS_MAIN(TestMissedReminders)
#include "tst_missedreminders.moc"
