#include "alertsfixture.h"

#include "alerts/cmycombobox.h"
#include "alerts/countdowntext.h"
#include "alerts/cshowinfodlg.h"
#include "alerts/occurrencewords.h"
#include "platform/dialogtemplate.h"
#include "platform/messages.h"
#include "tests/support/storewriter.h"
#include "tests/support/suiteguard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>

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

QRgb Rgb(int r, int g, int b)
{
    return qRgb(r, g, b);
}

QRgb PixelAt(QWidget &window, QWidget *control, QPoint inControl)
{
    const QImage image = window.grab().toImage();
    const QPoint p = control ? control->mapTo(&window, inControl) : inControl;
    const qreal ratio = image.devicePixelRatio();
    return image.pixel(int(p.x() * ratio), int(p.y() * ratio)) | 0xFF000000;
}

void Confirm(CShowInfodlg &popup)
{
    QTest::mouseClick(Control<QPushButton>(popup, CShowInfodlg::IDC_CONFIRM), Qt::LeftButton);
}

} // namespace

class TestShowInfoDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void initialState();
    void openedOutOfSight();
    void controlsFitTheirTexts();
    void occurrencePopupShowsItsDayAndTime_data();
    void occurrencePopupShowsItsDayAndTime();
    void startsInText_data();
    void startsInText();
    void warnedPopupCountsDownToItsBegin_data();
    void warnedPopupCountsDownToItsBegin();
    void tooltipsShowOnTheInactivePopup();
    void colours();
    void snoozeHidesForTheChosenMinutes_data();
    void snoozeHidesForTheChosenMinutes();
    void typedMinutesGiveThePreselectedFive();
    void snoozeEndsAtItsWallClockDeadline();
    void snoozeEndsByThePopupsOwnTimer();
    void popupNotOnTheBoardIgnoresItsAnswer();
    void stopWritesTheRowAndItsActiveTwinOnly();
    void stopOfAReminderEditedMeanwhileStopsItsOwnRow();
    void failingStopShowsTheEngineMessage();
    void popupClosedWhileTheErrorBoxIsOpen();
    void stopWhileAnotherProgramWrites();
    void stopOnAnOccurrenceStopsThatOccurrenceOnly();
    void keysAreSwallowed_data();
    void keysAreSwallowed();
    void closeDoesNothing();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestShowInfoDlg::initialState()
{
    AlertsFixture f;
    f.Add(QStringLiteral("项目周会"), QStringLiteral("下午三点，二楼会议室"), ReminderBegin(), ReminderEnd());
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    QCOMPARE(f.m_board->Popups().size(), size_t(1));
    CShowInfodlg &popup = f.Popup(0);

    QCOMPARE(popup.windowTitle(), QStringLiteral("提醒消息"));
    QCOMPARE(popup.m_bShow, 1);
    QCOMPARE(popup.Plan().Title, QStringLiteral("项目周会"));
    QVERIFY(popup.isVisible());
    QVERIFY(popup.isWindow());
    QCOMPARE(popup.parentWidget(), nullptr); // no dialog modal to the desk window blocks it
    QVERIFY(popup.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!popup.windowFlags().testFlag(Qt::WindowCloseButtonHint));

    auto *title = Control<QLineEdit>(popup, CShowInfodlg::IDC_TITLE);
    auto *text = Control<QPlainTextEdit>(popup, CShowInfodlg::IDC_REMINDER_TEXT);
    QVERIFY(title && text);
    QCOMPARE(title->text(), QStringLiteral("项目周会"));
    QVERIFY(title->isReadOnly());
    QCOMPARE(text->toPlainText(), QStringLiteral("下午三点，二楼会议室"));
    QVERIFY(text->isReadOnly());

    auto *minutes = Control<cMyComboBox>(popup, CShowInfodlg::IDC_MINUTES);
    QVERIFY(minutes);
    QVERIFY(minutes->isEditable());
    QStringList entries;
    for (int i = 0; i < minutes->count(); ++i)
        entries << minutes->itemText(i);
    QCOMPARE(entries, (QStringList{QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")}));
    QCOMPARE(minutes->currentText(), QStringLiteral("5"));

    auto *snooze = Control<QRadioButton>(popup, CShowInfodlg::IDC_SNOOZE);
    auto *stop = Control<QRadioButton>(popup, CShowInfodlg::IDC_STOP);
    QVERIFY(snooze && stop);
    QCOMPARE(snooze->text(), QStringLiteral("过"));
    QCOMPARE(stop->text(), QStringLiteral("不再提醒"));
    QVERIFY(snooze->isChecked());
    QVERIFY(!stop->isChecked());

    auto *confirm = Control<QPushButton>(popup, CShowInfodlg::IDC_CONFIRM);
    QVERIFY(confirm && confirm->isVisible());
    QCOMPARE(confirm->text(), QStringLiteral("确定"));
    for (const int hidden : {DialogTemplate::IDOK, DialogTemplate::IDCANCEL}) {
        auto *button = Control<QPushButton>(popup, hidden);
        QVERIFY(button);
        QVERIFY(!button->isVisible());
    }
    QVERIFY(popup.findChild<QLabel *>() != nullptr);
    QCOMPARE(popup.findChild<QLabel *>()->text(), QStringLiteral("分钟再提醒我"));

    // The radio pair: clicking one clears the other.
    QTest::mouseClick(stop, Qt::LeftButton);
    QVERIFY(stop->isChecked() && !snooze->isChecked());
    QTest::mouseClick(snooze, Qt::LeftButton);
    QVERIFY(snooze->isChecked() && !stop->isChecked());
}

void TestShowInfoDlg::openedOutOfSight()
{
    AlertsFixture f;
    PlanItem plan;
    plan.ID = 1;
    plan.Title = QStringLiteral("未放置");
    CShowInfodlg popup(plan, *f.m_board);
    popup.show();
    // Lower right corner on the screen origin until the board places it.
    const QRect frame = popup.frameGeometry();
    QCOMPARE(frame.x() + frame.width(), 0);
    QCOMPARE(frame.y() + frame.height(), 0);
}

void TestShowInfoDlg::controlsFitTheirTexts()
{
    AlertsFixture f;
    PlanItem plan;
    plan.ID = 1;
    plan.Title = QStringLiteral("二十个字的标题二十个字的标题二十个字的");
    CShowInfodlg popup(plan, *f.m_board);
    popup.show();

    const QRect client = popup.rect();
    for (QWidget *child : popup.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisibleTo(&popup))
            continue;
        QVERIFY2(client.contains(child->geometry()), qPrintable(child->objectName()));
    }
    for (QWidget *child : popup.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (auto *radio = qobject_cast<QRadioButton *>(child))
            QVERIFY2(radio->sizeHint().width() <= radio->width(), qPrintable(radio->text() + QString::number(radio->sizeHint().width()) + u'/' + QString::number(radio->width())));
        if (auto *label = qobject_cast<QLabel *>(child))
            QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
        if (auto *button = qobject_cast<QPushButton *>(child); button && button->isVisibleTo(&popup))
            QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) < button->width());
    }
    // A title of the editor's 20 characters shows whole.
    auto *title = Control<QLineEdit>(popup, CShowInfodlg::IDC_TITLE);
    QVERIFY(title->fontMetrics().horizontalAdvance(plan.Title) < title->width());
    auto *minutes = Control<cMyComboBox>(popup, CShowInfodlg::IDC_MINUTES);
    QVERIFY(minutes->height() >= minutes->fontMetrics().height());
}

