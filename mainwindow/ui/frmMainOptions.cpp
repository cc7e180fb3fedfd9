/*
 * Lets the user edit a fixed set of captions that are kept in an INI file. One key table drives
 * everything: load turns it into a hash of values, the constructor turns it into labelled edit
 * boxes, and save walks it again to write the values back. The boxes are held by key in m_boxes,
 * so the OK handler can rebuild the same hash from what was typed. Nothing is written until OK is
 * clicked; Cancel just rejects the dialog.
 */
#include "mainwindow/ui/frmMainOptions.h"

#include "core/ui/FontSettings.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace CaptionFile {

const QList<Key> &keys()
{
    // Row order matters twice: it is the order of the rows inside each group box and the order in
    // which save writes. Keys must be unique, because load and the dialog both use them as hash
    // keys. The group must stay within 0 to 2, since the constructor uses it unchecked as an index
    // into an array of three forms.
    static const QList<Key> k = {
        {"Home", "Home", "Home", 0},
        {"Overview", "Overview", "Overview", 0},
        {"PurchaseOrders", "Purchase Orders", "Purchase Orders", 0},
        {"Receiving", "Receiving", "Receiving", 0},
        {"VendorPayments", "Vendor Payments", "Vendor Payments", 0},
        {"Estimates", "Estimates", "Estimates", 0},
        {"SalesOrders", "Sales Orders", "Sales Orders", 0},
        {"Invoices", "Invoices", "Invoices", 0},
        {"CustomerPayments", "Customer Payments", "Customer Payments", 0},
        {"CustomerRMA", "Customer RMA", "RMA tickets", 0},
        {"VendorRMA", "Vendor RMA", "Vendor RMA", 0},
        {"SalesReceipts", "Sales Receipts", "Sales Receipts", 0},
        {"WorkOrders", "Work Orders", "Work Orders", 0},
        {"Transfers", "Transfers", "Transfers", 0},
        {"AdjustInventory", "Adjust Inventory", "Adjust Inventory", 0},
        {"Reports", "Reports", "Reports", 0},
        {"Items", "Items", "Items", 1},
        {"Vendors", "Vendors:Contracts", "Vendors:Contracts", 1},
        {"VendorTypes", " Vendor Types", "Vendor Types", 1},
        {"Customers", "Customers:Jobs", "Customers:Jobs", 1},
        {"CustomerTypes", " Customer Types", "Customer Types", 1},
        {"JobTypes", " Job Types", "Job Types", 1},
        {"Company", "Company & Locations", "Company  Loc", 1},
        {"PaymentTerms", " Payment Terms", "Payment Terms", 1},
        {"PaymentMethods", " Payment Methods", "Payment Methods", 1},
        {"CustomerMessages", "Customer Messages", "Customer Mes.", 1},
        {"TaxCodeList", "Tax Code List", "Tax Code", 1},
        {"ShipViaList", "Ship Via List", "Ship Via", 1},
        {"SalesReceiptNew", "Sales Receipt", "Sales Receipt", 2},
        {"ReceivingNew", "Receiving, F6", "Receiving", 2},
        {"PurchaseOrderNew", "Purchase Order, F9", "Purchase Order", 2},
        {"SalesOrderNew", "Sales Order, F11", "Sales Order", 2},
        {"InvoiceNew", "Invoice, F12", "Invoice", 2},
        {"WorkOrderNew", "Work Order", "Work Order", 2},
        {"CustomerPaymentNew", "Customer Payment", "Customer Payment", 2},
    };
    return k;
}

QString path()
{
    return ProgramFolder::file(QStringLiteral("InvCaption.ini"));
}

QHash<QString, QString> load(const QString &file)
{
    QHash<QString, QString> values;
    // The result holds an entry for every key of the table, so the constructor can look up each
    // box's text without testing for a missing one.
    for (const Key &k : keys())
        values.insert(QString::fromLatin1(k.key),
                      modINI::ReadIniValue(file, QStringLiteral("MainForm"), QString::fromLatin1(k.key),
                                           QString::fromUtf8(k.editorDefault)));
    return values;
}

void save(const QString &file, const QHash<QString, QString> &values)
{
    // Walks the table rather than the hash, because QHash has no defined order. A key absent from
    // values is written as an empty string, so callers must pass the full set.
    for (const Key &k : keys()) {
        const QString key = QString::fromLatin1(k.key);
        modINI::WriteIniValue(file, QStringLiteral("MainForm"), key, values.value(key));
    }
}

}

frmMainOptions::frmMainOptions(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMainOptions"));
    setWindowTitle(QStringLiteral("Captions of Main Form"));
    const QHash<QString, QString> values = CaptionFile::load(CaptionFile::path());
    auto *columns = new QHBoxLayout;
    const char *headings[] = {"Actions", "Lists", "Create New"};
    QFormLayout *forms[3];
    // The index g is the group number of the key table, so the headings must stay in that order.
    // Each form belongs to its group box, and the top alignment keeps shorter groups from
    // stretching to the tallest one.
    for (int g = 0; g < 3; ++g) {
        auto *box = new QGroupBox(QString::fromLatin1(headings[g]), this);
        forms[g] = new QFormLayout(box);
        columns->addWidget(box, 0, Qt::AlignTop);
    }
    for (const CaptionFile::Key &k : CaptionFile::keys()) {
        const QString key = QString::fromLatin1(k.key);
        auto *edit = new QLineEdit(values.value(key), this);
        // The object name is "txt" plus the key, for example txtHome, so a single box can be found
        // by name.
        edit->setObjectName(QStringLiteral("txt") + key);
        m_boxes.insert(key, edit);
        // QFormLayout makes the edit box the label's buddy, so an ampersand in the label text
        // would be taken as a shortcut marker.
        forms[k.group]->addRow(QString::fromUtf8(k.label), edit);
    }
    auto *note = new QLabel(QStringLiteral("You have to reload the program after changing of captions."), this);
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(note, 1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &frmMainOptions::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last, when all child widgets exist.
    Module1::ApplyFontSettings(this);
}

void frmMainOptions::cmdOK_Click()
{
    // Every table key has a box, so the hash is complete and save blanks no caption by omission.
    QHash<QString, QString> values;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        values.insert(it.key(), it.value()->text());
    CaptionFile::save(CaptionFile::path(), values);
    accept();
}

#include "moc_frmMainOptions.cpp"
