#include "repeat/repeatseries.h"
#include "repeat/ruletext.h"
#include "tests/repeat/repeattest.h"
#include "tests/support/suiteguard.h"

#include <QRandomGenerator>
#include <QTest>

#include <optional>

// The stored RRULE text of the rules: the forms written and read back, what other programs
// write, and texts that are damaged, hostile or beyond what the rules expand.

Q_DECLARE_METATYPE(RepeatRule)
Q_DECLARE_METATYPE(LocalDateTime)
Q_DECLARE_METATYPE(RuleError)

namespace {

RepeatRule Rule(RepeatKind kind, int interval = 1)
{
    RepeatRule rule;
    rule.kind = kind;
    rule.interval = interval;
    return rule;
}

RepeatRule Until(RepeatRule rule, int y, int m, int d)
{
    rule.EndOnDay(y, m, d);
    return rule;
}

RepeatRule Count(RepeatRule rule, qint64 count)
{
    rule.EndAfter(count);
    return rule;
}

RepeatRule Weekly(quint8 weekdays, int interval = 1, int weekStart = 1)
{
    RepeatRule rule = Rule(RepeatKind::Weekly, interval);
    rule.weekdays = weekdays;
    rule.weekStart = weekStart;
    return rule;
}

LocalDateTime On(int y, int m, int d, int h = 9)
{
    return LocalDateTime{y, m, d, h, 0, 0};
}

constexpr quint8 kMon = WeekdayBit(1), kWed = WeekdayBit(3), kSat = WeekdayBit(6), kSun = WeekdayBit(0);

} // namespace

