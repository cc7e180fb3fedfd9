#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStyledItemDelegate>
#include <functional>

namespace Sales {
class SalesDocument;
}

// The line grid of a sales document: a table model over the document's line
// set, column for column in the line set's positional order. Edits go through
// the document's after-edit rules; a quantity that is not a number is refused
// before it is stored.
class SalesLineModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SalesLineModel(Sales::SalesDocument *document, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The grid's caption of a position ("" for a hidden column).
    static QString caption(int column, bool pricesIncTax);
    // Captions a screen template gives columns, in place of the built-in ones;
    // the price column's caption gets " inc tax" while prices include tax.
    void setCaptions(const QHash<int, QString> &captions);
    const QHash<int, QString> &captions() const { return m_captions; }
    // Re-reads the whole line set (after lines were added or removed by code).
    void reload();
    // Shows the values of the lines again (after code changed some in place);
    // open cell editors stay.
    void refresh();
    // The row the last edit ended on and whether the cell should move to Quantity.
    int lastEditedRow() const { return m_lastRow; }
    bool moveToQuantity() const { return m_toQuantity; }

signals:
    // An after-edit rule failed; the window shows it under "Invoice DataGrid".
    void editFailed(const QString &description);

private:
    Sales::SalesDocument *m_doc;
    QHash<int, QString> m_captions;
    int m_lastRow = -1;
    bool m_toQuantity = false;
};

// Draws the buttons inside cells and reports their clicks; locked cells are
// the model's to refuse. Every document editor's grid uses it: the sales
// editor through its document, the others through their own rule of which
// cells carry a button.
class SalesLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using ButtonRule = std::function<bool(int row, int column)>;
    explicit SalesLineDelegate(Sales::SalesDocument *document, QObject *parent = nullptr);
    explicit SalesLineDelegate(ButtonRule hasButton, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // The cell's editor keeps clear of its button, so both show whole.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    static QRect buttonRect(const QRect &cell);

signals:
    void cellButtonClicked(int row, int column);

private:
    ButtonRule m_hasButton;
};
