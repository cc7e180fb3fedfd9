/*
 * Links document lines and assembly components to items of the Product table by FullName, and adds
 * the items that are absent. The two recordset functions walk the rows, skip those already linked,
 * look up the typed text, ask through AskYesNoQuestion and write the key back to the row.
 * AddNewProduct serves a single item without asking and returns its key. They share the lookup
 * helpers, the company's default price methods and a replaceable question hook, which has to be
 * set before a walk starts to take effect for all its rows.
 */
#include "items/MissingItems.h"

#include "core/Module1.h"
#include "core/modFunctions.h"
#include "database/schema/Schema.h"
#include "items/BarCodes.h"
#include "items/PriceMethods.h"
#include "items/StockSql.h"
#include "platform/Dialogs.h"
#include "platform/ado/Transaction.h"

namespace Module1 {

namespace {

// Returned by reference so that setYesNoQuestion can replace the stored function. While it is
// empty, AskYesNoQuestion shows the standard dialog.
YesNoQuestion &questionHook()
{
    static YesNoQuestion hook;
    return hook;
}

// The company's default price methods of sales levels 1 to 4, read at each call.
struct PriceDefaults
{
    QString method[4];
    double percent[4] = {0, 0, 0, 0};
};

PriceDefaults readPriceDefaults()
{
    const modFunctions::PriceDefaults all = modFunctions::ReadPriceDefaults();
    PriceDefaults d;
    for (int i = 0; i < 4; ++i) {
        // The source arrays are indexed by sales level, 1 to 4, and these from 0: level 1 lands in
        // method[0].
        d.method[i] = all.method[i + 1];
        d.percent[i] = all.percent[i + 1];
    }
    return d;
}

// The values are bound by position, so their order must stay that of kMethodColumns: four methods,
// then four percents.
QVariantList priceDefaultValues(const PriceDefaults &d)
{
    QVariantList v;
    for (const QString &m : d.method)
        v << m;
    for (double p : d.percent)
        v << p;
    return v;
}

const QString kMethodColumns = QStringLiteral(
    "MethodSales,MethodSales2,MethodSales3,MethodSales4,PercentSales,PercentSales2,PercentSales3,PercentSales4");

// The item price column named by the caller goes into the statement text, so
// it must be a price column of Product.
QString checkedPriceColumn(const QString &name)
{
    const Schema::Table *product = Schema::table(QStringLiteral("Product"));
    const Schema::Column *column = product ? product->column(name.trimmed()) : nullptr;
    // An unknown name and a column of another type are refused alike. The schema's own spelling is
    // returned, so the caller's text never reaches the statement.
    if (!column || column->type != Schema::Type::Money)
        throw ado::Error(QStringLiteral("Item field '%1' is not a price of the item.").arg(name));
    return column->name;
}

// Key and description of the item of that FullName; key 0 when none.
struct Found
{
    int key = 0;
    QVariant description;
};

// FullName may occur more than once; the order makes the lowest key win each time. An invalid name
// is bound as an empty string.
Found findByFullName(const QVariant &name)
{
    auto rs = StockSql::open(QStringLiteral(
        "SELECT  ProductKey, ProductCode,InvDescription From Product WHERE FullName=? ORDER BY ProductKey"),
        {name.isValid() ? name : QVariant(QString())});
    Found f;
    if (!rs->EOF_()) {
        f.key = int(NzDouble(rs->Fields(QStringLiteral("ProductKey"))));
        f.description = rs->Fields(QStringLiteral("InvDescription")).Value();
    }
    return f;
}

bool codeTaken(const QString &code)
{
    auto rs = StockSql::open(QStringLiteral(
        "SELECT  ProductKey, ProductCode,InvDescription From Product WHERE ProductCode=?"), {code});
    return !rs->EOF_();
}

// A field the recordset lacks reads as empty text, so lines without Taxable or TxnLineID can still
// be processed.
QString fieldText(const ado::RecordsetPtr &rs, const QString &field)
{
    const int i = rs->fieldIndex(field);
    return i < 0 ? QString() : NzText(rs->value(i)).toString();
}

// Asks about one missing item unless the don't-ask state is on; true when
// the item is to be added.
bool agreeToAdd(const QString &itemText, const QString &description, bool &dontAsk)
{
    if (dontAsk)
        return true;
    const YesNoAnswer a = AskYesNoQuestion(MissingItemQuestion(itemText, description));
    // Only a yes can switch the questions off. After a no with the box ticked, the next missing
    // item is asked about again.
    if (a.answ && a.cNotAsk == 1)
        dontAsk = true;
    return a.answ;
}

}

void setYesNoQuestion(YesNoQuestion question)
{
    questionHook() = std::move(question);
}

YesNoAnswer AskYesNoQuestion(const QString &msg)
{
    if (questionHook())
        return questionHook()(msg);
    // The standard dialog fills answ alone; cNotAsk keeps the default of the struct.
    YesNoAnswer a;
    a.answ = AskYesNo(msg, QStringLiteral("Yes or No"));
    return a;
}

QString MissingItemQuestion(const QString &itemText, const QString &description)
{
    const QChar cr(u'\r');
    return QStringLiteral("The Item:   ") + itemText + cr + QStringLiteral("Description - ") + description
        + QStringLiteral(";") + cr + QStringLiteral("  is absent in the Item list") + cr
        + QStringLiteral("Are you sure you want to add this record to the Item list?");
}

// Gives a ProductKey to each line that has item text but no key, from an existing item or a newly
// added one. A line whose question is answered with no stays without a key. Any error is shown
// here and ends the walk, while items added for earlier lines remain, since each insert commits on
// its own.
void AddMissingProducts(const ado::RecordsetPtr &lines, const QString &priceColumn,
                        const QString &linePriceField, bool codeFlag)
{
    try {
        if (!lines)
            return;
        const PriceDefaults defaults = readPriceDefaults();
        // The tax flags of every item created in this call come from the row
        // current at the start.
        int taxFlag = 0;
        if (lines->RecordCount() > 0 && !lines->EOF_() && !lines->BOF())
            taxFlag = fieldText(lines, QStringLiteral("Taxable")) == QLatin1String("Y") ? 1 : 0;
        if (lines->RecordCount() == 0)
            return;
        // Checked before the first line is touched, so a wrong column name changes nothing.
        const QString column = checkedPriceColumn(priceColumn);
        // Lives for one call: the next document asks again.
        bool dontAsk = false;
        for (lines->MoveFirst(); !lines->EOF_(); lines->MoveNext()) {
            const QVariant itemText = lines->Fields(QStringLiteral("ProductCode")).Value();
            if (NzText(itemText).toString().trimmed().isEmpty()
                || NzDouble(lines->Fields(QStringLiteral("ProductKey"))) > 0)
                continue;

            // The new item's code is the text typed on the line; a line of a
            // document file ("nbr" and the sender's code) gives the sender's
            // code instead. Either is dropped when another item has it: a bar
            // code belongs to one item only.
            QString code = itemText.toString();
            if (codeFlag) {
                // "nbrA-17" gives the code A-17; "nbr" with nothing but blanks after it leaves the
                // typed text as the code.
                const QString id = fieldText(lines, QStringLiteral("TxnLineID"));
                if (id.startsWith(QLatin1String("nbr")) && !id.mid(3).trimmed().isEmpty())
                    code = id.mid(3).trimmed();
            }

            // Looked up afresh for every line, so when two lines carry the same missing text, the
            // second finds the item added for the first and no second question appears.
            const Found f = findByFullName(itemText);
            if (f.key > 0) {
                lines->Fields(QStringLiteral("ProductKey")) = f.key;
                // The item's own description replaces the one on the line.
                lines->Fields(QStringLiteral("Description")) = f.description;
                continue;
            }
            const QString name = itemText.toString();
            const QString description = fieldText(lines, QStringLiteral("Description"));
            if (!agreeToAdd(name, description, dontAsk))
                continue;

            const double price = NzDouble(lines->Fields(linePriceField));
            // Asked after the question: another workstation may have given
            // the code away while it waited for its answer.
            if (!code.trimmed().isEmpty() && codeTaken(code))
                code.clear();
            // Columns and values grow side by side, and ProductCode must enter both at the same
            // place. With the code there are 17 values, without it 16; the marks are counted from
            // the values.
            const auto insert = [&](bool withCode) {
                QVariantList values;
                QString columns = QStringLiteral("ProdType,ProductName,");
                values << 2 << name;
                if (withCode) {
                    columns += QStringLiteral("ProductCode,");
                    values << code;
                }
                columns += QStringLiteral("FullName,InvDescription,PODescription,") + column + u',' + kMethodColumns
                    + QStringLiteral(",TaxPO,TaxInv");
                values << name << description << description << price << priceDefaultValues(defaults) << taxFlag
                       << taxFlag;
                QStringList marks;
                for (qsizetype i = 0; i < values.size(); ++i)
                    marks << QStringLiteral("?");
                // On its own, so that a refused code leaves nothing behind.
                ado::Transaction one(RequireConnection());
                StockSql::execute(QStringLiteral("insert into Product (%1) values (%2)").arg(columns, marks.join(u',')),
                                  values);
                one.commit();
            };
            if (code.isEmpty()) {
                insert(false);
            } else {
                // Only a refusal because the code is taken leads to a second try. Other errors go
                // on to the outer handler and end the walk.
                try {
                    insert(true);
                } catch (const ado::Error &e) {
                    // Given away by another workstation between the check
                    // and the insert: the item is added without it.
                    if (!ItemBarCodes::isTaken(e))
                        throw;
                    insert(false);
                }
            }
            // The key is read back by name, with the same lowest-key rule as the lookup above.
            lines->Fields(QStringLiteral("ProductKey")) = findByFullName(itemText).key;
        }
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly);
    }
}

