#include "platform/database.h"
#include "platform/listedtext.h"
#include "store/planstatements.h"
#include "store/planstore.h"
#include "store/timevalue.h"
#include "tests/support/suiteguard.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace {

const QString kBegin = QStringLiteral("2014-10-28 08:00:00");
const QString kEnd = QStringLiteral("2014-10-28 09:00:00");

struct RawRow
{
    qint64 id;
    QString title, text, begin, end;
    int isValid, isWholeDay;
    bool operator==(const RawRow &) const = default;
};

std::vector<RawRow> RawRows(Database &db)
{
    std::vector<RawRow> rows;
    for (const DbRow &r : db.Query(QStringLiteral("select * from TPlan order by ID"))) {
        rows.push_back({r.Text(QStringLiteral("ID")).toLongLong(), r.Text(QStringLiteral("Title")),
                        r.Text(QStringLiteral("ReminderText")), r.Text(QStringLiteral("BeginDate")),
                        r.Text(QStringLiteral("EndDate")), r.Text(QStringLiteral("IsValid")).toInt(),
                        r.Text(QStringLiteral("IsWholeDay")).toInt()});
    }
    return rows;
}

// The list as a plain reading of "select * from TPlan order by BeginDate desc" through QtSql
// gives it, every column taken as its text: what LoadPlans must give whichever way it reads.
struct StraightLoad
{
    std::vector<PlanItem> plans;
    std::vector<UnreadablePlan> unreadable;
};

StraightLoad ReadStraight(const QString &path)
{
    StraightLoad load;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("straight"));
        raw.setDatabaseName(path);
        if (!raw.open())
            return load;
        QSqlQuery q(raw);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("select * from TPlan order by BeginDate desc"));
        while (q.next()) {
            const QSqlRecord record = q.record();
            const auto text = [&](const char *name) { return q.value(record.indexOf(QString::fromLatin1(name))).toString(); };
            const auto number = [&](const char *name) {
                const QString t = text(name).trimmed();
                qsizetype end = t.startsWith(u'-') || t.startsWith(u'+') ? 1 : 0;
                while (end < t.size() && t[end].isDigit())
                    ++end;
                return t.left(end).toInt();
            };
            QStringList problems;
            const auto date = [&](const char *name) -> std::optional<TimeValue> {
                const QString t = text(name);
                const auto local = ParseSixNumbers(t);
                if (const auto time = local ? LocalToTime(*local) : std::nullopt)
                    return time;
                const QString column = DateColumnName(QString::fromLatin1(name));
                problems.append(t.trimmed().isEmpty()
                                    ? column + QStringLiteral("为空")
                                    : QStringLiteral("%1“%2”不是有效的日期时间").arg(column, ListedText(t)));
                return std::nullopt;
            };
            const auto begin = date("BeginDate");
            const auto end = date("EndDate");
            if (!problems.isEmpty()) {
                load.unreadable.push_back({text("ID"), text("Title"),
                                           QStringLiteral("提醒记录 %1（%2）：%3")
                                               .arg(ListedText(text("ID")), ListedText(text("Title")),
                                                    problems.join(QStringLiteral("；")))});
                continue;
            }
            load.plans.push_back({number("ID"), text("Title"), text("ReminderText"), *begin, *end,
                                  number("IsValid"), number("IsWholeDay")});
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("straight"));
    return load;
}

} // namespace

class TestPlanStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void init();
    void cleanup();

    void textsRoundTrip_data();
    void textsRoundTrip();
    void emptyTextsAreStoredAsTextAndFoundAgain();
    void loadsEveryRowLatestBeginFirst();
    void equalRowsStayTwo();
    void storedDateReadsBackAsTextAndLocalTime();
    void schemaRefusesInvalidDateTimes_data();
    void schemaRefusesInvalidDateTimes();
    void updateWithInvalidDateKeepsRow();
    void unreadableRowIsLeftOut_data();
    void unreadableRowIsLeftOut();
    void loadReadsAsAStraightReading_data();
    void loadReadsAsAStraightReading();
    void stopPlanTwinsChangesOnlyActiveTwins();
    void updateOfAVanishedRowFails();
    void writeLockOfAnotherProcess();
    void briefLockOfAnotherProgramIsWaitedFor();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
    std::optional<SuiteGuard> m_pinned;
};

void TestPlanStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_db = std::make_unique<Database>();
    const StoreOpenResult opened = OpenPlanStore(*m_db, m_dir->filePath(kStoreFileName));
    QVERIFY2(opened.ok, qPrintable(opened.message));
}

void TestPlanStore::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

void TestPlanStore::textsRoundTrip_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    QTest::newRow("single quote") << QStringLiteral("It's") << QStringLiteral("don't ''forget''");
    QTest::newRow("double quote") << QStringLiteral("say \"hi\"") << QStringLiteral("\"");
    QTest::newRow("percent and underscore, the like wildcards")
        << QStringLiteral("100%") << QStringLiteral("a_b %_% _");
    QTest::newRow("comment dashes and semicolon")
        << QStringLiteral("x -- y") << QStringLiteral("a; b; --");
    QTest::newRow("statement in the title")
        << QStringLiteral("x'); drop table TPlan; --") << QStringLiteral("'; delete from TPlan; '");
    QTest::newRow("question mark and backslash")
        << QStringLiteral("why?") << QStringLiteral("C:\\path\\?");
    QTest::newRow("20 Chinese characters and 200 in the text")
        << QStringLiteral("提醒").repeated(10) << QStringLiteral("记得带伞和钥匙出门").repeated(22).left(200);
    QTest::newRow("line breaks") << QStringLiteral("a\nb") << QStringLiteral("line 1\r\nline 2\n");
}

void TestPlanStore::textsRoundTrip()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QVERIFY(text.size() <= 200);

    InsertPlan(*m_db, title, text, kBegin, kEnd, 1, 0);
    std::vector<PlanItem> plans;
    LoadPlans(*m_db, plans);
    QCOMPARE(plans.size(), size_t(1));
    QCOMPARE(plans[0].Title, title);
    QCOMPARE(plans[0].ReminderText, text);
    QCOMPARE(plans[0].IsValid, 1);
    QCOMPARE(plans[0].IsWholeDay, 0);
    // The table is still there and holds exactly the one row.
    QCOMPARE(m_db->Query(QStringLiteral("select count(*) as n from TPlan"))[0].Text(QStringLiteral("n")),
             QStringLiteral("1"));
}

void TestPlanStore::emptyTextsAreStoredAsTextAndFoundAgain()
{
    // An empty line edit gives a null QString. Stored as NULL, the row could never be matched
    // by "Title = ?" again, so "不再提醒" would not stop it.
    InsertPlan(*m_db, QString(), QString(), kBegin, kEnd, 1, 0);
    const auto kinds =
        m_db->Query(QStringLiteral("select typeof(Title) as t, typeof(ReminderText) as r from TPlan"));
    QCOMPARE(kinds[0].Text(QStringLiteral("t")), QStringLiteral("text"));
    QCOMPARE(kinds[0].Text(QStringLiteral("r")), QStringLiteral("text"));

    std::vector<PlanItem> plans;
    LoadPlans(*m_db, plans);
    QVERIFY(plans[0].Title.isEmpty());
    QCOMPARE(StopPlanTwins(*m_db, plans[0].Title, plans[0].ReminderText, kBegin, kEnd), 1);
    LoadPlans(*m_db, plans);
    QCOMPARE(plans[0].IsValid, 0);

    // Another program may have stored NULL: it reads as empty text and is stopped all the same.
    m_db->Execute(QStringLiteral("insert into TPlan (Title,ReminderText,BeginDate,EndDate,IsValid,"
                                 "IsWholeDay) values (NULL,NULL,?,?,1,0)"),
                  {kBegin, kEnd});
    LoadPlans(*m_db, plans);
    QCOMPARE(StopPlanTwins(*m_db, QString(), QString(), kBegin, kEnd), 1);
}

