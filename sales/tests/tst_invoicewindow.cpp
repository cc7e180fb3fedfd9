/*
 * Drives the sales editor window the way a user does and checks its boxes, its document and the
 * database afterwards. A case sets kind, key or customer on the window, calls Form_Load and then
 * acts by keys, clicks and combo box signals sent by hand. Whatever would wait for a user is met
 * by a recorder, a replaced callback or a zero timer, and has to be prepared before the step that
 * opens it. Commands registered at the start stay for the whole run, while the login is made anew
 * before each case. The cases repeat for each engine.
 */
#include "core/AppContext.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "masterdata/ui/ReferenceDialogs.h"
#include "masterdata/ui/frmQuickAddCust.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "items/MissingItems.h"
#include "sales/SalesKinds.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "sales/ui/SalesLineModel.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/WindowShot.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"
#include "workorders/ui/WorkOrdersCommands.h"
#include "workorders/ui/dlgAuttoNotes.h"
#include "workorders/ui/frmComments.h"
#include "payments/ui/PaymentInv.h"
#include "core/CommandRegistry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace Sales;

namespace {

// Handed to the fixture by each case, also by pastedAddress and quickAddDialog, which do not run
// the rows below.
const QStringList windowViews = {QStringLiteral("PaymentDetaili"), QStringLiteral("InvPay"), QStringLiteral("PaymentDetailO2"),
                           QStringLiteral("ShippedOrder"), QStringLiteral("OrderSale0")};

// Invoice 7 is approved (status 0) and invoice 8 waiting (status 1); neither has lines. The
// customer has an e-mail address for the search by e-mail, and the item's description is long to
// put the grid to the test. The keys are given outright, which does not move a server's key
// sequences, so cases that add items or locations there set the sequence themselves.
const char *const windowRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, Email) VALUES (12,'C-12','Bob','bob@x.com');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice)
  VALUES (1,'BOLT','BOLT','BOLT','Bolt with a rather long description for the grid',2,1,10);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate)
  VALUES (7,'INV-7',0,'2024-02-01 00:00:00',12,0,1,1,1),(8,'INV-8',0,'2024-02-01 00:00:00',12,1,1,1,1);
)SQL";

// Every shown label and button is at least as wide as its text needs.
QStringList clipped(const QWidget *window)
{
    QStringList names;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible() || !(qobject_cast<const QLabel *>(w) || qobject_cast<const QPushButton *>(w)))
            continue;
        const auto *button = qobject_cast<const QPushButton *>(w);
        // A push button's own size hint also counts the padding of the style, so the plain text
        // width plus 4 pixels is used instead. The "&" that marks the shortcut letter is not drawn
        // and is taken out first; text() returns a copy, so the caption itself stays as it is.
        const int needed = button ? button->fontMetrics().horizontalAdvance(button->text().remove(QLatin1Char('&'))) + 4
                                  : w->minimumSizeHint().width();
        if (w->width() < needed)
            names << w->objectName();
    }
    // Empty means that nothing is cut off; otherwise the names go into the failure message.
    return names;
}

void shot(QWidget *w, const QString &name)
{
    saveWindowShot(w, name);
}

}

// The cases run in the order they are declared here, not in the order of their bodies. Apart from
// the registered commands and the settings in Module1 they hold nothing in common, since each one
// builds its own folder, fixture and window.
class TestInvoiceWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        // The texts compared below, such as "10.00" and "108.31", count on two decimals.
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        // The registry is a single shared object, so registering once serves all the cases. The
        // work-order commands are not among these; statusNoteAndNewComment registers them for
        // itself.
        registerSalesCommands(CommandRegistry::instance(), AppContext::current());
        registerMasterDataCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // Needed before each case because saveRights logs in a clerk with a single right, who would
    // otherwise still be logged in for the cases after it.
    void init() { Module1::CurrentSession.reset(); Module1::CurrentSession.loginAdmin(QStringLiteral("Admin")); }

    void kinds_data();
    void kinds();
    void presetCustomerAndLock();
    void saveRights_data();
    void saveRights();
    void gridEntry();
    void pastedAddress();
    void headerChoices();
    void partialNameOffersMatches();
    void exchangeRateLeft_data();
    void exchangeRateLeft();
    void taxPickRecalculates();
    void oversizedQuantityRefused();
    void statusNoteAndNewComment();
    void paidAmountOpensPayments();
    void quickAddDialog_data();
    void quickAddDialog();
    void addNewLocationFromList();
    void locationTypedNotInList_data();
    void locationTypedNotInList();
    void newItemsFromTypedAndLoadedLines();
    void helpMenuPrograms();
};

// The names under "hidden" and "shown" are object names, with the index in round brackets as part
// of the name, and are looked up by findChild.
void TestInvoiceWindow::kinds_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("numberLabel");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("templateName");
    // The number label is the caption of row 4 of the kind's default screen template.
    QTest::newRow("invoice") << "Invoice" << "Invoice" << "Invoice #" << QStringList{}
                             << QStringList{"txtFields(5)", "cmbShipVia", "cmdPaid", "txtFields(22)", "txtFields(18)"}
                             << "Invoice Template";
    // The kind's default screen template decides what shows: a sales receipt's
    // shows its ship-to and dates, an estimate's hides its number label, sales
    // order number and shipping method.
    QTest::newRow("receipt") << "SaleReceipt" << "Sales Receipt" << "Receipt #"
                             << QStringList{"chkCalcPrice"}
                             << QStringList{"txtFields(28)", "cmbPaymentTerms", "txtFields(29)", "txtFields(5)", "cmbShipVia"}
                             << "Sales Receipt Template";
    // An order shows its number label as "Order #", and its grid has one column more than the
    // other kinds, which kinds adds to the expected list.
    QTest::newRow("order") << "Order" << "Sales Order" << "Order #"
                           << QStringList{"cmdSOrder", "lblLabels(25)", "txtFields(22)"}
                           << QStringList{"cmdPaid", "txtFields(18)", "cmbShipVia"} << "Sales Order Template";
    // The number label lblLabels(1) is among the hidden ones, yet its text is still compared: the
    // template gives it the caption "Order #" even when it does not show.
    QTest::newRow("estimate") << "Estimate" << "Estimate" << "Order #"
                              << QStringList{"cmdPaid", "txtPaid", "lblLabels(18)", "txtFields(18)", "txtFields(22)",
                                             "cmbShipVia", "lblLabels(1)", "txtFields(5)"}
                              << QStringList{"txtFields(9)", "cmbPaymentTerms", "txtFields(28)"} << "Estimate Template";
}

