// The desk window while another program (the engine's own shell, sqlite3) writes rows into its
// store: the next tick shows them, its check alerts the due ones, the open popups follow their
// rows and keep their snoozes, the calendar keeps its month; and a long transaction of the other
// program neither stops the ticks nor loses the user's 不再提醒.

#include "alerts/popupboard.h"
#include "calendar/calendarlayout.h"
#include "calendar/shownreminder.h"
#include "desk/zoravorurav.h"
#include "platform/messages.h"
#include "store/planstore.h"
#include "tests/support/dialogcontrols.h"
#include "tests/support/sqliteshell.h"
#include "tests/support/suiteguard.h"
#include "tests/support/teststore.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// 2024-03-15 (a Friday) 10:00:00 local time.
const LocalDateTime kNow{2024, 3, 15, 10, 0, 0};
// 2 April 2024 in the grid of April 2024, which begins on Sunday 31 March.
constexpr int kSecondOfApril = 2;
constexpr TimeValue kSnoozeSeconds = 5 * 60; // the preselected snooze

// A data directory with a store holding two due reminders, 午饭 and 会议 (their popups in that
// order, latest begin first), and the desk window over it, with the test's clock and the pointer
// far away.
struct Fixture
{
    QTemporaryDir dir;
    TestStore store{dir.path()};
    DeskEnvironment env;
    TimeValue now = *LocalToTime(kNow);
    std::unique_ptr<ZoravoruRav> desk;

    Fixture()
    {
        env.clock = [this] { return now; };
        env.cursorPos = [] { return QPoint(-500, -500); };
        env.screen = [] { return ScreenAreas{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)}; };
        env.programPath = QStringLiteral("/opt/quandel/quandel");
        env.autoStartDir = dir.filePath(QStringLiteral("autostart"));
        env.trayIcon = false;
        store.Add(QStringLiteral("会议"), QStringLiteral("三楼"), QStringLiteral("2024-03-15 09:00:00"),
                  QStringLiteral("2024-03-15 11:00:00"));
        store.Add(QStringLiteral("午饭"), QString(), QStringLiteral("2024-03-15 09:30:00"),
                  QStringLiteral("2024-03-15 12:00:00"));
        desk = std::make_unique<ZoravoruRav>(store.store, dir.path(), env);
        desk->Initialise();
    }

    PopupBoard &Board() { return desk->Popups(); }

    CShowInfodlg *Popup(const QString &title)
    {
        for (const auto &popup : Board().Popups())
            if (popup->Plan().Title == title)
                return popup.get();
        return nullptr;
    }

    // The popups as "title m_bShow", in their order.
    QStringList Popups()
    {
        QStringList shown;
        for (const auto &popup : Board().Popups())
            shown.append(QStringLiteral("%1 %2").arg(popup->Plan().Title).arg(popup->m_bShow));
        return shown;
    }

    bool Other(const QByteArray &statements)
    {
        QByteArray said;
        const bool ran = SqliteShell::Run(store.path, statements, &said);
        if (!ran)
            qWarning("sqlite3: %s", said.constData());
        return ran;
    }
};

void Confirm(CShowInfodlg &popup)
{
    QTest::mouseClick(Control<QPushButton>(&popup, CShowInfodlg::IDC_CONFIRM), Qt::LeftButton);
}

void StopReminding(CShowInfodlg &popup)
{
    QTest::mouseClick(Control<QRadioButton>(&popup, CShowInfodlg::IDC_STOP), Qt::LeftButton);
    Confirm(popup);
}

QStringList Titles(const std::vector<ShownReminder> &shown)
{
    QStringList titles;
    for (const ShownReminder &reminder : shown)
        titles.append(reminder.plan.Title);
    return titles;
}

} // namespace

class TestDeskRowsByOthers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_pinned.reset(); }
    void nextTickFollowsTheirRows_data();
    void nextTickFollowsTheirRows();
    void longTransactionOfAnotherProgram_data();
    void longTransactionOfAnotherProgram();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestDeskRowsByOthers::initTestCase()
{
    m_pinned.emplace("Asia/Shanghai", "C.UTF-8");
    if (SqliteShell::ShellMissing())
        QSKIP("sqlite3 is not installed (scripts/setup.sh installs it)");
}

