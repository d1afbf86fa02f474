#include "platform/database.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QAtomicInt g_connectionSerial;

QString EngineMessage(const QSqlError &error)
{
    // The database text is the engine's own message ("database is locked", "CHECK constraint
    // failed: ..."); the driver text is Qt's description of the step that failed.
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return text.trimmed();
}

} // namespace

DatabaseError::DatabaseError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

DbRow::DbRow(QSharedPointer<const QHash<QString, int>> columns, QStringList values, QList<bool> nulls)
    : m_columns(std::move(columns)), m_values(std::move(values)), m_nulls(std::move(nulls))
{
}

int DbRow::ColumnIndex(const QString &column) const
{
    return m_columns->value(column.toLower(), -1);
}

QString DbRow::Text(int column) const
{
    return column < 0 || column >= m_values.size() ? QString() : m_values.at(column);
}

bool DbRow::IsNull(int column) const
{
    return column < 0 || column >= m_nulls.size() || m_nulls.at(column);
}

QString DbRow::Text(const QString &column) const
{
    return Text(ColumnIndex(column));
}

bool DbRow::IsNull(const QString &column) const
{
    return IsNull(ColumnIndex(column));
}

bool DbRow::Has(const QString &column) const
{
    return ColumnIndex(column) >= 0;
}

Database::Database()
    : m_connectionName(QStringLiteral("quandel-%1").arg(g_connectionSerial.fetchAndAddRelaxed(1)))
{
}

Database::~Database()
{
    Close();
}

void Database::Open(const QString &path, Mode mode)
{
    Close();
    // The engine would create a missing file, and an inspection must leave none behind.
    if (mode == Mode::Inspect && !QFileInfo(path).isFile())
        throw DatabaseError(QStringLiteral("unable to open database file"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        if (!db.isValid()) {
            QSqlDatabase::removeDatabase(m_connectionName);
            throw DatabaseError(QStringLiteral("SQLite driver for Qt (QSQLITE) is not installed"));
        }
        db.setDatabaseName(path);
        // Wait for a lock held by another program for a while before giving up.
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000");
        if (mode == Mode::ReadOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(options);
        if (!db.open()) {
            const QString message = EngineMessage(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            throw DatabaseError(message);
        }
    }
    m_path = path;
    if (mode == Mode::ReadWrite) {
        try {
            // WAL keeps readers and the writer apart; FULL makes every commit reach the disk
            // before the statement returns, so a reminder reported saved survives a power cut.
            Query(QStringLiteral("PRAGMA journal_mode=WAL"));
            Execute(QStringLiteral("PRAGMA synchronous=FULL"));
        } catch (...) {
            Close();
            throw;
        }
    }
}

void Database::Close()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_path.clear();
    m_inBatch = false;
}

bool Database::IsOpen() const
{
    return QSqlDatabase::contains(m_connectionName)
        && QSqlDatabase::database(m_connectionName, false).isOpen();
}

namespace {

QSqlQuery Run(const QString &connectionName, const QString &statement, const QVariantList &values)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("数据库没有打开"));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw DatabaseError(EngineMessage(query.lastError()));
    for (const QVariant &value : values) {
        // QtSql binds a null QString as NULL, and "Title = NULL" matches no row: an empty title
        // stored that way could never be found again by the statements that address it.
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            query.addBindValue(QString::fromLatin1(""));
        else
            query.addBindValue(value);
    }
    if (!query.exec())
        throw DatabaseError(EngineMessage(query.lastError()));
    return query;
}

} // namespace

int Database::Execute(const QString &statement, const QVariantList &values)
{
    QSqlQuery query = Run(m_connectionName, statement, values);
    const int affected = query.numRowsAffected();
    query.finish();
    return affected;
}

std::vector<DbRow> Database::Query(const QString &statement, const QVariantList &values)
{
    QSqlQuery query = Run(m_connectionName, statement, values);
    const QSqlRecord record = query.record();
    auto columns = QSharedPointer<QHash<QString, int>>::create();
    for (int i = 0; i < record.count(); ++i)
        columns->insert(record.fieldName(i).toLower(), i);
    const int count = record.count();

    std::vector<DbRow> rows;
    while (query.next()) {
        QStringList texts;
        QList<bool> nulls;
        texts.reserve(count);
        nulls.reserve(count);
        for (int i = 0; i < count; ++i) {
            const QVariant value = query.value(i);
            nulls.append(value.isNull());
            texts.append(value.toString());
        }
        rows.emplace_back(columns, std::move(texts), std::move(nulls));
    }
    if (query.lastError().isValid())
        throw DatabaseError(EngineMessage(query.lastError()));
    query.finish();
    return rows;
}

Database::Batch::Batch(Database &db) : m_db(db)
{
    if (m_db.m_inBatch)
        throw DatabaseError(QStringLiteral("nested batch"));
    m_db.Execute(QStringLiteral("BEGIN IMMEDIATE"));
    m_db.m_inBatch = true;
}

Database::Batch::~Batch()
{
    if (m_done || !m_db.m_inBatch)
        return;
    m_db.m_inBatch = false;
    try {
        m_db.Execute(QStringLiteral("ROLLBACK"));
    } catch (const DatabaseError &) {
        // The engine has rolled back already (it does so itself after some errors).
    }
}

void Database::Batch::Commit()
{
    m_db.Execute(QStringLiteral("COMMIT"));
    m_db.m_inBatch = false;
    m_done = true;
}
