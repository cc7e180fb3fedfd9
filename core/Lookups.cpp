/*
 * Reads single values, keys and whole records from the database, finds or adds rows by name, and
 * updates product prices. Plain lookups go through FirstRow, while routines that may write open a
 * recordset with openForUpdate or run an insert on the connection. Values travel as bound
 * parameters, but the helpers paste table and column names into the SQL, so those have to come
 * from code. Exceptions are caught only in findOrAddByInsert, GetDocumentCustomerKey and
 * UpdateProductPrices; elsewhere they reach the caller.
 */
#include "core/Lookups.h"

#include "core/Module1.h"

namespace Module1 {

namespace {

// The first row of a query, read by column name (ignoring case).
class FirstRow
{
public:
    // The query runs at once and its result is kept, so later changes to the table do not show in
    // an existing object.
    FirstRow(const QString &sql, const QVariantList &params) : m_result(RequireConnection()->query(sql, params)) {}
    bool found() const { return m_result.rows > 0; }
    // Without a row this gives an empty variant before any column is looked up, so a misspelled
    // column name throws only when the query found something. If two columns share a name, the
    // first wins.
    QVariant value(const QString &column) const
    {
        if (!found())
            return {};
        for (size_t i = 0; i < m_result.columns.size(); ++i) {
            const QString &name = m_result.columns[i].name;
            if (name.size() == column.size() && name.compare(column, Qt::CaseInsensitive) == 0)
                return m_result.value(0, int(i));
        }
        throw ado::Error(QStringLiteral("Item cannot be found in the collection corresponding to the requested name "
                                        "or ordinal."));
    }
    QString text(const QString &column) const { return NzText(value(column)).toString(); }
    double number(const QString &column) const { return NzNumber(value(column)).toDouble(); }
    // Keys pass through double as well, which holds every int exactly. A fraction is cut off, not
    // rounded: 2.9 gives 2.
    int whole(const QString &column) const { return int(number(column)); }
    // A number column kept as text, as the record classes hold it.
    QString numberText(const QString &column) const
    {
        const QVariant v = NzNumber(value(column));
        // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 is held as
        // 0.30000000000000004 and comes out as "0.3". Values of other types keep their own text
        // form.
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'g', 15);
        return v.toString();
    }

private:
    ado::QueryResult m_result;
};

// For queries whose single parameter is the key. A key of 0 or less stands for "no record" and
// gives an empty text without asking the database, so callers can pass a key that was not set.
QString textByKey(const QString &sql, int key, const QString &column)
{
    if (key <= 0)
        return {};
    return FirstRow(sql, {key}).text(column);
}

// Has the same guard as textByKey, with 0 as the answer, so the result alone does not tell an
// unset key from a stored 0.
double numberByKey(const QString &sql, int key, const QString &column)
{
    if (key <= 0)
        return 0;
    return FirstRow(sql, {key}).number(column);
}

int keyByText(const QString &sql, const QString &text, const QString &column)
{
    // Trimming serves only to detect blank text. The search uses the text as given, so "Net 30 "
    // is sent with its trailing space.
    if (text.trimmed().isEmpty())
        return 0;
    return FirstRow(sql, {text}).whole(column);
}

// Find by full name, insert when missing, and read the key again.
int findOrAddByInsert(const QString &select, const QString &keyColumn, const QString &insert,
                      const QVariantList &insertParams, const QString &name)
{
    // The first select, the insert and the second select all lie inside the try: when one of them
    // throws a std::exception, the connection errors are shown and the result is 0.
    try {
        {
            // A row that exists is returned as it is; insertParams count only when the name is
            // missing.
            const FirstRow row(select, {name});
            if (row.found())
                return row.whole(keyColumn);
        }
        RequireConnection()->Execute(insert, insertParams);
        // The database assigns the key, so the same select reads it back. This works only if the
        // insert stores name in the column that the select compares.
        return FirstRow(select, {name}).whole(keyColumn);
    } catch (const std::exception &) {
        ShowConnectionErrors();
        return 0;
    }
}

// Opens a one-table query for writing on the shared connection.
ado::RecordsetPtr openForUpdate(const QString &sql, const QVariantList &params)
{
    // The caller gets one recordset for both steps: it looks for the row in it and then adds or
    // changes the row through it.
    auto rs = ado::Recordset::create();
    rs->Open(sql, RequireConnection(), ado::adOpenStatic, ado::adLockOptimistic, params);
    return rs;
}

// The key of a row just added; the query runs again when the engine has not
// reported it yet.
int keyAfterAdd(ado::Recordset &rs, const QString &keyColumn)
{
    // Requery() repeats the original where clause, so it finds the new row only if the values just
    // written satisfy that clause. The result stays 0 when no row turns up even then.
    int key = NzNumber(rs.value(keyColumn)).toInt();
    if (key == 0) {
        rs.Requery();
        if (!rs.EOF_())
            key = NzNumber(rs.value(keyColumn)).toInt();
    }
    return key;
}

// Reference rows found by their one text column, added when missing.
int findOrAddReference(QString &text, const QString &table, const QString &column)
{
    // Blank text returns before the trimming below, so the caller's string stays as it was.
    if (text.trimmed().isEmpty())
        return 0;
    // The caller's string is trimmed too: " Net 30 " becomes "Net 30", which is the form searched
    // for and stored.
    text = text.trimmed();
    auto rs = openForUpdate(QStringLiteral("select * from %1 where %2=?").arg(table, column), {text});
    // The table must keep its key in a column named PKey, here and after an insert.
    if (!rs->EOF_())
        return NzNumber(rs->value(QStringLiteral("PKey"))).toInt();
    rs->AddNew();
    rs->setValue(column, text);
    rs->Update();
    return keyAfterAdd(*rs, QStringLiteral("PKey"));
}

int findPartyByNameOrEmail(const QString &table, const QString &numberColumn, const QString &keyColumn,
                           const QString &name, const QString &email, bool add)
{
    // A blank name ends the search even when an e-mail address is given.
    if (name.trimmed().isEmpty())
        return 0;
    QString sql = QStringLiteral("select * from %1 where FullName=?").arg(table);
    QVariantList params{name};
    // Only an address with an @ joins the search. An empty one would match rows whose Email is
    // empty and return an unrelated party.
    if (email.contains(u'@')) {
        sql += QStringLiteral(" OR Email=?");
        params << email;
    }
    auto rs = openForUpdate(sql, params);
    // The first row wins, and the query asks for no order: a match by name and a match by e-mail
    // count alike.
    if (!rs->EOF_())
        return NzNumber(rs->value(keyColumn)).toInt();
    if (!add)
        return 0;
    rs->AddNew();
    // No separate number is passed in, so the name serves as the number too. It is stored exactly
    // as it was searched, which lets keyAfterAdd find the row if it has to repeat the query.
    rs->setValue(numberColumn, name);
    rs->setValue(QStringLiteral("FullName"), name);
    rs->setValue(QStringLiteral("Email"), email);
    rs->Update();
    return keyAfterAdd(*rs, keyColumn);
}

}

