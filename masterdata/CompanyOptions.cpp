/*
 * Handles two kinds of company settings: key and value options in an INI file, and one database
 * row edited through CompanyRecord. The INI functions share a single table of keys and defaults.
 * For the row, Load must come first, because the other methods work on the recordset it opens;
 * setValue then collects edits in memory until Save writes them or Cancel drops them. A new
 * password travels separately in m_newPassword and enters the row only during Save.
 */
#include "masterdata/CompanyOptions.h"
#include "platform/ado/Transaction.h"

#include "core/Encryption.h"
#include "core/Module1.h"
#include "core/RecordWrite.h"
#include "database/schema/Schema.h"
#include "platform/Desktop.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/Connection.h"

#include <QStandardPaths>

namespace MasterData {

namespace {

const QString companyFormSection = QStringLiteral("CompanyForm");
const QString accountKey = QStringLiteral("Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001");

// The value is read as a variant and turned into text, so one that has no text form comes back as
// an empty string.
QString registryText(const QString &name)
{
    return modReg::GetRegistryString(QStringLiteral("HKEY_CURRENT_USER"), accountKey, name).toString();
}

// Throws instead of returning a null pointer, so callers can use the result without testing it.
ado::ConnectionPtr companyConnection()
{
    if (!Module1::mConn)
        throw ado::Error(QStringLiteral("Database connection is lost"));
    return Module1::mConn;
}

}

QString defaultThunderbirdPath()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("thunderbird"));
    return found.isEmpty() ? QStringLiteral("/usr/bin/thunderbird") : found;
}

const QList<CompanyFormKey> &companyFormKeys()
{
    // Built once, on first use, and shared afterwards. The search for the Thunderbird program
    // therefore runs once here, and a changed search path shows in this default only after a
    // restart.
    static const QList<CompanyFormKey> keys = [] {
        QList<CompanyFormKey> k;
        k << CompanyFormKey{QStringLiteral("CalcMethod0"), QStringLiteral("Manual")};
        for (int i = 1; i <= 4; ++i)
            k << CompanyFormKey{QStringLiteral("CalcMethod%1").arg(i), QStringLiteral("% Markup from Cost")};
        k << CompanyFormKey{QStringLiteral("RoundSales"), QString()};
        const char *percents[] = {"0", "10", "15", "20", "30"};
        // Pairs the names with the array by index: Perc0 gets "0", Perc1 gets "10" and Perc4 gets
        // "30". The loop bound and the array length must change together.
        for (int i = 0; i <= 4; ++i)
            k << CompanyFormKey{QStringLiteral("Perc%1").arg(i), QLatin1String(percents[i])};
        for (const char *key : {"TaxShipping", "NegativeStock", "LockNumber", "LockItemCode", "OutLook", "Thunderbird"})
            k << CompanyFormKey{QLatin1String(key), QStringLiteral("0")};
        k << CompanyFormKey{QStringLiteral("ThunderbirdPath"), defaultThunderbirdPath()};
        for (const char *key : {"ShowVendorPrice", "ShowSalesPrice", "ShowSalesPrice2", "ShowSalesPrice3",
                                "ShowSalesPrice4", "ShowSalesPricePO"})
            k << CompanyFormKey{QLatin1String(key), QStringLiteral("1")};
        k << CompanyFormKey{QStringLiteral("AutoBackup"), QStringLiteral("0")}
          << CompanyFormKey{QStringLiteral("FileBackup"), QString()}
          << CompanyFormKey{QStringLiteral("ExistedProduct"), QStringLiteral("0")};
        const char *names[] = {"Vendor price", "Sales price", "Sales price 2", "Sales price 3", "Sales price 4"};
        for (int i = 0; i <= 4; ++i)
            k << CompanyFormKey{QStringLiteral("PriceName%1").arg(i), QLatin1String(names[i])};
        k << CompanyFormKey{QStringLiteral("VAT"), QStringLiteral("0")}
          << CompanyFormKey{QStringLiteral("DontReplicate"), QStringLiteral("0")}
          << CompanyFormKey{QStringLiteral("PageSize"), QStringLiteral("200")}
          << CompanyFormKey{QStringLiteral("DontAllowWithoutGroup"), QStringLiteral("0")};
        return k;
    }();
    return keys;
}