// Opens a new, empty document of each kind and checks what the kind decides: title, number,
// template, visible controls and grid columns. No key is set, so the window starts a new document.
void TestInvoiceWindow::kinds()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, caption);
    QFETCH(QString, numberLabel);
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, shown);
    QFETCH(QString, templateName);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews);
    fx.script(QString::fromLatin1(windowRows));
    // Asked for before the window loads, so it is the number the new document must get.
    const QString next = kindInfo(regim).nextNumber();
    Invoice w;
    w.pbRegim = regim;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), caption);
    QCOMPARE(w.lblLabels[1]->text(), numberLabel);
    QCOMPARE(w.txtFields[1]->text(), next);
    // A new document starts with one blank line, ready for typing.
    QCOMPARE(w.grdDataGrid->model()->rowCount(), 1);
    QVERIFY(!w.cmdUpdate->isEnabled());
    // Save is shown but disabled: the user has the right to save, there is just nothing to save
    // yet.
    QVERIFY(w.cmdUpdate->isVisible());
    // A new document takes the kind's first layout template; "<Add new>" closes the list.
    QCOMPARE(w.cmbTemplate->currentText(), templateName);
    QCOMPARE(w.cmbTemplate->itemText(w.cmbTemplate->count() - 1), QStringLiteral("<Add new>"));
    // The list keeps each template's key as item data, and the document must already hold the key
    // of the one shown.
    QCOMPARE(w.doc.header(QStringLiteral("TemplateKey")).toInt(), w.cmbTemplate->currentData().toInt());
    for (const QString &name : hidden) {
        auto *c = w.findChild<QWidget *>(name);
        // Checked apart from the visibility, so that a misspelt name fails instead of passing as
        // hidden.
        QVERIFY2(c, qPrintable(name));
        QVERIFY2(!c->isVisible(), qPrintable(name));
    }
    for (const QString &name : shown) {
        auto *c = w.findChild<QWidget *>(name);
        QVERIFY2(c && c->isVisible(), qPrintable(name));
    }
    // Captions come from the template's rows.
    QCOMPARE(w.lblLabels[10]->text(), QStringLiteral("Bill to"));
    QCOMPARE(w.lblLabels[4]->text(), QStringLiteral("Payment Terms"));
    // The grid shows Item, Description, Tax, Quantity, Price and Amount.
    QStringList columns;
    // Walks through the model's columns and leaves out the hidden ones, so both the choice of
    // columns and their order in the model are compared.
    for (int c = 0; c < w.grdDataGrid->model()->columnCount(); ++c)
        if (!w.grdDataGrid->isColumnHidden(c))
            columns << w.grdDataGrid->model()->headerData(c, Qt::Horizontal).toString();
    QStringList expected{"Item", "Description", "Tax", "Quantity", "Price", "Amount"};
    if (regim == QLatin1String("Order"))
        expected << "Status";
    QCOMPARE(columns, expected);
    shot(&w, regim);
    QVERIFY2(clipped(&w).isEmpty(), qPrintable(clipped(&w).join(QLatin1Char(' '))));
    // The texts must also fit when the user makes the window as small as its layout allows, so the
    // check is repeated at that size.
    w.resize(w.minimumSizeHint());
    QVERIFY2(clipped(&w).isEmpty(), qPrintable(clipped(&w).join(QLatin1Char(' '))));
    // Escape closes an unchanged document without a question.
    TestSupport::DialogRecorder recorder;
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QCOMPARE(recorder.requests().size(), 0);
}

// A customer given by the caller can't be changed in the window: number box and picker button are
// both disabled. The document number is locked by a setting instead, and its box is read-only, not
// disabled.
void TestInvoiceWindow::presetCustomerAndLock()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews);
    fx.script(QString::fromLatin1(windowRows));
    // Written before Form_Load, so that the setting is there when the window is set up.
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "CompanyForm", "LockNumber", "1");
    Invoice w;
    w.pbCustomer = 12;
    QVERIFY(w.Form_Load());
    QCOMPARE(w.txtCustomNomer->text(), QStringLiteral("C-12"));
    QVERIFY(!w.txtCustomNomer->isEnabled());
    QVERIFY(!w.cmdCustomer->isEnabled());
    QVERIFY(w.txtFields[1]->isReadOnly());
}

// Both rows use the same rights; the status of the stored invoice alone decides whether it may be
// saved.
void TestInvoiceWindow::saveRights_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("savable");
    QTest::newRow("approved") << 7 << false;
    QTest::newRow("waiting") << 8 << true;
}

