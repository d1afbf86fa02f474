#include "browser/querylist.h"
#include "browser/querysearch.h"
#include "repeat/planrepeat.h"
#include "tests/support/suiteguard.h"

#include <QTest>

#include <memory>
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

    void rangeSearch_data();
    void rangeSearch();
    void searchWithoutRange();
    void keywordMatchesOverTheTable();
    void repeatColumn();

private:
    std::optional<SuiteGuard> m_pinned;
};

namespace {

TimeValue At(int year, int month, int day, int hour, int minute = 0)
{
    return *LocalToTime({year, month, day, hour, minute, 0});
}

RepeatRule Rule(RepeatKind kind, qint64 count = 0)
{
    RepeatRule rule;
    rule.kind = kind;
    if (count > 0)
        rule.EndAfter(count);
    return rule;
}

// A loaded list of one-offs and repeating reminders, latest BeginDate first as a load gives it:
//   单次  a one-off, Monday 2026-03-16 12:00..13:00
//   周会  weekly on Mondays from 2026-03-02, 09:00..10:00
//   跨夜  daily from Sunday 2026-03-01 22:00 to 02:00 the next day
//   五天  daily, five times from Monday 2026-02-23, 08:00..08:30 (the last on 27 February)
struct Fixture
{
    Fixture()
    {
        const struct
        {
            const char16_t *title;
            TimeValue begin, end;
            RepeatRule rule;
        } rows[] = {
            {u"单次", At(2026, 3, 16, 12), At(2026, 3, 16, 13), Rule(RepeatKind::Once)},
            {u"周会", At(2026, 3, 2, 9), At(2026, 3, 2, 10), Rule(RepeatKind::Weekly)},
            {u"跨夜", At(2026, 3, 1, 22), At(2026, 3, 2, 2), Rule(RepeatKind::Daily)},
            {u"五天", At(2026, 2, 23, 8), At(2026, 2, 23, 8, 30), Rule(RepeatKind::Daily, 5)},
        };
        std::vector<PlanItem> items;
        PlanRepeats repeats;
        qint32 id = 10;
        for (const auto &row : rows) {
            items.push_back({++id, QString::fromUtf16(row.title), QStringLiteral("内容"), row.begin,
                             row.end, 1, 0});
            repeats.series.push_back(MakeRepeatingPlan(row.rule, row.begin, row.end, nullptr));
        }
        snapshot = std::make_shared<const PlanSnapshot>(std::move(items), std::vector<UnreadablePlan>(),
                                                        1, std::move(repeats));
    }

    // The rows a statement over TPlan finds with range, as the store gives them: those whose
    // own row overlaps it (none when it is nothing: every row), latest begin first.
    std::vector<FoundPlan> StatementRows(const std::optional<DayRange> &range) const
    {
        std::vector<FoundPlan> found;
        for (const PlanItem &item : snapshot->Items()) {
            if (range
                && (item.BeginDate > At(range->last.year(), range->last.month(), range->last.day(), 23, 59) + 59
                    || item.EndDate < At(range->first.year(), range->first.month(), range->first.day(), 0)))
                continue;
            found.push_back(FoundRow(item.ID, item.Title, item.ReminderText, FormatTime(item.BeginDate),
                                     FormatTime(item.EndDate), QStringLiteral("1"), QStringLiteral("0")));
        }
        return found;
    }

    std::shared_ptr<const PlanSnapshot> snapshot;
};

// "title begin..end" of each listed reminder, as the list shows it.
QStringList Shown(const std::vector<FoundPlan> &listed)
{
    QStringList shown;
    for (const FoundPlan &plan : listed)
        shown.append(plan.title + u' ' + plan.shownBegin + QStringLiteral("..") + plan.shownEnd);
    return shown;
}

} // namespace

