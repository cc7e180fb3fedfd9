// Customer and vendor statements in the fixed layout, on both engines: which
// documents and payments a period shows, the two balances, the list totals,
// the switches that blank columns, a wrapped comment, continuation pages with
// their heads and page labels, and the footer.
#include "core/Module1.h"
#include "database/views/ViewCatalogue.h"
#include "platform/Ini.h"
#include "rendering/FixedPreview.h"
#include "rendering/PagePainting.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QtTest>

using namespace Rendering;

namespace {

QStringList statementViews()
{
    return viewsWithTheirSources({QStringLiteral("CustomerBalance"), QStringLiteral("VendorBalance"),
                        QStringLiteral("PaymentDetaili"), QStringLiteral("PaymentDetailVenR")});
}

// Customer 13 over February 2024: one invoice before the period, invoices on
// its first and last day, a cancelled invoice and a sales receipt (neither
// counts anywhere), an invoice without status (listed, not in the balances);
// a payment before the period and one of 100 of which 60 applied.
const char *const statementRows = R"SQL(
INSERT INTO Company (CompanyKey, CompanyName, BillingAddress1, Phone1) VALUES (1,'Tarvik Shop','1 Harbour Rd','555-0100');
INSERT INTO Customer (CustomerKey, CustomNomer, CompanyName, FullName, BillingAddress1, Phone1)
  VALUES (13,'C-13','Ann Ltd','Ann','2 Mill Lane','555-0113'), (14,'C-14','  ','Bare Name','','');
INSERT INTO Vendor (VendorKey, VendorNomer, CompanyName, FullName, BillingAddress1) VALUES (7,'V-7','Bolt Supply','Bolt','3 Quay St');
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, Comments) VALUES
  (1,'I-1',0,'2024-01-20 00:00:00',13,0,100,NULL),
  (2,'I-2',0,'2024-02-01 00:00:00',13,0,200,'First'),
  (3,'I-3',0,'2024-02-29 00:00:00',13,0,50,NULL),
  (4,'I-4',0,'2024-02-10 00:00:00',13,2,999,NULL),
  (5,'I-5',1,'2024-02-11 00:00:00',13,0,888,NULL),
  (6,'I-6',0,'2024-02-12 00:00:00',13,NULL,30,NULL);
INSERT INTO Payment (PaymentKey, PaymentNomer, Date, Customer, PaidAmount, Total, Deposit, Comments, Status) VALUES
  (30,'P-1','2024-01-05 00:00:00',13,40,40,0,NULL,0),
  (31,'P-2','2024-02-15 00:00:00',13,100,60,40,'Cheque',0);
INSERT INTO PaymentDetail (PayDetKey, PaymentNomer, InvKey, Payment, InvNomer, PaidAmount, Status)
  VALUES (1,'P-2',2,'Invoice','I-2',60,0);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Vendor, Total, Status, Comments)
  VALUES (40,'R-1',0,'2024-02-03 00:00:00',7,250,0,'Boxed');
)SQL";

struct StatementRun
{
    TestSupport::ProgramDir dir;
    FixedPreview p;

