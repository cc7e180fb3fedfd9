// The exports to the accounting package on both engines: a scripted package
// answers queries from prepared records and accepts every add and change
// request (with ids L1, L2 …, or with a status the case sets); the requests
// it received are read back with xmlstarlet, not with our own reader.
#include "accounting/ExportRun.h"
#include "accounting/QbExport.h"
#include "accounting/modQuickBooks.h"
#include "core/Module1.h"
#include "testsupport/ScriptedAccounting.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using TestSupport::ScriptedPackage;

namespace exportsTest {

// xmlstarlet over one request text: the values the XPath selects, one a line.
QStringList xsel(const QString &request, const QString &xpath)
{
    // Runs one xmlstarlet process for each call: -m walks the nodes the XPath selects, -v . prints
    // the text of a node, and -n ends the line.
    QProcess p;
    p.start(QStringLiteral("xmlstarlet"),
            {QStringLiteral("sel"), QStringLiteral("-t"), QStringLiteral("-m"), xpath, QStringLiteral("-v"),
             QStringLiteral("."), QStringLiteral("-n")});
    // Without the tool each result would be empty and the checks for an absent element would pass,
    // so the whole run stops here.
    if (!p.waitForStarted())
        qFatal("xmlstarlet is not installed");
    p.write(request.toUtf8());
    // xmlstarlet reads its input to the end. With the channel left open it would wait for more
    // text, and waitForFinished() would run into its timeout.
    p.closeWriteChannel();
    p.waitForFinished();
    // Nodes with empty text vanish here, so a size of 0 means either no such node or nothing but
    // empty ones. A value that holds a line break would come back as two entries.
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The names of the children of the first element the XPath selects, in order.
QStringList childNames(const QString &request, const QString &xpath)
{
    // Works like xsel(), but asks for name() instead of the text, so empty elements are listed
    // too. The brackets round the XPath matter: (//X)[1] is the first X of the document, while
    // //X[1] would be the first X under each parent.
    QProcess p;
    p.start(QStringLiteral("xmlstarlet"), {QStringLiteral("sel"), QStringLiteral("-t"), QStringLiteral("-m"),
                                           QStringLiteral("(") + xpath + QStringLiteral(")[1]/*"),
                                           QStringLiteral("-v"), QStringLiteral("name()"), QStringLiteral("-n")});
    p.waitForStarted();
    p.write(request.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Gives a null string when nothing matches. That compares equal to an empty one, so a missing
// element and an empty element look the same to the callers.
QString firstValue(const QString &request, const QString &xpath)
{
    const QStringList v = xsel(request, xpath);
    return v.isEmpty() ? QString() : v.first();
}

// One test's world: the program folder, answered boxes, the database of the
// engine, and the package.
struct ExportWorld
{
    // fx is built for the engine with the three views the exports read; the body then sets the
    // globals and opens the session. The responder captures this, so a world must stay where it
    // was built and not be copied or moved.
    explicit ExportWorld(const QString &engine)
        : fx(engine, viewsWithTheirSources({QStringLiteral("Stock"), QStringLiteral("CustomerBalance0"),
                                            QStringLiteral("VendorBalance0")}))
    {
        // Both settings are program-wide. The expected texts, such as 1234.50 and 10.13, hold with
        // two decimals.
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        package.responder = [this](const QString &request) { return answer(request); };
        // A fixed clock makes the message set ids predictable: 1 February 2016, 9:00 gives
        // X20160201T090000.
        modQuickBooks::setClock([] { return QDateTime(QDate(2016, 2, 1), QTime(9, 0)); });
        // The responder is set before this call, so whatever the session asks while it starts
        // already gets an answer.
        if (!modQuickBooks::StartQuickBooksSession())
            qFatal("no session with the scripted package");
    }
    // Also runs when a failed QCOMPARE leaves the test early. The session, the loaded collections
    // and the clock are globals that outlive the world; if kept, the next test would find the
    // lists of this package. The session ends while the package member still exists.
    ~ExportWorld()
    {
        modQuickBooks::EndQuickBooksSession();
        modQuickBooks::Collections = {};
        modQuickBooks::setClock({});
    }

    // Tells a query from a change by the element name. ItemQueryRq gives the name Item and the
    // answer wraps bodies["Item"]; ItemServiceAddRq gives ItemServiceAddRs with an ItemServiceRet
    // inside. A kind without a prepared body gets a successful answer with no records.
    QString answer(const QString &request)
    {
        // The name is captured without its suffix, so it serves both as the key of bodies and as
        // the stem of the answer's element.
        static const QRegularExpression query(QStringLiteral("<(\\w+)QueryRq"));
        static const QRegularExpression change(QStringLiteral("<(\\w+)(Add|Mod)Rq"));
        const QRegularExpressionMatch q = query.match(request);
        if (q.hasMatch()) {
            const QString name = q.captured(1);
            return QStringLiteral("<?xml version=\"1.0\" ?>\n<QBXML><QBXMLMsgsRs><%1QueryRs requestID=\"0\" "
                                  "statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">%2</%1QueryRs>"
                                  "</QBXMLMsgsRs></QBXML>")
                .arg(name, bodies.value(name));
        }
        // Reached by requests that are not queries. The second capture, Add or Mod, is needed
        // again for the name of the answer.
        const QRegularExpressionMatch c = change.match(request);
        const QString name = c.captured(1);
        const QString rs = name + c.captured(2) + QStringLiteral("Rs");
        QString ret = name;
        if (name.endsWith(QLatin1String("Terms")))
            ret = name;
        // The counter rises with each change request, whatever its kind or status: a Mod or a
        // refused add uses up a number too. A test that expects L2 therefore counts on exactly one
        // earlier change in its world.
        const QString listId = QStringLiteral("L%1").arg(++ids);
        return QStringLiteral("<?xml version=\"1.0\" ?>\n<QBXML><QBXMLMsgsRs><%1 requestID=\"101\" statusCode=\"%3\" "
                              "statusSeverity=\"%4\" statusMessage=\"%5\"><%2Ret><ListID>%6</ListID></%2Ret></%1>"
                              "</QBXMLMsgsRs></QBXML>")
            .arg(rs, ret, status.code, status.severity, status.message, listId);
    }
    // The add and change requests received, in order.
    QStringList changes() const
    {
        // Queries are left out, so the indexes the tests use count adds and changes alone. After
        // clearLog() the list holds just what came later.
        QStringList out;
        static const QRegularExpression change(QStringLiteral("<\\w+(Add|Mod)Rq"));
        for (const QString &r : package.requests())
            if (change.match(r).hasMatch())
                out << r;
        return out;
    }
    // The opening bracket and the QueryRq suffix pin the whole name: asking for Item does not
    // match ItemSalesTaxQueryRq, nor Customer a CustomerTypeQueryRq.
    bool queried(const QString &what) const
    {
        for (const QString &r : package.requests())
            if (r.contains(QStringLiteral("<") + what + QStringLiteral("QueryRq")))
                return true;
        return false;
    }
    // A database null becomes the word NULL, so that a test can tell a column never written from
    // one holding an empty string.
    QString scalar(const QString &sql, const QVariantList &params = {}) const
    {
        const QVariant v = fx.scalar(sql, params);
        return v.isNull() ? QStringLiteral("NULL") : v.toString();
    }
    // Inserts a product whose code, name and full name are all the given name, and returns its
    // key. extraColumns is a blank-separated list, and extra must hold one value for each of its
    // columns in the same order: "Parent TaxCode" needs two values.
    int item(const QString &name, int prodType, double price = 0, const QString &extraColumns = {},
             const QVariantList &extra = {})
    {
        // Each extra column adds one name here and one mark below, so the two lists keep the same
        // length and the values stay bound.
        QString columns = QStringLiteral("ProductCode, ProductName, FullName, ProdType, SalesPrice");
        QString marks = QStringLiteral("?, ?, ?, ?, ?");
        for (const QString &c : extraColumns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            columns += QStringLiteral(", ") + c;
            marks += QStringLiteral(", ?");
        }
        QVariantList values = {name, name, name, prodType, price};
        values += extra;
        // The key is read back by full name, so a name may be used once in a test; with two equal
        // ones the key could be that of the other row.
        fx.exec(QStringLiteral("insert into Product (%1) values (%2)").arg(columns, marks), values);
        return fx.scalar(QStringLiteral("select ProductKey from Product where FullName=?"), {name}).toInt();
    }
    // An empty filter leaves the condition without terms, which selects all items. With report
    // set, the problems and the counts come back as text; without it a problem is put to the user
    // in a dialog, as noToContinueEndsTheRun() shows.
    QString exportItems(const QString &filter = {}, int edition = 0, bool *stopped = nullptr, bool report = true)
    {
        SqlCondition c;
        if (!filter.isEmpty())
            c.addSql(filter);
        return modQuickBooks::ExportItems(c, report, income, cogs, asset, edition, false, stopped);
    }

    // The order of the members is the order of construction: the folder and the dialog recorder
    // stand before fx, so they exist while the database is opened and go after it.
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder dialogs;
    SharedConnectionFixture fx;
    ScriptedPackage package;
    // Raw record XML by the name that stands before QueryRq, for example Item or CustomerType. It
    // goes into the answer unescaped, so it must be well formed. A test may change it between two
    // runs.
    QHash<QString, QString> bodies;
    // Sent with every answer to an add or a change until the test sets something else; queries
    // report success regardless.
    struct
    {
        QString code = QStringLiteral("0");
        QString severity = QStringLiteral("Info");
        QString message = QStringLiteral("Status OK");
    } status;
    // One counter for all kinds: when a vendor is added before an item, the vendor gets L1 and the
    // item L2.
    int ids = 0;
    // The account names handed to ExportItems(). Tests set them before the export; cogs stays
    // empty in all of them, and inventoryAddRequest() checks the name sent in its place.
    QString income, cogs, asset;
};

// Builds one prepared item record. The type is the full element name with its Ret, and the name
// serves as Name and FullName. The edit sequence is 7 throughout, which lets a test recognise it
// in a change request. Extra elements follow the full name.
QString exportItemRet(const QString &type, const QString &listId, const QString &name, const QString &extra = {})
{
    return QStringLiteral("<%1><ListID>%2</ListID><EditSequence>7</EditSequence><Name>%3</Name><FullName>%3"
                          "</FullName>%4</%1>")
        .arg(type, listId, name, extra);
}

}

using exportsTest::ExportWorld;
using exportsTest::childNames;
using exportsTest::exportItemRet;
using exportsTest::firstValue;
using exportsTest::xsel;

// The engines are global data rows, so QtTest runs each slot once for each engine, including the
// slots that never fetch it. A slot that needs the database builds its own ExportWorld, sets the
// prepared records or the status, calls the export, and then reads the log of requests, the stored
// ids and the recorded dialogs.
class TestExports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // The connections are shared by the tests of this class and are given back after the last one.
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // Runs after each test even if it failed half way. inventoryAddRequest() switches the default
    // locale, which is global and would reach the tests after it.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // ----- items ---------------------------------------------------------------------------------------------

    void itemOfAnotherKindIsReported()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        ExportWorld w(engine);
        // Kind 2 here against a non-inventory record there. The package's name differs in case and
        // has a trailing blank, so the report also proves that the names were matched.
        w.item(QStringLiteral("Widget"), 2, 5);
        w.bodies[QStringLiteral("Item")] = exportItemRet(QStringLiteral("ItemNonInventoryRet"), QStringLiteral("N1"),
                                                    QStringLiteral("WIDGET "));
        const QString text = w.exportItems();
        QCOMPARE(text,
                 QStringLiteral("Type of the item 'Widget'  'Inventory' differs from type 'NonInventory' in the "
                                "QuickBooks. You should set such type or change item name and repeat export procedure.\n"
                                "Added new 0 items and updated 0 items."));
        // A conflict of kinds leaves both sides alone: nothing is sent, and the package's id N1 is
        // not taken over.
        QVERIFY(w.changes().isEmpty());
        QCOMPARE(w.scalar("select ListID from Product"), QStringLiteral("NULL"));
    }

    void inventoryAddRequest()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        ExportWorld w(engine);
        // A comma locale must not reach the request's numbers.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The first row of the table, so its key is 1; the item below refers to it by that key,
        // while the request must carry the text Tax.
        w.fx.exec("insert into SalesTaxCode (TaxCode, Inactive) values ('Tax', 0)");
        const int parent = w.item(QStringLiteral("Parts"), 2, 0);
        w.item(QStringLiteral("Widget"), 2, 1234.5, QStringLiteral("Parent TaxCode InvDescription PODescription YourCost"),
               {parent, 1, QStringLiteral("Blue\twidget's \u00e9\u00a9"), QStringLiteral("from the mill"), 10.125});
        // item() writes one name into all three columns, so the path with the parent in front is
        // set afterwards.
        w.fx.exec("update Product set FullName='Parts:Widget' where ProductName='Widget'");
        w.bodies[QStringLiteral("Account")] = "<AccountRet><ListID>A1</ListID><Name>Sales</Name><FullName>Sales</FullName>"
                                              "</AccountRet>";
        // Sales is among the package's accounts and Inventory Asset is not. Since two changes are
        // expected in all, both of them items, no account is added for the missing one.
        w.income = QStringLiteral("Sales");
        w.asset = QStringLiteral("Inventory Asset");
        const QString text = w.exportItems();
        QCOMPARE(text, QStringLiteral("Added new 2 items and updated 0 items."));
        const QStringList sent = w.changes();
        // Guards the indexes below: a failed QCOMPARE returns from the test before sent[1] could
        // reach past the end.
        QCOMPARE(sent.size(), 2);
        // The parent first (it is also the first row), then the child once: the placeholder serves it.
        QCOMPARE(firstValue(sent[0], "//ItemInventoryAdd/Name"), QStringLiteral("Parts"));
        const QString r = sent[1];
        // The list is compared with its order, because the package's request format prescribes the
        // sequence of the elements, not just their presence.
        QCOMPARE(childNames(r, "//ItemInventoryAdd"),
                 QStringList({"Name", "ParentRef", "SalesTaxCodeRef", "SalesDesc", "SalesPrice", "IncomeAccountRef",
                              "PurchaseDesc", "PurchaseCost", "COGSAccountRef", "AssetAccountRef"}));
        QCOMPARE(firstValue(r, "//ItemInventoryAdd/ParentRef/FullName"), QStringLiteral("Parts"));
        // With the German locale active, a locale-aware conversion would write 1234,50 here.
        QCOMPARE(firstValue(r, "//ItemInventoryAdd/SalesPrice"), QStringLiteral("1234.50"));
        // 10.125 is exact in binary, so this is a true half: it goes up to 10.13, where rounding
        // to the even digit would give 10.12.
        QCOMPARE(firstValue(r, "//ItemInventoryAdd/PurchaseCost"), QStringLiteral("10.13"));
        QCOMPARE(firstValue(r, "//ItemInventoryAdd/SalesDesc"), QStringLiteral("Bluewidgets \u00e9"));
        // cogs was left empty, so this name comes from the export itself.
        QCOMPARE(firstValue(r, "//ItemInventoryAdd/COGSAccountRef/FullName"), QStringLiteral("Cost Of Goods Sold"));
        QCOMPARE(firstValue(r, "//ItemInventoryAdd/IncomeAccountRef/FullName"), QStringLiteral("Sales"));
        QCOMPARE(firstValue(r, "//ItemInventoryAdd/SalesTaxCodeRef/FullName"), QStringLiteral("Tax"));
        // Item requests carry no message set id, unlike those for terms and list entries.
        QCOMPARE(xsel(r, "//QBXMLMsgsRq/@newMessageSetID").size(), 0);
        QCOMPARE(firstValue(r, "//QBXMLMsgsRq/@onError"), QStringLiteral("continueOnError"));
        // Both ids stored.
        QCOMPARE(w.scalar("select ListID from Product where ProductName='Parts'"), QStringLiteral("L1"));
        // The ids follow the order of sending, so L2 also proves that the child went after its
        // parent.
        QCOMPARE(w.scalar("select ListID from Product where ProductName='Widget'"), QStringLiteral("L2"));
    }

