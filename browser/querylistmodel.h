#pragma once

#include "browser/querylist.h"

#include <QAbstractTableModel>

#include <vector>

// The rows of the query dialog's list, in the order they were added; the list never sorts
// them. Each row holds its eight texts (querylist.h) and the reminder's ID (IdRole). Rows are
// selectable and not editable; column 0 keeps the number it was added with when rows before
// it go. Column 7, the rule in words, gives its text as its tooltip too, for words longer than
// the column.
class QueryListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int IdRole = Qt::UserRole;

    using Row = QueryRow;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const Row &At(int row) const { return m_rows.at(std::size_t(row)); }
    // Whether a row stands for a repeating reminder.
    bool HasRepeating() const;

    void Clear();
    // Appends rows after the present ones, announced to the view as one insertion.
    void Append(std::vector<Row> rows);
    void Remove(int row);
    // Sets columns 1 to 6 of row from columns (title, content, begin, end, whole day,
    // reminding), the begin and end as the reminder's own too; column 0, column 7 and the ID
    // stay. Missing texts leave their columns as they are.
    void SetColumns(int row, const QStringList &columns);
    // Sets row to show plan (its columns 1 to 7, own dates and whether it repeats); column 0
    // stays.
    void SetPlan(int row, const FoundPlan &plan);

private:
    std::vector<Row> m_rows;
};
