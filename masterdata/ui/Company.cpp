/*
 * Builds and runs the company options window, which works both as a modal dialog and as a panel
 * embedded in another widget. The settings live in two places: one company row held by m_record,
 * and text values stored under string keys through readCompanyForm and writeCompanyForm. The
 * constructor creates the controls and wires their signals, then Form_Load fills them from both
 * stores; it must succeed before the window is shown. User edits go through setChanged, which
 * enables Save. cmdOK_Click saves the row first and writes the keyed values and the program-wide
 * settings only if that worked.
 */
#include "masterdata/ui/Company.h"

#include "core/AppState.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/modFunctions.h"
#include "core/ui/FontSettings.h"
#include "core/ui/StatusLine.h"
#include "items/PriceRecalculation.h"
#include "items/ui/BulkItemWindows.h"
#include "items/ui/frmHierarchDepartment.h"
#include "core/CommandRegistry.h"
#include "core/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/MailProgram.h"
#include "platform/ado/Connection.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Serves both as the title passed to the connection check and as the title of the message box for
// a failed load.
const QString loadTitle = QStringLiteral("Company options load");

// Columns of the one-line boxes, by box number.
const QMap<int, QString> &lineColumns()
{
    // Several column names don't match what the window keeps in them: box 0, the mail server user
    // name, is stored in PaymentTerm. Box 2, the password, is left out on purpose, so the loops
    // over this map neither show it nor write it as plain column text.
    static const QMap<int, QString> columns{
        {1, QStringLiteral("CompanyName")},    {8, QStringLiteral("BillingAddress1")},
        {9, QStringLiteral("BillingAddress2")}, {10, QStringLiteral("BillingAddress3")},
        {11, QStringLiteral("BillingAddress4")}, {5, QStringLiteral("BillingAddress5")},
        {13, QStringLiteral("ShippAddress1")},  {14, QStringLiteral("ShippAddress2")},
        {15, QStringLiteral("ShippAddress3")},  {16, QStringLiteral("ShippAddress4")},
        {6, QStringLiteral("ShippAddress5")},   {12, QStringLiteral("Phone1")},
        {17, QStringLiteral("Phone2")},         {18, QStringLiteral("Email")},
        {4, QStringLiteral("Smtp")},            {0, QStringLiteral("PaymentTerm")},
    };
    // The map must be returned by reference. The loops call this function once for cbegin() and
    // again for cend(), and the two iterators are comparable only if they come from the same map
    // object.
    return columns;
}

// Columns of the multi-line boxes. Their numbers continue the numbering of the one-line boxes
// without overlapping it, but the widgets sit in a map of their own, txtMemo1, because their type
// differs.
const QMap<int, QString> &memoColumns()
{
    static const QMap<int, QString> columns{
        {3, QStringLiteral("Comments")}, {7, QStringLiteral("AutoNote")}, {19, QStringLiteral("Keywords")}};
    return columns;
}

// Columns of the numbered check boxes. Go by the captions set in build(), not by the column names:
// TaxInv holds "Calculate Cost and Sales Price after receiving", DefaultEmail "Use
// authentication", TaxPO "Change Vendor Price after new receiving" and PrintNotesSt "Include Tax
// in Cost".
const QMap<int, QString> &checkColumns()
{
    static const QMap<int, QString> columns{{0, QStringLiteral("TaxInv")},
                                            {1, QStringLiteral("DefaultEmail")},
                                            {2, QStringLiteral("TaxPO")},
                                            {3, QStringLiteral("PrintNotesSt")}};
    return columns;
}

// The method texts are themselves the stored values: cmdOK_Click writes the current text under
// CalcMethod0 to CalcMethod4, not an index. Rewording an entry, even dropping the trailing space
// in "Manual ", makes newly saved values differ from those already stored.
const QStringList vendorMethods{QStringLiteral("Manual "), QStringLiteral("% Markup from Cost"),
                                QStringLiteral("Margin from Cost")};
const QStringList salesMethods{QStringLiteral("Manual"), QStringLiteral("% Markup from Cost"),
                               QStringLiteral("% from vendor price"), QStringLiteral("Margin from Cost"),
                               QStringLiteral("Discount from List"), QStringLiteral("Markup from Sales 2")};
const QStringList otherMethods{QStringLiteral("Manual"), QStringLiteral("% Markup from Cost"),
                               QStringLiteral("% from vendor price"), QStringLiteral("Margin from Cost"),
                               QStringLiteral("% Markup from Sales")};
// Also stored as text. The empty first entry stands for no rule, and Form_Load falls back to it
// when the stored text isn't in this list, so it has to stay at index 0.
const QStringList roundingRules{QString(),          QStringLiteral("0 or 5"), QStringLiteral("0.0 or 0.5"),
                                QStringLiteral("0.00 or 0.05"), QStringLiteral("9"), QStringLiteral("0.9"),
                                QStringLiteral("0.99"), QStringLiteral("9.99")};

// Returns the widget with its own type, so that creating, naming and assigning it fit in one
// expression.
template<typename W>
W *companyControl(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

// The buddy is what makes the & shortcut in the label text work: pressing it moves the focus to
// that control. The label doesn't own the buddy; placing the control in a layout remains the
// caller's job.
QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

}

// Creates controls only and reads no data, so constructing the window needs no database
// connection. Form_Load does the reading and can report failure, which a constructor could not do
// by return value.
Company::Company(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Company"));
    setWindowTitle(QStringLiteral("Company options"));
    setSizeGripEnabled(true);
    build();
}

