#pragma once

#include <QAbstractTableModel>
#include <QHash>

namespace WorkOrders {
class WorkOrderDocument;
}

// The line grid of a work order or transfer: a table model over the
// document's line set, column for column in the set's positional order.
// Edits go through the document's rules (item entry, group scaling, the
// stock checks, the totals); Tax, Quantity, Price and Amount are refused on a
// line without an item code, and a number cell keeps its value when the text
// is not a number. The cell buttons are drawn by the shared SalesLineDelegate.
class WorkOrderLineModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit WorkOrderLineModel(WorkOrders::WorkOrderDocument *document, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QString caption(int column);
    // A heading the screen template gives a column (in place of its own).
    void setCaption(int column, const QString &text);
    void clearCaptions();
    // Columns with a button in their cells (on a line that is no group closing line).
    bool cellHasButton(int row, int column) const;
    void reload();
    // Shows the values of the lines again (after code changed some in place);
    // open cell editors stay.
    void refresh();
    int lastEditedRow() const { return m_lastRow; }
    bool moveToQuantity() const { return m_toQuantity; }

signals:
    void editFailed(const QString &description);
    void edited();

private:
    WorkOrders::WorkOrderDocument *m_doc;
    QHash<int, QString> m_captions;
    int m_lastRow = -1;
    bool m_toQuantity = false;
};
