/*
 * Drives the record editors the way a user does: customers and vendors, customer types, payment
 * terms, currencies, accounts and shipping methods. A test sets the key or the new flag on a
 * window, calls Form_Load, types or clicks, presses OK and then reads the window's result fields
 * and the database. Two tests start from a combo box instead and let "<Add new>" open the editor
 * as a modal window, which a helper queued beforehand fills in. The administrator flag is set once
 * for the run, so a test that logs in another user has to restore it.
 */
#include "core/CommandRegistry.h"
#include "core/AppContext.h"
#include "core/ExchangeRate.h"
#include "core/Module1.h"
#include "database/views/ViewCatalogue.h"
#include "core/Session.h"
#include "core/ui/ListFillers.h"
#include "core/ui/Module1Widgets.h"
#include "masterdata/ExchangeRateHook.h"
#include "masterdata/ui/CustDet.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "masterdata/ui/ReferenceDialogs.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"
#include "masterdata/tests/BalanceViews.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

// The record editor windows: the "<Add new>" road through the list fillers,
// the states of the customer editor and the reference dialogs. With
// TRO_SHOTS_DIR set, the screenshots case saves each window as a PNG.
class tst_MasterDataWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase();
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void addNewCustomerFromCombo_data();
    void addNewCustomerFromCombo();
    void addNewPaymentTermPresetsTypedText();
    void jobToggleAloneKeepsOkDisabled();
    void userWithoutRightSeesNoOk();
    void doubleClickOpensOnlyWebAddresses();
    void typeDialogParentChoice();
    void paymentTermReopensDateDriven();
    void currencyHomeAndGetRate();
    void accountShowsTypeWithBlanks();
    void templateListsOfferTheKindsTemplates();
    void screenshots();
};

namespace {

// Runs fn on the modal window that opens next, of the given type.
template<typename W>
void whenModal(std::function<void(W *)> fn)
{
    // Has to be called before the code that opens the window, because that call does not return
    // until the window closes. The zero timer waits in the event queue and fires inside the
    // window's own event loop.
    QTimer::singleShot(0, [fn] {
        // Another type of window, or none yet, counts as not ready: events are processed and the
        // check is repeated, up to 100 times. The function runs once at most and must close the
        // window itself.
        for (int i = 0; i < 100; ++i) {
            if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
                fn(w);
                return;
            }
            QCoreApplication::processEvents();
        }
        qWarning("no modal window appeared");
    });
}

// Sends real key presses, because setting the text from code does not raise the edited signal that
// typing does. The old text is selected first so that typing replaces it; an empty text would
// leave it in place.
void typeInto(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

int addCustomer(SharedConnectionFixture &fx, const QString &name)
{
    fx.exec(QStringLiteral("insert into Customer (CustomNomer, FullName, Email, Hold, Parent, Sublevel, CurrKey) "
                           "values (?, ?, ?, 0, 0, 0, 1)"),
            {name, name, name + QStringLiteral("@example.com")});
    return fx.scalar(QStringLiteral("select max(CustomerKey) from Customer")).toInt();
}

}

// Runs once before the tests. The "<Add new>" tests call functions of Module1 and expect the
// editors of this module to open, so the commands are registered here first.
void tst_MasterDataWindows::initTestCase()
{
    registerMasterDataCommands(CommandRegistry::instance(), AppContext::current());
    Module1::IsAdmin = true;
}

void tst_MasterDataWindows::addNewCustomerFromCombo_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("saved") << true;
    QTest::newRow("cancelled") << false;
}