// Creates the four tab pages, then the buttons and status line, and connects the signals last.
// That order matters: filling the combo boxes here can't mark the window changed, and the
// findChildren loops find only controls that already hang below this window.
void Company::build()
{
    // Creates box number index and registers it in txtFields1 under that number. Call it once per
    // number, before anything reads txtFields1[index]: operator[] on a missing key would insert a
    // null pointer. The dialog is the parent only until a page layout takes the box over.
    auto line = [this](int index) {
        auto *e = companyControl(new QLineEdit(this), QStringLiteral("txtFields1(%1)").arg(index));
        txtFields1.insert(index, e);
        return e;
    };
    auto memo = [this](int index) {
        auto *e = companyControl(new QPlainTextEdit(this), QStringLiteral("txtFields1(%1)").arg(index));
        // Makes Tab move on to the next control instead of typing a tab character into the text.
        e->setTabChangesFocus(true);
        txtMemo1.insert(index, e);
        return e;
    };
    auto check = [this](const QString &text, const QString &name) {
        return companyControl(new QCheckBox(text, this), name);
    };

    TabStrip1 = companyControl(new QTabWidget(this), QStringLiteral("TabStrip1"));

    // Tab 1: name, addresses, phones, backup, page size.
    Frame1 = companyControl(new QWidget, QStringLiteral("Frame1"));
    {
        auto *grid = new QGridLayout(Frame1);
        // line(1) runs while the label is being built, so the box exists by the time the next
        // statement places it. The other label and box pairs made this way rely on the same order.
        grid->addWidget(buddyLabel(QStringLiteral("Company &Name:"), line(1), Frame1), 0, 0);
        grid->addWidget(txtFields1[1], 0, 1, 1, 3);
        grid->addWidget(buddyLabel(QStringLiteral("&Billing Address:"), line(8), Frame1), 1, 0);
        grid->addWidget(buddyLabel(QStringLiteral("S&hipp Address:"), line(13), Frame1), 1, 2);
        // Box numbers from top to bottom. The fifth line breaks the sequence in both blocks: 5 for
        // billing and 6 for shipping.
        const int billing[] = {8, 9, 10, 11, 5};
        const int shipping[] = {13, 14, 15, 16, 6};
        for (int i = 0; i < 5; ++i) {
            // Boxes 8 and 13 were already created for the labels above, so the first pass only
            // places them. Later passes create theirs: i = 1 puts new boxes 9 and 14 in row 3, and
            // i = 4 puts 5 and 6 in row 6.
            grid->addWidget(i == 0 ? txtFields1[8] : line(billing[i]), 2 + i, 0, 1, 2);
            grid->addWidget(i == 0 ? txtFields1[13] : line(shipping[i]), 2 + i, 2, 1, 2);
        }
        cmdCopy = companyControl(new QPushButton(QStringLiteral("=>"), Frame1), QStringLiteral("cmdCopy"));
        cmdCopy->setToolTip(QStringLiteral("Copy the billing address to the shipping address"));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a text box
        // would then press one. Every push button of this window turns that off, so Enter neither
        // copies an address nor saves.
        cmdCopy->setAutoDefault(false);
        grid->addWidget(cmdCopy, 1, 1, Qt::AlignRight);
        grid->addWidget(buddyLabel(QStringLiteral("Phone&1:"), line(12), Frame1), 7, 0);
        grid->addWidget(txtFields1[12], 7, 1);
        grid->addWidget(buddyLabel(QStringLiteral("Phone &2:"), line(17), Frame1), 7, 2);
        grid->addWidget(txtFields1[17], 7, 3);
        chkAutoBackup = check(QStringLiteral("System automatically creates a backup of the database in the file "),
                              QStringLiteral("chkAutoBackup"));
        grid->addWidget(chkAutoBackup, 8, 0, 1, 4);
        txtFileBackup = companyControl(new QLineEdit(Frame1), QStringLiteral("txtFileBackup"));
        cmdFolder = companyControl(new QPushButton(QStringLiteral("..."), Frame1), QStringLiteral("cmdFolder"));
        cmdFolder->setAutoDefault(false);
        auto *backup = new QHBoxLayout;
        backup->addWidget(txtFileBackup, 1);
        backup->addWidget(cmdFolder);
        grid->addLayout(backup, 9, 0, 1, 4);
        grid->addWidget(new QLabel(QStringLiteral("(It works only for database files)"), Frame1), 10, 0, 1, 4);
        txtPageSize = companyControl(new QLineEdit(Frame1), QStringLiteral("txtPageSize"));
        grid->addWidget(buddyLabel(QStringLiteral("&Page size:"), txtPageSize, Frame1), 11, 0);
        grid->addWidget(txtPageSize, 11, 1);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 1);
        grid->setRowStretch(12, 1);
    }

    // Tab 2: mail.
    FrameEmail = companyControl(new QWidget, QStringLiteral("FrameEmail"));
    {
        auto *form = new QGridLayout(FrameEmail);
        form->addWidget(buddyLabel(QStringLiteral("Company &Email address:"), line(18), FrameEmail), 0, 0);
        form->addWidget(txtFields1[18], 0, 1);
        form->addWidget(buddyLabel(QStringLiteral("Outgoing Mail &Server(SMTP)"), line(4), FrameEmail), 1, 0);
        form->addWidget(txtFields1[4], 1, 1);
        chkFields.insert(1, check(QStringLiteral("Use &authentication"), QStringLiteral("chkFields(1)")));
        form->addWidget(chkFields[1], 2, 0, 1, 2);
        form->addWidget(buddyLabel(QStringLiteral("&User name"), line(0), FrameEmail), 3, 0);
        form->addWidget(txtFields1[0], 3, 1);
        // Created through line() like the others, but since box 2 has no entry in lineColumns(),
        // showRow and cmdOK_Click each handle it separately.
        auto *password = line(2);
        password->setEchoMode(QLineEdit::Password);
        password->setMaxLength(MasterData::SmtpPasswordMaxLength);
        form->addWidget(buddyLabel(QStringLiteral("Pass&word:"), password, FrameEmail), 4, 0);
        form->addWidget(password, 4, 1);
        chkOutlook = check(QStringLiteral("Send emails via &Outlook"), QStringLiteral("chkOutlook"));
        form->addWidget(chkOutlook, 5, 0, 1, 2);
        chkThunderbird = check(QStringLiteral("Send emails via &Thunderbird"), QStringLiteral("chkThunderbird"));
        form->addWidget(chkThunderbird, 6, 0, 1, 2);
        txtThunderbird = companyControl(new QLineEdit(FrameEmail), QStringLiteral("txtThunderbird"));
        form->addWidget(buddyLabel(QStringLiteral("Pat&h to thunderbird.exe:"), txtThunderbird, FrameEmail), 7, 0);
        form->addWidget(txtThunderbird, 7, 1);
        form->setColumnStretch(1, 1);
        form->setRowStretch(8, 1);
    }

    // Tab 3: item prices.
    FrameItem = companyControl(new QWidget, QStringLiteral("FrameItem"));
    {
        auto *grid = new QGridLayout(FrameItem);
        const char *rows[] = {"Vendor Price:", "Sales Price:", "Sales Price 2:", "Sales Price 3:", "Sales Price 4:"};
        grid->addWidget(new QLabel(QStringLiteral("Method of calculation"), FrameItem), 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("%"), FrameItem), 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("Price names in the item list"), FrameItem), 0, 3);
        grid->addWidget(new QLabel(QStringLiteral("Show"), FrameItem), 0, 4);
        // Row i ties together the method, percentage, price name and show flag of one price level,
        // and the same i forms the stored keys: row 2, "Sales Price 2:", uses CalcMethod2, Perc2
        // and PriceName2.
        for (int i = 0; i < 5; ++i) {
            cmbFields[i] = companyControl(new QComboBox(FrameItem), QStringLiteral("cmbFields(%1)").arg(i));
            // Being editable lets the box display a stored method text that isn't in its list. It
            // also means typed text raises a signal of its own, connected at the end of build().
            cmbFields[i]->setEditable(true);
            // Row 0 gets the vendor list, row 1 the sales list and rows 2 to 4 the shared list.
            // Only row 1 offers "Discount from List" and "Markup from Sales 2".
            cmbFields[i]->addItems(i == 0 ? vendorMethods : i == 1 ? salesMethods : otherMethods);
            txtPerc[i] = companyControl(new QLineEdit(FrameItem), QStringLiteral("txtPerc(%1)").arg(i));
            txtPerc[i]->setMaximumWidth(txtPerc[i]->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
            txtPriceName[i] = companyControl(new QLineEdit(FrameItem), QStringLiteral("txtPriceName(%1)").arg(i));
            chkShow[i] = check(QString(), QStringLiteral("chkShow(%1)").arg(i));
            chkShow[i]->setToolTip(QStringLiteral("Show in drop down lists at invoices,sales orders"));
            grid->addWidget(buddyLabel(QLatin1String(rows[i]), cmbFields[i], FrameItem), 1 + i, 0);
            grid->addWidget(cmbFields[i], 1 + i, 1);
            grid->addWidget(txtPerc[i], 1 + i, 2);
            grid->addWidget(txtPriceName[i], 1 + i, 3);
            grid->addWidget(chkShow[i], 1 + i, 4, Qt::AlignCenter);
        }
        // The sixth flag has no price row of its own: it concerns purchase orders and item
        // receipts and is stored as ShowSalesPricePO.
        chkShow[5] = check(QStringLiteral("Show in drop down lists at porders,item receipts"), QStringLiteral("chkShow(5)"));
        grid->addWidget(chkShow[5], 6, 0, 1, 5);
        cmbRoundSales = companyControl(new QComboBox(FrameItem), QStringLiteral("cmbRoundSales"));
        cmbRoundSales->addItems(roundingRules);
        grid->addWidget(buddyLabel(QStringLiteral("&Round Sales prices as:"), cmbRoundSales, FrameItem), 7, 0);
        grid->addWidget(cmbRoundSales, 7, 1);
        auto *cost = companyControl(new QGroupBox(QStringLiteral("Method of calculating of item cost"), FrameItem),
                                    QStringLiteral("Frame2"));
        // Sharing the group box as parent makes the two buttons mutually exclusive, so the rest of
        // the code needs to look only at Option1[1]: checked means FIFO, otherwise average.
        Option1[0] = companyControl(new QRadioButton(QStringLiteral("A&verage"), cost), QStringLiteral("Option1(0)"));
        Option1[1] = companyControl(new QRadioButton(QStringLiteral("&FIFO"), cost), QStringLiteral("Option1(1)"));
        auto *costRow = new QHBoxLayout(cost);
        costRow->addWidget(Option1[0]);
        costRow->addWidget(Option1[1]);
        costRow->addStretch();
        grid->addWidget(cost, 8, 0, 1, 5);
        // This caption is only the starting text; setCostCaption rewrites it according to the cost
        // method.
        chkFields.insert(0, check(QStringLiteral("Calculate Cost and Sales Price after receiving"), QStringLiteral("chkFields(0)")));
        chkFields.insert(2, check(QStringLiteral("Change Vendor Price after new receiving"), QStringLiteral("chkFields(2)")));
        chkFields.insert(3, check(QStringLiteral("Include Tax in Cost "), QStringLiteral("chkFields(3)")));
        grid->addWidget(chkFields[0], 9, 0, 1, 5);
        grid->addWidget(chkFields[2], 10, 0, 1, 5);
        grid->addWidget(chkFields[3], 11, 0, 1, 5);
        chkTaxShipping = check(QStringLiteral("Tax shipping in EBAY orders"), QStringLiteral("chkTaxShipping"));
        grid->addWidget(chkTaxShipping, 12, 0, 1, 2);
        txtVAT = companyControl(new QLineEdit(FrameItem), QStringLiteral("txtVAT"));
        grid->addWidget(buddyLabel(QStringLiteral("Default VAT for EBAY files:"), txtVAT, FrameItem), 12, 2, 1, 2, Qt::AlignRight);
        grid->addWidget(txtVAT, 12, 4);
        chkDontReplicate = check(QStringLiteral("Don't copy external code, model and manufacturer when an item is replicated"),
                                 QStringLiteral("chkDontReplicate"));
        grid->addWidget(chkDontReplicate, 13, 0, 1, 5);
        chkDontAllowWithoutGroup = check(QStringLiteral("Don't allow to save invoices without a group"),
                                         QStringLiteral("chkDontAllowWithoutGroup"));
        grid->addWidget(chkDontAllowWithoutGroup, 14, 0, 1, 5);
        cmdRepricing = companyControl(new QPushButton(QStringLiteral("Increase or decrease all sales prices"), FrameItem),
                                      QStringLiteral("cmdRepricing"));
        cmdChangeCalcMethod = companyControl(
            new QPushButton(QStringLiteral("Set calc.methods and recalculate all prices  "), FrameItem),
            QStringLiteral("cmdChangeCalcMethod"));
        cmdRepricing->setAutoDefault(false);
        cmdChangeCalcMethod->setAutoDefault(false);
        auto *commands = new QHBoxLayout;
        commands->addWidget(cmdRepricing);
        commands->addWidget(cmdChangeCalcMethod);
        commands->addStretch();
        grid->addLayout(commands, 15, 0, 1, 5);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 1);
        grid->setRowStretch(16, 1);
    }

    // Tab 4: decimals, comments, notes, keywords, stock rules.
    FrameDigits = companyControl(new QWidget, QStringLiteral("FrameDigits"));
    {
        auto *grid = new QGridLayout(FrameDigits);
        // Each list runs from 0 to 9 in order, so the index of an entry equals its number of
        // digits. showRow and cmdOK_Click use the index directly as the value, which would go
        // wrong if entries were added in front or reordered.
        auto decimals = [this](const QString &name) {
            auto *c = companyControl(new QComboBox(FrameDigits), name);
            for (int i = 0; i <= 9; ++i)
                c->addItem(QString::number(i), i);
            return c;
        };
        cmbDecimalPrice = decimals(QStringLiteral("cmbDecimalPrice"));
        cmbDecimalExt = decimals(QStringLiteral("cmbDecimalExt"));
        cmbDecimalQty = decimals(QStringLiteral("cmbDecimalQty"));
        auto *digits = new QHBoxLayout;
        digits->addWidget(buddyLabel(QStringLiteral("Product P&rice:"), cmbDecimalPrice, FrameDigits));
        digits->addWidget(cmbDecimalPrice);
        digits->addSpacing(16);
        digits->addWidget(buddyLabel(QStringLiteral("E&xtention:"), cmbDecimalExt, FrameDigits));
        digits->addWidget(cmbDecimalExt);
        digits->addSpacing(16);
        digits->addWidget(buddyLabel(QStringLiteral("&Quantity:"), cmbDecimalQty, FrameDigits));
        digits->addWidget(cmbDecimalQty);
        digits->addStretch();
        grid->addWidget(new QLabel(QStringLiteral("Digits after decimal point"), FrameDigits), 0, 0, 1, 2);
        grid->addLayout(digits, 1, 0, 1, 2);
        grid->addWidget(buddyLabel(QStringLiteral("&Comments:"), memo(3), FrameDigits), 2, 0, 1, 2);
        grid->addWidget(txtMemo1[3], 3, 0, 1, 2);
        grid->addWidget(buddyLabel(QStringLiteral("Automatic &notes in invoices:"), memo(7), FrameDigits), 4, 0);
        grid->addWidget(buddyLabel(QStringLiteral("Quick search &keywords:"), memo(19), FrameDigits), 4, 1);
        grid->addWidget(txtMemo1[7], 5, 0);
        grid->addWidget(txtMemo1[19], 5, 1);
        chkNegativeStock = check(QStringLiteral("Don't allow negative stocks"), QStringLiteral("chkNegativeStock"));
        chkLockNumber = check(QStringLiteral("Lock the numbers of documents"), QStringLiteral("chkLockNumber"));
        chkLockItemCode = check(QStringLiteral("Lock the item code in invoices and sales orders"),
                                QStringLiteral("chkLockItemCode"));
        chkExistedProduct = check(QStringLiteral("Warn about items already at the location"),
                                  QStringLiteral("chkExistedProduct"));
        grid->addWidget(chkNegativeStock, 6, 0);
        grid->addWidget(chkLockNumber, 6, 1);
        grid->addWidget(chkLockItemCode, 7, 0);
        grid->addWidget(chkExistedProduct, 7, 1);
        grid->setRowStretch(3, 1);
        grid->setRowStretch(5, 1);
    }

    // The pages were created without a parent, and addTab makes them children of the tab widget.
    // Until then the findChildren loops below would miss the controls on them.
    TabStrip1->addTab(Frame1, QStringLiteral("Company name, address "));
    TabStrip1->addTab(FrameEmail, QStringLiteral("Email"));
    TabStrip1->addTab(FrameItem, QStringLiteral("Item prices"));
    TabStrip1->addTab(FrameDigits, QStringLiteral("Digits after decimal point,Comments"));

    cmdOK = companyControl(new QPushButton(QStringLiteral("&Save"), this), QStringLiteral("cmdOK"));
    cmdCancel = companyControl(new QPushButton(QStringLiteral("&Cancel"), this), QStringLiteral("cmdCancel"));
    cmdHelp = companyControl(new QPushButton(QStringLiteral("Help"), this), QStringLiteral("cmdHelp"));
    // No help file ships with the program.
    cmdHelp->setEnabled(false);
    for (QPushButton *b : {cmdOK, cmdCancel, cmdHelp})
        b->setAutoDefault(false);
    StatusLine1 = companyControl(new StatusLine(this), QStringLiteral("StatusLine1"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(TabStrip1, 1);
    outer->addLayout(buttons);
    outer->addWidget(StatusLine1);

    // Every edit marks the window changed.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        connect(e, &QLineEdit::textEdited, this, &Company::setChanged);
    // Unlike the line boxes, these signal changes made by code too, so showRow triggers setChanged
    // here. The m_loading flag is what keeps that from counting as an edit.
    for (QPlainTextEdit *e : txtMemo1)
        connect(e, &QPlainTextEdit::textChanged, this, &Company::setChanged);
    for (QCheckBox *c : findChildren<QCheckBox *>())
        connect(c, &QCheckBox::clicked, this, &Company::setChanged);
    for (QComboBox *c : findChildren<QComboBox *>()) {
        // activated covers a choice made from the list, but not text typed into an editable box,
        // hence the second connection. editTextChanged also fires when Form_Load sets the text,
        // which is another case m_loading has to absorb.
        connect(c, &QComboBox::activated, this, &Company::setChanged);
        if (c->isEditable())
            connect(c, &QComboBox::editTextChanged, this, [this] { setChanged(); });
    }
    for (QRadioButton *o : Option1) {
        connect(o, &QRadioButton::clicked, this, [this] {
            setChanged();
            setCostCaption();
        });
    }
    connect(chkFields[1], &QCheckBox::clicked, this, &Company::setAuthenticationState);
    // setChecked doesn't emit clicked, so clearing the other box here starts no further handler.
    connect(chkThunderbird, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            chkOutlook->setChecked(false);
    });
    connect(cmdOK, &QPushButton::clicked, this, &Company::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &Company::cmdCancel_Click);
    connect(cmdCopy, &QPushButton::clicked, this, &Company::cmdCopy_Click);
    connect(cmdFolder, &QPushButton::clicked, this, &Company::cmdFolder_Click);
    connect(cmdRepricing, &QPushButton::clicked, this, [this] {
        // The window lives on the stack and exec() blocks until it is closed, so nothing is left
        // to free.
        frmRepricing window(this);
        window.exec();
    });
    connect(cmdChangeCalcMethod, &QPushButton::clicked, this, &Company::cmdChangeCalcMethod_Click);
    resize(760, 560);
}

