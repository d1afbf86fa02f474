#include "calendar/calendarinput.h"
#include "calendar/calendarlayout.h"
#include "calendar/monthreminders.h"
#include "tests/support/listsnapshot.h"
#include "tests/support/suiteguard.h"

#include <QDateTime>
#include <QTest>

#include <optional>

// The desk window of these tests: 400 by 380 at (500, 200), so W 50 and H 40; its full view is
// 1920 by 1000, so W 274 and H 125.
//
// Normal view, client pixels:    drag handle (0,0)-(50,40), collapse toggle (0,40)-(50,80),
//   previous year (50,10)-(75,30), previous month (75,10)-(100,30), title (100,10)-(225,32),
//   next month (225,10)-(250,30), next year (250,10)-(275,30), today (275,10)-(350,50),
//   full view (350,0)-(400,40), weekday names (50,40)-(400,80), day cells (50,80)-(400,320),
//   grip (0,280)-(50,320), lines (50,320)-(400,340), (50,340)-(400,360), (50,360)-(400,380).
// Full view: previous year (274,31)-(411,93), title (548,31)-(1233,102), next year
//   (1370,31)-(1507,93), today (1507,31)-(1781,93), restore (1781,0)-(1918,62), weekday names
//   (0,125)-(1918,250), day cells (0,250)-(1918,1000); the drag handle, collapse toggle,
//   full-view button, grip and lines keep their normal places.

using namespace Qt::StringLiterals;

enum class View { Normal, Collapsed, Full };

namespace {

constexpr CalendarDate kToday{2026, 12, 24};
constexpr int kNoDay = NoDay;
constexpr QPoint kWindowOrigin(500, 200);

CalendarViewState MakeState(View view, int year, int month, int day)
{
    CalendarViewState s;
    s.year = quint16(year);
    s.month = quint16(month);
    s.day = quint16(day);
    s.windowLeft = kWindowOrigin.x();
    s.windowTop = kWindowOrigin.y();
    s.windowWidth = 400;
    s.windowHeight = 380;
    s.fullWidth = 1920;
    s.fullHeight = 1000;
    LayoutNormalRegions(s);
    if (view == View::Collapsed)
        s.expanded = false;
    if (view == View::Full) {
        s.fullView = true;
        LayoutFullRegions(s);
    }
    return s;
}

// A reminder from 09:00 to 10:00 of kToday.
PlanItem Reminder(int id, const QString &title)
{
    PlanItem item;
    item.ID = id;
    item.Title = title;
    item.BeginDate = QDateTime(QDate(2026, 12, 24), QTime(9, 0)).toSecsSinceEpoch();
    item.EndDate = item.BeginDate + 3600;
    return item;
}

const MonthReminders kNoReminders;

} // namespace

char *toString(LeftDownAction a)
{
    static const char *const names[] = {"None", "StartMove", "Redraw", "EnterFullView",
                                        "LeaveFullView", "StartResize", "OpenReminder"};
    return qstrdup(names[int(a)]);
}

char *toString(MenuVariant v)
{
    static const char *const names[] = {"None", "Full", "WithoutAddQuery", "Day"};
    return qstrdup(names[int(v)]);
}

char *toString(CursorShape c)
{
    static const char *const names[] = {"Default", "ResizeNeSw", "Move", "Hand"};
    return qstrdup(names[int(c)]);
}

class TestCalendarInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void leftDown_data();
    void leftDown();
    void reminderLine_data();
    void reminderLine();
    void resizeStep_data();
    void resizeStep();
    void resizeAnchorMovesOn();
    void resizeWorkedExample();
    void resizeStepsOnlyWhileResizing();
    void rightDown_data();
    void rightDown();
    void cursor_data();
    void cursor();
    void hover_data();
    void hover();
    void tickRegions_data();
    void tickRegions();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestCalendarInput::leftDown_data()
{
    QTest::addColumn<View>("view");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("expectedYear");
    QTest::addColumn<int>("expectedMonth");
    QTest::addColumn<int>("expectedDay");
    QTest::addColumn<bool>("fullView");
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<LeftDownAction>("action");

    using A = LeftDownAction;
    const auto row = [](const char *name, View view, int y, int m, int d, QPoint p, int ey, int em,
                        int ed, A action) {
        QTest::newRow(name) << view << y << m << d << p << ey << em << ed
                            << (view == View::Full) << (view != View::Collapsed) << action;
    };
    const auto viewRow = [](const char *name, View view, QPoint p, bool fullView, bool expanded,
                            A action) {
        QTest::newRow(name) << view << 2024 << 3 << 15 << p << 2024 << 3 << 15 << fullView
                            << expanded << action;
    };
    const View N = View::Normal, F = View::Full, C = View::Collapsed;

    row("previous month from January 2024: December 2023, no day",
        N, 2024, 1, 15, {80, 20}, 2023, 12, kNoDay, A::Redraw);
    row("next month from December 2024: January 2025",
        N, 2024, 12, 15, {230, 20}, 2025, 1, kNoDay, A::Redraw);
    row("previous year from May 1900: January 1900",
        N, 1900, 5, 15, {60, 20}, 1900, 1, kNoDay, A::Redraw);
    row("previous year from May 1901: May 1900",
        N, 1901, 5, 15, {60, 20}, 1900, 5, kNoDay, A::Redraw);
    row("previous month from January 1900 stays",
        N, 1900, 1, 15, {80, 20}, 1900, 1, kNoDay, A::Redraw);
    row("previous month from February 1900: January 1900",
        N, 1900, 2, 15, {80, 20}, 1900, 1, kNoDay, A::Redraw);
    row("next year from March 2099: December 2099",
        N, 2099, 3, 15, {260, 20}, 2099, 12, kNoDay, A::Redraw);
    row("next year from March 2098: March 2099",
        N, 2098, 3, 15, {260, 20}, 2099, 3, kNoDay, A::Redraw);
    row("next month from December 2099 stays",
        N, 2099, 12, 15, {230, 20}, 2099, 12, kNoDay, A::Redraw);
    row("next month from November 2099: December 2099",
        N, 2099, 11, 15, {230, 20}, 2099, 12, kNoDay, A::Redraw);
    row("next month from December 1899: January 1900",
        N, 1899, 12, 31, {230, 20}, 1900, 1, kNoDay, A::Redraw);
    row("grey 31 December 1899 in January 1900: December 1899, no clamp",
        N, 1900, 1, 15, {60, 90}, 1899, 12, 31, A::Redraw);
    row("grey 25 February in March 2024: February 2024, the 25th",
        N, 2024, 3, 15, {60, 90}, 2024, 2, 25, A::Redraw);
    row("6 March in March 2024",
        N, 2024, 3, 15, {210, 130}, 2024, 3, 6, A::Redraw);
    row("last pixel of cell 41 in March 2024: grey 6 April",
        N, 2024, 3, 15, {399, 319}, 2024, 4, 6, A::Redraw);
    row("today button from March 2024", N, 2024, 3, 15, {300, 30}, 2026, 12, 24, A::Redraw);
    row("today button where it reaches over the weekday names",
        N, 1950, 6, kNoDay, {300, 45}, 2026, 12, 24, A::Redraw);
    row("weekday names: nothing", N, 2024, 3, 15, {60, 50}, 2024, 3, 15, A::None);
    row("title box: nothing", N, 2024, 3, 15, {150, 20}, 2024, 3, 15, A::None);
    row("side strip between toggle and grip: nothing",
        N, 2024, 3, 15, {10, 150}, 2024, 3, 15, A::None);
    viewRow("full-view button", N, {390, 20}, true, true, A::EnterFullView);
    viewRow("collapse toggle collapses", N, {10, 60}, false, false, A::Redraw);
    viewRow("collapse toggle expands", C, {10, 60}, false, true, A::Redraw);
    viewRow("drag handle moves", N, {10, 10}, false, true, A::StartMove);
    viewRow("collapsed: drag handle moves", C, {10, 10}, false, false, A::StartMove);
    viewRow("collapsed: the hidden day cells take no click", C, {210, 130}, false, false, A::None);
    viewRow("collapsed: the hidden next-month button takes no click",
            C, {230, 20}, false, false, A::None);
    viewRow("collapsed: the hidden grip takes no click", C, {10, 300}, false, false, A::None);

    viewRow("full: restore button", F, {1800, 20}, false, true, A::LeaveFullView);
    viewRow("full: the drag handle's old place still moves", F, {10, 10}, true, true, A::StartMove);
    viewRow("full: the collapse toggle's old place still toggles", F, {10, 60}, true, false, A::Redraw);
    viewRow("full: the full-view button's old place", F, {380, 10}, true, true, A::EnterFullView);
    row("full: previous year", F, 2024, 3, 15, {300, 50}, 2023, 3, kNoDay, A::Redraw);
    row("full: next year", F, 2024, 3, 15, {1400, 50}, 2025, 3, kNoDay, A::Redraw);
    row("full: today button", F, 2024, 3, 15, {1600, 50}, 2026, 12, 24, A::Redraw);
    row("full: 6 March", F, 2024, 3, 15, {900, 400}, 2024, 3, 6, A::Redraw);
    row("full: grey 25 February switches the month", F, 2024, 3, 15, {100, 300}, 2024, 2, 25, A::Redraw);
    row("full: the grip's old place selects the day beneath",
        F, 2024, 3, 15, {10, 300}, 2024, 2, 25, A::Redraw);
    row("full: line 1's old place selects the day beneath",
        F, 2024, 3, 15, {300, 330}, 2024, 2, 26, A::Redraw);
    row("full: weekday names: nothing", F, 2024, 3, 15, {900, 200}, 2024, 3, 15, A::None);
    row("full: title band beside the buttons: nothing",
        F, 2024, 3, 15, {1300, 10}, 2024, 3, 15, A::None);
    row("full: the two pixels beyond seven columns: nothing",
        F, 2024, 3, 15, {1918, 500}, 2024, 3, 15, A::None);
}

