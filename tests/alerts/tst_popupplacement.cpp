#include "alerts/popupplacement.h"
#include "tests/support/suiteguard.h"

#include <QTest>

#include <optional>

namespace {

constexpr int kW = 260; // a popup's window size
constexpr int kH = 150;

// A popup of the column with its lower right corner at (right, bottom).
QRect Standing(int right, int bottom)
{
    return QRect(right - kW, bottom - kH, kW, kH);
}

const QRect kParked(-kW - 15, -kH - 15, kW, kH);

} // namespace

class TestPopupPlacement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void spacingByGeneration_data();
    void spacingByGeneration();
    void place_data();
    void place();
    void unequalHeightsStayApart();
    void columns_data();
    void columns();
    void nineteenPopupsAllAnswerable();
    void fiftyPopupsNeverLieOnEachOther();
    void layOutAlerts_data();
    void layOutAlerts();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestPopupPlacement::spacingByGeneration_data()
{
    QTest::addColumn<int>("generation");
    QTest::addColumn<QList<QRect>>("rects");

    // A 50-pixel bottom panel under a 1024 by 350 screen (T = 300) and three popups of 260 by
    // 150. 10 pixels apart the second popup's top would be T - 2h - 10 = -10, above the work
    // area, so every popup opens a column of its own; touching, it is T - 2h = 0, on the work
    // area's top, so two share the first column.
    const QList<QRect> apart = {QRect(764, 150, 260, 150), QRect(494, 150, 260, 150),
                                QRect(224, 150, 260, 150)};
    const QList<QRect> touching = {QRect(764, 150, 260, 150), QRect(764, 0, 260, 150),
                                   QRect(504, 150, 260, 150)};
    QTest::newRow("1, major version 6 or later: popups and columns 10 pixels apart")
        << 1 << apart;
    QTest::newRow("-1, major version below 6: popups and columns touch") << -1 << touching;
    QTest::newRow("0, version unreadable: they touch") << 0 << touching;
    QTest::newRow("2, any other value: they touch") << 2 << touching;
}

void TestPopupPlacement::spacingByGeneration()
{
    QFETCH(int, generation);
    QFETCH(QList<QRect>, rects);
    const ScreenAreas areas{QRect(0, 0, 1024, 350), QRect(0, 0, 1024, 300)};
    const std::vector<PopupSlot> popups(3, PopupSlot{1, 260, 150});
    const std::vector<PopupPosition> got =
        PlacePopupRects(areas, TaskbarRect(areas), generation, false, popups);
    QCOMPARE(got.size(), size_t(rects.size()));
    for (qsizetype i = 0; i < rects.size(); ++i) {
        QCOMPARE(int(got[i].place), int(PopupPlace::Placed));
        QCOMPARE(got[i].rect, rects[i]);
    }
}

