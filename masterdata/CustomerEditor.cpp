/*
 * Edits one customer or vendor record; pbRegim decides which table, key column and name column
 * every step uses. Load opens the row, or prepares a new one, and reads its balance and parent.
 * The caller then changes fields through setValue and the public members, and Save checks them,
 * completes the row and writes it. The editor tells success from failure through the returned
 * outcome and pbNeedSave. A separate helper turns typed text into a web or mail address that may
 * be opened.
 */
#include "masterdata/CustomerEditor.h"

#include "core/DocumentChanges.h"
#include "core/Module1.h"
#include "core/RecordWrite.h"
#include "core/Session.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// Throws rather than returning null, which lets callers chain a query directly onto the result.
ado::ConnectionPtr connection()
{
    if (!Module1::mConn)
        throw ado::Error(QStringLiteral("Database connection is lost"));
    return Module1::mConn;
}

// Suffixes shared by the Billing and Shipp columns: "City" stands for BillingCity and ShippCity.
const char *const AddressColumns[] = {"Address1", "Address2", "Address3", "Address4", "City", "State", "Country",
                                      "PostalCode"};

}

const QList<QPair<QString, int>> &JobStatuses()
{
    static const QList<QPair<QString, int>> statuses = {
        {QStringLiteral("None"), 1},        {QStringLiteral("Pending"), 2}, {QStringLiteral("Awarded"), 3},
        {QStringLiteral("In progress"), 4}, {QStringLiteral("Closed"), 5},  {QStringLiteral("Not awarded"), 6},
    };
    return statuses;
}

// Returns an empty QUrl for whatever it does not accept, so callers test the result instead of
// catching errors. Text without a scheme is tried as a mail address first and then as a host name.
QUrl OpenableAddress(const QString &input)
{
    const QString text = input.trimmed();
    // A dot is required, so a single word is refused, and a backslash rules out Windows paths.
    if (text.isEmpty() || !text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('\\')))
        return {};
    // Needs exactly one @ and a domain of at least two labels. A question mark fits neither side,
    // so a mailto text carrying extra parameters such as a subject is refused.
    static const QRegularExpression mail(
        QStringLiteral("^[^@\\s/:?#]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    static const QRegularExpression host(
        QStringLiteral("^(?:[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?\\.)+[A-Za-z](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
                       "(?::[0-9]{1,5})?(?:[/?#]\\S*)?$"));
    QUrl url;
    if (text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        // "mailto:" is seven characters long, so mid(7) is the bare address that the pattern
        // expects.
        if (!mail.match(text.mid(7)).hasMatch())
            return {};
        url = QUrl(QStringLiteral("mailto:") + text.mid(7), QUrl::StrictMode);
    } else if (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
               || text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        url = QUrl(text, QUrl::StrictMode);
        // The pattern starts at the host name, so it is matched against the parsed host and not
        // the whole text. A host without a dot is refused here even if the path contains one.
        if (!url.isValid() || url.host().isEmpty() || !host.match(url.host()).hasMatch())
            return {};
    } else if (mail.match(text).hasMatch()) {
        url = QUrl(QStringLiteral("mailto:") + text, QUrl::StrictMode);
    } else if (host.match(text).hasMatch()) {
        url = QUrl(QStringLiteral("http://") + text, QUrl::StrictMode);
    } else {
        return {};
    }
    const QString scheme = url.scheme().toLower();
    // Last check for all branches. Port 99999 passes the five-digit pattern, but strict parsing
    // rejects it because ports end at 65535.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")
                           && scheme != QLatin1String("mailto")))
        return {};
    return url;
}

bool CustomerEditor::isVendor() const
{
    // Any other value of pbRegim, an empty one included, means customer.
    return pbRegim.compare(QLatin1String("Vendor"), Qt::CaseInsensitive) == 0;
}

QString CustomerEditor::keyColumn() const
{
    return isVendor() ? QStringLiteral("VendorKey") : QStringLiteral("CustomerKey");
}

QString CustomerEditor::numberColumn() const
{
    return isVendor() ? QStringLiteral("VendorNomer") : QStringLiteral("CustomNomer");
}