void TestQueryList::columnWidths_data()
{
    QTest::addColumn<int>("listWidth");
    QTest::addColumn<Widths>("widths");

    QTest::newRow("1000 px") << 1000 << Widths{62, 187, 281, 156, 156, 62, 62, 250};
    QTest::newRow("999 px: each truncated on its own") << 999
                                                       << Widths{62, 187, 280, 156, 156, 62, 62, 249};
    QTest::newRow("32 px") << 32 << Widths{2, 6, 9, 5, 5, 2, 2, 8};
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

void TestQueryList::rangeSearch_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("a weekly series begun before the range: once, at its Monday in it")
        << QDate(2026, 3, 15) << QDate(2026, 3, 17)
        << QStringList{QStringLiteral("单次 2026-03-16 12:00:00..2026-03-16 13:00:00"),
                       QStringLiteral("周会 2026-03-16 09:00:00..2026-03-16 10:00:00"),
                       QStringLiteral("跨夜 2026-03-14 22:00:00..2026-03-15 02:00:00")};
    QTest::newRow("a range between two Mondays: the weekly series not found")
        << QDate(2026, 3, 17) << QDate(2026, 3, 22)
        << QStringList{QStringLiteral("跨夜 2026-03-16 22:00:00..2026-03-17 02:00:00")};
    QTest::newRow("the first day: the series' own rows")
        << QDate(2026, 3, 2) << QDate(2026, 3, 2)
        << QStringList{QStringLiteral("周会 2026-03-02 09:00:00..2026-03-02 10:00:00"),
                       QStringLiteral("跨夜 2026-03-01 22:00:00..2026-03-02 02:00:00")};
    QTest::newRow("a series that ended before the range not found")
        << QDate(2026, 2, 28) << QDate(2026, 3, 1)
        << QStringList{QStringLiteral("跨夜 2026-03-01 22:00:00..2026-03-02 02:00:00")};
    QTest::newRow("its last occurrence, not its first")
        << QDate(2026, 2, 27) << QDate(2026, 2, 27)
        << QStringList{QStringLiteral("五天 2026-02-27 08:00:00..2026-02-27 08:30:00")};
    QTest::newRow("a month holding many occurrences: each series once, at its first there")
        << QDate(2026, 3, 3) << QDate(2026, 4, 30)
        << QStringList{QStringLiteral("单次 2026-03-16 12:00:00..2026-03-16 13:00:00"),
                       QStringLiteral("周会 2026-03-09 09:00:00..2026-03-09 10:00:00"),
                       QStringLiteral("跨夜 2026-03-02 22:00:00..2026-03-03 02:00:00")};
    QTest::newRow("before every reminder") << QDate(2026, 1, 1) << QDate(2026, 1, 31) << QStringList{};
}

void TestQueryList::rangeSearch()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QStringList, listed);

    const Fixture fixture;
    const QuerySeries series(fixture.snapshot);
    const DayRange range{first, last};
    QCOMPARE(Shown(ListFound(fixture.StatementRows(range), series.InRange(range), series, range)),
             listed);
    // A keyword that every row holds lists the same.
    QCOMPARE(Shown(ListFound(fixture.StatementRows(range),
                             series.InRange(fixture.StatementRows(std::nullopt), range), series, range)),
             listed);
}

