/*
 * Lets the user edit one return ticket together with the documents linked to it, and offers a
 * small dialog for choosing the kind of document to add. Form_Load reads the ticket into m_ticket
 * and m_links, the show methods copy these to the boxes and grids, readBoxes copies the boxes
 * back, and a save writes both. Grid rows and m_links keep the same order, so a row number serves
 * as a list index. m_ready is off while code fills the controls, so that their signals do not
 * count as edits. Form_Load must run after pbRegim, pbNew and pbInvKey are set and before the
 * window is used.
 */
#include "payments/ui/CustomerRMA.h"

#include "core/DocumentChanges.h"
#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Money.h"
#include "core/Session.h"
#include "core/Twips.h"
#include "core/ui/Calendar.h"
#include "core/ui/FontSettings.h"
#include "core/ui/GridColumns.h"
#include "core/ui/ListFillers.h"
#include "core/ui/Module1Widgets.h"
#include "core/CommandRegistry.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/Transaction.h"
#include "rendering/ui/PreviewCommands.h"
#include "templates/store/TemplateStore.h"

#include <QCheckBox>
#include <QPalette>
#include <QCloseEvent>
#include <QEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Used both to write and to read the date boxes, so a date put in a box by code reads back as the
// same date.
const char *const kDateFormat = "MM/dd/yyyy";

// Link grid columns, as the link query reads them.
enum LinkColumn {
    // The order must match the header labels and the cells that showLinks appends. ColFirstHidden
    // comes out as 9, so columns 9 to 17 hold the nine document keys and make up the 18 of
    // ColumnCount.
    ColPKey, ColRMAkey, ColDocName, ColDocN, ColDocNumber, ColDocDate, ColCompany, ColDocTotal, ColComments,
    ColFirstHidden, ColumnCount = 18
};

// Hands the widget back with its own type, so that creating, naming and assigning it fit in one
// statement.
template <class W>
W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// An invalid date becomes an empty box, and dateFrom turns the empty box back into an invalid
// date, so a missing date survives showing and reading.
QString dateText(const QDate &d)
{
    return d.isValid() ? d.toString(QLatin1String(kDateFormat)) : QString();
}

// Text that does not fit the format, an empty box included, gives an invalid QDate. Callers that
// need a real date test isValid first, as pickDate does.
QDate dateFrom(const QLineEdit *box)
{
    return QDate::fromString(box->text().trimmed(), QLatin1String(kDateFormat));
}

void message(QWidget *, const QString &text, const QString &title = {})
{
    Dialogs::MsgBox(text, Dialogs::OkOnly, title);
}

// Status 6 gives a pale green, status 1 a pale red, and other values the default tooltip
// background. That last colour is taken from a fresh QPalette rather than from the combo, whose
// own palette may still carry the colour of the status before.
void colourStatus(QComboBox *combo, int status)
{
    QPalette p = combo->palette();
    const QColor colour = status == 6   ? QColor(192, 255, 192)
                          : status == 1 ? QColor(255, 192, 192)
                                        : QPalette().color(QPalette::ToolTipBase);
    // Both roles are set because styles differ in which one they paint a combo box with.
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Button, colour);
    combo->setPalette(p);
    combo->setAutoFillBackground(true);
}

}

// ---- New RMA transaction --------------------------------------------------------------

frmRMAtransaction::frmRMAtransaction(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRMAtransaction"));
    setWindowTitle(QStringLiteral("New RMA transaction"));
    auto *layout = new QVBoxLayout(this);
    // Options are numbered from 1, the same numbers Rma::kindOf takes, so the number chosen here
    // can be passed straight back to it.
    for (int i = 1; i <= Rma::kindCount; ++i) {
        optTransaction[i] = new QRadioButton(QString::fromLatin1(Rma::kindOf(i).caption), this);
        optTransaction[i]->setObjectName(QStringLiteral("optTransaction%1").arg(i));
        layout->addWidget(optTransaction[i]);
        // The double-click arrives at the radio button and not at the dialog, so the dialog has to
        // watch each button to see it.
        optTransaction[i]->installEventFilter(this);
    }
    OKButton = named(new QPushButton(QStringLiteral("OK"), this), "OKButton");
    CancelButton = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton");
    OKButton->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &frmRMAtransaction::choose);
    // Sets -1 explicitly, the value that exec also starts from, so leaving by this button and
    // leaving by Escape give the caller the same result.
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        pbTransaction = -1;
        QDialog::reject();
    });
}

// Prepares the options from pbOption, which the caller sets beforehand, and leaves the answer in
// pbTransaction: -1 when cancelled, 0 when OK is pressed with no option checked, otherwise the
// option's number.
int frmRMAtransaction::exec()
{
    for (int i = 1; i <= Rma::kindCount; ++i) {
        // An exclusive radio button that is checked cannot be unchecked by code, so exclusivity is
        // lifted while the marks are set. With pbOption at 0, for instance, this leaves the whole
        // group unchecked.
        optTransaction[i]->setAutoExclusive(false);
        optTransaction[i]->setChecked(i == pbOption);
        optTransaction[i]->setAutoExclusive(true);
    }
    if (pbOption >= 1 && pbOption <= Rma::kindCount)
        optTransaction[pbOption]->setFocus();
    // Must come before the event loop starts: Escape closes the dialog without passing through
    // choose or the Cancel handler, and a choice from an earlier run would otherwise still stand.
    pbTransaction = -1;
    return QDialog::exec();
}

bool frmRMAtransaction::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click on an option chooses it, as OK does.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (auto *option = qobject_cast<QRadioButton *>(watched)) {
            option->setChecked(true);
            choose();
            // Returning true keeps the event from the radio button, since the dialog has already
            // been accepted at this point.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmRMAtransaction::choose()
{
    // Stays 0 if the loop finds no checked option. The ticket window treats 0 like a cancel,
    // because it goes on only for numbers above 0.
    pbTransaction = 0;
    for (int i = 1; i <= Rma::kindCount; ++i)
        if (optTransaction[i]->isChecked()) {
            pbTransaction = i;
            break;
        }
    accept();
}

// ---- the ticket window ----------------------------------------------------------------

CustomerRMA::CustomerRMA(QWidget *parent)
    : QDialog(parent), m_linkModel(new QStandardItemModel(this)), m_returnedModel(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("CustomerRMA"));
    setWindowTitle(QStringLiteral("Return Merchandise Authorization  Ticket"));
    setSizeGripEnabled(true);
    // The two models already exist here, made in the initializer list with this window as parent,
    // because buildWindow hands them to the grids and connects to the link model.
    buildWindow();
}

