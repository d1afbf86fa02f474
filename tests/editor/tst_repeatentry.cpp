#include "editor/repeatentry.h"
#include "tests/support/suiteguard.h"

#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(RepeatRule)
Q_DECLARE_METATYPE(RepeatFault)

namespace {

TimeValue At(int y, int mo, int d, int h, int mi = 0)
{
    return *LocalToTime({y, mo, d, h, mi, 0});
}

RepeatRule Rule(RepeatKind kind, int interval = 1)
{
    RepeatRule rule;
    rule.kind = kind;
    rule.interval = interval;
    return rule;
}

RepeatRule Counted(RepeatRule rule, qint64 count)
{
    rule.EndAfter(count);
    return rule;
}

RepeatRule Until(RepeatRule rule, LocalDateTime until)
{
    rule.end = RepeatEnd::OnDate;
    rule.until = until;
    return rule;
}

RepeatRule OnDays(quint8 weekdays)
{
    RepeatRule rule = Rule(RepeatKind::Weekly);
    rule.weekdays = weekdays;
    return rule;
}

} // namespace

// The save's checks of a repeat beyond what the editor's controls let through (a count or an
// interval the spin boxes refuse, an end date that is no day, an imported rule): what the user
// is told and which control the fault belongs to.
class TestRepeatEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }

    void checkRepeat_data();
    void checkRepeat();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestRepeatEntry::checkRepeat_data()
{
    QTest::addColumn<RepeatRule>("rule");
    QTest::addColumn<RepeatFault>("fault");
    QTest::addColumn<QString>("message");

    const QString none;
    QTest::newRow("不重复 passes whatever it holds")
        << Counted(Rule(RepeatKind::Once, 0), 0) << RepeatFault::None << none;
    QTest::newRow("每天") << Rule(RepeatKind::Daily) << RepeatFault::None << none;
    QTest::newRow("a count of 1") << Counted(Rule(RepeatKind::Daily), 1) << RepeatFault::None << none;
    QTest::newRow("a count of 0") << Counted(Rule(RepeatKind::Daily), 0) << RepeatFault::Count
                                  << QStringLiteral("重复次数应为1到2147483647次。");
    QTest::newRow("a count below 0") << Counted(Rule(RepeatKind::Monthly), -5) << RepeatFault::Count
                                     << QStringLiteral("重复次数应为1到2147483647次。");
    QTest::newRow("an interval of 0") << Rule(RepeatKind::Yearly, 0) << RepeatFault::Interval
                                      << QStringLiteral("重复间隔应为1到32767。");
    QTest::newRow("an interval of 32768") << Rule(RepeatKind::Daily, 32768) << RepeatFault::Interval
                                          << QStringLiteral("重复间隔应为1到32767。");
    QTest::newRow("an interval of 32767") << Rule(RepeatKind::Daily, 32767) << RepeatFault::None
                                          << none;
    QTest::newRow("an end on 30 February")
        << Until(Rule(RepeatKind::Daily), {2027, 2, 30, 23, 59, 59}) << RepeatFault::EndDate
        << QStringLiteral("重复的结束日期无效。");
    QTest::newRow("an end a second before the first")
        << Until(Rule(RepeatKind::Daily), {2026, 12, 25, 7, 59, 59}) << RepeatFault::EndDate
        << QStringLiteral("重复的结束日期早于第一次提醒。");
    QTest::newRow("an end at the first") << Until(Rule(RepeatKind::Daily), {2026, 12, 25, 8, 0, 0})
                                         << RepeatFault::None << none;
    QTest::newRow("每周 of weekdays 0: the first one's") << OnDays(0) << RepeatFault::None << none;
    QTest::newRow("每周 on Friday and Saturday") << OnDays(0x60) << RepeatFault::None << none;
    RepeatRule unreadable = Rule(RepeatKind::General);
    unreadable.general = QStringLiteral("FREQ=SOMETIMES");
    QTest::newRow("an imported rule that cannot be expanded")
        << unreadable << RepeatFault::Other << QStringLiteral("导入的重复规则无法展开。");
}

void TestRepeatEntry::checkRepeat()
{
    QFETCH(RepeatRule, rule);
    QFETCH(RepeatFault, fault);
    QFETCH(QString, message);

    // A Friday, 08:00 to 09:00.
    const RepeatCheck check = CheckRepeat(rule, At(2026, 12, 25, 8), At(2026, 12, 25, 9));
    QCOMPARE(check.message, message);
    QCOMPARE(check.fault, fault);
}

QTEST_MAIN(TestRepeatEntry)
#include "tst_repeatentry.moc"
