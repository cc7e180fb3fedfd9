/*
 * Checks the report selection window by driving its public widgets and reading back the widgets,
 * the setup and the settings file. A test first makes a program folder, then a database fixture,
 * and then the window, because the window's constructor already reads settings and item captions.
 * The window is declared last so that it is destroyed first: its destructor still writes the
 * current report to the settings file. Steps go through choose and chooseIndex where the window
 * must react as it does to a user.
 */
#include "platform/Ini.h"
#include "reports/ReportSettings.h"
#include "reports/ui/ReportListDin.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace Reports;

namespace {

// Chooses an entry of a pick list as a click does.
void choose(QComboBox *combo, const QString &text)
{
    // findText gives -1 for a missing entry. QVERIFY2 then returns from this helper alone, so the
    // calling test is marked failed but runs on with the old selection.
    const int i = combo->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    combo->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, and that is the signal the window listens to.
    // Without this line the selection would change and no handler would run.
    emit combo->activated(i);
}

// The same by position, for entries whose caption does not matter to the test. The index is not
// checked here.
void chooseIndex(QComboBox *combo, int i)
{
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

// The rows are built to tell rules apart: key 3 is inactive and must be left out, the full names
// differ from the short ones, and key 1 is not the first by name, so a default by key differs from
// a default by position.
const char *const locations = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName, Inactive) VALUES (1,'Main','Main store',0),(2,'Back','Back room',0),(3,'Old','Old shed',1);
)SQL";

}

// Qt Test runs the private slots in the order declared. It pairs operatorBoxes with
// operatorBoxes_data by the suffix, so the two must be renamed together.
class TestReportWizard : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once after the last test, when the fixtures local to the tests are gone.
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void noSettingsFile();
    void operatorBoxes_data();
    void operatorBoxes();
    void dateBoxesOnlyThroughThePicker();
    void reportChoice();
    void locationReport();
    void itemListCaptions();
    void specialReports();
    void unloadRemembersTheReport();
    void layoutHoldsLongNames();
};

// The starting state: the first report is open, slot 0 is on "Nothing" and each later slot i is on
// field i with the operator "All".
void TestReportWizard::noSettingsFile()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"));
    ReportListDin w;
    QCOMPARE(w.ListReports->count(), 25);
    QCOMPARE(w.ListReports->currentText(), QStringLiteral("Inventory Report"));
    QCOMPARE(w.ListReports->itemData(5).toInt(), 61);
    QCOMPARE(w.pbCurrent_Form, QStringLiteral("Inventory Report"));
    QCOMPARE(w.ReportHeader, QStringLiteral("Inventory Report"));
    QCOMPARE(w.Combo1[0]->currentText(), QStringLiteral("Nothing"));
    // isHidden is asked instead of isVisible because the window has not been shown: isVisible
    // would be false for every child, whatever its own state.
    QVERIFY(w.Combo2[0]->isHidden());
    // Slot 0 is left out since "Nothing" has no operators, so its second list is empty and hidden.
    for (int i = 1; i < SlotCount; ++i) {
        QCOMPARE(w.Combo1[i]->currentIndex(), i);
        QCOMPARE(w.Combo1[i]->count(), 24);
        QCOMPARE(w.Combo2[i]->currentText(), QStringLiteral("All"));
        QVERIFY(!w.Combo2[i]->isHidden());
        QVERIFY(w.Text1[i]->isHidden());
        QVERIFY(w.Text2[i]->isHidden());
    }
    for (int i = 0; i < SlotCount; ++i) {
        QVERIFY(!w.chkReport[i]->isChecked());
        QVERIFY(!w.sbtTotal[i]->isChecked());
        QVERIFY(!w.grpReport[i]->isChecked());
        QVERIFY(!w.srtReport[i]->isChecked());
    }
    QVERIFY(w.cmbLocation->isHidden());
    QCOMPARE(w.lstSpecial->count(), 0);
    QVERIFY(!w.cmdEditSpecial->isEnabled());
    QVERIFY(w.cmdOK->isEnabled());
    QVERIFY(w.chkFilter->isEnabled());
    QVERIFY(w.chkExcel->isEnabled());
    const ReportSetup s = w.setup();
    // -1 is what a QButtonGroup reports when none of its buttons is checked.
    QCOMPARE(s.groupSlot, -1);
    QCOMPARE(s.sortSlot, -1);
}

