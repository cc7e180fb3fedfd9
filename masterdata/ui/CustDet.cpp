/*
 * Editor dialog for one customer or vendor, which may also be a branch or job under a parent
 * record. The widgets are built once; loading then lets `editor` read the record, fits captions
 * and the name column to its kind, fills the lists and shows the values. After that, user edits go
 * straight into `editor` and enable OK, while the currency is read from its list at save.
 * m_loading is the shared guard: while it is set, change handlers neither write to the record nor
 * mark it changed. Saving is left to editor.Save(); when it refuses, the dialog stays open and
 * puts the focus where the outcome points.
 */
#include "masterdata/ui/CustDet.h"
#include "platform/ui/ScreenFit.h"
#include "masterdata/ui/MasterDataCommands.h"

#include "core/Module1.h"
#include "core/Session.h"
#include "core/TextRoutines.h"
#include "core/ui/Calendar.h"
#include "core/ui/FontSettings.h"
#include "core/ui/ListFillers.h"
#include "core/ui/Module1Widgets.h"
#include "core/ui/StatusLine.h"
#include "masterdata/ui/EditorWidgets.h"
#include "templates/ui/TemplateCombo.h"
#include "platform/Dialogs.h"
#include "core/PreviewOutputs.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QUrl>

#include <exception>

using MasterDataUi::isAddNew;
using MasterDataUi::named;

namespace {

// Window background set by applyMode() for vendors; customers keep the normal palette.
const QColor VendorColour(255, 192, 128);

// The button has no action of its own: build() connects it to pickDate() with the date box it
// stands beside.
QToolButton *dateButton(QWidget *parent, const QString &name)
{
    auto *b = named(new QToolButton(parent), name);
    b->setText(QStringLiteral("..."));
    b->setToolTip(QStringLiteral("Pick a date"));
    return b;
}

}

CustDet::CustDet(QWidget *parent) : QDialog(parent), m_tint(new MasterDataUi::FocusTint(this))
{
    // A window larger than a small screen is shrunk onto it when shown.
    ScreenFit::install(this);
    // openAddress() opens addresses through this member, so a different opener can be assigned
    // without touching the double-click code.
    openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    build();
}

CustDet::~CustDet() = default;

// Creates a text box and registers it twice: in txtFields1 under its number, for layout, tab order
// and focus, and in m_lines with its record column, for showing, copying and finding a refused
// field. The caller still has to place the box in a layout.
QLineEdit *CustDet::box(int index, const QString &column)
{
    auto *b = named(new QLineEdit(this), QStringLiteral("txtFields1_%1").arg(index));
    txtFields1.insert(index, b);
    m_lines.append({b, column});
    m_tint->watch(b);
    // The filter sees double-clicks on the box; see eventFilter().
    b->installEventFilter(this);
    // textEdited is emitted for typing, not for setText(), so showing a record does not come
    // through here. Code that changes a box and wants the record to follow must store the value
    // itself or emit the signal, as pickDate() does.
    connect(b, &QLineEdit::textEdited, this, [this, b](const QString &text) {
        if (m_loading)
            return;
        // The name box's column follows the record's kind (set after the
        // boxes are built), so each edit looks its column up again.
        QString column;
        for (const auto &[box, c] : std::as_const(m_lines))
            if (box == b)
                column = c;
        // Matches JobStartDate, JobProjectedEndDate and JobEndDate, but not JobDesc. Text that
        // does not parse in the program's date format stores an empty value, so a half-typed date
        // clears the column until the date is complete.
        if (column.startsWith(QLatin1String("Job")) && column.endsWith(QLatin1String("Date"))) {
            const QDate d = QDate::fromString(text.trimmed(), Module1::DateFormat(true));
            editor.setValue(column, d.isValid() ? QVariant(d) : QVariant());
        } else if (column == QLatin1String("CreditLimit") || column == QLatin1String("CurrBalance")) {
            // Runs at each keystroke: text that cannot be read as a number stores 0.0 while the
            // box still shows what was typed.
            double v = 0;
            editor.setValue(column, MasterData::ReadNumber(text, &v) ? v : 0.0);
        } else {
            editor.setValue(column, text);
        }
        markChanged();
    });
    // The column passed at creation can be tested here, because applyMode() later changes the
    // column of the name box and of no other.
    if (column == QLatin1String("CreditLimit") || column == QLatin1String("CurrBalance")) {
        // A text that is no number counts as 0: the box says so when it is left.
        connect(b, &QLineEdit::editingFinished, this, [b] {
            // An empty box stays empty. setText() does not store anything, but the edit handler
            // has already put 0 in the record for such text.
            double v = 0;
            if (!b->text().trimmed().isEmpty() && !MasterData::ReadNumber(b->text(), &v))
                b->setText(QStringLiteral("0"));
        });
    }
    return b;
}