// ---- values by key ----------------------------------------------------------

QString GetProductCode(int productKey)
{
    return textByKey(QStringLiteral("select ProductKey,ProductCode from Product where ProductKey=?"), productKey,
                     QStringLiteral("ProductCode"));
}

QString GetProductName(int productKey)
{
    return textByKey(QStringLiteral("select ProductKey,ProductName,InvDescription from Product where ProductKey=?"),
                     productKey, QStringLiteral("ProductName"));
}

QString GetProductDescription(int productKey)
{
    return textByKey(QStringLiteral("select ProductKey,ProductName,InvDescription from Product where ProductKey=?"),
                     productKey, QStringLiteral("InvDescription"));
}

QString GetProductFullName(int productKey)
{
    return textByKey(QStringLiteral("select ProductKey,FullName,InvDescription from Product where ProductKey=?"),
                     productKey, QStringLiteral("FullName"));
}

double GetProductSalesPrice(int productKey)
{
    return numberByKey(QStringLiteral("select SalesPrice from Product where ProductKey=?"), productKey,
                       QStringLiteral("SalesPrice"));
}

double GetProductCost(int productKey)
{
    return numberByKey(QStringLiteral("select YourCost from Product where ProductKey=?"), productKey,
                       QStringLiteral("YourCost"));
}

int GetProductType(int productKey)
{
    return int(numberByKey(QStringLiteral("select ProductKey,ProdType from Product where ProductKey=?"), productKey,
                           QStringLiteral("ProdType")));
}