void TestCalendarInput::leftDown()
{
    QFETCH(View, view);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QPoint, point);
    QFETCH(int, expectedYear);
    QFETCH(int, expectedMonth);
    QFETCH(int, expectedDay);
    QFETCH(bool, fullView);
    QFETCH(bool, expanded);
    QFETCH(LeftDownAction, action);

    CalendarViewState s = MakeState(view, year, month, day);
    const LeftDownResult result = HandleLeftDown(s, kNoReminders, point, point + kWindowOrigin, kToday);
    QCOMPARE(result.action, action);
    QCOMPARE(int(s.year), expectedYear);
    QCOMPARE(int(s.month), expectedMonth);
    QCOMPARE(int(s.day), expectedDay);
    QCOMPARE(s.fullView, fullView);
    QCOMPARE(s.expanded, expanded);
    QVERIFY(!s.resizing);
    QCOMPARE(s.windowLeft, 500);
    QCOMPARE(s.windowWidth, 400);
}

void TestCalendarInput::reminderLine_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("opens"); // the title of the reminder opened, empty for none

    const QPoint line1(100, 330), line2(100, 350), line3(100, 370);
    QTest::newRow("two reminders: line 1 edits A") << 2 << 1 << line1 << u"A"_s;
    QTest::newRow("two reminders: line 2 edits B") << 2 << 1 << line2 << u"B"_s;
    QTest::newRow("two reminders: line 3 does nothing") << 2 << 1 << line3 << QString();
    QTest::newRow("no reminders: line 1 does nothing") << 0 << 1 << line1 << QString();
    QTest::newRow("three reminders do not rotate") << 3 << 7 << line1 << u"A"_s;
    QTest::newRow("three reminders: line 3 edits C") << 3 << 7 << line3 << u"C"_s;
    QTest::newRow("five reminders, rotation 7: line 1 edits C") << 5 << 7 << line1 << u"C"_s;
    QTest::newRow("five reminders, rotation 7: line 3 edits E") << 5 << 7 << line3 << u"E"_s;
    QTest::newRow("four reminders, rotation 3: line 2 wraps to A") << 4 << 3 << line2 << u"A"_s;
    QTest::newRow("line 3's last pixel") << 3 << 1 << QPoint(399, 379) << u"C"_s;
    QTest::newRow("line 1's last row is still line 1") << 3 << 1 << QPoint(100, 339) << u"A"_s;
}

