#include "browser/querylist.h"
#include "browser/querysearch.h"
#include "tests/support/suiteguard.h"

#include <QTest>

#include <optional>

using Widths = std::array<int, kQueryColumnCount>;
Q_DECLARE_METATYPE(Widths)

class TestQueryList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }

    void columnWidths_data();
    void columnWidths();
    void rowTexts_data();
    void rowTexts();
    void bounds_data();
    void bounds();
    void substringPattern_data();
    void substringPattern();
    void planOfRow_data();
    void planOfRow();
    void queryDayFor_data();
    void queryDayFor();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestQueryList::columnWidths_data()
{
    QTest::addColumn<int>("listWidth");
    QTest::addColumn<Widths>("widths");

    QTest::newRow("1000 px") << 1000 << Widths{62, 187, 281, 156, 156, 62, 62};
    QTest::newRow("999 px: each truncated on its own") << 999
                                                       << Widths{62, 187, 280, 156, 156, 62, 62};
    QTest::newRow("32 px") << 32 << Widths{2, 6, 9, 5, 5, 2, 2};
}

void TestQueryList::columnWidths()
{
    QFETCH(int, listWidth);
    QFETCH(Widths, widths);
    QCOMPARE(QueryColumnWidths(listWidth), widths);
}

void TestQueryList::rowTexts_data()
{
    QTest::addColumn<QString>("isValid");
    QTest::addColumn<QString>("isWholeDay");
    QTest::addColumn<QString>("reminding");
    QTest::addColumn<QString>("wholeDay");

    QTest::newRow("1 and 0") << "1" << "0" << "是" << "否";
    QTest::newRow("0 and 1") << "0" << "1" << "否" << "是";
    QTest::newRow("only the text 1 is yes") << "2" << " 1" << "否" << "否";
    QTest::newRow("NULL reads as empty") << "" << "" << "否" << "否";
}

void TestQueryList::rowTexts()
{
    QFETCH(QString, isValid);
    QFETCH(QString, isWholeDay);
    QFETCH(QString, reminding);
    QFETCH(QString, wholeDay);

    const QueryRowTextArray row =
        QueryListRow(12, QStringLiteral("周会"), QStringLiteral("三楼"),
                     QStringLiteral("2014-10-01 08:00:00"), QStringLiteral("2014-10-03 17:00:00"),
                     isValid, isWholeDay);
    const QueryRowTextArray expected = {QStringLiteral("12"), QStringLiteral("周会"),
                                        QStringLiteral("三楼"), QStringLiteral("2014-10-01 08:00:00"),
                                        QStringLiteral("2014-10-03 17:00:00"), wholeDay, reminding};
    QCOMPARE(row, expected);
}

void TestQueryList::bounds_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");

    QTest::newRow("1 October 2014") << QDate(2014, 10, 1) << "2014-10-01 00:00:00"
                                    << "2014-10-01 23:59:59";
    QTest::newRow("before 1970, which no time value reaches")
        << QDate(1965, 3, 7) << "1965-03-07 00:00:00" << "1965-03-07 23:59:59";
    QTest::newRow("first day of the store's years") << QDate(1900, 1, 1) << "1900-01-01 00:00:00"
                                                     << "1900-01-01 23:59:59";
}

void TestQueryList::bounds()
{
    QFETCH(QDate, day);
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QCOMPARE(RangeBeginBound(day), begin);
    QCOMPARE(RangeEndBound(day), end);
}

void TestQueryList::substringPattern_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("pattern");

    QTest::newRow("plain") << "abc" << "%abc%";
    QTest::newRow("percent") << "50%" << "%50\\%%";
    QTest::newRow("underscore") << "a_b" << "%a\\_b%";
    QTest::newRow("backslash") << "C:\\x" << "%C:\\\\x%";
    QTest::newRow("quote needs nothing: it is bound") << "it's" << "%it's%";
    QTest::newRow("Chinese") << "会议" << "%会议%";
}

void TestQueryList::substringPattern()
{
    QFETCH(QString, keyword);
    QFETCH(QString, pattern);
    QCOMPARE(SubstringPattern(keyword), pattern);
}