// Fills the window from the row and the keyed values. Returns false if there is no connection or
// the row can't be read, and the caller must then not show the window. Signals raised while
// filling are ignored through m_loading, and the window ends up unchanged with Save disabled.
bool Company::Form_Load()
{
    if (!Module1::ConnectionAlive(loadTitle))
        return false;
    // Set before the first control is touched and cleared on the error path as well as at the end;
    // left on, it would make setChanged ignore every later edit.
    m_loading = true;
    try {
        m_record.Load();
    } catch (const ado::Error &e) {
        m_loading = false;
        Dialogs::MsgBox(e.description(), Dialogs::Critical, loadTitle);
        return false;
    }
    Module1::SetMainCaption(Module1::AppTitle + QStringLiteral(": ") + m_record.text(QStringLiteral("CompanyName")));
    showRow();

    for (int i = 0; i < 5; ++i) {
        cmbFields[i]->setCurrentText(companyFormValue(QStringLiteral("CalcMethod%1").arg(i)));
        txtPerc[i]->setText(companyFormValue(QStringLiteral("Perc%1").arg(i)));
        txtPriceName[i]->setText(companyFormValue(QStringLiteral("PriceName%1").arg(i)));
    }
    // Keys in the order of chkShow, 0 to 5. cmdOK_Click has a list of its own that must keep the
    // same order, or flags would be saved under one another's keys.
    const char *shows[] = {"ShowVendorPrice", "ShowSalesPrice", "ShowSalesPrice2", "ShowSalesPrice3",
                           "ShowSalesPrice4", "ShowSalesPricePO"};
    // Only the value 1 checks a box. "0" leaves it clear, and so would any other number, such as
    // 2.
    for (int i = 0; i < 6; ++i)
        chkShow[i]->setChecked(modFunctions::ToLongOrZero(companyFormValue(QLatin1String(shows[i]))) == 1);
    cmbRoundSales->setCurrentText(companyFormValue(QStringLiteral("RoundSales")));
    // This box isn't editable, so it can't show a text outside its list. An unlisted rule gives
    // index -1, which becomes 0, the empty entry, and the next save then stores that empty text.
    const int round = cmbRoundSales->findText(companyFormValue(QStringLiteral("RoundSales")));
    cmbRoundSales->setCurrentIndex(round < 0 ? 0 : round);
    const auto flag = [this](QCheckBox *box, const char *key) {
        box->setChecked(modFunctions::ToLongOrZero(companyFormValue(QLatin1String(key))) == 1);
    };
    flag(chkTaxShipping, "TaxShipping");
    flag(chkDontReplicate, "DontReplicate");
    flag(chkDontAllowWithoutGroup, "DontAllowWithoutGroup");
    flag(chkNegativeStock, "NegativeStock");
    flag(chkLockNumber, "LockNumber");
    flag(chkLockItemCode, "LockItemCode");
    flag(chkExistedProduct, "ExistedProduct");
    flag(chkThunderbird, "Thunderbird");
    flag(chkAutoBackup, "AutoBackup");
    // Passing through a number tidies the display: a stored 20.00 appears as 20. Saving writes the
    // text of the box as it stands, without this conversion.
    txtVAT->setText(QString::number(modFunctions::ToDoubleOrZero(companyFormValue(QStringLiteral("VAT")))));
    txtThunderbird->setText(companyFormValue(QStringLiteral("ThunderbirdPath")));
    txtFileBackup->setText(companyFormValue(QStringLiteral("FileBackup")));
    txtPageSize->setText(companyFormValue(QStringLiteral("PageSize")));
    // No mail program here can be driven through automation.
    chkOutlook->setVisible(Module1::OutlookAvailable());
    chkOutlook->setChecked(false);

    // Runs while m_loading is still set, so any change signals it causes are ignored as well.
    Module1::ApplyFormFont(this);
    pbNeedSave = false;
    cmdOK->setEnabled(false);
    TabStrip1->setCurrentIndex(0);
    m_loading = false;
    return true;
}