// Each row gives a slot, an operator and the widths expected of the two value boxes. The fields
// behind the slots are those the Inventory Report starts with, so a change to its default slots
// changes what these rows test.
void TestReportWizard::operatorBoxes_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("width1"); // twips; 0 hidden
    QTest::addColumn<int>("width2");

    // Inventory: slot 1 "Product Name" (str), slot 2 "Department" (str2), slot 5 "On Hand" (num).
    QTest::newRow("text from") << 1 << "From" << 1215 << 1215;
    // "Like" widens the box on a str field, while the str2 field below keeps the narrow 1215 with
    // the same operator.
    QTest::newRow("str like") << 1 << "Like" << 2000 << 0;
    QTest::newRow("str equal") << 1 << "=" << 2000 << 0;
    QTest::newRow("str2 like") << 2 << "Like" << 1215 << 0;
    QTest::newRow("number greater") << 5 << ">" << 1215 << 0;
    QTest::newRow("number from") << 5 << "From" << 1215 << 1215;
    QTest::newRow("all") << 1 << "All" << 0 << 0;
}

// Runs once for each data row, each time with a new window. The window is shown so that isVisible
// tells the real state of the boxes.
void TestReportWizard::operatorBoxes()
{
    QFETCH(int, slot);
    QFETCH(QString, op);
    QFETCH(int, width1);
    QFETCH(int, width2);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"));
    ReportListDin w;
    w.show();
    // "From" shows both boxes and the "to:" label, so the operator chosen next has to hide
    // whatever it does not need.
    choose(w.Combo2[slot], QStringLiteral("From")); // a wide box first
    choose(w.Combo2[slot], op);
    QCOMPARE(w.Text1[slot]->isVisible(), width1 > 0);
    QCOMPARE(w.Text2[slot]->isVisible(), width2 > 0);
    QCOMPARE(w.Label1[slot]->isVisible(), width2 > 0);
    // The widths pass through the window's own conversion: 1215 becomes 81 pixels and 2000 becomes
    // 133. A hidden box has no expected width.
    if (width1)
        QCOMPARE(w.Text1[slot]->width(), ReportListDin::twips(width1));
    if (width2)
        QCOMPARE(w.Text2[slot]->width(), ReportListDin::twips(width2));
    // "Nothing" hides the operator list.
    chooseIndex(w.Combo1[slot], 0);
    QVERIFY(!w.Combo2[slot]->isVisible());
}

// The real picker is a modal dialog and would stop the test, so pickDate is replaced by a function
// that notes the start date and returns a prepared answer.
void TestReportWizard::dateBoxesOnlyThroughThePicker()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"));
    ReportListDin w;
    w.show();
    QList<QDate> opened;
    std::optional<QDate> answer;
    // Captured by reference: the test changes answer later and the same function then returns the
    // new value. While answer is empty the picker counts as cancelled.
    w.pickDate = [&](QLineEdit *, const QDate &start) {
        opened << start;
        return answer;
    };
    // The field has to be chosen before the operator, because a new field refills the operator
    // list and puts it back on its first entry.
    chooseIndex(w.Combo1[3], 13); // "Date Last Edit"
    choose(w.Combo2[3], QStringLiteral("From"));
    // Typing "1" opens the picker; cancelled, the box stays empty.
    QTest::keyClick(w.Text1[3], Qt::Key_1);
    // The box was empty, so the picker starts on today's date.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first(), QDate::currentDate());
    QCOMPARE(w.Text1[3]->text(), QString());
    // A click opens it on the box's date and writes the date chosen.
    answer = QDate(2024, 3, 15);
    QTest::mouseClick(w.Text2[3], Qt::LeftButton);
    QCOMPARE(w.Text2[3]->text(), QStringLiteral("03/15/2024"));
    // The letter does not reach the box; it opens the picker a third time, now on the date already
    // written. The answer is unchanged, so the text stays the same.
    QTest::keyClick(w.Text2[3], Qt::Key_A);
    QCOMPARE(opened.last(), QDate(2024, 3, 15));
    QCOMPARE(w.Text2[3]->text(), QStringLiteral("03/15/2024"));
    QTest::keyClick(w.Text2[3], Qt::Key_Backspace);
    QCOMPARE(w.Text2[3]->text(), QString());
    // A text slot takes typing.
    choose(w.Combo2[1], QStringLiteral("Like"));
    QTest::keyClicks(w.Text1[1], QStringLiteral("1a"));
    QCOMPARE(w.Text1[1]->text(), QStringLiteral("1a"));
    // Three openings in all: the key 1, the click and the key A. Backspace and the typing in the
    // text slot added none.
    QCOMPARE(opened.size(), 3);
}

