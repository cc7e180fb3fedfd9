/*
 * Checks that report choices survive being written to an INI file and read back, and that missing
 * or unusable values fall back to defaults. Data usually goes from a ReportSetup through
 * writeChoices into the section named after the report, and comes back through chooseReport.
 * Special reports take two steps when loaded: chooseReport first fills the setup from the
 * underlying report, then applyChoices lays the special section over it, so the order matters.
 * Some tests write raw keys through modINI instead, to pin the stored format or to plant values
 * that the normal writers would not produce.
 */
#include "platform/Ini.h"
#include "reports/ReportSettings.h"
#include "testsupport/TestMain.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Reports;
namespace S = Reports::Settings;

class TestReportSettings : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and every data row, so each run gets a new
    // file name and starts with no stored settings. Without the counter, keys left by one row
    // would leak into the next.
    void init() { QVERIFY(dir.isValid()); file = dir.filePath(QStringLiteral("InvReport%1.ini").arg(++n)); }
    void noFile();
    void runWritesEverySlot();
    void roundTrip();
    void outOfRangeIgnored_data();
    void outOfRangeIgnored();
    void longValueComesBackWhole();
    void specialReports();
    void specialWithoutGroupKeepsReportGrouping();
    void emptySpecialEntry();
    void location();

private:
    // Shared by all tests and removed with its files when the test object is destroyed.
    QTemporaryDir dir;
    QString file;
    int n = 0;
};

void TestReportSettings::noFile()
{
    QCOMPARE(S::currentReport(file), 0);
    QVERIFY(S::specialNames(file).isEmpty());
    const ReportSetup s = S::chooseReport(file, *reportAt(0), {}, {});
    QCOMPARE(s.report->name, QStringLiteral("Inventory Report"));
    for (int i = 0; i < SlotCount; ++i) {
        // With nothing stored, slot i shows field i, so slot 0 starts on field 0, whose caption is
        // "Nothing".
        QCOMPARE(s.columnSlots[i].field, i);
        QCOMPARE(s.columnSlots[i].op, QStringLiteral("All"));
        QVERIFY(!s.columnSlots[i].show);
        QVERIFY(!s.columnSlots[i].sum);
        QVERIFY(s.columnSlots[i].from.isEmpty());
    }
    QCOMPARE(s.fieldOf(0).caption, QStringLiteral("Nothing"));
    // -1 means no slot is chosen; 0 is a valid slot.
    QCOMPARE(s.groupSlot, -1);
    QCOMPARE(s.sortSlot, -1);
    // Reading must not create the file as a side effect.
    QVERIFY(!QFile::exists(file));
}

void TestReportSettings::runWritesEverySlot()
{
    ReportSetup s = ReportSetup::forReport(*reportAt(3));
    QVERIFY(S::writeChoices(file, s.report->name, s, false));
    QStringList expected;
    for (int i = 0; i < SlotCount; ++i)
        expected << QStringLiteral("Combo%1").arg(i) << QStringLiteral("Filt%1").arg(i) << QStringLiteral("chkReport%1").arg(i)
                 << QStringLiteral("sbtTotal%1").arg(i) << QStringLiteral("TextF%1").arg(i) << QStringLiteral("TextS%1").arg(i);
    // Compares names and order, so it also proves that a fresh setup writes no grpReport or
    // srtReport key.
    QCOMPARE(modINI::ReadIniKeys(file, QStringLiteral("Sales Report")), expected);
    // Filt holds the operator as a number, not as text. In a fresh setup slot 0 stores -1, while
    // slot 1 stores 0 for "All".
    QCOMPARE(modINI::ReadIniValue(file, QStringLiteral("Sales Report"), QStringLiteral("Filt0"), {}), QStringLiteral("-1"));
    QCOMPARE(modINI::ReadIniValue(file, QStringLiteral("Sales Report"), QStringLiteral("Filt1"), {}), QStringLiteral("0"));

    // grpReport and srtReport only when set; an earlier value stays when none is.
    s.groupSlot = 4;
    s.sortSlot = 2;
    QVERIFY(S::writeChoices(file, s.report->name, s, false));
    s.groupSlot = -1;
    s.sortSlot = -1;
    QVERIFY(S::writeChoices(file, s.report->name, s, false));
    QCOMPARE(modINI::ReadIniValue(file, QStringLiteral("Sales Report"), QStringLiteral("grpReport"), {}), QStringLiteral("4"));
    QCOMPARE(modINI::ReadIniValue(file, QStringLiteral("Sales Report"), QStringLiteral("srtReport"), {}), QStringLiteral("2"));
    // The last argument of writeChoices was false in each call above, so no Location key may
    // appear.
    QVERIFY(!modINI::ReadIniKeys(file, QStringLiteral("Sales Report")).contains(QStringLiteral("Location")));
}

