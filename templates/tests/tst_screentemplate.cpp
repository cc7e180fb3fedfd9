/*
 * Pins down the text form in which a ScreenTemplate keeps its rows, one line
 * "scrHead,check,row,value,caption" for each row. The tests fill an object with setRow() or
 * read(), then look at single rows or at the text written back. Reading lays the lines over the
 * rows already held and does not clear them first, which several tests depend on. The .dts form
 * wraps each line in quotes, and screenTemplateFromDts() turns it back into text that the normal
 * reading accepts.
 */
#include "templates/layout/ScreenTemplate.h"
#include "testsupport/TestMain.h"

#include <QtTest>

// The screen template text: which lines count, what a line of 4 fields keeps,
// the caption cut at a comma, and the .dts file form.

class tst_ScreenTemplate : public QObject
{
    Q_OBJECT

private slots:
    void readLine_data();
    void readLine();
    void olderTextKeepsLaterRows();
    void rowRange();
    void writeAndReadBack();
    void dtsFile();
};

void tst_ScreenTemplate::readLine_data()
{
    // Row 3 starts as value 1 with caption "Old"; each line is read over it.
    QTest::addColumn<QString>("line");
    // A rejected line is expected to leave value 1 and caption "Old", so a case that expects just
    // these two shows that nothing was taken from the line.
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("caption");
    QTest::newRow("five fields") << "scrHead,check,3,1,Balance" << 1 << "Balance";
    QTest::newRow("hidden") << "scrHead,check,3,0,Balance" << 0 << "Balance";
    // A line without a caption field differs from one with an empty field: this one keeps "Old",
    // while "scrHead,check,3,0," sets the caption to empty.
    QTest::newRow("four fields keep the caption") << "scrHead,check,3,0" << 0 << "Old";
    QTest::newRow("three fields set nothing") << "scrHead,check,3" << 1 << "Old";
    QTest::newRow("caption cut at a comma") << "scrHead,check,3,1,a,b" << 1 << "a";
    QTest::newRow("empty caption") << "scrHead,check,3,0," << 0 << "";
    // Values other than 0 and 1 are kept as they are, but only 1 counts as shown.
    QTest::newRow("greyed value") << "scrHead,check,3,2,Greyed" << 2 << "Greyed";
    QTest::newRow("first field in other case") << "ScrHead,check,3,0,X" << 1 << "Old";
    QTest::newRow("second field other") << "scrHead,checks,3,0,X" << 1 << "Old";
    QTest::newRow("row not a number") << "scrHead,check,three,0,X" << 1 << "Old";
    QTest::newRow("value not a number") << "scrHead,check,3,yes,X" << 1 << "Old";
    // This number does not fit a 32-bit int, so the conversion fails and the line is skipped like
    // one with a word for its row.
    QTest::newRow("row too large") << "scrHead,check,99999999999,0,X" << 1 << "Old";
    QTest::newRow("ten characters") << "scrHead,,," << 1 << "Old";
}

void tst_ScreenTemplate::readLine()
{
    QFETCH(QString, line);
    QFETCH(int, value);
    QFETCH(QString, caption);
    ScreenTemplate t;
    t.setRow(3, 1, QStringLiteral("Old"));
    t.read(line + QStringLiteral("\r\n"));
    QCOMPARE(t.value(3), value);
    QCOMPARE(t.isShown(3), value == 1);
    QCOMPARE(t.caption(3), caption);
    // The single row is the one set above: a skipped line must not add a row of its own, for
    // instance row 0 from a failed conversion.
    QCOMPARE(int(t.rows().size()), 1);
}

void tst_ScreenTemplate::olderTextKeepsLaterRows()
{
    // A text that stops at row 43 leaves rows 44 to 54 as the window had them.
    ScreenTemplate t;
    // All 55 rows start shown with a caption of their own, so a row that the text wrongly touches
    // can be told apart by value and by caption.
    for (int row = 0; row <= 54; ++row)
        t.setRow(row, 1, QStringLiteral("Window %1").arg(row));
    QString text;
    for (int row = 0; row <= 43; ++row)
        text += QStringLiteral("scrHead,check,%1,0,Stored %1\r\n").arg(row);
    t.read(text);
    QCOMPARE(t.caption(43), QStringLiteral("Stored 43"));
    QVERIFY(!t.isShown(43));
    for (int row = 44; row <= 54; ++row) {
        QVERIFY(t.isShown(row));
        QCOMPARE(t.caption(row), QStringLiteral("Window %1").arg(row));
    }
}

