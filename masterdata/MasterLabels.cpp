/*
 * Turns the rows picked in an item, customer or vendor list into a label job, and reads by key the
 * texts for one label. labelJob settles the kind through labelKind, then printKeys takes the rows
 * chosen by commandRows and gets their values through callbacks. barcodeLabelInputs stands apart
 * from that path and queries the database itself.
 */
#include "masterdata/MasterLabels.h"

#include "masterdata/MasterReports.h"

#include "core/Module1.h"
#include "platform/ado/Recordset.h"

namespace MasterData {

QString labelKind(const QString &regim)
{
    if (regim == QLatin1String("Product"))
        return regim;
    if (regim == QLatin1String("Customer") || regim == QLatin1String("Vendor"))
        return regim + QStringLiteral("Label");
    return {};
}

LabelJob labelJob(const QString &regim, const QList<int> &selectedRows, int currentRow, int rowCount,
                  const std::function<LabelRow(int row)> &rowAt)
{
    LabelJob job;
    job.kind = labelKind(regim);
    // A list without labels leaves with an empty kind, an empty list with its kind set but no
    // keys.
    if (job.kind.isEmpty() || rowCount <= 0)
        return job;
    const bool items = job.kind == QLatin1String("Product");
    // Each row is read once, for its key, name and count.
    int readRow = -1;
    // Holds only the row read last, so a reference from at() is good until another row is asked
    // for.
    LabelRow read;
    const auto at = [&](int row) -> const LabelRow & {
        if (row != readRow) {
            read = rowAt(row);
            readRow = row;
        }
        return read;
    };
    const PrintKeys keys = printKeys(
        commandRows(selectedRows, currentRow, rowCount), [&](int row) { return at(row).key; },
        [&](int row) { return at(row).fullName; }, [&](int row) { return items ? at(row).onHand : 1.0; });
    job.PrintKeys = keys.keys;
    job.PrintNumbers = keys.numbers;
    job.PrintQuantities = keys.quantities;
    return job;
}

BarcodeLabelInputs barcodeLabelInputs(const QString &regim, qint32 key)
{
    BarcodeLabelInputs in;
    const bool item = regim == QLatin1String("Product");
    const bool customer = regim == QLatin1String("Customer");
    // Other kinds must leave here, as the choice below would treat them as vendors.
    if (!item && !customer && regim != QLatin1String("Vendor"))
        return in;
    ado::Recordset r;
    const QString sql = item ? QStringLiteral("SELECT ProductCode, InvDescription, SalesPrice FROM Product WHERE ProductKey = ?")
                        : customer
                            ? QStringLiteral("SELECT CustomNomer, CompanyName, BillingAddress1, BillingAddress2, "
                                             "BillingAddress3, BillingAddress4, Phone1 FROM Customer WHERE CustomerKey = ?")
                            : QStringLiteral("SELECT VendorNomer, CompanyName, BillingAddress1, BillingAddress2, "
                                             "BillingAddress3, BillingAddress4, Phone1 FROM Vendor WHERE VendorKey = ?");
    r.Open(sql, Module1::mConn, ado::adOpenForwardOnly, ado::adLockReadOnly, {key});
    if (r.EOF_())
        return in;
    auto text = [&r](int field) { return r.value(field).isNull() ? QString() : r.value(field).toString(); };
    in.found = true;
    in.code = text(0);
    if (item) {
        in.description = text(1);
        // A NULL price becomes 0 and reads "0.00"; 12.5 reads "12.50".
        in.price = QString::number(r.value(2).toDouble(), 'f', 2);
    } else {
        QStringList lines{text(1)};
        // Empty address lines are kept, so the text has five lines for each customer or vendor.
        for (int f = 2; f <= 5; ++f)
            lines << text(f);
        in.description = lines.join(QStringLiteral("\r\n"));
        in.price = text(6);
    }
    return in;
}

}
