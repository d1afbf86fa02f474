#include "exchange/datetext.h"

#include "store/timevalue.h"

#include <QDir>

namespace {

QString RefusedDate(const QString &label, const QString &text)
{
    return QStringLiteral("%1“%2”不是有效的日期时间").arg(label, text);
}

} // namespace

std::optional<QString> NormaliseRowDates(ExchangeRow &row)
{
    const std::optional<QString> begin = NormaliseDateText(row.beginText);
    if (!begin)
        return RefusedDate(ExchangeLabels()[2], row.beginText);
    const std::optional<QString> end = NormaliseDateText(row.endText);
    if (!end)
        return RefusedDate(ExchangeLabels()[3], row.endText);
    row.beginText = *begin;
    row.endText = *end;
    return std::nullopt;
}

QString RefusedRowMessage(const QString &path, qint32 line, const QString &reason)
{
    // One arg call: a "%1" in the path or the reason stays as it is.
    return QStringLiteral("文件“%1”第%2行没有导入：%3")
        .arg(QDir::toNativeSeparators(path), QString::number(line), reason);
}