// A clerk who holds just the right InvoiceNew may save the waiting invoice but not the approved
// one. Button, menu entry and F9 must agree on that.
void TestInvoiceWindow::saveRights()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, key);
    QFETCH(bool, savable);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews);
    fx.script(QString::fromLatin1(windowRows));
    Module1::UserRights rights;
    rights.granted[Module1::Right::index(Module1::Right::InvoiceNew)] = true;
    // Takes the place of the Admin login made in init, and has to come before the window loads.
    Module1::CurrentSession.loginUser(3, QStringLiteral("clerk"), QString(), rights);
    Invoice w;
    w.pbInvKey = key;
    w.pbNew = false;
    int saves = 0;
    // Replaces the real save with a counter, so nothing is stored and the document stays changed
    // for the second attempt.
    w.save = [&](Invoice *) { ++saves; };
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Without a change there would be nothing to save, and a count of 0 would say nothing about
    // the rights.
    w.SetChanged(true);
    QCOMPARE(w.cmdUpdate->isVisible(), savable);
    QCOMPARE(w.mnuSave->isVisible(), savable);
    QTest::keyClick(w.txtFields[9], Qt::Key_F9);
    w.mnuSave->trigger();
    // Two saves are one by F9 and one by the menu entry.
    QCOMPARE(saves, savable ? 2 : 0);
    // Cleared at the end so that the window does not go away with a change it could ask about;
    // other cases end the same way.
    w.SetChanged(false);
}

// Goes through the cell editor for the item code, because leaving the cell is what is tested, and
// through the model for the quantities that follow.
void TestInvoiceWindow::gridEntry()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews);
    fx.script(QString::fromLatin1(windowRows));
    Invoice w;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTableView *grid = w.grdDataGrid;
    const QModelIndex item = grid->model()->index(0, LineCol::ProductCode);
    grid->setCurrentIndex(item);
    // Typing a code and leaving the cell fills the line and moves to Quantity.
    grid->edit(item);
    // Qt makes a cell's editor a child of the view's viewport, so it can be found there once
    // editing has begun.
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("bolt"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits and closes the editor through the event queue after Return, so the new
    // column has to be waited for.
    QTRY_COMPARE(grid->currentIndex().column(), int(LineCol::Quantity));
    // The code was typed as "bolt"; the line takes the spelling of the item, so the search does
    // not mind upper and lower case.
    QCOMPARE(w.doc.lineValue(0, QStringLiteral("ProductCode")).toString(), QStringLiteral("BOLT"));
    QCOMPARE(grid->model()->data(grid->model()->index(0, LineCol::Price)).toString(), QStringLiteral("10.00"));
    QVERIFY(w.cmdUpdate->isEnabled());
    // A quantity that is not a number is refused; the stored one stays.
    QVERIFY(!grid->model()->setData(grid->model()->index(0, LineCol::Quantity), QStringLiteral("abc")));
    // The 1 is the quantity the line got when the item was filled in.
    QCOMPARE(Module1::NzDouble(w.doc.lineValue(0, QStringLiteral("Quantity"))), 1.0);
    QVERIFY(grid->model()->setData(grid->model()->index(0, LineCol::Quantity), QStringLiteral("3")));
    // 3 × 10 = 30.00: the amount follows the quantity without a further step.
    QCOMPARE(grid->model()->data(grid->model()->index(0, LineCol::Amount)).toString(), QStringLiteral("30.00"));
    // F2 adds a line (the only line is taken), then moves to the blank one.
    QTest::keyClick(grid, Qt::Key_F2);
    QCOMPARE(grid->model()->rowCount(), 2);
    QTest::keyClick(grid, Qt::Key_F2);
    QCOMPARE(grid->model()->rowCount(), 2);
    // The second F2 found a blank line and went to it, so the row count stayed at 2.
    QCOMPARE(grid->currentIndex().row(), 1);
    shot(&w, QStringLiteral("InvoiceLines"));
    w.SetChanged(false);
}

// A pasted address is spread over the five bill-to boxes, one line each. Here seven lines arrive:
// the fifth and sixth share the last box, joined by a comma, and the seventh appears in none of
// them.
void TestInvoiceWindow::pastedAddress()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews);
    Invoice w;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QGuiApplication::clipboard()->setText(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7"));
    w.txtFields[28]->setFocus();
    // The paste goes in as a key press because the window has to catch it; a line edit's own paste
    // would put the whole text into this one box.
    QTest::keyClick(w.txtFields[28], Qt::Key_V, Qt::ControlModifier);
    QStringList boxes;
    // The indexes of the address boxes do not run in the order of the address: the first line is
    // box 28 and the fifth is box 30.
    for (int i : {28, 27, 26, 25, 30})
        boxes << w.txtFields[i]->text();
    QCOMPARE(boxes, (QStringList{"1", "2", "3", "4", "5, 6"}));
    // The document must hold what the box shows, otherwise the address would be seen but not
    // saved.
    QCOMPARE(w.doc.headerText(QStringLiteral("BillAddress5")), QStringLiteral("5, 6"));
    QVERIFY(w.cmdUpdate->isEnabled());
    w.SetChanged(false);
}

