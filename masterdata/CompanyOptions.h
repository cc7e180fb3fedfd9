#pragma once

#include "platform/ado/Recordset.h"

#include <QList>
#include <QString>
#include <QVariant>

// The company options: the single Company row (the business's own data, mail
// server and account, decimals, costing and receiving rules, notes) and the
// program-wide options of section [CompanyForm] of Kestrova.ini.
namespace MasterData {

// One key of [CompanyForm] with the default its readers pass.
struct CompanyFormKey
{
    QString key;
    QString defaultValue;
};
// Every key, in the order the company window writes them.
const QList<CompanyFormKey> &companyFormKeys();
QString companyFormDefault(const QString &key);
QString readCompanyForm(const QString &key);
void writeCompanyForm(const QString &key, const QString &value);
// The mail program started for "Send emails via Thunderbird": the one on the
// search path, else its usual place.
QString defaultThunderbirdPath();
// The shared page size from the box's text: a whole number, 200 below 5.
int sharedPageSize(const QString &text);

// The longest password the Company row can keep enciphered.
inline constexpr int SmtpPasswordMaxLength = 120;

// The Company row being edited. Load opens it, seeding a missing row (written
// only by Save) or a row of an older program (written back at once); the
// window's boxes read and write its columns; Save writes the fields changed
// and names location 1 after the company in one transaction.
class CompanyRecord
{
public:
    // Opens the row; throws ado::Error.
    void Load();
    bool isNew() const { return m_new; }

    QVariant value(const QString &column) const;
    QString text(const QString &column) const;
    void setValue(const QString &column, const QVariant &value);
    // The defined size of a text column (0 for other columns).
    int textSize(const QString &column) const;

    // The SMTP password is never shown back: a password typed here replaces
    // the stored one (enciphered); none typed keeps it.
    bool hasStoredPassword() const;
    void setNewPassword(const QString &password) { m_newPassword = password; }

    // Copies billing address lines 1 to 4 onto the shipping lines.
    void copyBillingToShipping();

    struct Outcome
    {
        bool saved = false;
        QString message;
    };
    // Writes the fields changed here (TaxRate 1 for FIFO), each only while
    // it still holds what was loaded, and names location 1 after the
    // company's stored name; then reads the row again. A failure, or a field
    // another workstation changed meanwhile, leaves the database as it was
    // and keeps the edits.
    Outcome Save(bool fifo);
    // Forgets the edits not saved.
    void Cancel();

private:
    ado::RecordsetPtr m_row;
    bool m_new = false;
    QString m_newPassword;
};

}
