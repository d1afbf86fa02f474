#pragma once

#include "store/planitem.h"

#include <QString>
#include <QtGlobal>

// The texts the calendar shows of a reminder, and which reminder a bottom line shows.

// The text of a bottom reminder line: the prefix "%d. " from number (or "%d.  ", two blanks,
// while the lines rotate), the title, "--" and the text when that is not empty, then CR LF.
QString ReminderLineText(const PlanItem &plan, int number, bool rotating);
// The text of a reminder listed in a full-view cell: "%d" from number, ".", the title, "--" and
// the text when that is not empty, then CR LF.
QString CellListingText(const PlanItem &plan, int number);
// Which of today's count reminders line 0..2 shows (an index into todayItems), or -1 for an
// empty line: line k itself up to three reminders, (rotation + k) mod count beyond.
int ReminderLineItem(int line, int count, quint32 rotation);
