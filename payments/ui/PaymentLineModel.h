#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace Payments {
class PaymentDocument;
}

// The line grid of a payment: a table model over the document's lines,
// column for column in their positional order. Only the applied amount and
// the notes can be typed; an applied amount that is not a number is refused
// and the old value stays.
class PaymentLineModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit PaymentLineModel(Payments::PaymentDocument *document, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Captions of columns 3 to 8 (the grid-caption labels 30 to 35).
    void setCaption(int column, const QString &caption);
    QString caption(int column) const;
    static bool shownColumn(int column);
    // Re-reads every line.
    void reload();

signals:
    void edited(int row);
    void editFailed(const QString &text);

private:
    Payments::PaymentDocument *m_doc;
    QStringList m_captions;
};