// Builds the widgets and connections without touching record data; Form_Load() fills them later.
// The tab order and the connections look boxes up by number in txtFields1, so they have to come
// after the box() calls that register those numbers.
void CustDet::build()
{
    setWindowTitle(QStringLiteral("Customer"));
    setSizeGripEnabled(true);
    auto *outer = new QVBoxLayout(this);
    // The fields scroll when the screen is lower than they need (a 768-pixel
    // screen under a title bar); the label row, the buttons and the status
    // line always show.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("body"));
    auto *fields = new QVBoxLayout(body);
    fields->setContentsMargins(0, 0, 0, 0);

    // Names and contact data.
    auto *names = new QGridLayout;
    names->setColumnStretch(1, 1);
    names->setColumnStretch(3, 1);
    struct Field
    {
        int index;
        const char *caption;
        const char *column;
    };
    // Filled two to a grid row, label and box side by side. AltContact, at position 5, lands in
    // row 5 / 2 = 2 with its label in column 2 and its box in column 3. The first entry's column
    // is a starting value that applyMode() replaces.
    static const Field contact[] = {
        {1, "Customer &Name", "CustomNomer"}, {0, "Co&mpany Name", "CompanyName"},
        {2, "&First Name", "FirstName"},      {3, "&Last Name", "LastName"},
        {7, "Con&tact", "Contact"},           {5, "&Alt. Contact", "AltContact"},
        {12, "P&hone:", "Phone1"},            {25, "Phone:", "Phone2"},
        {6, "FA&X", "Fax"},                   {17, "&Email:", "Email"},
        {4, "&Web:", "Web"},                  {18, "Account No", "AccountNumber"},
    };
    for (int i = 0; i < int(std::size(contact)); ++i) {
        const Field &f = contact[i];
        QLineEdit *b = box(f.index, QLatin1String(f.column));
        auto *label = new QLabel(QLatin1String(f.caption), this);
        label->setBuddy(b);
        names->addWidget(label, i / 2, (i % 2) * 2);
        names->addWidget(b, i / 2, (i % 2) * 2 + 1);
        // This label is kept because Check1_Click() rewrites its caption for jobs and for the
        // record's kind.
        if (f.index == 1)
            lblName = named(label, QStringLiteral("lblName"));
    }
    Check1 = named(new QCheckBox(QStringLiteral("&Branch/Job"), this), QStringLiteral("Check1"));
    lblParent = named(new QLabel(QStringLiteral("Parent Customer"), this), QStringLiteral("lblParent"));
    txtCustomer = named(new QLineEdit(this), QStringLiteral("txtCustomer"));
    // Read-only because the parent is stored as a key: it is changed through the picker, and the
    // box just shows the resulting text.
    txtCustomer->setReadOnly(true);
    cmdCustomer = named(new QToolButton(this), QStringLiteral("cmdCustomer"));
    cmdCustomer->setText(QStringLiteral("..."));
    cmdCustomer->setToolTip(QStringLiteral("Pick the parent"));
    lblParent->setBuddy(cmdCustomer);
    // The twelve contact fields fill rows 0 to 5, so this is row 6.
    const int prow = names->rowCount();
    names->addWidget(Check1, prow, 0, 1, 2);
    names->addWidget(lblParent, prow, 2);
    auto *parentRow = new QHBoxLayout;
    parentRow->addWidget(txtCustomer, 1);
    parentRow->addWidget(cmdCustomer);
    names->addLayout(parentRow, prow, 3);
    fields->addLayout(names);

    // Billing and shipping addresses.
    auto address = [this](const QString &title, const QString &name, int first, int city, const QString &prefix) {
        // `first` numbers the four address lines and `city` the four place boxes: billing takes 8
        // to 11 and 21 to 24, shipping 13 to 16 and 26 to 29. The tab order below relies on these
        // numbers. Columns are made from the prefix, so "Billing" gives BillingAddress1 and
        // BillingCity.
        auto *g = named(new QGroupBox(title, this), name);
        auto *grid = new QGridLayout(g);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 1);
        for (int i = 0; i < 4; ++i)
            grid->addWidget(box(first + i, prefix + QStringLiteral("Address%1").arg(i + 1)), i, 0, 1, 4);
        static const char *const parts[4] = {"City", "State", "Country", "PostalCode"};
        static const char *const captions[4] = {"City:", "State:", "Country:", "Zip:"};
        // City and State go to row 4, Country and Zip to row 5, below the four address lines in
        // rows 0 to 3.
        for (int i = 0; i < 4; ++i) {
            QLineEdit *b = box(city + i, prefix + QLatin1String(parts[i]));
            auto *l = new QLabel(QLatin1String(captions[i]), g);
            l->setBuddy(b);
            grid->addWidget(l, 4 + i / 2, (i % 2) * 2);
            grid->addWidget(b, 4 + i / 2, (i % 2) * 2 + 1);
        }
        return g;
    };
    auto *addresses = new QHBoxLayout;
    QGroupBox *billing = address(QStringLiteral("Billing Address"), QStringLiteral("fraBilling"), 8, 21,
                                 QStringLiteral("Billing"));
    cmdCopy = named(new QPushButton(QStringLiteral("=>"), this), QStringLiteral("cmdCopy"));
    cmdCopy->setToolTip(QStringLiteral("Copy the billing address to the shipping address"));
    cmdCopy->setAutoDefault(false);
    cmdCopy->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    cmdCopy->setMaximumWidth(cmdCopy->fontMetrics().horizontalAdvance(QStringLiteral("=>")) + 24);
    // The prefix "Shipp" is part of the column names, and cmdCopy_Click() finds the shipping boxes
    // by it, so both places must use the same spelling.
    QGroupBox *shipping = address(QStringLiteral("Shipping Address"), QStringLiteral("fraShipping"), 13, 26,
                                  QStringLiteral("Shipp"));
    addresses->addWidget(billing, 1);
    addresses->addWidget(cmdCopy);
    addresses->addWidget(shipping, 1);
    fields->addLayout(addresses);

    // Terms, tax and credit on the left; the job frame on the right.
    auto *middle = new QHBoxLayout;
    auto *terms = new QGridLayout;
    auto combo = [this](const QString &name) {
        auto *c = named(new QComboBox(this), name);
        c->setMinimumContentsLength(16);
        // Sizes the list by the 16 characters set above instead of by its longest entry, so a long
        // name in the data cannot widen the window.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_tint->watch(c);
        return c;
    };
    cmbCurrency = combo(QStringLiteral("cmbCurrency"));
    cmbType = combo(QStringLiteral("cmbType"));
    cmbTerms = combo(QStringLiteral("cmbTerms"));
    cmbTaxCode = combo(QStringLiteral("cmbTaxCode"));
    cmbTaxItem = combo(QStringLiteral("cmbTaxItem"));
    const QList<QPair<QString, QWidget *>> termRows = {
        {QStringLiteral("C&urrency:"), cmbCurrency},  {QStringLiteral("T&ype:"), cmbType},
        {QStringLiteral("PaymentTe&rms:"), cmbTerms}, {QStringLiteral("Tax Co&de:"), cmbTaxCode},
        {QStringLiteral("Tax A&gency:"), cmbTaxItem},
    };
    for (const auto &[caption, w] : termRows) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(w);
        // An empty grid already reports one row, so the first list goes to row 1 and row 0 stays
        // empty.
        const int r = terms->rowCount();
        terms->addWidget(l, r, 0);
        terms->addWidget(w, r, 1, 1, 4);
    }
    {
        QLineEdit *credit = box(30, QStringLiteral("CreditLimit"));
        // The box captioned Discount edits the CurrBalance column. The balance shown at the bottom
        // of the window is a separate text from editor.balanceText().
        QLineEdit *discount = box(35, QStringLiteral("CurrBalance"));
        QLineEdit *resale = box(20, QStringLiteral("ResaleNumber"));
        credit->setAlignment(Qt::AlignRight);
        discount->setAlignment(Qt::AlignRight);
        // The credit limit and the discount share a row, so that the
        // window fits a 768-pixel screen under its title bar.
        int r = terms->rowCount();
        auto *l = new QLabel(QStringLiteral("Credit Limit"), this);
        l->setBuddy(credit);
        terms->addWidget(l, r, 0);
        terms->addWidget(credit, r, 1);
        l = new QLabel(QStringLiteral("Di&scount:"), this);
        l->setBuddy(discount);
        terms->addWidget(l, r, 2);
        terms->addWidget(discount, r, 3);
        terms->addWidget(new QLabel(QStringLiteral("%"), this), r, 4);
        ++r;
        l = new QLabel(QStringLiteral("Resale No."), this);
        l->setBuddy(resale);
        terms->addWidget(l, r, 0);
        terms->addWidget(resale, r, 1, 1, 4);
    }
    terms->setColumnStretch(1, 1);
    terms->setColumnStretch(3, 1);
    middle->addLayout(terms, 1);

    // The job widgets are children of this frame, so Check1_Click() shows or hides them together
    // by switching the frame.
    fraJob = named(new QGroupBox(QStringLiteral("Job"), this), QStringLiteral("fraJob"));
    auto *job = new QGridLayout(fraJob);
    QLineEdit *jobDesc = box(31, QStringLiteral("JobDesc"));
    jobDesc->setParent(fraJob);
    cmbJobType = combo(QStringLiteral("cmbJobType"));
    cmbJobStatus = combo(QStringLiteral("cmbJobStatus"));
    cmbJobType->setParent(fraJob);
    cmbJobStatus->setParent(fraJob);
    // Without a button the field spans two columns; with one it leaves the last column free for
    // it, which keeps the right edges aligned.
    auto jobRow = [job, this](const QString &caption, QWidget *w, QWidget *button = nullptr) {
        auto *l = new QLabel(caption, fraJob);
        l->setBuddy(w);
        const int r = job->rowCount();
        job->addWidget(l, r, 0);
        job->addWidget(w, r, 1, 1, button ? 1 : 2);
        if (button)
            job->addWidget(button, r, 2);
    };
    jobRow(QStringLiteral("Job Description"), jobDesc);
    jobRow(QStringLiteral("Job Type"), cmbJobType);
    jobRow(QStringLiteral("Job Status"), cmbJobStatus);
    // The numbers 32, 33 and 34 tie these boxes to their date buttons in the connections below.
    QLineEdit *start = box(32, QStringLiteral("JobStartDate"));
    QLineEdit *projected = box(33, QStringLiteral("JobProjectedEndDate"));
    QLineEdit *end = box(34, QStringLiteral("JobEndDate"));
    for (QLineEdit *d : {start, projected, end})
        d->setParent(fraJob);
    cmdStartdate = dateButton(fraJob, QStringLiteral("cmdStartdate"));
    cmdProjected = dateButton(fraJob, QStringLiteral("cmdProjected"));
    cmdEndDate = dateButton(fraJob, QStringLiteral("cmdEndDate"));
    jobRow(QStringLiteral("Start Date"), start, cmdStartdate);
    jobRow(QStringLiteral("Projected End"), projected, cmdProjected);
    jobRow(QStringLiteral("End Date"), end, cmdEndDate);
    job->setColumnStretch(1, 1);
    middle->addWidget(fraJob, 1);
    fields->addLayout(middle);

    txtComments = named(new QPlainTextEdit(this), QStringLiteral("txtFields1_19"));
    txtComments->setTabChangesFocus(true);
    txtComments->setPlaceholderText(QStringLiteral("Comments"));
    // Two lines at least; the box takes the room the window has to spare.
    txtComments->setMinimumHeight(txtComments->fontMetrics().lineSpacing() * 2 + 12);
    m_tint->watch(txtComments);
    fields->addWidget(txtComments, 1);
    outer->addWidget(new ScrollingBody(body, this), 1);

    // Label template, print, inactive flag and balance.
    auto *bottom = new QHBoxLayout;
    chkInactive = named(new QCheckBox(QStringLiteral("&Inactive"), this), QStringLiteral("chkFields_1"));
    cmdLabelTemplate = named(new QPushButton(QStringLiteral("Label Template"), this), QStringLiteral("cmdLabelTemplate"));
    // Enabled once a layout designer is registered.
    cmdLabelTemplate->setEnabled(Module1::TemplateDesignerAvailable());
    cmdLabelTemplate->setAutoDefault(false);
    cmbTemplate = combo(QStringLiteral("cmbTemplate"));
    cmdPrint = named(new QPushButton(QStringLiteral("&Print"), this), QStringLiteral("cmdPrint"));
    cmdPrint->setAutoDefault(false);
    connect(cmdPrint, &QPushButton::clicked, this, &CustDet::cmdPrint_Click);
    connect(cmdLabelTemplate, &QPushButton::clicked, this, &CustDet::cmdLabelTemplate_Click);
    lblBalanceCaption = named(new QLabel(QStringLiteral("Current Balance"), this), QStringLiteral("lblLabels_3"));
    lblBalance = named(new QLabel(this), QStringLiteral("lblBalance"));
    lblBalance->setMinimumWidth(lblBalance->fontMetrics().horizontalAdvance(QStringLiteral("-000,000,000.00")));
    lblBalance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bottom->addWidget(chkInactive);
    bottom->addSpacing(12);
    bottom->addWidget(cmdLabelTemplate);
    bottom->addWidget(cmbTemplate, 1);
    bottom->addWidget(cmdPrint);
    bottom->addStretch(1);
    bottom->addWidget(lblBalanceCaption);
    bottom->addWidget(lblBalance);
    outer->addLayout(bottom);

    auto *buttons = new QHBoxLayout;
    StatusLine1 = named(new StatusLine(this), QStringLiteral("StatusLine1"));
    cmdOK = named(new QPushButton(QStringLiteral("&OK"), this), QStringLiteral("cmdOK"));
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), QStringLiteral("cmdCancel"));
    cmdHelp = named(new QPushButton(QStringLiteral("Help"), this), QStringLiteral("cmdHelp"));
    // No help file ships with the program.
    cmdHelp->setEnabled(false);
    // Enter presses OK. The other push buttons turn autoDefault off, because otherwise one of them
    // would become the default when it takes the focus.
    cmdOK->setDefault(true);
    cmdCancel->setAutoDefault(false);
    cmdHelp->setAutoDefault(false);
    buttons->addWidget(StatusLine1, 1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    outer->addLayout(buttons);

    // Tab order follows the screen: names, parent, addresses, terms, job, comments, bottom row, buttons.
    QList<QWidget *> order;
    for (int i : {1, 0, 2, 3, 7, 5, 12, 25, 6, 17, 4, 18})
        order << txtFields1.value(i);
    order << Check1 << cmdCustomer;
    for (int i : {8, 9, 10, 11, 21, 22, 23, 24})
        order << txtFields1.value(i);
    order << cmdCopy;
    for (int i : {13, 14, 15, 16, 26, 27, 28, 29})
        order << txtFields1.value(i);
    order << cmbCurrency << cmbType << cmbTerms << cmbTaxCode << cmbTaxItem << txtFields1.value(30)
          << txtFields1.value(35) << txtFields1.value(20) << txtFields1.value(31) << cmbJobType << cmbJobStatus
          << txtFields1.value(32) << cmdStartdate << txtFields1.value(33) << cmdProjected << txtFields1.value(34)
          << cmdEndDate << txtComments << chkInactive << cmdLabelTemplate << cmbTemplate << cmdPrint << cmdOK
          << cmdCancel << cmdHelp;
    // setTabOrder() links one pair at a time, so the pairs have to run from front to back to form
    // a single chain.
    for (int i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    // As large as its fields need, the comments three lines high (a window
    // is otherwise opened at two thirds of the screen, its fields scrolled);
    // shown, it is kept on the screen.
    const int around = sizeHint().height() - body->sizeHint().height();
    resize(sizeHint().width(),
           around + body->minimumSizeHint().height() + txtComments->fontMetrics().lineSpacing());

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdCopy, &QPushButton::clicked, this, [this] { cmdCopy_Click(); });
    connect(cmdCustomer, &QToolButton::clicked, this, [this] { cmdCustomer_Click(); });
    connect(cmdStartdate, &QToolButton::clicked, this, [this] { pickDate(txtFields1.value(32)); });
    connect(cmdProjected, &QToolButton::clicked, this, [this] { pickDate(txtFields1.value(33)); });
    connect(cmdEndDate, &QToolButton::clicked, this, [this] { pickDate(txtFields1.value(34)); });
    connect(Check1, &QCheckBox::toggled, this, [this] { Check1_Click(); });
    // toggled is also emitted when showRow() calls setChecked(), so without the guard loading an
    // inactive record would count as an edit.
    connect(chkInactive, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading)
            return;
        // The Inactive box is stored in the Hold column as 1 or 0.
        editor.setValue(QStringLiteral("Hold"), on ? 1 : 0);
        markChanged();
    });
    // textChanged is emitted for setPlainText() too, unlike textEdited of the line boxes, so the
    // guard is needed while a record is shown.
    connect(txtComments, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        editor.setValue(QStringLiteral("Comments"), txtComments->toPlainText());
        markChanged();
    });
    connect(txtFields1.value(0), &QLineEdit::editingFinished, this, [this] {
        // The company name is trimmed when the box is left.
        QLineEdit *b = txtFields1.value(0);
        if (b->text() != b->text().trimmed()) {
            // setText() does not reach the edit handler, so the trimmed name is stored by hand on
            // the next line.
            b->setText(b->text().trimmed());
            editor.setValue(QStringLiteral("CompanyName"), b->text());
        }
    });
    // activated reports choices by the user and not setCurrentIndex(), so selecting entries from
    // code does not store anything. It also fires when the current entry is chosen again.
    for (QComboBox *c : {cmbCurrency, cmbType, cmbTerms, cmbTaxCode, cmbTaxItem, cmbJobType, cmbJobStatus,
                         cmbTemplate})
        connect(c, &QComboBox::activated, this, [this, c](int index) { listChosen(c, index); });
}

