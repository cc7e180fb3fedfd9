// The point-of-sale windows driven through their controls: opening without
// settings and with a broken one, the receipt command with its tender dialog
// and print, the entry dialog's three uses, keys, the right at the command,
// logout, the options dialog, and pictures at 1024 × 768 and full screen.
#include "core/AppContext.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/ui/FindPrompt.h"
#include "database/ui/frmLogin.h"
#include "encoders/tests/PdfTestTools.h"
#include "core/CommandRegistry.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "pos/tests/PosFixture.h"
#include "pos/ui/PosCommands.h"
#include "pos/ui/PosDialogs.h"
#include "pos/ui/frmPOS.h"
#include "pos/ui/frmPOSOption.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/frmPreviewNew.h"
#include "testsupport/WindowShot.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace PosTests;

namespace {

QStringList windowViews()
{
    return viewsWithTheirSources({"Stock", "CustomerBalance", "PaymentDetaili", "InvPay", "PaymentDetailO2", "ShippedOrder",
                                  "OrderSale0", "InvoiceDetailq", "OrderDetailq", "OrderSale", "POrderPay", "ReceivPay",
                                  "VendorBalance"});
}

// Runs f once the next modal dialog of type T is shown.
template <class T>
void whenShown(std::function<void(T *)> f)
{
    // A modal dialog blocks the code that opens it, so f has to run from a timer inside the
    // dialog's own event loop. Call this before the action that opens the dialog. f runs for one
    // dialog only; a second one needs a new call.
    QTimer::singleShot(0, [f] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<T *>(w); d && d->isVisible()) {
                f(d);
                return;
            }
        // Not open yet, so look again on the next turn of the event loop.
        whenShown<T>(f);
    });
}

// Returns the position in doc.items, which the tests use as the row of the item grid, or -1 when
// the item is not listed.
int keyOfItem(const frmPOS &w, int key)
{
    for (int i = 0; i < int(w.doc.items.size()); ++i)
        if (w.doc.items[size_t(i)].ProductKey == key)
            return i;
    return -1;
}

}

// Each test builds its own window on fresh rows and works it by clicks, keys or the click
// handlers. Hooks such as tender and printReceipt take the place of modal dialogs and the printer,
// so that nothing waits for a user.
class TestPosWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        // Registered once for the whole run; rightIsCheckedAtTheCommand looks the command up by
        // its name.
        registerPosCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase()
    {
        // The hook is global and holds references to locals of printsWithoutPreviewToPdf. That
        // test clears it too, but not if one of its earlier checks returns.
        Rendering::templatePreviewPrepared() = {};
        SharedConnectionFixture::releaseAll();
    }
    void init()
    {
        // Some tests leave a user without rights in the shared session, so each one begins with a
        // new administrator login.
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void openingWithoutSettings();
    void brokenSettingStopsTheOpening();
    void receiptIsSavedPrintedAndNextSaleStarts();
    void emptyReceiptStartsTheNextSale();
    void tenderNeedsTheWholeTotal();
    void entryDialog();
    void scanningUse();
    void editDialogStaysInTheWindow();
    void keysAddItems();
    void rightIsCheckedAtTheCommand();
    void logoutCancelAsksBeforeTheSaleIsLost();
    void optionsDefaultsAndWrites();
    void optionsRefuseNonNumbers();
    void optionsNewTemplateName();
    void printsWithoutPreviewToPdf();
    void pictures();
};

// The program folder is new and holds no POS settings, so everything seen here is a default: the
// group, the location, which columns show and which frames stay hidden.
void TestPosWindow::openingWithoutSettings()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews());
    loadPosRows(fx);
    frmPOS w;
    QVERIFY(w.Form_Load());
    w.show();
    const Pos::PosSettings &s = w.doc.settings;
    QCOMPARE(s.Group, QStringLiteral("Cash Sale"));
    QCOMPARE(s.Warehouse, 1);
    QCOMPARE(s.Template, 0);
    QCOMPARE(s.Preview, 1);
    QCOMPARE(w.doc.mCustomerKey, 0);
    // isVisible is true only once the window itself is shown, so these checks have to follow
    // show().
    QVERIFY(w.Frame3->isVisible());
    QVERIFY(!w.lblTax->isVisible() && !w.lblTaxname->isVisible());
    QVERIFY(!w.lblDiscount->isVisible() && !w.lblDiscountName->isVisible());
    QVERIFY(!w.cmdLogout->isVisible());
    QVERIFY(!w.cmdRangeEntry->isVisible());
    for (int c : {Pos::ItemCol::KeyCode, Pos::ItemCol::FullName, Pos::ItemCol::InvDescription, Pos::ItemCol::SalesPrice,
                  Pos::ItemCol::ProductCode})
        QVERIFY(!w.DataGrid1->isColumnHidden(c));
    QVERIFY(w.DataGrid1->isColumnHidden(Pos::ItemCol::ProductKey));
    QCOMPARE(w.lblTotal->text(), QStringLiteral("0.00"));
    QCOMPARE(w.lstDepartmernt->count(), 3);
    QCOMPARE(w.lstDepartmernt->currentRow(), 0);
    QCOMPARE(w.windowTitle(), QStringLiteral("Point of Sale"));
    QVERIFY(w.StatusLine1->text().startsWith(QLatin1String("Select Department <Enter>")));
    // At its default size the window shows the whole status text, and the
    // item list each item's name and price without scrolling sideways.
    const QLabel *status = w.StatusLine1;
    // Two ways to fit: a wrapped label must be tall enough for its width, a single line must be no
    // wider than the space inside the label.
    QVERIFY(status->wordWrap() ? status->height() >= status->heightForWidth(status->width())
                               : status->fontMetrics().horizontalAdvance(status->text()) <= status->contentsRect().width());
    const QHeaderView *itemHead = w.DataGrid1->horizontalHeader();
    for (int c : {Pos::ItemCol::FullName, Pos::ItemCol::SalesPrice})
        QVERIFY2(itemHead->sectionViewportPosition(c) >= 0
                     && itemHead->sectionViewportPosition(c) + itemHead->sectionSize(c) <= w.DataGrid1->viewport()->width(),
                 qPrintable(w.DataGrid1->model()->headerData(c, Qt::Horizontal).toString()));
    QCOMPARE(w.DataGrid2->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Price"));
    // An empty receipt closes without a question.
    TestSupport::DialogRecorder boxes;
    QVERIFY(w.close());
    QVERIFY(boxes.requests().isEmpty());
}

