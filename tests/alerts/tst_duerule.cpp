#include "alerts/duerule.h"
#include "alerts/dueset.h"
#include "repeat/planrepeat.h"
#include "tests/support/listsnapshot.h"
#include "tests/support/suiteguard.h"

#include <QDate>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <optional>
#include <tuple>

Q_DECLARE_METATYPE(std::vector<PlanItem>)
Q_DECLARE_METATYPE(std::vector<OpenPopup>)
Q_DECLARE_METATYPE(std::vector<DueReminder>)
Q_DECLARE_METATYPE(RepeatRule)

namespace {

TimeValue At(int year, int month, int day, int hour, int minute, int second)
{
    const auto time = LocalToTime({year, month, day, hour, minute, second});
    Q_ASSERT(time);
    return *time;
}

// 2026-12-24 09:00:00 to 10:00:00, active.
PlanItem Plan(qint32 id, const QString &title, TimeValue begin = At(2026, 12, 24, 9, 0, 0),
              TimeValue end = At(2026, 12, 24, 10, 0, 0), qint32 isValid = 1)
{
    PlanItem plan;
    plan.ID = id;
    plan.Title = title;
    plan.ReminderText = QStringLiteral("正文 ") + title;
    plan.BeginDate = begin;
    plan.EndDate = end;
    plan.IsValid = isValid;
    return plan;
}

// The check's now: a local time of the zone initTestCase pins, so worked out when called.
TimeValue CheckNow()
{
    return At(2026, 12, 24, 9, 30, 0);
}

CalendarDate Day(int year, int month, int day)
{
    return CalendarDate{quint16(year), quint16(month), quint16(day)};
}

QString DayText(CalendarDate date)
{
    return QDate(date.year, date.month, date.day).toString(Qt::ISODate);
}

RepeatRule Rule(RepeatKind kind, int interval = 1)
{
    RepeatRule rule;
    rule.kind = kind;
    rule.interval = interval;
    return rule;
}

// A list of plans, those with a rule in rules (parallel to plans; Once for a one-off) repeating
// by it as a load makes them (MakeRepeatingPlan, workdays Monday to Friday), with the stopped
// occurrences.
std::shared_ptr<const PlanSnapshot> SnapshotOf(std::vector<PlanItem> plans,
                                               const std::vector<RepeatRule> &rules,
                                               std::vector<StoppedOccurrence> stopped = {},
                                               quint64 version = 1, std::vector<int> warnings = {})
{
    PlanRepeats repeats;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        repeats.series.push_back(
            i < rules.size()
                ? MakeRepeatingPlan(rules[i], plans[i].BeginDate, plans[i].EndDate, nullptr)
                : nullptr);
    }
    repeats.stopped = std::move(stopped);
    warnings.resize(warnings.empty() ? 0 : plans.size());
    return std::make_shared<const PlanSnapshot>(std::move(plans), std::vector<UnreadablePlan>(),
                                                version, std::move(repeats), std::move(warnings));
}

// What is due at now by a reading of its own: each one-off by PlanIsDue, each repeating
// reminder by its occurrences on the days around now (PlanSeries::On) whose spans hold now;
// latest begin first, one-offs before occurrences beginning with them, then by position.
std::vector<DueReminder> DueByDays(const PlanSnapshot &plans, TimeValue now)
{
    std::vector<std::tuple<TimeValue, bool, std::size_t, DueReminder>> found;
    const std::vector<PlanItem> &items = plans.Items();
    const LocalDateTime local = TimeToLocal(now);
    const int today = DayNumber(Day(local.year, local.month, local.day));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PlanItem &plan = items[i];
        const PlanSeries *series = plans.SeriesAt(i);
        // Warned: due from this many seconds before each begin.
        const TimeValue lead = TimeValue(plans.WarningAt(i)) * 60;
        if (!series) {
            if (plan.BeginDate - lead <= now && now <= plan.EndDate && plan.BeginDate <= plan.EndDate
                && plan.IsValid != 0)
                found.emplace_back(plan.BeginDate, false, i, DueReminder{plan, std::nullopt});
            continue;
        }
        const int ahead = int((lead + 86399) / 86400);
        for (int d = today - series->SpanDays() - 1; d <= today + ahead + 1; ++d) {
            const std::optional<Occurrence> o = series->On(DateOfDayNumber(d));
            // Never one that begins after it ends, however early its warning.
            if (o && o->begin - lead <= now && now <= o->end && o->begin <= o->end && plan.IsValid != 0
                && !plans.IsStopped(plan.ID, o->date))
                found.emplace_back(o->begin, true, i, DueReminder{plan, o});
        }
    }
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        if (std::get<0>(a) != std::get<0>(b))
            return std::get<0>(a) > std::get<0>(b);
        return std::tie(std::get<1>(a), std::get<2>(a)) < std::tie(std::get<1>(b), std::get<2>(b));
    });
    std::vector<DueReminder> due;
    for (auto &f : found)
        due.push_back(std::get<3>(f));
    return due;
}

QString Describe(const std::vector<DueReminder> &due)
{
    QStringList words;
    for (const DueReminder &d : due)
        words << QString::number(d.plan.ID) + (d.occurrence ? u'@' + DayText(d.occurrence->date) : QString());
    return words.join(u',');
}

QString Actions(const DueCheck &check)
{
    QStringList words;
    for (const PopupVerdict &verdict : check.popups) {
        switch (verdict.action) {
        case PopupAction::Keep: words << QStringLiteral("keep"); break;
        case PopupAction::Replace: words << QStringLiteral("replace"); break;
        case PopupAction::Close: words << QStringLiteral("close"); break;
        }
    }
    return words.join(u',');
}

} // namespace

