#include "alertsfixture.h"

#include "alerts/cmycombobox.h"
#include "alerts/popupmirror.h"
#include "alerts/popuptimetext.h"
#include "tests/support/notificationserver.h"
#include "tests/support/suiteguard.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>

#include <optional>

using namespace NotificationSupport;

// The popups mirrored by desktop notifications: the board and its popups over a real store,
// the mirror between them and dunst on a private session bus (notificationserver.h). What the
// board tells of its popups is checked first, without a server.
namespace {

// Messages of the code under test; any is a failure. The offscreen platform's word that it
// cannot raise a window is its own.
QStringList g_messages;
QtMessageHandler g_previousHandler = nullptr;

void RecordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg
        && !message.startsWith(QLatin1String("This plugin does not support")))
        g_messages << message;
    g_previousHandler(type, context, message);
}

void Confirm(CShowInfodlg &popup, int answer)
{
    QTest::mouseClick(Control<QRadioButton>(popup, answer), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(popup, CShowInfodlg::IDC_CONFIRM), Qt::LeftButton);
}

// How a popup's notification goes away, or what the popup is asked.
enum class Answer { SnoozeButton, StopButton, ReminderEnds, AllClosed, SnoozeAction, StopAction };

} // namespace

Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(LocalDateTime)

class TestPopupMirror : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void timeText_data();
    void timeText();
    void boardTellsWhatBecomesOfItsPopups();
    void notificationShowsThePopup_data();
    void notificationShowsThePopup();
    void answersWithdrawIt_data();
    void answersWithdrawIt();
    void editedRecordShownInPlace();
    void warnedNotificationCountsDown();
    void occurrencesHaveANotificationEach();
    void offShowsNothing();
    void withoutAServerPopupsAreAsBefore();

private:
    // Starts dunst, or says why the test is skipped (false).
    bool StartServer();
    std::optional<SuiteGuard> m_pinned;
    QString m_noBus; // why the test's bus cannot run here; empty when it can
    NotificationSession m_session;
};

void TestPopupMirror::initTestCase()
{
    m_pinned.emplace("Asia/Shanghai", "C.UTF-8");
    if (!NotificationSession::MissingBusPrograms().isEmpty()) {
        m_noBus = QStringLiteral("dbus-daemon is needed (scripts/setup.sh test installs it)");
    } else {
        QString error;
        QVERIFY2(m_session.Start(&error), qPrintable(error));
    }
    g_previousHandler = qInstallMessageHandler(RecordMessage);
}

void TestPopupMirror::cleanupTestCase()
{
    if (g_previousHandler)
        qInstallMessageHandler(g_previousHandler);
    m_session.StopServer();
    m_pinned.reset();
}

void TestPopupMirror::init()
{
    g_messages.clear();
}

void TestPopupMirror::cleanup()
{
    m_session.StopServer();
    QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join(QLatin1Char('\n'))));
    QVERIFY(!m_session.Activated());
}

bool TestPopupMirror::StartServer()
{
    const QString noServer = m_noBus.isEmpty() ? m_session.NoServer() : m_noBus;
    if (!noServer.isEmpty()) {
        QTest::qSkip(qPrintable(noServer), __FILE__, __LINE__);
        return false;
    }
    QString error;
    const bool started = m_session.StartServer(&error);
    if (!started)
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
    return started;
}