void TestPosWindow::brokenSettingStopsTheOpening()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews());
    loadPosRows(fx);
    // Any text that is not a number would do. It has to be in the file before Form_Load, which
    // reads the settings.
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "POS", "Discount", "ten");
    TestSupport::DialogRecorder boxes;
    frmPOS w;
    // The opening reports failure after exactly one message, and the message names the setting so
    // that the user can find it.
    QVERIFY(!w.Form_Load());
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests()[0].title, QStringLiteral("POS Load"));
    QCOMPARE(boxes.requests()[0].icon, int(Dialogs::Critical));
    QVERIFY2(boxes.requests()[0].text.contains(QLatin1String("Discount")), qPrintable(boxes.requests()[0].text));
}

// One whole sale through the window: ring up, tender, store, print, and the window ready for the
// next customer. After that a cancelled tender and a refused close show that a sale is not lost by
// accident.
void TestPosWindow::receiptIsSavedPrintedAndNextSaleStarts()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews());
    loadPosRows(fx);
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "POS", "Customer", "13");
    SoundRecorder sounds;
    frmPOS w;
    QVERIFY(w.Form_Load());
    w.show();
    QCOMPARE(w.txtCustomNomer->text(), QStringLiteral("Ann Baker"));
    QStringList printed;
    // Notes key and number instead of printing. They must be those of the stored row, so the call
    // has to come before the window goes back to its unsaved state.
    w.printReceipt = [&](int key, const QString &number) { printed << QString::number(key) + QLatin1Char(':') + number; };
    QString shownTotal;
    // Stands in for the tender dialog: 10 paid, 4.20 back. Returning true means the cashier
    // confirmed.
    w.tender = [&](const QString &total, double &payment, double &change) {
        shownTotal = total;
        payment = 10;
        change = 10 - 5.8;
        return true;
    };
    for (auto [key, q] : {std::pair{1, 3.0}, std::pair{2, 1.0}}) {
        double quantity = q;
        int k = key;
        TestSupport::DialogRecorder boxes; // item 1: only 2 at the location
        w.AddItem(quantity, k);
        // Its stock warning shows in the till's notice strip, not in a box.
        QApplication::processEvents();
        QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join('|')));
    }
    // 3 × 1.10 + 1 × 2.50
    QCOMPARE(w.lblTotal->text(), QStringLiteral("5.80"));
    QCOMPARE(w.DataGrid2->model()->rowCount(), 2);
    QCOMPARE(w.DataGrid2->model()->index(0, 5).data().toString(), QStringLiteral("3.30"));
    // Leaves the default customer for this sale. Customer 13 coming back further down is then the
    // work of the new sale.
    w.doc.mCustomerKey = 0;
    w.txtComments->setText(QStringLiteral("no bag"));
    TestSupport::DialogRecorder boxes;
    w.cmdReceipt->click();
    // The stock warning, in one box before the tender, the bolt's line named.
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Bolt: We have only  2 units of this product")});
    QCOMPARE(shownTotal, QStringLiteral("5.80"));
    QCOMPARE(fx.rows("select TxnType, Total, PaidAmount, BalanceDue, Comments, KeyCode from Invoice"),
             QStringList{"1|5.8|10|4.2|no bag|Cash Sale"});
    QCOMPARE(printed.size(), 1);
    // The row reads key|number and the note key:number, so the separator is exchanged before
    // comparing.
    QCOMPARE(printed[0], fx.rows("select InvKey, InvNomer from Invoice").value(0).replace('|', ':'));
    // The next sale: empty, the default customer again, the comments cleared.
    QCOMPARE(w.pbInvKey, -5);
    QCOMPARE(w.pbInvNomer, Pos::PlaceholderNumber);
    QCOMPARE(w.DataGrid2->model()->rowCount(), 0);
    QCOMPARE(w.lblTotal->text(), QStringLiteral("0.00"));
    QCOMPARE(w.doc.mCustomerKey, 13);
    QCOMPARE(w.txtCustomNomer->text(), QStringLiteral("Ann Baker"));
    QVERIFY(w.txtComments->text().isEmpty());
    // A cancelled tender writes nothing and keeps the sale.
    double q = 1;
    int k = 2;
    w.AddItem(q, k);
    // False means cancelled. The invoice count stays at 1 and the rung-up line stays on the
    // screen.
    w.tender = [](const QString &, double &, double &) { return false; };
    w.cmdReceipt->click();
    QCOMPARE(fx.count("Invoice"), 1);
    QCOMPARE(w.doc.lines.size(), 1);
    // Closing with a sale on the screen asks; No keeps the window.
    boxes.answer(Dialogs::No);
    QVERIFY(!w.close());
    QCOMPARE(boxes.requests().last().text, QStringLiteral("Are you sure you want to close the form without saving?"));
    boxes.answer(Dialogs::Yes);
    QVERIFY(w.close());
    // Closing with Yes throws the sale away; it does not store it.
    QCOMPARE(fx.count("Invoice"), 1);
}

