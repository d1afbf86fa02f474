#include "browser/querylistmodel.h"

#include <algorithm>
#include <iterator>

int QueryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QueryListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kQueryColumnCount;
}

QVariant QueryListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.texts[std::size_t(index.column())];
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::ToolTipRole:
        if (index.column() == kRepeatColumn && !row.texts[kRepeatColumn].isEmpty())
            return row.texts[kRepeatColumn];
        return {};
    case IdRole:
        return row.id;
    default:
        return {};
    }
}

QVariant QueryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kQueryColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QueryColumnHeadings().at(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags QueryListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool QueryListModel::HasRepeating() const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [](const Row &row) { return row.repeats; });
}

void QueryListModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void QueryListModel::Append(std::vector<Row> rows)
{
    if (rows.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
    endInsertRows();
}

void QueryListModel::Remove(int row)
{
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void QueryListModel::SetColumns(int row, const QStringList &columns)
{
    Row &target = m_rows.at(std::size_t(row));
    const int count = std::min<int>(int(columns.size()), kQueryRowColumns);
    for (int i = 0; i < count; ++i)
        target.texts[std::size_t(i + 1)] = columns.at(i);
    if (count > 2)
        target.begin = columns.at(2);
    if (count > 3)
        target.end = columns.at(3);
    emit dataChanged(index(row, 1), index(row, kQueryRowColumns));
}

void QueryListModel::SetPlan(int row, const FoundPlan &plan)
{
    Row &target = m_rows.at(std::size_t(row));
    const QString number = target.texts[0];
    target = QueryRowOf(0, plan);
    target.texts[0] = number;
    emit dataChanged(index(row, 1), index(row, kQueryColumnCount - 1));
}
