#include "core/ui/GridColumns.h"

#include "core/Twips.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QAbstractItemModel>
#include <QTableView>

#include <cmath>

namespace {

QString sectionOf(const QString &gridId)
{
    return QStringLiteral("GridColumn") + gridId;
}

QString keyOf(int column)
{
    return QStringLiteral("Column") + QString::number(column);
}

int columnCount(const QTableView *grid)
{
    return grid && grid->model() ? grid->model()->columnCount(grid->rootIndex()) : 0;
}

}

namespace Module1 {

QString GridSettingsFile()
{
    return ProgramFolder::file(QStringLiteral("VerezaVi.ini"));
}

void SaveGridColumnWidths(const QTableView *grid, const QString &gridId)
{
    const QString file = GridSettingsFile();
    const QString section = sectionOf(gridId);
    const int columns = columnCount(grid);
    for (int c = 0; c < columns; ++c) {
        if (grid->isColumnHidden(c))
            continue;
        modINI::WriteIniValue(file, section, keyOf(c),
                              QString::number(Twips::fromPixels(grid->columnWidth(c))));
    }
}

void LoadGridColumnWidths(QTableView *grid, const QString &gridId)
{
    const QString file = GridSettingsFile();
    const QString section = sectionOf(gridId);
    const int columns = columnCount(grid);
    for (int c = 0; c < columns; ++c) {
        if (grid->isColumnHidden(c))
            continue;
        const int current = Twips::fromPixels(grid->columnWidth(c));
        const QString stored = modINI::ReadIniValue(file, section, keyOf(c), QString::number(current));
        // A hand-edited value that is not a width keeps the designed width
        // instead of failing the whole window's load.
        bool ok = false;
        const double twips = stored.toDouble(&ok);
        if (!ok || !std::isfinite(twips) || twips < 0 || twips > 1e7)
            continue;
        const int pixels = Twips::toPixels(twips);
        if (pixels != grid->columnWidth(c))
            grid->setColumnWidth(c, pixels);
    }
}

}
