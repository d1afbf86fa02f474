#include "store/planstatements.h"

#include "platform/database.h"
#include "store/timevalue.h"

namespace {

const QString kDateRule = QStringLiteral("应为 1900 至 3000 年间的 yyyy-mm-dd hh:mm:ss");

// A value for BeginDate or EndDate is checked before the statement runs, so that the message
// can name the column and the value; the table's own check stays behind it.
void CheckDateValue(const QString &column, const QString &text)
{
    if (IsStoredDateTimeText(text))
        return;
    if (text.isEmpty())
        throw DatabaseError(QStringLiteral("%1为空（%2）。").arg(DateColumnName(column), kDateRule));
    throw DatabaseError(QStringLiteral("%1“%2”不是有效的日期时间（%3）。")
                            .arg(DateColumnName(column), text, kDateRule));
}

} // namespace

QString DateColumnName(const QString &column)
{
    return column == QLatin1String("BeginDate") ? QStringLiteral("开始时间")
                                                 : QStringLiteral("结束时间");
}

int ExecutePlanChange(Database &db, const QString &statement, const QVariantList &values)
{
    try {
        return db.Execute(statement, values);
    } catch (const DatabaseError &error) {
        const QString engine = error.Message();
        QString column;
        if (engine.contains(QStringLiteral("BeginDate_is_datetime")))
            column = DateColumnName(QStringLiteral("BeginDate"));
        else if (engine.contains(QStringLiteral("EndDate_is_datetime")))
            column = DateColumnName(QStringLiteral("EndDate"));
        else
            throw;

        // The refused value is not known by position (the statement is the caller's). A text
        // that holds six numbers but not the stored form is taken first, an empty value after
        // it; titles and texts are rarely either.
        const QString &rule = kDateRule;
        for (const QVariant &value : values) {
            const QString text = value.toString();
            if (!IsStoredDateTimeText(text) && ParseSixNumbers(text))
                throw DatabaseError(QStringLiteral("%1“%2”不是有效的日期时间（%3）。\n%4")
                                        .arg(column, text, rule, engine));
        }
        for (const QVariant &value : values) {
            if (value.isNull() || value.toString().isEmpty())
                throw DatabaseError(
                    QStringLiteral("%1为空（%2）。\n%3").arg(column, rule, engine));
        }
        throw DatabaseError(QStringLiteral("%1不是有效的日期时间（%2）。\n%3").arg(column, rule, engine));
    }
}

qint32 InsertPlan(Database &db, const QString &title, const QString &text, const QString &begin,
                  const QString &end, int isValid, int isWholeDay)
{
    CheckDateValue(QStringLiteral("BeginDate"), begin);
    CheckDateValue(QStringLiteral("EndDate"), end);
    ExecutePlanChange(db,
                      QStringLiteral("insert into TPlan (Title,ReminderText,BeginDate,EndDate,"
                                     "IsValid,IsWholeDay) values (?,?,?,?,?,?)"),
                      {title, text, begin, end, isValid, isWholeDay});
    // The connection's own last insert: another program's inserts meanwhile do not count.
    return db.Query(QStringLiteral("select last_insert_rowid()")).front().Text(0).toInt();
}

void UpdatePlan(Database &db, qint32 id, const QString &title, const QString &text,
                const QString &begin, const QString &end, int isValid, int isWholeDay)
{
    CheckDateValue(QStringLiteral("BeginDate"), begin);
    CheckDateValue(QStringLiteral("EndDate"), end);
    const int changed =
        ExecutePlanChange(db,
                          QStringLiteral("update TPlan set Title =? , ReminderText=?,BeginDate =? "
                                         ",EndDate =? ,IsValid =?,IsWholeDay =? where ID =?"),
                          {title, text, begin, end, isValid, isWholeDay, id});
    // Another program may have deleted the row meanwhile; saying "changed" would be false.
    if (changed == 0)
        throw DatabaseError(
            QStringLiteral("编号为 %1 的提醒已不在数据库中，没有修改任何内容。").arg(id));
}

bool IsPlanStored(Database &db, const QString &title, const QString &text, const QString &begin,
                  const QString &end, int isValid, int isWholeDay)
{
    return !db.Query(QStringLiteral("select * from TPlan  where ifnull(Title,'') =? and "
                                    "ifnull(ReminderText,'')=? and BeginDate=? and EndDate=? and "
                                    "ifnull(IsValid,0)=? and ifnull(IsWholeDay,0)=?"),
                     {title, text, begin, end, isValid, isWholeDay})
                .empty();
}

int DeletePlan(Database &db, qint32 id)
{
    return db.Execute(QStringLiteral("delete from TPlan  where ID =?"), {id});
}

int StopPlan(Database &db, qint32 id)
{
    return db.Execute(QStringLiteral("update TPlan set IsValid = 0 where ID = ? and IsValid = 1"),
                      {id});
}

int StopPlanTwins(Database &db, const QString &title, const QString &text, const QString &begin,
                  const QString &end)
{
    return ExecutePlanChange(db,
                             // A title or text stored as NULL (by another program) reads
                             // back as empty text; it must still match what was read.
                             QStringLiteral("update TPlan set IsValid = 0 where "
                                            "ifnull(Title,'') =? and ifnull(ReminderText,'')=? "
                                            "and BeginDate=? and EndDate=? and IsValid=1"),
                             {title, text, begin, end});
}

int WritePlanRepeat(Database &db, qint32 id, const std::optional<StoredRule> &repeat)
{
    if (!repeat || repeat->rrule.isEmpty()) {
        return db.Execute(QStringLiteral("delete from TRepeat where PlanID = ?"), {id})
            + db.Execute(QStringLiteral("delete from TStoppedOccurrence where PlanID = ?"), {id});
    }
    return db.Execute(
        QStringLiteral("insert or replace into TRepeat (PlanID, Rule, Workdays) values (?, ?, ?)"),
        {id, repeat->rrule, repeat->workdays});
}

int WritePlanWarning(Database &db, qint32 id, int minutes)
{
    if (minutes <= 0)
        return db.Execute(QStringLiteral("delete from TWarning where PlanID = ?"), {id});
    return db.Execute(QStringLiteral("insert or replace into TWarning (PlanID, Minutes) select ID, ? "
                                     "from TPlan where ID = ?"),
                      {minutes, id});
}

QString OccurrenceDateText(CalendarDate date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year, 4, 10, QLatin1Char('0'))
        .arg(date.month, 2, 10, QLatin1Char('0'))
        .arg(date.day, 2, 10, QLatin1Char('0'));
}

int StopPlanOccurrence(Database &db, qint32 id, CalendarDate date)
{
    if (date.month < 1 || date.month > 12 || date.day < 1
        || date.day > DaysInMonth(date.month, date.year))
        throw DatabaseError(QStringLiteral("提醒的日期 %1 不是有效的日期。").arg(OccurrenceDateText(date)));
    return db.Execute(QStringLiteral("insert or ignore into TStoppedOccurrence (PlanID, "
                                     "OccurrenceDate) select ID, ? from TPlan where ID = ?"),
                      {OccurrenceDateText(date), id});
}
