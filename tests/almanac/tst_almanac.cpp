#include "almanac/almanac.h"
#include "tests/support/suiteguard.h"

#include <QTest>

#include <optional>

namespace {

CalendarDate FromQDate(QDate d)
{
    return CalendarDate{quint16(d.year()), quint16(d.month()), quint16(d.day())};
}

} // namespace

Q_DECLARE_METATYPE(Festival)
Q_DECLARE_METATYPE(DayLabelKind)

class TestAlmanac : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void festival_data();
    void festival();
    void newYearsEveEveryYear();
    void label_data();
    void label();
    void monthAroundSpringFestival();
    void monthAtTheEdgeOfTheRange();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestAlmanac::festival_data()
{
    // Lunar dates of 2024-2026 as the State Council holiday notices and the Hong Kong
    // Observatory tables give them.
    QTest::addColumn<QDate>("date");
    QTest::addColumn<Festival>("festival");
    QTest::addColumn<QString>("name");
    QTest::newRow("除夕 2026 is 腊月廿九, a 29-day month") << QDate(2026, 2, 16) << Festival::NewYearsEve << QStringLiteral("除夕");
    QTest::newRow("除夕 2024 is 腊月三十") << QDate(2024, 2, 9) << Festival::NewYearsEve << QStringLiteral("除夕");
    QTest::newRow("腊月廿九 2024 is no 除夕") << QDate(2024, 2, 8) << Festival::None << QString();
    QTest::newRow("春节 2026") << QDate(2026, 2, 17) << Festival::SpringFestival << QStringLiteral("春节");
    QTest::newRow("元宵 2026") << QDate(2026, 3, 3) << Festival::Lantern << QStringLiteral("元宵");
    QTest::newRow("端午 2026") << QDate(2026, 6, 19) << Festival::DragonBoat << QStringLiteral("端午");
    QTest::newRow("七夕 2026") << QDate(2026, 8, 19) << Festival::Qixi << QStringLiteral("七夕");
    QTest::newRow("中秋 2026") << QDate(2026, 9, 25) << Festival::MidAutumn << QStringLiteral("中秋");
    QTest::newRow("中秋 2025, in the National Day break") << QDate(2025, 10, 6) << Festival::MidAutumn << QStringLiteral("中秋");
    QTest::newRow("重阳 2026") << QDate(2026, 10, 18) << Festival::DoubleNinth << QStringLiteral("重阳");
    QTest::newRow("腊八 of lunar 2026, in January 2027") << QDate(2027, 1, 15) << Festival::Laba << QStringLiteral("腊八");
    QTest::newRow("重阳 2014 in the ordinary 九月") << QDate(2014, 10, 2) << Festival::DoubleNinth << QStringLiteral("重阳");
    QTest::newRow("闰九月初九 2014 repeats no festival") << QDate(2014, 11, 1) << Festival::None << QString();
    QTest::newRow("before the range") << QDate(1900, 12, 31) << Festival::None << QString();
    QTest::newRow("元旦 2027") << QDate(2027, 1, 1) << Festival::NewYearsDay << QStringLiteral("元旦");
    QTest::newRow("劳动节 2026") << QDate(2026, 5, 1) << Festival::LabourDay << QStringLiteral("劳动节");
    QTest::newRow("2 May 2026: the holiday's first day only") << QDate(2026, 5, 2) << Festival::None << QString();
    QTest::newRow("国庆节 2026") << QDate(2026, 10, 1) << Festival::NationalDay << QStringLiteral("国庆节");
    QTest::newRow("中秋 2020 on 国庆节: the lunar festival wins")
        << QDate(2020, 10, 1) << Festival::MidAutumn << QStringLiteral("中秋");
    QTest::newRow("1 October 1949, before the holidays' regulation") << QDate(1949, 10, 1) << Festival::None << QString();
    QTest::newRow("元旦 1950, the first") << QDate(1950, 1, 1) << Festival::NewYearsDay << QStringLiteral("元旦");
}