void TestPlanStore::loadsEveryRowLatestBeginFirst()
{
    // Inserted out of order; active and inactive mixed; text order and time order agree only
    // because every date has the fixed width form.
    const QStringList begins = {
        QStringLiteral("2014-10-28 07:59:59"), QStringLiteral("2015-01-01 00:00:00"),
        QStringLiteral("2014-09-30 23:59:59"), QStringLiteral("2014-10-28 08:00:00"),
        QStringLiteral("1999-12-31 23:59:59"), QStringLiteral("2014-10-03 10:00:00"),
    };
    for (int i = 0; i < begins.size(); ++i)
        InsertPlan(*m_db, QStringLiteral("r%1").arg(i), QString(), begins[i],
                   QStringLiteral("2015-12-31 23:59:59"), i % 2, 0);

    std::vector<PlanItem> plans;
    LoadPlans(*m_db, plans);
    QCOMPARE(plans.size(), size_t(begins.size()));
    QCOMPARE(std::count_if(plans.begin(), plans.end(), [](const PlanItem &p) { return p.IsValid == 0; }),
             3);
    for (size_t i = 1; i < plans.size(); ++i)
        QVERIFY2(plans[i - 1].BeginDate > plans[i].BeginDate, qPrintable(plans[i].Title));
    QCOMPARE(plans.front().Title, QStringLiteral("r1"));
    QCOMPARE(plans.back().Title, QStringLiteral("r4"));
    // Every row keeps its own flag.
    for (const PlanItem &p : plans)
        QCOMPARE(p.IsValid, p.Title.mid(1).toInt() % 2);
}

void TestPlanStore::equalRowsStayTwo()
{
    InsertPlan(*m_db, QStringLiteral("同一个"), QStringLiteral("内容"), kBegin, kEnd, 1, 1);
    InsertPlan(*m_db, QStringLiteral("同一个"), QStringLiteral("内容"), kBegin, kEnd, 1, 1);
    std::vector<PlanItem> plans;
    LoadPlans(*m_db, plans);
    QCOMPARE(plans.size(), size_t(2));
    QVERIFY(plans[0].ID != plans[1].ID);
    PlanItem a = plans[0], b = plans[1];
    a.ID = b.ID = 0;
    QCOMPARE(a, b);
}

void TestPlanStore::storedDateReadsBackAsTextAndLocalTime()
{
    InsertPlan(*m_db, QStringLiteral("t"), QString(), kBegin, kBegin, 1, 0);
    const auto rows = m_db->Query(QStringLiteral("select BeginDate, EndDate from TPlan"));
    QCOMPARE(rows[0].Text(QStringLiteral("BeginDate")), kBegin);
    QCOMPARE(rows[0].Text(QStringLiteral("EndDate")), kBegin);

    std::vector<PlanItem> plans;
    LoadPlans(*m_db, plans);
    // 08:00 in Shanghai (UTC+8) is midnight UTC.
    QCOMPARE(plans[0].BeginDate, TimeValue(1414454400));
    QCOMPARE(TimeToLocal(plans[0].BeginDate), (LocalDateTime{2014, 10, 28, 8, 0, 0}));
    QCOMPARE(FormatTime(plans[0].EndDate), kBegin);
}

