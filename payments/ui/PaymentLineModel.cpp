/*
 * Presents the lines of a payment document as a table without copying them: reading and writing a
 * cell go straight to the document, and only the column captions are kept here. A typed value
 * passes the check in flags() and then setData(), which stores it and announces it through edited,
 * or refuses a bad amount through editFailed. Code that changes the lines by another way has to
 * call reload(), since the views hear nothing of it otherwise.
 */
#include "payments/ui/PaymentLineModel.h"

#include "core/Module1.h"
#include "core/Money.h"
#include "core/modFunctions.h"
#include "payments/PaymentDocument.h"

#include <QDateTime>
#include <QLocale>

using namespace Payments;

PaymentLineModel::PaymentLineModel(PaymentDocument *document, QObject *parent)
    : QAbstractTableModel(parent), m_doc(document)
{
    // One entry for each column, empty unless set below, so the list can be indexed by column
    // number.
    m_captions = QStringList(PayCol::Count);
    m_captions[PayCol::Payment] = QStringLiteral("Document:");
    m_captions[PayCol::InvNomer] = QStringLiteral("Number:");
    m_captions[PayCol::Date] = QStringLiteral("Date:");
    m_captions[PayCol::BalanceDue] = QStringLiteral("Balance Due:");
    m_captions[PayCol::PaidAmount] = QStringLiteral("Applied Amount:");
    m_captions[PayCol::Notes] = QStringLiteral("Notes:");
}

int PaymentLineModel::rowCount(const QModelIndex &parent) const
{
    // In a table only the root has rows; a cell used as parent must report none.
    return parent.isValid() ? 0 : m_doc->lineCount();
}

int PaymentLineModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : PayCol::Count;
}

bool PaymentLineModel::shownColumn(int column)
{
    return column >= PayCol::Payment && column <= PayCol::Notes;
}

QVariant PaymentLineModel::data(const QModelIndex &index, int role) const
{
    // The document may have lost lines before reload() is called, so an index past its present
    // count yields an empty value.
    if (!index.isValid() || index.row() >= m_doc->lineCount())
        return {};
    const int c = index.column();
    const QVariant v = m_doc->lineValue(index.row(), c);
    const bool amount = c == PayCol::BalanceDue || c == PayCol::PaidAmount;
    // Answered before the value is looked at, so that empty cells are aligned too.
    if (role == Qt::TextAlignmentRole)
        return amount ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // A missing amount shows as 0.00 only on a line that has a document. Unused lines stay blank,
    // and an editor opened on the cell starts empty in both cases.
    if (!v.isValid() || v.isNull())
        return amount && role == Qt::DisplayRole && m_doc->lineHasDocument(index.row()) ? QStringLiteral("0.00") : QVariant();
    // Uses the C locale, as setData() does when it parses, so the decimal sign is a point whatever
    // the system settings.
    if (amount)
        return Money::amountText(Module1::NzDouble(v), QLocale::c(), false);
    if (c == PayCol::Date)
        return v.toDateTime().date().toString(QStringLiteral("MM/dd/yyyy"));
    return v.toString();
}

bool PaymentLineModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The flags let only two columns through, which is why the else branch below can take it for
    // granted that the column is Notes.
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    if (index.column() == PayCol::PaidAmount) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) {
            // Clearing the cell counts as applying nothing and is stored as 0, not refused.
            m_doc->setLineValue(row, PayCol::PaidAmount, 0.0);
        } else {
            bool ok = false;
            const double amount = QLocale::c().toDouble(text, &ok);
            // The text must pass both tests before anything is stored; "abc" already fails the
            // first.
            if (!ok || !modFunctions::IsNumeric(text)) {
                emit editFailed(QStringLiteral("The applied amount must be a number."));
                return false;
            }
            m_doc->setLineValue(row, PayCol::PaidAmount, amount);
        }
    } else {
        m_doc->setLineValue(row, PayCol::Notes, value.toString());
    }
    // dataChanged repaints just this cell; edited names the line for listeners that depend on it.
    emit dataChanged(index, index);
    emit edited(row);
    return true;
}

Qt::ItemFlags PaymentLineModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == PayCol::PaidAmount || index.column() == PayCol::Notes)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant PaymentLineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return caption(section);
}

void PaymentLineModel::setCaption(int column, const QString &caption)
{
    // Indexing outside the list is not allowed in Qt, hence the test; caption() uses value(),
    // which gives an empty string instead.
    if (column < 0 || column >= PayCol::Count)
        return;
    m_captions[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString PaymentLineModel::caption(int column) const
{
    return m_captions.value(column);
}

void PaymentLineModel::reload()
{
    // An empty reset is enough because no line data is held here. Views drop their current cell
    // and selection on a reset, so a caller that wants to keep the line must set it again.
    beginResetModel();
    endResetModel();
}

#include "moc_PaymentLineModel.cpp"