// "<Add new>" of a customer list opens the editor; a saved customer is
// selected, a cancelled one puts the previous choice back.
void tst_MasterDataWindows::addNewCustomerFromCombo()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, save);
    SharedConnectionFixture fx(engine, balanceViews());
    // Records message boxes in place of showing them. The check after the call then proves that
    // neither saving nor cancelling raised one.
    TestSupport::DialogRecorder dialogs;
    const int jones = addCustomer(fx, QStringLiteral("Jones"));
    QComboBox combo;
    Module1::FillCustomerCombo(&combo, 0);
    QCOMPARE(combo.itemText(combo.count() - 1), Module1::AddNewEntry);
    // Holds the choice made before "<Add new>". Jones is selected first and the last entry after
    // that, as a user would do, so that a cancel has something to go back to.
    int key = jones;
    QVariant k = key;
    Module1::SelectComboByKey(&combo, k);
    combo.setCurrentIndex(combo.count() - 1);

    whenModal<CustDet>([save](CustDet *w) {
        if (!save) {
            w->cmdCancel->click();
            return;
        }
        // Field 1 is the name that the query below looks for. OK becomes available once the name
        // and the e-mail are filled in.
        typeInto(w->txtFields1.value(1), QStringLiteral("Mills"));
        typeInto(w->txtFields1.value(17), QStringLiteral("mills@example.com"));
        QVERIFY(w->cmdOK->isEnabled());
        w->cmdOK->click();
    });
    // The key goes in as the previous choice and comes back as the new one. The return value must
    // agree with it, so both are checked.
    const int result = Module1::AddNewCustomerFromCombo(&combo, key, 0);
    QVERIFY(dialogs.requests().isEmpty());
    if (save) {
        const int mills = fx.scalar(QStringLiteral("select CustomerKey from Customer where FullName='Mills'")).toInt();
        QVERIFY(mills > 0);
        QCOMPARE(result, mills);
        QCOMPARE(key, mills);
        QCOMPARE(combo.currentText(), QStringLiteral("Mills"));
    } else {
        QCOMPARE(result, jones);
        QCOMPARE(key, jones);
        QCOMPARE(combo.currentText(), QStringLiteral("Jones"));
        // Cancelling leaves no half-made record behind: Jones is still the only customer.
        QCOMPARE(fx.count(QStringLiteral("Customer")), 1);
    }
}

void tst_MasterDataWindows::addNewPaymentTermPresetsTypedText()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    QComboBox combo;
    Module1::FillPaymentTermCombo(&combo);
    // No terms are stored yet, so "<Add new>" is the only entry.
    QCOMPARE(combo.count(), 1);
    combo.setCurrentIndex(0);
    int key = 0;
    // The text typed in the combo arrives in the editor as the name of the new terms, so OK can be
    // pressed without typing anything.
    whenModal<frmPaymentTerms>([](frmPaymentTerms *w) {
        QCOMPARE(w->Text1[0]->text(), QStringLiteral("Net 15"));
        QCOMPARE(w->windowTitle(), QStringLiteral("New Payment Terms"));
        w->cmdOK->click();
    });
    const int result = Module1::AddNewPaymentTermFromCombo(&combo, key, QStringLiteral("Net 15"));
    QVERIFY(result > 0);
    QCOMPARE(combo.currentText(), QStringLiteral("Net 15"));
    QCOMPARE(fx.scalar(QStringLiteral("select PaymentTerm from PaymentTerms where PKey=?"), {result}).toString(),
             QStringLiteral("Net 15"));
}

// Unticking "Branch/Job" alone changes nothing to save; a changed field does.
void tst_MasterDataWindows::jobToggleAloneKeepsOkDisabled()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, balanceViews());
    const int smith = addCustomer(fx, QStringLiteral("Smith"));
    // Makes a job by hand: its full name carries the parent's name before a colon, and it points
    // to Smith at level 1.
    fx.exec(QStringLiteral("insert into Customer (CustomNomer, FullName, Email, Hold, Parent, Sublevel, CurrKey) "
                           "values ('Roof', 'Smith:Roof', 'roof@example.com', 0, ?, 1, 1)"),
            {smith});
    const int roof = fx.scalar(QStringLiteral("select max(CustomerKey) from Customer")).toInt();
    CustDet w;
    w.pbRegim = QStringLiteral("Customer");
    w.pbInvKey = roof;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    QVERIFY(w.Check1->isChecked());
    // The window is loaded but never shown, so isVisible would be false for every control.
    // isHidden tells whether the control itself was hidden.
    QVERIFY(!w.fraJob->isHidden());
    QCOMPARE(w.txtCustomer->text(), QStringLiteral("Smith"));
    QVERIFY(!w.cmdOK->isEnabled());
    w.Check1->click();
    QVERIFY(w.fraJob->isHidden());
    QVERIFY(!w.cmdOK->isEnabled());
    // Any real edit will do. It is only needed to make OK available, so that the change from job
    // to customer gets saved with it.
    typeInto(w.txtFields1.value(12), QStringLiteral("555"));
    QVERIFY(w.cmdOK->isEnabled());
    w.cmdOK->click();
    QVERIFY(w.pbNeedSave);
    // Saving turns the job into a customer of its own: the "Smith:" part is gone from the full
    // name, and both parent and level are 0.
    QCOMPARE(fx.rows(QStringLiteral("select FullName, Parent, Sublevel from Customer where CustomerKey=%1").arg(roof)),
             QStringList{QStringLiteral("Roof|0|0")});
}

