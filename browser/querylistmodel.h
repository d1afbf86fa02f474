#pragma once

#include "browser/querylist.h"

#include <QAbstractTableModel>

#include <vector>

// The rows of the query dialog's list, in the order they were added; the list never sorts
// them. Each row holds its seven texts (querylist.h) and the reminder's ID (IdRole). Rows are
// selectable and not editable; column 0 keeps the number it was added with when rows before
// it go.
class QueryListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int IdRole = Qt::UserRole;

    struct Row
    {
        QueryRowTextArray texts;
        qint32 id = 0;
    };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const Row &At(int row) const { return m_rows.at(std::size_t(row)); }

    void Clear();
    // Appends rows after the present ones, announced to the view as one insertion.
    void Append(std::vector<Row> rows);
    void Remove(int row);
    // Sets columns 1 to 6 of row from columns (title, content, begin, end, whole day,
    // reminding); column 0 and the ID stay. Missing texts leave their columns as they are.
    void SetColumns(int row, const QStringList &columns);

private:
    std::vector<Row> m_rows;
};
