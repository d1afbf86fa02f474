#include "exchange/datetext.h"
#include "tests/support/suiteguard.h"

#include <QTest>

#include <optional>

class TestDateText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void rowDates_data();
    void rowDates();
    void refusedRowMessage();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestDateText::rowDates_data()
{
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("reason"); // empty: the row is stored

    QTest::newRow("both normalised") << QStringLiteral("2014/10/1 8:00:00") << QStringLiteral("2014-10-1 9:0:0") << QString();
    QTest::newRow("begin refused") << QStringLiteral("2014-02-30 08:00:00") << QStringLiteral("2014-10-01 09:00:00")
                                   << QStringLiteral("开始时间“2014-02-30 08:00:00”不是有效的日期时间");
    QTest::newRow("end refused") << QStringLiteral("2014-10-01 08:00:00") << QStringLiteral("明天")
                                 << QStringLiteral("结束时间“明天”不是有效的日期时间");
    QTest::newRow("both refused: the begin is named") << QString() << QStringLiteral("x")
                                                      << QStringLiteral("开始时间“”不是有效的日期时间");
}

void TestDateText::rowDates()
{
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(QString, reason);
    const ExchangeRow before{QStringLiteral("t"), QStringLiteral("c"), begin, end, kNoWord, kYesWord};
    ExchangeRow row = before;
    QCOMPARE(NormaliseRowDates(row).value_or(QString()), reason);
    if (reason.isEmpty()) {
        QCOMPARE(row.beginText, QStringLiteral("2014-10-01 08:00:00"));
        QCOMPARE(row.endText, QStringLiteral("2014-10-01 09:00:00"));
        QCOMPARE(row.title, before.title);
    } else {
        QCOMPARE(row, before);
    }
}

void TestDateText::refusedRowMessage()
{
    // A %-sequence in the path or the reason is not filled in.
    QCOMPARE(RefusedRowMessage(QStringLiteral("/tmp/%2 提醒.txt"), 3, QStringLiteral("开始时间“%1”")),
             QStringLiteral("文件“/tmp/%2 提醒.txt”第3行没有导入：开始时间“%1”"));
}

QTEST_GUILESS_MAIN(TestDateText)
#include "tst_datetext.moc"
