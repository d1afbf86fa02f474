#include "platform/database.h"
#include "tests/support/suiteguard.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>
#include <stdexcept>

namespace {

const QString kTable = QStringLiteral(
    "create table TPlan (ID integer primary key autoincrement, Title text not null unique, "
    "ReminderText text)");

QString Count(Database &db)
{
    return db.Query(QStringLiteral("select count(*) as n from TPlan"))[0].Text(QStringLiteral("n"));
}

// Brings about a failure of the engine on the test's store (db, open on path) or beside it in dir.
using Failure = std::function<void(Database &db, const QString &path, const QString &dir)>;

} // namespace

Q_DECLARE_METATYPE(DatabaseError::Cause)
Q_DECLARE_METATYPE(Failure)

class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void init();
    void cleanup();

    void boundValuesAreValues();
    void onlyOneStatementRuns();
    void nullAndEmptyText();
    void rowsReadByNameOrIndexAsText();
    void queryEachHandsRowsOneByOne();
    void executeIsDurableAtOnce();
    void batchCommitsOrRollsBack();
    void failingStatementThrowsEngineMessage_data();
    void failingStatementThrowsEngineMessage();
    void engineFailureCarriesItsCause_data();
    void engineFailureCarriesItsCause();
    void lockOfAnotherConnection();
    void dataVersionMarksOnlyOthersCommits();
    void queryFinishesItsStatement();
    void walAndFullSynchronisation();
    void inspectLeavesFileAndSideFilesAsTheyWere();

private:
    QString Path() const { return m_dir->filePath(QStringLiteral("test.jep")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;

    std::optional<SuiteGuard> m_pinned;
};

void TestDatabase::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<Database>();
    m_db->Open(Path(), Database::Mode::ReadWrite);
    m_db->Execute(kTable);
}

void TestDatabase::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

void TestDatabase::boundValuesAreValues()
{
    const QString title = QStringLiteral("x'); drop table TPlan; --");
    const QString text = QStringLiteral("?, ?); delete from TPlan where (1=1 or '");
    QCOMPARE(m_db->Execute(QStringLiteral("insert into TPlan (Title, ReminderText) values (?, ?)"),
                           {title, text}),
             1);
    const auto rows = m_db->Query(QStringLiteral("select * from TPlan where Title = ?"), {title});
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].Text(QStringLiteral("Title")), title);
    QCOMPARE(rows[0].Text(QStringLiteral("ReminderText")), text);
    QCOMPARE(m_db->Query(QStringLiteral("select name from sqlite_master where name = 'TPlan'")).size(),
             size_t(1));
    // A like pattern is a value too.
    QCOMPARE(m_db->Query(QStringLiteral("select * from TPlan where Title like ?"),
                         {QStringLiteral("%drop table%")})
                 .size(),
             size_t(1));
}

void TestDatabase::onlyOneStatementRuns()
{
    // Text glued after a statement must never run as a second one.
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError,
        m_db->Execute(QStringLiteral("insert into TPlan (Title) values ('a'); drop table TPlan")));
    QCOMPARE(Count(*m_db), QStringLiteral("0"));
}

void TestDatabase::nullAndEmptyText()
{
    m_db->Execute(QStringLiteral("insert into TPlan (Title, ReminderText) values ('null QString', ?)"),
                  {QString()});
    m_db->Execute(QStringLiteral("insert into TPlan (Title, ReminderText) values ('QVariant()', ?)"),
                  {QVariant()});
    const auto rows = m_db->Query(
        QStringLiteral("select Title, typeof(ReminderText) as kind, ReminderText from TPlan order by ID"));
    QCOMPARE(rows[0].Text(QStringLiteral("kind")), QStringLiteral("text"));
    QVERIFY(!rows[0].IsNull(QStringLiteral("ReminderText")));
    QCOMPARE(rows[1].Text(QStringLiteral("kind")), QStringLiteral("null"));
    QVERIFY(rows[1].IsNull(QStringLiteral("ReminderText")));
    QCOMPARE(rows[1].Text(QStringLiteral("ReminderText")), QString());
}