void TestPopupMirror::timeText_data()
{
    QTest::addColumn<LocalDateTime>("begin");
    QTest::addColumn<LocalDateTime>("end");
    QTest::addColumn<bool>("occurrence"); // of a repeating reminder whose row begins a week before
    QTest::addColumn<QString>("expected");
    QTest::newRow("one day") << LocalDateTime{2024, 3, 15, 10, 0, 0}
                             << LocalDateTime{2024, 3, 15, 11, 30, 0} << false
                             << QStringLiteral("2024年3月15日 10:00 至 11:30");
    QTest::newRow("over midnight") << LocalDateTime{2024, 3, 15, 22, 0, 0}
                                   << LocalDateTime{2024, 3, 16, 6, 5, 0} << false
                                   << QStringLiteral("2024年3月15日 22:00 至 3月16日 06:05");
    QTest::newRow("into the next year") << LocalDateTime{2024, 12, 31, 22, 0, 0}
                                        << LocalDateTime{2025, 1, 1, 6, 0, 0} << false
                                        << QStringLiteral("2024年12月31日 22:00 至 2025年1月1日 06:00");
    QTest::newRow("seconds, as another program wrote them: to the minute")
        << LocalDateTime{2024, 3, 15, 10, 0, 9} << LocalDateTime{2024, 3, 15, 10, 59, 59} << false
        << QStringLiteral("2024年3月15日 10:00 至 10:59");
    QTest::newRow("whole day") << LocalDateTime{2024, 3, 15, 0, 0, 0}
                               << LocalDateTime{2024, 3, 15, 23, 59, 59} << false
                               << QStringLiteral("2024年3月15日 全天");
    QTest::newRow("whole days") << LocalDateTime{2024, 3, 15, 0, 0, 0}
                                << LocalDateTime{2024, 3, 17, 23, 59, 59} << false
                                << QStringLiteral("2024年3月15日 至 3月17日 全天");
    QTest::newRow("end before begin, as another program wrote it")
        << LocalDateTime{2024, 3, 15, 11, 0, 0} << LocalDateTime{2024, 3, 15, 10, 0, 0} << false
        << QStringLiteral("2024年3月15日 11:00 至 10:00");
    QTest::newRow("an occurrence: its own time, in the popup's words")
        << LocalDateTime{2024, 3, 15, 10, 0, 0} << LocalDateTime{2024, 3, 15, 11, 30, 0} << true
        << QStringLiteral("本次提醒：2024年3月15日 10:00 至 11:30");
}

void TestPopupMirror::timeText()
{
    QFETCH(LocalDateTime, begin);
    QFETCH(LocalDateTime, end);
    QFETCH(bool, occurrence);
    QFETCH(QString, expected);
    DueReminder due;
    if (occurrence) {
        due.plan.BeginDate = *LocalToTime(begin) - 7 * 86400;
        due.plan.EndDate = *LocalToTime(end) - 7 * 86400;
        due.occurrence = Occurrence{CalendarDate{quint16(begin.year), quint16(begin.month),
                                                 quint16(begin.day)},
                                    *LocalToTime(begin), *LocalToTime(end)};
    } else {
        due.plan.BeginDate = *LocalToTime(begin);
        due.plan.EndDate = *LocalToTime(end);
    }
    QCOMPARE(PopupTimeText(due), expected);
}

// Opened once for a popup that opens, never for one that is only placed again; Answered for a
// snooze, a stop the store took and a close; SnoozeEnded when a snooze ends; Changed for a
// record brought up to date.
void TestPopupMirror::boardTellsWhatBecomesOfItsPopups()
{
    AlertsFixture f;
    PopupSignals &events = f.m_board->Signals();
    QSignalSpy opened(&events, &PopupSignals::Opened);
    QSignalSpy snoozeEnded(&events, &PopupSignals::SnoozeEnded);
    QSignalSpy changed(&events, &PopupSignals::Changed);
    QSignalSpy answered(&events, &PopupSignals::Answered);
    const TimeValue begin = At(2026, 12, 24, 9, 0, 0);
    const TimeValue end = At(2026, 12, 24, 10, 0, 0);
    const qint32 first = f.Add(QStringLiteral("开会"), QStringLiteral("三楼"), begin, end);
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    QCOMPARE(opened.count(), 1);
    const auto summary = opened.takeFirst().at(0).value<PopupSummary>();
    QCOMPARE(summary.key, QString::number(first));
    QCOMPARE(summary.title, QStringLiteral("开会"));
    QCOMPARE(summary.text, QStringLiteral("三楼"));
    QCOMPARE(summary.time, QStringLiteral("2026年12月24日 09:00 至 10:00"));

    // Placed again, parked for the full view and back, checked again: nothing opens.
    f.m_board->PlacePopups();
    f.m_fullView = true;
    f.m_board->PlacePopups();
    f.m_fullView = false;
    f.m_board->PlacePopups();
    f.m_board->CheckDuePlans(f.m_now + 1);
    QCOMPARE(opened.count(), 0);

    Confirm(f.Popup(0), CShowInfodlg::IDC_SNOOZE);
    QCOMPARE(answered.count(), 1);
    QCOMPARE(answered.takeFirst().at(0).toString(), QString::number(first));
    f.m_now += 5 * 60;
    QVERIFY(f.Popup(0).CheckSnooze(f.m_now));
    QCOMPARE(snoozeEnded.count(), 1);
    QCOMPARE(snoozeEnded.takeFirst().at(0).value<PopupSummary>().key, QString::number(first));
    QCOMPARE(opened.count(), 0);

    f.m_db.Execute(QStringLiteral("update TPlan set Title = ? where ID = ?"),
                   {QStringLiteral("改期"), first});
    const qint32 second = f.Add(QStringLiteral("取快递"), QString(), begin, end);
    f.m_store.Reload();
    f.m_board->CheckDuePlans(f.m_now);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.takeFirst().at(0).value<PopupSummary>().title, QStringLiteral("改期"));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.takeFirst().at(0).value<PopupSummary>().key, QString::number(second));
    QCOMPARE(answered.count(), 0);

    Confirm(f.Popup(1), CShowInfodlg::IDC_STOP);
    QCOMPARE(answered.count(), 1);
    QCOMPARE(answered.takeFirst().at(0).toString(), QString::number(second));
    f.m_board->CheckDuePlans(f.m_now);
    QCOMPARE(answered.count(), 1); // its popup closed
    QCOMPARE(answered.takeFirst().at(0).toString(), QString::number(second));
    f.m_board->CloseAll();
    QCOMPARE(answered.count(), 1);
    QCOMPARE(answered.takeFirst().at(0).toString(), QString::number(first));
    QCOMPARE(opened.count() + snoozeEnded.count() + changed.count(), 0);
}

