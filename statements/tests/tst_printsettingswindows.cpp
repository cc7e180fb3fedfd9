/*
 * Works the print-settings dialogs as a user would and checks what the controls show and what
 * lands in the settings file. Where a click opens a font or file dialog, its answer is queued in
 * the DialogRecorder first. Stored results are read back through windowsIni() or a fresh
 * PrintSettings, not from the window, so they prove that something was written. A window loads its
 * settings on its first show, so stored values must be set before show() and edits made after it.
 * The last test goes through the command registry instead and works on the dialogs while they are
 * modal.
 */
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "statements/ui/PrintSettingsWindows.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

// The print-settings windows driven through their controls: fonts reach
// their group, Cancel writes nothing, the logo is written at once, a bad tax
// rate keeps the window open, and the receipt's boxes.
class TestPrintSettingsWindows : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this slot with looks() by its _data suffix: it is not run as a test itself,
    // and looks() runs once for each row it adds.
    void looks_data();
    void looks();
    void headerFontReachesItsGroup();
    void statementPaymentFontAndCancelledDialog();
    void cancelWritesNothingButTheLogo();
    void badLogoFileIsReported();
    void nonNumericTaxRateKeepsTheWindowOpen();
    void registeredPerKind();
};

namespace {

QString windowsIni()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

// Builds the window the kind belongs to, as showPrintSettings() does, but leaves it unshown and
// keeps the title its own code gives it. pbRegim must be set before show(), because the first show
// event loads the settings under that name; shown earlier, the window would load for an empty
// kind.
std::unique_ptr<PrintSettingsWindow> make(const QString &kind)
{
    std::unique_ptr<PrintSettingsWindow> w;
    switch (PrintSettingsForm::dialogOf(kind)) {
    case PrintSettingsForm::Dialog::Payment: w = std::make_unique<frmPropPay>(); break;
    case PrintSettingsForm::Dialog::Statement: w = std::make_unique<frmPropStatement>(); break;
    case PrintSettingsForm::Dialog::Document: w = std::make_unique<frmProperties>(); break;
    }
    w->pbRegim = kind;
    return w;
}

// Visible widgets of the window that overlap a visible sibling or stick out
// of their parent.
QStringList overlaps(QWidget *top)
{
    // Positions mean something only once the layouts have run, so callers show the window or
    // process events first. An empty list means the arrangement fits.
    QStringList bad;
    const QList<QWidget *> all = top->findChildren<QWidget *>();
    for (QWidget *a : all) {
        if (!a->isVisible() || a->isWindow())
            continue;
        // geometry() is in the parent's coordinates, as is the parent's rect(), so the two compare
        // directly. A widget without a name is checked here too and is reported as just "
        // outside".
        if (!a->parentWidget()->rect().contains(a->geometry()))
            bad << a->objectName() + QStringLiteral(" outside");
        for (QWidget *b : all) {
            // Only widgets with the same parent share a coordinate system. The name comparison
            // takes each pair once: of txtFields(0) and txtFields(1), only the first reports the
            // second. Unnamed containers, such as the group boxes, are left out of this
            // comparison.
            if (b == a || !b->isVisible() || b->parentWidget() != a->parentWidget() || a->objectName().isEmpty()
                || b->objectName().isEmpty() || a->objectName() >= b->objectName())
                continue;
            if (a->geometry().intersects(b->geometry()))
                bad << a->objectName() + QLatin1Char('/') + b->objectName();
        }
    }
    return bad;
}

// Builds the answer of an accepted font dialog. Sizes go in tenths of a point, so 140 stands for
// 14 points, and bold is given as a weight, 700 against 400 for regular.
Dialogs::Answer fontAnswer(const QString &name, int tenths, bool bold)
{
    Dialogs::Answer a;
    a.result = Dialogs::Ok;
    a.values = {{QStringLiteral("FontName"), name},
                {QStringLiteral("FontSizeTenths"), tenths},
                {QStringLiteral("Weight"), bold ? 700 : 400}};
    return a;
}

}

void TestPrintSettingsWindows::looks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    // Payment gets the plain title "Properties" because the window is not opened through
    // showPrintSettings() here, which would replace it with "Payment Options". Vendor stands for
    // the statement dialog and the other three for the document dialog, whose title follows the
    // kind: POrder gives "POrder Options".
    for (const char *k : {"Invoice", "Receiver", "POrder", "Payment", "Vendor"}) {
        const QString kind = QLatin1String(k);
        QTest::newRow(k) << kind
                         << (kind == QLatin1String("Vendor") ? QStringLiteral("Statement Options")
                             : kind == QLatin1String("Payment") ? QStringLiteral("Properties")
                                                                 : kind + QStringLiteral(" Options"));
    }
}

