// The marketplace sales-history import on both engines: the text routines,
// the writers and lookups, and whole files (preamble, skipped rows, an order
// of three rows, a foreign sale priced from a rate served on 127.0.0.1, the
// duplicate question both ways, VAT and taxed shipping, a rate that cannot be
// found, the new-item question stopping the file).
#include "core/Module1.h"
#include "exchange/MarketplaceImport.h"
#include "items/BulkItemTools.h"
#include "platform/ado/AdoTypes.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <stdexcept>
#include <QtTest>

using Marketplace::SalesImport;

namespace {

// Answers the central bank's rate requests: series XUDLUSS at 1.25, any other
// series with the header only (no rate).
class RateServer : public QObject
{
public:
    // Lives in the thread of the test, so it answers only while events are processed there, as
    // happens when a download waits in an event loop.
    QTcpServer server;
    // Counts complete request heads, which lets wholeFile prove how many downloads an import made.
    int requests = 0;
    RateServer()
    {
        // No port is given, so the system picks a free one and test programs running side by side
        // do not collide. base() has to ask for it afterwards.
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the loop
            // takes them all.
            while (QTcpSocket *s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    // peek leaves the bytes in the socket. If the head arrives in pieces, the next
                    // readyRead sees it whole from its start.
                    const QByteArray head = s->peek(s->bytesAvailable());
                    if (!head.contains("\r\n\r\n"))
                        return;
                    ++requests;
                    // Takes the request out of the buffer, so that a later readyRead on this
                    // socket does not count and answer it a second time.
                    s->readAll();
                    // The series name is looked for in the request itself. Any other series gets a
                    // table with its heading but no row, which is how a missing rate looks to the
                    // import.
                    const QByteArray body = head.contains("XUDLUSS") ? QByteArray("DATE,XUDLUSS\r\n14 Mar 2026,1.2500\r\n")
                                                                     : QByteArray("DATE,XUDLERS\r\n");
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\nConnection: close\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // Qt sends what is still waiting to be written before it closes, so the body
                    // is not cut off.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }
};

// The same thirty-one columns as in a real file, with the blank at the end of "Dispatch Date ".
// row() looks values up by these names, so a key spelled otherwise would silently leave its cell
// empty.
const QStringList header = {
    "Sales Record Number", "User ID", "Buyer Full name", "Buyer Phone Number", "Buyer Email", "Buyer Address 1",
    "Buyer Address 2", "Buyer Town/City", "Buyer County", "Buyer Postcode", "Buyer Country", "Item Number",
    "Item Title", "Quantity", "Sale Price", "Postage and Packaging", "Insurance", "Cash on delivery fee",
    "Total Price", "Payment Method", "Sale Date", "Checkout Date", "Paid on Date", "Dispatch Date ",
    "Invoice Date", "Invoice number", "Notes to yourself", "PayPal Transaction ID", "Delivery Service",
    "Transaction ID", "Order ID"};

// One file row: the named values, every other column empty.
QString row(const QHash<QString, QString> &values, const QStringList &columns = header)
{
    // Cells follow the order of the given columns, not of the values. A value whose column is not
    // in the list is dropped, which the tests with changed headers make use of.
    QStringList cells;
    for (const QString &c : columns)
        cells << u'"' + values.value(c) + u'"';
    return cells.join(u',');
}

QString line(const QStringList &cells)
{
    // Wraps each text in quotes but does not double quotes inside it; none of the names passed
    // here contains one.
    QStringList quoted;
    for (const QString &c : cells)
        quoted << u'"' + c + u'"';
    return quoted.join(u',');
}

// A complete sale that has not been dispatched. A test changes single cells by inserting over
// them, and gets a further row of the same order by repeating the record number with an empty
// buyer.
QHash<QString, QString> sale(const QString &record, const QString &buyer, const QString &title, const QString &qty,
                             const QString &price)
{
    // "mary o'brien" gives the user ID "maryobrien", and record 1001 gives item number 22001001,
    // transaction T1001 and payment P/1001. Town, street and postcode are in small letters so that
    // the import's own capitals can be seen. The total equals the price of one piece, so orders of
    // several pieces set their own.
    return {{"Sales Record Number", record}, {"User ID", buyer.toLower().remove(u' ').remove(u'\'')},
            {"Buyer Full name", buyer}, {"Buyer Email", buyer.toLower().remove(u' ').remove(u'\'') + "@example.com"},
            {"Buyer Address 1", "1 high street"}, {"Buyer Town/City", "leeds"}, {"Buyer County", "yorkshire"},
            {"Buyer Postcode", "ls1 4ap"}, {"Buyer Country", "United Kingdom"}, {"Item Number", "2200" + record},
            {"Item Title", title}, {"Quantity", qty}, {"Sale Price", price}, {"Postage and Packaging", "£0.00"},
            {"Total Price", price}, {"Payment Method", "PayPal"}, {"Sale Date", "14-Mar-26"},
            {"Paid on Date", "14-Mar-26"}, {"Transaction ID", "T" + record}, {"PayPal Transaction ID", "P/" + record},
            {"Delivery Service", "Royal Mail 2nd Class"}};
}

// The file of the checks: preamble, seller row, a dispatched sale, a sale of
// three items in three rows, a sale in US dollars, the summary row.
QString historyFile()
{
    QStringList lines;
    // A line of text and an empty line before the header, which UsefulPart has to cut off.
    lines << "Downloaded: 15-Mar-26" << "";
    lines << line(header);
    // The seller's line has text in the record number column but is no sale, so it must not become
    // an order.
    QHash<QString, QString> seller{{"Sales Record Number", "Seller ID: shop1"}};
    lines << row(seller);
    QHash<QString, QString> sent = sale("1000", "Ann Sent", "Widget", "1", "£5.00");
    // The dispatch date alone takes this sale out of the import; its other cells are those of a
    // normal sale.
    sent.insert("Dispatch Date ", "13-Mar-26");
    lines << row(sent);
    QHash<QString, QString> a = sale("1001", "mary o'brien", "Widget", "2", "£12.50");
    // The three lines come to 2 x 12.50 + 10.00 + 5 x 0.50 = 37.50. A stored total of 40 can
    // therefore only come from this cell and not from adding up the lines.
    a.insert("Total Price", "£40.00");
    // The entity has to be decoded on the way in: the order's Statement reads "gift & wrap".
    a.insert("Notes to yourself", "gift &amp; wrap");
    lines << row(a);
    // Later rows of a sale repeat the record number and leave the buyer empty, so the buyer has to
    // come from the first row.
    QHash<QString, QString> a2 = sale("1001", "", "Gadget", "1", "£10.00");
    a2.insert("Buyer Full name", "");
    lines << row(a2);
    lines << row(sale("1001", "", "Bolt", "5", "£0.50"));
    lines << row(sale("1002", "Joe Smith", "Gadget", "1", "US $12.50"));
    // The summary row has text but no record number, and must neither start an order nor join the
    // last one.
    lines << row({{"Sales Record Number", ""}, {"User ID", "record(s) downloaded"}});
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void addSaleItems(const SharedConnectionFixture &fx)
{
    // The item titles of the sales match InvDescription, so these three items are found without a
    // question. The pound is the first currency and gets key 1 with rate 1; a currency added by an
    // import gets the next key.
    fx.script(QStringLiteral(
        "INSERT INTO Product (ProductName, FullName, InvDescription, ProdType) VALUES "
        "('WID','WID','Widget',2),('GAD','GAD','Gadget',2),('BLT','BLT','Bolt',2);"
        "INSERT INTO Currencies (CurrCode, CurrName, ExchangeRate) VALUES ('GBP','Pound',1);"));
}

// The database refuses the header of order EB2 (as a failing write would),
// until acceptEveryOrder.
void refuseOrderEB2(const SharedConnectionFixture &fx)
{
    // Both engines report the text "order refused", which the tests look for in the reason. They
    // differ afterwards: PostgreSQL accepts no further statement until a rollback, while SQLite's
    // ABORT undoes just the failing statement. The import has to roll back properly on either.
    if (fx.isServer())
        fx.script("CREATE FUNCTION refuse_eb2() RETURNS trigger AS $$ BEGIN IF NEW.InvNomer = 'EB2' THEN "
                  "RAISE EXCEPTION 'order refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql;"
                  "CREATE TRIGGER refuse_eb2 BEFORE INSERT ON SOrder FOR EACH ROW EXECUTE FUNCTION refuse_eb2();");
    else
        fx.script("CREATE TRIGGER refuse_eb2 BEFORE INSERT ON SOrder WHEN NEW.InvNomer = 'EB2' "
                  "BEGIN SELECT RAISE(ABORT, 'order refused'); END;");
}

void acceptEveryOrder(const SharedConnectionFixture &fx)
{
    // PostgreSQL does not drop a function that a trigger still uses, so the trigger goes first.
    if (fx.isServer())
        fx.script("DROP TRIGGER refuse_eb2 ON SOrder; DROP FUNCTION refuse_eb2();");
    else
        fx.script("DROP TRIGGER refuse_eb2;");
}

}

class TestMarketplace : public QObject
{
    Q_OBJECT
private slots:
    // The global rows repeat every slot per engine. Slots with their own data run each of their
    // rows on each engine.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        // The expected tax amounts, such as 3.58 in vatAndShipping_data, are rounded to these two
        // decimals.
        Module1::AmountDecimals = 2;
        Module1::PriceDecimals = 2;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void routines_data();
    void routines();
    void moneyTexts_data();
    void moneyTexts();
    void usefulPart();
    void salesHistoryOrders();
    void notASalesHistory_data();
    void notASalesHistory();
    void writers();
    void buyers();
    void wholeFile();
    void duplicateNumbers();
    void countersOfAnImport();
    void vatAndShipping_data();
    void vatAndShipping();
    void newItemQuestion();
    void orderThatCannotBeSaved();
    void failingOrderAmongMany_data();
    void failingOrderAmongMany();
    void itemsFoundByDescription();
    void moneyTextsImported_data();
    void moneyTextsImported();
    void numbersOutOfRangeRefuseTheirOrder_data();
    void numbersOutOfRangeRefuseTheirOrder();

private:
    // An import whose questions and rates are answered without windows or outside network. The
    // functions keep the questions pointer and the address of the rate server, so both objects
    // must outlive the run. VAT settings are not read here; a test that needs them calls
    // readSettings itself.
    SalesImport importer(RateServer &rates, QStringList *questions = nullptr, bool renumber = true)
    {
        SalesImport im;
        im.prefix = QStringLiteral("EB");
        im.group = QStringLiteral("eBay");
        // True puts the orders under a new suffix and false replaces the stored order. The
        // question is recorded when the test passed a list for it.
        im.env.askDuplicate = [questions, renumber](const QString &q) {
            if (questions)
                *questions << q;
            return renumber;
        };
        // 0 is Cancel, so an item that is unexpectedly not found stops the run and shows in the
        // result. Tests that want items added return 1 instead.
        im.env.askNewItem = [](const QString &) { return 0; };
        // Copied as text, so the function below does not depend on the reference passed in.
        const QString service = rates.base();
        im.env.rate = [service](const QString &code, const QDate &d) {
            return Marketplace::DownloadRate(code, d, service);
        };
        // A fixed day just after the sale dates keeps the result independent of the day the tests
        // run.
        im.env.today = QDate(2026, 3, 15);
        return im;
    }
};

void TestMarketplace::routines_data()
{
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // The quote after the 5 has neither a comma nor a line break beside it, so it belongs to the
    // text and is doubled. The quotes around the fields stay single.
    QTest::newRow("inch mark doubled, field quotes kept")
        << "quotes" << "\"1\",\"TV 5\" screen\",\"x\"\r\n\"2\"" << "\"1\",\"TV 5\"\" screen\",\"x\"\r\n\"2\"";
    QTest::newRow("quote after line feed kept") << "quotes" << "\"a\"\r\n\"b\"" << "\"a\"\r\n\"b\"";
    // "&amp;lt;" first becomes "&lt;" and then "<", so the ampersand has to be decoded before the
    // other entities.
    QTest::newRow("entities in order") << "entities" << "&amp;lt; &quot;x&quot; &gt;" << "< \"x\" >";
    QTest::newRow("ampersand") << "entities" << "Tom &amp; Jerry" << "Tom & Jerry";
    // For money the expected text is the value, a bar and the symbol before the number, followed
    // by "|refused" if the text is no amount.
    QTest::newRow("pound price") << "money" << "£12.50" << "12.5|£";
    QTest::newRow("dollar price") << "money" << "US $1,012.50" << "1012.5|US $";
    QTest::newRow("no number") << "money" << "free" << "0|free|refused";
    // The symbol ends where the number's blanks or sign begin.
    QTest::newRow("blank before the number") << "money" << "AU $ 7.25" << "7.25|AU $";
    QTest::newRow("negative amount") << "money" << "EUR-3.5" << "-3.5|EUR";
    QTest::newRow("point first") << "money" << "PLN.75" << "0.75|PLN";
    QTest::newRow("exponent") << "money" << "£1.25e2" << "125|£";
    // Out of range, or digits no place reads: 0 and refused, not read again
    // from a later place ("308").
    QTest::newRow("out of range") << "money" << "£1e308" << "0|£|refused";
    // One more than the largest accepted amount, 99,999,999,999.
    QTest::newRow("beyond the largest amount") << "money" << "£100,000,000,000" << "0|£|refused";
    QTest::newRow("only partly a number") << "money" << "£12.50 approx." << "0|£12.50 approx.|refused";
    // The 4 at the end could be read as a number, but the text before it holds a digit and so
    // cannot be a currency symbol. The value stays 0.
    QTest::newRow("letters and digits") << "money" << "X9Y 4" << "0|X9Y|refused";
    // The spellings of numbers that are not finite: refused, as a number
    // beyond the largest one is; the same letters inside a word are no
    // number either, and refused as no amount (the whole text left over).
    QTest::newRow("NaN") << "money" << "£NaN" << "0|£|refused";
    QTest::newRow("nan with its payload") << "money" << "£nan(0x7)" << "0|£|refused";
    QTest::newRow("inf") << "money" << "£inf" << "0|£|refused";
    QTest::newRow("Infinity with a blank") << "money" << "US $ Infinity" << "0|US $|refused";
    QTest::newRow("-inf") << "money" << "EUR-inf" << "0|EUR|refused";
    // There is no symbol here, so the middle part is empty and the two bars stand side by side.
    QTest::newRow("+INFINITY alone") << "money" << "+INFINITY" << "0||refused";
    QTest::newRow("word holding inf") << "money" << "info" << "0|info|refused";
    QTest::newRow("word holding nan") << "money" << "Banana" << "0|Banana|refused";
    // An underscore goes in front and the brackets go; the blank before the number stays.
    QTest::newRow("working copy name") << "copy" << "SalesHistory (2).csv" << "_SalesHistory 2.csv";
    QTest::newRow("date with month name") << "date" << "14-Mar-26" << "2026-03-14";
    QTest::newRow("US date") << "date" << "Mar-14-26" << "2026-03-14";
    // Text that is no date gives an invalid QDate, which prints as an empty string.
    QTest::newRow("no date") << "date" << "pending" << "";
}

// Turns every routine's result into one text, so a single data table can serve them all. A routine
// name that matches none of the first four is read as money.
void TestMarketplace::routines()
{
    QFETCH(QString, routine);
    QFETCH(QString, input);
    QString got;
    if (routine == "quotes")
        got = Module1::DoubleInnerQuotes(input);
    else if (routine == "entities")
        got = Module1::DecodeXmlEntities(input);
    else if (routine == "copy")
        got = Marketplace::WorkingCopyName(input);
    else if (routine == "date")
        got = Marketplace::ReadDate(input).toString(Qt::ISODate);
    else {
        QString symbol;
        bool ok = true;
        const double v = Module::MoneyTextToNumber(input, &symbol, &ok);
        // QString::number writes six significant digits by default, enough for the values in the
        // table; a longer amount would appear rounded here.
        got = QString::number(v) + u'|' + symbol + (ok ? QString() : QStringLiteral("|refused"));
    }
    QTEST(got, "expected");
}

void TestMarketplace::moneyTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("ok");
    // Amounts as the files write them.
    QTest::newRow("pounds with a thousands comma") << "£1,234.50" << 1234.5 << "£" << true;
    QTest::newRow("US dollars") << "US $5.00" << 5.0 << "US $" << true;
    QTest::newRow("Australian dollars") << "AU $12.00" << 12.0 << "AU $" << true;
    QTest::newRow("blank after the symbol") << "£ 12" << 12.0 << "£" << true;
    // Three digits after a single comma make it a thousands separator, so this is 5000 and not 5.
    // With one or two digits after it, as in the rows below, the comma is a decimal one.
    QTest::newRow("thousands, no decimals") << "£5,000" << 5000.0 << "£" << true;
    QTest::newRow("no symbol") << "12.50" << 12.5 << "" << true;
    QTest::newRow("exponent") << "£1e3" << 1000.0 << "£" << true;
    QTest::newRow("sign after the symbol") << "£-5.00" << -5.0 << "£" << true;
    // A decimal comma: the cents, not the digits after the comma alone.
    QTest::newRow("euro sign, decimal comma") << "€3,50" << 3.5 << "€" << true;
    QTest::newRow("EUR, decimal comma") << "EUR 12,50" << 12.5 << "EUR" << true;
    QTest::newRow("one decimal after the comma") << "£1,5" << 1.5 << "£" << true;
    // With both marks present the last one is the decimal mark and the points before it just
    // group: 1.234,50 is 1234.5.
    QTest::newRow("points grouping, decimal comma") << "€1.234,50" << 1234.5 << "€" << true;
    // Nothing written: 0, as before.
    QTest::newRow("empty") << "" << 0.0 << "" << true;
    // Blanks count as nothing written, yet come back unchanged as the symbol.
    QTest::newRow("blanks") << "  " << 0.0 << "  " << true;
    // No amount: refused, not read as 0 nor as the digits at its end.
    QTest::newRow("infinity sign") << "£∞" << 0.0 << "£∞" << false;
    QTest::newRow("spreadsheet error cell") << "£#NUM!" << 0.0 << "£#NUM!" << false;
    QTest::newRow("spreadsheet error alone") << "#VALUE!" << 0.0 << "#VALUE!" << false;
    QTest::newRow("symbol alone") << "£" << 0.0 << "£" << false;
    QTest::newRow("not available") << "£N/A" << 0.0 << "£N/A" << false;
    // Reading from the end finds 1024 as a number, but "£0x1p" before it holds digits and is no
    // symbol. Taking 1024 as the price is what must not happen.
    QTest::newRow("hexadecimal float") << "£0x1p1024" << 0.0 << "£0x1p" << false;
    QTest::newRow("blank inside the digits") << "£1 234.50" << 0.0 << "£1" << false;
    QTest::newRow("two points") << "1.2.3" << 0.0 << "1." << false;
    // "234,5" would read as 234.5, but the "£1," left before it holds a digit, so the whole text
    // is refused.
    QTest::newRow("two commas") << "£1,234,5" << 0.0 << "£1," << false;
    // A minus is accepted between symbol and number. In front of the symbol it becomes part of the
    // symbol text, and the cell is refused instead of losing its sign.
    QTest::newRow("sign before the symbol") << "-£5.00" << 0.0 << "-£" << false;
    // The other spellings of a minus sign read as "-" wherever they stand.
    const struct { const char *name; char16_t sign; } minuses[] = {
        {"minus sign", u'\u2212'}, {"hyphen", u'\u2010'}, {"small hyphen-minus", u'\uFE63'}, {"full-width hyphen-minus", u'\uFF0D'}};
    // Four characters, each tried after and before the symbol: eight rows. In the refused ones the
    // symbol comes back with a plain "-", which shows that the sign is replaced before the text is
    // taken apart.
    for (const auto &m : minuses) {
        const QString sign(QChar(m.sign));
        QTest::addRow("%s after the symbol", m.name) << "£" + sign + "5.00" << -5.0 << "£" << true;
        QTest::addRow("%s before the symbol", m.name) << sign + "£5.00" << 0.0 << "-£" << false;
    }
    // The replaced sign also has to work within the number: 5e-2 is 0.05.
    QTest::newRow("minus sign in the exponent") << QStringLiteral("£5e\u22122") << 0.05 << "£" << true;
}

// What a money cell reads as, and which cells are no amount.
void TestMarketplace::moneyTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    // Starts with a text that no row expects, so a reader that leaves the symbol untouched fails
    // even where an empty one is expected.
    QString symbol = QStringLiteral("unset");
    bool read = !ok; // the reader sets it either way
    // Called with both output arguments; value, symbol and acceptance are checked separately
    // because a refused text still has to give 0 and the part that was left over.
    const double v = Module::MoneyTextToNumber(text, &symbol, &read);
    QTEST(v, "value");
    QTEST(symbol, "symbol");
    QCOMPARE(read, ok);
}

void TestMarketplace::usefulPart()
{
    // None of the lines begins with the record number column, so there is no useful part and the
    // result is empty, not the whole text.
    QVERIFY(Marketplace::UsefulPart("Report\r\nSeller,Record\r\n1,2\r\n").isEmpty());
    // Two effects at once: the line before the header is cut off, and the inch mark within the
    // second cell is doubled while the quotes around the cells stay.
    QCOMPARE(Marketplace::UsefulPart("junk\r\nSales Record Number,X\r\n\"1\",\"5\" tv\"\r\n"),
             QString("Sales Record Number,X\r\n\"1\",\"5\"\" tv\"\r\n"));
}

// The file's sales grouped into orders before anything is written: the
// seller row, the dispatched sale and the summary row are left out, the
// three rows of sale 1001 make one order, and each order is imported once
// the row that begins the next one has been gone through.
void TestMarketplace::salesHistoryOrders()
{
    // Works on text alone and needs no database, so the grouping can be checked apart from the
    // writing.
    const Marketplace::SalesHistory h = Marketplace::ReadSalesHistory(Marketplace::UsefulPart(historyFile()), "EB");
    // Seven rows below the header: seller 0, dispatched sale 1, the order's rows 2 to 4, the
    // dollar sale 5 and the summary 6. Rows that are left out keep their index.
    QCOMPARE(h.rows.rowCount(), 7);
    QCOMPARE(h.orders.size(), 2);
    QCOMPARE(h.orders[0].number, QString("EB1001"));
    QCOMPARE(h.orders[0].rows, (QList<int>{2, 3, 4}));
    // Row 5 begins the next order, so rows 0 to 5 have been gone through by then, which makes six.
    QCOMPARE(h.orders[0].rowsSeen, 6);
    QCOMPARE(h.orders[1].number, QString("EB1002"));
    QCOMPARE(h.orders[1].rows, QList<int>{5});
    // The last order has no successor; the summary row behind it is counted too, so all seven have
    // been seen.
    QCOMPARE(h.orders[1].rowsSeen, 7);
    QCOMPARE(h.columns.value("Item Title"), int(header.indexOf("Item Title")));
}

void TestMarketplace::notASalesHistory_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QStringList noQuantity = header;
    noQuantity.removeAll("Quantity");
    // A complete sale follows the shortened header, so the missing column is the one thing wrong,
    // and the message has to name it.
    QTest::newRow("a required column missing")
        << line(noQuantity) + "\r\n" + row(sale("1", "Al", "Cog", "1", "1"), noQuantity) + "\r\n"
        << "The file has no column \"Quantity\".";
    QStringList moved = header;
    // Swaps the first two columns. All names are still present, so it is the position of the
    // record number that gets the file refused.
    moved.move(0, 1);
    QTest::newRow("record number not first") << line(moved) + "\r\n" << "It's not a sales history file";
    QTest::newRow("one column") << "Sales Record Number\r\n1\r\n" << "It's not a sales history file";
}

