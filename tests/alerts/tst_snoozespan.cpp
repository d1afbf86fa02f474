#include "alerts/snoozespan.h"
#include "tests/support/suiteguard.h"

#include <QTest>

#include <optional>

// A snooze's length against suspends, clocks that were set and new zones.
namespace {

// The clocks at the start of a snooze: the wall clock at 2026-12-24 01:30:00 UTC, the other
// two counting from the boot.
ClockReading Start()
{
    ClockReading reading;
    reading.wallMs = 1798075800000;
    reading.runningMs = 3600000;
    reading.elapsedMs = 3700000;
    reading.utcOffsetSeconds = 8 * 3600;
    reading.zoneId = "Asia/Shanghai";
    return reading;
}

// awakeMs of time passed while the machine ran, sleptMs while it was suspended, the wall clock
// set by setMs besides.
ClockReading After(qint64 awakeMs, qint64 sleptMs, qint64 setMs, bool newZone = false)
{
    ClockReading reading = Start();
    reading.runningMs += awakeMs;
    reading.elapsedMs += awakeMs + sleptMs;
    reading.wallMs += awakeMs + sleptMs + setMs;
    if (newZone) {
        reading.utcOffsetSeconds = 0;
        reading.zoneId = "Europe/London";
    }
    return reading;
}

constexpr qint64 kFiveMinutes = 5 * 60 * 1000;
constexpr qint64 kHour = 3600 * 1000;

} // namespace

class TestSnoozeSpan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void ends_data();
    void ends();
    void notRunning();
    void readingAtWallMovesEveryClock();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestSnoozeSpan::ends_data()
{
    QTest::addColumn<qint64>("awakeMs");
    QTest::addColumn<qint64>("sleptMs");
    QTest::addColumn<qint64>("setMs");
    QTest::addColumn<bool>("newZone");
    QTest::addColumn<bool>("ended");
    // The wall second of the end as the wall clock then reads, from the start's wall second.
    QTest::addColumn<qint64>("deadlineFromStart");

    QTest::newRow("awake a second short of five minutes")
        << kFiveMinutes - 1000 << qint64(0) << qint64(0) << false << false << qint64(300);
    QTest::newRow("awake five minutes") << kFiveMinutes << qint64(0) << qint64(0) << false << true
                                        << qint64(300);
    QTest::newRow("asleep through the deadline: ended on waking")
        << qint64(60000) << kHour << qint64(0) << false << true << qint64(300);
    QTest::newRow("asleep two minutes of it: the sleep counts")
        << qint64(2 * 60000) << qint64(2 * 60000) << qint64(0) << false << false << qint64(300);
    QTest::newRow("clock set back an hour, five minutes awake: not stretched")
        << kFiveMinutes << qint64(0) << -kHour << false << true << qint64(300 - 3600);
    QTest::newRow("clock set back an hour, a minute awake: the deadline moves back with it")
        << qint64(60000) << qint64(0) << -kHour << false << false << qint64(300 - 3600);
    QTest::newRow("clock set forward an hour, a minute awake: not shortened")
        << qint64(60000) << qint64(0) << kHour << false << false << qint64(300 + 3600);
    QTest::newRow("clock set back during a suspend past the deadline: ended on waking")
        << qint64(0) << kHour << -2 * kHour << false << true << qint64(300 - 2 * 3600);
    QTest::newRow("another zone: nothing changes")
        << qint64(60000) << qint64(0) << qint64(0) << true << false << qint64(300);
}

void TestSnoozeSpan::ends()
{
    QFETCH(qint64, awakeMs);
    QFETCH(qint64, sleptMs);
    QFETCH(qint64, setMs);
    QFETCH(bool, newZone);
    QFETCH(bool, ended);
    QFETCH(qint64, deadlineFromStart);

    SnoozeSpan span;
    span.Start(Start(), kFiveMinutes);
    QVERIFY(span.IsRunning());
    QCOMPARE(span.WallDeadline(Start()), std::optional(Start().wallMs / 1000 + 300));
    const ClockReading now = After(awakeMs, sleptMs, setMs, newZone);
    QCOMPARE(span.HasEnded(now), ended);
    if (!ended)
        QCOMPARE(span.WallDeadline(now), std::optional(Start().wallMs / 1000 + deadlineFromStart));
}

void TestSnoozeSpan::notRunning()
{
    SnoozeSpan span;
    QVERIFY(!span.HasEnded(After(kHour, 0, 0)));
    QVERIFY(!span.WallDeadline(Start()));
    QVERIFY(!span.ReadingAtWall(0));
    span.Start(Start(), kFiveMinutes);
    span.Stop();
    QVERIFY(!span.IsRunning());
    QVERIFY(!span.HasEnded(After(kHour, 0, 0)));
}

// The wall second of a machine that neither slept nor had its clock set: every clock moved as
// the wall clock did, so the snooze ends exactly at its wall deadline.
void TestSnoozeSpan::readingAtWallMovesEveryClock()
{
    SnoozeSpan span;
    span.Start(Start(), kFiveMinutes);
    const TimeValue deadline = Start().wallMs / 1000 + 300;
    const auto before = span.ReadingAtWall(deadline - 1);
    const auto at = span.ReadingAtWall(deadline);
    QVERIFY(before && at);
    QCOMPARE(at->elapsedMs - Start().elapsedMs, kFiveMinutes);
    QCOMPARE(at->runningMs - Start().runningMs, kFiveMinutes);
    QVERIFY(!span.HasEnded(*before));
    QVERIFY(span.HasEnded(*at));
    QCOMPARE(ReadingAt(deadline).elapsedMs, deadline * 1000);
}

QTEST_APPLESS_MAIN(TestSnoozeSpan)
#include "tst_snoozespan.moc"