// Creates the controls and connects them, but loads no data. The handlers connected here test
// m_ready where a change made by code could set them off, so they stay quiet until Form_Load has
// finished.
void CustomerRMA::buildWindow()
{
    auto *layout = new QVBoxLayout(this);

    // Command strip.
    cmdPrint = named(new QPushButton(QStringLiteral("&Print"), this), "cmdPrint");
    cmdUpdate = named(new QPushButton(QStringLiteral("&Save"), this), "cmdUpdate");
    cmdTemplate = named(new QPushButton(QStringLiteral("&Template"), this), "cmdTemplate");
    cmdClose = named(new QPushButton(QStringLiteral("&Close"), this), "cmdClose");
    auto *heading = new QLabel(QStringLiteral("RMA Ticket"), this);
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    heading->setFont(big);
    auto *strip = new QHBoxLayout;
    strip->addWidget(heading);
    strip->addStretch(1);
    for (QPushButton *b : {cmdPrint, cmdUpdate, cmdTemplate, cmdClose})
        strip->addWidget(b);
    layout->addLayout(strip);

    // Header.
    fraHeader = named(new QGroupBox(this), "fraHeader");
    auto *g = new QGridLayout(fraHeader);
    // The boxes are children of fraHeader, which owns them, and the findChildren call further down
    // reaches them through it.
    auto box = [this](const char *name) { return named(new QLineEdit(fraHeader), name); };
    txtNumber = box("txtNumber");
    txtCustomer = box("txtCustomer");
    txtCustomer->setReadOnly(true);
    // Wide enough for a customer's full name, a job's included.
    txtCustomer->setMinimumWidth(txtCustomer->fontMetrics().horizontalAdvance(QString(26, QLatin1Char('n'))));
    txtGroup = box("txtGroup");
    txtFirstName = box("txtFirstName");
    txtLastName = box("txtLastName");
    txtPurchaseInvoice = box("txtPurchaseInvoice");
    txtOpenedBy = box("txtOpenedBy");
    txtClosedBy = box("txtClosedBy");
    txtShip1 = box("txtShip1");
    txtShip2 = box("txtShip2");
    txtCity = box("txtCity");
    txtState = box("txtState");
    txtZip = box("txtZip");
    txtCountry = box("txtCountry");
    txtIssued = box("txtIssued");
    txtClosed = box("txtClosed");
    txtPurchased = box("txtPurchased");
    // QLineEdit applies its maximum length to text set by code too. A city of 60 characters taken
    // from a customer record is therefore shown, and later read back by readBoxes, as its first 50
    // characters.
    for (QLineEdit *b : {txtNumber, txtPurchaseInvoice, txtFirstName, txtLastName, txtShip1, txtCity, txtState, txtZip,
                         txtCountry})
        b->setMaxLength(50);
    for (QLineEdit *b : {txtOpenedBy, txtClosedBy, txtGroup, txtShip2})
        b->setMaxLength(150);
    // A date box shows its whole date.
    const int dateWidth = fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 14;
    for (QLineEdit *b : {txtIssued, txtClosed, txtPurchased}) {
        b->setMaxLength(10);
        b->setPlaceholderText(QStringLiteral("mm/dd/yyyy"));
        b->setMinimumWidth(dateWidth);
    }
    cmdCustomer = named(new QPushButton(QStringLiteral("..."), fraHeader), "cmdCustomer");
    cmdIssued = named(new QPushButton(QStringLiteral("..."), fraHeader), "cmdIssued");
    cmdClosed = named(new QPushButton(QStringLiteral("..."), fraHeader), "cmdClosed");
    cmdPurchased = named(new QPushButton(QStringLiteral("..."), fraHeader), "cmdPurchased");
    for (QPushButton *b : {cmdCustomer, cmdIssued, cmdClosed, cmdPurchased}) {
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
        // Push buttons in a dialog are auto-default, so Enter typed in a box could press one of
        // them. Switching this off keeps Enter from opening a calendar or the customer list.
        b->setAutoDefault(false);
    }
    cmdCustomer->setToolTip(QStringLiteral("Customer"));
    for (QPushButton *b : {cmdIssued, cmdClosed, cmdPurchased})
        b->setToolTip(QStringLiteral("Calendar"));
    cmbStatus = named(new QComboBox(fraHeader), "cmbStatus");
    cmbWarehouse = named(new QComboBox(fraHeader), "cmbWarehouse");
    // Each location's name shows whole.
    cmbWarehouse->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmbWarehouse->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    chkWarranty = named(new QCheckBox(QStringLiteral("Under &Warranty"), fraHeader), "chkWarranty");

    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, fraHeader);
        l->setBuddy(buddy);
        return l;
    };
    auto withButton = [](QWidget *w, QPushButton *b) {
        auto *h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(w, 1);
        h->addWidget(b);
        return h;
    };
    // The current grid row. It is raised after each line of fields, so a new line can be put in
    // between without renumbering those below.
    int r = 0;
    g->addWidget(label(QStringLiteral("Return Ticket &#:"), txtNumber), r, 0);
    g->addWidget(txtNumber, r, 1);
    g->addWidget(label(QStringLiteral("St&atus"), cmbStatus), r, 2);
    g->addWidget(cmbStatus, r, 3);
    g->addWidget(label(QStringLiteral("&Issued"), txtIssued), r, 4);
    g->addLayout(withButton(txtIssued, cmdIssued), r, 5);
    ++r;
    g->addWidget(label(QStringLiteral("C&ustomer"), txtCustomer), r, 0);
    g->addLayout(withButton(txtCustomer, cmdCustomer), r, 1);
    g->addWidget(label(QStringLiteral("RMA &Group:"), txtGroup), r, 2);
    g->addWidget(txtGroup, r, 3);
    g->addWidget(label(QStringLiteral("Cl&osed"), txtClosed), r, 4);
    g->addLayout(withButton(txtClosed, cmdClosed), r, 5);
    ++r;
    g->addWidget(label(QStringLiteral("&First name"), txtFirstName), r, 0);
    g->addWidget(txtFirstName, r, 1);
    g->addWidget(label(QStringLiteral("&Last name"), txtLastName), r, 2);
    g->addWidget(txtLastName, r, 3);
    g->addWidget(label(QStringLiteral("Purc&hased"), txtPurchased), r, 4);
    g->addLayout(withButton(txtPurchased, cmdPurchased), r, 5);
    ++r;
    g->addWidget(label(QStringLiteral("In&voice#"), txtPurchaseInvoice), r, 0);
    g->addWidget(txtPurchaseInvoice, r, 1);
    g->addWidget(chkWarranty, r, 3);
    g->addWidget(label(QStringLiteral("From locatio&n"), cmbWarehouse), r, 4);
    g->addWidget(cmbWarehouse, r, 5);
    ++r;
    g->addWidget(label(QStringLiteral("Open by"), txtOpenedBy), r, 0);
    g->addWidget(txtOpenedBy, r, 1);
    g->addWidget(label(QStringLiteral("Closed by"), txtClosedBy), r, 2);
    g->addWidget(txtClosedBy, r, 3);
    ++r;
    g->addWidget(label(QStringLiteral("Shi&p to:"), txtShip1), r, 0);
    g->addWidget(txtShip1, r, 1);
    g->addWidget(txtShip2, r, 2, 1, 4);
    ++r;
    g->addWidget(label(QStringLiteral("City"), txtCity), r, 0);
    g->addWidget(txtCity, r, 1);
    g->addWidget(label(QStringLiteral("State"), txtState), r, 2);
    g->addWidget(txtState, r, 3);
    g->addWidget(label(QStringLiteral("Zip"), txtZip), r, 4);
    g->addWidget(txtZip, r, 5);
    ++r;
    g->addWidget(label(QStringLiteral("Country"), txtCountry), r, 0);
    g->addWidget(txtCountry, r, 1);
    g->setColumnStretch(1, 3);
    g->setColumnStretch(3, 3);
    g->setColumnStretch(5, 2);
    layout->addWidget(fraHeader);

    // Transaction strip.
    cmdNewTransaction = named(new QPushButton(QStringLiteral("&NewTransaction"), this), "cmdNewTransaction");
    cmdEditTransaction = named(new QPushButton(QStringLiteral("&Edit transaction"), this), "cmdEditTransaction");
    cmdRemove = named(new QPushButton(QStringLiteral("&Remove from ticket"), this), "cmdRemove");
    cmdDeleteTransaction = named(new QPushButton(QStringLiteral("&Delete transaction"), this), "cmdDeleteTransaction");
    auto *transactions = new QHBoxLayout;
    for (QPushButton *b : {cmdNewTransaction, cmdEditTransaction, cmdRemove, cmdDeleteTransaction}) {
        b->setAutoDefault(false);
        transactions->addWidget(b);
    }
    transactions->addStretch(1);
    layout->addLayout(transactions);

    // Link grid.
    grdDataGrid = named(new QTableView(this), "grdDataGrid");
    grdDataGrid->setModel(m_linkModel);
    grdDataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdDataGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid as a whole allows editing, while showLinks marks just the transaction name and
    // comments cells as editable. applyRights sets these triggers again according to the user's
    // rights.
    grdDataGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::AnyKeyPressed);
    QFont bold = grdDataGrid->horizontalHeader()->font();
    bold.setBold(true);
    grdDataGrid->horizontalHeader()->setFont(bold);
    grdDataGrid->setMinimumHeight(Twips::toPixels(1200));
    grdDataGrid->setWordWrap(false);
    grdDataGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Takes the larger of the fixed height and the font's height plus 8 pixels, so that a large
    // font is not cut off in the rows.
    grdDataGrid->verticalHeader()->setDefaultSectionSize(
        qMax(Twips::toPixels(250), grdDataGrid->fontMetrics().height() + 8));
    layout->addWidget(grdDataGrid, 4);

    // Returned items and comments.
    fraComments = named(new QGroupBox(this), "fraComments");
    auto *bottom = new QHBoxLayout(fraComments);
    auto *returnedSide = new QVBoxLayout;
    auto *returnedHeading = new QLabel(QStringLiteral("Returned Items"), fraComments);
    returnedSide->addWidget(returnedHeading);
    grdReturned = named(new QTableView(fraComments), "grdReturned");
    grdReturned->setModel(m_returnedModel);
    grdReturned->verticalHeader()->hide();
    grdReturned->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdReturned->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdReturned->setWordWrap(false);
    QFont italic = grdReturned->horizontalHeader()->font();
    italic.setItalic(true);
    grdReturned->horizontalHeader()->setFont(italic);
    returnedSide->addWidget(grdReturned, 1);
    auto *commentsSide = new QVBoxLayout;
    txtComments = named(new QPlainTextEdit(fraComments), "txtComments");
    auto *commentsLabel = new QLabel(QStringLiteral("Co&mments"), fraComments);
    commentsLabel->setBuddy(txtComments);
    commentsSide->addWidget(commentsLabel);
    commentsSide->addWidget(txtComments, 1);
    bottom->addLayout(returnedSide, 3);
    bottom->addLayout(commentsSide, 2);
    layout->addWidget(fraComments, 2);

    lblStatus = named(new QLabel(this), "lblStatus");
    lblStatus->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(lblStatus);

    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdPrint, &QPushButton::clicked, this, &CustomerRMA::cmdPrint_Click);
    connect(cmdTemplate, &QPushButton::clicked, this, [this] {
        // The request carries this window as owner and the ticket's pbRegim. It goes to the
        // registry given to this window if there is one, otherwise to the shared instance, the
        // same choice openEditor makes.
        TemplateDesignerRequest r;
        r.owner = this;
        r.pbRegim = pbRegim;
        (registry ? *registry : CommandRegistry::instance()).openEditor(r);
    });
    connect(cmdNewTransaction, &QPushButton::clicked, this, &CustomerRMA::cmdNewTransaction_Click);
    connect(cmdEditTransaction, &QPushButton::clicked, this, &CustomerRMA::cmdEditTransaction_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &CustomerRMA::cmdRemove_Click);
    connect(cmdDeleteTransaction, &QPushButton::clicked, this, &CustomerRMA::cmdDeleteTransaction_Click);
    // A double-click on the name or comments cell starts typing in it, so those two columns are
    // left out here. A double-click elsewhere in the row opens the linked document.
    connect(grdDataGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() != ColDocName && index.column() != ColComments)
            cmdEditTransaction_Click();
    });
    connect(cmdCustomer, &QPushButton::clicked, this, &CustomerRMA::cmdCustomer_Click);
    connect(cmdIssued, &QPushButton::clicked, this, [this] { pickDate(txtIssued); });
    connect(cmdClosed, &QPushButton::clicked, this, [this] { pickDate(txtClosed); });
    connect(cmdPurchased, &QPushButton::clicked, this, [this] { pickDate(txtPurchased); });
    // textEdited is sent for typing but not for setText, so code that fills a box on the user's
    // behalf, such as pickDate and cmdCustomer_Click, has to call SetChanged itself. The list of
    // boxes is taken once, here, so a line edit created later would not be covered.
    for (QLineEdit *b : findChildren<QLineEdit *>())
        connect(b, &QLineEdit::textEdited, this, [this] {
            if (m_ready)
                SetChanged(true);
        });
    // Unlike textEdited, textChanged is also sent when showTicket fills the box, and the same
    // holds for toggled on the check box below. Without the m_ready test, opening a ticket would
    // mark it as changed.
    connect(txtComments, &QPlainTextEdit::textChanged, this, [this] {
        if (m_ready)
            SetChanged(true);
    });
    connect(chkWarranty, &QCheckBox::toggled, this, [this] {
        if (m_ready)
            SetChanged(true);
    });
    // activated is sent when the user picks an entry, not when code selects one, so showing a
    // ticket does not come back through these two handlers.
    connect(cmbStatus, &QComboBox::activated, this, &CustomerRMA::statusChosen);
    connect(cmbWarehouse, &QComboBox::activated, this, &CustomerRMA::warehouseChosen);
    connect(m_linkModel, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        // The row check protects m_links from an index past its end, should the model hold more
        // rows than the list.
        if (!m_ready || item->row() >= m_links.size())
            return;
        // Copies the typed text into m_links, which is what gets saved, cut to 50 characters for
        // the name and 250 for the comments. Other columns return without marking a change, which
        // lets cmdUpdate_Click write new keys into the PKey cells right after a save.
        if (item->column() == ColDocName)
            m_links[item->row()].docName = item->text().left(50);
        else if (item->column() == ColComments)
            m_links[item->row()].comments = item->text().left(250);
        else
            return;
        SetChanged(true);
    });
}

