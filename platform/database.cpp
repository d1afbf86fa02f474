#include "platform/database.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace {

QAtomicInt g_connectionSerial;

// More different statements than the program runs: the cache never needs emptying in use.
constexpr qsizetype kPreparedLimit = 64;

QString EngineMessage(const QSqlError &error)
{
    // The database text is the engine's own message ("database is locked", "CHECK constraint
    // failed: ..."); the driver text is Qt's description of the step that failed.
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return text.trimmed();
}

// The cause behind SQLite's result code (the primary code; an extended one carries it in its
// low byte), which QSQLITE gives as the native error code.
DatabaseError::Cause CauseOfCode(int code)
{
    switch (code & 0xff) {
    case 5:  // SQLITE_BUSY
    case 6:  // SQLITE_LOCKED
        return DatabaseError::Cause::Busy;
    case 13: // SQLITE_FULL
        return DatabaseError::Cause::DiskFull;
    case 8:  // SQLITE_READONLY
        return DatabaseError::Cause::ReadOnly;
    case 14: // SQLITE_CANTOPEN
        return DatabaseError::Cause::CannotOpen;
    case 10: // SQLITE_IOERR
        return DatabaseError::Cause::IoError;
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return DatabaseError::Cause::Damaged;
    default:
        return DatabaseError::Cause::Other;
    }
}

DatabaseError::Cause EngineCause(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? CauseOfCode(code) : DatabaseError::Cause::Other;
}

DatabaseError EngineError(const QSqlError &error, const QString &file)
{
    return DatabaseError(EngineMessage(error), EngineCause(error), file);
}

// The engine's connection behind the QtSql connection of that name, when the driver's SQLite
// is the library this program calls: the same version and source (a driver with a copy of its
// own built in is another library, whose connections ours must not touch); null otherwise.
sqlite3 *DirectHandle(const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("select sqlite_version(), sqlite_source_id()")) || !query.next())
        return nullptr;
    if (query.value(0).toString() != QLatin1String(sqlite3_libversion())
        || query.value(1).toString() != QLatin1String(sqlite3_sourceid()))
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

DatabaseError DirectError(sqlite3 *db, const QString &file)
{
    return DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)).trimmed(),
                         CauseOfCode(sqlite3_extended_errcode(db)), file);
}

// Binds values as Run does through QtSql: a QString as text (a null one as the empty text), an
// invalid QVariant as NULL.
int BindDirect(sqlite3_stmt *statement, const QVariantList &values)
{
    for (int i = 0; i < int(values.size()); ++i) {
        const QVariant &value = values[i];
        int rc = SQLITE_OK;
        switch (value.typeId()) {
        case QMetaType::UnknownType:
            rc = sqlite3_bind_null(statement, i + 1);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
            rc = sqlite3_bind_int64(statement, i + 1, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(statement, i + 1, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(statement, i + 1, bytes.constData(), quint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(statement, i + 1, text.constData(), quint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

} // namespace

DatabaseError::DatabaseError(const QString &message, Cause cause, const QString &file)
    : std::runtime_error(message.toStdString()), m_message(message), m_cause(cause),
      m_file(QDir::toNativeSeparators(file))
{
}

QString DatabaseError::Advice() const
{
    // " 文件" and the path, or nothing when the file is not known.
    const QString file = m_file.isEmpty() ? QString() : QStringLiteral(" %1 ").arg(m_file);
    switch (m_cause) {
    case Cause::Other:
        return {};
    case Cause::Busy:
        return QStringLiteral("另一个程序正在写入提醒数据库，请稍后再试。");
    case Cause::DiskFull:
        return QStringLiteral("磁盘已满，提醒数据库无法写入。请在磁盘上腾出空间后再试。");
    case Cause::ReadOnly:
        return QStringLiteral("提醒数据库文件%1不能写入：它或它所在的磁盘是只读的。"
                              "请让当前用户可以写入这个文件和它所在的目录，然后再试。")
            .arg(file);
    case Cause::CannotOpen:
        return QStringLiteral("无法打开提醒数据库文件%1或它的日志文件。"
                              "请确认这个文件和它所在的目录还在，并且当前用户可以写入它们，然后再试。")
            .arg(file);
    case Cause::IoError:
        return QStringLiteral("读写提醒数据库文件%1时出错，可能是磁盘或文件系统出了问题。"
                              "请检查磁盘后再试。")
            .arg(file);
    case Cause::Damaged:
        return QStringLiteral("提醒数据库文件%1已损坏，无法读写。请退出程序，用备份替换这个文件。")
            .arg(file);
    }
    return {};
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

// The statements prepared on the connection, by their text. Each is reset (finished) after its
// run, so a kept statement holds no lock and no transaction open.
struct Database::Prepared
{
    QHash<QString, QSqlQuery> queries;
};

Database::Database()
    : m_connectionName(QStringLiteral("quandel-%1").arg(g_connectionSerial.fetchAndAddRelaxed(1))),
      m_prepared(std::make_unique<Prepared>())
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
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kOpenBusyWait);
        if (mode == Mode::ReadOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(options);
        if (!db.open()) {
            const DatabaseError error = EngineError(db.lastError(), path);
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            throw error;
        }
    }
    m_path = path;
    m_busyWait = kOpenBusyWait;
    m_direct = DirectHandle(m_connectionName);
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
    // Before the connection goes: a statement outliving it would be finalised on a closed one.
    m_prepared->queries.clear();
    m_direct = nullptr;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_path.clear();
    m_inBatch = false;
}

void Database::SetBusyWait(int milliseconds)
{
    // A pragma takes no bound value; the number is ours.
    Query(QStringLiteral("PRAGMA busy_timeout = %1").arg(std::max(milliseconds, 0)));
    m_busyWait = std::max(milliseconds, 0);
}

bool Database::IsOpen() const
{
    return QSqlDatabase::contains(m_connectionName)
        && QSqlDatabase::database(m_connectionName, false).isOpen();
}

namespace {

// Runs statement on the connection: the kept query when there is one, otherwise a new one,
// prepared and kept.
QSqlQuery &Run(const QString &connectionName, QHash<QString, QSqlQuery> &prepared,
               const QString &statement, const QVariantList &values)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("数据库没有打开"));
    auto found = prepared.find(statement);
    if (found == prepared.end()) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(statement))
            throw EngineError(query.lastError(), db.databaseName());
        if (prepared.size() >= kPreparedLimit)
            prepared.clear();
        found = prepared.insert(statement, std::move(query));
    }
    QSqlQuery &query = *found;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &value = values[i];
        // QtSql binds a null QString as NULL, and "Title = NULL" matches no row: an empty title
        // stored that way could never be found again by the statements that address it.
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            query.bindValue(int(i), QString::fromLatin1(""));
        else
            query.bindValue(int(i), value);
    }
    if (!query.exec()) {
        const DatabaseError error = EngineError(query.lastError(), db.databaseName());
        query.finish();
        throw error;
    }
    return query;
}

} // namespace

