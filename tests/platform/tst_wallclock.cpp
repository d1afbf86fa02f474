#include "platform/systemclock.h"
#include "platform/wallclock.h"
#include "tests/support/suiteguard.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimeZone>

#include <optional>

Q_DECLARE_METATYPE(ClockReading)
Q_DECLARE_METATYPE(std::optional<ClockChange>)

namespace {

constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;

// 2025-03-01 08:30:00 UTC; the other clocks at what a machine up for a day shows.
constexpr qint64 kWall = qint64(1740817800) * 1000;
constexpr qint64 kRunning = 20 * kHour;
constexpr qint64 kElapsed = 24 * kHour;

ClockReading Reading(qint64 wall, qint64 running, qint64 elapsed, int offset = 8 * 3600,
                     QByteArray zone = QByteArrayLiteral("Asia/Shanghai"))
{
    return {wall, running, elapsed, offset, std::move(zone)};
}

// A reading taken a given time after the first one, each clock moved on by its own amount.
ClockReading After(qint64 wall, qint64 running, qint64 elapsed)
{
    return Reading(kWall + wall, kRunning + running, kElapsed + elapsed);
}

ClockChange Change(qint64 slept, qint64 set, int shift = 0, bool zone = false)
{
    return {slept, set, shift, zone};
}

} // namespace

class TestWallClock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void compare_data();
    void compare();
    void detectorComparesWithTheTickBefore();
    void systemReadingsAgree();
    void systemReadingsFollowTheZone_data();
    void systemReadingsFollowTheZone();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestWallClock::compare_data()
{
    QTest::addColumn<ClockReading>("after");
    QTest::addColumn<std::optional<ClockChange>>("expected");
    const std::optional<ClockChange> nothing;

    QTest::newRow("a minute passed on every clock") << After(kMinute, kMinute, kMinute) << nothing;
    QTest::newRow("no time at all") << After(0, 0, 0) << nothing;
    // The tolerance applies to each difference on its own, boundaries one each side.
    QTest::newRow("wall clock 2000 ms ahead: drift")
        << After(kMinute + 2000, kMinute, kMinute) << nothing;
    QTest::newRow("wall clock 2001 ms ahead: set")
        << After(kMinute + 2001, kMinute, kMinute) << std::optional(Change(0, 2001));
    QTest::newRow("wall clock 2001 ms behind: set back")
        << After(kMinute - 2001, kMinute, kMinute) << std::optional(Change(0, -2001));
    QTest::newRow("asleep 2000 ms: too short to tell")
        << After(kMinute + 2000, kMinute, kMinute + 2000) << nothing;
    QTest::newRow("asleep 2001 ms")
        << After(kMinute + 2001, kMinute, kMinute + 2001) << std::optional(Change(2001, 0));

    QTest::newRow("a night's suspend: the wall clock ran on with the elapsed one")
        << After(8 * kHour + kMinute, kMinute, 8 * kHour + kMinute)
        << std::optional(Change(8 * kHour, 0));
    QTest::newRow("clock set an hour forward while running")
        << After(kHour + kMinute, kMinute, kMinute) << std::optional(Change(0, kHour));
    QTest::newRow("clock set ten minutes back while running")
        << After(kMinute - 10 * kMinute, kMinute, kMinute)
        << std::optional(Change(0, -10 * kMinute));
    QTest::newRow("a suspend, then the clock corrected by a minute on waking")
        << After(kHour, kMinute, kHour + kMinute) << std::optional(Change(kHour, -kMinute));
    QTest::newRow("no clock that counts asleep: a suspend reads as the clock set forward")
        << After(kHour + kMinute, kMinute, kMinute) << std::optional(Change(0, kHour));
    QTest::newRow("elapsed clock behind the running one: nothing slept")
        << After(kMinute, kMinute, kMinute - 5 * kSecond) << std::optional(Change(0, 5 * kSecond));

    QTest::newRow("zone changed to Tokyo: local time an hour on, the wall clock unmoved")
        << Reading(kWall + kMinute, kRunning + kMinute, kElapsed + kMinute, 9 * 3600,
                   QByteArrayLiteral("Asia/Tokyo"))
        << std::optional(Change(0, 0, 3600, true));
    QTest::newRow("daylight saving starts in the same zone")
        << Reading(kWall + kMinute, kRunning + kMinute, kElapsed + kMinute, 9 * 3600)
        << std::optional(Change(0, 0, 3600, false));
    QTest::newRow("zone renamed with the same offset")
        << Reading(kWall + kMinute, kRunning + kMinute, kElapsed + kMinute, 8 * 3600,
                   QByteArrayLiteral("Asia/Chongqing"))
        << std::optional(Change(0, 0, 0, true));
    QTest::newRow("zone unknown on one side: not a change")
        << Reading(kWall + kMinute, kRunning + kMinute, kElapsed + kMinute, 8 * 3600, {})
        << nothing;
}