void TestPosWindow::emptyReceiptStartsTheNextSale()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews());
    loadPosRows(fx);
    SoundRecorder sounds;
    frmPOS w;
    QVERIFY(w.Form_Load());
    bool asked = false;
    // Sets the flag and returns true in one step. Were the tender asked by mistake, the sale would
    // go on and the checks below would notice.
    w.tender = [&](const QString &, double &, double &) { return asked = true; };
    // One washer added and one taken off leaves a line of quantity 0, not an empty list. The
    // receipt command has to see that nothing is being sold.
    for (double q : {1.0, -1.0}) {
        double quantity = q;
        int k = 4;
        w.AddItem(quantity, k);
    }
    QCOMPARE(w.doc.lines.size(), 1);
    TestSupport::DialogRecorder boxes;
    w.cmdReceipt_Click();
    QCOMPARE(boxes.texts(), QStringList{"Receipt is empty!"});
    QVERIFY(!asked);
    // The zero line is gone as well, so the next sale starts clean after the message.
    QVERIFY(w.doc.lines.isEmpty());
    QCOMPARE(fx.count("Invoice"), 0);
}

// Needs no database, as the dialog works from the text of its two boxes. Saving is allowed from
// the moment the payment covers the total.
void TestPosWindow::tenderNeedsTheWholeTotal()
{
    frmTotalPOS d;
    // The total comes formatted with a thousands comma and must be read as 1005.80, not as 1.
    d.txtTotal->setText(QStringLiteral("1,005.80"));
    QCOMPARE(d.txtChange->text(), QStringLiteral("0.00"));
    // With nothing paid the change shows 0.00, just as it does for an exact payment, so the button
    // cannot be judged by the change alone.
    QVERIFY(!d.cmdPrint->isEnabled());
    QTest::keyClicks(d.txtPayment, QStringLiteral("1005.80"));
    QCOMPARE(d.txtChange->text(), QStringLiteral("0.00"));
    QVERIFY(d.cmdPrint->isEnabled());
    // One cent short: the change goes negative and the button is off again.
    d.txtPayment->setText(QStringLiteral("1005.79"));
    QCOMPARE(d.txtChange->text(), QStringLiteral("-0.01"));
    QVERIFY(!d.cmdPrint->isEnabled());
    // Text that is no number counts as not enough.
    d.txtPayment->setText(QStringLiteral("abc"));
    QVERIFY(!d.cmdPrint->isEnabled());
    d.txtPayment->setText(QStringLiteral("1010"));
    // 1010 - 1005.80 = 4.20.
    QCOMPARE(d.txtChange->text(), QStringLiteral("4.20"));
    d.show();
    QTest::keyClick(d.txtPayment, Qt::Key_Return);
    QVERIFY(d.pbOK);
    QCOMPARE(d.pbPayment, 1010.0);
    QCOMPARE(d.pbChange, 4.2);
    QCOMPARE(d.windowTitle(), QStringLiteral("Total"));
    QCOMPARE(d.cmdPrint->text(), QStringLiteral("&Save and  Print "));
    // The payment of 9 covers the 5.00, so only the Escape key can be the reason that pbOK stays
    // false.
    frmTotalPOS e;
    e.txtTotal->setText(QStringLiteral("5.00"));
    e.txtPayment->setText(QStringLiteral("9"));
    e.show();
    QTest::keyClick(&e, Qt::Key_Escape);
    QVERIFY(!e.pbOK);
}