void tst_MasterDataWindows::userWithoutRightSeesNoOk()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, balanceViews());
    const int smith = addCustomer(fx, QStringLiteral("Smith"));
    // A user with no rights at all. The customer can still be loaded; only the OK button is kept
    // back.
    Module1::CurrentSession.loginUser(3, QStringLiteral("clerk"), QString(), {});
    CustDet w;
    w.pbRegim = QStringLiteral("Customer");
    w.pbInvKey = smith;
    QVERIFY(w.Form_Load());
    // The result is kept and checked last. A failing QVERIFY leaves the function at once, and the
    // clerk would then stay logged in for the tests that follow.
    const bool hidden = w.cmdOK->isHidden();
    Module1::CurrentSession.reset();
    Module1::IsAdmin = true;
    QVERIFY(hidden);
}

void tst_MasterDataWindows::doubleClickOpensOnlyWebAddresses()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, balanceViews());
    CustDet w;
    w.pbRegim = QStringLiteral("Vendor");
    w.pbNew = true;
    QVERIFY(w.Form_Load());
    QCOMPARE(w.windowTitle(), QStringLiteral("Vendor"));
    w.show();
    QList<QUrl> opened;
    // Takes the place of opening a browser and notes each address. Returning true reports that it
    // was opened.
    w.openUrl = [&opened](const QUrl &u) {
        opened << u;
        return true;
    };
    w.txtFields1.value(4)->setText(QStringLiteral("www.example.com"));
    QTest::mouseDClick(w.txtFields1.value(4), Qt::LeftButton);
    w.txtFields1.value(8)->setText(QStringLiteral("/usr/bin/run.sh"));
    QTest::mouseDClick(w.txtFields1.value(8), Qt::LeftButton);
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://www.example.com"))});
}

// A subtype takes its parent only when a parent after the first entry is chosen.
void tst_MasterDataWindows::typeDialogParentChoice()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // Two types are needed so that one can stand after the first entry of the parent list.
    fx.exec(QStringLiteral("insert into CustomerType (CustomerType, FullName, Parent, Inactive) values "
                           "('Agents','Agents',0,0), ('Wholesale','Wholesale',0,0)"));
    const int wholesale = fx.scalar(QStringLiteral("select PKey from CustomerType where FullName='Wholesale'")).toInt();
    // The first pass leaves the parent list on its first entry and must save plain "Retail". The
    // second picks Wholesale and must save "Wholesale:Retail2".
    for (int entry : {0, 1}) {
        frmCustomerType d;
        d.pbNew = true;
        QVERIFY(d.Form_Load());
        QCOMPARE(d.windowTitle(), QStringLiteral("Customer Type"));
        QVERIFY(!d.Combo1->isEnabled());
        typeInto(d.Text1, entry == 0 ? QStringLiteral("Retail") : QStringLiteral("Retail2"));
        d.Check2->click();
        QVERIFY(d.Combo1->isEnabled());
        d.Combo1->setCurrentIndex(entry == 0 ? 0 : d.Combo1->findText(QStringLiteral("Wholesale")));
        // Guards the second pass: findText gives -1 for a missing entry, and a parent at position
        // 0 would not be taken.
        QVERIFY(d.Combo1->currentIndex() > 0 || entry == 0);
        d.cmdOK->click();
        QVERIFY(d.pbOK);
        QCOMPARE(fx.scalar(QStringLiteral("select FullName from CustomerType where PKey=?"), {d.pbKey}).toString(),
                 entry == 0 ? QStringLiteral("Retail") : QStringLiteral("Wholesale:Retail2"));
        if (entry == 1) {
            // Opens the saved subtype by its key to check that the tick and the parent are read
            // back, not just the joined name.
            frmCustomerType again;
            again.pbKey = d.pbKey;
            QVERIFY(again.Form_Load());
            QVERIFY(again.Check2->isChecked());
            QCOMPARE(again.Combo1->currentData().toInt(), wholesale);
        }
    }
}