// Each kind's window on a filled section: nothing overlapping or clipped at
// its natural size and when made larger; the hidden boxes stay hidden.
void TestPrintSettingsWindows::looks()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    const PrintSettings s(kind);
    s.setLabel(20, QStringLiteral("Thank you for your business.\nGoods remain ours until paid."));
    s.setLabel(30, QStringLiteral("Product Code:"));
    s.setLabel(17, kind == QLatin1String("Vendor") ? QStringLiteral("Please pay within 30 days") : QStringLiteral("Total:"));
    s.setCheck(5, true);
    auto w = make(kind);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(w->windowTitle(), title);
    // A failed load is reported by a message box at the end of Form_Load(), so an empty list shows
    // that the settings were read without complaint.
    QVERIFY(boxes.requests().isEmpty());
    QVERIFY(!w->txtFields.value(37)->isVisible());
    QVERIFY(w->chkFields.value(5)->isChecked());
    QCOMPARE(w->boxText(30), QStringLiteral("Product Code:"));
    QVERIFY2(overlaps(w.get()).isEmpty(), qPrintable(overlaps(w.get()).join(QLatin1Char(' '))));
    if (kind == QLatin1String("Receiver")) {
        QVERIFY(!w->TaxRate[2]->isVisible() && !w->CalcTax[2]->isVisible() && !w->TaxShipping[2]->isVisible());
        for (int n : {3, 4, 8, 13, 14})
            QVERIFY(!w->chkFields.value(n)->isVisible());
        QVERIFY(!w->txtFields.value(23)->isVisible() && !w->txtFields.value(24)->isVisible());
        QVERIFY(w->txtFields.value(25)->isVisible() && w->txtFields.value(26)->isVisible());
    } else if (kind == QLatin1String("Invoice")) {
        QVERIFY(w->TaxRate[2]->isVisible() && w->chkFields.value(13)->isVisible());
        QVERIFY(!w->txtFields.value(25)->isVisible() && !w->txtFields.value(26)->isVisible());
        QCOMPARE(w->TaxRate[1]->text(), QStringLiteral("0"));
    } else if (kind == QLatin1String("Vendor")) {
        QVERIFY(!w->txtFields.value(9)->isVisible());
        QCOMPARE(w->boxText(35), QStringLiteral("Credit"));
    }
    // Screenshots are written only when this variable names a folder; without it the test leaves
    // no pictures behind.
    const QByteArray shots = qgetenv("TRO_SHOT_DIR");
    if (!shots.isEmpty())
        w->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/props-%1.png").arg(kind));
    w->resize(w->width() + 300, w->height() + 200);
    QApplication::processEvents();
    QVERIFY2(overlaps(w.get()).isEmpty(), qPrintable(overlaps(w.get()).join(QLatin1Char(' '))));
    if (!shots.isEmpty())
        w->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/props-%1-wide.png").arg(kind));
}

// A header font change reaches the sample and every box of its group and
// nothing else; OK writes it, with the first tax rate as typed.
void TestPrintSettingsWindows::headerFontReachesItsGroup()
{
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    auto w = make(QStringLiteral("Invoice"));
    w->show();
    boxes.answer(fontAnswer(QStringLiteral("Courier"), 140, true));
    w->cmdFont[2]->click();
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().kind, Dialogs::Request::Font);
    QCOMPARE(boxes.requests().first().values.value(QStringLiteral("FontSize")).toInt(), 10);
    for (int n : {3, 0, 1, 2, 4, 5, 9}) {
        const QFont f = w->txtFields.value(n)->font();
        QVERIFY2(f.family() == QLatin1String("Courier") && f.pointSizeF() == 14 && f.bold(), qPrintable(QString::number(n)));
    }
    for (int n : {6, 30, 11})
        QVERIFY(w->txtFields.value(n)->font().family() != QLatin1String("Courier"));
    // The footer font reaches the tax rate boxes.
    boxes.answer(fontAnswer(QStringLiteral("Times"), 90, false));
    w->cmdFont[4]->click();
    QCOMPARE(w->TaxRate[1]->font().family(), QStringLiteral("Times"));
    QCOMPARE(w->txtFields.value(24)->font().family(), QStringLiteral("Times"));
    w->TaxRate[1]->setText(QStringLiteral("8.25"));
    w->cmdOk->click();
    QCOMPARE(w->result(), int(QDialog::Accepted));
    // Reads with an empty default, so a key that was not written fails the comparison instead of
    // passing unnoticed.
    auto read = [](const char *key) { return modINI::ReadIniValue(windowsIni(), QStringLiteral("Invoice"), QLatin1String(key), {}); };
    QCOMPARE(read("Font2Name"), QStringLiteral("Courier"));
    QCOMPARE(read("Font2Size"), QStringLiteral("14"));
    QCOMPARE(read("Font2Bold"), QStringLiteral("True"));
    QCOMPARE(read("Font4Name"), QStringLiteral("Times"));
    // Font 1 was not touched, yet OK writes it as well: the whole state is stored, not just the
    // changes.
    QCOMPARE(read("Font1Name"), QStringLiteral("Arial"));
    QCOMPARE(read("TaxRate"), QStringLiteral("8.25"));
}

