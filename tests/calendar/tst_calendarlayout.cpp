#include "calendar/calendarlayout.h"
#include "tests/support/suiteguard.h"

#include <QTest>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

CalendarViewState NormalState(int left, int top, int width, int height)
{
    CalendarViewState s;
    s.windowLeft = left;
    s.windowTop = top;
    s.windowWidth = width;
    s.windowHeight = height;
    s.fullWidth = 1920;
    s.fullHeight = 1000;
    return s;
}

RegionRect Region(const CalendarViewState &s, const QString &name)
{
    if (name == u"drag handle") return s.dragHandle;
    if (name == u"collapse toggle") return s.collapseToggle;
    if (name == u"previous year") return s.prevYear;
    if (name == u"previous month") return s.prevMonth;
    if (name == u"title box") return s.titleBox;
    if (name == u"next month") return s.nextMonth;
    if (name == u"next year") return s.nextYear;
    if (name == u"today") return s.todayButton;
    if (name == u"full view") return s.fullViewButton;
    if (name == u"restore") return s.restoreButton;
    if (name == u"line 1") return s.reminderLines[0];
    if (name == u"line 2") return s.reminderLines[1];
    if (name == u"line 3") return s.reminderLines[2];
    if (name == u"grip") return s.resizeGrip;
    qFatal("no region %s", qPrintable(name));
}

const QStringList kRegionNames = {
    u"drag handle"_s, u"collapse toggle"_s, u"previous year"_s, u"previous month"_s,
    u"title box"_s, u"next month"_s, u"next year"_s, u"today"_s, u"full view"_s,
    u"restore"_s, u"line 1"_s, u"line 2"_s, u"line 3"_s, u"grip"_s};

} // namespace

namespace QTest {
template <>
char *toString(const RegionRect &r)
{
    return qstrdup(qPrintable(QStringLiteral("(%1, %2, %3, %4)")
                                  .arg(r.left).arg(r.top).arg(r.right).arg(r.bottom)));
}
template <>
char *toString(const FontBox &b)
{
    return qstrdup(qPrintable(QStringLiteral("%1 by %2").arg(b.width).arg(b.height)));
}
} // namespace QTest

class TestCalendarLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void normalRegions_data();
    void normalRegions();
    void normalUnitsAndFontBox_data();
    void normalUnitsAndFontBox();
    void fullRegions_data();
    void fullRegions();
    void fullUnitsAndFontBox();
    void layoutsLeaveTheOtherViewsRegions();
    void compositionTarget_data();
    void compositionTarget();
    void fitDayFontSize_data();
    void fitDayFontSize();
    void dayCellAt_data();
    void dayCellAt();
    void headerCellRect_data();
    void headerCellRect();
    void almanacCell_data();
    void almanacCell();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestCalendarLayout::normalRegions_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("region");
    QTest::addColumn<RegionRect>("expected");

    const auto row = [](const char *name, int w, int h, const char *region, RegionRect r) {
        QTest::newRow(name) << w << h << QString::fromUtf8(region) << r;
    };
    // 400 by 380: W 50, H 40.
    row("400x380 drag handle", 400, 380, "drag handle", {0, 0, 50, 40});
    row("400x380 collapse toggle", 400, 380, "collapse toggle", {0, 40, 50, 80});
    row("400x380 previous year", 400, 380, "previous year", {50, 10, 75, 30});
    row("400x380 previous month", 400, 380, "previous month", {75, 10, 100, 30});
    row("400x380 title box", 400, 380, "title box", {100, 10, 225, 32});
    row("400x380 next month", 400, 380, "next month", {225, 10, 250, 30});
    row("400x380 next year", 400, 380, "next year", {250, 10, 275, 30});
    row("400x380 today reaches into the weekday row", 400, 380, "today", {275, 10, 350, 50});
    row("400x380 full view", 400, 380, "full view", {350, 0, 400, 40});
    row("400x380 line 1", 400, 380, "line 1", {50, 320, 400, 340});
    row("400x380 line 2", 400, 380, "line 2", {50, 340, 400, 360});
    row("400x380 line 3", 400, 380, "line 3", {50, 360, 400, 380});
    row("400x380 grip", 400, 380, "grip", {0, 280, 50, 320});
    // 440 by 410: W 55, H 43; the half units truncate (4.5W = 247.5, 8.5H = 365.5).
    row("440x410 previous year", 440, 410, "previous year", {55, 10, 82, 31});
    row("440x410 title box", 440, 410, "title box", {110, 10, 247, 34});
    row("440x410 next month", 440, 410, "next month", {247, 10, 275, 31});
    row("440x410 next year", 440, 410, "next year", {275, 10, 302, 31});
    row("440x410 today", 440, 410, "today", {302, 10, 385, 53});
    row("440x410 full view", 440, 410, "full view", {385, 0, 440, 43});
    row("440x410 line 1", 440, 410, "line 1", {55, 344, 440, 365});
    row("440x410 line 2", 440, 410, "line 2", {55, 365, 440, 387});
    row("440x410 line 3", 440, 410, "line 3", {55, 387, 440, 408});
    row("440x410 grip", 440, 410, "grip", {0, 301, 55, 344});
}