void TestAlmanac::festival()
{
    QFETCH(QDate, date);
    QFETCH(Festival, festival);
    QFETCH(QString, name);
    QCOMPARE(FestivalOn(FromQDate(date)), festival);
    QCOMPARE(FestivalName(festival), name);
}

void TestAlmanac::newYearsEveEveryYear()
{
    // 除夕 is the last day of 腊月, 29th or 30th, and the day before 春节, each year.
    for (int year = 1902; year <= 2100; ++year) {
        const CalendarDate newYear = *LunarNewYear(year);
        const QDate eve = QDate(newYear.year, newYear.month, newYear.day).addDays(-1);
        QCOMPARE(FestivalOn(FromQDate(eve)), Festival::NewYearsEve);
        const LunarDate lunar = *ToLunar(FromQDate(eve));
        QCOMPARE(lunar.day, LunarMonthDays(lunar.year, 12, lunar.leap));
        QCOMPARE(FestivalOn(FromQDate(eve.addDays(-1))) == Festival::NewYearsEve, false);
    }
}

void TestAlmanac::label_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::addColumn<DayLabelKind>("kind");
    QTest::addColumn<QString>("shortText");
    QTest::newRow("春节 takes the place of 正月") << QDate(2026, 2, 17) << QStringLiteral("春节") << DayLabelKind::Festival << QString();
    QTest::newRow("a plain day: 正月初三") << QDate(2026, 2, 19) << QStringLiteral("初三") << DayLabelKind::LunarDay << QString();
    QTest::newRow("立春 2026 on 腊月十七") << QDate(2026, 2, 4) << QStringLiteral("立春") << DayLabelKind::SolarTerm << QString();
    QTest::newRow("first day of 二月 2026") << QDate(2026, 3, 19) << QStringLiteral("二月") << DayLabelKind::LunarMonth << QString();
    QTest::newRow("first day of the leap month 2025") << QDate(2025, 7, 25) << QStringLiteral("闰六月") << DayLabelKind::LunarMonth << QStringLiteral("闰六");
    QTest::newRow("first day of 冬月 2026") << QDate(2026, 12, 9) << QStringLiteral("冬月") << DayLabelKind::LunarMonth << QString();
    QTest::newRow("first day of 腊月 2026") << QDate(2027, 1, 8) << QStringLiteral("腊月") << DayLabelKind::LunarMonth << QString();
    QTest::newRow("冬至 2026 on 冬月十四") << QDate(2026, 12, 22) << QStringLiteral("冬至") << DayLabelKind::SolarTerm << QString();
    QTest::newRow("中秋 2014 on 白露: the festival wins")
        << QDate(2014, 9, 8) << QStringLiteral("中秋") << DayLabelKind::Festival << QString();
    QTest::newRow("重阳 2012 on 霜降: the festival wins")
        << QDate(2012, 10, 23) << QStringLiteral("重阳") << DayLabelKind::Festival << QString();
    QTest::newRow("夏至 2020 on 五月初一: the term wins over the month's name")
        << QDate(2020, 6, 21) << QStringLiteral("夏至") << DayLabelKind::SolarTerm << QString();
    QTest::newRow("国庆节 2026, in blue as the festivals")
        << QDate(2026, 10, 1) << QStringLiteral("国庆节") << DayLabelKind::Festival << QStringLiteral("国庆");
    QTest::newRow("劳动节 2027") << QDate(2027, 5, 1) << QStringLiteral("劳动节") << DayLabelKind::Festival << QStringLiteral("劳动");
    QTest::newRow("元旦 2027 in place of its lunar day") << QDate(2027, 1, 1) << QStringLiteral("元旦") << DayLabelKind::Festival << QString();
    QTest::newRow("三十 of a 30-day month") << QDate(2026, 1, 18) << QStringLiteral("三十") << DayLabelKind::LunarDay << QString();
}

void TestAlmanac::label()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QFETCH(DayLabelKind, kind);
    QFETCH(QString, shortText); // empty: the text itself
    const std::optional<DayLabel> label = LunarDayLabel(FromQDate(date));
    QVERIFY(label);
    QCOMPARE(label->text, text);
    QCOMPARE(label->kind, kind);
    QCOMPARE(label->shortText, shortText.isEmpty() ? text : shortText);
}

