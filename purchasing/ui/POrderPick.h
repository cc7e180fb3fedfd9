#pragma once

#include <QDialog>

class QTableWidget;
class QPushButton;

// The chooser of a purchase order that the item receipt editor receives
// from: number, date, vendor and total of the orders (with a vendor, only
// that vendor's orders of status 0), newest first; Enter or a double click
// chooses. The caller reads pbInvKey after exec().
class POrderPick : public QDialog
{
    Q_OBJECT
public:
    explicit POrderPick(int vendorKey, int currentKey = -1, QWidget *parent = nullptr);

    QString regim = QStringLiteral("POrder");
    int pbCustomer = -1;
    bool pbSelect = true;
    // The chosen order's key; 0 when nothing was chosen.
    int pbInvKey = 0;

    QTableWidget *grdList;
    QPushButton *cmdOK, *cmdCancel;

private:
    void choose();
};
