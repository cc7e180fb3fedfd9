/*
 * Puts the lines of a receipt or adjustment into an editable grid and draws small buttons inside
 * some of its cells. The model keeps no copy of the lines: reads go straight to the document, and
 * edits are handed to it, after which the views are told what to read again. One locking rule
 * decides both what can be typed and, through the Item cell, which lines get buttons. The delegate
 * paints the buttons and turns clicks on them into a signal; the choosing itself is left to
 * whoever is connected.
 */
#include "purchasing/ui/ReceiverLineModel.h"

#include "core/Module1.h"
#include "core/Money.h"
#include "core/modFunctions.h"
#include "purchasing/ReceiverDocument.h"

#include <QApplication>
#include <QDate>
#include <QFont>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

using namespace Purchasing;

ReceiverLineModel::ReceiverLineModel(ReceiverDocument *document, QObject *parent)
    : QAbstractTableModel(parent), m_doc(document)
{
}

int ReceiverLineModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent yields zero here and in columnCount().
    return parent.isValid() ? 0 : m_doc->lineCount();
}

int ReceiverLineModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : RecvCol::Count;
}

QString ReceiverLineModel::caption(int column)
{
    switch (column) {
    case RecvCol::ProductCode: return QStringLiteral("Item");
    case RecvCol::Description: return QStringLiteral("Description");
    case RecvCol::Taxable: return QStringLiteral("Tax");
    case RecvCol::ToDayReceiv: return QStringLiteral("Quantity");
    case RecvCol::ReceivPrice: return QStringLiteral("Cost");
    case RecvCol::Quantity: return QStringLiteral("Ordered");
    case RecvCol::Received: return QStringLiteral("Received before");
    case RecvCol::Costs: return QStringLiteral("Cost");
    case RecvCol::Extention: return QStringLiteral("Amount");
    case RecvCol::Serial: return QStringLiteral("Serial");
    case RecvCol::WarehouseName: return QStringLiteral("Location");
    case RecvCol::FullName: return QStringLiteral("Customer:Job");
    default: return QString();
    }
}

// A column left out here counts as locked in cellLocked(), even when the view shows it. Received
// on an adjustment is such a case: visible, with a heading, but not editable.
bool ReceiverLineModel::shownColumn(int column)
{
    switch (column) {
    case RecvCol::ProductCode:
    case RecvCol::Description:
    case RecvCol::Taxable:
    case RecvCol::ToDayReceiv:
    case RecvCol::ReceivPrice:
    case RecvCol::Costs:
    case RecvCol::Extention:
    case RecvCol::Serial:
    case RecvCol::WarehouseName:
    case RecvCol::FullName:
        return true;
    default:
        return false;
    }
}

bool ReceiverLineModel::buttonColumn(int column)
{
    return column == RecvCol::ProductCode || column == RecvCol::Description || column == RecvCol::Taxable
        || column == RecvCol::WarehouseName || column == RecvCol::FullName;
}

bool ReceiverLineModel::cellLocked(int row, int column) const
{
    if (column == RecvCol::Costs || column == RecvCol::Extention || !shownColumn(column))
        return true;
    // The buttons choose locations and customers; their names are not typed.
    if (column == RecvCol::WarehouseName || column == RecvCol::FullName)
        return true;
    // On a group's closing line the cost and the serial fall through to false and stay editable;
    // the item, description, tax and quantity do not.
    if (int(m_doc->lineNumber(row, QStringLiteral("ItemType"))) == RecvKind::GroupClose)
        return column == RecvCol::ProductCode || column == RecvCol::Description || column == RecvCol::Taxable
            || column == RecvCol::ToDayReceiv;
    return false;
}

QVariant ReceiverLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int c = index.column();
    if (role == Qt::TextAlignmentRole) {
        if (c == RecvCol::ToDayReceiv || c == RecvCol::ReceivPrice || c == RecvCol::Costs || c == RecvCol::Extention
            || c == RecvCol::Quantity || c == RecvCol::Received)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QVariant v = m_doc->lineValue(index.row(), c);
    // A missing value gives an editor an empty string to start from, while the display role gets
    // an invalid variant and the cell stays blank.
    if (v.isNull() || !v.isValid())
        return role == Qt::EditRole ? QVariant(QString()) : QVariant();
    const QLocale c_locale = QLocale::c();
    switch (c) {
    // The editor gets up to 15 significant digits and the cell two decimals, so 2.125 is still
    // 2.125 when editing starts. Handing the rounded text to the editor would store the rounding
    // on the next commit.
    case RecvCol::ToDayReceiv:
        return role == Qt::EditRole ? QVariant(QString::number(v.toDouble(), 'g', 15))
                                    : QVariant(c_locale.toString(v.toDouble(), 'f', 2));
    case RecvCol::ReceivPrice:
    case RecvCol::Costs:
        if (role == Qt::EditRole)
            return QString::number(v.toDouble(), 'g', 15);
        // Costs shows one decimal more than the price. With PriceDecimals at 2, a value of 1.2346
        // reads 1.23 as a price and 1.235 in Costs.
        return c_locale.toString(v.toDouble(), 'f', c == RecvCol::Costs ? Module1::PriceDecimals + 1 : Module1::PriceDecimals);
    case RecvCol::Extention:
        return Money::amountText(v.toDouble(), c_locale, false);
    case RecvCol::Warranty:
        return v.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    default:
        return v.toString();
    }
}

