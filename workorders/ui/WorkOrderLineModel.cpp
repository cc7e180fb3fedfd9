/*
 * Presents a document's lines to a Qt view without keeping a copy: each value is read from the
 * document when the view asks for it. An edit enters through setData, which parses the text, hands
 * it to the matching document method, marks the document changed and then tells the views what to
 * redraw. The model holds only the replaced headings and two facts about the last edit, its row
 * and whether the cursor should go on to the quantity. Columns are addressed by position, so WoCol
 * must agree with the field order of rsD.
 */
#include "workorders/ui/WorkOrderLineModel.h"

#include "core/Module1.h"
#include "core/Money.h"
#include "core/modFunctions.h"
#include "workorders/WorkOrderDocument.h"

#include <QDateTime>
#include <QFont>
#include <QLocale>
#include <exception>

using namespace WorkOrders;

WorkOrderLineModel::WorkOrderLineModel(WorkOrderDocument *document, QObject *parent)
    : QAbstractTableModel(parent), m_doc(document)
{
}

// A table has no child rows, so a valid parent gives 0.
int WorkOrderLineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_doc->lineCount();
}

// No columns exist until the document has its line set rsD; refresh relies on this to stay quiet
// before then.
int WorkOrderLineModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_doc->rsD ? 0 : WoCol::Count;
}

QString WorkOrderLineModel::caption(int column)
{
    switch (column) {
    case WoCol::ProductCode: return QStringLiteral("Item");
    case WoCol::Description: return QStringLiteral("Description");
    case WoCol::Taxable: return QStringLiteral("Tax");
    case WoCol::Quantity: return QStringLiteral("Quantity");
    case WoCol::UnitPrice: return QStringLiteral("Price");
    case WoCol::Extention: return QStringLiteral("Amount");
    case WoCol::Serial: return QStringLiteral("Serial");
    case WoCol::Location: return QStringLiteral("Location");
    case WoCol::Vendor: return QStringLiteral("Vendor");
    case WoCol::Warranty: return QStringLiteral("Warranty");
    default: return QString();
    }
}

// A heading set through setCaption wins; otherwise the built-in caption is used, which is empty
// for a column it does not know.
QVariant WorkOrderLineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return m_captions.value(section, caption(section));
    if (role == Qt::FontRole) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

// A group's closing line loses the buttons of the item and description cells alone; tax, serial,
// location and warranty keep theirs on such a line too.
bool WorkOrderLineModel::cellHasButton(int row, int column) const
{
    const bool closing = int(m_doc->lineNumber(row, QStringLiteral("ItemType"))) == WoKind::GroupClose;
    switch (column) {
    case WoCol::ProductCode:
    case WoCol::Description: return !closing;
    case WoCol::Taxable:
    case WoCol::Serial:
    case WoCol::Location:
    case WoCol::Warranty: return true;
    default: return false;
    }
}

QVariant WorkOrderLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int c = index.column();
    if (role == Qt::TextAlignmentRole) {
        if (c == WoCol::Quantity || c == WoCol::UnitPrice || c == WoCol::Extention)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // Null becomes an empty text, so an unset number shows as a blank cell and not as 0.
    const QVariant v = m_doc->lineValue(index.row(), c);
    if (v.isNull() || !v.isValid())
        return QString();
    switch (c) {
    case WoCol::Quantity: return QString::number(v.toDouble(), 'g', 12);
    case WoCol::UnitPrice: return QLocale::c().toString(v.toDouble(), 'f', Module1::PriceDecimals);
    // The editor gets a plain C-locale number because setData parses the text back in that locale;
    // the display goes through the money format.
    case WoCol::Extention:
        return role == Qt::EditRole ? QLocale::c().toString(v.toDouble(), 'f', Module1::AmountDecimals)
                                    : Money::amountText(v.toDouble());
    case WoCol::Warranty: return v.toDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm"));
    default: return v.toString();
    }
}

Qt::ItemFlags WorkOrderLineModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const int c = index.column();
    // The location and vendor come from their lists, never typed.
    if (c == WoCol::Location || c == WoCol::Vendor)
        return f;
    if (m_doc->cellEditable(index.row(), c))
        f |= Qt::ItemIsEditable;
    return f;
}

