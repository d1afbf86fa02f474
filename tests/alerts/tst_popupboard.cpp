#include "alertsfixture.h"

#include "alerts/cmycombobox.h"
#include "alerts/trayblink.h"
#include "tests/support/suiteguard.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <optional>

namespace {

// The reminders' span: local times of the zone initTestCase pins, so worked out when called.
TimeValue ReminderBegin()
{
    return At(2026, 12, 24, 9, 0, 0);
}

TimeValue ReminderEnd()
{
    return At(2026, 12, 24, 10, 0, 0);
}

int RightEdge(const QWidget &w)
{
    const QRect frame = w.frameGeometry();
    return frame.x() + frame.width();
}

int BottomEdge(const QWidget &w)
{
    const QRect frame = w.frameGeometry();
    return frame.y() + frame.height();
}

void Snooze(CShowInfodlg &popup)
{
    QTest::mouseClick(popup.findChild<QPushButton *>(QString::number(CShowInfodlg::IDC_CONFIRM)),
                      Qt::LeftButton);
}

QString TitleShown(CShowInfodlg &popup)
{
    return Control<QLineEdit>(popup, CShowInfodlg::IDC_TITLE)->text();
}

} // namespace

class TestPopupBoard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void twoDueAtStartUpStandAtTheRightEdge();
    void columnStandsOnTheBottomPanel();
    void fullViewParksAndBringsBack();
    void minimisedPopupComesBackInPlace();
    void answerableWhileADialogIsModalToTheDesk();
    void createDuePopupsStartsAfresh();
    void checkFollowsTheReminders();
    void snoozedPopupShowsTheEditedTitleWhenBack();
    void snoozedPopupWhoseReminderEndsNeverComesBack();
    void blinkSequence();
    void repeatingReminderAlertsEachOccurrence();
    void occurrencesDueTogetherHaveAPopupEach();
    void snoozeHoldsForItsOccurrence();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestPopupBoard::twoDueAtStartUpStandAtTheRightEdge()
{
    AlertsFixture f; // 1920 x 1080, no panel: T = 1050
    f.Add(QStringLiteral("先开始"), QStringLiteral("一"), ReminderBegin(), ReminderEnd());
    f.Add(QStringLiteral("后开始"), QStringLiteral("二"), ReminderBegin() + 60, ReminderEnd());
    f.Add(QStringLiteral("未到"), QString(), f.m_now + 1, ReminderEnd());
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);

    QCOMPARE(f.m_board->Popups().size(), size_t(2));
    CShowInfodlg &first = f.Popup(0);
    CShowInfodlg &second = f.Popup(1);
    QCOMPARE(first.Plan().Title, QStringLiteral("后开始")); // latest begin first
    const int h = first.frameGeometry().height();
    for (CShowInfodlg *popup : {&first, &second}) {
        QCOMPARE(popup->windowTitle(), QStringLiteral("提醒消息"));
        QVERIFY(popup->isVisible());
        QCOMPARE(RightEdge(*popup), 1920);
    }
    QCOMPARE(BottomEdge(first), 1050);
    QCOMPARE(BottomEdge(second), 1050 - h - 10);
    QCOMPARE(TitleShown(first), QStringLiteral("后开始"));
    QCOMPARE(Control<QPlainTextEdit>(second, CShowInfodlg::IDC_REMINDER_TEXT)->toPlainText(),
             QStringLiteral("一"));
}

void TestPopupBoard::columnStandsOnTheBottomPanel()
{
    AlertsFixture f;
    f.m_areas = {QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)};
    f.Add(QStringLiteral("甲"), QString(), ReminderBegin(), ReminderEnd());
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    QCOMPARE(RightEdge(f.Popup(0)), 1920);
    QCOMPARE(BottomEdge(f.Popup(0)), 1040);

    // The panel moved to the top: read afresh on the next placement.
    f.m_areas = {QRect(0, 0, 1920, 1080), QRect(0, 40, 1920, 1040)};
    f.m_board->PlacePopups();
    QCOMPARE(RightEdge(f.Popup(0)), 1920);
    QCOMPARE(BottomEdge(f.Popup(0)), 1080);
}