void TestMarketplace::notASalesHistory()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    // Caught by hand because the message is compared as well as the type. Reaching QFAIL means
    // that the text was accepted.
    try {
        Marketplace::ReadSalesHistory(text, "EB");
        QFAIL("read as a sales history");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
}

void TestMarketplace::writers()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    fx.script("INSERT INTO Product (ProductName, FullName, InvDescription, ProdType) VALUES ('Saw','Saw','Saw',2);"
              "INSERT INTO SOrder (InvNomer) VALUES ('S1');");
    int type = 0;
    // Quantity 3 at price 10 with tax 2 per piece gives 30 net, 6 tax, 12 per piece with tax and
    // 36 in all. The type goes in as 0 and comes back as 2, the ProdType of the item found by its
    // code.
    const Module1::SalesOrderLine l = Module1::AddNewSalesOrderItem("S1", 1, "Saw", "A saw", type, 3, 10, 2, "", "77");
    QCOMPARE(type, 2);
    QCOMPARE(fx.rows("select Extention, Tax, PriceWithTax, AmountWithTax, ItemType, Taxable, Serial, InvKey from OrderDetail"),
             QStringList{"30|6|12|36|2|Y|77|1"});
    QCOMPARE(l.amountWithTax, 36.0);
    // Nothing for a key of 0 or an empty number.
    Module1::AddNewSalesOrderItem("", 1, "Saw", "", type, 1, 1, 0, "", "");
    Module1::AddNewSalesOrderItem("S1", 0, "Saw", "", type, 1, 1, 0, "", "");
    QCOMPARE(fx.count("OrderDetail"), 1);

    // A 60-character service: its first 41 characters, found again next time.
    QString method = QString(60, u'x').replace(0, 6, "Parcel");
    // The text is passed by reference and comes back cut to the 41 characters that are stored, so
    // caller and table agree.
    const int k = Module1::FindOrAddShipMethod(method);
    QCOMPARE(method.size(), 41);
    // A fresh text of 60 characters, since the first one has already been shortened. It must be
    // cut before the search, or every import would add the same service again.
    QString again = QString(60, u'x').replace(0, 6, "Parcel");
    QCOMPARE(Module1::FindOrAddShipMethod(again), k);
    QCOMPARE(fx.count("ShipMethod"), 1);
    // Blanks are no service: the key is 0 and no record is added.
    QString blank = "  ";
    QCOMPARE(Module1::FindOrAddShipMethod(blank), 0);

    // An unused name of a 12-character title: the title without blanks and punctuation.
    QCOMPARE(Module::UnusedProductName(" Red, pen. 2 "), QString("Redpen2"));
    QCOMPARE(Module::UnusedProductName("Hand saw 12\""), QString("Handsaw12"));
}

