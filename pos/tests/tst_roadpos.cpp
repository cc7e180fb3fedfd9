// The point-of-sale road through the windows, as a cashier walks it: the
// options window given a tax rate of 7.5 %, then the till: a taxable item
// added by a double click, an untaxed one by the keypad "+", the receipt
// command, the payment typed into the tender dialog, the preview of the
// printed receipt. At each step the figures on screen, in the database and on
// the printed page must agree to the cent.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "pos/tests/PosFixture.h"
#include "pos/ui/PosCommands.h"
#include "pos/ui/PosDialogs.h"
#include "pos/ui/frmPOS.h"
#include "pos/ui/frmPOSOption.h"
#include "rendering/tests/PreviewPages.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/frmPreviewNew.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/WindowShot.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace PosTests;

namespace roadpos {

QStringList roadViews()
{
    return viewsWithTheirSources({"Stock", "CustomerBalance", "PaymentDetaili", "InvPay", "PaymentDetailO2", "ShippedOrder",
                                  "OrderSale0", "InvoiceDetailq", "OrderDetailq", "OrderSale", "POrderPay", "ReceivPay",
                                  "VendorBalance"});
}

using RoadSteps::whenShown;

// The row of the grid whose column shows text.
int rowShowing(QTableView *grid, int column, const QString &text)
{
    const QAbstractItemModel *m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, column).data().toString().trimmed() == text)
            return r;
    return -1;
}

QString cell(QTableView *grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString().trimmed();
}

QPoint cellCentre(QTableView *grid, int row, int column)
{
    grid->scrollTo(grid->model()->index(row, column));
    return grid->visualRect(grid->model()->index(row, column)).center();
}

} // namespace roadpos


class TestRoadPos : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        registerPosCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void taxableSaleTenderAndChange();
    void tillClosesWhereverTheFocusIs_data();
    void tillClosesWhereverTheFocusIs();
    void quantityTypedRightAfterTheCode();
    void keysTypedAfterTheQuantityKept_data();
    void keysTypedAfterTheQuantityKept();
    void itemsDoubleClickedAtAPersonsPace_data();
    void itemsDoubleClickedAtAPersonsPace();
};