// Returns false, with no signal sent, when the cell is not editable or the text cannot be parsed.
// A document rule that throws is handled differently: editFailed carries the message, the cells
// are still redrawn, edited is sent and the result is true.
bool WorkOrderLineModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    const int c = index.column();
    const QString text = value.toString();
    const int linesBefore = m_doc->lineCount();
    // Both are set anew for each edit, so lastEditedRow and moveToQuantity do not report an
    // earlier one.
    m_lastRow = row;
    m_toQuantity = false;
    try {
        switch (c) {
        case WoCol::ProductCode: {
            // Taken before itemTyped, which may add lines. In a grid of five lines, an item filled
            // on row 4 sets m_toQuantity; the same entry on row 2 does not.
            const bool last = row == linesBefore - 1;
            const WorkOrderDocument::ItemOutcome o = m_doc->itemTyped(row, text);
            // Entering an item can move the document's current row, so the row is read back from
            // there.
            m_lastRow = m_doc->currentRow;
            m_toQuantity = last && o == WorkOrderDocument::ItemOutcome::Filled;
            break;
        }
        case WoCol::Taxable:
            m_doc->taxEdited(row, text);
            break;
        case WoCol::Quantity:
        case WoCol::UnitPrice:
        case WoCol::Extention: {
            const QString t = text.trimmed();
            // Not a number, the empty text included: refused, the old value stays.
            if (!modFunctions::IsNumeric(t))
                return false;
            const double n = QLocale::c().toDouble(t);
            // The old quantity must be read before the new one is stored, as quantityEdited
            // receives it: going from 2 to 6 passes 2.
            const double before = m_doc->lineNumber(row, QStringLiteral("Quantity"));
            m_doc->setLineValue(row, m_doc->rsD->fieldName(c), n);
            if (c == WoCol::Quantity) {
                m_doc->quantityEdited(row, before);
            } else {
                m_doc->CalculateTotals();
            }
            break;
        }
        case WoCol::Warranty: {
            const QString t = text.trimmed();
            QDateTime d;
            // The longer format is tried first; a date alone then matches the second and gets the
            // time 00:00.
            for (const char *f : {"MM/dd/yyyy hh:mm", "MM/dd/yyyy"}) {
                d = QDateTime::fromString(t, QLatin1String(f));
                if (d.isValid())
                    break;
            }
            if (!t.isEmpty() && !d.isValid())
                return false;
            // An empty text clears the warranty to null, while a text that fits neither format was
            // refused above.
            m_doc->setLineValue(row, QStringLiteral("Warranty"), t.isEmpty() ? QVariant() : QVariant(d));
            break;
        }
        default:
            // The remaining columns store the text unchanged, under the field name found at the
            // column's position.
            m_doc->setLineValue(row, m_doc->rsD->fieldName(c), text);
            break;
        }
        // Skipped when a document call throws, so a failed edit does not mark the document changed
        // here.
        m_doc->SetChanged(true);
    } catch (const std::exception &e) {
        emit editFailed(QString::fromUtf8(e.what()));
    }
    // Only lines added or removed re-read the whole grid: that would close
    // the cell editors, and the key that ended the edit (Tab) would lose its
    // move. Otherwise the cells show their new values in place.
    if (m_doc->lineCount() != linesBefore)
        reload();
    else if (rowCount() > 0)
        emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, columnCount() - 1));
    emit edited();
    return true;
}

// The reset has no work between begin and end because no lines are cached here; it makes the views
// ask for counts and values again.
void WorkOrderLineModel::reload()
{
    beginResetModel();
    endResetModel();
}

// Without rows or columns the index of the last cell would be invalid, so nothing is sent. Use
// reload when the number of lines has changed.
void WorkOrderLineModel::refresh()
{
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// The replacement is kept per column and survives reload, until clearCaptions drops them all.
void WorkOrderLineModel::setCaption(int column, const QString &text)
{
    m_captions.insert(column, text);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void WorkOrderLineModel::clearCaptions()
{
    m_captions.clear();
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

#include "moc_WorkOrderLineModel.cpp"
