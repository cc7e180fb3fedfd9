/*
 * Builds one dialog holding the filter rows of many list pages and shows the rows that suit the
 * page it was made for. The constructor creates and wires the widgets, and Form_Load must then run
 * to fill them from the page's saved choices, fill the status list and relabel or hide rows. On OK
 * the widgets are read into a FilterChoices, saved under the page name and turned into a condition
 * in m_result; Cancel empties m_result. The page "Statement" takes a shorter path: just a date
 * range, with nothing loaded or saved. The row table m_rows, indexed by the Row enum, ties
 * together layout and visibility.
 */
#include "lists/ui/Filter.h"

#include "core/CommandRights.h"
#include "core/Twips.h"

#include "core/Module1.h"
#include "core/ui/Calendar.h"
#include "core/ui/FontSettings.h"
#include "core/ui/ListFillers.h"
#include "lists/FilterSettings.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Colours both the dialog window and the disabled boxes, so a row that is not ticked blends into
// the background.
const QColor kBack(192, 192, 255);

// Each value is an index into m_rows and also the row number in m_grid. The order must match the
// list assigned to m_rows in the constructor; a row inserted in one place alone would make
// setRowVisible act on the wrong widgets.
enum Row { RLocation, RDate, RDatePaid, RNumber, RItem, RName, RTotal, RBalance, RGroup, RStatus, RPrefVendor, RAddress };

// Creates the widget as a child of parent, which owns and deletes it, and gives it an object name
// so that it can be found by name.
template <typename T>
T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The box is editable, so the listed operators are suggestions: choices() reads whatever text
// stands in it, and setChoices can put back a saved text that is not among the items. Index -1
// leaves it blank at first instead of on the first item.
QComboBox *operatorBox(QWidget *parent, const char *name, const QStringList &items)
{
    auto *c = named<QComboBox>(parent, name);
    c->setEditable(true);
    c->addItems(items);
    c->setCurrentIndex(-1);
    c->setFixedWidth(90);
    return c;
}

// Changes a copy of the widget's own palette and sets it back, so only the Base colour differs
// from what the widget had: white when enabled, the dialog colour when not.
void tint(QWidget *w, bool enabled)
{
    w->setEnabled(enabled);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, enabled ? QColor(Qt::white) : kBack);
    w->setPalette(p);
}

// A focus-out watcher that empties a Total or Balance box not holding a number.
class NumberBox : public QObject
{
public:
    using QObject::QObject;
    // Only looks at the event and returns false each time, so the line edit still handles its own
    // focus-out.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::FocusOut)
            if (auto *box = qobject_cast<QLineEdit *>(o)) {
                bool ok = false;
                box->text().trimmed().toDouble(&ok);
                if (!ok)
                    QLocale().toDouble(box->text().trimmed(), &ok);
                if (!ok)
                    box->clear();
            }
        return false;
    }
};

}

