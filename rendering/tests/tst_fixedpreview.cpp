// Documents and payment receipts laid out in their fixed arrangement into the
// page model, on both engines: pages across documents, the header of an item
// receipt, wrapped description rows and continuation pages, the totals block
// with its blanking rules, payment receipts, and captions from the settings.
#include "core/Module1.h"
#include "database/views/ViewCatalogue.h"
#include "platform/Ini.h"
#include "encoders/tests/PdfTestTools.h"
#include "rendering/FixedPreview.h"
#include "rendering/PdfExport.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QtTest>

using namespace Rendering;

namespace {

QStringList fixedViews()
{
    return viewsWithTheirSources({QStringLiteral("InvPay"), QStringLiteral("OrderSale"), QStringLiteral("POrderPay"),
                        QStringLiteral("ReceivPay"), QStringLiteral("InvoiceDetailq"), QStringLiteral("OrderDetailq"),
                        QStringLiteral("ReceiverDetailq")});
}

// The tests count on details here. Invoice 20 has one line and a payment of 100, which leaves
// 13.25 of its 113.25. Invoice 21 has no line, so a test can add its own or lay out a document
// without rows. There is no invoice 99. Vendor 7 has a first address line only. The invoice line
// keys 1 and 2 are taken.
const char *const fixedRows = R"SQL(
INSERT INTO Company (CompanyKey, CompanyName, BillingAddress1, Phone1) VALUES (1,'Tarvik Shop','1 Harbour Rd','555-0100');
INSERT INTO Customer (CustomerKey, CustomNomer, CompanyName, BillingAddress1, Phone1) VALUES (13,'C-13','Ann Ltd','2 Mill Lane','555-0113');
INSERT INTO Vendor (VendorKey, VendorNomer, CompanyName, BillingAddress1) VALUES (7,'V-7','Bolt Supply','3 Quay St');
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, SubTotal, Shipping, Tax, Tax2, Total, BalanceDue, Comments)
  VALUES (20,'1001',0,'2024-01-10 00:00:00',13,0,104,5,8.25,0,113.25,13.25,'Thank you'),
         (21,'1002',0,'2024-01-11 00:00:00',13,0,0,0,0,0,0,0,NULL),
         (22,'1003',0,'2024-01-12 00:00:00',13,0,0,0,0,0,0,0,NULL);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, InvKey, ProductCode, Description, Taxable, Quantity, UnitPrice, Extention)
  VALUES (1,'1001',20,'BOLT','Bolt','Y',2,1.5,3),(2,'1003',22,'NUT','Nut','N',1.5,2,3);
INSERT INTO Payment (PaymentKey, PaymentNomer, Date, Customer, PaidAmount, Total, Deposit, Comments, Status)
  VALUES (30,'P-1','2024-01-15 00:00:00',13,100,100,0,NULL,0);
INSERT INTO PaymentDetail (PayDetKey, PaymentNomer, InvKey, Payment, InvNomer, BalanceDue, PaidAmount, Status)
  VALUES (1,'P-1',20,'Invoice','1001',113.25,100,0);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, DateReceived, Vendor, VendorInv, POrdNomer, Total, Comments)
  VALUES (40,'R-1',0,'2024-02-01 00:00:00','2024-02-03 00:00:00',7,'B-77','PO-9',250,'Boxed');
INSERT INTO PaymentVen (PaymentKey, PaymentNomer, Date, Customer, PaidAmount, Total, Comments)
  VALUES (50,'VP-1','2024-02-05 00:00:00',7,250,250,'Paid in full');
INSERT INTO PaymentDetailVen (PayDetKey, PaymentNomer, InvKey, Payment, InvNomer, BalanceDue, PaidAmount, Notes)
  VALUES (1,'VP-1',40,'Receive','R-1',0,250,'cheque');
)SQL";

// One run: a fresh program folder (so no settings unless a test writes
// them), an A4 sheet unless told otherwise, English number settings.
struct FixedRun
{
    TestSupport::ProgramDir dir;
    FixedPreview p;

