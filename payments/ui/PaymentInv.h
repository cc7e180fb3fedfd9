#pragma once

#include "payments/DocumentPayments.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;
class RecordsetModel;

// The records of one document: its payments, the item receipts of a
// purchase order or the invoices of a sales order, with their total. New and
// Edit open the editor of the listed records.
class PaymentInv : public QDialog
{
    Q_OBJECT
public:
    explicit PaymentInv(QWidget *parent = nullptr);
    ~PaymentInv() override;

    QString pbRegim;
    qint64 pbInvKey = 0;
    QString pbInvNomer;
    int pbCustomer = 0;
    int pbCurrKey = 0;
    double pbExchangeRate = 0;
    bool pbNeedSave = false;
    bool pbOpen = false;

    QTableView *grdPaymentInv;
    QLabel *Label1, *lblPaidTotal;
    QPushButton *cmdNew, *cmdEdit, *cmdDelete, *cmdClose;

    // Lists the document's rows; false when they could not be read.
    bool Form_Load();
    void cmdNew_Click();
    void cmdEdit_Click();
    int rowCount() const;

protected:
    void done(int result) override;

private:
    void showRows(int currentRow);
    bool openEditor(const QString &editor, const QString &regim, qint64 key, bool isNew);
    Payments::ListMode m_mode = Payments::ListMode::Unknown;
    RecordsetModel *m_model;
    ado::QueryResult m_rows;
};