QString companyFormDefault(const QString &key)
{
    // The comparison is case-sensitive, and an unknown key yields an empty string rather than an
    // error.
    for (const CompanyFormKey &k : companyFormKeys())
        if (k.key == key)
            return k.defaultValue;
    return {};
}

QString readCompanyForm(const QString &key)
{
    return modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), companyFormSection, key,
                                companyFormDefault(key));
}

void writeCompanyForm(const QString &key, const QString &value)
{
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), companyFormSection, key, value);
}

int sharedPageSize(const QString &text)
{
    bool ok = false;
    const int size = text.trimmed().toInt(&ok);
    // No upper limit applies. " 50 " gives 50 and "5" gives 5, while "4", an empty text and "12.5"
    // all give 200, the last because toInt rejects a fraction.
    return ok && size >= 5 ? size : 200;
}

void CompanyRecord::Load()
{
    // A password typed before a reload must not be saved with the row opened now.
    m_newPassword.clear();
    m_row = ado::Recordset::create();
    // With batch optimistic locking, changed fields stay in the recordset until a batch update,
    // which is what lets Cancel drop them.
    m_row->Open(QStringLiteral("select * from Company "), companyConnection(), ado::adOpenKeyset,
                ado::adLockBatchOptimistic);
    ado::Recordset &rs = *m_row;
    // Set before any setValue call, because setValue compares differently for a new row and a
    // stored one.
    m_new = rs.EOF_();
    // Fills only blank mail fields, so an address or server already in the row wins over the
    // registry.
    const auto fillMail = [this] {
        if (text(QStringLiteral("Smtp")).trimmed().isEmpty())
            setValue(QStringLiteral("Smtp"), registryText(QStringLiteral("SMTP Server")));
        if (text(QStringLiteral("Email")).trimmed().isEmpty())
            setValue(QStringLiteral("Email"), registryText(QStringLiteral("SMTP Email Address")));
    };
    if (m_new) {
        rs.AddNew();
        // Numeric columns start at 0 rather than Null. CompanyKey is skipped and stays unset in
        // the new row.
        for (int i = 0; i < rs.fieldCount(); ++i) {
            if (ado::isNumericType(rs.fieldType(i)) && rs.fieldName(i).compare(QLatin1String("CompanyKey"), Qt::CaseInsensitive) != 0)
                rs.setValue(i, 0);
        }
        setValue(QStringLiteral("CompanyNomer"), QStringLiteral("01"));
        setValue(QStringLiteral("BarCode"), 2);
        setValue(QStringLiteral("DataProvider"), 2);
        setValue(QStringLiteral("DecimalQty"), 0);
        fillMail();
        return;
    }
    // A blank TaxHead selects this branch. Storing the schema version in it means the next Load of
    // the row passes the branch by.
    if (text(QStringLiteral("TaxHead")).trimmed().isEmpty()) {
        // A row of an older program: the version and the decimals are
        // stored at once.
        setValue(QStringLiteral("TaxHead"), Schema::version());
        setValue(QStringLiteral("BarCode"), 2);
        setValue(QStringLiteral("DataProvider"), 2);
        setValue(QStringLiteral("DecimalQty"), 0);
        fillMail();
        Module1::CompanyEmail = text(QStringLiteral("Email"));
        Module1::CompanySMTP = text(QStringLiteral("Smtp"));
        // Written here and not in Save, so a later Cancel does not undo these values.
        rs.UpdateBatch();
    }
}

QVariant CompanyRecord::value(const QString &column) const
{
    return m_row->value(column);
}

QString CompanyRecord::text(const QString &column) const
{
    return Module1::NzText(m_row->value(column)).toString();
}

void CompanyRecord::setValue(const QString &column, const QVariant &value)
{
    // A box that shows what the row holds changes nothing: an empty box over
    // a Null field is no edit, and is not written over what another
    // workstation stores meanwhile.
    // A new row takes every value given.
    const QVariant old = m_row->value(column);
    // On a new row, an equal value is skipped only if it is not null; a null is always passed on.
    // On a stored row, RecordWrite::sameAsShown decides whether the value counts as an edit.
    if (m_new ? old == value && !value.isNull() : RecordWrite::sameAsShown(old, value))
        return;
    m_row->setValue(column, value);
}