void TestCalendarLayout::normalRegions()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, region);
    QFETCH(RegionRect, expected);
    CalendarViewState s = NormalState(500, 200, width, height);
    LayoutNormalRegions(s);
    QCOMPARE(Region(s, region), expected);
}

void TestCalendarLayout::normalUnitsAndFontBox_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("unitWidth");
    QTest::addColumn<int>("unitHeight");
    QTest::addColumn<FontBox>("box");
    QTest::newRow("400x380: 380 / 9.5 is 40") << 400 << 380 << 50 << 40 << FontBox{25, 20};
    QTest::newRow("407x389: both round down") << 407 << 389 << 50 << 40 << FontBox{25, 20};
    QTest::newRow("408x390: next units up") << 408 << 390 << 51 << 41 << FontBox{25, 20};
    QTest::newRow("440x410") << 440 << 410 << 55 << 43 << FontBox{27, 21};
}

void TestCalendarLayout::normalUnitsAndFontBox()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, unitWidth);
    QFETCH(int, unitHeight);
    QFETCH(FontBox, box);
    CalendarViewState s = NormalState(0, 0, width, height);
    QCOMPARE(LayoutNormalRegions(s), box);
    QCOMPARE(s.unitWidth, unitWidth);
    QCOMPARE(s.unitHeight, unitHeight);
}

void TestCalendarLayout::fullRegions_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<RegionRect>("expected");
    // 1920 by 1000: W 274, H 125.
    QTest::newRow("previous year") << u"previous year"_s << RegionRect{274, 31, 411, 93};
    QTest::newRow("previous month") << u"previous month"_s << RegionRect{411, 31, 548, 93};
    QTest::newRow("title box") << u"title box"_s << RegionRect{548, 31, 1233, 102};
    QTest::newRow("next month") << u"next month"_s << RegionRect{1233, 31, 1370, 93};
    QTest::newRow("next year") << u"next year"_s << RegionRect{1370, 31, 1507, 93};
    QTest::newRow("today stays in the title band") << u"today"_s << RegionRect{1507, 31, 1781, 93};
    QTest::newRow("restore") << u"restore"_s << RegionRect{1781, 0, 1918, 62};
}

void TestCalendarLayout::fullRegions()
{
    QFETCH(QString, region);
    QFETCH(RegionRect, expected);
    CalendarViewState s = NormalState(500, 200, 400, 380);
    LayoutNormalRegions(s);
    LayoutFullRegions(s);
    QCOMPARE(Region(s, region), expected);
}

void TestCalendarLayout::fullUnitsAndFontBox()
{
    CalendarViewState s = NormalState(500, 200, 400, 380);
    LayoutNormalRegions(s);
    QCOMPARE(LayoutFullRegions(s), (FontBox{30, 18}));
    QCOMPARE(s.unitWidth, 274);
    QCOMPARE(s.unitHeight, 125);
}

void TestCalendarLayout::layoutsLeaveTheOtherViewsRegions()
{
    CalendarViewState s = NormalState(500, 200, 400, 380);
    LayoutNormalRegions(s);
    const CalendarViewState normal = s;
    LayoutFullRegions(s);
    const QStringList fullOnly = {u"previous year"_s, u"previous month"_s, u"title box"_s,
                                  u"next month"_s, u"next year"_s, u"today"_s, u"restore"_s};
    for (const QString &name : kRegionNames) {
        if (!fullOnly.contains(name))
            QCOMPARE(Region(s, name), Region(normal, name));
    }
    QCOMPARE(s.windowWidth, 400);
    QCOMPARE(s.windowHeight, 380);

    // Back to a resized normal view: the restore button keeps its full-view place.
    s.windowWidth = 440;
    s.windowHeight = 410;
    LayoutNormalRegions(s);
    QCOMPARE(s.restoreButton, (RegionRect{1781, 0, 1918, 62}));
    QCOMPARE(s.dragHandle, (RegionRect{0, 0, 55, 43}));
}