void TestReportSettings::roundTrip()
{
    ReportSetup s = ReportSetup::forReport(*reportAt(3));
    s.columnSlots[0].field = 11;
    s.columnSlots[0].op = QStringLiteral("From");
    s.columnSlots[0].from = QStringLiteral("A");
    s.columnSlots[0].to = QStringLiteral("M");
    s.columnSlots[5].op = QStringLiteral("<>");
    s.columnSlots[5].from = QStringLiteral("3");
    s.columnSlots[5].show = true;
    s.columnSlots[5].sum = true;
    s.columnSlots[10].op = QStringLiteral("=");
    s.columnSlots[10].from = QStringLiteral("03/15/2024");
    // Slot 0 as the group checks that 0 is stored as a real choice and not taken for "none".
    s.groupSlot = 0;
    s.sortSlot = 10;
    QVERIFY(S::writeChoices(file, s.report->name, s, false));
    // The current report position is stored apart from the choices, so it needs its own call.
    QVERIFY(S::writeCurrentReport(file, 3));
    QCOMPARE(S::currentReport(file), 3);

    const ReportSetup r = S::chooseReport(file, *reportAt(3), {}, {});
    for (int i = 0; i < SlotCount; ++i) {
        QCOMPARE(r.columnSlots[i].field, s.columnSlots[i].field);
        QCOMPARE(r.columnSlots[i].op, s.columnSlots[i].op);
        QCOMPARE(r.columnSlots[i].from, s.columnSlots[i].from);
        QCOMPARE(r.columnSlots[i].to, s.columnSlots[i].to);
        QCOMPARE(r.columnSlots[i].show, s.columnSlots[i].show);
        QCOMPARE(r.columnSlots[i].sum, s.columnSlots[i].sum);
    }
    QCOMPARE(r.groupSlot, 0);
    QCOMPARE(r.sortSlot, 10);
    // Another report's section is its own.
    const ReportSetup other = S::chooseReport(file, *reportAt(5), {}, {});
    // Sales Report now has field 11 in slot 0; report 5 must still see its default 0.
    QCOMPARE(other.columnSlots[0].field, 0);
    QCOMPARE(other.groupSlot, -1);
}

void TestReportSettings::outOfRangeIgnored_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // The defaults give "1|All|-1|-1", since slot 1 starts on field 1. A rejected value must leave
    // exactly that.
    QTest::addColumn<QString>("expected"); // slot 1: field|op, group, sort

    QTest::newRow("field past the list") << "Combo1" << "29" << "1|All|-1|-1";
    QTest::newRow("field below 0") << "Combo1" << "-3" << "1|All|-1|-1";
    QTest::newRow("field too large for a number") << "Combo1" << "99999999999" << "1|All|-1|-1";
    QTest::newRow("field not a number") << "Combo1" << "two" << "1|All|-1|-1";
    // 28 is accepted and 29 above is not, which fixes the upper limit of the field range.
    QTest::newRow("last field") << "Combo1" << "28" << "28|All|-1|-1";
    QTest::newRow("operator past the list") << "Filt1" << "4" << "1|All|-1|-1";
    // Index 3 is the last operator accepted here: it reads back as "From", while 4 leaves "All".
    QTest::newRow("operator") << "Filt1" << "3" << "1|From|-1|-1";
    QTest::newRow("group 12") << "grpReport" << "12" << "1|All|-1|-1";
    QTest::newRow("group 11") << "grpReport" << "11" << "1|All|11|-1";
    QTest::newRow("sort -2") << "srtReport" << "-2" << "1|All|-1|-1";
    QTest::newRow("sort 0") << "srtReport" << "0" << "1|All|-1|0";
}