void TestRoadPos::taxableSaleTenderAndChange()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadpos::roadViews());
    loadPosRows(fx);
    fx.script("INSERT INTO Company (CompanyKey, CompanyName, BillingAddress1) VALUES (1,'Harbour Tools','1 Quay Street');"
              "INSERT INTO Currencies (PKey, CurrCode, CurrSymbol, SymbolPos, ExchangeRate) VALUES (1,'USD','$',0,1);"
              "INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, "
              "SalesPrice, KeyCode) VALUES (40,'6001','Oak shelf','Oak shelf','Oak wall shelf',1,1,65.85,'Furniture'),"
              "(41,'6002','Gift wrap','Gift wrap','Gift wrapping',1,0,2.40,'Furniture');");
    SoundRecorder sounds;
    TestSupport::DialogRecorder boxes;

    // ---- POS options: tax rate 7.5 %, the tax shown ----------------------------------------
    bool optionsShown = false;
    roadpos::whenShown<frmPOSOption>([&](frmPOSOption *d) {
        optionsShown = true;
        d->txtTax->setFocus();
        d->txtTax->selectAll();
        QTest::keyClicks(d->txtTax, QStringLiteral("7.5"));
        QTest::mouseClick(d->chkTax, Qt::LeftButton, {}, QPoint(4, d->chkTax->height() / 2));
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
    });
    QVERIFY(CommandRegistry::instance().run(QStringLiteral("frmPOSOption")));
    QVERIFY(optionsShown);
    const QString ini = dir.file("Kestrova.ini");
    QCOMPARE(modINI::ReadIniValue(ini, "POS", "Tax", {}), QStringLiteral("7.5"));
    QCOMPARE(modINI::ReadIniValue(ini, "POS", "ShowTax", {}), QStringLiteral("1"));

    // ---- the till ---------------------------------------------------------------------------
    QStringList failures;
    auto expect = [&failures](bool ok, const QString &what) {
        if (!ok)
            failures << what;
    };
    auto same = [&expect](const QString &got, const QString &want, const QString &what) {
        expect(got == want, QStringLiteral("%1: \"%2\", expected \"%3\"").arg(what, got, want));
    };
    QStringList printed;
    QString tenderTotal, tenderChange;
    bool tenderSaveEnabled = false, tillShown = false;
    roadpos::whenShown<frmPOS>([&](frmPOS *w) {
        tillShown = true;
        QTableView *items = w->DataGrid1;
        const int shelf = roadpos::rowShowing(items, Pos::ItemCol::FullName, QStringLiteral("Oak shelf"));
        const int wrap = roadpos::rowShowing(items, Pos::ItemCol::FullName, QStringLiteral("Gift wrap"));
        expect(shelf >= 0 && wrap >= 0, QStringLiteral("both items listed"));
        if (shelf < 0 || wrap < 0) {
            w->close();
            return;
        }
        // A double click adds the taxable shelf.
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, roadpos::cellCentre(items, shelf, Pos::ItemCol::FullName));
        QTest::mouseDClick(items->viewport(), Qt::LeftButton, {}, roadpos::cellCentre(items, shelf, Pos::ItemCol::FullName));
        // The keypad "+" adds the untaxed gift wrap.
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, roadpos::cellCentre(items, wrap, Pos::ItemCol::FullName));
        items->setFocus();
        QTest::keyClick(items, Qt::Key_Plus, Qt::KeypadModifier);

        QTableView *lines = w->DataGrid2;
        same(QString::number(lines->model()->rowCount()), QStringLiteral("2"), QStringLiteral("receipt lines"));
        const int shelfLine = roadpos::rowShowing(lines, 0, QStringLiteral("Oak shelf"));
        const int wrapLine = roadpos::rowShowing(lines, 0, QStringLiteral("Gift wrap"));
        expect(shelfLine >= 0 && wrapLine >= 0, QStringLiteral("both items on the receipt"));
        if (shelfLine >= 0 && wrapLine >= 0) {
            same(roadpos::cell(lines, shelfLine, 2), QStringLiteral("Y"), QStringLiteral("shelf's tax flag"));
            same(roadpos::cell(lines, wrapLine, 2), QStringLiteral("N"), QStringLiteral("gift wrap's tax flag"));
            same(roadpos::cell(lines, shelfLine, 5), QStringLiteral("65.85"), QStringLiteral("shelf's amount"));
            same(roadpos::cell(lines, wrapLine, 5), QStringLiteral("2.40"), QStringLiteral("gift wrap's amount"));
        }
        // 65.85 × 7.5 % = 4.94; 65.85 + 2.40 + 4.94 = 73.19.
        expect(w->lblTax->isVisible(), QStringLiteral("the tax is shown"));
        same(w->lblTax->text(), QStringLiteral("4.94"), QStringLiteral("tax on screen"));
        same(w->lblTotal->text(), QStringLiteral("73.19"), QStringLiteral("total on screen"));
        // Pictures of the sale on a small screen, for a person to look at.
        const QString pictures = qEnvironmentVariable("TRO_WINDOW_PICTURES");
        if (!pictures.isEmpty()) {
            const QSize before = w->size();
            w->resize(1024, 768);
            QCoreApplication::processEvents();
            w->grab().save(pictures + QStringLiteral("/frmPOS-sale-1024x768-%1.png").arg(engine));
            w->resize(before);
            QCoreApplication::processEvents();
        }

        roadpos::whenShown<frmTotalPOS>([&](frmTotalPOS *t) {
            tenderTotal = t->txtTotal->text();
            t->txtPayment->setFocus();
            QTest::keyClicks(t->txtPayment, QStringLiteral("100"));
            tenderChange = t->txtChange->text();
            tenderSaveEnabled = t->cmdPrint->isEnabled();
            if (!pictures.isEmpty())
                t->grab().save(pictures + QStringLiteral("/frmTotalPOS-tender-%1.png").arg(engine));
            // The preview of the printed receipt comes next (Preview is on).
            roadpos::whenShown<Rendering::frmPreviewNew>([&](Rendering::frmPreviewNew *p) {
                printed << PreviewPages::listed(*p);
                if (!pictures.isEmpty())
                    p->grab().save(pictures + QStringLiteral("/frmPreviewNew-receipt-%1.png").arg(engine));
                QTest::mouseClick(p->cmdClose, Qt::LeftButton);
            });
            QTest::keyClick(t->txtPayment, Qt::Key_Return);
        });
        QTest::mouseClick(w->cmdReceipt, Qt::LeftButton);
        // The next sale is ready: nothing on the receipt, so closing asks nothing.
        same(QString::number(lines->model()->rowCount()), QStringLiteral("0"), QStringLiteral("lines of the next sale"));
        same(w->lblTotal->text(), QStringLiteral("0.00"), QStringLiteral("total of the next sale"));
        w->close();
    });
    QVERIFY(CommandRegistry::instance().run(QStringLiteral("frmPOS")));
    QVERIFY(tillShown);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));

    // The tender dialog: the total, the payment typed and the change.
    QCOMPARE(tenderTotal, QStringLiteral("73.19"));
    QCOMPARE(tenderChange, QStringLiteral("26.81"));
    QVERIFY(tenderSaveEnabled);

    // The database: the receipt's tax, total, tender and change.
    QCOMPARE(fx.rows("select TxnType, TaxRate, SubTotal, Tax, Total, PaidAmount, BalanceDue from Invoice"),
             QStringList{"1|7.5|68.25|4.94|73.19|100|26.81"});
    QCOMPARE(fx.rows("select ProductCode, Taxable, Quantity, Extention from InvoiceDetail order by ProductCode"),
             (QStringList{"Gift wrap|N|1|2.4", "Oak shelf|Y|1|65.85"}));

    // The printed receipt: its number, both lines, subtotal, tax and total.
    const QString number = fx.scalar("select InvNomer from Invoice").toString();
    for (const QString &text : {number, QStringLiteral("Oak shelf"), QStringLiteral("Gift wrap"), QStringLiteral("68.25"),
                                QStringLiteral("4.94"), QStringLiteral("73.19")})
        QVERIFY2(printed.contains(text), qPrintable(QStringLiteral("\"%1\" not on the receipt: %2").arg(text, printed.join('|'))));
}