    explicit FixedRun(const QString &kind, QSizeF paper = QSizeF(11906, 16838))
    {
        p.pbRegim = kind;
        // Page breaks depend on the paper, and texts on the number and date settings, so both are
        // fixed here: the expected positions and amounts must not change with the printer or the
        // region of the machine.
        p.printerPaper = [paper] { return paper; };
        p.formats.Locale = QLocale(QLocale::English, QLocale::UnitedStates);
        p.formats.AmountFormat = QStringLiteral("###,##0.00");
        p.formats.PriceFormat = QStringLiteral("###,##0.00");
    }
    // Stores the value under the run's kind, so a setting for Payment is not one for Invoice. Call
    // it before load: Form_Load lays the pages out, and a setting written later would come too
    // late for them.
    void setting(const QString &key, const QString &value)
    {
        modINI::WriteIniValue(dir.file(QStringLiteral("Kestrova.ini")), p.pbRegim, key, value);
    }
    void load(const QList<qint32> &keys)
    {
        p.PrintKeys = keys;
        p.Form_Load();
    }
    // Compares trimmed texts but returns the records as they are, so a test can still see blanks
    // at either end, as in "Boxed ". The walk starts at index 1, as do the other walks over the
    // page lists in these tests; entry 0 is not counted as a printed record.
    QList<PageText> texts(const QString &t) const
    {
        QList<PageText> out;
        for (qsizetype i = 1; i < p.PageTexts.size(); ++i)
            if (p.PageTexts[i].Text.trimmed() == t)
                out << p.PageTexts[i];
        return out;
    }
    // The first match in list order. Without a match it is a default-constructed record and not an
    // error, so a test that needs to know whether the text was printed asks texts or looks at
    // Text.
    PageText text(const QString &t) const { return texts(t).value(0); }
    // The text records at an offset from the margin corner.
    QList<PageText> at(qint32 dx, qint32 dy) const
    {
        // 700 twips is the margin, so dx 7200 and dy 4250 mean Left 7900 and Top 4950. The
        // comparison can be exact because a float holds whole numbers of this size without
        // rounding. Pages are not told apart, so a run of several documents can give several
        // records for one place.
        QList<PageText> out;
        for (qsizetype i = 1; i < p.PageTexts.size(); ++i)
            if (p.PageTexts[i].Left == float(700 + dx) && p.PageTexts[i].Top == float(700 + dy))
                out << p.PageTexts[i];
        return out;
    }
    // Both ends must stand at dx, but the length is not looked at. A divider squeezed to zero
    // length for a hidden column is therefore found as well, and callers compare Y1 and Y2
    // themselves.
    QList<PageShape> verticalsAt(qint32 dx, qint32 page) const
    {
        QList<PageShape> out;
        for (qsizetype i = 1; i < p.PageShapes.size(); ++i)
            if (p.PageShapes[i].X1 == float(700 + dx) && p.PageShapes[i].X2 == float(700 + dx)
                && p.PageShapes[i].Page == page)
                out << p.PageShapes[i];
        return out;
    }
    // The description cells of the lines (left edge dx 1575 or 75) in order.
    QStringList descriptions(qint32 dx = 1575) const
    {
        // The limit of 4900 leaves out the column head at dy 3900 (Top 4600) and lets in the first
        // row at dy 4250 (Top 4950). Rows on a continuation page start at dy 700, above the limit,
        // so use this for documents of one page.
        QStringList out;
        for (qsizetype i = 1; i < p.PageTexts.size(); ++i)
            if (p.PageTexts[i].Left == float(700 + dx) && p.PageTexts[i].Top > 700 + 4200)
                out << p.PageTexts[i].Text;
        return out;
    }
};

// Adds lines "Row 1", "Row 2" and so on, with keys from firstKey upwards. The keys must stay clear
// of 1 and 2, which fixedRows uses, and the texts are numbered so that a test can look a row up by
// its text.
void addLines(const SharedConnectionFixture &fx, const QString &number, qint32 invKey, int count, int firstKey)
{
    for (int i = 0; i < count; ++i)
        fx.exec(QStringLiteral("INSERT INTO InvoiceDetail (InvDetKey, InvNomer, InvKey, ProductCode, Description, Quantity) "
                               "VALUES (?, ?, ?, 'P', ?, 1)"),
                {firstKey + i, number, invKey, QStringLiteral("Row %1").arg(i + 1)});
}

}