// The same walk for components, with COMPONENT as the key field. Items added here get no code,
// price, tax flags or price methods from this function, so those columns take the database
// defaults.
void AddMissingComponents(const ado::RecordsetPtr &components)
{
    try {
        if (!components || components->RecordCount() == 0)
            return;
        bool dontAsk = false;
        for (components->MoveFirst(); !components->EOF_(); components->MoveNext()) {
            const QVariant itemText = components->Fields(QStringLiteral("FullName")).Value();
            if (NzText(itemText).toString().trimmed().isEmpty()
                || NzDouble(components->Fields(QStringLiteral("COMPONENT"))) > 0)
                continue;
            const Found f = findByFullName(itemText);
            if (f.key > 0) {
                components->Fields(QStringLiteral("COMPONENT")) = f.key;
                components->Fields(QStringLiteral("InvDescription")) = f.description;
                continue;
            }
            const QString name = itemText.toString();
            const QString description = fieldText(components, QStringLiteral("InvDescription"));
            if (!agreeToAdd(name, description, dontAsk))
                continue;
            StockSql::execute(QStringLiteral(
                "insert into Product (ProdType,ProductName,FullName,InvDescription,PODescription ) values (2,?,?,?,?)"),
                {name, name, description, description});
            components->Fields(QStringLiteral("COMPONENT")) = findByFullName(itemText).key;
        }
    } catch (const std::exception &) {
        ShowConnectionErrors();
    }
}