QString Company::companyFormValue(const QString &key) const
{
    return MasterData::readCompanyForm(key);
}

// Copies the loaded row into the numbered controls, the decimal lists and the cost method. The
// handlers that normally follow a click are called at the end, because setChecked doesn't emit
// clicked.
void Company::showRow()
{
    for (auto it = lineColumns().cbegin(); it != lineColumns().cend(); ++it) {
        QLineEdit *e = txtFields1[it.key()];
        e->setText(m_record.text(it.value()));
        // Limits typing to the size reported for the column. A size of 0 or less leaves the box at
        // its default limit.
        if (const int size = m_record.textSize(it.value()); size > 0)
            e->setMaxLength(size);
    }
    for (auto it = memoColumns().cbegin(); it != memoColumns().cend(); ++it)
        txtMemo1[it.key()]->setPlainText(m_record.text(it.value()));
    for (auto it = checkColumns().cbegin(); it != checkColumns().cend(); ++it)
        chkFields[it.key()]->setChecked(Module1::NzBool(m_record.value(it.value())));
    // The stored password is never shown back.
    txtFields1[2]->clear();
    txtFields1[2]->setPlaceholderText(m_record.hasStoredPassword() ? QStringLiteral("(unchanged)") : QString());
    const auto decimals = [this](QComboBox *c, const char *column) {
        // Drops any fraction and keeps the result within the list: 2 selects entry 2, 12 selects 9
        // and -1 selects 0. An index outside the list would leave the box with the wrong selection
        // or none.
        c->setCurrentIndex(qBound(0, int(Module1::NzDouble(m_record.value(QLatin1String(column)))), 9));
    };
    // The columns hold something other than their names suggest: BarCode has the digits for
    // product prices and DataProvider those for extensions. TaxRate, read below, holds the cost
    // method, where 1 means FIFO and any other value average.
    decimals(cmbDecimalPrice, "BarCode");
    decimals(cmbDecimalExt, "DataProvider");
    decimals(cmbDecimalQty, "DecimalQty");
    const bool fifo = Module1::NzDouble(m_record.value(QStringLiteral("TaxRate"))) == 1;
    Option1[fifo ? 1 : 0]->setChecked(true);
    setCostCaption();
    setAuthenticationState();
}