// Payment terms and customer are each chosen in two ways, by picking and by typing. Key and text
// of a term have to change together, so both are compared each time.
void TestInvoiceWindow::headerChoices()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews);
    fx.script(QString::fromLatin1(windowRows));
    fx.exec("INSERT INTO PaymentTerms (PKey, PaymentTerm, Inactive) VALUES (3,'Net 30',0),(4,'Cash',0)");
    // Terms by name only, as an import leaves them: the term of that name.
    fx.exec("UPDATE Customer SET PaymentTerm = 'Cash', Hold = 1 WHERE CustomerKey = 12");
    // The customer now has Hold = 1, which is what makes it inactive and brings the warning in
    // both ways of choosing it.
    Invoice w;
    QVERIFY(w.Form_Load());
    w.show();
    w.activateWindow();
    // Focus and leaving a box are real here, and a widget has the focus just while its window is
    // the active one.
    QVERIFY(QTest::qWaitForWindowActive(&w));

    // Choosing a term writes its key and text.
    QComboBox *terms = w.cmbPaymentTerms;
    const int net30 = terms->findText(QStringLiteral("Net 30"));
    terms->setCurrentIndex(net30);
    // Setting the index alone tells the window nothing, since activated is sent for a user's
    // choice; the signal carries the index.
    emit terms->activated(net30);
    QCOMPARE(w.doc.headerNumber(QStringLiteral("TermPkey")), 3.0);
    QCOMPARE(w.doc.headerText(QStringLiteral("Terms")), QStringLiteral("Net 30"));
    QVERIFY(w.cmdUpdate->isEnabled());

    // A typed name without a match takes the first entry when the box is left.
    terms->setFocus();
    QTRY_VERIFY(terms->hasFocus());
    terms->setEditText(QStringLiteral("Nonsense"));
    w.txtFields[29]->setFocus();
    // Cash stands first in the list although Net 30 was inserted before it.
    QTRY_COMPARE(w.doc.headerText(QStringLiteral("Terms")), QStringLiteral("Cash"));
    QCOMPARE(w.doc.headerNumber(QStringLiteral("TermPkey")), 4.0);

    // The customer box: an e-mail address finds the customer and shows its
    // number; an inactive customer is warned about as in the picker.
    {
        // Has its own block so that its texts do not mix with those of the recorder for the picker
        // below.
        TestSupport::DialogRecorder typedRecorder;
        w.txtCustomNomer->setFocus();
        QTRY_VERIFY(w.txtCustomNomer->hasFocus());
        w.txtCustomNomer->setText(QStringLiteral("bob@x.com"));
        QTest::keyClick(w.txtCustomNomer, Qt::Key_Return);
        // The typed e-mail address gives way to the customer's number, and the document gets the
        // key 12.
        QCOMPARE(w.txtCustomNomer->text(), QStringLiteral("C-12"));
        QCOMPARE(w.doc.headerNumber(QStringLiteral("Customer")), 12.0);
        QCOMPARE(typedRecorder.texts(), QStringList{QStringLiteral("This Customer have inactivite status!")});
    }

    // The picker: an inactive customer is warned about and taken with its terms.
    Invoice other;
    // Answers in place of the picker window and returns the key of the chosen customer.
    other.customerPicker = [](QWidget *, int) { return 12; };
    QVERIFY(other.Form_Load());
    TestSupport::DialogRecorder recorder;
    other.cmdCustomer_Click();
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("This Customer have inactivite status!")});
    QCOMPARE(other.txtCustomNomer->text(), QStringLiteral("C-12"));
    QCOMPARE(other.doc.headerText(QStringLiteral("Terms")), QStringLiteral("Cash"));
    // The customer row holds just the word "Cash"; the key 4 was found from that name.
    QCOMPARE(other.doc.headerNumber(QStringLiteral("TermPkey")), 4.0);
    QCOMPARE(other.cmbPaymentTerms->currentText(), QStringLiteral("Cash"));
    w.SetChanged(false);
    other.SetChanged(false);
}

// A text in the customer box that is no customer's number but part of a
// name offers the customers holding it before a new customer is added; the
// text is taken literally.
void TestInvoiceWindow::partialNameOffersMatches()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews);
    fx.script(QString::fromLatin1(windowRows));
    // Customer 14 matches "Tour" through its company name, inside "Detour", so the search covers
    // more than the full name, looks in the middle of words and does not mind upper and lower
    // case.
    fx.exec("INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName) VALUES "
            "(13,'Tour Test Shop','Tour Test Shop','Tour Test Shop'),(14,'T-14','Ann','Detour 50% Ltd')");
    Invoice w;
    QVERIFY(w.Form_Load());
    QStringList offered;
    int quickAdds = 0;
    // Takes the place of the window that offers the matches. It keeps the offered keys in order
    // and picks the first for "Tour"; 0 declines the offer.
    w.doc.pickMatchingCustomer = [&](const QString &typed, const QList<QPair<int, QString>> &matches) {
        offered.clear();
        for (const auto &m : matches)
            offered << QString::number(m.first);
        return typed == QLatin1String("Tour") ? matches.first().first : 0;
    };
    // Counts the calls and returns -1, so that no customer is added.
    w.doc.quickAddCustomer = [&](const QString &) {
        ++quickAdds;
        return -1;
    };
    w.txtCustomNomer->setText(QStringLiteral("Tour"));
    QTest::keyClick(w.txtCustomNomer, Qt::Key_Return);
    QCOMPARE(offered, (QStringList{"14", "13"})); // by full name: "Ann", then "Tour Test Shop"
    // Key 14 was offered first and picked, so the quick add was not needed.
    QCOMPARE(w.doc.headerNumber(QStringLiteral("Customer")), 14.0);
    QCOMPARE(quickAdds, 0);
    // "%" is a character of a name, not a wildcard; declining the offer goes
    // on to the quick add.
    w.txtCustomNomer->setText(QStringLiteral("50%"));
    QTest::keyClick(w.txtCustomNomer, Qt::Key_Return);
    QCOMPARE(offered, QStringList{"14"});
    QCOMPARE(quickAdds, 1);
    // Emptied because the next search expects the same single key: a list left over from the last
    // one would pass unnoticed.
    offered.clear();
    w.txtCustomNomer->setText(QStringLiteral("%"));
    QTest::keyClick(w.txtCustomNomer, Qt::Key_Return);
    // Taken as a wildcard, "%" would match all three customers. This offer is declined too, so the
    // quick add has now run twice.
    QCOMPARE(offered, QStringList{"14"});
    offered.clear();
    w.txtCustomNomer->setText(QStringLiteral("Zed"));
    QTest::keyClick(w.txtCustomNomer, Qt::Key_Return);
    QVERIFY(offered.isEmpty()); // no match: straight to the quick add
    // The three calls come from "50%", "%" and "Zed".
    QCOMPARE(quickAdds, 3);
    w.SetChanged(false);
}

// The pair shows that it is the new value which changes the document, not the visit to the box.
void TestInvoiceWindow::exchangeRateLeft_data()
{
    QTest::addColumn<QString>("typed"); // "" leaves the box as it was
    QTest::addColumn<bool>("changed");
    QTest::newRow("left as it was") << QString() << false;
    QTest::newRow("a new rate typed") << QStringLiteral("1.25") << true;
}