// Returns the key of the item called name, adding it when absent, or 0 when no key could be read.
// On success with a stored row, name comes back as the table spells it. Database errors are not
// caught here and reach the caller.
int AddNewProduct(QString &name, const QString &description, double salesPrice, const QString &salesTax,
                  double listPrice, const QString &purchaseTax, double cost, int itemKind, const QString &serial)
{
    const PriceDefaults defaults = readPriceDefaults();
    auto keyOf = [](const QString &candidate) {
        auto rs = StockSql::open(QStringLiteral("select productKey from Product where FullName=? order by ProductKey"),
                                 {candidate});
        return rs->EOF_() ? 0 : int(NzDouble(rs->Fields(QStringLiteral("ProductKey"))));
    };

    if (name.trimmed().isEmpty()) {
        // A missing name is made from the first 25 characters of the description. If "Blue widget"
        // and "Blue widget-1" exist, the result is "Blue widget-2"; the suffix comes on top of the
        // 25.
        const QString base = description.left(25).trimmed();
        QString candidate = base;
        for (int n = 1; keyOf(candidate) > 0; ++n)
            candidate = base + u'-' + QString::number(n);
        name = candidate;
    } else if (const int key = keyOf(name); key > 0) {
        // An existing item is left as it is: the prices, taxes and description passed in are not
        // applied.
        return key;
    }

    const QString select = QStringLiteral("select * from Product where FullName=? order by ProductKey");
    // Opened for batch updating so that the same recordset can take the new row. If the name has
    // appeared since the check above, no row is added and that item's key is used.
    auto rs = StockSql::open(select, {name}, ado::adLockBatchOptimistic);
    if (rs->EOF_()) {
        // Stays 0 when no template belongs to the Product form.
        int templateKey = 0;
        {
            auto t = StockSql::open(QStringLiteral("select PKey from Template where FormName=? order by PKey"),
                                    {QStringLiteral("Product")});
            if (!t->EOF_())
                templateKey = int(NzDouble(t->Fields(QStringLiteral("PKey"))));
        }
        rs->AddNew();
        rs->Fields(QStringLiteral("ProdType")) = itemKind;
        rs->Fields(QStringLiteral("ProductName")) = name;
        rs->Fields(QStringLiteral("FullName")) = name;
        rs->Fields(QStringLiteral("InvDescription")) = description;
        rs->Fields(QStringLiteral("PODescription")) = description;
        static const char *const methods[4] = {"MethodSales", "MethodSales2", "MethodSales3", "MethodSales4"};
        static const char *const percents[4] = {"PercentSales", "PercentSales2", "PercentSales3", "PercentSales4"};
        for (int i = 0; i < 4; ++i) {
            rs->Fields(QString::fromLatin1(methods[i])) = defaults.method[i];
            rs->Fields(QString::fromLatin1(percents[i])) = defaults.percent[i];
        }
        rs->Fields(QStringLiteral("TaxPO")) = purchaseTax == QLatin1String("Y") ? 1 : 0;
        rs->Fields(QStringLiteral("TaxInv")) = salesTax == QLatin1String("Y") ? 1 : 0;
        rs->Fields(QStringLiteral("YourCost")) = cost;
        rs->Fields(QStringLiteral("ListPrice")) = listPrice;
        rs->Fields(QStringLiteral("SalesPrice")) = salesPrice;
        rs->Fields(QStringLiteral("TemplateKey")) = templateKey;
        if (!serial.isEmpty())
            rs->Fields(QStringLiteral("Serial")) = serial;
        rs->Update();
        // With batch locking, Update only keeps the row in the recordset; UpdateBatch sends it to
        // the database.
        rs->UpdateBatch();
    }

    // The key of the stored row.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // The first pass looks at the recordset just written, which may already hold the new key.
        // Otherwise the row is read again by name after a second's wait, up to ten times.
        if (!rs->EOF_() && !rs->BOF() && NzDouble(rs->Fields(QStringLiteral("ProductKey"))) > 0) {
            name = NzText(rs->Fields(QStringLiteral("FullName"))).toString();
            return int(NzDouble(rs->Fields(QStringLiteral("ProductKey"))));
        }
        WaitSeconds(1);
        rs = StockSql::open(select, {name});
    }
    Dialogs::MsgBox(QStringLiteral("Problem with saving of the product ") + description, Dialogs::Critical,
                    QStringLiteral("AddNewProduct"));
    return 0;
}

}
