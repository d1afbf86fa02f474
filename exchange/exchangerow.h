#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// One reminder as the export writes it and the import reads it: six texts, in the order of the
// exchange columns. The dates are the store's text "yyyy-mm-dd hh:mm:ss" when written; read
// from a file they are whatever the file holds (see datetext.h). The two words are "是" or "否"
// when written; read, any other word means 0.
struct ExchangeRow
{
    QString title;
    QString content;
    QString beginText;
    QString endText;
    QString wholeDayWord;
    QString remindingWord;

    // The six texts in column order.
    QStringList Cells() const;
    // The first six cells; cells must hold at least six.
    static ExchangeRow FromCells(const QStringList &cells);

    friend bool operator==(const ExchangeRow &, const ExchangeRow &) = default;
};

// A row read from a dropped file, with the number the user knows it by: the line of the text
// file its title starts on (the header line is line 1), or the sheet's row number (the header
// row is row 1).
struct ExchangeRecord
{
    qint32 line = 0;
    ExchangeRow row;

    friend bool operator==(const ExchangeRecord &, const ExchangeRecord &) = default;
};

inline constexpr int kExchangeColumnCount = 6;

// "标题" "内容" "开始时间" "结束时间" "全天" "提醒": the header of both file kinds.
const QStringList &ExchangeLabels();

// The words of the two flags.
inline const QString kYesWord = QStringLiteral("是");
inline const QString kNoWord = QStringLiteral("否");

// 1 when the word is exactly "是", otherwise 0 ("否", "Yes", " 是", "" all give 0).
int FlagOfWord(const QString &word);
// "是" for 1, "否" for anything else.
QString WordOfFlag(int flag);