void TestCalendarLayout::compositionTarget_data()
{
    QTest::addColumn<bool>("fullView");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QRect>("target");
    QTest::newRow("400x380: exact multiples") << false << 400 << 380 << QRect(500, 200, 400, 380);
    QTest::newRow("407x389: 7 narrower and 9 shorter")
        << false << 407 << 389 << QRect(500, 200, 400, 380);
    QTest::newRow("408x390: 9.5 x 41 truncates to 389")
        << false << 408 << 390 << QRect(500, 200, 408, 389);
    QTest::newRow("440x410: 9.5 x 43 truncates to 408")
        << false << 440 << 410 << QRect(500, 200, 440, 408);
    QTest::newRow("full view: the whole area at the origin")
        << true << 400 << 380 << QRect(0, 0, 1920, 1000);
}

void TestCalendarLayout::compositionTarget()
{
    QFETCH(bool, fullView);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QRect, target);
    CalendarViewState s = NormalState(500, 200, width, height);
    LayoutNormalRegions(s);
    if (fullView) {
        s.fullView = true;
        LayoutFullRegions(s);
    }
    QCOMPARE(CompositionTarget(s), target);
    QCOMPARE(s.windowWidth, width);
    QCOMPARE(s.windowHeight, height);
}

void TestCalendarLayout::fitDayFontSize_data()
{
    // The fake measures "12" at s pixels as (perPixelWidth * s) by (perPixelHeight * s), except
    // that trial `oversized` (when not 0) measures far larger than any box.
    QTest::addColumn<FontBox>("box");
    QTest::addColumn<double>("perPixelWidth");
    QTest::addColumn<double>("perPixelHeight");
    QTest::addColumn<int>("oversized");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("lastTrial");

    QTest::newRow("height limits: 20 fits 20 exactly, 21 does not")
        << FontBox{25, 20} << 1.0 << 1.0 << 0 << 20 << 21;
    QTest::newRow("width limits: 25 fits 25 exactly, 26 does not")
        << FontBox{25, 20} << 1.0 << 0.5 << 0 << 25 << 26;
    QTest::newRow("fractional measure: both sides reach the box at 24")
        << FontBox{30, 18} << 1.25 << 0.75 << 0 << 24 << 25;
    QTest::newRow("stops at the first misfit though later trials fit")
        << FontBox{25, 20} << 1.0 << 1.0 << 5 << 4 << 5;
    QTest::newRow("trial 1 misfits: 0") << FontBox{0, 0} << 1.0 << 1.0 << 0 << 0 << 1;
    QTest::newRow("trial 0 misfits a negative box: -1") << FontBox{-1, 20} << 1.0 << 1.0 << 0 << -1 << 0;
    QTest::newRow("trial 99 just fits: 99") << FontBox{99, 99} << 1.0 << 1.0 << 0 << 99 << 99;
    QTest::newRow("trial 99 just misfits: 98") << FontBox{98, 1000} << 1.0 << 1.0 << 0 << 98 << 99;
    QTest::newRow("every trial fits: 99") << FontBox{1000, 1000} << 1.0 << 1.0 << 0 << 99 << 99;
}

void TestCalendarLayout::fitDayFontSize()
{
    QFETCH(FontBox, box);
    QFETCH(double, perPixelWidth);
    QFETCH(double, perPixelHeight);
    QFETCH(int, oversized);
    QFETCH(int, expected);
    QFETCH(int, lastTrial);

    std::vector<int> trials;
    const auto measure = [&](int pixelSize) {
        trials.push_back(pixelSize);
        if (pixelSize == oversized || pixelSize == 0) // trial 0 must not be measured
            return QSizeF(5000, 5000);
        return QSizeF(perPixelWidth * pixelSize, perPixelHeight * pixelSize);
    };
    QCOMPARE(FitDayFontSize(box, measure), expected);

    std::vector<int> expectedTrials;
    for (int s = 1; s <= lastTrial; ++s)
        expectedTrials.push_back(s);
    QCOMPARE(trials, expectedTrials);
}