// Loads the window from pbRegim, pbNew and pbInvKey, and returns false after showing the error if
// something throws. The order matters: the ticket comes first, then the combos, then the boxes and
// grids, then the rights, and last the unchanged mark.
bool CustomerRMA::Form_Load()
{
    m_ready = false;
    try {
        QSettings store;
        store.beginGroup(QStringLiteral("Settings"));
        // Size and position are stored under names starting with pbRegim, as closeEvent writes
        // them. A twip is 1/1440 inch, so the default width of 10000 is just under 7 inches. A
        // stored size below the layout's minimum is raised to it.
        const int width = store.value(pbRegim + QStringLiteral("Width"), Twips::toPixels(10000)).toInt();
        const int height = store.value(pbRegim + QStringLiteral("Height"), Twips::toPixels(8000)).toInt();
        resize(qMax(width, minimumSizeHint().width()), qMax(height, minimumSizeHint().height()));
        // With no stored position the window is not moved, and its placing is left to the platform
        // instead of falling to the corner at 0, 0.
        if (store.contains(pbRegim + QStringLiteral("Top")))
            move(store.value(pbRegim + QStringLiteral("Left")).toInt(), store.value(pbRegim + QStringLiteral("Top")).toInt());

        ado::Connection &c = *Module1::RequireConnection();
        std::optional<Rma::Ticket> stored;
        // A key that finds no ticket leaves stored empty and is handled like a request for a new
        // ticket.
        if (!pbNew && pbInvKey > 0)
            stored = Rma::loadTicket(c, pbInvKey);
        if (stored) {
            m_ticket = *stored;
        } else {
            // pbNew and pbInvKey are brought into line with what was really loaded, because
            // applyRights below picks the right to check from pbNew.
            m_ticket = Rma::newTicket(QDate::currentDate());
            pbNew = true;
            pbInvKey = -1;
        }
        txtNumber->setReadOnly(false);
        // The number box is locked when LockNumber in the CompanyForm section is 1. A missing
        // entry reads as 0 and leaves the box open for typing.
        txtNumber->setReadOnly(modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                                                    QStringLiteral("LockNumber"), QStringLiteral("0"))
                                   .trimmed()
                               == QLatin1String("1"));
        // Both combos must be filled before showTicket, which selects their entries by key and
        // would find nothing in an empty list.
        Module1::FillStatusRMACombo(cmbStatus);
        Module1::FillWarehouseCombo(cmbWarehouse, 0, false);
        showTicket();
        // A ticket that is not stored yet has no key to read links by, so it starts with an empty
        // list.
        m_links = m_ticket.key > 0 ? Rma::readLinks(c, m_ticket.key) : QList<Rma::Link>{};
        showLinks();
        showReturned();
        applyRights();
        Module1::ApplyFormFont(this);
        // Comes after the ticket is in m_ticket, since SetChanged looks at its key to decide
        // whether printing is possible.
        SetChanged(false);
        // The window opens in the number box, or when the number is locked
        // in the next box that takes typing (the customer box is filled by
        // its button), not on a command button.
        (txtNumber->isReadOnly() ? txtGroup : txtNumber)->setFocus();
        m_ready = true;
        return true;
    } catch (const std::exception &e) {
        // With the changed mark off, the save button is disabled, so closing the window after a
        // failed load does not ask about saving.
        SetChanged(false);
        m_ready = true;
        message(this, QString::fromUtf8(e.what()));
        return false;
    }
}