void TestShowInfoDlg::occurrencePopupShowsItsDayAndTime_data()
{
    QTest::addColumn<bool>("repeating");
    QTest::addColumn<TimeValue>("begin"); // the occurrence's
    QTest::addColumn<TimeValue>("end");
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("span");

    QTest::newRow("a one-off: no time shown, no tooltip on 不再提醒")
        << false << TimeValue(0) << TimeValue(0) << QString() << QString();
    QTest::newRow("an occurrence of an hour: its day and begin")
        << true << At(2026, 12, 25, 9, 0, 0) << At(2026, 12, 25, 10, 0, 0) << QStringLiteral("12月25日 09:00")
        << QStringLiteral("本次提醒：2026年12月25日 09:00 至 10:00");
    QTest::newRow("an occurrence into the next year")
        << true << At(2026, 12, 31, 22, 0, 0) << At(2027, 1, 1, 1, 30, 0) << QStringLiteral("12月31日 22:00")
        << QStringLiteral("本次提醒：2026年12月31日 22:00 至 2027年1月1日 01:30");
    QTest::newRow("an occurrence into the next day")
        << true << At(2026, 11, 5, 23, 0, 0) << At(2026, 11, 6, 0, 30, 0) << QStringLiteral("11月5日 23:00")
        << QStringLiteral("本次提醒：2026年11月5日 23:00 至 11月6日 00:30");
    QTest::newRow("a whole-day occurrence")
        << true << At(2026, 12, 25, 0, 0, 0) << At(2026, 12, 25, 23, 59, 59) << QStringLiteral("12月25日 全天")
        << QStringLiteral("本次提醒：2026年12月25日 全天");
    QTest::newRow("a whole-day occurrence of three days")
        << true << At(2026, 12, 12, 0, 0, 0) << At(2026, 12, 14, 23, 59, 59) << QStringLiteral("12月12日 全天")
        << QStringLiteral("本次提醒：2026年12月12日 至 12月14日 全天");
    QTest::newRow("from midnight to a minute before the next: a time, not 全天")
        << true << At(2026, 12, 12, 0, 0, 0) << At(2026, 12, 12, 23, 59, 0) << QStringLiteral("12月12日 00:00")
        << QStringLiteral("本次提醒：2026年12月12日 00:00 至 23:59");
}