// The exchange rate box of an unchanged stored invoice, clicked into and
// left by a click on the shipping box: left as it was, it changes nothing
// (Save stays off, Preview on); a new rate recalculates the document and puts
// it into the changed state.
void TestInvoiceWindow::exchangeRateLeft()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, typed);
    QFETCH(bool, changed);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews);
    fx.script(QString::fromLatin1(windowRows));
    Invoice w;
    w.pbRegim = QStringLiteral("Invoice");
    w.pbInvKey = 7;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    RoadSteps::activate(&w);
    QVERIFY(!w.cmdUpdate->isEnabled());
    // An empty text means just a click into the box; typing nothing would be a different step.
    if (typed.isEmpty())
        RoadSteps::click(w.txtFields[35]);
    else
        RoadSteps::typeInto(w.txtFields[35], typed);
    // The click on the shipping box takes the focus away from the rate box, and leaving it is what
    // sets off the handling of the rate.
    RoadSteps::click(w.txtFields[14]);
    RoadSteps::settle();
    QCOMPARE(w.doc.changed, changed);
    QCOMPARE(w.cmdUpdate->isEnabled(), changed);
    // Preview is on just while nothing waits to be saved, the opposite of the Save button.
    QCOMPARE(w.cmdPreview->isEnabled(), !changed);
    // In the unchanged row the typed text is empty and has no number to compare with.
    if (changed)
        QCOMPARE(w.doc.headerNumber(QStringLiteral("ExchangeRate")), typed.toDouble());
    w.SetChanged(false);
}

// Picking a tax item shows the tax at once, as the user takes the road:
// customer, lines, tax; the saved document keeps it.
void TestInvoiceWindow::taxPickRecalculates()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews);
    fx.script(QString::fromLatin1(windowRows));
    // A tax is an item of type 10 whose sales price is the rate: 7.5 stands for 7.5 %.
    fx.exec("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, ProdType, SalesPrice, HoldSales) "
            "VALUES (9,'Tax','Tax','StateTax',10,7.5,0)");
    Invoice w;
    w.pbRegim = QStringLiteral("Order");
    QVERIFY(w.Form_Load());
    w.txtCustomNomer->setText(QStringLiteral("C-12"));
    QTest::keyClick(w.txtCustomNomer, Qt::Key_Return);
    QAbstractItemModel *m = w.grdDataGrid->model();
    // The item goes in before the quantity because it brings the price of 10; the 10.075 on the
    // next line then makes 100.75.
    QVERIFY(m->setData(m->index(0, LineCol::ProductCode), QStringLiteral("BOLT")));
    QVERIFY(m->setData(m->index(0, LineCol::Quantity), QStringLiteral("10.075")));
    // A click toggles the switch, so it is made just when Calc Tax is off.
    if (!w.chkFields[0]->isChecked())
        w.chkFields[0]->click();
    QComboBox *tax = w.cmbTax[1];
    // The list holds the item key as data, so the tax is found by its key 9 and not by its text.
    const int at = tax->findData(9);
    QVERIFY(at >= 0);
    tax->setCurrentIndex(at);
    emit tax->activated(at);
    QCOMPARE(w.txtFields[15]->text(), QStringLiteral("7.5"));
    // 100.75 at 7.5 %: 7.55625 is charged as 7.56.
    QCOMPARE(w.txtFields[16]->text(), QStringLiteral("7.56"));
    // 100.75 + 7.56 = 108.31: the total is built from the rounded tax.
    QCOMPARE(w.txtFields[17]->text(), QStringLiteral("108.31"));
    // The document holds the rounded 7.56 as well, so the boxes and the saved figures can't drift
    // apart.
    QCOMPARE(w.doc.headerNumber(QStringLiteral("Tax")), 7.56);
    QCOMPARE(w.doc.headerNumber(QStringLiteral("Total")), 108.31);
    w.SetChanged(false);
}

// A quantity whose amount no total can hold is refused with a message; the
// line keeps what it had.
void TestInvoiceWindow::oversizedQuantityRefused()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews);
    fx.script(QString::fromLatin1(windowRows));
    Invoice w;
    QVERIFY(w.Form_Load());
    QAbstractItemModel *m = w.grdDataGrid->model();
    QVERIFY(m->setData(m->index(0, LineCol::ProductCode), QStringLiteral("BOLT")));
    TestSupport::DialogRecorder recorder;
    // 999,999,999,999 × 10 is 9,999,999,999,990, far above the limit of 99,999,999,999. The model
    // answers false and shows one message.
    QVERIFY(!m->setData(m->index(0, LineCol::Quantity), QStringLiteral("999999999999")));
    QCOMPARE(Module1::NzDouble(w.doc.lineValue(0, QStringLiteral("Quantity"))), 1.0);
    QCOMPARE(recorder.texts(),
             QStringList{QStringLiteral("This number is too large: the amount of a line may not exceed 99,999,999,999.")});
    QVERIFY(!m->setData(m->index(0, LineCol::Price), QStringLiteral("1e300")));
    // The line still works after the refusals: 1000 at the old price of 10 gives 10,000.00, so the
    // price of 1e300 left no trace.
    QVERIFY(m->setData(m->index(0, LineCol::Quantity), QStringLiteral("1000")));
    QCOMPARE(w.txtFields[17]->text(), QStringLiteral("10,000.00"));
    w.SetChanged(false);
}