// Tests that read the database follow one path: take the engine of the current global row, build a
// fixture with fixedViews, load fixedRows, change rows where needed, then run a FixedRun and
// compare its page model. Expected positions are mostly written as 700, the margin, plus the
// offset inside it, both in twips. Rows must be changed before load, since Form_Load builds the
// page lists the checks read.
class tst_fixedpreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    // With sign set, the first character is kept for the sign: a blank for zero and above, a minus
    // below zero. A fraction under 1 loses the 0 before its point, so -0.25 reads -.25, while zero
    // itself keeps its digit. Without sign the blank is left out.
    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("sign");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 2.0 << true << QStringLiteral(" 2");
        QTest::newRow("fraction") << 7.5 << true << QStringLiteral(" 7.5");
        QTest::newRow("no zero before the point") << 0.5 << true << QStringLiteral(" .5");
        QTest::newRow("negative fraction") << -0.25 << true << QStringLiteral("-.25");
        QTest::newRow("zero") << 0.0 << true << QStringLiteral(" 0");
        QTest::newRow("plain") << 1.5 << false << QStringLiteral("1.5");
    }
    void numberText()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("engine-independent: run once");
        QFETCH(double, value);
        QFETCH(bool, sign);
        QFETCH(QString, text);
        QCOMPARE(FixedPreview::FixedNumberText(value, sign), text);
    }

    // The fixed-layout invoice written as PDF: a sound file whose text holds
    // the captions and amounts.
    void fixedInvoicePdf()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, fixedViews());
        fx.script(QString::fromLatin1(fixedRows));
        FixedRun run(QStringLiteral("Invoice"));
        run.load({20});
        QCOMPARE(run.p.PageCount, 1);
        // Layout and export are two steps: load has filled the page model, and Export writes those
        // pages to the name the callback gives. Both its result and written are checked before the
        // file is read back.
        PdfExport pdf;
        pdf.workFolder = run.dir.path();
        QString error;
        bool written = false;
        const QString target = run.dir.file(QStringLiteral("Invoice1001.pdf"));
        QVERIFY2(pdf.Export(run.p, run.p.PageCount, [&] { return target; }, &error, &written), qPrintable(error));
        QVERIFY(written);
        PDF_QPDF_CHECK(target);
        const QString text = PdfTest::pdfToText(target);
        for (const char *expected : {"1001", "Description:", "Total:", "113.25", "Balance Due:", "Bolt"})
            QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(QStringLiteral("%1 missing in: %2").arg(QLatin1String(expected), text)));
    }

    void documentsRunOnAcrossPages()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, fixedViews());
        fx.script(QString::fromLatin1(fixedRows));
        addLines(fx, QStringLiteral("1002"), 21, 45, 100);

        FixedRun run(QStringLiteral("Invoice"));
        run.load({20, 21, 22});
        // One page for 1001, two for the 45 rows of 1002 and one for 1003, since each document
        // starts on a page of its own.
        QCOMPARE(run.p.PageCount, 4);
        QCOMPARE(run.text(QStringLiteral("1001")).Page, 1);
        QCOMPARE(run.text(QStringLiteral("1002")).Page, 2);
        QCOMPARE(run.text(QStringLiteral("1003")).Page, 4);
        // The page number in this line counts within the document: it says 2 on page 3 of the run,
        // the second page of invoice 1002.
        const QList<PageText> pageLines = run.texts(QStringLiteral("Invoice # 1002      Page  2"));
        QCOMPARE(pageLines.size(), 1);
        QCOMPARE(pageLines[0].Page, 3);
        QCOMPARE(pageLines[0].Alignment, qint16(1));
        QCOMPARE(pageLines[0].Left, 700.0f + 9600);
        QCOMPARE(pageLines[0].Top, 700.0f);
        QCOMPARE(pageLines[0].FontSize, 8.0f);
        QVERIFY(!pageLines[0].Bold);

        // The continuation page: heads at dy 300, the first row at dy 700.
        const QList<PageText> heads = run.texts(QStringLiteral("Description:"));
        QCOMPARE(heads.size(), 4);
        QCOMPARE(heads[1].Page, 2);
        QCOMPARE(heads[1].Top, 700.0f + 3900);
        QCOMPARE(heads[2].Page, 3);
        QCOMPARE(heads[2].Top, 700.0f + 300);

        // Rows by the break rule: a row stays while its top plus two row
        // heights stays above the page bottom (16838 − 700).
        const PageText first = run.text(QStringLiteral("Row 1"));
        const PageText second = run.text(QStringLiteral("Row 2"));
        QCOMPARE(first.Top, 700.0f + 4250);
        const float h = second.Top - first.Top;
        QVERIFY(h > 100);
        int lastOnPage2 = 0;
        for (int i = 1; i <= 45; ++i)
            if (run.text(QStringLiteral("Row %1").arg(i)).Page == 2)
                lastOnPage2 = i;
        QVERIFY(lastOnPage2 > 1 && lastOnPage2 < 45);
        const PageText last = run.text(QStringLiteral("Row %1").arg(lastOnPage2));
        // The last row kept obeys the rule, and the row after it, one h lower, would break it.
        // With h at 250, say, row 43 stands at 4950 + 42 * 250 = 15450: 15450 + 500 is below
        // 16138, but 15450 + 750 is not, so row 44 moves.
        QVERIFY(last.Top + 2 * h < 16138);
        QVERIFY(last.Top + 3 * h >= 16138);
        const PageText moved = run.text(QStringLiteral("Row %1").arg(lastOnPage2 + 1));
        QCOMPARE(moved.Page, 3);
        QCOMPARE(moved.Top, 700.0f + 700);
        // The lines' values: quantity as a plain number, price and extension formatted.
        QCOMPARE(run.at(7200, 4250).value(0).Text, QStringLiteral("2"));
        QCOMPARE(run.at(8430, 4250).value(0).Text, QStringLiteral("1.50"));
        QCOMPARE(run.at(9750, 4250).value(0).Text, QStringLiteral("3.00"));
        QCOMPARE(run.at(5745, 4250).value(0).Text, QStringLiteral("Y"));

        // A key without a row keeps its empty page.
        FixedRun gap(QStringLiteral("Invoice"));
        // Key 99 is in no invoice row, yet it takes page 2, so 1003 stands on page 3 and the pages
        // still match the order of the keys.
        gap.load({20, 99, 22});
        QCOMPARE(gap.p.PageCount, 3);
        QCOMPARE(gap.text(QStringLiteral("1003")).Page, 3);
        QVERIFY(PageLists::OnPage(gap.p.PageTexts, 2).isEmpty());
        QVERIFY(PageLists::OnPage(gap.p.PageShapes, 2).isEmpty());
    }

    void itemReceiptHeader()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, fixedViews());
        fx.script(QString::fromLatin1(fixedRows));
        // Receipt R-1 has no line in fixedRows, so this test adds one of its own: 10 received at a
        // cost of 2.5, which the line shows as 25.00.
        fx.exec(QStringLiteral("INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductCode, Description, Taxable, "
                               "ToDayReceiv, Costs, Status) VALUES (1, 'R-1', 'BOLT', 'Bolt', 'N', 10, 2.5, 0)"));
        FixedRun run(QStringLiteral("Receiver"));
        run.load({40});
        QCOMPARE(run.p.PageCount, 1);
        const PageText po = run.text(QStringLiteral("Purchase Order #:"));
        QCOMPARE(po.Top, 700.0f + 1185);
        QCOMPARE(po.Alignment, qint16(1));
        QVERIFY(po.Bold);
        QCOMPARE(run.text(QStringLiteral("PO-9")).Top, 700.0f + 1185);
        QCOMPARE(run.text(QStringLiteral("PO-9")).Left, 700.0f + 9500);
        QCOMPARE(run.text(QStringLiteral("Date Received:")).Top, 700.0f + 1485);
        // The row holds two dates, 2024-02-01 in Date and 2024-02-03 in DateReceived. 2/3/24 is
        // the second in the US short form, so a mix-up of the two would show here.
        QCOMPARE(run.text(QStringLiteral("2/3/24")).Top, 700.0f + 1485);
        const PageText vi = run.text(QStringLiteral("Vendor Invoice:"));
        QCOMPARE(vi.Left, 700.0f + 4335);
        QCOMPARE(vi.Top, 700.0f + 2115);
        QCOMPARE(run.text(QStringLiteral("B-77")).Left, 700.0f + 6105);
        QVERIFY(run.texts(QStringLiteral("Ship to:")).isEmpty());
        QCOMPARE(run.text(QStringLiteral("Vendor:")).Top, 700.0f + 1845);
        QCOMPARE(run.text(QStringLiteral("Bolt Supply")).Top, 700.0f + 1845);
        QCOMPARE(run.text(QStringLiteral("V-7")).Left, 700.0f + 7605);
        QCOMPARE(run.text(QStringLiteral("Receiver")).Left, 700.0f + 8000);
        QCOMPARE(run.p.PagePictures.size(), 2);
        QCOMPARE(run.text(QStringLiteral("Product Code:")).Left, 700.0f + 45);
        QCOMPARE(run.verticalsAt(1515, 1).value(0).Y2, 700.0f + 4200);
        // Its line: quantity received, cost and their product.
        QCOMPARE(run.at(7200, 4250).value(0).Text, QStringLiteral("10"));
        QCOMPARE(run.at(9750, 4250).value(0).Text, QStringLiteral("25.00"));

        FixedRun hidden(QStringLiteral("Receiver"));
        // With both settings on, the product code head is gone, its divider is drawn with no
        // length, one of the two pictures is missing and the description starts at dx 75 instead
        // of 1575.
        hidden.setting(QStringLiteral("Check0"), QStringLiteral("1"));
        hidden.setting(QStringLiteral("Check7"), QStringLiteral("1"));
        hidden.load({40});
        QVERIFY(hidden.texts(QStringLiteral("Product Code:")).isEmpty());
        QCOMPARE(hidden.at(45, 3900).value(0).Text, QString());
        QCOMPARE(hidden.text(QStringLiteral("Description:")).Left, 700.0f + 2100);
        const PageShape divider = hidden.verticalsAt(1515, 1).value(0);
        QCOMPARE(divider.Y1, 700.0f + 3800);
        QCOMPARE(divider.Y2, 700.0f + 3800);
        QCOMPARE(divider.LineWidth, 2.0f);
        QCOMPARE(hidden.p.PagePictures.size(), 1);
        // The description moves to the code's place.
        QCOMPARE(hidden.at(75, 4250).value(0).Text, QStringLiteral("Bolt"));
    }

    // A receipt keeps no bill-to lines of its own: it prints its vendor's
    // whole address under the vendor's name, packed as an invoice packs a
    // customer's. Up to four lines keep their 240 twips; five share the room
    // down to the rule above the terms as an invoice's five bill-to lines
    // do, no line over the next by more than a hair (15 twips).
    void itemReceiptPrintsTheVendorsWholeAddress_data()
    {
        QTest::addColumn<QStringList>("parts"); // lines 2 to 4, city, state, postal code, country
        QTest::addColumn<QStringList>("lines");
        // The first address line is not among the parts: 3 Quay St comes from fixedRows. Blank
        // parts leave no empty line, and city, state and postal code each get their own, but a
        // country joins the postal code, so in the second case six values make five lines.
        QTest::newRow("city and postal code")
            << QStringList{"", "", "", "Dayton", "", "45402", ""} << QStringList{"3 Quay St", "Dayton", "45402"};
        QTest::newRow("five lines")
            << QStringList{"Gate 2", "", "", "Dayton", "OH", "45402", "USA"}
            << QStringList{"3 Quay St", "Gate 2", "Dayton", "OH", "45402, USA"};
    }
    void itemReceiptPrintsTheVendorsWholeAddress()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(QStringList, parts);
        QFETCH(QStringList, lines);
        SharedConnectionFixture fx(engine, fixedViews());
        fx.script(QString::fromLatin1(fixedRows));
        fx.exec(QStringLiteral("UPDATE Vendor SET BillingAddress2=?, BillingAddress3=?, BillingAddress4=?, BillingCity=?, "
                               "BillingState=?, BillingPostalCode=?, BillingCountry=? WHERE VendorKey=7"),
                {parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6]});
        FixedRun run(QStringLiteral("Receiver"));
        run.load({40});
        float above = 700 + 1845, em = 0; // the vendor's name
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const PageText t = run.text(lines[i]);
            QVERIFY2(!t.Text.isEmpty(), qPrintable(lines[i] + QStringLiteral(" is not printed")));
            QCOMPARE(t.Left, 700.0f + 810);
            // Up to four lines stand at fixed places, dy 2130, 2370, 2610 and 2850. For five lines
            // that spacing would put the last at dy 3090, and even at 8 points, 160 twips high, it
            // would reach 3250, past the rule at 3135. So for five only the overlap and the end
            // are checked.
            if (lines.size() <= 4)
                QCOMPARE(t.Top, 700.0f + 2130 + float(i) * 240);
            // FontSize is in points and a point is 20 twips, so a line of 8 points needs 160. The
            // 15 is the overlap that is allowed.
            QVERIFY2(t.Top + 15 >= above + t.FontSize * 20, qPrintable(lines[i]));
            above = t.Top;
            em = t.FontSize * 20;
        }
        // The last line stands above the rule over "Payment Terms:".
        QVERIFY2(above + em <= 700 + 3135, "the last address line runs into the rule above the terms");
    }

    void descriptionsWrap_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("pieces"); // empty: checked by the rule of its row below
        QTest::newRow("fits") << QStringLiteral("Bolt") << QStringList{QStringLiteral("Bolt")};
        // The carriage return and the line feed each become a blank. The row breaks between them,
        // so one ends the first piece and the other starts the second.
        QTest::newRow("carriage return and line feed") << QStringLiteral("Bolt\r\nM8")
                                                       << QStringList{QStringLiteral("Bolt "), QStringLiteral(" M8")};
        // The only blank of the first row stands before a number sign: no
        // break there, a hard cut further on.
        QTest::newRow("number sign stays with its word")
            << QStringLiteral("Gasket-kit-pump #4471-B-complete-with-seals-and-bolts-and-nuts-and-washers") << QStringList();
        // A comma early on does not break the first row; the continuation
        // breaks at the next comma.
        QTest::newRow("commas break continuations only")
            << (QStringLiteral("ab,") + QString(50, QLatin1Char('c')) + QStringLiteral(",") + QString(50, QLatin1Char('d')))
            << QStringList();
    }
    void descriptionsWrap()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(QString, description);
        QFETCH(QStringList, pieces);
        SharedConnectionFixture fx(engine, fixedViews());
        fx.script(QString::fromLatin1(fixedRows));
        fx.exec(QStringLiteral("UPDATE InvoiceDetail SET Description = ? WHERE InvDetKey = 1"), {description});
        FixedRun run(QStringLiteral("Invoice"));
        run.load({20});
        const QStringList got = run.descriptions();
        const QByteArray shown = got.join(QLatin1Char('/')).toUtf8();
        // Where the pieces are given, they must match exactly, blanks included. For the others no
        // exact cut is given: only the break rules are tested, and joining the pieces must give
        // the description back with no character lost or added.
        if (!pieces.isEmpty()) {
            QCOMPARE(got, pieces);
        } else {
            QVERIFY2(got.size() > 1, shown.constData());
            QCOMPARE(got.join(QString()), description);
            if (description.contains(QLatin1Char('#'))) {
                for (const QString &piece : got)
                    QVERIFY2(!piece.startsWith(QLatin1Char('#')), shown.constData());
                // The blank before the number sign is character 16, so a first piece longer than
                // 16 was not broken there.
                QVERIFY2(got[0].size() > 16, shown.constData());
            } else {
                // The first comma is character 3 and must not end the first piece. The second
                // piece does end with a comma, the one after the 50 c's, which leaves the d's for
                // at least one more piece.
                QVERIFY2(got.size() > 2, shown.constData());
                QVERIFY2(got[0].size() > 3, shown.constData());
                QVERIFY2(got[1].endsWith(QLatin1Char(',')), shown.constData());
            }
        }
        // The row rule stands under the last piece, the next row's place.
        float lastTop = 0;
        // Finds the lowest piece of the description; the next loop finds the last thin horizontal
        // line that ends at dx 9750. That rule must lie under all the pieces, not just under the
        // first. The divider count after it is one for the head row plus one for each piece, so a
        // description in three pieces gives 4.
        for (qsizetype i = 1; i < run.p.PageTexts.size(); ++i)
            if (run.p.PageTexts[i].Left == 700.0f + 1575 && run.p.PageTexts[i].Top > 4900)
                lastTop = std::max(lastTop, run.p.PageTexts[i].Top);
        float ruleY = 0;
        for (qsizetype i = 1; i < run.p.PageShapes.size(); ++i) {
            const PageShape &s = run.p.PageShapes[i];
            if (s.LineWidth == 1 && s.Y1 == s.Y2 && s.X2 == 700.0f + 9750)
                ruleY = s.Y1;
        }
        QVERIFY(ruleY > lastTop);
        // Every row of the line has its dividers, one set per row.
        QCOMPARE(run.verticalsAt(6210, 1).size(), 1 + got.size());
    }

    void totalsBlock()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, fixedViews());
        fx.script(QString::fromLatin1(fixedRows));
        // Each figure tests its own format: the discounts 7.5 and 0.5 as plain numbers (0.5
        // without its zero), the tax rate with three decimals, so 8.25 reads 8.250 %. Invoice 22
        // gets no tax rate, and the caption is then left out as well.
        fx.exec(QStringLiteral("UPDATE Invoice SET DiscountProc = 7.5, Discount = 7.5, TaxRate = 8.25 WHERE InvKey = 20"));
        fx.exec(QStringLiteral("UPDATE Invoice SET DiscountProc = 0.5, Comments = ? WHERE InvKey = 22"),
                {QStringLiteral("Boxed\r\nFragile")});
        FixedRun run(QStringLiteral("Invoice"));
        run.load({20, 22});
        QCOMPARE(run.text(QStringLiteral("7.5 %")).Left, 700.0f + 7000);
        QCOMPARE(run.text(QStringLiteral(".5 %")).Page, 2);
        QCOMPARE(run.text(QStringLiteral("8.250 %")).Alignment, qint16(1));
        QCOMPARE(run.text(QStringLiteral("Tax Rate %:")).Page, 1);
        QCOMPARE(run.texts(QStringLiteral("Tax Rate %:")).size(), 1); // no rate on the second
        QCOMPARE(run.text(QStringLiteral("113.25")).Left, 700.0f + 9750);
        // Paid amount from the paid view: 100 applied by the payment.
        QCOMPARE(run.text(QStringLiteral("100.00")).Page, 1);
        const PageText comment = run.text(QStringLiteral("Thank you"));
        const PageText caption = run.text(QStringLiteral("Comments:"));
        QCOMPARE(comment.Top - caption.Top, 400.0f); // dy 450 against dy 50
        // Two comment lines at L and 2 L below the block's top, split at the
        // line break, which becomes two blanks.
        const QList<PageText> comments2 = run.texts(QStringLiteral("Comments:"));
        QCOMPARE(comments2.size(), 2);
        // The lookup trims only while it searches, so the records still hold the blanks: the
        // carriage return stays as a blank behind Boxed and the line feed as one before Fragile.
        const PageText boxed = run.text(QStringLiteral("Boxed"));
        const PageText fragile = run.text(QStringLiteral("Fragile"));
        QCOMPARE(boxed.Text, QStringLiteral("Boxed "));
        QCOMPARE(fragile.Text, QStringLiteral(" Fragile"));
        const float L = fragile.Top - boxed.Top;
        QVERIFY(L > 60);
        // The caption stands 50 below the top of the block, so its Top less 50 is that top. With L
        // as the line height, Boxed is at L and Fragile at 2 L, unlike the one-line comment of
        // invoice 20, which sits at 450.
        QCOMPARE(boxed.Top - (comments2[1].Top - 50), L);
        // Invoice 22 has 0 in its amounts, and the captions are printed all the same, hence two of
        // each.
        for (const char *c : {"Sub Total:", "Shipping:", "Tax2:", "Total:", "Paid Amount:", "Balance Due:"})
            QCOMPARE(run.texts(QLatin1String(c)).size(), 2);

        // An item receipt: comments and total only, the total even when hidden.
        FixedRun receipt(QStringLiteral("Receiver"));
        // The setting takes away the caption only: "Total:" must not be found, while 250.00 still
        // stands 285 below the top of the block.
        receipt.setting(QStringLiteral("Check9"), QStringLiteral("1"));
        receipt.load({40});
        const PageText comments = receipt.text(QStringLiteral("Comments:"));
        const float c = comments.Top - 50;
        const PageText total = receipt.text(QStringLiteral("250.00"));
        QCOMPARE(total.Top - c, 285.0f);
        QVERIFY(receipt.texts(QStringLiteral("Total:")).isEmpty());
        for (const char *none : {"Sub Total:", "Shipping:", "Tax2:", "Paid Amount:", "Balance Due:"})
            QVERIFY(receipt.texts(QLatin1String(none)).isEmpty());

        // A block that does not fit moves to a new page with its page line.
        FixedRun short_(QStringLiteral("Invoice"), QSizeF(12240, 6500));
        // The page ends at 6500 less the margin of 700, at 5800. Invoice 21 has no lines, and rows
        // would start at 4950, which leaves about 850 twips, too little for the block.
        short_.load({21});
        QCOMPARE(short_.p.PageCount, 2);
        const PageText pageLine = short_.text(QStringLiteral("Invoice # 1002      Page  2"));
        QCOMPARE(pageLine.Page, 2);
        QCOMPARE(short_.text(QStringLiteral("Comments:")).Top, 700.0f + 300 + 50);
        QCOMPARE(short_.text(QStringLiteral("Comments:")).Page, 2);
    }

    void paymentReceipts()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, fixedViews());
        fx.script(QString::fromLatin1(fixedRows));
        FixedRun ven(QStringLiteral("PaymentVen"));
        ven.load({50});
        QCOMPARE(ven.p.PageCount, 1);
        QCOMPARE(ven.text(QStringLiteral("PaymentVen")).Left, 700.0f + 8000);
        QCOMPARE(ven.text(QStringLiteral("VP-1")).Left, 700.0f + 9510);
        // The caption is "Customer:" for a vendor payment too, and the PaymentVen row keeps the
        // vendor's key in its Customer column; the name printed beside the caption is the
        // vendor's.
        QCOMPARE(ven.text(QStringLiteral("Customer:")).Top, 700.0f + 1725);
        QCOMPARE(ven.text(QStringLiteral("Bolt Supply")).Left, 700.0f + 1215);
        QCOMPARE(ven.text(QStringLiteral("V-7")).Left, 700.0f + 8500);
        QCOMPARE(ven.text(QStringLiteral("Receive")).Top, 700.0f + 4090 + 50);
        QCOMPARE(ven.text(QStringLiteral("cheque")).Left, 700.0f + 7000);
        // A short comment stays one element at c + 450, c where the rows ended.
        const PageText comment = ven.text(QStringLiteral("Paid in full"));
        const PageText caption = ven.text(QStringLiteral("Comments:"));
        QCOMPARE(comment.Top - caption.Top, 400.0f);

        // Many applied documents continue on a second page.
        for (int i = 0; i < 60; ++i)
            fx.exec(QStringLiteral("INSERT INTO PaymentDetail (PayDetKey, PaymentNomer, InvKey, Payment, InvNomer, PaidAmount) "
                                   "VALUES (?, 'P-1', 0, 'Invoice', ?, 1)"),
                    {100 + i, QStringLiteral("N%1").arg(i)});
        FixedRun pay(QStringLiteral("Payment"));
        pay.setting(QStringLiteral("Check0"), QStringLiteral("1"));
        pay.load({30});
        QVERIFY(pay.p.PageCount >= 2);
        const PageText pageLine = pay.text(QStringLiteral("Payment # P-1      Page  2"));
        QCOMPARE(pageLine.Page, 2);
        QCOMPARE(pageLine.Left, 700.0f + 9600);
        QCOMPARE(pageLine.Top, 700.0f);
        // Check0 blanks the document and number columns; the head row loses its
        // divider, the rows keep one of zero length.
        QVERIFY(pay.texts(QStringLiteral("Document")).isEmpty());
        QVERIFY(pay.texts(QStringLiteral("N0")).isEmpty());
        for (const PageShape &s : pay.verticalsAt(2250, 1))
            QCOMPARE(s.Y1, s.Y2);
        const QList<PageText> heads = pay.texts(QStringLiteral("Applied Amount"));
        QCOMPARE(heads.size(), 2);
        QCOMPARE(heads[1].Top, 700.0f + 300);
        QVERIFY(heads[1].Bold);
        // The first continued row at dy 700.
        bool found = false;
        // The row is looked up by its place, since Check0 has blanked the number it could be known
        // by. dy 700 is 400 below the repeated heads, as on an invoice's continuation page.
        for (qsizetype i = 1; i < pay.p.PageTexts.size(); ++i)
            if (pay.p.PageTexts[i].Page == 2 && pay.p.PageTexts[i].Left == 700.0f + 6780
                && pay.p.PageTexts[i].Top == 700.0f + 700)
                found = true;
        QVERIFY(found);
    }

    // The receipt's kind of payment: the kind the row keeps where it holds
    // one, else the name of its payment method; and the party by its company
    // name, or by its full name where the company name is blank.
    void paymentKindAndParty_data()
    {
        // Methods 1 and 2 are the keys of Cash and Check that the test inserts, and 0 matches
        // neither. Parties 13 and 7 come from fixedRows; 14, 15 and 8 are added with a company
        // name that is null, blanks or empty, so each way of being blank is covered.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("paymentKind");
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("party");
        QTest::addColumn<QString>("kindShown");
        QTest::addColumn<QString>("partyShown");
        const QVariant none{};
        QTest::newRow("method by its name") << "Payment" << none << 2 << 13 << "Check" << "Ann Ltd";
        QTest::newRow("kind kept where set") << "Payment" << QVariant(QStringLiteral("Wire")) << 2 << 13 << "Wire"
                                             << "Ann Ltd";
        QTest::newRow("blank kind") << "Payment" << QVariant(QStringLiteral("  ")) << 1 << 13 << "Cash" << "Ann Ltd";
        QTest::newRow("neither") << "Payment" << none << 0 << 13 << "" << "Ann Ltd";
        QTest::newRow("customer without a company name") << "Payment" << none << 1 << 14 << "Cash" << "Bo Hart";
        QTest::newRow("company name of blanks") << "Payment" << none << 1 << 15 << "Cash" << "Cy Dale";
        QTest::newRow("vendor payment") << "PaymentVen" << none << 2 << 7 << "Check" << "Bolt Supply";
        QTest::newRow("vendor without a company name") << "PaymentVen" << none << 2 << 8 << "Check" << "Dee Supply";
    }
    void paymentKindAndParty()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(QString, kind);
        QFETCH(QVariant, paymentKind);
        QFETCH(int, method);
        QFETCH(int, party);
        QFETCH(QString, kindShown);
        QFETCH(QString, partyShown);
        SharedConnectionFixture fx(engine, fixedViews());
        fx.script(QString::fromLatin1(fixedRows));
        fx.script(QStringLiteral(
            "INSERT INTO PaymentMethod (PKey, PaymentMethod) VALUES (1,'Cash'),(2,'Check');"
            "INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName) VALUES (14,'Bo Hart','Bo Hart',NULL),"
            "(15,'Cy Dale','Cy Dale','   ');"
            "INSERT INTO Vendor (VendorKey, VendorNomer, FullName, CompanyName) VALUES (8,'Dee Supply','Dee Supply','');"));
        // kind serves twice, as the table the row goes into and as the kind the preview runs with.
        // Both tables keep the party in a column named Customer, so one statement does for
        // customers and vendors.
        fx.exec(QStringLiteral("INSERT INTO %1 (PaymentKey, PaymentNomer, Date, Customer, PaidAmount, Total, PaymentKind, "
                               "PaymentMethod) VALUES (60,'P-60','2024-03-01 00:00:00',?,10,10,?,?)")
                    .arg(kind),
                {party, paymentKind, method});
        FixedRun run(kind);
        run.load({60});
        QCOMPARE(run.at(7170, 2265).value(0).Text, kindShown);
        QCOMPARE(run.at(1215, 1725).value(0).Text, partyShown);
    }

    void captionsFromSettings_data()
    {
        // A missing key and a stored blank mean different things: the first gives the default
        // caption, the second an empty one. dx and dy say where the caption must stand, and
        // printKey picks a document that exists for the kind, invoice 20 or payment 30.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored"); // "-" : missing
        QTest::addColumn<qint32>("dx");
        QTest::addColumn<qint32>("dy");
        QTest::addColumn<qint32>("printKey");
        QTest::addColumn<QString>("shown");
        QTest::newRow("missing: the default") << QStringLiteral("Invoice") << QStringLiteral("Label3") << QStringLiteral("-") << 8000 << 885 << 20 << QStringLiteral("Date:");
        QTest::newRow("a single blank: nothing") << QStringLiteral("Invoice") << QStringLiteral("Label3") << QStringLiteral(" ") << 8000 << 885 << 20 << QStringLiteral("");
        QTest::newRow("own caption") << QStringLiteral("Invoice") << QStringLiteral("Label6") << QStringLiteral("Tax Invoice") << 8000 << 405 << 20 << QStringLiteral("Tax Invoice");
        QTest::newRow("payment, blank") << QStringLiteral("Payment") << QStringLiteral("Label0") << QStringLiteral(" ") << 30 << 1725 << 30 << QStringLiteral("");
        QTest::newRow("payment, own caption") << QStringLiteral("Payment") << QStringLiteral("Label4") << QStringLiteral("Paid by:") << 7125 << 2265 << 30 << QStringLiteral("Paid by:");
    }
    void captionsFromSettings()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(qint32, dx);
        QFETCH(qint32, dy);
        QFETCH(qint32, printKey);
        QFETCH(QString, shown);
        SharedConnectionFixture fx(engine, fixedViews());
        fx.script(QString::fromLatin1(fixedRows));
        FixedRun run(kind);
        if (stored != QLatin1String("-"))
            run.setting(key, stored);
        run.load({printKey});
        QList<PageText> found;
        for (qsizetype i = 1; i < run.p.PageTexts.size(); ++i)
            if (run.p.PageTexts[i].Left == float(700 + dx) && run.p.PageTexts[i].Top == float(700 + dy)
)
                found << run.p.PageTexts[i];
        // The record must exist even where its caption is blank, so an empty text passes only when
        // it was really laid out at that place.
        QVERIFY(!found.isEmpty());
        QCOMPARE(found[0].Text.trimmed(), shown);
    }
};

// The test class is declared in this source file, so the moc output for it is included here, after
// the main function macro.
TRO_TEST_MAIN(tst_fixedpreview)
#include "tst_fixedpreview.moc"