void TestShowInfoDlg::occurrencePopupShowsItsDayAndTime()
{
    QFETCH(bool, repeating);
    QFETCH(TimeValue, begin);
    QFETCH(TimeValue, end);
    QFETCH(QString, when);
    QFETCH(QString, span);

    AlertsFixture f;
    PlanItem plan;
    plan.ID = 4;
    plan.Title = QStringLiteral("二十个字的标题二十个字的标题二十个字的");
    plan.BeginDate = At(2026, 1, 5, 9, 0, 0); // the first occurrence: never what is shown
    plan.EndDate = At(2026, 1, 5, 10, 0, 0);
    std::optional<Occurrence> occurrence;
    if (repeating) {
        const LocalDateTime day = TimeToLocal(begin);
        occurrence = Occurrence{{quint16(day.year), quint16(day.month), quint16(day.day)}, begin, end};
    }
    // Begun, as the board opens the popup of an occurrence without a warning.
    if (repeating)
        f.m_now = begin;
    CShowInfodlg popup(DueReminder{plan, occurrence}, *f.m_board);
    popup.show();

    auto *stop = Control<QRadioButton>(popup, CShowInfodlg::IDC_STOP);
    auto *label = Control<QLabel>(popup, CShowInfodlg::IDC_OCCURRENCE);
    QCOMPARE(popup.DueOccurrence(), occurrence);
    if (!repeating) {
        QVERIFY(!label);
        QVERIFY(stop->toolTip().isEmpty());
        return;
    }
    QCOMPARE(stop->toolTip(), QStringLiteral("只停止本次提醒；要停止以后的提醒，请在修改提醒中设置重复的结束，或删除该提醒"));
    QVERIFY(label && label->isVisible());
    QCOMPARE(label->text(), when);
    QCOMPARE(label->toolTip(), span);
    // Whole, beside 不再提醒 and 确定 and over neither.
    auto *confirm = Control<QPushButton>(popup, CShowInfodlg::IDC_CONFIRM);
    QVERIFY(popup.rect().contains(label->geometry()));
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
    QVERIFY(!label->geometry().intersects(stop->geometry()));
    QVERIFY(!label->geometry().intersects(confirm->geometry()));
}

void TestShowInfoDlg::startsInText_data()
{
    QTest::addColumn<int>("ahead"); // seconds from now to the begin
    QTest::addColumn<QString>("text");

    QTest::newRow("exactly 10 minutes") << 600 << QStringLiteral("10分钟后开始");
    QTest::newRow("9 minutes 1 second: rounded up to 10") << 541 << QStringLiteral("10分钟后开始");
    QTest::newRow("9 minutes exactly") << 540 << QStringLiteral("9分钟后开始");
    QTest::newRow("one second: a minute") << 1 << QStringLiteral("1分钟后开始");
    QTest::newRow("exactly an hour") << 3600 << QStringLiteral("1小时后开始");
    QTest::newRow("an hour and a second: an hour and a minute") << 3601 << QStringLiteral("1小时1分钟后开始");
    QTest::newRow("2 hours 5 minutes") << 7500 << QStringLiteral("2小时5分钟后开始");
    QTest::newRow("exactly a day") << 86400 << QStringLiteral("1天后开始");
    QTest::newRow("a second short of a day: 24 hours are a day") << 86399 << QStringLiteral("1天后开始");
    QTest::newRow("a minute short of a day") << 86340 << QStringLiteral("23小时59分钟后开始");
    QTest::newRow("a day and 3 hours") << 97200 << QStringLiteral("1天3小时后开始");
    QTest::newRow("a day and 7 minutes: no 0 hours") << 86820 << QStringLiteral("1天7分钟后开始");
    QTest::newRow("30 days, the editor's longest") << 43200 * 60 << QStringLiteral("30天后开始");
    QTest::newRow("at the begin: nothing") << 0 << QString();
    QTest::newRow("begun: nothing") << -60 << QString();
}

void TestShowInfoDlg::startsInText()
{
    QFETCH(int, ahead);
    QFETCH(QString, text);
    const TimeValue now = At(2026, 12, 24, 9, 30, 0);
    QCOMPARE(StartsInText(now + ahead, now), text);
}

// A popup opened before its begin (its warning came) says how long until the begin, counting
// down by its own timer against the board's clock, whole between 不再提醒 and 确定; once begun
// it shows as any other, an occurrence's day and time back in that place.
void TestShowInfoDlg::warnedPopupCountsDownToItsBegin_data()
{
    QTest::addColumn<bool>("repeating");
    QTest::addColumn<int>("ahead"); // seconds
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("minuteLater");

    QTest::newRow("one-off, 10 minutes ahead") << false << 600 << QStringLiteral("10分钟后开始")
                                              << QStringLiteral("9分钟后开始");
    QTest::newRow("occurrence, 2 hours 5 minutes ahead") << true << 7500 << QStringLiteral("2小时5分钟后开始")
                                                         << QStringLiteral("2小时4分钟后开始");
    QTest::newRow("one-off, the longest text") << false << 86400 + 23 * 3600 + 59 * 60
                                               << QStringLiteral("1天23小时59分钟后开始")
                                               << QStringLiteral("1天23小时58分钟后开始");
}