class TestDueRule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void planIsDue_data();
    void planIsDue();
    void check_data();
    void check();
    void replacedPopupTakesTheWholeNewRecord();
    void dueSetFollowsTheRule();
    void occurrencesDue_data();
    void occurrencesDue();
    void checkOccurrences_data();
    void checkOccurrences();
    void dueSetFollowsTheRuleWithSeries_data();
    void dueSetFollowsTheRuleWithSeries();
    void warnedIsDue_data();
    void warnedIsDue();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestDueRule::planIsDue_data()
{
    QTest::addColumn<TimeValue>("begin");
    QTest::addColumn<TimeValue>("end");
    QTest::addColumn<int>("isValid");
    QTest::addColumn<int>("isWholeDay");
    QTest::addColumn<TimeValue>("now");
    QTest::addColumn<bool>("due");

    const TimeValue begin = At(2026, 12, 24, 9, 0, 0);
    const TimeValue end = At(2026, 12, 24, 10, 0, 0);
    QTest::newRow("one second before the begin: not yet") << begin << end << 1 << 0 << begin - 1 << false;
    QTest::newRow("begin equal to now: due") << begin << end << 1 << 0 << begin << true;
    QTest::newRow("end equal to now: still due") << begin << end << 1 << 0 << end << true;
    QTest::newRow("one second after the end: no longer") << begin << end << 1 << 0 << end + 1 << false;
    QTest::newRow("inactive inside its span: never") << begin << end << 0 << 0 << begin + 60 << false;
    QTest::newRow("any flag but 0 counts as active") << begin << end << 2 << 0 << begin + 60 << true;
    QTest::newRow("begin after end, now between them: never") << end << begin << 1 << 0 << begin + 60 << false;
    QTest::newRow("begin after end, now on the begin: never") << end << begin << 1 << 0 << end << false;
    QTest::newRow("begin equal to end, now on it: due") << begin << begin << 1 << 0 << begin << true;

    // A whole-day reminder of 24 December is stored 00:00:00 to 23:59:59.
    const TimeValue dayStart = At(2026, 12, 24, 0, 0, 0);
    const TimeValue dayEnd = At(2026, 12, 24, 23, 59, 59);
    QTest::newRow("whole day at its last second: due") << dayStart << dayEnd << 1 << 1 << dayEnd << true;
    QTest::newRow("whole day at midnight after: no longer") << dayStart << dayEnd << 1 << 1 << At(2026, 12, 25, 0, 0, 0) << false;
    QTest::newRow("whole-day flag on a timed span: only the span") << begin << end << 1 << 1 << end + 1 << false;
}

void TestDueRule::planIsDue()
{
    QFETCH(TimeValue, begin);
    QFETCH(TimeValue, end);
    QFETCH(int, isValid);
    QFETCH(int, isWholeDay);
    QFETCH(TimeValue, now);
    QFETCH(bool, due);

    PlanItem plan = Plan(7, QStringLiteral("例会"), begin, end, isValid);
    plan.IsWholeDay = isWholeDay;
    QCOMPARE(PlanIsDue(plan, now), due);
}

