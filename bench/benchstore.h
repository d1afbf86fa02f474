#pragma once

#include "platform/database.h"
#include "store/planstatements.h"
#include "store/planstore.h"
#include "store/timevalue.h"

#include <QRandomGenerator>
#include <QString>

// Fills the open store db with count reminders spread over the years around now (latest five
// years back and forth at 100,000, one year otherwise): mostly short, some over days, weeks or
// a year, none of them due at now. With todayLines, four more lie on today (stopped, so that
// they open no popup): more than the three bottom lines show, so the lines rotate.
inline void FillBenchStore(Database &db, int count, TimeValue now, bool todayLines = true)
{
    Database::Batch batch(db);
    QRandomGenerator rng(42);
    const qint64 spread = (count >= 100000 ? 5 : 1) * 365LL * 86400;
    for (int i = 0; i < count;) {
        const TimeValue begin = now - spread + qint64(rng.bounded(quint32(2 * spread / 60))) * 60;
        const int shape = int(rng.bounded(100));
        const qint64 length = shape < 70   ? rng.bounded(3 * 3600)
                              : shape < 90 ? rng.bounded(3 * 86400)
                              : shape < 98 ? rng.bounded(60 * 86400)
                                           : rng.bounded(400 * 86400);
        // Nothing due while the bench runs: no popups beside the calendar.
        if (begin <= now + 86400 && begin + length >= now - 86400)
            continue;
        InsertPlan(db, QStringLiteral("提醒%1").arg(i), i % 3 ? QStringLiteral("备注内容") : QString(),
                   FormatTime(begin), FormatTime(begin + length), 1, 0);
        ++i;
    }
    if (todayLines) {
        LocalDateTime midnight = TimeToLocal(now);
        midnight.hour = midnight.minute = midnight.second = 0;
        const TimeValue day = LocalToTime(midnight).value_or(now);
        for (int i = 0; i < 4; ++i)
            InsertPlan(db, QStringLiteral("今天的会议%1").arg(i), QStringLiteral("三楼会议室"),
                       FormatTime(day + (9 + i) * 3600), FormatTime(day + (10 + i) * 3600), 0, 0);
    }
    batch.Commit();
}
