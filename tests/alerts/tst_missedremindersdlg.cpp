#include "alerts/cmissedremindersdlg.h"
#include "alerts/missedwatch.h"
#include "platform/lastawake.h"
#include "repeat/ruletext.h"
#include "tests/support/dialogcontrols.h"
#include "tests/support/suiteguard.h"
#include "tests/support/teststore.h"

#include <QFile>
#include <QPushButton>
#include <QTreeWidget>

#include <optional>

namespace {

TimeValue At(int year, int month, int day, int hour, int minute, int second = 0)
{
    const auto time = LocalToTime({year, month, day, hour, minute, second});
    Q_ASSERT(time);
    return *time;
}

MissedReminder Missed(qint32 id, const QString &title, const QString &text, TimeValue begin,
                      TimeValue end)
{
    return MissedReminder{PlanItem{id, title, text, begin, end, 1, 0}, std::nullopt};
}

// Each row's columns joined by " | ".
QStringList Rows(CMissedRemindersDlg &window)
{
    auto *list = Control<QTreeWidget>(&window, CMissedRemindersDlg::IDC_LIST);
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        rows << (row->isFirstColumnSpanned() ? row->text(0)
                                              : row->text(0) + QStringLiteral(" | ") + row->text(1));
    }
    return rows;
}

void Acknowledge(CMissedRemindersDlg &window)
{
    auto *button = Control<QPushButton>(&window, CMissedRemindersDlg::IDC_ACKNOWLEDGE);
    QCOMPARE(button->text(), QStringLiteral("知道了"));
    QTest::mouseClick(button, Qt::LeftButton);
}

// The clocks at a wall-clock second, with the running and elapsed clocks as far on.
ClockReading Reading(TimeValue wall, qint64 running, qint64 elapsed)
{
    ClockReading reading;
    reading.wallMs = wall * 1000;
    reading.runningMs = running;
    reading.elapsedMs = elapsed;
    reading.zoneId = QByteArrayLiteral("Asia/Shanghai");
    reading.utcOffsetSeconds = 8 * 3600;
    return reading;
}

} // namespace

// The window of missed reminders on the offscreen platform, and the watch that tells it, over a
// real store and a real LastAwake file in a temporary directory, with clocks the test sets.
class TestMissedRemindersDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void listsRowsAndIsAnswered();
    void nothingMissedShowsNothing();
    void startTellsTheAbsenceSinceLastAwake_data();
    void startTellsTheAbsenceSinceLastAwake();
    void eachMissedOccurrenceOfAStoredRule();
    void wakingTellsWhatTheClockSkipped_data();
    void wakingTellsWhatTheClockSkipped();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestMissedRemindersDlg::listsRowsAndIsAnswered()
{
    CMissedRemindersDlg window;
    MissedList missed;
    missed.listed = {Missed(1, QStringLiteral("周会"), QStringLiteral("三楼\n会议室"),
                            At(2026, 12, 21, 10, 0), At(2026, 12, 21, 11, 0)),
                     Missed(2, QStringLiteral("交电费"), QString(), At(2026, 12, 22, 0, 0),
                            At(2026, 12, 22, 23, 59, 59))};
    missed.listed[1].plan.IsWholeDay = 1;
    missed.more = 7;
    window.Tell(missed);

    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("错过的提醒"));
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(window.testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(Rows(window), (QStringList{QStringLiteral("2026-12-21 10:00–11:00 | 周会--三楼 会议室"),
                                        QStringLiteral("2026-12-22 全天 | 交电费"),
                                        QStringLiteral("…另有7条")}));

    // A second absence before the answer adds to the list.
    window.Tell(MissedList{{Missed(3, QStringLiteral("早"), QString(), At(2026, 12, 20, 7, 0),
                                   At(2026, 12, 20, 7, 30))},
                           0});
    QCOMPARE(Rows(window).size(), 4);
    QCOMPARE(Rows(window).front(), QStringLiteral("2026-12-20 07:00–07:30 | 早"));

    Acknowledge(window);
    QVERIFY(!window.isVisible());
    QVERIFY(window.Listed().IsEmpty());

    // Told afresh after the answer: only what is new.
    window.Tell(MissedList{{Missed(4, QStringLiteral("晚"), QString(), At(2026, 12, 23, 19, 0),
                                   At(2026, 12, 23, 20, 0))},
                           0});
    QVERIFY(window.isVisible());
    QCOMPARE(Rows(window), QStringList{QStringLiteral("2026-12-23 19:00–20:00 | 晚")});
    // The close box answers as 知道了 does.
    window.close();
    QVERIFY(!window.isVisible());
    QVERIFY(window.Listed().IsEmpty());
}

