#include "alerts/duerule.h"
#include "alerts/dueset.h"
#include "tests/support/listsnapshot.h"
#include "tests/support/suiteguard.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <optional>

Q_DECLARE_METATYPE(std::vector<PlanItem>)
Q_DECLARE_METATYPE(std::vector<OpenPopup>)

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
    for (const PlanItem &plan : check.opened)
        openedIds << plan.ID;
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
    QCOMPARE(check.popups[0].plan, after);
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
        std::vector<PlanItem> due;
        for (const PlanItem &plan : plans)
            if (PlanIsDue(plan, now))
                due.push_back(plan);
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
    QCOMPARE(set.At(snapshot, now), std::vector<PlanItem>());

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

QTEST_APPLESS_MAIN(TestDueRule)
#include "tst_duerule.moc"