void TestDeskRowsByOthers::nextTickFollowsTheirRows_data()
{
    QTest::addColumn<QByteArray>("statements");
    QTest::addColumn<QStringList>("popups");    // after the next tick: "title m_bShow"
    QTest::addColumn<QStringList>("today");     // today's bottom lines
    QTest::addColumn<int>("onSecondOfApril");   // reminders the shown month's cell counts

    const QStringList bothToday{QStringLiteral("午饭"), QStringLiteral("会议")};
    QTest::newRow("a due row inserted: drawn and popping up")
        << QByteArray("insert into TPlan (Title, ReminderText, BeginDate, EndDate, IsValid, IsWholeDay) "
                      "values ('新', '他们的', '2024-03-15 09:59:00', '2024-03-15 10:30:00', 1, 0);")
        << QStringList{QStringLiteral("午饭 0"), QStringLiteral("会议 1"), QStringLiteral("新 1")}
        << QStringList{QStringLiteral("新"), QStringLiteral("午饭"), QStringLiteral("会议")} << 0;
    QTest::newRow("a row of the shown month inserted: drawn in its cell")
        << QByteArray("insert into TPlan (Title, ReminderText, BeginDate, EndDate, IsValid, IsWholeDay) "
                      "values ('四月', '', '2024-04-02 08:00:00', '2024-04-02 09:00:00', 1, 0);")
        << QStringList{QStringLiteral("午饭 0"), QStringLiteral("会议 1")} << bothToday << 1;
    QTest::newRow("the shown popup's row deleted: it closes")
        << QByteArray("delete from TPlan where Title = '会议';") << QStringList{QStringLiteral("午饭 0")}
        << QStringList{QStringLiteral("午饭")} << 0;
    QTest::newRow("the shown popup's row stopped: it closes")
        << QByteArray("update TPlan set IsValid = 0 where Title = '会议';")
        << QStringList{QStringLiteral("午饭 0")} << bothToday << 0;
    QTest::newRow("the shown popup's row changed: it shows the new texts")
        << QByteArray("update TPlan set Title = '会议改', ReminderText = '四楼' where Title = '会议';")
        << QStringList{QStringLiteral("午饭 0"), QStringLiteral("会议改 1")}
        << QStringList{QStringLiteral("午饭"), QStringLiteral("会议改")} << 0;
    QTest::newRow("the snoozed popup's row changed: still snoozed")
        << QByteArray("update TPlan set Title = '午饭改' where Title = '午饭';")
        << QStringList{QStringLiteral("午饭改 0"), QStringLiteral("会议 1")}
        << QStringList{QStringLiteral("午饭改"), QStringLiteral("会议")} << 0;
    QTest::newRow("the snoozed popup's row deleted: it goes")
        << QByteArray("delete from TPlan where Title = '午饭';") << QStringList{QStringLiteral("会议 1")}
        << QStringList{QStringLiteral("会议")} << 0;
}

void TestDeskRowsByOthers::nextTickFollowsTheirRows()
{
    QFETCH(QByteArray, statements);
    QFETCH(QStringList, popups);
    QFETCH(QStringList, today);
    QFETCH(int, onSecondOfApril);
    Fixture f;
    QCOMPARE(f.Popups(), (QStringList{QStringLiteral("午饭 1"), QStringLiteral("会议 1")}));
    Confirm(*f.Popup(QStringLiteral("午饭"))); // snoozed for 5 minutes
    const TimeValue deadline = f.now + kSnoozeSeconds;
    // The user looks at April.
    f.desk->ViewState().month = 4;
    f.desk->RedrawCalendar();
    f.desk->Tick();

    QVERIFY(f.Other(statements));
    f.now += 1;
    f.desk->Tick();
    QCOMPARE(f.Popups(), popups);
    for (const auto &popup : f.Board().Popups()) {
        if (popup->m_bShow == 0) {
            QCOMPARE(popup->SnoozeDeadline(), std::optional<TimeValue>(deadline));
            continue;
        }
        QVERIFY(popup->isVisible());
        QCOMPARE(Control<QLineEdit>(popup.get(), CShowInfodlg::IDC_TITLE)->text(), popup->Plan().Title);
        QCOMPARE(popup->findChild<QPlainTextEdit *>()->toPlainText(), popup->Plan().ReminderText);
    }
    const CalendarViewState &view = f.desk->ViewState();
    QCOMPARE(view.year, quint16(2024));
    QCOMPARE(view.month, quint16(4));
    QVERIFY(f.desk->ShownReminders().IsFor(2024, 4));
    QCOMPARE(f.desk->ShownReminders().Count(kSecondOfApril), onSecondOfApril);
    QCOMPARE(Titles(f.desk->ShownReminders().Today()), today);
    QCOMPARE(f.store.reloads, 2); // the start's and the one for their change

    // The snooze runs out as it would have.
    f.now = deadline;
    for (const auto &popup : f.Board().Popups())
        popup->CheckSnooze(f.now);
    for (const QString &title : popups)
        QVERIFY2(!title.endsWith(u'0') || f.Popup(title.chopped(2))->m_bShow == 1, qPrintable(title));
}