int Database::Execute(const QString &statement, const QVariantList &values)
{
    QSqlQuery &query = Run(m_connectionName, m_prepared->queries, statement, values);
    const int affected = query.numRowsAffected();
    query.finish();
    return affected;
}

std::vector<DbRow> Database::Query(const QString &statement, const QVariantList &values)
{
    std::vector<DbRow> rows;
    QueryEach(statement, values, [&rows](const DbRow &row) { rows.push_back(row); });
    return rows;
}

void Database::QueryEach(const QString &statement, const QVariantList &values,
                         const std::function<void(const DbRow &)> &each)
{
    QSqlQuery &query = Run(m_connectionName, m_prepared->queries, statement, values);
    // The column names are read once a row comes: a query that finds nothing (a test whether
    // a row exists) costs no more than its run.
    std::optional<DbRow> row;
    int count = 0;
    try {
        while (query.next()) {
            if (!row) {
                const QSqlRecord record = query.record();
                auto columns = QSharedPointer<QHash<QString, int>>::create();
                for (int i = 0; i < record.count(); ++i)
                    columns->insert(record.fieldName(i).toLower(), i);
                count = record.count();
                row.emplace(columns, QStringList(count), QList<bool>(count));
            }
            // Refilled in place: no lists made per row, unless each kept a copy of the last.
            for (int i = 0; i < count; ++i) {
                const QVariant value = query.value(i);
                row->m_nulls[i] = value.isNull();
                row->m_values[i] = value.toString();
            }
            each(*row);
        }
    } catch (...) {
        query.finish();
        throw;
    }
    if (query.lastError().isValid()) {
        const DatabaseError error = EngineError(query.lastError(), m_path);
        query.finish();
        throw error;
    }
    query.finish();
}