class TestRuleText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void storedForms_data();
    void storedForms();
    void readsOtherPrograms_data();
    void readsOtherPrograms();
    void generalRuleExpands();
    void refusesTexts_data();
    void refusesTexts();
    void anyTextIsSafe();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestRuleText::storedForms_data()
{
    QTest::addColumn<RepeatRule>("rule");
    QTest::addColumn<LocalDateTime>("first");
    QTest::addColumn<QString>("rrule");
    QTest::addColumn<int>("workdays");
    QTest::newRow("daily") << Rule(RepeatKind::Daily) << On(2026, 3, 1) << "FREQ=DAILY" << 0;
    QTest::newRow("every 3 days, 10 times") << Count(Rule(RepeatKind::Daily, 3), 10) << On(2026, 3, 1)
                                            << "FREQ=DAILY;INTERVAL=3;COUNT=10" << 0;
    QTest::newRow("every workday") << Rule(RepeatKind::Workdays) << On(2026, 3, 2)
                                   << "FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR" << 1;
    QTest::newRow("every 2nd workday until 2027-05-01")
        << Until(Rule(RepeatKind::Workdays, 2), 2027, 5, 1) << On(2026, 3, 2)
        << "FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR;UNTIL=20270501T235959" << 2;
    QTest::newRow("weekly on the first one's weekday") << Rule(RepeatKind::Weekly) << On(2026, 3, 4)
                                                       << "FREQ=WEEKLY" << 0;
    QTest::newRow("every 2 weeks on Monday and Wednesday until 2027-05-01")
        << Until(Weekly(kMon | kWed, 2), 2027, 5, 1) << On(2026, 3, 2)
        << "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;UNTIL=20270501T235959" << 0;
    QTest::newRow("every 2 weeks on the weekend, weeks from Sunday")
        << Weekly(kSat | kSun, 2, 0) << On(2026, 3, 1) << "FREQ=WEEKLY;INTERVAL=2;BYDAY=SA,SU;WKST=SU" << 0;
    QTest::newRow("monthly on the 15th") << Rule(RepeatKind::Monthly) << On(2026, 1, 15) << "FREQ=MONTHLY" << 0;
    QTest::newRow("monthly on the 28th, never moved") << Rule(RepeatKind::Monthly) << On(2026, 1, 28)
                                                      << "FREQ=MONTHLY" << 0;
    QTest::newRow("monthly on the 29th") << Rule(RepeatKind::Monthly) << On(2026, 1, 29)
                                         << "FREQ=MONTHLY;BYMONTHDAY=28,29;BYSETPOS=-1" << 0;
    QTest::newRow("every 3 months on the 30th, 5 times")
        << Count(Rule(RepeatKind::Monthly, 3), 5) << On(2026, 1, 30)
        << "FREQ=MONTHLY;INTERVAL=3;BYMONTHDAY=28,29,30;BYSETPOS=-1;COUNT=5" << 0;
    QTest::newRow("monthly on the 31st") << Rule(RepeatKind::Monthly) << On(2026, 1, 31)
                                         << "FREQ=MONTHLY;BYMONTHDAY=28,29,30,31;BYSETPOS=-1" << 0;
    QTest::newRow("yearly on 8 March") << Rule(RepeatKind::Yearly) << On(2026, 3, 8) << "FREQ=YEARLY" << 0;
    QTest::newRow("yearly on 29 February") << Rule(RepeatKind::Yearly) << On(2024, 2, 29)
                                           << "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=28,29;BYSETPOS=-1" << 0;
    QTest::newRow("农历每月初八") << Rule(RepeatKind::LunarMonthly) << On(2026, 3, 26)
                            << "RSCALE=CHINESE;FREQ=MONTHLY" << 0;
    QTest::newRow("农历每月三十") << Rule(RepeatKind::LunarMonthly) << On(2024, 2, 9)
                            << "RSCALE=CHINESE;FREQ=MONTHLY;SKIP=BACKWARD" << 0;
    QTest::newRow("每年农历八月十五, 10 times") << Count(Rule(RepeatKind::LunarYearly), 10) << On(2025, 10, 6)
                                         << "RSCALE=CHINESE;FREQ=YEARLY;COUNT=10" << 0;
    QTest::newRow("每年农历闰四月初八") << Rule(RepeatKind::LunarYearly) << On(2020, 5, 30)
                                << "RSCALE=CHINESE;FREQ=YEARLY;SKIP=BACKWARD" << 0;
    QTest::newRow("every 2 lunar years on 腊月三十") << Rule(RepeatKind::LunarYearly, 2) << On(2024, 2, 9)
                                              << "RSCALE=CHINESE;FREQ=YEARLY;INTERVAL=2;SKIP=BACKWARD" << 0;
    QTest::newRow("the largest interval and count")
        << Count(Rule(RepeatKind::Daily, kMaxRepeatInterval), kMaxRepeatCount) << On(2026, 3, 1)
        << "FREQ=DAILY;INTERVAL=32767;COUNT=2147483647" << 0;
}

void TestRuleText::storedForms()
{
    QFETCH(RepeatRule, rule);
    QFETCH(LocalDateTime, first);
    QFETCH(QString, rrule);
    QFETCH(int, workdays);
    const StoredRule stored = ToStored(rule, first);
    QCOMPARE(stored.rrule, rrule);
    QCOMPARE(stored.workdays, workdays);
    const RuleReading reading = ReadStored(stored, first);
    QVERIFY2(reading.rule, qPrintable(reading.message));
    QCOMPARE(reading.error, RuleError::None);
    QVERIFY(reading.message.isEmpty());
    QVERIFY(*reading.rule == rule);
}

