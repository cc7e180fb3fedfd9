#pragma once

#include "platform/ado/Recordset.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

// The rules of the small reference record dialogs: customer, vendor and job
// types, sales tax codes, payment terms, payment methods, locations, shipping
// methods, currencies and accounts. Each edits one row of its table; the
// window binds its boxes to the row held here (value/setValue) and calls
// Save, which checks the name, builds the full name of a hierarchical record,
// refuses a name another row already has, and stores the fields changed
// (each only while it still holds what was loaded: a field another
// workstation changed meanwhile refuses the save, nothing written). Texts are
// trimmed before they are stored, and a new row's key is the one its insert
// produced, so the record is always found again.
namespace MasterData {

enum class ReferenceKind {
    CustomerType,
    VendorType,
    JobType,
    SalesTaxCode,
    PaymentTerms,
    PaymentMethod,
    Warehouse,
    ShipVia,
    Currency,
    Account,
};

// What a kind is made of: its table, its name column, the column that must be
// unique, and the texts of its refusals.
struct ReferenceSpec
{
    QString table;
    QString nameColumn;
    QString uniqueColumn;     // empty: no uniqueness check
    QString title;            // the dialog's title
    bool newPrefix = true;    // "New " + title for a new row
    QString blankMessage;
    QString blankTitle;
    QString duplicateMessage;
    QString duplicateTitle;
};
const ReferenceSpec &specOf(ReferenceKind kind);

// The outcome of Save: stored, or the refusal to show and the box to focus.
struct SaveOutcome
{
    bool saved = false;
    QString message;
    QString title;
    QString focus;            // column of the box that takes the focus
    bool critical = false;    // a database error rather than a refusal
};

// The parent chosen in a dialog with a parent list: set when the parent
// box is ticked and an entry after the first one is chosen (the first
// entry of the list cannot be made a parent).
struct ReferenceParent
{
    bool chosen = false;
    int key = 0;
    QString fullName;
};
// The currency's exchange rate box and symbol position, the account's
// type text; ignored by the other kinds.
struct ReferenceExtra
{
    QString rateText;
    int symbolPos = 0;
    QString accountType;
    bool accountSubaccount = false;
    QString accountParent;
};

class ReferenceRecord
{
public:
    explicit ReferenceRecord(ReferenceKind kind) : m_kind(kind) {}

    // Public members of the dialogs.
    int pbKey = 0;
    bool pbNew = false;
    bool pbOK = false;
    QString pbText;           // pbTerm of the payment term dialog

    ReferenceKind kind() const { return m_kind; }
    const ReferenceSpec &spec() const { return specOf(m_kind); }

    // Opens the row of pbKey, or adds a new row with its defaults (pbNew).
    // Throws ado::Error.
    void Load();
    bool isLoaded() const { return m_row != nullptr; }

    QVariant value(const QString &column) const;
    QString text(const QString &column) const;
    void setValue(const QString &column, const QVariant &value);
    // Declared size of a text column (0 when it has none).
    int maxLength(const QString &column) const;
    // True for a column of a number or flag type.
    bool isNumeric(const QString &column) const;
    // A number typed into a box: whole-number columns take it rounded.
    void setNumber(const QString &column, double number);

    using Parent = ReferenceParent;
    // The full name the save builds for a hierarchical kind.
    QString fullName(const Parent &parent) const;

    using Extra = ReferenceExtra;

    SaveOutcome Save(const Parent &parent = {}, const Extra &extra = {});

private:
    void newRow();
    bool taken(const QString &column, const QString &value) const;
    // The record as its refusals name it.
    QString recordName() const;

    ReferenceKind m_kind;
    ado::RecordsetPtr m_row;
};

// Account types are stored without blanks ("AccountsReceivable") and shown
// with a blank before each capital after the first.
QString StoredAccountType(const QString &shown);

// The account types the type list offers: the distinct non-empty stored
// types, shown with blanks.
QStringList AccountTypeChoices();

// True when text holds a number (in the user's or the C locale); the number in *value.
bool ReadNumber(const QString &text, double *value);

}
