/*
 * Declares the whole database as data and renders it as SQL for a SQLite file or a PostgreSQL
 * server. Chained builder calls describe each table, build() collects the results in one list, and
 * tables() builds that list on first use, telling the data layer about spellings, text sizes and
 * date columns as it does so. The look-ups, the index lists and the script writers all read that
 * one cached list, so a change to a table reaches each of them. Two initialisers near the end run
 * as the program loads and hand the data layer functions to call for names and sizes. Tables and
 * indexes go into one script, triggers into another.
 */
#include "database/schema/Schema.h"

#include "core/DocumentRevision.h"
#include "database/views/ViewCatalogue.h"
#include "platform/ado/Connection.h"
#include "platform/ado/TextChecks.h"

namespace Schema {

namespace {

// Sizes of text columns: document numbers and codes, names and address lines.
constexpr int kNumber = 50;
// The size a text column gets when its declaration names none. Sizes count as limits only through
// the registration in tables(), since neither engine holds a text column to its declared length.
constexpr int kName = 250;

// Builder for one Table. Each call appends to m_table and returns the builder itself, so a
// declaration reads as one chain, and the order of the column calls becomes the order of the
// columns in the database. Index calls only record column names as given and do not check that the
// column exists, so a misspelt name comes to light when the CREATE INDEX statement is run.
class T
{
public:
    explicit T(const QString &name) { m_table.name = name; }
    // Reopens a finished table to add to it, as build() does to give Invoice and InvoiceDetail
    // indexes that the other tables of the same layout do not have. It works on a copy, so the
    // table passed in keeps its own lists.
    explicit T(const Table &table) : m_table(table) {}