void TestPopupPlacement::place_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("work");
    QTest::addColumn<int>("generation");
    QTest::addColumn<bool>("fullView");
    QTest::addColumn<QList<int>>("shown");     // m_bShow of each popup, in list order
    QTest::addColumn<QList<int>>("places");    // PopupPlace of each popup
    QTest::addColumn<QList<QRect>>("rects");   // for Parked and Placed; QRect() for Hidden

    const int hidden = int(PopupPlace::Hidden);
    const int parked = int(PopupPlace::Parked);
    const int placed = int(PopupPlace::Placed);
    const QRect hd(0, 0, 1920, 1080);
    const QRect bottomPanel40(0, 0, 1920, 1040);

    QTest::newRow("one popup, 40-pixel bottom panel: lower right at (1920, 1040)")
        << hd << bottomPanel40 << 1 << false << QList<int>{1} << QList<int>{placed}
        << QList<QRect>{QRect(1660, 890, 260, 150)};
    QTest::newRow("three popups, current generation: bottoms T, T-h-10, T-2h-20")
        << hd << bottomPanel40 << 1 << false << QList<int>{1, 1, 1} << QList<int>{placed, placed, placed}
        << QList<QRect>{Standing(1920, 1040), Standing(1920, 1040 - kH - 10), Standing(1920, 1040 - 2 * kH - 20)};
    QTest::newRow("three popups, older generation: bottoms T, T-h, T-2h")
        << hd << bottomPanel40 << -1 << false << QList<int>{1, 1, 1} << QList<int>{placed, placed, placed}
        << QList<QRect>{Standing(1920, 1040), Standing(1920, 1040 - kH), Standing(1920, 1040 - 2 * kH)};
    QTest::newRow("three popups, unknown generation: bottoms T, T-h, T-2h")
        << hd << bottomPanel40 << 0 << false << QList<int>{1, 1, 1} << QList<int>{placed, placed, placed}
        << QList<QRect>{Standing(1920, 1040), Standing(1920, 1040 - kH), Standing(1920, 1040 - 2 * kH)};
    QTest::newRow("snoozed one in the middle: hidden, the other two adjacent")
        << hd << bottomPanel40 << 1 << false << QList<int>{1, 0, 1} << QList<int>{placed, hidden, placed}
        << QList<QRect>{Standing(1920, 1040), QRect(), Standing(1920, 1040 - kH - 10)};
    QTest::newRow("snoozed one first: the shown one stands lowest")
        << hd << bottomPanel40 << 1 << false << QList<int>{0, 1} << QList<int>{hidden, placed}
        << QList<QRect>{QRect(), Standing(1920, 1040)};
    QTest::newRow("full view: shown ones parked up and left, snoozed hidden")
        << hd << bottomPanel40 << 1 << true << QList<int>{1, 0, 1} << QList<int>{parked, hidden, parked}
        << QList<QRect>{kParked, QRect(), kParked};
    QTest::newRow("no panel: T = H - 30")
        << hd << hd << 1 << false << QList<int>{1, 1} << QList<int>{placed, placed}
        << QList<QRect>{Standing(1920, 1050), Standing(1920, 1050 - kH - 10)};
    QTest::newRow("column higher than the work area: the third popup starts a second column")
        << QRect(0, 0, 1024, 400) << QRect(0, 0, 1024, 370) << 1 << false << QList<int>{1, 1, 1}
        << QList<int>{placed, placed, placed}
        << QList<QRect>{Standing(1024, 370), Standing(1024, 210), Standing(1024 - kW - 10, 370)};

    // Panels elsewhere: the column stands in the visible bottom-right corner of the work area.
    QTest::newRow("top panel: on the bottom of the screen")
        << hd << QRect(0, 40, 1920, 1040) << 1 << false << QList<int>{1, 1} << QList<int>{placed, placed}
        << QList<QRect>{Standing(1920, 1080), Standing(1920, 1080 - kH - 10)};
    QTest::newRow("left panel: at the screen's right edge, not its width left of it")
        << hd << QRect(60, 0, 1860, 1080) << 1 << false << QList<int>{1} << QList<int>{placed}
        << QList<QRect>{Standing(1920, 1080)};
    QTest::newRow("right panel: left of the panel")
        << hd << QRect(0, 0, 1860, 1080) << 1 << false << QList<int>{1} << QList<int>{placed}
        << QList<QRect>{Standing(1860, 1080)};
    QTest::newRow("right and bottom panels: the corner between them")
        << hd << QRect(0, 0, 1860, 1040) << 1 << false << QList<int>{1} << QList<int>{placed}
        << QList<QRect>{Standing(1860, 1040)};
    QTest::newRow("top panel, full view: parked all the same")
        << hd << QRect(0, 40, 1920, 1040) << 1 << true << QList<int>{1} << QList<int>{parked}
        << QList<QRect>{kParked};
    QTest::newRow("primary screen right of another, bottom panel: on its own right edge")
        << QRect(1920, 0, 1920, 1080) << QRect(1920, 0, 1920, 1040) << 1 << false << QList<int>{1}
        << QList<int>{placed} << QList<QRect>{Standing(3840, 1040)};
}