void TestDeskRowsByOthers::longTransactionOfAnotherProgram_data()
{
    QTest::addColumn<bool>("wal");         // false: the store keeps a rollback journal
    QTest::addColumn<QByteArray>("begin"); // what the other program holds open

    const QByteArray insert =
        "insert into TPlan (Title, ReminderText, BeginDate, EndDate, IsValid, IsWholeDay) "
        "values ('新', '', '2024-03-15 09:00:00', '2024-03-15 11:00:00', 1, 0);";
    QTest::newRow("BEGIN IMMEDIATE with a due row pending") << true << ("BEGIN IMMEDIATE; " + insert);
    // Where the log cannot be kept in WAL, the other program's lock keeps our reads out too.
    QTest::newRow("BEGIN EXCLUSIVE on a store without WAL") << false << ("BEGIN EXCLUSIVE; " + insert);
}

void TestDeskRowsByOthers::longTransactionOfAnotherProgram()
{
    QFETCH(bool, wal);
    QFETCH(QByteArray, begin);
    Fixture f;
    if (!wal)
        QCOMPARE(f.store.db.Query(QStringLiteral("PRAGMA journal_mode = DELETE")).front().Text(0),
                 QStringLiteral("delete"));
    const QStringList before{QStringLiteral("午饭 1"), QStringLiteral("会议 1")};
    QCOMPARE(f.Popups(), before);

    SqliteShell::HeldTransaction other;
    QVERIFY2(other.Hold(f.store.path, begin), other.Said().constData());
    // The ticks go on: the lines turn, nothing of theirs shows yet.
    CalendarViewState &view = f.desk->ViewState();
    for (int tick = 1; tick <= 3; ++tick) {
        const quint32 rotation = view.lineRotation;
        f.now += 1;
        f.desk->Tick();
        QCOMPARE(view.lineRotation, rotation + 1);
        QCOMPARE(f.Popups(), before);
    }

    // The user's 不再提醒 cannot be written now: said so, and the popup stays to be answered
    // again.
    {
        Messages::Recorder recorder;
        StopReminding(*f.Popup(QStringLiteral("会议")));
        QCOMPARE(recorder.Messages().size(), std::size_t(1));
        QVERIFY2(recorder.Messages().front().text.contains(
                     QStringLiteral("另一个程序正在写入提醒数据库，请稍后再试。")),
                 qPrintable(recorder.Messages().front().text));
    }
    f.now += 1;
    f.desk->Tick();
    QCOMPARE(f.Popups(), before);

    // Their commit shows at the next tick, and the user's second answer is written.
    QVERIFY2(other.End(), other.Said().constData());
    f.now += 1;
    f.desk->Tick();
    QCOMPARE(f.Popups(), before + QStringList{QStringLiteral("新 1")});
    {
        Messages::Recorder recorder;
        StopReminding(*f.Popup(QStringLiteral("会议")));
        QVERIFY(recorder.Messages().empty());
    }
    f.now += 1;
    f.desk->Tick();
    QCOMPARE(f.Popups(), (QStringList{QStringLiteral("午饭 1"), QStringLiteral("新 1")}));
}

QTEST_MAIN(TestDeskRowsByOthers)
#include "tst_deskrowsbyothers.moc"