// Uses the dialog with both boxes: Return in the code box looks the item up, Return in the
// quantity box puts it on the receipt of the window behind. After each item both boxes are ready
// for the next.
void TestPosWindow::entryDialog()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews());
    loadPosRows(fx);
    SoundRecorder sounds;
    frmPOS w;
    QVERIFY(w.Form_Load());
    w.show();
    frmEnterItem d(&w);
    d.Form_Load();
    d.show();
    // Typed keys need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(!d.scanning());
    QVERIFY(!d.cmdOK->isEnabled());
    // An unknown code: red "Not found!", the sound, nothing added.
    QTest::keyClicks(d.txtCod, QStringLiteral("0000"));
    // Return starts the search; typing the code alone does not add anything.
    QTest::keyClick(d.txtCod, Qt::Key_Return);
    QCOMPARE(d.lblFullName->text(), QStringLiteral("Not found!"));
    QCOMPARE(d.lblFullName->palette().color(QPalette::WindowText), QColor(Qt::red));
    QCOMPARE(sounds.played, QStringList{"notfound.wav"});
    QVERIFY(d.txtCod->text().isEmpty());
    // OK stays off while no item has been found, so a wrong code cannot be confirmed.
    QVERIFY(!d.cmdOK->isEnabled());
    QVERIFY(w.doc.lines.isEmpty());
    // A known code proposes the default quantity; "-" at 0 gives -1 and beeps.
    QTest::keyClicks(d.txtCod, QStringLiteral("4010"));
    QTest::keyClick(d.txtCod, Qt::Key_Return);
    QCOMPARE(d.lblFullName->text(), QStringLiteral("Washer"));
    QCOMPARE(d.lblDescription->text(), QStringLiteral("Washer 8 mm"));
    QCOMPARE(d.txtQty->text(), QStringLiteral("1"));
    d.txtQty->setText(QStringLiteral("0"));
    d.cmdMinusQty->click();
    QCOMPARE(d.txtQty->text(), QStringLiteral("-1"));
    QCOMPARE(sounds.played.last(), QStringLiteral("beep"));
    // From -1 the three clicks go through 0 and 1 to 2.
    d.cmdPlus->click();
    d.cmdPlus->click();
    d.cmdPlus->click();
    QCOMPARE(d.txtQty->text(), QStringLiteral("2"));
    d.txtQty->setFocus();
    QTest::keyClick(d.txtQty, Qt::Key_Return);
    QCOMPARE(w.doc.lines.size(), 1);
    QCOMPARE(w.doc.lines[0].Quantity, 2.0);
    QCOMPARE(sounds.played.last(), QStringLiteral("add.wav"));
    QVERIFY(d.txtCod->text().isEmpty());
    // Back at the proposed quantity of 1, so the 2 of the last item is not carried over to the
    // next.
    QCOMPARE(d.txtQty->text(), QStringLiteral("1"));
    // Cancel with a code typed empties it and stays; with none it closes.
    QTest::keyClicks(d.txtCod, QStringLiteral("4002"));
    // The first Cancel takes back the typed code, the second one leaves the dialog.
    d.cmdCancel->click();
    QVERIFY(d.isVisible());
    QVERIFY(d.txtCod->text().isEmpty());
    d.cmdCancel->click();
    QVERIFY(!d.isVisible());
    QVERIFY(!d.pbModif);
}

void TestPosWindow::scanningUse()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews());
    loadPosRows(fx);
    // This setting turns the entry dialog into its scanning form, with one box and no quantity or
    // OK button.
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "POS", "ShowQuantity", "0");
    SoundRecorder sounds;
    frmPOS w;
    QVERIFY(w.Form_Load());
    w.show();
    frmEnterItem d(&w);
    d.Form_Load();
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(d.scanning());
    QVERIFY(d.Text2->isVisible());
    QVERIFY(!d.txtCod->isVisible() && !d.txtQty->isVisible() && !d.cmdOK->isVisible());
    // The same code twice must give one line of quantity 2, not two lines.
    for (int i = 0; i < 2; ++i) {
        QTest::keyClicks(d.Text2, QStringLiteral("4002"));
        QTest::keyClick(d.Text2, Qt::Key_Return);
        // The window stays responsive while the box waits to be emptied.
        QCOMPARE(d.Text2->text(), QStringLiteral("4002"));
        // Waits up to two seconds while events go on running. The next code may not be typed
        // before the box is empty, or the two would join into 40024002.
        QTRY_VERIFY_WITH_TIMEOUT(d.Text2->text().isEmpty(), 2000);
    }
    QCOMPARE(w.doc.lines.size(), 1);
    QCOMPARE(w.doc.lines[0].Quantity, 2.0);
    QTest::keyClicks(d.Text2, QStringLiteral("nope"));
    QTest::keyClick(d.Text2, Qt::Key_Return);
    QCOMPARE(d.lblFullName->text(), QStringLiteral("Not found!"));
    // Each scan is answered by sound, in this order: two items added, one code not found.
    QCOMPARE(sounds.played, QStringList({"add.wav", "add.wav", "notfound.wav"}));
    QCOMPARE(w.doc.lines.size(), 1);
    // F4 asks for the receipt.
    QTest::keyClick(d.Text2, Qt::Key_F4);
    // The dialog only notes the wish and closes; it does not save the receipt itself.
    QVERIFY(d.receiptAsked);
    QVERIFY(!d.isVisible());
}