void TestRuleText::readsOtherPrograms_data()
{
    QTest::addColumn<QString>("rrule");
    QTest::addColumn<LocalDateTime>("first");
    QTest::addColumn<RepeatRule>("rule");
    QTest::newRow("RRULE: before the value, a counted weekly rule")
        << "RRULE:FREQ=WEEKLY;BYDAY=MO,WE;COUNT=4" << On(2026, 3, 2) << Count(Weekly(kMon | kWed), 4);
    QTest::newRow("names and values in lower case") << "freq=daily;interval=2" << On(2026, 3, 2)
                                                    << Rule(RepeatKind::Daily, 2);
    QTest::newRow("Monday to Friday without the workday column: plain weekdays")
        << "FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR" << On(2026, 3, 2) << Weekly(kMondayToFriday);
    QTest::newRow("weeks from Sunday") << "FREQ=WEEKLY;INTERVAL=2;WKST=SU;BYDAY=SU,SA" << On(2026, 3, 1)
                                       << Weekly(kSat | kSun, 2, 0);
    QTest::newRow("the 15th named") << "FREQ=MONTHLY;BYMONTHDAY=15" << On(2026, 1, 15) << Rule(RepeatKind::Monthly);
    QTest::newRow("the 31st by RFC 7529's SKIP=BACKWARD")
        << "RSCALE=GREGORIAN;FREQ=MONTHLY;SKIP=BACKWARD" << On(2026, 1, 31) << Rule(RepeatKind::Monthly);
    QTest::newRow("29 February by SKIP=BACKWARD") << "RSCALE=GREGORIAN;FREQ=YEARLY;SKIP=BACKWARD" << On(2024, 2, 29)
                                                  << Rule(RepeatKind::Yearly);
    QTest::newRow("8 March named") << "FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=8" << On(2026, 3, 8) << Rule(RepeatKind::Yearly);
    QTest::newRow("an UNTIL date: to the end of that day")
        << "FREQ=DAILY;UNTIL=20270501" << On(2026, 3, 1) << Until(Rule(RepeatKind::Daily), 2027, 5, 1);
    QTest::newRow("a UTC UNTIL in local time (UTC+8)")
        << "FREQ=DAILY;UNTIL=20270501T155959Z" << On(2026, 3, 1) << Until(Rule(RepeatKind::Daily), 2027, 5, 1);
    QTest::newRow("中秋 with its month and day named")
        << "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=8;BYMONTHDAY=15" << On(2025, 10, 6) << Rule(RepeatKind::LunarYearly);
    QTest::newRow("闰四月初八 named as 4L")
        << "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=4L;BYMONTHDAY=8;SKIP=BACKWARD" << On(2020, 5, 30)
        << Rule(RepeatKind::LunarYearly);
    RepeatRule lastFriday = Rule(RepeatKind::General);
    lastFriday.general = QStringLiteral("FREQ=MONTHLY;BYDAY=-1FR");
    QTest::newRow("the last Friday of the month: General")
        << "FREQ=MONTHLY;BYDAY=-1FR" << On(2026, 1, 30) << lastFriday;
    RepeatRule skipping = Rule(RepeatKind::General);
    skipping.general = QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=31");
    QTest::newRow("a bare BYMONTHDAY=31 skips short months: General")
        << "FREQ=MONTHLY;BYMONTHDAY=31" << On(2026, 1, 31) << skipping;
    RepeatRule leapYears = Rule(RepeatKind::General);
    leapYears.general = QStringLiteral("FREQ=YEARLY");
    QTest::newRow("a bare yearly rule on 29 February keeps to leap years: General")
        << "FREQ=YEARLY" << On(2024, 2, 29) << leapYears;
    RepeatRule everyMonth = Rule(RepeatKind::General);
    everyMonth.general = QStringLiteral("FREQ=YEARLY;BYMONTHDAY=8");
    everyMonth.EndAfter(3);
    QTest::newRow("yearly BYMONTHDAY=8 is the 8th of every month: General")
        << "FREQ=YEARLY;BYMONTHDAY=8;COUNT=3" << On(2026, 3, 8) << everyMonth;
}

void TestRuleText::readsOtherPrograms()
{
    QFETCH(QString, rrule);
    QFETCH(LocalDateTime, first);
    QFETCH(RepeatRule, rule);
    const RuleReading reading = ReadStored(StoredRule{rrule, 0}, first);
    QVERIFY2(reading.rule, qPrintable(reading.message));
    QCOMPARE(reading.rule->kind, rule.kind);
    QCOMPARE(reading.rule->general, rule.general);
    QVERIFY(*reading.rule == rule);
}