// Common target of the edit signals. Does nothing while Form_Load is filling the controls, so only
// later changes enable Save.
void Company::setChanged()
{
    if (m_loading)
        return;
    pbNeedSave = true;
    cmdOK->setEnabled(true);
}

// User name and password can be edited only while authentication is on. Disabling the boxes
// doesn't empty them: cmdOK_Click still reads their text, so a user name survives switching
// authentication off.
void Company::setAuthenticationState()
{
    const bool on = chkFields[1]->isChecked();
    txtFields1[0]->setEnabled(on);
    txtFields1[2]->setEnabled(on);
}

// With FIFO the caption also mentions shipping. Only the wording changes; the check box keeps its
// state and its column.
void Company::setCostCaption()
{
    chkFields[0]->setText(Option1[1]->isChecked() ? QStringLiteral("Calculate Cost and Sales Price after receiving and shipping")
                                                  : QStringLiteral("Calculate Cost and Sales Price after receiving"));
}

void Company::cmdCopy_Click()
{
    // Looks up box numbers by column name, which works because each column occurs once in
    // lineColumns(). For i = 0, BillingAddress1 gives box 8 and ShippAddress1 gives box 13, so the
    // text of 8 goes into 13.
    for (int i = 0; i < 4; ++i)
        txtFields1[lineColumns().key(QStringLiteral("ShippAddress%1").arg(i + 1))]->setText(
            txtFields1[lineColumns().key(QStringLiteral("BillingAddress%1").arg(i + 1))]->text());
    setChanged();
}