void TestPopupBoard::fullViewParksAndBringsBack()
{
    AlertsFixture f;
    f.Add(QStringLiteral("甲"), QString(), ReminderBegin(), ReminderEnd());
    f.Add(QStringLiteral("乙"), QString(), ReminderBegin() + 1, ReminderEnd());
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    const QRect lowest = f.Popup(0).frameGeometry();

    f.m_fullView = true;
    f.m_board->PlacePopups();
    for (const auto &popup : f.m_board->Popups()) {
        QCOMPARE(RightEdge(*popup), -15);
        QCOMPARE(BottomEdge(*popup), -15);
        // Hidden as well (window managers keep a corner of a moved-out window on the screen),
        // yet still showing: the tray icon keeps blinking.
        QVERIFY(!popup->isVisible());
        QVERIFY(popup->IsParked());
    }
    QVERIFY(f.m_board->HasShownPopup());

    f.m_fullView = false;
    f.m_board->PlacePopups();
    QCOMPARE(f.Popup(0).frameGeometry(), lowest);
    QVERIFY(f.Popup(0).isVisible());
}

void TestPopupBoard::minimisedPopupComesBackInPlace()
{
    AlertsFixture f;
    f.Add(QStringLiteral("甲"), QString(), ReminderBegin(), ReminderEnd());
    f.Add(QStringLiteral("乙"), QString(), ReminderBegin() + 1, ReminderEnd());
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    CShowInfodlg &upper = f.Popup(1);
    const QRect placed = upper.frameGeometry();

    // As a window manager that offers minimising anyway does it.
    upper.setWindowState(upper.windowState() | Qt::WindowMinimized);
    QTRY_VERIFY_WITH_TIMEOUT(!(upper.windowState() & Qt::WindowMinimized), 5000);
    QVERIFY(upper.isVisible());
    QCOMPARE(upper.frameGeometry(), placed);
    QCOMPARE(upper.m_bShow, 1);
}

void TestPopupBoard::answerableWhileADialogIsModalToTheDesk()
{
    AlertsFixture f;
    f.Add(QStringLiteral("甲"), QString(), ReminderBegin(), ReminderEnd());
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    CShowInfodlg &popup = f.Popup(0);

    QWidget desk;
    desk.show();
    QDialog editor(&desk);
    editor.open(); // modal to the desk window, as the editor and the message boxes are
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

    // Through the window system, where a blocked window would drop the click.
    auto *confirm = popup.findChild<QPushButton *>(QString::number(CShowInfodlg::IDC_CONFIRM));
    const QPoint inWindow = confirm->mapTo(&popup, confirm->rect().center());
    QTest::mouseClick(popup.windowHandle(), Qt::LeftButton, {}, inWindow);
    QCOMPARE(popup.m_bShow, 0);
    QVERIFY(!popup.isVisible());
    editor.reject();
}

void TestPopupBoard::createDuePopupsStartsAfresh()
{
    AlertsFixture f;
    f.Add(QStringLiteral("甲"), QString(), ReminderBegin(), ReminderEnd());
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    Snooze(f.Popup(0));
    QCOMPARE(f.Popup(0).m_bShow, 0);

    f.m_board->CreateDuePopups(f.m_now);
    QCOMPARE(f.m_board->Popups().size(), size_t(1));
    QCOMPARE(f.Popup(0).m_bShow, 1);
    QVERIFY(f.Popup(0).isVisible());

    f.m_board->CreateDuePopups(ReminderEnd() + 1);
    QVERIFY(f.m_board->Popups().empty());
}