void TestReportSettings::outOfRangeIgnored()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    // Only this one key exists in the section, so the other parts of the result must come from
    // defaults.
    QVERIFY(modINI::WriteIniValue(file, QStringLiteral("Sales Report"), key, value));
    const ReportSetup r = S::chooseReport(file, *reportAt(3), {}, {});
    QCOMPARE(QStringLiteral("%1|%2|%3|%4").arg(r.columnSlots[1].field).arg(r.columnSlots[1].op).arg(r.groupSlot).arg(r.sortSlot), expected);
}

void TestReportSettings::longValueComesBackWhole()
{
    ReportSetup s = ReportSetup::forReport(*reportAt(0));
    s.columnSlots[1].op = QStringLiteral("Like");
    // The value is 303 characters long, and the different ending makes a cut-off tail show up in
    // the comparison.
    s.columnSlots[1].from = QString(300, QLatin1Char('x')) + QStringLiteral("end");
    // The equals sign and semicolon must come back as part of the value, not act as INI syntax.
    s.columnSlots[1].to = QStringLiteral("a=b; c");
    QVERIFY(S::writeChoices(file, s.report->name, s, false));
    const ReportSetup r = S::chooseReport(file, *reportAt(0), {}, {});
    QCOMPARE(r.columnSlots[1].from, s.columnSlots[1].from);
    QCOMPARE(r.columnSlots[1].to, s.columnSlots[1].to);
}

void TestReportSettings::specialReports()
{
    // A special report made from "Overstock Report" reopens it, not "Reorder Report".
    ReportSetup s = ReportSetup::forReport(*reportAt(9));
    s.columnSlots[2].show = true;
    s.columnSlots[3].op = QStringLiteral("Like");
    s.columnSlots[3].from = QStringLiteral("bolt");
    QVERIFY(S::writeSpecialCount(file, 1));
    QVERIFY(S::saveSpecialReport(file, QStringLiteral("Bolts over"), 1, 9, s, false));
    QCOMPARE(S::specialNames(file), QStringList{QStringLiteral("Bolts over")});
    // QCOMPARE leaves the function on failure, so the reportAt lookup below runs only with
    // position 9.
    QCOMPARE(S::specialReportType(file, 1), 9);
    ReportSetup loaded = S::chooseReport(file, *reportAt(S::specialReportType(file, 1)), {}, {});
    S::applyChoices(file, S::specialSection(1), loaded, {});
    QCOMPARE(loaded.report->name, QStringLiteral("Overstock Report"));
    QVERIFY(loaded.columnSlots[2].show);
    QCOMPARE(loaded.columnSlots[3].op, QStringLiteral("Like"));
    QCOMPARE(loaded.columnSlots[3].from, QStringLiteral("bolt"));

    // A report position out of range is not loaded.
    QVERIFY(modINI::WriteIniValue(file, QStringLiteral("SpecialReport1"), QStringLiteral("ReportType"), QStringLiteral("25")));
    // -1 reports an unusable position, so a caller has to check for it before looking up the
    // report.
    QCOMPARE(S::specialReportType(file, 1), -1);
    QVERIFY(modINI::WriteIniValue(file, QStringLiteral("SpecialReport1"), QStringLiteral("ReportType"), QStringLiteral("-1")));
    QCOMPARE(S::specialReportType(file, 1), -1);
    // A count that is no number counts as 0.
    QVERIFY(modINI::WriteIniValue(file, QStringLiteral("SpecialReport"), QStringLiteral("Count"), QStringLiteral("many")));
    // Section SpecialReport1 still exists here; the list of names depends on Count, not on which
    // sections are present.
    QVERIFY(S::specialNames(file).isEmpty());
}