void TestDatabase::rowsReadByNameOrIndexAsText()
{
    m_db->Execute(QStringLiteral("insert into TPlan (Title, ReminderText) values (?, ?)"),
                  {QStringLiteral("标题"), 42});
    const auto rows = m_db->Query(QStringLiteral("select * from TPlan"));
    QCOMPARE(rows[0].ColumnCount(), 3);
    QCOMPARE(rows[0].Text(QStringLiteral("id")), QStringLiteral("1"));
    QCOMPARE(rows[0].Text(QStringLiteral("TITLE")), QStringLiteral("标题"));
    QCOMPARE(rows[0].Text(QStringLiteral("ReminderText")), QStringLiteral("42"));
    QVERIFY(!rows[0].Has(QStringLiteral("BeginDate")));
    QCOMPARE(rows[0].Text(QStringLiteral("BeginDate")), QString());

    // The index of a name found once serves every row of the query.
    m_db->Execute(QStringLiteral("insert into TPlan (Title, ReminderText) values (?, NULL)"),
                  {QStringLiteral("第二")});
    const auto two = m_db->Query(QStringLiteral("select ReminderText, ID, Title from TPlan order by ID"));
    const int title = two[0].ColumnIndex(QStringLiteral("title"));
    const int text = two[0].ColumnIndex(QStringLiteral("REMINDERTEXT"));
    QCOMPARE(title, 2);
    QCOMPARE(text, 0);
    QCOMPARE(two[0].ColumnIndex(QStringLiteral("BeginDate")), -1);
    QCOMPARE(two[0].Text(title), QStringLiteral("标题"));
    QCOMPARE(two[1].Text(title), QStringLiteral("第二"));
    QVERIFY(!two[0].IsNull(text));
    QVERIFY(two[1].IsNull(text));
    QCOMPARE(two[1].Text(text), QString());
    for (const int outside : {-1, 3}) {
        QCOMPARE(two[0].Text(outside), QString());
        QVERIFY(two[0].IsNull(outside));
    }
}

void TestDatabase::queryEachHandsRowsOneByOne()
{
    for (const char *title : {"一", "二", "三"})
        m_db->Execute(QStringLiteral("insert into TPlan (Title, ReminderText) values (?, NULL)"),
                      {QString::fromUtf8(title)});
    m_db->Execute(QStringLiteral("update TPlan set ReminderText = 'x' where ID = 2"));
    QStringList seen;
    std::optional<DbRow> kept;
    m_db->QueryEach(QStringLiteral("select Title, ReminderText from TPlan where ID > ? order by ID"),
                    {0}, [&](const DbRow &row) {
                        seen << row.Text(0) + (row.IsNull(1) ? QStringLiteral("/null") : row.Text(1));
                        if (!kept)
                            kept = row;
                    });
    QCOMPARE(seen, (QStringList{QStringLiteral("一/null"), QStringLiteral("二x"),
                                QStringLiteral("三/null")}));
    // The copy of the first row is not refilled with the later ones.
    QCOMPARE(kept->Text(QStringLiteral("title")), QStringLiteral("一"));
    QVERIFY(kept->IsNull(1));

    // An exception of the callback passes on and finishes the query: it runs again from the
    // first row.
    int calls = 0;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             m_db->QueryEach(QStringLiteral("select Title from TPlan order by ID"), {},
                                             [&](const DbRow &) {
                                                 if (++calls == 2)
                                                     throw std::runtime_error("stop");
                                             }));
    QCOMPARE(calls, 2);
    seen.clear();
    m_db->QueryEach(QStringLiteral("select Title from TPlan order by ID"), {},
                    [&](const DbRow &row) { seen << row.Text(0); });
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen.first(), QStringLiteral("一"));
}

void TestDatabase::executeIsDurableAtOnce()
{
    Database other;
    other.Open(Path(), Database::Mode::ReadWrite);
    m_db->Execute(QStringLiteral("insert into TPlan (Title) values (?)"), {QStringLiteral("a")});
    QCOMPARE(Count(other), QStringLiteral("1"));
    other.Execute(QStringLiteral("delete from TPlan"));
    QCOMPARE(Count(*m_db), QStringLiteral("0"));
}

