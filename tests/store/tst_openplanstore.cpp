#include "platform/database.h"
#include "store/planstatements.h"
#include "store/planstore.h"
#include "tests/support/suiteguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace {

const QStringList kSevenColumns = {
    QStringLiteral("ID"),        QStringLiteral("Title"),   QStringLiteral("ReminderText"),
    QStringLiteral("BeginDate"), QStringLiteral("EndDate"), QStringLiteral("IsValid"),
    QStringLiteral("IsWholeDay"),
};

// Every entry of a directory with its bytes. A "-shm" file is shared memory that any reader
// changes, so only its presence counts.
QMap<QString, QByteArray> Snapshot(const QString &dir)
{
    QMap<QString, QByteArray> entries;
    const auto infos = QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &info : infos) {
        QByteArray bytes = "<directory>";
        if (info.isFile() && !info.fileName().endsWith(QLatin1String("-shm"))) {
            QFile file(info.filePath());
            bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        } else if (info.isFile()) {
            bytes = "<shm>";
        }
        entries.insert(info.fileName(), bytes);
    }
    return entries;
}

// A plain SQLite connection of the test's own, for fixtures and for holding locks.
class RawConnection
{
public:
    explicit RawConnection(const QString &path)
        : m_name(QStringLiteral("raw-%1").arg(++s_serial))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        m_open = db.open();
    }
    ~RawConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool IsOpen() const { return m_open; }
    bool Run(const QString &statement)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        const bool ok = query.exec(statement);
        query.finish();
        return ok;
    }

private:
    static inline int s_serial = 0;
    QString m_name;
    bool m_open = false;
};

bool MakeSqliteFile(const QString &path, const QStringList &statements)
{
    RawConnection raw(path);
    if (!raw.IsOpen())
        return false;
    for (const QString &statement : statements)
        if (!raw.Run(statement))
            return false;
    return true;
}

} // namespace

class TestOpenPlanStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void missingFileIsCreatedWithTheTable();
    void emptyFileIsSetUpAsNew();
    void ownStoreOpensAgainWithItsRows();
    void storeWithoutTheDuplicateIndexGetsIt();
    void storeGainsTheRepeatTables_data();
    void storeGainsTheRepeatTables();
    void unusableFileIsReportedAndLeftAlone_data();
    void unusableFileIsReportedAndLeftAlone();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestOpenPlanStore::missingFileIsCreatedWithTheTable()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kStoreFileName);
    Database db;
    const StoreOpenResult opened = OpenPlanStore(db, path);
    QVERIFY2(opened.ok, qPrintable(opened.message));
    QVERIFY(opened.message.isEmpty());
    QVERIFY(QFileInfo(path).isFile());

    QStringList names;
    for (const DbRow &row : db.Query(QStringLiteral("PRAGMA table_info(TPlan)"))) {
        names.append(row.Text(QStringLiteral("name")));
        if (row.Text(QStringLiteral("name")) == QLatin1String("ID")) {
            QCOMPARE(row.Text(QStringLiteral("type")), QStringLiteral("INTEGER"));
            QCOMPARE(row.Text(QStringLiteral("pk")), QStringLiteral("1"));
        }
    }
    QCOMPARE(names, kSevenColumns);
    // The database gives the IDs.
    InsertPlan(db, QStringLiteral("a"), QString(), QStringLiteral("2014-10-28 08:00:00"),
               QStringLiteral("2014-10-28 09:00:00"), 1, 0);
    QCOMPARE(db.Query(QStringLiteral("select ID from TPlan"))[0].Text(QStringLiteral("ID")),
             QStringLiteral("1"));
}

void TestOpenPlanStore::emptyFileIsSetUpAsNew()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kStoreFileName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    Database db;
    const StoreOpenResult opened = OpenPlanStore(db, path);
    QVERIFY2(opened.ok, qPrintable(opened.message));
    QCOMPARE(db.Query(QStringLiteral("PRAGMA table_info(TPlan)")).size(), size_t(7));
}

void TestOpenPlanStore::ownStoreOpensAgainWithItsRows()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kStoreFileName);
    {
        Database db;
        QVERIFY(OpenPlanStore(db, path).ok);
        InsertPlan(db, QStringLiteral("kept"), QString(), QStringLiteral("2014-10-28 08:00:00"),
                   QStringLiteral("2014-10-28 09:00:00"), 1, 0);
    }
    // Closing the last connection folds the log back into the file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{kStoreFileName});

    Database db;
    const StoreOpenResult opened = OpenPlanStore(db, path);
    QVERIFY2(opened.ok, qPrintable(opened.message));
    std::vector<PlanItem> plans;
    LoadPlans(db, plans);
    QCOMPARE(plans.size(), size_t(1));
    QCOMPARE(plans[0].Title, QStringLiteral("kept"));
}