// In the statement dialog "&Payment Font" edits group 5 (boxes 20 to 25). A
// stored 8.25 is offered as 8, and a cancelled font dialog changes nothing.
void TestPrintSettingsWindows::statementPaymentFontAndCancelledDialog()
{
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    const PrintSettings s(QStringLiteral("Vendor"));
    s.setValue(QStringLiteral("Font3Size"), QStringLiteral("8.25"));
    auto w = make(QStringLiteral("Vendor"));
    w->show();
    // Button 4 edits group 5 in this dialog, so button and group numbers must not be mixed up: the
    // second click below ends in Font5Name.
    QCOMPARE(w->cmdFont[4]->text(), QStringLiteral("&Payment Font"));
    boxes.answer(Dialogs::Cancel);
    w->cmdFont[3]->click();
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().values.value(QStringLiteral("FontSize")).toInt(), 8);
    // The font dialog was offered the rounded 8, but cmdFont_Click() returns on cancel before
    // copying anything back, so both the group and the box showing its font stay at 8.25.
    QCOMPARE(w->groupFont(3).size, 8.25);
    QCOMPARE(w->txtFields.value(31)->font().pointSizeF(), 8.25);

    boxes.answer(fontAnswer(QStringLiteral("Courier"), 110, false));
    w->cmdFont[4]->click();
    for (int n = 21; n <= 25; ++n)
        QCOMPARE(w->txtFields.value(n)->font().family(), QStringLiteral("Courier"));
    QCOMPARE(w->boxText(20), QStringLiteral("Date"));
    QVERIFY(w->txtFields.value(30)->font().family() != QLatin1String("Courier"));
    w->cmdOk->click();
    QCOMPARE(modINI::ReadIniValue(windowsIni(), QStringLiteral("Vendor"), QStringLiteral("Font5Name"), {}), QStringLiteral("Courier"));
    // The size that was only offered did not reach the file: OK writes the unrounded value back.
    QCOMPARE(modINI::ReadIniValue(windowsIni(), QStringLiteral("Vendor"), QStringLiteral("Font3Size"), {}), QStringLiteral("8.25"));
    QCOMPARE(modINI::ReadIniValue(windowsIni(), QStringLiteral("Vendor"), QStringLiteral("Label31"), {}), QStringLiteral("Receive #"));
}

// Cancel writes nothing of the dialog; the logo chosen before it stays
// written, for every kind.
void TestPrintSettingsWindows::cancelWritesNothingButTheLogo()
{
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    const QString logo = dir.file(QStringLiteral("shop.bmp"));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QVERIFY(picture.save(logo, "BMP"));
    auto w = make(QStringLiteral("Payment"));
    w->show();
    QVERIFY(w->Picture1->pixmap().isNull());
    w->setBoxText(6, QStringLiteral("Receipt"));
    w->chkFields.value(2)->setChecked(true);
    boxes.answer(Dialogs::Ok, logo);
    w->cmdLogo->click();
    const Dialogs::Request open = boxes.requests().last();
    QCOMPARE(open.title, QStringLiteral("Open"));
    // With no logo stored, the file dialog starts at the program folder; once one is stored it is
    // proposed instead, which the second half checks.
    QCOMPARE(open.defaultText, dir.path());
    QVERIFY(!w->Picture1->pixmap().isNull());
    w->cmdCancel->click();
    QCOMPARE(w->result(), int(QDialog::Rejected));
    // The marker tells an absent key from one stored as empty, which an empty default could not
    // do.
    const QString missing = QStringLiteral("<missing>");
    QCOMPARE(modINI::ReadIniValue(windowsIni(), QStringLiteral("Payment"), QStringLiteral("Label6"), missing), missing);
    QCOMPARE(modINI::ReadIniValue(windowsIni(), QStringLiteral("Payment"), QStringLiteral("Check2"), missing), missing);
    // Read through another kind than the one it was chosen in, because the logo is shared by all
    // kinds.
    QCOMPARE(PrintSettings(QStringLiteral("Invoice")).logoPath(), logo);
    // The next opening shows it and proposes it.
    auto again = make(QStringLiteral("Vendor"));
    again->show();
    QVERIFY(!again->Picture1->pixmap().isNull());
    boxes.answer(Dialogs::Cancel);
    again->cmdLogo->click();
    QCOMPARE(boxes.requests().last().defaultText, logo);
    QCOMPARE(PrintSettings(QStringLiteral("Invoice")).logoPath(), logo);
}