void tst_ScreenTemplate::rowRange()
{
    ScreenTemplate t;
    // The limits 0 and 54 are both inclusive. Rows 55 and -1 fall just outside and are dropped,
    // not moved to the nearest valid row.
    t.read(QStringLiteral("scrHead,check,55,1,Beyond\r\nscrHead,check,-1,1,Before\r\nscrHead,check,54,1,Last\r\n"), 0, 54);
    QCOMPARE(int(t.rows().size()), 1);
    QCOMPARE(t.caption(54), QStringLiteral("Last"));
    // The second argument is what caption() returns for a row the template does not hold.
    QCOMPARE(t.caption(55, QStringLiteral("none")), QStringLiteral("none"));
}

void tst_ScreenTemplate::writeAndReadBack()
{
    ScreenTemplate t;
    // Rows are set out of order on purpose: the text lists them by row number, 0 before 5,
    // whatever the order of the calls.
    t.setRow(5, 1, QStringLiteral("Date"));
    t.setRow(0, 1, QStringLiteral("Invoice"));
    t.setRow(23, 0, QStringLiteral("Tax2"));
    t.setRow(12, 1, QStringLiteral("Ship, Via"));      // stored as typed, read back cut
    t.setRow(13, 1, QStringLiteral("Two\r\nlines")); // a caption never makes lines of its own
    const QString text = t.text();
    // The carriage return and the line feed inside a caption each become a blank, hence the two
    // blanks in "Two  lines".
    QCOMPARE(text, QStringLiteral("scrHead,check,0,1,Invoice\r\n"
                                  "scrHead,check,5,1,Date\r\n"
                                  "scrHead,check,12,1,Ship, Via\r\n"
                                  "scrHead,check,13,1,Two  lines\r\n"
                                  "scrHead,check,23,0,Tax2\r\n"));
    const ScreenTemplate back(text);
    QCOMPARE(back.caption(12), QStringLiteral("Ship"));
    QCOMPARE(back.caption(13), QStringLiteral("Two  lines"));
    QVERIFY(!back.isShown(23));
    // The cut at the comma happens once: "Ship, Via" was read as "Ship", so writing and reading
    // again changes nothing more.
    QCOMPARE(ScreenTemplate(back.text()).text(), back.text());
}

void tst_ScreenTemplate::dtsFile()
{
    ScreenTemplate t;
    t.setRow(5, 1, QStringLiteral("Date"));
    t.setRow(45, 0, QStringLiteral("Print without preview"));
    const QString dts = t.dtsText();
    QCOMPARE(dts, QStringLiteral("\"scrHead,check,5,1,Date\"\r\n\"scrHead,check,45,0,Print without preview\"\r\n"));
    // Read back as the import does, also from a file with bare LF line ends,
    // blank lines and an unquoted line.
    QString file = dts;
    // With bare LF ends and the two extra line feeds added below, the file has blank lines between
    // the quoted rows and the unquoted one.
    file.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    file += QStringLiteral("\n\nscrHead,check,7,1,POrder No.\n");
    const ScreenTemplate back(screenTemplateFromDts(file));
    QCOMPARE(back.caption(5), QStringLiteral("Date"));
    QCOMPARE(back.caption(45), QStringLiteral("Print without preview"));
    QVERIFY(!back.isShown(45));
    QCOMPARE(back.caption(7), QStringLiteral("POrder No."));
    // Two rows give exactly two lines, so the line end after the last row does not count as a
    // third.
    QCOMPARE(readScreenTemplateLines(screenTemplateFromDts(dts)).size(), 2);
}

TRO_TEST_GUILESS_MAIN(tst_ScreenTemplate)
#include "tst_screentemplate.moc"
