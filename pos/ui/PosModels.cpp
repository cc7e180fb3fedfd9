/*
 * Shows one PosReceipt to two Qt table views: its item rows for choosing what to sell, and its
 * lines as the receipt being built. Both models read the receipt through a pointer on every call
 * and keep no copy, so a change there must be followed by reload() before a view can trust its row
 * count. The window finds columns by number, so the numbers used in data() and headerData() have
 * to agree.
 */
#include "pos/ui/PosModels.h"

#include "core/Module1.h"
#include "core/Money.h"
#include "pos/PosReceipt.h"

using Pos::ItemCol::Count;

PosItemModel::PosItemModel(Pos::PosReceipt *receipt, QObject *parent) : QAbstractTableModel(parent), m_receipt(receipt) {}

int PosItemModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children: answering 0 there keeps the table
    // flat.
    return parent.isValid() ? 0 : int(m_receipt->items.size());
}

int PosItemModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Pos::ItemCol::Count;
}

QVariant PosItemModel::data(const QModelIndex &index, int role) const
{
    // A view may still hold an index from before the rows shrank; such a row gets an empty value
    // instead of a read past the end.
    if (!index.isValid() || index.row() >= int(m_receipt->items.size()))
        return {};
    const Pos::PosItem &item = m_receipt->items[size_t(index.row())];
    if (role == Qt::TextAlignmentRole)
        return index.column() == Pos::ItemCol::SalesPrice ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Pos::ItemCol::ProductKey: return item.ProductKey;
    case Pos::ItemCol::KeyCode: return item.KeyCode;
    case Pos::ItemCol::FullName: return item.FullName;
    case Pos::ItemCol::InvDescription: return item.InvDescription;
    // The price goes out as finished text, so a reader of this cell gets a string and not a
    // number.
    case Pos::ItemCol::SalesPrice: return Money::text(item.SalesPrice, Module1::PriceDecimals);
    case Pos::ItemCol::ProductCode: return item.ProductCode;
    case Pos::ItemCol::ProdType: return item.ProdType;
    case Pos::ItemCol::Taxable: return item.Taxable;
    default: return {};
    }
}

QVariant PosItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Pos::ItemCol::ProductKey: return QStringLiteral("Key");
    case Pos::ItemCol::KeyCode: return QStringLiteral("Department");
    case Pos::ItemCol::FullName: return QStringLiteral("Item ");
    case Pos::ItemCol::InvDescription: return QStringLiteral("Description");
    case Pos::ItemCol::SalesPrice: return QStringLiteral("Price");
    case Pos::ItemCol::ProductCode: return QStringLiteral("Bar Code");
    default: return QString();
    }
}

void PosItemModel::reload()
{
    // The reset makes attached views drop their current cell and selection, so the caller has to
    // set the current row again.
    beginResetModel();
    endResetModel();
}

PosLineModel::PosLineModel(Pos::PosReceipt *receipt, QObject *parent) : QAbstractTableModel(parent), m_receipt(receipt) {}

int PosLineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_receipt->lines.size());
}

int PosLineModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PosLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_receipt->lines.size())
        return {};
    const Pos::PosLine &l = m_receipt->lines[index.row()];
    // InclTax swaps two pairs of columns. At 1, columns 4 and 5 hold the price and amount with
    // tax, and 10 and 12 those without; otherwise the pairs change places, so both values stay
    // readable.
    const bool inclusive = m_receipt->settings.InclTax == 1;
    if (role == Qt::TextAlignmentRole) {
        if (index.column() == 2)
            return QVariant(Qt::AlignCenter);
        if (index.column() >= 3 && index.column() <= 5)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    const double price = inclusive ? l.PriceWithTax : l.UnitPrice;
    const double amount = inclusive ? l.AmountWithTax : l.Extention;
    switch (index.column()) {
    case 0: return l.ProductCode;
    case 1: return l.Description;
    case 2: return l.Taxable;
    // Fifteen significant digits hide binary rounding and add no trailing zeros: 1.0 shows as "1"
    // and 0.1 + 0.2 as "0.3".
    case 3: return QString::number(l.Quantity, 'g', 15);
    case 4: return Money::text(price, Module1::PriceDecimals);
    case 5: return Money::amountText(amount);
    case 6: return l.ProductKey;
    // The receipt's number, the same on every row.
    case 7: return m_receipt->pbInvNomer;
    case 8: return l.Warehouse;
    case 9: return l.ItemType;
    case 10: return inclusive ? l.UnitPrice : l.PriceWithTax;
    case 11: return l.Tax;
    case 12: return inclusive ? l.Extention : l.AmountWithTax;
    default: return {};
    }
}

QVariant PosLineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case 0: return QStringLiteral("Receipt Item");
    case 1: return QStringLiteral("Description");
    case 2: return QStringLiteral("Tax");
    case 3: return QStringLiteral("Quantity");
    case 4: return m_receipt->settings.InclTax == 1 ? QStringLiteral("Price inc. tax") : QStringLiteral("Price");
    case 5: return QStringLiteral("Amount");
    default: return QString();
    }
}

void PosLineModel::reload()
{
    beginResetModel();
    endResetModel();
}

#include "moc_PosModels.cpp"