void TestDueRule::check_data()
{
    QTest::addColumn<std::vector<PlanItem>>("plans");
    QTest::addColumn<TimeValue>("now");
    QTest::addColumn<std::vector<OpenPopup>>("popups");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QList<qint32>>("opened");
    QTest::addColumn<bool>("placeAgain");

    const PlanItem a = Plan(1, QStringLiteral("甲"));
    const PlanItem b = Plan(2, QStringLiteral("乙"));
    const PlanItem c = Plan(3, QStringLiteral("丙"));
    const TimeValue begin = a.BeginDate;
    const TimeValue end = a.EndDate;

    QTest::newRow("nothing loaded, nothing open: nothing to place")
        << std::vector<PlanItem>{} << CheckNow() << std::vector<OpenPopup>{} << QString() << QList<qint32>{} << false;
    QTest::newRow("due at its begin second: opened")
        << std::vector<PlanItem>{a} << begin << std::vector<OpenPopup>{} << QString() << QList<qint32>{1} << true;
    QTest::newRow("one second before its begin: not opened")
        << std::vector<PlanItem>{a} << begin - 1 << std::vector<OpenPopup>{} << QString() << QList<qint32>{} << false;
    QTest::newRow("open at its end second: kept, nothing to place")
        << std::vector<PlanItem>{a} << end << std::vector<OpenPopup>{{a, 1}} << QStringLiteral("keep") << QList<qint32>{} << false;
    QTest::newRow("open one second after its end: closed")
        << std::vector<PlanItem>{a} << end + 1 << std::vector<OpenPopup>{{a, 1}} << QStringLiteral("close") << QList<qint32>{} << true;

    // m_plans is latest begin first: the later one is opened first.
    const PlanItem later = Plan(5, QStringLiteral("后开始"), begin + 600, end);
    const PlanItem earlier = Plan(4, QStringLiteral("先开始"), begin, end);
    QTest::newRow("two due at once: opened in the plans' order")
        << std::vector<PlanItem>{later, earlier} << CheckNow() << std::vector<OpenPopup>{} << QString()
        << QList<qint32>{5, 4} << true;
    QTest::newRow("inactive and reversed rows beside a due one: only the due one")
        << std::vector<PlanItem>{Plan(8, QStringLiteral("停"), begin, end, 0), Plan(9, QStringLiteral("反"), end, begin), a}
        << CheckNow() << std::vector<OpenPopup>{} << QString() << QList<qint32>{1} << true;

    PlanItem bRetitled = b;
    bRetitled.Title = QStringLiteral("乙（改）");
    QTest::newRow("changed title: replaced in its place, the others kept")
        << std::vector<PlanItem>{a, bRetitled, c} << CheckNow() << std::vector<OpenPopup>{{a, 1}, {b, 1}, {c, 1}}
        << QStringLiteral("keep,replace,keep") << QList<qint32>{} << true;
    PlanItem aCase = Plan(1, QStringLiteral("Meeting"));
    PlanItem aLower = aCase;
    aLower.Title = QStringLiteral("meeting");
    QTest::newRow("title differing in letter case only: replaced")
        << std::vector<PlanItem>{aLower} << CheckNow() << std::vector<OpenPopup>{{aCase, 1}}
        << QStringLiteral("replace") << QList<qint32>{} << true;
    PlanItem aText = a;
    aText.ReminderText += QStringLiteral(" ");
    QTest::newRow("text with a trailing blank more: replaced")
        << std::vector<PlanItem>{aText} << CheckNow() << std::vector<OpenPopup>{{a, 1}}
        << QStringLiteral("replace") << QList<qint32>{} << true;
    PlanItem aLonger = a;
    aLonger.EndDate += 3600;
    QTest::newRow("end moved later, still due: replaced")
        << std::vector<PlanItem>{aLonger} << CheckNow() << std::vector<OpenPopup>{{a, 1}}
        << QStringLiteral("replace") << QList<qint32>{} << true;
    PlanItem aWholeDay = a;
    aWholeDay.IsWholeDay = 1;
    QTest::newRow("whole-day flag set: replaced")
        << std::vector<PlanItem>{aWholeDay} << CheckNow() << std::vector<OpenPopup>{{a, 1}}
        << QStringLiteral("replace") << QList<qint32>{} << true;

    QTest::newRow("deleted reminder: closed, the next popup kept")
        << std::vector<PlanItem>{b} << CheckNow() << std::vector<OpenPopup>{{a, 1}, {b, 1}}
        << QStringLiteral("close,keep") << QList<qint32>{} << true;
    QTest::newRow("stopped reminder (IsValid 0): closed")
        << std::vector<PlanItem>{Plan(1, QStringLiteral("甲"), begin, end, 0)} << CheckNow() << std::vector<OpenPopup>{{a, 1}}
        << QStringLiteral("close") << QList<qint32>{} << true;
    PlanItem aMovedAway = a;
    aMovedAway.BeginDate = CheckNow() + 60;
    QTest::newRow("moved to begin later: closed, not replaced")
        << std::vector<PlanItem>{aMovedAway} << CheckNow() << std::vector<OpenPopup>{{a, 1}}
        << QStringLiteral("close") << QList<qint32>{} << true;
    QTest::newRow("snoozed popup still due: kept, no second popup")
        << std::vector<PlanItem>{a} << CheckNow() << std::vector<OpenPopup>{{a, 0}}
        << QStringLiteral("keep") << QList<qint32>{} << false;
    QTest::newRow("snoozed popup whose reminder ended: closed")
        << std::vector<PlanItem>{a} << end + 1 << std::vector<OpenPopup>{{a, 0}}
        << QStringLiteral("close") << QList<qint32>{} << true;
    QTest::newRow("one closed and one newly due in one tick: the new one opened")
        << std::vector<PlanItem>{c, b} << CheckNow() << std::vector<OpenPopup>{{a, 1}, {b, 0}}
        << QStringLiteral("close,keep") << QList<qint32>{3} << true;
}

void TestDueRule::check()
{
    QFETCH(std::vector<PlanItem>, plans);
    QFETCH(TimeValue, now);
    QFETCH(std::vector<OpenPopup>, popups);
    QFETCH(QString, actions);
    QFETCH(QList<qint32>, opened);
    QFETCH(bool, placeAgain);

    const DueCheck check = CheckDue(plans, now, popups);
    QCOMPARE(Actions(check), actions);
    QList<qint32> openedIds;
    for (const DueReminder &due : check.opened) {
        QVERIFY(!due.occurrence);
        openedIds << due.plan.ID;
    }
    QCOMPARE(openedIds, opened);
    QCOMPARE(check.placeAgain, placeAgain);
}

void TestDueRule::replacedPopupTakesTheWholeNewRecord()
{
    PlanItem before = Plan(2, QStringLiteral("旧标题"));
    PlanItem after = before;
    after.Title = QStringLiteral("新标题");
    after.ReminderText = QStringLiteral("新正文");
    after.EndDate += 120;
    const DueCheck check = CheckDue({after}, CheckNow(), {{before, 0}});
    QCOMPARE(check.popups.size(), size_t(1));
    QCOMPARE(check.popups[0].action, PopupAction::Replace);
    QCOMPARE(check.popups[0].due, (DueReminder{after, std::nullopt}));
}

