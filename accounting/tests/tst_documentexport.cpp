// The document exports to the accounting package on both engines: local
// documents in the tables, the package's documents in the answers of a
// scripted package, the runs reading the one and sending add and change
// requests to the other. Requests are read back with xmlstarlet.
#include "accounting/DocumentExportRun.h"
#include "accounting/modQuickBooks.h"
#include "accounting/ui/frmExport.h"
#include "core/Module1.h"
#include "testsupport/ScriptedAccounting.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QComboBox>
#include <QFrame>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QtTest>

namespace docExportTest {

using namespace QbDocumentExport;
using TestSupport::ScriptedPackage;

// Does nothing unless TRO_SCREENSHOTS names a folder, so ordinary runs write no pictures. The
// result of saving is not checked, and a picture that cannot be written does not fail the test.
void snap(QWidget &w, const char *name)
{
    const QString dir = qEnvironmentVariable("TRO_SCREENSHOTS");
    if (!dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// The value of an XPath expression over a request, as xmlstarlet reads it
// (several nodes: their values, one a line).
QString xq(const QString &request, const QString &xpath)
{
    // A file of its own for each call, removed when the object goes out of scope. It stays open
    // while xmlstarlet reads it, so the flush below is needed: without it the text could still sit
    // in the buffer of this process.
    QTemporaryFile file;
    if (!file.open())
        qFatal("no temporary file");
    file.write(request.toUtf8());
    file.flush();
    QProcess p;
    p.start(QStringLiteral("xmlstarlet"), {QStringLiteral("sel"), QStringLiteral("-T"), QStringLiteral("-t"), QStringLiteral("-v"), xpath,
                                           file.fileName()});
    // Only a time-out of 20 seconds or a crash is fatal. The exit code is not looked at, so an
    // expression that matches nothing gives an empty string, which tests use to show that an
    // element is absent.
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit)
        qFatal("xmlstarlet did not run");
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (!err.trimmed().isEmpty())
        qWarning("xmlstarlet: %s", qPrintable(err));
    // Trimming removes the line end after the value, but also outer blanks of the value itself; a
    // test cannot see those through this function.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Builds one document as the scripted package would return it. The edit sequence is derived from
// the id (T1 gives ES-T1), so a test can tell that a change request carries the sequence of the
// right document. The customer, the lines and the extra part go in as they are and must already be
// valid XML.
QString salesRet(const QString &word, const QString &txnId, const QString &ref, const QString &modified,
                 const QString &customer, const QString &lines, const QString &extra = {})
{
    return QStringLiteral("<%1Ret><TxnID>%2</TxnID><TimeCreated>2016-01-10T08:00:00</TimeCreated>"
                          "<TimeModified>%4</TimeModified><EditSequence>ES-%2</EditSequence><RefNumber>%3</RefNumber>"
                          "<TxnDate>2016-01-15</TxnDate><CustomerRef><ListID>C1</ListID><FullName>%5</FullName>"
                          "</CustomerRef>%7<IsToBePrinted>false</IsToBePrinted>%6</%1Ret>")
        .arg(word, txnId, ref, modified, customer, lines, extra);
}

// The full name is "Parts:" plus the item, the same rule as in DocWorld::product(), so that a line
// made here matches a local line for the same product. Item receipts pass "Cost" as the element
// for the price.
QString lineRet(const QString &element, const QString &id, const QString &item, const QString &qty,
                const QString &rate, const QString &rateElement = QStringLiteral("Rate"))
{
    return QStringLiteral("<%1><TxnLineID>%2</TxnLineID><ItemRef><ListID>I-%3</ListID><FullName>Parts:%3</FullName>"
                          "</ItemRef><Desc>%3</Desc><Quantity>%4</Quantity><%6>%5</%6></%1>")
        .arg(element, id, item, qty, rate, rateElement);
}

// A time in January 2016. The package's copies in these tests were last changed on the 20th at
// 10:00, so at(21) is a local edit made after that and at(20) one at the very same moment.
QDateTime at(int day, int hour = 10)
{
    return QDateTime(QDate(2016, 1, day), QTime(hour, 0));
}

// One test's world: a database on the chosen engine, a session with a scripted package, and the
// hooks that a run reports through. The package's answers come from bodies, and what the run sends
// is collected in sent and listAdds. The responder and the item hook keep a pointer to this
// object, so it must stay where it was built.
struct DocWorld
{
    explicit DocWorld(const QString &engine) : fx(engine, viewsWithTheirSources({QStringLiteral("Stock")}))
    {
        package.responder = [this](const QString &request) { return answer(request); };
        // The fixed time makes message set ids predictable: 1 February 2016, 9:00 becomes
        // X20160201T090000, followed by the request number.
        modQuickBooks::setClock([] { return QDateTime(QDate(2016, 2, 1), QTime(9, 0)); });
        if (!modQuickBooks::StartQuickBooksSession())
            qFatal("no session with the scripted package");
        // The items are the item export's business: here it only records what
        // it was asked for. Customers, vendors, terms and shipping methods go
        // through the package's list exports.
        lists.exportItems = [this](const QString &filter) {
            // An empty result lets the run go on. The filter tells the two uses apart, so a test
            // can make the sales-tax items fail and the items of a document succeed, or the other
            // way round.
            itemFilters << filter;
            return filter == QLatin1String("ProdType = 10") ? taxItemsResult : lineItemsResult;
        };
    }
    ~DocWorld()
    {
        // Runs before the members are destroyed, so the package is still there when the session
        // ends. The collections and the clock belong to the program and not to this object; left
        // as they are, they would reach into the next test.
        modQuickBooks::EndQuickBooksSession();
        modQuickBooks::Collections = {};
        modQuickBooks::setClock({});
    }

    // Plays the package. Queries are tried first and answered from bodies; additions and changes
    // follow, with entries of lists kept apart from documents. Only documents count in sent, which
    // lets tests index it without regard to customers or vendors added on the way.
    QString answer(const QString &request)
    {
        static const QRegularExpression query(QStringLiteral("<(\\w+)QueryRq"));
        static const QRegularExpression change(QStringLiteral("<(\\w+)(Add|Mod)Rq requestID=\"(\\d+)\""));
        // A kind without an entry in bodies gets an answer with status 0 and no content: the
        // package works but holds nothing of that kind.
        if (const auto m = query.match(request); m.hasMatch())
            return QStringLiteral("<?xml version=\"1.0\" ?>\n<QBXML><QBXMLMsgsRs><%1QueryRs requestID=\"0\" "
                                  "statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">%2"
                                  "</%1QueryRs></QBXMLMsgsRs></QBXML>")
                .arg(m.captured(1), bodies.value(m.captured(1)));
        const auto m = change.match(request);
        // A request that is neither a query nor an addition or change gets an empty answer.
        if (!m.hasMatch())
            return {};
        static const QStringList documents{"Invoice", "SalesOrder", "Estimate", "SalesReceipt", "PurchaseOrder",
                                           "ItemReceipt"};
        // Anything that is not one of the six document words is taken for a list entry, such as
        // Customer, and is always accepted.
        if (!documents.contains(m.captured(1))) {
            // A list entry the export adds on the way.
            listAdds << m.captured(1);
            // xq() returns the name decoded, so it has to be escaped again before it goes into the
            // answer. The new ListID counts the entries of this run: the first one is L-1.
            const QString name = xq(request, "//Name");
            return QStringLiteral("<?xml version=\"1.0\" ?>\n<QBXML><QBXMLMsgsRs><%1%2Rs requestID=\"%3\" "
                                  "statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\"><%1Ret>"
                                  "<ListID>L-%4</ListID><EditSequence>1</EditSequence><Name>%5</Name>"
                                  "<FullName>%5</FullName></%1Ret></%1%2Rs></QBXMLMsgsRs></QBXML>")
                .arg(m.captured(1), m.captured(2), m.captured(3), QString::number(listAdds.size()),
                     name.toHtmlEscaped());
        }
        // Recorded before the hook is called, so that inside onSend the size of sent already
        // includes the current document. The hook runs before the answer is given, that is, while
        // the document is still being sent.
        sent << request;
        if (onSend)
            onSend(request);
        const QString word = m.captured(1), verb = m.captured(2);
        // Refuses the document but not the session: an error status for the same request id,
        // without a returned document. List entries were answered above and are not affected.
        if (refuse)
            return QStringLiteral("<QBXML><QBXMLMsgsRs><%1%2Rs requestID=\"%3\" statusCode=\"3100\" "
                                  "statusSeverity=\"Error\" statusMessage=\"The name is in use.\"/></QBXMLMsgsRs>"
                                  "</QBXML>")
                .arg(word, verb, m.captured(3));
        // A change keeps the id it was sent with. An addition takes the next id the test has laid
        // out or else one made from its place in sent, so an addition that is the third document
        // gets NEW-3.
        QString id;
        if (verb == QLatin1String("Mod"))
            id = xq(request, "//TxnID");
        else
            id = newIds.isEmpty() ? QStringLiteral("NEW-%1").arg(sent.size()) : newIds.takeFirst();
        // The ampersand has to be replaced first; the other way round, the "&" of a fresh "&lt;"
        // would be escaped a second time. An apostrophe is left alone, since it is allowed in
        // element text.
        QString escaped = id;
        escaped.replace(u'&', QLatin1String("&amp;")).replace(u'<', QLatin1String("&lt;"));
        return QStringLiteral("<?xml version=\"1.0\" ?>\n<QBXML><QBXMLMsgsRs><%1%2Rs requestID=\"%3\" statusCode=\"0\" "
                              "statusSeverity=\"Info\" statusMessage=\"Status OK\"><%1Ret><TxnID>%4</TxnID>"
                              "<EditSequence>99</EditSequence></%1Ret></%1%2Rs></QBXMLMsgsRs></QBXML>")
            .arg(word, verb, m.captured(3), escaped);
    }

    // The same name serves as number and full name. The new key is read back as the largest one,
    // which holds because the test adds its rows one after the other.
    int customer(const QString &name)
    {
        fx.exec("insert into Customer (CustomNomer, FullName) values (?, ?)", {name, name});
        return fx.scalar("select max(CustomerKey) from Customer").toInt();
    }
    int vendor(const QString &name)
    {
        fx.exec("insert into Vendor (VendorNomer, FullName) values (?, ?)", {name, name});
        return fx.scalar("select max(VendorKey) from Vendor").toInt();
    }
    // Lines refer to the product by the key returned here, while requests name it by its full
    // name: "Widget" is sent as "Parts:Widget".
    int product(const QString &name, int type = 2)
    {
        fx.exec("insert into Product (ProductName, FullName, ProdType) values (?, ?, ?)",
                {name, QStringLiteral("Parts:") + name, type});
        return fx.scalar("select max(ProductKey) from Product").toInt();
    }
    // A header row: table, number, party, TxnID (or Null), DateEdit, more columns.
    int document(const QString &table, const QString &number, int party, const QVariant &txnId,
                 const QDateTime &dateEdit, const QList<std::pair<QString, QVariant>> &more = {})
    {
        // Documents of the purchase side name a vendor, the others a customer; party must be a key
        // from the matching table.
        const bool purchase = table == QLatin1String("POrder") || table == QLatin1String("Receiver");
        const QString numberCol = table == QLatin1String("POrder")    ? QStringLiteral("POrdNomer")
                                  : table == QLatin1String("Receiver") ? QStringLiteral("ReceiverNomer")
                                                                       : QStringLiteral("InvNomer");
        QStringList cols{numberCol, purchase ? QStringLiteral("Vendor") : QStringLiteral("Customer"),
                         QStringLiteral("TxnID"), QStringLiteral("DateEdit"), QStringLiteral("Date"),
                         QStringLiteral("Status")};
        // The date equals the TxnDate that salesRet() writes, so the date alone never makes a
        // local document differ from the package's copy. A null txnId stands for a document not
        // yet linked to the package.
        QVariantList values{number, party, txnId, dateEdit, QDateTime(QDate(2016, 1, 15), QTime(0, 0)), 0};
        // Each extra column is added to both lists, which must stay in step because the values are
        // bound by position.
        for (const auto &[c, v] : more) {
            cols << c;
            values << v;
        }
        QStringList marks;
        for (qsizetype i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        // The names of table and columns become part of the statement and only the values are
        // bound, so the names have to come from the test itself.
        fx.exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(u','), marks.join(u',')),
                values);
        const QString key = table == QLatin1String("POrder")    ? QStringLiteral("POrdKey")
                            : table == QLatin1String("Receiver") ? QStringLiteral("ReceiverKey")
                                                                 : QStringLiteral("InvKey");
        return fx.scalar(QStringLiteral("select max(%1) from %2").arg(key, table)).toInt();
    }
    void line(const QString &table, const QString &number, int productKey, const QString &code,
              const QString &description, double qty, double price, const QVariant &txnLineId = {})
    {
        // Lines are joined to their header by the document number, not by its key. Receiver lines
        // have their own columns for quantity and price, and the price is stored in both price
        // columns.
        if (table == QLatin1String("ReceiverDetail"))
            fx.exec("insert into ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, "
                    "ReceivPrice, UnitPrice, TxnLineID) values (?,?,?,?,?,?,?,?)",
                    {number, productKey, code, description, qty, price, price, txnLineId});
        else
            fx.exec(QStringLiteral("insert into %1 (%2, ProductKey, ProductCode, Description, Quantity, UnitPrice, "
                                   "TxnLineID) values (?,?,?,?,?,?,?)")
                        .arg(table, table == QLatin1String("POrderDetail") ? QStringLiteral("POrdNomer")
                                                                           : QStringLiteral("InvNomer")),
                    {number, productKey, code, description, qty, price, txnLineId});
    }

    // The export dialog's document set of the kind (a list without a
    // filter), in the order the documents were written.
    ado::RecordsetPtr documentSet(Kind kind)
    {
        // The selection comes from the same function as the dialog's, here with an empty
        // condition. Sorting by key puts the documents in the order they were inserted, on which
        // the indexes into sent and the order of newIds depend.
        const KindInfo &info = kindInfo(kind);
        const QbExportRun::Selection selection = QbExportRun::selectionFor(info.regim, SqlCondition());
        auto rs = ado::Recordset::create();
        rs->Open(selection.sql, fx.connection(), ado::adOpenStatic, ado::adLockReadOnly, selection.params);
        rs->setSort(info.keyColumn);
        return rs;
    }

    // Runs one export with every hook connected to this object. What the last run recorded is
    // cleared first, so a test may run several times and look at the latest only. The filters, the
    // laid-out ids and the switches for stopping and refusing are kept from one run to the next.
    QbExportRun::End run(Kind kind)
    {
        sent.clear();
        listAdds.clear();
        log.clear();
        dialogs.clear();
        QbExportRun::Frame f;
        f.documents = documentSet(kind);
        f.incomeAccount = income;
        f.cogsAccount = QStringLiteral("Cost of Goods Sold");
        f.assetAccount = QStringLiteral("Inventory Asset");
        f.begin = [this](qsizetype total) { begun = total; };
        f.stopRequested = [this] { return stop; };
        // The newest line goes on top, each followed by CR LF. Expected logs therefore read
        // backwards: the summary first, the first document last.
        f.prependLog = [this](const QString &line) { log = line + QStringLiteral("\r\n") + log; };
        // Replaces the whole log and adds no line end, so a text set this way can be told from one
        // that was prepended.
        f.setLog = [this](const QString &text) { log = text; };
        f.message = [this](const QString &text) { messages << text; };
        messages.clear();
        return runDocuments(kind, f, lists);
    }
    // A null comes back as the word NULL, so that a test can tell a missing id from an empty one.
    QString value(const QString &sql, const QVariantList &params = {}) const
    {
        const QVariant v = fx.scalar(sql, params);
        return v.isNull() ? QStringLiteral("NULL") : v.toString();
    }

    // Members are built in this order and destroyed in reverse, so the program folder exists
    // before the database and the package and outlasts them.
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder dialogs;
    SharedConnectionFixture fx;
    ScriptedPackage package;
    QHash<QString, QString> bodies;
    ListExports lists;
    QStringList itemFilters;
    // Both are empty unless a test sets them, which means that the item export went well.
    QString taxItemsResult, lineItemsResult;
    QStringList listAdds;
    QStringList sent;
    QStringList newIds;
    std::function<void(const QString &)> onSend;
    bool refuse = false;
    bool stop = false;
    QString income = QStringLiteral("Sales");
    QString log;
    QStringList messages;
    // Holds the total given to the begin hook; -1 shows that no run has got that far.
    qsizetype begun = -1;
};

// Each test that fetches the engine runs once for every engine row, multiplied by the rows of its
// own data function. Each builds a fresh DocWorld and thus starts with a package that holds
// nothing.
class TestDocumentExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // The shared connections outlive the single tests and are given back only here.
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void numbersAsThePackageReadsThem_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 2.0 << "2";
        QTest::newRow("cents") << 19.99 << "19.99";
        QTest::newRow("eighths") << 0.125 << "0.125";
        // The sum is 0.30000000000000004 as a double. The expected 0.3 shows that such rounding
        // noise must not reach a request.
        QTest::newRow("sum error") << 0.1 + 0.2 << "0.3";
        QTest::newRow("large") << 1234567.5 << "1234567.5";
        // The usual short form would be 1e+16; the number has to be written out in digits.
        QTest::newRow("no exponent") << 1e16 << "10000000000000000";
        QTest::newRow("small") << 0.00001 << "0.00001";
        QTest::newRow("negative") << -3.5 << "-3.5";
        QTest::newRow("zero") << 0.0 << "0";
    }
    void numbersAsThePackageReadsThem()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        // German writes a comma for the decimal point. With this default, a conversion that
        // follows the locale would give "19,99" and fail the row.
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(plainNumber(value), text);
        QLocale::setDefault(QLocale::c());
    }

    // Counters, skips, additions and the write-back of ids in one invoice run.
    void invoiceRunCountersSkipsAndAdds()
    {
        // Five local documents go in, in this order: a new one, an unchanged one, a changed one,
        // one not edited since, and one whose link is dead. Three of them lead to a request.
        TRO_FETCH_GLOBAL_ENGINE(engine);
        DocWorld w(engine);
        const int cust = w.customer("Cust");
        const int widget = w.product("Widget");
        // The package already knows the customer, so no customer is added on the way.
        w.bodies["Customer"] = "<CustomerRet><ListID>C1</ListID><Name>Cust</Name><FullName>Cust</FullName></CustomerRet>";
        // The first time carries a zone offset and the others none. Whichever way it is read, it
        // lies before the local edit on the 21st.
        w.bodies["Invoice"] =
            salesRet("Invoice", "T1", "1001", "2016-01-20T10:00:00-08:00", "Cust",
                     lineRet("InvoiceLineRet", "L1", "Widget", "2", "10"))
            + salesRet("Invoice", "T2", "1002", "2016-01-20T10:00:00", "Cust",
                       lineRet("InvoiceLineRet", "L2", "Widget", "1", "5.00"))
            + salesRet("Invoice", "T3", "1003", "2016-01-20T10:00:00", "Cust",
                       lineRet("InvoiceLineRet", "L3", "Widget", "1", "5"));
        const int k900 = w.document("Invoice", "900", cust, {}, at(21));
        w.line("InvoiceDetail", "900", widget, "Widget", "Widget", 1, 3);
        // Equal to the package's copy, saved later: counted, not sent.
        w.document("Invoice", "1002", cust, "T2", at(21));
        // The local price 5 stands against "5.00" in the package, so the pair is equal only when
        // compared as numbers.
        w.line("InvoiceDetail", "1002", widget, "Widget", "Widget", 1, 5, "L2");
        w.document("Invoice", "1001", cust, "T1", at(21));
        w.line("InvoiceDetail", "1001", widget, "Widget", "Widget", 3, 10, "L1");
        // Saved exactly when the package last changed it: skipped.
        w.document("Invoice", "1003", cust, "T3", at(20));
        // The quantity differs on purpose, 7 against 1. If the document were compared at all, it
        // would be sent and the count of requests would show it.
        w.line("InvoiceDetail", "1003", widget, "Widget", "Widget", 7, 5, "L3");
        // Linked to a document the package no longer holds: added again.
        const int k1004 = w.document("Invoice", "1004", cust, "GONE", at(21));
        w.line("InvoiceDetail", "1004", widget, "Widget", "Widget", 1, 3);
        // Only additions take from this list, so the first id goes to 900 and the second to 1004,
        // although a change is sent between them.
        w.newIds = {"NEW-900", "NEW-1004"};

        QCOMPARE(w.run(Kind::Invoice), QbExportRun::End::Normal);
        // The total counts all documents of the set, including those that are later skipped.
        QCOMPARE(w.begun, qsizetype(5));
        QCOMPARE(w.sent.size(), 3);
        // The first addition: set id + "0", request 0.
        QCOMPARE(xq(w.sent[0], "/QBXML/QBXMLMsgsRq/@newMessageSetID"), QStringLiteral("X20160201T0900000"));
        QCOMPARE(xq(w.sent[0], "/QBXML/QBXMLMsgsRq/@onError"), QStringLiteral("continueOnError"));
        QCOMPARE(xq(w.sent[0], "//InvoiceAddRq/@requestID"), QStringLiteral("0"));
        QCOMPARE(xq(w.sent[0], "//InvoiceAdd/RefNumber"), QStringLiteral("900"));
        // The unchanged 1002 took change counter 1; 1001 carries 2.
        QCOMPARE(xq(w.sent[1], "//InvoiceModRq/@requestID"), QStringLiteral("2"));
        QCOMPARE(xq(w.sent[1], "/QBXML/QBXMLMsgsRq/@newMessageSetID"), QStringLiteral("X20160201T0900002"));
        QCOMPARE(xq(w.sent[1], "//InvoiceMod/TxnID"), QStringLiteral("T1"));
        QCOMPARE(xq(w.sent[1], "//InvoiceMod/EditSequence"), QStringLiteral("ES-T1"));
        // Just the id, the edit sequence and the one line: no header field differs, so none is
        // sent.
        QCOMPARE(xq(w.sent[1], "count(//InvoiceMod/*)"), QStringLiteral("3"));
        QCOMPARE(xq(w.sent[1], "//InvoiceLineMod/TxnLineID"), QStringLiteral("L1"));
        QCOMPARE(xq(w.sent[1], "//InvoiceLineMod/Quantity"), QStringLiteral("3"));
        // The id and the quantity. The rate is 10 on both sides and stays out.
        QCOMPARE(xq(w.sent[1], "count(//InvoiceLineMod/*)"), QStringLiteral("2"));
        // The second addition carries 1.
        QCOMPARE(xq(w.sent[2], "//InvoiceAddRq/@requestID"), QStringLiteral("1"));
        QCOMPARE(xq(w.sent[2], "//InvoiceAdd/RefNumber"), QStringLiteral("1004"));

        // Compared letter for letter, so the wording and spacing of each log line are part of what
        // the test fixes. The unchanged and the skipped document leave no line, and only the one
        // really sent counts as updated.
        QCOMPARE(w.log, QStringLiteral("Updated 1   Added 2 Invoices\r\nInvoice # 1004 - Cust added\r\n"
                                       "Invoce # 1001 - Cust update\r\nInvoice # 900 - Cust added\r\n"));
        QCOMPARE(w.messages, QStringList{"Updated 1   Added 2 Invoices"});
        QCOMPARE(w.value("select TxnID from Invoice where InvKey=?", {k900}), QStringLiteral("NEW-900"));
        QCOMPARE(w.value("select TxnID from Invoice where InvKey=?", {k1004}), QStringLiteral("NEW-1004"));
        // A skipped document keeps the link it had.
        QCOMPARE(w.value("select TxnID from Invoice where InvNomer='1003'"), QStringLiteral("T3"));
        // The last addition and its answer are kept in the program folder.
        QFile request(w.dir.file("invoice.xml")), response(w.dir.file("invoiceresp.xml"));
        QVERIFY(request.open(QIODevice::ReadOnly) && response.open(QIODevice::ReadOnly));
        const QString kept = QString::fromUtf8(request.readAll());
        QVERIFY(kept.endsWith("\r\n"));
        // The file holds 1004 and not 900: each addition replaces the one kept before.
        QCOMPARE(xq(kept, "//InvoiceAdd/RefNumber"), QStringLiteral("1004"));
        QVERIFY(QString::fromUtf8(response.readAll()).contains("NEW-1004"));
        // The sales-tax items first, then the items of each document sent.
        QCOMPARE(w.itemFilters.first(), QStringLiteral("ProdType = 10"));
        QVERIFY(w.itemFilters.contains(QStringLiteral("CustomerKey in (%1)").arg(widget)));
    }

    void firstChangeCarriesOne()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        DocWorld w(engine);
        const int cust = w.customer("Cust");
        const int widget = w.product("Widget");
        // The quantity is the same on both sides and only the rate differs, 10 against 12, so the
        // request carries the rate.
        w.bodies["SalesOrder"] = salesRet("SalesOrder", "T1", "1001", "2016-01-20T10:00:00", "Cust",
                                          lineRet("SalesOrderLineRet", "L1", "Widget", "2", "10"));
        w.document("SOrder", "1001", cust, "T1", at(21));
        w.line("OrderDetail", "1001", widget, "Widget", "Widget", 2, 12, "L1");
        QCOMPARE(w.run(Kind::SalesOrder), QbExportRun::End::Normal);
        QCOMPARE(w.sent.size(), 1);
        // Changes count from 1, while the numbers of additions start at 0, as the invoice test
        // shows.
        QCOMPARE(xq(w.sent[0], "//SalesOrderModRq/@requestID"), QStringLiteral("1"));
        QCOMPARE(xq(w.sent[0], "//SalesOrderLineMod/Rate"), QStringLiteral("12"));
        QCOMPARE(w.log, QStringLiteral("Updated 1   Added 0 SalesOrders\r\nInvoce # 1001 - Cust update\r\n"));
    }

    // The package's copy has no ship date in either row. A local date in 2000 is not sent and one
    // in 2001 is.
    void changedSalesDocumentSendsWhatDiffers_data()
    {
        QTest::addColumn<int>("shipYear");
        QTest::addColumn<QString>("shipDate");
        QTest::newRow("2000") << 2000 << "";
        QTest::newRow("2001") << 2001 << "2001-06-01";
    }
    void changedSalesDocumentSendsWhatDiffers()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(int, shipYear);
        QFETCH(QString, shipDate);
        DocWorld w(engine);
        const int cust = w.customer("Cust");
        const int widget = w.product("Widget"), gadget = w.product("Gadget"), bolt = w.product("Bolt");
        const int subtotal = w.product("Sub", 6);
        // The differences are placed one by one: the customer only in its capitals, one of two
        // lines of the billing address, and nothing in the shipping address.
        w.bodies["Invoice"] = salesRet("Invoice", "T1", "1001", "2016-01-20T10:00:00", "CUST",
                                       lineRet("InvoiceLineRet", "L1", "Widget", "2", "10")
                                           + lineRet("InvoiceLineRet", "L2", "Gadget", "1", "4.00"),
                                       "<BillAddress><Addr1>Old street</Addr1><Addr2>Town</Addr2></BillAddress>"
                                       "<ShipAddress><Addr1>Dock 4</Addr1></ShipAddress>");
        w.document("Invoice", "1001", cust, "T1", at(21),
                   {{"BillAddress1", "New street"}, {"BillAddress2", "Town"}, {"ShipTo1", "Dock 4"},
                    {"DateShip", QDateTime(QDate(shipYear, 6, 1), QTime(0, 0))}});
        // The blanks around the id must not keep the line from being matched with L1. The four
        // lines cover a change, no change, a new line, and an id the package does not know.
        w.line("InvoiceDetail", "1001", widget, "Widget", "Widget", 5, 10, " L1 ");
        w.line("InvoiceDetail", "1001", gadget, "Gadget", "Gadget", 1, 4, "L2");
        w.line("InvoiceDetail", "1001", bolt, "Bolt", "Bolt", 3, 1.5);
        // L9 does not occur in the package's copy, so the line is sent as a new one with the id
        // -1.
        w.line("InvoiceDetail", "1001", subtotal, "Sub", "Subtotal", 4, 2.5, "L9");
        QCOMPARE(w.run(Kind::Invoice), QbExportRun::End::Normal);
        QCOMPARE(w.sent.size(), 1);
        const QString r = w.sent[0];
        // Customer names differing only in case are the same customer.
        QCOMPARE(xq(r, "count(//CustomerRef)"), QStringLiteral("0"));
        // Only the address line that differs is sent; "Town" is equal on both sides and is left
        // out.
        QCOMPARE(xq(r, "count(//BillAddress/*)"), QStringLiteral("1"));
        QCOMPARE(xq(r, "//BillAddress/Addr1"), QStringLiteral("New street"));
        QCOMPARE(xq(r, "count(//ShipAddress)"), QStringLiteral("0"));
        QCOMPARE(xq(r, "count(//City) + count(//State) + count(//PostalCode) + count(//Country)"),
                 QStringLiteral("0"));
        QCOMPARE(xq(r, "//InvoiceMod/ShipDate"), shipDate);
        // All four local lines are listed in the change, also the one that is equal.
        QCOMPARE(xq(r, "count(//InvoiceLineMod)"), QStringLiteral("4"));
        // The changed line: its id (as the package wrote it) and its quantity.
        QCOMPARE(xq(r, "//InvoiceLineMod[1]/TxnLineID"), QStringLiteral("L1"));
        QCOMPARE(xq(r, "//InvoiceLineMod[1]/Quantity"), QStringLiteral("5"));
        QCOMPARE(xq(r, "count(//InvoiceLineMod[1]/*)"), QStringLiteral("2"));
        // A known line that did not change: its id alone.
        QCOMPARE(xq(r, "count(//InvoiceLineMod[2]/*)"), QStringLiteral("1"));
        QCOMPARE(xq(r, "//InvoiceLineMod[2]/TxnLineID"), QStringLiteral("L2"));
        // A new line: -1, item, description, quantity and rate.
        QCOMPARE(xq(r, "//InvoiceLineMod[3]/TxnLineID"), QStringLiteral("-1"));
        QCOMPARE(xq(r, "//InvoiceLineMod[3]/ItemRef/FullName"), QStringLiteral("Parts:Bolt"));
        QCOMPARE(xq(r, "//InvoiceLineMod[3]/Desc"), QStringLiteral("Bolt"));
        QCOMPARE(xq(r, "//InvoiceLineMod[3]/Quantity"), QStringLiteral("3"));
        QCOMPARE(xq(r, "//InvoiceLineMod[3]/Rate"), QStringLiteral("1.5"));
        // A subtotal line never carries quantity or rate.
        QCOMPARE(xq(r, "//InvoiceLineMod[4]/TxnLineID"), QStringLiteral("-1"));
        QCOMPARE(xq(r, "count(//InvoiceLineMod[4]/Quantity) + count(//InvoiceLineMod[4]/Rate)"),
                 QStringLiteral("0"));
        QCOMPARE(xq(r, "//InvoiceLineMod[4]/ItemRef/FullName"), QStringLiteral("Parts:Sub"));
    }

    void additionsOfEveryKind_data()
    {
        // The kind travels as an int and is cast back in the test. The expected log line and
        // summary are given in full for each row because their wording differs from kind to kind.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("lineTable");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<QString>("summary");
        QTest::newRow("order") << int(Kind::SalesOrder) << "SOrder" << "OrderDetail" << "SalesOrderAdd"
                               << "SalesOrder # S1 - Acme added" << "Updated 0   Added 1 SalesOrders";
        QTest::newRow("estimate") << int(Kind::Estimate) << "Estimate" << "EstimateDetail" << "EstimateAdd"
                                  << "Estimate # S1 - Acme added" << "Updated 0   Added 1 Estimates";
        // Sales receipts come from the same table as invoices; the test adds the column that makes
        // the row a receipt.
        QTest::newRow("sales receipt") << int(Kind::SalesReceipt) << "Invoice" << "InvoiceDetail"
                                       << "SalesReceiptAdd" << "SalesReceipt # S1 - Acme added"
                                       << "Updated 0   Added 1 SalesReceipts";
        QTest::newRow("purchase order") << int(Kind::PurchaseOrder) << "POrder" << "POrderDetail"
                                        << "PurchaseOrderAdd" << "Purchase Order # S1 - Acme added"
                                        << "Updated 0   Added 1 Purchase Orders";
        QTest::newRow("item receipt") << int(Kind::ItemReceipt) << "Receiver" << "ReceiverDetail"
                                      << "ItemReceiptAdd" << "Item Receipt # S1 - Acme added"
                                      << "Updated 0   Added 1Item Receipts";
    }
    void additionsOfEveryKind()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QString, lineTable);
        QFETCH(QString, element);
        QFETCH(QString, logLine);
        QFETCH(QString, summary);
        DocWorld w(engine);
        const Kind k = Kind(kind);
        // Decides whether the party is a vendor or a customer, and with it which reference the
        // request must hold.
        const bool purchase = !isSales(k);
        const int party = purchase ? w.vendor("Acme") : w.customer("Acme");
        const int widget = w.product("Widget");
        w.fx.exec("insert into PaymentTerms (PaymentTerm) values ('Net 30')");
        const int terms = w.fx.scalar("select max(PKey) from PaymentTerms").toInt();
        QList<std::pair<QString, QVariant>> more;
        // All kinds but the item receipt get terms, addresses, the print mark and remarks. The
        // fifth address line is filled in to show that it appears neither as Addr5 nor as a city.
        if (!purchase || k == Kind::PurchaseOrder)
            more = {{"TermPkey", terms}, {"BillAddress1", "1 Main St"}, {"BillAddress5", "Springfield"},
                    {"ShipTo1", "Dock"}, {"Tobeprinted", 1}, {"Statement", "the memo"}, {"Comments", "Thanks"}};
        // TxnType 1 puts the row among the sales receipts. "Cash" is expected as the payment
        // method, and the terms set above must not be sent for this kind.
        if (k == Kind::SalesReceipt)
            more << std::pair<QString, QVariant>("TxnType", 1) << std::pair<QString, QVariant>("Terms", "Cash");
        if (k == Kind::ItemReceipt)
            more = {{"Statement", "the memo"}};
        const int key = w.document(table, "S1", party, {}, at(21), more);
        // Angle brackets, an ampersand and quotes in the description check the escaping: xq()
        // decodes the request and must give back exactly this text.
        w.line(lineTable, "S1", widget, "Widget", "Widget <big> & \"bold\"", 2, 7.25);
        // An Order that the package holds under the same number is no duplicate
        // of a purchase order.
        w.newIds = {"ID'1"};
        // The id laid out for the answer holds an apostrophe, which would break an update
        // statement put together from text.
        QCOMPARE(w.run(k), QbExportRun::End::Normal);
        QCOMPARE(w.sent.size(), 1);
        const QString r = w.sent[0];
        // The first step is the request element and the second the document inside it, so this
        // checks the kind and that it is the first thing in the request.
        QCOMPARE(xq(r, "name(/QBXML/QBXMLMsgsRq/*[1]/*[1])"), element);
        QCOMPARE(xq(r, "//RefNumber"), QStringLiteral("S1"));
        QCOMPARE(xq(r, "//TxnDate"), QStringLiteral("2016-01-15"));
        QCOMPARE(xq(r, QStringLiteral("//%1/%2/FullName").arg(element, purchase ? "VendorRef" : "CustomerRef")),
                 QStringLiteral("Acme"));
        QCOMPARE(xq(r, "//Desc"), QStringLiteral("Widget <big> & \"bold\""));
        QCOMPARE(xq(r, "//Quantity"), QStringLiteral("2"));
        // Item receipts give the price as a cost, the other kinds as a rate.
        QCOMPARE(xq(r, k == Kind::ItemReceipt ? "//Cost" : "//Rate"), QStringLiteral("7.25"));
        QCOMPARE(xq(r, "count(//City)"), QStringLiteral("0"));
        QCOMPARE(xq(r, "count(//Addr5)"), QStringLiteral("0"));
        // The statement is sent as a memo for item receipts only. The other kinds that have one
        // must leave it out.
        if (k == Kind::ItemReceipt) {
            QCOMPARE(xq(r, "//Memo"), QStringLiteral("the memo"));
        } else {
            QCOMPARE(xq(r, "count(//Memo)"), QStringLiteral("0"));
            QCOMPARE(xq(r, k == Kind::PurchaseOrder ? "//VendorAddress/Addr1" : "//BillAddress/Addr1"),
                     QStringLiteral("1 Main St"));
            QCOMPARE(xq(r, "//ShipAddress/Addr1"), QStringLiteral("Dock"));
        }
        if (k == Kind::SalesReceipt) {
            QCOMPARE(xq(r, "//PaymentMethodRef/FullName"), QStringLiteral("Cash"));
            QCOMPARE(xq(r, "count(//TermsRef)"), QStringLiteral("0"));
        } else if (k != Kind::ItemReceipt) {
            QCOMPARE(xq(r, "//TermsRef/FullName"), QStringLiteral("Net 30"));
        }
        if (k == Kind::PurchaseOrder) {
            QCOMPARE(xq(r, "//VendorMsg"), QStringLiteral("Thanks"));
            QCOMPARE(xq(r, "//IsToBePrinted"), QStringLiteral("true"));
        }
        QCOMPARE(w.log, summary + QStringLiteral("\r\n") + logLine + QStringLiteral("\r\n"));
        // The id is stored as the package returned it.
        const KindInfo &info = kindInfo(k);
        QCOMPARE(w.value(QStringLiteral("select TxnID from %1 where %2=?").arg(table, info.keyColumn), {key}),
                 QStringLiteral("ID'1"));
        // Additions of sales documents are kept in the program folder; the others are not.
        QCOMPARE(QFile::exists(w.dir.file("invoice.xml")), isSales(k));
    }

    // The Export button's run: the dialog's dispatch, the item export of the
    // package's list exports, the document added after its item.
    void exportButtonRunsTheDocumentExport()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        DocWorld w(engine);
        const int cust = w.customer("Cust");
        const int widget = w.product("Widget");
        w.bodies["Customer"] = "<CustomerRet><ListID>C1</ListID><Name>Cust</Name><FullName>Cust</FullName></CustomerRet>";
        w.document("SOrder", "7", cust, {}, at(21));
        w.line("OrderDetail", "7", widget, "Widget", "Widget", 2, 3);
        // Filled by hand and not through w.run(), so the recording item hook is not involved and
        // the items go through the real list exports.
        QbExportRun::Frame f;
        f.documents = w.documentSet(Kind::SalesOrder);
        f.incomeAccount = QStringLiteral("Sales");
        f.cogsAccount = QStringLiteral("Cost of Goods Sold");
        f.assetAccount = QStringLiteral("Inventory Asset");
        QString log;
        // The message hook is set after this call, so the test's own one is in force whatever the
        // defaults put there.
        QbExportRun::fillDefaultHooks(f, &log);
        f.message = [&](const QString &text) { w.messages << text; };
        const QbExportRun::End end = QbExportRun::run(QStringLiteral("Order"), f);
        // On a failure the log, the messages and the dialogs are printed together, since any of
        // them may say why the run ended early.
        QVERIFY2(end == QbExportRun::End::Normal,
                 qPrintable(log + " / " + w.messages.join(" / ") + " / " + w.dialogs.texts().join(" / ")));
        QCOMPARE(w.sent.size(), 1);
        QCOMPARE(xq(w.sent[0], "//SalesOrderLineAdd/ItemRef/FullName"), QStringLiteral("Parts:Widget"));
        // The item went to the package before the order that names it.
        const QStringList requests = w.package.requests();
        qsizetype item = -1, order = -1;
        for (qsizetype i = 0; i < requests.size(); ++i) {
            // Keeps the first addition of the item and the last one of the order. Starting from
            // -1, a missing item fails the check below instead of passing as earlier.
            if (item < 0 && requests[i].contains("<Name>Widget</Name>") && requests[i].contains("AddRq"))
                item = i;
            if (requests[i].contains("SalesOrderAddRq"))
                order = i;
        }
        QVERIFY2(item >= 0 && item < order, qPrintable(requests.join("\n\n")));
        QVERIFY(log.startsWith("Updated 0   Added 1 SalesOrders"));
        // No id was laid out, so the package made one up; only its fixed beginning is compared.
        QCOMPARE(w.value("select TxnID from SOrder where InvNomer='7'").left(4), QStringLiteral("NEW-"));
    }

    // The dialog around an invoice run of 25 documents: the bar and Stop
    // while a document is sent, Stop honoured at the next document, the log
    // with its newest line on top (pictures with TRO_SCREENSHOTS=<folder>).
    void dialogDuringAndAfterAnInvoiceRun()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        DocWorld w(engine);
        const int widget = w.product("Widget");
        // Each invoice has its own customer, and the number and name grow with i, so every log
        // line can be traced to one document. The long names show how the log looks with wide
        // lines.
        for (int i = 1; i <= 25; ++i) {
            const QString n = QString::number(1000 + i);
            const int cust = w.customer(QStringLiteral("Customer with a rather long company name %1").arg(i));
            w.document("Invoice", n, cust, {}, at(21));
            w.line("InvoiceDetail", n, widget, "Widget", "Widget", i, 2.5);
        }
        // Set before the dialog is built, so that a query for accounts is answered with "Sales"
        // and the three boxes can select it.
        w.bodies["Account"] = "<AccountRet><ListID>1</ListID><Name>Sales</Name><FullName>Sales</FullName></AccountRet>";
        frmExport d(QStringLiteral("Invoice"), {});
        d.show();
        d.cmbAccount->setCurrentText(QStringLiteral("Sales"));
        d.cmbCOGSAccount->setCurrentText(QStringLiteral("Sales"));
        d.cmbAssetAccount->setCurrentText(QStringLiteral("Sales"));
        snap(d, "export-invoice-before");
        bool running = false;
        // Called for every document; all but the 20th pass through. At that point the run is well
        // under way and the bar must have some width.
        w.onSend = [&](const QString &) {
            if (w.sent.size() != 20)
                return;
            running = d.cmdStop->isVisible() && !d.cmdExport->isVisible() && d.PrBar->isVisible()
                && d.PrBarUk->width() > 0;
            snap(d, "export-invoice-during");
            // Pressed while the 20th document is still unanswered. That document is finished and
            // the 21st is not begun.
            d.cmdStop_Click();
        };
        // Returns only when the run is over, so the checks can follow directly. The result of the
        // hook is kept in running because a check inside it could not end the test.
        d.cmdExport_Click();
        QVERIFY(running);
        QCOMPARE(w.sent.size(), 20);
        const QStringList lines = d.Text1->toPlainText().split(u'\n');
        // Twenty documents and the summary. The newest line is on top, so 1020 comes second and
        // 1001 last.
        QCOMPARE(lines.size(), 21);
        QCOMPARE(lines[0], QStringLiteral("Updated 0   Added 20 Invoices"));
        QCOMPARE(lines[1], QStringLiteral("Invoice # 1020 - Customer with a rather long company name 20 added"));
        QCOMPARE(lines[20], QStringLiteral("Invoice # 1001 - Customer with a rather long company name 1 added"));
        QVERIFY(w.dialogs.texts().contains(QStringLiteral("Updated 0   Added 20 Invoices")));
        QVERIFY(!d.cmdExport->isHidden() && d.cmdStop->isHidden());
        snap(d, "export-invoice-after");
    }

    void customerMissingFromThePackageIsExportedOnce()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        DocWorld w(engine);
        // The package's customer list is empty and stays so, because the answer to queries does
        // not change after an addition. The second invoice can find the customer only through what
        // the first one left on the program's side.
        const int cust = w.customer("NewCo");
        const int widget = w.product("Widget");
        for (const char *n : {"1", "2"}) {
            w.document("Invoice", n, cust, {}, at(21));
            w.line("InvoiceDetail", n, widget, "Widget", "Widget", 1, 1);
        }
        QCOMPARE(w.run(Kind::Invoice), QbExportRun::End::Normal);
        QCOMPARE(w.listAdds, QStringList{"Customer"});
        // The id from the package's answer is stored with the local customer.
        QCOMPARE(w.value("select ListID from Customer where CustomerKey=?", {cust}), QStringLiteral("L-1"));
        QCOMPARE(w.sent.size(), 2);
        QCOMPARE(xq(w.sent[1], "//CustomerRef/FullName"), QStringLiteral("NewCo"));
    }

    void duplicateNumberIsRefused()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        DocWorld w(engine);
        const int cust = w.customer("Cust");
        const int widget = w.product("Widget");
        // The package's document has the same number but another customer, which shows that the
        // number alone decides.
        w.bodies["Invoice"] = salesRet("Invoice", "T9", "1001", "2016-01-20T10:00:00", "Other", {});
        w.document("Invoice", "1001", cust, {}, at(21));
        w.line("InvoiceDetail", "1001", widget, "Widget", "Widget", 1, 1);
        QCOMPARE(w.run(Kind::Invoice), QbExportRun::End::Normal);
        // Refused before anything is sent. The user gets a message for the document and then the
        // usual summary; the log has only the summary.
        QVERIFY(w.sent.isEmpty());
        QCOMPARE(w.messages,
                 QStringList({"The system can not add the Invoice #1001 to QuickBooks. You have the document with the "
                              "same number in QuickBooks. You have to change the document number in Tarvik Inventory.",
                              "Updated 0   Added 0 Invoices"}));
        QCOMPARE(w.log, QStringLiteral("Updated 0   Added 0 Invoices\r\n"));
        // The document stays unlinked; it does not take over the id T9 of the other one.
        QCOMPARE(w.value("select TxnID from Invoice where InvNomer='1001'"), QStringLiteral("NULL"));
    }

    void purchaseOrderChangeComparesAsThePackageDoes()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        DocWorld w(engine);
        const int acme = w.vendor("Acme");
        const int widget = w.product("Widget");
        w.bodies["Vendor"] = "<VendorRet><ListID>V1</ListID><Name>ACME</Name></VendorRet>";
        // The vendor and the address differ from the local ones only in capitals, and the memo
        // differs outright. The three are treated differently, as the checks below show.
        w.bodies["PurchaseOrder"] =
            "<PurchaseOrderRet><TxnID>T1</TxnID><TimeModified>2016-01-20T10:00:00</TimeModified>"
            "<EditSequence>7</EditSequence><TxnDate>2016-01-15</TxnDate><RefNumber>P1</RefNumber>"
            "<VendorRef><ListID>V1</ListID><FullName>ACME</FullName></VendorRef>"
            "<VendorAddress><Addr1>1 main st</Addr1></VendorAddress><IsToBePrinted>false</IsToBePrinted>"
            "<Memo>package memo</Memo>"
            + lineRet("PurchaseOrderLineRet", "L1", "Widget", "2", "10") + "</PurchaseOrderRet>";
        w.document("POrder", "P1", acme, "T1", at(21), {{"BillAddress1", "1 Main St"}, {"Statement", "our memo"}});
        w.line("POrderDetail", "P1", widget, "Widget", "Widget", 2, 10, "L1");
        QCOMPARE(w.run(Kind::PurchaseOrder), QbExportRun::End::Normal);
        QCOMPARE(w.sent.size(), 1);
        const QString r = w.sent[0];
        QCOMPARE(xq(r, "//PurchaseOrderModRq/@requestID"), QStringLiteral("1"));
        // "ACME" and "Acme" are the same vendor, so no reference is sent and no vendor is added.
        QCOMPARE(xq(r, "count(//VendorRef)"), QStringLiteral("0"));
        // For an address, capitals do count: "1 main st" is replaced by the local spelling.
        QCOMPARE(xq(r, "//VendorAddress/Addr1"), QStringLiteral("1 Main St"));
        // The memo is not sent, although "our memo" differs from "package memo".
        QCOMPARE(xq(r, "count(//Memo)"), QStringLiteral("0"));
        // The line is equal, so its id stands alone.
        QCOMPARE(xq(r, "count(//PurchaseOrderLineMod/*)"), QStringLiteral("1"));
        QVERIFY(w.listAdds.isEmpty());
        QCOMPARE(w.log, QStringLiteral("Updated 1   Added 0 Purchase Orders\r\nPurchase Order # P1 - Acme update\r\n"));
    }

    void itemReceiptCostsCompareAsNumbers()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        DocWorld w(engine);
        const int acme = w.vendor("Acme");
        const int widget = w.product("Widget");
        w.bodies["Vendor"] = "<VendorRet><ListID>V1</ListID><Name>Acme</Name></VendorRet>";
        // Equal to the local receipt in all but the form of the cost: "5.00" here and 5 there. The
        // later local edit makes the run compare them, and it must find nothing to send.
        w.bodies["ItemReceipt"] =
            "<ItemReceiptRet><TxnID>T1</TxnID><TimeModified>2016-01-20T10:00:00</TimeModified>"
            "<EditSequence>7</EditSequence><TxnDate>2016-01-15</TxnDate><RefNumber>R1</RefNumber>"
            "<VendorRef><FullName>Acme</FullName></VendorRef><Memo>m</Memo>"
            + lineRet("ItemLineRet", "L1", "Widget", "2", "5.00", "Cost") + "</ItemReceiptRet>";
        w.document("Receiver", "R1", acme, "T1", at(21), {{"Statement", "m"}});
        w.line("ReceiverDetail", "R1", widget, "Widget", "Widget", 2, 5, "L1");
        // A receipt without lines: neither sent nor logged.
        w.document("Receiver", "R2", acme, {}, at(21));
        QCOMPARE(w.run(Kind::ItemReceipt), QbExportRun::End::Normal);
        QVERIFY(w.sent.isEmpty());
        // Neither receipt counts: the first is unchanged and the second has no lines.
        QCOMPARE(w.log, QStringLiteral("Updated 0   Added 0Item Receipts\r\n"));
        QCOMPARE(w.listAdds, QStringList());
    }

    // The second row puts a product of the same name in the table first, and the new one has to
    // step aside to "Widget-1".
    void freeTextLinesGetItems_data()
    {
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("name");
        QTest::newRow("new name") << false << "Widget";
        QTest::newRow("name taken") << true << "Widget-1";
    }
    void freeTextLinesGetItems()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(bool, taken);
        QFETCH(QString, name);
        DocWorld w(engine);
        const int cust = w.customer("Cust");
        if (taken)
            w.fx.exec("insert into Product (ProductName, FullName, ProdType) values ('Widget', 'Widget', 2)");
        w.document("Invoice", "1", cust, {}, at(21));
        // Three lines without a product. Only this one gets an item; the next has the quantity 0
        // and the last a description made of blanks.
        w.line("InvoiceDetail", "1", 0, "", "Widget", 2, 3);
        w.line("InvoiceDetail", "1", 0, "", "Nothing", 0, 3);
        w.line("InvoiceDetail", "1", 0, "", "  ", 2, 3);
        // Counted after the product of the second row was added, so exactly one new product is
        // expected in both rows.
        const qint64 before = w.fx.count("Product");
        QCOMPARE(w.run(Kind::Invoice), QbExportRun::End::Normal);
        QCOMPARE(w.fx.count("Product"), before + 1);
        const QString key = w.value("select ProductKey from Product where FullName=?", {name});
        // The new key and code are written back to the first line, and the other two keep the key
        // 0 and an empty code.
        QCOMPARE(w.fx.rows("select ProductKey, ProductCode from InvoiceDetail order by InvDetKey"),
                 QStringList({key + "|" + name, "0|", "0|"}));
        QCOMPARE(w.sent.size(), 1);
        QCOMPARE(xq(w.sent[0], "//InvoiceLineAdd[1]/ItemRef/FullName"), name);
        // A line without an item is still sent, just without a reference to one.
        QCOMPARE(xq(w.sent[0], "count(//InvoiceLineAdd[2]/ItemRef)"), QStringLiteral("0"));
        // Every other line of an addition carries quantity and rate, 0 included.
        QCOMPARE(xq(w.sent[0], "//InvoiceLineAdd[2]/Quantity"), QStringLiteral("0"));
        QVERIFY(w.itemFilters.contains(QStringLiteral("CustomerKey in (%1)").arg(key)));
    }

    void stopLetsTheDocumentBeingSentFinish()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        DocWorld w(engine);
        const int cust = w.customer("Cust");
        const int widget = w.product("Widget");
        for (const char *n : {"1", "2"}) {
            w.document("Invoice", n, cust, {}, at(21));
            w.line("InvoiceDetail", n, widget, "Widget", "Widget", 1, 1);
        }
        // Set while the first invoice is being sent, so the run sees the wish to stop only when it
        // comes to the second.
        w.onSend = [&](const QString &) { w.stop = true; };
        QCOMPARE(w.run(Kind::Invoice), QbExportRun::End::Stopped);
        QCOMPARE(w.sent.size(), 1);
        // A stopped run still writes its summary, and the first invoice is complete: logged,
        // counted and linked.
        QCOMPARE(w.log, QStringLiteral("Updated 0   Added 1 Invoices\r\nInvoice # 1 - Cust added\r\n"));
        QCOMPARE(w.value("select TxnID from Invoice where InvNomer='1'"), QStringLiteral("NEW-1"));
        QCOMPARE(w.value("select TxnID from Invoice where InvNomer='2'"), QStringLiteral("NULL"));
    }

    void refusedDocumentIsLoggedAsError()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        DocWorld w(engine);
        const int cust = w.customer("Cust");
        const int widget = w.product("Widget");
        w.document("Invoice", "1", cust, {}, at(21));
        w.line("InvoiceDetail", "1", widget, "Widget", "Widget", 1, 1);
        w.refuse = true;
        // A refusal does not end the run, which finishes normally. The document is logged with
        // "error" in place of "added" and is not counted.
        QCOMPARE(w.run(Kind::Invoice), QbExportRun::End::Normal);
        QCOMPARE(w.log, QStringLiteral("Updated 0   Added 0 Invoices\r\nInvoice # 1 - Cust error\r\n"));
        // No id came back, so none is stored. The package's own reason reaches the user in a
        // dialog.
        QCOMPARE(w.value("select TxnID from Invoice where InvNomer='1'"), QStringLiteral("NULL"));
        QVERIFY(w.dialogs.texts().contains(QStringLiteral("The name is in use.")));
    }

    // A database error while a document is sent: before the first linked
    // document it ends the run; from then on it ends only its document. An
    // item receipt's error ends the receipt run with its own message.
    void errorsWhileExporting()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        DocWorld w(engine);
        const int cust = w.customer("Cust");
        const int acme = w.vendor("Acme");
        const int widget = w.product("Widget");
        // Makes the database refuse an update of the chosen rows by means of a trigger. Storing
        // the id is such an update, so the error comes after the package has accepted the
        // document. The server engine needs a function for the trigger, while the other takes the
        // body in place.
        auto refuse = [&](const QString &table, const QString &when) {
            if (w.fx.isServer())
                w.fx.script("CREATE OR REPLACE FUNCTION refuse_row() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                            "'refused by the test'; END $$ LANGUAGE plpgsql;\nCREATE TRIGGER refuse BEFORE UPDATE ON "
                            + table + " FOR EACH ROW WHEN (" + when + ") EXECUTE FUNCTION refuse_row();");
            else
                w.fx.script("CREATE TRIGGER refuse BEFORE UPDATE ON " + table + " WHEN " + when
                            + " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;");
        };
        // The server's statement has to name the table as well. The trigger must go before the
        // next refuse(), which uses the same name.
        auto unrefuse = [&](const QString &table) {
            w.fx.script(w.fx.isServer() ? "DROP TRIGGER refuse ON " + table : QStringLiteral("DROP TRIGGER refuse"));
        };
        w.bodies["Invoice"] = salesRet("Invoice", "T1", "10", "2016-01-20T10:00:00", "Cust",
                                       lineRet("InvoiceLineRet", "L1", "Widget", "2", "10"));
        for (const char *n : {"1", "2"}) {
            w.document("Invoice", n, cust, {}, at(21));
            w.line("InvoiceDetail", n, widget, "Widget", "Widget", 1, 1);
        }
        refuse("Invoice", "NEW.InvNomer = '1'");
        QString failure;
        // No linked document came before, so the error leaves run() as an exception. Its text must
        // be the one the trigger raised.
        try {
            w.run(Kind::Invoice);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        QVERIFY2(failure.contains("refused by the test"), qPrintable(failure));
        // The request for the first invoice had gone out before the update failed; the second was
        // never tried.
        QCOMPARE(w.sent.size(), 1);

        // After a linked document, the same error ends only its document.
        w.fx.exec("delete from Invoice");
        // The trigger is still in place, but it answers only to updates and lets these deletions
        // pass.
        w.fx.exec("delete from InvoiceDetail");
        // Written first and therefore handled first. Its quantity differs, 3 against 2, so it is
        // sent as a change before the failing invoice comes up.
        w.document("Invoice", "10", cust, "T1", at(21));
        w.line("InvoiceDetail", "10", widget, "Widget", "Widget", 3, 10, "L1");
        for (const char *n : {"1", "2"}) {
            w.document("Invoice", n, cust, {}, at(21));
            w.line("InvoiceDetail", n, widget, "Widget", "Widget", 1, 1);
        }
        QCOMPARE(w.run(Kind::Invoice), QbExportRun::End::Normal);
        unrefuse("Invoice");
        // The change and both additions were sent, the failing one included.
        QCOMPARE(w.sent.size(), 3);
        QCOMPARE(w.messages.size(), 2);
        QVERIFY2(w.messages[0].contains("refused by the test"), qPrintable(w.messages[0]));
        // Invoice 1 reached the package but is not counted, since its id could not be stored.
        QCOMPARE(w.messages[1], QStringLiteral("Updated 1   Added 1 Invoices"));
        QCOMPARE(w.value("select TxnID from Invoice where InvNomer='2'").left(4), QStringLiteral("NEW-"));

        w.document("Receiver", "R1", acme, {}, at(21));
        w.line("ReceiverDetail", "R1", widget, "Widget", "Widget", 1, 1);
        w.document("Receiver", "R2", acme, {}, at(21));
        w.line("ReceiverDetail", "R2", widget, "Widget", "Widget", 1, 1);
        // The first of two receipts fails. A single request in sent shows that the second was not
        // begun.
        refuse("Receiver", "NEW.ReceiverNomer = 'R1'");
        QCOMPARE(w.run(Kind::ItemReceipt), QbExportRun::End::Normal);
        unrefuse("Receiver");
        QCOMPARE(w.sent.size(), 1);
        QCOMPARE(w.messages.size(), 1);
        QVERIFY(w.messages[0].startsWith("ExportReceiver: "));
        // The run reports a normal end, yet it writes no summary after this error.
        QVERIFY(!w.log.contains("Updated"));
    }

    void earlyEnds()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        DocWorld w(engine);
        const int cust = w.customer("Cust");
        const int widget = w.product("Widget");
        w.document("Invoice", "1", cust, {}, at(21));
        w.line("InvoiceDetail", "1", widget, "Widget", "Widget", 1, 1);
        // No income account: nothing happens.
        w.income.clear();
        // The hook for the account is checked before anything else: one message and not a single
        // request, not even a query.
        QCOMPARE(w.run(Kind::Invoice), QbExportRun::End::Early);
        QCOMPARE(w.messages, QStringList{"Select the Account for items"});
        QVERIFY(w.package.requests().isEmpty());
        w.income = QStringLiteral("Sales");
        // The sales-tax items cannot be exported.
        w.taxItemsResult = QStringLiteral("Error");
        QCOMPARE(w.run(Kind::Invoice), QbExportRun::End::Early);
        // No line end here, because the text was set as the whole log; the failure further down is
        // prepended and has one.
        QCOMPARE(w.log, QStringLiteral("Error export of items"));
        QVERIFY(w.sent.isEmpty());
        // The items of a document cannot be exported (the user said No): the
        // run ends there, without summary.
        w.taxItemsResult.clear();
        // The sales-tax items pass again, so the run gets as far as the first document and fails
        // on its items.
        w.lineItemsResult = QStringLiteral("Error");
        QCOMPARE(w.run(Kind::Invoice), QbExportRun::End::Early);
        QVERIFY(w.sent.isEmpty());
        QVERIFY(w.messages.isEmpty());
        QCOMPARE(w.log, QStringLiteral("Error export of items\r\n"));
        // The user said No to going on after a problem with an item: the run
        // ends as quietly as it was asked to.
        w.lineItemsResult = QStringLiteral("No");
        QCOMPARE(w.run(Kind::Invoice), QbExportRun::End::Early);
        QVERIFY(w.sent.isEmpty());
        QVERIFY(w.messages.isEmpty());
        // A "No" from the user leaves neither a message nor a log line, unlike the "Error" above.
        QVERIFY(w.log.isEmpty());
    }
};

}

// Supplies the main function for this class. The file included below holds the generated code that
// Q_OBJECT needs for a class defined in a source file.
TRO_TEST_MAIN(docExportTest::TestDocumentExport)
#include "tst_documentexport.moc"
