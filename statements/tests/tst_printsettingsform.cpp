/*
 * Checks PrintSettingsForm without a window: a test prepares a section of the settings file, loads
 * a State, changes it where needed, stores it and looks at the result. What was written is read as
 * raw text, with modINI or, where installed, with crudini. Tests that touch the file hold a
 * TestSupport::ProgramDir from their start and rely on finding no earlier settings; ini() asks
 * ProgramFolder on each call, so it belongs after that object. The test of groups and kinds needs
 * no file, as it asks only for fixed rules.
 */
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "statements/PrintSettingsForm.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

// The rules of the print-settings dialogs: what each shows on a section that
// has no settings, what OK writes (and stops writing at), and how loading
// meets values the dialog cannot take.
class TestPrintSettingsForm : public QObject
{
    Q_OBJECT
private slots:
    void emptySection_data();
    void emptySection();
    void okOnEmptySectionStoresBlanks();
    void okStopsAtNonNumericTaxRate_data();
    void okStopsAtNonNumericTaxRate();
    void loadStopsOnlyInDocumentDialog_data();
    void loadStopsOnlyInDocumentDialog();
    void groupsAndKinds();
    void offeredSize_data();
    void offeredSize();
};

namespace {

QString ini()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

QByteArray iniBytes()
{
    QFile f(ini());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A key as crudini reads it (an independent INI reader); "<none>" when it
// is missing, "" when crudini is not installed.
QString crudini(const QString &section, const QString &key, bool *found)
{
    // found tells whether the tool is installed, not whether the key exists; a missing key is told
    // by the returned text.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("crudini"));
    *found = !program.isEmpty();
    if (program.isEmpty())
        return {};
    QProcess p;
    p.start(program, {QStringLiteral("--get"), ini(), section, key});
    p.waitForFinished();
    if (p.exitCode() != 0)
        return QStringLiteral("<none>");
    return QString::fromUtf8(p.readAllStandardOutput()).chopped(1);
}

}

void TestPrintSettingsForm::emptySection_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("shown");
    // For documents and payments a missing caption shows one blank, not an empty text; only box 6
    // is then replaced by the kind.
    QTest::newRow("invoice caption blank") << "Invoice" << 17 << " ";
    QTest::newRow("invoice title is the kind") << "Invoice" << 6 << "Invoice";
    QTest::newRow("receipt title") << "Receiver" << 6 << "Receiver";
    QTest::newRow("payment caption blank") << "Payment" << 30 << " ";
    QTest::newRow("payment title") << "PaymentVen" << 6 << "PaymentVen";
    // Statement captions have defaults of their own, and they depend on the kind: box 31 reads
    // "Receive #" for Vendor and "Invoice #" for Customer.
    QTest::newRow("vendor document number") << "Vendor" << 31 << "Receive #";
    QTest::newRow("vendor balance column") << "Vendor" << 35 << "Credit";
    QTest::newRow("vendor partner line") << "Vendor" << 4 << "Vendor";
    QTest::newRow("vendor title") << "Vendor" << 6 << "Statement";
    QTest::newRow("customer document number") << "Customer" << 31 << "Invoice #";
    QTest::newRow("statement comment empty") << "Vendor" << 17 << "";
}

void TestPrintSettingsForm::emptySection()
{
    QFETCH(QString, kind);
    QFETCH(int, box);
    QFETCH(QString, shown);
    TestSupport::ProgramDir dir;
    const PrintSettingsForm form(PrintSettingsForm::dialogOf(kind), kind);
    QString error;
    const PrintSettingsForm::State s = form.load(&error);
    // Missing keys are no errors: their defaults pass the same checks as stored values.
    QVERIFY(error.isEmpty());
    QCOMPARE(s.captions.value(box), shown);
    for (int n : form.switchBoxes())
        QCOMPARE(s.switches.value(n), 0);
    // Index 0 is a filler so that sizes[k] is the size of group k; the dialog defaults are the
    // same for the kinds in the rows.
    const double sizes[] = {0, 12, 10, 8, 10, 8, 8};
    for (int k = 1; k <= 6; ++k) {
        QCOMPARE(s.fonts[size_t(k)].name, QStringLiteral("Arial"));
        QCOMPARE(s.fonts[size_t(k)].size, sizes[k]);
        QVERIFY(!s.fonts[size_t(k)].bold);
    }
    // Payment and statement kinds pass too: load reads no taxes for them and the State starts with
    // "0".
    QCOMPARE(s.taxRate1, QStringLiteral("0"));
    QCOMPARE(s.taxRate2, QStringLiteral("0"));
}

