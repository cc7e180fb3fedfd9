/*
 * Checks the file, font, printer and colour dialogs of CommonDlg with a DialogRecorder in place of
 * a user. Each test queues one answer per Show call, sets properties, calls the Show method, then
 * compares both the recorded request and the properties written back. Answers are used up in the
 * order they were queued. The path and page range rules are also tested directly through
 * CommonDlgRules.
 */
#include "core/CommonDlgRules.h"
#include "core/ui/CommonDlg.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QtTest>

class TestCommonDlg : public QObject
{
    Q_OBJECT
private slots:
    void chosenPath_data();
    void chosenPath();
    void filterText();
    void printerPages_data();
    void printerPages();

    void saveAppendsDefaultExtension();
    void cancelledSaveWithoutCancelError();
    void cancelledOpenRaises32755();
    void fontRoundTrip();
    void fontCancelClearsFlags();
    void printerOffersMinToMinPlus1000();
    void colorReturnsValueOrNull();
};

void TestCommonDlg::chosenPath_data()
{
    QTest::addColumn<QString>("returned");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no extension") << "/home/a/report" << "htm" << "/home/a/report.htm";
    QTest::newRow("own extension kept") << "/home/a/report.txt" << "htm" << "/home/a/report.txt";
    // A dot counts as an extension only after the last separator; the one in a.b is part of the
    // folder, so .htm is still added.
    QTest::newRow("dot only in folder") << "/home/a.b/report" << "htm" << "/home/a.b/report.htm";
    QTest::newRow("backslash folder") << "C:\\x.y\\report" << "csv" << "C:\\x.y\\report.csv";
    // The text is cut at the NUL before the extension is looked for: /t/a.txt already has one, so
    // htm is not added.
    QTest::newRow("text after NUL dropped") << QStringLiteral("/t/a.txt") + QChar(0) + "junk" << "htm" << "/t/a.txt";
    // With no default extension the name stays as it is, without a trailing dot.
    QTest::newRow("no default extension") << "/t/report" << "" << "/t/report";
    QTest::newRow("bare name") << "report" << "htm" << "report.htm";
}

void TestCommonDlg::chosenPath()
{
    QFETCH(QString, returned);
    QFETCH(QString, ext);
    QFETCH(QString, expected);
    QCOMPARE(CommonDlgRules::chosenPath(returned, ext), expected);
}

// The control's filter pairs reach the file dialog as the desktop shows file
// types, the first one offered being FilterIndex's.
void TestCommonDlg::filterText()
{
    TestSupport::DialogRecorder dialogs;
    dialogs.answer(Dialogs::Cancel);
    CommonDlg dlg;
    dlg.Filter = QStringLiteral("Excel Files (*.csv)|*.csv|Text Files (*.txt)|*.txt;*.text|All Files (*.*)|*.*");
    dlg.FilterIndex = 2;
    dlg.ShowOpen();
    const Dialogs::Request &r = dialogs.requests().first();
    // A description that already shows its whole pattern is kept as it is. "Text Files (*.txt)"
    // names one of its two patterns, so the full set is appended, separated by a blank where the
    // control uses a semicolon.
    QCOMPARE(r.filter, QStringLiteral("Excel Files (*.csv);;Text Files (*.txt) (*.txt *.text);;All Files (*.*)"));
    QCOMPARE(r.values.value(QStringLiteral("Filter")).toString(), dlg.Filter);
    QCOMPARE(r.values.value(QStringLiteral("FilterIndex")).toInt(), 2);
}

void TestCommonDlg::printerPages_data()
{
    QTest::addColumn<QList<int>>("given");   // from, to, min, max
    QTest::addColumn<QList<int>>("offered");
    // Max 3 is below min 5, so max becomes 5 + 1000 = 1005; from and to are raised from 0 to 1.
    QTest::newRow("min 5 max 3") << QList<int>{0, 0, 5, 3} << QList<int>{1, 1, 5, 1005};
    // Equal limits are widened too: 4 + 1000 = 1004. From stays 2 although min is 4, so the range
    // is not fitted to the limits.
    QTest::newRow("min equals max") << QList<int>{2, 7, 4, 4} << QList<int>{2, 7, 4, 1004};
    QTest::newRow("plain") << QList<int>{2, 5, 1, 9} << QList<int>{2, 5, 1, 9};
    // To is raised to from, 3 to 6, and a min of 0 becomes 1.
    QTest::newRow("to below from") << QList<int>{6, 3, 0, 10} << QList<int>{6, 6, 1, 10};
}