    // A key column carries no size, default or NOT NULL mark, because columnDefinition() stops
    // after its type. keyColumn() reports the first one, so a table needs exactly one.
    T &key(const QString &n) { return add(n, Type::Key); }
    // Defaults are SQL text, pasted as they stand after DEFAULT. Numbers are therefore written 0
    // or 1, while an empty text must be given as two single quotes; an empty string passed here
    // means that no DEFAULT clause is written at all.
    T &integer(const QString &n, const QString &def = QStringLiteral("0")) { return add(n, Type::Integer, 0, def); }
    T &money(const QString &n, const QString &def = QStringLiteral("0")) { return add(n, Type::Money, 0, def); }
    T &flag(const QString &n, const QString &def = QStringLiteral("0")) { return add(n, Type::Flag, 0, def); }
    // Without a default a row that leaves the column out holds Null, not an empty text. Columns
    // that must never be Null pass the quoted empty text and add notNull().
    T &text(const QString &n, int size = kName, const QString &def = {}) { return add(n, Type::Text, size, def); }
    T &memo(const QString &n, const QString &def = {}) { return add(n, Type::Memo, 0, def); }
    T &date(const QString &n) { return add(n, Type::Date); }
    T &picture(const QString &n) { return add(n, Type::Picture); }
    // prefix + from .. prefix + to, e.g. BillAddress1 .. BillAddress5
    T &texts(const QString &prefix, int from, int to, int size = kName)
    {
        // Both ends are included: ShipTo with 1 and 5 appends ShipTo1 to ShipTo5, five columns in
        // that order. When from is greater than to nothing is added.
        for (int i = from; i <= to; ++i)
            text(prefix + QString::number(i), size);
        return *this;
    }
    T &flags(const QStringList &names)
    {
        // Each name becomes a column of its own with default 0, in list order. A name given twice
        // would make two columns of the same name, and the CREATE TABLE statement would fail.
        for (const QString &n : names)
            flag(n);
        return *this;
    }
    // The counters of a document header (DocumentRevision): Revision, and
    // PaidRevision where payments apply to the document.
    T &counters(bool paid)
    {
        // Default 0 together with NOT NULL lets an insert leave the counter out and still gives it
        // a number to count from; a Null would stay Null however often one was added to it.
        integer(QString(DocumentRevision::RevisionColumn)).notNull();
        if (paid)
            integer(QString(DocumentRevision::PaidColumn)).notNull();
        return *this;
    }
    // The last column added may hold no Null.
    T &notNull()
    {
        // Works on whichever column was appended last, so the call must follow its column directly
        // and needs at least one column to exist. Index calls in between do not change which
        // column that is. On a key column the mark would have no effect on the SQL.
        m_table.columns.last().notNull = true;
        return *this;
    }
    T &index(const QString &column, bool unique = false)
    {
        // The name is made of table and column, for example Ind_Invoice_Status. Index names share
        // one namespace per schema in both engines, so the table's name has to be part of it.
        m_table.indexes.append({QStringLiteral("Ind_%1_%2").arg(m_table.name, column), {column}, unique, {}});
        return *this;
    }
    // An index on several columns, named after the ones it is searched by
    // (`key`, leading); the columns after them carry values that queries
    // read from the index alone.
    T &index(const QStringList &key, const QStringList &carried)
    {
        // Key and carried columns become one ordinary column list, key first. With InvKey as key
        // and Payment, Status, PaymentNomer and PaidAmount carried, the index on PaymentDetail is
        // named Ind_PaymentDetail_InvKey and holds all five columns. Only the key goes into the
        // name, so two indexes of one table with the same key would clash, and so would this form
        // with a single key beside the plain form on that column.
        m_table.indexes.append({QStringLiteral("Ind_%1_%2").arg(m_table.name, key.join(QLatin1Char('_'))), key + carried, false, {}});
        return *this;
    }
    // A server database's hash index on one column, named Hash_<table>_<column>.
    T &serverHashIndex(const QString &column)
    {
        // Kept in a list apart from the ordinary indexes, which createStatements() reads for
        // PostgreSQL only. The Hash_ prefix lets a column have a b-tree and a hash index side by
        // side without a clash of names.
        m_table.hashIndexes.append({QStringLiteral("Hash_%1_%2").arg(m_table.name, column), {column}, false, {}});
        return *this;
    }
    // A long text column searched by equality: a b-tree index on a database
    // file, a hash index on a server, whose b-tree entries have a size limit
    // that a long text would pass (and its row be refused).
    T &equalityIndex(const QString &column)
    {
        // The last value marks this index as file-only, so createStatements() skips it on a
        // server, where the hash index added next takes its place. Each database thus gets one
        // index for the column, never both.
        m_table.indexes.append({QStringLiteral("Ind_%1_%2").arg(m_table.name, column), {column}, false, {}, true});
        return serverHashIndex(column);
    }
    // The document number of a header table: one row per number not blank.
    T &uniqueNumber(const QString &column)
    {
        // The order matters: the call appends the unique index, and the next line then marks the
        // last index of the list. An index appended between the two would get the mark instead,
        // and numberIndexes() would report the wrong one.
        uniqueWhenNotBlank(column);
        m_table.indexes.last().documentNumber = true;
        return *this;
    }
    // A text column whose every value not blank is held by one row only.
    T &uniqueWhenNotBlank(const QString &column)
    {
        // The condition leaves blank rows out of the index, so any number of them may exist. Null
        // rows are left out as well, because comparing Null with an empty text is not true. Text
        // columns compare without regard to case, so A-10 and a-10 count as the same value and the
        // second is refused. A search that does not rule out blanks cannot use this partial index,
        // which is what the plain index beside it is for.
        m_table.indexes.append({QStringLiteral("Uni_%1_%2").arg(m_table.name, column), {column}, true,
                                QStringLiteral("%1 <> ''").arg(column)});
        return *this;
    }
    // Lets a finished chain be appended to a list of tables directly. It hands out a copy, so
    // calls made on the builder afterwards do not reach a table already in the list.
    operator Table() const { return m_table; }

private:
    T &add(const QString &n, Type type, int size = 0, const QString &def = {})
    {
        // Every column goes through here. The arguments are stored unchecked: a size matters for
        // text columns only, and the default reaches the SQL exactly as written.
        Column c;
        c.name = n;
        c.type = type;
        c.size = size;
        c.defaultValue = def;
        m_table.columns.append(c);
        return *this;
    }
    Table m_table;
};

// Invoice, SOrder and Estimate share one layout. The one-step invoice copies
// the columns in positions 2 to 20 and 31 to 48 from the sales order by name,
// so the layout keeps in those positions what an invoice takes over from its
// order (party, addresses, terms, amounts, taxes, comments), and in positions
// 21 to 30 and from 49 on what it must not inherit or sets itself (kind,
// status, dates, links, payments, identifiers, location, currency).
Table salesHeader(const QString &name)
{
    // The numbers beside the columns are what Table::position() returns, counted from 0 for
    // InvKey. A column inserted before position 49 moves all that follow, and with them the ranges
    // the one-step invoice copies: put in after Customer, for example, it would push Signature
    // from 20 to 21, out of the copied range. A column that needs no fixed place belongs after
    // Comments. InvNomer gets two indexes, a plain one over all rows and the partial unique one
    // over rows with a number.
    return T(name)
        .key(QStringLiteral("InvKey"))                    // 0
        .text(QStringLiteral("InvNomer"), kNumber)        // 1
        .integer(QStringLiteral("Customer"))              // 2
        .texts(QStringLiteral("BillAddress"), 1, 5)       // 3-7
        .texts(QStringLiteral("ShipTo"), 1, 5)            // 8-12
        .text(QStringLiteral("POrder"), kNumber)          // 13
        .text(QStringLiteral("FOB"), kNumber)             // 14
        .integer(QStringLiteral("ShipMethod"))            // 15
        .integer(QStringLiteral("TermPkey"))              // 16
        .text(QStringLiteral("Terms"), kName)             // 17
        .text(QStringLiteral("Salesperson"), kName)       // 18
        .text(QStringLiteral("Notes"), kName)             // 19
        .text(QStringLiteral("Signature"), kName)         // 20
        .integer(QStringLiteral("TxnType"))               // 21
        .integer(QStringLiteral("Status"))                // 22
        .date(QStringLiteral("Date"))                     // 23
        .date(QStringLiteral("DateShip"))                 // 24
        .date(QStringLiteral("DateRequired"))             // 25
        .text(QStringLiteral("OrdNomer"), kName)          // 26
        .integer(QStringLiteral("OrdKey"))                // 27
        .money(QStringLiteral("PaidAmount"))              // 28
        .text(QStringLiteral("TxnID"), kNumber)           // 29
        .flag(QStringLiteral("Tobeemailed"))              // 30
        .money(QStringLiteral("SubTotal"))                // 31
        .money(QStringLiteral("Discount"))                // 32
        .money(QStringLiteral("DiscountProc"))            // 33
        .money(QStringLiteral("Shipping"))                // 34
        .integer(QStringLiteral("TaxCode"))               // 35
        .integer(QStringLiteral("TaxCode2"))              // 36
        .money(QStringLiteral("TaxRate"))                 // 37
        .money(QStringLiteral("TaxRate2"))                // 38
        .money(QStringLiteral("Tax"))                     // 39
        .money(QStringLiteral("Tax2"))                    // 40
        .flag(QStringLiteral("CalcTax"))                  // 41
        .flag(QStringLiteral("CalcTax2"))                 // 42
        .flag(QStringLiteral("TaxShipping"))              // 43
        .flag(QStringLiteral("TaxShipping2"))             // 44
        .integer(QStringLiteral("TaxCodeCust"))           // 45
        .money(QStringLiteral("Total"))                   // 46
        .money(QStringLiteral("BalanceDue"))              // 47
        .memo(QStringLiteral("Comments"))                 // 48
        .text(QStringLiteral("KeyCode"), kName)
        .text(QStringLiteral("Statement"), kName)
        .text(QStringLiteral("Payment"), 10)
        .flag(QStringLiteral("Serialized"))
        .flag(QStringLiteral("Tobeprinted"))
        .flag(QStringLiteral("ItemLocation"))
        .integer(QStringLiteral("Warehouse"), QStringLiteral("1"))
        .integer(QStringLiteral("TemplateKey"))
        .integer(QStringLiteral("UserKey"))
        .date(QStringLiteral("DateEdit"))
        .memo(QStringLiteral("Note2"), QStringLiteral("''")).notNull()
        .money(QStringLiteral("Fee")).notNull()
        .flag(QStringLiteral("ShippingIncTax"))
        .flag(QStringLiteral("PricesIncTax"))
        .integer(QStringLiteral("CurrKey"), QStringLiteral("1")).notNull()
        .money(QStringLiteral("ExchangeRate"), QStringLiteral("1")).notNull()
        // An estimate, which no payment applies to, keeps the shared layout.
        .counters(true)
        .index(QStringLiteral("InvNomer"))
        .uniqueNumber(QStringLiteral("InvNomer"))
        .index(QStringLiteral("TxnID"))
        .index(QStringLiteral("Date"))
        .index(QStringLiteral("Customer"))
        .index(QStringLiteral("OrdNomer"))
        .index(QStringLiteral("KeyCode"))
        .index(QStringLiteral("Status"))
        .index(QStringLiteral("CurrKey"))
        .index(QStringLiteral("OrdKey"))
        .index(QStringLiteral("TemplateKey"));
}

// InvoiceDetail, OrderDetail and EstimateDetail share one layout. The one-step
// invoice copies positions 1 to 20 from the order line by name; the line's
// own links (InvKey, TxnLineID) stand after them. The document number index
// carries the columns given, read from the index alone.
Table salesLines(const QString &name, const QStringList &numberCarries = {})
{
    // With no carried columns the document number index is a plain one on InvNomer; InvoiceDetail
    // passes four to carry. Its name is the same either way, Ind_ with the table and InvNomer, so
    // a change to the carried list does not show in the name. Quantity is a Money column like the
    // prices, so it can hold fractions.
    return T(name)
        .key(QStringLiteral("InvDetKey"))                 // 0
        .text(QStringLiteral("InvNomer"), kNumber)        // 1
        .integer(QStringLiteral("ProductKey"))            // 2
        .text(QStringLiteral("ProductCode"), kName)       // 3
        .memo(QStringLiteral("Description"))              // 4
        .integer(QStringLiteral("ItemType"))              // 5
        .money(QStringLiteral("Quantity"))                // 6
        .money(QStringLiteral("UnitPrice"))               // 7
        .money(QStringLiteral("Extention"))               // 8
        .text(QStringLiteral("Taxable"), 1)               // 9
        .money(QStringLiteral("Tax"))                     // 10
        .money(QStringLiteral("PriceWithTax"))            // 11
        .money(QStringLiteral("AmountWithTax"))           // 12
        .text(QStringLiteral("Serial"), kName)            // 13
        .date(QStringLiteral("Warranty"))                 // 14
        .integer(QStringLiteral("Warehouse"), QStringLiteral("1")) // 15
        .integer(QStringLiteral("VendorK"))               // 16
        .flag(QStringLiteral("PrintItemsGroup"))          // 17
        .integer(QStringLiteral("Status"))                // 18
        .integer(QStringLiteral("OrdDetKey"))             // 19
        .text(QStringLiteral("AllocStatus"), 20, QStringLiteral("''")) // 20
        .integer(QStringLiteral("InvKey"))
        .text(QStringLiteral("TxnLineID"), kNumber)
        .index({QStringLiteral("InvNomer")}, numberCarries)
        .index(QStringLiteral("ProductKey"))
        .index(QStringLiteral("Warehouse"))
        .index(QStringLiteral("OrdDetKey"));
}

// Customers and vendors: one layout, edited by one window.
Table party(const QString &name, const QString &keyName, const QString &numberName)
{
    // The key and the number are the only columns whose names differ between the two tables, so
    // both come in as parameters and the window can use the same names for the rest. The index on
    // the number is an ordinary one, not unique as on the document headers, so it does not keep
    // two parties from having the same number.
    return T(name)
        .key(keyName)
        .text(numberName, kNumber)
        .text(QStringLiteral("FullName"), kName)
        .text(QStringLiteral("CompanyName"), kName)
        .text(QStringLiteral("FirstName"), kNumber)
        .text(QStringLiteral("LastName"), kNumber)
        .text(QStringLiteral("Contact"), kName)
        .text(QStringLiteral("AltContact"), kName)
        .text(QStringLiteral("Phone1"), kNumber)
        .text(QStringLiteral("Phone2"), kNumber)
        .text(QStringLiteral("Fax"), kNumber)
        .text(QStringLiteral("Email"), kName)
        .text(QStringLiteral("Web"), kName)
        .texts(QStringLiteral("BillingAddress"), 1, 4)
        .text(QStringLiteral("BillingCity"), kName)
        .text(QStringLiteral("BillingState"), kNumber)
        .text(QStringLiteral("BillingPostalCode"), kNumber)
        .text(QStringLiteral("BillingCountry"), kName)
        .texts(QStringLiteral("ShippAddress"), 1, 4)
        .text(QStringLiteral("ShippCity"), kName)
        .text(QStringLiteral("ShippState"), kNumber)
        .text(QStringLiteral("ShippPostalCode"), kNumber)
        .text(QStringLiteral("ShippCountry"), kName)
        .text(QStringLiteral("AccountNumber"), kNumber)
        .text(QStringLiteral("ResaleNumber"), kNumber)
        .money(QStringLiteral("CreditLimit"))
        .money(QStringLiteral("CurrBalance"))
        .integer(QStringLiteral("CurrKey"), QStringLiteral("1")).notNull()
        .integer(QStringLiteral("CustomerType"))
        .integer(QStringLiteral("Terms"))
        .text(QStringLiteral("PaymentTerm"), kName)
        .integer(QStringLiteral("SalesTaxCode"))
        .integer(QStringLiteral("ItemSalesTax"))
        .text(QStringLiteral("Salesperson"), kName)
        .text(QStringLiteral("KeyCode"), kName)
        .flag(QStringLiteral("Hold"))
        .integer(QStringLiteral("Parent"))
        .integer(QStringLiteral("Sublevel"))
        .memo(QStringLiteral("Comments"))
        .flag(QStringLiteral("PrintNotesInv"))
        .flag(QStringLiteral("PrintNotesSt"))
        .memo(QStringLiteral("JobDesc"))
        .date(QStringLiteral("JobStartDate"))
        .date(QStringLiteral("JobProjectedEndDate"))
        .date(QStringLiteral("JobEndDate"))
        .integer(QStringLiteral("JobStatus"))
        .integer(QStringLiteral("JobType"))
        .integer(QStringLiteral("TemplateKey"))
        .text(QStringLiteral("ShortName"), kNumber)
        .text(QStringLiteral("Type"), kNumber)
        .flag(QStringLiteral("Eligible1099"))
        .text(QStringLiteral("ListID"), kNumber)
        .integer(QStringLiteral("UserKey"))
        .date(QStringLiteral("DateEdit"))
        .index(QStringLiteral("FullName"))
        .index(QStringLiteral("CompanyName"))
        .index(numberName)
        .index(QStringLiteral("ListID"))
        .index(QStringLiteral("TemplateKey"))
        .index(QStringLiteral("Contact"))
        .index(QStringLiteral("Email"));
}

// Customer and vendor payments: one layout; on PaymentVen, Customer holds the
// vendor's key.
Table paymentHeader(const QString &name)
{
    // A payment has a Revision but no PaidRevision, as it is not itself a document that payment
    // lines apply. PaymentNomer ends up with a plain index, a partial unique one and, on a server,
    // a hash index; the last only helps equality searches, so ordering or a range by number still
    // needs the b-tree.
    return T(name)
        .key(QStringLiteral("PaymentKey"))
        .text(QStringLiteral("PaymentNomer"), kNumber)
        .date(QStringLiteral("Date"))
        .integer(QStringLiteral("Customer"))
        .money(QStringLiteral("PaidAmount"))
        .integer(QStringLiteral("PaymentMethod"))
        .text(QStringLiteral("CreditCard"), kName)
        .text(QStringLiteral("cc"), kName)
        .date(QStringLiteral("DatePaid"))
        .money(QStringLiteral("Deposit"))
        .text(QStringLiteral("PaymentKind"), kName)
        .text(QStringLiteral("KeyCode"), kName)
        .memo(QStringLiteral("Comments"))
        .money(QStringLiteral("Total"))
        .integer(QStringLiteral("TemplateKey"))
        .integer(QStringLiteral("Status"))
        .integer(QStringLiteral("UserKey"))
        .date(QStringLiteral("DateEdit"))
        .integer(QStringLiteral("CurrKey"), QStringLiteral("1")).notNull()
        .money(QStringLiteral("ExchangeRate"), QStringLiteral("1")).notNull()
        .counters(false)
        .index(QStringLiteral("PaymentNomer"))
        .uniqueNumber(QStringLiteral("PaymentNomer"))
        .index(QStringLiteral("Customer"))
        .index(QStringLiteral("TemplateKey"))
        // The invoice lists' paid sums read the header of each payment line
        // by its number: one hash probe instead of a case-insensitive
        // comparison at every level of the b-tree.
        .serverHashIndex(QStringLiteral("PaymentNomer"));
}

// One line pays one document. Payment names the kind and InvKey holds the key in that kind's
// table, whatever the key is called there: a PaymentDetailVen line with Payment Receive and InvKey
// 7 pays the Receiver row whose ReceiverKey is 7. The line belongs to its payment by PaymentNomer,
// not by a key. InvKey defaults to 0, which the line triggers accept as applying no document.
Table paymentLines(const QString &name)
{
    // The order of the carried columns is not important for the seek, which uses InvKey alone, but
    // dropping one of them would send the paid sums back to the table for every line.
    return T(name)
        .key(QStringLiteral("PayDetKey"))
        .text(QStringLiteral("PaymentNomer"), kNumber)
        .integer(QStringLiteral("InvKey"))
        .text(QStringLiteral("Payment"), 20)
        .money(QStringLiteral("PaidAmount"))
        .integer(QStringLiteral("Status"))
        .text(QStringLiteral("InvNomer"), kNumber)
        .date(QStringLiteral("Date"))
        .money(QStringLiteral("BalanceDue"))
        .text(QStringLiteral("Notes"), kName)
        .index(QStringLiteral("PaymentNomer"))
        // The paid sums of a document seek its lines here and read them
        // from the index alone (kind, status, payment and amount), so that a
        // list of a customer's documents costs one index range per document.
        .index({QStringLiteral("InvKey")},
               {QStringLiteral("Payment"), QStringLiteral("Status"), QStringLiteral("PaymentNomer"),
                QStringLiteral("PaidAmount")})
        .index(QStringLiteral("Payment"));
}

// A reference list with an own name column, Inactive and ListID.
T reference(const QString &name)
{
    // Only the key, PKey, is laid down here. The builder is returned rather than a Table so that
    // the caller can go on chaining the name column and whatever else its list has.
    T t(name);
    t.key(QStringLiteral("PKey"));
    return t;
}

// The order of this list is the order in which the tables are created. No column declares a
// foreign key, so a table may refer to one that comes later; links between tables are held by
// plain integer keys or document numbers.
QList<Table> build()
{
    QList<Table> all;

    // The member calls bind more tightly than the stream operator, so the whole chain is finished
    // first and the table is then appended once, as a copy.
    all << T(QStringLiteral("Company"))
        .key(QStringLiteral("CompanyKey"))
        .text(QStringLiteral("CompanyNomer"), kNumber)
        .text(QStringLiteral("CompanyName"), kName)
        .texts(QStringLiteral("BillingAddress"), 1, 5)
        .texts(QStringLiteral("ShippAddress"), 1, 5)
        .text(QStringLiteral("Phone1"), kNumber)
        .text(QStringLiteral("Phone2"), kNumber)
        .text(QStringLiteral("Email"), kName)
        .text(QStringLiteral("Smtp"), kName)
        .flag(QStringLiteral("DefaultEmail"))
        .text(QStringLiteral("PaymentTerm"), kName)
        .text(QStringLiteral("Type"), kName)
        .text(QStringLiteral("AdminName"), kName)
        .text(QStringLiteral("AdminPwd"), kName)
        .text(QStringLiteral("TaxHead"), kNumber)
        .integer(QStringLiteral("BarCode"), QStringLiteral("2"))
        .integer(QStringLiteral("DataProvider"), QStringLiteral("2"))
        .integer(QStringLiteral("DecimalQty")).notNull()
        .text(QStringLiteral("ListID"), kNumber)
        .memo(QStringLiteral("Comments"))
        .memo(QStringLiteral("AutoNote"), QStringLiteral("''"))
        .memo(QStringLiteral("Keywords"), QStringLiteral("''"))
        .integer(QStringLiteral("TaxRate"))
        .flag(QStringLiteral("TaxInv"))
        .flag(QStringLiteral("TaxPO"))
        .flag(QStringLiteral("PrintNotesSt"))
        .text(QStringLiteral("ShortName"), kNumber)
        .flag(QStringLiteral("PrintNotesInv"))
        .text(QStringLiteral("Salesperson"), kName)
        .text(QStringLiteral("FileOpen"), kName)
        .text(QStringLiteral("ServerName"), kName)
        .date(QStringLiteral("DateEdit"));

    {
        // A named builder, because the long list of rights is added in a statement of its own. It
        // must be appended to the list only after that.
        T users(QStringLiteral("Users"));
        users.key(QStringLiteral("UserKey"))
            .text(QStringLiteral("UserName"), kName)
            .text(QStringLiteral("UserPwd"), kName)
            .text(QStringLiteral("SalesPerson"), 30);
        // Each right is a column of its own with default 0, so a new user row has none of them set
        // until they are written. The names are column names that other code may use in its
        // statements, so renaming one changes the database and not just this list.
        users.flags({QStringLiteral("CustomerList"), QStringLiteral("CustomerNew"), QStringLiteral("VendorList"),
                     QStringLiteral("VendorNew"), QStringLiteral("ProductList"), QStringLiteral("ProductNew"),
                     QStringLiteral("InvoiceList"), QStringLiteral("InvoiceNew"), QStringLiteral("OrderList"),
                     QStringLiteral("OrderNew"), QStringLiteral("EstimateList"), QStringLiteral("EstimateNew"),
                     QStringLiteral("POrderList"), QStringLiteral("POrderNew"), QStringLiteral("ReceiveList"),
                     QStringLiteral("ReceiveNew"), QStringLiteral("PaymentList"), QStringLiteral("PaymentNew"),
                     QStringLiteral("PayList"), QStringLiteral("PayNew"), QStringLiteral("SalesReceiptList"),
                     QStringLiteral("SalesReceiptNew"), QStringLiteral("WorkOrderList"), QStringLiteral("WorkOrderNew"),
                     QStringLiteral("TransferList"), QStringLiteral("TransferNew"), QStringLiteral("AdjustingList"),
                     QStringLiteral("AdjustingNew"), QStringLiteral("Report"), QStringLiteral("Company"),
                     QStringLiteral("DbBackup"), QStringLiteral("DbRestore"),
                     QStringLiteral("VendorEdit"), QStringLiteral("POrderEdit"), QStringLiteral("ReceivingEdit"),
                     QStringLiteral("PayEdit"), QStringLiteral("CustomerEdit"), QStringLiteral("SOrderEdit"),
                     QStringLiteral("InvoiceEdit"), QStringLiteral("PaymentEdit"), QStringLiteral("ProductEdit"),
                     QStringLiteral("SalesReceiptEdit"), QStringLiteral("WorkOrderEdit"), QStringLiteral("TransferEdit"),
                     QStringLiteral("AdjustingEdit"), QStringLiteral("LocationEdit"), QStringLiteral("LocationNew"),
                     QStringLiteral("EstimateEdit"), QStringLiteral("RMAEdit"), QStringLiteral("RMAList"),
                     QStringLiteral("RMANew"), QStringLiteral("Cost"), QStringLiteral("VendorPrice"),
                     QStringLiteral("SalesPrice"), QStringLiteral("PrefVendor"), QStringLiteral("OnHand"),
                     QStringLiteral("MinMaxqty"), QStringLiteral("AllowNew"), QStringLiteral("AllowOpen"),
                     QStringLiteral("AllowImport"), QStringLiteral("AllowExport"), QStringLiteral("ReceivedSold"),
                     QStringLiteral("AssignSalesPerson")});
        all << users;
    }

    // The customer number column is spelled CustomNomer, without the middle letters of Customer,
    // and LastNum spells its counterpart the same way. The name goes into the SQL and the index
    // names, so the two spellings have to stay alike.
    all << party(QStringLiteral("Customer"), QStringLiteral("CustomerKey"), QStringLiteral("CustomNomer"));
    all << party(QStringLiteral("Vendor"), QStringLiteral("VendorKey"), QStringLiteral("VendorNomer"));

    // ProductCode is unique where it is not blank but is not marked as a document number, so
    // numberIndexes() leaves it out and barCodeIndex() finds it instead. FullName has a b-tree in
    // both kinds of database and a hash index on a server, while InvDescription has a b-tree in a
    // file and only a hash index on a server, so there it can be searched by equality but not
    // sorted or ranged by index.
    all << T(QStringLiteral("Product"))
        .key(QStringLiteral("ProductKey"))
        .text(QStringLiteral("ProductCode"), kName)
        .text(QStringLiteral("ProductName"), kName)
        .text(QStringLiteral("FullName"), kName)
        .integer(QStringLiteral("ProdType"))
        .memo(QStringLiteral("InvDescription"))
        .memo(QStringLiteral("PODescription"))
        .text(QStringLiteral("KeyCode"), kName)
        .integer(QStringLiteral("Parent"))
        .integer(QStringLiteral("Sublevel"))
        .text(QStringLiteral("BarCode"), kName)
        .text(QStringLiteral("Serial"), kName)
        .text(QStringLiteral("Adjust"), kName)
        .text(QStringLiteral("StorageLoc"), kName)
        .money(QStringLiteral("YourCost"))
        .money(QStringLiteral("ListPrice"))
        .text(QStringLiteral("MethodList"), 20)
        .money(QStringLiteral("PercentList"))
        .money(QStringLiteral("SalesPrice"))
        .money(QStringLiteral("SalesPrice2")).notNull()
        .money(QStringLiteral("SalesPrice3")).notNull()
        .money(QStringLiteral("SalesPrice4")).notNull()
        .text(QStringLiteral("MethodSales"), 20)
        .text(QStringLiteral("MethodSales2"), 20)
        .text(QStringLiteral("MethodSales3"), 20)
        .text(QStringLiteral("MethodSales4"), 20)
        .money(QStringLiteral("PercentSales"))
        .money(QStringLiteral("PercentSales2"), QStringLiteral("15")).notNull()
        .money(QStringLiteral("PercentSales3"), QStringLiteral("20")).notNull()
        .money(QStringLiteral("PercentSales4"), QStringLiteral("30")).notNull()
        .text(QStringLiteral("UpdatePrice"), kNumber)
        .money(QStringLiteral("MinQuantity"))
        .money(QStringLiteral("MaxQuantity"))
        .money(QStringLiteral("TargetQuantity"))
        .integer(QStringLiteral("PrefVendorKey"))
        .money(QStringLiteral("Weight"))
        .money(QStringLiteral("Stock"))
        .memo(QStringLiteral("Comments"))
        .flag(QStringLiteral("NonStock"))
        .flag(QStringLiteral("NonDepleting"))
        .flag(QStringLiteral("HoldSales"))
        .flag(QStringLiteral("PrintItemsGroup"))
        .flag(QStringLiteral("TaxInv"))
        .flag(QStringLiteral("TaxPo"))
        .integer(QStringLiteral("TaxCode"))
        .integer(QStringLiteral("PaymentMethod"))
        .integer(QStringLiteral("TaxAgency"))
        .integer(QStringLiteral("TemplateKey"))
        .integer(QStringLiteral("COGSAccount"))
        .integer(QStringLiteral("IncomeAccount"))
        .integer(QStringLiteral("AssetAccount"))
        .integer(QStringLiteral("Batch"))
        .text(QStringLiteral("ListID"), kNumber)
        .integer(QStringLiteral("UserKey"))
        .date(QStringLiteral("DateEdit"))
        .index(QStringLiteral("ProductCode"))
        .uniqueWhenNotBlank(QStringLiteral("ProductCode"))
        .index(QStringLiteral("ProductName"))
        .index(QStringLiteral("FullName"))
        .index(QStringLiteral("KeyCode"))
        .index(QStringLiteral("ListID"))
        .index(QStringLiteral("TemplateKey"))
        // Items are found by full name (a transfer file's lines, imports,
        // look-ups by name): on a server one hash probe per name instead of
        // a case-insensitive comparison at every level of the b-tree.
        .serverHashIndex(QStringLiteral("FullName"))
        // The sales-history import finds its items by their description.
        .equalityIndex(QStringLiteral("InvDescription"));

    // A row says that an item group contains a quantity of a component. Either side is indexed, so
    // both the contents of a group and the groups that contain an item can be found by a seek.
    all << T(QStringLiteral("ProductSet"))
        .key(QStringLiteral("PKey"))
        .integer(QStringLiteral("ProductGroup"))
        .integer(QStringLiteral("Component"))
        .money(QStringLiteral("Quantity"))
        .index(QStringLiteral("ProductGroup"))
        .index(QStringLiteral("Component"));

    all << T(QStringLiteral("Warehouse"))
        .key(QStringLiteral("PKey"))
        .text(QStringLiteral("WarehouseName"), kName)
        .text(QStringLiteral("FullName"), kName)
        .integer(QStringLiteral("Parent"))
        .texts(QStringLiteral("Address"), 1, 4)
        .text(QStringLiteral("Phone"), kNumber)
        .text(QStringLiteral("Comments"), kName)
        .flag(QStringLiteral("Inactive"))
        .text(QStringLiteral("ListID"), kNumber);

    all << T(QStringLiteral("Location"))
        .key(QStringLiteral("LocationKey"))
        .text(QStringLiteral("Location"), kName)
        .text(QStringLiteral("Address"), kName);

    // The chain goes on from the builder returned by reference(), so PKey stands first and the
    // columns below follow it.
    all << reference(QStringLiteral("PaymentTerms"))
        .text(QStringLiteral("PaymentTerm"), kName)
        .integer(QStringLiteral("StdDueDays"))
        .integer(QStringLiteral("StdDiscountDays"))
        .integer(QStringLiteral("DayOfMonthDue"))
        .integer(QStringLiteral("DiscountDayOfMonth"))
        .integer(QStringLiteral("DueNextMonthDays"))
        .money(QStringLiteral("DiscountPct"))
        .flag(QStringLiteral("DateDriven"))
        .flag(QStringLiteral("Inactive"))
        .text(QStringLiteral("ListID"), kNumber)
        .integer(QStringLiteral("NetDue"))
        .integer(QStringLiteral("DiscountIsPaid"))
        .money(QStringLiteral("DiscountPercent"))
        .integer(QStringLiteral("NetDueBefore"))
        .integer(QStringLiteral("DueThenext"))
        .integer(QStringLiteral("DiscountIsPaid2"))
        .money(QStringLiteral("DiscountPercent2"));

    all << reference(QStringLiteral("PaymentMethod"))
        .text(QStringLiteral("PaymentMethod"), kName)
        .text(QStringLiteral("PaymentType"), kNumber)
        .flag(QStringLiteral("Inactive"))
        .text(QStringLiteral("ListID"), kNumber);

    all << reference(QStringLiteral("ShipMethod"))
        .text(QStringLiteral("ShippingMethod"), kName)
        .integer(QStringLiteral("TemplateKey"))
        .flag(QStringLiteral("Inactive"))
        .text(QStringLiteral("ListID"), kNumber);

    // The size 3 is registered with the data layer, as the database itself would take a longer
    // code.
    all << reference(QStringLiteral("SalesTaxCode"))
        .text(QStringLiteral("TaxCode"), 3)
        .text(QStringLiteral("Description"), kName)
        .flag(QStringLiteral("Taxable"))
        .flag(QStringLiteral("Inactive"))
        .text(QStringLiteral("ListID"), kNumber);

    // Three lists of one shape, in which the table and its name column share a name: CustomerType
    // has a column CustomerType. Queries that join one of them therefore need the table's name in
    // front of the column.
    for (const char *typeTable : {"CustomerType", "VendorType", "JobType"}) {
        const QString n = QString::fromLatin1(typeTable);
        all << reference(n)
            .text(n, kName)
            .text(QStringLiteral("FullName"), kName)
            .integer(QStringLiteral("Parent"))
            .flag(QStringLiteral("Inactive"))
            .text(QStringLiteral("ListID"), kNumber);
    }

    all << reference(QStringLiteral("JobStatus"))
        .text(QStringLiteral("JobStatus"), kName);

    // StatusCode is a separate column from PKey and is the one indexed for look-ups. The index is
    // not unique, so it does not prevent two rows with the same code.
    all << reference(QStringLiteral("Status"))
        .integer(QStringLiteral("StatusCode"))
        .text(QStringLiteral("StatusName"), kNumber)
        .index(QStringLiteral("StatusCode"));

    all << reference(QStringLiteral("StatusRMA"))
        .integer(QStringLiteral("StatusCode")).notNull()
        .text(QStringLiteral("StatusName"), kNumber);

    all << reference(QStringLiteral("Comments"))
        .text(QStringLiteral("Comments"), kName)
        .flag(QStringLiteral("Inactive"))
        .text(QStringLiteral("ListID"), kNumber);

    all << reference(QStringLiteral("ItemType"))
        .text(QStringLiteral("iType"), kNumber);

    // The empty-text defaults go with NOT NULL: an insert may leave such a column out and still
    // succeeds, and readers need no case for Null. Were the default dropped, the same insert would
    // be refused.
    all << reference(QStringLiteral("Currencies"))
        .text(QStringLiteral("CurrCode"), 10, QStringLiteral("''")).notNull()
        .text(QStringLiteral("CurrName"), kName, QStringLiteral("''")).notNull()
        .text(QStringLiteral("CurrSymbol"), 10, QStringLiteral("''")).notNull()
        .integer(QStringLiteral("SymbolPos")).notNull()
        .money(QStringLiteral("ExchangeRate"), QStringLiteral("1")).notNull()
        .text(QStringLiteral("Comments"), kName, QStringLiteral("''")).notNull();

    // Most texts here are NOT NULL with an empty default, so a row can be stored before its
    // details are known. ListID is indexed but not unique, which it could not be while several
    // rows hold the empty default.
    all << reference(QStringLiteral("Account"))
        .text(QStringLiteral("AccountCode"), kNumber, QStringLiteral("''")).notNull()
        .text(QStringLiteral("Name"), kName, QStringLiteral("''")).notNull()
        .text(QStringLiteral("FullName"), kName, QStringLiteral("''")).notNull()
        .flag(QStringLiteral("IsActive"))
        .text(QStringLiteral("ParentRef"), kName, QStringLiteral("''")).notNull()
        .text(QStringLiteral("AccountType"), 150, QStringLiteral("''")).notNull()
        .text(QStringLiteral("DetailAccountType"), kNumber, QStringLiteral("''")).notNull()
        .text(QStringLiteral("AccountNumber"), 150, QStringLiteral("''")).notNull()
        .text(QStringLiteral("BankNumber"), kName, QStringLiteral("''")).notNull()
        .text(QStringLiteral("Description"), kName, QStringLiteral("''")).notNull()
        .money(QStringLiteral("OpenBalance")).notNull()
        .date(QStringLiteral("OpenBalanceDate"))
        .text(QStringLiteral("SalesTaxCodeRef"), kNumber, QStringLiteral("''")).notNull()
        .integer(QStringLiteral("TaxLineID")).notNull()
        .text(QStringLiteral("ListID"), kNumber, QStringLiteral("''")).notNull()
        .index(QStringLiteral("ListID"))
        .index(QStringLiteral("FullName"));

    // Both template bodies are Memo columns, so no size limit is registered for them, unlike the
    // two names.
    all << T(QStringLiteral("Template"))
        .key(QStringLiteral("PKey"))
        .text(QStringLiteral("FormName"), kNumber)
        .text(QStringLiteral("TemplateName"), kName)
        .memo(QStringLiteral("TemplatePrint"))
        .memo(QStringLiteral("TemplateScreen"))
        .flag(QStringLiteral("Inactive"))
        .index(QStringLiteral("FormName"));

    // Pictures have a table of their own, so reading whole Product rows does not fetch image data.
    // The index on ProductKey is not unique and allows several pictures for one item.
    all << T(QStringLiteral("ImageP"))
        .key(QStringLiteral("PKey"))
        .integer(QStringLiteral("ProductKey")).notNull()
        .picture(QStringLiteral("ImageI"))
        .index(QStringLiteral("ProductKey"));

    // One row of last numbers; it gets a key so that a recordset can write
    // the row back by it.
    all << T(QStringLiteral("LastNum"))
        .key(QStringLiteral("PKey"))
        .text(QStringLiteral("InvNomer"), kNumber)
        .text(QStringLiteral("SOrdNomer"), kNumber)
        .text(QStringLiteral("EstimateNomer"), kNumber)
        .text(QStringLiteral("POrdNomer"), kNumber)
        .text(QStringLiteral("ReceiverNomer"), kNumber)
        .text(QStringLiteral("PaymentNomer"), kNumber)
        .text(QStringLiteral("PayVenNomer"), kNumber)
        .text(QStringLiteral("Transfer"), kNumber)
        .text(QStringLiteral("WorkOrder"), kNumber)
        .text(QStringLiteral("VendorNomer"), kNumber)
        .text(QStringLiteral("CustomNomer"), kNumber)
        .text(QStringLiteral("ProductCode"), kNumber);

    // The user's name is stored as text beside the key, so an entry can still be read after the
    // user's row is changed or deleted. DateEdit is indexed to let the log be read or trimmed by
    // period without walking all of it.
    all << T(QStringLiteral("LogEvent"))
        .key(QStringLiteral("PKey"))
        .text(QStringLiteral("DocType"), kNumber, QStringLiteral("''")).notNull()
        .text(QStringLiteral("DocNumber"), kName, QStringLiteral("''")).notNull()
        .memo(QStringLiteral("UserAction"))
        .text(QStringLiteral("UserName"), 100, QStringLiteral("''")).notNull()
        .integer(QStringLiteral("UserKey")).notNull()
        .date(QStringLiteral("DateEdit"))
        .index(QStringLiteral("DateEdit"));

    // Documents.
    // Stock seeks the issued lines of an item (at a location) by this index
    // and totals them from it; the kind of each line's document is read from
    // the document number index.
    // The work orders made for an invoice are found by their notes
    // ("Invoice:" and the invoice's number) when the invoice is deleted or
    // cancelled: an index, so that this stays a seek however many
    // documents the shop keeps.
    // The issued sums of every item at once take each invoice's lines by the
    // document number index, which carries what they sum (an invoice's lines
    // are read together, and each line's invoice is not sought on its own).
    all << T(salesHeader(QStringLiteral("Invoice")))
               .index({QStringLiteral("InvNomer"), QStringLiteral("TxnType")}, {})
               .index(QStringLiteral("Notes"))
        << T(salesLines(QStringLiteral("InvoiceDetail"),
                        {QStringLiteral("ProductKey"), QStringLiteral("Status"), QStringLiteral("Quantity"),
                         QStringLiteral("UnitPrice")}))
               .index({QStringLiteral("ProductKey"), QStringLiteral("Warehouse")},
                      {QStringLiteral("Status"), QStringLiteral("Quantity"), QStringLiteral("UnitPrice"),
                       QStringLiteral("InvNomer"), QStringLiteral("Warranty")})
               // The last sale price of an item: its newest lines first,
               // read from the index alone. It carries the quantity too, so
               // that the grouped issued sums read from it alone as well
               // (SQLite walks it for them).
               .index({QStringLiteral("ProductKey"), QStringLiteral("InvDetKey")},
                      {QStringLiteral("Status"), QStringLiteral("UnitPrice"), QStringLiteral("InvNomer"),
                       QStringLiteral("Quantity")})
               // The quantity already invoiced of each sales-order line,
               // read from the index alone (allocated stock).
               .index({QStringLiteral("OrdDetKey"), QStringLiteral("Status")}, {QStringLiteral("Quantity")});
    // Allocated stock seeks the open order lines of an item by this index
    // and reads their quantities from it.
    all << salesHeader(QStringLiteral("SOrder"))
        << T(salesLines(QStringLiteral("OrderDetail")))
               .index({QStringLiteral("ProductKey"), QStringLiteral("Status")},
                      {QStringLiteral("AllocStatus"), QStringLiteral("Quantity"), QStringLiteral("InvDetKey")});
    // Estimates take both shared layouts as they are, with no indexes beyond the common ones.
    all << salesHeader(QStringLiteral("Estimate")) << salesLines(QStringLiteral("EstimateDetail"));

    // PaidAmount and the PaidRevision counter are here because a vendor payment line can apply a
    // purchase order directly, with the kind POrder. The external identifier is spelled TxnId here
    // and TxnID on the other headers; Table::column() ignores case, but a comparison that does not
    // would miss it.
    all << T(QStringLiteral("POrder"))
        .key(QStringLiteral("POrdKey"))
        .text(QStringLiteral("POrdNomer"), kNumber)
        .date(QStringLiteral("Date"))
        .date(QStringLiteral("DateRequired"))
        .date(QStringLiteral("DateReceived"))
        .date(QStringLiteral("ReceivedOn"))
        .integer(QStringLiteral("Vendor"))
        .texts(QStringLiteral("BillAddress"), 1, 5)
        .texts(QStringLiteral("ShipTo"), 1, 5)
        .integer(QStringLiteral("ShipMethod"))
        .integer(QStringLiteral("TermPkey"))
        .text(QStringLiteral("Terms"), kName)
        .text(QStringLiteral("FOB"), kNumber)
        .text(QStringLiteral("Salesperson"), kName)
        .text(QStringLiteral("KeyCode"), kName)
        .text(QStringLiteral("Statement"), kName)
        .text(QStringLiteral("Notes"), kName)
        .memo(QStringLiteral("Comments"))
        .text(QStringLiteral("Signature"), kName)
        .text(QStringLiteral("Payment"), 10)
        .money(QStringLiteral("SubTotal"))
        .money(QStringLiteral("Discount"))
        .money(QStringLiteral("DiscountProc"))
        .money(QStringLiteral("Shipping"))
        .integer(QStringLiteral("TaxCode"))
        .integer(QStringLiteral("TaxCode2"))
        .money(QStringLiteral("TaxRate"))
        .money(QStringLiteral("TaxRate2"))
        .money(QStringLiteral("Tax"))
        .money(QStringLiteral("Tax2"))
        .flag(QStringLiteral("CalcTax"))
        .flag(QStringLiteral("CalcTax2"))
        .flag(QStringLiteral("TaxShipping"))
        .flag(QStringLiteral("TaxShipping2"))
        .money(QStringLiteral("Total"))
        .money(QStringLiteral("BalanceDue"))
        .money(QStringLiteral("PaidAmount"))
        .integer(QStringLiteral("Warehouse"), QStringLiteral("1"))
        .integer(QStringLiteral("TemplateKey"))
        .integer(QStringLiteral("Status"))
        .flag(QStringLiteral("Tobeprinted"))
        .flag(QStringLiteral("Tobeemailed"))
        .flag(QStringLiteral("ItemLocation"))
        .integer(QStringLiteral("UserKey"))
        .date(QStringLiteral("DateEdit"))
        .integer(QStringLiteral("CurrKey"), QStringLiteral("1")).notNull()
        .money(QStringLiteral("ExchangeRate"), QStringLiteral("1")).notNull()
        .text(QStringLiteral("TxnId"), kNumber)
        .counters(true)
        .index(QStringLiteral("POrdNomer"))
        .uniqueNumber(QStringLiteral("POrdNomer"))
        .index(QStringLiteral("TxnId"))
        .index(QStringLiteral("Date"))
        .index(QStringLiteral("Vendor"))
        .index(QStringLiteral("TemplateKey"));

    // A line holds both the number and the key of its order, but only the number is indexed, so a
    // search by POrdKey alone has to read the whole table.
    all << T(QStringLiteral("POrderDetail"))
        .key(QStringLiteral("POrdDetKey"))
        .text(QStringLiteral("POrdNomer"), kNumber)
        .integer(QStringLiteral("POrdKey"))
        .integer(QStringLiteral("ProductKey"))
        .text(QStringLiteral("ProductCode"), kName)
        .memo(QStringLiteral("Description"))
        .integer(QStringLiteral("ItemType"))
        .money(QStringLiteral("Quantity"))
        .money(QStringLiteral("UnitPrice"))
        .money(QStringLiteral("Extention"))
        .text(QStringLiteral("Taxable"), 1)
        .text(QStringLiteral("Serial"), kName)
        .date(QStringLiteral("Warranty"))
        .integer(QStringLiteral("Warehouse"), QStringLiteral("1"))
        .integer(QStringLiteral("Customer"))
        .flag(QStringLiteral("PrintItemsGroup"))
        .integer(QStringLiteral("Status"))
        .text(QStringLiteral("TxnLineID"), kNumber)
        .money(QStringLiteral("Received"))
        .index(QStringLiteral("POrdNomer"))
        .index(QStringLiteral("ProductKey"))
        .index(QStringLiteral("Warehouse"));

    // The layout is close to POrder without matching it: the key of the terms is TermsKey instead
    // of TermPkey, and ShipTo ends at 4 instead of 5. A copy by column name between the two finds
    // no partner for these. Vendor payment lines apply a receipt with the kind Receive, hence the
    // counter of payments.
    all << T(QStringLiteral("Receiver"))
        .key(QStringLiteral("ReceiverKey"))
        .text(QStringLiteral("ReceiverNomer"), kNumber)
        .integer(QStringLiteral("TxnType"))
        .date(QStringLiteral("Date"))
        .date(QStringLiteral("DateReceived"))
        .integer(QStringLiteral("Vendor"))
        .text(QStringLiteral("VendorInv"), kNumber)
        .integer(QStringLiteral("POrdKey"))
        .text(QStringLiteral("POrdNomer"), kNumber)
        .integer(QStringLiteral("TermsKey"))
        .text(QStringLiteral("Terms"), kName)
        .text(QStringLiteral("Salesperson"), kName)
        .text(QStringLiteral("KeyCode"), kName)
        .text(QStringLiteral("Statement"), kName)
        .text(QStringLiteral("Notes"), kName)
        .memo(QStringLiteral("Comments"))
        .money(QStringLiteral("SubTotal"))
        .money(QStringLiteral("Discount"))
        .money(QStringLiteral("DiscountProc"))
        .money(QStringLiteral("Shipping"))
        .money(QStringLiteral("TaxRate"))
        .money(QStringLiteral("Tax"))
        .money(QStringLiteral("TaxRate2"))
        .money(QStringLiteral("Tax2"))
        .flag(QStringLiteral("CalcTax"))
        .flag(QStringLiteral("CalcTax2"))
        .flag(QStringLiteral("TaxShipping"))
        .flag(QStringLiteral("TaxShipping2"))
        .money(QStringLiteral("Total"))
        .money(QStringLiteral("BalanceDue"))
        .money(QStringLiteral("PaidAmount"))
        .integer(QStringLiteral("Warehouse"), QStringLiteral("1"))
        .integer(QStringLiteral("TemplateKey"))
        .integer(QStringLiteral("Status"))
        .flag(QStringLiteral("ItemLocation"))
        .flag(QStringLiteral("Serialized"))
        .text(QStringLiteral("TxnID"), kNumber)
        .integer(QStringLiteral("UserKey"))
        .date(QStringLiteral("DateEdit"))
        .date(QStringLiteral("DateRequired"))
        .date(QStringLiteral("ReceivedOn"))
        .text(QStringLiteral("Signature"), kName)
        .text(QStringLiteral("Payment"), 10)
        .texts(QStringLiteral("ShipTo"), 1, 4)
        .integer(QStringLiteral("CurrKey"), QStringLiteral("1")).notNull()
        .money(QStringLiteral("ExchangeRate"), QStringLiteral("1")).notNull()
        .counters(true)
        .index(QStringLiteral("ReceiverNomer"))
        .uniqueNumber(QStringLiteral("ReceiverNomer"))
        .index(QStringLiteral("TxnID"))
        .index(QStringLiteral("Date"))
        .index(QStringLiteral("Vendor"))
        .index(QStringLiteral("POrdKey"))
        .index(QStringLiteral("TemplateKey"));

    // Several quantities stand side by side, and the one that the stock and order indexes carry is
    // ToDayReceiv, not Quantity or Received. A sum that read one of the others would give another
    // meaning and would also leave the index to fetch it. POrdDetKey points to the order line
    // received.
    all << T(QStringLiteral("ReceiverDetail"))
        .key(QStringLiteral("RecDetKey"))
        .text(QStringLiteral("ReceiverNomer"), kNumber)
        .integer(QStringLiteral("ProductKey"))
        .text(QStringLiteral("ProductCode"), kName)
        .memo(QStringLiteral("Description"))
        .integer(QStringLiteral("ItemType"))
        .money(QStringLiteral("Quantity"))
        .money(QStringLiteral("Received"))
        .money(QStringLiteral("ToDayReceiv"))
        .money(QStringLiteral("UnitPrice"))
        .money(QStringLiteral("ReceivPrice"))
        .money(QStringLiteral("Costs"))
        .money(QStringLiteral("Extention"))
        .text(QStringLiteral("Taxable"), 1)
        .text(QStringLiteral("Serial"), kName)
        .date(QStringLiteral("Warranty"))
        .integer(QStringLiteral("Warehouse"), QStringLiteral("1"))
        .flag(QStringLiteral("PrintItemsGroup"))
        .integer(QStringLiteral("Status"))
        .text(QStringLiteral("TxnLineID"), kNumber)
        .integer(QStringLiteral("POrdDetKey"))
        .integer(QStringLiteral("Transfer"))
        .integer(QStringLiteral("Customer"))
        .integer(QStringLiteral("POrdKey"))
        .index(QStringLiteral("ReceiverNomer"))
        .index(QStringLiteral("ProductKey"))
        .index(QStringLiteral("Warehouse"))
        // Stock seeks the received lines of an item (at a location) by this
        // index and totals them from it.
        .index({QStringLiteral("ProductKey"), QStringLiteral("Warehouse")},
               {QStringLiteral("Status"), QStringLiteral("Transfer"), QStringLiteral("ToDayReceiv"),
                QStringLiteral("Costs"), QStringLiteral("Warranty")})
        // What other receipts received of an order line is summed from this
        // index alone (status, receipt number and quantity carried).
        .index({QStringLiteral("POrdDetKey")},
               {QStringLiteral("Status"), QStringLiteral("ReceiverNomer"), QStringLiteral("ToDayReceiv")})
        .index(QStringLiteral("Transfer"))
        .index(QStringLiteral("TxnLineID"));

    // PaymentDetail is also written out as a plain string in the list of paid documents and in the
    // line triggers, which compare it exactly, case included. A table renamed here alone would
    // leave those triggers built for the old name.
    all << paymentHeader(QStringLiteral("Payment")) << paymentLines(QStringLiteral("PaymentDetail"));
    // The same two layouts for vendors. Lines here can apply receipts and purchase orders, while
    // PaymentDetail applies invoices and sales orders, so an InvKey means nothing without knowing
    // which table and kind it comes from.
    all << paymentHeader(QStringLiteral("PaymentVen")) << paymentLines(QStringLiteral("PaymentDetailVen"));

    // InvKey and InvNomer are this table's own key and number, not those of an invoice; the number
    // of the invoice the goods were bought on is in PurchaseInvoice. InvNomer may not be Null but
    // may be empty, and since the unique index skips empty numbers, several rows can wait for one.
    // No payment line applies an RMA, so it has only the Revision counter.
    all << T(QStringLiteral("CustomerRMA"))
        .key(QStringLiteral("InvKey"))
        .text(QStringLiteral("InvNomer"), kNumber, QStringLiteral("''")).notNull()
        .text(QStringLiteral("OpenedBy"), 150, QStringLiteral("''")).notNull()
        .text(QStringLiteral("ClosedBy"), 150, QStringLiteral("''")).notNull()
        .date(QStringLiteral("IssuedDate"))
        .date(QStringLiteral("ClosedDate"))
        .date(QStringLiteral("PurchaseDate"))
        .integer(QStringLiteral("StatusRMA")).notNull()
        .integer(QStringLiteral("Customer")).notNull()
        .text(QStringLiteral("KeyCode"), 150, QStringLiteral("''")).notNull()
        .integer(QStringLiteral("Warehouse"), QStringLiteral("1")).notNull()
        .text(QStringLiteral("PurchaseInvoice"), kNumber)
        .flag(QStringLiteral("UnderWarranty"))
        .text(QStringLiteral("FirstName"), kNumber, QStringLiteral("''")).notNull()
        .text(QStringLiteral("LastName"), kNumber, QStringLiteral("''")).notNull()
        .text(QStringLiteral("CompanyName"), kNumber, QStringLiteral("''")).notNull()
        .text(QStringLiteral("ShippAddress1"), kNumber, QStringLiteral("''")).notNull()
        .text(QStringLiteral("ShippAddress2"), 150, QStringLiteral("''")).notNull()
        .text(QStringLiteral("ShippAddress3"), kNumber, QStringLiteral("''")).notNull()
        .text(QStringLiteral("ShippAddress4"), kNumber, QStringLiteral("''")).notNull()
        .text(QStringLiteral("ShippCity"), kNumber, QStringLiteral("''")).notNull()
        .text(QStringLiteral("ShippState"), kNumber, QStringLiteral("''")).notNull()
        .text(QStringLiteral("ShippCountry"), kNumber, QStringLiteral("''")).notNull()
        .text(QStringLiteral("ShippPostalCode"), kNumber, QStringLiteral("''")).notNull()
        .text(QStringLiteral("Phone1"), kNumber, QStringLiteral("''")).notNull()
        .text(QStringLiteral("Phone2"), kNumber, QStringLiteral("''")).notNull()
        .text(QStringLiteral("Fax"), kNumber, QStringLiteral("''")).notNull()
        .memo(QStringLiteral("Comments"))
        .counters(false)
        .index(QStringLiteral("InvNomer"))
        .uniqueNumber(QStringLiteral("InvNomer"));

    {
        // Built through a variable because the key columns are added by a loop in the middle of
        // the table. The loop has to stay between the two statements to keep the columns in this
        // order.
        T docs(QStringLiteral("CustomerRMAdocs"));
        docs.key(QStringLiteral("PKey"))
            .integer(QStringLiteral("RMAkey")).notNull()
            .text(QStringLiteral("DocName"), kNumber, QStringLiteral("''")).notNull();
        // One key column for each kind of document a row can point to. All nine default to 0 and
        // cannot be Null, so a link that is not used is found by comparing with 0, not by testing
        // for Null.
        for (const char *k : {"InvKey", "SOrdKey", "RecKey", "POrdKey", "EstKey", "TraKey", "WorKey", "PayKey", "PayVKey"})
            docs.integer(QString::fromLatin1(k)).notNull();
        docs.text(QStringLiteral("Comments"), kName, QStringLiteral("''")).notNull()
            .index(QStringLiteral("RMAkey"));
        all << docs;
    }

    return all;
}

// Writes one column line of CREATE TABLE. For ExchangeRate of Currencies on SQLite the parts add
// up to: ExchangeRate REAL DEFAULT 1 NOT NULL.
QString columnDefinition(const Column &c, ado::Engine engine)
{
    QString s = c.name + QLatin1Char(' ') + typeText(c, engine);
    // The key's type text already contains PRIMARY KEY and the rule that generates its values. A
    // DEFAULT after it would be refused by PostgreSQL, which does not allow an identity column to
    // have one.
    if (c.type == Type::Key)
        return s;
    // Pasted without quoting or escaping, so text defaults must arrive already quoted, as the
    // declarations above pass them.
    if (!c.defaultValue.isEmpty())
        s += QStringLiteral(" DEFAULT ") + c.defaultValue;
    if (c.notNull)
        s += QStringLiteral(" NOT NULL");
    return s;
}

} // namespace

// Finds a column by name, ignoring case as SQL does for unquoted names. Returns null when there is
// none, so callers have to test the result. The pointer leads into this table's own list and lasts
// only as long as that list is left unchanged.
const Column *Table::column(const QString &n) const
{
    for (const Column &c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The index in the declared order, counted from 0, which is also the order CREATE TABLE writes; -1
// when the table has no such column. On Invoice, Customer gives 2 and customer gives 2 as well.
int Table::position(const QString &n) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).name.compare(n, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The first column of the Key type, or an empty string for a table without one. Every table in
// build() has a key and declares it first.
QString Table::keyColumn() const
{
    for (const Column &c : columns)
        if (c.type == Type::Key)
            return c.name;
    return {};
}

// The one list that everything else here reads. It is built once, on the first call, and lives
// until the program ends, so pointers and references into it stay valid.
const QList<Table> &tables()
{
    // The sizes reach the data layer as soon as the schema is known.
    static const QList<Table> all = [] {
        // This runs inside the initialisation of a static local. Another thread calling tables()
        // meanwhile waits for it, but a call from the same thread would enter the initialisation
        // again, which C++ leaves undefined. The registering functions called below must therefore
        // not come back to tables().
        const QList<Table> t = build();
        for (const Table &table : t) {
            QStringList names;
            for (const Column &c : table.columns)
                names << c.name;
            // The names are registered as the declarations spell them, one list for each table,
            // whatever the column types.
            ado::TextChecks::registerColumnSpellings(table.name, names);
            // Integers, amounts, flags, keys and pictures register nothing, nor would a text of
            // size 0. Text sizes and long texts are filed under table and column, dates under the
            // column name alone, so a name used for a date column in one table should not be given
            // to another type elsewhere.
            for (const Column &c : table.columns)
                if (c.type == Type::Text && c.size > 0)
                    ado::TextChecks::registerTextSize(table.name, c.name, c.size);
                else if (c.type == Type::Memo)
                    ado::TextChecks::registerLongText(table.name, c.name);
                else if (c.type == Type::Date)
                    ado::TextChecks::registerDateName(c.name);
        }
        return t;
    }();
    return all;
}

// Looks a table up by name without regard to case, by a walk through the list. An unknown name
// gives null. The pointer may be kept, as the list behind it is never rebuilt.
const Table *table(const QString &name)
{
    for (const Table &t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// The SQL type of a column in either engine. Only the type is chosen here; default and NOT NULL
// are added by columnDefinition(), so the result for a key must be complete in itself.
QString typeText(const Column &c, ado::Engine engine)
{
    // Anything other than SQLite gets the server's types, so a further engine would fall on the
    // PostgreSQL side here.
    const bool lite = engine == ado::Engine::SQLite;
    switch (c.type) {
    // AUTOINCREMENT keeps SQLite from giving the key of a deleted row to a new one, so an old link
    // cannot come to point to another document. BY DEFAULT lets an insert on the server bring its
    // own key, as a copy of existing rows needs; such an insert does not move the identity
    // sequence on, so the sequence has to be set past the highest key afterwards.
    case Type::Key:
        return lite ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                    : QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    case Type::Integer:
        return lite ? QStringLiteral("INTEGER") : QStringLiteral("integer");
    // Used for quantities, rates and percentages as well as amounts. Both types are binary
    // floating point: 0.1 plus 0.2 is not exactly 0.3, so sums should be rounded before they are
    // compared.
    case Type::Money:
        return lite ? QStringLiteral("REAL") : QStringLiteral("double precision");
    // SQLite ignores the length in VARCHAR and citext has none, so the size only shows here and is
    // held by the data layer. Both types compare without regard to case, but NOCASE folds just the
    // letters A to Z, while citext follows the server's locale. Accented letters can therefore
    // match on a server and differ in a file.
    case Type::Text:
        return lite ? QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(c.size) : QStringLiteral("citext");
    // The same case-insensitive comparison as Text, with no size. On a server the two types are
    // identical, and only the registration in tables() tells them apart.
    case Type::Memo:
        return lite ? QStringLiteral("TEXT COLLATE NOCASE") : QStringLiteral("citext");
    // A small number in both engines rather than the server's boolean, so that the same statement,
    // comparing with 0 or 1, works in either.
    case Type::Flag:
        return lite ? QStringLiteral("SMALLINT") : QStringLiteral("smallint");
    // SQLite has no date type of its own: DATETIME is only a declared name, and the column stores
    // whatever form of value is written to it. The server's timestamp holds date and time without
    // a time zone.
    case Type::Date:
        return lite ? QStringLiteral("DATETIME") : QStringLiteral("timestamp");
    case Type::Picture:
        return lite ? QStringLiteral("BLOB") : QStringLiteral("bytea");
    }
    // Reached only by a value outside the enumeration. The switch has no default branch, so
    // compilers that check for it can warn when a new column type is added without a case.
    return {};
}

// All statements for an empty database, without closing semicolons, so each can be run on its own.
// Triggers are not among them.
QStringList createStatements(ado::Engine engine)
{
    QStringList out;
    // Each table comes directly before its own indexes, which cannot be created until it exists.
    for (const Table &t : tables()) {
        QStringList defs;
        for (const Column &c : t.columns)
            defs << QStringLiteral("  ") + columnDefinition(c, engine);
        // Both marks are filled by one call of arg(), so a percent sign and digit within the
        // column definitions would not be taken for a mark, as it could be with two calls in a
        // row.
        out << QStringLiteral("CREATE TABLE %1 (\n%2\n)").arg(t.name, defs.join(QStringLiteral(",\n")));
        // File-only indexes are left out on a server. The one on the item description is such a
        // case: a long text could pass the size limit of a b-tree entry there.
        for (const Index &i : t.indexes)
            if (!i.fileOnly || engine == ado::Engine::SQLite)
                out << indexStatement(t.name, i);
        // SQLite has no hash indexes and would refuse the USING clause.
        if (engine == ado::Engine::PostgreSQL)
            for (const Index &i : t.hashIndexes)
                out << hashIndexStatement(t.name, i);
    }
    return out;
}

// Writes one b-tree index. For the invoice number this gives: CREATE UNIQUE INDEX
// Uni_Invoice_InvNomer ON Invoice (InvNomer) WHERE InvNomer <> ''. The file-only mark is not
// looked at here, so a caller must test it first, as createStatements() does. With ifNotExists an
// index of the same name is left as it is, even when its columns differ.
QString indexStatement(const QString &table, const Index &i, bool ifNotExists)
{
    // Carried columns are written like key columns, not in an INCLUDE clause, which SQLite does
    // not have; their place after the key is what keeps the key usable for seeks.
    QString s = QStringLiteral("CREATE %1INDEX %2%3 ON %4 (%5)")
                    .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(),
                         ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(), i.name, table,
                         i.columns.join(QLatin1Char(',')));
    // A WHERE clause makes the index partial; only the not-blank unique indexes have one.
    if (!i.where.isEmpty())
        s += QStringLiteral(" WHERE ") + i.where;
    return s;
}

// For PostgreSQL only. A hash index there takes a single column and cannot be unique, so just the
// first column is written and the unique mark and condition are ignored. The column list must not
// be empty; the builder always puts one name in it. Example: CREATE INDEX
// Hash_Payment_PaymentNomer ON Payment USING hash (PaymentNomer).
QString hashIndexStatement(const QString &table, const Index &i, bool ifNotExists)
{
    return QStringLiteral("CREATE INDEX %1%2 ON %3 USING hash (%4)")
        .arg(ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(), i.name, table, i.columns.constFirst());
}

// The unique number index of each document header, gathered once from the marks that
// uniqueNumber() sets, eight in all. The entry for invoices holds Invoice, InvNomer and
// Uni_Invoice_InvNomer. A new document table appears here by itself once its declaration calls
// uniqueNumber().
const QList<NumberIndex> &numberIndexes()
{
    static const QList<NumberIndex> all = [] {
        QList<NumberIndex> out;
        for (const Table &t : tables())
            for (const Index &i : t.indexes)
                if (i.documentNumber)
                    out.append({t.name, i.columns.first(), i.name});
        return out;
    }();
    return all;
}

// The unique index on the item code, looked up once. It is the one on ProductCode, not on the
// BarCode column of the same table, which has no index.
const NumberIndex &barCodeIndex()
{
    static const NumberIndex index = [] {
        // The result is used without a test for null, so the Product table must stay in build()
        // under this name.
        const Table *t = table(QStringLiteral("Product"));
        // ProductCode also has a plain index, which stands earlier in the list, so the test for
        // unique is what picks the right one of the two.
        for (const Index &i : t->indexes)
            if (i.unique && i.columns == QStringList{QStringLiteral("ProductCode")})
                return NumberIndex{t->name, i.columns.first(), i.name};
        // Gives empty names if the unique index is ever taken out of the Product declaration, so a
        // caller would see blanks and no error.
        return NumberIndex{};
    }();
    return index;
}

// Called by the data layer when it first needs the sizes. It can be called again without harm to
// the schema, which is not built a second time.
void registerTextSizes()
{
    // The returned list is not needed; the call is made for the registrations that go with
    // building it.
    tables();
    ModuleSQL::registerComputedTypes();
}

namespace {

// The tables and their columns as the schema spells them, for the server's
// result columns (it folds unquoted names to lower case).
QStringList spelledNames()
{
    // Names that occur in several tables, such as PKey or DateEdit, are listed once for each,
    // always in the spelling of their own declaration.
    QStringList names;
    for (const Table &t : tables()) {
        names << t.name;
        for (const Column &c : t.columns)
            names << c.name;
    }
    return names;
}

// The constant exists only so that the call can stand at namespace level and run as the program
// loads. What is passed is the function, not a list of names.
const bool namesAdded = ado::Connection::addCanonicalNameSource(spelledNames);

// The data layer holds the declared text sizes of the schema on every
// connection of the program, however it was opened (the list itself is
// built at the first check).
[[maybe_unused]] const bool s_textSizesHeld = (ado::TextChecks::setSizeSource(&registerTextSizes), true);
}

// The script that creates an empty database, each statement closed by a semicolon and a blank
// line. The server functions are added as they come, with no semicolon put after them, so that
// script has to close its own last statement. Triggers are written by triggerScript() and need
// these tables to exist first.
QString ddlScript(ado::Engine engine)
{
    QString s;
    // A server database gets the case-insensitive text type and the
    // functions the program's statements call before its tables.
    if (engine == ado::Engine::PostgreSQL)
        s += ado::Connection::serverFunctionsScript().trimmed() + QStringLiteral("\n\n");
    for (const QString &st : createStatements(engine))
        s += st + QStringLiteral(";\n\n");
    return s;
}

// The script of the triggers, to be run after ddlScript(). Trigger and function bodies contain
// semicolons of their own, as the payment line triggers show, so the text cannot be cut into
// statements at each semicolon.
QString triggerScript(ado::Engine engine)
{
    QString s;
    // What the triggers rely on is written before the first of them.
    for (const QString &st : triggerSupport(engine))
        s += st + QStringLiteral(";\n\n");
    // One trigger may take several statements, and their order counts: on a server the payment
    // line triggers first create the function and then the trigger that calls it, which would fail
    // the other way round.
    for (const Trigger &t : triggers(engine))
        for (const QString &st : t.statements)
            s += st + QStringLiteral(";\n\n");
    return s;
}

QString version()
{
    return QStringLiteral("4.1.80");
}

}