// Follows a buyer into the customer table and back. A second import finds the customer stored by
// the first, and the postal code is treated differently under the two column names a file may use.
void TestMarketplace::buyers()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    RateServer rates;
    addSaleItems(fx);
    QStringList lines{line(header)};
    QHash<QString, QString> a = sale("7", "Mary O'Brien", "Widget", "1", "£3.00");
    lines << row(a);
    QStringList zipHeader = header;
    // Same position under another name. sale() still sets "Buyer Postcode", but row() drops it
    // because this header no longer has that column.
    zipHeader.replace(zipHeader.indexOf("Buyer Postcode"), "Buyer Zip");
    SalesImport im = importer(rates);
    const Marketplace::Result r = im.run(lines.join("\r\n"));
    QCOMPARE(r.imported, 1);
    // The user ID is stored as Contact, which is what the second import finds the buyer by. The
    // postcode is put in capitals; town and county get a capital first letter.
    QCOMPARE(fx.rows("select FullName, Contact, BillingPostalCode, BillingCity, BillingState from Customer"),
             QStringList{"Mary O'Brien|maryobrien|LS1 4AP|Leeds|Yorkshire"});
    QCOMPARE(fx.rows("select BillAddress1, BillAddress3, BillAddress4, BillAddress5, Customer from SOrder"),
             QStringList{"1 High Street|Leeds, Yorkshire| LS1 4AP|United Kingdom|1"});
    // A zip keeps its case; the buyer is found again by its contact.
    QStringList zipLines{line(zipHeader)};
    QHash<QString, QString> b = sale("8", "Mary O'Brien", "Widget", "1", "£3.00");
    b.insert("Buyer Zip", "ab1 2cd");
    zipLines << row(b, zipHeader);
    // A new importer remembers nothing of the first run, so the buyer has to be found in the
    // database.
    SalesImport im2 = importer(rates);
    QCOMPARE(im2.run(zipLines.join("\r\n")).imported, 1);
    QCOMPARE(fx.count("Customer"), 1);
    QCOMPARE(fx.rows("select BillAddress4 from SOrder where InvNomer='EB8'"), QStringList{" ab1 2cd"});
}

