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
    void normalise_data();
    void normalise();
    void rowDates_data();
    void rowDates();
    void refusedRowMessage();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestDateText::normalise_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored"); // empty: refused

    const auto row = [](const char *name, const char16_t *text, const char16_t *stored) {
        QTest::newRow(name) << QString::fromUtf16(text) << QString::fromUtf16(stored);
    };
    row("stored form passes", u"2014-10-28 08:00:00", u"2014-10-28 08:00:00");
    row("slashes and one-digit fields", u"2014/10/1 8:00:00", u"2014-10-01 08:00:00");
    row("dashes and one-digit time fields", u"2014-10-1 8:0:0", u"2014-10-01 08:00:00");
    row("slashes, two-digit fields", u"2014/10/01 08:00:00", u"2014-10-01 08:00:00");
    row("blanks around and between", u" 2014-10-28   08:00:00\t", u"2014-10-28 08:00:00");
    row("29 February of a leap year", u"2016-2-29 0:0:0", u"2016-02-29 00:00:00");
    row("29 February of another year", u"2015-02-29 00:00:00", u"");
    row("30 February", u"2014-02-30 08:00:00", u"");
    row("31 April", u"2014/4/31 8:00:00", u"");
    row("month 13", u"2014-13-01 08:00:00", u"");
    row("month 0", u"2014-00-01 08:00:00", u"");
    row("23:59:59", u"2014-10-28 23:59:59", u"2014-10-28 23:59:59");
    row("24:00:00", u"2014-10-28 24:00:00", u"");
    row("minute 60", u"2014-10-28 08:60:00", u"");
    row("second 60", u"2014-10-28 08:00:60", u"");
    row("first day of 1900", u"1900-01-01 00:00:00", u"1900-01-01 00:00:00");
    row("last day of 1899", u"1899-12-31 23:59:59", u"");
    row("last second of 3000", u"3000/12/31 23:59:59", u"3000-12-31 23:59:59");
    row("first day of 3001", u"3001-01-01 00:00:00", u"");
    row("two-digit year", u"14/10/1 8:00:00", u"");
    row("five-digit year", u"02014-10-01 08:00:00", u"");
    row("three-digit month", u"2014-010-01 08:00:00", u"");
    row("date only", u"2014-10-28", u"");
    row("no seconds", u"2014-10-28 08:00", u"");
    row("separators mixed", u"2014/10-28 08:00:00", u"");
    row("ISO T between date and time", u"2014-10-28T08:00:00", u"");
    row("no blank between date and time", u"2014-10-2808:00:00", u"");
    row("sign", u"+2014-10-28 08:00:00", u"");
    row("full-width digits", u"２０１４-10-28 08:00:00", u"");
    row("text after the seconds", u"2014-10-28 08:00:00 am", u"");
    row("words", u"明天早上", u"");
    row("empty", u"", u"");
}

void TestDateText::normalise()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    const std::optional<QString> result = NormaliseDateText(text);
    QCOMPARE(result.value_or(QString()), stored);
}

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