void TestCalendarInput::reminderLine()
{
    QFETCH(int, count);
    QFETCH(int, rotation);
    QFETCH(QPoint, point);
    QFETCH(QString, opens);

    CalendarViewState s = MakeState(View::Normal, 2026, 12, 24);
    std::vector<PlanItem> plans;
    for (int i = 0; i < count; ++i)
        plans.push_back(Reminder(100 + i, QString(QChar(u'A' + i))));
    MonthReminders month;
    month.Update(MakeSnapshot(plans), {kToday, 2026, 12});
    QCOMPARE(int(month.Today().size()), count);
    s.lineRotation = quint32(rotation);

    const LeftDownResult result = HandleLeftDown(s, month, point, point + kWindowOrigin, kToday);
    if (opens.isEmpty()) {
        QCOMPARE(result.action, LeftDownAction::None);
    } else {
        QCOMPARE(result.action, LeftDownAction::OpenReminder);
        QVERIFY(result.reminderIndex >= 0 && result.reminderIndex < count);
        QCOMPARE(month.Today()[std::size_t(result.reminderIndex)].plan.Title, opens);
    }
    QCOMPARE(int(s.day), 24);
    QCOMPARE(s.lineRotation, quint32(rotation));
}

void TestCalendarInput::resizeStep_data()
{
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<QRect>("placement");

    // From 400 by 380 at (500, 200).
    const QRect unchanged(500, 200, 400, 380);
    QTest::newRow("40 left and 30 down: wider and taller") << QPoint(-40, 30) << QRect(460, 200, 440, 410);
    QTest::newRow("40 right and 30 up: narrower and shorter") << QPoint(40, -30) << QRect(540, 200, 360, 350);
    QTest::newRow("no movement") << QPoint(0, 0) << unchanged;
    QTest::newRow("Height 151 applies") << QPoint(0, -229) << QRect(500, 200, 400, 151);
    QTest::newRow("Height 150 is dropped") << QPoint(0, -230) << unchanged;
    QTest::newRow("Width 151 applies") << QPoint(249, 0) << QRect(749, 200, 151, 380);
    QTest::newRow("Width 150 is dropped") << QPoint(250, 0) << unchanged;
    QTest::newRow("Height 150 drops the wider width too") << QPoint(-40, -230) << unchanged;
    QTest::newRow("Width 150 drops the taller height too") << QPoint(250, 30) << unchanged;
}

void TestCalendarInput::resizeStep()
{
    QFETCH(QPoint, drag);
    QFETCH(QRect, placement);

    CalendarViewState s = MakeState(View::Normal, 2026, 12, 24);
    const QPoint grip(10, 300);
    const QPoint anchor = grip + kWindowOrigin;
    QCOMPARE(HandleLeftDown(s, kNoReminders, grip, anchor, kToday).action, LeftDownAction::StartResize);
    QVERIFY(s.resizing);
    QCOMPARE(s.resizeAnchor, anchor);

    QVERIFY(ResizeStep(s, anchor + drag));
    QCOMPARE(QRect(s.windowLeft, s.windowTop, s.windowWidth, s.windowHeight), placement);
    QCOMPARE(s.resizeAnchor, anchor + drag);
    QVERIFY(s.resizing);
}