void tst_MasterDataWindows::paymentTermReopensDateDriven()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    frmPaymentTerms d;
    d.pbNew = true;
    QVERIFY(d.Form_Load());
    // New terms start with the first option, which opens its own boxes and locks those of the
    // second. Choosing the other option turns this round, as the reopened window shows further
    // down.
    QVERIFY(d.Option1[0]->isChecked());
    QVERIFY(d.Text1[1]->isEnabled());
    QVERIFY(!d.Text1[5]->isEnabled());
    typeInto(d.Text1[0], QStringLiteral("EOM"));
    d.Option1[1]->click();
    typeInto(d.Text1[5], QStringLiteral("10"));
    typeInto(d.Text1[6], QStringLiteral("2"));
    // The discount typed for the second option also appears in the box of the first, and it is
    // stored as one percentage.
    QCOMPARE(d.Text1[2]->text(), QStringLiteral("2"));
    d.cmdOK->click();
    QVERIFY(d.pbOK);
    QCOMPARE(d.pbTerm, QStringLiteral("EOM"));

    frmPaymentTerms again;
    again.pbKey = d.pbKey;
    QVERIFY(again.Form_Load());
    QCOMPARE(again.windowTitle(), QStringLiteral("Payment Terms"));
    QVERIFY(again.Option1[1]->isChecked());
    QVERIFY(again.Text1[5]->isEnabled());
    QVERIFY(!again.Text1[1]->isEnabled());
    QCOMPARE(again.Text1[5]->text(), QStringLiteral("10"));
    // Date driven, due on day 10, 2 percent discount. The box of the unused option adds nothing
    // here.
    QCOMPARE(fx.rows(QStringLiteral("select DateDriven, DayOfMonthDue, DiscountPct from PaymentTerms")),
             QStringList{QStringLiteral("1|10|2")});
}

void tst_MasterDataWindows::currencyHomeAndGetRate()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    fx.exec(QStringLiteral("insert into Currencies (PKey, CurrCode, CurrName, ExchangeRate, SymbolPos) "
                           "values (1, 'USD', 'Dollar', 1, 0), (2, 'EUR', 'Euro', 1.1, 1)"));
    MasterData::setExchangeRateDownloader({});
    {
        frmCurrency home;
        home.pbKey = 1;
        QVERIFY(home.Form_Load());
        // The currency with key 1 is the home currency. Its rate and comments are locked, and
        // there is no rate to fetch for it.
        QVERIFY(!home.txtField[3]->isEnabled());
        QVERIFY(!home.txtComments->isEnabled());
        QVERIFY(!home.cmdGetRate->isEnabled());
        QCOMPARE(home.cmbSymbolPos->currentText(), QStringLiteral("Leading"));
    }
    QString asked;
    // Replaces the download with a fixed rate and keeps the series it was asked for. An empty
    // error text means success.
    MasterData::setExchangeRateDownloader([&asked](QString &series, const QDate &, QString *error) {
        asked = series;
        error->clear();
        return 4.25;
    });
    TestSupport::DialogRecorder dialogs;
    frmCurrency euro;
    euro.pbKey = 2;
    QVERIFY(euro.Form_Load());
    QVERIFY(euro.txtField[3]->isEnabled());
    QCOMPARE(euro.cmbSymbolPos->currentText(), QStringLiteral("Trailing"));
    QVERIFY(euro.cmdGetRate->isEnabled());
    euro.cmdGetRate->click();
    QCOMPARE(asked, QStringLiteral("BK47"));
    // The expected text goes through QLocale because the window shows the rate in the user's
    // number format, so a comma as decimal sign passes too.
    QCOMPARE(dialogs.texts(), QStringList{QLocale().toString(4.25)});
    // A download that failed says what failed, not the rate it fell back on.
    MasterData::setExchangeRateDownloader([](QString &, const QDate &, QString *error) {
        *error = QStringLiteral("No answer from www.bankofengland.co.uk within 15 seconds.");
        return 1.0;
    });
    // Drops the message of the successful download, so that only the failure is compared below.
    dialogs.clear();
    euro.cmdGetRate->click();
    // The downloader is shared by the whole program, so it is removed as soon as the click is done
    // and before the checks, which may leave the test early.
    MasterData::setExchangeRateDownloader({});
    QCOMPARE(dialogs.texts(), QStringList{Module1::ExchangeRateFailure(
                                  QStringLiteral("No answer from www.bankofengland.co.uk within 15 seconds."))});
    QCOMPARE(dialogs.requests().value(0).title, QStringLiteral("Get rate"));
    QVERIFY(dialogs.texts().value(0).startsWith(QLatin1String("The exchange rate could not be downloaded.")));
}