// The till, as it opens, closes from wherever the focus starts: by its close
// box (Alt+F4 asks the window the same way) and by Escape. In the item list
// Escape keeps its own use: back to the department list, the till open.
void TestRoadPos::tillClosesWhereverTheFocusIs_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("the close box") << false;
    QTest::newRow("Escape") << true;
}

void TestRoadPos::tillClosesWhereverTheFocusIs()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, escape);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadpos::roadViews());
    loadPosRows(fx);
    TestSupport::DialogRecorder boxes;
    bool shown = false, closed = false, stayedForTheList = false;
    QString startedAt;
    roadpos::whenShown<frmPOS>([&](frmPOS *w) {
        shown = true;
        RoadSteps::activate(w);
        startedAt = RoadSteps::focused(w)->objectName();
        if (escape) {
            // A click into the item list, then Escape: back to the departments.
            QTest::mouseClick(w->DataGrid1->viewport(), Qt::LeftButton, {}, roadpos::cellCentre(w->DataGrid1, 0, 1));
            QTest::keyClick(RoadSteps::focused(w), Qt::Key_Escape);
            stayedForTheList = w->isVisible() && RoadSteps::focused(w) == w->lstDepartmernt;
            QTest::keyClick(RoadSteps::focused(w), Qt::Key_Escape);
        } else {
            w->close();
        }
        closed = !w->isVisible();
        // A till that stays open is put away, so that the road goes on.
        if (!closed)
            w->done(QDialog::Rejected);
    });
    QVERIFY(CommandRegistry::instance().run(QStringLiteral("frmPOS")));
    QVERIFY(shown);
    if (escape)
        QVERIFY2(stayedForTheList, "Escape in the item list left the till or the list");
    QVERIFY2(closed, qPrintable(QStringLiteral("the till stayed open, the focus in %1").arg(startedAt)));
    // Nothing was rung up: closing asks nothing.
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
}

