#pragma once

#include "exchange/exchangerow.h"
#include "platform/database.h"

#include <QList>
#include <QStringList>

// The rows of TPlan as the exchange knows them, in ID order: title, content, begin, end,
// IsValid, IsWholeDay, all as text (NULL as the empty text).
inline QList<QStringList> StoredRows(Database &db)
{
    QList<QStringList> rows;
    for (const DbRow &row : db.Query(QStringLiteral(
             "select Title, ReminderText, BeginDate, EndDate, IsValid, IsWholeDay from TPlan order by ID"))) {
        QStringList columns;
        for (int i = 0; i < row.ColumnCount(); ++i)
            columns.append(row.Text(i));
        rows.append(columns);
    }
    return rows;
}

// How an imported row reads in StoredRows.
inline QStringList StoredColumns(const ExchangeRow &row)
{
    return {row.title, row.content, row.beginText, row.endText,
            QString::number(FlagOfWord(row.remindingWord)), QString::number(FlagOfWord(row.wholeDayWord))};
}
