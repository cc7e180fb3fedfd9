/*
 * Checks PrintSettings against a settings file: values are written through one object and read
 * back through it, through another object or directly with modINI, which shows what the file
 * holds. The tests that touch the file first create a TestSupport::ProgramDir and rely on starting
 * with no stored settings, so it must stand before the first read or write. Reading with a default
 * that is no real value, such as "?", tells a missing key from a stored one.
 */
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "statements/PrintSettings.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

// The print settings of the fixed layouts: one section of Kestrova.ini per
// kind, every key read with its reader's default and written without
// touching the keys of others.
class TestPrintSettings : public QObject
{
    Q_OBJECT
private slots:
    void captionDefaultOnlyWhenMissing();
    // Qt Test finds the rows of a test by the slot name with _data added; a renamed test needs its
    // twin renamed too.
    void switches_data();
    void switches();
    void fontDefaults_data();
    void fontDefaults();
    void fontRoundTripLeavesOtherKeys();
    void taxDefaultsRoundTrip();
    void oneLogoForEveryKind();
    void statementSeedOnlyOnce();
    void families_data();
    void families();
};

void TestPrintSettings::captionDefaultOnlyWhenMissing()
{
    TestSupport::ProgramDir dir;
    const PrintSettings s("Invoice");
    QCOMPARE(s.label(17, "Total:"), QString("Total:"));
    // An empty text still creates the key, so the default given below no longer applies.
    QVERIFY(s.setLabel(17, ""));
    QCOMPARE(s.label(17, "Total:"), QString());
    QVERIFY(s.setLabel(6, " "));
    QCOMPARE(s.label(6, "Invoice"), QString()); // a blank reads back as stored by the file rules
    // printedCaption gives the built-in default, so the blank just stored for caption 6 does not
    // change it.
    QCOMPARE(s.printedCaption(6), QString("Invoice"));
    QCOMPARE(PrintSettings("Receiver").printedCaption(5), QString("Vendor Invoice:"));
    QCOMPARE(PrintSettings("POrder").printedCaption(26), QString("Expected Date:"));
    QCOMPARE(PrintSettings("Vendor").dialogCaption(35), QString("Credit"));
    QCOMPARE(PrintSettings("Customer").dialogCaption(31), QString("Invoice #"));
    QCOMPARE(PrintSettings("Payment").printedCaption(34), QString("Applied Amount"));
    // The file holds the section and key the other readers look for.
    QCOMPARE(modINI::ReadIniValue(ProgramFolder::file("Kestrova.ini"), "invoice", "label17", "x"), QString());
}

void TestPrintSettings::switches_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("on");
    // A null text means that the key is not written at all; an empty one would be stored.
    QTest::newRow("missing") << QString() << false;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("1.0") << "1.0" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("2") << "2" << false;
    // Check<n> is read as a number equal to 1, unlike the font flags, which take "True" and also
    // count -1 as on.
    QTest::newRow("True is no number") << "True" << false;
    QTest::newRow("-1") << "-1" << false;
}

void TestPrintSettings::switches()
{
    QFETCH(QString, stored);
    QFETCH(bool, on);
    TestSupport::ProgramDir dir;
    const PrintSettings s("Order");
    if (!stored.isNull())
        QVERIFY(s.setValue("Check4", stored));
    QCOMPARE(s.isOn(4), on);
    QVERIFY(!s.isOn(5));
    QVERIFY(s.setCheck(5, true));
    QCOMPARE(s.value("Check5", "?"), QString("1"));
}