// OK at once on an empty section: a single blank for every caption but the
// title, the kind as title; every switch, font and tax key of the dialog,
// no switch 11 or 12, and other keys of the section left alone.
void TestPrintSettingsForm::okOnEmptySectionStoresBlanks()
{
    TestSupport::ProgramDir dir;
    // A key that no box of the dialog stands for, written first to show that store leaves it in
    // place.
    modINI::WriteIniValue(ini(), QStringLiteral("Invoice"), QStringLiteral("TaxCode"), QStringLiteral("5"));
    const PrintSettingsForm form(PrintSettingsForm::Dialog::Document, QStringLiteral("Invoice"));
    QString error;
    QVERIFY(form.store(form.load(), &error));
    // The raw text is needed here: read through the ini reader, which trims, the stored blank
    // would come back empty.
    const QString text = QString::fromUtf8(iniBytes());
    for (int n : form.captionBoxes()) {
        // The equals sign keeps Label1 from matching Label11, and the multi-line option lets ^ and
        // $ match at each line.
        const QRegularExpression line(QStringLiteral("^Label%1=(.*)$").arg(n), QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = line.match(text);
        QVERIFY2(m.hasMatch(), qPrintable(QString::number(n)));
        // A carriage return from a Windows line end could be part of the capture, so it is removed
        // before comparing.
        QCOMPARE(m.captured(1).remove(QLatin1Char('\r')), n == 6 ? QStringLiteral("Invoice") : QStringLiteral(" "));
    }
    QVERIFY(!text.contains(QStringLiteral("Check11=")));
    QVERIFY(!text.contains(QStringLiteral("Check12=")));
    bool found = false;
    const QString taxCode = crudini(QStringLiteral("Invoice"), QStringLiteral("TaxCode"), &found);
    // crudini confirms the keys without relying on the program's own reader; where it is not
    // installed, only TaxCode is checked with modINI.
    if (found) {
        QCOMPARE(taxCode, QStringLiteral("5"));
        QCOMPARE(crudini(QStringLiteral("Invoice"), QStringLiteral("Check14"), &found), QStringLiteral("0"));
        // 8 is the dialog default of group 3. OK turns defaults that had no key into stored
        // values, so from then on the printed size is 8 too, instead of its own default of 10.
        QCOMPARE(crudini(QStringLiteral("Invoice"), QStringLiteral("Font3Size"), &found), QStringLiteral("8"));
        QCOMPARE(crudini(QStringLiteral("Invoice"), QStringLiteral("Font3Strikethru"), &found), QStringLiteral("False"));
        QCOMPARE(crudini(QStringLiteral("Invoice"), QStringLiteral("Font6Charset"), &found), QStringLiteral("0"));
        QCOMPARE(crudini(QStringLiteral("Invoice"), QStringLiteral("TaxRate"), &found), QStringLiteral("0"));
        QCOMPARE(crudini(QStringLiteral("Invoice"), QStringLiteral("CalcTax2"), &found), QStringLiteral("0"));
    } else {
        QCOMPARE(modINI::ReadIniValue(ini(), QStringLiteral("Invoice"), QStringLiteral("TaxCode"), {}), QStringLiteral("5"));
    }
    // The payment and statement dialogs write no charset and no taxes.
    const PrintSettingsForm pay(PrintSettingsForm::Dialog::Payment, QStringLiteral("Payment"));
    QVERIFY(pay.store(pay.load()));
    const QString missing = QStringLiteral("<missing>");
    // The default text comes back only when the key is missing; with an empty default, a key
    // stored empty would look the same.
    QCOMPARE(modINI::ReadIniValue(ini(), QStringLiteral("Payment"), QStringLiteral("Font1Charset"), missing), missing);
    QCOMPARE(modINI::ReadIniValue(ini(), QStringLiteral("Payment"), QStringLiteral("TaxRate"), missing), missing);
    QCOMPARE(modINI::ReadIniValue(ini(), QStringLiteral("Payment"), QStringLiteral("Check8"), missing), missing);
    QCOMPARE(modINI::ReadIniValue(ini(), QStringLiteral("Payment"), QStringLiteral("Check7"), missing), QStringLiteral("0"));
}

void TestPrintSettingsForm::okStopsAtNonNumericTaxRate_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("accepted");
    // isNumber refuses an empty box, so a document needs a rate even when no tax is charged; 0
    // will do.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letters") << "abc" << false;
    QTest::newRow("percent sign") << "8%" << false;
    QTest::newRow("fraction") << "8.25" << true;
    QTest::newRow("blanks around") << " 7 " << true;
    QTest::newRow("negative") << "-1" << true;
}

