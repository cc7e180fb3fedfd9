#include "masterdata/MasterLabels.h"

#include "masterdata/MasterReports.h"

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
    if (job.kind.isEmpty() || rowCount <= 0)
        return job;
    const bool items = job.kind == QLatin1String("Product");
    // Each row is read once, for its key, name and count.
    int readRow = -1;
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

}