void TestPosWindow::editDialogStaysInTheWindow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews());
    loadPosRows(fx);
    SoundRecorder sounds;
    frmPOS w;
    QVERIFY(w.Form_Load());
    // A small window leaves little room below the third line, where the dialog could run over the
    // bottom edge.
    w.resize(900, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (int key : {2, 4, 5}) {
        double q = 1;
        int k = key;
        w.AddItem(q, k);
    }
    // Row 2 is the line of item 5, the Glue, as the lines stand in the order they were added.
    w.DataGrid2->setCurrentIndex(w.DataGrid2->model()->index(2, 0));
    QRect shown;
    // Set up before F3 is pressed, because that key press returns only after the dialog is closed.
    // The locals it refers to are alive all that time.
    whenShown<frmEnterItem>([&](frmEnterItem *d) {
        shown = d->frameGeometry();
        QCOMPARE(d->windowTitle(), QStringLiteral("Edit Receipt"));
        QCOMPARE(d->txtQty->text(), QStringLiteral("1"));
        QCOMPARE(d->lblFullName->text(), QStringLiteral("Glue"));
        d->txtQty->setText(QStringLiteral("4"));
        d->cmdOK->click();
    });
    QTest::keyClick(w.DataGrid2, Qt::Key_F3);
    // Shows that the dialog really opened. Without it, a dialog that never came up would be
    // noticed only by the quantity further down.
    QVERIFY(shown.isValid());
    QVERIFY2(shown.bottom() <= w.frameGeometry().bottom() + 1, qPrintable(QStringLiteral("%1 > %2").arg(shown.bottom()).arg(w.frameGeometry().bottom())));
    // The quantity is replaced, not added to: 4, not 5.
    QCOMPARE(w.doc.lines[2].Quantity, 4.0);
    QCOMPARE(w.lblTotal->text(), QStringLiteral("31.50"));
}

// Walks through the till without a mouse: department, item list, numeric pad, back, search. The
// focus is checked at each move, since the keys act on the list that has it.
void TestPosWindow::keysAddItems()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews());
    loadPosRows(fx);
    SoundRecorder sounds;
    frmPOS w;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.lstDepartmernt->setFocus();
    w.lstDepartmernt->setCurrentRow(1);
    // Return goes to the item list and puts the cursor on an item of the chosen department.
    QTest::keyClick(w.lstDepartmernt, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w.DataGrid1);
    QCOMPARE(w.mFocusName, QStringLiteral("DataGrid1"));
    const int row = w.DataGrid1->currentIndex().row();
    QCOMPARE(w.doc.items[size_t(row)].KeyCode, QStringLiteral("Joiner's"));
    QTest::keyClick(w.DataGrid1, Qt::Key_Return);
    QCOMPARE(w.doc.lines.size(), 1);
    QCOMPARE(w.doc.lines[0].ProductKey, w.doc.items[size_t(row)].ProductKey);
    // Numeric-pad minus on an item not on the receipt: a line of -1.
    w.DataGrid1->setCurrentIndex(w.DataGrid1->model()->index(keyOfItem(w, 2), 1));
    // The keypad modifier marks the key as coming from the numeric pad, which is the one meant
    // here.
    QTest::keyClick(w.DataGrid1, Qt::Key_Minus, Qt::KeypadModifier);
    QCOMPARE(w.doc.lines.size(), 2);
    QCOMPARE(w.doc.lines[1].Quantity, -1.0);
    QTest::keyClick(w.DataGrid1, Qt::Key_Plus, Qt::KeypadModifier);
    // Adding one to -1 gives 0, and the line stays on the receipt with that quantity.
    QCOMPARE(w.doc.lines[1].Quantity, 0.0);
    // Escape in the item list goes back to the departments; F7 finds.
    QTest::keyClick(w.DataGrid1, Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), w.lstDepartmernt);
    QVERIFY(w.isVisible());
    // Answers the search prompt without showing it. The text is a price, and the Clamp is found by
    // it.
    FindPrompt::setDialog([](QWidget *, bool) { return FindPrompt::Result{true, QStringLiteral("12.40"), true, false}; });
    QTest::keyClick(w.lstDepartmernt, Qt::Key_F7);
    // The replacement is global, so it is taken out again as soon as the search is done.
    FindPrompt::setDialog({});
    QCOMPARE(w.doc.items[size_t(w.DataGrid1->currentIndex().row())].FullName, QStringLiteral("Clamp"));
    // A header click sorts; the hidden columns stay hidden.
    w.DataGrid1->horizontalHeader()->sectionClicked(Pos::ItemCol::SalesPrice);
    // The Bolt at 1.10 comes first once the list is sorted by price.
    QCOMPARE(w.doc.items.front().FullName, QStringLiteral("Bolt"));
    QVERIFY(w.DataGrid1->isColumnHidden(Pos::ItemCol::ProductKey));
    TestSupport::DialogRecorder boxes;
    // There are lines on the receipt, so closing asks and needs an answer.
    boxes.answer(Dialogs::Yes);
    w.close();
}