void TestPopupMirror::notificationShowsThePopup_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("wholeDay");
    QTest::addColumn<QString>("expected"); // the body dunst shows
    QTest::newRow("title, text and time") << QStringLiteral("开会") << QStringLiteral("三楼 & 会议室 <A>")
                                          << 0 << QStringLiteral("三楼 & 会议室 <A>\n2026年12月24日 09:00 至 10:00");
    QTest::newRow("no text: the time alone") << QStringLiteral("喝水") << QString() << 0
                                             << QStringLiteral("2026年12月24日 09:00 至 10:00");
    QTest::newRow("whole day") << QStringLiteral("生日") << QStringLiteral("买蛋糕") << 1
                               << QStringLiteral("买蛋糕\n2026年12月24日 全天");
}

// The popup's title, text and time, with its two actions; the server closing it by itself (the
// user dismissed it) leaves the popup as it was and does not bring the notification back.
void TestPopupMirror::notificationShowsThePopup()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, wholeDay);
    QFETCH(QString, expected);
    if (!StartServer())
        return;
    AlertsFixture f;
    PopupMirror mirror;
    ConnectPopupMirror(*f.m_board, mirror);
    QSignalSpy asked(&mirror, &PopupMirror::AnswerRequested);
    mirror.SetEnabled(true);
    const bool whole = wholeDay != 0;
    f.m_test.Add(title, text, FormatTime(At(2026, 12, 24, whole ? 0 : 9, 0, 0)),
                 FormatTime(At(2026, 12, 24, whole ? 23 : 10, whole ? 59 : 0, whole ? 59 : 0)), 1,
                 wholeDay);
    f.m_store.Reload();
    f.m_board->CheckDuePlans(f.m_now);
    QCOMPARE(f.m_board->Popups().size(), size_t(1));
    QVERIFY(m_session.WaitForCounts(1, 0));
    QTest::qWait(kServerTimeoutMs + 300); // kept past dunst's own time-out
    QCOMPARE(m_session.Count("displayed"), 1);

    QVERIFY(m_session.Dunstctl({QStringLiteral("close")}));
    QVERIFY(m_session.WaitForCounts(0, 1));
    QCOMPARE(m_session.History().value(title), title + QLatin1Char('\n') + expected);
    QTest::qWait(300);
    QCOMPARE(asked.count(), 0);
    QCOMPARE(f.m_board->Popups().size(), size_t(1));
    QCOMPARE(f.Popup(0).m_bShow, 1);
    QVERIFY(f.Popup(0).isVisible());
    QVERIFY(f.Rows().front().endsWith(QLatin1String("|1")));

    // A later tick, a placement or an edit of the reminder shows nothing again.
    f.m_db.Execute(QStringLiteral("update TPlan set ReminderText = ?"), {QStringLiteral("改了")});
    f.m_store.Reload();
    f.m_board->CheckDuePlans(f.m_now + 1);
    f.m_board->PlacePopups();
    QTest::qWait(300);
    QCOMPARE(m_session.Count("displayed"), 0);
}

