#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStyledItemDelegate>

namespace Purchasing {
class ReceiverDocument;
}

// The line grid of an item receipt: a table model over the document's line
// set, column for column in the set's positional order. Edits go through the
// document's rules (item entry, the tax flag, the totals); a quantity that is
// not a number is refused and the old value stays.
class ReceiverLineModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ReceiverLineModel(Purchasing::ReceiverDocument *document, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The grid's caption of a position ("" for a hidden column).
    static QString caption(int column);
    static bool shownColumn(int column);
    // Headings the screen template gives; a column without one keeps its own.
    void setCaptions(const QHash<int, QString> &captions);
    const QHash<int, QString> &captions() const { return m_captions; }
    // Columns with a button in their cells on a line that is no group closing line.
    static bool buttonColumn(int column);
    bool cellLocked(int row, int column) const;
    // Re-reads the whole line set (after lines were added or removed by code).
    void reload();
    int lastEditedRow() const { return m_lastRow; }
    bool moveToQuantity() const { return m_toQuantity; }

signals:
    void editFailed(const QString &description);
    void edited();

private:
    Purchasing::ReceiverDocument *m_doc;
    QHash<int, QString> m_captions;
    int m_lastRow = -1;
    bool m_toQuantity = false;
};

// Draws the buttons inside the Item, Description, Tax, Location and
// Customer:Job cells and reports their clicks.
class ReceiverLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ReceiverLineDelegate(ReceiverLineModel *model, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    static QRect buttonRect(const QRect &cell);

signals:
    void cellButtonClicked(int row, int column);

private:
    ReceiverLineModel *m_model;
};