    void addByKindAndEdition_data()
    {
        // An empty element name stands for an item that must not be sent. The price element is a
        // path below the add element, since some kinds hold the price one level deeper.
        QTest::addColumn<int>("prodType");
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("edition");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("priceElement");
        QTest::addColumn<QString>("priceText");
        // A negative price of an inventory item goes out as zero; the next row shows that an
        // assembly keeps its sign.
        QTest::newRow("inventory, negative price") << 2 << -5.0 << 1 << "ItemInventoryAdd" << "SalesPrice" << "0.00";
        QTest::newRow("assembly, negative price kept") << 12 << -5.0 << 2 << "ItemInventoryAssemblyAdd" << "SalesPrice"
                                                       << "-5.00";
        // The same kind 12 as the row before, but edition 1 instead of 2: the assembly is then
        // sent as a plain inventory item.
        QTest::newRow("assembly with Pro") << 12 << 3.0 << 1 << "ItemInventoryAdd" << "SalesPrice" << "3.00";
        QTest::newRow("service") << 1 << 7.0 << 1 << "ItemServiceAdd" << "SalesOrPurchase/Price" << "7.00";
        // With edition 3 both services and non-inventory items become other charges, while their
        // price stays under SalesOrPurchase.
        QTest::newRow("service, simple start") << 1 << 7.0 << 3 << "ItemOtherChargeAdd" << "SalesOrPurchase/Price"
                                               << "7.00";
        QTest::newRow("non-inventory, simple start") << 3 << 0.5 << 3 << "ItemOtherChargeAdd"
                                                     << "SalesOrPurchase/Price" << "0.50";
        // A discount's rate is sent as the other amounts: two decimals.
        QTest::newRow("discount") << 8 << 10.0 << 1 << "ItemDiscountAdd" << "DiscountRatePercent" << "10.00";
        QTest::newRow("fixed asset") << 4 << 1.0 << 1 << "" << "" << "";
    }
    // Exports one item twice. The second time the package holds it as it was sent: the element
    // loses its Add and gains Ret, so ItemServiceAdd is answered by an ItemServiceRet. The price
    // is put in both places where a kind may keep it, so one record text serves all rows.
    void addByKindAndEdition()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(int, prodType);
        QFETCH(double, price);
        QFETCH(int, edition);
        QFETCH(QString, element);
        QFETCH(QString, priceElement);
        ExportWorld w(engine);
        w.item(QStringLiteral("Thing"), prodType, price);
        const QString text = w.exportItems({}, edition);
        const QStringList sent = w.changes();
        if (element.isEmpty()) {
            // A fixed asset is never added: a problem, nothing sent.
            QVERIFY(sent.isEmpty());
            QCOMPARE(text, QStringLiteral("Problem with exporting of the item: Thing\nAdded new 0 items and updated 0 "
                                          "items."));
            return;
        }
        QCOMPARE(sent.size(), 1);
        // On failure the whole request is printed, which shows under which element the item really
        // went.
        QVERIFY2(!xsel(sent[0], QStringLiteral("//") + element).isEmpty(), qPrintable(sent[0]));
        QTEST(firstValue(sent[0], QStringLiteral("//") + element + QStringLiteral("/") + priceElement), "priceText");
        QCOMPARE(text, QStringLiteral("Added new 1 items and updated 0 items."));

