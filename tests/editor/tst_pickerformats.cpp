#include "editor/pickerformats.h"
#include "tests/support/suiteguard.h"

#include <QTest>

#include <optional>

class TestPickerFormats : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void withoutWeekday_data();
    void withoutWeekday();
    void withoutZone_data();
    void withoutZone();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestPickerFormats::withoutWeekday_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Chinese: weekday after the day, no joiner")
        << QStringLiteral("yyyy年M月d日dddd") << QStringLiteral("yyyy年M月d日");
    QTest::newRow("Taiwanese: weekday after a blank")
        << QStringLiteral("yyyy年M月d日 dddd") << QStringLiteral("yyyy年M月d日");
    QTest::newRow("C: weekday first with a comma")
        << QStringLiteral("dddd, d MMMM yyyy") << QStringLiteral("d MMMM yyyy");
    QTest::newRow("US: comma inside the rest stays")
        << QStringLiteral("dddd, MMMM d, yyyy") << QStringLiteral("MMMM d, yyyy");
    QTest::newRow("German: the dot after the day stays")
        << QStringLiteral("dddd, d. MMMM yyyy") << QStringLiteral("d. MMMM yyyy");
    QTest::newRow("weekday last: the joiner before it goes")
        << QStringLiteral("yyyy. MMMM d., dddd") << QStringLiteral("yyyy. MMMM d.");
    QTest::newRow("short weekday name ddd")
        << QStringLiteral("ddd d MMM yyyy") << QStringLiteral("d MMM yyyy");
    QTest::newRow("quoted literals are kept, even a quoted dddd")
        << QStringLiteral("dddd, d 'de' MMMM 'dddd' yyyy")
        << QStringLiteral("d 'de' MMMM 'dddd' yyyy");
    QTest::newRow("day numbers d and dd are not weekdays")
        << QStringLiteral("dd.MM.yyyy") << QStringLiteral("dd.MM.yyyy");
}

void TestPickerFormats::withoutWeekday()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(DateFormatWithoutWeekday(format), expected);
}

void TestPickerFormats::withoutZone_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zone last") << QStringLiteral("HH:mm:ss t") << QStringLiteral("HH:mm:ss");
    QTest::newRow("zone first (Chinese)")
        << QStringLiteral("t HH:mm:ss") << QStringLiteral("HH:mm:ss");
    QTest::newRow("zone after the AM/PM marker")
        << QStringLiteral("h:mm:ss AP t") << QStringLiteral("h:mm:ss AP");
    QTest::newRow("zone in brackets")
        << QStringLiteral("h:mm:ss [t]") << QStringLiteral("h:mm:ss");
    QTest::newRow("Japanese units stay")
        << QStringLiteral("H時mm分ss秒 t") << QStringLiteral("H時mm分ss秒");
    QTest::newRow("quoted letters are not a zone")
        << QStringLiteral("HH'h'mm'm'ss's' t") << QStringLiteral("HH'h'mm'm'ss's'");
    QTest::newRow("no seconds: the full clock instead")
        << QStringLiteral("HH:mm") << QStringLiteral("HH:mm:ss");
    QTest::newRow("seconds only in a quote do not count")
        << QStringLiteral("HH:mm 'ss'") << QStringLiteral("HH:mm:ss");
}

void TestPickerFormats::withoutZone()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(TimeFormatWithoutZone(format), expected);
}

QTEST_APPLESS_MAIN(TestPickerFormats)
#include "tst_pickerformats.moc"