void CustomerEditor::Load()
{
    pbNeedSave = false;
    m_row = ado::Recordset::create();
    // A new record is opened with key -1, which serves to get the table's columns without asking
    // for an existing row; newRow then adds to that recordset. The table and column names are
    // placed in the SQL text, while the key is bound as a parameter.
    m_row->Open(QStringLiteral("select * from %1 where %2=?").arg(table(), keyColumn()), connection(),
                ado::adOpenKeyset, ado::adLockBatchOptimistic, {pbNew ? -1 : pbInvKey});
    if (pbNew)
        newRow();
    else if (m_row->EOF_())
        throw ado::Error(QStringLiteral("The record is not in the list any more."));

    balance.reset();
    if (!pbNew) {
        const QString view = isVendor() ? QStringLiteral("VendorBalance") : QStringLiteral("CustomerBalance");
        const ado::QueryResult r = connection()->query(
            QStringLiteral("select BalanceDue from %1 where CustomerKey=?").arg(view), {pbInvKey});
        // Both views are filtered by CustomerKey, the vendor one too. Without a row the balance
        // stays unset, which balanceText shows as empty text instead of 0.00.
        if (r.rows > 0)
            balance = Module1::NzDouble(r.value(0, 0));
    }

    parentKey = int(Module1::NzDouble(value(QStringLiteral("Parent"))));
    // A positive Parent marks the record as a branch; 0 means it stands on its own.
    branch = parentKey > 0;
    parentText.clear();
    if (parentKey > 0)
        setParent(parentKey);
}

void CustomerEditor::newRow()
{
    ado::Recordset &rs = *m_row;
    rs.AddNew();
    // Starts at 1, so column 0 is left unset while the other numeric columns get 0 instead of
    // Null.
    for (int i = 1; i < rs.fieldCount(); ++i)
        if (ado::isNumericType(rs.fieldType(i)))
            rs.setValue(i, 0);
    rs.setValue(QStringLiteral("CurrKey"), 1);
}

QVariant CustomerEditor::value(const QString &column) const
{
    // An unknown column gives an invalid variant and setValue ignores it, so one caller can serve
    // both tables even where their columns differ.
    return hasColumn(column) ? m_row->value(column) : QVariant();
}

QString CustomerEditor::text(const QString &column) const
{
    return Module1::NzText(value(column)).toString();
}

bool CustomerEditor::hasColumn(const QString &column) const
{
    return m_row && m_row->fieldIndex(column) >= 0;
}

void CustomerEditor::setValue(const QString &column, const QVariant &v)
{
    if (!hasColumn(column))
        return;
    // A box that shows what a stored row holds changes nothing (an empty box
    // over a Null field is no edit); a new row takes every value given.
    const QVariant old = m_row->value(column);
    // For a new row, validity is compared as well as the value, so an unset field and a set one
    // never count as equal.
    if (pbNew ? old.isValid() == v.isValid() && old == v : RecordWrite::sameAsShown(old, v))
        return;
    m_row->setValue(column, v);
}

int CustomerEditor::maxLength(const QString &column) const
{
    const int i = m_row ? m_row->fieldIndex(column) : -1;
    // Only adVarWChar columns report a length; 0 therefore means that no limit is known, not that
    // the field must be empty.
    if (i < 0 || m_row->fieldType(i) != ado::adVarWChar)
        return 0;
    return m_row->fieldSize(i);
}

QString CustomerEditor::balanceText() const
{
    return balance ? QString::number(*balance, 'f', 2) : QString();
}

void CustomerEditor::setParent(int key)
{
    const ado::QueryResult r = connection()->query(
        QStringLiteral("select FullName from %1 where %2=?").arg(table(), keyColumn()), {key});
    // The key is kept even when no row is found. parentText is then empty, and Save refuses a
    // branch in that state. The branch flag itself is not changed here.
    parentKey = key;
    parentText = r.rows > 0 ? Module1::NzText(r.value(0, 0)).toString() : QString();
}

void CustomerEditor::CopyBillingToShipping()
{
    for (const char *c : AddressColumns) {
        const QString suffix = QLatin1String(c);
        setValue(QStringLiteral("Shipp") + suffix, value(QStringLiteral("Billing") + suffix));
    }
}

QString CustomerEditor::fullName() const
{
    const QString name = text(numberColumn()).trimmed();
    // With parent "Main" and name "North" the result is "Main:North"; without a parent it is just
    // "North".
    if (branch)
        return parentText + QLatin1Char(':') + name;
    return name;
}

