#include "repeat/repeatwords.h"
#include "tests/support/suiteguard.h"

#include <QTest>

#include <optional>

// The rules in the editor's and the query list's words, with the note beside a choice whose day
// some periods lack.

Q_DECLARE_METATYPE(RepeatRule)
Q_DECLARE_METATYPE(LocalDateTime)

namespace {

RepeatRule Rule(RepeatKind kind, int interval = 1, quint8 weekdays = 0)
{
    RepeatRule rule;
    rule.kind = kind;
    rule.interval = interval;
    rule.weekdays = weekdays;
    return rule;
}

RepeatRule Count(RepeatRule rule, qint64 count)
{
    rule.EndAfter(count);
    return rule;
}

RepeatRule Until(RepeatRule rule, const LocalDateTime &until)
{
    rule.end = RepeatEnd::OnDate;
    rule.until = until;
    return rule;
}

LocalDateTime On(int y, int m, int d, int h = 9)
{
    return LocalDateTime{y, m, d, h, 0, 0};
}

} // namespace

class TestRepeatWords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void describe_data();
    void describe();
    void kindNames();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestRepeatWords::describe_data()
{
    QTest::addColumn<RepeatRule>("rule");
    QTest::addColumn<LocalDateTime>("first");
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("movesDay");
    const quint8 mon = WeekdayBit(1), wed = WeekdayBit(3), sun = WeekdayBit(0);
    QTest::newRow("once") << Rule(RepeatKind::Once) << On(2026, 3, 1) << "不重复" << false;
    QTest::newRow("daily") << Rule(RepeatKind::Daily) << On(2026, 3, 1) << "每天" << false;
    QTest::newRow("every 3 days, 10 times") << Count(Rule(RepeatKind::Daily, 3), 10) << On(2026, 3, 1)
                                            << "每3天，共10次" << false;
    QTest::newRow("every workday") << Rule(RepeatKind::Workdays) << On(2026, 3, 2) << "每个工作日，按法定节假日调休"
                                   << false;
    QTest::newRow("every 2nd workday") << Rule(RepeatKind::Workdays, 2) << On(2026, 3, 2)
                                       << "每2个工作日，按法定节假日调休" << false;
    QTest::newRow("weekly on the first one's weekday (2026-03-04, a Wednesday)")
        << Rule(RepeatKind::Weekly) << On(2026, 3, 4) << "每周的周三" << false;
    QTest::newRow("every 2 weeks on Monday and Wednesday until 2027-05-01")
        << Until(Rule(RepeatKind::Weekly, 2, mon | wed), LocalDateTime{2027, 5, 1, 23, 59, 59}) << On(2026, 3, 2)
        << "每2周的周一、周三，到2027年5月1日" << false;
    QTest::newRow("weekly on Sunday and Monday: Monday first")
        << Rule(RepeatKind::Weekly, 1, sun | mon) << On(2026, 3, 1) << "每周的周一、周日" << false;
    QTest::newRow("an UNTIL earlier in the day than the time: the day before")
        << Until(Rule(RepeatKind::Daily), LocalDateTime{2027, 5, 1, 8, 0, 0}) << On(2026, 3, 1, 9)
        << "每天，到2027年4月30日" << false;
    QTest::newRow("monthly on the 15th") << Rule(RepeatKind::Monthly) << On(2026, 1, 15) << "每月15日" << false;
    QTest::newRow("every 3 months on the 15th") << Rule(RepeatKind::Monthly, 3) << On(2026, 1, 15)
                                                << "每3个月的15日" << false;
    QTest::newRow("monthly on the 28th") << Rule(RepeatKind::Monthly) << On(2026, 1, 28) << "每月28日" << false;
    QTest::newRow("monthly on the 29th") << Rule(RepeatKind::Monthly) << On(2026, 1, 29)
                                         << "每月29日（没有29日的月份为该月最后一天）" << true;
    QTest::newRow("monthly on the 31st") << Rule(RepeatKind::Monthly) << On(2026, 1, 31)
                                         << "每月31日（没有31日的月份为该月最后一天）" << true;
    QTest::newRow("yearly on 8 March") << Rule(RepeatKind::Yearly) << On(2026, 3, 8) << "每年3月8日" << false;
    QTest::newRow("every 2 years on 8 March") << Rule(RepeatKind::Yearly, 2) << On(2026, 3, 8) << "每2年的3月8日"
                                              << false;
    QTest::newRow("yearly on 29 February") << Rule(RepeatKind::Yearly) << On(2024, 2, 29)
                                           << "每年2月29日（平年为2月28日）" << true;
    QTest::newRow("农历每月初一") << Rule(RepeatKind::LunarMonthly) << On(2026, 2, 17) << "农历每月初一" << false;
    QTest::newRow("农历每2个月的十五") << Rule(RepeatKind::LunarMonthly, 2) << On(2026, 3, 3)
                                  << "农历每2个月的十五" << false;
    QTest::newRow("农历每月三十") << Rule(RepeatKind::LunarMonthly) << On(2024, 2, 9) << "农历每月三十（小月为廿九）"
                            << true;
    QTest::newRow("中秋, 10 times") << Count(Rule(RepeatKind::LunarYearly), 10) << On(2025, 10, 6)
                                  << "每年农历八月十五，共10次" << false;
    QTest::newRow("中秋 every 2 years") << Rule(RepeatKind::LunarYearly, 2) << On(2025, 10, 6)
                                      << "每2年的农历八月十五" << false;
    QTest::newRow("除夕 of a 30-day 腊月") << Rule(RepeatKind::LunarYearly) << On(2024, 2, 9)
                                      << "每年农历腊月三十（小月为廿九）" << true;
    QTest::newRow("闰四月初八") << Rule(RepeatKind::LunarYearly) << On(2020, 5, 30)
                           << "每年农历闰四月初八（没有闰四月的年份为四月初八）" << true;
    QTest::newRow("农历每月 on a leap month's day: nothing moves") << Rule(RepeatKind::LunarMonthly) << On(2020, 5, 30)
                                                              << "农历每月初八" << false;
    RepeatRule general = Rule(RepeatKind::General);
    general.general = QStringLiteral("FREQ=MONTHLY;BYDAY=-1FR");
    QTest::newRow("an imported rule, 4 times") << Count(general, 4) << On(2026, 1, 30) << "按导入的规则重复，共4次"
                                               << false;
}

void TestRepeatWords::describe()
{
    QFETCH(RepeatRule, rule);
    QFETCH(LocalDateTime, first);
    QFETCH(QString, words);
    QFETCH(bool, movesDay);
    QCOMPARE(DescribeRepeat(rule, first), words);
    QCOMPARE(MovesDay(rule, first), movesDay);
    // The note is the part in brackets.
    const QString note = MovedDayNote(rule, first);
    QCOMPARE(note.isEmpty(), !movesDay);
    if (movesDay)
        QVERIFY(words.contains(QStringLiteral("（") + note + QStringLiteral("）")));
}

void TestRepeatWords::kindNames()
{
    const QStringList names = {QStringLiteral("不重复"), QStringLiteral("每天"), QStringLiteral("每个工作日"),
                               QStringLiteral("每周"), QStringLiteral("每月"), QStringLiteral("每年"),
                               QStringLiteral("农历每月"), QStringLiteral("农历每年")};
    for (int kind = 0; kind < names.size(); ++kind)
        QCOMPARE(RepeatKindName(RepeatKind(kind)), names[kind]);
}

QTEST_APPLESS_MAIN(TestRepeatWords)
#include "tst_repeatwords.moc"