// Copies m_ticket to the controls. The previous value of m_ready is kept and put back, rather than
// simply set to true, because Form_Load calls this while it still needs the handlers quiet.
void CustomerRMA::showTicket()
{
    const bool ready = m_ready;
    m_ready = false;
    const Rma::Ticket &t = m_ticket;
    txtNumber->setText(t.number);
    txtGroup->setText(t.keyCode);
    txtFirstName->setText(t.firstName);
    txtLastName->setText(t.lastName);
    txtPurchaseInvoice->setText(t.purchaseInvoice);
    txtOpenedBy->setText(t.openedBy);
    txtClosedBy->setText(t.closedBy);
    txtShip1->setText(t.shipAddress1);
    txtShip2->setText(t.shipAddress2);
    txtCity->setText(t.shipCity);
    txtState->setText(t.shipState);
    txtZip->setText(t.shipPostalCode);
    txtCountry->setText(t.shipCountry);
    txtIssued->setText(dateText(t.issuedDate));
    txtClosed->setText(dateText(t.closedDate));
    txtPurchased->setText(dateText(t.purchaseDate));
    chkWarranty->setChecked(t.underWarranty);
    txtComments->setPlainText(t.comments);
    // The ticket holds just the customer's key, and the name is looked up each time it is shown.
    // With no key or no record the box is left empty.
    QString customer;
    if (t.customer > 0)
        if (const std::optional<Customer> record = Module1::GetCustomerRecord(t.customer))
            customer = record->FullName;
    txtCustomer->setText(customer);
    // Puts the cursor at the start, so a name longer than the box shows its beginning and not its
    // end.
    txtCustomer->setCursorPosition(0);
    QVariant status = t.status;
    Module1::SelectComboByKey(cmbStatus, status);
    QVariant warehouse = t.warehouse;
    // Without a location the combo is set to no entry, so it does not display a location that the
    // ticket does not have.
    if (t.warehouse > 0)
        Module1::SelectComboByKey(cmbWarehouse, warehouse);
    else
        cmbWarehouse->setCurrentIndex(-1);
    colourStatus(cmbStatus, t.status);
    m_ready = ready;
}

// The reverse of showTicket for the typed fields. Customer, status and location are not read here,
// because their handlers put each choice into m_ticket at once. It has to run before m_ticket is
// written, or typing since the last read would be lost.
void CustomerRMA::readBoxes()
{
    Rma::Ticket &t = m_ticket;
    t.number = txtNumber->text();
    t.keyCode = txtGroup->text();
    t.firstName = txtFirstName->text();
    t.lastName = txtLastName->text();
    t.purchaseInvoice = txtPurchaseInvoice->text();
    t.openedBy = txtOpenedBy->text();
    t.closedBy = txtClosedBy->text();
    t.shipAddress1 = txtShip1->text();
    t.shipAddress2 = txtShip2->text();
    t.shipCity = txtCity->text();
    t.shipState = txtState->text();
    t.shipPostalCode = txtZip->text();
    t.shipCountry = txtCountry->text();
    t.issuedDate = dateFrom(txtIssued);
    t.closedDate = dateFrom(txtClosed);
    t.purchaseDate = dateFrom(txtPurchased);
    t.underWarranty = chkWarranty->isChecked();
    t.comments = txtComments->toPlainText();
}

