#include "masterdata/MasterLabels.h"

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
    QList<int> rows = selectedRows;
    if (rows.isEmpty() && currentRow >= 0 && currentRow < rowCount)
        rows << currentRow;
    for (int row : std::as_const(rows)) {
        if (row < 0 || row >= rowCount) {
            job.PrintKeys << 0;
            job.PrintNumbers << QString();
            job.PrintQuantities << 0.0;
            continue;
        }
        const LabelRow r = rowAt(row);
        job.PrintKeys << r.key;
        job.PrintNumbers << r.fullName;
        job.PrintQuantities << (job.kind == QLatin1String("Product") ? r.onHand : 1.0);
    }
    return job;
}

}
