/*
 * Sends a set of local documents to QuickBooks one by one, as add or change requests, and stores
 * the ids that come back. runDocumentExport turns a word into a Kind, and runDocuments hands it to
 * a Run, which prepares lists and index, loops over the recordset and ends with a summary. For a
 * document, exportDocument reads header and lines, lets the builders of DocumentRequests make the
 * request, sends it and books the answer. The index has to stand before the loop starts, since it
 * decides between add and change. Flags in Run carry the reason for an ending.
 */
#include "accounting/DocumentExportRun.h"

#include "accounting/QbExport.h"
#include "accounting/modQuickBooks.h"
#include "core/DocumentChanges.h"
#include "core/FileRoutines.h"
#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/modFunctions.h"
#include "items/MissingItems.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/Transaction.h"

#include <QHash>

namespace QbDocumentExport {

namespace {

QVariant column(ado::Recordset &rs, const QString &name)
{
    const int i = rs.fieldIndex(name);
    return i < 0 ? QVariant() : rs.value(i);
}

QString text(ado::Recordset &rs, const QString &name)
{
    return Module1::NzText(column(rs, name)).toString();
}

double number(ado::Recordset &rs, const QString &name)
{
    return modFunctions::ToDoubleOrZero(Module1::NzNumber(column(rs, name)));
}

// The fraction is cut off, not rounded: 7.9 gives 7 and -7.9 gives -7.
int whole(ado::Recordset &rs, const QString &name)
{
    return int(number(rs, name));
}

QDateTime dateTime(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    // A bare date counts as midnight, so in unchangedSincePackage it is older than any package
    // change later that day.
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    // Nineteen characters hold the date and the time to the second, so "2024-03-05T10:20:30.250"
    // loses its fraction before parsing. When the time part cannot be read, the first ten
    // characters still give the day at midnight; when these fail too, the result is invalid.
    QDateTime t = QDateTime::fromString(s.left(19), Qt::ISODate);
    if (!t.isValid())
        t = QDateTime::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    return t;
}

QDate date(const QVariant &v)
{
    const QDateTime t = dateTime(v);
    return t.isValid() ? t.date() : QDate();
}

bool flag(ado::Recordset &rs, const QString &name)
{
    const QVariant v = column(rs, name);
    if (v.isNull() || !v.isValid())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Other types are judged by their text: empty, "0" and "false" in any case mean no, and
    // everything else, "-1" included, means yes.
    const QString s = v.toString().trimmed();
    return !s.isEmpty() && s != QLatin1String("0") && s.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

QString errorText(const std::exception &e)
{
    if (const auto *a = dynamic_cast<const ado::Error *>(&e))
        return a->description();
    if (const auto *p = dynamic_cast<const AccountingProcessor::Error *>(&e))
        return p->description();
    return QString::fromUtf8(e.what());
}

// The document list whose windows show the kind.
QString listKind(Kind kind)
{
    switch (kind) {
    case Kind::PurchaseOrder: return QStringLiteral("POrder");
    case Kind::ItemReceipt: return QStringLiteral("Receiver");
    case Kind::Invoice: return QStringLiteral("Invoice");
    case Kind::SalesOrder: return QStringLiteral("Order");
    case Kind::Estimate: return QStringLiteral("Estimate");
    case Kind::SalesReceipt: return QStringLiteral("SaleReceipt");
    }
    return {};
}

struct ItemInfo
{
    int type = 0;
    QString fullName;
    QString name;
};

// One object serves one export, as flags and counters are not reset between runs. The callbacks in
// m_refs capture this, so a copied or moved Run would leave them pointing at the old object.
class Run
{
public:
    Run(Kind kind, QbExportRun::Frame &frame, const ListExports &lists)
        : m_kind(kind), m_info(kindInfo(kind)), m_frame(frame), m_lists(withDefaults(lists, frame))
    {
        m_refs.cleanText = lists.cleanText;
        // The request builders call these callbacks before they write a reference, since
        // QuickBooks refuses a reference to a name its list lacks. An unknown name is exported by
        // its key, and only after success is a placeholder put into the list, so a failed export
        // is tried again with the next document of that customer.
        m_refs.customer = [this](int key, const QString &name) {
            if (m_lists.customerKnown && m_lists.customerKnown(name))
                return;
            if (m_lists.exportCustomer && m_lists.exportCustomer(key))
                addPlaceholder(modQuickBooks::colCustomers, name, [&](Customer &c) {
                    c.FullName = name;
                    c.Name = name;
                    c.ListID = name;
                });
        };
        m_refs.vendor = [this](int key, const QString &name) {
            if (m_lists.vendorKnown && m_lists.vendorKnown(name))
                return;
            if (m_lists.exportVendor && m_lists.exportVendor(key))
                addPlaceholder(modQuickBooks::colVendors, name, [&](vendor &v) {
                    v.Name = name;
                    v.ListID = name;
                });
        };
        m_refs.terms = [this](int key, const QString &name) {
            if (m_lists.termsKnown && m_lists.termsKnown(name))
                return;
            if (m_lists.exportTerms && m_lists.exportTerms(key))
                addPlaceholder(modQuickBooks::colTerms, name, [&](Terms &t) { t.Name = name; });
        };
        m_refs.shipMethod = [this](const QString &name) {
            if (m_lists.shipMethodKnown && m_lists.shipMethodKnown(name))
                return;
            if (m_lists.addListEntry && m_lists.addListEntry(QStringLiteral("ShipMethod"), name))
                addPlaceholder(modQuickBooks::colShipMethods, name, [&](ShipMethod &s) { s.Name = name; });
        };
    }

    QbExportRun::End run()
    {
        if (!prepare())
            return QbExportRun::End::Early;
        // Set by prepare when the package's documents could not be fetched; the summary then
        // reports zero for both counts and the loop is never entered.
        if (m_toSummary)
            return summary();
        ado::Recordset &docs = *m_frame.documents;
        // A closed recordset counts as an empty set, as it cannot be asked for its RecordCount.
        // With total 0 the loop is skipped and the summary still appears.
        const qsizetype total = docs.State() ? docs.RecordCount() : 0;
        if (m_frame.begin)
            m_frame.begin(total);
        if (total > 0)
            docs.MoveFirst();
        while (total > 0 && !docs.EOF_()) {
            if (m_frame.step)
                m_frame.step();
            if (m_frame.stopRequested && m_frame.stopRequested()) {
                m_stopped = true;
                break;
            }
            if (m_frame.yield)
                m_frame.yield();
            // False ends the whole run without a summary, not just this document. exportCurrent
            // leaves the reason in m_endedEarly: true after a failed or declined item export,
            // false after an item receipt's error, which has had its own message.
            if (!exportCurrent(docs))
                return m_endedEarly ? QbExportRun::End::Early : QbExportRun::End::Normal;
            docs.MoveNext();
        }
        return summary();
    }

private:
    static ListExports withDefaults(ListExports l, QbExportRun::Frame &frame)
    {
        using namespace modQuickBooks;
        // The frame is captured by reference, so the accounts and the edition are read at each
        // call and the frame has to outlive the Run.
        if (!l.exportItems)
            l.exportItems = [&frame](const QString &filter) {
                SqlCondition condition;
                condition.addSql(filter);
                bool no = false;
                const QString r = ExportItems(condition, false, frame.incomeAccount, frame.cogsAccount,
                                              frame.assetAccount, frame.edition, true, &no);
                return no ? QStringLiteral("No") : r;
            };
        if (!l.exportCustomerTypes)
            l.exportCustomerTypes = [] { ExportCustomerTypes(); };
        if (!l.exportVendorTypes)
            l.exportVendorTypes = [] { ExportVendorTypes(); };
        if (!l.exportCustomer)
            l.exportCustomer = [](int key) { return ExportCustomer(key); };
        if (!l.exportVendor)
            l.exportVendor = [](int key) { return ExportVendor(key); };
        if (!l.exportTerms)
            l.exportTerms = [](int key) { return ExportTerms(key); };
        if (!l.addListEntry)
            l.addListEntry = [](const QString &kind, const QString &name) { return AddListEntry(kind, name); };
        if (!l.customerKnown)
            l.customerKnown = [](const QString &name) { return Module1::FindByFullName(colCustomers, name) > 0; };
        if (!l.vendorKnown)
            l.vendorKnown = [](const QString &name) { return Module1::FindByName(colVendors, name) > 0; };
        if (!l.termsKnown)
            l.termsKnown = [](const QString &name) { return Module1::FindByName(colTerms, name) > 0; };
        if (!l.shipMethodKnown)
            l.shipMethodKnown = [](const QString &name) { return Module1::FindByName(colShipMethods, name) > 0; };
        if (!l.cleanText)
            l.cleanText = [](const QString &text) { return Module1::CleanExportText(text); };
        return l;
    }

    template <class T, class Fill>
    void addPlaceholder(modQuickBooks::KeyedCollection<T> &collection, const QString &name, Fill fill)
    {
        // Puts a record with little more than the name into the package's list held in memory, so
        // that the next lookup of that name can find it without another query. With three invoices
        // for one new customer, the first exports the customer and the other two only look it up.
        auto record = std::make_shared<T>();
        fill(*record);
        try {
            collection.add(record, name);
        } catch (const modQuickBooks::DuplicateKey &) {
            // The list holds the name under another spelling already.
        }
    }

    void setLog(const QString &text)
    {
        if (m_frame.setLog)
            m_frame.setLog(text);
    }
    void log(const QString &line)
    {
        if (m_frame.prependLog)
            m_frame.prependLog(line);
    }
    void message(const QString &text)
    {
        if (m_frame.message)
            m_frame.message(text);
    }

    // Sends a query and reads its answer; false when it could not be sent.
    bool query(int kind, bool *parsed = nullptr)
    {
        QString from, to;
        const QString request = modQuickBooks::BuildQueryRequest(kind, from, to, QString());
        QString response;
        // There are two kinds of failure: the return value tells that the request could not be
        // sent, parsed that the answer could not be read. Callers that pass no pointer do not
        // learn of the second.
        if (!modQuickBooks::SendRequest(request, response)) {
            if (parsed)
                *parsed = false;
            return false;
        }
        const bool ok = modQuickBooks::ParseQueryResponse(response, kind);
        if (parsed)
            *parsed = ok;
        return true;
    }

    bool prepare()
    {
        const bool sales = isSales(m_kind);
        // Sales documents need just the income account; purchase orders and item receipts need the
        // other two as well.
        if (m_frame.incomeAccount.isEmpty()
            || (!sales && (m_frame.cogsAccount.isEmpty() || m_frame.assetAccount.isEmpty()))) {
            message(QStringLiteral("Select the Account for items"));
            return false;
        }
        if (m_frame.yield)
            m_frame.yield();
        if (sales) {
            if (m_lists.exportCustomerTypes)
                m_lists.exportCustomerTypes();
        } else if (m_lists.exportVendorTypes) {
            m_lists.exportVendorTypes();
        }
        if (m_lists.exportItems) {
            const QString r = m_lists.exportItems(QStringLiteral("ProdType = 10"));
            if (r == QLatin1String("Error"))
                setLog(QStringLiteral("Error export of items"));
            if (r == QLatin1String("Error") || r == QLatin1String("No"))
                return false;
        }
        if (m_frame.yield)
            m_frame.yield();
        switch (m_kind) {
        case Kind::PurchaseOrder:
            query(11);
            query(16);
            query(2);
            break;
        case Kind::ItemReceipt:
            query(2);
            break;
        default:
            query(11);
            query(12);
            query(16);
            query(0);
            break;
        }

        // The package's documents of the kind. Without them every document
        // would look new and be added a second time, so a query that cannot be
        // sent or that the package refuses ends the run at the summary; "none
        // found" (status 1) is an empty list.
        auto &c = modQuickBooks::Collections;
        const auto clearDocs = [&] {
            c.colSalesDocs.clear();
            c.colSalesDocLines.clear();
            c.colPurchaseOrders.clear();
            c.colPurchaseOrderLines.clear();
            c.colBills.clear();
            c.colBillLines.clear();
        };
        clearDocs();
        // The code is global and outlives a query, so it is reset to keep an earlier query's code
        // from being taken for this one's. An answer that does not parse goes on with code 1 and
        // an empty index, but ends at the summary with code 2 or higher.
        modQuickBooks::QbLastStatusCode = 0;
        bool parsed = false;
        if (!query(m_info.queryKind, &parsed) || (!parsed && modQuickBooks::QbLastStatusCode >= 2)) {
            // Nothing of a half-read answer may stay in the shared collections. Returning true
            // with m_toSummary set sends run straight to the summary instead of the early end.
            clearDocs();
            m_toSummary = true;
            return true;
        }
        // Only sales documents have their line ids trimmed, by the true in the last call; the
        // lookup in PackageIndex::line follows the same setting.
        switch (m_kind) {
        case Kind::PurchaseOrder:
            m_index.build(c.colPurchaseOrders, c.colPurchaseOrderLines, false);
            break;
        case Kind::ItemReceipt:
            m_index.build(c.colBills, c.colBillLines, false);
            break;
        default:
            m_index.build(c.colSalesDocs, c.colSalesDocLines, true);
            break;
        }
        return true;
    }

    const ItemInfo &item(int key)
    {
        // Each product is looked up once per run. The returned reference points into the hash and
        // may dangle after the next call with a new key, so callers copy what they need at once.
        // Keys of 0 or less are cached with blank names and type 0.
        auto it = m_items.find(key);
        if (it == m_items.end()) {
            ItemInfo info;
            if (key > 0) {
                info.type = Module1::GetProductType(key);
                info.fullName = Module1::GetProductFullName(key);
                info.name = Module1::GetProductName(key);
            }
            it = m_items.insert(key, info);
        }
        return *it;
    }

    // Reads the lines, gives free-text lines an item and exports the lines'
    // items. False when the items could not be exported (the run ends).
    bool prepareLines(Document &doc)
    {
        const QString sql = QStringLiteral("SELECT * FROM %1 where %2 =? ORDER BY %3")
                                .arg(m_info.lineTable, m_info.numberColumn, m_info.lineOrder);
        // The query as the error end shows it; the one that runs binds the number.
        m_frame.lastQuery = QStringLiteral("SELECT * FROM %1 where %2 ='%3' ORDER BY  %4")
                                .arg(m_info.lineTable, m_info.numberColumn, Module1::SqlQuote(doc.number),
                                     m_info.lineOrder);
        auto rs = ado::Recordset::create();
        rs->Open(sql, Module1::RequireConnection(), ado::adOpenStatic, ado::adLockReadOnly, {doc.number});

        struct NewItem
        {
            QVariant lineKey;
            int productKey;
            QString code;
        };
        // Line keys and new products are collected while the recordset is open and written only
        // after it is closed. The value of the lineOrder column, taken in the loop, later picks
        // the row to update.
        QList<NewItem> created;
        QStringList keys;
        const bool receipt = m_kind == Kind::ItemReceipt;
        for (; !rs->EOF_(); rs->MoveNext()) {
            DocumentLine line;
            line.productKey = whole(*rs, QStringLiteral("ProductKey"));
            line.productCode = text(*rs, QStringLiteral("ProductCode"));
            line.description = text(*rs, QStringLiteral("Description"));
            line.taxable = text(*rs, QStringLiteral("Taxable"));
            line.txnLineId = text(*rs, QStringLiteral("TxnLineID"));
            line.unitPrice = number(*rs, QStringLiteral("UnitPrice"));
            // A receipt's line is sent with the quantity from ToDayReceiv and the price from
            // ReceivPrice; UnitPrice is kept beside them since a new product needs it. In the
            // other documents the unit price is also the rate.
            if (receipt) {
                line.quantity = number(*rs, QStringLiteral("ToDayReceiv"));
                line.rate = number(*rs, QStringLiteral("ReceivPrice"));
                line.costs = number(*rs, QStringLiteral("Costs"));
            } else {
                line.quantity = number(*rs, QStringLiteral("Quantity"));
                line.rate = line.unitPrice;
            }
            if (line.productKey > 0) {
                // A line without a product gets one only if it has a description and a quantity.
                // "Delivery" with quantity 1 becomes a product; "Thank you" with quantity 0 stays
                // plain text and goes out without an item.
                keys << QString::number(line.productKey);
            } else if (!line.description.trimmed().isEmpty() && line.quantity != 0) {
                QString name = line.productCode;
                int key = 0;
                // The calls differ in the second price, its tax mark and the costs: a purchase
                // order repeats the unit price, a receipt passes its own rate and costs, and a
                // sales document passes zeros and no tax mark.
                switch (m_kind) {
                case Kind::PurchaseOrder:
                    key = Module1::AddNewProduct(name, line.description, line.unitPrice, line.taxable,
                                                 line.unitPrice, line.taxable, 0, 2, QString());
                    break;
                case Kind::ItemReceipt:
                    key = Module1::AddNewProduct(name, line.description, line.unitPrice, line.taxable, line.rate,
                                                 line.taxable, line.costs, 2, QString());
                    break;
                default:
                    key = Module1::AddNewProduct(name, line.description, line.unitPrice, line.taxable, 0,
                                                 QString(), 0, 2, QString());
                    break;
                }
                // Without a positive key the line stays free text. Otherwise the code is read back
                // from name after the call, and the line, the export filter and the later update
                // all use the same key.
                if (key > 0) {
                    line.productKey = key;
                    line.productCode = name;
                    keys << QString::number(key);
                    created.append({column(*rs, m_info.lineOrder), key, name});
                }
            }
            doc.lines.append(line);
        }
        rs->Close();

        if (!created.isEmpty()) {
            // The lines keep their new items whatever happens to the request.
            auto conn = Module1::RequireConnection();
            ado::Transaction transaction(conn);
            const QString update = QStringLiteral("UPDATE %1 SET ProductKey=?, ProductCode=? WHERE %2=?")
                                       .arg(m_info.lineTable, m_info.lineOrder);
            for (const NewItem &n : created)
                conn->Execute(update, {n.productKey, n.code, n.lineKey});
            transaction.commit();
            m_written = true;
        }

        if (!keys.isEmpty() && m_lists.exportItems) {
            // The filter lists the keys of this document's products, new ones included, for
            // example "CustomerKey in (12,40)". A product used on two lines appears twice, which
            // an IN list allows. A document of pure text lines skips the export.
            const QString r = m_lists.exportItems(QStringLiteral("CustomerKey in (") + keys.join(u',') + u')');
            if (r == QLatin1String("Error"))
                log(QStringLiteral("Error export of items"));
            if (r == QLatin1String("Error") || r == QLatin1String("No"))
                return false;
        }
        for (DocumentLine &line : doc.lines) {
            const ItemInfo &info = item(line.productKey);
            line.itemType = info.type;
            line.itemFullName = info.fullName;
        }
        return true;
    }

    QString logPrefix(const Document &doc, bool change) const
    {
        switch (m_kind) {
        case Kind::PurchaseOrder:
            return QStringLiteral("Purchase Order # ") + doc.number + QStringLiteral(" - ") + doc.partyName;
        case Kind::ItemReceipt:
            return QStringLiteral("Item Receipt # ") + doc.number + QStringLiteral(" - ") + doc.partyName;
        default:
            return (change ? QStringLiteral("Invoce") : m_info.word) + QStringLiteral(" # ") + doc.number
                + QStringLiteral(" - ") + doc.partyName;
        }
    }

    void keepFile(const QString &name, const QString &content)
    {
        try {
            Module1::WriteTextFile(ProgramFolder::file(name), content);
        } catch (const std::exception &e) {
            message(QStringLiteral("The request could not be kept in %1: %2").arg(name, errorText(e)));
        }
    }

    // One document; false when the run ends here.
    bool exportCurrent(ado::Recordset &docs)
    {
        if (isSales(m_kind)) {
            try {
                return exportDocument(docs);
            } catch (const std::exception &e) {
                // Until a document with a TxnID has been met, an error leaves through the frame's
                // error end and stops the run; from then on it is shown and the loop moves on.
                if (!m_perDocumentErrors)
                    throw;
                message(errorText(e));
                return true;
            }
        }
        if (m_kind == Kind::ItemReceipt) {
            try {
                return exportDocument(docs);
            } catch (const std::exception &e) {
                message(QStringLiteral("ExportReceiver: ") + errorText(e));
                m_endedEarly = false;
                return false;
            }
        }
        return exportDocument(docs);
    }

    bool exportDocument(ado::Recordset &docs)
    {
        Document doc = readDocument(m_kind, docs);
        // Stays null for a document without a TxnID and for one whose TxnID is not among the
        // fetched documents; both take the add path. The error flag below is set before anything
        // else is done with the document, so it already covers an error in this one.
        const cInvoice *package = nullptr;
        if (!doc.txnId.trimmed().isEmpty()) {
            package = m_index.document(doc.txnId);
            // From the first linked document on, an error ends only its document.
            m_perDocumentErrors = true;
        }
        // Tested before prepareLines, so an unchanged document costs no line query, no new
        // products and no item export.
        if (package && unchangedSincePackage(doc.dateEdit, package->TimeModified))
            return true;

        if (!prepareLines(doc)) {
            m_endedEarly = true;
            return false;
        }
        // Sales headers carry the tax item's key, while the request needs its name. Purchase
        // orders already got the name in readDocument.
        if (isSales(m_kind) && doc.taxItemKey > 0)
            doc.taxItemName = item(doc.taxItemKey).name;

        Request request;
        if (package) {
            request = buildChange(m_kind, doc, *package, m_index, m_counters, m_refs,
                                  modQuickBooks::NewMessageSetId());
        } else {
            // Keeps a sales document without a usable link from being added twice: when no TxnID
            // matches, a number already in the index blocks the add. Purchase orders and item
            // receipts are not tested and may repeat a number.
            if (isSales(m_kind) && m_index.hasNumber(doc.number)) {
                message(QStringLiteral("The system can not add the ") + m_info.regim + QStringLiteral(" #")
                        + doc.number
                        + QStringLiteral(" to QuickBooks. You have the document with the same number in QuickBooks. "
                                         "You have to change the document number in Tarvik Inventory."));
                return true;
            }
            request = buildAdd(m_kind, doc, m_counters, m_refs, modQuickBooks::NewMessageSetId());
        }
        // Nothing to send means an add without lines or a change without differences; neither is
        // logged or counted.
        if (!request.send)
            return true;

        const QString version = modQuickBooks::GetHostQbxmlVersion(modQuickBooks::QbRequestProcessor.get(),
                                                                   modQuickBooks::QbTicket);
        const QString requestText = modQuickBooks::AddQbxmlProlog(version, request.body);
        const bool keepFiles = isSales(m_kind) && !request.isChange;
        if (keepFiles)
            keepFile(QStringLiteral("invoice.xml"), requestText);
        QString response;
        if (!modQuickBooks::SendRequest(requestText, response))
            return true;
        if (keepFiles)
            keepFile(QStringLiteral("invoiceresp.xml"), response);

        // The answer's element is named after the request, for example "InvoiceAdd" or
        // "InvoiceMod"; when no TxnID comes out of it, the document is logged as an error.
        const QString answered = m_info.word + (request.isChange ? QStringLiteral("Mod") : QStringLiteral("Add"));
        const QString id = modQuickBooks::CheckResponseStatus(response, answered, QStringLiteral("TxnID"));
        const QString prefix = logPrefix(doc, request.isChange);
        if (id.isEmpty()) {
            log(prefix + QStringLiteral(" error"));
            return true;
        }
        if (request.isChange) {
            log(prefix + QStringLiteral(" update"));
            ++m_counters.updated;
            return true;
        }
        log(prefix + QStringLiteral(" added"));
        // The package's id is stored as it came, whatever characters it holds.
        Module1::RequireConnection()->Execute(QStringLiteral("UPDATE %1 SET TxnID=? WHERE %2=?")
                                     .arg(m_info.headerTable, m_info.keyColumn),
                                 {id, doc.key});
        // From now on the stored TxnID links the document, so the next run compares it with the
        // package's instead of adding it. The flag makes summary notify the document lists.
        m_written = true;
        ++m_counters.added;
        return true;
    }

    QbExportRun::End summary()
    {
        // Local rows change when an id is stored or a free-text line gets its product; after a run
        // that did neither, the lists are not notified.
        if (m_written)
            DocumentChanges::notify(listKind(m_kind));
        // Two changes and three new invoices give "Updated 2   Added 3 Invoices".
        const QString counts = QStringLiteral("Updated ") + QString::number(m_counters.updated)
            + QStringLiteral("   Added ") + QString::number(m_counters.added);
        QString line;
        switch (m_kind) {
        case Kind::PurchaseOrder: line = counts + QStringLiteral(" Purchase Orders"); break;
        case Kind::ItemReceipt: line = counts + QStringLiteral("Item Receipts"); break;
        default: line = counts + u' ' + m_info.word + u's'; break;
        }
        log(line);
        message(line);
        return m_stopped ? QbExportRun::End::Stopped : QbExportRun::End::Normal;
    }

    Kind m_kind;
    const KindInfo &m_info;
    QbExportRun::Frame &m_frame;
    const ListExports m_lists;
    References m_refs;
    PackageIndex m_index;
    Counters m_counters;
    QHash<int, ItemInfo> m_items;
    bool m_toSummary = false;
    bool m_perDocumentErrors = false;
    bool m_endedEarly = false;
    bool m_written = false;
    bool m_stopped = false;
};

}

// Fields a kind does not use keep their defaults: receipts return after the memo, purchase orders
// after the tax name. The recordset is only read and stays on its row.
Document readDocument(Kind kind, ado::Recordset &row)
{
    const KindInfo &info = kindInfo(kind);
    Document d;
    d.key = whole(row, info.keyColumn);
    d.number = text(row, info.numberColumn);
    d.txnId = text(row, QStringLiteral("TxnID"));
    d.dateEdit = dateTime(column(row, QStringLiteral("DateEdit")));
    d.date = date(column(row, QStringLiteral("Date")));
    if (isSales(kind)) {
        d.partyKey = whole(row, QStringLiteral("Customer"));
        d.partyName = text(row, QStringLiteral("CustomerName"));
    } else {
        d.partyKey = whole(row, QStringLiteral("Vendor"));
        d.partyName = text(row, QStringLiteral("VendorName"));
    }
    if (kind == Kind::ItemReceipt) {
        d.memo = text(row, QStringLiteral("Statement"));
        return d;
    }
    // The first four lines of each address: a document keeps its address as
    // lines, not as city, state, postal code and country.
    for (int i = 0; i < 4; ++i) {
        d.billAddress[i] = text(row, QStringLiteral("BillAddress") + QString::number(i + 1));
        d.shipAddress[i] = text(row, QStringLiteral("ShipTo") + QString::number(i + 1));
    }
    d.paymentTerm = text(row, QStringLiteral("PaymentTerm"));
    d.termKey = whole(row, QStringLiteral("TermPkey"));
    d.shippingMethod = text(row, QStringLiteral("ShippingMethod"));
    d.toBePrinted = flag(row, QStringLiteral("Tobeprinted"));
    if (kind == Kind::PurchaseOrder) {
        d.message = text(row, QStringLiteral("Comments"));
        d.taxItemName = text(row, QStringLiteral("TaxName"));
        return d;
    }
    d.poNumber = text(row, QStringLiteral("POrder"));
    // The column named Terms fills the payment method; the payment terms come from PaymentTerm
    // above.
    d.paymentMethod = text(row, QStringLiteral("Terms"));
    d.dateShip = date(column(row, QStringLiteral("DateShip")));
    d.taxItemKey = whole(row, QStringLiteral("TaxCode"));
    return d;
}

QbExportRun::End runDocuments(Kind kind, QbExportRun::Frame &frame, const ListExports &lists)
{
    Run run(kind, frame, lists);
    return run.run();
}

}

namespace QbExportRun {

End runDocumentExport(const QString &regim, Frame &frame)
{
    // The word must match a regim of the kinds table exactly, case included: "Invoice" is found,
    // while "invoice" ends in the exception before anything is sent.
    const auto kind = QbDocumentExport::kindOfRegim(regim);
    if (!kind)
        throw std::invalid_argument(QStringLiteral("\"%1\" is no kind of document.").arg(regim).toStdString());
    return QbDocumentExport::runDocuments(*kind, frame);
}

}