// The right is tested in two places: when the command is opened and again when the receipt is
// saved. The second matters because the user can change while the window stays open.
void TestPosWindow::rightIsCheckedAtTheCommand()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews());
    loadPosRows(fx);
    Module1::UserRights rights;
    rights.isAdmin = false;
    Module1::CurrentSession.loginUser(5, QStringLiteral("guest"), QString(), rights);
    const auto *command = CommandRegistry::instance().findCommand(QStringLiteral("frmPOS"));
    QVERIFY(command);
    QCOMPARE(command->right, std::optional<Module1::Right::Id>(Module1::Right::SalesReceiptNew));
    QVERIFY(!CommandRegistry::permitted(QStringLiteral("frmPOS")));
    TestSupport::DialogRecorder boxes;
    command->open(); // a window would block here
    QCOMPARE(boxes.texts(), QStringList{"You have no right to create sales receipts."});
    // A user who logs in without the right on an open window cannot save.
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    SoundRecorder sounds;
    frmPOS w;
    QVERIFY(w.Form_Load());
    double q = 1;
    int k = 2;
    w.AddItem(q, k);
    // The window was opened and the item added as administrator. Now a guest without any right
    // takes over the same window.
    Module1::CurrentSession.loginUser(5, QStringLiteral("guest"), QString(), rights);
    bool asked = false;
    w.tender = [&](const QString &, double &, double &) { return asked = true; };
    boxes.clear();
    w.cmdReceipt_Click();
    QCOMPARE(boxes.texts(), QStringList{"You have no right to create sales receipts."});
    // The refusal comes before the tender, so the cashier takes no money for a sale that cannot be
    // stored.
    QVERIFY(!asked);
    QCOMPARE(fx.count("Invoice"), 0);
    w.doc.lines.clear();
}

// Cancelling the login after a logout would end the program, and the open sale with it. The
// question has to come each time, and No has to lead back to the login.
void TestPosWindow::logoutCancelAsksBeforeTheSaleIsLost()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews());
    loadPosRows(fx);
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "POS", "ShowLogout", "1");
    SoundRecorder sounds;
    frmPOS w;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(w.cmdLogout->isVisible());
    double q = 1;
    int k = 2;
    w.AddItem(q, k);
    int ended = 0;
    // The function is global and is put back after the click, since the replacement refers to
    // locals of this test.
    const auto before = frmLogin::endProgram;
    // Counts the call and closes the login instead of ending the test program.
    frmLogin::endProgram = [&] {
        ++ended;
        frmLogin::instance().done(QDialog::Rejected);
    };
    TestSupport::DialogRecorder boxes;
    // The answers are used in order: No for the first Cancel, Yes for the second.
    boxes.answer(Dialogs::No);
    boxes.answer(Dialogs::Yes);
    int cancels = 0;
    // After No the login is still visible, so the function sets itself up for another round. After
    // Yes endProgram has closed it and the chain stops, which gives two cancels and one end.
    std::function<void(frmLogin *)> cancel = [&](frmLogin *login) {
        ++cancels;
        login->cmdCancel_Click();
        if (login->isVisible())
            whenShown<frmLogin>(cancel);
    };
    // Has to be waiting before the click, which does not return while the login is open.
    whenShown<frmLogin>(cancel);
    w.cmdLogout->click();
    frmLogin::endProgram = before;
    QCOMPARE(cancels, 2);
    QCOMPARE(ended, 1);
    QCOMPARE(boxes.texts(), QStringList({"Are you sure you want to close the form without saving?",
                                         "Are you sure you want to close the form without saving?"}));
    QCOMPARE(w.doc.lines.size(), 1);
    w.doc.lines.clear();
}

void TestPosWindow::optionsDefaultsAndWrites()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews());
    loadPosRows(fx);
    const QString ini = dir.file("Kestrova.ini");
    // A foreign entry makes sure the file exists and gives the comparison something to protect.
    modINI::WriteIniValue(ini, "Other", "Key", "kept");
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The raw bytes are kept, so that even a rewrite with the same values in another form would be
    // noticed after Cancel.
    const QByteArray before = file.readAll();
    file.close();
    {
        frmPOSOption d;
        d.Form_Load();
        QCOMPARE(d.cmbGroup->currentText(), QStringLiteral("Cash Sale"));
        QCOMPARE(d.cmbWarehouse->currentData().toInt(), 1);
        QCOMPARE(d.cmbTemplate->currentText(), QStringLiteral("Sales Receipt Template"));
        // No customer is chosen unless the settings name one.
        QCOMPARE(d.cmbCustomer->currentIndex(), -1);
        for (QCheckBox *c : {d.chkPreview, d.chkNavigation, d.chkShowBarCode, d.chkShowDepartment, d.chkShowDescription,
                             d.chkCustomer, d.chkQuantity})
            QVERIFY2(c->isChecked(), qPrintable(c->objectName()));
        for (QCheckBox *c : {d.chkDiscount, d.chkTax, d.chkInclTax, d.chkLogout, d.chkRangeEntry})
            QVERIFY2(!c->isChecked(), qPrintable(c->objectName()));
        QCOMPARE(d.txtDiscount->text(), QStringLiteral("0"));
        QVERIFY(!d.cmdEditTemplate->isEnabled());
        d.cmdCancel->click();
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();
    {
        // The first location of the list stores 1, whichever it is.
        fx.exec("UPDATE Warehouse SET FullName = 'Zeta' WHERE PKey = 1");
        frmPOSOption d;
        d.Form_Load();
        QCOMPARE(d.cmbWarehouse->itemData(0).toInt(), 2);
        d.cmbWarehouse->setCurrentIndex(0);
        d.chkTax->setChecked(true);
        d.txtTax->setText(QStringLiteral("7.5"));
        QVERIFY(d.cmdOK_Click());
    }
    QCOMPARE(modINI::ReadIniValue(ini, "POS", "Warehouse", {}), QStringLiteral("1"));
    QCOMPARE(modINI::ReadIniValue(ini, "POS", "ShowTax", {}), QStringLiteral("1"));
    QCOMPARE(modINI::ReadIniValue(ini, "POS", "Tax", {}), QStringLiteral("7.5"));
    QCOMPARE(modINI::ReadIniValue(ini, "POS", "Group", {}), QStringLiteral("Cash Sale"));
    // OK writes the whole set of settings, not just the ones that were changed here.
    QCOMPARE(modINI::ReadIniKeys(ini, "POS").size(), 19);
    // Reads the file back the way the till does, so writer and reader are checked against each
    // other.
    const Pos::PosSettings s = Pos::PosSettings::load();
    QCOMPARE(s.Tax, 7.5);
    QCOMPARE(s.ShowTax, 1);
}