void Company::cmdFolder_Click()
{
    QString proposed = txtFileBackup->text();
    if (proposed.isEmpty())
        proposed = QStringLiteral("Z_Avudir.zip");
    const QString chosen = Dialogs::GetSaveFileName(QStringLiteral("Save backup"), QStringLiteral("ZIP Files (*.zip)|*.zip"),
                                                    proposed);
    // An empty result means no file was chosen; the old path stays and the window isn't marked
    // changed.
    if (chosen.isEmpty())
        return;
    txtFileBackup->setText(chosen);
    setChanged();
}

// Starts the recalculation with the methods, percentages and rounding rule now on screen, whether
// saved or not. The Host callbacks give PriceRecalculation its questions, progress display and
// error messages, so that it needs no access to this window's controls.
void Company::cmdChangeCalcMethod_Click()
{
    PriceRecalculation::Defaults defaults;
    for (int i = 0; i < 5; ++i) {
        defaults.method[i] = cmbFields[i]->currentText();
        defaults.percentText[i] = txtPerc[i]->text();
    }
    defaults.roundRule = cmbRoundSales->currentText();
    PriceRecalculation::Host host;
    host.askYesNo = [](const QString &prompt, const QString &title) { return Module1::AskYesNo(prompt, title); };
    host.chooseDepartment = [] () -> std::optional<QString> {
        frmHierarchDepartment &tree = frmHierarchDepartment::shared();
        // The department window is a shared instance and may still hold the key from an earlier
        // use, so it is cleared first. A dismissed window returns nullopt, which stays distinct
        // from an accepted one whose key is empty.
        tree.pbKeyCode.clear();
        if (!tree.showModal())
            return std::nullopt;
        return tree.pbKeyCode;
    };
    host.status = [this](const QString &text, bool bold) {
        StatusLine1->setStext(text);
        StatusLine1->setFtext(bold);
    };
    // Lets the status line repaint during a long run on the interface thread. User input is
    // processed at these points too.
    host.processEvents = [] { QCoreApplication::processEvents(); };
    host.setRoundSales = [](const QString &rule) { AppContext::current().lists.RoundSales = rule; };
    host.fail = [](const QString &text) {
        // Takes off a wait cursor before the message box appears; Qt ignores the call if no
        // override cursor is set.
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(text, Dialogs::OkOnly, PriceRecalculation::Title);
    };
    PriceRecalculation::Run(defaults, Module1::PriceDecimals, host);
}