// The kept set against the rule read over the whole list, second by second: through begins and
// ends, stopped reminders, spans ending before they begin, the clock set back and forward, a
// new load of the list made where the old one was, and another list of the same version.
void TestDueRule::dueSetFollowsTheRule()
{
    const TimeValue origin = At(2026, 12, 24, 9, 0, 0);
    QRandomGenerator rng(7);
    std::vector<PlanItem> plans;
    for (int i = 0; i < 400; ++i) {
        const TimeValue begin = origin + rng.bounded(600);
        const int shape = int(rng.bounded(10));
        const TimeValue end = shape < 6 ? begin + rng.bounded(20)
            : shape < 8                 ? begin + rng.bounded(400)
            : shape < 9                 ? begin
                                        : begin - rng.bounded(30);
        plans.push_back(Plan(i + 1, QStringLiteral("提醒%1").arg(i), begin, end,
                             rng.bounded(5) == 0 ? 0 : 1));
    }
    std::stable_sort(plans.begin(), plans.end(), [](const PlanItem &a, const PlanItem &b) {
        return a.BeginDate > b.BeginDate;
    });
    const auto expected = [&plans](TimeValue now) {
        std::vector<DueReminder> due;
        for (const PlanItem &plan : plans)
            if (PlanIsDue(plan, now))
                due.push_back({plan, std::nullopt});
        return due;
    };

    std::shared_ptr<const PlanSnapshot> snapshot = MakeSnapshot(plans, 1);
    DueSet set;
    std::vector<TimeValue> nows;
    for (TimeValue now = origin - 5; now <= origin + 1100; ++now)
        nows.push_back(now);
    // Set back, then forward past many changes at once.
    for (TimeValue now : {origin + 300, origin + 299, origin + 10, origin + 700, origin - 1})
        nows.push_back(now);
    for (TimeValue now : nows) {
        if (set.At(snapshot, now) != expected(now))
            QFAIL(qPrintable(QStringLiteral("at %1").arg(now - origin)));
    }

    // The list reloaded: the old snapshot gone first, the new one of the same length made,
    // likely where it was.
    const TimeValue now = origin + 120;
    QVERIFY(!expected(now).empty());
    QCOMPARE(set.At(snapshot, now), expected(now));
    for (PlanItem &plan : plans)
        plan.IsValid = 0;
    snapshot.reset();
    snapshot = MakeSnapshot(plans, 2);
    QCOMPARE(set.At(snapshot, now), std::vector<DueReminder>());

    // Another list whose version happens to be the same is not taken for the one kept.
    for (PlanItem &plan : plans)
        plan.IsValid = 1;
    plans.pop_back();
    std::shared_ptr<const PlanSnapshot> other = MakeSnapshot(plans, 2);
    QCOMPARE(set.At(other, now), expected(now));

    // The set keeps no list alive: the last one it read goes with its last holder.
    const std::weak_ptr<const PlanSnapshot> read = other;
    snapshot.reset();
    other.reset();
    QVERIFY(read.expired());
}

void TestDueRule::occurrencesDue_data()
{
    QTest::addColumn<RepeatRule>("rule");
    QTest::addColumn<TimeValue>("begin"); // the row: the first occurrence
    QTest::addColumn<TimeValue>("end");
    QTest::addColumn<int>("isValid");
    QTest::addColumn<QStringList>("stopped");
    QTest::addColumn<TimeValue>("now");
    QTest::addColumn<QStringList>("due"); // the days of the occurrences due, in the due order

    // Monday 21 December 2026, 09:00 to 10:00.
    const TimeValue begin = At(2026, 12, 21, 9, 0, 0);
    const TimeValue end = At(2026, 12, 21, 10, 0, 0);
    const RepeatRule daily = Rule(RepeatKind::Daily);
    const QStringList none;
    const QString the24th = QStringLiteral("2026-12-24");

    QTest::newRow("daily, at an occurrence's begin second: due")
        << daily << begin << end << 1 << none << At(2026, 12, 24, 9, 0, 0) << QStringList{the24th};
    QTest::newRow("daily, at its end second: still due")
        << daily << begin << end << 1 << none << At(2026, 12, 24, 10, 0, 0) << QStringList{the24th};
    QTest::newRow("daily, one second after its end: not due")
        << daily << begin << end << 1 << none << At(2026, 12, 24, 10, 0, 1) << none;
    QTest::newRow("daily, one second before its begin: not due")
        << daily << begin << end << 1 << none << At(2026, 12, 24, 8, 59, 59) << none;
    QTest::newRow("daily, between two occurrences: not due")
        << daily << begin << end << 1 << none << At(2026, 12, 24, 15, 0, 0) << none;
    QTest::newRow("daily, the first occurrence (the row itself): due once")
        << daily << begin << end << 1 << none << At(2026, 12, 21, 9, 30, 0) << QStringList{QStringLiteral("2026-12-21")};
    QTest::newRow("daily, the day before the first occurrence: not due")
        << daily << begin << end << 1 << none << At(2026, 12, 20, 9, 30, 0) << none;
    QTest::newRow("stopped occurrence: not due")
        << daily << begin << end << 1 << QStringList{the24th} << At(2026, 12, 24, 9, 30, 0) << none;
    QTest::newRow("the occurrence after a stopped one: due")
        << daily << begin << end << 1 << QStringList{the24th} << At(2026, 12, 25, 9, 0, 0) << QStringList{QStringLiteral("2026-12-25")};
    QTest::newRow("stopped first occurrence: its row is not due as a one-off either")
        << daily << begin << end << 1 << QStringList{QStringLiteral("2026-12-21")} << At(2026, 12, 21, 9, 30, 0) << none;
    QTest::newRow("IsValid 0 on the row: no occurrence due")
        << daily << begin << end << 0 << none << At(2026, 12, 24, 9, 30, 0) << none;
    QTest::newRow("IsValid 0 on the row: not the first occurrence either")
        << daily << begin << end << 0 << none << At(2026, 12, 21, 9, 30, 0) << none;

    const TimeValue dayStart = At(2026, 12, 21, 0, 0, 0);
    const TimeValue dayEnd = At(2026, 12, 21, 23, 59, 59);
    QTest::newRow("whole-day daily, at a day's first second: that day's")
        << daily << dayStart << dayEnd << 1 << none << At(2026, 12, 24, 0, 0, 0) << QStringList{the24th};
    QTest::newRow("whole-day daily, at a day's last second: that day's")
        << daily << dayStart << dayEnd << 1 << none << At(2026, 12, 24, 23, 59, 59) << QStringList{the24th};
    QTest::newRow("whole-day daily, at midnight: the next day's alone")
        << daily << dayStart << dayEnd << 1 << none << At(2026, 12, 25, 0, 0, 0) << QStringList{QStringLiteral("2026-12-25")};
    QTest::newRow("whole-day daily with that day stopped: nothing that day")
        << daily << dayStart << dayEnd << 1 << QStringList{the24th} << At(2026, 12, 24, 12, 0, 0) << none;

    RepeatRule mondayWednesday = Rule(RepeatKind::Weekly);
    mondayWednesday.weekdays = WeekdayBit(1) | WeekdayBit(3);
    QTest::newRow("weekly on Monday and Wednesday, on the Wednesday: due")
        << mondayWednesday << begin << end << 1 << none << At(2026, 12, 23, 9, 30, 0) << QStringList{QStringLiteral("2026-12-23")};
    QTest::newRow("weekly on Monday and Wednesday, on the Thursday: not due")
        << mondayWednesday << begin << end << 1 << none << At(2026, 12, 24, 9, 30, 0) << none;
    QTest::newRow("every second day, on a day between: not due")
        << Rule(RepeatKind::Daily, 2) << begin << end << 1 << none << At(2026, 12, 22, 9, 30, 0) << none;
    QTest::newRow("every second day, on the next one: due")
        << Rule(RepeatKind::Daily, 2) << begin << end << 1 << none << At(2026, 12, 23, 9, 30, 0) << QStringList{QStringLiteral("2026-12-23")};
    RepeatRule threeTimes = daily;
    threeTimes.EndAfter(3);
    QTest::newRow("three times in all, the third: due")
        << threeTimes << begin << end << 1 << none << At(2026, 12, 23, 9, 30, 0) << QStringList{QStringLiteral("2026-12-23")};
    QTest::newRow("three times in all, the day after the third: not due")
        << threeTimes << begin << end << 1 << none << At(2026, 12, 24, 9, 30, 0) << none;
    QTest::newRow("each workday, on the Saturday: not due")
        << Rule(RepeatKind::Workdays) << begin << end << 1 << none << At(2026, 12, 26, 9, 30, 0) << none;
    QTest::newRow("each workday, on the Monday after: due")
        << Rule(RepeatKind::Workdays) << begin << end << 1 << none << At(2026, 12, 28, 9, 30, 0) << QStringList{QStringLiteral("2026-12-28")};
    QTest::newRow("monthly, a month on: due")
        << Rule(RepeatKind::Monthly) << begin << end << 1 << none << At(2027, 1, 21, 9, 30, 0) << QStringList{QStringLiteral("2027-01-21")};
    // Other writers than the editor may store occurrences longer than their gap.
    QTest::newRow("daily occurrences of 25 hours: two due, the later first")
        << daily << begin << At(2026, 12, 22, 10, 0, 0) << 1 << none << At(2026, 12, 24, 9, 30, 0)
        << QStringList{the24th, QStringLiteral("2026-12-23")};
    QTest::newRow("daily occurrences of 25 hours, one stopped: the other due")
        << daily << begin << At(2026, 12, 22, 10, 0, 0) << 1 << QStringList{QStringLiteral("2026-12-23")} << At(2026, 12, 24, 9, 30, 0)
        << QStringList{the24th};
}

