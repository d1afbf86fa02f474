#include "exchange/datetext.h"

#include "store/timevalue.h"

#include <QDir>

#include <array>

namespace {

// Reads up to maxDigits ASCII digits at i; false when there is none or more follow.
bool ReadNumber(QStringView text, qsizetype &i, int maxDigits, int &value)
{
    const qsizetype start = i;
    value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        if (i - start == maxDigits)
            return false;
        value = value * 10 + (text[i].unicode() - u'0');
        ++i;
    }
    return i > start;
}

bool ReadSeparator(QStringView text, qsizetype &i, QChar separator)
{
    if (i >= text.size() || text[i] != separator)
        return false;
    ++i;
    return true;
}

std::optional<LocalDateTime> ReadSixNumbers(QStringView text)
{
    std::array<int, 6> n = {};
    qsizetype i = 0;
    if (!ReadNumber(text, i, 4, n[0]) || i >= text.size() || (text[i] != u'-' && text[i] != u'/'))
        return std::nullopt;
    const QChar dateSeparator = text[i];
    if (!ReadSeparator(text, i, dateSeparator) || !ReadNumber(text, i, 2, n[1])
        || !ReadSeparator(text, i, dateSeparator) || !ReadNumber(text, i, 2, n[2]))
        return std::nullopt;
    const qsizetype dateEnd = i;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i == dateEnd || !ReadNumber(text, i, 2, n[3]) || !ReadSeparator(text, i, u':')
        || !ReadNumber(text, i, 2, n[4]) || !ReadSeparator(text, i, u':')
        || !ReadNumber(text, i, 2, n[5]) || i != text.size())
        return std::nullopt;
    return LocalDateTime{n[0], n[1], n[2], n[3], n[4], n[5]};
}

QString RefusedDate(const QString &label, const QString &text)
{
    return QStringLiteral("%1“%2”不是有效的日期时间").arg(label, text);
}

} // namespace

std::optional<QString> NormaliseDateText(const QString &text)
{
    if (IsStoredDateTimeText(text))
        return text;
    const std::optional<LocalDateTime> local = ReadSixNumbers(QStringView(text).trimmed());
    if (!local)
        return std::nullopt;
    // The store's own test of its form decides what it keeps.
    QString stored = FormatLocal(*local);
    if (!IsStoredDateTimeText(stored))
        return std::nullopt;
    return stored;
}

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
