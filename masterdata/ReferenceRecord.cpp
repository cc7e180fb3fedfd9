/*
 * Loads, edits and saves one row of a lookup table such as payment terms, tax codes or accounts,
 * with the kind's ReferenceSpec naming the table, columns and messages. Load opens the row in a
 * batch recordset and has to run before Save, which works on that recordset. In between, the
 * setters change only this pending copy. Save trims and checks it, fills the derived columns,
 * writes it and then announces the table as changed.
 */
#include "masterdata/ReferenceRecord.h"

#include "core/DocumentChanges.h"
#include "core/Module1.h"
#include "core/RecordWrite.h"
#include "core/TextRoutines.h"

#include <QLocale>
#include <QRegularExpression>

namespace MasterData {

namespace {

const QChar CR(u'\r');

// Throws instead of returning null, so callers can use the result directly; inside Save the error
// becomes a message, while Load passes it on to its caller.
ado::ConnectionPtr connection()
{
    if (!Module1::mConn)
        throw ado::Error(QStringLiteral("Database connection is lost"));
    return Module1::mConn;
}

// Kinds whose records can sit under a parent: Save builds their FullName from it and stores its
// key in Parent.
bool hierarchical(ReferenceKind kind)
{
    return kind == ReferenceKind::CustomerType || kind == ReferenceKind::VendorType
        || kind == ReferenceKind::JobType || kind == ReferenceKind::Warehouse;
}

// The name column is called like the table, but uniqueness is tested on FullName, so "Retail" may
// exist under two parents, as "East:Retail" and "West:Retail".
ReferenceSpec typeSpec(const QString &table, const QString &title, bool newPrefix)
{
    return {table,
            table,
            QStringLiteral("FullName"),
            title,
            newPrefix,
            QStringLiteral("Please enter text"),
            title,
            QStringLiteral("This  type is already in use.") + CR + QStringLiteral(" Please use another text."),
            QStringLiteral("Comments")};
}

}

const ReferenceSpec &specOf(ReferenceKind kind)
{
    // Entries stand in the order of ReferenceKind's values, since the kind is the index: a kind
    // added or moved there needs the same change here. Account leaves its unique column and
    // messages empty because Save runs no checks for it.
    static const ReferenceSpec specs[] = {
        typeSpec(QStringLiteral("CustomerType"), QStringLiteral("Customer Type"), false),
        typeSpec(QStringLiteral("VendorType"), QStringLiteral("Vendor Type"), true),
        typeSpec(QStringLiteral("JobType"), QStringLiteral("Job Type"), false),
        {QStringLiteral("SalesTaxCode"), QStringLiteral("TaxCode"), QStringLiteral("TaxCode"),
         QStringLiteral("Sales Tax Code"), true, QStringLiteral("Please enter Tax Code"), QStringLiteral("Tax Code"),
         QStringLiteral("This  code is already in use.") + CR + QStringLiteral(" Please use another text."),
         QStringLiteral("Comments")},
        {QStringLiteral("PaymentTerms"), QStringLiteral("PaymentTerm"), QStringLiteral("PaymentTerm"),
         QStringLiteral("Payment Terms"), true, QStringLiteral("Please enter name"), QStringLiteral("Payment Terms"),
         QStringLiteral("This  name is already in use.") + CR + QStringLiteral(" Please use another name."),
         QStringLiteral("Payment Terms")},
        {QStringLiteral("PaymentMethod"), QStringLiteral("PaymentMethod"), QStringLiteral("PaymentMethod"),
         QStringLiteral("Payment Method"), true, QStringLiteral("Please enter text"), QStringLiteral("Payment Method"),
         QStringLiteral("This  Payment Method is already in use.") + CR + QStringLiteral(" Please use another text."),
         QStringLiteral("Payment Method")},
        {QStringLiteral("Warehouse"), QStringLiteral("WarehouseName"), QStringLiteral("FullName"),
         QStringLiteral("Location"), true, QStringLiteral("Please enter name"), QStringLiteral("Warehouse"),
         QStringLiteral("This name is already in use.") + CR + QStringLiteral(" Please use another name."),
         QStringLiteral("Warehouse")},
        {QStringLiteral("ShipMethod"), QStringLiteral("ShippingMethod"), QStringLiteral("ShippingMethod"),
         QStringLiteral("Ship Via"), true, QStringLiteral("Please enter text"), QStringLiteral("Ship Via"),
         QStringLiteral("This  Shipping Method is already in use.") + CR + QStringLiteral(" Please use another text."),
         QStringLiteral("Shipping Method")},
        {QStringLiteral("Currencies"), QStringLiteral("CurrCode"), QStringLiteral("CurrCode"),
         QStringLiteral("Currency"), false, QStringLiteral("Please enter text"), QStringLiteral("Currency"),
         QStringLiteral("This  Currency Code is already in use.") + CR + QStringLiteral(" Please use another text."),
         QStringLiteral("Currrency")},
        {QStringLiteral("Account"), QStringLiteral("Name"), QString(), QStringLiteral("Account"), true, QString(),
         QString(), QString(), QString()},
    };
    return specs[int(kind)];
}

void ReferenceRecord::Load()
{
    pbOK = false;
    m_row = ado::Recordset::create();
    // A new record asks for key -1 to get the columns without a stored row. The batch lock holds
    // edits in the recordset until Save writes them.
    m_row->Open(QStringLiteral("select * from %1 where PKey=?").arg(spec().table), connection(), ado::adOpenKeyset,
                ado::adLockBatchOptimistic, {pbNew ? -1 : pbKey});
    if (pbNew)
        newRow();
    else if (m_row->EOF_())
        throw ado::Error(QStringLiteral("The record is not in the list any more."));
}

void ReferenceRecord::newRow()
{
    ado::Recordset &rs = *m_row;
    rs.AddNew();
    // Field 0 is the key and is left alone. Numeric columns start at 0 rather than Null; the
    // defaults of 1 below must follow this loop or it would reset them.
    for (int i = 1; i < rs.fieldCount(); ++i)
        if (ado::isNumericType(rs.fieldType(i)))
            rs.setValue(i, 0);
    if (m_kind == ReferenceKind::Currency)
        rs.setValue(QStringLiteral("ExchangeRate"), 1);
    if (m_kind == ReferenceKind::Account)
        rs.setValue(QStringLiteral("IsActive"), 1);
}

QVariant ReferenceRecord::value(const QString &column) const
{
    return m_row && m_row->fieldIndex(column) >= 0 ? m_row->value(column) : QVariant();
}

QString ReferenceRecord::text(const QString &column) const
{
    return Module1::NzText(value(column)).toString();
}

// A column the table lacks, or a call before Load, is ignored without an error, so a misspelt name
// shows only as a value that is not stored.
void ReferenceRecord::setValue(const QString &column, const QVariant &v)
{
    if (!m_row || m_row->fieldIndex(column) < 0)
        return;
    // A box that shows what a stored row holds changes nothing (an empty box
    // over a Null field is no edit); a new row takes every value given.
    const QVariant old = m_row->value(column);
    if (pbNew ? old.isValid() == v.isValid() && old == v : RecordWrite::sameAsShown(old, v))
        return;
    m_row->setValue(column, v);
}

// 0 stands for no known limit: the column is missing or is not adVarWChar.
int ReferenceRecord::maxLength(const QString &column) const
{
    const int i = m_row ? m_row->fieldIndex(column) : -1;
    if (i < 0 || m_row->fieldType(i) != ado::adVarWChar)
        return 0;
    return m_row->fieldSize(i);
}

bool ReferenceRecord::isNumeric(const QString &column) const
{
    const int i = m_row ? m_row->fieldIndex(column) : -1;
    return i >= 0 && ado::isNumericType(m_row->fieldType(i));
}

// Whole-number and boolean columns get the value rounded, so 2.5 goes in as 3; other types keep
// the fraction.
void ReferenceRecord::setNumber(const QString &column, double number)
{
    const int i = m_row ? m_row->fieldIndex(column) : -1;
    if (i < 0)
        return;
    const int type = m_row->fieldType(i);
    if (type == ado::adSmallInt || type == ado::adInteger || type == ado::adBigInt || type == ado::adBoolean)
        setValue(column, qRound64(number));
    else
        setValue(column, number);
}

// With parent "East" chosen, "Store 2" becomes "East:Store 2". A parent counts only when it is
// chosen and its key is above 0.
QString ReferenceRecord::fullName(const Parent &parent) const
{
    const QString name = text(spec().nameColumn).trimmed();
    if (parent.chosen && parent.key > 0)
        return parent.fullName.trimmed() + QLatin1Char(':') + name;
    return name;
}

QString ReferenceRecord::recordName() const
{
    // The name as loaded: the one the other workstation's list shows too.
    const QString name = Module1::NzText(m_row->Fields(spec().nameColumn).OriginalValue()).toString().trimmed();
    return name.isEmpty() ? QStringLiteral("The ") + spec().title.toLower()
                          : spec().title + QStringLiteral(" \"") + name + QLatin1Char('"');
}

// Leaves the record itself out by its key, so saving it under an unchanged name is no duplicate; a
// new record passes 0 instead.
bool ReferenceRecord::taken(const QString &column, const QString &value) const
{
    // Table and column names are the kind's own; the value is bound.
    const ado::QueryResult r = connection()->query(
        QStringLiteral("select PKey from %1 where PKey<>? and %2=?").arg(spec().table, column),
        {pbNew ? 0 : pbKey, value});
    return r.rows > 0;
}

// A blank or duplicate name returns early with a message and the column to focus; a database error
// returns with critical set. Only after the write does saved turn true and do pbKey, pbOK and
// pbText change.
SaveOutcome ReferenceRecord::Save(const Parent &parent, const Extra &extra)
{
    SaveOutcome out;
    const ReferenceSpec &s = spec();
    try {
        // Every text is stored trimmed.
        for (int i = 1; i < m_row->fieldCount(); ++i) {
            if (!ado::isTextType(m_row->fieldType(i)))
                continue;
            const QVariant v = m_row->value(i);
            if (v.isValid() && !v.isNull() && v.toString() != v.toString().trimmed())
                m_row->setValue(i, v.toString().trimmed());
        }
        // Read after the trimming, so a name of blanks alone is empty here and fails the check
        // below.
        const QString name = text(s.nameColumn);

        if (m_kind == ReferenceKind::Account) {
            // Accounts take no checks: the full name, the type without blanks,
            // the inverted inactive flag (set by the window) and the parent's name.
            const QString parentName = extra.accountParent.trimmed();
            // Both the subaccount flag and a parent name are needed: "Bank" and "Savings" give
            // "Bank:Savings". Otherwise ParentRef is emptied, which drops an earlier parent.
            const bool sub = extra.accountSubaccount && !parentName.isEmpty();
            setValue(QStringLiteral("FullName"), sub ? parentName + QLatin1Char(':') + name : name);
            setValue(QStringLiteral("AccountType"), StoredAccountType(extra.accountType));
            setValue(QStringLiteral("ParentRef"), sub ? parentName : QStringLiteral(""));
        } else {
            if (name.isEmpty()) {
                out.message = s.blankMessage;
                out.title = s.blankTitle;
                out.focus = s.nameColumn;
                return out;
            }
            QString unique = name;
            // The full name has to be built before the duplicate check, which compares it rather
            // than the bare name. After a refusal both columns stay set in the pending row, and
            // the next Save works them out again.
            if (hierarchical(m_kind)) {
                unique = fullName(parent);
                setValue(QStringLiteral("FullName"), unique);
                setValue(QStringLiteral("Parent"), parent.chosen && parent.key > 0 ? parent.key : 0);
            }
            if (taken(s.uniqueColumn, unique)) {
                out.message = s.duplicateMessage;
                out.title = s.duplicateTitle;
                out.focus = s.nameColumn;
                return out;
            }
            if (m_kind == ReferenceKind::Currency) {
                double rate = 0;
                // The home currency keeps its rate of 1 whatever the box holds.
                const bool home = !pbNew && pbKey == 1;
                // Text that does not read as a number, an empty box included, stores a rate of 1.
                if (!home)
                    setValue(QStringLiteral("ExchangeRate"), ReadNumber(extra.rateText, &rate) ? rate : 1.0);
                setValue(QStringLiteral("SymbolPos"), extra.symbolPos == 1 ? 1 : 0);
            }
        }

        // Only the fields changed here, each while it still holds what was
        // loaded; a new row is added whole.
        RecordWrite::writeChanged(*m_row, s.table, QStringLiteral("PKey"), recordName());
    } catch (const ado::Error &e) {
        // A failed batch writes nothing and keeps the edits pending, so the
        // user can put the fault right and press OK again.
        out.message = e.description();
        out.title = s.title;
        out.critical = true;
        return out;
    }
    // Field 0 is read again after the write because a new record gets its pbKey from there.
    pbKey = Module1::NzNumber(m_row->value(0)).toInt();
    pbOK = true;
    pbText = text(s.nameColumn);
    DocumentChanges::notify(s.table);
    out.saved = true;
    return out;
}

// Removes blanks only: "Other Asset" is stored as "OtherAsset". AccountTypeChoices splits the
// words again for display.
QString StoredAccountType(const QString &shown)
{
    QString out = shown;
    out.remove(QLatin1Char(' '));
    return out;
}

// Offers the types found in existing accounts, so one that no account uses is not in the list.
QStringList AccountTypeChoices()
{
    const ado::QueryResult r =
        connection()->query(QStringLiteral("Select distinct AccountType from Account Order by AccountType"));
    QStringList out;
    for (qsizetype i = 0; i < r.rows; ++i) {
        const QString t = Module1::NzText(r.value(i, 0)).toString();
        if (!t.isEmpty())
            out << modFunctions::SplitCamelCase(t);
    }
    return out;
}

// On failure *value keeps what it held; a null pointer just tests the text.
bool ReadNumber(const QString &text, double *value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    // The default locale goes first and the C locale is the fallback, which decides ambiguous
    // texts: under a German locale "1,5" is 1.5 and "1.250" is 1250, not 1.25.
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (ok && value)
        *value = v;
    return ok;
}

}
