#include "exchange/exchangerow.h"

QStringList ExchangeRow::Cells() const
{
    return {title, content, beginText, endText, wholeDayWord, remindingWord};
}

ExchangeRow ExchangeRow::FromCells(const QStringList &cells)
{
    Q_ASSERT(cells.size() >= kExchangeColumnCount);
    return {cells[0], cells[1], cells[2], cells[3], cells[4], cells[5]};
}

const QStringList &ExchangeLabels()
{
    static const QStringList labels = {QStringLiteral("标题"),     QStringLiteral("内容"),
                                       QStringLiteral("开始时间"), QStringLiteral("结束时间"),
                                       QStringLiteral("全天"),     QStringLiteral("提醒")};
    return labels;
}

int FlagOfWord(const QString &word)
{
    return word == kYesWord ? 1 : 0;
}

QString WordOfFlag(int flag)
{
    return flag == 1 ? kYesWord : kNoWord;
}