// Fits the dialog to the record's kind. It must run after editor.Load() and before showRow(),
// which reads the name box through the column set here.
void CustDet::applyMode()
{
    const bool vendor = editor.isVendor();
    setWindowTitle(vendor ? QStringLiteral("Vendor") : QStringLiteral("Customer"));
    if (vendor) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, VendorColour);
        setPalette(pal);
        setAutoFillBackground(true);
    }
    lblParent->setText(vendor ? QStringLiteral("Parent Vendor") : QStringLiteral("Parent Customer"));
    // A vendor's name lives in its own column: the name box reads and writes it.
    for (auto &[b, column] : m_lines)
        if (column == QLatin1String("CustomNomer") || column == QLatin1String("VendorNomer"))
            column = editor.numberColumn();
    // The name caption is made from editor.mode(), so it is rebuilt now that the kind is known.
    Check1_Click();
}

// Loads the record and returns false when the database reports an error, after telling the user.
// The order matters: the kind must be known before the lists are filled, since vendors and
// customers have different types, and the lists must be filled before showRow() can select entries
// by key.
bool CustDet::Form_Load()
{
    m_loading = true;
    try {
        editor.Load();
        applyMode();
        fillLists();
        showRow();
    } catch (const ado::Error &e) {
        // The guard is lifted here as well; left set, it would make the handlers ignore later
        // edits.
        m_loading = false;
        pbNeedSave = false;
        Dialogs::MsgBox(e.description(), Dialogs::Critical, editor.mode());
        Module1::ShowConnectionErrors();
        return false;
    }
    StatusLine1->setStext(pbNew ? CustomerEditorTexts::NewStatus : CustomerEditorTexts::EditStatus);
    pbNeedSave = false;
    // A disabled OK stands for "nothing changed yet": markChanged() enables it and reject() reads
    // it to decide whether to ask.
    cmdOK->setEnabled(false);
    // Without the right the record can be looked at, not saved.
    cmdOK->setVisible(maySave());
    Module1::ApplyFontSettings(this);
    m_loading = false;
    return true;
}