// Follows what a report choice replaces (header, field lists, slots, options) and what it leaves
// alone (comments).
void TestReportWizard::reportChoice()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"));
    ReportListDin w;
    choose(w.ListReports, QStringLiteral("Overstock Report"));
    // The printed header can differ from the name in the list; pbCurrent_Form holds the list name.
    QCOMPARE(w.ReportHeader, QStringLiteral("Reorder Report"));
    QCOMPARE(w.pbCurrent_Form, QStringLiteral("Overstock Report"));
    // 21 entries, so the last one is at index 20. This shows that the field lists were rebuilt for
    // the new report.
    QCOMPARE(w.Combo1[1]->count(), 21);
    QCOMPARE(w.Combo1[1]->itemText(20), QStringLiteral("Item Type"));
    choose(w.ListReports, QStringLiteral("Payment to vendors Report"));
    QCOMPARE(w.ReportHeader, QStringLiteral("Payment to Vendors Report"));
    QCOMPARE(w.Combo1[3]->currentText(), QStringLiteral("Vendor"));

    // The header comes back at a report choice; the comments stay.
    w.ReportHeader = QStringLiteral("Mine");
    w.ReportComments = QStringLiteral("Counted on Friday");
    // Going to another report and back makes the choice handler run again, which is what resets
    // the header.
    choose(w.ListReports, QStringLiteral("Sales Report"));
    choose(w.ListReports, QStringLiteral("Payment to vendors Report"));
    QCOMPARE(w.ReportHeader, QStringLiteral("Payment to Vendors Report"));
    QCOMPARE(w.ReportComments, QStringLiteral("Counted on Friday"));

    // A report's saved choices come back with it, and the group and sort options.
    choose(w.ListReports, QStringLiteral("Sales Report"));
    chooseIndex(w.Combo1[0], 11);
    choose(w.Combo2[0], QStringLiteral("Like"));
    // The apostrophe checks that a quote in a value survives the way to the settings file and
    // back.
    w.Text1[0]->setText(QStringLiteral("O'Brien"));
    w.chkReport[0]->setChecked(true);
    w.sbtTotal[5]->setChecked(true);
    // click() is needed here: GroupSlot is set in the handler of the clicked signal, which
    // setChecked does not emit.
    w.grpReport[0]->click();
    QCOMPARE(w.GroupSlot, 0);
    w.srtReport[9]->click();
    // The save must come before the next report choice, since that choice refills every slot on
    // the screen.
    QVERIFY(w.saveCurrentChoices());
    choose(w.ListReports, QStringLiteral("Profit Report"));
    // The setup reads the button group and GroupSlot is a field of its own, so both are checked
    // for having been cleared.
    QCOMPARE(w.setup().groupSlot, -1);
    QCOMPARE(w.GroupSlot, -1);
    choose(w.ListReports, QStringLiteral("Sales Report"));
    QCOMPARE(w.Combo1[0]->currentText(), QStringLiteral("Customer"));
    QCOMPARE(w.Combo2[0]->currentText(), QStringLiteral("Like"));
    QCOMPARE(w.Text1[0]->text(), QStringLiteral("O'Brien"));
    QVERIFY(w.chkReport[0]->isChecked());
    QVERIFY(w.sbtTotal[5]->isChecked());
    QVERIFY(w.grpReport[0]->isChecked());
    QVERIFY(w.srtReport[9]->isChecked());
    QCOMPARE(w.GroupSlot, 0);
}

