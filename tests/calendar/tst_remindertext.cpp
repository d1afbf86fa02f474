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
    void lineBreaksReadAsSpaces_data();
    void lineBreaksReadAsSpaces();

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

void TestReminderText::lineBreaksReadAsSpaces_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line"); // the bottom line's text without its number
    QTest::newRow("LF in the text") << u"开会"_s << u"三楼\n带资料"_s << u"开会--三楼 带资料"_s;
    QTest::newRow("CR LF, one space for both") << u"开会"_s << u"三楼\r\n带资料"_s << u"开会--三楼 带资料"_s;
    QTest::newRow("a lone CR") << u"开会"_s << u"三楼\r带资料"_s << u"开会--三楼 带资料"_s;
    QTest::newRow("two breaks, two spaces") << u"开会"_s << u"三楼\n\n带资料"_s << u"开会--三楼  带资料"_s;
    QTest::newRow("Unicode line and paragraph separators")
        << u"开\u2028会"_s << u"三楼\u2029"_s << u"开 会--三楼 "_s;
    QTest::newRow("a title of two lines, no text") << u"开会\n三楼"_s << QString() << u"开会 三楼"_s;
}

void TestReminderText::lineBreaksReadAsSpaces()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, line);
    // One line each, ending in the one CR LF.
    const PlanItem plan = Plan(1, title, text);
    QCOMPARE(ReminderLineText(plan, 1, false), u"1. "_s + line + u"\r\n"_s);
    QCOMPARE(CellListingText(plan, 1), u"1."_s + line + u"\r\n"_s);
}

QTEST_APPLESS_MAIN(TestReminderText)
#include "tst_remindertext.moc"