// Takes the file of historyFile() from text to stored orders, then tries a sale without a rate and
// two unusable headers on the same database, where the earlier orders must not get in the way.
void TestMarketplace::wholeFile()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    RateServer rates;
    addSaleItems(fx);
    SalesImport im = importer(rates);
    // UsefulPart has to come first: run() expects the header as its first line and refuses the
    // text otherwise.
    const Marketplace::Result r = im.run(Marketplace::UsefulPart(historyFile()));
    QCOMPARE(r.imported, 2);
    QVERIFY(r.rejected.isEmpty());
    QCOMPARE(SalesImport::reportText(r), QString("2 sales orders  have been imported"));
    QCOMPARE(fx.rows("select InvNomer from SOrder order by InvNomer"), (QStringList{"EB1001", "EB1002"}));
    // The first row fills the header; three lines in the file's order.
    QCOMPARE(fx.rows("select KeyCode, Total, TxnID, Statement, Signature, CurrKey, ExchangeRate, PricesIncTax, "
                     "Note2 from SOrder where InvNomer='EB1001'"),
             QStringList{"eBay|40|T1001|gift & wrap|PayPal|1|1|1|https://www.paypal.com/cgi-bin/webscr?cmd=_view-a-trans&id=P%2F1001"});
    // All three lines carry the order's transaction and an item number made from its record, and
    // InvDetKey shows that they were written in the order of the file.
    QCOMPARE(fx.rows("select ProductCode, Quantity, UnitPrice, TxnLineID, Serial from OrderDetail "
                     "where InvNomer='EB1001' order by InvDetKey"),
             (QStringList{"WID|2|12.5|T1001|22001001", "GAD|1|10|T1001|22001001", "BLT|5|0.5|T1001|22001001"}));
    // Small letters get a capital at the start of each word but not after the apostrophe: "mary
    // o'brien" becomes "Mary O'brien". The dispatched sale's buyer is missing because that row was
    // skipped.
    QCOMPARE(fx.rows("select FullName from Customer order by CustomerKey"), (QStringList{"Mary O'brien", "Joe Smith"}));
    // US $12.50: USD at 1 / 1.25, a new currency, one download.
    QCOMPARE(fx.rows("select c.CurrCode, s.ExchangeRate, c.ExchangeRate, c.CurrSymbol from SOrder s join Currencies c "
                     "on c.PKey = s.CurrKey where s.InvNomer='EB1002'"),
             QStringList{"USD|0.8|0.8|US $"});
    // The pound order needs no rate, so the dollar sale accounts for the single request.
    QCOMPARE(rates.requests, 1);
    QCOMPARE(fx.rows("select ShippingMethod from ShipMethod"), QStringList{"Royal Mail 2nd Class"});
    // The same sale in euros: no rate, so the order is rejected and listed.
    QStringList lines{line(header)};
    lines << row(sale("1003", "Eva Euro", "Gadget", "1", "EUR 9.00"));
    lines << row(sale("1004", "Joe Smith", "Widget", "1", "£1.00"));
    SalesImport im2 = importer(rates);
    // The server knows no euro rate. The order is listed with its reason and the run goes on to
    // the next one, which is stored.
    const Marketplace::Result r2 = im2.run(lines.join("\r\n"));
    QCOMPARE(r2.imported, 1);
    QCOMPARE(r2.rejected.size(), 1);
    QCOMPARE(r2.rejected.first().number, QString("EB1003"));
    QVERIFY(SalesImport::reportText(r2).contains("#EB1003: no exchange rate of EUR"));
    QCOMPARE(fx.scalar("select count(*) from SOrder where InvNomer='EB1003'").toInt(), 0);
    // The refused order's buyer is new, so a customer left here would mean that part of the order
    // had been written.
    QCOMPARE(fx.scalar("select count(*) from Customer where FullName='Eva Euro'").toInt(), 0);
    QCOMPARE(fx.scalar("select count(*) from SOrder where InvNomer='EB1004'").toInt(), 1);
    // A file without the header is refused before anything is written.
    SalesImport im3 = importer(rates);
    // The importer is used twice in a row with unusable files, and the depth check at the end
    // shows that the exceptions leave no transaction open.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, im3.run("Number,Name\r\n1,2\r\n"));
    QStringList missing = header;
    missing.removeAll("Order ID");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, im3.run(line(missing) + "\r\n"));
    QCOMPARE(fx.connection()->transactionDepth(), 0);
}