void TestCalendarLayout::dayCellAt_data()
{
    QTest::addColumn<bool>("fullView");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("cell");
    QTest::addColumn<RegionRect>("cellRect");

    const RegionRect none;
    // Normal view 400 by 380: cells start at column 1 and row 2 (x 50, y 80).
    QTest::newRow("normal: top-left corner of cell 0") << false << QPoint(50, 80) << 0 << RegionRect{50, 80, 100, 120};
    QTest::newRow("normal: last pixel of cell 0") << false << QPoint(99, 119) << 0 << RegionRect{50, 80, 100, 120};
    QTest::newRow("normal: first pixel of cell 1") << false << QPoint(100, 80) << 1 << RegionRect{100, 80, 150, 120};
    QTest::newRow("normal: first pixel of cell 7") << false << QPoint(50, 120) << 7 << RegionRect{50, 120, 100, 160};
    QTest::newRow("normal: side strip left of cell 0") << false << QPoint(49, 80) << -1 << none;
    QTest::newRow("normal: weekday row above cell 0") << false << QPoint(50, 79) << -1 << none;
    QTest::newRow("normal: last pixel of cell 41") << false << QPoint(399, 319) << 41 << RegionRect{350, 280, 400, 320};
    QTest::newRow("normal: right of cell 41") << false << QPoint(400, 319) << -1 << none;
    QTest::newRow("normal: line 1 below cell 41") << false << QPoint(399, 320) << -1 << none;
    QTest::newRow("normal: the grip") << false << QPoint(10, 300) << -1 << none;
    QTest::newRow("normal: left of the window") << false << QPoint(-10, 100) << -1 << none;
    // Full view 1920 by 1000: W 274, H 125, no side strip.
    QTest::newRow("full: top-left corner of cell 0") << true << QPoint(0, 250) << 0 << RegionRect{0, 250, 274, 375};
    QTest::newRow("full: weekday row above cell 0") << true << QPoint(0, 249) << -1 << none;
    QTest::newRow("full: last column of cell 0") << true << QPoint(273, 250) << 0 << RegionRect{0, 250, 274, 375};
    QTest::newRow("full: first column of cell 1") << true << QPoint(274, 250) << 1 << RegionRect{274, 250, 548, 375};
    QTest::newRow("full: last pixel of cell 41") << true << QPoint(1917, 999) << 41 << RegionRect{1644, 875, 1918, 1000};
    QTest::newRow("full: the two pixels beyond seven columns") << true << QPoint(1918, 500) << -1 << none;
    QTest::newRow("full: below the sixth week") << true << QPoint(100, 1000) << -1 << none;
}

void TestCalendarLayout::dayCellAt()
{
    QFETCH(bool, fullView);
    QFETCH(QPoint, point);
    QFETCH(int, cell);
    QFETCH(RegionRect, cellRect);
    CalendarViewState s = NormalState(500, 200, 400, 380);
    LayoutNormalRegions(s);
    if (fullView) {
        s.fullView = true;
        LayoutFullRegions(s);
    }
    QCOMPARE(DayCellAt(s, point), cell);
    if (cell >= 0) {
        QCOMPARE(DayCellRect(s, cell), cellRect);
        QVERIFY(cellRect.Contains(point));
    }
}

void TestCalendarLayout::headerCellRect_data()
{
    QTest::addColumn<bool>("fullView");
    QTest::addColumn<int>("column");
    QTest::addColumn<RegionRect>("expected");
    QTest::newRow("normal Sunday") << false << 0 << RegionRect{50, 40, 100, 80};
    QTest::newRow("normal Saturday") << false << 6 << RegionRect{350, 40, 400, 80};
    QTest::newRow("full Sunday") << true << 0 << RegionRect{0, 125, 274, 250};
    QTest::newRow("full Saturday") << true << 6 << RegionRect{1644, 125, 1918, 250};
}

void TestCalendarLayout::headerCellRect()
{
    QFETCH(bool, fullView);
    QFETCH(int, column);
    QFETCH(RegionRect, expected);
    CalendarViewState s = NormalState(500, 200, 400, 380);
    LayoutNormalRegions(s);
    if (fullView) {
        s.fullView = true;
        LayoutFullRegions(s);
    }
    QCOMPARE(HeaderCellRect(s, column), expected);
}

void TestCalendarLayout::almanacCell_data()
{
    QTest::addColumn<bool>("fullView");
    QTest::addColumn<QSize>("window"); // the normal view's, or the full view's size
    QTest::addColumn<int>("characters"); // of the widest label drawn: 3, 2 (short forms) or 0
    QTest::addColumn<bool>("flag");

    // The day font as bold Liberation Sans measures "12": 1.112 by 1.149 of its pixel size.
    QTest::newRow("960 by 532: cells of 120 by 56") << false << QSize(960, 532) << 3 << false;
    QTest::newRow("640 by 360: 80 by 37") << false << QSize(640, 360) << 3 << false;
    QTest::newRow("squarish 480 by 480: 60 by 50, a disc too narrow for three")
        << false << QSize(480, 480) << 2 << false;
    QTest::newRow("300 by 300: 37 by 31") << false << QSize(300, 300) << 2 << false;
    QTest::newRow("250 by 250: 31 by 26, no room on the disc") << false << QSize(250, 250) << 0 << true;
    QTest::newRow("smallest window, 150 by 150: 18 by 15") << false << QSize(150, 150) << 0 << true;
    QTest::newRow("wide and low, 2000 by 150") << false << QSize(2000, 150) << 0 << false;
    QTest::newRow("narrow and high, 150 by 1000") << false << QSize(150, 1000) << 0 << false;
    QTest::newRow("full view 1920 by 1000") << true << QSize(1920, 1000) << 3 << false;
    QTest::newRow("full view 1366 by 728") << true << QSize(1366, 728) << 3 << false;
}