void TestDatabase::batchCommitsOrRollsBack()
{
    Database other;
    other.Open(Path(), Database::Mode::ReadWrite);
    const QString insert = QStringLiteral("insert into TPlan (Title) values (?)");
    {
        Database::Batch batch(*m_db);
        m_db->Execute(insert, {QStringLiteral("dropped")});
    }
    QCOMPARE(Count(other), QStringLiteral("0"));

    try {
        Database::Batch batch(*m_db);
        m_db->Execute(insert, {QStringLiteral("also dropped")});
        m_db->Execute(insert, {QStringLiteral("also dropped")}); // unique title: throws
        batch.Commit();
        QFAIL("a duplicate title was stored");
    } catch (const DatabaseError &) {
    }
    QCOMPARE(Count(other), QStringLiteral("0"));

    {
        Database::Batch batch(*m_db);
        m_db->Execute(insert, {QStringLiteral("kept 1")});
        m_db->Execute(insert, {QStringLiteral("kept 2")});
        QCOMPARE(Count(other), QStringLiteral("0"));
        batch.Commit();
    }
    QCOMPARE(Count(other), QStringLiteral("2"));
    // Back to one transaction per statement.
    m_db->Execute(insert, {QStringLiteral("kept 3")});
    QCOMPARE(Count(other), QStringLiteral("3"));

    Database::Batch outer(*m_db);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, { Database::Batch inner(*m_db); });
}

void TestDatabase::failingStatementThrowsEngineMessage_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("engine");

    QTest::newRow("no such table") << QStringLiteral("select * from Missing")
                                   << QStringLiteral("no such table: Missing");
    QTest::newRow("syntax error") << QStringLiteral("selec * from TPlan")
                                  << QStringLiteral("syntax error");
    QTest::newRow("no such column") << QStringLiteral("update TPlan set Nope = 1")
                                    << QStringLiteral("no such column: Nope");
    QTest::newRow("NOT NULL constraint")
        << QStringLiteral("insert into TPlan (ReminderText) values ('x')")
        << QStringLiteral("NOT NULL constraint failed: TPlan.Title");
}

void TestDatabase::failingStatementThrowsEngineMessage()
{
    QFETCH(QString, statement);
    QFETCH(QString, engine);
    try {
        m_db->Execute(statement);
        QFAIL("the statement ran");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.Message().contains(engine), qPrintable(error.Message()));
        QVERIFY(QString::fromStdString(error.what()).contains(engine));
        // Nothing the user can do but read the engine's words.
        QCOMPARE(error.Why(), DatabaseError::Cause::Other);
        QCOMPARE(error.Advice(), QString());
    }
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_db->Query(statement));
}

void TestDatabase::engineFailureCarriesItsCause_data()
{
    QTest::addColumn<Failure>("fail");
    QTest::addColumn<DatabaseError::Cause>("cause");
    QTest::addColumn<QString>("advice"); // a part of it
    QTest::addColumn<QString>("file");   // the file the advice names, in dir; empty: none

    const QString busy = QStringLiteral("另一个程序正在写入提醒数据库，请稍后再试。");
    const QString insert = QStringLiteral("insert into TPlan (Title) values ('x')");
    QTest::newRow("another connection holds the write lock: a change")
        << Failure([=](Database &db, const QString &path, const QString &) {
               Database other;
               other.Open(path, Database::Mode::ReadWrite);
               other.Execute(QStringLiteral("BEGIN IMMEDIATE"));
               db.SetBusyWait(0);
               db.Execute(insert);
           })
        << DatabaseError::Cause::Busy << busy << QString();
    QTest::newRow("another connection holds the write lock: a batch")
        << Failure([](Database &db, const QString &path, const QString &) {
               Database other;
               other.Open(path, Database::Mode::ReadWrite);
               other.Execute(QStringLiteral("BEGIN IMMEDIATE"));
               db.SetBusyWait(0);
               Database::Batch batch(db);
           })
        << DatabaseError::Cause::Busy << busy << QString();
    QTest::newRow("no room for the file to grow")
        << Failure([](Database &db, const QString &, const QString &) {
               // The engine's limit of pages answers as a full disk does (SQLITE_FULL).
               db.Query(QStringLiteral("PRAGMA max_page_count = 1"));
               db.Execute(QStringLiteral("insert into TPlan (Title, ReminderText) values ('x', randomblob(200000))"));
           })
        << DatabaseError::Cause::DiskFull << QStringLiteral("磁盘已满") << QString();
    QTest::newRow("a connection that may only read")
        << Failure([=](Database &, const QString &path, const QString &) {
               Database reader;
               reader.Open(path, Database::Mode::ReadOnly);
               reader.Execute(insert);
           })
        << DatabaseError::Cause::ReadOnly << QStringLiteral("不能写入") << QStringLiteral("test.jep");
    QTest::newRow("a file in a directory that is not there")
        << Failure([](Database &, const QString &, const QString &dir) {
               Database missing;
               missing.Open(QDir(dir).filePath(QStringLiteral("gone/test.jep")), Database::Mode::ReadWrite);
           })
        << DatabaseError::Cause::CannotOpen << QStringLiteral("无法打开") << QStringLiteral("gone/test.jep");
    QTest::newRow("a file that is no database")
        << Failure([](Database &, const QString &, const QString &dir) {
               const QString path = QDir(dir).filePath(QStringLiteral("other.jep"));
               QFile file(path);
               if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(8192, 'x')) != 8192)
                   qFatal("cannot write %s", qPrintable(path));
               file.close();
               Database other;
               other.Open(path, Database::Mode::ReadWrite);
           })
        << DatabaseError::Cause::Damaged << QStringLiteral("已损坏") << QStringLiteral("other.jep");
}

