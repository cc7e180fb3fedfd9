/*
 * Reads comma-separated files and makes bulk changes to the Product and ProductSet tables. For
 * assemblies, the rows from Csv pass through TitlesOf into Create, which looks up all titles, asks
 * once about existing ones and then writes. Range entry numbers new items and reports each bar
 * code, while repricing reads the prices, computes in memory and writes back in chunks. Each of
 * the three writers commits only at its end, so an exception on the way leaves the outer
 * transaction uncommitted.
 */
#include "items/BulkItemTools.h"
#include "platform/ado/Transaction.h"

#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/modFunctions.h"
#include "items/BarCodes.h"
#include "items/ItemKinds.h"
#include "items/MissingItems.h"
#include "items/MultiEntry.h"
#include "platform/text/Windows1252.h"

#include <QFile>
#include <QSet>

// ---- comma-separated values ----------------------------------------------

namespace Csv {

// Walks the text once, character by character, with two flags as its state. The line a,"b ""c"""
// gives the fields a and b "c". A blank line gives a row with one empty field, and empty text
// gives no rows. If a quote is never closed, the rest of the text, line breaks included, ends up
// in that field.
QList<QStringList> parse(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;      // inside a quoted field
    // Stays true after a closing quote, so a later quote in the same field is taken as a plain
    // character and cannot open a second quoted part.
    bool fieldStarted = false;
    const qsizetype n = text.size();
    auto endField = [&] {
        row << field;
        field.clear();
        fieldStarted = false;
    };
    auto endRow = [&] {
        endField();
        rows << row;
        row.clear();
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                // Two quotes in a row inside a quoted field stand for one; the second is skipped
                // so that it does not close the field.
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == u'"' && !fieldStarted && field.isEmpty()) {
            quoted = true;
            fieldStarted = true;
        } else if (c == u',') {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            // CR LF is one line break; without the skip, the LF would end a second, blank row.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            endRow();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // A last line without a line break.
    if (fieldStarted || !field.isEmpty() || !row.isEmpty())
        endRow();
    return rows;
}

QList<QStringList> parseBytes(const QByteArray &bytes)
{
    QByteArrayView view(bytes);
    // The byte order mark is dropped before decoding, or it would become part of the first field
    // of the first row.
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    return parse(Windows1252::decodeUtf8OrWindows1252(view));
}

// On failure *rows is left untouched; error may be null, rows may not.
bool readFile(const QString &path, QList<QStringList> *rows, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    *rows = parseBytes(f.readAll());
    return true;
}

}

// ---- proposed item names ---------------------------------------------------

QString Module::UnusedProductName(const QString &title)
{
    QString t = title.trimmed();
    // Must come before the semicolons are removed, or "&amp;" would no longer be found and "&amp"
    // would stay in the name.
    t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    for (const QChar c : {u',', u'.', u';', u':', u'"', u'\'', u' '})
        t.remove(c);
    const ado::ConnectionPtr &conn = Module1::RequireConnection();
    QString last;
    for (int n = 15; n <= 50; ++n) {
        const QString candidate = t.left(n).trimmed();
        // Once the title is used up, longer cuts repeat the same text and need no new query. A
        // title with nothing left after the removals equals the empty start value each time, so
        // the result is empty without any query.
        if (candidate == last)
            continue;
        last = candidate;
        if (conn->query(QStringLiteral("select ProductKey from Product where FullName=?"), {candidate}).rows == 0)
            return candidate;
        // Shorter than asked for means the whole title has been tried; a title of 10 characters
        // gets a single query, at n = 15.
        if (candidate.size() < n)
            break;
    }
    return {};
}

// ---- bulk assemblies ---------------------------------------------------------

namespace BulkAssemblies {

// An empty row still gives an empty title, so title i stays row i of the file; Create passes over
// empty titles.
QStringList TitlesOf(const QList<QStringList> &rows)
{
    QStringList titles;
    for (const QStringList &r : rows)
        titles << (r.isEmpty() ? QString() : r.first());
    return titles;
}

QString OutcomeMessage(int added, int changed)
{
    QString m = QString::number(added) + QStringLiteral(" assemblies have been added");
    if (changed > 0)
        m += QStringLiteral(" and changed ") + QString::number(changed) + QStringLiteral(" assemblies.");
    else
        m += u'.';
    return m;
}

Outcome Create(const Input &in, const std::function<bool(const QString &)> &askUpdate)
{
    Outcome out;
    if (in.components.isEmpty())
        return out;
    // Only the first row decides whether components were defined; later rows without a name are
    // skipped when the components are written.
    if (in.components.first().fullName.isEmpty()) {
        out.message = NoComponents;
        return out;
    }
    try {
        // Which titles are items already; the question comes before any write.
        QList<int> found;
        bool anyFound = false;
        for (const QString &t : in.titles) {
            const int key = Module1::NzText(t).toString().isEmpty() ? 0 : Module1::FindProductKeyByDescription(t);
            found << key;
            anyFound = anyFound || key > 0;
        }
        // The question is asked outside the transaction, so none is held open while the user
        // thinks. Without a callback the answer counts as No.
        const bool update = anyFound && askUpdate && askUpdate(UpdateQuestion);

        ado::ConnectionPtr conn = Module1::RequireConnection();
        {
            ado::Transaction transaction(*conn);
            for (qsizetype i = 0; i < in.titles.size(); ++i) {
                const QString title = in.titles[i];
                if (title.isEmpty())
                    continue;
                int key = found[i];
                if (key <= 0) {
                    QString name = Module::UnusedProductName(title);
                    key = Module1::AddNewProduct(name, title, in.salesPrice, QStringLiteral("Y"), in.vendorPrice,
                                                 QStringLiteral("Y"), in.cost, ItemKinds::InventoryAssembly, {});
                    if (key <= 0)
                        throw ado::Error(QStringLiteral("The assembly ") + title + QStringLiteral(" could not be added."));
                    ++out.added;
                } else if (update) {
                    conn->Execute(QStringLiteral("Update Product Set ProdType=12, SalesPrice=?, ListPrice=?, YourCost=? "
                                                 "where ProductKey=?"),
                                  {in.salesPrice, in.vendorPrice, in.cost, key});
                    ++out.changed;
                } else {
                    // An existing item the user chose not to modify keeps its prices, department
                    // and components.
                    continue;
                }
                if (!in.department.trimmed().isEmpty())
                    conn->Execute(QStringLiteral("Update Product Set KeyCode=? where ProductKey=?"),
                                  {in.department.trimmed(), key});
                // The stored components are overwritten in order by the grid's.
                const ado::QueryResult stored = conn->query(
                    QStringLiteral("SELECT PKey from ProductSet where ProductGroup=? ORDER BY PKey"), {key});
                // next counts the stored rows used so far. With 3 stored and 2 in the grid, two
                // are updated and the third is deleted below; with 2 stored and 3 in the grid, the
                // third is inserted.
                qsizetype next = 0;
                for (const ComponentRow &c : in.components) {
                    if (c.fullName.isEmpty())
                        continue;
                    if (next < stored.rows)
                        conn->Execute(QStringLiteral("UPDATE ProductSet SET ProductGroup=?, Component=?, Quantity=? WHERE PKey=?"),
                                      {key, c.component, c.quantity, stored.value(next++, 0)});
                    else
                        conn->Execute(QStringLiteral("INSERT INTO ProductSet (ProductGroup, Component, Quantity) VALUES (?,?,?)"),
                                      {key, c.component, c.quantity});
                }
                for (; next < stored.rows; ++next)
                    conn->Execute(QStringLiteral("DELETE FROM ProductSet WHERE PKey=?"), {stored.value(next, 0)});
            }
            transaction.commit();
        }
    } catch (const ado::Error &e) {
        // The counters may have grown before the error; since nothing was committed, they go back
        // to zero.
        out.added = out.changed = 0;
        out.message = e.description();
        out.critical = true;
        return out;
    }
    out.done = true;
    out.message = OutcomeMessage(out.added, out.changed);
    return out;
}

}

// ---- range entry -------------------------------------------------------------

namespace RangeEntry {

// Returns at the first failed check, with the box to focus; an empty message means that all
// passed. Under "POS" the name and the numeric checks are left out. Otherwise only the last five
// characters must be numeric, so "ABC00010" passes through "00010".
Check Validate(const QString &regim, const QString &itemName, const QString &from, const QString &to)
{
    const bool pos = regim == QLatin1String("POS");
    if (!pos && itemName.trimmed().isEmpty())
        return {QStringLiteral("Enter a name"), QStringLiteral("name")};
    if (from.trimmed().isEmpty())
        return {QStringLiteral("Enter a bar code From"), QStringLiteral("from")};
    if (to.trimmed().isEmpty())
        return {QStringLiteral("Enter a bar code To"), QStringLiteral("to")};
    if (!pos && !modFunctions::IsNumeric(from.right(5)))
        return {QStringLiteral("Enter a numeric bar code From"), QStringLiteral("from")};
    if (!pos && !modFunctions::IsNumeric(to.right(5)))
        return {QStringLiteral("Enter a numeric bar code To"), QStringLiteral("to")};
    return {};
}

// Unlike Create, this lets ado::Error through to the caller, apart from the refusal of a bar code
// already taken.
Outcome CreateItems(const QString &itemName, const QString &from, const QString &to)
{
    Outcome out;
    const BarCodeRange range = BarCodeRange::parse(from, to);
    ado::ConnectionPtr conn = Module1::RequireConnection();
    const bool server = conn->engine() == ado::Engine::PostgreSQL;
    int counter = 1;
    const QString crlf = QStringLiteral("\r\n");
    {
        ado::Transaction transaction(*conn);
        for (int n = range.first; n <= range.last; ++n) {
            QString name;
            // Finds the next free number: with "Mug 1" and "Mug 2" present, the first new item is
            // "Mug 3". counter is kept across bar codes, so numbers already passed are not queried
            // again.
            for (;;) {
                name = itemName + u' ' + QString::number(counter);
                if (conn->query(QStringLiteral("select ProductKey, FullName from Product where FullName=?"), {name}).rows == 0)
                    break;
                ++counter;
            }
            const QString bar = range.code(n);
            if (conn->query(QStringLiteral("select ProductKey, FullName from Product where ProductCode=?"), {bar}).rows > 0) {
                out.report += QStringLiteral("Them bar code ") + bar + QStringLiteral(" is not added.") + crlf;
                // counter does not advance here, so a skipped bar code leaves no gap in the
                // numbering: the next code added gets this name.
                continue;
            }
            const QString sql = QStringLiteral("INSERT INTO Product (ProductCode, ProductName, FullName, InvDescription, "
                                               "PODescription) VALUES (?,?,?,?,?)");
            const QVariantList params{bar, name, name, name, name};
            try {
                // On its own, so that a code refused by the database leaves the others standing.
                ado::Transaction one(*conn);
                if (server)
                    conn->scalar(sql + QStringLiteral(" RETURNING ProductKey"), params);
                else
                    conn->Execute(sql, params);
                one.commit();
            } catch (const ado::Error &e) {
                // Given to an item by another workstation after the check.
                if (!ItemBarCodes::isTaken(e))
                    throw;
                out.report += QStringLiteral("Them bar code ") + bar + QStringLiteral(" is not added.") + crlf;
                continue;
            }
            out.report += QStringLiteral("Them item ") + name + QStringLiteral(" with bar code ") + bar
                + QStringLiteral(" is added.") + crlf;
            ++counter;
            ++out.added;
        }
        transaction.commit();
    }
    out.reportLine = QStringLiteral("It is added ") + QString::number(out.added) + QStringLiteral(" items.");
    return out;
}

}

// ---- repricing ---------------------------------------------------------------

namespace Repricing {

// "10" gives 110 / 100 = 1.1 and "-25" gives 0.75. A percentage of 0 gives exactly 1.0, which is
// why AllUnchanged and Run can compare with 1.0 directly.
double Factor(const QString &percentText)
{
    return (100.0 + modFunctions::ToDoubleOrZero(percentText)) / 100.0;
}

bool AllUnchanged(const double factors[4])
{
    for (int i = 0; i < 4; ++i)
        if (factors[i] != 1.0)
            return false;
    return true;
}

QString DoneMessage(int count)
{
    return QStringLiteral("Sales prices for  ") + QString::number(count) + QStringLiteral(" items were changed");
}

// The result counts every item of the chosen set, also those whose prices came out the same and
// were not written.
int Run(const double factors[4], const QString &department, const modFunctions::Rounding &rounding)
{
    ado::ConnectionPtr conn = Module1::RequireConnection();
    const QString d = department.trimmed();
    const bool all = d.isEmpty() || department == AllDepartments;
    // The department and its sub-departments ("Tools" and "Tools:…", not "Toolbox").
    const QString select = QStringLiteral("select ProductKey, SalesPrice, SalesPrice2, SalesPrice3, SalesPrice4 from Product");
    const ado::QueryResult items = all
        ? conn->query(select)
        : conn->query(select + QStringLiteral(" where KeyCode=? or substr(KeyCode,1,?)=?"),
                      {d, int(d.size()) + 1, d + u':'});

    // Computed here, written in chunks of one statement each.
    struct Change { QVariant key; QVariant price[4]; };
    std::vector<Change> changes;
    changes.reserve(size_t(items.rows));
    for (qsizetype r = 0; r < items.rows; ++r) {
        Change c;
        c.key = items.value(r, 0);
        bool changed = false;
        for (int i = 0; i < 4; ++i) {
            const QVariant v = items.value(r, i + 1);
            const double old = Module1::NzDouble(v);
            // Starts as the stored value, null included, because the update sets all four price
            // columns and must write the untouched levels back as they were.
            c.price[i] = v;
            // A level whose percentage is 0, and a price of 0, stay as they are.
            if (factors[i] == 1.0 || old == 0)
                continue;
            const double price = modFunctions::RoundPrice(old * factors[i], rounding.rule, rounding.priceDecimals);
            c.price[i] = price;
            // Rounding can bring a price back to its old value; an item with no real change is
            // left out of the update.
            changed = changed || price != old;
        }
        if (changed)
            changes.push_back(c);
    }

    // Limits a statement to 500 * 5 = 2500 parameters; 1200 changed items go out as 500, 500 and
    // 200.
    constexpr size_t kChunk = 500;
    // One item's row: the key, then the four prices. The casts give the bare parameters a type, so
    // that the key compares as a number and null prices fit their columns.
    const QString row = QStringLiteral("(CAST(? AS INTEGER),CAST(? AS DOUBLE PRECISION),CAST(? AS DOUBLE PRECISION),"
                                       "CAST(? AS DOUBLE PRECISION),CAST(? AS DOUBLE PRECISION))");
    {
        ado::Transaction transaction(*conn);
        for (size_t start = 0; start < changes.size(); start += kChunk) {
            const size_t end = std::min(changes.size(), start + kChunk);
            QStringList rows;
            QVariantList params;
            params.reserve(qsizetype(end - start) * 5);
            for (size_t i = start; i < end; ++i) {
                rows << row;
                params << changes[i].key;
                for (const QVariant &p : changes[i].price)
                    params << p;
            }
            // column1 to column5 are the names the database itself gives to the columns of VALUES,
            // so their order must match the order in which params is filled.
            conn->Execute(QStringLiteral("UPDATE Product SET SalesPrice=v.column2, SalesPrice2=v.column3, "
                                         "SalesPrice3=v.column4, SalesPrice4=v.column5 FROM (VALUES %1) AS v "
                                         "WHERE Product.ProductKey=v.column1")
                              .arg(rows.join(u',')),
                          params);
        }
        transaction.commit();
    }
    return int(items.rows);
}

}