void TestPlanStore::schemaRefusesInvalidDateTimes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("named"); // what the message must show of the value

    const QString empty = QStringLiteral("为空");
    QTest::newRow("28 February") << QVariant(QStringLiteral("2014-02-28 08:00:00")) << true << QString();
    QTest::newRow("30 February") << QVariant(QStringLiteral("2014-02-30 08:00:00")) << false
                                 << QStringLiteral("2014-02-30 08:00:00");
    QTest::newRow("29 February of a leap year") << QVariant(QStringLiteral("2024-02-29 08:00:00"))
                                                << true << QString();
    QTest::newRow("29 February of a common year") << QVariant(QStringLiteral("2023-02-29 08:00:00"))
                                                  << false << QStringLiteral("2023-02-29 08:00:00");
    QTest::newRow("23:59:59") << QVariant(QStringLiteral("2014-10-28 23:59:59")) << true << QString();
    QTest::newRow("24:00:00") << QVariant(QStringLiteral("2014-10-28 24:00:00")) << false
                              << QStringLiteral("2014-10-28 24:00:00");
    QTest::newRow("one-digit hour") << QVariant(QStringLiteral("2014-10-28 8:00:00")) << false
                                    << QStringLiteral("2014-10-28 8:00:00");
    QTest::newRow("empty") << QVariant(QStringLiteral("")) << false << empty;
    QTest::newRow("null QString") << QVariant(QString()) << false << empty;
    QTest::newRow("NULL") << QVariant() << false << empty;
    QTest::newRow("year 1900, first second") << QVariant(QStringLiteral("1900-01-01 00:00:00"))
                                             << true << QString();
    QTest::newRow("year 1899") << QVariant(QStringLiteral("1899-12-31 23:59:59")) << false
                               << QStringLiteral("1899-12-31 23:59:59");
    QTest::newRow("year 3000, last second") << QVariant(QStringLiteral("3000-12-31 23:59:59"))
                                            << true << QString();
    QTest::newRow("year 3001") << QVariant(QStringLiteral("3001-01-01 00:00:00")) << false
                               << QStringLiteral("3001-01-01 00:00:00");
    QTest::newRow("ISO form with T") << QVariant(QStringLiteral("2014-10-28T08:00:00")) << false
                                     << QString();
    QTest::newRow("fraction of a second") << QVariant(QStringLiteral("2014-10-28 08:00:00.000"))
                                          << false << QStringLiteral("2014-10-28 08:00:00.000");
    QTest::newRow("now, which SQLite would read as the clock") << QVariant(QStringLiteral("now"))
                                                               << false << QString();
    QTest::newRow("a number") << QVariant(2456958) << false << QString();
}

void TestPlanStore::schemaRefusesInvalidDateTimes()
{
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QString, named);

    const QString insert = QStringLiteral(
        "insert into TPlan (Title,ReminderText,BeginDate,EndDate,IsValid,IsWholeDay) "
        "values (?,?,?,?,?,?)");
    struct Column
    {
        const char *name;
        QVariantList values;
    };
    const Column columns[] = {
        {"开始时间", {QStringLiteral("t"), QStringLiteral("x"), value, kEnd, 1, 0}},
        {"结束时间", {QStringLiteral("t"), QStringLiteral("x"), kBegin, value, 1, 0}},
    };
    for (const Column &column : columns) {
        try {
            ExecutePlanChange(*m_db, insert, column.values);
            QVERIFY2(accepted, column.name);
        } catch (const DatabaseError &error) {
            QVERIFY2(!accepted, qPrintable(error.Message()));
            QVERIFY2(error.Message().contains(QString::fromUtf8(column.name)), qPrintable(error.Message()));
            if (!named.isEmpty())
                QVERIFY2(error.Message().contains(named), qPrintable(error.Message()));
        }
    }
    QCOMPARE(RawRows(*m_db).size(), size_t(accepted ? 2 : 0));
    // Whatever the table holds, LoadPlans can read it.
    std::vector<PlanItem> plans;
    QVERIFY(LoadPlans(*m_db, plans).empty());
    QCOMPARE(plans.size(), RawRows(*m_db).size());
}

void TestPlanStore::updateWithInvalidDateKeepsRow()
{
    InsertPlan(*m_db, QStringLiteral("t"), QStringLiteral("x"), kBegin, kEnd, 1, 0);
    const std::vector<RawRow> before = RawRows(*m_db);
    try {
        UpdatePlan(*m_db, qint32(before[0].id), QStringLiteral("new"), QStringLiteral("y"), kBegin,
                   QStringLiteral("2014-02-30 09:00:00"), 0, 1);
        QFAIL("30 February was stored");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.Message().contains(QStringLiteral("结束时间“2014-02-30 09:00:00”")),
                 qPrintable(error.Message()));
    }
    QCOMPARE(RawRows(*m_db), before);
}