void TestPopupPlacement::place()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, work);
    QFETCH(int, generation);
    QFETCH(bool, fullView);
    QFETCH(QList<int>, shown);
    QFETCH(QList<int>, places);
    QFETCH(QList<QRect>, rects);

    const ScreenAreas areas{screen, work};
    std::vector<PopupSlot> popups;
    for (const int bShow : shown)
        popups.push_back({bShow, kW, kH});

    const std::vector<PopupPosition> positions =
        PlacePopupRects(areas, TaskbarRect(areas), generation, fullView, popups);
    QCOMPARE(positions.size(), size_t(shown.size()));
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QCOMPARE(int(positions[i].place), places[i]);
        QCOMPARE(positions[i].rect, rects[i]);
    }
}

// A popup the window manager has framed already is taller than one it has not framed yet; each
// stands on the one below it, 10 pixels apart, whatever their heights.
void TestPopupPlacement::unequalHeightsStayApart()
{
    const ScreenAreas areas{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)};
    const std::vector<PopupSlot> popups = {{1, 277, 170}, {1, 275, 149}, {1, 277, 170}};
    const std::vector<PopupPosition> got =
        PlacePopupRects(areas, QRect(0, 1040, 1920, 40), 1, false, popups);
    QCOMPARE(got.size(), std::size_t(3));
    QCOMPARE(got[0].rect, QRect(1920 - 277, 1040 - 170, 277, 170));
    QCOMPARE(got[1].rect, QRect(1920 - 275, 1040 - 170 - 10 - 149, 275, 149));
    QCOMPARE(got[2].rect, QRect(1920 - 277, 1040 - 170 - 10 - 149 - 10 - 170, 277, 170));
}

void TestPopupPlacement::columns_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("work");
    QTest::addColumn<int>("generation");
    QTest::addColumn<QList<QSize>>("sizes"); // shown popups, in list order
    QTest::addColumn<QList<QRect>>("rects");

    const QRect hd(0, 0, 1920, 1080);
    const QRect bottomPanel(0, 0, 1920, 1050); // T = 1050
    const QSize popup(kW, kH);

    // Boundaries in pairs: the second popup's top on the work area's top, and one pixel above.
    QTest::newRow("second popup's top on the work area's top: same column")
        << hd << bottomPanel << 1 << QList<QSize>{{kW, 520}, {kW, 520}}
        << QList<QRect>{QRect(1920 - kW, 530, kW, 520), QRect(1920 - kW, 0, kW, 520)};
    QTest::newRow("second popup one pixel above the top: second column, 10 px left")
        << hd << bottomPanel << 1 << QList<QSize>{{kW, 520}, {kW, 521}}
        << QList<QRect>{QRect(1920 - kW, 530, kW, 520), QRect(1920 - 2 * kW - 10, 529, kW, 521)};
    QTest::newRow("top panel: the column ends at the work area's top, not the screen's")
        << hd << QRect(0, 40, 1920, 1040) << 1 << QList<QSize>{{kW, 520}, {kW, 520}}
        << QList<QRect>{QRect(1920 - kW, 560, kW, 520), QRect(1920 - 2 * kW - 10, 560, kW, 520)};
    QTest::newRow("the next column stands left of the widest popup of the one before")
        << hd << bottomPanel << 1 << QList<QSize>{{300, 520}, {kW, 520}, {kW, 600}}
        << QList<QRect>{QRect(1620, 530, 300, 520), QRect(1660, 0, kW, 520),
                        QRect(1620 - 10 - kW, 450, kW, 600)};
    QTest::newRow("older generation: columns touch as the popups do")
        << hd << bottomPanel << -1 << QList<QSize>{{kW, 525}, {kW, 525}, {kW, 525}}
        << QList<QRect>{QRect(1920 - kW, 525, kW, 525), QRect(1920 - kW, 0, kW, 525),
                        QRect(1920 - 2 * kW, 525, kW, 525)};
    QTest::newRow("a popup higher than the work area stands alone, the next one beside it")
        << QRect(0, 0, 1920, 300) << QRect(0, 0, 1920, 300) << 1 << QList<QSize>{popup, {kW, 400}, popup}
        << QList<QRect>{QRect(1920 - kW, 120, kW, kH), QRect(1920 - 2 * kW - 10, -130, kW, 400),
                        QRect(1920 - 3 * kW - 20, 120, kW, kH)};
    // No panel (T = 270): two columns of one popup each fit; the third would stand exactly on
    // the first, and is listed instead (QRect() below), and so is the one after it.
    QTest::newRow("no room for another column: listed, never over the first column")
        << QRect(0, 0, 600, 300) << QRect(0, 0, 600, 300) << 1
        << QList<QSize>{popup, popup, popup, popup}
        << QList<QRect>{QRect(600 - kW, 120, kW, kH), QRect(600 - 2 * kW - 10, 120, kW, kH),
                        QRect(), QRect()};
}

