#pragma once

#include "browser/querysearch.h"
#include "store/planitem.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The rows of the query dialog's list: eight columns of text and the reminder's ID.
//
//   0 "编号"      the row's position when it was added, counted from 1
//   1 "标题"      Title
//   2 "内容"      ReminderText
//   3 "开始时间"  BeginDate as the store gives it ("yyyy-mm-dd hh:mm:ss")
//   4 "结束时间"  EndDate, likewise
//   5 "全天"      "是" when IsWholeDay reads "1", otherwise "否"
//   6 "提醒"      "是" when IsValid reads "1", otherwise "否"
//   7 "重复"      a repeating reminder's rule in words ("每周的周一、周三"), empty for a one-off
//
// Columns 3 and 4 of a repeating reminder found by a range show the occurrence it was found
// by; the row keeps its own BeginDate and EndDate (the first occurrence) beside them for what
// acts on the reminder: the editor and the export.

inline constexpr int kQueryColumnCount = 8;
// Columns 1 to 6: the reminder's six texts, as the editor rewrites them and the export writes.
inline constexpr int kQueryRowColumns = 6;
inline constexpr int kRepeatColumn = 7;
using QueryRowTextArray = std::array<QString, kQueryColumnCount>;

const QStringList &QueryColumnHeadings();

// The column widths for a list listWidth pixels wide, by integer division: W/16, 6W/32, 9W/32,
// 5W/32, 5W/32, 2W/32, 2W/32 (1000 gives 62, 187, 281, 156, 156, 62, 62). Together they take
// 31/32 of the width, so a vertical scroll bar rarely hides the last of them. Column 7 comes
// after them, 8W/32 (250) wide, reached by scrolling the list to the side.
std::array<int, kQueryColumnCount> QueryColumnWidths(int listWidth);

// The texts of the row added at position (1 for the first row), from the fields read as text;
// words for column 7.
QueryRowTextArray QueryListRow(int position, const QString &title, const QString &text,
                               const QString &begin, const QString &end, const QString &isValid,
                               const QString &isWholeDay, const QString &words = {});

// A row of the list: the texts it shows and the reminder it stands for.
struct QueryRow
{
    QueryRowTextArray texts;
    qint32 id = 0;
    // The reminder's own BeginDate and EndDate texts: those of columns 3 and 4 but for a
    // repeating reminder shown at a later occurrence.
    QString begin, end;
    bool repeats = false;

    // The texts with the reminder's own begin and end in columns 3 and 4: the reminder itself,
    // as PlanOfRow reads it and the export writes it.
    QueryRowTextArray OwnTexts() const;
};

// The row added at position for a reminder a search found.
QueryRow QueryRowOf(int position, const FoundPlan &plan);

// The reminder a row stands for, or why it cannot be opened for changing.
struct RowPlan
{
    std::optional<PlanItem> plan;
    QString problem; // for the user; empty when plan is set
};

// ID from id; Title and ReminderText from columns 1 and 2 (a row's OwnTexts: for a repeating
// reminder its own dates); BeginDate and EndDate read from columns 3 and 4 as the store's texts
// are read ("%d-%d-%d %d:%d:%d", local time, whatever the user's locale); IsWholeDay and
// IsValid 1 when columns 5 and 6 are exactly "是", else 0. A date text that gives no time value
// (a row another program wrote) gives no plan, and the problem names the column and the text.
RowPlan PlanOfRow(qint32 id, const QueryRowTextArray &texts);

// The days the range pickers offer: the years the store holds, 1900 to 3000.
QDate FirstQueryDay();
QDate LastQueryDay();

// The day the dialog opens on for the calendar's selected date: the date itself when it lies
// within FirstQueryDay()..LastQueryDay() (a day before 1970 too), otherwise the nearer end; a
// day that the month does not have (no day selected) gives the first of the month.
QDate QueryDayFor(int year, int month, int day);