void TestPlanStore::unreadableRowIsLeftOut_data()
{
    QTest::addColumn<QVariant>("beginDate");
    QTest::addColumn<QVariant>("endDate");
    QTest::addColumn<QString>("problem");

    const QVariant begin = QStringLiteral("2015-06-01 00:00:00");
    QTest::newRow("end in month 13") << begin << QVariant(QStringLiteral("2015-13-01 00:00:00"))
                                     << QStringLiteral("结束时间“2015-13-01 00:00:00”不是有效的日期时间");
    QTest::newRow("end on 30 February") << begin << QVariant(QStringLiteral("2027-02-30 10:00:00"))
                                        << QStringLiteral("结束时间“2027-02-30 10:00:00”不是有效的日期时间");
    QTest::newRow("end in year 3001") << begin << QVariant(QStringLiteral("3001-01-01 00:00:00"))
                                      << QStringLiteral("结束时间“3001-01-01 00:00:00”不是有效的日期时间");
    QTest::newRow("end empty") << begin << QVariant(QStringLiteral("")) << QStringLiteral("结束时间为空");
    QTest::newRow("end NULL") << begin << QVariant() << QStringLiteral("结束时间为空");
    // Sorts before every date in "order by BeginDate desc": the first row read.
    QTest::newRow("begin garbage") << QVariant(QStringLiteral("garbage"))
                                   << QVariant(QStringLiteral("2015-06-01 01:00:00"))
                                   << QStringLiteral("开始时间“garbage”不是有效的日期时间");
    QTest::newRow("both unreadable") << QVariant(QStringLiteral("garbage")) << QVariant()
                                     << QStringLiteral("开始时间“garbage”不是有效的日期时间；结束时间为空");
    // What a binary file put there: one line, 60 characters, its start and its end.
    QTest::newRow("begin of many lines") << QVariant(QStringLiteral("2015-06-01\n") + QString(200, u'x'))
                                         << QVariant(QStringLiteral("2015-06-01 01:00:00"))
                                         << QStringLiteral("开始时间“2015-06-01 %1…%2”不是有效的日期时间")
                                                .arg(QString(28, u'x'), QString(20, u'x'));
}

void TestPlanStore::unreadableRowIsLeftOut()
{
    QFETCH(QVariant, beginDate);
    QFETCH(QVariant, endDate);
    QFETCH(QString, problem);

    // A table from elsewhere, without the checks, holding a row that cannot be read.
    m_db.reset();
    const QString path = m_dir->filePath(QStringLiteral("foreign.jep"));
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(path);
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        QVERIFY(q.exec(QStringLiteral(
            "create table TPlan (ID integer primary key autoincrement, Title text, "
            "ReminderText text, BeginDate text, EndDate text, IsValid integer, IsWholeDay integer)")));
        QVERIFY(q.prepare(QStringLiteral("insert into TPlan (ID, Title, ReminderText, BeginDate, "
                                         "EndDate, IsValid, IsWholeDay) values (?, ?, '', ?, ?, 1, 0)")));
        const QVariantList rows[] = {
            {7, QStringLiteral("latest"), QStringLiteral("2016-01-01 00:00:00"), QStringLiteral("2016-01-02 00:00:00")},
            {8, QStringLiteral("broken"), beginDate, endDate},
            {9, QStringLiteral("earliest"), QStringLiteral("2014-01-01 00:00:00"), QStringLiteral("2014-01-02 00:00:00")},
        };
        for (const QVariantList &row : rows) {
            for (const QVariant &v : row)
                q.addBindValue(v);
            QVERIFY(q.exec());
        }
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));

    m_db = std::make_unique<Database>();
    const StoreOpenResult opened = OpenPlanStore(*m_db, path);
    QVERIFY2(opened.ok, qPrintable(opened.message));

    std::vector<PlanItem> plans = {PlanItem{}, PlanItem{}};
    const std::vector<UnreadablePlan> unreadable = LoadPlans(*m_db, plans);
    QCOMPARE(unreadable.size(), size_t(1));
    QCOMPARE(unreadable[0].id, QStringLiteral("8"));
    QCOMPARE(unreadable[0].title, QStringLiteral("broken"));
    QCOMPARE(unreadable[0].description, QStringLiteral("提醒记录 8（broken）：") + problem);
    // The rows on either side of it load.
    QCOMPARE(plans.size(), size_t(2));
    QCOMPARE(plans[0].ID, 7);
    QCOMPARE(plans[1].ID, 9);
    QCOMPARE(plans[1].Title, QStringLiteral("earliest"));
}