    explicit StatementRun(const QString &kind)
    {
        p.pbRegim = kind;
        p.pbDateFrom = QStringLiteral("02/01/24");
        p.pbDateTo = QStringLiteral("02/29/24");
        p.printerPaper = [] { return QSizeF(11906, 16838); };
        p.formats.Locale = QLocale(QLocale::English, QLocale::UnitedStates);
        p.formats.AmountFormat = QStringLiteral("###,##0.00");
        p.formats.PriceFormat = QStringLiteral("###,##0.00");
    }
    void setting(const QString &key, const QString &value)
    {
        modINI::WriteIniValue(dir.file(QStringLiteral("Kestrova.ini")), p.pbRegim, key, value);
    }
    void load(const QList<qint32> &keys)
    {
        p.PrintKeys = keys;
        p.Form_Load();
    }
    // The texts of a row of the page (offset dy from the margin), by column.
    QStringList row(qint32 dy, qint32 page = 1) const
    {
        QStringList out;
        for (qsizetype i = 1; i < p.PageTexts.size(); ++i)
            if (p.PageTexts[i].Top == float(700 + dy) && p.PageTexts[i].Page == page)
                out << p.PageTexts[i].Text;
        return out;
    }
    QList<PageText> texts(const QString &t) const
    {
        QList<PageText> out;
        for (qsizetype i = 1; i < p.PageTexts.size(); ++i)
            if (p.PageTexts[i].Text.trimmed() == t)
                out << p.PageTexts[i];
        return out;
    }
    PageText text(const QString &t) const { return texts(t).value(0); }
    // The value written right of a caption on the same line.
    QString valueRightOf(const QString &caption) const
    {
        const PageText c = text(caption);
        for (qsizetype i = 1; i < p.PageTexts.size(); ++i)
            if (p.PageTexts[i].Top == c.Top && p.PageTexts[i].Left > c.Left && p.PageTexts[i].Page == c.Page)
                return p.PageTexts[i].Text;
        return {};
    }
};

}