// Rebuilds the grid from m_links and selects the row current, moved into range if needed. Whatever
// changes m_links from code calls this afterwards, to keep rows and list in step.
void CustomerRMA::showLinks(int current)
{
    const bool ready = m_ready;
    m_ready = false;
    m_linkModel->clear();
    m_linkModel->setColumnCount(ColumnCount);
    m_linkModel->setHorizontalHeaderLabels({QStringLiteral("PKey"), QStringLiteral("RMAkey"), QStringLiteral("Transaction"),
                                            QStringLiteral("Type"), QStringLiteral("Number"), QStringLiteral("Date"),
                                            QStringLiteral("Company"), QStringLiteral("Total"), QStringLiteral("Comments"),
                                            QStringLiteral("InvKey"), QStringLiteral("SOrdKey"), QStringLiteral("RecKey"),
                                            QStringLiteral("POrdKey"), QStringLiteral("EstKey"), QStringLiteral("PayKey"),
                                            QStringLiteral("PayVKey"), QStringLiteral("TraKey"), QStringLiteral("WorKey")});
    for (const Rma::Link &l : std::as_const(m_links)) {
        QList<QStandardItem *> row;
        // Cells are read-only and left-aligned unless the call says otherwise. The calls below
        // must follow the order of LinkColumn, since each one adds the next column.
        auto cell = [&row](const QString &text, bool editable = false, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
            auto *item = new QStandardItem(text);
            item->setEditable(editable);
            item->setTextAlignment(align);
            row << item;
        };
        QString date;
        if (!l.docDate.isNull() && l.docDate.isValid())
            date = l.docDate.toDateTime().date().toString(QLatin1String(kDateFormat));
        cell(QString::number(l.pkey));
        cell(QString::number(m_ticket.key));
        cell(l.docName, true);
        cell(l.docN);
        cell(l.docNumber);
        cell(date);
        cell(l.company);
        // A link with an empty type shows a blank total instead of zero. Amounts use
        // AmountDecimals, or 2 decimals when that setting is not above zero.
        cell(l.docN.isEmpty() ? QString() : Money::text(l.docTotal, Module1::AmountDecimals > 0 ? Module1::AmountDecimals : 2, QLocale::c(), true),
             false, Qt::AlignRight | Qt::AlignVCenter);
        cell(l.comments, true);
        // Fills the nine hidden columns in the order of their header labels, starting with InvKey
        // and ending with WorKey.
        for (int key : {l.invKey, l.sOrdKey, l.recKey, l.pOrdKey, l.estKey, l.payKey, l.payVKey, l.traKey, l.worKey})
            cell(QString::number(key));
        m_linkModel->appendRow(row);
    }
    // Widths are in twips. The entries not listed are zero and are not used, because the loop sets
    // a width for visible columns alone.
    const int widths[ColumnCount] = {0, 0, 1640, 1500, 1500, 1400, 2200, 1400, 1600};
    for (int col = 0; col < ColumnCount; ++col) {
        const bool hidden = col < ColDocName || col >= ColFirstHidden;
        grdDataGrid->setColumnHidden(col, hidden);
        if (!hidden)
            Module1::SetGridColumnTwips(grdDataGrid, col, widths[col]);
    }
    // Comes after the default widths, so that widths the user saved take their place, and before
    // the loop below, which may widen them further.
    Module1::LoadGridColumnWidths(grdDataGrid, pbRegim);
    // A link's name, number or party is shown whole: a column narrower than
    // its longest text or its heading grows to fit it.
    for (int col = ColDocName; col < ColFirstHidden; ++col) {
        // resizeColumnToContents can also shrink a column, so the earlier width is remembered and
        // restored if it was larger. A column of 100 pixels grows to 140 for a text that needs
        // 140, but returns to 100 for one that needs 60.
        const int width = grdDataGrid->columnWidth(col);
        grdDataGrid->resizeColumnToContents(col);
        if (grdDataGrid->columnWidth(col) < width)
            grdDataGrid->setColumnWidth(col, width);
    }
    grdDataGrid->horizontalHeader()->setStretchLastSection(true);
    // After the last of three links is removed, current is 2 and the list has 2 entries, so qBound
    // picks row 1. The selection is put on ColDocName because the columns before it are hidden.
    if (!m_links.isEmpty())
        grdDataGrid->setCurrentIndex(m_linkModel->index(qBound(0, current, int(m_links.size()) - 1), ColDocName));
    m_ready = ready;
    // This governs whether the buttons can be pressed, while applyRights governs whether they are
    // seen. The two are independent, so neither undoes the other.
    const bool any = !m_links.isEmpty();
    cmdEditTransaction->setEnabled(any);
    cmdRemove->setEnabled(any);
    cmdDeleteTransaction->setEnabled(any);
}

// Fills the lower grid from the documents in m_links, so it is called after the list has been read
// again or a linked document may have changed.
void CustomerRMA::showReturned()
{
    m_returnedModel->clear();
    m_returnedModel->setHorizontalHeaderLabels({QStringLiteral("InvDetKey"), QStringLiteral("Item"), QStringLiteral("Description"),
                                                QStringLiteral("Quantity"), QStringLiteral("Price"), QStringLiteral("Pref.Vendor")});
    const ado::QueryResult r = Rma::returnedItems(*Module1::RequireConnection(), m_links);
    const int priceDecimals = Module1::PriceDecimals > 0 ? Module1::PriceDecimals : 2;
    for (qsizetype i = 0; i < r.rows; ++i) {
        QList<QStandardItem *> row;
        for (int col = 0; col < 6; ++col) {
            const QVariant v = r.value(i, col);
            QString text = v.isNull() ? QString() : v.toString();
            auto *item = new QStandardItem;
            if (col == 3) {
                // Up to 15 significant digits without trailing zeros: 3.0 is shown as 3 and 2.5 as
                // 2.5.
                text = QLocale::c().toString(v.toDouble(), 'g', 15);
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            } else if (col == 4) {
                text = Money::text(v.toDouble(), priceDecimals, QLocale::c(), true);
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            item->setText(text);
            row << item;
        }
        m_returnedModel->appendRow(row);
    }
    grdReturned->setColumnHidden(0, true);
    const int widths[] = {0, 1400, 1900, 800, 1000, 1200};
    // Each column at least as wide as its head's caption.
    const QFontMetrics headMetrics(grdReturned->horizontalHeader()->font());
    const int headMargin = 2 * grdReturned->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grdReturned) + 4;
    for (int col = 1; col < 6; ++col) {
        Module1::SetGridColumnTwips(grdReturned, col, widths[col]);
        const QString head = m_returnedModel->headerData(col, Qt::Horizontal).toString();
        grdReturned->setColumnWidth(col, std::max(grdReturned->columnWidth(col), headMetrics.horizontalAdvance(head) + headMargin));
    }
    // Applied after the caption minimum, so a width the user saved takes precedence. The Ret
    // suffix keeps these widths apart from those of the link grid, and closeEvent writes them
    // under the same name.
    Module1::LoadGridColumnWidths(grdReturned, pbRegim + QStringLiteral("Ret"));
    grdReturned->horizontalHeader()->setStretchLastSection(true);
    // The grid keeps room for every column (within two thirds of the
    // screen): the returned items are read without scrolling sideways.
    int columns = 2 * grdReturned->frameWidth() + grdReturned->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int col = 1; col < 6; ++col)
        columns += grdReturned->columnWidth(col);
    // On a screen with 1920 pixels available the limit is 1280. If no screen is known, the full
    // sum of the columns is used.
    const int limit = screen() ? screen()->availableGeometry().width() * 2 / 3 : columns;
    grdReturned->setMinimumWidth(std::min(columns, limit));
    grdReturned->verticalHeader()->setDefaultSectionSize(qMax(Twips::toPixels(220), grdReturned->fontMetrics().height() + 4));
}