void TestCalendarLayout::almanacCell()
{
    QFETCH(bool, fullView);
    QFETCH(QSize, window);
    QFETCH(int, characters);
    QFETCH(bool, flag);

    CalendarViewState s = NormalState(0, 0, window.width(), window.height());
    FontBox box = LayoutNormalRegions(s);
    if (fullView) {
        s.fullView = true;
        s.fullWidth = window.width();
        s.fullHeight = window.height();
        box = LayoutFullRegions(s);
    }
    s.fontSize = FitDayFontSize(box, [](int px) { return QSizeF(1.112 * px, 1.149 * px); });
    const AlmanacCellLayout layout = fullView ? FullAlmanacCell(s) : NormalAlmanacCell(s);
    const double w = s.unitWidth, h = s.unitHeight;
    const QRectF cell(0, 0, w, h);

    QCOMPARE(layout.labelPixels > 0 ? (layout.shortLabels ? 2 : 3) : 0, characters);
    QCOMPARE(layout.markIsFlag, flag);
    QVERIFY(cell.contains(layout.mark));
    QVERIFY(layout.markPixels >= kMinMarkPixels);
    const double em = layout.numberPoints * 4.0 / 3.0;
    // The label's ink: a Chinese character is an em wide and at most an em high.
    const double p = layout.labelPixels;
    const QRectF label(layout.label.center().x() - characters * p / 2,
                       layout.label.center().y() - p / 2, characters * p, p);
    if (characters > 0) {
        QVERIFY(layout.labelPixels >= kMinLabelPixels);
        // Smaller than the number, and in a box that holds it.
        QVERIFY(p < em);
        QVERIFY(layout.label.height() >= p);
    }

    if (fullView) {
        // The number stays; the label at the right of the bottom quarter, right of the "..."
        // that may start there an eighth in; the badge below the number, left of the listings.
        QCOMPARE(layout.numberPoints, s.fontSize);
        QCOMPARE(layout.labelAlignment, Qt::AlignRight | Qt::AlignVCenter);
        QVERIFY(layout.label.top() >= 3 * h / 4 && layout.label.bottom() <= h);
        QVERIFY(layout.label.right() < w);
        QVERIFY(layout.label.right() - characters * p > w / 8 + 3 * (7 * s.fontSize / 9) * 4.0 / 3);
        QVERIFY(layout.mark.right() <= w / 8);
        QVERIFY(layout.mark.top() > em);
        return;
    }
    if (characters == 0) {
        // No label: the number as without the Chinese calendar.
        QCOMPARE(layout.numberPoints, s.fontSize);
        QCOMPARE(layout.number, cell);
        return;
    }
    // The label's and the number's ink (two digits, each 0.556 em wide and 0.716 em high, the
    // digits of Arial and Liberation Sans) on the disc, the ellipse in the middle three quarters
    // of the cell, the number above the label.
    const QRectF number(w / 2 - 0.556 * em, layout.number.center().y() - 0.716 * em / 2,
                        1.112 * em, 0.716 * em);
    const auto onDisc = [&](const QRectF &r) {
        const double a = 3 * w / 8, b = 3 * h / 8;
        for (const QPointF corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
            const double dx = (corner.x() - w / 2) / a, dy = (corner.y() - h / 2) / b;
            if (dx * dx + dy * dy > 1)
                return false;
        }
        return true;
    };
    QVERIFY(onDisc(label));
    QVERIFY(onDisc(number));
    QVERIFY(number.bottom() < label.top());
    // A sixth smaller than without the label, or down to two thirds where it needs the room.
    QVERIFY(layout.numberPoints <= (5 * s.fontSize) / 6);
    QVERIFY(layout.numberPoints >= (2 * s.fontSize) / 3);
    if (!flag)
        QVERIFY(!layout.mark.intersects(number));
}

QTEST_APPLESS_MAIN(TestCalendarLayout)
#include "tst_calendarlayout.moc"