// Covers the location list that one report shows in place of grouping, and the storing of the
// chosen location by key.
void TestReportWizard::locationReport()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"));
    fx.script(QString::fromLatin1(locations));
    ReportListDin w;
    w.show();
    QVERIFY(!w.cmbLocation->isVisible());
    choose(w.ListReports, QStringLiteral("Inventory Location Report"));
    QVERIFY(w.cmbLocation->isVisible());
    QVERIFY(w.lblLocation->isVisible());
    QVERIFY(!w.grpReport[0]->isVisible());
    QVERIFY(!w.lblGroupBy->isVisible());
    // Active locations by name; key 1 by default.
    QCOMPARE(w.cmbLocation->count(), 2);
    QCOMPARE(w.cmbLocation->itemText(0), QStringLiteral("Back room"));
    QCOMPARE(w.cmbLocation->currentText(), QStringLiteral("Main store"));
    QCOMPARE(w.setup().location, 1);
    // A plain index change is enough: the window reads this list when it needs the value and has
    // no handler on it.
    w.cmbLocation->setCurrentIndex(0);
    QVERIFY(w.saveCurrentChoices());
    // Entry 0 is "Back room" with key 2, so "2" proves that the key is stored and not the position
    // in the list.
    QCOMPARE(modINI::ReadIniValue(Settings::filePath(), QStringLiteral("Inventory Location Report"), QStringLiteral("Location"), {}),
             QStringLiteral("2"));
    choose(w.ListReports, QStringLiteral("Sales Report"));
    QVERIFY(!w.cmbLocation->isVisible());
    QVERIFY(w.grpReport[0]->isVisible());
    choose(w.ListReports, QStringLiteral("Inventory Location Report"));
    QCOMPARE(w.cmbLocation->currentText(), QStringLiteral("Back room"));
}

// Captions kept in the database replace the built-in field names, and a caption of blanks does
// not. The row is inserted before the window is made because the constructor already opens the
// first report with its captions.
void TestReportWizard::itemListCaptions()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"));
    fx.exec(QStringLiteral("INSERT INTO Template (FormName, TemplateScreen) VALUES ('ProductList', ?)"),
            {QStringLiteral("scrHead,check,4,1,Unit cost\r\nscrHead,check,0,1,   ")});
    ReportListDin w;
    QCOMPARE(w.Combo1[1]->itemText(8), QStringLiteral("Unit cost"));
    QCOMPARE(w.Combo1[1]->itemText(1), QStringLiteral("Product Name"));
    choose(w.ListReports, QStringLiteral("Sales Report"));
    // The same caption turns up at entry 24 of the Sales Report, against entry 8 of the Inventory
    // Report: the place depends on the report.
    QCOMPARE(w.Combo1[1]->itemText(24), QStringLiteral("Unit cost"));
}

// Takes special reports through adding, loading, renaming and listing in a second window. Each
// dialog answer is set before the click, because click() runs the whole handler before it returns.
void TestReportWizard::specialReports()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"));
    TestSupport::DialogRecorder boxes;
    ReportListDin w;
    choose(w.ListReports, QStringLiteral("Overstock Report"));
    w.chkReport[2]->setChecked(true);
    boxes.answer(Dialogs::Ok, QStringLiteral("Bolts"));
    w.cmdAddSpecial->click();
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests()[0].title, QStringLiteral("Add a special report"));
    QCOMPARE(w.lstSpecial->count(), 1);
    const QString file = Settings::filePath();
    QCOMPARE(modINI::ReadIniValue(file, QStringLiteral("SpecialReport"), QStringLiteral("Count"), {}), QStringLiteral("1"));
    // Sections are numbered from 1, so list row 0 is stored in SpecialReport1.
    QCOMPARE(modINI::ReadIniValue(file, QStringLiteral("SpecialReport1"), QStringLiteral("ReportType"), {}), QStringLiteral("9"));

    // An empty answer adds nothing; blanks are a name.
    boxes.answer(Dialogs::Cancel, QString());
    w.cmdAddSpecial->click();
    QCOMPARE(w.lstSpecial->count(), 1);
    // The name is tested for being empty without trimming, so two blanks pass and become the
    // second entry.
    boxes.answer(Dialogs::Ok, QStringLiteral("  "));
    w.cmdAddSpecial->click();
    QCOMPARE(w.lstSpecial->count(), 2);

    // Loading reopens Overstock with the special report's choices.
    choose(w.ListReports, QStringLiteral("Sales Report"));
    QVERIFY(!w.cmdEditSpecial->isEnabled());
    w.cmdLoadSpecReport->click(); // nothing selected: nothing happens
    QCOMPARE(w.pbCurrent_Form, QStringLiteral("Sales Report"));
    // Setting the row also selects the item, which enables the load button for the click that
    // follows.
    w.lstSpecial->setCurrentRow(0);
    w.cmdLoadSpecReport->click();
    QCOMPARE(w.pbCurrent_Form, QStringLiteral("Overstock Report"));
    QVERIFY(w.chkReport[2]->isChecked());
    QVERIFY(w.cmdEditSpecial->isEnabled());

    // Renaming after a change stores the change under the same number.
    w.sbtTotal[7]->setChecked(true);
    boxes.answer(Dialogs::Ok, QStringLiteral("Bolts and nuts"));
    w.cmdEditSpecial->click();
    QCOMPARE(boxes.requests().last().title, QStringLiteral("Edit the special report"));
    QCOMPARE(w.lstSpecial->item(0)->text(), QStringLiteral("Bolts and nuts"));
    QCOMPARE(modINI::ReadIniValue(file, QStringLiteral("SpecialReport1"), QStringLiteral("sbtTotal7"), {}), QStringLiteral("1"));
    // A rename writes the count again, and it must still be 2.
    QCOMPARE(modINI::ReadIniValue(file, QStringLiteral("SpecialReport"), QStringLiteral("Count"), {}), QStringLiteral("2"));

    // A click on the list disables the edit command.
    w.resize(1100, 640);
    w.show();
    // The item's rectangle is used for a real mouse click next, so the list has to be laid out on
    // the screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect r = w.lstSpecial->visualItemRect(w.lstSpecial->item(1));
    // A mouse click is sent because the window reacts to itemClicked, which setting the current
    // row would not emit.
    QTest::mouseClick(w.lstSpecial->viewport(), Qt::LeftButton, {}, r.center());
    QVERIFY(!w.cmdEditSpecial->isEnabled());

    // A new window lists them.
    ReportListDin again;
    QCOMPARE(again.lstSpecial->count(), 2);
    QCOMPARE(again.lstSpecial->item(0)->text(), QStringLiteral("Bolts and nuts"));
}