Qt::ItemFlags ReceiverLineModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!cellLocked(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

void ReceiverLineModel::setCaptions(const QHash<int, QString> &captions)
{
    m_captions = captions;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QVariant ReceiverLineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        // An adjustment's lines carry the stock before the change there.
        if (section == RecvCol::Received && m_doc->adjustment())
            return QStringLiteral("On Hand(before change)");
        // Reached after the adjustment test above, so a template's heading for Received does not
        // replace the one for the stock before the change.
        if (const auto it = m_captions.constFind(section); it != m_captions.cend())
            return *it;
        return caption(section);
    }
    if (orientation == Qt::Horizontal && role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ReceiverLineModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || cellLocked(index.row(), index.column()))
        return false;
    const int row = index.row();
    const int c = index.column();
    const QString text = value.toString();
    // Both notes are renewed before the edit is tried, so moveToQuantity() cannot report the
    // result of an earlier edit. The row is kept even when the value is then refused.
    m_lastRow = row;
    m_toQuantity = false;
    // Typing an item may change the number of lines; the count taken here decides below between a
    // reset and a plain refresh.
    const int before = rowCount();
    try {
        switch (c) {
        case RecvCol::ProductCode: {
            const ReceiverDocument::ItemOutcome out = m_doc->itemTyped(row, text);
            m_toQuantity = out == ReceiverDocument::ItemOutcome::Filled;
            break;
        }
        case RecvCol::Taxable:
            m_doc->taxEdited(row, text);
            break;
        case RecvCol::ToDayReceiv:
        case RecvCol::ReceivPrice:
            // Not a number, the empty text included: refused, the old value stays.
            if (!modFunctions::IsNumeric(text.trimmed()))
                return false;
            m_doc->setLineValue(row, c == RecvCol::ToDayReceiv ? QStringLiteral("ToDayReceiv") : QStringLiteral("ReceivPrice"),
                                text.trimmed().toDouble());
            m_doc->CalculateTotals();
            break;
        default:
            // Only Description and Serial get this far, since the other columns are handled above
            // or locked. The field name is looked up by column number, which works because the
            // grid's columns follow the positions of the line set.
            m_doc->setLineValue(row, m_doc->rsD->fieldName(c), text);
            m_doc->SetChanged(true);
            break;
        }
    } catch (const std::exception &e) {
        // The document may have been altered before it threw, so the grid is read again before
        // listeners hear of the failure.
        reload();
        emit editFailed(QString::fromUtf8(e.what()));
        return false;
    }
    // A changed line count needs a reset, because dataChanged cannot announce added or removed
    // rows. Otherwise the whole grid is refreshed, since one edit can alter amounts in other cells
    // and lines.
    if (rowCount() != before)
        reload();
    else
        emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, RecvCol::Count - 1));
    emit edited();
    return true;
}

void ReceiverLineModel::reload()
{
    // Nothing stands between the two calls because the document already holds the new lines. The
    // reset makes the views drop their indexes, current cell and selection included, and ask
    // again.
    beginResetModel();
    endResetModel();
}

// ---- delegate -----------------------------------------------------------------

ReceiverLineDelegate::ReceiverLineDelegate(ReceiverLineModel *model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

QRect ReceiverLineDelegate::buttonRect(const QRect &cell)
{
    // The button is at most 18 pixels wide and sits flush right. For a cell 24 high whose right
    // edge is 99, w is 18 and the button covers 82 to 99; the + 1 is needed because QRect::right()
    // is the last pixel inside.
    const int w = qMin(cell.height(), 18);
    return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

namespace {
// The Item cell is tested rather than the cell itself, because Location and Customer:Job are
// locked against typing on every line and would otherwise lose their buttons.
bool hasButton(const ReceiverLineModel *m, const QModelIndex &index)
{
    // A group's closing line shows no buttons (its Item cell is locked).
    return ReceiverLineModel::buttonColumn(index.column()) && !m->cellLocked(index.row(), RecvCol::ProductCode);
}
}

void ReceiverLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!hasButton(m_model, index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem text = option;
    const QRect area = buttonRect(option.rect);
    // The text area ends one pixel before the button, so long text is cut off there instead of
    // running beneath it.
    text.rect.setRight(area.left() - 1);
    QStyledItemDelegate::paint(painter, text, index);
    QStyleOptionButton button;
    button.rect = area;
    button.text = QStringLiteral("…");
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
}

bool ReceiverLineDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    // The same hasButton() and buttonRect() as in paint() are used, so the clickable area matches
    // what is drawn. Returning true ends the handling here; other events go on to the base class.
    if (event->type() == QEvent::MouseButtonRelease && hasButton(m_model, index)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(mouse->position().toPoint())) {
            emit cellButtonClicked(index.row(), index.column());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

#include "moc_ReceiverLineModel.cpp"