// Collects the controls into m_record, saves the row, then updates the program-wide values and
// writes the keyed values. Override cursors stack, so each way out has to restore the cursor
// exactly once, as both the failure return and the normal end do.
void Company::cmdOK_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (auto it = lineColumns().cbegin(); it != lineColumns().cend(); ++it)
        m_record.setValue(it.value(), txtFields1[it.key()]->text());
    for (auto it = memoColumns().cbegin(); it != memoColumns().cend(); ++it)
        m_record.setValue(it.value(), txtMemo1[it.key()]->toPlainText());
    for (auto it = checkColumns().cbegin(); it != checkColumns().cend(); ++it)
        m_record.setValue(it.value(), chkFields[it.key()]->isChecked() ? 1 : 0);
    m_record.setValue(QStringLiteral("BarCode"), cmbDecimalPrice->currentIndex());
    m_record.setValue(QStringLiteral("DataProvider"), cmbDecimalExt->currentIndex());
    m_record.setValue(QStringLiteral("DecimalQty"), cmbDecimalQty->currentIndex());
    // Handed over apart from the column loop, even when the box is empty, which is the case
    // whenever the user typed nothing.
    m_record.setNewPassword(txtFields1[2]->text());

    // The cost method travels as an argument, true for FIFO, rather than through setValue like the
    // other fields.
    const MasterData::CompanyRecord::Outcome out = m_record.Save(Option1[1]->isChecked());
    // On failure the window stays open with the user's input, and neither the keyed values nor the
    // program-wide settings have been touched.
    if (!out.saved) {
        pbNeedSave = false;
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(out.message, Dialogs::Critical, QStringLiteral("Company options"));
        return;
    }
    // The row as stored now, with what another workstation saved in the
    // fields this one left alone.
    const QString name = m_record.text(QStringLiteral("CompanyName"));
    Module1::SetMainCaption(QStringLiteral("Reredodid Orozev of Company: ") + name);
    // Running code reads these copies, so they are refreshed here to make the new settings count
    // without a restart.
    Module1::CompanyName = name;
    Module1::CompanyEmail = m_record.text(QStringLiteral("Email"));
    Module1::CompanySMTP = m_record.text(QStringLiteral("Smtp"));
    Module1::UseDefaultEmail = chkFields[1]->isChecked();
    cmdOK->setEnabled(false);
    pbNeedSave = true;

    using MasterData::writeCompanyForm;
    // Flags are stored as the texts "1" and "0", matching the comparison with 1 in Form_Load.
    const auto box = [](const QCheckBox *c) { return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
    for (int i = 0; i < 5; ++i)
        writeCompanyForm(QStringLiteral("CalcMethod%1").arg(i), cmbFields[i]->currentText());
    writeCompanyForm(QStringLiteral("RoundSales"), cmbRoundSales->currentText());
    AppContext::current().lists.RoundSales = cmbRoundSales->currentText();
    for (int i = 0; i < 5; ++i)
        writeCompanyForm(QStringLiteral("Perc%1").arg(i), txtPerc[i]->text());
    writeCompanyForm(QStringLiteral("TaxShipping"), box(chkTaxShipping));
    writeCompanyForm(QStringLiteral("NegativeStock"), box(chkNegativeStock));
    writeCompanyForm(QStringLiteral("LockNumber"), box(chkLockNumber));
    writeCompanyForm(QStringLiteral("LockItemCode"), box(chkLockItemCode));
    writeCompanyForm(QStringLiteral("OutLook"), chkOutlook->isVisible() ? box(chkOutlook) : QStringLiteral("0"));
    writeCompanyForm(QStringLiteral("Thunderbird"), box(chkThunderbird));
    writeCompanyForm(QStringLiteral("ThunderbirdPath"), txtThunderbird->text());
    const char *shows[] = {"ShowVendorPrice", "ShowSalesPrice", "ShowSalesPrice2", "ShowSalesPrice3",
                           "ShowSalesPrice4", "ShowSalesPricePO"};
    for (int i = 0; i < 6; ++i)
        writeCompanyForm(QLatin1String(shows[i]), box(chkShow[i]));
    writeCompanyForm(QStringLiteral("AutoBackup"), box(chkAutoBackup));
    writeCompanyForm(QStringLiteral("FileBackup"), txtFileBackup->text());
    writeCompanyForm(QStringLiteral("ExistedProduct"), box(chkExistedProduct));
    for (int i = 0; i < 5; ++i)
        writeCompanyForm(QStringLiteral("PriceName%1").arg(i), txtPriceName[i]->text());
    writeCompanyForm(QStringLiteral("VAT"), txtVAT->text());
    writeCompanyForm(QStringLiteral("DontReplicate"), box(chkDontReplicate));
    writeCompanyForm(QStringLiteral("PageSize"), txtPageSize->text());
    writeCompanyForm(QStringLiteral("DontAllowWithoutGroup"), box(chkDontAllowWithoutGroup));
    AppContext::current().lists.PageSize = MasterData::sharedPageSize(txtPageSize->text());

    QApplication::restoreOverrideCursor();
    // Closes the window only after everything is written: it ends exec() in the dialog case and
    // emits finished, which closes the embedded panel.
    accept();
}

