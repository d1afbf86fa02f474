#pragma once

#include "store/timevalue.h"

#include <QString>

// One reminder: the image of one TPlan row. A value, copied whole wherever it goes; two
// PlanItems stand for the same reminder when their IDs are equal.
struct PlanItem
{
    qint32 ID = 0;
    QString Title;
    QString ReminderText;
    TimeValue BeginDate = 0; // from when it is due, inclusive
    TimeValue EndDate = 0;   // until when it is due, inclusive
    qint32 IsValid = 1;      // 1 alerts; 0 the user chose to be reminded no more
    qint32 IsWholeDay = 0;   // 1 stored from 00:00:00 of its first day to 23:59:59 of its last

    friend bool operator==(const PlanItem &, const PlanItem &) = default;
};
