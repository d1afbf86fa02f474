#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// A statement that the database engine refused, or a connection that failed. Carries the engine's
// own message and, where the engine says so, a cause the user can do something about.
class DatabaseError : public std::runtime_error
{
public:
    enum class Cause {
        Other,      // a statement refused, a table missing, ...: the message says what
        Busy,       // another connection holds the lock the statement needs
        DiskFull,   // no room left for the file or its log
        ReadOnly,   // the file, or the file system it is on, cannot be written
        CannotOpen, // the file, its directory or its log cannot be opened
        IoError,    // the system failed to read or write the file
        Damaged,    // the file is not a database, or not a sound one
    };

    // file: the database file, named by the advice; may be empty.
    explicit DatabaseError(const QString &message, Cause cause = Cause::Other,
                           const QString &file = QString());
    const QString &Message() const { return m_message; }
    Cause Why() const { return m_cause; }
    // For the user, in Chinese: what happened and what to do about it, e.g.
    // 另一个程序正在写入提醒数据库，请稍后再试。 Empty for Cause::Other, whose Message is what
    // the user is told.
    QString Advice() const;

private:
    QString m_message;
    Cause m_cause;
    QString m_file;
};

// One row of a query result. Every column reads as text, by name (names compare without regard
// to letter case, as the engines behind ODBC do) or by its index in the result. NULL reads as
// the empty text.
//
// A name is looked up for every call; a caller that reads many rows asks one row for
// ColumnIndex once and reads every row of the same query by that index.
class DbRow
{
public:
    DbRow(QSharedPointer<const QHash<QString, int>> columns, QStringList values, QList<bool> nulls);

    QString Text(const QString &column) const;
    bool IsNull(const QString &column) const;
    bool Has(const QString &column) const;
    int ColumnCount() const { return m_values.size(); }

    // The index of a named column, the same in every row of one query, or -1 when the result
    // has no such column.
    int ColumnIndex(const QString &column) const;
    // By index, 0 to ColumnCount() - 1; an index outside reads as a missing column does (the
    // empty text, and IsNull true).
    QString Text(int column) const;
    bool IsNull(int column) const;

private:
    friend class Database; // refills a row in place (QueryEach)

    QSharedPointer<const QHash<QString, int>> m_columns; // lower-case name -> index
    QStringList m_values;
    QList<bool> m_nulls;
};

struct sqlite3;
struct sqlite3_stmt;

// The row a long query is at, read straight from the engine (Database::ReadEach): each column
// as the engine holds it, and as text only when the caller asks, so that a load of every row
// converts nothing it does not use. Valid only within the call it is passed to; the texts it
// gives are valid until the next row.
class DbCursor
{
public:
    // The engine's storage classes.
    enum class Kind { Null, Integer, Real, Text, Blob };

    int ColumnCount() const;
    Kind KindOf(int column) const;
    // An Integer column's value (another kind: what the engine makes of it).
    qint64 Integer(int column) const;
    // A Text column's bytes, UTF-8 (another kind: the engine's text of it).
    QByteArrayView Utf8(int column) const;
    // The column exactly as DbRow::Text reads it: NULL as the empty text, a number as Qt writes
    // it, a text as it is, a blob read as UTF-8.
    QString Text(int column) const;

private:
    friend class Database;
    DbCursor() = default;

    sqlite3_stmt *m_statement = nullptr;
    // Where the engine cannot be reached directly: the row as QtSql read it.
    QVariantList m_values;
    mutable std::vector<QByteArray> m_utf8;
};