void Company::cmdCancel_Click()
{
    m_record.Cancel();
    reject();
}

// Covers closing by the title bar and by the panel's finished connection. For an embedded window
// Cancel can therefore run a second time after cmdCancel_Click, or after a completed save, so it
// has to tolerate being called with nothing pending.
void Company::closeEvent(QCloseEvent *event)
{
    m_record.Cancel();
    QDialog::closeEvent(event);
}

// Registers the window under one name in two forms: a command that opens it as a modal dialog and
// a panel factory that returns it as a child widget. Call it once the registry is to be filled; no
// window is created until a command or panel is requested.
void registerCompanyWindow()
{
    // Returns true, after telling the user, if the right is missing. The check runs at each
    // request and not at registration, so it follows whichever session is current. Both handlers
    // capture it by value, since this local is gone by the time they run.
    const auto refused = [] {
        if (Module1::CurrentSession.rights.allowed(QStringLiteral("Company")))
            return false;
        Dialogs::MsgBox(QStringLiteral("You have no right to change the company options."), Dialogs::Exclamation,
                        QStringLiteral("Company options"));
        return true;
    };
    CommandRegistry::instance().registerCommand(QStringLiteral("Company"), [refused] {
        if (refused())
            return;
        Company window(QApplication::activeWindow());
        // Loading comes before exec(), so a failed load shows only its message and never an empty
        // window.
        if (window.Form_Load())
            window.exec();
    });
    CommandRegistry::instance().registerPanel(QStringLiteral("Company"), [refused](const CommandRegistry::PanelRequest &r) -> QWidget * {
        if (refused())
            return nullptr;
        auto *window = new Company(r.parent);
        // Turns the dialog into an ordinary child widget, so it appears inside r.parent rather
        // than as a window of its own.
        window->setWindowFlags(Qt::Widget);
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (r.size.isValid())
            window->resize(r.size);
        if (r.background.isValid()) {
            QPalette p = window->palette();
            p.setColor(QPalette::Window, r.background);
            window->setPalette(p);
            // A child widget doesn't paint its palette background by default; without this the
            // requested colour would not show.
            window->setAutoFillBackground(true);
        }
        if (!window->Form_Load()) {
            // The window was never shown or closed, so WA_DeleteOnClose won't free it, and the
            // caller receives only nullptr. It has to be deleted here.
            window->deleteLater();
            return nullptr;
        }
        // Save and Cancel close the embedded window as they close the dialog.
        QObject::connect(window, &QDialog::finished, window, &QWidget::close);
        return window;
    });
}

#include "moc_Company.cpp"