// Choosing "Waiting" asks for an automatic note and appends it to the
// statement; Approved asks nothing. "<Add new>" in the comments list opens
// the comment editor and the saved text becomes the document's comment.
void TestInvoiceWindow::statusNoteAndNewComment()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews);
    fx.script(QString::fromLatin1(windowRows));
    // AutoNote holds the offered notes, one on each line, so index 1 in the box is "On hold".
    fx.exec("INSERT INTO Company (CompanyName, AutoNote) VALUES ('Us', ?)", {QStringLiteral("Awaiting stock\r\nOn hold")});
    fx.exec("INSERT INTO Status (StatusCode, StatusName) VALUES (0,'Approved'),(1,'Waiting'),(2,'Cancel')");
    // Registered in this case because initTestCase leaves these out; the note box and the comment
    // editor used below both belong to the work-order windows.
    registerWorkOrdersCommands(CommandRegistry::instance(), AppContext::current());
    Invoice w;
    w.pbRegim = QStringLiteral("Invoice");
    QVERIFY(w.Form_Load());
    // A text that is already there shows that the note is appended and does not replace it.
    w.doc.setHeader(QStringLiteral("Statement"), QStringLiteral("Rush"));
    const QDate day(2024, 5, 6);
    int asked = 0;
    // Runs inside the note box's event loop. It picks the second note and a fixed day, so the
    // expected text does not depend on today's date.
    auto answerNote = [&asked, day] {
        auto *box = qobject_cast<dlgAuttoNotes *>(QApplication::activeModalWidget());
        QVERIFY(box);
        ++asked;
        box->cmbNote->setCurrentIndex(1);
        box->DTPicker1->setDate(day);
        box->cmdOK->click();
    };
    const int waiting = w.cmbStatus->findData(1);
    QVERIFY(waiting >= 0);
    QTimer::singleShot(0, answerNote);
    w.cmbStatus->setCurrentIndex(waiting);
    emit w.cmbStatus->activated(waiting);
    // Shows that the box really came up; a timer that found no box would have left the count at 0.
    QCOMPARE(asked, 1);
    // The parts are joined by single blanks, and the date is written in the system's short format,
    // so the expected text is built with the same locale and not written out.
    QCOMPARE(w.doc.headerText(QStringLiteral("Statement")),
             QStringLiteral("Rush On hold ") + QLocale::system().toString(day, QLocale::ShortFormat));
    QCOMPARE(w.doc.headerNumber(QStringLiteral("Status")), 1.0);
    const int approved = w.cmbStatus->findData(0);
    w.cmbStatus->setCurrentIndex(approved);
    emit w.cmbStatus->activated(approved); // no box: a modal one would block here
    QCOMPARE(w.doc.headerNumber(QStringLiteral("Status")), 0.0);

    const int addNew = w.cmbComments->count() - 1;
    QCOMPARE(w.cmbComments->itemText(addNew), QStringLiteral("<Add new>"));
    // Finds the editor as the active modal window, fills it in and closes it with OK, so the code
    // below goes on with the saved text.
    QTimer::singleShot(0, [] {
        auto *editor = qobject_cast<frmComments *>(QApplication::activeModalWidget());
        QVERIFY(editor);
        editor->txtComments->setPlainText(QStringLiteral("Thank you for your order"));
        editor->cmdOK->click();
    });
    w.cmbComments->setCurrentIndex(addNew);
    emit w.cmbComments->activated(addNew);
    QCOMPARE(w.doc.headerText(QStringLiteral("Comments")), QStringLiteral("Thank you for your order"));
    QCOMPARE(w.cmbComments->currentText(), QStringLiteral("Thank you for your order"));
    // Besides going into the document, the comment has been stored as one new row for later use.
    QCOMPARE(fx.count(QStringLiteral("Comments")), 1);
    w.SetChanged(false);
}

// "Paid Amount" lists the invoice's payments; a payment saved from there
// shows in the paid box when the list closes.
void TestInvoiceWindow::paidAmountOpensPayments()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews);
    fx.script(QString::fromLatin1(windowRows));
    // Stands in for the payment editor: it writes a payment of 30 with its detail row for the
    // invoice in the request and returns true, as after a successful save. Payment and detail
    // belong together through the number P-4.
    CommandRegistry::instance().registerEditor<PaymentRequest>([&fx](const PaymentRequest &r) {
        fx.exec(QStringLiteral("INSERT INTO Payment (PaymentKey, PaymentNomer, Customer, PaidAmount, Status, CurrKey, ExchangeRate) "
                               "VALUES (4,'P-4',12,30,0,1,1)"));
        fx.exec(QStringLiteral("INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, Status) "
                               "VALUES ('P-4',?,'Invoice',30,0)"), {r.pbInvKey});
        return true;
    });
    Invoice w;
    w.pbInvKey = 7;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    QCOMPARE(w.txtPaid->text(), QStringLiteral("0.00"));
    QString title;
    // Started before the click, because the list is modal and the click does not return until it
    // has closed. New has to come before Close, or there would be no payment to show.
    QTimer::singleShot(0, [&title] {
        auto *list = qobject_cast<PaymentInv *>(QApplication::activeModalWidget());
        QVERIFY(list);
        title = list->windowTitle();
        list->cmdNew->click();
        list->cmdClose->click();
    });
    w.cmdPaid->click();
    // The handler refers to the local fixture, so it is taken out before the fixture goes away.
    CommandRegistry::instance().registerEditor<PaymentRequest>({});
    QCOMPARE(title, QStringLiteral("Payment for the Invoice #:INV-7"));
    QCOMPARE(w.txtPaid->text(), QStringLiteral("30.00"));
    w.SetChanged(false);
}

// Shows where the text typed by the user ends up: as a name or as an e-mail address.
void TestInvoiceWindow::quickAddDialog_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("nameBox");
    QTest::addColumn<QString>("emailBox");
    QTest::addColumn<QString>("title");
    // An "@" inside the text makes it an e-mail address, and the name stays empty for the user to
    // fill in.
    QTest::newRow("e-mail") << "Customer" << "new@x.com" << "" << "new@x.com" << "Quick adding of the new customer";
    // With the "@" in first place there is nothing before it, so the text is taken as a name.
    QTest::newRow("at sign first") << "Customer" << "@new" << "@new" << "" << "Quick adding of the new customer";
    QTest::newRow("vendor") << "Vendor" << "Supplier" << "Supplier" << "" << "Quick adding of the new vendor";
}