void TestMarketplace::duplicateNumbers()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    RateServer rates;
    addSaleItems(fx);
    // _2 is taken as well, so the first free suffix is _3. The old line under EB1001 shows later
    // whether the stored order was touched.
    fx.script("INSERT INTO SOrder (InvNomer, Total) VALUES ('EB1001', 99),('EB1001_2', 98);"
              "INSERT INTO OrderDetail (InvNomer, ProductCode) VALUES ('EB1001','old line');");
    QStringList lines{line(header)};
    lines << row(sale("1001", "Ann", "Widget", "1", "£2.00")) << row(sale("1002", "Bob", "Widget", "1", "£3.00"));
    // Yes: this and every later order under the first free suffix.
    QStringList questions;
    // EB1002 is free but still becomes EB1002_3: the suffix found at the first duplicate holds for
    // the rest of the run, and the question is not asked again.
    SalesImport yes = importer(rates, &questions, true);
    QCOMPARE(yes.run(lines.join("\r\n")).imported, 2);
    QCOMPARE(questions.size(), 1);
    QVERIFY(questions.first().startsWith("You have the sales order #EB1001 in the database."));
    QCOMPARE(fx.rows("select InvNomer from SOrder order by InvNomer"),
             (QStringList{"EB1001", "EB1001_2", "EB1001_3", "EB1002_3"}));
    QCOMPARE(fx.rows("select ProductCode from OrderDetail where InvNomer='EB1001'"), QStringList{"old line"});
    // No: the existing header replaced, its old lines gone.
    SalesImport no = importer(rates, &questions, false);
    // The header keeps its key 1 and takes the new total of 2, while its old line gives way to the
    // imported one.
    QCOMPARE(no.run(lines.join("\r\n")).imported, 2);
    QCOMPARE(fx.rows("select InvKey, Total from SOrder where InvNomer='EB1001'"), QStringList{"1|2"});
    QCOMPARE(fx.rows("select ProductCode from OrderDetail where InvNomer='EB1001'"), QStringList{"WID"});
    // Four orders stood after the first run; replacing EB1001 adds none and EB1002 is new, which
    // makes five.
    QCOMPARE(fx.count("SOrder"), 5);
}

// On a database with the document triggers: the import's lines go in
// without them, the order it replaces is raised once, the orders it adds
// are not raised, and the triggers are there again after it.
void TestMarketplace::countersOfAnImport()
{
    // Revision is the counter that the document triggers raise. The test compares one replaced
    // order, one untouched order and two added ones.
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    DocumentTriggers triggers(fx);
    TestSupport::ProgramDir dir;
    RateServer rates;
    addSaleItems(fx);
    fx.script("INSERT INTO SOrder (InvNomer, Total) VALUES ('EB1001', 99), ('EB7', 1);"
              "INSERT INTO OrderDetail (InvNomer, ProductCode) VALUES ('EB1001', 'old line'), ('EB7', 'kept');");
    // Reads the counter afresh from the database. An order that is not there would read as 0,
    // since value(0) of an empty list is an empty text.
    const auto revision = [&fx](const char *number) {
        return fx.rows(QStringLiteral("select Revision from SOrder where InvNomer='%1'").arg(QLatin1String(number))).value(0).toInt();
    };
    // Taken after the rows were inserted, because inserting a line raises its order under these
    // triggers. Later checks compare with this start and assume no fixed number.
    const int replaced = revision("EB1001"), untouched = revision("EB7");
    QStringList lines{line(header)};
    lines << row(sale("1001", "Ann", "Widget", "1", "£2.00")) << row(sale("1002", "Bob", "Widget", "1", "£3.00"))
          << row(sale("1003", "Cid", "Widget", "2", "£3.00"));
    SalesImport replace = importer(rates, nullptr, false);
    QCOMPARE(replace.run(lines.join("\r\n")).imported, 3);
    // Replacing removes a line, writes another and changes the header, yet must count as one
    // change and not one per statement.
    QCOMPARE(revision("EB1001"), replaced + 1);
    QCOMPARE(revision("EB7"), untouched);
    QCOMPARE(fx.rows("select InvNomer, Revision from SOrder where InvNomer in ('EB1002', 'EB1003') order by InvNomer"),
             (QStringList{"EB1002|0", "EB1003|0"}));
    QCOMPARE(fx.rows("select ProductCode from OrderDetail where InvNomer='EB1001'"), QStringList{"WID"});
    // The triggers again: a line without its order is refused, a line of a
    // stored order raises it.
    QVERIFY_THROWS_EXCEPTION(ado::Error, fx.script("INSERT INTO OrderDetail (InvNomer, ProductCode) VALUES ('EB404', 'x')"));
    fx.script("INSERT INTO OrderDetail (InvNomer, ProductCode) VALUES ('EB7', 'more')");
    QCOMPARE(revision("EB7"), untouched + 1);
}

