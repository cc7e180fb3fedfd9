/*
 * Serves the item picker's rows to a Qt view, with a tick and an "added" mark for each row. The
 * marks lie in two vectors parallel to m_rows, so whatever changes the number of rows must resize
 * all three together. Changes of ticks pass through setTicked, which keeps m_tickedCount in step
 * and announces it by tickedChanged; setRows alone resets ticks and count directly.
 */
#include "items/ItemListModel.h"

#include <iterator>

#include <QBrush>
#include <QColor>

ItemListModel::ItemListModel(QObject *parent) : QAbstractTableModel(parent) {}

void ItemListModel::setRows(std::vector<ItemSearch::Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // assign, unlike resize, also wipes the marks of the earlier rows, which would otherwise pass
    // to new items at the same positions.
    m_ticked.assign(m_rows.size(), false);
    m_added.assign(m_rows.size(), false);
    m_tickedCount = 0;
    endResetModel();
    emit tickedChanged(0);
}

void ItemListModel::appendRows(std::vector<ItemSearch::Row> rows)
{
    // Qt's insert range includes its last row, so no rows would give a range ending before it
    // starts.
    if (rows.empty())
        return;
    const int first = int(m_rows.size());
    // With 50 rows present and 20 new ones the range is 50 to 69.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    // Old marks stay and new rows start unmarked, so the ticked count does not change and no
    // tickedChanged is needed.
    m_ticked.resize(m_rows.size(), false);
    m_added.resize(m_rows.size(), false);
    endInsertRows();
}

void ItemListModel::clear()
{
    setRows({});
}

void ItemListModel::setPriceCaption(const QString &caption)
{
    m_priceCaption = caption;
    emit headerDataChanged(Qt::Horizontal, 3, 3);
}

void ItemListModel::setTicked(int r, bool on)
{
    // An unchanged tick must stop here, or the running count would move twice for one row.
    if (r < 0 || size_t(r) >= m_rows.size() || m_ticked[size_t(r)] == on)
        return;
    m_ticked[size_t(r)] = on;
    m_tickedCount += on ? 1 : -1;
    const QModelIndex i = index(r, 0);
    emit dataChanged(i, i, {Qt::CheckStateRole});
    emit tickedChanged(m_tickedCount);
}

void ItemListModel::setAdded(int r)
{
    // Unticking first takes the row out of the count, so it is not handed over again with the next
    // ticked rows. r must be an existing row, since the mark below is set without a range check.
    setTicked(r, false);
    m_added[size_t(r)] = true;
    emit dataChanged(index(r, 0), index(r, 4), {Qt::ForegroundRole});
}

int ItemListModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ItemListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant ItemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const ItemSearch::Row &r = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0: return r.fullName;
        case 1: return r.description;
        case 2: return QString::number(r.onHand);
        case 3: return r.price;
        case 4: return r.department;
        }
        break;
    case Qt::CheckStateRole:
        if (index.column() == 0)
            return m_ticked[size_t(index.row())] ? Qt::Checked : Qt::Unchecked;
        break;
    case Qt::ForegroundRole:
        // The column is not tested, so the whole row turns red; setAdded therefore reports columns
        // 0 to 4 as changed.
        if (m_added[size_t(index.row())])
            return QBrush(QColor(Qt::red));
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == 2 || index.column() == 3)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Qt::UserRole:
        // The row's key as text, the same in each column: product 15 gives "15_", which
        // ItemSearch::keyOfRow turns back into 15.
        return ItemSearch::rowKey(r.productKey);
    }
    return {};
}

bool ItemListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != 0)
        return false;
    // Only a full check ticks the row; a partial one counts as unticked.
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ItemListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0: return QStringLiteral("Item Code");
    case 1: return QStringLiteral("Description");
    case 2: return QStringLiteral("On Hand");
    case 3: return m_priceCaption;
    case 4: return QStringLiteral("Department");
    }
    return {};
}

#include "moc_ItemListModel.cpp"
