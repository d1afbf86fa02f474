#include "calendar/remindertext.h"
#include "tests/support/suiteguard.h"

#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

PlanItem Plan(qint32 id, const QString &title, const QString &text = QString())
{
    PlanItem p;
    p.ID = id;
    p.Title = title;
    p.ReminderText = text;
    return p;
}

} // namespace

class TestReminderText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void lineTexts();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestReminderText::lineTexts()
{
    const PlanItem withText = Plan(1, u"开会"_s, u"三楼"_s);
    const PlanItem bare = Plan(2, u"午饭"_s);
    QCOMPARE(ReminderLineText(withText, 1, false), u"1. 开会--三楼\r\n"_s);
    QCOMPARE(ReminderLineText(bare, 4, true), u"4.  午饭\r\n"_s);
    QCOMPARE(CellListingText(withText, 2), u"2.开会--三楼\r\n"_s);
    QCOMPARE(CellListingText(bare, 3), u"3.午饭\r\n"_s);
    QVERIFY(!ReminderLineItem(0, 0, 1));
    QVERIFY(!ReminderLineItem(3, 5, 1)); // only three lines
    QCOMPARE(ReminderLineItem(2, 5, 0xFFFFFFFFu).value_or(99), 1u); // the 32-bit counter wraps: (2^32 - 1 + 2) is 1
}

QTEST_APPLESS_MAIN(TestReminderText)
#include "tst_remindertext.moc"