// The expected text holds the header's tax, shipping and rate, then unit price and tax of each
// line. Prices in the file include VAT, so it has to be taken out of them.
void TestMarketplace::vatAndShipping_data()
{
    QTest::addColumn<QString>("vatSetting");
    QTest::addColumn<bool>("rateColumn");
    QTest::addColumn<bool>("taxShipping");
    QTest::addColumn<QString>("expected"); // header Tax|Shipping|TaxRate; the lines' UnitPrice/Tax
    // At 20% a price of 12 is 10 net and 2 tax, and two pieces carry 4. The second line's 6 is 5
    // and 1, so the header has 5. The setting wins over the 17.5% of the file.
    QTest::newRow("setting 20 over 17.5% in the file") << "20" << true << false << "5|6|20;10/4,5/1";
    // Without the column in the file the setting is not applied, and the prices are stored as they
    // stand.
    QTest::newRow("no rate column: no VAT") << "20" << false << false << "0|6|0;12/0,6/0";
    // 12 / 1.175 is 10.21, leaving 1.79 per piece and 3.58 for two; 6 / 1.175 is 5.11 with 0.89.
    // Rounding happens per piece, and the sum is 4.47.
    QTest::newRow("file rate alone") << "0" << true << false << "4.47|6|17.5;10.21/3.58,5.11/0.89";
    // The postage of 6 is split as well, into 5 net and 1 tax, so the header's tax rises from 5 to
    // 6.
    QTest::newRow("shipping taxed") << "20" << true << true << "6|5|20;10/4,5/1";
}

void TestMarketplace::vatAndShipping()
{
    QFETCH(QString, vatSetting);
    QFETCH(bool, rateColumn);
    QFETCH(bool, taxShipping);
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    RateServer rates;
    addSaleItems(fx);
    // The settings file goes into the temporary program folder and has to be written and closed
    // before readSettings looks for it.
    QFile ini(dir.file("Kestrova.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[CompanyForm]\r\nVAT=" + vatSetting.toLatin1() + "\r\nTaxShipping=" + (taxShipping ? "1" : "0") + "\r\n");
    ini.close();
    QStringList columns = header;
    if (rateColumn)
        columns << "Included VAT Rate";
    QHash<QString, QString> a = sale("5", "Ann", "Widget", "2", "£12.00");
    a.insert("Postage and Packaging", "£6.00");
    // 2 x 12 + 6 for the second line + 6 postage = 36.
    a.insert("Total Price", "£36.00");
    a.insert("Included VAT Rate", "17.5%");
    QHash<QString, QString> b = sale("5", "", "Gadget", "1", "£6.00");
    b.insert("Included VAT Rate", "17.5%");
    SalesImport im = importer(rates);
    // Has to come before run(), since the importer made above knows neither the VAT rate nor the
    // shipping setting.
    im.readSettings();
    QCOMPARE(im.run(line(columns) + "\r\n" + row(a, columns) + "\r\n" + row(b, columns)).imported, 1);
    const QString headerRow = fx.rows("select Tax, Shipping, TaxRate from SOrder").value(0);
    const QStringList lines = fx.rows("select UnitPrice, Tax from OrderDetail order by InvDetKey");
    // The bars within a line become slashes so they are not mistaken for those between the
    // header's fields. replaceInStrings changes its list, hence the copy of the constant one.
    QTEST(headerRow + u';' + QStringList(lines).replaceInStrings("|", "/").join(u','), "expected");
}

void TestMarketplace::newItemQuestion()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    RateServer rates;
    addSaleItems(fx);
    QStringList lines{line(header)};
    lines << row(sale("1", "Ann", "Widget", "1", "£2.00"));
    lines << row(sale("2", "Bob", "Blue lamp", "1", "£8.00"));
    lines << row(sale("2", "", "Red lamp", "1", "£9.00"));
    lines << row(sale("3", "Cy", "Widget", "1", "£2.00"));
    // Add the first new item; Cancel at the second: order 2 keeps its header
    // and first line, order 3 is never read.
    QStringList asked;
    SalesImport im = importer(rates);
    // The answer depends on how many questions have been asked: add at the first, Cancel at the
    // second.
    im.env.askNewItem = [&asked](const QString &text) {
        asked << text;
        return asked.size() == 1 ? 1 : 0;
    };
    const Marketplace::Result r = im.run(lines.join("\r\n"));
    // Item number, unused product name and title, joined by hyphens. The name is the title without
    // its blank.
    QCOMPARE(asked.first(), QString("22002-Bluelamp-Blue lamp"));
    QCOMPARE(asked.size(), 2);
    QVERIFY(r.cancelled);
    // The order during which Cancel was chosen counts as imported, because its header and first
    // line are kept.
    QCOMPARE(r.imported, 2);
    QCOMPARE(fx.rows("select InvNomer from SOrder order by InvNomer"), (QStringList{"EB1", "EB2"}));
    // The added item takes its name, description, serial and price from the row that asked for it.
    QCOMPARE(fx.rows("select p.FullName, p.InvDescription, p.Serial, p.SalesPrice from OrderDetail d join Product p "
                     "on p.ProductKey = d.ProductKey where d.InvNomer='EB2'"),
             QStringList{"Bluelamp|Blue lamp|22002|8"});
    // Cancel at an order's first row: nothing of that order stays.
    fx.exec("DELETE FROM SOrder");
    fx.exec("DELETE FROM OrderDetail");
    SalesImport im2 = importer(rates);
    // This importer answers 0 at once, so Cancel comes before any line of the order exists. Header
    // and new buyer both have to go.
    const Marketplace::Result r2 = im2.run(line(header) + "\r\n" + row(sale("9", "Dee New", "Green lamp", "1", "£1.00")));
    QVERIFY(r2.cancelled);
    QCOMPARE(r2.imported, 0);
    QCOMPARE(fx.count("SOrder"), 0);
    QCOMPARE(fx.scalar("select count(*) from Customer where FullName='Dee New'").toInt(), 0);
}

void TestMarketplace::orderThatCannotBeSaved()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    RateServer rates;
    addSaleItems(fx);
    // The order is refused at its header, by which time its new buyer may already have been added.
    // That is why the customer is checked too.
    refuseOrderEB2(fx);
    QStringList lines{line(header)};
    lines << row(sale("1", "Ann", "Widget", "1", "£2.00"));
    lines << row(sale("2", "Bob New", "Gadget", "1", "£3.00"));
    lines << row(sale("3", "Cy", "Gadget", "1", "£4.00"));
    // The refused order's buyer buys again: what the run had learnt of the
    // buyer went with the rollback, so the buyer is added anew.
    lines << row(sale("4", "Bob New", "Widget", "1", "£5.00"));
    SalesImport im = importer(rates);
    const Marketplace::Result r = im.run(lines.join("\r\n"));
    // Taken down before the first check, because a failing QCOMPARE leaves the function and the
    // trigger would stay in the database.
    acceptEveryOrder(fx);
    // The refused order is rolled back alone (its new buyer too) and listed.
    QCOMPARE(r.imported, 3);
    QCOMPARE(r.rejected.size(), 1);
    QCOMPARE(r.rejected.first().number, QString("EB2"));
    QVERIFY(r.rejected.first().reason.contains("order refused"));
    QCOMPARE(fx.rows("select InvNomer from SOrder order by InvNomer"), (QStringList{"EB1", "EB3", "EB4"}));
    QCOMPARE(fx.rows("select d.InvNomer, d.ProductCode from OrderDetail d order by d.InvNomer"),
             (QStringList{"EB1|WID", "EB3|GAD", "EB4|WID"}));
    // The one customer comes from order EB4. Two would mean that the first had survived the
    // rollback; an order without one would mean that a key from the undone part had been reused.
    QCOMPARE(fx.scalar("select count(*) from Customer where FullName='Bob New'").toInt(), 1);
    QCOMPARE(fx.rows("select c.FullName from SOrder o join Customer c on c.CustomerKey = o.Customer "
                     "where o.InvNomer='EB4'"),
             QStringList{"Bob New"});
    QCOMPARE(fx.connection()->transactionDepth(), 0);
}

void TestMarketplace::failingOrderAmongMany_data()
{
    QTest::addColumn<int>("refused"); // the record number the database refuses
    // The positions lie around the limits of the groups of a hundred: 100 closes the first and 101
    // opens the second, while 230 stands in the last group, which is not full.
    QTest::newRow("first order") << 1;
    QTest::newRow("inside the first hundred") << 57;
    QTest::newRow("hundredth") << 100;
    QTest::newRow("hundred and first") << 101;
    QTest::newRow("the order of the new item") << 120;
    QTest::newRow("after the new item") << 140;
    QTest::newRow("last order") << 230;
}