void TestWallClock::compare()
{
    QFETCH(ClockReading, after);
    QFETCH(std::optional<ClockChange>, expected);

    const ClockReading before = Reading(kWall, kRunning, kElapsed);
    const std::optional<ClockChange> got = CompareClockReadings(before, after);
    QCOMPARE(got.has_value(), expected.has_value());
    if (got) {
        QCOMPARE(got->sleptMs, expected->sleptMs);
        QCOMPARE(got->clockSetMs, expected->clockSetMs);
        QCOMPARE(got->utcOffsetShiftSeconds, expected->utcOffsetShiftSeconds);
        QCOMPARE(got->zoneChanged, expected->zoneChanged);
    }
}

void TestWallClock::detectorComparesWithTheTickBefore()
{
    ClockJumpDetector detector;
    QVERIFY(!detector.Tick(After(0, 0, 0)));
    // A suspend of an hour between the second and the third tick.
    QVERIFY(!detector.Tick(After(kMinute, kMinute, kMinute)));
    const std::optional<ClockChange> woke =
        detector.Tick(After(kHour + 2 * kMinute, 2 * kMinute, kHour + 2 * kMinute));
    QVERIFY(woke);
    QCOMPARE(woke->sleptMs, kHour);
    QCOMPARE(woke->clockSetMs, 0);
    // The suspend is told once: the next tick compares with the tick after it.
    QVERIFY(!detector.Tick(After(kHour + 3 * kMinute, 3 * kMinute, kHour + 3 * kMinute)));
}

// The system's own clocks, read twice a moment apart, agree: the same unit on each, no change
// told, and the zone the suite pinned.
void TestWallClock::systemReadingsAgree()
{
    const ClockReading first = ReadSystemClocks();
    QThread::msleep(300);
    const ClockReading second = ReadSystemClocks();

    QVERIFY(!CompareClockReadings(first, second));
    QVERIFY2(second.runningMs - first.runningMs >= 300,
             qPrintable(QString::number(second.runningMs - first.runningMs)));
    QVERIFY(second.runningMs - first.runningMs < kMinute);
    QVERIFY(second.elapsedMs >= second.runningMs); // the elapsed clock counts every suspend too
    QVERIFY(qAbs(second.wallMs - QDateTime::currentMSecsSinceEpoch()) < kClockToleranceMs);
    QCOMPARE(second.utcOffsetSeconds, 8 * 3600);
    QCOMPARE(second.zoneId, QByteArrayLiteral("Asia/Shanghai"));
}

void TestWallClock::systemReadingsFollowTheZone_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("New York") << QByteArray("America/New_York");
    QTest::newRow("half hour") << QByteArray("Asia/Kolkata");
    QTest::newRow("UTC") << QByteArray("UTC");
}

// TZ changed between two readings (and nothing else told of it): the second reading has the new
// zone's id and offset, and the comparison tells a zone change; put back, the pinned zone returns.
void TestWallClock::systemReadingsFollowTheZone()
{
    QFETCH(QByteArray, zone);
    const QByteArray pinned = qgetenv("TZ");
    const ClockReading before = ReadSystemClocks();
    {
        const auto restore = qScopeGuard([&] { qputenv("TZ", pinned); });
        qputenv("TZ", zone);
        const ClockReading after = ReadSystemClocks();
        QCOMPARE(after.zoneId, zone);
        QCOMPARE(after.utcOffsetSeconds, QTimeZone(zone).offsetFromUtc(
                                             QDateTime::fromMSecsSinceEpoch(after.wallMs)));
        const std::optional<ClockChange> change = CompareClockReadings(before, after);
        QVERIFY(change);
        QVERIFY(change->zoneChanged);
        QCOMPARE(change->utcOffsetShiftSeconds, after.utcOffsetSeconds - 8 * 3600);
    }
    const ClockReading back = ReadSystemClocks();
    QCOMPARE(back.zoneId, QByteArrayLiteral("Asia/Shanghai"));
    QCOMPARE(back.utcOffsetSeconds, 8 * 3600);
}

QTEST_GUILESS_MAIN(TestWallClock)
#include "tst_wallclock.moc"