// Uses one dialog object for three showings, since a result left over from the one before must not
// be taken for a new one. The shared rows are not run, so the table starts empty and the counts 0
// and 1 are exact.
void TestInvoiceWindow::quickAddDialog()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, typed);
    QFETCH(QString, nameBox);
    QFETCH(QString, emailBox);
    QFETCH(QString, title);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews);
    // Kind and table go together: a vendor goes into its own table, while the other rows add
    // customers.
    const QString table = regim == "Vendor" ? QStringLiteral("Vendor") : QStringLiteral("Customer");
    frmQuickAddCust d;
    d.pbRegim = regim;
    d.pbCustomerPhone = typed;
    // Has to follow the two fields above, which decide the title and the box that gets the typed
    // text.
    d.Form_Load();
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(d.windowTitle(), title);
    QCOMPARE(d.txtFields1[1]->text(), nameBox);
    QCOMPARE(d.txtFields1[5]->text(), emailBox);
    QVERIFY2(clipped(&d).isEmpty(), qPrintable(clipped(&d).join(QLatin1Char(' '))));
    shot(&d, QStringLiteral("frmQuickAddCust-") + regim);
    // Cancel adds nothing; OK with a name adds one row and reports its key.
    d.cmdCancel->click();
    QVERIFY(!d.pbOK);
    QCOMPARE(fx.count(table), qint64(0));
    // Loads the same object again and so starts a fresh entry after the Cancel.
    d.Form_Load();
    d.txtFields1[1]->setText(QStringLiteral(" Name "));
    d.cmdOK->click();
    QCOMPARE(d.pbOK, true);
    QCOMPARE(fx.count(table), qint64(1));
    // The caller needs the key to take over the new customer or vendor, so a positive one must be
    // there after OK.
    QVERIFY(d.pbCustomerKey > 0);
    // A later showing closed with Cancel reports no addition.
    d.Form_Load();
    d.cmdCancel->click();
    // pbOK was true after the second showing, so this fails if loading the dialog does not set it
    // back.
    QVERIFY(!d.pbOK);
}

// Saving an invoice with lines that name no item creates the items, with
// consent, at the line's sales price: a typed line gives its text, a line
// loaded from a document file ("nbr" and the sender's code) also its code.
void TestInvoiceWindow::newItemsFromTypedAndLoadedLines()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews);
    fx.script(QString::fromLatin1(windowRows));
    // The rows above set their keys: the server's key sequence starts past them.
    if (fx.isServer())
        fx.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('product', 'productkey'), 100)"));
    QStringList asked;
    // Agrees to each question and keeps its text. Without this the save would have to wait for a
    // user to consent.
    Module1::setYesNoQuestion([&asked](const QString &msg) {
        asked << msg;
        return Module1::YesNoAnswer{true, 0};
    });
    Invoice w;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.doc.setHeader(QStringLiteral("Customer"), 12);
    w.txtCustomNomer->setText(QStringLiteral("Bob"));
    struct Line
    {
        const char *name, *description, *txnLineId;
        double price;
    };
    // The second line carries the sender's code after "nbr", which becomes the item's code
    // GASKET-9; the first has no such code and its name is used for both.
    const Line lines[] = {{"Hinge set", "Hinges, brass", "", 7.25}, {"Gasket", "Gasket 9 mm", "nbrGASKET-9", 3.5}};
    for (int i = 0; i < 2; ++i) {
        const int row = i == 0 ? 0 : w.doc.addLine();
        // Key 0 marks the line as naming no stored item, which is what leads to the question at
        // saving.
        w.doc.setLineValue(row, QStringLiteral("ProductKey"), 0);
        w.doc.setLineValue(row, QStringLiteral("ProductCode"), QString::fromLatin1(lines[i].name));
        w.doc.setLineValue(row, QStringLiteral("Description"), QString::fromLatin1(lines[i].description));
        w.doc.setLineValue(row, QStringLiteral("Quantity"), 1);
        w.doc.setLineValue(row, QStringLiteral("UnitPrice"), lines[i].price);
        w.doc.setLineValue(row, QStringLiteral("Taxable"), QStringLiteral("N"));
        w.doc.setLineValue(row, QStringLiteral("ItemType"), 2);
        w.doc.setLineValue(row, QStringLiteral("TxnLineID"), QString::fromLatin1(lines[i].txnLineId));
    }
    w.SetChanged(true);
    TestSupport::DialogRecorder boxes;
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    // Taken out before the checks, since a failed check leaves the function at once and the
    // callback refers to a local list.
    Module1::setYesNoQuestion({});
    // A box recorded here would mean that the save was refused or warned; its text goes into the
    // failure message.
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
    QCOMPARE(asked.size(), 2);
    // ProductKey > 1 leaves out BOLT, which was there before. The last column is 0 because both
    // lines were marked as not taxable.
    QCOMPARE(fx.rows(QStringLiteral("select FullName, coalesce(ProductCode,''), InvDescription, SalesPrice, TaxInv from Product "
                                    "where ProductKey > 1 order by ProductKey")),
             (QStringList{"Hinge set|Hinge set|Hinges, brass|7.25|0", "Gasket|GASKET-9|Gasket 9 mm|3.5|0"}));
    // The stored lines must point to the new items: a line saved with key 0 would drop out of the
    // join and the count would be too low.
    QCOMPARE(fx.scalar(QStringLiteral("select count(*) from InvoiceDetail d join Product p on p.ProductKey=d.ProductKey "
                                      "where p.ProductKey > 1")).toInt(), 2);
}