void TestPopupMirror::answersWithdrawIt_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("稍后提醒 on the notification: the popup's chosen snooze") << Answer::SnoozeAction;
    QTest::newRow("不再提醒 on the notification: stopped in the store") << Answer::StopAction;
    QTest::newRow("确定 with 过") << Answer::SnoozeButton;
    QTest::newRow("确定 with 不再提醒") << Answer::StopButton;
    QTest::newRow("the reminder ends: its popup closes") << Answer::ReminderEnds;
    QTest::newRow("every popup closed (the program ends)") << Answer::AllClosed;
}

// Each action answers the popup as its button does, and every answer of the popup, or its
// closing, withdraws the notification. A snooze's end shows it again.
void TestPopupMirror::answersWithdrawIt()
{
    QFETCH(Answer, answer);
    if (!StartServer())
        return;
    AlertsFixture f;
    PopupMirror mirror;
    ConnectPopupMirror(*f.m_board, mirror);
    mirror.SetEnabled(true);
    const TimeValue end = At(2026, 12, 24, 10, 0, 0);
    f.Add(QStringLiteral("交报告"), QStringLiteral("王经理"), At(2026, 12, 24, 9, 0, 0), end);
    f.m_store.Reload();
    f.m_board->CheckDuePlans(f.m_now);
    QVERIFY(m_session.WaitForCounts(1, 0));
    CShowInfodlg &popup = f.Popup(0);
    // 10 minutes chosen in the popup.
    Control<cMyComboBox>(popup, CShowInfodlg::IDC_MINUTES)->setCurrentIndex(2);

    switch (answer) {
    case Answer::SnoozeAction:
        QVERIFY(m_session.Invoke(QStringLiteral("稍后提醒")));
        QVERIFY(WaitFor([&] { return popup.m_bShow == 0; }));
        break;
    case Answer::StopAction:
        QVERIFY(m_session.Invoke(QStringLiteral("不再提醒")));
        QVERIFY(WaitFor([&] { return f.Rows().front().endsWith(QLatin1String("|0")); }));
        break;
    case Answer::SnoozeButton:
        Confirm(popup, CShowInfodlg::IDC_SNOOZE);
        break;
    case Answer::StopButton:
        Confirm(popup, CShowInfodlg::IDC_STOP);
        break;
    case Answer::ReminderEnds:
        f.m_board->CheckDuePlans(end + 1);
        QVERIFY(f.m_board->Popups().empty());
        break;
    case Answer::AllClosed:
        f.m_board->CloseAll();
        break;
    }
    QVERIFY(m_session.WaitForCounts(0, 1));

    const bool snoozed = answer == Answer::SnoozeAction || answer == Answer::SnoozeButton;
    const bool stopped = answer == Answer::StopAction || answer == Answer::StopButton;
    if (snoozed) {
        QCOMPARE(popup.SnoozeDeadline(), std::optional(f.m_now + 10 * 60));
        QVERIFY(!popup.isVisible());
        QVERIFY(f.Rows().front().endsWith(QLatin1String("|1")));
        f.m_now += 10 * 60;
        QVERIFY(popup.CheckSnooze(f.m_now));
        QVERIFY(m_session.WaitForCounts(1, 1));
    }
    if (stopped) {
        QVERIFY(f.Rows().front().endsWith(QLatin1String("|0")));
        QCOMPARE(f.m_loads, 2);
        f.m_board->CheckDuePlans(f.m_now);
        QVERIFY(f.m_board->Popups().empty());
        QTest::qWait(300);
        QCOMPARE(m_session.Count("history"), 1);
    }
}

