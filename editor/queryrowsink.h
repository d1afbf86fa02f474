#pragma once

#include <QStringList>

// The list of the query dialog as the editor sees it in modify mode: after a successful change
// the editor rewrites the row the reminder was opened from.
class QueryRowSink
{
public:
    virtual ~QueryRowSink() = default;

    // Sets the texts of columns 1 to 6 of the first selected row, in column order: title,
    // content, begin and end ("yyyy-mm-dd hh:mm:ss"), whole day ("是" or "否") and reminding
    // ("是" or "否"). Column 0, the row's position and its item data stay. Does nothing when no
    // row is selected.
    virtual void RewriteSelectedRow(const QStringList &columns) = 0;
};