int CompanyRecord::textSize(const QString &column) const
{
    const int i = m_row->fieldIndex(column);
    // A column that does not exist also gives 0, the same answer as one that is not text.
    if (i < 0 || !ado::isTextType(m_row->fieldType(i)))
        return 0;
    return m_row->fieldSize(i);
}

bool CompanyRecord::hasStoredPassword() const
{
    // The Type column holds the enciphered password, as Save writes it there.
    return !text(QStringLiteral("Type")).isEmpty();
}

void CompanyRecord::copyBillingToShipping()
{
    for (int i = 1; i <= 4; ++i) {
        try {
            // Goes through setValue, so a shipping line that already matches does not become an
            // edit. The try block sits inside the loop so that each line fails on its own.
            setValue(QStringLiteral("ShippAddress%1").arg(i), value(QStringLiteral("BillingAddress%1").arg(i)));
        } catch (const ado::Error &e) {
            // One line that cannot be copied does not stop the next; the box
            // keeps what it had, and the log says why.
            qWarning("Company: address line %d was not copied: %s", i, e.what());
        }
    }
}

CompanyRecord::Outcome CompanyRecord::Save(bool fifo)
{
    Outcome out;
    // Tested before the row or the database is touched. The limit counts characters of the typed
    // password, not of its enciphered form.
    if (m_newPassword.size() > SmtpPasswordMaxLength) {
        out.message = QStringLiteral("The password is too long: at most %1 characters.").arg(SmtpPasswordMaxLength);
        return out;
    }
    const ado::ConnectionPtr cn = companyConnection();
    try {
        // TaxRate carries the costing choice: 1 for FIFO, 0 otherwise.
        setValue(QStringLiteral("TaxRate"), fifo ? 1 : 0);
        if (!m_newPassword.isEmpty())
            setValue(QStringLiteral("Type"), Module1::EncipherSetting(m_newPassword, Encryption::SettingsKey()));
        // The row and the warehouse name must change together. An error thrown before commit skips
        // it and lands in the catch below, where m_newPassword is kept, so the user can try again
        // without retyping.
        ado::Transaction transaction(cn);
        // Only the fields changed here, each while it still holds what was
        // loaded; a new row is added whole.
        RecordWrite::writeChanged(*m_row, QStringLiteral("Company"), QStringLiteral("CompanyKey"),
                                  QStringLiteral("The company's data"));
        // Location 1 takes the company's name as it is stored now: another
        // workstation's name where this one left the name alone.
        const QVariant stored = cn->scalar(QStringLiteral("select CompanyName from Company order by CompanyKey"));
        cn->Execute(QStringLiteral("Update Warehouse Set WarehouseName=?,FullName=? where PKey=1"),
                    {Module1::NzText(stored).toString(), QStringLiteral("_Company")});
        transaction.commit();
    } catch (const ado::Error &e) {
        out.message = e.description();
        return out;
    }
    // The row now exists in the database, so later setValue calls must compare it as a stored one.
    m_new = false;
    m_newPassword.clear();
    out.saved = true;
    // The row is read again: the fields this workstation left alone show
    // what another one stored meanwhile.
    try {
        m_row->Requery();
    } catch (const ado::Error &e) {
        // Only logged, because the data is already committed and the outcome must still report
        // success.
        qWarning("Company: the row was not read again after its save: %s", e.what());
    }
    return out;
}

void CompanyRecord::Cancel()
{
    // m_row is null if Load never ran, and state 0 is a closed recordset; neither has edits to
    // drop.
    if (m_row && m_row->State() != 0) {
        try {
            m_row->CancelBatch();
        } catch (const ado::Error &e) {
            // Nothing was written; the row is read again when the window opens.
            qWarning("Company: the edits were not dropped: %s", e.what());
        }
    }
    m_newPassword.clear();
}

}