void tst_MasterDataWindows::accountShowsTypeWithBlanks()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    fx.exec(QStringLiteral("insert into Account (Name, FullName, AccountNumber, AccountType, IsActive, ParentRef) "
                           "values ('Debtors', 'Debtors', '1200', 'AccountsReceivable', 1, '')"));
    const int key = fx.scalar(QStringLiteral("select max(PKey) from Account")).toInt();
    frmAccount d;
    d.pbKey = key;
    QVERIFY(d.Form_Load());
    // The type is stored as one word, shown with blanks, and must be saved as one word again, as
    // the last check of this test confirms.
    QCOMPARE(d.cmbAccType->currentText(), QStringLiteral("Accounts Receivable"));
    QVERIFY(!d.cmdOK->isEnabled());
    QVERIFY(!d.Check2->isChecked());
    // The tick means inactive, the opposite of the stored flag: IsActive 1 shows as unticked, and
    // ticking it saves 0.
    d.Check2->click();
    QVERIFY(d.cmdOK->isEnabled());
    d.cmdOK->click();
    QVERIFY(d.pbOK);
    QCOMPARE(fx.rows(QStringLiteral("select AccountType, IsActive from Account")),
             QStringList{QStringLiteral("AccountsReceivable|0")});
}

// The label template list of a customer and the invoice template list of a
// shipping method hold the kind's templates (a default one is stored when the
// kind has none) and "<Add new>" last; a record with no template gets the
// third entry only when there are more than two.
void tst_MasterDataWindows::templateListsOfferTheKindsTemplates()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, balanceViews());
    // Starts without templates, so that loading the editor has to store the default one.
    fx.exec(QStringLiteral("delete from Template"));
    const int smith = addCustomer(fx, QStringLiteral("Smith"));
    {
        CustDet w;
        w.pbRegim = QStringLiteral("Customer");
        w.pbInvKey = smith;
        w.pbNew = false;
        QVERIFY(w.Form_Load());
        QCOMPARE(w.cmbTemplate->count(), 2);
        QCOMPARE(w.cmbTemplate->itemText(0), QStringLiteral("Customer Label Template"));
        QCOMPARE(w.cmbTemplate->itemText(1), Module1::AddNewEntry);
        // One template and "<Add new>" make two entries, which is too few for a preselection.
        QCOMPARE(w.cmbTemplate->currentIndex(), -1);
    }
    // Loading alone stored the default template; the editor was never saved.
    QCOMPARE(fx.rows(QStringLiteral("select FormName from Template")), QStringList{QStringLiteral("Customer")});
    fx.exec(QStringLiteral("insert into Template (FormName, TemplateName, Inactive) values ('Customer', 'Big labels', 0)"));
    {
        CustDet w;
        w.pbRegim = QStringLiteral("Customer");
        w.pbInvKey = smith;
        w.pbNew = false;
        QVERIFY(w.Form_Load());
        // Two templates and "<Add new>": the third entry, "<Add new>", is
        // selected and the record keeps key 0; nothing opens.
        QCOMPARE(w.cmbTemplate->count(), 3);
        QCOMPARE(w.cmbTemplate->currentIndex(), 2);
        QCOMPARE(w.cmbTemplate->currentText(), Module1::AddNewEntry);
        // The record is read apart from the list, because the selected entry is no template.
        // NzDouble turns an empty value into 0.
        QCOMPARE(int(Module1::NzDouble(w.editor.value(QStringLiteral("TemplateKey")))), 0);
    }
    fx.exec(QStringLiteral("insert into Template (FormName, TemplateName, Inactive) values ('Customer', 'Zebra', 0)"));
    {
        CustDet w;
        w.pbRegim = QStringLiteral("Customer");
        w.pbInvKey = smith;
        w.pbNew = false;
        QVERIFY(w.Form_Load());
        // With three templates the third entry is a real one. Zebra stands there whether the list
        // is ordered by name or by insertion.
        QCOMPARE(w.cmbTemplate->count(), 4);
        QCOMPARE(w.cmbTemplate->currentText(), QStringLiteral("Zebra"));
    }
    // The templates left in the table are all of the customer kind, so the invoice template
    // checked here has to be stored by this load.
    frmShipVia v;
    v.pbNew = true;
    QVERIFY(v.Form_Load());
    QVERIFY(v.cmbTemplate->count() >= 2);
    QCOMPARE(v.cmbTemplate->itemText(0), QStringLiteral("Invoice Template"));
    QCOMPARE(v.cmbTemplate->itemText(v.cmbTemplate->count() - 1), Module1::AddNewEntry);
}