// Each case asked three ways: of a set new to the list; of one asked every second of the day
// before (read at the changes only); and of one last asked a day and an hour before, as after
// a machine's sleep.
void TestDueRule::occurrencesDue()
{
    QFETCH(RepeatRule, rule);
    QFETCH(TimeValue, begin);
    QFETCH(TimeValue, end);
    QFETCH(int, isValid);
    QFETCH(QStringList, stopped);
    QFETCH(TimeValue, now);
    QFETCH(QStringList, due);

    PlanItem plan = Plan(7, QStringLiteral("例会"), begin, end, isValid);
    // A one-off beside it, due at none of the seconds asked.
    const PlanItem other = Plan(3, QStringLiteral("别的"), At(2026, 11, 2, 9, 0, 0), At(2026, 11, 2, 10, 0, 0));
    std::vector<StoppedOccurrence> stops;
    for (const QString &day : stopped) {
        const QDate date = QDate::fromString(day, Qt::ISODate);
        stops.push_back({plan.ID, Day(date.year(), date.month(), date.day())});
    }
    const auto snapshot = SnapshotOf({plan, other}, {rule, Rule(RepeatKind::Once)}, stops);
    QVERIFY(snapshot->SeriesAt(0));
    const PlanSeries &series = *snapshot->SeriesAt(0);

    DueSet fresh;
    const std::vector<DueReminder> found = fresh.At(snapshot, now);
    QStringList days;
    for (const DueReminder &d : found) {
        QCOMPARE(d.plan, plan);
        QVERIFY(d.occurrence);
        days << DayText(d.occurrence->date);
        // The occurrence's own times, as the series has them on its day.
        QCOMPARE(d.occurrence, series.On(d.occurrence->date));
    }
    QCOMPARE(days, due);

    DueSet stepped;
    for (TimeValue t = now - 86400; t < now; ++t)
        stepped.At(snapshot, t);
    QCOMPARE(stepped.At(snapshot, now), found);

    DueSet asleep;
    asleep.At(snapshot, now - 86400 - 3600);
    QCOMPARE(asleep.At(snapshot, now), found);
}