void TestQueryList::planOfRow_data()
{
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("wholeDayWord");
    QTest::addColumn<QString>("remindingWord");
    QTest::addColumn<QDateTime>("beginTime"); // invalid: no plan
    QTest::addColumn<QDateTime>("endTime");
    QTest::addColumn<int>("isWholeDay");
    QTest::addColumn<int>("isValid");
    QTest::addColumn<QString>("problem");

    const QDateTime eight(QDate(2014, 10, 1), QTime(8, 0, 0));
    const QDateTime five(QDate(2014, 10, 3), QTime(17, 0, 0));
    QTest::newRow("stored texts, 否 and 是")
        << "2014-10-01 08:00:00" << "2014-10-03 17:00:00" << "否" << "是" << eight << five << 0
        << 1 << QString();
    QTest::newRow("whole day, no more reminding")
        << "2014-10-01 00:00:00" << "2014-10-03 23:59:59" << "是" << "否"
        << QDateTime(QDate(2014, 10, 1), QTime(0, 0)) << QDateTime(QDate(2014, 10, 3), QTime(23, 59, 59))
        << 1 << 0 << QString();
    QTest::newRow("only 是 itself is yes") << "2014-10-01 08:00:00" << "2014-10-03 17:00:00"
                                           << " 是" << "Yes" << eight << five << 0 << 0 << QString();
    QTest::newRow("before 1970")
        << "1965-03-07 08:00:00" << "1965-03-07 17:00:00" << "否" << "是"
        << QDateTime(QDate(1965, 3, 7), QTime(8, 0)) << QDateTime(QDate(1965, 3, 7), QTime(17, 0))
        << 0 << 1 << QString();
    QTest::newRow("begin another program wrote")
        << "garbage" << "2014-10-03 17:00:00" << "否" << "是" << QDateTime() << QDateTime() << 0
        << 0 << QStringLiteral("开始时间“garbage”不是有效的日期时间，无法修改这条提醒。");
    QTest::newRow("30 February as end")
        << "2014-10-01 08:00:00" << "2027-02-30 10:00:00" << "否" << "是" << QDateTime()
        << QDateTime() << 0 << 0
        << QStringLiteral("结束时间“2027-02-30 10:00:00”不是有效的日期时间，无法修改这条提醒。");
}

void TestQueryList::planOfRow()
{
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(QString, wholeDayWord);
    QFETCH(QString, remindingWord);
    QFETCH(QDateTime, beginTime);
    QFETCH(QDateTime, endTime);
    QFETCH(int, isWholeDay);
    QFETCH(int, isValid);
    QFETCH(QString, problem);

    const RowPlan opened = PlanOfRow(
        7, {QStringLiteral("3"), QStringLiteral("周会"), QStringLiteral("三楼\r\n会议室"), begin,
            end, wholeDayWord, remindingWord});
    QCOMPARE(opened.problem, problem);
    QCOMPARE(opened.plan.has_value(), beginTime.isValid());
    if (!opened.plan)
        return;
    QCOMPARE(opened.plan->ID, 7);
    QCOMPARE(opened.plan->Title, QStringLiteral("周会"));
    QCOMPARE(opened.plan->ReminderText, QStringLiteral("三楼\r\n会议室"));
    // Checked against Qt's own reading of the local time, not the store's.
    QCOMPARE(opened.plan->BeginDate, beginTime.toSecsSinceEpoch());
    QCOMPARE(opened.plan->EndDate, endTime.toSecsSinceEpoch());
    QCOMPARE(opened.plan->IsWholeDay, isWholeDay);
    QCOMPARE(opened.plan->IsValid, isValid);
}

void TestQueryList::queryDayFor_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QDate>("opensOn");

    QTest::newRow("a day of 2014") << 2014 << 10 << 1 << QDate(2014, 10, 1);
    QTest::newRow("a day before 1970 opens on itself") << 1965 << 3 << 7 << QDate(1965, 3, 7);
    QTest::newRow("1 January 1900") << 1900 << 1 << 1 << QDate(1900, 1, 1);
    QTest::newRow("31 December 1899: the first day there is") << 1899 << 12 << 31
                                                                << QDate(1900, 1, 1);
    QTest::newRow("no day selected: the first of the month") << 2014 << 10 << 0xFFFF
                                                              << QDate(2014, 10, 1);
}

void TestQueryList::queryDayFor()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QDate, opensOn);
    QCOMPARE(QueryDayFor(year, month, day), opensOn);
}

QTEST_APPLESS_MAIN(TestQueryList)
#include "tst_querylist.moc"