// A record the check brings up to date is shown in place, one notification with the new title.
void TestPopupMirror::editedRecordShownInPlace()
{
    if (!StartServer())
        return;
    AlertsFixture f;
    PopupMirror mirror;
    ConnectPopupMirror(*f.m_board, mirror);
    mirror.SetEnabled(true);
    const qint32 id = f.Add(QStringLiteral("旧标题"), QString(), At(2026, 12, 24, 9, 0, 0),
                            At(2026, 12, 24, 10, 0, 0));
    f.m_store.Reload();
    f.m_board->CheckDuePlans(f.m_now);
    QVERIFY(m_session.WaitForCounts(1, 0));
    f.m_db.Execute(QStringLiteral("update TPlan set Title = ? where ID = ?"),
                   {QStringLiteral("新标题"), id});
    f.m_store.Reload();
    f.m_board->CheckDuePlans(f.m_now + 1);
    QTest::qWait(500);
    QCOMPARE(m_session.Count("displayed"), 1);
    QVERIFY(m_session.Dunstctl({QStringLiteral("close")}));
    QVERIFY(m_session.WaitForCounts(0, 1));
    QCOMPARE(m_session.History().keys(), QStringList{QStringLiteral("新标题")});
}

// A reminder whose 10-minute warning came shows in its time line how long until it begins, as
// its popup does, brought up to date in place (one notification still) as the minutes go by.
void TestPopupMirror::warnedNotificationCountsDown()
{
    if (!StartServer())
        return;
    AlertsFixture f;
    PopupMirror mirror;
    mirror.SetClock([&f] { return f.m_now; });
    ConnectPopupMirror(*f.m_board, mirror);
    mirror.SetEnabled(true);
    const TimeValue begin = f.m_now + 600;
    f.m_store.RefreshPlans([&](PlanWriter &writer) {
        writer.Insert(QStringLiteral("评审"), QString(), FormatTime(begin), FormatTime(begin + 3600), 1, 0,
                      std::nullopt, 10);
    });
    f.m_board->CheckDuePlans(f.m_now);
    QCOMPARE(f.m_board->Popups().size(), size_t(1));
    QVERIFY(m_session.WaitForCounts(1, 0));
    f.m_now += 60;
    QTest::qWait(1500);
    QCOMPARE(m_session.Count("displayed"), 1);
    QVERIFY(m_session.Dunstctl({QStringLiteral("close")}));
    QVERIFY(m_session.WaitForCounts(0, 1));
    QCOMPARE(m_session.History().value(QStringLiteral("评审")),
             QStringLiteral("评审\n2026年12月24日 09:40 至 10:40，9分钟后开始"));
}

// Two occurrences of one repeating reminder due at once (of 25 hours each): a notification each,
// known by the reminder and the day; each action answers its own popup alone.
void TestPopupMirror::occurrencesHaveANotificationEach()
{
    if (!StartServer())
        return;
    AlertsFixture f;
    PopupMirror mirror;
    ConnectPopupMirror(*f.m_board, mirror);
    mirror.SetEnabled(true);
    QSignalSpy opened(&f.m_board->Signals(), &PopupSignals::Opened);
    const qint32 id = f.AddRepeating(QStringLiteral("值班"), QString(), At(2026, 12, 21, 9, 0, 0),
                                     At(2026, 12, 22, 10, 0, 0), QStringLiteral("FREQ=DAILY"));
    f.m_board->CreateDuePopups(f.m_now);
    QCOMPARE(f.m_board->Popups().size(), size_t(2));
    QCOMPARE(opened.count(), 2);
    QCOMPARE(opened.at(0).at(0).value<PopupSummary>().key, QStringLiteral("%1@2026-12-24").arg(id));
    QCOMPARE(opened.at(1).at(0).value<PopupSummary>().key, QStringLiteral("%1@2026-12-23").arg(id));
    QCOMPARE(opened.at(1).at(0).value<PopupSummary>().time,
             QStringLiteral("本次提醒：2026年12月23日 09:00 至 12月24日 10:00"));
    QVERIFY(m_session.WaitForCounts(2, 0));

    QVERIFY(m_session.Invoke(QStringLiteral("不再提醒")));
    QVERIFY(WaitFor([&] { return f.StoppedOccurrences().size() == 1; }));
    QVERIFY(m_session.WaitForCounts(1, 1));
    f.m_board->CheckDuePlans(f.m_now);
    QCOMPARE(f.m_board->Popups().size(), size_t(1));
    CShowInfodlg &left = f.Popup(0);
    QCOMPARE(f.StoppedOccurrences(),
             QStringList{QStringLiteral("%1|").arg(id)
                         + (left.DueOccurrence()->date.day == 24 ? QStringLiteral("2026-12-23")
                                                                  : QStringLiteral("2026-12-24"))});
    QCOMPARE(left.m_bShow, 1);

    QVERIFY(m_session.Invoke(QStringLiteral("稍后提醒")));
    QVERIFY(WaitFor([&] { return left.m_bShow == 0; }));
    QVERIFY(m_session.WaitForCounts(0, 2));
    QCOMPARE(f.StoppedOccurrences().size(), 1);
}

