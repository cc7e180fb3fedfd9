/*
 * Shows and edits a list of component rows that belongs to someone else, fetched through m_rows on
 * each access. That function may return null, and the model then counts as empty. Unless
 * read-only, the grid has one line more than the list, and typing into it appends a row. Edits
 * write straight into the list and then call m_changed, if set; changes made outside need reset().
 */
#include "items/ui/ComponentListModel.h"

#include "core/Lookups.h"
#include "core/modFunctions.h"
#include "items/ui/ItemWindowText.h"

#include <QFont>
#include <QLocale>

using ItemWindowText::figureText;

ComponentListModel::ComponentListModel(Rows rows, std::function<void()> changed, QObject *parent)
    : QAbstractTableModel(parent), m_rows(std::move(rows)), m_changed(std::move(changed))
{
}

void ComponentListModel::reset()
{
    beginResetModel();
    endResetModel();
}

void ComponentListModel::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    reset();
}

int ComponentListModel::rowCount(const QModelIndex &parent) const
{
    const QList<ComponentRow> *rows = m_rows();
    if (parent.isValid() || !rows)
        return 0;
    // Two components give three lines, or two when read-only; an empty editable list still shows
    // one.
    return int(rows->size()) + (m_readOnly ? 0 : 1);
}

int ComponentListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant ComponentListModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return QStringList{QStringLiteral("Item name"), QStringLiteral("Description"), QStringLiteral("Qty")}.value(section);
    if (role == Qt::FontRole) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

QVariant ComponentListModel::data(const QModelIndex &index, int role) const
{
    const QList<ComponentRow> *rows = m_rows();
    // The new-row line has no entry in the list, so it stays blank.
    if (!rows || !index.isValid() || index.row() >= rows->size())
        return {};
    const ComponentRow &c = rows->at(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
        case 0: return c.fullName;
        case 1: return c.description;
        default: return role == Qt::EditRole ? QVariant(c.quantity) : QVariant(figureText(c.quantity));
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == 2)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags ComponentListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!m_readOnly && index.column() != 1)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ComponentListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    QList<ComponentRow> *rows = m_rows();
    if (role != Qt::EditRole || !index.isValid() || !rows)
        return false;
    // Blank text on the new-row line adds nothing. With two components this is row 2: it turns
    // into the real entry, and the inserted line, row 3, is the fresh new-row line.
    if (index.row() == rows->size()) {
        if (value.toString().trimmed().isEmpty())
            return false;
        beginInsertRows({}, index.row() + 1, index.row() + 1);
        rows->append(ComponentRow{});
        endInsertRows();
    }
    ComponentRow &c = (*rows)[index.row()];
    if (index.column() == 0) {
        c.fullName = value.toString().trimmed();
        // The text is kept even without a match, while description and code are cleared so that
        // they never belong to another item.
        c.component = Module1::FindProductKeyByFullName(c.fullName);
        c.description = c.component > 0 ? Module1::GetProductDescription(c.component) : QString();
        c.productCode = c.component > 0 ? Module1::GetProductCode(c.component) : QString();
    } else if (index.column() == 2) {
        c.quantity = modFunctions::ToDoubleOrZero(value);
    }
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 2));
    if (m_changed)
        m_changed();
    return true;
}