// Checks run from cheap to costly and stop at the first failure, with out.focus naming the field
// to correct. Errors from the database are caught and returned in the outcome as critical.
MasterData::SaveOutcome CustomerEditor::Save(const SaveInput &in)
{
    MasterData::SaveOutcome out;
    if (!in.mayEdit) {
        out.message = QStringLiteral("You have no right to edit this ") + mode().toLower() + QLatin1Char('.');
        return out;
    }
    if (text(numberColumn()).trimmed().isEmpty()) {
        out.message = QStringLiteral("Please enter ") + mode() + QStringLiteral(" Name");
        out.focus = numberColumn();
        return out;
    }
    if (branch && (parentKey <= 0 || parentText.trimmed().isEmpty())) {
        out.message = QStringLiteral("Please enter Parent ") + mode() + QStringLiteral(" Name");
        out.focus = QStringLiteral("Parent");
        return out;
    }
    const QString email = text(QStringLiteral("Email")).trimmed();
    // Only customers need an e-mail, because the duplicate check below identifies them by it.
    if (!isVendor() && email.isEmpty()) {
        out.message = QStringLiteral("Please enter ") + mode() + QStringLiteral(" Email");
        out.focus = QStringLiteral("Email");
        return out;
    }
    const QString full = fullName();

    try {
        // Customers are unique by e-mail, vendors by full name (without regard to case).
        const ado::QueryResult same =
            isVendor() ? connection()->query(QStringLiteral("select VendorKey As CustomerKey, FullName from Vendor "
                                                            "where FullName=?"),
                                             {full})
                       : connection()->query(QStringLiteral("select CustomerKey, FullName from Customer where Email=?"),
                                             {email});
        for (qsizetype r = 0; r < same.rows; ++r) {
            // A stored record may find itself. With pbInvKey 7, a match on key 7 is passed over
            // but one on key 12 stops the save. For a new record any match is a duplicate.
            if (pbNew || Module1::NzNumber(same.value(r, 0)).toInt() != pbInvKey) {
                out.title = CustomerEditorTexts::DuplicateTitle;
                out.message = isVendor() ? CustomerEditorTexts::DuplicateName : CustomerEditorTexts::DuplicateEmail;
                out.focus = isVendor() ? numberColumn() : QStringLiteral("Email");
                return out;
            }
        }

        // Trims the text columns, starting after column 0. Only values that really change are set,
        // so clean fields do not become edits.
        for (int i = 1; i < m_row->fieldCount(); ++i) {
            if (!ado::isTextType(m_row->fieldType(i)))
                continue;
            const QVariant v = m_row->value(i);
            if (v.isValid() && !v.isNull() && v.toString() != v.toString().trimmed())
                m_row->setValue(i, v.toString().trimmed());
        }
        setValue(QStringLiteral("FullName"), full);
        if (branch) {
            setValue(QStringLiteral("Sublevel"), 1);
            setValue(QStringLiteral("Parent"), parentKey);
        } else {
            setValue(QStringLiteral("Sublevel"), 0);
            setValue(QStringLiteral("Parent"), 0);
        }
        // Falls back to currency 1, the same value newRow starts with.
        setValue(QStringLiteral("CurrKey"), in.currencyKey > 0 ? in.currencyKey : 1);
        setValue(QStringLiteral("TemplateKey"), in.templateKey);
        setValue(QStringLiteral("UserKey"), Module1::CurrentUserKey);
        QDateTime now = QDateTime::currentDateTime();
        // Drops the milliseconds, so 14:05:09.873 is stored as 14:05:09.
        now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        setValue(QStringLiteral("DateEdit"), now);

        // Only the fields changed here, each while it still holds what was
        // loaded (the user and date of the edit are this save's own); a new
        // row is added whole.
        const QString loaded = Module1::NzText(m_row->Fields(QStringLiteral("FullName")).OriginalValue()).toString();
        RecordWrite::writeChanged(*m_row, table(), keyColumn(),
                                  loaded.trimmed().isEmpty() ? QStringLiteral("The ") + mode().toLower()
                                                             : mode() + QStringLiteral(" \"") + loaded + QLatin1Char('"'),
                                  {QStringLiteral("UserKey"), QStringLiteral("DateEdit")});
    } catch (const ado::Error &e) {
        pbNeedSave = false;
        out.message = e.description();
        out.title = mode();
        out.critical = true;
        return out;
    }
    // Read after the write, so that a new row's key is the one now in the recordset.
    pbInvKey = Module1::NzNumber(m_row->value(keyColumn())).toInt();
    pbInvNomer = full;
    pbNeedSave = true;
    // Sent only after a successful write, so listeners are not told of a save that failed.
    DocumentChanges::notify(isVendor() ? QStringLiteral("Vendor") : QStringLiteral("Customer"));
    out.saved = true;
    return out;
}
