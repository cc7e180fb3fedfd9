/*
 * Presents the lines of a SalesDocument as an editable table and draws a small button in the cells
 * that a rule picks out. The model holds no copy of the lines: data reads them from the document,
 * and setData passes an edit to the document's own routines, which may change other cells or the
 * number of lines. The view is therefore told to repaint the whole table, or is reset when the
 * line count changed. The delegate uses one rectangle for painting, editor placement and clicks,
 * and reports a press of the button as a signal.
 */
#include "sales/ui/SalesLineModel.h"

#include <cmath>

#include "core/Module1.h"
#include "core/Money.h"
#include "core/modFunctions.h"
#include "sales/SalesDocument.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <exception>

using namespace Sales;

// The document is not owned. It must not be null and has to outlive the model, since nearly every
// call reads it.
SalesLineModel::SalesLineModel(SalesDocument *document, QObject *parent) : QAbstractTableModel(parent), m_doc(document)
{
}

int SalesLineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_doc->lineCount();
}

// Without a record set there are no columns, so callers test for zero before they build a last
// index.
int SalesLineModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_doc->rsD)
        return 0;
    return m_doc->rsD->fieldCount();
}

QString SalesLineModel::caption(int column, bool pricesIncTax)
{
    switch (column) {
    case LineCol::ProductCode: return QStringLiteral("Item");
    case LineCol::Description: return QStringLiteral("Description");
    case LineCol::Taxable: return QStringLiteral("Tax");
    case LineCol::Quantity: return QStringLiteral("Quantity");
    case LineCol::Price: return pricesIncTax ? QStringLiteral("Price inc tax") : QStringLiteral("Price");
    case LineCol::Amount: return QStringLiteral("Amount");
    case LineCol::Serial: return QStringLiteral("Serial");
    case LineCol::AllocStatus: return QStringLiteral("Status");
    default: return QString();
    }
}

// These captions take precedence over the built-in ones. The signal is skipped with no columns, as
// the last section would be -1.
void SalesLineModel::setCaptions(const QHash<int, QString> &captions)
{
    m_captions = captions;
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// A caption is looked up in m_captions first, then in caption(), and last as the field name in the
// record set. A custom Price caption such as "Rate" becomes "Rate inc tax" when the document's
// prices include tax.
QVariant SalesLineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        if (const auto it = m_captions.constFind(section); it != m_captions.cend()) {
            if (section == LineCol::Price && m_doc->pricesIncTax())
                return *it + QStringLiteral(" inc tax");
            return *it;
        }
        const QString c = caption(section, m_doc->pricesIncTax());
        return c.isEmpty() && m_doc->rsD ? m_doc->rsD->fieldName(section) : c;
    }
    if (role == Qt::FontRole) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

QVariant SalesLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int col = index.column();
    const bool numeric = col == LineCol::Quantity || col == LineCol::Price || col == LineCol::Amount
        || col == LineCol::Price2 || col == LineCol::Tax || col == LineCol::Amount2;
    if (role == Qt::TextAlignmentRole)
        return numeric ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // An editor receives the stored value, while display rounds it. If PriceDecimals is 2, a price
    // of 2.345678 shows as 2.35 but is edited as 2.345678, so opening a cell does not lose digits.
    // The English locale keeps the shown separators the same on any system.
    const QVariant v = m_doc->lineValue(index.row(), col);
    if (v.isNull())
        return QString();
    if (role == Qt::EditRole)
        return v.toString();
    if (col == LineCol::Price || col == LineCol::Price2 || col == LineCol::Tax)
        return QLocale(QLocale::English).toString(v.toDouble(), 'f', Module1::PriceDecimals);
    if (col == LineCol::Amount || col == LineCol::Amount2)
        return Money::amountText(v.toDouble(), QLocale(QLocale::English));
    if (col == LineCol::Quantity)
        return plainNumber(v.toDouble());
    return v.toString();
}

