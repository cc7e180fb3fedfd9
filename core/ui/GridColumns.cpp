#include "core/ui/GridColumns.h"

#include "core/Twips.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <QVariantMap>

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

// The twips each column was last set to, kept on the grid.
const char *const kTwipsProperty = "troColumnTwips";

QVariantMap twipsOf(const QTableView *grid)
{
    return grid->property(kTwipsProperty).toMap();
}

void rememberTwips(QTableView *grid, int column, int twips)
{
    QVariantMap m = twipsOf(grid);
    m.insert(QString::number(column), twips);
    grid->setProperty(kTwipsProperty, m);
}

// The column's width in twips: the twips it was set to while its pixel width
// is still theirs, else its pixel width in twips.
int columnTwips(const QTableView *grid, int column)
{
    const int pixels = grid->columnWidth(column);
    const QVariant known = twipsOf(grid).value(QString::number(column));
    if (known.isValid() && Twips::toPixels(known.toDouble()) == pixels)
        return known.toInt();
    return Twips::fromPixels(pixels);
}

}

namespace Module1 {

void SetGridColumnTwips(QTableView *grid, int column, int twips)
{
    if (!grid)
        return;
    grid->setColumnWidth(column, Twips::toPixels(twips));
    rememberTwips(grid, column, twips);
}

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
        modINI::WriteIniValue(file, section, keyOf(c), QString::number(columnTwips(grid, c)));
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
        const int current = columnTwips(grid, c);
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
        rememberTwips(grid, c, int(std::lround(twips)));
    }
}

}