void TestDatabase::engineFailureCarriesItsCause()
{
    QFETCH(Failure, fail);
    QFETCH(DatabaseError::Cause, cause);
    QFETCH(QString, advice);
    QFETCH(QString, file);
    try {
        fail(*m_db, Path(), m_dir->path());
        QFAIL("the engine did not fail");
    } catch (const DatabaseError &error) {
        QVERIFY2(!error.Message().isEmpty(), "the engine's words are kept");
        QCOMPARE(error.Why(), cause);
        QVERIFY2(error.Advice().contains(advice), qPrintable(error.Advice()));
        if (!file.isEmpty())
            QVERIFY2(error.Advice().contains(QDir::toNativeSeparators(m_dir->filePath(file))),
                     qPrintable(error.Advice()));
    }
    // The store is as it was, and takes changes again.
    QCOMPARE(Count(*m_db), QStringLiteral("0"));
    m_db->Query(QStringLiteral("PRAGMA max_page_count = 1000000"));
    m_db->Execute(QStringLiteral("insert into TPlan (Title) values ('x')"));
    QCOMPARE(Count(*m_db), QStringLiteral("1"));
}

void TestDatabase::lockOfAnotherConnection()
{
    Database other;
    other.Open(Path(), Database::Mode::ReadWrite);
    other.Execute(QStringLiteral("BEGIN IMMEDIATE"));
    other.Execute(QStringLiteral("insert into TPlan (Title) values ('theirs')"));

    // A wait of none fails at once, while the lock is held; reads go on beside the writer.
    m_db->SetBusyWait(0);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_db->Execute(QStringLiteral("insert into TPlan (Title) values ('ours')")));
    QCOMPARE(Count(*m_db), QStringLiteral("0"));

    // Once the lock is gone the same statement runs; the other's row stays.
    other.Execute(QStringLiteral("COMMIT"));
    m_db->Execute(QStringLiteral("insert into TPlan (Title) values ('ours')"));
    QCOMPARE(Count(*m_db), QStringLiteral("2"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, Database().SetBusyWait(0));
}