void TestDueRule::checkOccurrences_data()
{
    QTest::addColumn<std::vector<DueReminder>>("due");
    QTest::addColumn<std::vector<OpenPopup>>("popups");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("opened");

    PlanItem row = Plan(7, QStringLiteral("例会"), At(2026, 12, 21, 9, 0, 0), At(2026, 12, 21, 10, 0, 0));
    const auto occurrence = [](int day, int hour = 9) {
        return Occurrence{Day(2026, 12, day), At(2026, 12, day, hour, 0, 0), At(2026, 12, day, hour + 1, 0, 0)};
    };
    const DueReminder the24th{row, occurrence(24)};
    const DueReminder the23rd{row, occurrence(23)};
    const OpenPopup open24th{row, 1, occurrence(24)};
    const OpenPopup open23rd{row, 1, occurrence(23)};

    QTest::newRow("an occurrence due: its popup opened")
        << std::vector<DueReminder>{the24th} << std::vector<OpenPopup>{} << QString() << QStringLiteral("7@2026-12-24");
    QTest::newRow("two occurrences of one reminder due: two popups")
        << std::vector<DueReminder>{the24th, the23rd} << std::vector<OpenPopup>{} << QString()
        << QStringLiteral("7@2026-12-24,7@2026-12-23");
    QTest::newRow("the popup of one of them open: the other one's opened")
        << std::vector<DueReminder>{the24th, the23rd} << std::vector<OpenPopup>{open23rd} << QStringLiteral("keep")
        << QStringLiteral("7@2026-12-24");
    QTest::newRow("the popup of one of them snoozed: kept, the other one's opened")
        << std::vector<DueReminder>{the24th, the23rd} << std::vector<OpenPopup>{{row, 0, occurrence(23)}} << QStringLiteral("keep")
        << QStringLiteral("7@2026-12-24");
    QTest::newRow("yesterday's popup open, today's occurrence due: closed, today's opened")
        << std::vector<DueReminder>{the24th} << std::vector<OpenPopup>{open23rd} << QStringLiteral("close")
        << QStringLiteral("7@2026-12-24");
    QTest::newRow("one of two occurrences stopped: its popup closed, the other kept")
        << std::vector<DueReminder>{the24th} << std::vector<OpenPopup>{open23rd, open24th} << QStringLiteral("close,keep")
        << QString();
    QTest::newRow("occurrence moved within its day (row edited): replaced")
        << std::vector<DueReminder>{{row, occurrence(24, 8)}} << std::vector<OpenPopup>{open24th} << QStringLiteral("replace")
        << QString();
    PlanItem retitled = row;
    retitled.Title = QStringLiteral("例会（改）");
    QTest::newRow("reminder retitled: the occurrence's popup replaced")
        << std::vector<DueReminder>{{retitled, occurrence(24)}} << std::vector<OpenPopup>{open24th} << QStringLiteral("replace")
        << QString();
    QTest::newRow("a one-off's popup of the same ID, now repeating: closed, the occurrence's opened")
        << std::vector<DueReminder>{the24th} << std::vector<OpenPopup>{{row, 1}} << QStringLiteral("close")
        << QStringLiteral("7@2026-12-24");
    QTest::newRow("an occurrence's popup, the reminder now a one-off: closed, the one-off's opened")
        << std::vector<DueReminder>{{row, std::nullopt}} << std::vector<OpenPopup>{open24th} << QStringLiteral("close")
        << QStringLiteral("7");
}

void TestDueRule::checkOccurrences()
{
    QFETCH(std::vector<DueReminder>, due);
    QFETCH(std::vector<OpenPopup>, popups);
    QFETCH(QString, actions);
    QFETCH(QString, opened);

    const DueCheck check = CheckDueAmong(due, popups);
    QCOMPARE(Actions(check), actions);
    QCOMPARE(Describe(check.opened), opened);
    QCOMPARE(check.placeAgain, !opened.isEmpty() || actions.contains(QStringLiteral("close"))
                                   || actions.contains(QStringLiteral("replace")));
    for (std::size_t i = 0; i < check.popups.size(); ++i) {
        if (check.popups[i].action == PopupAction::Replace) {
            QVERIFY(SameKey(check.popups[i].due, DueReminder{popups[i].plan, popups[i].occurrence}));
            QVERIFY(std::find(due.begin(), due.end(), check.popups[i].due) != due.end());
        }
    }
}

// The set against a reading of its own (DueByDays) over one-offs and repeating reminders of
// several rules, some stopped, some with occurrences stopped, and with advance warnings on some
// of each: at each second around every alert, begin and end of four days, every second of two
// hours, with the clock set back and forward, and for a new load of the list.
void TestDueRule::dueSetFollowsTheRuleWithSeries_data()
{
    QTest::addColumn<bool>("warned");
    QTest::newRow("no warnings") << false;
    QTest::newRow("warnings of minutes to days on some") << true;
}