// The first tax rate must be a number: OK stops right after the captions,
// so the switches, fonts and taxes keep what they were.
void TestPrintSettingsForm::okStopsAtNonNumericTaxRate()
{
    QFETCH(QString, rate);
    QFETCH(bool, accepted);
    TestSupport::ProgramDir dir;
    const PrintSettingsForm form(PrintSettingsForm::Dialog::Document, QStringLiteral("Order"));
    PrintSettingsForm::State s = form.load();
    s.captions[17] = QStringLiteral("Grand total");
    // One line end of each kind: the pair and the single line feed must each become exactly one
    // blank.
    s.captions[20] = QStringLiteral("Thank you.\r\nGoods remain ours\nuntil paid.");
    s.switches[9] = 1;
    s.taxRate1 = rate;
    s.calcTax1 = true;
    QString error;
    QCOMPARE(form.store(s, &error), accepted);
    const QString missing = QStringLiteral("<missing>");
    auto read = [&](const char *key) { return modINI::ReadIniValue(ini(), QStringLiteral("Order"), QLatin1String(key), missing); };
    // Holds for refused rates as well, since the captions are written before the rate is checked.
    QCOMPARE(read("Label17"), QStringLiteral("Grand total"));
    // The comments' lines are kept on the key's one line; the next key is intact.
    QCOMPARE(read("Label20"), QStringLiteral("Thank you. Goods remain ours until paid."));
    // load gave this box one blank, and the reader trims it; an empty text still differs from
    // "<missing>", so the key is there.
    QCOMPARE(read("Label23"), QStringLiteral(""));
    if (accepted) {
        QVERIFY(error.isEmpty());
        QCOMPARE(read("Check9"), QStringLiteral("1"));
        // A rate typed with blanks around it comes back without them: " 7 " is read as "7".
        QCOMPARE(read("TaxRate"), rate.trimmed());
        QCOMPARE(read("CalcTax"), QStringLiteral("1"));
    } else {
        QCOMPARE(error, QStringLiteral("The tax rate must be a number."));
        // The three keys stand for the steps after the check: switches, fonts and taxes.
        QCOMPARE(read("Check9"), missing);
        QCOMPARE(read("Font1Name"), missing);
        QCOMPARE(read("TaxRate"), missing);
    }
}

void TestPrintSettingsForm::loadStopsOnlyInDocumentDialog_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("check3");
    QTest::addColumn<QString>("error");
    // Text and a number out of range fail with different messages; 5 is a number, but a check box
    // takes only 0 to 2.
    QTest::newRow("document, not a number") << "Invoice" << "abc" << "Type mismatch";
    QTest::newRow("document, out of range") << "Invoice" << "5" << "Invalid property value";
    QTest::newRow("document, greyed") << "Invoice" << "2" << "";
    // The error is empty although the value is refused: these dialogs report nothing.
    QTest::newRow("payment goes on") << "Payment" << "abc" << "";
    QTest::newRow("statement goes on") << "Vendor" << "7" << "";
}

// A switch the check box cannot take: the document dialog reports it and
// loads nothing after it (its fonts stay at the defaults); the payment and
// statement dialogs skip it and load the rest.
void TestPrintSettingsForm::loadStopsOnlyInDocumentDialog()
{
    QFETCH(QString, kind);
    QFETCH(QString, check3);
    QFETCH(QString, error);
    TestSupport::ProgramDir dir;
    const PrintSettings settings(kind);
    // The keys are placed around the failing one in load order: Label0 before it, Check4 and
    // Font2Name after it.
    settings.setValue(QStringLiteral("Check3"), check3);
    settings.setCheck(4, true);
    settings.setValue(QStringLiteral("Font2Name"), QStringLiteral("Courier"));
    settings.setLabel(0, QStringLiteral("Sold to:"));
    const PrintSettingsForm form(PrintSettingsForm::dialogOf(kind), kind);
    QString reported;
    const PrintSettingsForm::State s = form.load(&reported);
    QCOMPARE(reported, error);
    QCOMPARE(s.captions.value(0), QStringLiteral("Sold to:"));
    const bool stopped = !error.isEmpty();
    // After a stop Check4 has no entry, so value gives 0 although 1 is stored; the font keeps the
    // Arial it started with.
    QCOMPARE(s.switches.value(4), stopped ? 0 : 1);
    QCOMPARE(s.fonts[2].name, stopped ? QStringLiteral("Arial") : QStringLiteral("Courier"));
    if (check3 == QLatin1String("2"))
        QCOMPARE(s.switches.value(3), 2);
}