void TestReportSettings::specialWithoutGroupKeepsReportGrouping()
{
    ReportSetup run = ReportSetup::forReport(*reportAt(3));
    run.groupSlot = 4;
    QVERIFY(S::writeChoices(file, run.report->name, run, false));
    ReportSetup special = ReportSetup::forReport(*reportAt(3));
    // The special setup has groupSlot -1, so no group key is saved with it.
    QVERIFY(S::saveSpecialReport(file, QStringLiteral("flat"), 1, 3, special, false));
    ReportSetup loaded = S::chooseReport(file, *reportAt(3), {}, {});
    S::applyChoices(file, S::specialSection(1), loaded, {});
    // The 4 comes from the Sales Report section read by chooseReport; applyChoices leaves it alone
    // when the special section has no group.
    QCOMPARE(loaded.groupSlot, 4);
}

void TestReportSettings::emptySpecialEntry()
{
    // Count 3 with only section 1: the list shows the name and two empty
    // entries; loading an empty one opens "Inventory Report" on its defaults.
    QVERIFY(modINI::WriteIniValue(file, QStringLiteral("SpecialReport"), QStringLiteral("Count"), QStringLiteral("3")));
    QVERIFY(modINI::WriteIniValue(file, QStringLiteral("SpecialReport1"), QStringLiteral("ReportName"), QStringLiteral("Mine")));
    QCOMPARE(S::specialNames(file), (QStringList{"Mine", "", ""}));
    ReportSetup own = ReportSetup::forReport(*reportAt(0));
    own.columnSlots[1].show = true;
    own.sortSlot = 3;
    QVERIFY(S::writeChoices(file, own.report->name, own, false));
    // A missing ReportType reads as 0, unlike a stored value out of range, which gives -1.
    QCOMPARE(S::specialReportType(file, 2), 0);
    ReportSetup loaded = S::chooseReport(file, *reportAt(0), {}, {});
    S::applyChoices(file, S::specialSection(2), loaded, {});
    // The report's own section had show switched on for slot 1. Applying a section without keys
    // resets the slots to defaults instead of keeping those choices.
    QVERIFY(!loaded.columnSlots[1].show);
    QCOMPARE(loaded.columnSlots[1].field, 1);
    // The sort slot behaves differently from the slots: with no key in the special section, the
    // report's stored 3 remains.
    QCOMPARE(loaded.sortSlot, 3);
}

void TestReportSettings::location()
{
    const ReportInfo &r = *reportAt(1);
    // The last argument lists the location keys that may be chosen.
    ReportSetup s = S::chooseReport(file, r, {}, {1, 4});
    QCOMPARE(s.location, 1); // default key 1
    s = S::chooseReport(file, r, {}, {3, 4});
    QCOMPARE(s.location, 0); // 1 is not in the list: none chosen
    s.location = 4;
    QVERIFY(S::writeChoices(file, r.name, s, true));
    // The stored 4 now wins over the default key.
    QCOMPARE(S::chooseReport(file, r, {}, {3, 4}).location, 4);
    // Only while the list is shown with a selection.
    s.location = 3;
    // Passing false skips Location, so the earlier 4 stays in the file although the setup holds 3.
    QVERIFY(S::writeChoices(file, r.name, s, false));
    QCOMPARE(S::chooseReport(file, r, {}, {3, 4}).location, 4);
    // Other reports ignore a stored location.
    QVERIFY(modINI::WriteIniValue(file, QStringLiteral("Sales Report"), QStringLiteral("Location"), QStringLiteral("3")));
    // Key 3 is both stored and in the list, so the 0 can only come from the report not using
    // locations.
    QCOMPARE(S::chooseReport(file, *reportAt(3), {}, {3}).location, 0);
}

// The moc include must follow because the Q_OBJECT class is declared in this source file and not
// in a header.
TRO_TEST_GUILESS_MAIN(TestReportSettings)
#include "tst_reportsettings.moc"
