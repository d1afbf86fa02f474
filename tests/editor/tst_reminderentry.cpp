#include "editor/reminderentry.h"
#include "tests/support/suiteguard.h"
#include "tests/support/timezoneguard.h"

#include <QTest>

#include <ctime>
#include <optional>

Q_DECLARE_METATYPE(LocalDateTime)
Q_DECLARE_METATYPE(EntryFault)

namespace {

LocalDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return {y, mo, d, h, mi, s};
}

QString Repeat(int count)
{
    return QString(count, u'字');
}

} // namespace

class TestReminderEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void limitEdit_data();
    void limitEdit();

    void earliestDay_data();
    void earliestDay();
    void entryDayFor_data();
    void entryDayFor();

    void checkEntry_data();
    void checkEntry();
    void outOfRangeMessageNamesTheRange();

    void queryRowTexts();
    void refusedTypedChars();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestReminderEntry::initTestCase()
{
    // Every expectation below that is not run in a zone of its own is Shanghai's (UTC+8).
    m_pinned.emplace("Asia/Shanghai", "C.UTF-8");
}

void TestReminderEntry::cleanupTestCase()
{
    m_pinned.reset();
}

void TestReminderEntry::limitEdit_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("result");

    const QString nineteen = QString(19, u'a');
    const QString twenty = QString(20, u'a');
    QTest::newRow("19 characters, one typed: stands")
        << nineteen << nineteen + u'b' << 20 << nineteen + u'b';
    QTest::newRow("20 characters, one typed: refused") << twenty << twenty + u'b' << 20 << twenty;
    QTest::newRow("typed in the middle at the limit: refused")
        << twenty << QStringLiteral("aaaaaXaaaaaaaaaaaaaaa") << 20 << twenty;
    QTest::newRow("paste cut to the room left")
        << QStringLiteral("abc") << QStringLiteral("a0123456789012345678901bc") << 10
        << QStringLiteral("a0123456bc");
    QTest::newRow("paste over a selection gets the selection's room")
        << QStringLiteral("abcdefghij") << QStringLiteral("aXYZj") << 10 << QStringLiteral("aXYZj");
    QTest::newRow("paste over a selection at the limit")
        << QStringLiteral("abcdefghij") << QStringLiteral("aVWXYZTUj") << 6
        << QStringLiteral("aVWXYj");
    QTest::newRow("stored over-long text may shrink")
        << Repeat(25) << Repeat(24) << 20 << Repeat(24);
    QTest::newRow("stored over-long text gains nothing")
        << Repeat(24) << Repeat(24) + u'x' << 20 << Repeat(24);
    QTest::newRow("stored over-long text: a replaced selection is only removed")
        << QStringLiteral("abcdefghijkl") << QStringLiteral("abXl") << 2 << QStringLiteral("abl");
    QTest::newRow("a surrogate pair is never split")
        << QStringLiteral("abc") << QStringLiteral("abc\U0001F600") << 4 << QStringLiteral("abc");
    QTest::newRow("a whole surrogate pair fits")
        << QStringLiteral("abc") << QStringLiteral("abc\U0001F600") << 5
        << QStringLiteral("abc\U0001F600");
    QTest::newRow("a line break counts two: one place left is not enough")
        << QStringLiteral("abc") << QStringLiteral("abc\nd") << 4 << QStringLiteral("abc");
    QTest::newRow("a line break counts two: two places left")
        << QStringLiteral("abc") << QStringLiteral("abc\nd") << 5 << QStringLiteral("abc\n");
    QTest::newRow("the breaks already there count two each")
        << QStringLiteral("a\nb\nc") << QStringLiteral("a\nbX\nc") << 7
        << QStringLiteral("a\nb\nc");
    QTest::newRow("a paste with breaks is cut by its stored length")
        << QString() << QStringLiteral("ab\ncd\nef") << 6 << QStringLiteral("ab\ncd");
}

void TestReminderEntry::limitEdit()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, limit);
    QFETCH(QString, result);

    const LimitedEdit edit = LimitEdit(before, after, limit);
    QVERIFY(edit.kept <= edit.inserted);
    const QString cut = after.left(edit.start + edit.kept) + after.mid(edit.start + edit.inserted);
    QCOMPARE(cut, result);
}

void TestReminderEntry::earliestDay_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<LocalDateTime>("expected");

    // 1970-01-01 00:00:00 UTC is 08:00 in Shanghai and 19:00 of 31 December in New York.
    QTest::newRow("Shanghai, UTC+8: midnight of 1 January is before the epoch")
        << QByteArray("Asia/Shanghai") << At(1970, 1, 2);
    QTest::newRow("Tokyo, UTC+9") << QByteArray("Asia/Tokyo") << At(1970, 1, 2);
    QTest::newRow("UTC: midnight of 1 January is the epoch itself")
        << QByteArray("UTC") << At(1970, 1, 1);
    QTest::newRow("New York, UTC-5") << QByteArray("America/New_York") << At(1970, 1, 1);
    // British Standard Time kept the clocks an hour ahead all year from 1968 to 1971.
    QTest::newRow("London in 1970 was UTC+1") << QByteArray("Europe/London") << At(1970, 1, 2);
}

