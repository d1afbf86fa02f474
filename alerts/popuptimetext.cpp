#include "alerts/popuptimetext.h"

#include "alerts/occurrencewords.h"

QString PopupTimeText(const DueReminder &due)
{
    return due.occurrence ? OccurrenceSpan(*due.occurrence)
                          : SpanText(due.plan.BeginDate, due.plan.EndDate);
}