void TestPlanStore::loadReadsAsAStraightReading_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("beginType"); // BeginDate's declared type and collation
    QTest::addColumn<QString>("otherBegin"); // one more BeginDate, or empty for none

    // Texts ordered by their bytes: the list is ordered as it is read.
    QTest::newRow("UTF-8, begins texts and NULL") << QStringLiteral("UTF-8") << QStringLiteral("text")
                                                 << QString();
    QTest::newRow("a number stored in a text column, a text")
        << QStringLiteral("UTF-8") << QStringLiteral("text") << QStringLiteral("20150101");
    // Orders the engine makes otherwise than by the bytes of the texts.
    QTest::newRow("a begin that is a number") << QStringLiteral("UTF-8") << QString()
                                              << QStringLiteral("20150101");
    QTest::newRow("a begin that is a blob") << QStringLiteral("UTF-8") << QStringLiteral("text")
                                            << QStringLiteral("X'32303135'");
    QTest::newRow("begins compared without letter case")
        << QStringLiteral("UTF-8") << QStringLiteral("text COLLATE NOCASE") << QString();
    QTest::newRow("UTF-16 file") << QStringLiteral("UTF-16le") << QStringLiteral("text") << QString();
}

void TestPlanStore::loadReadsAsAStraightReading()
{
    QFETCH(QString, encoding);
    QFETCH(QString, beginType);
    QFETCH(QString, otherBegin);

    // Another program's table: its columns in another order and one more; no checks, so any
    // value in any column.
    m_db.reset();
    const QString path = m_dir->filePath(QStringLiteral("foreign.jep"));
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(path);
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        QVERIFY(q.exec(QStringLiteral("PRAGMA encoding = '%1'").arg(encoding)));
        QVERIFY(q.exec(QStringLiteral("create table TPlan (Extra text, IsWholeDay, BeginDate %1, "
                                      "Title text, ID int, EndDate, ReminderText, IsValid)")
                           .arg(beginType)));
        // ID, Title, BeginDate, EndDate, IsValid, IsWholeDay as SQL values.
        const char *const odd[] = {
            "1, '早会', '2015-06-01 09:00:00', '2015-06-01 10:00:00', 1, 0",
            "2, '同一开始 a', '2015-06-01 09:00:00', '2015-06-01 09:30:00', 0, 1",
            "3, '同一开始 b', '2015-06-01 09:00:00', '2015-06-01 11:00:00', '1abc', ' -3'",
            "4, NULL, '2014-01-01 00:00:00', '2014-01-01 00:00:00', NULL, 2.5",
            "5, 'no begin', NULL, '2015-06-01 10:00:00', 1, 0",
            "6, 'empty begin', '', '2015-06-01 10:00:00', 1, 0",
            "7, 'garbage', 'garbage', NULL, 1, 0",
            "8, '30 February', '2015-02-30 08:00:00', '2015-03-01 08:00:00', 1, 0",
            "9, 'one-digit fields', ' 2015-6-1 8:0:0', '2015/6/1 9:00:00', 1, 0",
            "'7x', 'ID of text', '2016-01-01 08:00:00', '2016-01-01 09:00:00', 1000000.0, 3000000000",
            "NULL, 'ID NULL', '2016-01-01 08:00:00', '2016-01-01 09:00:00', '１', -1",
            "2.0, X'E4BDA0E5A5BD', '2013-05-05 05:05:05', '2013-05-05 06:05:05', 1, 0",
            "13, CAST(X'FF41E4BD' AS TEXT), '2013-05-05 05:05:05', 'late', 1, 0",
            "16, X'FF41', '2013-05-05 05:05:05', '2013-05-05 05:05:05', 1, 0",
            "14, 'Upper', '2015-06-01 09:00:00', '2015-06-01 09:00:00', 1, 0",
        };
        QStringList rows;
        for (const char *row : odd)
            rows.append(QString::fromUtf8(row));
        if (!otherBegin.isEmpty())
            rows.append(QStringLiteral("15, 'other begin', %1, '2015-06-01 10:00:00', 1, 0").arg(otherBegin));
        for (const QString &row : rows)
            QVERIFY2(q.exec(QStringLiteral("insert into TPlan (ID, Title, BeginDate, EndDate, IsValid, "
                                           "IsWholeDay) values (%1)")
                                .arg(row)),
                     qPrintable(row));
        // Many rows on few begins, in both orders of their IDs.
        for (int i = 0; i < 600; ++i)
            QVERIFY(q.exec(QStringLiteral("insert into TPlan (ID, Title, ReminderText, BeginDate, EndDate, "
                                          "IsValid, IsWholeDay) values (%1, 'r%1', 'x', "
                                          "'2015-0%2-01 08:00:00', '2015-12-31 08:00:00', 1, 0)")
                               .arg(i % 2 ? 1000 + i : 5000 - i)
                               .arg(1 + i % 7)));
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    const StraightLoad expected = ReadStraight(path);
    QVERIFY(expected.plans.size() > 600);
    QVERIFY(expected.unreadable.size() >= 5);

    m_db = std::make_unique<Database>();
    const StoreOpenResult opened = OpenPlanStore(*m_db, path);
    QVERIFY2(opened.ok, qPrintable(opened.message));
    std::vector<PlanItem> plans;
    const std::vector<UnreadablePlan> unreadable = LoadPlans(*m_db, plans);
    QCOMPARE(unreadable, expected.unreadable);
    QCOMPARE(plans.size(), expected.plans.size());
    for (std::size_t i = 0; i < plans.size(); ++i)
        QVERIFY2(plans[i] == expected.plans[i],
                 qPrintable(QStringLiteral("%1: %2, not %3").arg(i).arg(plans[i].Title, expected.plans[i].Title)));
    // Loaded again, the same.
    std::vector<PlanItem> again;
    QCOMPARE(LoadPlans(*m_db, again), unreadable);
    QVERIFY(again == plans);
}