void TestShowInfoDlg::warnedPopupCountsDownToItsBegin()
{
    QFETCH(bool, repeating);
    QFETCH(int, ahead);
    QFETCH(QString, first);
    QFETCH(QString, minuteLater);

    AlertsFixture f;
    PlanItem plan;
    plan.ID = 4;
    plan.Title = QStringLiteral("例会");
    const TimeValue begin = f.m_now + ahead;
    plan.BeginDate = begin;
    plan.EndDate = begin + 3600;
    std::optional<Occurrence> occurrence;
    if (repeating) {
        const LocalDateTime day = TimeToLocal(begin);
        occurrence = Occurrence{{quint16(day.year), quint16(day.month), quint16(day.day)}, begin, begin + 3600};
        plan.BeginDate = begin - 7 * 86400;
        plan.EndDate = plan.BeginDate + 3600;
    }
    CShowInfodlg popup(DueReminder{plan, occurrence}, *f.m_board);
    popup.show();

    auto *startsIn = Control<QLabel>(popup, CShowInfodlg::IDC_STARTS_IN);
    auto *when = Control<QLabel>(popup, CShowInfodlg::IDC_OCCURRENCE);
    auto *stop = Control<QRadioButton>(popup, CShowInfodlg::IDC_STOP);
    auto *confirm = Control<QPushButton>(popup, CShowInfodlg::IDC_CONFIRM);
    QVERIFY(startsIn);
    QVERIFY(startsIn->isVisible());
    QCOMPARE(startsIn->text(), first);
    QVERIFY(popup.rect().contains(startsIn->geometry()));
    // Whole (the longest in a smaller font, still legible).
    QVERIFY(startsIn->fontMetrics().horizontalAdvance(first) <= startsIn->contentsRect().width());
    QVERIFY(startsIn->font().pointSizeF() >= 6);
    QVERIFY(!startsIn->geometry().intersects(stop->geometry()));
    QVERIFY(!startsIn->geometry().intersects(confirm->geometry()));
    QCOMPARE(when != nullptr, repeating);
    if (when)
        QVERIFY(!when->isVisible());

    f.m_now += 60;
    QTRY_COMPARE_WITH_TIMEOUT(startsIn->text(), minuteLater, 3000);
    f.m_now = begin;
    QTRY_VERIFY_WITH_TIMEOUT(!startsIn->isVisible(), 3000);
    if (when) {
        QVERIFY(when->isVisible());
        QCOMPARE(when->text(), OccurrenceWhen(*occurrence));
    }
}

// The popup never takes the keyboard, so it is inactive while the user reads it: its tooltips
// show all the same.
void TestShowInfoDlg::tooltipsShowOnTheInactivePopup()
{
    AlertsFixture f;
    PlanItem plan;
    plan.ID = 4;
    plan.Title = QStringLiteral("晨会");
    const Occurrence occurrence{{2026, 12, 25}, At(2026, 12, 25, 9, 0, 0), At(2026, 12, 25, 10, 0, 0)};
    CShowInfodlg popup(DueReminder{plan, occurrence}, *f.m_board);
    popup.move(100, 100);
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    QWidget typing; // the window the user types in
    typing.show();
    typing.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&typing));
    QVERIFY(!popup.isActiveWindow());

    for (const int id : {int(CShowInfodlg::IDC_STOP), int(CShowInfodlg::IDC_OCCURRENCE)}) {
        QWidget *control = popup.findChild<QWidget *>(QString::number(id));
        QVERIFY(control);
        QToolTip::hideText();
        QTest::mouseMove(control, control->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), control->toolTip(), 5000);
    }
    QToolTip::hideText();
}

void TestShowInfoDlg::colours()
{
    AlertsFixture f;
    PlanItem plan;
    plan.ID = 1;
    CShowInfodlg popup(plan, *f.m_board);
    popup.show();

    const QRgb dialog = Rgb(160, 180, 220);
    QCOMPARE(PixelAt(popup, nullptr, QPoint(1, 1)), dialog);
    auto *title = Control<QLineEdit>(popup, CShowInfodlg::IDC_TITLE);
    QCOMPARE(PixelAt(popup, title, QPoint(title->width() - 3, title->height() / 2)), dialog);
    auto *text = Control<QPlainTextEdit>(popup, CShowInfodlg::IDC_REMINDER_TEXT);
    QCOMPARE(PixelAt(popup, text->viewport(), QPoint(text->viewport()->width() - 3, 3)), dialog);
    auto *minutes = Control<cMyComboBox>(popup, CShowInfodlg::IDC_MINUTES);
    QLineEdit *field = minutes->lineEdit();
    QCOMPARE(PixelAt(popup, field, QPoint(field->width() - 2, field->height() / 2)), dialog);
    QCOMPARE(minutes->view()->palette().color(QPalette::Base), QColor(160, 180, 220));
    QCOMPARE(minutes->view()->palette().color(QPalette::Text), QColor(Qt::black));

    auto *confirm = Control<QPushButton>(popup, CShowInfodlg::IDC_CONFIRM);
    QCOMPARE(PixelAt(popup, confirm, QPoint(3, 3)), Rgb(162, 189, 252));
    // The caption's strokes are white.
    const QImage face = confirm->grab().toImage();
    bool white = false;
    for (int y = 0; y < face.height() && !white; ++y)
        for (int x = 0; x < face.width() && !white; ++x)
            white = (face.pixel(x, y) | 0xFF000000) == Rgb(255, 255, 255);
    QVERIFY(white);
}

