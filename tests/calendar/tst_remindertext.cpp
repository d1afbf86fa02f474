#include "calendar/remindertext.h"
#include "tests/support/localeguard.h"
#include "tests/support/timezoneguard.h"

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
    void initTestCase()
    {
        m_zone.emplace("Asia/Shanghai");
        m_locale.emplace("C.UTF-8");
    }
    void cleanupTestCase()
    {
        m_locale.reset();
        m_zone.reset();
    }
    void lineTexts();

private:
    std::optional<TimeZoneGuard> m_zone;
    std::optional<LocaleGuard> m_locale;
};

void TestReminderText::lineTexts()
{
    const PlanItem withText = Plan(1, u"开会"_s, u"三楼"_s);
    const PlanItem bare = Plan(2, u"午饭"_s);
    QCOMPARE(ReminderLineText(withText, 1, false), u"1. 开会--三楼\r\n"_s);
    QCOMPARE(ReminderLineText(bare, 4, true), u"4.  午饭\r\n"_s);
    QCOMPARE(CellListingText(withText, 2), u"2.开会--三楼\r\n"_s);
    QCOMPARE(CellListingText(bare, 3), u"3.午饭\r\n"_s);
    QCOMPARE(ReminderLineItem(0, 0, 1), -1);
    QCOMPARE(ReminderLineItem(2, 5, 0xFFFFFFFFu), 1); // the 32-bit counter wraps: (2^32 - 1 + 2) is 1
}

QTEST_APPLESS_MAIN(TestReminderText)
#include "tst_remindertext.moc"
