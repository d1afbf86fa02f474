// The index of a list's time spans against a scan of the whole list: which reminders meet a
// stretch, and the next second at which those meeting a second can change.

#include "store/planindex.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

Q_DECLARE_METATYPE(std::vector<PlanItem>)

namespace {

PlanItem Span(TimeValue begin, TimeValue end)
{
    PlanItem p;
    p.BeginDate = begin;
    p.EndDate = end;
    return p;
}

// "begin-end" pairs separated by spaces.
std::vector<PlanItem> Spans(const char *text)
{
    std::vector<PlanItem> plans;
    for (const QString &pair : QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts)) {
        const QStringList bounds = pair.split(u'-');
        plans.push_back(Span(bounds[0].toLongLong(), bounds[1].toLongLong()));
    }
    return plans;
}

// count spans between 0 and limit: mostly short, some long, some ending before they begin.
std::vector<PlanItem> RandomSpans(int count, int limit, quint32 seed, bool latestFirst)
{
    QRandomGenerator rng(seed);
    std::vector<PlanItem> plans;
    for (int i = 0; i < count; ++i) {
        const TimeValue begin = rng.bounded(limit);
        const int shape = int(rng.bounded(10));
        const TimeValue end = shape < 6   ? begin + rng.bounded(limit / 50 + 1)
                              : shape < 8 ? begin + rng.bounded(limit / 2)
                              : shape < 9 ? begin
                                          : begin - rng.bounded(limit / 20 + 1);
        plans.push_back(Span(begin, end));
    }
    if (latestFirst)
        std::stable_sort(plans.begin(), plans.end(), [](const PlanItem &a, const PlanItem &b) {
            return a.BeginDate > b.BeginDate;
        });
    return plans;
}

std::vector<int> BruteMeeting(const std::vector<PlanItem> &plans, TimeValue from, TimeValue to)
{
    std::vector<int> found;
    for (int i = 0; i < int(plans.size()); ++i)
        if (plans[i].BeginDate <= to && plans[i].EndDate >= from)
            found.push_back(i);
    return found;
}

} // namespace

class TestPlanIndex : public QObject
{
    Q_OBJECT

private slots:
    void matchesScan_data();
    void matchesScan();
};

void TestPlanIndex::matchesScan_data()
{
    QTest::addColumn<std::vector<PlanItem>>("plans");
    // Every stretch [from, to] and every second now between first and last is asked.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");

    QTest::newRow("empty list") << std::vector<PlanItem>() << -2 << 3;
    QTest::newRow("one span") << Spans("10-20") << 5 << 25;
    QTest::newRow("equal bounds") << Spans("10-10 10-10 11-11") << 8 << 13;
    QTest::newRow("end before begin") << Spans("20-10 15-14 12-30") << 8 << 32;
    QTest::newRow("equal begins, ends apart") << Spans("10-40 10-11 10-25 10-10") << 8 << 42;
    QTest::newRow("nested and overlapping") << Spans("30-31 25-60 20-35 5-100") << 0 << 102;
    QTest::newRow("at the ends of the time values")
        << std::vector<PlanItem>{Span(PlanIndex::kNever - 1, PlanIndex::kNever),
                                 Span(-5, PlanIndex::kNever)}
        << -6 << 3;
    // Hundreds of spans, so that runs of the index are left out and looked into; ends from a
    // moment to half the range (spans across the month), some before their begins.
    QTest::newRow("many, loaded order") << RandomSpans(700, 400, 1, true) << -5 << 405;
    QTest::newRow("many, any order") << RandomSpans(700, 400, 2, false) << -5 << 405;
    QTest::newRow("many short, a few across all")
        << [] {
               std::vector<PlanItem> plans = RandomSpans(1500, 300, 3, true);
               plans[100] = Span(plans[100].BeginDate, 1000);
               plans[900] = Span(plans[900].BeginDate, 1000);
               return plans;
           }()
        << -1 << 301;
}

void TestPlanIndex::matchesScan()
{
    QFETCH(std::vector<PlanItem>, plans);
    QFETCH(int, first);
    QFETCH(int, last);
    const PlanIndex index(plans);
    QCOMPARE(index.Size(), plans.size());

    const bool wide = last - first > 100;
    for (TimeValue from = first; from <= last; from += wide ? 7 : 1) {
        for (TimeValue to = from - 2; to <= last; to += wide ? 11 : 1) {
            if (index.Meeting(from, to) != BruteMeeting(plans, from, to))
                QFAIL(qPrintable(QStringLiteral("Meeting(%1, %2)").arg(from).arg(to)));
        }
    }
    // The stretches the tail of the time values allows.
    for (const PlanItem &plan : plans)
        QCOMPARE(index.Meeting(plan.BeginDate, PlanIndex::kNever),
                 BruteMeeting(plans, plan.BeginDate, PlanIndex::kNever));

    for (TimeValue now = first; now <= last; ++now) {
        const std::vector<int> meeting = BruteMeeting(plans, now, now);
        TimeValue expected = PlanIndex::kNever;
        for (const PlanItem &plan : plans) {
            if (plan.BeginDate > now)
                expected = std::min(expected, plan.BeginDate);
            if (plan.BeginDate <= now && now <= plan.EndDate && plan.EndDate < PlanIndex::kNever)
                expected = std::min(expected, plan.EndDate + 1);
        }
        const TimeValue next = index.NextChangeAfter(now);
        QCOMPARE(next, expected);
        // Nothing changes before it.
        for (TimeValue t = now + 1; t < std::min<TimeValue>(next, last + 2); ++t)
            if (BruteMeeting(plans, t, t) != meeting)
                QFAIL(qPrintable(QStringLiteral("changed at %1 before %2").arg(t).arg(next)));
    }
}

QTEST_APPLESS_MAIN(TestPlanIndex)
#include "tst_planindex.moc"