// Orders are written a hundred at a time in one savepoint (fewer copies of
// the same pages); an order that fails there still leaves nothing of itself
// while all the others stand, whatever its place. 230 orders by 40 buyers
// (their first orders add them); buyer 0's address is too long (a notice per
// order of that buyer, none repeated); order 120 asks for a new item (asked
// once, added once).
void TestMarketplace::failingOrderAmongMany()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, refused);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    RateServer rates;
    addSaleItems(fx);
    const QString number = QStringLiteral("EB%1").arg(refused);
    // Refused at the line, not at the header as in refuseOrderEB2. The line carries the key of its
    // header, so the header is already written when the failure comes and has to be undone.
    if (fx.isServer())
        fx.script(QStringLiteral("CREATE FUNCTION refuse_one() RETURNS trigger AS $$ BEGIN IF NEW.InvNomer = '%1' THEN "
                                 "RAISE EXCEPTION 'order refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql;"
                                 "CREATE TRIGGER refuse_one BEFORE INSERT ON OrderDetail FOR EACH ROW EXECUTE FUNCTION "
                                 "refuse_one();")
                      .arg(number));
    else
        fx.script(QStringLiteral("CREATE TRIGGER refuse_one BEFORE INSERT ON OrderDetail WHEN NEW.InvNomer = '%1' "
                                 "BEGIN SELECT RAISE(ABORT, 'order refused'); END;")
                      .arg(number));
    // 62 characters, more than the address field takes; 50 of them are expected in the order.
    const QString longStreet = QStringLiteral("1 ") + QString(60, u'a');
    QStringList lines{line(header)};
    int buyerZeroOrders = 0;
    for (int o = 1; o <= 230; ++o) {
        // Buyers 0 to 39 in turn. Buyer 0 has the orders 40, 80, 120, 160 and 200, so order 120
        // combines the long address with the new item.
        const int buyer = o % 40;
        QHash<QString, QString> s = sale(QString::number(o), QStringLiteral("Buyer %1").arg(buyer),
                                         o == 120 ? QStringLiteral("Lamp 120") : QStringLiteral("Widget"), "1", "£2.00");
        if (buyer == 0) {
            s.insert("Buyer Address 1", longStreet);
            ++buyerZeroOrders;
        }
        lines << row(s);
    }
    SalesImport im = importer(rates);
    QStringList asked;
    // Answers with add and keeps every question. Going through an order twice would show here as a
    // second question, or below as an extra notice.
    im.env.askNewItem = [&asked](const QString &text) {
        asked << text;
        return 1;
    };
    int notices = 0;
    im.env.notice = [&notices](const QString &) { ++notices; };
    const Marketplace::Result r = im.run(lines.join("\r\n"));
    // Removed before the checks, for a failing check returns at once.
    fx.script(fx.isServer() ? "DROP TRIGGER refuse_one ON OrderDetail; DROP FUNCTION refuse_one();"
                            : "DROP TRIGGER refuse_one;");

    QCOMPARE(r.imported, 229);
    QCOMPARE(r.rejected.size(), 1);
    QCOMPARE(r.rejected.first().number, number);
    QVERIFY(r.rejected.first().reason.contains("order refused"));
    QCOMPARE(asked.size(), 1);
    // Holds for the row that refuses order 120 as well: its notice is given although the order
    // itself does not stay.
    QCOMPARE(notices, buyerZeroOrders);
    QCOMPARE(fx.scalar("select count(*) from SOrder").toInt(), 229);
    QCOMPARE(fx.scalar(QStringLiteral("select count(*) from SOrder where InvNomer='%1'").arg(number)).toInt(), 0);
    // Every order stands with its line under its own key and its buyer.
    QCOMPARE(fx.scalar("select count(*) from SOrder s join OrderDetail d on d.InvKey = s.InvKey and d.InvNomer = "
                       "s.InvNomer join Customer c on c.CustomerKey = s.Customer and c.FullName = 'Buyer ' || "
                       "cast(cast(substr(s.InvNomer, 3) as integer) % 40 as varchar(10))")
                 .toInt(),
             229);
    QCOMPARE(fx.scalar("select count(*) from OrderDetail").toInt(), 229);
    // Each buyer added once, by its first order that stands.
    QCOMPARE(fx.scalar("select count(*) from Customer").toInt(), 40);
    QCOMPARE(fx.scalar("select count(distinct FullName) from Customer").toInt(), 40);
    // The item was added for order 120 alone, so it has to disappear when that order is refused.
    QCOMPARE(fx.scalar("select count(*) from Product where InvDescription = 'Lamp 120'").toInt(), refused == 120 ? 0 : 1);
    // "1 A" and 47 small letters make the 50 characters that are kept. Order 40 is never the
    // refused one in the data rows.
    QCOMPARE(fx.rows("select BillAddress1 from SOrder where InvNomer = 'EB40'"),
             QStringList{QStringLiteral("1 A") + QString(47, u'a')});
    QCOMPARE(fx.connection()->transactionDepth(), 0);
}

// An item is found by its description as the engine compares texts (letter
// case aside), the first by key when several share it. An item added for an
// order that is then refused goes with the order, so a later row of the
// same title asks about it again.
void TestMarketplace::itemsFoundByDescription()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    RateServer rates;
    addSaleItems(fx);
    // Differs from 'Widget' in letter case alone and has the higher key, so the sale of "WIDGET"
    // has two candidates and must take WID.
    fx.script("INSERT INTO Product (ProductName, FullName, InvDescription, ProdType) VALUES ('WID2','WID2','widget',2)");
    refuseOrderEB2(fx);
    QStringList lines{line(header)};
    // Record 1 tries the two equal descriptions, 2 adds an item and is refused, 3 has to add it
    // again, and 4 must find it despite its capitals.
    lines << row(sale("1", "Ann", "WIDGET", "1", "£2.00"));
    lines << row(sale("2", "Bob", "Blue lamp", "1", "£8.00"));
    lines << row(sale("3", "Cy", "Blue lamp", "1", "£8.00"));
    lines << row(sale("4", "Dee", "blue LAMP", "1", "£8.00"));
    QStringList asked;
    SalesImport im = importer(rates);
    im.env.askNewItem = [&asked](const QString &text) {
        asked << text;
        return 1;
    };
    const Marketplace::Result r = im.run(lines.join("\r\n"));
    acceptEveryOrder(fx);
    QCOMPARE(r.imported, 3);
    QCOMPARE(r.rejected.size(), 1);
    QCOMPARE(r.rejected.first().number, QString("EB2"));
    // Both questions propose "Bluelamp": the first item went with its order, so the name is free
    // again. There is no third question, because order 4 finds what order 3 added.
    QCOMPARE(asked, (QStringList{"22002-Bluelamp-Blue lamp", "22003-Bluelamp-Blue lamp"}));
    QCOMPARE(fx.rows("select d.InvNomer, p.FullName from OrderDetail d join Product p on p.ProductKey = d.ProductKey "
                     "order by d.InvNomer"),
             (QStringList{"EB1|WID", "EB3|Bluelamp", "EB4|Bluelamp"}));
    QCOMPARE(fx.scalar("select count(*) from Product where InvDescription='Blue lamp'").toInt(), 1);
    QCOMPARE(fx.connection()->transactionDepth(), 0);
}

