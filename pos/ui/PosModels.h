#pragma once

#include <QAbstractTableModel>

namespace Pos {
class PosReceipt;
}

// The item list of the point-of-sale window over the receipt's item rows,
// column for column as the list reads them (key, department, item,
// description, price, bar code, kind, tax flag).
class PosItemModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit PosItemModel(Pos::PosReceipt *receipt, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void reload();

private:
    Pos::PosReceipt *m_receipt;
};

// The receipt's lines in the positions of the line set: the six visible
// columns (item, description, tax flag, quantity, price, amount) then the
// hidden ones. With prices including tax the price and amount shown are the
// ones with tax. Read-only: the quantity is changed through the edit dialog.
class PosLineModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit PosLineModel(Pos::PosReceipt *receipt, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void reload();

    static constexpr int VisibleColumns = 6;
    static constexpr int ColumnCount = 13;

private:
    Pos::PosReceipt *m_receipt;
};
