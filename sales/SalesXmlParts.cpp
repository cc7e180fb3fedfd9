/*
 * Splits an exchange file into the parts the loader needs and reads its document number. The
 * Document kind decides first whether the file is taken at all; the rowsets are then sorted by
 * element name, whatever the kind, and the number is read from the header's first row. The result
 * is returned by value, and a part the file lacks stays null, so callers check accepted and header
 * first.
 */
#include "sales/SalesXmlParts.h"

#include "rendering/ExchangeFile.h"

#include <QStringList>

namespace Sales {

SalesFileParts salesFileParts(const Exchange::DocumentFile &file)
{
    static const QStringList headerElements{QStringLiteral("Invoice"), QStringLiteral("SalesOrder"),
                                            QStringLiteral("Estimate"), QStringLiteral("POrder"),
                                            QStringLiteral("Receiver")};
    static const QStringList lineElements{QStringLiteral("InvoiceDetail"), QStringLiteral("SOrderDetail"),
                                          QStringLiteral("EstimateDetail"), QStringLiteral("POrderDetail"),
                                          QStringLiteral("ReceiverDetail")};
    static const QStringList salesSources{QStringLiteral("Invoice"), QStringLiteral("SalesOrder"),
                                          QStringLiteral("Estimate")};
    // Kind and element names differ for purchases: a PurchaseOrder file carries a POrder header, a
    // Receipt file a Receiver header.
    static const QStringList purchaseSources{QStringLiteral("PurchaseOrder"), QStringLiteral("Receipt")};

    SalesFileParts p;
    const QString &kind = file.document;
    p.salesSource = salesSources.contains(kind);
    p.accepted = p.salesSource || purchaseSources.contains(kind);
    if (!p.accepted)
        return p;
    // The first match wins. A second Invoice rowset fails the !p.header test, fits no later branch
    // and is dropped.
    for (const auto &[element, rs] : file.rowsets) {
        if (!p.header && headerElements.contains(element))
            p.header = rs;
        else if (!p.lines && lineElements.contains(element))
            p.lines = rs;
        else if (!p.vendor && element == QLatin1String("Vendor"))
            p.vendor = rs;
        else if (!p.customerData && element == QLatin1String("Customer"))
            p.customerData = rs;
    }
    // The file stays accepted here although header is null or empty, and no number column is set.
    if (!p.header || p.header->RecordCount() == 0)
        return p;
    p.header->MoveFirst();
    p.numberColumn = kind == QLatin1String("PurchaseOrder") ? QStringLiteral("POrdNomer")
        : kind == QLatin1String("Receipt")                  ? QStringLiteral("ReceiverNomer")
                                                            : QStringLiteral("InvNomer");
    p.hasNumber = p.header->fieldIndex(p.numberColumn) >= 0;
    if (p.hasNumber) {
        // Null and blank texts read as "".
        const QVariant v = p.header->value(p.numberColumn);
        // Trimming serves only the blank test: "  " leaves the number empty, while " 12 " is kept
        // with its spaces.
        if (v.isValid() && !v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
            p.sourceNumber = v.toString();
    }
    return p;
}

}