// Which boxes each dialog shows and which boxes follow a font group.
void TestPrintSettingsForm::groupsAndKinds()
{
    // No ProgramDir is needed: these answers come from the dialog and the kind alone, with no key
    // read.
    const PrintSettingsForm receipt(PrintSettingsForm::Dialog::Document, QStringLiteral("Receiver"));
    QVERIFY(!receipt.secondTaxShown());
    for (int n : {3, 4, 8, 13, 14})
        QVERIFY(!receipt.switchShown(n));
    QVERIFY(receipt.switchShown(0) && receipt.switchShown(9));
    QVERIFY(!receipt.captionShown(23) && !receipt.captionShown(24));
    QVERIFY(receipt.captionShown(25) && receipt.captionShown(26));

    // A purchase order lies between the other two: box 26 as on a receipt, but no box 25 and a
    // second tax as on an invoice.
    const PrintSettingsForm order(PrintSettingsForm::Dialog::Document, QStringLiteral("POrder"));
    QVERIFY(order.secondTaxShown() && order.captionShown(24));
    QVERIFY(!order.captionShown(25) && order.captionShown(26));
    const PrintSettingsForm invoice(PrintSettingsForm::Dialog::Document, QStringLiteral("Invoice"));
    QVERIFY(!invoice.captionShown(25) && !invoice.captionShown(26) && !invoice.captionShown(37));
    QCOMPARE(invoice.groupMembers(2), (QList<int>{0, 1, 2, 4, 5, 9}));
    QCOMPARE(invoice.sampleBox(4), 11);
    QVERIFY(invoice.taxRatesInGroup(4));
    QCOMPARE(invoice.windowCaption(), QStringLiteral("Invoice Options"));

    const PrintSettingsForm statement(PrintSettingsForm::Dialog::Statement, QStringLiteral("Vendor"));
    QVERIFY(!statement.captionShown(9) && !statement.captionShown(37));
    // Group 4 is the comment font on a statement, so its sample is the comment box 17; an invoice
    // uses box 11.
    QCOMPARE(statement.sampleBox(4), 17);
    QCOMPARE(statement.groupMembers(5), (QList<int>{21, 22, 23, 24, 25}));
    QCOMPARE(statement.windowCaption(), QStringLiteral("Statement Options"));
    // "&Payment Font" edits group 5, "Co&mments Font" group 4.
    for (const PrintSettingsForm::FontButton &b : statement.fontButtons()) {
        if (b.caption == QLatin1String("&Payment Font"))
            QCOMPARE(b.group, 5);
        if (b.caption == QLatin1String("Co&mments Font"))
            QCOMPARE(b.group, 4);
    }
    QCOMPARE(PrintSettingsForm(PrintSettingsForm::Dialog::Payment, QStringLiteral("Payment")).windowCaption(),
             QStringLiteral("Properties"));
    QCOMPARE(PrintSettingsForm::dialogOf(QStringLiteral("PaymentVen")), PrintSettingsForm::Dialog::Payment);
    QCOMPARE(PrintSettingsForm::dialogOf(QStringLiteral("Vendor")), PrintSettingsForm::Dialog::Statement);
    QCOMPARE(PrintSettingsForm::dialogOf(QStringLiteral("WorkOrder")), PrintSettingsForm::Dialog::Document);
}

void TestPrintSettingsForm::offeredSize_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("offered");
    QTest::newRow("8.25") << 8.25 << 8;
    QTest::newRow("8.75") << 8.75 << 9;
    // The two halves together rule out other roundings: half up would give 9 for 8.5, cutting off
    // would give 9 for 9.5.
    QTest::newRow("half to even down") << 8.5 << 8;
    QTest::newRow("half to even up") << 9.5 << 10;
    QTest::newRow("whole") << 12.0 << 12;
}

void TestPrintSettingsForm::offeredSize()
{
    QFETCH(double, stored);
    QFETCH(int, offered);
    QCOMPARE(PrintSettingsForm::offeredSize(stored), offered);
}

// Qt Test finds the private slots through the meta object, whose code comes from the moc file
// included below.
TRO_TEST_GUILESS_MAIN(TestPrintSettingsForm)
#include "tst_printsettingsform.moc"
