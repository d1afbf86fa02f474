#include "store/planstore.h"

#include "platform/database.h"
#include "platform/listedtext.h"
#include "store/planstatements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Through julianday, strftime gives back the text only when it is a real date-time in exactly
// the stored form; on the text itself it would echo 30 February or 24:00:00 unchanged. The GLOB comes first so
// that a text such as 'now' is refused as malformed before strftime sees it (in a CHECK,
// strftime('now') is an error of its own that would not name the column). NULL is tested
// explicitly because a CHECK that yields NULL passes.
#define QUANDEL_DATETIME_CHECK(column)                                                          \
    "CONSTRAINT " column "_is_datetime CHECK (" column " IS NOT NULL AND " column              \
    " GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'"       \
    " AND strftime('%Y-%m-%d %H:%M:%S', julianday(" column ")) IS " column                   \
    " AND " column " BETWEEN '1900-01-01 00:00:00' AND '3000-12-31 23:59:59')"

const char *const kCreateTable =
    "CREATE TABLE TPlan ("
    "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "Title TEXT, "
    "ReminderText TEXT, "
    "BeginDate TEXT " QUANDEL_DATETIME_CHECK("BeginDate") ", "
    "EndDate TEXT " QUANDEL_DATETIME_CHECK("EndDate") ", "
    "IsValid INTEGER, "
    "IsWholeDay INTEGER)";

#undef QUANDEL_DATETIME_CHECK

// The duplicate test's index. Its first column is the expression the test compares, so no other
// statement (a search by Title, a range or the order of BeginDate) is served by it instead of
// the plan it has.
const char *const kCreateExchangeIndex =
    "CREATE INDEX IF NOT EXISTS TPlanExchangeRow ON TPlan (ifnull(Title,''), BeginDate)";

// The tables beside TPlan, keyed by its ID: a repeating reminder's rule (StoredRule: the RRULE
// text and the workday interval of 每个工作日) and the occurrences the user stopped, each by its
// day. TPlan itself stays as it always was, its row holding the first occurrence. The trigger
// removes a row's side rows with it, whichever program deletes it.
const char *const kCreateRepeatTable =
    "CREATE TABLE IF NOT EXISTS TRepeat ("
    "PlanID INTEGER PRIMARY KEY, "
    "Rule TEXT NOT NULL, "
    "Workdays INTEGER NOT NULL DEFAULT 0)";
// The load reads the rules grouped by their text (LoadRepeats): in this index's order, without a
// sort.
const char *const kCreateRepeatIndex =
    "CREATE INDEX IF NOT EXISTS TRepeatByRule ON TRepeat (Rule, Workdays)";
const char *const kCreateStoppedTable =
    "CREATE TABLE IF NOT EXISTS TStoppedOccurrence ("
    "PlanID INTEGER NOT NULL, "
    "OccurrenceDate TEXT NOT NULL, " // yyyy-MM-dd
    "PRIMARY KEY (PlanID, OccurrenceDate))";
// A reminder's advance warning (提前提醒): it alerts Minutes before its begin (each occurrence's,
// for a repeating one). A reminder without a row has none.
const char *const kCreateWarningTable =
    "CREATE TABLE IF NOT EXISTS TWarning ("
    "PlanID INTEGER PRIMARY KEY, "
    "Minutes INTEGER NOT NULL)";
// The identity a reminder has in iCalendar files (UID, and RECURRENCE-ID for a reminder that
// came in as one changed occurrence of another calendar's repeating event, '' otherwise): kept
// so that the same reminder exported twice carries the same UID and an event imported again is
// known. A reminder without a row has had none yet.
const char *const kCreateUidTable =
    "CREATE TABLE IF NOT EXISTS TUid ("
    "PlanID INTEGER PRIMARY KEY, "
    "Uid TEXT NOT NULL, "
    "RecurrenceId TEXT NOT NULL DEFAULT '')";
// The import's duplicate test looks a UID up.
const char *const kCreateUidIndex = "CREATE INDEX IF NOT EXISTS TUidByUid ON TUid (Uid, RecurrenceId)";
const char *const kCreateSideRowsTrigger =
    "CREATE TRIGGER TPlanSideRows AFTER DELETE ON TPlan BEGIN "
    "DELETE FROM TRepeat WHERE PlanID = old.ID; "
    "DELETE FROM TStoppedOccurrence WHERE PlanID = old.ID; "
    "DELETE FROM TWarning WHERE PlanID = old.ID; "
    "DELETE FROM TUid WHERE PlanID = old.ID; "
    "END";