QString GetProductTaxPO(int productKey)
{
    // There are three answers: empty for a key of 0 or less, "Y" for a product found with TaxPO
    // set, and "N" for one without it as well as for a product that is not found.
    if (productKey <= 0)
        return {};
    const FirstRow row(QStringLiteral("select ProductKey,ProductName,TaxPO from Product where ProductKey=?"),
                       {productKey});
    return row.found() && NzBool(row.value(QStringLiteral("TaxPO"))) ? QStringLiteral("Y") : QStringLiteral("N");
}

QString GetCustomerName(int customerKey)
{
    return textByKey(QStringLiteral("select CustomerKey,FullName from Customer where CustomerKey=?"), customerKey,
                     QStringLiteral("FullName"));
}

QString GetVendorName(int vendorKey)
{
    return textByKey(QStringLiteral("select VendorKey,FullName from Vendor where VendorKey=?"), vendorKey,
                     QStringLiteral("FullName"));
}

QString GetWarehouseName(int warehouseKey)
{
    return textByKey(QStringLiteral("select PKey,FullName from Warehouse where PKey=?"), warehouseKey,
                     QStringLiteral("FullName"));
}

QString GetInvoiceNumber(int invKey)
{
    return textByKey(QStringLiteral("select InvKey,InvNomer from Invoice where InvKey=?"), invKey,
                     QStringLiteral("InvNomer"));
}

QString GetShipMethodName(int shipMethodKey)
{
    return textByKey(QStringLiteral("select * from ShipMethod where PKey=?"), shipMethodKey,
                     QStringLiteral("ShippingMethod"));
}

QString GetPaymentTermName(int termKey)
{
    return textByKey(QStringLiteral("select * from PaymentTerms where PKey=?"), termKey,
                     QStringLiteral("PaymentTerm"));
}

// Never gives 0: a missing currency and a stored rate of 0 both become 1, so callers can divide by
// the result, and amounts without a known currency stay unchanged. Unlike textByKey and
// numberByKey, it queries even for a key of 0.
double GetExchangeRate(int currencyKey)
{
    const FirstRow row(QStringLiteral("select * from Currencies where PKey=?"), {currencyKey});
    const double rate = row.found() ? row.number(QStringLiteral("ExchangeRate")) : 0;
    return rate == 0 ? 1 : rate;
}

// symbolPos is written only when the currency exists, so the caller has to give it a starting
// value.
QString GetCurrencySymbol(int currencyKey, int &symbolPos)
{
    const FirstRow row(QStringLiteral("select * from Currencies where PKey=?"), {currencyKey});
    if (!row.found())
        return {};
    symbolPos = row.whole(QStringLiteral("SymbolPos"));
    return row.text(QStringLiteral("CurrSymbol"));
}

int CountProducts()
{
    // The alias gives the count a name, which FirstRow needs to find it. Count(*) yields a row
    // even when the table is empty.
    return FirstRow(QStringLiteral("select Count(*) as ProdCount from Product"), {}).whole(QStringLiteral("ProdCount"));
}

QString GetNewestProductName()
{
    // Newest means the highest ProductKey, which relies on keys growing as products are added.
    return FirstRow(QStringLiteral("select ProductName from Product Order by ProductKey desc limit 1"), {})
        .text(QStringLiteral("ProductName"));
}

// ---- keys by text -----------------------------------------------------------

int FindCustomerKeyByNumber(const QString &customNomer)
{
    return keyByText(QStringLiteral("select CustomerKey from Customer Where CustomNomer=?"), customNomer,
                     QStringLiteral("CustomerKey"));
}

int FindVendorKeyByNumber(const QString &vendorNomer)
{
    return keyByText(QStringLiteral("select VendorKey from Vendor Where VendorNomer=?"), vendorNomer,
                     QStringLiteral("VendorKey"));
}

int FindPaymentTermKey(const QString &term)
{
    return keyByText(QStringLiteral("select PKey from PaymentTerms Where PaymentTerm=?"), term,
                     QStringLiteral("PKey"));
}

// If several products share the description, the query sets no order to choose between them, and
// the first row returned is used.
int FindProductKeyByDescription(const QString &description)
{
    return keyByText(QStringLiteral("select ProductKey,ProductCode from Product where InvDescription=?"), description,
                     QStringLiteral("ProductKey"));
}