// Shows the save and transaction buttons, and allows typing in the link grid, according to the
// user's rights. A hidden save button also tells closeEvent not to ask about unsaved changes.
void CustomerRMA::applyRights()
{
    // An administrator passes without further checks. Others need RMANew for a ticket not stored
    // yet and RMAEdit for a stored one, so the answer can change at the first save and
    // cmdUpdate_Click calls this again then.
    const bool allowed = Module1::IsAdmin
                         || (pbNew ? Module1::CurrentSession.rights.allowed(Module1::Right::RMANew)
                                   : Module1::CurrentSession.rights.allowed(Module1::Right::RMAEdit));
    for (QPushButton *b : {cmdUpdate, cmdNewTransaction, cmdRemove, cmdDeleteTransaction, cmdEditTransaction})
        b->setVisible(allowed);
    grdDataGrid->setEditTriggers(allowed ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                               | QAbstractItemView::AnyKeyPressed
                                         : QAbstractItemView::NoEditTriggers);
}

// The one place that sets the changed mark, so the mark and the two buttons cannot drift apart.
// With unsaved edits saving is on and printing off; once a ticket is stored and unchanged it is
// the other way round.
void CustomerRMA::SetChanged(bool flag)
{
    m_changed = flag;
    cmdUpdate->setEnabled(flag);
    // Output shows the stored ticket: a ticket not stored yet has nothing to print.
    cmdPrint->setEnabled(!flag && m_ticket.key > 0);
}

bool CustomerRMA::isChanged() const
{
    return m_changed;
}

// Gives the selected row as an index into m_links, or -1 when nothing is selected. The transaction
// handlers stop at -1 before they touch the list.
int CustomerRMA::currentLink() const
{
    const QModelIndex i = grdDataGrid->currentIndex();
    return i.isValid() && i.row() < m_links.size() ? i.row() : -1;
}

// Reads the boxes, checks the number and writes the ticket with its links. Returns true only after
// the write has succeeded, which cmdNewTransaction_Click relies on before it opens a document for
// a new ticket.
bool CustomerRMA::cmdUpdate_Click()
{
    readBoxes();
    ado::Connection &c = *Module1::RequireConnection();
    try {
        // Checked before writing, so that a number that is not accepted can be explained and the
        // cursor put back in its box, with the ticket left unsaved.
        const QString refusal = Rma::numberRefusal(c, m_ticket);
        if (!refusal.isEmpty()) {
            message(this, refusal, refusal == Rma::usedNumberMessage() ? QStringLiteral("Number") : QString());
            txtNumber->setFocus();
            return false;
        }
        Rma::saveTicket(c, m_ticket, m_links);
    } catch (const std::exception &e) {
        message(this, QString::fromUtf8(e.what()), QStringLiteral("RMA Update"));
        return false;
    }
    // From here on the window counts as showing a stored ticket. pbNeedSave is left set to record
    // that something was written.
    pbInvKey = m_ticket.key;
    const bool wasNew = pbNew;
    pbNew = false;
    pbNeedSave = true;
    Module1::SaveGridColumnWidths(grdDataGrid, pbRegim);
    // Shows the link keys as they stand in m_links after the save, without rebuilding the grid, so
    // the user's selection and column widths stay as they are.
    for (int row = 0; row < m_links.size(); ++row)
        if (QStandardItem *item = m_linkModel->item(row, ColPKey))
            item->setText(QString::number(m_links.at(row).pkey));
    if (wasNew)
        applyRights();
    // Comes after the save so that the ticket has its key, which SetChanged needs to see before it
    // turns printing on.
    SetChanged(false);
    DocumentChanges::notify(pbRegim);
    return true;
}

// Opens the editor named by the text and returns its answer, or false for a name not listed here.
// The editor reports through saved, which belongs to the caller and is read as soon as this call
// returns.
bool CustomerRMA::openEditor(const QString &editor, DocumentRequest request, DocumentRequest::Saved &saved)
{
    CommandRegistry &reg = registry ? *registry : CommandRegistry::instance();
    request.owner = this;
    request.saved = &saved;
    // The registry chooses the editor by the type of the request. This copies the common part into
    // the specific type and leaves the fields that type adds at their defaults.
    auto typed = [&request]<class R>(R r) {
        static_cast<DocumentRequest &>(r) = request;
        return r;
    };
    if (editor == QLatin1String("Invoice"))
        return reg.openEditor(typed(InvoiceRequest{}));
    if (editor == QLatin1String("Receiver"))
        return reg.openEditor(typed(ReceiverRequest{}));
    if (editor == QLatin1String("InvoiceO"))
        return reg.openEditor(typed(InvoiceORequest{}));
    if (editor == QLatin1String("POrder"))
        return reg.openEditor(typed(POrderRequest{}));
    if (editor == QLatin1String("Payment"))
        return reg.openEditor(typed(PaymentRequest{}));
    return false;
}