// A chosen file that is not a picture: the logo is written, the load fails
// with the "Error Message" box.
void TestPrintSettingsWindows::badLogoFileIsReported()
{
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    // The extension passes for a picture but the content does not decode, so the failure comes
    // from the preview, after the path has been accepted.
    const QString bad = dir.file(QStringLiteral("notes.jpg"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    auto w = make(QStringLiteral("Invoice"));
    w->show();
    boxes.answer(Dialogs::Ok, bad);
    w->cmdLogo->click();
    QCOMPARE(boxes.requests().last().kind, Dialogs::Request::Message);
    QCOMPARE(boxes.requests().last().title, QStringLiteral("Error Message"));
    // The path is stored before the image is decoded, so it survives the failure. The exception
    // ends inside cmdLogo_Click(), which leaves the window open.
    QCOMPARE(PrintSettings(QStringLiteral("Invoice")).logoPath(), bad);
    QVERIFY(w->isVisible());
}

// A first tax rate that is not a number: a message, the window stays open,
// the captions are written and nothing after them.
void TestPrintSettingsWindows::nonNumericTaxRateKeepsTheWindowOpen()
{
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    auto w = make(QStringLiteral("Order"));
    w->show();
    // One edit on each side of the tax rate in the order of writing: the caption goes before it,
    // the switch after it. That lets the file show how far the failed OK got.
    w->setBoxText(17, QStringLiteral("Order total:"));
    w->TaxRate[1]->setText(QStringLiteral("seven"));
    w->chkFields.value(0)->setChecked(true);
    w->cmdOk->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("The tax rate must be a number.")});
    QVERIFY(w->isVisible());
    const QString missing = QStringLiteral("<missing>");
    QCOMPARE(modINI::ReadIniValue(windowsIni(), QStringLiteral("Order"), QStringLiteral("Label17"), missing), QStringLiteral("Order total:"));
    QCOMPARE(modINI::ReadIniValue(windowsIni(), QStringLiteral("Order"), QStringLiteral("Check0"), missing), missing);
    w->TaxRate[1]->setText(QStringLiteral("7"));
    w->cmdOk->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(modINI::ReadIniValue(windowsIni(), QStringLiteral("Order"), QStringLiteral("Check0"), missing), QStringLiteral("1"));
}

// The registry opens the family's dialog on the kind: the document list's
// Options and the editors reach them by name.
void TestPrintSettingsWindows::registeredPerKind()
{
    TestSupport::ProgramDir dir;
    registerStatementsCommands(CommandRegistry::instance(), AppContext::current());
    const CommandRegistry &r = CommandRegistry::instance();
    QVERIFY(r.hasCommand(QStringLiteral("frmProperties:Invoice")));
    QVERIFY(r.hasCommand(QStringLiteral("frmProperties:Receiver")));
    QVERIFY(r.hasCommand(QStringLiteral("frmPropPay:PaymentVen")));
    QVERIFY(r.hasCommand(QStringLiteral("frmPropStatement:Vendor")));
    QVERIFY(!r.hasCommand(QStringLiteral("frmProperties:Payment")));
    QString seen;
    // The command runs the dialog with exec(), which does not return until it is closed. The zero
    // timer is therefore queued first: it fires inside the dialog's own event loop, finds it as
    // the active modal window and closes it by a click.
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<PrintSettingsWindow *>(QApplication::activeModalWidget());
        QVERIFY(d);
        seen = d->objectName() + QLatin1Char('|') + d->windowTitle() + QLatin1Char('|') + d->pbRegim;
        d->cmdOk->click();
    });
    r.command(QStringLiteral("frmPropPay:PaymentVen"))();
    QCOMPARE(seen, QStringLiteral("frmPropPay|PaymentVen Options|PaymentVen"));
    QCOMPARE(modINI::ReadIniValue(windowsIni(), QStringLiteral("PaymentVen"), QStringLiteral("Label6"), {}), QStringLiteral("PaymentVen"));
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<PrintSettingsWindow *>(QApplication::activeModalWidget());
        QVERIFY(d);
        seen = d->objectName() + QLatin1Char('|') + d->windowTitle();
        d->cmdCancel->click();
    });
    r.command(QStringLiteral("frmPropStatement:Vendor"))();
    // The statement command keeps the caption the constructor set, so the kind does not show up in
    // the title.
    QCOMPARE(seen, QStringLiteral("frmPropStatement|Statement Options"));
    CommandRegistry::instance().clear();
}

TRO_TEST_MAIN(TestPrintSettingsWindows)
#include "tst_printsettingswindows.moc"