// A store of an earlier version has no index for the duplicate test of an import: it gets one
// at open, and the test is served by it.
void TestOpenPlanStore::storeWithoutTheDuplicateIndexGetsIt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kStoreFileName);
    const QString begin = QStringLiteral("2014-10-28 08:00:00"), end = QStringLiteral("2014-10-28 09:00:00");
    {
        Database db;
        QVERIFY(OpenPlanStore(db, path).ok);
        InsertPlan(db, QStringLiteral("kept"), QString(), begin, end, 1, 0);
    }
    QVERIFY(MakeSqliteFile(path, {QStringLiteral("DROP INDEX TPlanExchangeRow")}));

    Database db;
    const StoreOpenResult opened = OpenPlanStore(db, path);
    QVERIFY2(opened.ok, qPrintable(opened.message));
    QCOMPARE(db.Query(QStringLiteral("select name from sqlite_master where type = 'index' and "
                                     "tbl_name = 'TPlan'")).size(), size_t(1));
    const auto plan = db.Query(QStringLiteral("EXPLAIN QUERY PLAN select * from TPlan  where "
                                              "ifnull(Title,'') =? and ifnull(ReminderText,'')=? and "
                                              "BeginDate=? and EndDate=? and ifnull(IsValid,0)=? and "
                                              "ifnull(IsWholeDay,0)=?"),
                               {QStringLiteral("kept"), QString(), begin, end, 1, 0});
    QVERIFY(plan.back().Text(QStringLiteral("detail")).contains(QStringLiteral("USING INDEX TPlanExchangeRow")));
    QVERIFY(IsPlanStored(db, QStringLiteral("kept"), QString(), begin, end, 1, 0));
    QVERIFY(!IsPlanStored(db, QStringLiteral("kept"), QString(), begin, end, 0, 0));
}

using Fixture = std::function<bool(const QString &path)>;
Q_DECLARE_METATYPE(Fixture)

namespace {

const QString kOlderTPlan = QStringLiteral(
    "create table TPlan (ID integer primary key autoincrement, Title text, ReminderText text, "
    "BeginDate text, EndDate text, IsValid integer, IsWholeDay integer)");

QStringList SchemaNames(Database &db, const QString &type)
{
    QStringList names;
    for (const DbRow &row : db.Query(
             QStringLiteral("select name from sqlite_master where type = ? and name not like 'sqlite%' "
                               "order by name"),
             {type}))
        names.append(row.Text(0));
    return names;
}

} // namespace

void TestOpenPlanStore::storeGainsTheRepeatTables_data()
{
    QTest::addColumn<Fixture>("make");
    QTest::addColumn<int>("rows"); // the TPlan rows the fixture holds

    QTest::newRow("new store") << Fixture([](const QString &) { return true; }) << 0;
    QTest::newRow("store of an older build: TPlan alone, with rows")
        << Fixture([](const QString &path) {
               return MakeSqliteFile(
                   path, {kOlderTPlan,
                          QStringLiteral("insert into TPlan (Title, ReminderText, BeginDate, EndDate, "
                                         "IsValid, IsWholeDay) values ('旧', '内容', "
                                         "'2014-10-28 08:00:00', '2014-10-28 09:00:00', 1, 0)"),
                          QStringLiteral("insert into TPlan (Title, BeginDate, EndDate, IsValid, "
                                         "IsWholeDay) values ('停', '2015-01-01 00:00:00', "
                                         "'2015-01-01 23:59:59', 0, 1)")});
           })
        << 2;
    QTest::newRow("older store in WAL mode")
        << Fixture([](const QString &path) {
               return MakeSqliteFile(path, {QStringLiteral("PRAGMA journal_mode=WAL"), kOlderTPlan});
           })
        << 0;
    // A store of the build before advance warnings: its side tables and a trigger that knows
    // nothing of TWarning.
    QTest::newRow("store with the repeat tables, without TWarning")
        << Fixture([](const QString &path) {
               return MakeSqliteFile(
                   path, {kOlderTPlan,
                          QStringLiteral("create table TRepeat (PlanID integer primary key, Rule text "
                                         "not null, Workdays integer not null default 0)"),
                          QStringLiteral("create table TStoppedOccurrence (PlanID integer not null, "
                                         "OccurrenceDate text not null, primary key (PlanID, "
                                         "OccurrenceDate))"),
                          QStringLiteral("create trigger TPlanSideRows after delete on TPlan begin "
                                         "delete from TRepeat where PlanID = old.ID; delete from "
                                         "TStoppedOccurrence where PlanID = old.ID; end"),
                          QStringLiteral("insert into TPlan (Title, ReminderText, BeginDate, EndDate, "
                                         "IsValid, IsWholeDay) values ('周会', '', "
                                         "'2026-12-24 08:00:00', '2026-12-24 09:00:00', 1, 0)"),
                          QStringLiteral("insert into TRepeat values (1, 'FREQ=WEEKLY', 0)")});
           })
        << 1;
}

