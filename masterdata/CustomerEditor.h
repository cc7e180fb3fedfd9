#pragma once

#include "masterdata/ReferenceRecord.h"
#include "platform/ado/Recordset.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <optional>

// The rules of the customer and vendor editor CustDet: one row of Customer
// or of Vendor (the same columns, but the vendor's number column is
// VendorNomer and its key VendorKey). The window binds its boxes to the row
// held here and calls Save, which checks the name, the parent of a branch or
// job and (for customers) the e-mail, builds the full name, refuses an e-mail
// (customers) or full name (vendors) that another record has, and stores the
// row with its texts trimmed. A new record's key is the one its insert made.
//
// Life of one editor:
//   Load      the stored row or a new one (numbers 0, home currency), the
//             balance, the parent's full name
//   edits     setValue on the row; setParent / clearParent for a branch or job
//   Save      checks (refusal: nothing written) → one batch update → pbInvKey,
//             pbInvNomer and pbNeedSave
namespace CustomerEditorTexts {
inline const QString DuplicateTitle = QStringLiteral("Customer Number");
inline const QString DuplicateEmail = QStringLiteral("This  Email is already in use.") + QChar(u'\r')
    + QStringLiteral(" Please use another Email.");
inline const QString DuplicateName = QStringLiteral("This  Name is already in use.") + QChar(u'\r')
    + QStringLiteral(" Please use another Name.");
inline const QString NewStatus = QStringLiteral("Nem client");
inline const QString EditStatus = QStringLiteral("Edit client information");
}

// The fixed job status list: text and stored number.
const QList<QPair<QString, int>> &JobStatuses();

// The address a double-click on a box may open: an http, https or mailto
// address (a bare "www." or "name@host" text made into one); an empty URL for
// anything else, so that no path or program from a record is ever started.
QUrl OpenableAddress(const QString &text);

class CustomerEditor
{
public:
    QString pbRegim = QStringLiteral("Customer");
    int pbInvKey = -1;
    bool pbNew = false;
    bool pbNeedSave = false;
    QString pbInvNomer;
    int pbCustomer = -1;

    bool isVendor() const;
    // "Customer" or "Vendor".
    QString mode() const { return isVendor() ? QStringLiteral("Vendor") : QStringLiteral("Customer"); }
    QString table() const { return mode(); }
    QString keyColumn() const;
    QString numberColumn() const;

    // Opens the record (pbNew: a new row with its defaults). Throws ado::Error.
    void Load();
    bool isLoaded() const { return m_row != nullptr; }

    QVariant value(const QString &column) const;
    QString text(const QString &column) const;
    void setValue(const QString &column, const QVariant &value);
    int maxLength(const QString &column) const;
    bool hasColumn(const QString &column) const;

    // The balance due; none when the balance view has no row for the record.
    std::optional<double> balance;
    // "0.00" formatting of the balance (empty when there is none).
    QString balanceText() const;
    // A balance below 0 is shown in red.
    bool balanceRed() const { return balance && *balance < 0; }

    // "Branch/Job" and its parent record.
    bool branch = false;
    int parentKey = 0;
    QString parentText;
    void setParent(int key);

    // "=>": billing address columns copied to the shipping ones.
    void CopyBillingToShipping();

    struct SaveInput
    {
        int currencyKey = 0;      // 0: none chosen (the home currency is stored)
        int templateKey = 0;
        bool mayEdit = true;
    };
    MasterData::SaveOutcome Save(const SaveInput &input);

    // The full name the save builds (parent's full name ":" name for a branch).
    QString fullName() const;

private:
    void newRow();

    ado::RecordsetPtr m_row;
};
