/*
 * Stores grid column widths as twips in an ini file and lets one column absorb the width a grid
 * leaves free. The twips last set are held in a dynamic property of the grid, and the stretching
 * is done by a child object of the grid, so both go away with it. Saving asks that child for the
 * stretched column's own width, since the width on screen includes the stretch. Loading resizes
 * columns through the grid, so an active filler sees every resize and adapts to it.
 */
#include "core/ui/GridColumns.h"

#include "core/Twips.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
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
    // Save and Load have no null check of their own: with no grid or no model this 0 keeps their
    // loops from touching the grid.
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
    // The property hands out a copy of the map, so the changed map has to be written back.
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
    // 1000 twips is 66.67 pixels; a whole pixel width converts back to 990 or 1005, so the
    // remembered 1000 is returned as long as the pixels still match.
    if (known.isValid() && Twips::toPixels(known.toDouble()) == pixels)
        return known.toInt();
    return Twips::fromPixels(pixels);
}

// Widens one column of a grid into the free width on every resize of the
// grid's viewport and every change of another column's width.
class FreeWidthFiller : public QObject
{
public:
    static constexpr const char *name = "troFreeWidthFiller";
    explicit FreeWidthFiller(QTableView *grid) : QObject(grid), m_grid(grid)
    {
        setObjectName(QLatin1String(name));
        grid->viewport()->installEventFilter(this);
        connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this,
                [this](int section, int, int newSize) {
                    // setColumnWidth emits sectionResized before it returns. Without this flag the
                    // stretched width would be recorded as the own width, and the column could not
                    // shrink again.
                    if (m_adjusting)
                        return;
                    if (section == m_column)
                        m_own = newSize; // set by hand or by the window: its own width
                    apply();
                });
    }
    int column() const { return m_column; }
    int ownWidth() const { return m_own; }
    void setColumn(int column)
    {
        // Gives the column filled until now its own width back before another takes over, or
        // before -1 ends the filling.
        if (m_column >= 0 && m_column != column && m_own > 0)
            setWidth(m_column, m_own);
        m_column = column;
        m_own = column >= 0 ? m_grid->columnWidth(column) : 0;
        apply();
    }
    void apply()
    {
        if (m_column < 0 || m_column >= columnCount(m_grid) || m_grid->isColumnHidden(m_column))
            return;
        int others = 0;
        for (int c = 0; c < columnCount(m_grid); ++c)
            if (c != m_column && !m_grid->isColumnHidden(c))
                others += m_grid->columnWidth(c);
        // With a viewport of 500 and other visible columns totalling 300, 199 is free: an own
        // width of 150 grows to 199, while one of 250 stays at 250.
        const int free = m_grid->viewport()->width() - others - 1;
        setWidth(m_column, std::max(m_own, free));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && watched == m_grid->viewport())
            apply();
        // The event is only observed, so the viewport still handles its own resize.
        return false;
    }

private:
    void setWidth(int column, int width)
    {
        if (m_grid->columnWidth(column) == width)
            return;
        m_adjusting = true;
        m_grid->setColumnWidth(column, width);
        m_adjusting = false;
    }

    QTableView *m_grid;
    int m_column = -1;
    int m_own = 0;
    bool m_adjusting = false;
};

FreeWidthFiller *fillerOf(const QTableView *grid)
{
    // The filler is found by object name, so no other direct child of the grid may use that name;
    // the cast relies on it.
    return grid ? static_cast<FreeWidthFiller *>(
                      grid->findChild<QObject *>(QLatin1String(FreeWidthFiller::name), Qt::FindDirectChildrenOnly))
                : nullptr;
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
        const FreeWidthFiller *filler = fillerOf(grid);
        // Saving the stretched width instead would turn it into the column's minimum at the next
        // load.
        const int twips = filler && filler->column() == c ? Twips::fromPixels(filler->ownWidth()) : columnTwips(grid, c);
        modINI::WriteIniValue(file, section, keyOf(c), QString::number(twips));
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
        // Also refuses text that parses as infinity or not-a-number, and the upper bound keeps the
        // value within int for the rounding below.
        if (!ok || !std::isfinite(twips) || twips < 0 || twips > 1e7)
            continue;
        const int pixels = Twips::toPixels(twips);
        if (pixels != grid->columnWidth(c))
            grid->setColumnWidth(c, pixels);
        rememberTwips(grid, c, int(std::lround(twips)));
    }
}

void FillFreeWidth(QTableView *grid, int column)
{
    if (!grid)
        return;
    FreeWidthFiller *filler = fillerOf(grid);
    if (!filler)
        filler = new FreeWidthFiller(grid);
    // A grid keeps one filler for life; after -1 it stays installed but apply() returns at once.
    filler->setColumn(column);
}

}