// The side tables and their trigger are made at open, by a store of this build as by one of an
// older build, whose rows load as they did; opening again changes nothing.
void TestOpenPlanStore::storeGainsTheRepeatTables()
{
    QFETCH(Fixture, make);
    QFETCH(int, rows);

    QTemporaryDir dir;
    const QString path = dir.filePath(kStoreFileName);
    QVERIFY(make(path));
    std::vector<PlanItem> before;
    if (rows > 0) {
        Database old;
        old.Open(path, Database::Mode::Inspect);
        LoadPlans(old, before);
        old.Close();
    }

    for (int open = 0; open < 2; ++open) {
        Database db;
        const StoreOpenResult opened = OpenPlanStore(db, path);
        QVERIFY2(opened.ok, qPrintable(opened.message));
        QCOMPARE(SchemaNames(db, QStringLiteral("table")),
                 (QStringList{QStringLiteral("TPlan"), QStringLiteral("TRepeat"),
                              QStringLiteral("TStoppedOccurrence"), QStringLiteral("TUid"),
                              QStringLiteral("TWarning")}));
        QCOMPARE(SchemaNames(db, QStringLiteral("trigger")), QStringList{QStringLiteral("TPlanSideRows")});
        std::vector<PlanItem> after;
        QVERIFY(LoadPlans(db, after).empty());
        QCOMPARE(after.size(), std::size_t(rows));
        for (std::size_t i = 0; i < before.size(); ++i) {
            QCOMPARE(after[i].ID, before[i].ID);
            QCOMPARE(after[i].Title, before[i].Title);
            QCOMPARE(after[i].ReminderText, before[i].ReminderText);
            QCOMPARE(after[i].BeginDate, before[i].BeginDate);
            QCOMPARE(after[i].EndDate, before[i].EndDate);
            QCOMPARE(after[i].IsValid, before[i].IsValid);
            QCOMPARE(after[i].IsWholeDay, before[i].IsWholeDay);
        }
        // TPlan keeps its columns, and the store still takes a row.
        QCOMPARE(db.Query(QStringLiteral("PRAGMA table_info(TPlan)")).size(), std::size_t(7));
        InsertPlan(db, QStringLiteral("新"), QString(), QStringLiteral("2026-12-24 08:00:00"),
                   QStringLiteral("2026-12-24 09:00:00"), 1, 0);
        ++rows;
        LoadPlans(db, before);
    }

    // The trigger, made or made anew, takes every side row with its TPlan row.
    Database db;
    QVERIFY(OpenPlanStore(db, path).ok);
    const QString id = db.Query(QStringLiteral("select max(ID) from TPlan")).front().Text(0);
    db.Execute(QStringLiteral("insert into TRepeat values (?, 'FREQ=DAILY', 0)"), {id});
    db.Execute(QStringLiteral("insert into TStoppedOccurrence values (?, '2026-12-25')"), {id});
    db.Execute(QStringLiteral("insert into TWarning values (?, 10)"), {id});
    db.Execute(QStringLiteral("insert into TUid values (?, 'a@b', '')"), {id});
    QCOMPARE(db.Execute(QStringLiteral("delete from TPlan where ID = ?"), {id}), 1);
    for (const char *table : {"TRepeat", "TStoppedOccurrence", "TWarning", "TUid"})
        QCOMPARE(db.Query(QStringLiteral("select count(*) from %1 where PlanID = ?")
                              .arg(QLatin1String(table)),
                          {id})
                     .front()
                     .Text(0),
                 QStringLiteral("0"));
}

