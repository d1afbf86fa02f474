#include "store/planuids.h"

#include "platform/database.h"

#include <QSet>
#include <QUuid>

std::optional<qint32> FindPlanUid(Database &db, const QString &uid, const QString &recurrenceId)
{
    const auto rows = db.Query(QStringLiteral("select min(PlanID) from TUid where Uid = ? and "
                                              "RecurrenceId = ?"),
                               {uid, recurrenceId});
    if (rows.empty() || rows.front().Text(0).isEmpty())
        return std::nullopt;
    return rows.front().Text(0).toInt();
}

std::optional<QSet<QString>> ReadPlanUidsUpTo(Database &db, qsizetype limit)
{
    QSet<QString> uids;
    qsizetype rows = 0;
    db.QueryEach(QStringLiteral("select Uid from TUid limit ?"), {qint64(limit) + 1}, [&](const DbRow &row) {
        ++rows;
        uids.insert(row.Text(0));
    });
    if (rows > limit)
        return std::nullopt;
    return uids;
}

int WritePlanUid(Database &db, qint32 id, const PlanUid &uid)
{
    if (uid.uid.isEmpty())
        return 0;
    return db.Execute(QStringLiteral("insert or replace into TUid (PlanID, Uid, RecurrenceId) "
                                     "select ID, ?, ? from TPlan where ID = ?"),
                      {uid.uid, uid.recurrenceId, id});
}

QHash<qint32, PlanUid> GivePlanUids(Database &db, const std::vector<qint32> &ids)
{
    const QSet<qint32> wanted(ids.begin(), ids.end());
    QHash<qint32, PlanUid> given;
    given.reserve(wanted.size());
    // One read of the whole table: an export asks for most of the reminders at once.
    db.QueryEach(QStringLiteral("select PlanID, Uid, RecurrenceId from TUid"), {}, [&](const DbRow &row) {
        bool number = false;
        const qint32 id = row.Text(0).toInt(&number);
        if (number && wanted.contains(id) && !row.Text(1).isEmpty())
            given.insert(id, PlanUid{row.Text(1), row.Text(2)});
    });
    for (const qint32 id : wanted) {
        if (given.contains(id))
            continue;
        const PlanUid uid{NewPlanUid(), {}};
        if (WritePlanUid(db, id, uid) > 0)
            given.insert(id, uid);
    }
    return given;
}

QString NewPlanUid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("@quandel");
}