// "Enter by code" ticked; a bolt's bar code typed into the entry window and
// Enter, with the quantity's "5" pressed at once behind it, as a quick cashier
// does, then Enter: the 5 lands in the quantity box, and the stock warning
// shows in the entry window's notice strip once the quantity is confirmed,
// for those 5 (two bolts are in stock), and no box takes a key; the entry
// window closed, it shows in the till's strip.
void TestRoadPos::quantityTypedRightAfterTheCode()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadpos::roadViews());
    loadPosRows(fx);
    SoundRecorder sounds;
    RoadSteps::Answers boxes;
    boxes.onScreen << QStringLiteral("units of this product");
    bool entered = false;
    QString typedQuantity, lineQuantity, shownInTheEntry, shownInTheTill;
    QStringList askedBeforeTheQuantity;
    roadpos::whenShown<frmPOS>([&](frmPOS *w) {
        RoadSteps::activate(w);
        roadpos::whenShown<frmEnterItem>([&](frmEnterItem *e) {
            entered = true;
            RoadSteps::activate(e);
            RoadSteps::typeKeys(e, QStringLiteral("4001"));
            RoadSteps::typeAhead(e, QStringLiteral("5"));
            QTest::keyClick(RoadSteps::focused(e), Qt::Key_Return);
            RoadSteps::settle();
            typedQuantity = e->txtQty->text();
            askedBeforeTheQuantity = boxes.asked;
            QTest::keyClick(RoadSteps::focused(e), Qt::Key_Return);
            RoadSteps::settle();
            shownInTheEntry = RoadSteps::shownNotice(e);
            saveWindowShot(e, QStringLiteral("pos-entry-notice"));
            // Cancel on the emptied code box closes the window.
            RoadSteps::activate(e);
            RoadSteps::click(e->cmdCancel);
            if (e->isVisible())
                static_cast<QDialog *>(e)->done(QDialog::Rejected);
        });
        RoadSteps::click(w->chkEnterForm);
        RoadSteps::settle();
        lineQuantity = roadpos::cell(w->DataGrid2, 0, 3);
        shownInTheTill = RoadSteps::shownNotice(w);
        w->done(QDialog::Rejected);
    });
    QVERIFY(CommandRegistry::instance().run(QStringLiteral("frmPOS")));
    QVERIFY2(entered, "Enter by code opened no entry window");
    QVERIFY2(askedBeforeTheQuantity.isEmpty(), qPrintable(askedBeforeTheQuantity.join(u'|')));
    QCOMPARE(typedQuantity, QStringLiteral("5"));
    QCOMPARE(lineQuantity, QStringLiteral("5"));
    QCOMPARE(shownInTheEntry, QStringLiteral("Product is absent!  Bolt: We have only  2 units of this product"));
    QCOMPARE(shownInTheTill, shownInTheEntry);
    QCOMPARE(boxes.asked, QStringList());
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}

void TestRoadPos::keysTypedAfterTheQuantityKept_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("negativeStock");
    QTest::addColumn<bool>("receiptRightBehind");
    QTest::addColumn<QString>("bolts");
    QTest::newRow("quantity typed, the next code") << "quantity typed" << "0" << false << "5";
    QTest::newRow("quantity typed, the next code, cut to the stock") << "quantity typed" << "1" << false << "2";
    QTest::newRow("scanned, the next code") << "scanned" << "0" << false << "3";
    QTest::newRow("scanned, the next code, cut to the stock") << "scanned" << "1" << false << "2";
    QTest::newRow("item list, the next name") << "item list" << "0" << false << "3";
    QTest::newRow("item list, the next name, cut to the stock") << "item list" << "1" << false << "2";
    QTest::newRow("quantity typed, F4 right behind, cut to the stock") << "quantity typed" << "1" << true << "2";
}