// Another Database on the file stands for another program: a second calendar on the same store.
void TestDatabase::dataVersionMarksOnlyOthersCommits()
{
    Database other;
    other.Open(Path(), Database::Mode::ReadWrite);
    const std::optional<qint64> start = m_db->DataVersion();
    QVERIFY(start);
    m_db->Execute(QStringLiteral("insert into TPlan (Title) values ('ours')"));
    QCOMPARE(m_db->DataVersion(), start);
    other.Execute(QStringLiteral("insert into TPlan (Title) values ('theirs')"));
    const std::optional<qint64> after = m_db->DataVersion();
    QVERIFY(after && *after != *start);
    QCOMPARE(m_db->DataVersion(), after);

    // Inside a batch of ours nothing is told: its reads see the file as at its start.
    {
        Database::Batch batch(*m_db);
        QCOMPARE(m_db->DataVersion(), std::nullopt);
        batch.Commit();
    }

    // Locked out of reading (a store without WAL, another connection's exclusive transaction):
    // nothing, at once, and the wait set for the other statements stays theirs.
    other.Close();
    QCOMPARE(m_db->Query(QStringLiteral("PRAGMA journal_mode = DELETE")).front().Text(0),
             QStringLiteral("delete"));
    other.Open(Path(), Database::Mode::Inspect);
    other.Execute(QStringLiteral("BEGIN EXCLUSIVE"));
    m_db->SetBusyWait(1234);
    QCOMPARE(m_db->DataVersion(), std::nullopt);
    QCOMPARE(m_db->Query(QStringLiteral("PRAGMA busy_timeout")).front().Text(0), QStringLiteral("1234"));
    other.Execute(QStringLiteral("ROLLBACK"));
    QVERIFY(m_db->DataVersion());

    QVERIFY_THROWS_EXCEPTION(DatabaseError, Database().DataVersion());
}

void TestDatabase::queryFinishesItsStatement()
{
    // A file in rollback-journal mode: there a reader that still holds its statement keeps a
    // shared lock, and no other connection can commit until it lets go.
    const QString path = m_dir->filePath(QStringLiteral("journal.db"));
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(path);
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        QVERIFY(q.exec(kTable));
        for (int i = 0; i < 50; ++i)
            QVERIFY(q.exec(QStringLiteral("insert into TPlan (Title) values ('r%1')").arg(i)));
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));

    Database reader;
    reader.Open(path, Database::Mode::ReadOnly);
    const auto rows = reader.Query(QStringLiteral("select * from TPlan"));
    QCOMPARE(rows.size(), size_t(50));
    const auto first = reader.Query(QStringLiteral("select * from TPlan limit 1"));
    QCOMPARE(first.size(), size_t(1));
    // Also a read left by an exception part of the way.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             reader.QueryEach(QStringLiteral("select * from TPlan"), {},
                                              [](const DbRow &) { throw std::runtime_error("stop"); }));

    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        raw.setDatabaseName(path);
        raw.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        QVERIFY2(q.exec(QStringLiteral("insert into TPlan (Title) values ('written')")),
                 qPrintable(q.lastError().text()));
        q.finish();
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));

    // In WAL mode a finished reader lets a full checkpoint through.
    m_db->Execute(QStringLiteral("insert into TPlan (Title) values ('w')"));
    Database walReader;
    walReader.Open(Path(), Database::Mode::ReadWrite);
    QCOMPARE(walReader.Query(QStringLiteral("select * from TPlan")).size(), size_t(1));
    const auto checkpoint = m_db->Query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    QCOMPARE(checkpoint[0].Text(QStringLiteral("busy")), QStringLiteral("0"));
}

void TestDatabase::walAndFullSynchronisation()
{
    QCOMPARE(m_db->Query(QStringLiteral("PRAGMA journal_mode"))[0].Text(QStringLiteral("journal_mode")),
             QStringLiteral("wal"));
    QCOMPARE(m_db->Query(QStringLiteral("PRAGMA synchronous"))[0].Text(QStringLiteral("synchronous")),
             QStringLiteral("2")); // FULL
    // The file itself says WAL: bytes 18 and 19 of the header are 2.
    m_db->Close();
    QFile file(Path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(20);
    QCOMPARE(int(header[18]), 2);
    QCOMPARE(int(header[19]), 2);
}

void TestDatabase::inspectLeavesFileAndSideFilesAsTheyWere()
{
    m_db->Execute(QStringLiteral("insert into TPlan (Title) values ('a')"));
    m_db->Close();
    QFile file(Path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const QStringList entries = QDir(m_dir->path()).entryList(QDir::Files);
    QCOMPARE(entries, QStringList{QStringLiteral("test.jep")});

    Database inspect;
    inspect.Open(Path(), Database::Mode::Inspect);
    QCOMPARE(Count(inspect), QStringLiteral("1"));
    inspect.Close();
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), entries);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);

    // Inspecting a file that is not there creates none.
    const QString missing = m_dir->filePath(QStringLiteral("missing.jep"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, inspect.Open(missing, Database::Mode::Inspect));
    QVERIFY(!QFile::exists(missing));
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
