/*
 * Fills an open sales document from an exchange file written by another company. loadFile reads
 * the file, load turns exceptions into a message and the outcome Failed, and run does the work.
 * run first checks the file, looks up the customer, payment term and locations, and asks the user
 * its questions; only then does it add the agreed records in one transaction. After the commit it
 * fills the header, appends the lines and has the document recalculated. Messages and questions go
 * through the callbacks `message` and `ask`, and `added` lists the records that were created.
 */
#include "sales/SalesXmlLoad.h"
#include "platform/ado/Transaction.h"

#include "core/Lookups.h"
#include "core/Module1.h"
#include "rendering/DocumentXml.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Recordset.h"
#include "sales/SalesDocument.h"
#include "sales/SalesTotals.h"
#include "sales/SalesXmlParts.h"
#include "sales/SalesValues.h"

#include <QDateTime>

namespace Sales {

namespace {

// A column of a file rowset; Null (invalid) when the column is missing.
QVariant col(const ado::RecordsetPtr &rs, const QString &name)
{
    // The index test comes first because files differ in their columns. An empty rowset, or one
    // moved past its end, also reads as Null.
    if (!rs || rs->fieldIndex(name) < 0 || rs->EOF_() || rs->BOF())
        return {};
    return rs->value(name);
}

QString colText(const ado::RecordsetPtr &rs, const QString &name)
{
    return text(Module1::NzText(col(rs, name)));
}

bool hasRow(const ado::RecordsetPtr &rs)
{
    return rs && rs->RecordCount() > 0;
}

// The customer row the file gives: from a sales source the partner's own
// record, from a purchase source the sender's company.
int addCustomer(const ado::RecordsetPtr &data, bool salesSource, const QString &name)
{
    ado::Recordset c;
    // The query serves to get the table's columns for a new row. With the batch lock, Update keeps
    // that row local and UpdateBatch sends it to the database.
    c.Open(QStringLiteral("select * from Customer where CustomerKey=0"), Module1::RequireConnection(),
           ado::adOpenStatic, ado::adLockBatchOptimistic);
    c.AddNew();
    // A column the file lacks is stored as an empty text, not as Null.
    auto copy = [&](const char *column) {
        c.setValue(QString(QLatin1String(column)), colText(data, QLatin1String(column)));
    };
    if (salesSource) {
        c.setValue(u"CustomNomer", name);
        for (const char *t : {"FullName", "CompanyName", "FirstName", "LastName", "Contact", "AltContact", "AccountNumber",
                              "ResaleNumber", "BillingAddress1", "BillingAddress2", "BillingAddress3", "BillingAddress4",
                              "BillingCity", "BillingState", "BillingCountry", "BillingPostalCode", "ShippAddress1",
                              "ShippAddress2", "ShippAddress3", "ShippAddress4", "ShippCity", "ShippState",
                              "ShippCountry", "ShippPostalCode", "Phone1", "Phone2", "Email"})
            copy(t);
        for (const char *n : {"CreditLimit", "CurrBalance"})
            c.setValue(QString(QLatin1String(n)), number(Module1::NzNumber(col(data, QLatin1String(n)))));
        // FullName must not stay blank, so the name from the file's head stands in for it.
        if (text(c.value(u"FullName")).trimmed().isEmpty())
            c.setValue(u"FullName", name);
    } else {
        // In a purchase file the sender becomes the customer, under the company name of its own
        // record or, if that is empty, under the name passed in.
        const QString company = colText(data, QStringLiteral("CompanyName"));
        c.setValue(u"CustomNomer", company.isEmpty() ? name : company);
        c.setValue(u"FullName", company.isEmpty() ? name : company);
        c.setValue(u"CompanyName", company);
        for (const char *t : {"BillingAddress1", "BillingAddress2", "BillingAddress3", "BillingAddress4", "ShippAddress1",
                              "ShippAddress2", "ShippAddress3", "ShippAddress4", "Phone1", "Phone2", "Email"})
            copy(t);
        // The sender's fifth address line goes into the city column, cut to 50 characters.
        c.setValue(u"BillingCity", colText(data, QStringLiteral("BillingAddress5")).left(50));
        c.setValue(u"ShippCity", colText(data, QStringLiteral("ShippAddress5")).left(50));
    }
    c.Update();
    c.UpdateBatch();
    // The key is read after UpdateBatch, when the row has been sent to the database. The caller
    // treats 0 or less as a failure.
    return int(number(c.value(u"CustomerKey")));
}

}

SalesXmlLoader::SalesXmlLoader(SalesDocument &doc) : m_doc(doc) {}

void SalesXmlLoader::show(const QString &text, const QString &title, bool critical)
{
    if (message)
        message(text, title, critical);
}

// Without an `ask` callback the answer is no, so a load that nobody can confirm ends as Cancelled
// at the first question.
bool SalesXmlLoader::question(const QString &text)
{
    return ask && ask(text);
}

SalesXmlLoader::Outcome SalesXmlLoader::loadFile(const QString &path)
{
    Exchange::DocumentFile file;
    QString why;
    // Refused means the file was turned down before the document was touched. For an unreadable
    // file the text is fixed, for the other cases the reader supplies the reason.
    switch (Exchange::readDocumentFile(path, file, &why)) {
    case Exchange::ReadOutcome::Read: break;
    case Exchange::ReadOutcome::Unreadable: show(QStringLiteral("Wrong invoice file!")); return Outcome::Refused;
    case Exchange::ReadOutcome::TooLarge:
    case Exchange::ReadOutcome::BadNumber:
    case Exchange::ReadOutcome::DocumentType: show(why, QStringLiteral("Invoice Load XML")); return Outcome::Refused;
    }
    return load(file);
}

// An entry point for a file that is already read. The errors thrown in run, by its own checks or
// by the database layer, end here as a critical message.
SalesXmlLoader::Outcome SalesXmlLoader::load(const Exchange::DocumentFile &file)
{
    try {
        return run(file);
    } catch (const std::exception &e) {
        show(QString::fromUtf8(e.what()), QStringLiteral("Invoice Load XML"), true);
        return Outcome::Failed;
    }
}

SalesXmlLoader::Outcome SalesXmlLoader::run(const Exchange::DocumentFile &file)
{
    // The loader can be used again, so records listed by an earlier load are dropped first.
    added.clear();
    if (!file.hasTime)
        throw ado::Error(QStringLiteral("The file has no Time element."));
    const QString kind = file.document;
    const SalesFileParts parts = salesFileParts(file);
    const bool salesSource = parts.salesSource;
    if (!parts.accepted) {
        show(QStringLiteral("It is not appropriate file"));
        return Outcome::Refused;
    }
    const ado::RecordsetPtr &header = parts.header, &lines = parts.lines, &vendor = parts.vendor,
                            &customerData = parts.customerData;
    // A file without a header row ends quietly as Cancelled, with no message.
    if (!header || header->RecordCount() == 0)
        return Outcome::Cancelled;

    if (!parts.hasNumber)
        throw ado::Error(QStringLiteral("Item cannot be found in the collection corresponding to the requested name "
                                        "or ordinal: ")
                         + parts.numberColumn);
    const QString &sourceNumber = parts.sourceNumber;
    if (!question(QStringLiteral("You have ") + kind + QStringLiteral(" #") + sourceNumber + QStringLiteral(" from ")
                  + file.fromCompany + QStringLiteral(" to ") + colText(header, QStringLiteral("CustomerName"))
                  + QStringLiteral(". Do you want to create a ") + m_doc.pbRegim
                  + QStringLiteral(" using this XML document?")))
        return Outcome::Cancelled;

    // ---- the customer, found without adding anything yet --------------------
    const QString name = salesSource ? file.toCompany : file.fromCompany;
    // The e-mail address helps to find the customer for a purchase source only; for a sales source
    // the search goes by name alone.
    const QString email = salesSource ? QString() : file.emailCompany;
    // The marker records where the document came from, for example "Invoice #1045". The search for
    // an earlier load compares this exact text, so a change in its wording would miss documents
    // already stored.
    const QString marker = kind + QStringLiteral(" #") + sourceNumber;
    customerBoxText = name;
    // The last argument false means search only. The same function is called with true inside the
    // transaction, once the user has agreed.
    int customer = Module1::FindCustomerKeyByNameOrEmail(name, email, false);
    m_doc.setHeader(QStringLiteral("Customer"), customer);
    if (salesSource) {
        m_doc.setHeader(QStringLiteral("Statement"), QStringLiteral("Created from ") + marker);
    } else {
        poBoxText = marker;
        m_doc.setHeader(QStringLiteral("POrder"), marker);
    }
    bool addTheCustomer = false;
    // A named customer that is not in the list cannot have earlier documents, so the question
    // about adding replaces the search for them. Answering no does not stop the load; it goes on
    // with customer 0.
    if (!name.trimmed().isEmpty() && customer == 0) {
        addTheCustomer = question(QStringLiteral("You have document from customer ") + name
                                  + QStringLiteral(". Do you want to add this Customer to database?"));
    } else {
        // The values are bound in the order of the question marks, marker text first and customer
        // second. If several documents match, the one with the lowest InvKey is named.
        const QVariant earlier = Module1::RequireConnection()->scalar(
            salesSource ? QStringLiteral("select InvNomer from Invoice where Statement=? And Customer=? order by InvKey")
                        : QStringLiteral("select InvNomer from Invoice where POrder=? And Customer=? order by InvKey"),
            {salesSource ? QStringLiteral("Created from ") + marker : marker, customer});
        if (!earlier.isNull() && earlier.isValid()
            && !question(QStringLiteral("You have already the Invoice #") + text(earlier) + QStringLiteral(" for this ")
                         + marker + QStringLiteral(". Do you want to continue loading the xml file?")))
            return Outcome::Cancelled;
    }

    // ---- terms and locations the file names that the lists lack -------------
    const bool ownKindHeader = kind == QLatin1String("Invoice") || kind == QLatin1String("SalesOrder");
    const bool receipt = kind == QLatin1String("Receipt");
    QString term = colText(header, QStringLiteral("PaymentTerm"));
    const bool termMissing = !term.trimmed().isEmpty() && Module1::FindPaymentTermKey(term.trimmed()) == 0;
    QStringList missingLocations;
    // Collects each unknown location once, trimmed and without regard to case: "Main" and "main "
    // give a single entry.
    auto noteLocation = [&](const QString &location) {
        if (!location.trimmed().isEmpty() && Module1::FindWarehouseKeyByName(location, false) == 0
            && !missingLocations.contains(location.trimmed(), Qt::CaseInsensitive))
            missingLocations << location.trimmed();
    };
    if (ownKindHeader && number(col(header, QStringLiteral("Warehouse"))) > 0)
        noteLocation(colText(header, QStringLiteral("WFullName")));
    // Receipt lines are left out because no Warehouse is set for them further down. The scan
    // leaves the rowset at its end, so the later loop has to start with MoveFirst.
    if (lines && !receipt && lines->fieldIndex(QStringLiteral("WFullName")) >= 0 && lines->RecordCount() > 0)
        for (lines->MoveFirst(); !lines->EOF_(); lines->MoveNext())
            noteLocation(colText(lines, QStringLiteral("WFullName")));
    if (termMissing || !missingLocations.isEmpty()) {
        // This local `text` hides the function text() until the end of the block.
        QString text = QStringLiteral("This file names records that are not in your lists yet.\r\n\r\nCustomer: ")
            + (customer > 0 ? Module1::GetCustomerName(customer) + QStringLiteral(" (in your list)")
                            : addTheCustomer ? name + QStringLiteral(" (to be added)")
                                             : name + QStringLiteral(" (not added)"));
        if (termMissing)
            text += QStringLiteral("\r\nPayment term to add: ") + term.trimmed();
        if (!missingLocations.isEmpty())
            text += QStringLiteral("\r\nLocations to add: ") + missingLocations.join(QStringLiteral(", "));
        text += QStringLiteral("\r\n\r\nDo you want to add them and go on loading?");
        // The last point at which the user can stop. Nothing has been added to the lists so far,
        // so a no leaves the database as it was.
        if (!question(text))
            return Outcome::Cancelled;
    }

    // ---- the records the user agreed to, in one transaction -----------------
    const ado::ConnectionPtr &conn = Module1::RequireConnection();
    int termKey = 0;
    QHash<QString, int> locationKeys;
    try {
        // Customer, term and locations belong together: a failure in one throws before commit, so
        // the others are not committed without it.
        ado::Transaction transaction(*conn);
        if (addTheCustomer) {
            // The file's record of the customer when it has one, else a row
            // with the name alone.
            customer = hasRow(vendor) ? addCustomer(customerData, salesSource, name)
                                      : Module1::FindCustomerKeyByNameOrEmail(name, email, true);
            if (customer <= 0)
                throw ado::Error(QStringLiteral("The customer ") + name + QStringLiteral(" could not be added."));
            added << QStringLiteral("Customer: ") + name;
        }
        // Runs for a known term as well, since the key is needed for the header. Only a term that
        // was missing goes into `added`.
        if (!term.trimmed().isEmpty()) {
            termKey = Module1::FindOrAddPaymentTermKey(term);
            if (termKey == 0)
                throw ado::Error(QStringLiteral("The payment term ") + term + QStringLiteral(" could not be added."));
            if (termMissing)
                added << QStringLiteral("Payment term: ") + term;
        }
        for (const QString &location : missingLocations) {
            const int key = Module1::FindWarehouseKeyByName(location, true);
            if (key == 0)
                throw ado::Error(QStringLiteral("The location ") + location + QStringLiteral(" could not be added."));
            // Stored in lower case because the lookup in locationKey lowers its argument too; the
            // two must stay alike.
            locationKeys.insert(location.toLower(), key);
            added << QStringLiteral("Location: ") + location;
        }
        transaction.commit();
    } catch (...) {
        // Nothing was committed, so the list must not name records as added. The error goes on to
        // load, which reports it.
        added.clear();
        throw;
    }
    // Looks among the locations just added, then in the existing list. A blank name gives 1, the
    // same value a line gets when the file has no location column.
    auto locationKey = [&](const QString &location) {
        const QString t = location.trimmed();
        if (t.isEmpty())
            return 1;
        const auto it = locationKeys.constFind(t.toLower());
        return it != locationKeys.constEnd() ? *it : Module1::FindWarehouseKeyByName(t, false);
    };

    // ---- the header -----------------------------------------------------------
    m_doc.setHeader(QStringLiteral("Customer"), customer);
    m_doc.customerNumber = customerBoxText; // the name the file gives
    if (termKey > 0) {
        m_doc.setHeader(QStringLiteral("TermPkey"), termKey);
        m_doc.setHeader(QStringLiteral("Terms"), term);
    }
    // The addresses come from the stored customer record, not directly from the file. The city
    // shares the fourth line, and state, country and postal code make up the fifth.
    if (const std::optional<Customer> r = Module1::GetCustomerRecord(customer)) {
        // The comma appears only between two filled parts: "Suite 5" and "Boston" give "Suite 5,
        // Boston", a blank first part gives "Boston" alone.
        auto line4 = [](const QString &line, const QString &city) {
            return line + (!line.trimmed().isEmpty() && !city.trimmed().isEmpty() ? QStringLiteral(", ") : QString())
                + city;
        };
        m_doc.setHeader(QStringLiteral("BillAddress1"), r->BillAddress_Addr1);
        m_doc.setHeader(QStringLiteral("BillAddress2"), r->BillAddress_Addr2);
        m_doc.setHeader(QStringLiteral("BillAddress3"), r->BillAddress_Addr3);
        m_doc.setHeader(QStringLiteral("BillAddress4"), line4(r->BillAddress_Addr4, r->BillAddress_City));
        m_doc.setHeader(QStringLiteral("BillAddress5"), r->BillAddress_State + QLatin1Char(' ') + r->BillAddress_Country
                                                            + QLatin1Char(' ') + r->BillAddress_PostalCode);
        m_doc.setHeader(QStringLiteral("ShipTo1"), r->ShipAddress_Addr1);
        m_doc.setHeader(QStringLiteral("ShipTo2"), r->ShipAddress_Addr2);
        m_doc.setHeader(QStringLiteral("ShipTo3"), r->ShipAddress_Addr3);
        m_doc.setHeader(QStringLiteral("ShipTo4"), line4(r->ShipAddress_Addr4, r->ShipAddress_City));
        m_doc.setHeader(QStringLiteral("ShipTo5"), r->ShipAddress_State + QLatin1Char(' ') + r->ShipAddress_Country
                                                       + QLatin1Char(' ') + r->ShipAddress_PostalCode);
        m_doc.setHeader(QStringLiteral("DiscountProc"), Module1::ValDouble(r->TotalBalance));
    }
    // Must follow the customer's values, because a BillAddress3 in the file replaces the one just
    // set. Columns the file lacks keep their value. DiscountProc is not in the list, and when it
    // is not 0, recalculateDocument replaces the Discount copied here.
    for (const char *c : {"BillAddress3", "Discount", "TaxRate", "TaxRate2", "Tax", "Tax2", "CalcTax", "CalcTax2",
                          "Shipping", "TaxShipping", "TaxShipping2"}) {
        const QString column = QLatin1String(c);
        if (header->fieldIndex(column) >= 0)
            m_doc.setHeader(column, header->value(column));
    }
    if (ownKindHeader) {
        const QVariant date = col(header, QStringLiteral("Date"));
        if (date.isValid() && !date.isNull())
            m_doc.setHeader(QStringLiteral("Date"), date);
        // The file's own warehouse key only tells that a location was given; it is not copied, as
        // the local key is found by name. Without a name the value stays 1.
        if (number(col(header, QStringLiteral("Warehouse"))) > 0) {
            m_doc.setHeader(QStringLiteral("Warehouse"), 1);
            const QString location = colText(header, QStringLiteral("WFullName"));
            if (!location.trimmed().isEmpty())
                m_doc.setHeader(QStringLiteral("Warehouse"), locationKey(location));
        }
    }

    // ---- the lines ----------------------------------------------------------------
    int row = m_doc.lineCount() == 0 ? m_doc.addLine() : m_doc.lineCount() - 1;
    // The lines carry the number of the document being filled, not the number in the file.
    const QVariant ownNumber = m_doc.header(QStringLiteral("InvNomer"));
    const bool lineLocations = lines && lines->fieldIndex(QStringLiteral("WFullName")) >= 0;
    if (lines && lines->RecordCount() > 0) {
        for (lines->MoveFirst(); !lines->EOF_(); lines->MoveNext()) {
            // A row with neither code nor description counts as free and is filled in place. An
            // empty document thus gets no blank line ahead of the first one loaded, and a filled
            // last line is never overwritten.
            if (!text(m_doc.lineValue(row, QStringLiteral("ProductCode"))).trimmed().isEmpty()
                || !text(m_doc.lineValue(row, QStringLiteral("Description"))).trimmed().isEmpty())
                row = m_doc.addLine();
            // Captures `row` by reference, so values go to the line chosen just above.
            auto set = [&](const char *column, const QVariant &value) {
                m_doc.setLineValue(row, QLatin1String(column), value);
            };
            const QString code = colText(lines, QStringLiteral("ProductCode"));
            set("InvNomer", ownNumber);
            set("ProductKey", Module1::FindProductKeyByFullName(code));
            set("ProductCode", code);
            set("Description", colText(lines, QStringLiteral("Description")));
            set("Quantity", col(lines, receipt ? QStringLiteral("ToDayReceiv") : QStringLiteral("Quantity")));
            set("Taxable", col(lines, QStringLiteral("Taxable")));
            set("UnitPrice", col(lines, receipt ? QStringLiteral("ReceivPrice") : QStringLiteral("UnitPrice")));
            // For other kinds every line gets a location: the one it names, or 1 when the column
            // is missing or blank.
            if (!receipt)
                set("Warehouse", lineLocations ? locationKey(colText(lines, QStringLiteral("WFullName"))) : 1);
            const QVariant serial = col(lines, QStringLiteral("Serial"));
            if (serial.isValid() && !serial.isNull())
                set("Serial", serial);
            // Only a real date value is taken over; a text in this column is ignored.
            const QVariant warranty = col(lines, QStringLiteral("Warranty"));
            if (warranty.typeId() == QMetaType::QDateTime || warranty.typeId() == QMetaType::QDate)
                set("Warranty", warranty);
            set("ItemType", col(lines, QStringLiteral("ItemType")));
            set("PrintItemsGroup", col(lines, QStringLiteral("PrintItemsGroup")));
            set("TxnLineID", QStringLiteral("nbr") + colText(lines, QStringLiteral("BarCode")));
        }
    }
    m_doc.SetChanged(true);
    // Comes last because the totals need the lines as well as the rates and switches set above.
    // The callback, when present, takes the place of the direct call, so it has to do the whole
    // recalculation itself.
    if (m_doc.recalculate)
        m_doc.recalculate();
    else
        recalculateDocument(m_doc, m_doc.totals);
    return Outcome::Loaded;
}

}