// Two bolts in stock at the shop; the cashier rings up more bolts than that.
// With "Enter by code" ticked: the bolt's code and a quantity of 5 confirmed
// by Enter, or the bolt scanned a third time (no quantity asked). In the item
// list: the keypad "+" pressed a third time on the bolt. Right behind that
// key, as a quick cashier does, come the nut's code 4002 (typed or scanned),
// or its name typed into the item list to reach it, or F4 for the receipt.
// What was typed ahead lands where it was typed; the stock warning shows in
// the notice strip of the window typed into, and in a box before the tender
// in any case, once.
// The receipt stores the quantities the settings leave and the shop's stock
// follows.
void TestRoadPos::keysTypedAfterTheQuantityKept()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, entry);
    QFETCH(QString, negativeStock);
    QFETCH(bool, receiptRightBehind);
    QFETCH(QString, bolts);
    const bool scanning = entry == QLatin1String("scanned");
    const bool itemList = entry == QLatin1String("item list");
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadpos::roadViews());
    loadPosRows(fx);
    const QString ini = ProgramFolder::file(QStringLiteral("Kestrova.ini"));
    modINI::WriteIniValue(ini, QStringLiteral("CompanyForm"), QStringLiteral("NegativeStock"), negativeStock);
    if (scanning)
        modINI::WriteIniValue(ini, QStringLiteral("POS"), QStringLiteral("ShowQuantity"), QStringLiteral("0"));
    SoundRecorder sounds;
    RoadSteps::Answers boxes;
    boxes.onScreen << QStringLiteral("units of this product");
    // The bolt's line named before its words.
    const QString warning = QStringLiteral("Bolt: We have only  2 units of this product");
    const QString shotName = QStringLiteral("pos-typed-ahead-")
                             + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));

    bool entered = false, tendered = false, previewed = false;
    QString typedAhead;
    QStringList linesBeforeTheReceipt, askedOnceLanded, askedAtTheTender, printed;
    QString shownOnceLanded;
    // The tender, paid with 20; the preview of the printed receipt; and the
    // entry window that opens again for the next sale while "Enter by code"
    // stays ticked, closed.
    const auto payAndClose = [&] {
        roadpos::whenShown<frmTotalPOS>([&](frmTotalPOS *t) {
            tendered = true;
            askedAtTheTender = boxes.asked;
            RoadSteps::activate(t);
            RoadSteps::typeKeys(t, QStringLiteral("20"));
            roadpos::whenShown<Rendering::frmPreviewNew>([&](Rendering::frmPreviewNew *p) {
                previewed = true;
                printed << PreviewPages::listed(*p);
                if (!itemList)
                    roadpos::whenShown<frmEnterItem>([](frmEnterItem *next) {
                        RoadSteps::activate(next);
                        RoadSteps::click(next->cmdCancel);
                        if (next->isVisible())
                            static_cast<QDialog *>(next)->done(QDialog::Rejected);
                    });
                RoadSteps::click(p->cmdClose);
            });
            QTest::keyClick(RoadSteps::focused(t), Qt::Key_Return);
        });
    };
    const auto readLines = [&](frmPOS *w) {
        for (int r = 0; r < w->DataGrid2->model()->rowCount(); ++r)
            linesBeforeTheReceipt << roadpos::cell(w->DataGrid2, r, 0) + QLatin1Char('|') + roadpos::cell(w->DataGrid2, r, 3);
    };
    // In the entry window.
    const auto enterByCode = [&](frmPOS *w, frmEnterItem *e) {
        entered = true;
        RoadSteps::activate(e);
        QLineEdit *code = scanning ? e->Text2 : e->txtCod;
        if (scanning) {
            for (int i = 0; i < 2; ++i) {
                RoadSteps::typeKeys(e, QStringLiteral("4001"));
                QTest::keyClick(RoadSteps::focused(e), Qt::Key_Return);
                RoadSteps::settle();
            }
            RoadSteps::typeKeys(e, QStringLiteral("4001"));
        } else {
            RoadSteps::typeKeys(e, QStringLiteral("4001"));
            QTest::keyClick(RoadSteps::focused(e), Qt::Key_Return);
            RoadSteps::settle();
            RoadSteps::typeKeys(e, QStringLiteral("5"));
        }
        if (receiptRightBehind) {
            payAndClose();
            QTest::keyClick(RoadSteps::focused(e), Qt::Key_Return);
            QTest::keyClick(RoadSteps::focused(e), Qt::Key_F4);
            // An F4 that reached no receipt command leaves no window waiting.
            if (e->isVisible())
                static_cast<QDialog *>(e)->done(QDialog::Rejected);
            return;
        }
        RoadSteps::typeAhead(e, QStringLiteral("4002"));
        QTest::keyClick(RoadSteps::focused(e), Qt::Key_Return);
        // What was typed ahead reaches the code box; a missing code is told
        // below, with the window closed.
        static_cast<void>(QTest::qWaitFor([&] { return code->text() == QLatin1String("4002"); }));
        RoadSteps::settle();
        askedOnceLanded = boxes.asked;
        shownOnceLanded = RoadSteps::shownNotice(e);
        typedAhead = code->text();
        saveWindowShot(e, shotName);
        // The nut goes on the receipt: its code confirmed and its proposed
        // quantity of 1 (a scan adds it at once).
        QTest::keyClick(RoadSteps::focused(e), Qt::Key_Return);
        RoadSteps::settle();
        if (!scanning) {
            QTest::keyClick(RoadSteps::focused(e), Qt::Key_Return);
            RoadSteps::settle();
        }
        readLines(w);
        payAndClose();
        QTest::keyClick(RoadSteps::focused(e), Qt::Key_F4);
        if (e->isVisible())
            static_cast<QDialog *>(e)->done(QDialog::Rejected);
    };
    roadpos::whenShown<frmPOS>([&](frmPOS *w) {
        RoadSteps::activate(w);
        if (!itemList) {
            roadpos::whenShown<frmEnterItem>([&](frmEnterItem *e) { enterByCode(w, e); });
            RoadSteps::click(w->chkEnterForm);
            RoadSteps::settle();
            w->done(QDialog::Rejected);
            return;
        }
        entered = true;
        QTableView *items = w->DataGrid1;
        RoadSteps::clickCell(items, roadpos::rowShowing(items, Pos::ItemCol::FullName, QStringLiteral("Bolt")),
                             Pos::ItemCol::FullName);
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(RoadSteps::focused(w), Qt::Key_Plus, Qt::KeypadModifier);
            RoadSteps::settle();
        }
        RoadSteps::typeAhead(w, QStringLiteral("Nut"));
        QTest::keyClick(RoadSteps::focused(w), Qt::Key_Plus, Qt::KeypadModifier);
        // What was typed ahead reaches the item list; a missing item is told
        // below, with the window closed.
        static_cast<void>(QTest::qWaitFor([&] {
            return roadpos::cell(items, items->currentIndex().row(), Pos::ItemCol::FullName) == QLatin1String("Nut");
        }));
        RoadSteps::settle();
        askedOnceLanded = boxes.asked;
        shownOnceLanded = RoadSteps::shownNotice(w);
        typedAhead = roadpos::cell(items, items->currentIndex().row(), Pos::ItemCol::FullName);
        saveWindowShot(w, shotName);
        QTest::keyClick(RoadSteps::focused(w), Qt::Key_Plus, Qt::KeypadModifier);
        RoadSteps::settle();
        readLines(w);
        payAndClose();
        QTest::keyClick(RoadSteps::focused(w), Qt::Key_F4);
        RoadSteps::settle();
        w->done(QDialog::Rejected);
    });
    const bool ran = CommandRegistry::instance().run(QStringLiteral("frmPOS"));
    // A step still waiting for a window that never came (the tender, the
    // preview, the next entry window) gives up here, not in the next case.
    for (int i = 0; i < 2100; ++i)
        QCoreApplication::processEvents();
    QVERIFY(ran);
    QVERIFY2(entered, "Enter by code opened no entry window");
    if (!receiptRightBehind) {
        QCOMPARE(typedAhead, itemList ? QStringLiteral("Nut") : QStringLiteral("4002"));
        QCOMPARE(askedOnceLanded, QStringList());
        QCOMPARE(shownOnceLanded, QStringLiteral("Product is absent!  ") + warning);
        QCOMPARE(linesBeforeTheReceipt, (QStringList{QStringLiteral("Bolt|") + bolts, QStringLiteral("Nut|1")}));
    }
    QVERIFY2(tendered, "no tender");
    QCOMPARE(askedAtTheTender, QStringList{warning});
    QVERIFY(previewed);
    QCOMPARE(boxes.asked, QStringList{warning});
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));

    // The receipt stored, at the shop, and what it left at each location.
    QStringList stored{QStringLiteral("Bolt|") + bolts + QStringLiteral("|1")};
    if (!receiptRightBehind)
        stored << QStringLiteral("Nut|1|1");
    QCOMPARE(fx.rows("select ProductCode, Quantity, Warehouse from InvoiceDetail order by ProductCode"), stored);
    const auto onHand = [&fx](int product, int location) {
        return fx.scalar(QStringLiteral("select (select coalesce(sum(ToDayReceiv), 0) from ReceiverDetail where ProductKey=%1 "
                                        "and Warehouse=%2) - (select coalesce(sum(Quantity), 0) from InvoiceDetail "
                                        "where ProductKey=%1 and Warehouse=%2)")
                                 .arg(product)
                                 .arg(location))
            .toDouble();
    };
    QCOMPARE(onHand(1, 1), 2 - bolts.toDouble());
    QCOMPARE(onHand(1, 2), 10.0);
    QCOMPARE(onHand(2, 1), receiptRightBehind ? 100.0 : 99.0);
    const QString number = fx.scalar("select InvNomer from Invoice").toString();
    for (const QString &text : {number, QStringLiteral("Bolt")})
        QVERIFY2(printed.contains(text), qPrintable(QStringLiteral("\"%1\" not on the receipt: %2").arg(text, printed.join('|'))));
}