void TestReminderEntry::earliestDay()
{
    QFETCH(QByteArray, zone);
    QFETCH(LocalDateTime, expected);
    const TimeZoneGuard guard(zone.constData());
    const LocalDateTime day = EarliestEntryDay();
    QCOMPARE(day, expected);
    QVERIFY(EntryTime(day).has_value());
    QVERIFY(!EntryTime(At(day.year, day.month, day.day - 1, 0, 0, 0)).has_value()
            || day.day == 1);
}

void TestReminderEntry::entryDayFor_data()
{
    QTest::addColumn<LocalDateTime>("selected");
    QTest::addColumn<LocalDateTime>("expected");

    QTest::newRow("December 1899, shown by the calendar") << At(1899, 12, 31) << At(1970, 1, 2);
    QTest::newRow("1 January 1900") << At(1900, 1, 1) << At(1970, 1, 2);
    QTest::newRow("31 December 1969") << At(1969, 12, 31) << At(1970, 1, 2);
    QTest::newRow("1 January 1970: its midnight is before the epoch here")
        << At(1970, 1, 1) << At(1970, 1, 2);
    QTest::newRow("2 January 1970") << At(1970, 1, 2) << At(1970, 1, 2);
    QTest::newRow("an ordinary day") << At(2014, 10, 28) << At(2014, 10, 28);
    QTest::newRow("29 February of a leap year") << At(2024, 2, 29) << At(2024, 2, 29);
    QTest::newRow("the last day of 3000") << At(3000, 12, 31) << At(3000, 12, 31);
    QTest::newRow("1 January 3001") << At(3001, 1, 1) << At(3000, 12, 31);
}

void TestReminderEntry::entryDayFor()
{
    QFETCH(LocalDateTime, selected);
    QFETCH(LocalDateTime, expected);
    QCOMPARE(EntryDayFor(selected.year, selected.month, selected.day), expected);
}

void TestReminderEntry::checkEntry_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("content");
    QTest::addColumn<LocalDateTime>("begin");
    QTest::addColumn<LocalDateTime>("end");
    QTest::addColumn<EntryFault>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<qint64>("beginTime");
    QTest::addColumn<qint64>("endTime");

    const LocalDateTime eight = At(2014, 10, 28, 8, 0, 0);
    const LocalDateTime five = At(2014, 10, 28, 17, 0, 0);
    // 2014-10-28 00:00:00 UTC is day 16371 after the epoch: 08:00 in Shanghai.
    const qint64 eightTime = 16371LL * 86400;
    const qint64 fiveTime = eightTime + 9 * 3600;
    const QString ok;

    QTest::newRow("an ordinary reminder") << QStringLiteral("周会") << QString() << eight << five
                                          << EntryFault::None << ok << eightTime << fiveTime;
    QTest::newRow("title of 20 characters") << Repeat(20) << QString() << eight << five
                                            << EntryFault::None << ok << eightTime << fiveTime;
    QTest::newRow("title of 21 characters")
        << Repeat(21) << QString() << eight << five << EntryFault::TitleTooLong
        << QStringLiteral("请输入不多于 20 个的字符。") << 0LL << 0LL;
    QTest::newRow("content of 200 characters") << QStringLiteral("t") << Repeat(200) << eight
                                               << five << EntryFault::None << ok << eightTime
                                               << fiveTime;
    QTest::newRow("content of 201 characters")
        << QStringLiteral("t") << Repeat(201) << eight << five << EntryFault::ContentTooLong
        << QStringLiteral("请输入不多于 200 个的字符。") << 0LL << 0LL;
    QTest::newRow("a long title is found before a long content")
        << Repeat(21) << Repeat(201) << eight << five << EntryFault::TitleTooLong
        << QStringLiteral("请输入不多于 20 个的字符。") << 0LL << 0LL;
    QTest::newRow("a long content is found before an empty title")
        << QString() << Repeat(201) << eight << five << EntryFault::ContentTooLong
        << QStringLiteral("请输入不多于 200 个的字符。") << 0LL << 0LL;
    QTest::newRow("empty title") << QString() << QString() << eight << five
                                 << EntryFault::EmptyTitle << QStringLiteral("提醒标题不能为空")
                                 << 0LL << 0LL;
    QTest::newRow("an empty title is found before reversed times")
        << QString() << QString() << five << eight << EntryFault::EmptyTitle
        << QStringLiteral("提醒标题不能为空") << 0LL << 0LL;
    QTest::newRow("title of blanks") << QStringLiteral("   ") << QString() << eight << five
                                     << EntryFault::None << ok << eightTime << fiveTime;
    QTest::newRow("end one second before begin")
        << QStringLiteral("t") << QString() << eight << At(2014, 10, 28, 7, 59, 59)
        << EntryFault::EndBeforeBegin << QStringLiteral("结束时间不能小于开始时间") << 0LL << 0LL;
    QTest::newRow("end equal to begin") << QStringLiteral("t") << QString() << eight << eight
                                        << EntryFault::None << ok << eightTime << eightTime;
    QTest::newRow("begin at the epoch")
        << QStringLiteral("t") << QString() << At(1970, 1, 1, 8, 0, 0) << five
        << EntryFault::None << ok << 0LL << fiveTime;
    QTest::newRow("begin one second before the epoch")
        << QStringLiteral("t") << QString() << At(1970, 1, 1, 7, 59, 59) << five
        << EntryFault::BeginOutOfRange << QString() << 0LL << 0LL;
    QTest::newRow("end in 1969 beside a reversed begin: the range first")
        << QStringLiteral("t") << QString() << five << At(1969, 12, 31, 0, 0, 0)
        << EntryFault::EndOutOfRange << QString() << 0LL << 0LL;
    // 3001-01-01 00:00:00 UTC is 376565 days after the epoch: 1031 years, 250 of them leap.
    QTest::newRow("end at the last second of 3000")
        << QStringLiteral("t") << QString() << eight << At(3000, 12, 31, 23, 59, 59)
        << EntryFault::None << ok << eightTime << 376565LL * 86400 - 8 * 3600 - 1;
    QTest::newRow("end in 3001") << QStringLiteral("t") << QString() << eight
                                 << At(3001, 1, 1, 0, 0, 0) << EntryFault::EndOutOfRange
                                 << QString() << 0LL << 0LL;
}

