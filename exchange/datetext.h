#pragma once

#include "exchange/exchangerow.h"

#include <QString>

#include <optional>

// The date-time texts of imported rows. The store keeps "yyyy-mm-dd hh:mm:ss" (store/timevalue.h);
// other programs write the same date-times with one-digit fields and "/" between the date's
// numbers ("2014/10/1 8:00:00", "2014-10-1 8:0:0").

// The text in the stored form: unchanged when it is in that form already; the six numbers of
// year, month, day, hour, minute and second (ASCII digits, "-" or "/" both times between the
// date's numbers, blanks between date and time, ":" between the time's numbers, blanks around
// the whole) put into it. Nothing when the text holds no such six numbers or they do not form a
// date-time the store keeps (30 February, 24:00:00, a year outside 1900..3000).
std::optional<QString> NormaliseDateText(const QString &text);

// Puts both date texts of the row into the stored form. Nothing when both could be; otherwise
// why the row cannot be stored, e.g. 开始时间“2014-02-30 08:00:00”不是有效的日期时间 (the
// begin text is named when both are wrong). The row is left as it was then.
std::optional<QString> NormaliseRowDates(ExchangeRow &row);

// What the import tells the user about a row it leaves out: the file, the row's number (its
// line or sheet row) and the reason, e.g.
// 文件“/home/li/提醒.txt”第3行没有导入：开始时间“2014-02-30 08:00:00”不是有效的日期时间
QString RefusedRowMessage(const QString &path, qint32 line, const QString &reason);