void TestCalendarInput::resizeAnchorMovesOn()
{
    CalendarViewState s = MakeState(View::Normal, 2026, 12, 24);
    s.resizing = true;
    s.resizeAnchor = QPoint(510, 500);

    QVERIFY(ResizeStep(s, QPoint(510, 270))); // height 150: dropped
    QCOMPARE(s.windowHeight, 380);
    QVERIFY(ResizeStep(s, QPoint(510, 280))); // 10 down from where the cursor now is
    QCOMPARE(s.windowHeight, 390);

    QVERIFY(ResizeStep(s, QPoint(490, 295)));
    QVERIFY(ResizeStep(s, QPoint(470, 310)));
    QCOMPARE(QRect(s.windowLeft, s.windowTop, s.windowWidth, s.windowHeight),
             QRect(460, 200, 440, 420));
}

void TestCalendarInput::resizeWorkedExample()
{
    CalendarViewState s = MakeState(View::Normal, 2026, 12, 24);
    const QPoint grip(25, 300);
    QCOMPARE(HandleLeftDown(s, kNoReminders, grip, grip + kWindowOrigin, kToday).action,
             LeftDownAction::StartResize);
    QVERIFY(ResizeStep(s, grip + kWindowOrigin + QPoint(-40, 30)));
    LayoutNormalRegions(s);

    QVERIFY(HandleLeftUp(s));
    QVERIFY(!s.resizing);
    QCOMPARE(QRect(s.windowLeft, s.windowTop, s.windowWidth, s.windowHeight),
             QRect(460, 200, 440, 410));
    // The image, and with it the window, is 8W by trunc(9.5H) for W 55 and H 43.
    QCOMPARE(CompositionTarget(s), QRect(460, 200, 440, 408));

    QVERIFY(!HandleLeftUp(s));
}

void TestCalendarInput::resizeStepsOnlyWhileResizing()
{
    CalendarViewState s = MakeState(View::Normal, 2026, 12, 24);
    s.resizeAnchor = QPoint(510, 500);
    QVERIFY(!ResizeStep(s, QPoint(470, 530)));
    QCOMPARE(QRect(s.windowLeft, s.windowTop, s.windowWidth, s.windowHeight),
             QRect(500, 200, 400, 380));
    QCOMPARE(s.resizeAnchor, QPoint(510, 500));
    QVERIFY(!HandleLeftUp(s));
}

void TestCalendarInput::rightDown_data()
{
    QTest::addColumn<View>("view");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<MenuVariant>("menu");
    QTest::addColumn<int>("expectedMonth");
    QTest::addColumn<int>("expectedDay");

    // March 2024 with no day selected.
    using M = MenuVariant;
    const View N = View::Normal, F = View::Full, C = View::Collapsed;
    QTest::newRow("normal: drag handle") << N << QPoint(10, 10) << M::WithoutAddQuery << 3 << kNoDay;
    QTest::newRow("normal: 6 March is selected") << N << QPoint(210, 130) << M::Day << 3 << 6;
    QTest::newRow("normal: 31 March is selected") << N << QPoint(60, 280) << M::Day << 3 << 31;
    QTest::newRow("normal: grey 25 February does nothing") << N << QPoint(60, 90) << M::None << 3 << kNoDay;
    QTest::newRow("normal: grey 1 April does nothing") << N << QPoint(110, 280) << M::None << 3 << kNoDay;
    QTest::newRow("normal: title box") << N << QPoint(150, 20) << M::None << 3 << kNoDay;
    QTest::newRow("normal: collapse toggle") << N << QPoint(10, 60) << M::None << 3 << kNoDay;
    QTest::newRow("normal: grip") << N << QPoint(10, 300) << M::None << 3 << kNoDay;
    QTest::newRow("normal: weekday names") << N << QPoint(60, 50) << M::None << 3 << kNoDay;
    QTest::newRow("normal: reminder line") << N << QPoint(100, 330) << M::None << 3 << kNoDay;
    QTest::newRow("full: 6 March is selected") << F << QPoint(900, 400) << M::Full << 3 << 6;
    QTest::newRow("full: grey 25 February does nothing") << F << QPoint(100, 300) << M::None << 3 << kNoDay;
    QTest::newRow("full: the drag handle's old place") << F << QPoint(10, 10) << M::None << 3 << kNoDay;
    QTest::newRow("full: title box") << F << QPoint(800, 50) << M::None << 3 << kNoDay;
    QTest::newRow("collapsed: drag handle") << C << QPoint(10, 10) << M::WithoutAddQuery << 3 << kNoDay;
    QTest::newRow("collapsed: a hidden day") << C << QPoint(210, 130) << M::None << 3 << kNoDay;
}