void tst_MasterDataWindows::screenshots()
{
    const QString dir = qEnvironmentVariable("TRO_SHOTS_DIR");
    // Skips rather than passes, so that the report shows that no pictures were made.
    if (dir.isEmpty())
        QSKIP("TRO_SHOTS_DIR is not set");
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("one engine is enough for pictures");
    SharedConnectionFixture fx(engine, balanceViews());
    QDir().mkpath(dir);
    const int smith = addCustomer(fx, QStringLiteral("Smith"));
    // Events are processed between showing and grabbing, so that the layout and the first paint
    // are done. The window is hidden afterwards and can be taken again in another state.
    auto shot = [&dir](QWidget *w, const QString &name) {
        w->show();
        QCoreApplication::processEvents();
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        w->hide();
    };
    for (const QString &regim : {QStringLiteral("Customer"), QStringLiteral("Vendor")}) {
        CustDet w;
        w.pbRegim = regim;
        w.pbNew = true;
        QVERIFY(w.Form_Load());
        // A name longer than its box shows in the picture how the field deals with it.
        w.txtFields1.value(1)->setText(QStringLiteral("A very long name of a trading company that goes on and on"));
        shot(&w, regim);
    }
    {
        CustDet w;
        w.pbRegim = QStringLiteral("Customer");
        w.pbNew = true;
        QVERIFY(w.Form_Load());
        w.Check1->click();
        // Sets the parent in the editor directly, without the picker. The text box does not follow
        // by itself here, so it is filled from the editor's parent text.
        w.editor.setParent(smith);
        w.txtCustomer->setText(w.editor.parentText);
        shot(&w, QStringLiteral("Job"));
        // A second picture of the same window, 300 wider and 150 higher, shows how the controls
        // follow a resize.
        w.resize(w.width() + 300, w.height() + 150);
        shot(&w, QStringLiteral("JobWide"));
    }
    // Each reference dialog is taken in its new-record state, which needs no stored data but does
    // need Form_Load before it is shown.
    frmCustomerType t;
    t.pbNew = true;
    QVERIFY(t.Form_Load());
    shot(&t, QStringLiteral("frmCustomerType"));
    frmSalesTaxCode s;
    s.pbNew = true;
    QVERIFY(s.Form_Load());
    shot(&s, QStringLiteral("frmSalesTaxCode"));
    frmPaymentTerms p;
    p.pbNew = true;
    QVERIFY(p.Form_Load());
    shot(&p, QStringLiteral("frmPaymentTerms"));
    frmPaymentMethod m;
    m.pbNew = true;
    QVERIFY(m.Form_Load());
    shot(&m, QStringLiteral("frmPaymentMethod"));
    frmWarehouse wh;
    wh.pbNew = true;
    QVERIFY(wh.Form_Load());
    shot(&wh, QStringLiteral("frmWarehouse"));
    frmShipVia v;
    v.pbNew = true;
    QVERIFY(v.Form_Load());
    shot(&v, QStringLiteral("frmShipVia"));
    frmCurrency c;
    c.pbNew = true;
    QVERIFY(c.Form_Load());
    shot(&c, QStringLiteral("frmCurrency"));
    frmAccount a;
    a.pbNew = true;
    QVERIFY(a.Form_Load());
    shot(&a, QStringLiteral("frmAccount"));
}

TRO_TEST_MAIN(tst_MasterDataWindows)
#include "tst_masterdatawindows.moc"
