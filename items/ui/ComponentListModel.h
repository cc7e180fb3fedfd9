#pragma once

#include "items/ProductEditor.h"

#include <QAbstractTableModel>
#include <functional>

// The component grid of the multi-entry editor and of the bulk assemblies:
// "Item name", "Description", "Qty" over a list of component rows, with a
// trailing new-row line. A typed name takes the key of the item of that name
// (0 when there is none: the save resolves or creates it).
class ComponentListModel : public QAbstractTableModel
{
public:
    using Rows = std::function<QList<ComponentRow> *()>;
    ComponentListModel(Rows rows, std::function<void()> changed, QObject *parent = nullptr);
    // Re-reads the list (another item row, another filter).
    void reset();
    void setReadOnly(bool readOnly);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    Rows m_rows;
    std::function<void()> m_changed;
    bool m_readOnly = false;
};