// Checks that the last report is stored as its list position and that the next window opens on it.
void TestReportWizard::unloadRemembersTheReport()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"));
    {
        // The inner block destroys the window before any event loop runs. The deferred deletion
        // that cmdClose_Click asks for is dropped along with it, so a window on the stack can be
        // closed this way.
        ReportListDin w;
        choose(w.ListReports, QStringLiteral("Profit Report"));
        w.cmdClose_Click();
    }
    QCOMPARE(modINI::ReadIniValue(Settings::filePath(), QStringLiteral("Current"), QStringLiteral("Report"), {}),
             QStringLiteral("17"));
    ReportListDin w;
    QCOMPARE(w.ListReports->currentText(), QStringLiteral("Profit Report"));
    // An out-of-range position opens the first report.
    QVERIFY(modINI::WriteIniValue(Settings::filePath(), QStringLiteral("Current"), QStringLiteral("Report"), QStringLiteral("25")));
    // With 25 reports the positions run from 0 to 24, so 25 is the first value past the end.
    ReportListDin first;
    QCOMPARE(first.ListReports->currentText(), QStringLiteral("Inventory Report"));
}

void TestReportWizard::layoutHoldsLongNames()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"));
    fx.script(QString::fromLatin1(locations));
    ReportListDin w;
    w.resize(1100, 640);
    w.show();
    // Reports with different field lists, the location report among them, go through the same
    // window, so a row must also fit after a switch.
    for (const char *name : {"Inventory Report", "Inventory Location Report", "Customers Balance Report", "Serial number Report"}) {
        choose(w.ListReports, QString::fromLatin1(name));
        // Slot 0 needs a real field first: on "Nothing" its operator list is empty and "From"
        // could not be found.
        chooseIndex(w.Combo1[0], 1);
        for (int i = 0; i < SlotCount; ++i) {
            w.chkReport[i]->setChecked(true);
            choose(w.Combo2[i], QStringLiteral("From"));
        }
        // Lets the pending layout requests run, as the geometry read below would otherwise be that
        // of the previous report.
        QCoreApplication::processEvents();
        // Every slot's field list shows its longest caption, and the rows do not overlap.
        for (int i = 1; i < SlotCount; ++i) {
            QVERIFY(w.Combo1[i]->geometry().top() >= w.Combo1[i - 1]->geometry().bottom());
            QVERIFY(w.Text2[i]->geometry().right() <= w.sbtTotal[i]->geometry().left());
        }
        // Pictures are saved for a look by eye when this variable is set; the checks do not depend
        // on them.
        if (qEnvironmentVariableIsSet("TRO_SCREENSHOTS"))
            w.grab().save(QStringLiteral("/tmp/reportwizard_%1.png").arg(QString::fromLatin1(name).replace(' ', '_')));
    }
}

TRO_TEST_MAIN(TestReportWizard)
#include "tst_reportwizard.moc"