// Takes the three number boxes in turn. Each pass must end with one message and the dialog still
// refusing.
void TestPosWindow::optionsRefuseNonNumbers()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews());
    loadPosRows(fx);
    frmPOSOption d;
    d.Form_Load();
    for (QLineEdit *box : {d.txtDiscount, d.txtAmount, d.txtTax}) {
        box->setText(QStringLiteral("5%"));
        TestSupport::DialogRecorder boxes;
        QVERIFY(!d.cmdOK_Click());
        QCOMPARE(boxes.requests().size(), 1);
        QCOMPARE(boxes.requests()[0].title, QStringLiteral("POS Options"));
        QVERIFY(boxes.requests()[0].text.endsWith(QLatin1String("must be a number.")));
        // Made valid again, so that the next pass has a single wrong box and a single message.
        box->setText(QStringLiteral("5"));
    }
    // Nothing may be written by a refused OK: either there is no file or it has no POS entries.
    QVERIFY(!QFile::exists(dir.file("Kestrova.ini")) || modINI::ReadIniKeys(dir.file("Kestrova.ini"), "POS").isEmpty());
}

void TestPosWindow::optionsNewTemplateName()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews());
    loadPosRows(fx);
    // The name belongs to a template of another form. The refusal below shows that a name must be
    // unique over all forms, not just among the sales receipts.
    fx.exec("INSERT INTO Template (PKey, FormName, TemplateName, Inactive) VALUES (50, 'Invoice', 'Shop copy', 0)");
    frmPOSOption d;
    d.Form_Load();
    const int templates = int(fx.count("Template"));
    TestSupport::DialogRecorder boxes;
    // The blanks around the name must not make it count as a different one.
    boxes.answer(Dialogs::Ok, QStringLiteral(" Shop copy "));
    // The last entry of the list is the one that creates a new template.
    d.cmbTemplate->setCurrentIndex(d.cmbTemplate->count() - 1);
    d.cmbTemplate_Click();
    // One box asks for the name and one refuses it. The list then falls back to the template that
    // was selected before.
    QCOMPARE(boxes.requests().size(), 2);
    QCOMPARE(boxes.requests()[0].text, QStringLiteral("Enter a name  of the new printing template for Sales receipts "));
    QCOMPARE(boxes.requests()[0].title, QStringLiteral("New  Template for cash sale receipts"));
    QCOMPARE(boxes.requests()[1].text, QStringLiteral("This  Name is already in use.\r Please use another Name."));
    QCOMPARE(int(fx.count("Template")), templates);
    QCOMPARE(d.cmbTemplate->currentText(), QStringLiteral("Sales Receipt Template"));
    boxes.clear();
    boxes.answer(Dialogs::Ok, QStringLiteral("Till 2"));
    d.cmbTemplate->setCurrentIndex(d.cmbTemplate->count() - 1);
    d.cmbTemplate_Click();
    QCOMPARE(d.cmbTemplate->currentText(), QStringLiteral("Till 2"));
    QCOMPARE(fx.rows("select FormName from Template where TemplateName = 'Till 2'"), QStringList{"SaleReceipt"});
}