void TestPopupBoard::checkFollowsTheReminders()
{
    AlertsFixture f;
    f.Add(QStringLiteral("甲"), QStringLiteral("一"), ReminderBegin(), ReminderEnd());
    f.Add(QStringLiteral("乙"), QStringLiteral("二"), ReminderBegin(), ReminderEnd());
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    QCOMPARE(f.m_board->Popups().size(), size_t(2));
    CShowInfodlg *first = &f.Popup(0);
    const qint32 firstId = first->Plan().ID;
    const QRect firstPlace = first->frameGeometry();

    // Edited title: the same window, in the same place, with the new title.
    UpdatePlan(f.m_db, firstId, QStringLiteral("甲（改）"), QStringLiteral("一"), FormatTime(ReminderBegin()),
               FormatTime(ReminderEnd()), 1, 0);
    f.m_store.Reload();
    f.m_board->CheckDuePlans(f.m_now);
    QCOMPARE(&f.Popup(0), first);
    QCOMPARE(first->Plan().Title, QStringLiteral("甲（改）"));
    QCOMPARE(TitleShown(*first), QStringLiteral("甲（改）"));
    QCOMPARE(first->frameGeometry(), firstPlace);

    // A reminder due later joins at the end of the list.
    const qint32 c = f.Add(QStringLiteral("丙"), QString(), f.m_now + 5, ReminderEnd());
    f.m_store.Reload();
    f.m_board->CheckDuePlans(f.m_now + 4);
    QCOMPARE(f.m_board->Popups().size(), size_t(2));
    f.m_board->CheckDuePlans(f.m_now + 5);
    QCOMPARE(f.m_board->Popups().size(), size_t(3));
    QCOMPARE(f.Popup(2).Plan().ID, c);

    // Deleted: closed, and the others close up.
    f.m_db.Execute(QStringLiteral("delete from TPlan where ID = ?"), {firstId});
    f.m_store.Reload();
    f.m_board->CheckDuePlans(f.m_now + 6);
    QCOMPARE(f.m_board->Popups().size(), size_t(2));
    QCOMPARE(f.Popup(0).frameGeometry(), firstPlace);
    for (const auto &popup : f.m_board->Popups())
        QVERIFY(popup->Plan().ID != firstId);

    // All end at ReminderEnd(): still there on that second, gone on the next.
    f.m_board->CheckDuePlans(ReminderEnd());
    QCOMPARE(f.m_board->Popups().size(), size_t(2));
    f.m_board->CheckDuePlans(ReminderEnd() + 1);
    QVERIFY(f.m_board->Popups().empty());
}

void TestPopupBoard::snoozedPopupShowsTheEditedTitleWhenBack()
{
    AlertsFixture f;
    const qint32 id = f.Add(QStringLiteral("旧标题"), QString(), ReminderBegin(), ReminderEnd());
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    CShowInfodlg &popup = f.Popup(0);
    Snooze(popup);

    UpdatePlan(f.m_db, id, QStringLiteral("新标题"), QString(), FormatTime(ReminderBegin()),
               FormatTime(ReminderEnd()), 1, 0);
    f.m_store.Reload();
    f.m_board->CheckDuePlans(f.m_now + 1);
    QCOMPARE(f.m_board->Popups().size(), size_t(1));
    QVERIFY(!popup.isVisible()); // the edit does not end the snooze
    QCOMPARE(popup.m_bShow, 0);

    QVERIFY(popup.CheckSnooze(*popup.SnoozeDeadline()));
    QVERIFY(popup.isVisible());
    QCOMPARE(TitleShown(popup), QStringLiteral("新标题"));
}