// Chooses a kind of document, makes sure the ticket is stored, opens the editor for a new document
// and then links what was saved to the ticket. Leaving at any earlier step adds no link.
void CustomerRMA::cmdNewTransaction_Click()
{
    const int preselected = Rma::preselectedOption(int(m_links.size()), m_lastOption);
    int option = -1;
    // A picker supplied from outside replaces the dialog. It has to follow the same convention, a
    // number from 1 up for a choice and 0 or less for none.
    if (transactionPicker) {
        option = transactionPicker(this, preselected);
    } else {
        frmRMAtransaction dialog(this);
        dialog.pbOption = preselected;
        // Places the dialog right under the button that opened it.
        const QPoint at = cmdNewTransaction->mapToGlobal(QPoint(0, cmdNewTransaction->height()));
        dialog.move(at);
        dialog.exec();
        option = dialog.pbTransaction;
    }
    if (option <= 0)
        return;
    // Remembered even if the document is not saved in the end, so the next preselection can start
    // from what the user last chose.
    m_lastOption = option;
    // A document is linked to a stored ticket only: a ticket that cannot be
    // saved opens no document.
    if (m_ticket.key <= 0 && !cmdUpdate_Click())
        return;

    const Rma::Kind &kind = Rma::kindOf(option);
    DocumentRequest request;
    request.pbRegim = QString::fromLatin1(kind.regim);
    // A key of -1 together with pbNew asks for a new document. The party is the ticket's customer
    // for kinds that use it and -1 for the others.
    request.key = -1;
    request.keyText = QStringLiteral("-1");
    request.pbNew = true;
    request.party = kind.ticketCustomer ? m_ticket.customer : -1;
    request.pbGroup = Rma::groupOf(txtNumber->text());
    request.pbRMA = kind.returnDocument;
    // The invoices that bring the ticket's goods back in and send them back
    // out start at the ticket's location, where those goods are.
    if (QLatin1String(kind.editor) == QLatin1String("Invoice") && QLatin1String(kind.regim) == QLatin1String("Invoice"))
        request.location = m_ticket.warehouse;
    DocumentRequest::Saved saved;
    const bool needSave = openEditor(QString::fromLatin1(kind.editor), request, saved);
    pbInvNomer = saved.number;
    // Both signs are needed: the editor must report a save and also give the key of the document,
    // since without a key there is nothing to link.
    if (!needSave || saved.key <= 0)
        return;

    Rma::Link link;
    link.docName = QString::fromLatin1(kind.docName);
    Rma::setLinkKey(link, option, saved.key);
    // Read again after the editor has closed, so that what is typed in the header is saved along
    // with the link.
    readBoxes();
    // The link is added to a copy. If the save fails, m_links still matches the rows on the
    // screen.
    QList<Rma::Link> links = m_links;
    links << link;
    ado::Connection &c = *Module1::RequireConnection();
    try {
        Rma::saveTicket(c, m_ticket, links);
    } catch (const std::exception &e) {
        // The ticket's own edits cannot be written (its number, say); the
        // new document is still linked, alone, so that it is not lost.
        try {
            ado::Transaction transaction(c);
            // The link is this window's own change of the ticket: its next
            // save does not take it for another workstation's, unless one
            // changed the ticket meanwhile.
            const QString revision = QStringLiteral("select Revision from CustomerRMA where InvKey=?");
            // The revision is read before and after the insert, inside one transaction. Say the
            // ticket was loaded at 7: if 7 is still stored before the insert and 8 after it, 8 is
            // taken over. If another workstation had already raised it to 8, the window keeps 7,
            // and that change is still noticed later.
            const bool current = c.scalar(revision, {m_ticket.key}).toLongLong() == m_ticket.revision;
            c.Execute(QStringLiteral("INSERT INTO CustomerRMAdocs (RMAkey,DocName,Comments,InvKey,SOrdKey,EstKey,POrdKey,RecKey,"
                                     "PayKey,PayVKey,TraKey,WorKey) VALUES (?,?,'',?,?,?,?,?,?,?,?,?)"),
                      {m_ticket.key, link.docName, link.invKey, link.sOrdKey, link.estKey, link.pOrdKey, link.recKey,
                       link.payKey, link.payVKey, link.traKey, link.worKey});
            const qint64 after = c.scalar(revision, {m_ticket.key}).toLongLong();
            transaction.commit();
            // Done after the commit, so a failed insert or commit leaves the remembered revision
            // as it was.
            if (current)
                m_ticket.revision = after;
            message(this, QString::fromUtf8(e.what()) + QStringLiteral("\nThe ticket is not saved; the new document is linked to it."),
                    QStringLiteral("RMA Update"));
            m_links = Rma::readLinks(c, m_ticket.key);
            showLinks(int(m_links.size()) - 1);
            showReturned();
            // The database has changed even though the ticket itself was not saved. SetChanged is
            // not called on this path, because the header edits are still waiting to be written.
            pbNeedSave = true;
        } catch (const std::exception &e2) {
            message(this, QString::fromUtf8(e2.what()), QStringLiteral("RMA Update"));
        }
        return;
    }
    // The ticket and its new link are stored at this point. If reading them back fails, the error
    // is shown, but the window is still marked unchanged and the others are still notified.
    pbNeedSave = true;
    pbNew = false;
    pbInvKey = m_ticket.key;
    try {
        m_links = Rma::readLinks(c, m_ticket.key);
        showLinks(int(m_links.size()) - 1);
        showReturned();
    } catch (const std::exception &e) {
        message(this, QString::fromUtf8(e.what()));
    }
    SetChanged(false);
    DocumentChanges::notify(pbRegim);
}

// Matches links by pkey and copies five facts, leaving docName and comments as the user has them.
// Links not saved yet have no key above 0 and are skipped, and a stored link that the user has
// removed from the list is not brought back.
void CustomerRMA::refreshLinkFacts()
{
    // What the editors changed of the linked documents (number, date, party,
    // total), keeping the ticket's own unsaved edits of its links.
    const QList<Rma::Link> stored = Rma::readLinks(*Module1::RequireConnection(), m_ticket.key);
    for (Rma::Link &l : m_links)
        for (const Rma::Link &s : stored)
            if (s.pkey == l.pkey && l.pkey > 0) {
                l.docN = s.docN;
                l.docNumber = s.docNumber;
                l.docDate = s.docDate;
                l.company = s.company;
                l.docTotal = s.docTotal;
            }
}

// Opens the document behind the selected link and then refreshes what the grid shows of it. A link
// for which Rma::openingOf gives nothing is left alone.
void CustomerRMA::cmdEditTransaction_Click()
{
    const int index = currentLink();
    if (index < 0)
        return;
    const std::optional<Rma::Opening> opening = Rma::openingOf(m_links.at(index));
    if (!opening)
        return;
    DocumentRequest request;
    request.pbRegim = opening->regim;
    request.key = opening->key;
    request.keyText = QString::number(opening->key);
    request.pbNew = false;
    request.party = -1;
    request.pbRMA = opening->returnDocument;
    DocumentRequest::Saved saved;
    // Set in advance to the key being opened, so an editor that does not report another key leaves
    // the link pointing at the same document.
    saved.key = opening->key;
    if (!openEditor(opening->editor, request, saved))
        return;
    Rma::setOpenedKey(m_links[index], *opening, saved.key);
    try {
        refreshLinkFacts();
        showLinks(index);
        showReturned();
    } catch (const std::exception &e) {
        message(this, QString::fromUtf8(e.what()));
    }
}

// Takes the link out of m_links and the grid but writes nothing. The stored link stays until the
// ticket is saved, so closing without saving keeps it.
void CustomerRMA::cmdRemove_Click()
{
    const int index = currentLink();
    if (index < 0)
        return;
    if (!Module1::AskYesNo(QStringLiteral("Are you sure you want to remove this record from RMA ticket? The transaction is not delete."),
                           QStringLiteral("RMA transactions")))
        return;
    m_links.removeAt(index);
    showLinks(index);
    SetChanged(true);
}