void TestMissedRemindersDlg::nothingMissedShowsNothing()
{
    CMissedRemindersDlg window;
    window.Tell(MissedList());
    QVERIFY(!window.isVisible());
}

void TestMissedRemindersDlg::startTellsTheAbsenceSinceLastAwake_data()
{
    QTest::addColumn<QByteArray>("lastAwake"); // the file's text; empty: no file
    QTest::addColumn<QStringList>("expected");

    // Started at 2026-12-23 09:00 (01:00 UTC); a reminder on 22 December 10:00..11:00.
    const QStringList listed{QStringLiteral("2026-12-22 10:00–11:00 | 周会")};
    QTest::newRow("first start: no LastAwake, nothing told") << QByteArray() << QStringList();
    QTest::newRow("LastAwake a day back: the reminder of that day")
        << QByteArrayLiteral("2026-12-22T01:00:00Z\n") << listed;
    QTest::newRow("LastAwake after the reminder began: shown then")
        << QByteArrayLiteral("2026-12-22T02:30:00Z\n") << QStringList();
    QTest::newRow("LastAwake holding no moment: as a first start")
        << QByteArrayLiteral("yesterday\n") << QStringList();
}

void TestMissedRemindersDlg::startTellsTheAbsenceSinceLastAwake()
{
    QFETCH(QByteArray, lastAwake);
    QFETCH(QStringList, expected);

    TestStore test;
    test.Add(QStringLiteral("周会"), QString(), QStringLiteral("2026-12-22 10:00:00"),
             QStringLiteral("2026-12-22 11:00:00"));
    test.store.Reload();
    const QString file = QDir(test.Dir()).filePath(QStringLiteral("LastAwake"));
    if (!lastAwake.isEmpty()) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(lastAwake);
    }

    const TimeValue start = At(2026, 12, 23, 9, 0);
    ClockReading now = Reading(start, 5000, 5000);
    {
        MissedWatch watch(test.store.Plans(), test.Dir(), [&] { return now; });
        watch.Start();
        QCOMPARE(watch.Window().isVisible(), !expected.isEmpty());
        QCOMPARE(Rows(watch.Window()), expected);
        // The moment read is replaced by this run's at once.
        QCOMPARE(LastAwakeFile(test.Dir()).Read(), std::optional<qint64>(start));
        now = Reading(start + 30, 35000, 35000);
        watch.Tick();
        QCOMPARE(LastAwakeFile(test.Dir()).Read(), std::optional<qint64>(start)); // not yet a minute
    }
    // The end writes its moment.
    QCOMPARE(LastAwakeFile(test.Dir()).Read(), std::optional<qint64>(start + 30));
}