void TestPopupBoard::snoozedPopupWhoseReminderEndsNeverComesBack()
{
    AlertsFixture f;
    f.Add(QStringLiteral("甲"), QString(), ReminderBegin(), f.m_now + 60);
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    Snooze(f.Popup(0)); // 5 minutes, past the end
    f.m_board->CheckDuePlans(f.m_now + 60);
    QCOMPARE(f.m_board->Popups().size(), size_t(1));
    f.m_board->CheckDuePlans(f.m_now + 61);
    QVERIFY(f.m_board->Popups().empty());
    f.m_now += 301; // the snooze would have ended by now
    f.m_board->CheckDuePlans(f.m_now);
    QVERIFY(f.m_board->Popups().empty());
}

void TestPopupBoard::blinkSequence()
{
    AlertsFixture f;
    f.Add(QStringLiteral("甲"), QString(), ReminderBegin(), ReminderEnd());
    f.m_store.Reload();

    bool toggle = false;
    QList<int> icons;
    const auto tick = [&] {
        const TrayBlink blink = NextTrayBlink(f.m_board->HasShownPopup(), toggle);
        toggle = blink.toggle;
        icons << blink.iconId;
    };

    tick(); // no popup yet
    f.m_board->CreateDuePopups(f.m_now);
    tick();
    tick();
    tick();
    Snooze(f.Popup(0));
    tick();
    tick();
    QVERIFY(f.Popup(0).CheckSnooze(*f.Popup(0).SnoozeDeadline()));
    tick();
    f.m_board->CheckDuePlans(ReminderEnd() + 1);
    tick();
    QCOMPARE(icons, (QList<int>{128, 161, 128, 161, 128, 128, 128, 128}));
}

// A daily reminder from Monday 21 December, 09:00 to 10:00: each day's occurrence opens its
// popup at its begin, shows its day, and closes after its end; one begun and ended while the
// machine slept never shows.
void TestPopupBoard::repeatingReminderAlertsEachOccurrence()
{
    AlertsFixture f;
    const qint32 id = f.AddRepeating(QStringLiteral("晨会"), QStringLiteral("每天"), At(2026, 12, 21, 9, 0, 0),
                                     At(2026, 12, 21, 10, 0, 0), QStringLiteral("FREQ=DAILY"));
    f.m_board->CreateDuePopups(At(2026, 12, 24, 9, 30, 0));
    QCOMPARE(f.m_board->Popups().size(), size_t(1));
    QCOMPARE(f.Popup(0).Plan().ID, id);
    QCOMPARE(TitleShown(f.Popup(0)), QStringLiteral("晨会"));
    QCOMPARE(Control<QLabel>(f.Popup(0), CShowInfodlg::IDC_OCCURRENCE)->text(), QStringLiteral("12月24日 09:00"));
    QVERIFY(f.Popup(0).isVisible());

    f.m_board->CheckDuePlans(At(2026, 12, 24, 10, 0, 0));
    QCOMPARE(f.m_board->Popups().size(), size_t(1));
    f.m_board->CheckDuePlans(At(2026, 12, 24, 10, 0, 1));
    QVERIFY(f.m_board->Popups().empty());
    f.m_board->CheckDuePlans(At(2026, 12, 25, 8, 59, 59));
    QVERIFY(f.m_board->Popups().empty());
    f.m_board->CheckDuePlans(At(2026, 12, 25, 9, 0, 0));
    QCOMPARE(f.m_board->Popups().size(), size_t(1));
    QCOMPARE(f.Popup(0).DueOccurrence()->date, (CalendarDate{2026, 12, 25}));
    QCOMPARE(Control<QLabel>(f.Popup(0), CShowInfodlg::IDC_OCCURRENCE)->text(), QStringLiteral("12月25日 09:00"));

    // Asleep from 08:59 on the 26th to 10:30: that day's occurrence is not alerted afterwards.
    f.m_board->CheckDuePlans(At(2026, 12, 26, 8, 59, 0));
    QVERIFY(f.m_board->Popups().empty());
    f.m_board->CheckDuePlans(At(2026, 12, 26, 10, 30, 0));
    QVERIFY(f.m_board->Popups().empty());
    f.m_board->CheckDuePlans(At(2026, 12, 27, 9, 0, 0));
    QCOMPARE(f.m_board->Popups().size(), size_t(1));
}