void TestCommonDlg::printerPages()
{
    QFETCH(QList<int>, given);
    QFETCH(QList<int>, offered);
    const auto r = CommonDlgRules::printerPages(given[0], given[1], given[2], given[3]);
    // The extra parentheses keep the commas inside the braces from being read as macro argument
    // separators.
    QCOMPARE((QList<int>{r.fromPage, r.toPage, r.minPage, r.maxPage}), offered);
}

void TestCommonDlg::saveAppendsDefaultExtension()
{
    TestSupport::DialogRecorder dialogs;
    dialogs.answer(Dialogs::Ok, QStringLiteral("/tmp/out/price list"));
    dialogs.answer(Dialogs::Ok, QStringLiteral("/tmp/out/price.txt"));
    CommonDlg dlg;
    dlg.DefaultExt = QStringLiteral("htm");
    dlg.Filter = QStringLiteral("HTML (*.htm)|*.htm");
    dlg.DialogTitle = QStringLiteral("Save the list");
    dlg.FileName = QStringLiteral("proposed");
    dlg.InitialDir = QStringLiteral("/tmp/out");
    dlg.ShowSave();
    QCOMPARE(dlg.FileName, QStringLiteral("/tmp/out/price list.htm"));
    // FileNames holds the bare name without its folder, and with the extension that was added.
    QCOMPARE(dlg.FileNames, QStringList{QStringLiteral("price list.htm")});
    // flags works in both directions: the request below carried 2054, and after OK the property
    // holds 512.
    QCOMPARE(dlg.flags, 512);
    const Dialogs::Request &r = dialogs.requests().first();
    QCOMPARE(r.kind, Dialogs::Request::SaveFile);
    QCOMPARE(r.title, QStringLiteral("Save the list"));
    // InitialDir and FileName are joined into one proposed path.
    QCOMPARE(r.defaultText, QStringLiteral("/tmp/out/proposed"));
    QCOMPARE(r.filter, QStringLiteral("HTML (*.htm)"));
    QCOMPARE(r.values.value("Flags").toInt(), 2054);
    // Uses the second queued answer, whose own .txt wins over DefaultExt.
    dlg.ShowSave();
    QCOMPARE(dlg.FileName, QStringLiteral("/tmp/out/price.txt"));
}

void TestCommonDlg::cancelledSaveWithoutCancelError()
{
    TestSupport::DialogRecorder dialogs;
    dialogs.answer(Dialogs::Cancel);
    CommonDlg dlg;
    dlg.FileName = QStringLiteral("proposed.htm");
    dlg.flags = 77;
    dlg.ShowSave();
    // With CancelError off, cancelling is reported by an empty FileName alone; the caller's flags
    // stay at 77.
    QVERIFY(dlg.FileName.isEmpty());
    QCOMPARE(dlg.flags, 77);
}

void TestCommonDlg::cancelledOpenRaises32755()
{
    TestSupport::DialogRecorder dialogs;
    dialogs.answer(Dialogs::Cancel);
    dialogs.answer(Dialogs::Cancel);
    CommonDlg dlg;
    dlg.CancelError = true;
    // Caught by hand because the fields of the error are compared; QFAIL ends the test if nothing
    // is thrown.
    try {
        dlg.ShowOpen();
        QFAIL("no error raised");
    } catch (const CommonDlgRules::DialogCancelled &e) {
        QCOMPARE(e.Number, 32755);
        QCOMPARE(e.Description, QStringLiteral("Cancel was selected."));
        QCOMPARE(e.HelpFile, QStringLiteral("cmdlg98.chm"));
        QVERIFY(!e.Source.isEmpty());
    }
    // The request is recorded even though the call ended in an exception.
    QCOMPARE(dialogs.requests().first().values.value("Flags").toInt(), 6148);
    // The colour dialog obeys CancelError as well; this call takes the second queued Cancel.
    QVERIFY_THROWS_EXCEPTION(CommonDlgRules::DialogCancelled, dlg.ShowColor());
}