void TestDueRule::dueSetFollowsTheRuleWithSeries()
{
    QFETCH(bool, warned);
    const TimeValue origin = At(2026, 12, 21, 0, 0, 0);
    QRandomGenerator rng(23);
    std::vector<PlanItem> plans;
    std::vector<RepeatRule> rules;
    std::vector<StoppedOccurrence> stopped;
    const RepeatKind kinds[] = {RepeatKind::Daily, RepeatKind::Workdays, RepeatKind::Weekly, RepeatKind::Monthly,
                                RepeatKind::Yearly, RepeatKind::LunarMonthly, RepeatKind::LunarYearly};
    for (int i = 0; i < 200; ++i) {
        const bool repeats = i % 3 == 0;
        // Repeating ones begun up to 40 days before, one-offs over the four days.
        const TimeValue begin = repeats ? origin - TimeValue(rng.bounded(40)) * 86400 + rng.bounded(86400)
                                        : origin + rng.bounded(4 * 86400);
        const int shape = int(rng.bounded(10));
        const TimeValue end = shape < 6 ? begin + rng.bounded(3600)
            : shape < 8                 ? begin + rng.bounded(30 * 3600)
            : shape < 9                 ? begin
                                        : begin - rng.bounded(60);
        plans.push_back(Plan(i + 1, QStringLiteral("提醒%1").arg(i), begin, end, rng.bounded(8) == 0 ? 0 : 1));
        rules.push_back(repeats ? Rule(kinds[rng.bounded(int(std::size(kinds)))], 1 + int(rng.bounded(2)))
                                : Rule(RepeatKind::Once));
        if (repeats && rng.bounded(2) == 0) {
            const LocalDateTime day = TimeToLocal(origin + rng.bounded(4 * 86400));
            stopped.push_back({plans.back().ID, Day(day.year, day.month, day.day)});
        }
    }
    // The loaded order: latest begin first.
    std::vector<std::size_t> order(plans.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return plans[a].BeginDate > plans[b].BeginDate; });
    std::vector<PlanItem> sortedPlans;
    std::vector<RepeatRule> sortedRules;
    std::vector<int> warnings;
    const int choices[] = {0, 0, 5, 10, 60, 1440, 2000};
    for (const std::size_t i : order) {
        sortedPlans.push_back(plans[i]);
        sortedRules.push_back(rules[i]);
        if (warned)
            warnings.push_back(choices[rng.bounded(int(std::size(choices)))]);
    }
    std::shared_ptr<const PlanSnapshot> snapshot =
        SnapshotOf(sortedPlans, sortedRules, stopped, 1, warnings);
    QVERIFY(snapshot->Repeating().size() > 50);
    QCOMPARE(snapshot->Warned().empty(), !warned);

    // Every second next to a begin or an end of the four days, in order.
    std::vector<TimeValue> nows;
    for (TimeValue day = origin - 86400; day < origin + 5 * 86400; day += 86400) {
        for (const DueReminder &due : DueByDays(*snapshot, day)) // those met at midnight
            nows.push_back(due.End());
    }
    for (std::size_t i = 0; i < sortedPlans.size(); ++i) {
        const TimeValue lead = TimeValue(snapshot->WarningAt(i)) * 60;
        if (const PlanSeries *series = snapshot->SeriesAt(i)) {
            for (const Occurrence &o : series->Meeting(origin, origin + 4 * 86400 + lead))
                nows.insert(nows.end(), {o.begin - lead, o.begin, o.end});
        } else {
            nows.insert(nows.end(), {sortedPlans[i].BeginDate - lead, sortedPlans[i].BeginDate,
                                     sortedPlans[i].EndDate});
        }
    }
    std::vector<TimeValue> around;
    for (const TimeValue t : nows)
        around.insert(around.end(), {t - 1, t, t + 1});
    for (TimeValue t = origin + 9 * 3600; t < origin + 11 * 3600; ++t)
        around.push_back(t);
    std::sort(around.begin(), around.end());
    around.erase(std::unique(around.begin(), around.end()), around.end());

    DueSet set;
    bool anyDue = false;
    for (const TimeValue now : around) {
        const std::vector<DueReminder> expected = DueByDays(*snapshot, now);
        anyDue = anyDue || !expected.empty();
        const std::vector<DueReminder> &found = set.At(snapshot, now);
        if (found != expected)
            QFAIL(qPrintable(QStringLiteral("at %1: %2, expected %3")
                                 .arg(FormatTime(now), Describe(found), Describe(expected))));
    }
    QVERIFY(anyDue);

    // The clock set back, then forward past many changes at once.
    for (const TimeValue now : {origin + 2 * 86400, origin + 86400 + 36000, origin + 3600, origin + 3 * 86400 + 50000,
                                origin - 1}) {
        if (set.At(snapshot, now) != DueByDays(*snapshot, now))
            QFAIL(qPrintable(QStringLiteral("after a jump to %1").arg(FormatTime(now))));
    }

    // A new load: every occurrence stopped where one was before, the reminders stopped undone.
    const TimeValue now = origin + 10 * 3600;
    QCOMPARE(set.At(snapshot, now), DueByDays(*snapshot, now));
    for (PlanItem &plan : sortedPlans)
        plan.IsValid = 1;
    snapshot.reset();
    snapshot = SnapshotOf(sortedPlans, sortedRules, stopped, 2, warnings);
    QCOMPARE(set.At(snapshot, now), DueByDays(*snapshot, now));
}

