#pragma once

#include "editionimport/copy/KeyFinders.h"
#include "editionimport/source/SourceDatabase.h"
#include "platform/ado/Connection.h"

#include <QDateTime>
#include <QString>
#include <functional>

// Copying a whole database of a sibling edition into this program's database,
// and merging a database file of this program into a server database.
//
// Every run writes in one transaction of the destination connection: it is
// all or nothing. Rows keep the key of their source row (UserKey of masters
// and documents, ListID of locations and payment terms), and references
// between rows are translated through the key pairs that each step adds as it
// writes (KeyFinders), in this order of steps:
//
//   Pelkin   1 Company  2 Warehouse  3 PaymentTerms  4 Vendor  5 Customer
//            6 Product  7 Invoice  8 InvoiceDetail  9 Receiver
//            10 ReceiverDetail  11 Payment  12 PaymentDetail
//   Morlen   1 Company  2 Location→Warehouse  3 Vendor  4 Customer  5 Product
//            6 SOrder  7 OrderDetail  8 Invoice  9 InvoiceDetail  10 POrder
//            11 POrderDetail  12 Receiver  13 ReceiverDetail  14 PaymentVen
//            15 PaymentDetailVen  16 Payment  17 PaymentDetail
//   Merge    markers in the order they run: 1 company, 2 locations, 3 terms,
//            13 the shop's lists and users, 4 vendors, 5 customers, 6 items
//            (with compositions and pictures), 14 estimates, 15 sales orders,
//            16 purchase orders (each with its lines), 7 to 10 invoices,
//            sales receipts, work orders, transfers and their lines,
//            11 item receipts, 17 payments, 18 vendor payments, 19 return
//            tickets and their links, 20 last numbers and the log
namespace EditionImport {

enum class Target {
    DatabaseFile,   // every value copied as it is, Null included
    ServerDatabase, // Null values leave the column's default; marked columns read through the readers
};

struct RunOptions
{
    Target target = Target::DatabaseFile;
    QDateTime now = QDateTime::currentDateTime();
    // Told the step (or merge marker) and its progress text before each step,
    // and again every few hundred rows (text empty); the window keeps
    // responding from there.
    std::function<void(int step, const QString &text)> progress;
    // When given: the items brought over without their bar code, because an
    // item brought over before them or one of the destination holds it
    // ("full name (code)"; a bar code belongs to one item only), added to
    // as the run goes; what it holds counts once the run has succeeded.
    QStringList *barCodesLeftOut = nullptr;
    // When given: what the merge into a server database could not bring
    // over whole, in the program's words (a payment's part paid on a
    // document the file does not hold …), added to as the run goes.
    QStringList *notBroughtOver = nullptr;
};

// The error of a run, with the step (or merge marker) it stopped at.
class RunError : public ado::Error
{
public:
    RunError(const QString &description, int step) : ado::Error(description), m_step(step) {}
    int step() const { return m_step; }

private:
    int m_step;
};

// Copies a Pelkin or Morlen database into the destination in one
// transaction; throws RunError (the destination as it was) on failure.
void runPelkin(ado::Connection &destination, const SourceDatabase &source, const RunOptions &options);
void runMorlen(ado::Connection &destination, const SourceDatabase &source, const RunOptions &options);
// Merges a database file of this program into a server database in one
// transaction; throws RunError whose step is the marker reached. A document
// whose number another kind of document holds in the destination (numbers are
// unique there) is brought over under the next free number and named in the
// list returned ("transfer 1001 as 1002"); a later run finds it again by its
// kind, source key and date and updates it under that number.
// Its progress reports give the step's place in the run (1 to kMergeSteps),
// while an error names the step's marker.
QStringList mergeIntoServer(ado::Connection &destination, const SourceDatabase &source, const RunOptions &options);
inline constexpr int kMergeSteps = 20;

// What the merge does with each table of the schema (every table is listed):
// the natural key a row is found by on the server (for lines, their
// document's number or key) and how the table is brought over.
struct MergeTable
{
    QString table;
    QStringList natural;
    QString how;
};
const QList<MergeTable> &mergeTables();
// The columns holding another row's key (table, column, the table whose key
// it is): the merge writes them with the server's keys. Links whose table
// depends on the row (an invoice's OrdKey, a payment line's InvKey) are not
// listed; the merge translates them where it writes the row.
struct MergeReference
{
    QString table, column, target;
};
const QList<MergeReference> &mergeReferences();

// The Morlen rule for numeric vendor and customer numbers: the trimmed number,
// one blank and as much of the company name as fits in `width` characters.
bool isNumericNumber(const QString &number);
QString numericNumber(const QString &number, const QVariant &companyName, int width);

// The administrator of a source database (its Company row), and whether a
// typed name and password are his: a stored hash of this program is checked
// as the login checks it, a password of a sibling edition (kept as its text)
// by its trimmed text; names are compared ignoring case and blanks around.
struct SourceAdmin
{
    QString name;
    QString password; // as stored in the source
    bool required() const { return !password.trimmed().isEmpty(); }
};
SourceAdmin sourceAdmin(const SourceDatabase &source);
bool checkSourceAdmin(const SourceAdmin &admin, const QString &typedName, const QString &typedPassword);
// What the new database stores for that administrator's password: this
// program's hash ("" for none; a stored hash stays as it is).
QString storedAdminPassword(const QString &sourcePassword);

}