        // A second run finds the item under the kind it was sent as: nothing differs, nothing is sent.
        w.bodies[QStringLiteral("Item")] = exportItemRet(element.chopped(3) + QStringLiteral("Ret"), QStringLiteral("L1"),
                                                    QStringLiteral("Thing"),
                                                    QStringLiteral("<SalesPrice>%1</SalesPrice><SalesOrPurchase><Price>%1</Price></SalesOrPurchase>")
                                                        .arg(priceElement.isEmpty() ? QString() : firstValue(sent[0], QStringLiteral("//") + element + QStringLiteral("/") + priceElement)));
        // Drops the first run's add, so that changes() below speaks of the second run alone.
        w.package.clearLog();
        QCOMPARE(w.exportItems({}, edition), QStringLiteral("Added new 0 items and updated 0 items."));
        QVERIFY(w.changes().isEmpty());
    }

    void cleanExportText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clean");
        QTest::newRow("plain") << "Oak table 2m" << "Oak table 2m";
        // Control characters vanish without a blank in their place, so the letters on both sides
        // join up.
        QTest::newRow("controls") << "a\tb\r\nc\x01" << "abc";
        QTest::newRow("apostrophe") << "O'Brien's" << "OBriens";
        // The codes 233 and 192; the second is the first one above the dropped range.
        QTest::newRow("accents kept") << "caf\u00e9 \u00c0" << "caf\u00e9 \u00c0";
        QTest::newRow("128 to 191 dropped") << "\u20ac5 \u00a9 \u00bf \u00a0x" << "5   x";
        // A character the code page lacks turns into a question mark instead of vanishing.
        QTest::newRow("no code page character") << "\u4e2d!" << "?!";
        // Cleaning does not escape markup; the text comes back unchanged.
        QTest::newRow("markup stays text") << "<b>&" << "<b>&";
    }
    void cleanExportText()
    {
        QFETCH(QString, text);
        QTEST(Module1::CleanExportText(text), "clean");
    }

    // Covers both ways into a change: ModifyItem() called with a record that agrees with the row,
    // and a whole export after a rename. The first must send nothing, the second no more than the
    // name.
    void modifyOnlyWhatDiffers()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        ExportWorld w(engine);
        const int key = w.item(QStringLiteral("Bolt"), 1, 2.5, QStringLiteral("InvDescription ListID"),
                               {QStringLiteral("Steel bolt"), QStringLiteral("S1")});
        // Filled with just what the row holds. The price is text, as the package delivers it,
        // while the row has the number 2.5.
        Item same;
        same.ListID = QStringLiteral("S1");
        same.EditSequence = QStringLiteral("3");
        same.Name = QStringLiteral("Bolt");
        same.Desc = QStringLiteral("Steel bolt");
        same.Price = QStringLiteral("2.50");
        // The result 2 means that nothing differs and no request was needed;
        // priceComparedAsWritten() has the result 1 for a change that was sent.
        QCOMPARE(modQuickBooks::ModifyItem(same, key, 0), 2);
        // Looks at all requests, queries included: the comparison works from the record it is
        // given and does not ask the package.
        QVERIFY(w.package.requests().isEmpty());

        // Renamed here: matched by ListID, the new name goes, the description does not.
        w.fx.exec("update Product set ProductName='Bolt M8', FullName='Bolt M8'");
        w.bodies[QStringLiteral("Item")] = exportItemRet(QStringLiteral("ItemServiceRet"), QStringLiteral("S1"),
                                                    QStringLiteral("Bolt"),
                                                    QStringLiteral("<SalesOrPurchase><Desc>Steel bolt</Desc><Price>2.50</Price>"
                                                                   "</SalesOrPurchase>"));
        QCOMPARE(w.exportItems(), QStringLiteral("Added new 0 items and updated 1 items."));
        const QStringList sent = w.changes();
        QCOMPARE(sent.size(), 1);
        // The id and the edit sequence identify the record and its state, so they go along with
        // the one field that changed. No price block appears, since description and price agree.
        QCOMPARE(childNames(sent[0], "//ItemServiceMod"), QStringList({"ListID", "EditSequence", "Name"}));
        QCOMPARE(firstValue(sent[0], "//ItemServiceMod/Name"), QStringLiteral("Bolt M8"));
        // Taken from the package's record. The package uses it to notice a change made in the
        // meantime, so it has to go back as received.
        QCOMPARE(firstValue(sent[0], "//ItemServiceMod/EditSequence"), QStringLiteral("7"));
        // The id of the answer is stored after a change as well: the scripted package replies with
        // L1, and that replaces S1.
        QCOMPARE(w.scalar("select ListID from Product"), QStringLiteral("L1"));
    }

    // A price is sent when it is written differently from the package's, to the cent.
    void priceComparedAsWritten_data()
    {
        // The local price is a number and the package's is text. The result is what ModifyItem()
        // returns: 1 for a change sent, 2 for nothing to do.
        QTest::addColumn<double>("local");
        QTest::addColumn<QString>("package");
        QTest::addColumn<int>("result");
        QTest::newRow("same") << 2.5 << "2.50" << 2;
        // The texts 2.50 and 2.5 differ but mean the same amount, so a plain comparison of strings
        // would send a needless change.
        QTest::newRow("package without zeros") << 2.5 << "2.5" << 2;
        QTest::newRow("below half a cent") << 2.004 << "2.00" << 2;
        // 2.006 is written as 2.01 and so differs from 2.00, while 2.004 in the row above is
        // written as 2.00 and does not.
        QTest::newRow("above half a cent") << 2.006 << "2.00" << 1;
        QTest::newRow("a cent apart") << 7.01 << "7.02" << 1;
        // Rounded to cents this is zero with a minus sign, which must count as equal to 0.
        QTest::newRow("minus nothing") << -0.001 << "0" << 2;
        // A price text that cannot be read counts as different, so the local price is sent.
        QTest::newRow("no number") << 2.5 << "abc" << 1;
        QTest::newRow("huge same") << 1e15 << "1000000000000000.00" << 2;
        // The two amounts are one unit apart at a size of 1e15. A comparison with a relative
        // tolerance, such as qFuzzyCompare, would take them for equal.
        QTest::newRow("huge apart") << 1e15 << "999999999999999.00" << 1;
    }
    void priceComparedAsWritten()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(double, local);
        QFETCH(QString, package);
        QFETCH(int, result);
        ExportWorld w(engine);
        // Name, description and id agree with the record below, so the price alone decides the
        // result.
        const int key = w.item(QStringLiteral("Bolt"), 1, local, QStringLiteral("InvDescription ListID"),
                               {QStringLiteral("Steel bolt"), QStringLiteral("S1")});
        Item record;
        record.ListID = QStringLiteral("S1");
        record.EditSequence = QStringLiteral("3");
        record.Name = QStringLiteral("Bolt");
        record.Desc = QStringLiteral("Steel bolt");
        record.Price = package;
        QCOMPARE(modQuickBooks::ModifyItem(record, key, 0), result);
        const QStringList sent = w.changes();
        // Ties the result to the traffic: 1 goes with exactly one request and 2 with none.
        QCOMPARE(sent.size(), result == 1 ? 1 : 0);
        // The description is unchanged but travels with the price, because both sit in the same
        // block of the request.
        if (result == 1)
            QCOMPARE(childNames(sent[0], "//ItemServiceMod/SalesOrPurchaseMod"), QStringList({"Desc", "Price"}));
    }

    // The list's condition is on the columns of the stock list; only the
    // items it selects go, by kind and then in key order.
    void listConditionSelectsTheItems()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        ExportWorld w(engine);
        // The first row, but of kind 3. Sent in key order alone it would go first; expected is
        // last, after the two items of kind 1.
        w.item(QStringLiteral("Alpha"), 3, 1, QStringLiteral("InvDescription"), {QStringLiteral("Keep")});
        w.item(QStringLiteral("Beta"), 1, 1, QStringLiteral("InvDescription"), {QStringLiteral("Drop")});
        w.item(QStringLiteral("Gamma"), 1, 1, QStringLiteral("InvDescription"), {QStringLiteral("Keep")});
        w.item(QStringLiteral("Delta"), 1, 1, QStringLiteral("InvDescription"), {QStringLiteral("Keep")});
        QCOMPARE(w.exportItems(QStringLiteral("CompanyName = 'Keep'")),
                 QStringLiteral("Added new 3 items and updated 0 items."));
        QStringList names;
        for (const QString &r : w.changes())
            names << firstValue(r, "//Name");
        // Gamma and Delta share kind 1 and keep their key order. Beta is missing because its
        // description is not Keep.
        QCOMPARE(names, QStringList({"Gamma", "Delta", "Alpha"}));
        // Beta stays without an id, so three of the four rows have one.
        QCOMPARE(w.scalar("select count(*) from Product where ListID is not null"), QStringLiteral("3"));
    }

    // Names are found trimmed and without regard to case, the first of equal
    // names first; identifiers exactly.
    void findByName_data()
    {
        // Positions count from 1, and 0 means not found.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("position");
        QTest::newRow("other case") << "bolt m8" << 1;
        QTest::newRow("blanks and tab") << "\tBOLT M8  " << 1;
        // The stored name has blanks round it, so the trimming must apply to the collection's
        // names and not just to the one looked for.
        QTest::newRow("stored with blanks") << "nut" << 2;
        // Washer and washer are equal once case is ignored; position 3 is the earlier of the two.
        QTest::newRow("first of two") << "Washer" << 3;
        QTest::newRow("accented") << QStringLiteral("\u00e9crou") << 5;
        // Needs full case folding: the sharp s becomes two letters, which a comparison letter by
        // letter would miss.
        QTest::newRow("sharp s as SS") << "STRASSE" << 6;
        QTest::newRow("no-break space trimmed") << QStringLiteral("\u00a0Nut") << 2;
        // A name must match as a whole; the beginning of Bolt M8 is not enough.
        QTest::newRow("part of a name") << "Bolt" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void findByName()
    {
        QFETCH(QString, name);
        QFETCH(int, position);
        modQuickBooks::KeyedCollection<Item> items;
        const QStringList names = {QStringLiteral("Bolt M8"), QStringLiteral("  Nut "), QStringLiteral("Washer"),
                                   QStringLiteral("washer"), QStringLiteral("\u00c9crou"), QStringLiteral("stra\u00dfe")};
        // The id carries the position, I1 to I6, so a look-up by id can be checked against the
        // same order.
        for (qsizetype i = 0; i < names.size(); ++i) {
            auto record = std::make_shared<Item>();
            record->Name = names[i];
            record->FullName = names[i];
            record->ListID = QStringLiteral("I%1").arg(i + 1);
            items.add(record, record->ListID);
        }
        // Twice: the first look-up builds the index, the second uses it.
        QCOMPARE(Module1::FindByFullName(items, name), position);
        QCOMPARE(Module1::FindByName(items, name), position);
        QCOMPARE(Module1::FindByFullName(items, name), position);
        // firstWith() counts from 0 and gives -1 when nothing matches, unlike the two functions
        // above: I2 is the second record and so 1. The lower-case i1 finds nothing, because ids
        // are compared exactly.
        QCOMPARE(items.firstWith(modQuickBooks::KeyedCollection<Item>::ListID, QStringLiteral("i1")), -1);
        QCOMPARE(items.firstWith(modQuickBooks::KeyedCollection<Item>::ListID, QStringLiteral("I2")), 1);
    }

    void noToContinueEndsTheRun()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        ExportWorld w(engine);
        w.item(QStringLiteral("A1"), 1, 1);
        w.item(QStringLiteral("A2"), 1, 1);
        // Every add is refused from here on, so a run that ignored the answer No would show a
        // second request.
        w.status.code = QStringLiteral("3100");
        w.status.severity = QStringLiteral("Error");
        w.status.message = QStringLiteral("The name is in use.");
        // The answer has to be in place before the export starts, since the question comes up in
        // the middle of it.
        w.dialogs.answer(Dialogs::No);
        bool stopped = false;
        // With report off the problem goes to the dialog, and the returned text stays empty.
        QCOMPARE(w.exportItems({}, 0, &stopped, false), QString());
        QVERIFY(stopped);
        // The first add failed, the user said No: the second was never sent.
        QCOMPARE(w.changes().size(), 1);
        QVERIFY(w.dialogs.texts().contains(
            QStringLiteral("You have problem with exporting of the item A1.Do you want to continue export process?")));
    }

    void emptySelectionSendsNoItemQuery()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        ExportWorld w(engine);
        w.fx.exec("insert into PaymentMethod (PaymentMethod, Inactive) values ('Cash', 0)");
        w.item(QStringLiteral("Nail"), 1, 1);
        // The one item is of kind 1, so the condition selects nothing and no report text comes
        // back, not even one with zero counts.
        QCOMPARE(w.exportItems(QStringLiteral("ProdType = 10")), QString());
        // The package's item list is not fetched when there is nothing to compare, but the payment
        // methods and accounts are still asked for.
        QVERIFY(!w.queried(QStringLiteral("Item")));
        QVERIFY(w.queried(QStringLiteral("PaymentMethod")));
        QVERIFY(w.queried(QStringLiteral("Account")));
        // Cash is active here and absent from the package's empty list, so it is added although no
        // item goes.
        QCOMPARE(w.changes().size(), 1);
        QCOMPARE(firstValue(w.changes()[0], "//PaymentMethodAdd/Name"), QStringLiteral("Cash"));
    }

    void salesTaxItemAsksForItsAgency()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        ExportWorld w(engine);
        w.fx.exec("insert into Vendor (VendorNomer, FullName, CompanyName) values ('TAX', 'State Revenue', 'SR')");
        const int vendor = w.fx.scalar("select VendorKey from Vendor").toInt();
        // Takes the place of the user's choice of a vendor. The key is captured by value, so the
        // function does not depend on the local variable.
        modQuickBooks::setVendorPicker([vendor] { return vendor; });
        const int key = w.item(QStringLiteral("VAT"), 10, 7.5);
        QCOMPARE(w.exportItems(), QStringLiteral("Added new 1 items and updated 0 items."));
        // The picker is global and ~ExportWorld does not reset it, so the test does.
        modQuickBooks::setVendorPicker({});
        // The chosen vendor is written to the item itself.
        QCOMPARE(w.scalar("select TaxAgency from Product where ProductKey=?", {key}), QString::number(vendor));
        const QStringList sent = w.changes();
        // The agency goes first: the tax item refers to it by name, so the package has to know the
        // vendor by then.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(firstValue(sent[0], "//VendorAdd/Name"), QStringLiteral("State Revenue"));
        // A tax rate keeps its own digits and is not padded to two decimals as prices are.
        QCOMPARE(firstValue(sent[1], "//ItemSalesTaxAdd/TaxRate"), QStringLiteral("7.5"));
        QCOMPARE(firstValue(sent[1], "//ItemSalesTaxAdd/TaxVendorRef/FullName"), QStringLiteral("State Revenue"));
        QVERIFY(w.dialogs.texts().contains(QStringLiteral("You have to define a Tax agency for VAT")));
    }

    // ----- customers and vendors -----------------------------------------------------------------------------

    void stateElementByVersion_data()
    {
        // The prefix of the version text decides which element carries the state; a version
        // without letters gives State.
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("element");
        QTest::newRow("Canada") << "CA3.0" << "Province";
        QTest::newRow("Australia") << "OZ2.0" << "County";
        QTest::newRow("US") << "13.0" << "State";
    }
    void stateElementByVersion()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(QString, version);
        QFETCH(QString, element);
        ExportWorld w(engine);
        // Set after the constructor has opened the session, so the test relies on the version
        // being read later than that.
        w.package.versions = {version};
        w.fx.exec("insert into Customer (CustomNomer, FullName, BillingState, ShippState, BillingCity) "
                  "values ('C1', 'Acme', 'ON', 'QC', 'Ottawa')");
        QVERIFY(modQuickBooks::ExportCustomer(w.fx.scalar("select CustomerKey from Customer").toInt()));
        // value(0) gives an empty string if nothing was sent; the comparisons below then fail
        // instead of an index reaching past the end.
        const QString r = w.changes().value(0);
        QCOMPARE(firstValue(r, QStringLiteral("//BillAddress/") + element), QStringLiteral("ON"));
        QCOMPARE(firstValue(r, QStringLiteral("//ShipAddress/") + element), QStringLiteral("QC"));
        // Columns without a value leave no element behind: of the whole address just the city and
        // the state go out.
        QCOMPARE(childNames(r, "//BillAddress"), QStringList({"City", element}));
    }

    void customerParentsAndAddresses()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        ExportWorld w(engine);
        // The parent's own name is P and its full name Parent Co. The request must use the first
        // as Name and the second in the reference from a child.
        w.fx.exec("insert into Customer (CustomNomer, FullName) values ('P', 'Parent Co')");
        const int parent = w.fx.scalar("select CustomerKey from Customer").toInt();
        w.fx.exec("insert into Customer (CustomNomer, FullName, Parent, Phone1) values ('J1', 'Parent Co:J1', ?, '555')",
                  {parent});
        w.fx.exec("insert into Customer (CustomNomer, FullName, Parent) values ('J2', 'Parent Co:J2', ?)", {parent});
        QbExportRun::Frame frame;
        frame.documents = ado::Recordset::create();
        // The pattern with the colon picks the two children and leaves the parent out, so the walk
        // has to fetch the parent by itself.
        frame.documents->Open(QStringLiteral("select * from CustomerBalance0 where FullName like 'Parent Co:%' order by CustomerKey"),
                              w.fx.connection(), ado::adOpenStatic);
        QString log;
        // The hooks keep the address of log, which must therefore live as long as the frame is
        // used.
        QbExportRun::fillDefaultHooks(frame, &log);
        // Two customers are counted but three requests go out: the parent is sent for the
        // children's sake and is not part of the count.
        QCOMPARE(QbExportRun::customerWalk(frame), 2);
        const QStringList sent = w.changes();
        QCOMPARE(sent.size(), 3);
        QCOMPARE(firstValue(sent[0], "//CustomerAdd/Name"), QStringLiteral("P"));
        QCOMPARE(firstValue(sent[1], "//CustomerAdd/ParentRef/FullName"), QStringLiteral("Parent Co"));
        // The third request is already J2: the parent was sent once, for J1, and is not repeated
        // for the second child.
        QCOMPARE(firstValue(sent[2], "//CustomerAdd/Name"), QStringLiteral("J2"));
        // No address columns: neither address; FirstName and LastName always.
        QCOMPARE(childNames(sent[1], "//CustomerAdd"),
                 QStringList({"Name", "ParentRef", "FirstName", "LastName", "Phone"}));
        QCOMPARE(xsel(sent[1], "//QBXMLMsgsRq/@newMessageSetID").size(), 0);
        QCOMPARE(w.scalar("select ListID from Customer where CustomNomer='P'"), QStringLiteral("L1"));
        QCOMPARE(w.scalar("select ListID from Customer where CustomNomer='J1'"), QStringLiteral("L2"));
        QCOMPARE(w.scalar("select ListID from Customer where CustomNomer='J2'"), QStringLiteral("L3"));
        QCOMPARE(log, QStringLiteral("   Added 2 customers"));
        // The same message as in the log but with two leading blanks instead of three. For vendors
        // it is the other way round.
        QCOMPARE(w.dialogs.texts().last(), QStringLiteral("  Added 2 customers"));
    }

    void warningStillStoresTheId()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        ExportWorld w(engine);
        w.fx.exec("insert into Vendor (VendorNomer, FullName) values ('V1', 'Mill')");
        // A status other than 0, but with the severity of a warning: the record was accepted, so
        // the export must count as done.
        w.status.code = QStringLiteral("530");
        w.status.severity = QStringLiteral("Warning");
        w.status.message = QStringLiteral("Address truncated");
        QVERIFY(modQuickBooks::ExportVendor(w.fx.scalar("select VendorKey from Vendor").toInt()));
        QCOMPARE(w.scalar("select ListID from Vendor"), QStringLiteral("L1"));
        // The warning is still shown to the user, although the function returns true.
        QCOMPARE(w.dialogs.requests().last().title, QStringLiteral("Warning from QuickBooks"));
        const QString r = w.changes().value(0);
        // The row has neither company nor person, yet these elements are present. childNames()
        // lists them even when they are empty.
        QCOMPARE(childNames(r, "//VendorAdd"), QStringList({"Name", "CompanyName", "FirstName", "LastName"}));
    }

    void vendorWalkCountsAndSkipsKnown()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        ExportWorld w(engine);
        for (const char *v : {"Mill", "Forge", "Known"})
            w.fx.exec("insert into Vendor (VendorNomer, FullName) values (?, ?)", {QString::fromLatin1(v), QString::fromLatin1(v)});
        // Differs from the row Known in case and in blanks, and must still be taken for the same
        // vendor; that leaves two of the three to add.
        w.bodies[QStringLiteral("Vendor")] = "<VendorRet><ListID>K</ListID><Name> known </Name></VendorRet>";
        QbExportRun::Frame frame;
        frame.documents = ado::Recordset::create();
        frame.documents->Open(QStringLiteral("select * from VendorBalance0"), w.fx.connection(), ado::adOpenStatic);
        QString log;
        QbExportRun::fillDefaultHooks(frame, &log);
        QCOMPARE(QbExportRun::vendorWalk(frame), 2);
        QCOMPARE(log, QStringLiteral("  Added 2 vendors"));
        QCOMPARE(w.dialogs.texts().last(), QStringLiteral("   Added 2 vendors"));
        // A second walk over the same set starts from its first row again.
        w.bodies[QStringLiteral("Vendor")] = QString();
        w.package.clearLog();
        // The package now knows no vendor, so all three rows go. A walk that went on from the end
        // of the set would give 0, and one that kept the old vendor list would give 2.
        QCOMPARE(QbExportRun::vendorWalk(frame), 3);
    }

    // ----- reference lists -----------------------------------------------------------------------------------

    void termsAndListEntries()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        ExportWorld w(engine);
        // The row is date driven but also has a net due of 30, which belongs to the other kind of
        // terms and must not show up in the request.
        w.fx.exec("insert into PaymentTerms (PaymentTerm, DateDriven, NetDueBefore, DueThenext, DiscountIsPaid2, "
                  "DiscountPercent2, NetDue) values ('10th', 1, 10, 5, 2, 1.5, 30)");
        // All the numbers are left null; they must arrive as zeros, not as missing or empty
        // elements.
        w.fx.exec("insert into PaymentTerms (PaymentTerm, DateDriven) values ('Empty', 0)");
        QVERIFY(modQuickBooks::ExportTerms(w.fx.scalar("select PKey from PaymentTerms where PaymentTerm='10th'").toInt()));
        QVERIFY(modQuickBooks::ExportTerms(w.fx.scalar("select PKey from PaymentTerms where PaymentTerm='Empty'").toInt()));
        // No row has this key: the function returns false and sends nothing, so the count below
        // stays at two.
        QVERIFY(!modQuickBooks::ExportTerms(999));
        const QStringList sent = w.changes();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(childNames(sent[0], "//DateDrivenTermsAdd"),
                 QStringList({"Name", "DayOfMonthDue", "DueNextMonthDays", "DiscountDayOfMonth", "DiscountPct"}));
        // position()>1 skips the name, so the list holds the four numbers in the order of their
        // elements.
        QCOMPARE(xsel(sent[0], "//DateDrivenTermsAdd/*[position()>1]"), QStringList({"10", "5", "2", "1.5"}));
        QCOMPARE(xsel(sent[0], "//StdDueDays").size(), 0);
        QCOMPARE(xsel(sent[1], "//StandardTermsAdd/*[position()>1]"), QStringList({"0", "0", "0"}));
        // The id is an X followed by the time of the fixed clock.
        QCOMPARE(firstValue(sent[1], "//QBXMLMsgsRq/@newMessageSetID"), QStringLiteral("X20160201T090000"));

        w.package.clearLog();
        QVERIFY(modQuickBooks::AddListEntry(QStringLiteral("ShipMethod"), QStringLiteral("Courier")));
        QCOMPARE(firstValue(w.changes().value(0), "//QBXMLMsgsRq/@newMessageSetID"), QStringLiteral("X20160201T090000"));
        QCOMPARE(firstValue(w.changes().value(0), "//ShipMethodAddRq/ShipMethodAdd/Name"), QStringLiteral("Courier"));
    }

    void typeSynchronisation()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        ExportWorld w(engine);
        // Four rows, of which one may go: Retail is known to the package, Old is inactive, and
        // Blank has a full name of nothing but blanks. Trade remains.
        w.fx.exec("insert into CustomerType (CustomerType, FullName, Inactive) values ('Retail', 'Retail', 0)");
        w.fx.exec("insert into CustomerType (CustomerType, FullName, Inactive) values ('Old', 'Old', 1)");
        w.fx.exec("insert into CustomerType (CustomerType, FullName, Inactive) values ('Trade', 'Trade', 0)");
        w.fx.exec("insert into CustomerType (CustomerType, FullName, Inactive) values ('Blank', '  ', 0)");
        w.bodies[QStringLiteral("CustomerType")] =
            "<CustomerTypeRet><ListID>T1</ListID><Name>x</Name><FullName> RETAIL </FullName></CustomerTypeRet>";
        modQuickBooks::ExportCustomerTypes();
        QStringList names;
        for (const QString &r : w.changes())
            names << firstValue(r, "//CustomerTypeAdd/Name");
        QCOMPARE(names, QStringList({"Trade"}));
        // The list is emptied after the run, so types added meanwhile are not judged by an
        // outdated copy.
        QVERIFY(modQuickBooks::colCustomerTypes.isEmpty());
        // Again: the package is asked again (the list was dropped).
        w.package.clearLog();
        modQuickBooks::ExportCustomerTypes();
        QVERIFY(w.queried(QStringLiteral("CustomerType")));
    }

    // ----- selection -----------------------------------------------------------------------------------------

    void statusRuleAndRenames()
    {
        // Works on condition texts alone and needs neither a world nor an engine.
        SqlCondition none;
        QVariantList p;
        // The rule comes first, with a leading blank, and any further condition follows after AND.
        QCOMPARE(QbExportRun::withStatusRule(none).text(false), QStringLiteral(" Status=0"));
        SqlCondition x;
        x.addSql(QStringLiteral("X"));
        QCOMPARE(QbExportRun::withStatusRule(x).text(false), QStringLiteral(" Status=0 AND X"));

        // A column is renamed in program text only, never inside a value.
        SqlCondition c;
        // The value equals a column name on purpose. A replacement over the finished text would
        // change it as well; here the leading blank and the word must survive.
        c.addTerm({SqlCondition::sqlPiece(QStringLiteral("FullName =")), SqlCondition::textPiece(QStringLiteral(" FullName"))});
        // CustomerFullName contains the renamed word, and Vendor.FullName already has its table in
        // front. Both must stay as they are, or the second would become Vendor.Vendor.FullName.
        c.addTerm({SqlCondition::sqlPiece(QStringLiteral("(InvNomer >")), SqlCondition::textPiece(QStringLiteral("InvNomer")),
                   SqlCondition::sqlPiece(QStringLiteral(") AND CustomerFullName<>'' AND Vendor.FullName<>''"))});
        const QbExportRun::Selection s = QbExportRun::selectionFor(QStringLiteral("Receiver"), c);
        QVERIFY2(s.sql.endsWith(QStringLiteral(" Where Status=0 AND Vendor.FullName =? AND (ReceiverNomer >?) AND "
                                               "CustomerFullName<>'' AND Vendor.FullName<>''")),
                 qPrintable(s.sql));
        // The values come in the order of the marks in the text, unchanged by the renaming.
        QCOMPARE(s.params, QVariantList({QStringLiteral(" FullName"), QStringLiteral("InvNomer")}));

        SqlCondition status;
        status.addTerm({SqlCondition::sqlPiece(QStringLiteral("StatusName =")), SqlCondition::textPiece(QStringLiteral("Open"))});
        QVERIFY(QbExportRun::testsStatus(status));
        // StatusName occurs here as a value and not as a column, so the condition does not count
        // as a test of the status.
        SqlCondition valueOnly;
        valueOnly.addTerm({SqlCondition::sqlPiece(QStringLiteral("Notes =")), SqlCondition::textPiece(QStringLiteral("StatusName"))});
        QVERIFY(!QbExportRun::testsStatus(valueOnly));

        // The master lists' filter: its values stay bound.
        const SqlCondition bound = SqlCondition::bound(QStringLiteral("FullName like ? AND CustomerKey > ?"),
                                                              {QStringLiteral("O'B%"), 3});
        // The text keeps its marks and the values are added to p in their order, so the apostrophe
        // in O'B% never becomes part of the SQL.
        QVERIFY(bound.sql(&p).contains(QStringLiteral("FullName like ? AND CustomerKey > ?")));
        QCOMPARE(p, QVariantList({QStringLiteral("O'B%"), 3}));
        // One mark but no value: a mismatch is refused when the condition is built, not later by
        // the engine.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SqlCondition::bound(QStringLiteral("a=?"), {}));
    }

    // Every kind's query runs on the engine, with a condition on the number and the name.
    void selectionQueriesRun_data()
    {
        QTest::addColumn<QString>("regim");
        for (const char *k : {"Receiver", "POrder", "Invoice", "Order", "Estimate", "SalesReceipt", "Item", "Customer",
                              "Vendor", "PaymentTerms"})
            QTest::newRow(k) << QString::fromLatin1(k);
    }
    void selectionQueriesRun()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(QString, regim);
        ExportWorld w(engine);
        SqlCondition c;
        // Documents have a number and a name, the master lists a name, and payment terms neither,
        // so the condition is chosen by what the kind can answer.
        if (QbExportRun::isDocumentKind(regim)) {
            // The apostrophe would end the literal early if the value were pasted into the
            // statement.
            c.addTerm({SqlCondition::sqlPiece(QStringLiteral("FullName <>")), SqlCondition::textPiece(QStringLiteral("x'y"))});
            c.addTerm({SqlCondition::sqlPiece(QStringLiteral("InvNomer <>")), SqlCondition::textPiece(QStringLiteral("0"))});
        } else if (regim != QLatin1String("PaymentTerms")) {
            c.addTerm({SqlCondition::sqlPiece(QStringLiteral("FullName <>")), SqlCondition::textPiece(QStringLiteral("x'y"))});
        }
        const QbExportRun::Selection s = QbExportRun::selectionFor(regim, c);
        auto rs = ado::Recordset::create();
        rs->Open(s.sql, w.fx.connection(), ado::adOpenStatic, ado::adLockReadOnly, s.params);
        // The test inserts nothing, so an empty set is expected. What matters is that the engine
        // accepts the statement with its renamed columns and bound values.
        QVERIFY(rs->EOF_());
    }
};

// The class with Q_OBJECT is declared in a source file and not in a header, so its moc output has
// to be included below, or the meta-object code would be missing at link time.
TRO_TEST_MAIN(TestExports)
#include "tst_exports.moc"
