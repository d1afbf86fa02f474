#include "exchange/exportreport.h"

#include <algorithm>

namespace {

QString OneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}

} // namespace

QString ListReminders(const std::vector<ExchangeRow> &rows, const std::vector<qsizetype> &positions)
{
    QString list;
    const qsizetype listed = std::min<qsizetype>(qsizetype(positions.size()), kListedReminders);
    for (qsizetype i = 0; i < listed; ++i) {
        const ExchangeRow &row = rows.at(size_t(positions[size_t(i)]));
        const QString title = row.title.isEmpty() ? QStringLiteral("(无标题)")
                                                  : QStringLiteral("“%1”").arg(OneLine(row.title));
        list += QStringLiteral("    %1 %2\n").arg(title, OneLine(row.beginText));
    }
    if (qsizetype(positions.size()) > listed)
        list += QStringLiteral("    ……另有%1条\n").arg(qsizetype(positions.size()) - listed);
    return list;
}

QString RepeatingNote(qsizetype repeating)
{
    if (repeating <= 0)
        return {};
    return QStringLiteral("其中%1条为重复提醒，仅导出首次").arg(repeating);
}

QString WithRepeatingNote(const QString &success, qsizetype repeating)
{
    const QString note = RepeatingNote(repeating);
    if (note.isEmpty())
        return success;
    qsizetype lineEnd = success.indexOf(u'\n');
    if (lineEnd < 0)
        lineEnd = success.size();
    QString message = success;
    message.insert(lineEnd, QLatin1Char('\n') + note);
    return message;
}