// The Help menu offers Overview, and Notepad and Calculator where the
// settings name their programs ([Programs] of Kestrova.ini): a named program
// starts, one that cannot start says so.
void TestInvoiceWindow::helpMenuPrograms()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews);
    fx.script(QString::fromLatin1(windowRows));
    {
        Invoice w;
        QVERIFY(w.Form_Load());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(RoadSteps::shownMenuItems(&w, QStringLiteral("Help")), QStringList{QStringLiteral("Overview")});
    }
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "Programs", "Calculator", "true");
    // A path inside this case's own program folder where no file is made, so starting it has to
    // fail.
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "Programs", "Notepad", dir.file("no-such-editor"));
    Invoice w;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The menu keeps its own order: Notepad comes first although Calculator was written first.
    QCOMPARE(RoadSteps::shownMenuItems(&w, QStringLiteral("Help")),
             (QStringList{QStringLiteral("Overview"), QStringLiteral("Notepad"), QStringLiteral("Calculator")}));
    TestSupport::DialogRecorder boxes;
    QVERIFY(RoadSteps::chooseFromTheMenu(&w, QStringLiteral("Help"), QStringLiteral("Calculator")));
    // A program that starts brings up no box. Checked before Notepad is chosen, so a message can
    // be put down to the right program.
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
    QVERIFY(RoadSteps::chooseFromTheMenu(&w, QStringLiteral("Help"), QStringLiteral("Notepad")));
    // The message names the full path from the settings, so the user can see which entry is wrong.
    QCOMPARE(boxes.texts(), QStringList{"The program " + dir.file("no-such-editor") + " could not be started."});
    QVERIFY(w.isVisible());
}

// The bodies of the cases that follow may stand after this, as they are declared in the class
// above and belong to the same source file.
TRO_TEST_MAIN(TestInvoiceWindow)
// "<Add new>" in the location list opens the location editor; the saved
// location becomes the document's location.
void TestInvoiceWindow::addNewLocationFromList()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews);
    fx.script(QString::fromLatin1(windowRows));
    if (fx.isServer()) // the location rows above were given their keys
        fx.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('warehouse', 'pkey'), 100)"));
    Invoice w;
    w.pbRegim = QStringLiteral("Invoice");
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const int last = w.cmbWarehouse->count() - 1;
    QCOMPARE(w.cmbWarehouse->itemText(last), QStringLiteral("<Add new>"));
    // Set by the timer alone. The test would otherwise not notice if the editor had never opened.
    bool seen = false;
    QTimer::singleShot(0, [&seen] {
        auto *editor = qobject_cast<frmWarehouse *>(QApplication::activeModalWidget());
        QVERIFY(editor);
        seen = true;
        editor->nameBox->setFocus();
        QTest::keyClicks(editor->nameBox, QStringLiteral("Back room"));
        editor->cmdOK->click();
    });
    w.cmbWarehouse->setCurrentIndex(last);
    emit w.cmbWarehouse->activated(last);
    QVERIFY(seen);
    const int key = fx.scalar(QStringLiteral("select PKey from Warehouse where WarehouseName='Back room'")).toInt();
    // Key 1 is the shop from the shared rows, so a higher key shows that a new row was added.
    QVERIFY(key > 1);
    QCOMPARE(w.doc.headerNumber(QStringLiteral("Warehouse")), double(key));
    QCOMPARE(w.cmbWarehouse->currentText(), QStringLiteral("Back room"));
    // Taking over the new location changes the document, so it has to be saved.
    QVERIFY(w.cmdUpdate->isEnabled());
}

// The answers are the box's result codes: No stands for its "Quick Add" button and Cancel for
// closing it.
void TestInvoiceWindow::locationTypedNotInList_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("added");
    QTest::newRow("quick add") << int(Dialogs::No) << true;
    QTest::newRow("closed") << int(Dialogs::Cancel) << false;
}

// Leaving the location box with a name that is not in the list asks; "Quick
// Add" adds the location by its name and takes it, closing the box clears
// the text and keeps the location.
void TestInvoiceWindow::locationTypedNotInList()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, answer);
    QFETCH(bool, added);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews);
    fx.script(QString::fromLatin1(windowRows));
    if (fx.isServer())
        fx.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('warehouse', 'pkey'), 100)"));
    Invoice w;
    w.pbRegim = QStringLiteral("Invoice");
    QVERIFY(w.Form_Load());
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Kept so that the closed box can be shown to leave the document's location as it was.
    const double before = w.doc.headerNumber(QStringLiteral("Warehouse"));
    TestSupport::DialogRecorder recorder;
    recorder.answer(answer);
    w.cmbWarehouse->setFocus();
    // The typed keys replace the selected text; without the selection "Attic" would be added to
    // the name that is already there.
    w.cmbWarehouse->lineEdit()->selectAll();
    QTest::keyClicks(w.cmbWarehouse->lineEdit(), QStringLiteral("Attic"));
    // Moving the focus sets off the question, which is answered by the prepared answer before this
    // call returns, so the checks can follow at once.
    w.txtFields[2]->setFocus();
    QCOMPARE(recorder.requests().size(), 1);
    QVERIFY(recorder.requests().first().text.startsWith(QStringLiteral("Location is not in the Location list.")));
    // The rows are counted first, so that a location which was not added gives the key 0.
    const int key = fx.scalar(QStringLiteral("select count(*) from Warehouse where WarehouseName='Attic'")).toInt() > 0
        ? fx.scalar(QStringLiteral("select PKey from Warehouse where WarehouseName='Attic'")).toInt()
        : 0;
    QCOMPARE(key > 0, added);
    if (added) {
        QCOMPARE(w.doc.headerNumber(QStringLiteral("Warehouse")), double(key));
        QCOMPARE(w.cmbWarehouse->currentText(), QStringLiteral("Attic"));
    } else {
        QCOMPARE(w.doc.headerNumber(QStringLiteral("Warehouse")), before);
        // The unknown name must not stay in the box, or it would show a location the document does
        // not have.
        QVERIFY(w.cmbWarehouse->currentText() != QStringLiteral("Attic"));
    }
}

#include "tst_invoicewindow.moc"
