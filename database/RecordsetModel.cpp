/*
 * Presents a recordset as a table without copying its cells: field names, a row count and the date
 * format are held, and a displayed cell is read and formatted when asked for. A new recordset goes
 * through reload, which resets the model and then starts the base class's background reading, and
 * that raises the row count as batches arrive. Column descriptions are set separately and matched
 * to the fields by position, so they must follow the field order.
 */
#include "database/RecordsetModel.h"

#include "core/Money.h"

#include "core/Module1.h"
#include "core/TextRoutines.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

RecordsetModel::RecordsetModel(QObject *parent) : StreamedRowsModel(parent), m_dateFormat(Module1::DateFormat(true)) {}

void RecordsetModel::setRecordset(const ado::RecordsetPtr &rs)
{
    m_rs = rs;
    reload();
}

void RecordsetModel::reload()
{
    beginResetModel();
    m_rows = 0;
    m_fields.clear();
    // The system's date separator, asked once per load rather than per cell.
    m_dateFormat = Module1::DateFormat(true);
    // No recordset, or a closed one (State 0), leaves a table without rows and columns.
    if (m_rs && m_rs->State() != 0) {
        for (int c = 0; c < m_rs->fieldCount(); ++c)
            m_fields << m_rs->fieldName(c);
        // Rows already read are shown at once; takeFetched announces the later ones.
        m_rows = int(m_rs->fetchedCount());
    }
    endResetModel();
    scheduleFetch();
}

// Limited by the model's own row count, so a row that is read but not yet announced gives an
// invalid value, as an unknown field does.
QVariant RecordsetModel::value(int row, const QString &field) const
{
    if (!m_rs || row < 0 || row >= m_rows)
        return {};
    const int c = m_rs->fieldIndex(field);
    return c < 0 ? QVariant() : m_rs->valueAt(row, c);
}

QString RecordsetModel::fieldName(int column) const
{
    return m_fields.value(column);
}

// A valid parent is a cell, and cells of a table have no children.
int RecordsetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int RecordsetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QString RecordsetModel::formatValue(const QVariant &v, Format format)
{
    return formatValue(v, format, format == Date ? Module1::DateFormat(true) : QString());
}

QString RecordsetModel::formatValue(const QVariant &v, Format format, const QString &dateFormat)
{
    // Comes before the number formats, so a Null shows as an empty cell and not as a zero.
    if (!v.isValid() || v.isNull())
        return {};
    const QLocale locale;
    switch (format) {
    case Price: return Money::text(Module1::NzDouble(v), Module1::PriceDecimals, locale);
    case Amount: return Money::amountText(Module1::NzDouble(v), locale);
    case Quantity: return locale.toString(Module1::NzDouble(v), 'f', Module1::QtyDecimals);
    case Date: {
        // A value that gives no valid date is shown as its own text.
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        // The one date format of the windows: month, day, four-digit year
        // with the system's separator, as the editors' date boxes show it.
        return d.isValid() ? d.toString(dateFormat) : v.toString();
    }
    case Plain: break;
    }
    return v.toString();
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const
{
    // A view asks each cell for many roles (font, colours, check state…);
    // only these two have answers, and nothing is copied for the others.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::TextAlignmentRole))
        return {};
    const int c = index.column();
    const bool described = c >= 0 && c < m_columns.size();
    if (role == Qt::DisplayRole)
        return formatValue(m_rs ? m_rs->valueAt(index.row(), c) : QVariant(), described ? m_columns.at(c).format : Plain,
                           m_dateFormat);
    // With two descriptions over three fields, column 2 is left-aligned and, above, formatted as
    // Plain.
    return int((described ? m_columns.at(c).alignment : Qt::Alignment(Qt::AlignLeft)) | Qt::AlignVCenter);
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // value() yields an empty description past the end of the list, so such a column shows its
    // field name.
    const QString caption = m_columns.value(section).caption;
    return caption.isEmpty() ? m_fields.value(section) : caption;
}

#include "moc_RecordsetModel.cpp"