void TestMarketplace::moneyTextsImported_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    // The shipping and total cells are stored as read, and the price goes to the line. Cells that
    // a row does not change give 1, 0, 40 and 2.
    QTest::addColumn<QString>("expected"); // SOrder's CurrKey|Shipping|Total; the line's UnitPrice
    QTest::newRow("price with a thousands comma") << "Sale Price" << "£1,234.50" << "1|0|40;1234.5";
    // The pound has key 1, so the dollar added by this import gets key 2. The number is stored as
    // written, and the rate belongs to the order.
    QTest::newRow("price in US dollars") << "Sale Price" << "US $5.00" << "2|0|40;5";
    QTest::newRow("price with a decimal comma") << "Sale Price" << "€3,50" << "1|0|40;3.5";
    // An empty price is a price of 0 and no error. The total stays at 40 because it comes from its
    // own cell.
    QTest::newRow("price empty") << "Sale Price" << "" << "1|0|40;0";
    QTest::newRow("postage with a decimal comma") << "Postage and Packaging" << "£12,50" << "1|12.5|40;2";
    QTest::newRow("postage empty") << "Postage and Packaging" << "" << "1|0|40;2";
    QTest::newRow("postage blank") << "Postage and Packaging" << " " << "1|0|40;2";
    QTest::newRow("total with points grouping") << "Total Price" << "€1.234,50" << "1|0|1234.5;2";
    QTest::newRow("total empty") << "Total Price" << "" << "1|0|0;2";
    QTest::newRow("total with a minus sign") << "Total Price" << QStringLiteral("£\u221240.00") << "1|0|-40;2";
    QTest::newRow("postage with a full-width minus") << "Postage and Packaging" << QStringLiteral("£\uFF0D1.50")
                                                     << "1|-1.5|40;2";
}

// Money cells that are amounts, or empty, are imported as they read.
void TestMarketplace::moneyTextsImported()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, column);
    QFETCH(QString, value);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    RateServer rates;
    addSaleItems(fx);
    QHash<QString, QString> one = sale("3001", "Ann Amount", "Widget", "1", "£2.00");
    // Set before the tested cell, so that a row about "Total Price" overwrites it and the other
    // rows find 40.
    one.insert("Total Price", "£40.00");
    one.insert(column, value);
    SalesImport im = importer(rates);
    const Marketplace::Result r = im.run(line(header) + "\r\n" + row(one));
    // An order that was refused instead would fail here, before the amounts are compared.
    QCOMPARE(r.imported, 1);
    QVERIFY(r.rejected.isEmpty());
    const QString got = fx.rows("select CurrKey, Shipping, Total from SOrder where InvNomer='EB3001'").join(u',') + u';'
                        + fx.rows("select UnitPrice from OrderDetail where InvNomer='EB3001'").join(u',');
    QTEST(got, "expected");
}

void TestMarketplace::numbersOutOfRangeRefuseTheirOrder_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    // True puts the value on a later row of the order, where the first row, which is in order,
    // must not be kept either.
    QTest::addColumn<bool>("itemRow"); // the value is on the order's second row
    QTest::newRow("price out of range") << "Sale Price" << "£1e308" << false;
    QTest::newRow("quantity out of range") << "Quantity" << "1e308" << false;
    // A number followed by other text is refused as a whole and not read as 2.
    QTest::newRow("quantity partly a number") << "Quantity" << "2 pcs" << false;
    QTest::newRow("item row's price") << "Sale Price" << "£9e99" << true;
    QTest::newRow("total out of range") << "Total Price" << "£1e20" << false;
    QTest::newRow("postage partly a number") << "Postage and Packaging" << "£2.00 each" << false;
    QTest::newRow("price NaN") << "Sale Price" << "£NaN" << false;
    QTest::newRow("price inf") << "Sale Price" << "£inf" << false;
    QTest::newRow("item row's price -Infinity") << "Sale Price" << "US $-Infinity" << true;
    QTest::newRow("quantity nan") << "Quantity" << "nan" << false;
    QTest::newRow("quantity inf") << "Quantity" << "inf" << false;
    QTest::newRow("total Infinity") << "Total Price" << "£Infinity" << false;
    QTest::newRow("postage -inf") << "Postage and Packaging" << "£-inf" << false;
    // Money cells that are no amount: refused, not taken for 0 or for the
    // digits at their end.
    QTest::newRow("price infinity sign") << "Sale Price" << "£∞" << false;
    QTest::newRow("price spreadsheet error") << "Sale Price" << "£#NUM!" << false;
    QTest::newRow("item row's price spreadsheet error") << "Sale Price" << "#NUM!" << true;
    QTest::newRow("price hexadecimal float") << "Sale Price" << "£0x1p1024" << false;
    QTest::newRow("postage infinity sign") << "Postage and Packaging" << "£∞" << false;
    QTest::newRow("postage spreadsheet error") << "Postage and Packaging" << "£#NUM!" << false;
    QTest::newRow("postage hexadecimal float") << "Postage and Packaging" << "£0x1p1024" << false;
    QTest::newRow("total infinity sign") << "Total Price" << "£∞" << false;
    QTest::newRow("total spreadsheet error") << "Total Price" << "£#NUM!" << false;
    QTest::newRow("total hexadecimal float") << "Total Price" << "£0x1p1024" << false;
    // The sign stands before the symbol. It has to refuse the order, for reading 40 would turn a
    // negative total into a positive one.
    QTest::newRow("total digits after the sign") << "Total Price" << "-£40.00" << false;
    QTest::newRow("total after a minus sign") << "Total Price" << QStringLiteral("\u2212£40.00") << false;
    QTest::newRow("price after a hyphen") << "Sale Price" << QStringLiteral("\u2010£2.00") << false;
}

// A value that is out of range or only partly a number refuses its order:
// nothing of it is written, the orders around it are, and the report names
// the row and the column.
void TestMarketplace::numbersOutOfRangeRefuseTheirOrder()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(bool, itemRow);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    RateServer rates;
    addSaleItems(fx);
    // The faulty order stands between two good ones, so the test sees both that the run goes on
    // after it and that what came before is kept.
    QStringList lines{line(header)};
    lines << row(sale("2001", "Ann First", "Widget", "1", "£1.00"));
    QHash<QString, QString> bad = sale("2002", "Bob Bad", "Widget", "1", "£2.00");
    // Same record number and no buyer, so this is the second item row of order EB2002.
    QHash<QString, QString> second = sale("2002", "", "Gadget", "1", "£3.00");
    (itemRow ? second : bad).insert(column, value);
    lines << row(bad) << row(second);
    lines << row(sale("2003", "Cy Last", "Gadget", "1", "£4.00"));
    SalesImport im = importer(rates);
    const Marketplace::Result r = im.run(lines.join("\r\n"));
    QCOMPARE(r.imported, 2);
    QCOMPARE(r.rejected.size(), 1);
    QCOMPARE(r.rejected.first().number, QString("EB2002"));
    // Rows are counted from 1 below the header: the first sale is row 1 and the faulty order has
    // rows 2 and 3. The last arg call fills both places at once, so a percent sign in the value
    // could not be taken for a place of its own.
    QCOMPARE(r.rejected.first().reason, QStringLiteral("row %1, %2: \"%3\" is not a number up to 99,999,999,999")
                                            .arg(itemRow ? 3 : 2)
                                            .arg(column, value));
    QVERIFY(SalesImport::reportText(r).contains("#EB2002: row "));
    QCOMPARE(fx.rows("select InvNomer from SOrder order by InvNomer"), (QStringList{"EB2001", "EB2003"}));
    QCOMPARE(fx.scalar("select count(*) from OrderDetail where InvNomer='EB2002'").toInt(), 0);
    // The buyer appears in this order alone, so a customer found here would be a remainder of it.
    QCOMPARE(fx.scalar("select count(*) from Customer where FullName='Bob Bad'").toInt(), 0);
    // The refusal has to close whatever savepoint it was in; an open one would leave later work
    // uncommitted.
    QCOMPARE(fx.connection()->transactionDepth(), 0);
}

TRO_TEST_MAIN(TestMarketplace)
#include "tst_marketplace.moc"