// With the preview switched off, saving prints straight away. The printer is turned into a PDF
// file so that the printed text can be read.
void TestPosWindow::printsWithoutPreviewToPdf()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews());
    loadPosRows(fx);
    fx.script("INSERT INTO Company (CompanyKey, CompanyName, TaxHead) VALUES (1,'Tarvik Hardware','4.1.80');"
              "INSERT INTO Currencies (PKey, CurrCode, CurrSymbol, SymbolPos, ExchangeRate) VALUES (1,'USD','$',0,1);");
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "POS", "Preview", "0");
    SoundRecorder sounds;
    const QString pdf = dir.file(QStringLiteral("receipt.pdf"));
    int shown = 0;
    // Called with the preview before it prints. The print dialog is replaced by a counter that
    // accepts the choice offered, so a dialog that comes up is counted and does not block the
    // test.
    Rendering::templatePreviewPrepared() = [&](Rendering::frmPreviewNew &p) {
        p.printer().setOutputFormat(QPrinter::PdfFormat);
        p.printer().setOutputFileName(pdf);
        p.printer().setPageSize(QPageSize(QPageSize::A4));
        p.printDialog = [&](QPrinter &, const Rendering::frmPreviewNew::PrintChoice &start) {
            ++shown;
            return start;
        };
    };
    frmPOS w;
    QVERIFY(w.Form_Load());
    w.tender = [](const QString &, double &payment, double &change) {
        payment = 20;
        // Three Nuts at 2.50 make 7.50, and 20 - 7.50 = 12.50.
        change = 12.5;
        return true;
    };
    double q = 3;
    int k = 2;
    w.AddItem(q, k);
    TestSupport::DialogRecorder boxes;
    w.cmdReceipt_Click();
    Rendering::templatePreviewPrepared() = {};
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join('|')));
    // Printing without preview must not ask for a printer either.
    QCOMPARE(shown, 0);
    QVERIFY(QFile::exists(pdf));
    bool found = false;
    const QString text = PdfTest::pdfToText(pdf, &found);
    // Reading the text needs an outside tool. That the file was printed has been checked by then,
    // so only the look inside is skipped.
    if (!found)
        QSKIP("pdftotext is not installed");
    const QString number = fx.scalar("select InvNomer from Invoice").toString();
    QVERIFY2(text.contains(number), qPrintable(text.left(600)));
    QVERIFY2(text.contains(QLatin1String("Nut")), qPrintable(text.left(600)));
    QVERIFY2(text.contains(QLatin1String("7.50")), qPrintable(text.left(600)));
}

// Takes pictures for the eye and checks the layout by numbers: frames inside the window, none over
// another, none smaller than its content needs.
void TestPosWindow::pictures()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("one engine is enough for pictures");
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, windowViews());
    loadPosRows(fx);
    // Forty items with long names in seven departments, enough to make the lists scroll and the
    // columns cut their text. The codes run from 7000 to 7039.
    for (int i = 0; i < 40; ++i)
        fx.exec("INSERT INTO Product (ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, KeyCode) "
                "VALUES (?, ?, ?, ?, 1, 1, ?, ?)",
                {QStringLiteral("7%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Service %1").arg(i),
                 QStringLiteral("Service with a rather long name number %1").arg(i),
                 QStringLiteral("A description that runs on and on to see how the column cuts it %1").arg(i), 10.0 + i,
                 QStringLiteral("Department %1").arg(i % 7)});
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "POS", "ShowTax", "1");
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "POS", "ShowDiscount", "1");
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "POS", "ShowRangeEntry", "1");
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "POS", "ShowLogout", "1");
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "POS", "Tax", "8");
    SoundRecorder sounds;
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        frmPOS w;
        QVERIFY(w.Form_Load());
        w.resize(size);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        saveWindowShot(&w, QStringLiteral("pos-empty-") + tag);
        for (int i = 0; i < 12; ++i) {
            // The quantities go round 1, 2, 3.
            double q = 1 + i % 3;
            int k = 0;
            // With key 0 the item is taken from currentItem, so twelve different items are added
            // from position 6 on.
            w.doc.currentItem = 6 + i;
            w.AddItem(q, k);
        }
        w.txtCustomNomer->setText(QStringLiteral("Ann Baker"));
        saveWindowShot(&w, QStringLiteral("pos-full-") + tag);
        // Nothing floats outside the window, the floating frames keep clear of each other.
        for (QWidget *r : {static_cast<QWidget *>(w.Frame2), static_cast<QWidget *>(w.Frame3),
                           static_cast<QWidget *>(w.frmNavigator3), static_cast<QWidget *>(w.cmdRangeEntry),
                           static_cast<QWidget *>(w.DataGrid2), static_cast<QWidget *>(w.StatusLine1)})
            QVERIFY2(w.rect().contains(r->geometry()), qPrintable(r->objectName() + QLatin1Char(' ') + tag));
        // These frames are placed freely over the window, so a change of size could push one over
        // another.
        QVERIFY(!w.Frame2->geometry().intersects(w.frmNavigator3->geometry()));
        QVERIFY(!w.Frame3->geometry().intersects(w.frmNavigator3->geometry()));
        QVERIFY(!w.cmdRangeEntry->geometry().intersects(w.Frame2->geometry()));
        QVERIFY(w.Frame2->height() >= w.Frame2->minimumSizeHint().height());
        QVERIFY(w.Frame3->height() >= w.Frame3->minimumSizeHint().height());
        // Two pixels less than the hint are accepted for this frame.
        QVERIFY(w.frmNavigator1->height() >= w.frmNavigator1->minimumSizeHint().height() - 2);
        // Emptied first, since closing with lines on the receipt would ask a question that nobody
        // here answers.
        w.doc.lines.clear();
        w.close();
    }
    frmTotalPOS t;
    t.txtTotal->setText(QStringLiteral("1,234.56"));
    t.txtPayment->setText(QStringLiteral("1300"));
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    saveWindowShot(&t, QStringLiteral("pos-tender"));
    QVERIFY(t.width() >= t.minimumSizeHint().width());
    frmPOSOption o;
    o.Form_Load();
    o.show();
    QVERIFY(QTest::qWaitForWindowExposed(&o));
    saveWindowShot(&o, QStringLiteral("pos-options"));
}

TRO_TEST_MAIN(TestPosWindow)
#include "tst_poswindow.moc"