// The sizes differ by use: group 3 of a document shows 8 in the dialog but prints with 10. The
// statement title is the only row whose printed default is bold.
void TestPrintSettings::fontDefaults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("group");
    QTest::addColumn<double>("dialogSize");
    QTest::addColumn<double>("printedSize");
    QTest::addColumn<bool>("printedBold");
    QTest::newRow("document title") << "Invoice" << 1 << 12.0 << 12.0 << false;
    QTest::newRow("document header") << "Invoice" << 2 << 10.0 << 10.0 << false;
    QTest::newRow("document heads") << "POrder" << 3 << 8.0 << 10.0 << false;
    QTest::newRow("document lines") << "Receiver" << 6 << 8.0 << 10.0 << false;
    QTest::newRow("payment footer") << "Payment" << 4 << 10.0 << 10.0 << false;
    QTest::newRow("statement title") << "Customer" << 1 << 12.0 << 14.0 << true;
    QTest::newRow("statement group 5") << "Vendor" << 5 << 8.0 << 10.0 << false;
}

void TestPrintSettings::fontDefaults()
{
    QFETCH(QString, kind);
    QFETCH(int, group);
    QFETCH(double, dialogSize);
    QFETCH(double, printedSize);
    QFETCH(bool, printedBold);
    TestSupport::ProgramDir dir;
    const PrintSettings s(kind);
    const PrintSettings::Font dialog = s.font(group, PrintSettings::FontUse::Dialog);
    const PrintSettings::Font printed = s.font(group, PrintSettings::FontUse::Printed);
    QCOMPARE(dialog.name, QString("Arial"));
    QCOMPARE(dialog.size, dialogSize);
    QCOMPARE(printed.size, printedSize);
    QCOMPARE(printed.bold, printedBold);
    QVERIFY(!dialog.bold && !dialog.italic && !dialog.underline && !dialog.strikethru);
    QCOMPARE(dialog.color, 0);
    // A stored "False" wins over the statement title's bold.
    QVERIFY(s.setValue(QString("Font%1Bold").arg(group), "False"));
    QVERIFY(!s.font(group, PrintSettings::FontUse::Printed).bold);
}

void TestPrintSettings::fontRoundTripLeavesOtherKeys()
{
    TestSupport::ProgramDir dir;
    const PrintSettings s("Invoice");
    // Two keys outside the font group, written first, to show later that setFont leaves them
    // alone.
    QVERIFY(s.setValue("TaxCode", "7"));
    QVERIFY(s.setLabel(30, "Code"));
    PrintSettings::Font f;
    f.name = "Courier New";
    f.size = 10.5;
    f.bold = true;
    f.strikethru = true;
    // Red 255 and green 128 with no blue: 255 + 32768 = 33023, the number expected in the file.
    f.color = 255 + 256 * 128;
    f.charset = 204;
    QVERIFY(s.setFont(3, f));
    const QString file = PrintSettings::defaultFile();
    QCOMPARE(modINI::ReadIniValue(file, "Invoice", "Font3Strikethru", "?"), QString("True"));
    QCOMPARE(modINI::ReadIniValue(file, "Invoice", "Font3Size", "?"), QString("10.5"));
    QCOMPARE(modINI::ReadIniValue(file, "Invoice", "Font3Color", "?"), QString("33023"));
    QCOMPARE(modINI::ReadIniValue(file, "Invoice", "Font3Charset", "?"), QString("204"));
    const PrintSettings::Font back = s.font(3, PrintSettings::FontUse::Printed);
    QCOMPARE(back.name, f.name);
    QCOMPARE(back.size, 10.5);
    QVERIFY(back.bold && back.strikethru && !back.italic && !back.underline);
    QCOMPARE(back.color, f.color);
    QCOMPARE(back.charset, 204);
    QCOMPARE(s.value("TaxCode", "?"), QString("7"));
    QCOMPARE(s.label(30, "?"), QString("Code"));
    // Payment and statement kinds keep no charset.
    QVERIFY(PrintSettings("Payment").setFont(3, f));
    // Getting the passed default back proves that setFont wrote no charset key for this kind,
    // although f carries 204.
    QCOMPARE(modINI::ReadIniValue(file, "Payment", "Font3Charset", "none"), QString("none"));
    // Flags in any letter case and as numbers.
    QVERIFY(s.setValue("Font3Italic", "tRUE"));
    QVERIFY(s.setValue("Font3Underline", "-1"));
    // Font3Bold was stored as True by setFont, so reading it as off shows that the number 0 is
    // understood.
    QVERIFY(s.setValue("Font3Bold", "0"));
    const PrintSettings::Font flags = s.font(3, PrintSettings::FontUse::Dialog);
    QVERIFY(flags.italic && flags.underline && !flags.bold);
}

