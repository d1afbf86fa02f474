#include "desk/deskcommands.h"
#include "desk/deskplacement.h"
#include "res/picturetable.h"
#include "tests/support/suiteguard.h"

#include <QTest>

#include <optional>

class TestDeskPlacement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void correct_data();
    void correct();
    void fullViewSize_data();
    void fullViewSize();
    void skins_data();
    void skins();
    void otherCommandsAreNoSkin_data();
    void otherCommandsAreNoSkin();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestDeskPlacement::correct_data()
{
    QTest::addColumn<DeskPlacement>("stored");
    QTest::addColumn<DeskPlacement>("expected");

    // Work area 1920 by 1040 throughout: W / 2 = 960, H / 2 = 520.
    QTest::newRow("first start, nothing stored") << DeskPlacement{0, 0, 0, 0}
                                                  << DeskPlacement{960, 520, 960, 520};
    QTest::newRow("a placement inside the work area stays")
        << DeskPlacement{500, 200, 400, 380} << DeskPlacement{500, 200, 400, 380};
    QTest::newRow("Width 149 gives W / 2") << DeskPlacement{500, 200, 149, 380}
                                           << DeskPlacement{500, 200, 960, 380};
    QTest::newRow("Width 150 stays") << DeskPlacement{500, 200, 150, 380}
                                     << DeskPlacement{500, 200, 150, 380};
    QTest::newRow("Height 149 gives H / 2") << DeskPlacement{500, 200, 400, 149}
                                            << DeskPlacement{500, 200, 400, 520};
    QTest::newRow("Height 150 stays") << DeskPlacement{500, 200, 400, 150}
                                      << DeskPlacement{500, 200, 400, 150};
    QTest::newRow("Left equal to W stays") << DeskPlacement{1920, 200, 400, 380}
                                           << DeskPlacement{1920, 200, 400, 380};
    QTest::newRow("Left W + 1 gives W / 2") << DeskPlacement{1921, 200, 400, 380}
                                            << DeskPlacement{960, 200, 400, 380};
    QTest::newRow("Left 1 stays") << DeskPlacement{1, 200, 400, 380}
                                  << DeskPlacement{1, 200, 400, 380};
    QTest::newRow("a negative Left (a monitor to the left) gives W / 2")
        << DeskPlacement{-700, 200, 400, 380} << DeskPlacement{960, 200, 400, 380};
    QTest::newRow("Top H stays, H + 1 does not") << DeskPlacement{500, 1041, 400, 380}
                                                 << DeskPlacement{500, 520, 400, 380};
    QTest::newRow("Width W stays") << DeskPlacement{500, 200, 1920, 380}
                                   << DeskPlacement{500, 200, 1920, 380};
    QTest::newRow("Width W + 1 gives W / 2") << DeskPlacement{500, 200, 1921, 380}
                                             << DeskPlacement{500, 200, 960, 380};
    QTest::newRow("Height H + 1 gives H / 2") << DeskPlacement{500, 200, 400, 1041}
                                              << DeskPlacement{500, 200, 400, 520};
}

void TestDeskPlacement::correct()
{
    QFETCH(DeskPlacement, stored);
    QFETCH(DeskPlacement, expected);
    const DeskPlacement got = CorrectPlacement(stored, 1920, 1040);
    QCOMPARE(got.left, expected.left);
    QCOMPARE(got.top, expected.top);
    QCOMPARE(got.width, expected.width);
    QCOMPARE(got.height, expected.height);
}

void TestDeskPlacement::fullViewSize_data()
{
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QRect>("taskbar");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("40-pixel panel at the bottom of 1920 by 1080")
        << QRect(0, 0, 1920, 1040) << QRect(0, 1040, 1920, 40) << QSize(1920, 1000);
    QTest::newRow("no panel: the 30-pixel fallback strip")
        << QRect(0, 0, 1920, 1080) << QRect(0, 1050, 1920, 30) << QSize(1920, 1050);
}

void TestDeskPlacement::fullViewSize()
{
    QFETCH(QRect, workArea);
    QFETCH(QRect, taskbar);
    QFETCH(QSize, expected);
    QCOMPARE(FullViewSize(workArea, taskbar), expected);
}

void TestDeskPlacement::skins_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("select");
    QTest::addColumn<int>("pictureA");
    QTest::addColumn<int>("pictureB");
    QTest::newRow("无") << 32791 << 0 << 130 << 153;
    QTest::newRow("美女") << 32796 << 1 << 156 << 157;
    QTest::newRow("帅哥") << 32797 << 2 << 159 << 159;
    QTest::newRow("古人") << 32798 << 3 << 160 << 160;
    QTest::newRow("风景") << 32801 << 4 << 158 << 158;
}

void TestDeskPlacement::skins()
{
    QFETCH(int, command);
    QFETCH(int, select);
    QFETCH(int, pictureA);
    QFETCH(int, pictureB);
    QCOMPARE(SkinSelectOfCommand(command), std::optional<int>(select));
    const auto pictures = SkinPictures(select);
    QVERIFY(pictures);
    QCOMPARE(pictures->first, pictureA);
    QCOMPARE(pictures->second, pictureB);
    QVERIFY(!SkinPictures(select + 5));
    QVERIFY(!SkinPictures(-1));
}

// Commands beside the skins' own, and the other commands of the desk menu, are no skin.
void TestDeskPlacement::otherCommandsAreNoSkin_data()
{
    QTest::addColumn<int>("command");
    QTest::newRow("32790, just before 无") << 32790;
    QTest::newRow("32792, just after 无") << 32792;
    QTest::newRow("32795, just before 美女") << 32795;
    QTest::newRow("32799, just after 古人") << 32799;
    QTest::newRow("32802, 农历, just after 风景") << ID_LUNAR;
    QTest::newRow("32776, 增加提醒") << ID_ADD_REMINDER;
    QTest::newRow("0, no command") << 0;
}

void TestDeskPlacement::otherCommandsAreNoSkin()
{
    QFETCH(int, command);
    QVERIFY(!SkinSelectOfCommand(command));
}

QTEST_APPLESS_MAIN(TestDeskPlacement)
#include "tst_deskplacement.moc"