void TestQueryList::searchWithoutRange()
{
    const Fixture fixture;
    const QuerySeries series(fixture.snapshot);
    const std::vector<FoundPlan> listed =
        ListFound(fixture.StatementRows(std::nullopt), {}, series, std::nullopt);
    // One row each, as TPlan holds it, the repeating ones with their words.
    QCOMPARE(Shown(listed), (QStringList{QStringLiteral("单次 2026-03-16 12:00:00..2026-03-16 13:00:00"),
                                         QStringLiteral("周会 2026-03-02 09:00:00..2026-03-02 10:00:00"),
                                         QStringLiteral("跨夜 2026-03-01 22:00:00..2026-03-02 02:00:00"),
                                         QStringLiteral("五天 2026-02-23 08:00:00..2026-02-23 08:30:00")}));
    QStringList words;
    for (const FoundPlan &plan : listed)
        words.append(plan.repeats ? plan.words : QStringLiteral("-"));
    QCOMPARE(words, (QStringList{QStringLiteral("-"), QStringLiteral("每周的周一"),
                                 QStringLiteral("每天"), QStringLiteral("每天，共5次")}));

    // One-offs are listed exactly as the statement gives them, whatever their texts, in its
    // order, with or without a range, and without a list of series.
    std::vector<FoundPlan> oneOffs = {
        FoundRow(3, QStringLiteral("乙"), QString(), QStringLiteral("2014-10-5 8:00:00"),
                 QStringLiteral("2014-10-05 09:00:00"), QStringLiteral("2"), QString()),
        FoundRow(4, QStringLiteral("甲"), QStringLiteral("x"), QStringLiteral("2014-10-05 08:00:00"),
                 QStringLiteral("2014-10-06 09:00:00"), QStringLiteral("1"), QStringLiteral("1")),
    };
    const DayRange range{QDate(2014, 10, 5), QDate(2014, 10, 5)};
    QCOMPARE(ListFound(oneOffs, {}, series, range), oneOffs);
    QCOMPARE(ListFound(oneOffs, {}, QuerySeries(), std::nullopt), oneOffs);
}

void TestQueryList::keywordMatchesOverTheTable()
{
    const Fixture fixture;
    const QuerySeries series(fixture.snapshot);
    const DayRange range{QDate(2026, 3, 15), QDate(2026, 3, 17)};
    // The keyword matched 周会 and 单次 over the whole table, and 单次 within the range.
    std::vector<FoundPlan> matching;
    for (const FoundPlan &row : fixture.StatementRows(std::nullopt)) {
        if (row.title == QStringLiteral("周会") || row.title == QStringLiteral("单次"))
            matching.push_back(row);
    }
    std::vector<FoundPlan> found = fixture.StatementRows(range);
    found.erase(std::remove_if(found.begin(), found.end(),
                               [](const FoundPlan &row) { return row.title != QStringLiteral("单次"); }),
                found.end());
    QCOMPARE(Shown(ListFound(found, series.InRange(matching, range), series, range)),
             (QStringList{QStringLiteral("单次 2026-03-16 12:00:00..2026-03-16 13:00:00"),
                          QStringLiteral("周会 2026-03-16 09:00:00..2026-03-16 10:00:00")}));
}

void TestQueryList::repeatColumn()
{
    const Fixture fixture;
    const QuerySeries series(fixture.snapshot);
    const DayRange range{QDate(2026, 3, 15), QDate(2026, 3, 17)};
    const std::vector<FoundPlan> listed =
        ListFound(fixture.StatementRows(range), series.InRange(range), series, range);
    QCOMPARE(listed.size(), std::size_t(3));

    const QueryRow oneOff = QueryRowOf(1, listed[0]);
    QCOMPARE(oneOff.texts[kRepeatColumn], QString());
    QVERIFY(!oneOff.repeats);
    QCOMPARE(oneOff.OwnTexts(), oneOff.texts);

    // The weekly meeting shows its Monday in the range and its rule; it stands for its own row.
    const QueryRow weekly = QueryRowOf(2, listed[1]);
    QCOMPARE(weekly.texts,
             (QueryRowTextArray{QStringLiteral("2"), QStringLiteral("周会"), QStringLiteral("内容"),
                                QStringLiteral("2026-03-16 09:00:00"), QStringLiteral("2026-03-16 10:00:00"),
                                QStringLiteral("否"), QStringLiteral("是"), QStringLiteral("每周的周一")}));
    QVERIFY(weekly.repeats);
    QCOMPARE(weekly.OwnTexts()[3], QStringLiteral("2026-03-02 09:00:00"));
    QCOMPARE(weekly.OwnTexts()[4], QStringLiteral("2026-03-02 10:00:00"));
    const RowPlan opened = PlanOfRow(weekly.id, weekly.OwnTexts());
    QVERIFY(opened.plan);
    QCOMPARE(*opened.plan, fixture.snapshot->Items()[1]);
}

QTEST_APPLESS_MAIN(TestQueryList)
#include "tst_querylist.moc"
