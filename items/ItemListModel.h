#pragma once

#include "items/ItemSearch.h"

#include <QAbstractTableModel>
#include <vector>

// The rows of the item picker's list: five columns ("Item Code",
// "Description", "On Hand", the price caption, "Department"), a check box in
// the first column, and red text for rows handed to the document.
class ItemListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ItemListModel(QObject *parent = nullptr);

    void setRows(std::vector<ItemSearch::Row> rows);
    // Rows read after the first ones, added at the end (ticks kept).
    void appendRows(std::vector<ItemSearch::Row> rows);
    void clear();
    const ItemSearch::Row &row(int r) const { return m_rows[size_t(r)]; }
    void setPriceCaption(const QString &caption);

    bool isTicked(int r) const { return m_ticked[size_t(r)]; }
    void setTicked(int r, bool on);
    int tickedCount() const { return m_tickedCount; }
    void setAdded(int r);
    bool isAdded(int r) const { return m_added[size_t(r)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void tickedChanged(int count);

private:
    std::vector<ItemSearch::Row> m_rows;
    std::vector<bool> m_ticked;
    std::vector<bool> m_added;
    int m_tickedCount = 0;
    QString m_priceCaption = QStringLiteral("Price");
};