void TestReminderEntry::checkEntry()
{
    QFETCH(QString, title);
    QFETCH(QString, content);
    QFETCH(LocalDateTime, begin);
    QFETCH(LocalDateTime, end);
    QFETCH(EntryFault, fault);
    QFETCH(QString, message);
    QFETCH(qint64, beginTime);
    QFETCH(qint64, endTime);

    const EntryCheck check = CheckEntry(title, content, begin, end);
    QCOMPARE(check.fault, fault);
    if (fault == EntryFault::None) {
        QVERIFY(check.message.isEmpty());
        QCOMPARE(check.begin, beginTime);
        QCOMPARE(check.end, endTime);
    } else if (!message.isEmpty()) {
        QCOMPARE(check.message, message);
    } else {
        QVERIFY(!check.message.isEmpty());
    }
}

void TestReminderEntry::outOfRangeMessageNamesTheRange()
{
    const EntryCheck check = CheckEntry(QStringLiteral("t"), QString(), At(1960, 5, 1, 8, 0, 0),
                                        At(2014, 10, 28, 8, 0, 0));
    QCOMPARE(check.fault, EntryFault::BeginOutOfRange);
    QCOMPARE(check.message,
             QStringLiteral("开始时间 1960-05-01 08:00:00 超出了可以保存的范围"
                            "（1970-01-01 08:00:00 至 3000-12-31 23:59:59）。"));
}

void TestReminderEntry::queryRowTexts()
{
    const qint64 begin = 16371LL * 86400;
    QCOMPARE(QueryRowTexts(QStringLiteral("周会"), QStringLiteral("带上报表"), begin,
                           begin + 9 * 3600, false, false),
             QStringList({QStringLiteral("周会"), QStringLiteral("带上报表"),
                          QStringLiteral("2014-10-28 08:00:00"), QStringLiteral("2014-10-28 17:00:00"),
                          QStringLiteral("否"), QStringLiteral("是")}));
    const QStringList wholeDayStopped =
        QueryRowTexts(QStringLiteral("t"), QString(), begin, begin, true, true);
    QCOMPARE(wholeDayStopped.at(4), QStringLiteral("是"));
    QCOMPARE(wholeDayStopped.at(5), QStringLiteral("否"));
}

void TestReminderEntry::refusedTypedChars()
{
    QVERIFY(IsRefusedTypedChar(u'"'));
    QVERIFY(IsRefusedTypedChar(u'|'));
    // Quotes of other kinds and the full-width bar are ordinary text.
    for (char16_t c : {u'\'', u'“', u'”', u'｜', u'a', u'\n'})
        QVERIFY2(!IsRefusedTypedChar(c), qPrintable(QString(QChar(c))));
    QCOMPARE(WithoutRefusedTypedChars(QStringLiteral("a\"b|c“d")), QStringLiteral("abc“d"));
}

QTEST_APPLESS_MAIN(TestReminderEntry)
#include "tst_reminderentry.moc"
