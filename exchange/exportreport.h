#pragma once

#include "exchange/exchangerow.h"

#include <QString>
#include <QtGlobal>

#include <vector>

// The reminders an export's message names: those a file cannot hold as they are.

// The message of an export that wrote every reminder it was given, the first line of what
// follows it (RepeatingNote, the reminders a text file reads back wrong).
inline const QString kExportedMessage = QStringLiteral("导出成功");

// How many reminders a message names before it says how many more there are.
inline constexpr qsizetype kListedReminders = 10;

// The reminders at these positions of rows, in the order given, one line each, indented:
// the title in “” (line ends as spaces, "(无标题)" for none) and the begin text. After
// kListedReminders lines, one line "……另有N条" stands for the rest. Every line ends in "\n";
// no positions give the empty text.
QString ListReminders(const std::vector<ExchangeRow> &rows, const std::vector<qsizetype> &positions);

// The line an export's message of success adds when repeating (> 0) of the rows it wrote are
// repeating reminders, which the six columns hold as their first occurrence only:
// "其中N条为重复提醒，仅导出首次". The empty text for none.
QString RepeatingNote(qsizetype repeating);
// success (its first line "导出成功", what it says of the rows on the lines after) with
// RepeatingNote on its own line after the first; success as it is when no row repeats.
QString WithRepeatingNote(const QString &success, qsizetype repeating);