// The one connection to the reminder store, an SQLite file reached through QtSql.
//
// Statements take user text only as bound values ("?" placeholders, values in order). A QString
// is always bound as text, a null QString as the empty text; only an invalid QVariant() binds
// SQL NULL. A statement is prepared once and kept for its next runs, so that one run many times
// (an import's test and insert of every row) does not pay for its parsing each time. Each
// statement is its own transaction and is durable when Execute returns (WAL with full
// synchronisation), unless a Batch is open, in which case everything up to the batch's Commit
// is one transaction. A query is read completely and finished before Query returns, so no read
// keeps a transaction open.
//
// A statement that needs a lock another connection holds waits for it up to the busy wait
// (kOpenBusyWait from Open on, then what SetBusyWait says) and then fails with Cause::Busy;
// it changes nothing then.
class Database
{
public:
    // ReadOnly: the engine refuses every write. It never writes to the file itself, but a file
    //   in WAL mode gets its "-wal" and "-shm" side files, which stay after Close.
    // ReadWrite: creates a missing file; switches the file to WAL with full synchronisation.
    // Inspect: for looking at an existing file before deciding to use it. The caller runs only
    //   reads; the journal mode is left as it is, and the side files a WAL file gets while open
    //   are removed again at Close (unless another connection still uses them).
    enum class Mode { ReadOnly, ReadWrite, Inspect };

    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // How long a statement waits for a lock of another connection from Open on, until
    // SetBusyWait says otherwise.
    static constexpr int kOpenBusyWait = 3000; // milliseconds

    // Opens the file at path. Throws DatabaseError.
    void Open(const QString &path, Mode mode);
    // How long each later statement waits for a lock of another connection before it fails
    // with Cause::Busy; 0 fails at once. The wait blocks the calling thread. Throws
    // DatabaseError when the connection is not open.
    void SetBusyWait(int milliseconds);
    void Close();
    bool IsOpen() const;
    QString Path() const { return m_path; }

    // The engine's mark of the file as other connections left it (SQLite's PRAGMA
    // data_version): two readings differ exactly when another connection (another program,
    // another Database on the same file) committed a change between them; the commits of this
    // connection leave it as it is. It reads the file's header only, and waits for no lock:
    // nothing when another connection keeps the file locked from readers (look again later),
    // and nothing while a Batch of this connection is open (whose transaction sees the file as
    // it was at its start). The busy wait of the other statements stays as it was. Throws
    // DatabaseError on any other failure.
    std::optional<qint64> DataVersion();

    // Runs a statement that changes data or schema; returns the number of rows it changed.
    int Execute(const QString &statement, const QVariantList &values = {});
    // Runs a query and returns all its rows.
    std::vector<DbRow> Query(const QString &statement, const QVariantList &values = {});
    // Runs a query and hands its rows to each one by one as they are read, so that a long
    // result is never held whole. The row passed is refilled for the next one: each copies what
    // it keeps (a copy of the DbRow keeps the row). The query is finished when QueryEach
    // returns, also by an exception of each, which passes on; each runs no statement on this
    // database.
    void QueryEach(const QString &statement, const QVariantList &values,
                   const std::function<void(const DbRow &)> &each);

    // As QueryEach, for a long result read once, the row handed to each as a cursor on the
    // engine's own values: no row copied, no column made text that each does not ask for (the
    // engine's C interface on this connection, where it is the SQLite library QtSql uses;
    // QtSql's rows otherwise, with the same values). Throws DatabaseError as QueryEach does.
    void ReadEach(const QString &statement, const QVariantList &values,
                  const std::function<void(const DbCursor &)> &each);

    // True when the engine orders the values of the text column of table as the bytes of
    // their UTF-8 (the binary collation in a UTF-8 file), so that a caller may order the
    // rows it read in memory as "order by column" would. False when the column or the table
    // is missing, or the engine orders them otherwise.
    bool OrdersAsUtf8Bytes(const QString &table, const QString &column);

    // Several statements as one transaction: committed by Commit(), rolled back when the batch
    // ends without it (an exception on the way). Batches do not nest.
    class Batch
    {
    public:
        explicit Batch(Database &db);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
        void Commit();

    private:
        Database &m_db;
        bool m_done = false;
    };

private:
    struct Prepared;

    QString m_connectionName;
    QString m_path;
    int m_busyWait = kOpenBusyWait; // what the statements wait for a lock, milliseconds
    bool m_inBatch = false;
    std::unique_ptr<Prepared> m_prepared;
    // The engine's own connection behind QtSql's, or null where QtSql's SQLite is not the
    // library this program links (another version, a copy built into the driver).
    sqlite3 *m_direct = nullptr;
};
