#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;

// The plain chooser of a document to apply a payment to, used until the
// program's document picker is installed: the party's live documents of a
// kind (every party's while the payment has none), newest first, with
// number, date, party, total and balance; Enter or a double click chooses.
class PaymentDocumentPick : public QDialog
{
    Q_OBJECT
public:
    // regim: "Invoice", "Receiver", "Order" or "POrder".
    PaymentDocumentPick(const QString &regim, int party, QWidget *parent = nullptr);

    // The chosen document's key; -1 when nothing was chosen.
    int pbInvKey = -1;

    QTableWidget *grdList;
    QPushButton *cmdOK, *cmdCancel;

private:
    void choose();
};
