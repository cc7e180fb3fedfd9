// Exchange files loaded into purchase orders, receipts, sales documents and
// transfers come from other installations: whatever a file that reads holds,
// each loader's view of it must be taken without a crash, and be what the
// loader relies on: a part only from an element of its role, a number text
// from the header's first row, and, for transfers, the item names sent to
// the engine as a JSON array that gives back each distinct name exactly.

#include "purchasing/PurchaseXmlParts.h"
#include "rendering/ExchangeFile.h"
#include "sales/SalesXmlParts.h"
#include "workorders/TransferXmlParts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        abort();
}

// The element of the file that holds the rowset (none when it is not one of the file's).
QString elementOf(const Exchange::DocumentFile &file, const ado::RecordsetPtr &rs)
{
    for (const auto &[element, r] : file.rowsets)
        if (r == rs)
            return element;
    return {};
}

void requireFrom(const Exchange::DocumentFile &file, const ado::RecordsetPtr &rs, const QStringList &elements)
{
    if (rs)
        require(elements.contains(elementOf(file, rs)));
}

// Every value of every row of a part, read by name as the loaders read them.
void readAll(const ado::RecordsetPtr &rs)
{
    if (!rs || rs->RecordCount() <= 0)
        return;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
        for (int f = 0; f < rs->fieldCount(); ++f) {
            const QVariant v = rs->value(rs->fieldName(f));
            (void)v.toString();
            (void)v.toDouble();
        }
    rs->MoveFirst();
}

void purchase(const Exchange::DocumentFile &file, bool receipt)
{
    const Purchasing::PurchaseFileParts p = Purchasing::purchaseFileParts(file, receipt);
    const QStringList accepted = receipt ? QStringList{"Invoice", "Receipt"}
                                         : QStringList{"Invoice", "SalesOrder", "Estimate", "PurchaseOrder"};
    require(p.accepted == accepted.contains(file.document));
    if (!p.accepted) {
        require(!p.header && !p.lines && !p.vendorData);
        return;
    }
    requireFrom(file, p.header, receipt ? QStringList{"Invoice", "Receiver"}
                                        : QStringList{"Invoice", "SalesOrder", "Estimate", "POrder"});
    requireFrom(file, p.lines, receipt ? QStringList{"InvoiceDetail", "ReceiverDetail"}
                                       : QStringList{"InvoiceDetail", "SOrderDetail", "EstimateDetail", "POrderDetail"});
    requireFrom(file, p.vendorData, {"Vendor"});
    if (!p.header || p.header->RecordCount() <= 0)
        return;
    require(p.memo == QStringLiteral("Created from ") + file.document + QStringLiteral(" #") + p.fileNumber);
    require(p.vendorSide == (p.ownKind ? file.toCompany : file.fromCompany));
    readAll(p.header);
    readAll(p.lines);
    readAll(p.vendorData);
}

void sales(const Exchange::DocumentFile &file)
{
    const Sales::SalesFileParts p = Sales::salesFileParts(file);
    const QStringList salesSources{"Invoice", "SalesOrder", "Estimate"};
    require(p.salesSource == salesSources.contains(file.document));
    require(p.accepted == (p.salesSource || file.document == QLatin1String("PurchaseOrder")
                           || file.document == QLatin1String("Receipt")));
    if (!p.accepted)
        return;
    requireFrom(file, p.header, {"Invoice", "SalesOrder", "Estimate", "POrder", "Receiver"});
    requireFrom(file, p.lines, {"InvoiceDetail", "SOrderDetail", "EstimateDetail", "POrderDetail", "ReceiverDetail"});
    requireFrom(file, p.vendor, {"Vendor"});
    requireFrom(file, p.customerData, {"Customer"});
    if (!p.header || p.header->RecordCount() == 0)
        return;
    require(p.hasNumber || p.sourceNumber.isEmpty());
    require(p.sourceNumber.isEmpty() || !p.sourceNumber.trimmed().isEmpty());
    readAll(p.lines);
    readAll(p.customerData);
}

void transfer(const Exchange::DocumentFile &file)
{
    const WorkOrders::TransferFileParts p = WorkOrders::transferFileParts(file);
    require(p.accepted == (file.hasTime && file.document == QLatin1String("Transfer")));
    if (!p.accepted)
        return;
    requireFrom(file, p.header, {"Transfer"});
    requireFrom(file, p.lines, {"InvoiceDetail"});
    if (!p.lines || p.lines->RecordCount() <= 0)
        return;
    const WorkOrders::LineItemNames names = WorkOrders::lineItemNames(p.lines);
    require(qsizetype(names.nameOfLine.size()) == p.lines->RecordCount());
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(names.json.toUtf8(), &error);
    require(error.error == QJsonParseError::NoError && json.isArray());
    const QJsonArray array = json.array();
    require(array.size() == names.count);
    // Each line's name is the array's text at its position; each text once.
    const int code = p.lines->fieldIndex(u"ProductCode");
    QStringList seen;
    size_t line = 0;
    for (p.lines->MoveFirst(); !p.lines->EOF_(); p.lines->MoveNext(), ++line) {
        const QVariant v = code < 0 ? QVariant() : p.lines->value(code);
        const QString name = v.isNull() ? QString() : v.toString();
        const int at = names.nameOfLine[line];
        if (name.trimmed().isEmpty()) {
            require(at == -1);
            continue;
        }
        require(at >= 0 && at < array.size());
        require(array.at(at).toString() == name);
        if (!seen.contains(name)) {
            require(at == seen.size());
            seen << name;
        }
    }
    require(seen.size() == names.count);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Exchange::DocumentFile file;
    if (Exchange::readDocumentText(bytes, file) != Exchange::ReadOutcome::Read)
        return 0;
    purchase(file, false);
    purchase(file, true);
    sales(file);
    transfer(file);
    return 0;
}