void TestCalendarInput::rightDown()
{
    QFETCH(View, view);
    QFETCH(QPoint, point);
    QFETCH(MenuVariant, menu);
    QFETCH(int, expectedMonth);
    QFETCH(int, expectedDay);

    CalendarViewState s = MakeState(view, 2024, 3, NoDay);
    QCOMPARE(HandleRightDown(s, point), menu);
    QCOMPARE(int(s.year), 2024);
    QCOMPARE(int(s.month), expectedMonth);
    QCOMPARE(int(s.day), expectedDay);
    QCOMPARE(s.fullView, view == View::Full);
    QCOMPARE(s.expanded, view != View::Collapsed);
}

void TestCalendarInput::cursor_data()
{
    QTest::addColumn<View>("view");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<CursorShape>("shape");

    using C = CursorShape;
    const View N = View::Normal, F = View::Full;
    QTest::newRow("normal: title box") << N << QPoint(150, 20) << C::Default;
    QTest::newRow("normal: title box's last pixel") << N << QPoint(224, 31) << C::Default;
    QTest::newRow("normal: next month, right of the title") << N << QPoint(225, 20) << C::Hand;
    QTest::newRow("normal: below the title box") << N << QPoint(150, 32) << C::Hand;
    QTest::newRow("normal: grip") << N << QPoint(10, 300) << C::ResizeNeSw;
    QTest::newRow("normal: grip's top row") << N << QPoint(10, 280) << C::ResizeNeSw;
    QTest::newRow("normal: above the grip") << N << QPoint(10, 279) << C::Hand;
    QTest::newRow("normal: drag handle") << N << QPoint(10, 10) << C::Move;
    QTest::newRow("normal: drag handle's last pixel") << N << QPoint(49, 39) << C::Move;
    QTest::newRow("normal: collapse toggle") << N << QPoint(10, 40) << C::Hand;
    QTest::newRow("normal: Sunday's name") << N << QPoint(50, 50) << C::Default;
    QTest::newRow("normal: Saturday's name, last pixel") << N << QPoint(399, 79) << C::Default;
    QTest::newRow("normal: below the weekday names") << N << QPoint(60, 80) << C::Hand;
    QTest::newRow("normal: today button over the weekday names") << N << QPoint(300, 45) << C::Default;
    QTest::newRow("normal: today button in the title band") << N << QPoint(300, 30) << C::Hand;
    QTest::newRow("normal: day cell") << N << QPoint(210, 130) << C::Hand;
    QTest::newRow("normal: reminder line") << N << QPoint(100, 330) << C::Hand;
    QTest::newRow("normal: full-view button") << N << QPoint(390, 20) << C::Hand;
    QTest::newRow("full: title box") << F << QPoint(800, 50) << C::Default;
    QTest::newRow("full: Sunday's name") << F << QPoint(0, 125) << C::Default;
    QTest::newRow("full: Saturday's name, last pixel") << F << QPoint(1917, 249) << C::Default;
    QTest::newRow("full: right of Saturday's name") << F << QPoint(1918, 200) << C::Hand;
    QTest::newRow("full: where the normal weekday names were") << F << QPoint(60, 50) << C::Hand;
    QTest::newRow("full: day cell") << F << QPoint(900, 400) << C::Hand;
    QTest::newRow("full: restore button") << F << QPoint(1800, 20) << C::Hand;
    QTest::newRow("full: the drag handle's old place") << F << QPoint(10, 10) << C::Move;
    QTest::newRow("full: the grip's old place") << F << QPoint(10, 300) << C::ResizeNeSw;
    QTest::newRow("collapsed: drag handle") << View::Collapsed << QPoint(10, 10) << C::Move;
    QTest::newRow("collapsed: collapse toggle") << View::Collapsed << QPoint(10, 60) << C::Hand;
    QTest::newRow("collapsed: the hidden grip") << View::Collapsed << QPoint(10, 300) << C::Default;
}