int FindProductKeyByFullName(const QString &fullName)
{
    return keyByText(QStringLiteral("select ProductKey,ProductCode,InvDescription from Product where FullName=?"),
                     fullName, QStringLiteral("ProductKey"));
}

// For "POrder" and "Receiver" the number returned is a vendor key: their queries rename Vendor to
// Customer so that one read below fits every kind.
int GetDocumentCustomerKey(const QString &kind, int key)
{
    // Built once, on the first call. The kind has to match exactly, including case. A new kind
    // needs a query that takes the key as its only parameter and returns a column named Customer.
    static const QHash<QString, QString> queries{
        {QStringLiteral("Invoice"), QStringLiteral("Select Customer From Invoice where InvKey=?")},
        {QStringLiteral("SOrder"), QStringLiteral("Select Customer From SOrder where InvKey=?")},
        {QStringLiteral("POrder"), QStringLiteral("Select Vendor AS Customer From POrder where POrdKey=?")},
        {QStringLiteral("Receiver"), QStringLiteral("Select Vendor AS Customer From Receiver where ReceiverKey=?")},
        {QStringLiteral("Payment"), QStringLiteral("Select Customer From Payment where PaymentKey=?")},
        {QStringLiteral("PaymentVen"), QStringLiteral("Select Customer From PaymentVen where PaymentKey=?")},
    };
    const auto it = queries.constFind(kind);
    if (it == queries.constEnd())
        return -1;
    try {
        const FirstRow row(*it, {key});
        if (!row.found())
            return -1;
        return row.whole(QStringLiteral("Customer"));
    } catch (...) {
        // Unlike findOrAddByInsert this shows nothing: an exception of whatever type gives the
        // same -1 as an unknown kind or a missing document.
        return -1;
    }
}

// ---- records ------------------------------------------------------------------

std::optional<Customer> GetCustomerRecord(int customerKey)
{
    // A key that is not set and a customer that is not found both give nullopt, so a returned
    // record always comes from a real row.
    if (customerKey <= 0)
        return std::nullopt;
    // The columns the record holds, not the whole row: a customer row is wide.
    const FirstRow row(QStringLiteral("select CompanyName, BillingAddress1, BillingAddress2, BillingAddress3, "
                                      "BillingAddress4, BillingCity, BillingState, BillingCountry, BillingPostalCode, "
                                      "FullName, Email, ShippAddress1, ShippAddress2, ShippAddress3, ShippAddress4, "
                                      "ShippCity, ShippState, ShippCountry, ShippPostalCode, FirstName, LastName, ListID, "
                                      "Phone1, Phone2, CurrBalance, CurrKey, SalesTaxCode from Customer Where CustomerKey=?"),
                       {customerKey});
    if (!row.found())
        return std::nullopt;
    // Each column read below must also stand in the select list above, because FirstRow throws for
    // a name the result lacks. A new field therefore needs a change in both places.
    Customer c;
    c.CompanyName = row.text(QStringLiteral("CompanyName"));
    c.BillAddress_Addr1 = row.text(QStringLiteral("BillingAddress1"));
    c.BillAddress_Addr2 = row.text(QStringLiteral("BillingAddress2"));
    c.BillAddress_Addr3 = row.text(QStringLiteral("BillingAddress3"));
    c.BillAddress_Addr4 = row.text(QStringLiteral("BillingAddress4"));
    c.BillAddress_City = row.text(QStringLiteral("BillingCity"));
    c.BillAddress_State = row.text(QStringLiteral("BillingState"));
    c.BillAddress_Country = row.text(QStringLiteral("BillingCountry"));
    c.BillAddress_PostalCode = row.text(QStringLiteral("BillingPostalCode"));
    c.FullName = row.text(QStringLiteral("FullName"));
    c.Email = row.text(QStringLiteral("Email"));
    c.ShipAddress_Addr1 = row.text(QStringLiteral("ShippAddress1"));
    c.ShipAddress_Addr2 = row.text(QStringLiteral("ShippAddress2"));
    c.ShipAddress_Addr3 = row.text(QStringLiteral("ShippAddress3"));
    c.ShipAddress_Addr4 = row.text(QStringLiteral("ShippAddress4"));
    c.ShipAddress_City = row.text(QStringLiteral("ShippCity"));
    c.ShipAddress_State = row.text(QStringLiteral("ShippState"));
    c.ShipAddress_Country = row.text(QStringLiteral("ShippCountry"));
    c.ShipAddress_PostalCode = row.text(QStringLiteral("ShippPostalCode"));
    c.FirstName = row.text(QStringLiteral("FirstName"));
    c.LastName = row.text(QStringLiteral("LastName"));
    c.ListID = row.text(QStringLiteral("ListID"));
    c.Phone = row.text(QStringLiteral("Phone1"));
    c.AltPhone = row.text(QStringLiteral("Phone2"));
    // Held as text, not as a number: 1234.5 becomes "1234.5".
    c.TotalBalance = row.numberText(QStringLiteral("CurrBalance"));
    c.Balance = row.numberText(QStringLiteral("CurrKey"));
    c.SalesTaxCode = row.whole(QStringLiteral("SalesTaxCode"));
    return c;
}