void TestShowInfoDlg::snoozeHidesForTheChosenMinutes_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<qint64>("millis");

    QTest::newRow("preselected entry: 5 minutes") << -1 << qint64(300000);
    QTest::newRow("first entry: 1 minute") << 0 << qint64(60000);
    QTest::newRow("10 minutes") << 2 << qint64(600000);
    QTest::newRow("20 minutes") << 3 << qint64(1200000);
    QTest::newRow("last entry: 30 minutes is 1,800,000 ms") << 4 << qint64(1800000);
}

void TestShowInfoDlg::snoozeHidesForTheChosenMinutes()
{
    QFETCH(int, entry);
    QFETCH(qint64, millis);

    AlertsFixture f;
    f.Add(QStringLiteral("后开始"), QString(), ReminderBegin() + 60, ReminderEnd());
    f.Add(QStringLiteral("先开始"), QString(), ReminderBegin(), ReminderEnd());
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    QCOMPARE(f.m_board->Popups().size(), size_t(2));
    CShowInfodlg &lowest = f.Popup(0);
    CShowInfodlg &upper = f.Popup(1);
    const int lowestBottom = lowest.frameGeometry().bottom();
    QVERIFY(upper.frameGeometry().bottom() < lowestBottom);

    if (entry >= 0)
        Control<cMyComboBox>(lowest, CShowInfodlg::IDC_MINUTES)->setCurrentIndex(entry);
    Confirm(lowest);

    QCOMPARE(lowest.m_bShow, 0);
    QVERIFY(!lowest.isVisible());
    QVERIFY(lowest.SnoozeDeadline().has_value());
    QCOMPARE((*lowest.SnoozeDeadline() - f.m_now) * 1000, millis);
    // Placed again: the other popup closed up into the lowest place.
    QCOMPARE(upper.frameGeometry().bottom(), lowestBottom);
    // Snoozing leaves the store alone.
    QCOMPARE(f.m_loads, 1);
    for (const QString &row : f.Rows())
        QVERIFY(row.endsWith(QStringLiteral("|1")));
}

void TestShowInfoDlg::typedMinutesGiveThePreselectedFive()
{
    AlertsFixture f;
    f.Add(QStringLiteral("甲"), QString(), ReminderBegin(), ReminderEnd());
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    CShowInfodlg &popup = f.Popup(0);
    auto *minutes = Control<cMyComboBox>(popup, CShowInfodlg::IDC_MINUTES);

    minutes->lineEdit()->selectAll();
    QTest::keyClicks(minutes->lineEdit(), QStringLiteral("30"));
    QCOMPARE(minutes->lineEdit()->text(), QStringLiteral("30"));
    QCOMPARE(popup.SnoozeMinutesChosen(), 5);
    QCOMPARE(minutes->count(), 5); // typed text never becomes an entry

    // Choosing an entry afterwards counts again: Down moves from 5 to 10.
    QTest::keyClick(minutes, Qt::Key_Down);
    QCOMPARE(minutes->currentText(), QStringLiteral("10"));
    QCOMPARE(popup.SnoozeMinutesChosen(), 10);

    minutes->lineEdit()->selectAll();
    QTest::keyClicks(minutes->lineEdit(), QStringLiteral("abc"));
    Confirm(popup);
    QCOMPARE(*popup.SnoozeDeadline() - f.m_now, TimeValue(300));
}

void TestShowInfoDlg::snoozeEndsAtItsWallClockDeadline()
{
    AlertsFixture f;
    f.Add(QStringLiteral("甲"), QString(), ReminderBegin(), ReminderEnd());
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    CShowInfodlg &popup = f.Popup(0);
    const QRect placed = popup.frameGeometry();
    Confirm(popup);
    const TimeValue deadline = f.m_now + 300;
    QCOMPARE(popup.SnoozeDeadline(), std::optional<TimeValue>(deadline));

    QVERIFY(!popup.CheckSnooze(deadline - 1));
    QVERIFY(!popup.isVisible());
    QCOMPARE(popup.m_bShow, 0);

    QVERIFY(popup.CheckSnooze(deadline));
    QVERIFY(popup.isVisible());
    QCOMPARE(popup.m_bShow, 1);
    QCOMPARE(popup.frameGeometry(), placed);
    QVERIFY(!popup.SnoozeDeadline().has_value());
    QVERIFY(!popup.CheckSnooze(deadline + 1)); // ended once

    // Woken long after the deadline: back at the first check.
    Confirm(popup);
    QVERIFY(popup.CheckSnooze(f.m_now + 300 + 3 * 3600));
    QVERIFY(popup.isVisible());
}