void TestCalendarInput::cursor()
{
    QFETCH(View, view);
    QFETCH(QPoint, point);
    QFETCH(CursorShape, shape);
    QCOMPARE(CursorAt(MakeState(view, 2024, 3, 15), point), shape);
}

void TestCalendarInput::hover_data()
{
    QTest::addColumn<View>("view");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("redraw");

    const View N = View::Normal, F = View::Full;
    QTest::newRow("normal: grip") << N << QPoint(10, 300) << true;
    QTest::newRow("normal: grip's last pixel") << N << QPoint(49, 319) << true;
    QTest::newRow("normal: the day right of the grip") << N << QPoint(50, 300) << false;
    QTest::newRow("normal: line 1") << N << QPoint(100, 330) << true;
    QTest::newRow("normal: line 2") << N << QPoint(100, 350) << true;
    QTest::newRow("normal: line 3's last pixel") << N << QPoint(399, 379) << true;
    QTest::newRow("normal: today button") << N << QPoint(300, 30) << true;
    QTest::newRow("normal: today button's last row") << N << QPoint(300, 49) << true;
    QTest::newRow("normal: below the today button") << N << QPoint(300, 50) << false;
    QTest::newRow("normal: day cell") << N << QPoint(210, 130) << false;
    QTest::newRow("normal: title box") << N << QPoint(150, 20) << false;
    QTest::newRow("normal: drag handle") << N << QPoint(10, 10) << false;
    QTest::newRow("full: today button") << F << QPoint(1600, 50) << true;
    QTest::newRow("full: title box") << F << QPoint(800, 50) << false;
    QTest::newRow("collapsed: the hidden today button") << View::Collapsed << QPoint(300, 30) << false;
}

void TestCalendarInput::hover()
{
    QFETCH(View, view);
    QFETCH(QPoint, point);
    QFETCH(bool, redraw);
    QCOMPARE(HoverNeedsRedraw(MakeState(view, 2024, 3, 15), point), redraw);
}

void TestCalendarInput::tickRegions_data()
{
    QTest::addColumn<View>("view");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("inDragHandle");
    QTest::addColumn<bool>("inReminderLine");

    const View N = View::Normal, F = View::Full;
    QTest::newRow("normal: drag handle") << N << QPoint(10, 10) << true << false;
    QTest::newRow("normal: drag handle's last pixel") << N << QPoint(49, 39) << true << false;
    QTest::newRow("normal: right of the drag handle") << N << QPoint(50, 39) << false << false;
    QTest::newRow("normal: below the drag handle") << N << QPoint(10, 40) << false << false;
    QTest::newRow("normal: line 1's first pixel") << N << QPoint(50, 320) << false << true;
    QTest::newRow("normal: line 3's last pixel") << N << QPoint(399, 379) << false << true;
    QTest::newRow("normal: above line 1") << N << QPoint(100, 319) << false << false;
    QTest::newRow("normal: right of the lines") << N << QPoint(400, 370) << false << false;
    QTest::newRow("normal: left of the lines") << N << QPoint(49, 330) << false << false;
    QTest::newRow("full: the drag handle's old place") << F << QPoint(10, 10) << true << false;
    QTest::newRow("full: line 1's old place") << F << QPoint(100, 330) << false << true;
}

void TestCalendarInput::tickRegions()
{
    QFETCH(View, view);
    QFETCH(QPoint, point);
    QFETCH(bool, inDragHandle);
    QFETCH(bool, inReminderLine);
    const CalendarViewState s = MakeState(view, 2024, 3, 15);
    QCOMPARE(InDragHandle(s, point), inDragHandle);
    QCOMPARE(InReminderLine(s, point), inReminderLine);
}

QTEST_APPLESS_MAIN(TestCalendarInput)
#include "tst_calendarinput.moc"
