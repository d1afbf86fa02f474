#include "alerts/trayblink.h"
#include "tests/support/suiteguard.h"

#include <QTest>

#include <optional>

class TestTrayBlink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void sequence_data();
    void sequence();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestTrayBlink::sequence_data()
{
    // One character a tick: S a popup is showing, N none is (none open, or all snoozed).
    QTest::addColumn<QString>("ticks");
    QTest::addColumn<QList<int>>("icons");

    QTest::newRow("showing: 161 and 128 by turns, 161 first")
        << QStringLiteral("SSSS") << QList<int>{161, 128, 161, 128};
    QTest::newRow("nothing showing: always 128") << QStringLiteral("NNN") << QList<int>{128, 128, 128};
    QTest::newRow("snoozed after one blink: 128, and the toggle waits")
        << QStringLiteral("SNNS") << QList<int>{161, 128, 128, 128};
    QTest::newRow("snoozed after two blinks: the next showing tick gives 161")
        << QStringLiteral("SSNS") << QList<int>{161, 128, 128, 161};
}

void TestTrayBlink::sequence()
{
    QFETCH(QString, ticks);
    QFETCH(QList<int>, icons);

    bool toggle = false;
    QList<int> seen;
    for (const QChar tick : ticks) {
        const TrayBlink blink = NextTrayBlink(tick == u'S', toggle);
        seen << blink.iconId;
        toggle = blink.toggle;
    }
    QCOMPARE(seen, icons);
}

QTEST_APPLESS_MAIN(TestTrayBlink)
#include "tst_trayblink.moc"