void TestPrintSettings::taxDefaultsRoundTrip()
{
    TestSupport::ProgramDir dir;
    const PrintSettings s("Estimate");
    // With no key the rate is empty here, while PrintSettingsForm::load shows "0" for the same
    // case.
    QCOMPARE(s.taxDefaults().taxRate, QString());
    PrintSettings::TaxDefaults t;
    t.taxRate = "8.25";
    t.taxRate2 = "1,5";
    t.calcTax = true;
    t.taxShipping2 = true;
    QVERIFY(s.setTaxDefaults(t));
    const PrintSettings::TaxDefaults back = s.taxDefaults();
    QCOMPARE(back.taxRate, QString("8.25"));
    QCOMPARE(back.taxRate2, QString("1,5")); // as typed
    // Just one switch of each pair is set, so a switch stored under its twin's key would show.
    QVERIFY(back.calcTax && !back.calcTax2 && !back.taxShipping && back.taxShipping2);
    // An unticked switch is stored as 0, not left out, or the "?" would come back.
    QCOMPARE(s.value("CalcTax2", "?"), QString("0"));
}

void TestPrintSettings::oneLogoForEveryKind()
{
    TestSupport::ProgramDir dir;
    QCOMPARE(PrintSettings("Invoice").logoPath(), dir.file("3DLRSIGN.WMF"));
    // Stored through one kind and read through another: the kind plays no part in the logo.
    QVERIFY(PrintSettings("Payment").setLogoPath("/srv/logo.png"));
    QCOMPARE(PrintSettings("Customer").logoPath(), QString("/srv/logo.png"));
    // By contrast a switch belongs to its own section, so Order does not see Invoice's.
    QVERIFY(PrintSettings("Invoice").setCheck(7, true));
    QVERIFY(PrintSettings("Invoice").isOn(7));
    QVERIFY(!PrintSettings("Order").isOn(7));
}

void TestPrintSettings::statementSeedOnlyOnce()
{
    TestSupport::ProgramDir dir;
    const PrintSettings s("Customer");
    QVERIFY(s.seedStatementCaptions());
    QCOMPARE(s.label(1, "?"), QString("to:")); // the file rules trim the stored blank
    QCOMPARE(s.label(6, "?"), QString("Statement"));
    // Label6 exists after the first call, so the second one must write nothing; the changed
    // caption would otherwise be lost.
    QVERIFY(s.setLabel(0, "From"));
    QVERIFY(!s.seedStatementCaptions());
    QCOMPARE(s.label(0, "?"), QString("From"));
}

void TestPrintSettings::families_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("family");
    QTest::newRow("Invoice") << "Invoice" << int(PrintSettings::Family::Document);
    QTest::newRow("VendorRMA") << "VendorRMA" << int(PrintSettings::Family::Document);
    QTest::newRow("PaymentVen") << "PaymentVen" << int(PrintSettings::Family::Payment);
    QTest::newRow("Vendor") << "Vendor" << int(PrintSettings::Family::Statement);
    // A kind outside the three known families falls to Other instead of failing.
    QTest::newRow("Item") << "Item" << int(PrintSettings::Family::Other);
}

void TestPrintSettings::families()
{
    QFETCH(QString, kind);
    QFETCH(int, family);
    QCOMPARE(int(PrintSettings::familyOf(kind)), family);
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
TRO_TEST_GUILESS_MAIN(TestPrintSettings)
#include "tst_printsettings.moc"