// Occurrences of 25 hours, as a writer other than the editor may store them: two of one reminder
// due at once have a popup each, placed, snoozed and closed on their own.
void TestPopupBoard::occurrencesDueTogetherHaveAPopupEach()
{
    AlertsFixture f;
    f.AddRepeating(QStringLiteral("值班"), QString(), At(2026, 12, 21, 9, 0, 0), At(2026, 12, 22, 10, 0, 0),
                   QStringLiteral("FREQ=DAILY"));
    f.m_board->CreateDuePopups(At(2026, 12, 24, 9, 30, 0));
    QCOMPARE(f.m_board->Popups().size(), size_t(2));
    CShowInfodlg &later = f.Popup(0); // latest begin first
    CShowInfodlg &earlier = f.Popup(1);
    QCOMPARE(later.DueOccurrence()->date, (CalendarDate{2026, 12, 24}));
    QCOMPARE(earlier.DueOccurrence()->date, (CalendarDate{2026, 12, 23}));
    QCOMPARE(Control<QLabel>(earlier, CShowInfodlg::IDC_OCCURRENCE)->toolTip(),
             QStringLiteral("本次提醒：2026年12月23日 09:00 至 12月24日 10:00"));
    QCOMPARE(BottomEdge(later), 1050);
    QVERIFY(BottomEdge(earlier) < 1050);

    // The later one snoozed: the earlier one closes up into its place and stays shown.
    Snooze(later);
    QCOMPARE(later.m_bShow, 0);
    QCOMPARE(earlier.m_bShow, 1);
    QCOMPARE(BottomEdge(earlier), 1050);

    // The earlier one ends: it alone closes, the snoozed one stays snoozed.
    f.m_board->CheckDuePlans(At(2026, 12, 24, 10, 0, 1));
    QCOMPARE(f.m_board->Popups().size(), size_t(1));
    QCOMPARE(&f.Popup(0), &later);
    QCOMPARE(later.m_bShow, 0);
    QVERIFY(later.SnoozeDeadline().has_value());
}

// Snoozed for 30 minutes ten minutes before its occurrence ends: closed at the end, and the next
// day's occurrence opens shown, with no snooze of its own.
void TestPopupBoard::snoozeHoldsForItsOccurrence()
{
    AlertsFixture f;
    f.AddRepeating(QStringLiteral("吃药"), QString(), At(2026, 12, 21, 9, 0, 0), At(2026, 12, 21, 10, 0, 0),
                   QStringLiteral("FREQ=DAILY"));
    f.m_now = At(2026, 12, 24, 9, 50, 0);
    f.m_board->CreateDuePopups(f.m_now);
    QCOMPARE(f.m_board->Popups().size(), size_t(1));
    Control<cMyComboBox>(f.Popup(0), CShowInfodlg::IDC_MINUTES)->setCurrentIndex(4);
    Snooze(f.Popup(0));
    QCOMPARE(*f.Popup(0).SnoozeDeadline(), At(2026, 12, 24, 10, 20, 0));

    f.m_board->CheckDuePlans(At(2026, 12, 24, 10, 0, 1));
    QVERIFY(f.m_board->Popups().empty());
    f.m_now = At(2026, 12, 25, 9, 0, 0);
    f.m_board->CheckDuePlans(f.m_now);
    QCOMPARE(f.m_board->Popups().size(), size_t(1));
    CShowInfodlg &next = f.Popup(0);
    QCOMPARE(next.DueOccurrence()->date, (CalendarDate{2026, 12, 25}));
    QCOMPARE(next.m_bShow, 1);
    QVERIFY(!next.SnoozeDeadline().has_value());
    QVERIFY(next.isVisible());
}

QTEST_MAIN(TestPopupBoard)
#include "tst_popupboard.moc"
