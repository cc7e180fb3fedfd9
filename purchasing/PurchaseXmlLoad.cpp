/*
 * Fills the open purchase order or item receipt from a parsed exchange file. Control goes from
 * loadFile through load to run, which takes the file's parts from purchaseFileParts, asks the
 * user, and then sets vendor, term, amounts, dates and lines in that order. Later steps need
 * earlier ones: the bill-to address uses the vendor key, and the totals need the header amounts
 * and all lines. One run serves both editors: editorOf names the columns that differ, and
 * whichever of m_po and m_recv is set receives the values.
 */
#include "purchasing/PurchaseXmlLoad.h"

#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/RecordClasses.h"
#include "rendering/DocumentXml.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Recordset.h"
#include "purchasing/POrderDocument.h"
#include "purchasing/PurchaseXmlParts.h"
#include "purchasing/ReceiverDocument.h"

#include <QStringList>

namespace Purchasing {

namespace {

QString text(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// Text that does not parse as a number counts as 0, as does Null: "12.5" gives 12.5, "n/a" gives
// 0. A key lookup that finds nothing therefore reads as 0, which this loader takes for "no
// record".
double number(const QVariant &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

// Keeps a value that is absent apart from a real 0 or an empty text, which number and text would
// merge.
bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// A column of a file rowset; Null (invalid) when the column is missing.
QVariant col(const ado::RecordsetPtr &rs, const QString &name)
{
    // A missing rowset and a set that stands on no row also give Null, so callers can read
    // optional columns without checking first.
    if (!rs || rs->fieldIndex(name) < 0 || rs->EOF_() || rs->BOF())
        return {};
    return rs->value(name);
}

QString colText(const ado::RecordsetPtr &rs, const QString &name)
{
    return text(col(rs, name));
}

// What differs between the two editors.
struct Editor
{
    bool receipt = false;
    // ownDocument is compared with the file's Document name. numberColumn is a column of the
    // document and of its lines. numberColumn, table and keyColumn also go as plain text into the
    // query for an earlier load, so they must match the database's names exactly.
    QString ownDocument, numberColumn, table, keyColumn, termColumn, secondDate;
};

Editor editorOf(bool receipt)
{
    Editor e;
    e.receipt = receipt;
    if (receipt) {
        e.ownDocument = QStringLiteral("Receipt");
        e.numberColumn = QStringLiteral("ReceiverNomer");
        e.table = QStringLiteral("Receiver");
        e.keyColumn = QStringLiteral("ReceiverKey");
        e.termColumn = QStringLiteral("TermsKey");
        e.secondDate = QStringLiteral("DateReceived");
    } else {
        e.ownDocument = QStringLiteral("PurchaseOrder");
        e.numberColumn = QStringLiteral("POrdNomer");
        e.table = QStringLiteral("POrder");
        e.keyColumn = QStringLiteral("POrdKey");
        e.termColumn = QStringLiteral("TermPkey");
        e.secondDate = QStringLiteral("DateRequired");
    }
    return e;
}

// A new Vendor row from the file: the vendor's full record (own-kind file)
// or the sender's company row (sales file). Returns the new row's key.
int addVendor(const ado::RecordsetPtr &data, bool fullRecord, const QString &vendorNomer)
{
    ado::Recordset v;
    // The set is opened for its columns, since key 0 stands for no vendor in this loader. The new
    // row is then added to it.
    v.Open(QStringLiteral("select * from Vendor where VendorKey=0"), Module1::RequireConnection(), ado::adOpenStatic,
           ado::adLockBatchOptimistic);
    v.AddNew();
    // Reads through colText, so a column the file lacks is stored as an empty text and not as
    // Null.
    auto copy = [&](const char *column) {
        v.setValue(QString::fromLatin1(column), colText(data, QString::fromLatin1(column)));
    };
    if (fullRecord) {
        v.setValue(u"VendorNomer", vendorNomer);
        for (const char *t : {"FullName", "CompanyName", "FirstName", "LastName", "Contact", "AltContact", "AccountNumber",
                              "ResaleNumber", "BillingAddress1", "BillingAddress2", "BillingAddress3", "BillingAddress4",
                              "BillingCity", "BillingState", "BillingCountry", "BillingPostalCode", "ShippAddress1",
                              "ShippAddress2", "ShippAddress3", "ShippAddress4", "ShippCity", "ShippState",
                              "ShippCountry", "ShippPostalCode", "Phone1", "Phone2", "Email"})
            copy(t);
        // Amounts go through number, so a missing or unreadable one is stored as 0.
        for (const char *n : {"CreditLimit", "CurrBalance"})
            v.setValue(QString::fromLatin1(n), number(col(data, QString::fromLatin1(n))));
        // A vendor is found by its full name: one without would be lost.
        if (text(v.value(u"FullName")).trimmed().isEmpty())
            v.setValue(u"FullName", vendorNomer);
    } else {
        // The sender's company name serves as number, full name and company name at once. The
        // caller finds the new row again by that number.
        const QString company = colText(data, QStringLiteral("CompanyName"));
        v.setValue(u"VendorNomer", company);
        v.setValue(u"FullName", company);
        v.setValue(u"CompanyName", company);
        for (const char *t : {"BillingAddress1", "BillingAddress2", "BillingAddress3", "BillingAddress4", "ShippAddress1",
                              "ShippAddress2", "ShippAddress3", "ShippAddress4", "Phone1", "Phone2", "Email"})
            copy(t);
        // The company row has no city column of its own here: its fifth address line goes into the
        // city, cut to 50 characters.
        v.setValue(u"BillingCity", colText(data, QStringLiteral("BillingAddress5")).left(50));
        v.setValue(u"ShippCity", colText(data, QStringLiteral("ShippAddress5")).left(50));
    }
    v.Update();
    // Under batch locking Update only completes the row in the set and UpdateBatch sends it to the
    // database, so the key is read after both.
    v.UpdateBatch();
    return int(number(v.value(u"VendorKey")));
}

// The lowest key wins when several vendors carry the same number; 0 means none does.
int vendorKeyByNumber(const QString &vendorNomer)
{
    return int(number(Module1::RequireConnection()->scalar(
        QStringLiteral("select VendorKey from Vendor where VendorNomer=? order by VendorKey"), {vendorNomer})));
}

}

// Each constructor sets one of the two pointers and leaves the other null. The rest of the class
// relies on this: it tests one pointer and uses the other without a further check.
PurchaseXmlLoader::PurchaseXmlLoader(POrderDocument &doc) : m_po(&doc) {}
PurchaseXmlLoader::PurchaseXmlLoader(ReceiverDocument &doc) : m_recv(&doc) {}

QString PurchaseXmlLoader::dialogTitle() const
{
    return m_recv ? QStringLiteral("Load Receipt from  XML file") : QStringLiteral("Load Purchase Order from XML file");
}

void PurchaseXmlLoader::show(const QString &text, const QString &title, bool critical)
{
    if (message)
        message(text, title, critical);
}

// Without an ask callback every question counts as No, so a load stops at its first question and
// returns Cancelled.
bool PurchaseXmlLoader::question(const QString &text)
{
    return ask && ask(text);
}

// An unreadable file gets a fixed text that depends on the editor. For the other refusals the
// reader's own explanation is shown under the dialog title. Only a file that was read goes on to
// load.
PurchaseXmlLoader::Outcome PurchaseXmlLoader::loadFile(const QString &path)
{
    Exchange::DocumentFile file;
    QString why;
    switch (Exchange::readDocumentFile(path, file, &why)) {
    case Exchange::ReadOutcome::Read: break;
    case Exchange::ReadOutcome::Unreadable:
        show(m_recv ? QStringLiteral("Wrong invoice file!") : QStringLiteral("Wrong XML file!"));
        return Outcome::Refused;
    case Exchange::ReadOutcome::TooLarge:
    case Exchange::ReadOutcome::BadNumber:
    case Exchange::ReadOutcome::DocumentType: show(why, dialogTitle()); return Outcome::Refused;
    }
    return load(file);
}

// Turns an exception from any step of run into a critical box and the Failed outcome. Nothing is
// rolled back: header values and lines set before the exception remain in the document.
PurchaseXmlLoader::Outcome PurchaseXmlLoader::load(const Exchange::DocumentFile &file)
{
    try {
        return run(file);
    } catch (const std::exception &e) {
        show(QString::fromUtf8(e.what()), QString(), true);
        return Outcome::Failed;
    }
}

// The checks that can refuse the file and the first question come before any write to the
// document. SetChanged is called only at the very end, after the totals.
PurchaseXmlLoader::Outcome PurchaseXmlLoader::run(const Exchange::DocumentFile &file)
{
    const Editor ed = editorOf(m_recv != nullptr);
    auto setHeader = [&](const QString &column, const QVariant &value) {
        if (m_recv)
            m_recv->setHeader(column, value);
        else
            m_po->setHeader(column, value);
    };
    // Cleared first, so that a second load with the same loader does not show the texts of the one
    // before.
    vendorBoxText.clear();
    termText.clear();

    // This comes before the check of the file's kind, so a file of another kind that lacks the
    // element also ends here.
    if (!file.hasTime)
        throw ado::Error(QStringLiteral("The file has no Time element."));
    const QString kind = file.document;
    const PurchaseFileParts parts = purchaseFileParts(file, m_recv != nullptr);
    if (!parts.accepted) {
        show(m_recv ? QStringLiteral("It is not Invoice or Item Receipt file") : QStringLiteral("It is not appropriate file"));
        return Outcome::Refused;
    }
    const ado::RecordsetPtr &header = parts.header, &lines = parts.lines, &vendorData = parts.vendorData;
    // An accepted file without a header row ends quietly, with no box. Past this point the header
    // stands on its first row, as purchaseFileParts left it.
    if (!header || header->RecordCount() <= 0)
        return Outcome::Cancelled;

    const bool ownKind = parts.ownKind;
    const QString &fileNumber = parts.fileNumber;
    const QString &vendorSide = parts.vendorSide;
    const QString &buyerSide = parts.buyerSide;
    const QString asked = m_recv
        ? QStringLiteral("You have ") + (ownKind ? QStringLiteral("receiver #") : QStringLiteral("invoice #")) + fileNumber
            + QStringLiteral(" from ") + vendorSide + QStringLiteral(" to ") + buyerSide
            + QStringLiteral(". Do you want to create a receiving receipt using this XML document?")
        : QStringLiteral("You have ") + kind + QStringLiteral(" #") + fileNumber + QStringLiteral(" from ") + vendorSide
            + QStringLiteral(" to ") + buyerSide
            + QStringLiteral(". Do you want to create a purchase order using this XML document?");
    // A No here leaves the document untouched; only the two result texts have been cleared.
    if (!question(asked))
        return Outcome::Cancelled;

    const ado::ConnectionPtr &conn = Module1::RequireConnection();
    const QString &memo = parts.memo;

    // ---- the vendor -------------------------------------------------------------
    vendorBoxText = vendorSide;
    // In an own-kind file the vendor is the company the document was addressed to, so the file's
    // company email is not used to find it.
    const QString email = ownKind ? QString() : file.emailCompany;
    // What is stored here is what the search for an earlier load compares below. A receipt made
    // from an invoice keeps the vendor's invoice number; every other case keeps the memo, such as
    // "Created from Invoice #1042".
    if (ownKind || !m_recv)
        setHeader(QStringLiteral("Statement"), memo);
    else
        setHeader(QStringLiteral("VendorInv"), fileNumber);
    // First a search by name or email. A result of 0 leads to the offer to add the vendor, any
    // other key to the check for an earlier load.
    int vendor = Module1::FindVendorKeyByNameOrEmail(vendorSide, email, false);
    setHeader(QStringLiteral("Vendor"), vendor);
    // A blank name can neither be found nor added.
    if (vendor == 0 && !vendorSide.trimmed().isEmpty()) {
        const QString prompt = ownKind ? QStringLiteral("You have document for vendor ")
            : m_recv                   ? QStringLiteral("You have invoice from vendor ")
                                       : QStringLiteral("You have document from vendor ");
        if (question(prompt + vendorSide + QStringLiteral(". Do you want to add this Vendor to database?"))) {
            if (ownKind) {
                if (vendorData && vendorData->RecordCount() > 0) {
                    vendorData->MoveFirst();
                    addVendor(vendorData, true, vendorSide);
                }
                // The added row has vendorSide as its VendorNomer, which is what this lookup goes
                // by. It also runs when the file brought no vendor row, and then gives 0 unless
                // such a vendor number exists.
                vendor = vendorKeyByNumber(vendorSide);
            } else if (vendorData && vendorData->RecordCount() > 0) {
                vendorData->MoveFirst();
                addVendor(vendorData, false, QString());
                vendor = vendorKeyByNumber(colText(vendorData, QStringLiteral("CompanyName")));
            }
            // Still no key, for instance because the file has no vendor row to copy: the search by
            // name or email is repeated with its last argument true. The header is then set again,
            // since it held 0 until now.
            if (vendor == 0)
                vendor = Module1::FindVendorKeyByNameOrEmail(vendorSide, email, true);
            setHeader(QStringLiteral("Vendor"), vendor);
        }
    } else if (vendor != 0) {
        // An earlier load of the same document for this vendor.
        QVariant earlier;
        QString again;
        // The pair of number and vendor identifies an earlier load, so the same invoice number
        // from two vendors is no match. An own-kind file, or any file in the order editor, is
        // matched by the memo, which also contains the document kind: Invoice #7 and Estimate #7
        // are different documents.
        if (m_recv && !ownKind) {
            earlier = conn->scalar(QStringLiteral("select ReceiverNomer from Receiver where VendorInv=? And Vendor=? "
                                                  "order by ReceiverKey"),
                                   {fileNumber, vendor});
            again = QStringLiteral("You have already the Receipt #") + text(earlier)
                + QStringLiteral(" for this Vendor Invoice #") + fileNumber;
        } else {
            earlier = conn->scalar(QStringLiteral("select %1 from %2 where Statement=? And Vendor=? order by %3")
                                       .arg(ed.numberColumn, ed.table, ed.keyColumn),
                                   {memo, vendor});
            again = (m_recv ? QStringLiteral("You have already the Receiver #") : QStringLiteral("You have already the POrder #"))
                + text(earlier) + QStringLiteral(" for this document #") + fileNumber;
        }
        // Null means no earlier document was found, and then nothing is asked. A match does not
        // forbid the load, it only needs the user's consent.
        if (!isNull(earlier) && !question(again + QStringLiteral(". Do you want to continue loading the xml file?")))
            return Outcome::Cancelled;
    }

    // ---- payment term -------------------------------------------------------------
    QString term = colText(header, QStringLiteral("PaymentTerm"));
    // A blank term is skipped, so no empty payment term is added and the document keeps the term
    // it has.
    if (!term.trimmed().isEmpty()) {
        const int termKey = Module1::FindOrAddPaymentTermKey(term);
        termText = term;
        setHeader(ed.termColumn, termKey);
        setHeader(QStringLiteral("Terms"), term);
    }

    // ---- bill-to address (purchase orders) -------------------------------------------
    // A vendor the user declined to add has no record: the address stays as it is.
    if (m_po) {
        if (const std::optional<::vendor> r = Module1::GetVendorRecord(vendor)) {
            const bool comma = !r->BillAddress_Addr4.trimmed().isEmpty() && !r->BillAddress_City.trimmed().isEmpty();
            setHeader(QStringLiteral("BillAddress1"), r->BillAddress_Addr1);
            setHeader(QStringLiteral("BillAddress2"), r->BillAddress_Addr2);
            setHeader(QStringLiteral("BillAddress3"), r->BillAddress_Addr3);
            setHeader(QStringLiteral("BillAddress4"),
                      r->BillAddress_Addr4 + (comma ? QStringLiteral(", ") : QString()) + r->BillAddress_City);
            setHeader(QStringLiteral("BillAddress5"), r->BillAddress_State + QLatin1Char(' ') + r->BillAddress_Country
                                                          + QLatin1Char(' ') + r->BillAddress_PostalCode);
            m_po->vendorNumber = vendorSide;
        }
    }

    // ---- amounts ----------------------------------------------------------------------
    auto copyHeader = [&](const char *column) {
        const QString c = QString::fromLatin1(column);
        // A column the file lacks leaves the document's value alone. One that is present is
        // written even when its value is Null.
        if (header->fieldIndex(c) >= 0)
            setHeader(c, header->value(c));
    };
    for (const char *c : {"DiscountProc", "Discount", "TaxRate2", "Tax2", "Shipping"})
        copyHeader(c);
    if (m_po) {
        for (const char *c : {"TaxRate", "Tax", "CalcTax", "CalcTax2", "TaxShipping", "TaxShipping2"})
            copyHeader(c);
    } else {
        // The receipt carries the two taxes as one; a tax the file lacks adds nothing.
        for (const char *c : {"TaxRate", "Tax"}) {
            const QString first = QString::fromLatin1(c);
            const QVariant a = col(header, first), b = col(header, first + QLatin1Char('2'));
            // Only when both parts are Null is Null written; otherwise a missing part counts as 0.
            // Rates of 5 and 7 give 12, and a 5 without a second rate gives 5.
            if (isNull(a) && isNull(b))
                setHeader(first, a);
            else
                setHeader(first, number(a) + number(b));
        }
    }

    // ---- dates and location of a file of the editor's own kind ------------------------
    auto locationKey = [&](const QString &location) {
        // A blank name stands for the location with key 1, the default used for the header and the
        // lines alike.
        const QString t = location.trimmed();
        return t.isEmpty() ? 1 : Module1::FindWarehouseKeyByName(t, true);
    };
    // This goes by the document name in the file, whereas ownKind goes by the number column of the
    // header.
    if (kind == ed.ownDocument) {
        for (const QString &c : {QStringLiteral("Date"), ed.secondDate}) {
            // The second date is DateReceived for a receipt and DateRequired for an order. A date
            // the file leaves out keeps the one already in the document.
            const QVariant v = col(header, c);
            if (!isNull(v))
                setHeader(c, v);
        }
        // The file's key belongs to the sender's database, so it only tells that a location was
        // set. The local key comes from the location's name, or is 1 when the name is blank.
        if (number(col(header, QStringLiteral("Warehouse"))) > 0) {
            int key = 1;
            const QString location = colText(header, QStringLiteral("WFullName"));
            if (!location.trimmed().isEmpty())
                key = locationKey(location);
            setHeader(QStringLiteral("Warehouse"), key);
        }
    }

    // ---- lines ----------------------------------------------------------------------------
    auto lineCount = [&] { return m_recv ? m_recv->lineCount() : m_po->lineCount(); };
    auto addLine = [&] { return m_recv ? m_recv->addLine() : m_po->addLine(); };
    auto lineText = [&](int row, const char *column) {
        return text(m_recv ? m_recv->lineValue(row, QString::fromLatin1(column))
                           : m_po->lineValue(row, QString::fromLatin1(column)));
    };
    // Loading starts on the last existing line, or on a fresh one when there are none, so a blank
    // last line is filled and lines entered before it stay.
    int row = lineCount() == 0 ? addLine() : lineCount() - 1;
    const QString ownNumber = m_recv ? m_recv->headerText(QStringLiteral("ReceiverNomer"))
                                     : m_po->headerText(QStringLiteral("POrdNomer"));
    if (lines && lines->RecordCount() > 0) {
        // Location names are used only from a file of the editor's own kind, and only when its
        // lines have that column.
        const bool lineLocations = kind == ed.ownDocument && lines->fieldIndex(QStringLiteral("WFullName")) >= 0;
        for (lines->MoveFirst(); !lines->EOF_(); lines->MoveNext()) {
            // A new line is added only when the current one already has a code or a description.
            // With three lines of which the last is blank, the first file line goes to row 2 and
            // the next one to row 3.
            if (!lineText(row, "ProductCode").trimmed().isEmpty() || !lineText(row, "Description").trimmed().isEmpty())
                row = addLine();
            auto set = [&](const QString &column, const QVariant &value) {
                if (m_recv)
                    m_recv->setLineValue(row, column, value);
                else
                    m_po->setLineValue(row, column, value);
            };
            // Unlike copyHeader, this writes Null when the file lacks the column, so an old value
            // in a reused line does not survive.
            auto copy = [&](const char *column) {
                const QString c = QString::fromLatin1(column);
                set(c, col(lines, c));
            };
            // The sender's code is also the name by which the local product key is looked up. The
            // code and the description are kept as the file has them, whatever the lookup returns.
            const QString code = colText(lines, QStringLiteral("ProductCode"));
            set(ed.numberColumn, ownNumber);
            set(QStringLiteral("ProductKey"), Module1::FindProductKeyByFullName(code));
            set(QStringLiteral("ProductCode"), code);
            set(QStringLiteral("Description"), colText(lines, QStringLiteral("Description")));
            copy("Quantity");
            // Each line of an own-kind file gets a location, key 1 if the file names none. The
            // displayed name is read back from the Warehouse table by that key, so key and name
            // agree. Lines of other files leave both columns alone.
            if (kind == ed.ownDocument) {
                int location = 1;
                if (lineLocations) {
                    const QString name = colText(lines, QStringLiteral("WFullName"));
                    if (!name.trimmed().isEmpty())
                        location = locationKey(name);
                }
                set(QStringLiteral("Warehouse"), location);
                set(QStringLiteral("WarehouseName"),
                    text(conn->scalar(QStringLiteral("select FullName from Warehouse where PKey=?"), {location})));
            }
            if (m_po) {
                for (const char *c : {"Taxable", "UnitPrice", "ItemType", "PrintItemsGroup"})
                    copy(c);
            } else {
                // A receipt file brings its own received quantity and price. An invoice has
                // neither, so the full invoiced quantity counts as received now, at the invoiced
                // unit price.
                if (kind == ed.ownDocument) {
                    copy("ToDayReceiv");
                    copy("ReceivPrice");
                } else {
                    set(QStringLiteral("ToDayReceiv"), col(lines, QStringLiteral("Quantity")));
                    set(QStringLiteral("ReceivPrice"), col(lines, QStringLiteral("UnitPrice")));
                }
                for (const char *c : {"Taxable", "Serial", "ItemType", "PrintItemsGroup"})
                    copy(c);
                // Written only when the file has a value, unlike the columns that go through copy.
                const QVariant warranty = col(lines, QStringLiteral("Warranty"));
                if (!isNull(warranty))
                    set(QStringLiteral("Warranty"), warranty);
            }
            set(QStringLiteral("TxnLineID"), QStringLiteral("nbr") + colText(lines, QStringLiteral("BarCode")));
        }
    }
    // The vendor number is set here even when no vendor record was found above. The totals run
    // once, after the last line, because they depend on the header amounts and the lines together.
    if (m_recv) {
        m_recv->vendorNumber = vendorSide;
        m_recv->CalculateTotals();
        m_recv->SetChanged(true);
    } else {
        m_po->vendorNumber = vendorSide;
        m_po->CalculateTotals();
        m_po->SetChanged(true);
    }
    return Outcome::Loaded;
}

}