void TestPlanStore::stopPlanTwinsChangesOnlyActiveTwins()
{
    const QString t = QStringLiteral("开会"), x = QStringLiteral("三楼");
    InsertPlan(*m_db, t, x, kBegin, kEnd, 1, 0);                                  // 1 the one shown
    InsertPlan(*m_db, t, x, kBegin, kEnd, 1, 1);                                  // 2 active twin
    InsertPlan(*m_db, t, x, kBegin, kEnd, 0, 0);                                  // 3 inactive twin
    InsertPlan(*m_db, t + QStringLiteral(" "), x, kBegin, kEnd, 1, 0);            // 4 other title
    InsertPlan(*m_db, t, x + QStringLiteral("。"), kBegin, kEnd, 1, 0);           // 5 other text
    InsertPlan(*m_db, t, x, QStringLiteral("2014-10-28 08:00:01"), kEnd, 1, 0);   // 6 other begin
    InsertPlan(*m_db, t, x, kBegin, QStringLiteral("2014-10-28 09:00:01"), 1, 0); // 7 other end
    std::vector<RawRow> expected = RawRows(*m_db);
    QCOMPARE(expected.size(), size_t(7));
    expected[0].isValid = 0;
    expected[1].isValid = 0;

    QCOMPARE(StopPlanTwins(*m_db, t, x, kBegin, kEnd), 2);
    QCOMPARE(RawRows(*m_db), expected);
    QCOMPARE(StopPlanTwins(*m_db, t, x, kBegin, kEnd), 0);
}

void TestPlanStore::updateOfAVanishedRowFails()
{
    InsertPlan(*m_db, QStringLiteral("t"), QString(), kBegin, kEnd, 1, 0);
    std::vector<PlanItem> plans;
    LoadPlans(*m_db, plans);
    m_db->Execute(QStringLiteral("delete from TPlan"));
    try {
        UpdatePlan(*m_db, plans[0].ID, QStringLiteral("t2"), QString(), kBegin, kEnd, 1, 0);
        QFAIL("an update that changed no row was taken for a success");
    } catch (const DatabaseError &error) {
        QVERIFY(error.Message().contains(QString::number(plans[0].ID)));
    }
}