std::optional<qint64> Database::DataVersion()
{
    if (m_inBatch)
        return std::nullopt;
    // The kept statements, so that a look costs no parsing: the wait dropped to none for the
    // look alone (a lock of another program must not hold up the caller, who looks again
    // later), then given back to the statements of the user's commands.
    // The engine's own call where its connection is at hand: what the pragma does, unparsed.
    const auto wait = [this](int milliseconds) {
        if (m_direct)
            sqlite3_busy_timeout(m_direct, milliseconds);
        else
            Execute(QStringLiteral("PRAGMA busy_timeout = %1").arg(milliseconds));
    };
    static const QString dataVersion = QStringLiteral("PRAGMA data_version");
    wait(0);
    std::optional<qint64> version;
    std::optional<DatabaseError> failure;
    try {
        QSqlQuery &query = Run(m_connectionName, m_prepared->queries, dataVersion, {});
        if (query.next())
            version = query.value(0).toLongLong();
        query.finish();
    } catch (const DatabaseError &error) {
        if (error.Why() != DatabaseError::Cause::Busy)
            failure = error;
    }
    wait(m_busyWait);
    if (failure)
        throw *failure;
    return version;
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

int DbCursor::ColumnCount() const
{
    return m_statement ? sqlite3_column_count(m_statement) : int(m_values.size());
}

DbCursor::Kind DbCursor::KindOf(int column) const
{
    if (m_statement) {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_INTEGER:
            return Kind::Integer;
        case SQLITE_FLOAT:
            return Kind::Real;
        case SQLITE_TEXT:
            return Kind::Text;
        case SQLITE_BLOB:
            return Kind::Blob;
        default:
            return Kind::Null;
        }
    }
    const QVariant &value = m_values.at(column);
    if (value.isNull())
        return Kind::Null;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return Kind::Integer;
    case QMetaType::Double:
        return Kind::Real;
    case QMetaType::QByteArray:
        return Kind::Blob;
    default:
        return Kind::Text;
    }
}

qint64 DbCursor::Integer(int column) const
{
    return m_statement ? sqlite3_column_int64(m_statement, column) : m_values.at(column).toLongLong();
}

QByteArrayView DbCursor::Utf8(int column) const
{
    if (m_statement) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return QByteArrayView(text, text ? sqlite3_column_bytes(m_statement, column) : 0);
    }
    m_utf8.resize(m_values.size());
    m_utf8[std::size_t(column)] = Text(column).toUtf8();
    return m_utf8[std::size_t(column)];
}

QString DbCursor::Text(int column) const
{
    if (!m_statement)
        return m_values.at(column).toString();
    // As QSQLITE makes its values, and QVariant text of them.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column)).toString();
    case SQLITE_TEXT: {
        // Valid UTF-8 decodes to the same text by Qt as by the engine, which QSQLITE asks; the
        // engine's reading of invalid bytes is its own.
        const QByteArrayView utf8 = Utf8(column);
        if (utf8.isValidUtf8())
            return QString::fromUtf8(utf8);
        const void *text = sqlite3_column_text16(m_statement, column);
        return QString(static_cast<const QChar *>(text),
                       sqlite3_column_bytes16(m_statement, column) / qsizetype(sizeof(QChar)));
    }
    case SQLITE_BLOB:
        return QString::fromUtf8(static_cast<const char *>(sqlite3_column_blob(m_statement, column)),
                                 sqlite3_column_bytes(m_statement, column));
    default:
        return QString();
    }
}

void Database::ReadEach(const QString &statement, const QVariantList &values,
                        const std::function<void(const DbCursor &)> &each)
{
    if (!m_direct) {
        QSqlQuery &query = Run(m_connectionName, m_prepared->queries, statement, values);
        DbCursor cursor;
        try {
            while (query.next()) {
                const int count = query.record().count();
                cursor.m_values.resize(count);
                for (int i = 0; i < count; ++i)
                    cursor.m_values[i] = query.value(i);
                each(cursor);
            }
        } catch (...) {
            query.finish();
            throw;
        }
        if (query.lastError().isValid()) {
            const DatabaseError error = EngineError(query.lastError(), m_path);
            query.finish();
            throw error;
        }
        query.finish();
        return;
    }
    const QByteArray text = statement.toUtf8();
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(m_direct, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        throw DirectError(m_direct, m_path);
    // Finalised on every way out, so that no statement keeps a read transaction open.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> kept(raw, sqlite3_finalize);
    if (BindDirect(raw, values) != SQLITE_OK)
        throw DirectError(m_direct, m_path);
    DbCursor cursor;
    cursor.m_statement = raw;
    for (;;) {
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE)
            return;
        if (rc != SQLITE_ROW)
            throw DirectError(m_direct, m_path);
        each(cursor);
    }
}

bool Database::OrdersAsUtf8Bytes(const QString &table, const QString &column)
{
    if (!m_direct)
        return false;
    const QByteArray tableName = table.toUtf8(), columnName = column.toUtf8();
    const char *collation = nullptr;
    if (sqlite3_table_column_metadata(m_direct, nullptr, tableName.constData(), columnName.constData(),
                                      nullptr, &collation, nullptr, nullptr, nullptr)
            != SQLITE_OK
        || !collation || sqlite3_stricmp(collation, "BINARY") != 0)
        return false;
    const auto encoding = Query(QStringLiteral("PRAGMA encoding"));
    return !encoding.empty() && encoding.front().Text(0) == QLatin1String("UTF-8");
}