void TestPopupPlacement::columns()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, work);
    QFETCH(int, generation);
    QFETCH(QList<QSize>, sizes);
    QFETCH(QList<QRect>, rects);

    const ScreenAreas areas{screen, work};
    std::vector<PopupSlot> popups;
    for (const QSize &size : sizes)
        popups.push_back({1, size.width(), size.height()});
    const std::vector<PopupPosition> got =
        PlacePopupRects(areas, TaskbarRect(areas), generation, false, popups);
    QCOMPARE(got.size(), size_t(sizes.size()));
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        QCOMPARE(int(got[i].place),
                 int(rects[i].isNull() ? PopupPlace::Listed : PopupPlace::Placed));
        QCOMPARE(got[i].rect, rects[i]);
    }
}

// Nineteen framed popups (277 x 170) above a 30-pixel bottom panel: five to a column, four
// columns, each popup wholly inside the work area and clear of every other one.
void TestPopupPlacement::nineteenPopupsAllAnswerable()
{
    const ScreenAreas areas{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1050)};
    const std::vector<PopupSlot> popups(19, PopupSlot{1, 277, 170});
    const std::vector<PopupPosition> got =
        PlacePopupRects(areas, TaskbarRect(areas), 1, false, popups);
    QCOMPARE(got.size(), popups.size());
    for (size_t i = 0; i < got.size(); ++i) {
        const QRect &rect = got[i].rect;
        QVERIFY2(areas.workArea.contains(rect), qPrintable(QString::number(i)));
        for (size_t j = 0; j < i; ++j)
            QVERIFY2(!rect.adjusted(-10, -10, 10, 10).intersects(got[j].rect),
                     qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
        const int column = int(i) / 5;
        const int row = int(i) % 5;
        QCOMPARE(rect.x() + rect.width(), 1920 - column * (277 + 10));
        QCOMPARE(rect.y() + rect.height(), 1050 - row * (170 + 10));
    }
}

// Fifty framed popups on a 1920 x 1050 work area: six columns of five stand, the 31st to the
// 50th are listed; none lies on another (they once lay exactly over the 1st to the 20th).
void TestPopupPlacement::fiftyPopupsNeverLieOnEachOther()
{
    const ScreenAreas areas{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1050)};
    const std::vector<PopupSlot> popups(50, PopupSlot{1, 277, 170});
    const std::vector<PopupPosition> got =
        PlacePopupRects(areas, TaskbarRect(areas), 1, false, popups);
    QCOMPARE(got.size(), popups.size());
    for (size_t i = 0; i < got.size(); ++i) {
        QCOMPARE(int(got[i].place), int(i < 30 ? PopupPlace::Placed : PopupPlace::Listed));
        for (size_t j = 0; j < i; ++j)
            QVERIFY2(!got[i].rect.intersects(got[j].rect),
                     qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
    }
}