// Selects the whole row, so a further column of the table can be read here without changing the
// query. The guards are those of GetCustomerRecord.
std::optional<vendor> GetVendorRecord(int vendorKey)
{
    if (vendorKey <= 0)
        return std::nullopt;
    const FirstRow row(QStringLiteral("select * from Vendor Where VendorKey=?"), {vendorKey});
    if (!row.found())
        return std::nullopt;
    vendor v;
    v.CompanyName = row.text(QStringLiteral("CompanyName"));
    v.BillAddress_Addr1 = row.text(QStringLiteral("BillingAddress1"));
    v.BillAddress_Addr2 = row.text(QStringLiteral("BillingAddress2"));
    v.BillAddress_Addr3 = row.text(QStringLiteral("BillingAddress3"));
    v.BillAddress_Addr4 = row.text(QStringLiteral("BillingAddress4"));
    v.BillAddress_City = row.text(QStringLiteral("BillingCity"));
    v.BillAddress_State = row.text(QStringLiteral("BillingState"));
    v.BillAddress_Country = row.text(QStringLiteral("BillingCountry"));
    v.BillAddress_PostalCode = row.text(QStringLiteral("BillingPostalCode"));
    v.FullName = row.text(QStringLiteral("FullName"));
    v.ListID = row.text(QStringLiteral("ListID"));
    v.Phone = row.text(QStringLiteral("Phone1"));
    v.AltPhone = row.text(QStringLiteral("Phone2"));
    v.Balance = row.numberText(QStringLiteral("CurrBalance"));
    v.CreditLimit = row.numberText(QStringLiteral("CurrKey"));
    return v;
}

// Puts a warehouse into a Customer: WarehouseName goes to CompanyName and the address lines to the
// shipping fields. Billing address, e-mail, shipping city and the other fields not set here keep
// what a new Customer starts with, so they say nothing about the warehouse.
std::optional<Customer> GetWarehouseRecord(int warehouseKey)
{
    if (warehouseKey <= 0)
        return std::nullopt;
    const FirstRow row(QStringLiteral("select * from Warehouse Where PKey=?"), {warehouseKey});
    if (!row.found())
        return std::nullopt;
    Customer c;
    c.CompanyName = row.text(QStringLiteral("WarehouseName"));
    c.FullName = row.text(QStringLiteral("FullName"));
    c.ShipAddress_Addr1 = row.text(QStringLiteral("Address1"));
    c.ShipAddress_Addr2 = row.text(QStringLiteral("Address2"));
    c.ShipAddress_Addr3 = row.text(QStringLiteral("Address3"));
    c.ShipAddress_Addr4 = row.text(QStringLiteral("Address4"));
    c.Phone = row.text(QStringLiteral("Phone"));
    return c;
}

// ---- find or add ------------------------------------------------------------

int FindOrAddCustomerKey(const QString &name)
{
    // The trimmed name serves the search, both inserted columns and the read-back, so what is
    // stored is what the next call will look for. A new customer starts with its name as its
    // number.
    const QString t = name.trimmed();
    return findOrAddByInsert(QStringLiteral("Select CustomerKey from Customer Where FullName=?"),
                             QStringLiteral("CustomerKey"),
                             QStringLiteral("insert into Customer (CustomNomer,FullName) values (?,?)"), {t, t}, t);
}