void TestAlmanac::monthAroundSpringFestival()
{
    QList<HolidayLineError> errors;
    const HolidayTable holidays = LoadHolidayTable(QString(), &errors);
    QVERIFY(errors.isEmpty());
    const MonthAlmanac almanac = ComposeMonthAlmanac(2026, 2, holidays);
    QCOMPARE(almanac.yearTitle, QStringLiteral("丙午马年"));
    // February 2026 has 28 days and starts on a Sunday: a whole week of January comes first.
    auto cell = [&almanac](int day) { return almanac.cells[7 + day - 1]; };
    QCOMPARE(almanac.cells[0].date, (CalendarDate{2026, 1, 25}));
    QCOMPARE(cell(1).date, (CalendarDate{2026, 2, 1}));
    QCOMPARE(cell(1).label.text, QStringLiteral("十四"));
    QCOMPARE(cell(4).label.text, QStringLiteral("立春"));
    QCOMPARE(cell(16).label.text, QStringLiteral("除夕"));
    QCOMPARE(cell(17).label.text, QStringLiteral("春节"));
    QCOMPARE(cell(18).label.text, QStringLiteral("雨水"));
    QCOMPARE(cell(19).label.text, QStringLiteral("初三"));
    QCOMPARE(cell(17).lunar, (LunarDate{2026, 1, 1, false}));
    QCOMPARE(cell(14).holiday, (HolidayDay{HolidayKind::Workday, QStringLiteral("春节")}));
    QCOMPARE(cell(15).holiday, (HolidayDay{HolidayKind::Off, QStringLiteral("春节")}));
    QCOMPARE(cell(23).holiday->kind, HolidayKind::Off);
    QCOMPARE(cell(24).holiday, std::nullopt);
    QCOMPARE(cell(28).holiday->kind, HolidayKind::Workday);
    // Cells after the month: 1 March 2026 is 正月十三.
    QCOMPARE(almanac.cells[35].date, (CalendarDate{2026, 3, 1}));
    QCOMPARE(almanac.cells[35].label.text, QStringLiteral("十三"));
    // The month before the new year is titled by the old year.
    QCOMPARE(ComposeMonthAlmanac(2026, 1, holidays).yearTitle, QStringLiteral("乙巳蛇年"));

    // February 2027 has no notice: 除夕 (腊月廿九) to 初三 by the law, and no workday.
    const MonthAlmanac next = ComposeMonthAlmanac(2027, 2, holidays);
    auto nextCell = [&next](int day) { return next.cells[LeadingDays(2027, 2) + day - 1]; };
    QCOMPARE(nextCell(5).label.text, QStringLiteral("除夕"));
    QCOMPARE(nextCell(5).holiday,
             (HolidayDay{HolidayKind::Off, QStringLiteral("春节"), HolidaySource::Law}));
    QCOMPARE(nextCell(8).holiday->kind, HolidayKind::Off);
    QCOMPARE(nextCell(9).holiday, std::nullopt);
    QCOMPARE(nextCell(4).holiday, std::nullopt);
}

void TestAlmanac::monthAtTheEdgeOfTheRange()
{
    const MonthAlmanac january = ComposeMonthAlmanac(1901, 1, HolidayTable());
    // January 1901 starts on a Tuesday: two cells of December 1900 lie outside the range.
    QCOMPARE(january.cells[0].date, (CalendarDate{1900, 12, 30}));
    QCOMPARE(january.cells[0].lunar, std::nullopt);
    QVERIFY(january.cells[0].label.text.isEmpty());
    QCOMPARE(january.cells[2].label.text, QStringLiteral("十一"));
    QCOMPARE(january.yearTitle, QStringLiteral("庚子鼠年"));
    const MonthAlmanac december = ComposeMonthAlmanac(2100, 12, HolidayTable());
    QCOMPARE(december.yearTitle, QStringLiteral("庚申猴年"));
    QCOMPARE(december.cells[41].lunar, std::nullopt);
}

QTEST_APPLESS_MAIN(TestAlmanac)
#include "tst_almanac.moc"
