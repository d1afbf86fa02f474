// The message that tells the user of the rows a load left out and of the reminders whose repeat
// rule it could not use, over a real store file: each told once, both in one message.

#include "desk/unreadablereport.h"
#include "platform/messages.h"
#include "tests/support/suiteguard.h"
#include "tests/support/teststore.h"

#include <QTest>
#include <QWidget>

#include <optional>

class TestUnreadableReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void eachToldOnce();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestUnreadableReport::eachToldOnce()
{
    TestStore f;
    QWidget parent;
    UnreadableReport report(f.store, &parent);
    Messages::Recorder recorder;

    const qint32 weekly = f.Add(QStringLiteral("周会"), QString(), QStringLiteral("2026-12-24 08:00:00"),
                                QStringLiteral("2026-12-24 09:00:00"));
    f.db.Execute(QStringLiteral("insert into TRepeat (PlanID, Rule) values (?, 'FREQ=SOMETIMES')"), {weekly});
    f.db.Execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    f.db.Execute(QStringLiteral("insert into TPlan (Title, BeginDate, EndDate) values "
                                "('坏', '2026-02-30 08:00:00', '2026-03-01 08:00:00')"));
    f.db.Execute(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));

    // Two reloads before the message is shown, and one after it: told once, in one message.
    f.store.Reload();
    f.store.Reload();
    QTRY_COMPARE(recorder.Texts().size(), qsizetype(1));
    f.store.Reload();
    QTest::qWait(20);
    QCOMPARE(recorder.Texts().size(), qsizetype(1));
    const QString text = recorder.Texts().front();
    QVERIFY2(text.contains(QStringLiteral("有 1 条记录的日期时间无法读取")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("有 1 条提醒的重复规则无法使用")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("提醒记录 %1（周会）的重复规则“FREQ=SOMETIMES”").arg(weekly)),
             qPrintable(text));
    QVERIFY2(text.contains(f.store.Location()), qPrintable(text));

    // A rule that changes to another unusable text is told again, alone.
    f.db.Execute(QStringLiteral("update TRepeat set Rule = 'FREQ=HOURLY' where PlanID = ?"), {weekly});
    f.store.Reload();
    QTRY_COMPARE(recorder.Texts().size(), qsizetype(2));
    QVERIFY(!recorder.Texts().back().contains(QStringLiteral("日期时间无法读取")));
    QVERIFY(recorder.Texts().back().contains(QStringLiteral("FREQ=HOURLY")));
}

QTEST_MAIN(TestUnreadableReport)
#include "tst_unreadablereport.moc"