void TestRuleText::generalRuleExpands()
{
    // Calendar facts: the last Fridays of 2026's first months, and the 31sts of 2026.
    const TimeValue begin = At(2026, 1, 30, 18);
    const RuleReading last = ReadStored(StoredRule{QStringLiteral("FREQ=MONTHLY;BYDAY=-1FR;COUNT=4"), 0},
                                        TimeToLocal(begin));
    QVERIFY(last.rule);
    const RepeatSeries fridays(*last.rule, begin, begin + 3600);
    QCOMPARE(Dates(fridays.Meeting(begin, At(2027, 1, 1))),
             (QStringList{QStringLiteral("2026-01-30"), QStringLiteral("2026-02-27"),
                          QStringLiteral("2026-03-27"), QStringLiteral("2026-04-24")}));
    QCOMPARE(fridays.CountUpTo(At(2026, 3, 27, 18)), 3);
    QVERIFY(fridays.IsLast(*fridays.On(Day(2026, 4, 24))));
    QCOMPARE(ToStored(*last.rule, TimeToLocal(begin)).rrule, QStringLiteral("FREQ=MONTHLY;BYDAY=-1FR;COUNT=4"));

    const TimeValue jan31 = At(2026, 1, 31, 9);
    const RuleReading skipping =
        ReadStored(StoredRule{QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=31"), 0}, TimeToLocal(jan31));
    QVERIFY(skipping.rule);
    QCOMPARE(Dates(RepeatSeries(*skipping.rule, jan31, jan31 + 60).DaysBetween(Day(2026, 1, 1), Day(2026, 12, 31))),
             (QStringList{QStringLiteral("2026-01-31"), QStringLiteral("2026-03-31"), QStringLiteral("2026-05-31"),
                          QStringLiteral("2026-07-31"), QStringLiteral("2026-08-31"), QStringLiteral("2026-10-31"),
                          QStringLiteral("2026-12-31")}));
}

void TestRuleText::refusesTexts_data()
{
    QTest::addColumn<QString>("rrule");
    QTest::addColumn<int>("workdays");
    QTest::addColumn<LocalDateTime>("first");
    QTest::addColumn<RuleError>("error");
    const LocalDateTime day = On(2026, 3, 2);
    const RuleError unreadable = RuleError::Unreadable;
    const RuleError unsupported = RuleError::Unsupported;
    QTest::newRow("empty") << "" << 0 << day << unreadable;
    QTest::newRow("blanks") << "   " << 0 << day << unreadable;
    QTest::newRow("RRULE: alone") << "RRULE:" << 0 << day << unreadable;
    QTest::newRow("a word") << "garbage" << 0 << day << unreadable;
    QTest::newRow("FREQ without a value") << "FREQ=" << 0 << day << unreadable;
    QTest::newRow("no FREQ") << "INTERVAL=2" << 0 << day << unreadable;
    QTest::newRow("an unknown frequency") << "FREQ=FORTNIGHTLY" << 0 << day << unreadable;
    QTest::newRow("FREQ twice") << "FREQ=DAILY;FREQ=WEEKLY" << 0 << day << unreadable;
    QTest::newRow("an empty part") << "FREQ=DAILY;;COUNT=3" << 0 << day << unreadable;
    QTest::newRow("an x-name") << "FREQ=DAILY;X-NAME=1" << 0 << day << unreadable;
    QTest::newRow("COUNT 0") << "FREQ=DAILY;COUNT=0" << 0 << day << unreadable;
    QTest::newRow("COUNT -3") << "FREQ=DAILY;COUNT=-3" << 0 << day << unreadable;
    QTest::newRow("COUNT 2147483648, one past the largest") << "FREQ=DAILY;COUNT=2147483648" << 0 << day << unreadable;
    QTest::newRow("COUNT of 14 digits, which libical would clamp")
        << "FREQ=DAILY;COUNT=99999999999999" << 0 << day << unreadable;
    QTest::newRow("INTERVAL 0") << "FREQ=DAILY;INTERVAL=0" << 0 << day << unreadable;
    QTest::newRow("INTERVAL 32768, one past the largest") << "FREQ=DAILY;INTERVAL=32768" << 0 << day << unreadable;
    QTest::newRow("INTERVAL 1e3") << "FREQ=DAILY;INTERVAL=1e3" << 0 << day << unreadable;
    QTest::newRow("COUNT and UNTIL") << "FREQ=DAILY;COUNT=3;UNTIL=20270101" << 0 << day << unreadable;
    QTest::newRow("UNTIL of a year only") << "FREQ=DAILY;UNTIL=2027" << 0 << day << unreadable;
    QTest::newRow("UNTIL in month 13") << "FREQ=DAILY;UNTIL=20271340T000000" << 0 << day << unreadable;
    QTest::newRow("BYMONTHDAY 40") << "FREQ=MONTHLY;BYMONTHDAY=40" << 0 << day << unreadable;
    QTest::newRow("BYDAY=9SU, no ninth Sunday") << "FREQ=MONTHLY;BYDAY=9SU" << 0 << day << unreadable;
    QTest::newRow("BYMONTH 13") << "FREQ=YEARLY;BYMONTH=13" << 0 << day << unreadable;
    QTest::newRow("an unknown weekday") << "FREQ=DAILY;BYDAY=XX" << 0 << day << unreadable;
    QTest::newRow("SKIP without RSCALE") << "FREQ=MONTHLY;SKIP=BACKWARD" << 0 << day << unreadable;
    QTest::newRow("a line break") << "FREQ=DAILY\nCOUNT=3" << 0 << day << unreadable;
    QTest::newRow("a NUL") << QString::fromLatin1("FREQ=DAILY\0;COUNT=3", 19) << 0 << day << unreadable;
    QTest::newRow("Chinese text") << "FREQ=每天" << 0 << day << unreadable;
    QTest::newRow("1025 characters") << QStringLiteral("FREQ=DAILY;") + QString(1014, u'x') << 0 << day << unreadable;
    QString manyDays = QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=1");
    while (manyDays.size() < 1000)
        manyDays += QStringLiteral(",1");
    QTest::newRow("more BYMONTHDAY values than libical holds") << manyDays << 0 << day << unreadable;
    QTest::newRow("the workday column beside a weekly rule") << "FREQ=WEEKLY" << 1 << day << unreadable;
    QTest::newRow("a negative workday column") << "FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR" << -1 << day << unreadable;
    QTest::newRow("the workday column beside an interval")
        << "FREQ=DAILY;INTERVAL=2;BYDAY=MO,TU,WE,TH,FR" << 2 << day << unreadable;
    QTest::newRow("the workday column beside Monday to Thursday")
        << "FREQ=DAILY;BYDAY=MO,TU,WE,TH" << 1 << day << unreadable;
    QTest::newRow("hourly") << "FREQ=HOURLY" << 0 << day << unsupported;
    QTest::newRow("every 15 minutes") << "FREQ=MINUTELY;INTERVAL=15" << 0 << day << unsupported;
    QTest::newRow("twice a day by BYHOUR") << "FREQ=DAILY;BYHOUR=9,17" << 0 << day << unsupported;
    QTest::newRow("BYWEEKNO") << "FREQ=YEARLY;BYWEEKNO=20" << 0 << day << unsupported;
    QTest::newRow("BYYEARDAY") << "FREQ=YEARLY;BYYEARDAY=100" << 0 << day << unsupported;
    QTest::newRow("the Hebrew calendar") << "RSCALE=HEBREW;FREQ=YEARLY" << 0 << day << unsupported;
    QTest::newRow("weekly in the Chinese calendar") << "RSCALE=CHINESE;FREQ=WEEKLY" << 0 << day << unsupported;
    QTest::newRow("a lunar 30th that would skip short months")
        << "RSCALE=CHINESE;FREQ=MONTHLY" << 0 << On(2024, 2, 9) << unsupported;
    QTest::newRow("a leap month that would skip years without it")
        << "RSCALE=CHINESE;FREQ=YEARLY" << 0 << On(2020, 5, 30) << unsupported;
    QTest::newRow("a lunar month other than the first one's")
        << "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=9" << 0 << On(2025, 10, 6) << unsupported;
    QTest::newRow("a lunar rule after the lunar layer")
        << "RSCALE=CHINESE;FREQ=YEARLY" << 0 << On(2101, 1, 1) << RuleError::DoesNotFit;
}

void TestRuleText::refusesTexts()
{
    QFETCH(QString, rrule);
    QFETCH(int, workdays);
    QFETCH(LocalDateTime, first);
    QFETCH(RuleError, error);
    const RuleReading reading = ReadStored(StoredRule{rrule, workdays}, first);
    QVERIFY(!reading.rule);
    QCOMPARE(reading.error, error);
    QVERIFY(!reading.message.isEmpty());
}

void TestRuleText::anyTextIsSafe()
{
    // Texts made of rule parts and noise: each is read or refused, and a rule read expands a
    // month without trouble.
    const QStringList pieces = {
        QStringLiteral("FREQ=DAILY"), QStringLiteral("FREQ=WEEKLY"), QStringLiteral("FREQ=MONTHLY"),
        QStringLiteral("FREQ=YEARLY"), QStringLiteral("FREQ=HOURLY"), QStringLiteral("INTERVAL=2"),
        QStringLiteral("INTERVAL=32767"), QStringLiteral("COUNT=1"), QStringLiteral("COUNT=2147483647"),
        QStringLiteral("UNTIL=20270501T235959"), QStringLiteral("UNTIL=19000101"), QStringLiteral("BYDAY=MO,WE"),
        QStringLiteral("BYDAY=-1FR"), QStringLiteral("BYDAY=53MO"), QStringLiteral("BYMONTHDAY=31"),
        QStringLiteral("BYMONTHDAY=-1"), QStringLiteral("BYMONTHDAY=28,29,30,31"), QStringLiteral("BYMONTH=2"),
        QStringLiteral("BYMONTH=4L"), QStringLiteral("BYSETPOS=-1"), QStringLiteral("BYSETPOS=366"),
        QStringLiteral("WKST=SU"), QStringLiteral("RSCALE=CHINESE"), QStringLiteral("RSCALE=GREGORIAN"),
        QStringLiteral("SKIP=BACKWARD"), QStringLiteral("SKIP=FORWARD"), QStringLiteral("="), QStringLiteral(","),
        QStringLiteral("RRULE:"), QStringLiteral("BYMONTH=0"), QStringLiteral("BYDAY=,")};
    QRandomGenerator random(20260301);
    const TimeValue begin = At(2026, 1, 31, 9);
    const LocalDateTime first = TimeToLocal(begin);
    int read = 0;
    for (int i = 0; i < 2000; ++i) {
        // Mostly a FREQ first, so that many texts get past the first checks.
        QStringList parts;
        if (random.bounded(8) != 0)
            parts.append(pieces[int(random.bounded(5))]);
        const int count = int(random.bounded(4));
        for (int p = 0; p < count; ++p)
            parts.append(pieces[int(random.bounded(pieces.size()))]);
        QString text = parts.join(u';');
        if (random.bounded(4) == 0)
            text.insert(int(random.bounded(text.size() + 1)), QChar(char16_t(random.bounded(0x20, 0x7f))));
        const RuleReading reading = ReadStored(StoredRule{text, int(random.bounded(3)) - 1}, first);
        QCOMPARE(reading.rule.has_value(), reading.error == RuleError::None);
        QCOMPARE(reading.message.isEmpty(), reading.error == RuleError::None);
        if (!reading.rule)
            continue;
        ++read;
        const RepeatSeries series(*reading.rule, begin, begin + 600);
        const std::vector<Occurrence> month = series.Meeting(At(2026, 3, 1), At(2026, 3, 31, 23));
        QVERIFY(month.size() <= 31);
        for (const Occurrence &o : month)
            QVERIFY(o.begin <= o.end);
        // What is written back reads as the same rule.
        const RuleReading again = ReadStored(ToStored(*reading.rule, first), first);
        QVERIFY2(again.rule && *again.rule == *reading.rule, qPrintable(text));
    }
    QVERIFY(read > 50);
}

QTEST_APPLESS_MAIN(TestRuleText)
#include "tst_ruletext.moc"
