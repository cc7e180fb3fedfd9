#pragma once

class QPrinter;

#include "masterdata/MasterReports.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTextBrowser;

// The balance and last-activity popup of a customer, vendor or item. The
// caller sets pbCustomerKey and pbRegim, calls Form_Load, may change the
// captions and values of the boxes, and shows it modally.
class CustomData : public QDialog
{
    Q_OBJECT
public:
    explicit CustomData(QWidget *parent = nullptr);

    int pbCustomerKey = 0;
    QString pbRegim;

    QLabel *lblName, *lblNomer, *lblBalance, *lblInvoice, *lblPayment, *lblPhone;
    QLabel *lName, *lNomer, *lBalance, *lInvoice, *lPayment, *lPhone;
    QPushButton *cmdClose, *cmdTransactions;

    void Form_Load();
    void cmdTransactions_Click();
};

// A report page shown in a window with Print and "Save as PDF" buttons.
class ReportView : public QDialog
{
    Q_OBJECT
public:
    ReportView(const QString &title, const QString &html, QWidget *parent = nullptr);
    QTextBrowser *page;
    QPushButton *cmdPrint, *cmdPdf, *cmdClose;
    // Writes the page as a PDF file.
    bool savePdf(const QString &path) const;
    // Prints the page on the printer's sheets, numbered "Page n".
    void printTo(QPrinter &printer) const;
};