const QStringList kColumns = {
    QStringLiteral("ID"),        QStringLiteral("Title"),   QStringLiteral("ReminderText"),
    QStringLiteral("BeginDate"), QStringLiteral("EndDate"), QStringLiteral("IsValid"),
    QStringLiteral("IsWholeDay"),
};

struct SideTable
{
    QString name, what;
    QStringList columns;
};
const SideTable kSideTables[] = {
    {QStringLiteral("TRepeat"), QStringLiteral("重复规则表"),
     {QStringLiteral("PlanID"), QStringLiteral("Rule"), QStringLiteral("Workdays")}},
    {QStringLiteral("TStoppedOccurrence"), QStringLiteral("停止提醒的日期表"),
     {QStringLiteral("PlanID"), QStringLiteral("OccurrenceDate")}},
    {QStringLiteral("TWarning"), QStringLiteral("提前提醒表"),
     {QStringLiteral("PlanID"), QStringLiteral("Minutes")}},
    {QStringLiteral("TUid"), QStringLiteral("日历文件标识表"),
     {QStringLiteral("PlanID"), QStringLiteral("Uid"), QStringLiteral("RecurrenceId")}},
};

// Makes the trigger that removes a row's side rows with it, or makes it anew where a store of an
// older build has one that leaves a side table out (it names each table it empties).
void MakeSideRowsTrigger(Database &db)
{
    const auto found = db.Query(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = "
                                               "'trigger' AND name = 'TPlanSideRows'"));
    if (!found.empty()) {
        const QString sql = found.front().Text(0);
        const bool whole = std::all_of(std::begin(kSideTables), std::end(kSideTables),
                                       [&](const SideTable &side) {
                                           return sql.contains(side.name, Qt::CaseInsensitive);
                                       });
        if (whole)
            return;
        db.Execute(QStringLiteral("DROP TRIGGER TPlanSideRows"));
    }
    db.Execute(QString::fromLatin1(kCreateSideRowsTrigger));
}

const QString kMoveOrRepair = QStringLiteral("程序不会改动这个文件。请移走或修复它后再启动。");
// A lock is another program's write under way: nothing about the file is wrong.
const QString kWaitForOther = QStringLiteral("程序没有改动这个文件。请等另一个程序写完后再试。");

QString Unusable(const QString &path, const QString &reason, const QString &advice = kMoveOrRepair)
{
    return QStringLiteral("无法使用提醒数据库文件：\n%1\n\n%2\n\n%3")
        .arg(QFileInfo(path).absoluteFilePath(), reason, advice);
}

// Why the store cannot be written where it is, or empty. The engine would open a read-only
// file without a word and fail only at the first change, and it keeps its log ("-wal", "-shm")
// in the file's directory, so both must be writable. Asked of the system for this user, so a
// read-only mount counts, and root, whom permission bits do not stop, is not refused.
QString WriteProblem(const QFileInfo &file)
{
    QStringList reasons;
    if (file.exists() && !file.isWritable())
        reasons.append(QStringLiteral("这个文件是只读的：当前用户没有写入它的权限，提醒的改动无法保存。"));
    const QFileInfo dir(file.absolutePath());
    const QString dirPath = QDir::toNativeSeparators(dir.absoluteFilePath());
    if (!dir.isDir())
        reasons.append(QStringLiteral("文件所在的目录 %1 不存在。").arg(dirPath));
    else if (!dir.isWritable() || !dir.isExecutable())
        reasons.append(QStringLiteral("当前用户没有写入文件所在目录 %1 的权限，而数据库要在这个目录里"
                                      "建立它的日志文件（%2-wal 和 %2-shm）。")
                           .arg(dirPath, file.fileName()));
    return reasons.join(u'\n');
}

// The reason an engine error gives for a file that cannot be used.
QString EngineReason(const DatabaseError &error)
{
    const QString &engine = error.Message();
    if (engine.contains(QStringLiteral("not a database"), Qt::CaseInsensitive))
        return QStringLiteral("这个文件不是 SQLite 数据库（%1）。").arg(engine);
    if (error.Why() == DatabaseError::Cause::Busy)
        return QStringLiteral("数据库被另一个程序锁定（%1）。").arg(engine);
    return QStringLiteral("打开数据库时出错：%1").arg(engine);
}

// Every SQLite database file starts with these 16 bytes.
bool HasSqliteHeader(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16);
}

// The advice of an engine error that makes the store unusable.
const QString &EngineAdvice(const DatabaseError &error)
{
    return error.Why() == DatabaseError::Cause::Busy ? kWaitForOther : kMoveOrRepair;
}

