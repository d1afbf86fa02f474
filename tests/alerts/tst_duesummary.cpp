#include "alertsfixture.h"

#include "alerts/cduesummarydlg.h"
#include "alerts/cmycombobox.h"
#include "tests/support/suiteguard.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <optional>

// The summary that lists the popups when more are due than the column holds, its rows' answers
// and 全部稍后提醒 / 全部不再提醒 on a real store file; and the snoozes' length across a
// suspend and a clock that was set.
namespace {

TimeValue ReminderBegin()
{
    return At(2026, 12, 24, 9, 0, 0);
}

TimeValue ReminderEnd()
{
    return At(2026, 12, 24, 10, 0, 0);
}

// How many popups the fixture's column holds (no panel: T = 1050, 10 pixels apart), by the
// height of the popup window, which the offscreen platform does not frame.
int ColumnHolds(const CShowInfodlg &popup)
{
    const int h = popup.frameGeometry().height();
    return (1050 - h) / (h + 10) + 1;
}

// n reminders due, begun a second apart (the latest first in the list), and their popups.
void OpenDue(AlertsFixture &f, int n)
{
    for (int i = 0; i < n; ++i)
        f.Add(QStringLiteral("提醒%1").arg(i + 1), QStringLiteral("内容"), ReminderBegin() + i,
              ReminderEnd());
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
}

QPushButton *RowButton(CDueSummarydlg &summary, const QString &key, const char *name)
{
    QWidget *row = summary.findChild<QWidget *>(key);
    return row ? row->findChild<QPushButton *>(QString::fromLatin1(name)) : nullptr;
}

void Click(QPushButton *button)
{
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

int Shown(const AlertsFixture &f)
{
    return int(std::count_if(f.m_board->Popups().begin(), f.m_board->Popups().end(),
                             [](const auto &popup) { return popup->isVisible(); }));
}

QStringList Keys(const CDueSummarydlg &summary)
{
    QStringList keys;
    for (const CDueSummarydlg::Row &row : summary.Rows())
        keys << row.popup.key;
    return keys;
}

} // namespace

class TestDueSummary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void summaryPastTheColumn_data();
    void summaryPastTheColumn();
    void rowsAnswerTheirOwnPopup();
    void summaryStaysUntilNothingShows();
    void stopAllInOneCommand();
    void snoozeAllByTheChosenMinutes();
    void oneCameUpForFiftyAtOnce();
    void snoozeAcrossSuspendAndSetClocks_data();
    void snoozeAcrossSuspendAndSetClocks();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestDueSummary::summaryPastTheColumn_data()
{
    QTest::addColumn<int>("beyond"); // popups due beyond what the column holds; -1: 50 in all
    QTest::newRow("as many as the column holds: popups of their own") << 0;
    QTest::newRow("one more: the summary") << 1;
    QTest::newRow("50 due: the summary") << -1;
}

void TestDueSummary::summaryPastTheColumn()
{
    QFETCH(int, beyond);
    AlertsFixture f;
    int n = 1;
    {
        // The column's size, measured on one popup.
        AlertsFixture measure;
        OpenDue(measure, 1);
        n = beyond < 0 ? 50 : ColumnHolds(measure.Popup(0)) + beyond;
    }
    OpenDue(f, n);
    QCOMPARE(int(f.m_board->Popups().size()), n);
    QVERIFY(f.m_board->HasShownPopup());
    CDueSummarydlg &summary = f.m_board->Summary();
    if (beyond == 0) {
        QVERIFY(!f.m_board->IsSummaryShown());
        QVERIFY(!summary.isVisible());
        QCOMPARE(Shown(f), n);
        return;
    }
    QVERIFY(f.m_board->IsSummaryShown());
    QVERIFY(summary.isVisible());
    QCOMPARE(Shown(f), 0);
    // Its lower right corner where the column's first popup's is, on the work area.
    const QRect frame = summary.frameGeometry();
    QCOMPARE(frame.x() + frame.width(), 1920);
    QCOMPARE(frame.y() + frame.height(), 1050);
    QVERIFY(frame.top() >= 0);
    QCOMPARE(summary.windowTitle(), QStringLiteral("提醒消息"));
    QCOMPARE(summary.findChild<QLabel *>(QStringLiteral("count"))->text(),
             QStringLiteral("%1条提醒同时到期：").arg(n));

    // A row for each popup, in their order, with its title and time.
    QCOMPARE(int(summary.Rows().size()), n);
    for (int i = 0; i < n; ++i) {
        const CShowInfodlg &popup = f.Popup(size_t(i));
        QWidget *row = summary.findChild<QWidget *>(PopupKeyOf(popup));
        QVERIFY(row);
        QCOMPARE(summary.Rows()[size_t(i)].popup.key, PopupKeyOf(popup));
        QCOMPARE(row->findChild<QLabel *>(QStringLiteral("title"))->text(), popup.Plan().Title);
        QCOMPARE(row->findChild<QLabel *>(QStringLiteral("time"))->text(),
                 QStringLiteral("2026年12月24日 09:00 至 10:00"));
        QVERIFY(RowButton(summary, PopupKeyOf(popup), "snooze"));
        QVERIFY(RowButton(summary, PopupKeyOf(popup), "stop"));
    }

    // The full view parks it as it parks the popups; it still counts as showing.
    f.m_fullView = true;
    f.m_board->PlacePopups();
    QVERIFY(!summary.isVisible());
    QVERIFY(f.m_board->HasShownPopup());
    QCOMPARE(Shown(f), 0);
    f.m_fullView = false;
    f.m_board->PlacePopups();
    QVERIFY(summary.isVisible());
}

// A row's 稍后提醒 snoozes its popup by the summary's minutes, its 不再提醒 stops its reminder
// as the popup's own would; each row goes with its answer.
void TestDueSummary::rowsAnswerTheirOwnPopup()
{
    AlertsFixture f;
    OpenDue(f, 8);
    CDueSummarydlg &summary = f.m_board->Summary();
    QVERIFY(summary.isVisible());
    const QString first = PopupKeyOf(f.Popup(0));
    const QString second = PopupKeyOf(f.Popup(1));

    summary.findChild<QComboBox *>(QStringLiteral("minutes"))->setCurrentIndex(3); // 20
    QCOMPARE(summary.SnoozeMinutesChosen(), 20);
    Click(RowButton(summary, first, "snooze"));
    QCOMPARE(f.Popup(0).m_bShow, 0);
    QCOMPARE(*f.Popup(0).SnoozeDeadline(), f.m_now + 20 * 60);
    QVERIFY(!Keys(summary).contains(first));
    QCOMPARE(summary.Rows().size(), size_t(7));
    QCOMPARE(f.m_loads, 1);

    Click(RowButton(summary, second, "stop"));
    QCOMPARE(f.m_loads, 2);
    QCOMPARE(f.Rows().at(6).section(u'|', -1), QStringLiteral("0")); // the 7th row, 提醒7
    f.m_board->CheckDuePlans(f.m_now);
    QVERIFY(!Keys(summary).contains(second));
    QCOMPARE(summary.Rows().size(), size_t(6));
    QCOMPARE(Shown(f), 0);
}

// Answered down to one row, the summary stays: it does not turn back into windows under the
// user's pointer. It goes once nothing shows, and the popups of their own come back after.
void TestDueSummary::summaryStaysUntilNothingShows()
{
    AlertsFixture f;
    OpenDue(f, 7);
    CDueSummarydlg &summary = f.m_board->Summary();
    for (int i = 0; i < 6; ++i)
        Click(RowButton(summary, summary.Rows().front().popup.key, "snooze"));
    QCOMPARE(summary.Rows().size(), size_t(1));
    QVERIFY(summary.isVisible());
    QCOMPARE(Shown(f), 0);

    Click(RowButton(summary, summary.Rows().front().popup.key, "snooze"));
    QVERIFY(!summary.isVisible());
    QVERIFY(!f.m_board->HasShownPopup());

    // One snooze ends: a popup of its own again.
    QVERIFY(f.Popup(3).CheckSnooze(f.m_now + 300));
    QVERIFY(!summary.isVisible());
    QVERIFY(f.Popup(3).isVisible());
}

// 全部不再提醒 on a store of one-offs, a pair of twins and a repeating reminder whose occurrence
// is due: one command, one reload; every one-off and twin stopped, the repeating reminder's
// occurrence alone.
void TestDueSummary::stopAllInOneCommand()
{
    AlertsFixture f;
    for (int i = 0; i < 5; ++i)
        f.Add(QStringLiteral("提醒%1").arg(i + 1), QString(), ReminderBegin() + i, ReminderEnd());
    f.Add(QStringLiteral("双份"), QStringLiteral("一样"), ReminderBegin(), ReminderEnd());
    f.Add(QStringLiteral("双份"), QStringLiteral("一样"), ReminderBegin(), ReminderEnd());
    const qint32 later = f.Add(QStringLiteral("未到"), QString(), f.m_now + 600, ReminderEnd());
    const qint32 daily = f.AddRepeating(QStringLiteral("每天"), QString(), At(2026, 12, 20, 9, 0, 0),
                                        At(2026, 12, 20, 10, 0, 0), QStringLiteral("FREQ=DAILY"));
    f.m_board->CreateDuePopups(f.m_now);
    QCOMPARE(f.m_board->Popups().size(), size_t(8));
    QVERIFY(f.m_board->IsSummaryShown());
    const int loads = f.m_loads;

    QSignalSpy answered(&f.m_board->Signals(), &PopupSignals::Answered);
    Click(f.m_board->Summary().findChild<QPushButton *>(QStringLiteral("stopAll")));
    QCOMPARE(f.m_loads, loads + 1);
    QCOMPARE(answered.size(), 8);
    for (const QString &row : f.Rows()) {
        const bool stays = row.startsWith(QString::number(later) + u'|')
            || row.startsWith(QString::number(daily) + u'|');
        QCOMPARE(row.endsWith(QStringLiteral("|1")), stays);
    }
    QCOMPARE(f.StoppedOccurrences(), QStringList{QString::number(daily) + QStringLiteral("|2026-12-24")});

    f.m_board->CheckDuePlans(f.m_now);
    QVERIFY(f.m_board->Popups().empty());
    QVERIFY(!f.m_board->Summary().isVisible());
    // The next day's occurrence alerts as usual.
    f.m_board->CheckDuePlans(At(2026, 12, 25, 9, 0, 0));
    QCOMPARE(f.m_board->Popups().size(), size_t(1));
}

void TestDueSummary::snoozeAllByTheChosenMinutes()
{
    AlertsFixture f;
    OpenDue(f, 9);
    CDueSummarydlg &summary = f.m_board->Summary();
    summary.findChild<QComboBox *>(QStringLiteral("minutes"))->setCurrentIndex(0); // 1
    Click(summary.findChild<QPushButton *>(QStringLiteral("snoozeAll")));
    for (const auto &popup : f.m_board->Popups()) {
        QCOMPARE(popup->m_bShow, 0);
        QCOMPARE(*popup->SnoozeDeadline(), f.m_now + 60);
    }
    QVERIFY(!summary.isVisible());
    QVERIFY(!f.m_board->HasShownPopup());
    QCOMPARE(f.m_loads, 1); // the store is left alone

    // Back together: the summary again, with all nine.
    for (const auto &popup : f.m_board->Popups())
        QVERIFY(popup->CheckSnooze(f.m_now + 60));
    QVERIFY(summary.isVisible());
    QCOMPARE(summary.Rows().size(), size_t(9));

    // Without the summary, each popup by the minutes it has chosen.
    AlertsFixture few;
    OpenDue(few, 2);
    Control<cMyComboBox>(few.Popup(1), CShowInfodlg::IDC_MINUTES)->setCurrentIndex(4); // 30
    few.m_board->SnoozeAll();
    QCOMPARE(*few.Popup(0).SnoozeDeadline(), few.m_now + 5 * 60);
    QCOMPARE(*few.Popup(1).SnoozeDeadline(), few.m_now + 30 * 60);
}

// Fifty popups opening at once, and their fifty snoozes ending together, each come up as one
// (the alert sound plays once).
void TestDueSummary::oneCameUpForFiftyAtOnce()
{
    AlertsFixture f;
    QSignalSpy cameUp(&f.m_board->Signals(), &PopupSignals::CameUp);
    QSignalSpy opened(&f.m_board->Signals(), &PopupSignals::Opened);
    OpenDue(f, 50);
    QCOMPARE(opened.size(), 50);
    QTRY_COMPARE(cameUp.size(), 1);
    QTest::qWait(400);
    QCOMPARE(cameUp.size(), 1);

    f.m_board->SnoozeAll(1);
    f.m_now += 61; // the popups' own timers end the snoozes within a second
    QTRY_COMPARE_WITH_TIMEOUT(f.m_board->Summary().Rows().size(), size_t(50), 3000);
    QTRY_COMPARE(cameUp.size(), 2);
    QTest::qWait(400);
    QCOMPARE(cameUp.size(), 2);
}

void TestDueSummary::snoozeAcrossSuspendAndSetClocks_data()
{
    QTest::addColumn<qint64>("awakeMs");
    QTest::addColumn<qint64>("sleptMs");
    QTest::addColumn<qint64>("setMs");
    // "back", "snoozed", "closed" by the next check, or "forward": held back, and back at the
    // next check once the clock is set forward again.
    QTest::addColumn<QString>("then");

    // The reminder is due from 06:00 to 12:00; snoozed at 09:30 for five minutes.
    const qint64 minute = 60000;
    const qint64 hour = 60 * minute;
    QTest::newRow("asleep past the deadline: back on waking")
        << minute << hour << qint64(0) << QStringLiteral("back");
    QTest::newRow("asleep two of the five minutes, awake two: still snoozed")
        << 2 * minute << 2 * minute << qint64(0) << QStringLiteral("snoozed");
    QTest::newRow("clock set back an hour, five minutes awake: back all the same")
        << 5 * minute << qint64(0) << -hour << QStringLiteral("back");
    QTest::newRow("clock set forward an hour, a minute awake: still snoozed")
        << minute << qint64(0) << hour << QStringLiteral("snoozed");
    QTest::newRow("asleep past the reminder's end: not back, closed by the check")
        << qint64(0) << 3 * hour << qint64(0) << QStringLiteral("closed");
    QTest::newRow("clock set back before its begin: not back, closed by the check")
        << 5 * minute << qint64(0) << -4 * hour << QStringLiteral("closed");
    QTest::newRow("clock set back before its begin and forward again: back at the next check")
        << 5 * minute << qint64(0) << -4 * hour << QStringLiteral("forward");
}

// The board's clocks a test seam of their own: the popup's own timer ends the snooze, once.
void TestDueSummary::snoozeAcrossSuspendAndSetClocks()
{
    QFETCH(qint64, awakeMs);
    QFETCH(qint64, sleptMs);
    QFETCH(qint64, setMs);
    QFETCH(QString, then);

    AlertsFixture f;
    ClockReading clocks = ReadingAt(f.m_now);
    clocks.runningMs -= 5000; // stood still through an earlier suspend
    f.m_board->SetClocks([&clocks] { return clocks; });
    f.Add(QStringLiteral("甲"), QString(), At(2026, 12, 24, 6, 0, 0), At(2026, 12, 24, 12, 0, 0));
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    CShowInfodlg &popup = f.Popup(0);
    QSignalSpy ended(&f.m_board->Signals(), &PopupSignals::SnoozeEnded);
    QTest::mouseClick(popup.findChild<QPushButton *>(QString::number(CShowInfodlg::IDC_CONFIRM)),
                      Qt::LeftButton);
    QCOMPARE(popup.m_bShow, 0);

    clocks.runningMs += awakeMs;
    clocks.elapsedMs += awakeMs + sleptMs;
    clocks.wallMs += awakeMs + sleptMs + setMs;
    if (then == QStringLiteral("back")) {
        QTRY_COMPARE_WITH_TIMEOUT(popup.m_bShow, 1, 3000);
        QVERIFY(popup.isVisible());
        QTest::qWait(1500);
        QCOMPARE(ended.size(), 1);
    } else if (then == QStringLiteral("closed") || then == QStringLiteral("forward")) {
        QTRY_COMPARE_WITH_TIMEOUT(popup.m_bShow, 1, 3000);
        QVERIFY(!popup.isVisible());
        QVERIFY(ended.isEmpty());
        QVERIFY(!f.m_board->HasShownPopup());
        if (then == QStringLiteral("forward"))
            clocks.wallMs -= setMs;
        f.m_board->CheckDuePlans(f.m_board->Now());
        if (then == QStringLiteral("closed")) {
            QVERIFY(f.m_board->Popups().empty());
        } else {
            QCOMPARE(f.m_board->Popups().size(), size_t(1));
            QVERIFY(popup.isVisible());
            QCOMPARE(ended.size(), 1);
        }
    } else {
        QTest::qWait(1500);
        QCOMPARE(popup.m_bShow, 0);
        QVERIFY(ended.isEmpty());
        // The deadline moved with the wall clock: five minutes after the snooze began.
        QCOMPARE(*popup.SnoozeDeadline(),
                 (clocks.wallMs + (5 * 60000 - awakeMs - sleptMs)) / 1000);
    }
}

QTEST_MAIN(TestDueSummary)
#include "tst_duesummary.moc"
