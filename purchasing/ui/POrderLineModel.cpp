/*
 * Lets a grid show and edit an order's lines without keeping a copy of them: cell values, counts
 * and locks are read from the document when the view asks. An edit enters through setData, which
 * picks the document rule by column, lets it store the value and recompute, and then tells the
 * view what to redraw. The edited row and a hint to go to Quantity are left for the window to read
 * afterwards. The document must outlive the model, which holds a plain pointer to it.
 */
#include "purchasing/ui/POrderLineModel.h"

#include "core/Module1.h"
#include "core/Money.h"
#include "core/modFunctions.h"
#include "purchasing/POrderDocument.h"

#include <QFont>
#include <QLocale>
#include <exception>

using namespace Purchasing;

POrderLineModel::POrderLineModel(POrderDocument *document, QObject *parent) : QAbstractTableModel(parent), m_doc(document)
{
}

int POrderLineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_doc->lineCount();
}

int POrderLineModel::columnCount(const QModelIndex &parent) const
{
    // A null line set gives zero columns, so loops over the columns do nothing until it is there.
    if (parent.isValid() || !m_doc->rsD)
        return 0;
    return m_doc->rsD->fieldCount();
}

QString POrderLineModel::caption(int column)
{
    switch (column) {
    case POLineCol::ProductCode: return QStringLiteral("Item");
    case POLineCol::Description: return QStringLiteral("Description");
    case POLineCol::Taxable: return QStringLiteral("Tax");
    case POLineCol::Quantity: return QStringLiteral("Quantity");
    case POLineCol::UnitPrice: return QStringLiteral("Price");
    case POLineCol::Extention: return QStringLiteral("Amount");
    case POLineCol::Serial: return QStringLiteral("Serial");
    case POLineCol::WarehouseName: return QStringLiteral("Location");
    case POLineCol::FullName: return QStringLiteral("Customer:Job");
    case POLineCol::ToDayReceiv: return QStringLiteral("Received");
    default: return QString();
    }
}

void POrderLineModel::setCaptions(const QHash<int, QString> &captions)
{
    // Replaces the whole set: to change one heading, start from captions(), insert, and pass the
    // result back.
    m_captions = captions;
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QVariant POrderLineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        // A caption set for the section wins even when it is empty; then comes the built-in one,
        // then the line set's field name.
        if (const auto it = m_captions.constFind(section); it != m_captions.cend())
            return *it;
        const QString c = caption(section);
        return c.isEmpty() && m_doc->rsD ? m_doc->rsD->fieldName(section) : c;
    }
    if (role == Qt::FontRole) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

QVariant POrderLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int col = index.column();
    const bool numeric = col == POLineCol::Quantity || col == POLineCol::UnitPrice || col == POLineCol::Extention
        || col == POLineCol::ToDayReceiv;
    if (role == Qt::TextAlignmentRole) {
        if (numeric)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (col == POLineCol::Serial)
            return int(Qt::AlignCenter);
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QVariant v = m_doc->lineValue(index.row(), col);
    if (v.isNull())
        return QString();
    // The editor gets up to 15 significant digits without grouping, not the display form: with
    // PriceDecimals at 2, a price of 1234.5 shows as 1,234.50 but opens as 1234.5.
    if (role == Qt::EditRole)
        return col == POLineCol::Quantity || col == POLineCol::UnitPrice || col == POLineCol::Extention
            ? QString::number(v.toDouble(), 'g', 15)
            : v.toString();
    const QLocale c(QLocale::English);
    if (col == POLineCol::UnitPrice)
        return c.toString(v.toDouble(), 'f', Module1::PriceDecimals);
    if (col == POLineCol::Extention)
        return Money::amountText(v.toDouble(), c);
    if (col == POLineCol::Quantity || col == POLineCol::ToDayReceiv)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

Qt::ItemFlags POrderLineModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!m_doc->cellLocked(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool POrderLineModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int row = index.row();
    const int col = index.column();
    const QString text = value.toString();
    const int linesBefore = m_doc->lineCount();
    m_lastRow = row;
    // Cleared first so that an edit of another column, or an item rule that throws, does not leave
    // the hint of an earlier edit.
    m_toQuantity = false;
    try {
        switch (col) {
        case POLineCol::ProductCode:
            m_toQuantity = m_doc->itemEdited(row, text) != POrderDocument::EntryOutcome::Kept;
            break;
        case POLineCol::Taxable:
            m_doc->taxEdited(row, text);
            break;
        case POLineCol::Quantity: {
            if (!modFunctions::IsNumeric(text))
                return false;
            // Read before the store overwrites it, because groupQuantityEdited is handed the old
            // quantity of a group line.
            const double previous = Module1::NzDouble(m_doc->lineValue(row, col));
            m_doc->setLineValue(row, QStringLiteral("Quantity"), modFunctions::NumericValue(text));
            if (m_doc->isGroupLine(row))
                m_doc->groupQuantityEdited(row, previous);
            m_doc->CalculateTotals();
            break;
        }
        case POLineCol::UnitPrice:
        case POLineCol::Extention:
            if (!modFunctions::IsNumeric(text))
                return false;
            m_doc->setLineValue(row, m_doc->rsD->fieldName(col), modFunctions::NumericValue(text));
            m_doc->CalculateTotals();
            break;
        default:
            m_doc->setLineValue(row, m_doc->rsD->fieldName(col), text);
            m_doc->CalculateTotals();
            break;
        }
    } catch (const std::exception &e) {
        // The failure is reported, but the method goes on to refresh the view, because the rule
        // may have changed lines before it threw.
        emit editFailed(QString::fromUtf8(e.what()));
    }
    // dataChanged cannot announce a different number of rows, so that case needs a reset. With the
    // same count the whole grid is redrawn, as a rule may touch cells other than the one typed in.
    if (m_doc->lineCount() != linesBefore)
        reload();
    else if (rowCount() > 0)
        emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, columnCount() - 1));
    return true;
}

void POrderLineModel::reload()
{
    // No rows are cached here, so an empty reset is enough to make the views ask again; they lose
    // their current cell by it.
    beginResetModel();
    endResetModel();
}

#include "moc_POrderLineModel.cpp"