// Checks an existing file without writing to it. Returns the reason it is unusable, or empty;
// advice is what the user is told to do about it.
QString CheckExisting(Database &db, const QString &path, QString &advice)
{
    // Decided before the engine touches the file, so a foreign file gets no side files.
    if (!HasSqliteHeader(path))
        return QStringLiteral("这个文件不是 SQLite 数据库。");
    try {
        db.Open(path, Database::Mode::Inspect);
        const auto tables = db.Query(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'TPlan' COLLATE NOCASE"));
        if (tables.empty()) {
            db.Close();
            return QStringLiteral("这个数据库里没有提醒表 TPlan。");
        }
        const auto missing = [&db](const QString &table, const QStringList &columns) {
            QSet<QString> present;
            for (const DbRow &row : db.Query(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
                present.insert(row.Text(QStringLiteral("name")).toLower());
            QStringList absent;
            for (const QString &column : columns)
                if (!present.contains(column.toLower()))
                    absent.append(column);
            return absent;
        };
        if (const QStringList absent = missing(QStringLiteral("TPlan"), kColumns); !absent.isEmpty()) {
            db.Close();
            return QStringLiteral("提醒表 TPlan 缺少这些列：%1。").arg(absent.join(QStringLiteral("、")));
        }
        // A side table is made at open when the store has none (a store of an older build); one
        // that is there must be ours. (A table that does not exist has no columns to miss.)
        for (const SideTable &side : kSideTables) {
            const bool exists = !db.Query(QStringLiteral("SELECT name FROM sqlite_master WHERE "
                                                         "type = 'table' AND name = ? COLLATE NOCASE"),
                                          {side.name})
                                     .empty();
            if (!exists)
                continue;
            if (const QStringList absent = missing(side.name, side.columns); !absent.isEmpty()) {
                db.Close();
                return QStringLiteral("%1 %2 缺少这些列：%3。")
                    .arg(side.what, side.name, absent.join(QStringLiteral("、")));
            }
        }
        db.Close();
        return {};
    } catch (const DatabaseError &error) {
        db.Close();
        advice = EngineAdvice(error);
        return EngineReason(error);
    }
}

qint32 LeadingInt(const QString &text)
{
    // "%d": leading blanks, an optional sign, then digits; nothing readable gives 0.
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+'))
        ++end;
    while (end < t.size() && t[end].isDigit())
        ++end;
    return t.left(end).toInt();
}

// A number column as LoadPlans reads it: the leading integer of its text, as "%d" reads it.
qint32 NumberColumn(const DbCursor &row, int column)
{
    if (column < 0)
        return 0;
    if (row.KindOf(column) == DbCursor::Kind::Integer) {
        // The text of an integer that does not fit reads as nothing.
        const qint64 value = row.Integer(column);
        return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max()
            ? qint32(value)
            : 0;
    }
    return LeadingInt(row.Text(column));
}

QString TextColumn(const DbCursor &row, int column)
{
    return column < 0 ? QString() : row.Text(column);
}

// The digits of a text in the stored form "yyyy-mm-dd hh:mm:ss" (its shape only: 30 February
// has it too) as one number yyyymmddhhmmss, which orders such texts as their bytes do; -1 for
// any other text.
qint64 StoredFormNumber(QByteArrayView text)
{
    static constexpr char kForm[] = "0000-00-00 00:00:00";
    if (text.size() != 19)
        return -1;
    qint64 number = 0;
    for (int i = 0; i < 19; ++i) {
        const char c = text[i];
        if (kForm[i] != '0') {
            if (c != kForm[i])
                return -1;
        } else if (c < '0' || c > '9') {
            return -1;
        } else {
            number = number * 10 + (c - '0');
        }
    }
    return number;
}

LocalDateTime FieldsOfStoredForm(qint64 number)
{
    const auto take = [&number](int digits) {
        int value = 0, scale = 1;
        for (int i = 0; i < digits; ++i, scale *= 10) {
            value += int(number % 10) * scale;
            number /= 10;
        }
        return value;
    };
    const int second = take(2), minute = take(2), hour = take(2), day = take(2), month = take(2);
    return {take(4), month, day, hour, minute, second};
}

// Where a row goes in the loaded list: the order "BeginDate desc" gives, which is the engine's
// order of the values (NULL first, then the texts by their bytes), turned round, rows of equal
// BeginDate in the order they were read. Small, so that the sort moves little.
struct RowOrder
{
    static constexpr qint64 kOtherText = -1; // a text not in the stored form
    static constexpr qint64 kNull = -2;
    qint64 key = kNull; // StoredFormNumber of a text in the stored form, or one of the above
    qint32 read = 0;    // the row's place in the query's result
    qint32 item = 0;    // its PlanItem, or ~ its UnreadablePlan
};

// The order of RowOrder, the texts not in the stored form by read.
struct RowOrderBefore
{
    const QHash<qint32, QByteArray> &otherTexts;

    QByteArray Bytes(const RowOrder &row) const
    {
        return row.key >= 0 ? FormatLocal(FieldsOfStoredForm(row.key)).toLatin1()
                            : otherTexts.value(row.read);
    }
    // True when a comes before b in the list.
    bool operator()(const RowOrder &a, const RowOrder &b) const
    {
        if (a.key >= 0 && b.key >= 0) {
            if (a.key != b.key)
                return a.key > b.key;
        } else if ((a.key == RowOrder::kNull) != (b.key == RowOrder::kNull)) {
            return b.key == RowOrder::kNull;
        } else if (a.key != RowOrder::kNull) {
            if (const int c = Bytes(a).compare(Bytes(b)); c != 0)
                return c > 0;
        }
        return a.read < b.read;
    }
};

// The rows of TPlan read into plans, in the list's order, and the unreadable ones.
std::vector<UnreadablePlan> LoadRows(Database &db, std::vector<PlanItem> &plans)
{
    // Only the columns the list uses, by name: another program's table may have them in
    // another order, and more of them. A column the table lacks reads as the empty text.
    static const QString names[] = {QStringLiteral("ID"),        QStringLiteral("Title"),
                                    QStringLiteral("ReminderText"), QStringLiteral("BeginDate"),
                                    QStringLiteral("EndDate"),   QStringLiteral("IsValid"),
                                    QStringLiteral("IsWholeDay")};
    enum { kId, kTitle, kText, kBegin, kEnd, kValid, kWholeDay, kCount };
    QSet<QString> present;
    for (const DbRow &row : db.Query(QStringLiteral("PRAGMA table_info(TPlan)")))
        present.insert(row.Text(QStringLiteral("name")).toLower());
    int at[kCount];
    QStringList selected;
    for (int i = 0; i < kCount; ++i) {
        at[i] = present.contains(names[i].toLower()) ? int(selected.size()) : -1;
        if (at[i] >= 0)
            selected.append(names[i]);
    }
    // The names are ours; without any, the statement fails as the engine says (no such table).
    const QString columns = selected.isEmpty() ? QStringLiteral("*") : selected.join(u',');
    // The engine's order is made here when the engine would order the texts by their bytes:
    // one pass over the table and a sort of the keys costs less than the engine's sort of whole
    // rows. A begin that is a number or a blob, which the engine orders otherwise, sends the
    // load to the engine's order.
    bool engineOrders = at[kBegin] < 0 || !db.OrdersAsUtf8Bytes(QStringLiteral("TPlan"), names[kBegin]);

    // The zone rules are looked at once for the whole load, and every value goes by them.
    const ZoneRulesHeld held;
    // Each distinct date-time text in the stored form is converted once.
    QHash<qint64, std::optional<TimeValue>> converted;
    QHash<qint32, QByteArray> otherTexts; // the begins not in the stored form, by read
    const auto readDate = [&](const DbCursor &row, int which, RowOrder *order,
                              QStringList &problems) -> std::optional<TimeValue> {
        const int column = at[which];
        if (column >= 0 && row.KindOf(column) == DbCursor::Kind::Text) {
            const qint64 number = StoredFormNumber(row.Utf8(column));
            if (order)
                order->key = number >= 0 ? number : RowOrder::kOtherText;
            if (number >= 0) {
                auto found = converted.find(number);
                if (found == converted.end())
                    found = converted.insert(number, LocalToTime(FieldsOfStoredForm(number)));
                if (*found)
                    return *found;
            } else if (order) {
                otherTexts.insert(order->read, row.Utf8(column).toByteArray());
            }
        } else if (order && column >= 0 && row.KindOf(column) != DbCursor::Kind::Null) {
            engineOrders = true;
        }
        const QString text = TextColumn(row, column);
        const auto local = ParseSixNumbers(text);
        if (const auto time = local ? LocalToTime(*local) : std::nullopt)
            return time;
        const QString name = DateColumnName(names[which]);
        if (text.trimmed().isEmpty())
            problems.append(QStringLiteral("%1为空").arg(name));
        else
            problems.append(QStringLiteral("%1“%2”不是有效的日期时间").arg(name, ListedText(text)));
        return std::nullopt;
    };

    std::vector<PlanItem> items;
    std::vector<UnreadablePlan> unreadable;
    std::vector<RowOrder> order;
    const auto read = [&](const DbCursor &row) {
        RowOrder place;
        place.read = qint32(order.size());
        QStringList problems;
        const std::optional<TimeValue> beginDate = readDate(row, kBegin, &place, problems);
        const std::optional<TimeValue> endDate = readDate(row, kEnd, nullptr, problems);
        if (!problems.isEmpty()) {
            UnreadablePlan left{TextColumn(row, at[kId]), TextColumn(row, at[kTitle]), {}};
            left.description =
                QStringLiteral("提醒记录 %1（%2）：%3")
                    .arg(ListedText(left.id), ListedText(left.title), problems.join(QStringLiteral("；")));
            place.item = ~qint32(unreadable.size());
            unreadable.push_back(std::move(left));
        } else {
            PlanItem item;
            item.ID = NumberColumn(row, at[kId]);
            item.Title = TextColumn(row, at[kTitle]);
            item.ReminderText = TextColumn(row, at[kText]);
            item.BeginDate = *beginDate;
            item.EndDate = *endDate;
            item.IsValid = NumberColumn(row, at[kValid]);
            item.IsWholeDay = NumberColumn(row, at[kWholeDay]);
            place.item = qint32(items.size());
            items.push_back(std::move(item));
        }
        order.push_back(std::move(place));
    };
    const QString scan = QStringLiteral("select %1 from TPlan").arg(columns);
    if (!engineOrders) {
        db.ReadEach(scan, {}, read);
        if (!engineOrders)
            std::sort(order.begin(), order.end(), RowOrderBefore{otherTexts});
    }
    if (engineOrders) {
        // The engine orders: the rows come in the list's order.
        items.clear();
        unreadable.clear();
        order.clear();
        otherTexts.clear();
        db.ReadEach(scan + QStringLiteral(" order by BeginDate desc"), {}, read);
    }
    plans.reserve(items.size());
    std::vector<UnreadablePlan> left;
    for (const RowOrder &place : order) {
        if (place.item >= 0)
            plans.push_back(std::move(items[std::size_t(place.item)]));
        else
            left.push_back(std::move(unreadable[std::size_t(~place.item)]));
    }
    return left;
}

} // namespace

StoreOpenResult OpenPlanStore(Database &db, const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return {false, Unusable(path, QStringLiteral("这个位置上是一个目录，不是数据库文件。"))};
    if (info.exists() && !info.isReadable())
        return {false, Unusable(path, QStringLiteral("没有读取这个文件的权限。"))};

    if (const QString problem = WriteProblem(info); !problem.isEmpty())
        return {false, Unusable(path, problem,
                                QStringLiteral("程序没有改动任何文件。请让当前用户可以写入这个文件和它所在的"
                                               "目录，或把它移到可以写入的地方，然后再启动。"))};

    const bool fresh = !info.exists() || info.size() == 0;
    if (!fresh) {
        QString advice = kMoveOrRepair;
        const QString reason = CheckExisting(db, path, advice);
        if (!reason.isEmpty())
            return {false, Unusable(path, reason, advice)};
    }
    try {
        db.Open(path, Database::Mode::ReadWrite);
        // Taking the write lock once shows now, not at the user's first save, that another
        // program holds the file (in WAL mode a writer there does not stop our reads).
        Database::Batch batch(db);
        if (fresh)
            db.Execute(QString::fromLatin1(kCreateTable));
        db.Execute(QString::fromLatin1(kCreateExchangeIndex));
        db.Execute(QString::fromLatin1(kCreateRepeatTable));
        db.Execute(QString::fromLatin1(kCreateRepeatIndex));
        db.Execute(QString::fromLatin1(kCreateStoppedTable));
        db.Execute(QString::fromLatin1(kCreateWarningTable));
        db.Execute(QString::fromLatin1(kCreateUidTable));
        db.Execute(QString::fromLatin1(kCreateUidIndex));
        MakeSideRowsTrigger(db);
        batch.Commit();
        db.SetBusyWait(kCommandBusyWait);
    } catch (const DatabaseError &error) {
        db.Close();
        return {false, Unusable(path, EngineReason(error), EngineAdvice(error))};
    }
    return {true, {}};
}

std::vector<UnreadablePlan> LoadPlans(Database &db, std::vector<PlanItem> &plans)
{
    plans.clear();
    try {
        return LoadRows(db, plans);
    } catch (...) {
        // A query that fails part of the way leaves no part of the list.
        plans.clear();
        throw;
    }
}