void TestShowInfoDlg::snoozeEndsByThePopupsOwnTimer()
{
    AlertsFixture f;
    f.Add(QStringLiteral("甲"), QString(), ReminderBegin(), ReminderEnd());
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    CShowInfodlg &popup = f.Popup(0);
    Confirm(popup);
    QVERIFY(!popup.isVisible());

    // The machine slept: the wall clock jumped past the deadline, the board does not tick.
    f.m_now += 301;
    QTRY_VERIFY_WITH_TIMEOUT(popup.isVisible(), 5000);
    QCOMPARE(popup.m_bShow, 1);
}

void TestShowInfoDlg::popupNotOnTheBoardIgnoresItsAnswer()
{
    AlertsFixture f;
    const qint32 id = f.Add(QStringLiteral("甲"), QStringLiteral("正文"), ReminderBegin(), ReminderEnd());
    f.m_store.Reload();
    CShowInfodlg stray(f.m_test.Snapshot()->Items().front(), *f.m_board);
    QCOMPARE(stray.Plan().ID, id);
    stray.show();

    Confirm(stray);
    QCOMPARE(stray.m_bShow, 1);
    QVERIFY(!stray.SnoozeDeadline().has_value());
    QVERIFY(stray.isVisible());

    QTest::mouseClick(Control<QRadioButton>(stray, CShowInfodlg::IDC_STOP), Qt::LeftButton);
    Confirm(stray);
    QVERIFY(f.Rows().front().endsWith(QStringLiteral("|1")));
    QCOMPARE(f.m_loads, 1);
}

void TestShowInfoDlg::stopWritesTheRowAndItsActiveTwinOnly()
{
    AlertsFixture f;
    const QString title = QStringLiteral("O'Brien 的会");
    const QString text = QStringLiteral("带上 'Q4' 报告");
    const qint32 target = f.Add(title, text, ReminderBegin(), ReminderEnd());
    const qint32 twin = f.Add(title, text, ReminderBegin(), ReminderEnd());
    f.Add(title, text, ReminderBegin(), ReminderEnd(), 0);                         // a stopped twin stays as it is
    f.Add(title, text + QStringLiteral("。"), ReminderBegin(), ReminderEnd());       // other text
    f.Add(title, text, ReminderBegin(), ReminderEnd() + 1);                        // other end
    f.Add(title, text, ReminderBegin() - 1, ReminderEnd());                        // other begin
    f.Add(QStringLiteral("o'brien 的会"), text, ReminderBegin(), ReminderEnd());    // other title
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    const QStringList before = f.Rows();

    CShowInfodlg *popup = nullptr;
    for (const auto &open : f.m_board->Popups())
        if (open->Plan().ID == target)
            popup = open.get();
    QVERIFY(popup);
    QTest::mouseClick(Control<QRadioButton>(*popup, CShowInfodlg::IDC_STOP), Qt::LeftButton);
    Messages::Recorder recorder;
    Confirm(*popup);
    QVERIFY(recorder.Messages().empty());

    QStringList expected = before;
    for (QString &row : expected)
        if (row.startsWith(QString::number(target) + u'|') || row.startsWith(QString::number(twin) + u'|'))
            row.replace(row.size() - 1, 1, u'0');
    QCOMPARE(f.Rows(), expected);
    QCOMPARE(f.m_loads, 2);

    // The popup stays as it was until the next check, which closes it and its twin's.
    QVERIFY(f.m_board->Contains(popup));
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->m_bShow, 1);
    const size_t open = f.m_board->Popups().size();
    f.m_board->CheckDuePlans(f.m_now + 1);
    QCOMPARE(f.m_board->Popups().size(), open - 2);
    for (const auto &left : f.m_board->Popups()) {
        QVERIFY(left->Plan().ID != target);
        QVERIFY(left->Plan().ID != twin);
    }
}

void TestShowInfoDlg::stopOfAReminderEditedMeanwhileStopsItsOwnRow()
{
    AlertsFixture f;
    const qint32 id = f.Add(QStringLiteral("旧标题"), QString(), ReminderBegin(), ReminderEnd());
    const qint32 other = f.Add(QStringLiteral("别的"), QString(), ReminderBegin(), ReminderEnd());
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    // Edited a moment ago: the popup still holds the old title until the next tick.
    UpdatePlan(f.m_db, id, QStringLiteral("新标题"), QString(), FormatTime(ReminderBegin()), FormatTime(ReminderEnd()),
               1, 0);
    CShowInfodlg *popup = nullptr;
    for (const auto &open : f.m_board->Popups())
        if (open->Plan().ID == id)
            popup = open.get();
    QVERIFY(popup);
    QTest::mouseClick(Control<QRadioButton>(*popup, CShowInfodlg::IDC_STOP), Qt::LeftButton);
    Confirm(*popup);
    for (const PlanItem &plan : f.m_test.Snapshot()->Items())
        QCOMPARE(plan.IsValid, plan.ID == other ? 1 : 0);
}