int FindOrAddVendorKey(const QString &name)
{
    const QString t = name.trimmed();
    return findOrAddByInsert(QStringLiteral("Select VendorKey from Vendor Where FullName=?"),
                             QStringLiteral("VendorKey"),
                             QStringLiteral("insert into Vendor (VendorNomer,FullName) values (?,?)"), {t, t}, t);
}

int FindOrAddWarehouseKey(const QString &name)
{
    // Spaces around the name are dropped before the search, whereas FindWarehouseKeyByName
    // compares the name as given.
    const QString t = name.trimmed();
    return findOrAddByInsert(QStringLiteral("Select PKey from Warehouse Where FullName=?"), QStringLiteral("PKey"),
                             QStringLiteral("insert into Warehouse (WarehouseName,FullName) values (?,?)"), {t, t},
                             t);
}

// description, cost and itemType are used only when the product has to be added, and description
// then fills both InvDescription and PODescription. A product that exists keeps its own values.
int FindOrAddProductKey(const QString &name, const QString &description, double cost, int itemType)
{
    const QString t = name.trimmed();
    return findOrAddByInsert(
        QStringLiteral("Select ProductKey from Product Where FullName=?"), QStringLiteral("ProductKey"),
        QStringLiteral("insert into Product (ProductName,FullName,InvDescription,PODescription,YourCost,ProdType) "
                       "values (?,?,?,?,?,?)"),
        {t, t, description, description, cost, itemType}, t);
}

// term comes back trimmed unless it was blank, which gives 0. Database exceptions reach the
// caller, unlike in FindOrAddCustomerKey.
int FindOrAddPaymentTermKey(QString &term)
{
    return findOrAddReference(term, QStringLiteral("PaymentTerms"), QStringLiteral("PaymentTerm"));
}

int FindOrAddPaymentMethodKey(QString &method)
{
    return findOrAddReference(method, QStringLiteral("PaymentMethod"), QStringLiteral("PaymentMethod"));
}

int FindWarehouseKeyByName(const QString &name, bool add)
{
    if (name.trimmed().isEmpty())
        return 0;
    // Opened for writing even when add is false, since the same recordset takes the new row if one
    // is needed.
    auto rs = openForUpdate(QStringLiteral("select * from Warehouse where FullName=?"), {name});
    if (!rs->EOF_())
        return NzNumber(rs->value(QStringLiteral("PKey"))).toInt();
    // Here 0 means "not found", and nothing has been written.
    if (!add)
        return 0;
    rs->AddNew();
    rs->setValue(QStringLiteral("FullName"), name);
    rs->setValue(QStringLiteral("WarehouseName"), name);
    rs->Update();
    return keyAfterAdd(*rs, QStringLiteral("PKey"));
}

// A match by e-mail is enough, so the key can belong to a customer whose FullName differs from
// name.
int FindCustomerKeyByNameOrEmail(const QString &name, const QString &email, bool add)
{
    return findPartyByNameOrEmail(QStringLiteral("Customer"), QStringLiteral("CustomNomer"),
                                  QStringLiteral("CustomerKey"), name, email, add);
}

int FindVendorKeyByNameOrEmail(const QString &name, const QString &email, bool add)
{
    return findPartyByNameOrEmail(QStringLiteral("Vendor"), QStringLiteral("VendorNomer"), QStringLiteral("VendorKey"),
                                  name, email, add);
}

// ---- writes -------------------------------------------------------------------

bool UpdateProductPrices(int productKey, double cost, double listPrice, double salesPrice,
                         const QString &description)
{
    try {
        auto rs = openForUpdate(QStringLiteral("Select * from Product Where ProductKey=?"), {productKey});
        // This false comes without a message: the product does not exist. The false after an
        // exception comes with the connection errors shown.
        if (rs->EOF_())
            return false;
        rs->setValue(QStringLiteral("YourCost"), cost);
        rs->setValue(QStringLiteral("ListPrice"), listPrice);
        rs->setValue(QStringLiteral("SalesPrice"), salesPrice);
        // The three prices are overwritten on each call, zeros included, while an empty
        // description keeps the stored one. This routine therefore cannot clear a description.
        if (!description.isEmpty())
            rs->setValue(QStringLiteral("InvDescription"), description);
        rs->Update();
        return true;
    } catch (const std::exception &) {
        ShowConnectionErrors();
        return false;
    }
}

}
