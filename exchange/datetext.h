#pragma once

#include "exchange/exchangerow.h"

#include <QString>

#include <optional>

// The date-time texts of imported rows. The store keeps "yyyy-mm-dd hh:mm:ss" and puts other
// programs' forms of the same date-times into it (NormaliseDateText, store/timevalue.h).

// Puts both date texts of the row into the stored form. Nothing when both could be; otherwise
// why the row cannot be stored, e.g. 开始时间“2014-02-30 08:00:00”不是有效的日期时间 (the
// begin text is named when both are wrong). The row is left as it was then.
std::optional<QString> NormaliseRowDates(ExchangeRow &row);

// What the import tells the user about a row it leaves out: the file, the row's number (its
// line or sheet row) and the reason, e.g.
// 文件“/home/li/提醒.txt”第3行没有导入：开始时间“2014-02-30 08:00:00”不是有效的日期时间
QString RefusedRowMessage(const QString &path, qint32 line, const QString &reason);
