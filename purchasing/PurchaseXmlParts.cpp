/*
 * Sorts an exchange file's rowsets into header, lines and vendor data and derives the texts the
 * loaders show and store. Document names and rowset names are separate lists, since they can
 * differ for one document: a "PurchaseOrder" file holds a "POrder" header. The result is filled in
 * stages, so callers check accepted first, then the header, and only then the rest.
 */
#include "purchasing/PurchaseXmlParts.h"

#include "rendering/ExchangeFile.h"

#include <QStringList>

namespace Purchasing {

PurchaseFileParts purchaseFileParts(const Exchange::DocumentFile &file, bool receipt)
{
    const QStringList accepted = receipt
        ? QStringList{QStringLiteral("Invoice"), QStringLiteral("Receipt")}
        : QStringList{QStringLiteral("Invoice"), QStringLiteral("SalesOrder"), QStringLiteral("Estimate"),
                      QStringLiteral("PurchaseOrder")};
    const QStringList headers = receipt
        ? QStringList{QStringLiteral("Invoice"), QStringLiteral("Receiver")}
        : QStringList{QStringLiteral("Invoice"), QStringLiteral("SalesOrder"), QStringLiteral("Estimate"),
                      QStringLiteral("POrder")};
    const QStringList lines = receipt
        ? QStringList{QStringLiteral("InvoiceDetail"), QStringLiteral("ReceiverDetail")}
        : QStringList{QStringLiteral("InvoiceDetail"), QStringLiteral("SOrderDetail"), QStringLiteral("EstimateDetail"),
                      QStringLiteral("POrderDetail")};
    const QString numberColumn = receipt ? QStringLiteral("ReceiverNomer") : QStringLiteral("POrdNomer");

    PurchaseFileParts p;
    p.accepted = accepted.contains(file.document);
    if (!p.accepted)
        return p;
    // The first matching rowset takes each place; later ones with a matching name are ignored.
    for (const auto &[element, rs] : file.rowsets) {
        if (!p.header && headers.contains(element))
            p.header = rs;
        else if (!p.lines && lines.contains(element))
            p.lines = rs;
        else if (!p.vendorData && element == QLatin1String("Vendor"))
            p.vendorData = rs;
    }
    if (!p.header || p.header->RecordCount() <= 0)
        return p;
    // The values below are read from the current row, so the header must stand on one.
    p.header->MoveFirst();
    p.ownKind = p.header->fieldIndex(numberColumn) >= 0;
    const QString column = p.ownKind ? numberColumn : QStringLiteral("InvNomer");
    if (p.header->fieldIndex(column) >= 0) {
        const QVariant v = p.header->value(column);
        p.fileNumber = v.isValid() && !v.isNull() ? v.toString() : QString();
    }
    // An own-kind file was sent by the buyer to the vendor, a sales file by the vendor to the
    // buyer, so the two companies swap roles.
    p.vendorSide = p.ownKind ? file.toCompany : file.fromCompany;
    p.buyerSide = p.ownKind ? file.fromCompany : file.toCompany;
    p.memo = QStringLiteral("Created from ") + file.document + QStringLiteral(" #") + p.fileNumber;
    return p;
}

}