class tst_fixedstatement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    // Balances count approved invoices (type 0) and what payments paid;
    // the list shows the period's invoices, both ends included, without
    // cancelled ones and sales receipts, with what was applied to each.
    void customerStatement()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, statementViews());
        fx.script(QString::fromLatin1(statementRows));
        StatementRun run(QStringLiteral("Customer"));
        run.load({13});
        QCOMPARE(run.p.PageCount, 1);
        QCOMPARE(run.valueRightOf(QStringLiteral("Begining balance:")), QStringLiteral("60.00"));
        QCOMPARE(run.valueRightOf(QStringLiteral("Current balance:")), QStringLiteral("210.00"));
        QCOMPARE(run.text(QStringLiteral("Statement")).Left, 700.0f + 5000);
        QCOMPARE(run.text(QStringLiteral("Customer :  Ann Ltd")).Top, 700.0f + 1900);
        QCOMPARE(run.text(QStringLiteral("Tarvik Shop")).Top, 700.0f + 350);
        QVERIFY(run.text(QStringLiteral("Tarvik Shop")).Bold);
        QCOMPARE(run.text(QStringLiteral("Invoice #")).Left, 700.0f + 2200);
        QCOMPARE(run.text(QStringLiteral("Invoice #")).Alignment, qint16(1));

        // The rows by date: I-2 (60 paid), I-6, I-3; then the totals row.
        QVERIFY(run.texts(QStringLiteral("I-1")).isEmpty());
        QVERIFY(run.texts(QStringLiteral("I-4")).isEmpty());
        QVERIFY(run.texts(QStringLiteral("I-5")).isEmpty());
        const PageText first = run.text(QStringLiteral("I-2"));
        QCOMPARE(first.Left, 700.0f + 1300);
        QCOMPARE(first.Top, 700.0f + 3800 + 50);
        const QStringList firstRow = run.row(3800 + 50);
        QVERIFY(firstRow.contains(QStringLiteral("First")));
        QVERIFY(firstRow.contains(QStringLiteral("200.00")));
        QVERIFY(firstRow.contains(QStringLiteral("60.00")));
        QVERIFY(firstRow.contains(QStringLiteral("140.00")));
        QVERIFY(run.text(QStringLiteral("I-6")).Top < run.text(QStringLiteral("I-3")).Top);
        QList<PageText> totalRows;
        for (const PageText &t : run.texts(QStringLiteral("Total")))
            if (t.Left == 700.0f + 1500)
                totalRows << t;
        QCOMPARE(totalRows.size(), 2);
        const PageText total = totalRows[0];
        QVERIFY(total.Bold);
        QStringList totals = run.row(qint32(total.Top) - 700);
        QVERIFY(totals.contains(QStringLiteral("280.00")));
        QVERIFY(totals.contains(QStringLiteral("220.00")));

        // The payment of the period: applied 60, paid 100, deposit 40, twice
        // (row and totals).
        const PageText pay = run.text(QStringLiteral("P-2"));
        QVERIFY(pay.Top > total.Top);
        const QStringList payRow = run.row(qint32(pay.Top) - 700);
        QVERIFY(payRow.contains(QStringLiteral("Cheque")));
        QCOMPARE(payRow.mid(payRow.size() - 3), (QStringList{"60.00", "100.00", "40.00"}));
        const PageText payTotal = totalRows[1];
        QVERIFY(payTotal.Top > pay.Top);
        totals = run.row(qint32(payTotal.Top) - 700);
        QCOMPARE(totals.mid(totals.size() - 3), (QStringList{"60.00", "100.00", "40.00"}));
        QVERIFY(run.texts(QStringLiteral("P-1")).isEmpty());
    }

    void switchesBlankColumns_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("Check2: balances") << "Check2" << QStringList{"Balance Due", "140.00", "220.00"}
                                          << QStringList{"60.00", "Paid Amount"};
        QTest::newRow("Check0: numbers and date heads") << "Check0" << QStringList{"I-2", "Invoice #", "Date"}
                                                        << QStringList{"200.00"};
        QTest::newRow("Check4: comments") << "Check4" << QStringList{"First"} << QStringList{"I-2", "Cheque"};
        QTest::newRow("Check10: deposits") << "Check10" << QStringList{"Deposit", "40.00"} << QStringList{"P-2"};
    }
    void switchesBlankColumns()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(QString, key);
        QFETCH(QStringList, gone);
        QFETCH(QStringList, kept);
        SharedConnectionFixture fx(engine, statementViews());
        fx.script(QString::fromLatin1(statementRows));
        StatementRun run(QStringLiteral("Customer"));
        run.setting(key, QStringLiteral("1"));
        run.load({13});
        for (const QString &t : gone)
            QVERIFY2(run.texts(t).isEmpty(), qPrintable(t));
        for (const QString &t : kept)
            QVERIFY2(!run.texts(t).isEmpty(), qPrintable(t));
    }

    // A period bound left open reaches back to the first document (or on
    // past the last one): nothing stands before it.
    void openPeriod()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, statementViews());
        fx.script(QString::fromLatin1(statementRows));
        StatementRun run(QStringLiteral("Customer"));
        run.p.pbDateFrom.clear();
        run.load({13});
        QCOMPARE(run.valueRightOf(QStringLiteral("Begining balance:")), QStringLiteral("0.00"));
        QCOMPARE(run.valueRightOf(QStringLiteral("Current balance:")), QStringLiteral("210.00"));
        QVERIFY(!run.texts(QStringLiteral("I-1")).isEmpty());
        QVERIFY(!run.texts(QStringLiteral("P-1")).isEmpty());
        StatementRun open(QStringLiteral("Customer"));
        open.p.pbDateTo.clear();
        open.load({13});
        QCOMPARE(open.valueRightOf(QStringLiteral("Current balance:")), QStringLiteral("210.00"));
        QVERIFY(open.texts(QStringLiteral("I-1")).isEmpty());
        QVERIFY(!open.texts(QStringLiteral("I-3")).isEmpty());
    }

    // The logo stands unless Check7; a partner without a company name shows
    // its full name; a vendor's list heads its numbers "Receipt #".
    void headerVariants()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, statementViews());
        fx.script(QString::fromLatin1(statementRows));
        StatementRun bare(QStringLiteral("Customer"));
        bare.load({14});
        QVERIFY(!bare.texts(QStringLiteral("Customer :  Bare Name")).isEmpty());
        QCOMPARE(bare.p.PagePictures.size(), 2);
        QCOMPARE(bare.p.PagePictures[1].Left, 700.0f + 3175);
        QCOMPARE(bare.valueRightOf(QStringLiteral("Current balance:")), QStringLiteral("0.00"));

        StatementRun noLogo(QStringLiteral("Customer"));
        noLogo.setting(QStringLiteral("Check7"), QStringLiteral("1"));
        noLogo.load({14});
        QCOMPARE(noLogo.p.PagePictures.size(), 1);

        StatementRun vendor(QStringLiteral("Vendor"));
        vendor.load({7});
        QVERIFY(!vendor.texts(QStringLiteral("Vendor :  Bolt Supply")).isEmpty());
        QVERIFY(!vendor.texts(QStringLiteral("Receipt #")).isEmpty());
        QVERIFY(!vendor.texts(QStringLiteral("R-1")).isEmpty());
        QVERIFY(!vendor.texts(QStringLiteral("Boxed")).isEmpty());
        QCOMPARE(vendor.valueRightOf(QStringLiteral("Current balance:")), QStringLiteral("250.00"));
    }

    // The partner's whole address under its name: lines 1 to 4, city,
    // state, postal code and country, packed into the lines an invoice
    // prints. Up to four lines keep their 250 twips; a fifth shares the room
    // down to the phone row, each line clear of the next.
    void partnerAddressIsWhole_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("parts"); // city, state, postal code, country
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("customer, city to country")
            << "Customer" << 13 << QStringList{"Portsmouth", "Hampshire", "PO1 3AB", "United Kingdom"}
            << QStringList{"2 Mill Lane", "Portsmouth", "Hampshire", "PO1 3AB", "United Kingdom"};
        QTest::newRow("vendor, city and postal code")
            << "Vendor" << 7 << QStringList{"Dayton", "", "45402", ""} << QStringList{"3 Quay St", "Dayton", "45402"};
    }
    void partnerAddressIsWhole()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(QString, kind);
        QFETCH(int, key);
        QFETCH(QStringList, parts);
        QFETCH(QStringList, lines);
        SharedConnectionFixture fx(engine, statementViews());
        fx.script(QString::fromLatin1(statementRows));
        fx.exec(QStringLiteral("UPDATE %1 SET BillingCity=?, BillingState=?, BillingPostalCode=?, BillingCountry=? "
                               "WHERE %1Key=?")
                    .arg(kind),
                {parts[0], parts[1], parts[2], parts[3], key});
        StatementRun run(kind);
        run.load({key});
        const PageText phone = run.text(kind == QLatin1String("Customer") ? QStringLiteral("Phone: 555-0113") : QStringLiteral("Phone:"));
        QCOMPARE(phone.Top, 700.0f + 3150);
        float above = 700 + 1900;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const PageText t = run.text(lines[i]);
            QVERIFY2(!t.Text.isEmpty(), qPrintable(lines[i] + QStringLiteral(" is not printed")));
            QCOMPARE(t.Left, 700.0f + 3000);
            if (lines.size() <= 4)
                QCOMPARE(t.Top, 700.0f + 2150 + float(i) * 250);
            // Each line an em below the one above, the last an em above the phone.
            QVERIFY2(t.Top >= above + t.FontSize * 20, qPrintable(lines[i]));
            above = t.Top;
        }
        QVERIFY2(phone.Top >= above + phone.FontSize * 20, "the last address line runs into the phone row");
    }

    // A comment wider than the column breaks at the last blank (not before
    // "#") or ";" that fits; the rest goes on a second line and the row
    // divider moves below it. With no such place the whole comment goes on
    // the second line.
    void commentWraps_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("firstLineEmpty");
        QTest::newRow("blanks") << "Delivered to the back door of the warehouse on the corner of Mill Lane" << false;
        QTest::newRow("only blanks before #") << "Order#1 #2 #3 #4 #5 #6 #7 #8 #9 #10 #11 #12 #13 #14 #15 #16 #17" << true;
    }
    void commentWraps()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(QString, comment);
        QFETCH(bool, firstLineEmpty);
        SharedConnectionFixture fx(engine, statementViews());
        fx.script(QString::fromLatin1(statementRows));
        fx.exec(QStringLiteral("UPDATE Invoice SET Comments = ? WHERE InvKey = 2"), {comment});
        StatementRun run(QStringLiteral("Customer"));
        run.load({13});
        QStringList pieces;
        for (qsizetype i = 1; i < run.p.PageTexts.size(); ++i)
            if (run.p.PageTexts[i].Left == 700.0f + 2500 && run.p.PageTexts[i].Top > 700 + 3800
                && run.p.PageTexts[i].Top < run.text(QStringLiteral("I-6")).Top)
                pieces << run.p.PageTexts[i].Text;
        QCOMPARE(pieces.size(), 2);
        QCOMPARE(pieces.join(QString()), comment);
        QCOMPARE(pieces[0].isEmpty(), firstLineEmpty);
        if (!firstLineEmpty)
            QVERIFY(pieces[0].endsWith(u' '));
        // The next invoice stands two rows below.
        const float rowHeight = run.text(QStringLiteral("I-3")).Top - run.text(QStringLiteral("I-6")).Top;
        QCOMPARE(run.text(QStringLiteral("I-6")).Top - run.text(QStringLiteral("I-2")).Top, 2 * rowHeight);
    }

    // Sixty invoices run onto a second page with the list head repeated at
    // the top and the page label "      Page  2"; the payment list and the
    // footer follow on that page.
    void continuationPages()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, statementViews());
        fx.script(QString::fromLatin1(statementRows));
        for (int i = 0; i < 60; ++i)
            fx.exec(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total) "
                                   "VALUES (?, ?, 0, '2024-02-20 00:00:00', 13, 0, 1)"),
                    {100 + i, QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0'))});
        StatementRun run(QStringLiteral("Customer"));
        run.setting(QStringLiteral("Label17"), QStringLiteral("Thank you for your business"));
        run.load({13});
        QCOMPARE(run.p.PageCount, 2);
        const PageText label = run.text(QStringLiteral("Page  2"));
        QCOMPARE(label.Page, 2);
        QCOMPARE(label.Text, QStringLiteral("      Page  2"));
        QCOMPARE(label.Left, 700.0f + 9600);
        QCOMPARE(label.FontSize, 8.0f);
        const QList<PageText> heads = run.texts(QStringLiteral("Total"));
        // The continuation head on page 2 at T + 300, bold by default.
        bool head = false;
        for (const PageText &t : heads)
            if (t.Page == 2 && t.Top == 700.0f + 300 && t.Left == 700.0f + 5260 && t.Bold)
                head = true;
        QVERIFY(head);
        // No row of page 1 reaches the bottom margin.
        for (qsizetype i = 1; i < run.p.PageTexts.size(); ++i)
            if (run.p.PageTexts[i].Page == 1)
                QVERIFY(run.p.PageTexts[i].Top < 16838 - 700);
        QCOMPARE(run.text(QStringLiteral("P-2")).Page, 2);
        const PageText footer = run.text(QStringLiteral("Thank you for your business"));
        QCOMPARE(footer.Page, 2);
        QCOMPARE(footer.Left, 700.0f);
        // For a look at the pages: TRO_SHOT_DIR=<folder>.
        if (const QByteArray shots = qgetenv("TRO_SHOT_DIR"); !shots.isEmpty() && engine == QLatin1String("sqlite"))
            for (qint32 page = 1; page <= run.p.PageCount; ++page)
                RenderPageImage(run.p, run.p, page, 0.6, 15)
                    .save(QString::fromLocal8Bit(shots) + QStringLiteral("/statement-%1.png").arg(page));
    }
};

TRO_TEST_MAIN(tst_fixedstatement)
#include "tst_fixedstatement.moc"