void TestOpenPlanStore::unusableFileIsReportedAndLeftAlone_data()
{
    QTest::addColumn<Fixture>("make");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("lockIt");

    const QString notSqlite = QStringLiteral("不是 SQLite 数据库");
    const QString noTable = QStringLiteral("没有提醒表 TPlan");
    const QString locked = QStringLiteral("锁定");
    const QString otherTable = QStringLiteral("create table Other (a text)");

    QTest::newRow("text file") << Fixture([](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("标题,内容\r\nnot a database\r\n") > 0;
    }) << notSqlite << false;
    QTest::newRow("one byte") << Fixture([](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    }) << notSqlite << false;
    QTest::newRow("SQLite database without TPlan")
        << Fixture([=](const QString &path) { return MakeSqliteFile(path, {otherTable}); })
        << noTable << false;
    QTest::newRow("SQLite database in WAL mode without TPlan")
        << Fixture([=](const QString &path) {
               return MakeSqliteFile(path, {QStringLiteral("PRAGMA journal_mode=WAL"), otherTable});
           })
        << noTable << false;
    QTest::newRow("TPlan without IsWholeDay") << Fixture([](const QString &path) {
        return MakeSqliteFile(path, {QStringLiteral(
            "create table TPlan (ID integer primary key, Title text, ReminderText text, "
            "BeginDate text, EndDate text, IsValid integer)")});
    }) << QStringLiteral("缺少这些列：IsWholeDay") << false;
    QTest::newRow("TRepeat of another program, without Workdays") << Fixture([](const QString &path) {
        return MakeSqliteFile(path, {kOlderTPlan, QStringLiteral(
            "create table TRepeat (PlanID integer primary key, Rule text)")});
    }) << QStringLiteral("重复规则表 TRepeat 缺少这些列：Workdays") << false;
    QTest::newRow("TWarning of another program, without Minutes") << Fixture([](const QString &path) {
        return MakeSqliteFile(path, {kOlderTPlan, QStringLiteral(
            "create table TWarning (PlanID integer primary key, Lead integer)")});
    }) << QStringLiteral("提前提醒表 TWarning 缺少这些列：Minutes") << false;
    QTest::newRow("directory in the file's place")
        << Fixture([](const QString &path) { return QDir().mkdir(path); })
        << QStringLiteral("目录") << false;
    QTest::newRow("locked by another connection")
        << Fixture([](const QString &path) {
               return MakeSqliteFile(path, {QStringLiteral(
                   "create table TPlan (ID integer primary key, Title text, ReminderText text, "
                   "BeginDate text, EndDate text, IsValid integer, IsWholeDay integer)")});
           })
        << locked << true;
    QTest::newRow("own WAL store with another connection writing")
        << Fixture([](const QString &path) {
               Database db;
               return OpenPlanStore(db, path).ok;
           })
        << locked << true;
}

void TestOpenPlanStore::unusableFileIsReportedAndLeftAlone()
{
    QFETCH(Fixture, make);
    QFETCH(QString, reason);
    QFETCH(bool, lockIt);

    QTemporaryDir dir;
    const QString path = dir.filePath(kStoreFileName);
    QVERIFY(make(path));

    std::unique_ptr<RawConnection> holder;
    if (lockIt) {
        holder = std::make_unique<RawConnection>(path);
        QVERIFY(holder->Run(QStringLiteral("BEGIN EXCLUSIVE")));
        QVERIFY(holder->Run(QStringLiteral(
            "insert into TPlan (Title, BeginDate, EndDate) values "
            "('uncommitted', '2014-10-28 08:00:00', '2014-10-28 09:00:00')")));
    }
    const QMap<QString, QByteArray> before = Snapshot(dir.path());

    Database db;
    const StoreOpenResult opened = OpenPlanStore(db, path);
    QVERIFY(!opened.ok);
    QVERIFY(!db.IsOpen());
    QVERIFY2(opened.message.contains(reason), qPrintable(opened.message));
    QVERIFY2(opened.message.contains(QFileInfo(path).absoluteFilePath()), qPrintable(opened.message));
    // A lock is another program's write under way: the file is not to be moved or repaired.
    QCOMPARE(opened.message.endsWith(QStringLiteral("请等另一个程序写完后再试。")), lockIt);
    QCOMPARE(Snapshot(dir.path()), before);

    if (holder) {
        QVERIFY(holder->Run(QStringLiteral("ROLLBACK")));
        holder.reset();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{kStoreFileName});
    }
}

QTEST_GUILESS_MAIN(TestOpenPlanStore)
#include "tst_openplanstore.moc"