void TestShowInfoDlg::failingStopShowsTheEngineMessage()
{
    AlertsFixture f;
    f.Add(QStringLiteral("甲"), QStringLiteral("正文"), ReminderBegin(), ReminderEnd());
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    CShowInfodlg &popup = f.Popup(0);
    f.m_db.Execute(QStringLiteral("drop table TPlan"));

    auto *stop = Control<QRadioButton>(popup, CShowInfodlg::IDC_STOP);
    QTest::mouseClick(stop, Qt::LeftButton);
    Messages::Recorder recorder;
    Confirm(popup);

    QCOMPARE(recorder.Messages().size(), size_t(1));
    QCOMPARE(recorder.Messages().front().kind, Messages::Kind::Plain);
    QVERIFY2(recorder.Messages().front().text.contains(QStringLiteral("no such table")),
             qPrintable(recorder.Messages().front().text));
    QCOMPARE(f.m_loads, 1);
    QVERIFY(f.m_board->Contains(&popup));
    QVERIFY(popup.isVisible());
    QCOMPARE(popup.m_bShow, 1);
    QVERIFY(stop->isChecked());
}

void TestShowInfoDlg::popupClosedWhileTheErrorBoxIsOpen()
{
    AlertsFixture f;
    f.Add(QStringLiteral("甲"), QStringLiteral("正文"), ReminderBegin(), ReminderEnd());
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    CShowInfodlg &popup = f.Popup(0);
    f.m_db.Execute(QStringLiteral("drop table TPlan"));
    QTest::mouseClick(Control<QRadioButton>(popup, CShowInfodlg::IDC_STOP), Qt::LeftButton);

    // Ticks go on while the message box is open; this one finds the reminder ended.
    Messages::Recorder recorder;
    recorder.SetOnShown([&](const Messages::Shown &) { f.m_board->CheckDuePlans(ReminderEnd() + 1); });
    Confirm(popup);
    QCOMPARE(recorder.Messages().size(), size_t(1));
    QVERIFY(f.m_board->Popups().empty());
}

void TestShowInfoDlg::stopWhileAnotherProgramWrites()
{
    AlertsFixture f;
    f.Add(QStringLiteral("甲"), QStringLiteral("正文"), ReminderBegin(), ReminderEnd());
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    CShowInfodlg &popup = f.Popup(0);
    const QStringList before = f.Rows();
    auto *stop = Control<QRadioButton>(popup, CShowInfodlg::IDC_STOP);
    QTest::mouseClick(stop, Qt::LeftButton);

    // The answer comes back while the other program still holds its lock: the window never
    // waits for it to end.
    auto writer = std::make_unique<StoreWriter>(f.m_test.path);
    Messages::Recorder recorder;
    Confirm(popup);
    QCOMPARE(recorder.Messages().size(), size_t(1));
    QCOMPARE(recorder.Messages().front().kind, Messages::Kind::Plain);
    QCOMPARE(recorder.Messages().front().text, QStringLiteral("另一个程序正在写入提醒数据库，请稍后再试。"));
    QCOMPARE(recorder.Messages().front().detail, QStringLiteral("database is locked"));
    QCOMPARE(f.Rows(), before);
    QCOMPARE(f.m_loads, 1);
    QVERIFY(f.m_board->Contains(&popup));
    QVERIFY(popup.isVisible());
    QVERIFY(stop->isChecked());

    // Once the other program is done the same answer goes through, beside its row.
    writer->Commit();
    Confirm(popup);
    QCOMPARE(recorder.Messages().size(), size_t(1));
    const QStringList after = f.Rows();
    QCOMPARE(after.size(), 2);
    QCOMPARE(after[0], before[0].chopped(1) + u'0');
    QVERIFY(after[1].contains(StoreWriter::kTitle));
    QCOMPARE(f.m_loads, 2);
}