// The entries must be in place before showRow() runs, because it selects them by key.
// m_taxItemWidth is handed over here and again when listChosen() passes on a tax item choice.
void CustDet::fillLists()
{
    Module1::FillCurrencyCombo(cmbCurrency);
    if (editor.isVendor())
        Module1::FillVendorTypeCombo(cmbType);
    else
        Module1::FillCustomerTypeCombo(cmbType);
    Module1::FillPaymentTermCombo(cmbTerms);
    Module1::FillTaxCodeCombo(cmbTaxCode);
    Module1::FillTaxItemCombo(cmbTaxItem, m_taxItemWidth);
    Module1::FillJobTypeCombo(cmbJobType);
    // The job statuses come from a list in the program, so the box is emptied here first; a second
    // load would otherwise append them again.
    cmbJobStatus->clear();
    for (const auto &[text, number] : JobStatuses())
        cmbJobStatus->addItem(text, number);
    Module1::FillTemplateCombo(cmbTemplate, editor.mode());
}

// Copies the record into the widgets. Form_Load() calls it with m_loading set, which keeps the
// check boxes and the comments from writing their values back.
void CustDet::showRow()
{
    for (const auto &[b, column] : std::as_const(m_lines)) {
        const QVariant v = editor.value(column);
        // Dates are shown in the same format the edit handler and pickDate() parse, so a date that
        // is shown can be read back.
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
            b->setText(v.toDate().toString(Module1::DateFormat(true)));
        else if (v.typeId() == QMetaType::Double)
            b->setText(QLocale::c().toString(v.toDouble(), 'g', 15));
        else
            b->setText(Module1::NzText(v).toString());
        // Limits typing to the column's length. A result of 0 or less leaves the box's limit as it
        // was.
        if (const int n = editor.maxLength(column); n > 0)
            b->setMaxLength(n);
    }
    txtComments->setPlainText(editor.text(QStringLiteral("Comments")));
    chkInactive->setChecked(Module1::NzBool(editor.value(QStringLiteral("Hold"))));

    auto select = [](QComboBox *c, const QVariant &value) {
        QVariant k = Module1::NzNumber(value);
        // A negative index means the key is not in the list. It is tested first, so isAddNew() is
        // not asked about an entry that does not exist.
        const int i = Module1::SelectComboByKey(c, k);
        // A record without a choice shows an empty list, not the add command.
        if (i < 0 || isAddNew(c, i))
            c->setCurrentIndex(-1);
    };
    select(cmbCurrency, editor.value(QStringLiteral("CurrKey")));
    select(cmbType, editor.value(QStringLiteral("CustomerType")));
    select(cmbTerms, editor.value(QStringLiteral("Terms")));
    select(cmbTaxCode, editor.value(QStringLiteral("SalesTaxCode")));
    select(cmbTaxItem, editor.value(QStringLiteral("ItemSalesTax")));
    select(cmbJobType, editor.value(QStringLiteral("JobType")));
    select(cmbJobStatus, editor.value(QStringLiteral("JobStatus")));
    const int templateKey = int(Module1::NzDouble(editor.value(QStringLiteral("TemplateKey"))));
    // The record's template is selected if its key is above 0 and still listed. Otherwise the
    // entry at index 2 stands in, provided the list has at least three. For example, key 7 missing
    // from a list of five selects index 2 and puts that entry's key in the record.
    const int ti = cmbTemplate->findData(templateKey);
    if (templateKey > 0 && ti >= 0) {
        cmbTemplate->setCurrentIndex(ti);
    } else if (cmbTemplate->count() > 2) {
        // The third entry; when that is the closing "<Add new>" the record
        // keeps no template (key 0) and nothing opens until the user chooses it.
        cmbTemplate->setCurrentIndex(2);
        // Stored without marking a change, so this substitute alone does not enable OK or cause a
        // question on closing.
        editor.setValue(QStringLiteral("TemplateKey"), isAddNew(cmbTemplate, 2) ? QVariant(0) : cmbTemplate->currentData());
    } else {
        cmbTemplate->setCurrentIndex(-1);
    }

    lblBalance->setText(editor.balanceText());
    QPalette pal = lblBalance->palette();
    // The normal colour is set explicitly as well, because a label that turned red for one record
    // would stay red for the next.
    pal.setColor(QPalette::WindowText, editor.balanceRed() ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    lblBalance->setPalette(pal);

    txtCustomer->setText(editor.parentText);
    // setChecked() emits toggled just when the state changes, so Check1_Click() is called directly
    // afterwards to set the dependent widgets in either case.
    Check1->setChecked(editor.branch);
    Check1_Click();
    // The label shows the stored record.
    cmdPrint->setEnabled(pbInvKey > 0);
}

// Enabling OK is also how the dialog remembers unsaved changes; see reject().
void CustDet::markChanged()
{
    if (!m_loading)
        cmdOK->setEnabled(true);
}

void CustDet::Check1_Click()
{
    const bool on = Check1->isChecked();
    // While loading, the record decides and the box follows. applyMode() calls this method before
    // showRow() has set the box, so without the test the old check state would overwrite the
    // branch flag just loaded.
    if (!m_loading)
        editor.branch = on;
    txtCustomer->setEnabled(on);
    cmdCustomer->setEnabled(on);
    lblParent->setEnabled(on);
    fraJob->setVisible(on);
    lblName->setText(on ? QStringLiteral("Job &Name") : editor.mode() + QStringLiteral(" &Name"));
}

// Stores the key of a chosen list entry in the matching column. Types and job types call a helper
// just for the add command, while terms, tax code, tax item and template pass each choice through
// their helper and store what it returns.
void CustDet::listChosen(QComboBox *combo, int index)
{
    if (m_loading)
        return;
    // No entry counts as key 0. For types, job types and job statuses this key is stored as it is,
    // unless the add command was chosen.
    int key = index < 0 ? 0 : combo->itemData(index).toInt();
    if (combo == cmbType) {
        if (isAddNew(combo, index)) {
            // For the add command, key starts again from the record's present type, so the record
            // keeps that type if the helper leaves key alone.
            key = int(Module1::NzDouble(editor.value(QStringLiteral("CustomerType"))));
            if (editor.isVendor())
                Module1::AddNewVendorTypeFromCombo(combo, key);
            else
                Module1::AddNewCustomerTypeFromCombo(combo, key);
        }
        editor.setValue(QStringLiteral("CustomerType"), key);
    } else if (combo == cmbJobType) {
        if (isAddNew(combo, index)) {
            key = int(Module1::NzDouble(editor.value(QStringLiteral("JobType"))));
            Module1::AddNewJobTypeFromCombo(combo, key);
        }
        editor.setValue(QStringLiteral("JobType"), key);
    } else if (combo == cmbTerms) {
        // The helper gets the key still stored in the record, not the one just chosen; it finds
        // the choice in the list itself.
        key = int(Module1::NzDouble(editor.value(QStringLiteral("Terms"))));
        const int chosen = Module1::AddNewPaymentTermFromCombo(combo, key, QString());
        editor.setValue(QStringLiteral("Terms"), chosen);
    } else if (combo == cmbTaxCode) {
        key = int(Module1::NzDouble(editor.value(QStringLiteral("SalesTaxCode"))));
        editor.setValue(QStringLiteral("SalesTaxCode"), Module1::AddNewTaxCodeFromCombo(combo, key));
    } else if (combo == cmbTaxItem) {
        key = int(Module1::NzDouble(editor.value(QStringLiteral("ItemSalesTax"))));
        editor.setValue(QStringLiteral("ItemSalesTax"), Module1::AddNewTaxItemFromCombo(combo, key, m_taxItemWidth));
    } else if (combo == cmbJobStatus) {
        editor.setValue(QStringLiteral("JobStatus"), key);
    } else if (combo == cmbTemplate) {
        QVariant current = editor.value(QStringLiteral("TemplateKey"));
        editor.setValue(QStringLiteral("TemplateKey"),
                        Module1::AddNewTemplateFromCombo(combo, current, editor.mode(), 0, 0));
    }
    // The currency is taken at save.
    markChanged();
}

// Copies inside the record first and then refreshes the shipping boxes from it. Typed text is
// stored at once, so an address entered a moment ago is included.
void CustDet::cmdCopy_Click()
{
    editor.CopyBillingToShipping();
    m_loading = true;
    for (const auto &[b, column] : std::as_const(m_lines))
        if (column.startsWith(QLatin1String("Shipp")))
            b->setText(editor.text(column));
    // The guard must be off before markChanged(), which does nothing while it is set.
    m_loading = false;
    markChanged();
}

void CustDet::cmdCustomer_Click()
{
    // The parent is chosen in the picker of the same kind; a record is never its own parent.
    try {
        bool ok = false;
        // -1 is passed to the picker when the record has no parent yet.
        const int current = editor.parentKey > 0 ? editor.parentKey : -1;
        const int key = MasterDataUi::pickRecord(this, editor.isVendor() ? QStringLiteral("Vendor") : QStringLiteral("Customer"),
                                                 current, QString(), &ok);
        // A new record has no key of its own to compare with, so 0 is used and any positive choice
        // passes. For stored record 12, picking 12 is ignored without a message.
        const int own = pbNew ? 0 : pbInvKey;
        if (ok && key > 0 && key != own) {
            // setParent() comes first, because the box shows the parentText that belongs to the
            // new parent.
            editor.setParent(key);
            txtCustomer->setText(editor.parentText);
            markChanged();
        }
    } catch (const ado::Error &) {
        Module1::ShowConnectionErrors();
    }
}

// Lets the user pick a date for the given box, starting from the date in it, or from today when
// the box is empty or its text does not parse.
void CustDet::pickDate(QLineEdit *b)
{
    Calendar calendar(this);
    const QDate shown = QDate::fromString(b->text().trimmed(), Module1::DateFormat(true));
    calendar.setTekDate(shown.isValid() ? QVariant(shown) : QVariant(QDate::currentDate()));
    const QPoint at = b->mapToGlobal(QPoint(0, 0));
    // Places the calendar 4 pixels above the box, a third of its width to the left. With the box
    // at (600, 500) and a calendar of 240 by 200 it goes to (520, 296).
    calendar.move(at.x() - calendar.width() / 3, at.y() - calendar.height() - 4);
    calendar.exec();
    // With the flag unset, the box and the record stay as they were.
    if (!calendar.flag)
        return;
    b->setText(calendar.TekDate().toString(Module1::DateFormat(true)));
    // setText() does not emit textEdited, so it is emitted by hand. That runs the handler from
    // box(), which parses the date, stores it and marks the record changed.
    Q_EMIT b->textEdited(b->text());
}

void CustDet::openAddress(const QString &text)
{
    // An empty URL means the text is nothing that can be opened; the double-click then has no
    // effect and shows no message.
    const QUrl url = OpenableAddress(text);
    if (url.isEmpty())
        return;
    if (!openUrl(url))
        Dialogs::MsgBox(QStringLiteral("Can not open ") + url.toDisplayString());
}

// Asked twice: Form_Load() hides OK without the right, and cmdOK_Click() passes the answer on to
// editor.Save(). Administrators pass before the single rights are looked at.
bool CustDet::maySave() const
{
    // A new record is saved with the right to add customers or vendors, a
    // stored one with the right to edit them.
    if (Module1::IsAdmin)
        return true;
    if (pbNew)
        return editor.isVendor() ? Module1::RightVendorNew : Module1::RightCustomerNew;
    return editor.isVendor() ? Module1::RightVendorEdit : Module1::RightCustomerEdit;
}

// Saves the record and closes the dialog on success. On refusal it shows the message from the
// outcome, moves the focus and stays open with the edits kept.
void CustDet::cmdOK_Click()
{
    CustomerEditor::SaveInput in;
    // A list with nothing selected gives key 0.
    in.currencyKey = cmbCurrency->currentIndex() >= 0 ? cmbCurrency->currentData().toInt() : 0;
    in.templateKey = cmbTemplate->currentIndex() >= 0 ? cmbTemplate->currentData().toInt() : 0;
    in.mayEdit = maySave();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const MasterData::SaveOutcome out = editor.Save(in);
    // The wait cursor is taken off before the message box below, where the user has to click.
    QApplication::restoreOverrideCursor();
    if (!out.saved) {
        Dialogs::MsgBox(out.message, out.critical ? int(Dialogs::Critical) : int(Dialogs::OkOnly), out.title);
        if (out.critical)
            Module1::ShowConnectionErrors();
        QWidget *focus = nullptr;
        // The parent is no text box and so is not in m_lines; it needs its own case, and the focus
        // goes to the button that opens the picker.
        if (out.focus == QLatin1String("Parent"))
            focus = cmdCustomer;
        // Other outcomes name a column. For a vendor the name box is found too, since applyMode()
        // has put the vendor's column into m_lines. If nothing matches, the focus stays where it
        // is.
        for (const auto &[b, column] : std::as_const(m_lines))
            if (column == out.focus)
                focus = b;
        if (focus)
            focus->setFocus();
        return;
    }
    // accept() does not go through reject(), so a saved record closes without the question about
    // unsaved changes.
    accept();
}

void CustDet::cmdCancel_Click()
{
    reject();
}

// Cancel, Escape and the window's close button all end up here, as QDialog turns the last two into
// reject(), so the question is asked in one place.
void CustDet::reject()
{
    // Asks when there are changes that could be saved. Where OK is hidden for lack of the right,
    // the dialog closes without asking.
    if (cmdOK->isEnabled() && cmdOK->isVisible() && !Module1::ConfirmCloseWithoutSave())
        return;
    pbNeedSave = false;
    QDialog::reject();
}

void CustDet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Box 1 is the name box. Typing starts there each time the window is shown.
    txtFields1.value(1)->setFocus();
}