// A daily reminder as the store keeps it (its rule in TRepeat, an occurrence stopped in
// TStoppedOccurrence), loaded as the program loads it: away three days, each occurrence of
// them told but the stopped one.
void TestMissedRemindersDlg::eachMissedOccurrenceOfAStoredRule()
{
    TestStore test;
    RepeatRule daily;
    daily.kind = RepeatKind::Daily;
    const TimeValue first = At(2026, 12, 1, 20, 0);
    test.store.RefreshPlans([&](PlanWriter &writer) {
        const qint32 id = writer.Insert(QStringLiteral("吃药"), QStringLiteral("饭后"),
                                        FormatTime(first), FormatTime(first + 1800), 1, 0,
                                        ToStored(daily, TimeToLocal(first)));
        QCOMPARE(writer.StopOccurrence(id, CalendarDate{2026, 12, 21}), 1);
    });
    QVERIFY(LastAwakeFile(test.Dir()).Write(At(2026, 12, 19, 21, 0)));

    ClockReading now = Reading(At(2026, 12, 23, 9, 0), 5000, 5000);
    MissedWatch watch(test.store.Plans(), test.Dir(), [&] { return now; });
    watch.Start();
    QCOMPARE(Rows(watch.Window()),
             (QStringList{QStringLiteral("2026-12-20 20:00–20:30 | 吃药--饭后"),
                          QStringLiteral("2026-12-22 20:00–20:30 | 吃药--饭后")}));
    QCOMPARE(watch.Window().Listed().listed.front().occurrence, (CalendarDate{2026, 12, 20}));
}

void TestMissedRemindersDlg::wakingTellsWhatTheClockSkipped_data()
{
    // The next tick's clocks: how far each moved since the tick at 2026-12-23 09:00.
    QTest::addColumn<qint64>("wallSeconds");
    QTest::addColumn<qint64>("runningMs");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QStringList>("expected");

    // Reminders at 09:30..09:40 and 10:30..11:30.
    const QString first = QStringLiteral("2026-12-23 09:30–09:40 | 近");
    QTest::newRow("a second passed: nothing") << qint64(1) << qint64(1000) << qint64(1000)
                                              << QStringList();
    QTest::newRow("slept an hour: the one that ended meanwhile")
        << qint64(3600) << qint64(1000) << qint64(3601000) << QStringList{first};
    QTest::newRow("clock set an hour forward: the one it skipped")
        << qint64(3600) << qint64(1000) << qint64(1000) << QStringList{first};
    QTest::newRow("clock set forward into the later one: it is due, not missed")
        << qint64(3600 + 1800) << qint64(1000) << qint64(1000) << QStringList{first};
    QTest::newRow("slept past both") << qint64(4 * 3600) << qint64(1000) << qint64(4 * 3600 * 1000)
                                     << QStringList{first, QStringLiteral("2026-12-23 10:30–11:30 | 远")};
    QTest::newRow("clock set back: nothing")
        << qint64(-3600) << qint64(1000) << qint64(1000) << QStringList();
}

void TestMissedRemindersDlg::wakingTellsWhatTheClockSkipped()
{
    QFETCH(qint64, wallSeconds);
    QFETCH(qint64, runningMs);
    QFETCH(qint64, elapsedMs);
    QFETCH(QStringList, expected);

    TestStore test;
    test.Add(QStringLiteral("近"), QString(), QStringLiteral("2026-12-23 09:30:00"),
             QStringLiteral("2026-12-23 09:40:00"));
    test.Add(QStringLiteral("远"), QString(), QStringLiteral("2026-12-23 10:30:00"),
             QStringLiteral("2026-12-23 11:30:00"));
    test.store.Reload();
    const TimeValue start = At(2026, 12, 23, 9, 0);
    QVERIFY(LastAwakeFile(test.Dir()).Write(start - 10)); // a restart: nothing missed

    ClockReading now = Reading(start, 10000, 10000);
    MissedWatch watch(test.store.Plans(), test.Dir(), [&] { return now; });
    watch.Start();
    QVERIFY(!watch.Window().isVisible());
    now = Reading(start + wallSeconds, 10000 + runningMs, 10000 + elapsedMs);
    watch.Tick();
    QCOMPARE(watch.Window().isVisible(), !expected.isEmpty());
    QCOMPARE(Rows(watch.Window()), expected);
    // Told once: after the answer the ticks that follow tell nothing more.
    if (watch.Window().isVisible())
        Acknowledge(watch.Window());
    now.wallMs += 1000;
    now.runningMs += 1000;
    now.elapsedMs += 1000;
    watch.Tick();
    QVERIFY(!watch.Window().isVisible());
}

QTEST_MAIN(TestMissedRemindersDlg)
#include "tst_missedremindersdlg.moc"