void TestPlanStore::writeLockOfAnotherProcess()
{
    // The engine's own shell, as a user runs it beside the program.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        QSKIP("sqlite3 is not installed");
    InsertPlan(*m_db, QStringLiteral("开会"), QString(), kBegin, kEnd, 1, 0);
    const std::vector<RawRow> before = RawRows(*m_db);

    QProcess other;
    other.setProgram(shell);
    other.setArguments({m_dir->filePath(kStoreFileName)});
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start();
    QVERIFY(other.waitForStarted());
    other.write("BEGIN IMMEDIATE;\n"
                "insert into TPlan (Title, BeginDate, EndDate) values ('theirs', '2020-01-01 08:00:00', "
                "'2020-01-01 09:00:00');\n"
                "select 'locked';\n");
    QByteArray said;
    while (!said.contains("locked") && other.waitForReadyRead(10000))
        said += other.readAll();
    QVERIFY2(said.contains("locked"), said.constData());

    // Every change fails as busy, changing nothing; reads go on.
    const auto busy = [](const std::function<void()> &change) {
        try {
            change();
        } catch (const DatabaseError &error) {
            return error.Why() == DatabaseError::Cause::Busy
                && error.Advice() == QStringLiteral("另一个程序正在写入提醒数据库，请稍后再试。");
        }
        return false;
    };
    QVERIFY(busy([&] { InsertPlan(*m_db, QStringLiteral("ours"), QString(), kBegin, kEnd, 1, 0); }));
    QVERIFY(busy([&] { StopPlanTwins(*m_db, QStringLiteral("开会"), QString(), kBegin, kEnd); }));
    QVERIFY(busy([&] { DeletePlan(*m_db, before[0].id); }));
    QVERIFY(busy([&] { Database::Batch batch(*m_db); }));
    QCOMPARE(RawRows(*m_db), before);
    std::vector<PlanItem> plans;
    LoadPlans(*m_db, plans);
    QCOMPARE(plans.size(), size_t(1));

    // The lock released, the same change goes through beside the other program's row.
    other.write("COMMIT;\n.quit\n");
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished());
    QCOMPARE(other.exitCode(), 0);
    InsertPlan(*m_db, QStringLiteral("ours"), QString(), kBegin, kEnd, 1, 0);
    const std::vector<RawRow> after = RawRows(*m_db);
    QCOMPARE(after.size(), size_t(3));
    QCOMPARE(after[0], before[0]);
    QCOMPARE(after[1].title, QStringLiteral("theirs"));
    QCOMPARE(after[2].title, QStringLiteral("ours"));
    QCOMPARE(m_db->Query(QStringLiteral("PRAGMA integrity_check"))[0].Text(0), QStringLiteral("ok"));
}

void TestPlanStore::briefLockOfAnotherProgramIsWaitedFor()
{
    // A commit of another program is over in a moment; a change meanwhile waits for it rather
    // than failing. The lock here is held for a small part of the store's wait.
    static_assert(kCommandBusyWait >= 100, "the wait must outlast another program's commit");
    static_assert(kCommandBusyWait < 1000, "a longer wait reads as a frozen window");
    QCOMPARE(m_db->Query(QStringLiteral("PRAGMA busy_timeout"))[0].Text(0), QString::number(kCommandBusyWait));
    const QString path = m_dir->filePath(kStoreFileName);
    std::promise<void> locked;
    std::thread writer([&] {
        Database other;
        other.Open(path, Database::Mode::ReadWrite);
        other.Execute(QStringLiteral("BEGIN IMMEDIATE"));
        other.Execute(QStringLiteral("insert into TPlan (Title, BeginDate, EndDate) values ('theirs', "
                                     "'2020-01-01 08:00:00', '2020-01-01 09:00:00')"));
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(kCommandBusyWait / 20));
        other.Execute(QStringLiteral("COMMIT"));
    });
    locked.get_future().wait();
    bool stored = false;
    QString failure;
    try {
        InsertPlan(*m_db, QStringLiteral("ours"), QString(), kBegin, kEnd, 1, 0);
        stored = true;
    } catch (const DatabaseError &error) {
        failure = error.Message();
    }
    writer.join();
    QVERIFY2(stored, qPrintable(failure));
    const std::vector<RawRow> rows = RawRows(*m_db);
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[0].title, QStringLiteral("theirs"));
    QCOMPARE(rows[1].title, QStringLiteral("ours"));
}

QTEST_GUILESS_MAIN(TestPlanStore)
#include "tst_planstore.moc"