void TestRoadPos::itemsDoubleClickedAtAPersonsPace_data()
{
    QTest::addColumn<QString>("negativeStock");
    QTest::addColumn<QString>("bolts");
    QTest::newRow("negative stock allowed") << "0" << "3";
    QTest::newRow("cut to the stock") << "1" << "2";
}

// Two bolts in stock at the shop; the cashier double clicks the bolt in the
// item list three times and the nut twice, a click at a time with pauses
// between as a person clicks, then Alt+R for the receipt, Enter for the box
// before the tender, and the payment 20 and Enter in the tender dialog. The
// stock notice of the third bolt shows in the till's notice strip and takes
// no click: both nuts are rung up; the notice is shown once, in the box
// before the tender, and the receipt stores what was rung up (the bolts cut
// to the stock when the settings say so).
void TestRoadPos::itemsDoubleClickedAtAPersonsPace()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, negativeStock);
    QFETCH(QString, bolts);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadpos::roadViews());
    loadPosRows(fx);
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                          QStringLiteral("NegativeStock"), negativeStock);
    SoundRecorder sounds;
    RoadSteps::Answers boxes;
    boxes.byHand << QStringLiteral("units of this product");
    // The bolt's line named before its words.
    const QString warning = QStringLiteral("Bolt: We have only  2 units of this product");
    QString shownBeforeTheReceipt;
    QStringList askedBeforeTheReceipt, linesBeforeTheReceipt, printed;
    bool tendered = false;
    roadpos::whenShown<frmPOS>([&](frmPOS *w) {
        RoadSteps::activate(w);
        w->printReceipt = [&printed](int, const QString &number) { printed << number; };
        QTableView *items = w->DataGrid1;
        const int bolt = roadpos::rowShowing(items, Pos::ItemCol::FullName, QStringLiteral("Bolt"));
        const int nut = roadpos::rowShowing(items, Pos::ItemCol::FullName, QStringLiteral("Nut"));
        RoadSteps::Person cashier;
        for (int i = 0; i < 3; ++i)
            cashier.doubleClickCell(items, bolt, Pos::ItemCol::FullName);
        cashier.doubleClickCell(items, nut, Pos::ItemCol::FullName).doubleClickCell(items, nut, Pos::ItemCol::FullName);
        cashier.then([&] {
            shownBeforeTheReceipt = RoadSteps::shownNotice(w);
            askedBeforeTheReceipt = boxes.asked;
            for (int r = 0; r < w->DataGrid2->model()->rowCount(); ++r)
                linesBeforeTheReceipt << roadpos::cell(w->DataGrid2, r, 0) + QLatin1Char('|') + roadpos::cell(w->DataGrid2, r, 3);
            saveWindowShot(w, QStringLiteral("pos-notice-") + negativeStock);
        });
        // The cashier sees the box before the tender, and then the tender,
        // before pressing their keys.
        cashier.key(Qt::Key_R, Qt::AltModifier).looksFor<QMessageBox>().key(Qt::Key_Return);
        cashier.looksFor<frmTotalPOS>().type(QStringLiteral("20")).then([&] {
            auto *t = qobject_cast<frmTotalPOS *>(QApplication::activeModalWidget());
            tendered = t && t->txtPayment->text() == QLatin1String("20");
        });
        cashier.key(Qt::Key_Return);
        cashier.act();
        RoadSteps::settle();
        w->done(QDialog::Rejected);
    });
    QVERIFY(CommandRegistry::instance().run(QStringLiteral("frmPOS")));
    QVERIFY2(askedBeforeTheReceipt.isEmpty(), qPrintable(QStringLiteral("a box while items were rung up: ")
                                                         + askedBeforeTheReceipt.join(u'|')));
    QCOMPARE(shownBeforeTheReceipt, QStringLiteral("Product is absent!  ") + warning);
    QCOMPARE(linesBeforeTheReceipt, (QStringList{QStringLiteral("Bolt|") + bolts, QStringLiteral("Nut|2")}));
    QVERIFY2(tendered, "no tender");
    QCOMPARE(boxes.asked, QStringList{warning});
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
    QCOMPARE(printed.size(), 1);
    QCOMPARE(fx.rows("select ProductCode, Quantity from InvoiceDetail order by ProductCode"),
             (QStringList{QStringLiteral("Bolt|") + bolts, QStringLiteral("Nut|2")}));
}

TRO_TEST_MAIN(TestRoadPos)

#include "tst_roadpos.moc"