// Creates the rows of every page, whatever the page given; the page is just stored here. Nothing
// saved is loaded and no row is hidden until Form_Load runs.
Filter::Filter(const QString &page, QWidget *parent) : QDialog(parent), m_page(page)
{
    setObjectName(QStringLiteral("Filter"));
    setWindowTitle(QStringLiteral("Filter"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBack);
    setPalette(pal);

    chkLocation = named<QCheckBox>(this, "chkLocation");
    chkLocation->setText(QStringLiteral("Location:"));
    cmbLocation = operatorBox(this, "cmbLocation", {QStringLiteral("Like"), QStringLiteral("=")});
    txtLocation = named<QLineEdit>(this, "txtLocation");

    chkDate = named<QCheckBox>(this, "chkDate");
    chkDate->setText(QStringLiteral("Date  from:"));
    txtDateFrom = named<QLineEdit>(this, "txtDateFrom");
    txtDateTo = named<QLineEdit>(this, "txtDateTo");
    cmdCalendarFrom = named<QPushButton>(this, "cmdCalendarFrom");
    cmdCalendarTo = named<QPushButton>(this, "cmdCalendarTo");
    lblTo = new QLabel(QStringLiteral("to:"), this);

    chkDatePaid = named<QCheckBox>(this, "chkDatePaid");
    chkDatePaid->setText(QStringLiteral("Date Paid  from:"));
    txtDatePaidfrom = named<QLineEdit>(this, "txtDatePaidfrom");
    txtDatePaidTo = named<QLineEdit>(this, "txtDatePaidTo");
    cmdCalendar2From = named<QPushButton>(this, "cmdCalendar2From");
    cmdCalendar2To = named<QPushButton>(this, "cmdCalendar2To");
    lblPaidTo = new QLabel(QStringLiteral("to:"), this);

    chkNumber = named<QCheckBox>(this, "chkNumber");
    chkNumber->setText(QStringLiteral("Number: from"));
    txtNumberFrom = named<QLineEdit>(this, "txtNumberFrom");
    txtNumber = named<QLineEdit>(this, "txtNumber");
    lblNumberTo = new QLabel(QStringLiteral("to:"), this);

    chkItem = named<QCheckBox>(this, "chkItem");
    chkItem->setText(QStringLiteral("Item "));
    cmbItem = operatorBox(this, "cmbItem", {QStringLiteral("Like"), QStringLiteral("="), QStringLiteral("Like begin"),
                                            QStringLiteral("Like end")});
    txtItem = named<QPlainTextEdit>(this, "txtItem");
    txtItem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtItem->setFixedHeight(46);

    chkName = named<QCheckBox>(this, "chkName");
    chkName->setText(QStringLiteral("Company Name:"));
    cmbName = operatorBox(this, "cmbName", {QStringLiteral("Like"), QStringLiteral("=")});
    txtName = named<QLineEdit>(this, "txtName");

    const QStringList comparisons = {QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("="), QStringLiteral("<>")};
    chkTotal = named<QCheckBox>(this, "chkTotal");
    chkTotal->setText(QStringLiteral("Total:"));
    cmbTotal = operatorBox(this, "cmbTotal", comparisons);
    txtTotal = named<QLineEdit>(this, "txtTotal");
    chkBalance = named<QCheckBox>(this, "chkBalance");
    chkBalance->setText(QStringLiteral("Balance Due"));
    cmbBalance = operatorBox(this, "cmbBalance", comparisons);
    txtBalance = named<QLineEdit>(this, "txtBalance");
    // One watcher serves both boxes, since it works on the object the event came for. It is a
    // child of the dialog and so lives as long as the boxes do.
    auto *numberBox = new NumberBox(this);
    txtTotal->installEventFilter(numberBox);
    txtBalance->installEventFilter(numberBox);

    chkGroup = named<QCheckBox>(this, "chkGroup");
    chkGroup->setText(QStringLiteral("Group:"));
    cmbGroup = operatorBox(this, "cmbGroup", {QStringLiteral("Like"), QStringLiteral("=")});
    txtGroup = named<QLineEdit>(this, "txtGroup");

    chkStatus = named<QCheckBox>(this, "chkStatus");
    chkStatus->setText(QStringLiteral("Status:"));
    // The second item has a leading space, unlike the "=" of the other boxes, and choices() passes
    // the text on untrimmed.
    cmbStatusRMA = operatorBox(this, "cmbStatusRMA", {QStringLiteral("<>"), QStringLiteral(" =")});
    // Not editable, unlike the operator boxes: the choice is kept as an index. The items depend on
    // the page and are added in Form_Load.
    cmbStatus = named<QComboBox>(this, "cmbStatus");

    chkPrefVendor = named<QCheckBox>(this, "chkPrefVendor");
    chkPrefVendor->setText(QStringLiteral("Pref.vendor:"));
    cmbPrefVendor = named<QComboBox>(this, "cmbPrefVendor");
    cmbPrefVendor->setEditable(true);

    chkAddress = named<QCheckBox>(this, "chkAddress");
    chkAddress->setText(QStringLiteral("Address, phone:"));
    txtAddress = named<QLineEdit>(this, "txtAddress");

    for (QPushButton *b : {cmdCalendarFrom, cmdCalendarTo, cmdCalendar2From, cmdCalendar2To}) {
        b->setText(QStringLiteral("..."));
        b->setFixedWidth(28);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press a focused picker button. Turning it off keeps Enter for the default button, OK.
        b->setAutoDefault(false);
    }
    for (QLineEdit *e : {txtDateFrom, txtDateTo, txtDatePaidfrom, txtDatePaidTo, txtNumberFrom, txtNumber})
        e->setFixedWidth(110);

    cmdOK = named<QPushButton>(this, "cmdOK");
    cmdOK->setText(QStringLiteral("&OK"));
    cmdOK->setDefault(true);
    cmdCancel = named<QPushButton>(this, "cmdCancel");
    cmdCancel->setText(QStringLiteral("&Cancel"));
    for (QPushButton *b : {cmdOK, cmdCancel})
        b->setFixedSize(76, 28);

    // Has no parent yet; it is taken over by the dialog when it is added to the left column and
    // that to the outer layout below. It is kept as a member because Form_Load adds a label to it
    // for the Statement page.
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(6);
    m_grid->setVerticalSpacing(4);
    // Packs a from-to pair into one widget, so that the row can be placed, shown and hidden as a
    // single cell. Adding the fields to this layout makes the new widget their parent in place of
    // the dialog. A null picker is left out, as for the number row, which has no calendar buttons.
    auto range = [this](QWidget *from, QWidget *picker1, QLabel *to, QWidget *toBox, QWidget *picker2) {
        auto *w = new QWidget(this);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        h->addWidget(from);
        if (picker1)
            h->addWidget(picker1);
        h->addSpacing(8);
        h->addWidget(to);
        h->addWidget(toBox);
        if (picker2)
            h->addWidget(picker2);
        h->addStretch();
        return w;
    };
    // Holds the operator and the status list together, so cmbStatusRMA can be hidden by itself
    // while the row stays shown, and the list then takes the whole width.
    auto statusBox = new QWidget(this);
    {
        auto *h = new QHBoxLayout(statusBox);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(cmbStatusRMA);
        h->addWidget(cmbStatus, 1);
    }
    // In the order of the Row enum. The first widget of each entry is the check box; an entry has
    // two or three widgets, and the loop below places them by that count.
    m_rows = {
        {chkLocation, cmbLocation, txtLocation},
        {chkDate, range(txtDateFrom, cmdCalendarFrom, lblTo, txtDateTo, cmdCalendarTo)},
        {chkDatePaid, range(txtDatePaidfrom, cmdCalendar2From, lblPaidTo, txtDatePaidTo, cmdCalendar2To)},
        {chkNumber, range(txtNumberFrom, nullptr, lblNumberTo, txtNumber, nullptr)},
        {chkItem, cmbItem, txtItem},
        {chkName, cmbName, txtName},
        {chkTotal, cmbTotal, txtTotal},
        {chkBalance, cmbBalance, txtBalance},
        {chkGroup, cmbGroup, txtGroup},
        {chkStatus, statusBox},
        {chkPrefVendor, cmbPrefVendor},
        {chkAddress, txtAddress},
    };
    for (int r = 0; r < m_rows.size(); ++r) {
        const auto &row = m_rows[r];
        m_grid->addWidget(row[0], r, 0);
        if (row.size() == 3) {
            m_grid->addWidget(row[1], r, 1);
            m_grid->addWidget(row[2], r, 2);
        } else {
            // A row with a single field spans columns 1 and 2, so its right edge lines up with the
            // text boxes of the three-widget rows.
            m_grid->addWidget(row[1], r, 1, 1, 2);
        }
    }
    m_grid->setColumnStretch(2, 1);

    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *outer = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addLayout(m_grid);
    left->addStretch();
    outer->addLayout(left, 1);
    outer->addLayout(buttons);
    // Integer division: 6228 / 15 gives 415, so the dialog is at least 515 pixels wide.
    setMinimumWidth(6228 / 15 + 100);

    // The preferred vendor and address checks are not in this list and have no rule in
    // applyEnabling, so their boxes stay enabled whether ticked or not.
    for (QCheckBox *c : {chkLocation, chkDate, chkDatePaid, chkNumber, chkItem, chkName, chkTotal, chkBalance, chkGroup,
                         chkStatus})
        connect(c, &QCheckBox::toggled, this, [this] { applyEnabling(); });
    connect(cmdCalendarFrom, &QPushButton::clicked, this, [this] { pickDate(txtDateFrom); });
    connect(cmdCalendarTo, &QPushButton::clicked, this, [this] { pickDate(txtDateTo); });
    connect(cmdCalendar2From, &QPushButton::clicked, this, [this] { pickDate(txtDatePaidfrom); });
    connect(cmdCalendar2To, &QPushButton::clicked, this, [this] { pickDate(txtDatePaidTo); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // Goes down the rows and from left to right within each, ending at the buttons. A new field
    // has to be added here too, or Tab will not reach it in its visual place.
    const QList<QWidget *> tabOrder = {chkLocation, cmbLocation, txtLocation, chkDate, txtDateFrom, cmdCalendarFrom, txtDateTo, cmdCalendarTo,
                 chkDatePaid, txtDatePaidfrom, cmdCalendar2From, txtDatePaidTo, cmdCalendar2To, chkNumber, txtNumberFrom,
                 txtNumber, chkItem, cmbItem, txtItem, chkName, cmbName, txtName, chkTotal, cmbTotal, txtTotal, chkBalance,
                 cmbBalance, txtBalance, chkGroup, cmbGroup, txtGroup, chkStatus, cmbStatusRMA, cmbStatus, chkPrefVendor,
                 cmbPrefVendor, chkAddress, txtAddress, cmdOK, cmdCancel};
    // Starts at 1 because each step links a widget to the one before it.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

// Acts on the widgets listed in m_rows, so for a range or the status row it switches the container
// and leaves the children's own hidden flags alone. A widget listed directly, such as cmbItem, is
// shown again by this call and must be hidden after it, not before.
void Filter::setRowVisible(int row, bool visible)
{
    for (QWidget *w : m_rows[row])
        w->setVisible(visible);
}

// Sets each listed row's fields from its check box. It runs on every toggle, and Form_Load also
// calls it once, because toggled is not sent for a box whose state does not change: rows saved as
// unticked would otherwise stay enabled and white.
void Filter::applyEnabling()
{
    auto rule = [](QCheckBox *check, std::initializer_list<QWidget *> boxes) {
        for (QWidget *w : boxes)
            tint(w, check->isChecked());
    };
    rule(chkDate, {txtDateFrom, txtDateTo, cmdCalendarFrom, cmdCalendarTo});
    rule(chkNumber, {txtNumberFrom, txtNumber});
    rule(chkName, {cmbName, txtName});
    rule(chkItem, {cmbItem, txtItem});
    rule(chkTotal, {cmbTotal, txtTotal});
    rule(chkBalance, {cmbBalance, txtBalance});
    rule(chkGroup, {cmbGroup, txtGroup});
    rule(chkLocation, {cmbLocation, txtLocation});
    rule(chkStatus, {cmbStatusRMA, cmbStatus});
    rule(chkDatePaid, {txtDatePaidfrom, txtDatePaidTo, cmdCalendar2From, cmdCalendar2To});
}

// Reads all rows, including those the page hides, and takes texts as they stand without checking
// them. What a field means depends on the page, because layoutPage reuses rows under other
// captions.
FilterChoices Filter::choices() const
{
    FilterChoices c;
    c.chkLocation = chkLocation->isChecked();
    c.cmbLocation = cmbLocation->currentText();
    c.txtLocation = txtLocation->text();
    c.chkDate = chkDate->isChecked();
    c.txtDateFrom = txtDateFrom->text();
    c.txtDateTo = txtDateTo->text();
    c.chkDatePaid = chkDatePaid->isChecked();
    c.txtDatePaidFrom = txtDatePaidfrom->text();
    c.txtDatePaidTo = txtDatePaidTo->text();
    c.chkNumber = chkNumber->isChecked();
    c.txtNumberFrom = txtNumberFrom->text();
    c.txtNumber = txtNumber->text();
    c.chkName = chkName->isChecked();
    c.cmbName = cmbName->currentText();
    c.txtName = txtName->text();
    c.chkTotal = chkTotal->isChecked();
    c.cmbTotal = cmbTotal->currentText();
    c.txtTotal = txtTotal->text();
    c.chkBalance = chkBalance->isChecked();
    c.cmbBalance = cmbBalance->currentText();
    c.txtBalance = txtBalance->text();
    c.chkGroup = chkGroup->isChecked();
    c.cmbGroup = cmbGroup->currentText();
    c.txtGroup = txtGroup->text();
    c.chkStatus = chkStatus->isChecked();
    c.cmbStatusRMA = cmbStatusRMA->currentText();
    c.cmbStatus = cmbStatus->currentIndex();
    // The name goes along with the index, so the chosen status can be used without the combo box.
    // With nothing selected the index is -1 and the name is empty.
    c.statusName = c.cmbStatus >= 0 ? cmbStatus->itemText(c.cmbStatus) : QString();
    c.chkItem = chkItem->isChecked();
    c.cmbItem = cmbItem->currentText();
    c.txtItem = txtItem->toPlainText();
    c.chkAddress = chkAddress->isChecked();
    c.txtAddress = txtAddress->text();
    c.chkPrefVendor = chkPrefVendor->isChecked();
    c.cmbPrefVendor = cmbPrefVendor->currentText();
    return c;
}

// Leaves out two values on purpose of order: the status index and the vendor text are set by
// Form_Load after their lists are filled. Setting a check box here may already trigger
// applyEnabling through its toggled signal.
void Filter::setChoices(const FilterChoices &c)
{
    chkLocation->setChecked(c.chkLocation);
    // setEditText changes the text but not the current index, so a saved operator appears even if
    // it is not in the list.
    cmbLocation->setEditText(c.cmbLocation);
    txtLocation->setText(c.txtLocation);
    chkDate->setChecked(c.chkDate);
    txtDateFrom->setText(c.txtDateFrom);
    txtDateTo->setText(c.txtDateTo);
    chkDatePaid->setChecked(c.chkDatePaid);
    txtDatePaidfrom->setText(c.txtDatePaidFrom);
    txtDatePaidTo->setText(c.txtDatePaidTo);
    chkNumber->setChecked(c.chkNumber);
    txtNumberFrom->setText(c.txtNumberFrom);
    txtNumber->setText(c.txtNumber);
    chkName->setChecked(c.chkName);
    cmbName->setEditText(c.cmbName);
    txtName->setText(c.txtName);
    chkTotal->setChecked(c.chkTotal);
    cmbTotal->setEditText(c.cmbTotal);
    txtTotal->setText(c.txtTotal);
    chkBalance->setChecked(c.chkBalance);
    cmbBalance->setEditText(c.cmbBalance);
    txtBalance->setText(c.txtBalance);
    chkGroup->setChecked(c.chkGroup);
    txtGroup->setText(c.txtGroup);
    cmbGroup->setEditText(c.cmbGroup);
    chkStatus->setChecked(c.chkStatus);
    cmbStatusRMA->setEditText(c.cmbStatusRMA);
    chkItem->setChecked(c.chkItem);
    cmbItem->setEditText(c.cmbItem);
    txtItem->setPlainText(c.txtItem);
    chkAddress->setChecked(c.chkAddress);
    txtAddress->setText(c.txtAddress);
    chkPrefVendor->setChecked(c.chkPrefVendor);
}

// Starts from a common set of rows and then adds, removes and relabels by page; a page not named
// here keeps the common set. Rows are reused with new meanings: on the product lists the location
// row carries the item type and the total row the quantity on hand. The stored field names stay
// the same, so FilterConditions::build needs the page name to read them. Captions are not reset
// here, which suits a dialog that keeps one page for life.
void Filter::layoutPage(const QString &page)
{
    auto in = [&page](std::initializer_list<const char *> pages) {
        for (const char *p : pages)
            if (page == QLatin1String(p))
                return true;
        return false;
    };
    // Sets every row, shown or hidden, so the branches below need to name only their differences
    // from these six.
    for (int r = 0; r < m_rows.size(); ++r)
        setRowVisible(r, r == RDate || r == RNumber || r == RName || r == RTotal || r == RBalance || r == RGroup);
    // Sits inside the status container, so showing RStatus later does not bring it back; only the
    // CustomerRMA branch does.
    cmbStatusRMA->setVisible(false);
    txtLocation->setMinimumWidth(0);
    auto show = [this](std::initializer_list<int> rows, bool v = true) {
        for (int r : rows)
            setRowVisible(r, v);
    };
    if (page == QLatin1String("InvoiceList")) {
        show({RStatus, RAddress, RItem});
        // Must follow show(), which makes the whole item row visible. The invoice list thus offers
        // the item text without an operator.
        cmbItem->setVisible(false);
    } else if (in({"OrderList", "POrderList", "ReceiverList"})) {
        show({RStatus});
    } else if (in({"EstimateList", "SaleReceiptList"})) {
        show({RBalance}, false);
        show({RStatus});
        chkName->setText(QStringLiteral("Customer"));
    } else if (page == QLatin1String("WorkOrderList")) {
        show({RStatus});
        chkName->setText(QStringLiteral("Product"));
        chkTotal->setText(QStringLiteral("Quantity"));
        chkBalance->setText(QStringLiteral("Amount"));
    } else if (page == QLatin1String("TransferList")) {
        show({RBalance}, false);
        show({RStatus, RLocation});
        chkName->setText(QStringLiteral("Destination"));
        chkLocation->setText(QStringLiteral("Source Location"));
        // The location box of the transfer page is 2,700 twips wide at least.
        txtLocation->setMinimumWidth(Twips::toPixels(2700));
    } else if (page == QLatin1String("AdjustmentList")) {
        show({RBalance}, false);
        chkName->setText(QStringLiteral("Location"));
    } else if (in({"PaymentList", "PaymentVenList"})) {
        show({RBalance}, false);
        show({RStatus, RDatePaid});
    } else if (page == QLatin1String("CustomerRMA")) {
        show({RTotal, RBalance}, false);
        show({RStatus});
        cmbStatusRMA->setVisible(true);
    } else if (in({"CustomerList", "VendorList", "CustomerListL", "VendorListL"})) {
        // The number row becomes a range of names here, and the item row is captioned by the start
        // of the page name: "CustomerListL" gives "Customer", "VendorList" gives "Vendor".
        show({RDate, RTotal}, false);
        show({RItem});
        chkNumber->setText(QStringLiteral("Name from"));
        chkItem->setText(page.startsWith(QLatin1String("Customer")) ? QStringLiteral("Customer") : QStringLiteral("Vendor"));
    } else if (in({"ProductList", "ProductListL"})) {
        show({RDate}, false);
        show({RLocation, RItem, RPrefVendor});
        chkLocation->setText(QStringLiteral("Item Type"));
        chkNumber->setText(QStringLiteral("Item Name from"));
        chkName->setText(QStringLiteral("Description:"));
        chkTotal->setText(QStringLiteral("On Hand:"));
        chkBalance->setText(QStringLiteral("Price:"));
        chkGroup->setText(QStringLiteral("Department"));
    } else if (in({"ProductListPOS", "ProductWListL"})) {
        show({RDate}, false);
        show({RItem});
        // Both pages share the captions below. Setting one on a row hidden here has no visible
        // effect.
        if (page == QLatin1String("ProductWListL")) {
            show({RTotal}, false);
            // Its balance row filters on the cost: not offered without the Cost right.
            if (!CommandRights::priceShown(CommandRights::Price::Cost))
                show({RBalance}, false);
        }
        chkNumber->setText(QStringLiteral("Item Name from"));
        chkName->setText(QStringLiteral("Description:"));
        chkTotal->setText(QStringLiteral("On Hand:"));
        chkBalance->setText(page == QLatin1String("ProductWListL") ? QStringLiteral("Cost:") : QStringLiteral("Price:"));
        chkGroup->setText(QStringLiteral("Department"));
    } else if (page == QLatin1String("ProductListReport")) {
        // The date row from the common set stays and is captioned as the report's period, whereas
        // the other product pages hide it.
        show({RLocation, RItem});
        chkDate->setText(QStringLiteral("Period from:"));
        chkLocation->setText(QStringLiteral("Item Type"));
        chkName->setText(QStringLiteral("Description:"));
        chkTotal->setText(QStringLiteral("On hand:"));
        chkBalance->setText(QStringLiteral("Price:"));
    }
}

// Prepares the dialog before it is shown. For a list page the order counts: choices first, then
// the status items and their index, then the rows, and last the font and size.
void Filter::Form_Load()
{
    m_result = {};
    const QString &page = m_page;
    if (page == QLatin1String("Statement")) {
        setWindowTitle(QStringLiteral("Statement"));
        for (int r = 0; r < m_rows.size(); ++r)
            setRowVisible(r, r == RDate);
        // The range is always in force on this page, so its check box is hidden and a plain label
        // takes its cell in the grid.
        chkDate->setVisible(false);
        const QDate today = QDate::currentDate();
        txtDateTo->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
        // The default period runs from the first of the current month to today: opened on the
        // 17th, it covers the 1st to the 17th.
        txtDateFrom->setText(QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyy-MM-dd")));
        // Taken out of the hidden number row at once, while deletion waits for the event loop. The
        // member is then pointed at the new label, so it does not dangle.
        lblNumberTo->setParent(nullptr);
        lblNumberTo->deleteLater();
        lblNumberTo = new QLabel(QStringLiteral("Date from:"), this);
        m_grid->addWidget(lblNumberTo, RDate, 0);
        // No check box governs these fields here and applyEnabling is not called, so they are
        // enabled directly.
        for (QWidget *w : std::initializer_list<QWidget *>{txtDateFrom, txtDateTo, cmdCalendarFrom, cmdCalendarTo})
            tint(w, true);
        adjustSize();
        return;
    }
    try {
        const FilterChoices c = FilterChoices::load(FilterSettings::iniFile(), page);
        setChoices(c);
        applyEnabling();
        cmbStatus->clear();
        cmbStatus->addItems(FilterSettings::statusNames(page == QLatin1String("CustomerRMA")));
        // Adding items to an empty combo box selects the first one, so the saved index is set
        // afterwards. An index beyond the list selects nothing: a saved 7 with five names gives
        // -1. A saved -1 stays -1.
        cmbStatus->setCurrentIndex(c.cmbStatus < cmbStatus->count() ? c.cmbStatus : -1);
        layoutPage(page);
        if (page == QLatin1String("ProductList") || page == QLatin1String("ProductListL")) {
            Module1::FillVendorCombo(cmbPrefVendor, -1, false);
            // Set after the fill, since setChoices leaves this box alone; the saved vendor shows
            // even when it is not among the filled items.
            cmbPrefVendor->setEditText(c.cmbPrefVendor);
        }
        Module1::ApplyFormFont(this);
        // After the rows are hidden and the font is applied, because both change the size the
        // layout asks for.
        adjustSize();
    } catch (const std::exception &e) {
        // The steps after the one that threw are skipped, and the dialog is left with what was set
        // up to then.
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

// Returns true when the dialog was accepted, and false when an exception was reported and it stays
// open for correction. The result is emptied first, so a failed attempt does not leave an earlier
// condition or accepted flag behind.
bool Filter::cmdOK_Click()
{
    m_result = {};
    // Override cursors stack, so this one must be restored exactly once on each way out: the
    // Statement return, the catch and the normal end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString &page = m_page;
    try {
        if (page == QLatin1String("Statement")) {
            // Also fills the two dates of the result, which the list pages leave empty. The
            // choices of this page are not saved.
            m_result.condition = FilterConditions::buildStatement(txtDateFrom->text(), txtDateTo->text(),
                                                                  &m_result.dateFrom, &m_result.dateTo);
            m_result.accepted = true;
            QApplication::restoreOverrideCursor();
            accept();
            return true;
        }
        FilterChoices c = choices();
        // Saved before the condition is built, so the entries are remembered even if build throws.
        c.save(FilterSettings::iniFile(), page);
        m_result.condition = FilterConditions::build(page, c);
        // Shows the number as it stands in c after build, which may differ from what was typed.
        txtNumber->setText(c.txtNumber);
    } catch (const std::exception &e) {
        // Restored before the message box, which would otherwise come up under the wait cursor.
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
        return false;
    }
    QApplication::restoreOverrideCursor();
    m_result.accepted = true;
    accept();
    return true;
}

// Empties the result, so a caller finds accepted unset and no condition.
void Filter::cmdCancel_Click()
{
    m_result = {};
    reject();
}

// Opens the calendar on the date in the box, or on today if the text is empty or not a valid date,
// and waits until it closes.
void Filter::pickDate(QLineEdit *box)
{
    Calendar picker(this);
    const QDate d = FilterConditions::parseDate(box->text());
    picker.setTekDate(d.isValid() ? d : QDate::currentDate());
    const QPoint below = box->mapToGlobal(QPoint(0, box->height()));
    // Places the picker just under the box and a third of its own width to the left: a picker 300
    // pixels wide starts 100 pixels left of the box.
    picker.move(below.x() - picker.width() / 3, below.y());
    picker.exec();
    // The result of exec() is not looked at, so the picker's date is written to the box however it
    // was closed.
    box->setText(picker.TekDate().toString(QStringLiteral("yyyy-MM-dd")));
}

#include "moc_Filter.cpp"