// Off, nothing is shown; turned off, what is shown is withdrawn.
void TestPopupMirror::offShowsNothing()
{
    if (!StartServer())
        return;
    AlertsFixture f;
    PopupMirror mirror;
    ConnectPopupMirror(*f.m_board, mirror);
    QVERIFY(!mirror.IsEnabled());
    f.Add(QStringLiteral("一"), QString(), At(2026, 12, 24, 9, 0, 0), At(2026, 12, 24, 10, 0, 0));
    f.m_store.Reload();
    f.m_board->CheckDuePlans(f.m_now);
    QTest::qWait(500);
    QCOMPARE(m_session.Count("displayed"), 0);

    mirror.SetEnabled(true);
    f.Add(QStringLiteral("二"), QString(), At(2026, 12, 24, 9, 0, 0), At(2026, 12, 24, 10, 0, 0));
    f.m_store.Reload();
    f.m_board->CheckDuePlans(f.m_now);
    QVERIFY(m_session.WaitForCounts(1, 0));
    mirror.SetEnabled(false);
    QVERIFY(m_session.WaitForCounts(0, 1));
    QCOMPARE(m_session.History().keys(), QStringList{QStringLiteral("二")});
    QCOMPARE(f.m_board->Popups().size(), size_t(2));
}

// On, with no server on the bus: popups open, snooze and stop as before, nothing waits and
// nothing starts a server; one that starts later shows the popup still open.
void TestPopupMirror::withoutAServerPopupsAreAsBefore()
{
    AlertsFixture f;
    PopupMirror mirror;
    ConnectPopupMirror(*f.m_board, mirror);
    mirror.SetEnabled(true);
    f.Add(QStringLiteral("甲"), QString(), At(2026, 12, 24, 9, 0, 0), At(2026, 12, 24, 10, 0, 0));
    f.Add(QStringLiteral("乙"), QString(), At(2026, 12, 24, 9, 0, 0), At(2026, 12, 24, 10, 0, 0));
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    QCOMPARE(f.m_board->Popups().size(), size_t(2));
    bool timerRan = false;
    QTimer::singleShot(0, this, [&] { timerRan = true; });
    QTest::qWait(300);
    QVERIFY(timerRan);

    Confirm(f.Popup(0), CShowInfodlg::IDC_SNOOZE);
    QCOMPARE(f.Popup(0).m_bShow, 0);
    Confirm(f.Popup(1), CShowInfodlg::IDC_STOP);
    QVERIFY(f.Rows().at(1).endsWith(QLatin1String("|0")));
    f.m_board->CheckDuePlans(f.m_now);
    QCOMPARE(f.m_board->Popups().size(), size_t(1));
    QCOMPARE(f.Popup(0).Plan().Title, QStringLiteral("甲"));
    f.m_now += 5 * 60;
    QVERIFY(f.Popup(0).CheckSnooze(f.m_now));

    if (!StartServer())
        return;
    QVERIFY(m_session.WaitForCounts(1, 0));
    QVERIFY(m_session.Dunstctl({QStringLiteral("close")}));
    QVERIFY(m_session.WaitForCounts(0, 1));
    QCOMPARE(m_session.History().keys(), QStringList{QStringLiteral("甲")});
}

QTEST_MAIN(TestPopupMirror)
#include "tst_popupmirror.moc"