void TestPopupPlacement::layOutAlerts_data()
{
    QTest::addColumn<QRect>("work");
    QTest::addColumn<bool>("fullView");
    QTest::addColumn<bool>("summaryOpen");
    QTest::addColumn<QList<int>>("shown"); // m_bShow of each popup
    QTest::addColumn<int>("summaryPlace");  // PopupPlace of the summary
    QTest::addColumn<QRect>("summaryRect");

    // Framed popups of 277 x 170 above a 30-pixel bottom panel (T = 1050) hold five to the
    // column; the summary asks for 400 x 600.
    const QRect bottomPanel(0, 0, 1920, 1050);
    const int hidden = int(PopupPlace::Hidden);
    const int parked = int(PopupPlace::Parked);
    const int placed = int(PopupPlace::Placed);
    const QRect corner(1920 - 400, 1050 - 600, 400, 600);
    const QList<int> five(5, 1);

    QTest::newRow("five: the column full, no summary") << bottomPanel << false << false << five
                                                       << hidden << QRect();
    QTest::newRow("six: the summary in the column's place")
        << bottomPanel << false << false << QList<int>(6, 1) << placed << corner;
    QTest::newRow("31 due") << bottomPanel << false << false << QList<int>(31, 1) << placed << corner;
    QTest::newRow("50 due") << bottomPanel << false << false << QList<int>(50, 1) << placed << corner;
    QTest::newRow("six, one of them snoozed: five fit, no summary")
        << bottomPanel << false << false << (QList<int>(5, 1) << 0) << hidden << QRect();
    QTest::newRow("summary open, one shown: it stays")
        << bottomPanel << false << true << QList<int>{0, 1, 0} << placed << corner;
    QTest::newRow("summary open, every popup snoozed: it goes")
        << bottomPanel << false << true << QList<int>(6, 0) << hidden << QRect();
    QTest::newRow("full view: the summary parked as the popups are")
        << bottomPanel << true << false << QList<int>(50, 1) << parked
        << QRect(-400 - 15, -600 - 15, 400, 600);
    QTest::newRow("full view, five: no summary") << bottomPanel << true << false << five << hidden
                                                 << QRect();
    QTest::newRow("a work area lower than the summary: no higher than from T to its top")
        << QRect(0, 0, 1920, 430) << false << false << QList<int>(3, 1) << placed
        << QRect(1920 - 400, 0, 400, 430);
}

void TestPopupPlacement::layOutAlerts()
{
    QFETCH(QRect, work);
    QFETCH(bool, fullView);
    QFETCH(bool, summaryOpen);
    QFETCH(QList<int>, shown);
    QFETCH(int, summaryPlace);
    QFETCH(QRect, summaryRect);

    const ScreenAreas areas{QRect(0, 0, 1920, 1080), work};
    std::vector<PopupSlot> popups;
    for (const int bShow : shown)
        popups.push_back({bShow, 277, 170});
    const AlertLayout got = LayOutAlerts(areas, TaskbarRect(areas), 1, fullView, popups,
                                         QSize(400, 600), summaryOpen);
    QCOMPARE(int(got.summary.place), summaryPlace);
    QCOMPARE(got.summary.rect, summaryRect);
    QCOMPARE(got.popups.size(), popups.size());

    // With the summary every shown popup is listed in it; without, they stand as the column
    // places them. Snoozed ones are hidden either way, and no window lies on another.
    const std::vector<PopupPosition> column =
        PlacePopupRects(areas, TaskbarRect(areas), 1, fullView, popups);
    std::vector<QRect> standing;
    if (got.summary.place == PopupPlace::Placed)
        standing.push_back(got.summary.rect);
    for (size_t i = 0; i < popups.size(); ++i) {
        if (popups[i].bShow == 0)
            QCOMPARE(int(got.popups[i].place), int(PopupPlace::Hidden));
        else if (got.summary.place != PopupPlace::Hidden)
            QCOMPARE(int(got.popups[i].place), int(PopupPlace::Listed));
        else
            QCOMPARE(got.popups[i].rect, column[i].rect);
        if (got.popups[i].place == PopupPlace::Placed)
            standing.push_back(got.popups[i].rect);
    }
    for (size_t i = 0; i < standing.size(); ++i) {
        QVERIFY(work.contains(standing[i]));
        for (size_t j = 0; j < i; ++j)
            QVERIFY(!standing[i].intersects(standing[j]));
    }
}

QTEST_APPLESS_MAIN(TestPopupPlacement)
#include "tst_popupplacement.moc"