void TestShowInfoDlg::stopOnAnOccurrenceStopsThatOccurrenceOnly()
{
    AlertsFixture f;
    // Daily from Monday 21 December, 09:00 to 10:00; beside it a one-off with the same title,
    // text and times as its row, which a stop by title, text and times would match.
    const TimeValue begin = At(2026, 12, 21, 9, 0, 0);
    const TimeValue end = At(2026, 12, 21, 10, 0, 0);
    const qint32 twin = f.Add(QStringLiteral("周会"), QStringLiteral("三楼"), begin, end);
    const qint32 id = f.AddRepeating(QStringLiteral("周会"), QStringLiteral("三楼"), begin, end,
                                     QStringLiteral("FREQ=DAILY"));
    f.m_now = At(2026, 12, 24, 9, 30, 0);
    f.m_board->CreateDuePopups(f.m_now);
    QCOMPARE(f.m_board->Popups().size(), size_t(1));
    CShowInfodlg &popup = f.Popup(0);
    QCOMPARE(popup.Plan().ID, id);
    QCOMPARE(popup.DueOccurrence()->date, (CalendarDate{2026, 12, 24}));
    QCOMPARE(Control<QLabel>(popup, CShowInfodlg::IDC_OCCURRENCE)->text(), QStringLiteral("12月24日 09:00"));
    const QStringList rows = f.Rows();
    const int loads = f.m_loads;

    auto *stop = Control<QRadioButton>(popup, CShowInfodlg::IDC_STOP);
    QTest::mouseClick(stop, Qt::LeftButton);
    // Another program holds the store's lock: told, nothing written, the answer still chosen.
    Messages::Recorder recorder;
    {
        StoreWriter writer(f.m_test.path);
        Confirm(popup);
        QCOMPARE(recorder.Messages().size(), size_t(1));
        QCOMPARE(recorder.Messages().front().text, QStringLiteral("另一个程序正在写入提醒数据库，请稍后再试。"));
        QVERIFY(f.StoppedOccurrences().isEmpty());
        QVERIFY(f.m_board->Contains(&popup));
        QVERIFY(stop->isChecked());
    } // its row rolled back with its end

    Confirm(popup);
    QCOMPARE(recorder.Messages().size(), size_t(1));
    QCOMPARE(f.StoppedOccurrences(), QStringList{QString::number(id) + QStringLiteral("|2026-12-24")});
    QCOMPARE(f.Rows(), rows); // the row and its twin stay active
    QCOMPARE(f.m_loads, loads + 1);
    QVERIFY(f.m_board->Contains(&popup));

    // Closed by the next check, and not opened again after a restart.
    f.m_board->CheckDuePlans(f.m_now + 1);
    QVERIFY(f.m_board->Popups().empty());
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now + 2);
    QVERIFY(f.m_board->Popups().empty());

    // The next occurrence alerts as usual.
    f.m_board->CheckDuePlans(At(2026, 12, 25, 9, 0, 0));
    QCOMPARE(f.m_board->Popups().size(), size_t(1));
    QCOMPARE(f.Popup(0).DueOccurrence()->date, (CalendarDate{2026, 12, 25}));
    QCOMPARE(Control<QLabel>(f.Popup(0), CShowInfodlg::IDC_OCCURRENCE)->text(), QStringLiteral("12月25日 09:00"));
    for (const PlanItem &plan : f.m_test.Snapshot()->Items())
        QVERIFY(plan.ID == twin || plan.ID == id);
}

void TestShowInfoDlg::keysAreSwallowed_data()
{
    QTest::addColumn<int>("focus"); // control id, 0 for the popup itself
    QTest::addColumn<int>("key");

    QTest::newRow("Escape on the popup") << 0 << int(Qt::Key_Escape);
    QTest::newRow("Enter on the popup") << 0 << int(Qt::Key_Return);
    QTest::newRow("keypad Enter on the popup") << 0 << int(Qt::Key_Enter);
    QTest::newRow("Escape in the minutes field") << CShowInfodlg::IDC_MINUTES << int(Qt::Key_Escape);
    QTest::newRow("Enter in the minutes field") << CShowInfodlg::IDC_MINUTES << int(Qt::Key_Return);
    QTest::newRow("Enter on the 确定 button") << CShowInfodlg::IDC_CONFIRM << int(Qt::Key_Return);
    QTest::newRow("Escape on the 不再提醒 button") << CShowInfodlg::IDC_STOP << int(Qt::Key_Escape);
}

void TestShowInfoDlg::keysAreSwallowed()
{
    QFETCH(int, focus);
    QFETCH(int, key);

    AlertsFixture f;
    f.Add(QStringLiteral("甲"), QStringLiteral("正文"), ReminderBegin(), ReminderEnd());
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    CShowInfodlg &popup = f.Popup(0);
    auto *minutes = Control<cMyComboBox>(popup, CShowInfodlg::IDC_MINUTES);
    if (focus == CShowInfodlg::IDC_MINUTES) {
        minutes->lineEdit()->selectAll();
        // An entry's text: Enter would otherwise choose the entry.
        QTest::keyClicks(minutes->lineEdit(), QStringLiteral("30"));
    }

    QWidget *target = &popup;
    if (focus == CShowInfodlg::IDC_MINUTES)
        target = minutes->lineEdit();
    else if (focus != 0)
        target = popup.findChild<QWidget *>(QString::number(focus));
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key(key));

    QVERIFY(popup.isVisible());
    QCOMPARE(popup.m_bShow, 1);
    QVERIFY(!popup.SnoozeDeadline().has_value());
    QCOMPARE(popup.result(), 0);
    QCOMPARE(minutes->count(), 5);
    QCOMPARE(popup.SnoozeMinutesChosen(), 5);
    QVERIFY(f.Rows().front().endsWith(QStringLiteral("|1")));
}

void TestShowInfoDlg::closeDoesNothing()
{
    AlertsFixture f;
    f.Add(QStringLiteral("甲"), QStringLiteral("正文"), ReminderBegin(), ReminderEnd());
    f.m_store.Reload();
    f.m_board->CreateDuePopups(f.m_now);
    CShowInfodlg &popup = f.Popup(0);
    QVERIFY(!popup.close());
    QVERIFY(popup.isVisible());
    QCOMPARE(f.m_board->Popups().size(), size_t(1));
}

QTEST_MAIN(TestShowInfoDlg)
#include "tst_showinfodlg.moc"
