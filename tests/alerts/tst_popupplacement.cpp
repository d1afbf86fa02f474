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
    void generation();
    void place_data();
    void place();
    void unequalHeightsStayApart();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestPopupPlacement::generation()
{
    QCOMPARE(GetOsGeneration(), 1);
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
    QTest::newRow("column higher than the screen: not wrapped")
        << QRect(0, 0, 1024, 400) << QRect(0, 0, 1024, 370) << 1 << false << QList<int>{1, 1, 1}
        << QList<int>{placed, placed, placed}
        << QList<QRect>{Standing(1024, 370), Standing(1024, 210), Standing(1024, 50)};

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

QTEST_APPLESS_MAIN(TestPopupPlacement)
#include "tst_popupplacement.moc"
