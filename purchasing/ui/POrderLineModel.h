#pragma once

#include <QAbstractTableModel>
#include <QHash>

namespace Purchasing {
class POrderDocument;
}

// The line grid of a purchase order: a table model over the order's line
// set, column for column in the line set's positional order (POLineCol).
// Edits go through the document's after-edit rules; a quantity, price or
// amount that is not a number is refused before it is stored, so the cell
// keeps its old value.
class POrderLineModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit POrderLineModel(Purchasing::POrderDocument *document, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The built-in heading of a position ("" for a hidden column).
    static QString caption(int column);
    void setCaptions(const QHash<int, QString> &captions);
    const QHash<int, QString> &captions() const { return m_captions; }
    // Re-reads the whole line set (after lines were added or removed by code).
    void reload();
    // The row the last edit ended on and whether the cell should move to Quantity.
    int lastEditedRow() const { return m_lastRow; }
    bool moveToQuantity() const { return m_toQuantity; }

signals:
    // An after-edit rule failed; the window shows the description.
    void editFailed(const QString &description);

private:
    Purchasing::POrderDocument *m_doc;
    QHash<int, QString> m_captions;
    int m_lastRow = -1;
    bool m_toQuantity = false;
};