void TestCommonDlg::fontRoundTrip()
{
    TestSupport::DialogRecorder dialogs;
    // Italic is answered false while the property is set to true below, so the checks can tell
    // "left alone" from "copied from the answer".
    dialogs.answer(Dialogs::Answer{Dialogs::Ok, {},
                                   {{"FontName", "DejaVu Serif"}, {"FontSizeTenths", 115}, {"FontCharSet", 0},
                                    {"FontColor", 255}, {"Weight", 700}, {"FontItalic", false},
                                    {"FontUnderline", true}, {"FontStrikethru", false}}});
    // Carries only weight and size; 80 tenths must come back as size 8.
    dialogs.answer(Dialogs::Answer{Dialogs::Ok, {}, {{"Weight", 400}, {"FontSizeTenths", 80}}});
    CommonDlg dlg;
    dlg.FontItalic = true;
    dlg.ShowFont();
    QCOMPARE(dialogs.requests().first().values.value("FontCharSet").toInt(), 1);   // 0 opens with the default set
    QCOMPARE(dialogs.requests().first().values.value("FontName").toString(), QStringLiteral("Arial"));
    QCOMPARE(dlg.flags, 74051);
    QCOMPARE(dlg.FontName, QStringLiteral("DejaVu Serif"));
    QCOMPARE(dlg.FontSize, 12);   // 11.5 rounds to 12
    QCOMPARE(dlg.FontColor, 255);
    QVERIFY(dlg.FontBold);
    QVERIFY(dlg.FontItalic);      // weight 700 leaves italic as it was
    QVERIFY(dlg.FontUnderline);
    dlg.ShowFont();
    QVERIFY(!dlg.FontBold);
    QVERIFY(!dlg.FontItalic);     // weight 400 clears both
    QCOMPARE(dlg.FontSize, 8);
}

void TestCommonDlg::fontCancelClearsFlags()
{
    TestSupport::DialogRecorder dialogs;
    dialogs.answer(Dialogs::Cancel);
    dialogs.answer(Dialogs::Cancel);
    CommonDlg dlg;
    dlg.ShowFont();
    // Without CancelError a cancelled font dialog still leaves the flags it was opened with.
    QCOMPARE(dlg.flags, 74051);
    dlg.CancelError = true;
    dlg.ShowFont();   // no error: flags 0 tells the caller
    QCOMPARE(dlg.flags, 0);
    // Cancelling leaves the font name at its starting value.
    QCOMPARE(dlg.FontName, QStringLiteral("Arial"));
}

void TestCommonDlg::printerOffersMinToMinPlus1000()
{
    TestSupport::DialogRecorder dialogs;
    dialogs.answer(Dialogs::Answer{Dialogs::Ok, {}, {{"Copies", 3}}});
    dialogs.answer(Dialogs::Cancel);
    CommonDlg dlg;
    dlg.Min = 5;
    dlg.Max = 3;
    // The printer request passes the caller's flags on unchanged.
    dlg.flags = 0x100;
    dlg.ShowPrinter();
    const QVariantMap &v = dialogs.requests().first().values;
    QCOMPARE(v.value("MinPage").toInt(), 5);
    QCOMPARE(v.value("MaxPage").toInt(), 1005);
    QCOMPARE(v.value("Flags").toInt(), 0x100);
    QCOMPARE(dlg.Copies, 3);
    // As with the font dialog, CancelError here means flags become 0 and nothing is thrown, unlike
    // ShowOpen and ShowColor.
    dlg.CancelError = true;
    dlg.ShowPrinter();
    QCOMPARE(dlg.flags, 0);
}

void TestCommonDlg::colorReturnsValueOrNull()
{
    TestSupport::DialogRecorder dialogs;
    dialogs.answer(Dialogs::Answer{Dialogs::Ok, {}, {{"Color", 0x00336699}}});
    dialogs.answer(Dialogs::Cancel);
    CommonDlg dlg;
    QCOMPARE(dlg.ShowColor().toInt(), 0x00336699);
    // Cancel must be told apart from a chosen colour of 0, which toInt() alone could not do, so
    // the result is a null value.
    QVERIFY(dlg.ShowColor().isNull());
}

TRO_TEST_MAIN(TestCommonDlg)
#include "tst_commondlg.moc"