Qt::ItemFlags SalesLineModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The lock is asked for on each call, so a change in the document takes effect without any
    // state kept here.
    if (!m_doc->cellLocked(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

namespace {

// The largest line amount a document takes: its totals stay exact to the
// cent and fit the total boxes.
constexpr double kLargestAmount = 99999999999.0;

// Checks the factors as well as the product: 1,000,000 at 200,000 fails because the amount is
// 200,000,000,000, though both factors fit. With valueIsAmount the value is already the line
// amount and is not multiplied by the quantity. NaN and infinity fail too.
bool amountFits(double quantity, double value, bool valueIsAmount = false)
{
    const double amount = valueIsAmount ? value : quantity * value;
    return std::isfinite(amount) && std::fabs(quantity) <= kLargestAmount && std::fabs(value) <= kLargestAmount
        && std::fabs(amount) <= kLargestAmount;
}

QString tooLargeText()
{
    // The figure repeats kLargestAmount, so change both together.
    return QStringLiteral("This number is too large: the amount of a line may not exceed 99,999,999,999.");
}

}

// Bad numbers return false before anything is written: text that is not numeric does so silently,
// an excessive amount also emits editFailed. An exception from the document is reported, but the
// refresh still runs, because part of the edit may already be stored.
bool SalesLineModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int row = index.row();
    const int col = index.column();
    const QString text = value.toString();
    // Taken before the edit so that added or removed lines can be noticed afterwards.
    const int linesBefore = m_doc->lineCount();
    m_lastRow = row;
    m_toQuantity = false;
    try {
        switch (col) {
        case LineCol::ProductCode: {
            const auto outcome = m_doc->itemEdited(row, text);
            // Set only when the item was filled in; the reset above clears the result of an
            // earlier edit, including when this one is rejected.
            m_toQuantity = outcome == SalesDocument::ItemOutcome::Filled;
            break;
        }
        case LineCol::Taxable:
            m_doc->taxEdited(row, text);
            break;
        case LineCol::Quantity: {
            if (!modFunctions::IsNumeric(text))
                return false;
            if (!amountFits(modFunctions::NumericValue(text),
                            Module1::NzDouble(m_doc->lineValue(row, QStringLiteral("UnitPrice"))))) {
                emit editFailed(tooLargeText());
                return false;
            }
            // Read before the write, because quantityEdited needs the old figure: on a change from
            // 3 to 5 it gets 3.
            const double previous = Module1::NzDouble(m_doc->lineValue(row, QStringLiteral("Quantity")));
            m_doc->setLineValue(row, QStringLiteral("Quantity"), modFunctions::NumericValue(text));
            m_doc->quantityEdited(row, previous);
            break;
        }
        case LineCol::Price:
        case LineCol::Amount:
            if (!modFunctions::IsNumeric(text))
                return false;
            // For Amount the typed number is tested as it stands; for Price it is multiplied by
            // the line's quantity.
            if (!amountFits(Module1::NzDouble(m_doc->lineValue(row, QStringLiteral("Quantity"))),
                            modFunctions::NumericValue(text), col == LineCol::Amount)) {
                emit editFailed(tooLargeText());
                return false;
            }
            m_doc->setLineValue(row, m_doc->rsD->fieldName(col), modFunctions::NumericValue(text));
            if (col == LineCol::Price)
                m_doc->priceEdited(row);
            else
                m_doc->recalculateLines();
            break;
        default:
            m_doc->setLineValue(row, m_doc->rsD->fieldName(col), text);
            m_doc->recalculateLines();
            break;
        }
    } catch (const std::exception &e) {
        emit editFailed(QString::fromUtf8(e.what()));
    }
    // A plain dataChanged cannot announce a different number of rows. A reset can, but it makes
    // views drop their selection and current cell, so it is kept for that case.
    if (m_doc->lineCount() != linesBefore)
        reload();
    else
        emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, columnCount() - 1));
    return true;
}

void SalesLineModel::reload()
{
    beginResetModel();
    endResetModel();
}

// Keeps the selection, unlike reload, and so suits changes of values only. The test avoids
// building an index from row or column -1.
void SalesLineModel::refresh()
{
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// ---- delegate -----------------------------------------------------------------

SalesLineDelegate::SalesLineDelegate(SalesDocument *document, QObject *parent)
    : SalesLineDelegate([document](int row, int column) { return document->cellHasButton(row, column); }, parent)
{
}

// The rule is called for each cell painted without a check, so it must be callable, and whatever
// it captures must outlive the delegate.
SalesLineDelegate::SalesLineDelegate(ButtonRule hasButton, QObject *parent)
    : QStyledItemDelegate(parent), m_hasButton(std::move(hasButton))
{
}

// QRect::right() is the last pixel inside, hence the + 1. A cell at left 100, 80 wide and 24 high
// ends at 179, so the 18-pixel button covers 162 to 179.
QRect SalesLineDelegate::buttonRect(const QRect &cell)
{
    const int w = qMin(cell.height(), 18);
    return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

void SalesLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!m_hasButton(index.row(), index.column())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The text keeps clear of the button at the cell's right edge.
    QStyleOptionViewItem text = option;
    const QRect buttonArea = buttonRect(option.rect);
    text.rect.setRight(buttonArea.left() - 1);
    QStyledItemDelegate::paint(painter, text, index);
    // The button is only painted, not a widget, so its clicks have to be caught in editorEvent.
    QStyleOptionButton button;
    button.rect = buttonArea;
    button.text = QStringLiteral("…");
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
}

void SalesLineDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    if (!m_hasButton(index.row(), index.column()))
        return;
    QRect r = editor->geometry();
    // Without this an open editor would cover the button and take its clicks.
    r.setRight(buttonRect(option.rect).left() - 1);
    editor->setGeometry(r);
}

bool SalesLineDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    // Acts on the release of the left button inside the button area and consumes that event. Other
    // events, the press included, go to the base class.
    if (event->type() == QEvent::MouseButtonRelease && m_hasButton(index.row(), index.column())) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(mouse->position().toPoint())) {
            emit cellButtonClicked(index.row(), index.column());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

#include "moc_SalesLineModel.cpp"