// Deletes the linked document itself after a question, in contrast to cmdRemove_Click, which drops
// the link alone. This acts on the database at once and does not wait for the save button.
void CustomerRMA::cmdDeleteTransaction_Click()
{
    const int index = currentLink();
    if (index < 0)
        return;
    // Worked out before the deletion, because d.regim is still needed at the end, when the link
    // may no longer be at this index.
    const Rma::Deletion d = Rma::deletionOf(m_links.at(index));
    if (!Module1::AskYesNo(Rma::deleteQuestion(d), QStringLiteral("RMA transactions")) || d.key <= 0)
        return;
    // The header edits have to be in m_ticket, because the ticket is passed along and the window
    // is marked as unchanged afterwards.
    readBoxes();
    ado::Connection &c = *Module1::RequireConnection();
    try {
        // The rights check and the way of showing messages are passed in as functions, so the
        // deletion needs no knowledge of this window. An outcome other than Deleted ends the
        // handler without refreshing or notifying.
        const Rma::DeleteOutcome outcome = Rma::deleteLinkedDocument(
            c, m_ticket, m_links, index, [](const QString &column) { return Module1::CurrentSession.rights.allowed(column); },
            [this](const QString &text) { message(this, text); });
        if (outcome != Rma::DeleteOutcome::Deleted)
            return;
    } catch (const std::exception &e) {
        message(this, QString::fromUtf8(e.what()), QStringLiteral("RMA transactions"));
        return;
    }
    pbNeedSave = true;
    pbNew = false;
    pbInvKey = m_ticket.key;
    showLinks(index);
    showReturned();
    SetChanged(false);
    // Two kinds of data have changed, the ticket and the deleted document, so lists showing either
    // one are told.
    DocumentChanges::notify(QStringList{pbRegim, d.regim});
}

// Copies the chosen customer's shipping address and name into the ticket's own fields, where the
// user can then change them for this ticket. A key of 0 or less from the picker counts as no
// choice.
void CustomerRMA::cmdCustomer_Click()
{
    if (!customerPicker)
        return;
    const int key = customerPicker(this, m_ticket.customer);
    if (key <= 0)
        return;
    try {
        const std::optional<Customer> record = Module1::GetCustomerRecord(key);
        if (!record)
            return;
        // Set only once the record has been found, so a failed lookup leaves the earlier customer
        // in place.
        m_ticket.customer = key;
        txtShip1->setText(record->ShipAddress_Addr1.left(50));
        txtShip2->setText((record->ShipAddress_Addr2 + record->ShipAddress_Addr3 + record->ShipAddress_Addr4).left(150));
        txtCity->setText(record->ShipAddress_City);
        txtState->setText(record->ShipAddress_State);
        txtCountry->setText(record->ShipAddress_Country);
        txtZip->setText(record->ShipAddress_PostalCode);
        txtFirstName->setText(record->FirstName);
        txtLastName->setText(record->LastName);
        txtCustomer->setText(record->FullName);
        txtCustomer->setCursorPosition(0);
        SetChanged(true);
    } catch (const std::exception &e) {
        message(this, QString::fromUtf8(e.what()));
    }
}

void CustomerRMA::statusChosen()
{
    if (!m_ready)
        return;
    // The status goes straight into m_ticket, since readBoxes does not read the combo.
    m_ticket.status = Module1::ComboSelectedKey(cmbStatus);
    colourStatus(cmbStatus, m_ticket.status);
    SetChanged(true);
}

void CustomerRMA::warehouseChosen()
{
    if (!m_ready)
        return;
    // Keeps a choice made while this handler runs from starting it a second time, because both
    // combo handlers return at once when m_ready is off.
    m_ready = false;
    int key = m_ticket.warehouse;
    try {
        // If the call throws, the assignment does not take place and the ticket keeps its earlier
        // location.
        m_ticket.warehouse = Module1::AddNewWarehouseFromCombo(cmbWarehouse, key, 0, QString());
    } catch (const std::exception &e) {
        message(this, QString::fromUtf8(e.what()));
    }
    // Selects the entry again from m_ticket, so the combo agrees with the ticket whether a
    // location was taken or the call failed.
    QVariant selected = m_ticket.warehouse;
    if (m_ticket.warehouse > 0)
        Module1::SelectComboByKey(cmbWarehouse, selected);
    else
        cmbWarehouse->setCurrentIndex(-1);
    m_ready = true;
    SetChanged(true);
}

// Opens the calendar under the box, on the date the box holds or on today if it holds none, and
// writes the chosen date back in the format dateFrom reads.
void CustomerRMA::pickDate(QLineEdit *box)
{
    Calendar picker(this);
    const QDate shown = dateFrom(box);
    picker.setTekDate(QDateTime(shown.isValid() ? shown : QDate::currentDate(), QTime(0, 0)));
    picker.move(box->mapToGlobal(QPoint(0, box->height())));
    picker.exec();
    // The date shown taken again changes nothing.
    if (!picker.flag || (shown.isValid() && shown == picker.TekDate()))
        return;
    box->setText(picker.TekDate().toString(QLatin1String(kDateFormat)));
    SetChanged(true);
}

// Prints from the stored ticket by its key, which is why SetChanged keeps the button off while
// there are unsaved edits.
void CustomerRMA::cmdPrint_Click()
{
    if (m_ticket.key <= 0)
        return;
    try {
        // Comes before the preview, which is opened for the same pbRegim and works from its
        // template.
        Templates::ensureRmaTemplate(pbRegim);
        Rendering::PreviewRequest r;
        r.pbRegim = pbRegim;
        r.PrintKeys = {m_ticket.key};
        r.PrintNumbers = {m_ticket.number};
        r.owner = this;
        Rendering::openTemplatePreview(r);
    } catch (const std::exception &e) {
        message(this, QString::fromUtf8(e.what()));
    }
}

// Escape calls reject, which would hide the dialog directly. Sending it through close makes it
// pass the question and the storing of settings in closeEvent.
void CustomerRMA::reject()
{
    close();
}

// Asks about unsaved changes, stores column widths and window placement, and then ends the dialog
// with Rejected. Callers that want to know whether something was written have to look at
// pbNeedSave and not at the dialog's result.
void CustomerRMA::closeEvent(QCloseEvent *event)
{
    // Finishing the dialog can bring another close event. With m_closing set, that one goes
    // straight to the base class, so the question and the storing are not repeated.
    if (m_closing) {
        QDialog::closeEvent(event);
        return;
    }
    // The state of the save button stands for unsaved work the user is allowed to save. If the
    // user decides to stay, m_closing is still off, so the next attempt asks again.
    if (cmdUpdate->isEnabled() && cmdUpdate->isVisible() && !Module1::ConfirmCloseWithoutSave()) {
        event->ignore();
        return;
    }
    m_closing = true;
    Module1::SaveGridColumnWidths(grdDataGrid, pbRegim);
    Module1::SaveGridColumnWidths(grdReturned, pbRegim + QStringLiteral("Ret"));
    // A minimized window has no useful placement to store, so the values from an earlier close are
    // kept. x and y include the window frame, as move expects, while width and height leave it
    // out, as resize expects.
    if (!isMinimized()) {
        QSettings store;
        store.beginGroup(QStringLiteral("Settings"));
        store.setValue(pbRegim + QStringLiteral("Top"), y());
        store.setValue(pbRegim + QStringLiteral("Left"), x());
        store.setValue(pbRegim + QStringLiteral("Width"), width());
        store.setValue(pbRegim + QStringLiteral("Height"), height());
    }
    QDialog::closeEvent(event);
    // Ends the loop that exec runs for a modal dialog and hides the window.
    done(QDialog::Rejected);
}

#include "moc_CustomerRMA.cpp"