bool CustDet::eventFilter(QObject *watched, QEvent *event)
{
    // Double-clicking a box whose text contains a dot tries to open it as an address. This covers
    // the boxes made by box(), not just Email and Web; OpenableAddress() decides what qualifies.
    // The event is not consumed here.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (auto *b = qobject_cast<QLineEdit *>(watched); b && b->text().contains(QLatin1Char('.')))
            openAddress(b->text());
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the record's label ----------------------------------------------------------

void CustDet::cmdPrint_Click()
{
    try {
        // A blank record, or one not stored yet, has no label to show.
        const QString number = Module1::NzText(editor.value(editor.isVendor() ? QStringLiteral("VendorNomer")
                                                                              : QStringLiteral("CustomNomer")))
                                   .toString();
        // Leaves quietly when there is nothing to print, before a request is built.
        if (number.isEmpty() || pbInvKey <= 0)
            return;
        PreviewRequest request;
        // The mode text plus "Label" names the kind of label; cmdLabelTemplate_Click() opens the
        // designer with the same string.
        request.pbRegim = editor.mode() + QStringLiteral("Label");
        // The key and the number describe the same record, so both lists hold one entry.
        request.PrintKeys = {qint32(pbInvKey)};
        request.PrintNumbers = {number};
        request.owner = this;
        PreviewOutput::labelPreview(request);
    } catch (const std::exception &e) {
        // Takes off a wait cursor that may still be set when the exception arrives; with none set
        // the call does nothing.
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

// Opens the designer on the chosen template. The record changes just when the designer returns a
// key that differs from the one selected before; no key, or the same one, leaves list and record
// alone.
void CustDet::cmdLabelTemplate_Click()
{
    const int chosenKey = cmbTemplate->currentData().toInt();
    const std::optional<int> key = Module1::OpenChosenLabelTemplate(cmbTemplate, editor.mode() + QStringLiteral("Label"), this);
    if (!key || *key == chosenKey)
        return;
    // The designer ended on another template: the record takes it.
    try {
        // The list is refilled before the search, so that a template missing from the old entries
        // can be found.
        Module1::FillTemplateCombo(cmbTemplate, editor.mode());
        cmbTemplate->setCurrentIndex(cmbTemplate->findData(*key));
        // Selecting from code does not trigger listChosen(), so the key is stored and the change
        // marked by hand.
        editor.setValue(QStringLiteral("TemplateKey"), *key);
        markChanged();
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

#include "moc_CustDet.cpp"