// A warned reminder is due from its warning to its end, by the rule and by the set (asked afresh,
// and stepped second by second up to now through the changes); the set's copy is the reminder's
// own, its times unmoved.
void TestDueRule::warnedIsDue_data()
{
    QTest::addColumn<RepeatRule>("rule"); // Once: a one-off
    QTest::addColumn<TimeValue>("begin");
    QTest::addColumn<TimeValue>("end");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<TimeValue>("now");
    QTest::addColumn<QStringList>("due"); // the occurrences' days; "row" for the one-off

    const RepeatRule once = Rule(RepeatKind::Once);
    const RepeatRule daily = Rule(RepeatKind::Daily);
    const TimeValue begin = At(2026, 12, 24, 9, 0, 0);
    const TimeValue end = At(2026, 12, 24, 10, 0, 0);
    const QStringList row{QStringLiteral("row")};
    const QStringList none;
    QTest::newRow("10 minutes: one second before the warning, not yet")
        << once << begin << end << 10 << At(2026, 12, 24, 8, 49, 59) << none;
    QTest::newRow("10 minutes: at the warning, due")
        << once << begin << end << 10 << At(2026, 12, 24, 8, 50, 0) << row;
    QTest::newRow("10 minutes: between the warning and the begin, due")
        << once << begin << end << 10 << At(2026, 12, 24, 8, 55, 0) << row;
    QTest::newRow("10 minutes: at the begin, due")
        << once << begin << end << 10 << begin << row;
    QTest::newRow("10 minutes: at the end, due") << once << begin << end << 10 << end << row;
    QTest::newRow("10 minutes: one second after the end, no longer")
        << once << begin << end << 10 << end + 1 << none;
    QTest::newRow("no warning: one second before the begin, not yet")
        << once << begin << end << 0 << begin - 1 << none;
    QTest::newRow("no warning: at the begin, due") << once << begin << end << 0 << begin << row;
    QTest::newRow("1 day: at 09:00 the day before, due")
        << once << begin << end << 1440 << At(2026, 12, 23, 9, 0, 0) << row;
    QTest::newRow("1 day: one second before 09:00 the day before, not yet")
        << once << begin << end << 1440 << At(2026, 12, 23, 8, 59, 59) << none;
    QTest::newRow("1 hour of a reminder at 00:30: due at 23:30 the evening before")
        << once << At(2026, 12, 24, 0, 30, 0) << end << 60 << At(2026, 12, 23, 23, 30, 0) << row;
    QTest::newRow("begin after end, warned: never")
        << once << end << begin << 120 << At(2026, 12, 24, 9, 30, 0) << none;

    const TimeValue dayStart = At(2026, 12, 24, 0, 0, 0);
    const TimeValue dayEnd = At(2026, 12, 24, 23, 59, 59);
    QTest::newRow("whole day, 1 hour: due from 23:00 the day before")
        << once << dayStart << dayEnd << 60 << At(2026, 12, 23, 23, 0, 0) << row;
    QTest::newRow("whole day, 1 hour: not at 22:59:59 the day before")
        << once << dayStart << dayEnd << 60 << At(2026, 12, 23, 22, 59, 59) << none;
    QTest::newRow("whole day, 1 day: due from 00:00:00 the day before")
        << once << dayStart << dayEnd << 1440 << At(2026, 12, 23, 0, 0, 0) << row;

    // Daily from Monday 21 December 2026, 09:00 to 10:00.
    const TimeValue first = At(2026, 12, 21, 9, 0, 0);
    const TimeValue firstEnd = At(2026, 12, 21, 10, 0, 0);
    QTest::newRow("daily, 10 minutes: the first occurrence (the row) warned")
        << daily << first << firstEnd << 10 << At(2026, 12, 21, 8, 50, 0) << QStringList{QStringLiteral("2026-12-21")};
    QTest::newRow("daily, 10 minutes: a later occurrence warned too")
        << daily << first << firstEnd << 10 << At(2026, 12, 24, 8, 50, 0) << QStringList{QStringLiteral("2026-12-24")};
    QTest::newRow("daily, 10 minutes: not a second before its warning")
        << daily << first << firstEnd << 10 << At(2026, 12, 24, 8, 49, 59) << none;
    QTest::newRow("daily, 10 minutes: not the day before the first")
        << daily << first << firstEnd << 10 << At(2026, 12, 20, 8, 55, 0) << none;
    QTest::newRow("daily, 1 day: today's and tomorrow's at once, the later first")
        << daily << first << firstEnd << 1440 << At(2026, 12, 24, 9, 30, 0)
        << QStringList{QStringLiteral("2026-12-25"), QStringLiteral("2026-12-24")};
    QTest::newRow("daily, 1 day: between two, tomorrow's alone")
        << daily << first << firstEnd << 1440 << At(2026, 12, 24, 12, 0, 0) << QStringList{QStringLiteral("2026-12-25")};
}

void TestDueRule::warnedIsDue()
{
    QFETCH(RepeatRule, rule);
    QFETCH(TimeValue, begin);
    QFETCH(TimeValue, end);
    QFETCH(int, minutes);
    QFETCH(TimeValue, now);
    QFETCH(QStringList, due);

    const PlanItem plan = Plan(7, QStringLiteral("例会"), begin, end);
    if (!rule.Repeats())
        QCOMPARE(PlanIsDue(plan, now, minutes), due == QStringList{QStringLiteral("row")});
    if (minutes == 0 && !rule.Repeats())
        QCOMPARE(PlanIsDue(plan, now), PlanIsDue(plan, now, 0));
    // A one-off without a warning beside it, due at none of the seconds asked.
    const PlanItem other = Plan(3, QStringLiteral("别的"), At(2026, 11, 2, 9, 0, 0), At(2026, 11, 2, 10, 0, 0));
    const auto snapshot = SnapshotOf({plan, other}, {rule, Rule(RepeatKind::Once)}, {}, 1, {minutes, 0});

    const auto days = [](const std::vector<DueReminder> &found) {
        QStringList words;
        for (const DueReminder &d : found)
            words << (d.occurrence ? DayText(d.occurrence->date) : QStringLiteral("row"));
        return words;
    };
    DueSet fresh;
    const std::vector<DueReminder> found = fresh.At(snapshot, now);
    QCOMPARE(days(found), due);
    for (const DueReminder &d : found) {
        QCOMPARE(d.plan, plan);
        if (d.occurrence) {
            QCOMPARE(d.occurrence, snapshot->SeriesAt(0)->On(d.occurrence->date));
            QVERIFY(OccurrenceIsDue(plan, *d.occurrence, now, minutes));
        }
    }
    DueSet stepped;
    for (TimeValue t = now - 2 * 86400; t < now; ++t)
        stepped.At(snapshot, t);
    QCOMPARE(stepped.At(snapshot, now), found);
}

QTEST_APPLESS_MAIN(TestDueRule)
#include "tst_duerule.moc"
