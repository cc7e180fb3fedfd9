#include "editionimport/EditionImport.h"
#include "editionimport/copy/RunSupport.h"

#include "core/Numbering.h"
#include "core/modFunctions.h"

#include <QSet>
#include <algorithm>

namespace EditionImport {

namespace {

QString lower(const QVariant &v)
{
    return nzText(v).toString().toLower();
}

// The destination rows of a table by a natural key (lower case), first wins.
QHash<QString, int> indexBy(ado::Connection &c, const QString &table, const QString &key, const QString &column,
                            const QString &where = {})
{
    QHash<QString, int> out;
    const ado::QueryResult r = c.query(QStringLiteral("select %1, %2 from %3%4 order by %1")
                                           .arg(key, column, table, where.isEmpty() ? QString() : QStringLiteral(" where ") + where));
    for (qsizetype i = 0; i < r.rows; ++i) {
        const QString k = lower(r.value(i, 1));
        if (!out.contains(k))
            out.insert(k, r.value(i, 0).toInt());
    }
    return out;
}

// Source rows grouped by a column's value (lower-case text), in source order.
QHash<QString, std::vector<const QVariantList *>> groupBy(const SourceTable &t, const QString &column)
{
    QHash<QString, std::vector<const QVariantList *>> out;
    const int c = t.column(column);
    if (c < 0)
        return out;
    for (const QVariantList &row : t.rows)
        out[lower(row.at(c))].push_back(&row);
    return out;
}

}

QStringList mergeIntoServer(ado::Connection &destination, const SourceDatabase &source, const RunOptions &options)
{
    if (destination.engine() != ado::Engine::PostgreSQL)
        throw RunError(QStringLiteral("The database in use is a database file. Open the MS SQL database to import into."), 0);
    RunOptions serverOptions = options;
    serverOptions.target = Target::ServerDatabase;
    RunState s(destination, serverOptions);
    const auto now = options.now;
    KeyPairs locationPairs, itemPairs;
    auto location = [&](const QVariant &v) {
        const qint64 k = keyOf(v);
        if (k <= 1)
            return 1; // the company's own location in both databases
        const int found = locationPairs.find(k);
        return found ? found : 1;
    };
    auto item = [&](const QVariant &v) { return KeyFinders::find(itemPairs, keyOf(v)); };
    QStringList skipped;

    inTransaction(s, [&] {
        // 1, 2 Company row 1, without the administrator.
        s.beginStep(1, QStringLiteral("Import Company info"));
        {
            SourceTable company = source.read(QStringLiteral("Company"));
            const int k = company.column(QStringLiteral("CompanyKey"));
            std::vector<QVariantList> first;
            for (const QVariantList &row : company.rows)
                if (k >= 0 && keyOf(row.at(k)) == 1)
                    first.push_back(row);
            company.rows = first;
            s.step = 2;
            if (!company.rows.empty()) {
                TableWriter w(destination, QStringLiteral("Company"));
                DestRow r(w);
                const QVariantList &src = company.rows.front();
                for (const char *c : {"CompanyNomer", "CompanyName", "ShortName", "Type", "PaymentTerm", "BillingAddress1",
                                      "BillingAddress2", "BillingAddress3", "BillingAddress4", "ShippAddress1",
                                      "ShippAddress2", "ShippAddress3", "ShippAddress4", "Phone1", "Phone2", "Email",
                                      "Comments", "Salesperson", "SMTP", "FileOpen", "ServerName"})
                    if (company.column(QString::fromLatin1(c)) >= 0)
                        r.set(QString::fromLatin1(c), nzText(company.value(src, QString::fromLatin1(c))));
                for (const char *c : {"PrintNotesInv", "PrintNotesSt", "TaxRate", "taxInv", "taxPO", "BarCode",
                                      "DefaultEmail", "DataProvider"})
                    if (company.column(QString::fromLatin1(c)) >= 0 && !company.value(src, QString::fromLatin1(c)).isNull())
                        r.set(QString::fromLatin1(c), company.value(src, QString::fromLatin1(c)));
                r.set(QStringLiteral("DateEdit"), now);
                if (destination.scalar(QStringLiteral("select count(*) from Company where CompanyKey=1")).toInt() == 0) {
                    r.set(QStringLiteral("CompanyKey"), 1);
                    destination.Execute(QStringLiteral("insert into Company (CompanyKey) values (1)"));
                }
                w.update(1, r);
            }
        }

        // 2 Locations by full name; their source keys in ListID.
        {
            TableWriter w(destination, QStringLiteral("Warehouse"));
            DestRow r(w);
            if (destination.scalar(QStringLiteral("select count(*) from Warehouse")).toLongLong() == 0) {
                r.set(QStringLiteral("WarehouseName"), QStringLiteral("_Company"));
                r.set(QStringLiteral("FullName"), QStringLiteral("_Company"));
                w.insert(r);
            }
            auto index = indexBy(destination, QStringLiteral("Warehouse"), QStringLiteral("PKey"), QStringLiteral("FullName"));
            const SourceTable src = source.read(QStringLiteral("Warehouse"));
            for (const QVariantList &row : src.rows) {
                const QVariant full = src.value(row, QStringLiteral("FullName"));
                if (full.toString().trimmed() == QLatin1String("_Company"))
                    continue;
                r.clear();
                w.copyColumns(src, row, r, true);
                r.set(QStringLiteral("ListID"), QString::number(keyOf(src.value(row, QStringLiteral("PKey")))));
                const int found = index.value(lower(full), 0);
                if (found) {
                    w.update(found, r);
                } else {
                    index.insert(lower(full), w.insert(r));
                }
                s.row();
            }
            const ado::QueryResult pairs = destination.query(QStringLiteral("select PKey, ListID from Warehouse order by PKey"));
            for (qsizetype i = 0; i < pairs.rows; ++i)
                locationPairs.add(modFunctions::ToLongOrZero(pairs.value(i, 1)), pairs.value(i, 0).toInt());
        }

        // 3 Payment terms by name.
        s.beginStep(3, QStringLiteral("Import payment terms"));
        {
            TableWriter w(destination, QStringLiteral("PaymentTerms"));
            DestRow r(w);
            auto index = indexBy(destination, QStringLiteral("PaymentTerms"), QStringLiteral("PKey"), QStringLiteral("PaymentTerm"));
            SourceTable src = source.read(QStringLiteral("PaymentTerms"));
            const int k = src.column(QStringLiteral("PKey"));
            std::stable_sort(src.rows.begin(), src.rows.end(),
                             [k](const QVariantList &a, const QVariantList &b) { return keyOf(a.at(k)) < keyOf(b.at(k)); });
            for (const QVariantList &row : src.rows) {
                r.clear();
                w.copyColumns(src, row, r, true);
                const qint64 old = keyOf(row.at(k));
                r.set(QStringLiteral("ListID"), QString::number(old));
                const QString name = lower(src.value(row, QStringLiteral("PaymentTerm")));
                int key = index.value(name, 0);
                if (key)
                    w.update(key, r);
                else
                    index.insert(name, key = w.insert(r));
                s.keys.terms.add(old, key);
                s.row();
            }
        }

        // 4 to 6 Vendors, customers and items: a new row is copied, a found
        // one only relinked to its source key.
        auto masters = [&](int marker, const QString &text, const QString &table, const QString &natural,
                           const QString &keyColumn, KeyPairs &pairs, bool items) {
            s.beginStep(marker, text);
            TableWriter w(destination, table);
            DestRow r(w);
            QHash<QString, std::pair<int, qint64>> index; // natural key → dest key, UserKey
            const ado::QueryResult existing = destination.query(
                QStringLiteral("select %1, %2, UserKey from %3 order by %1").arg(w.keyColumn(), natural, table));
            for (qsizetype i = 0; i < existing.rows; ++i) {
                const QString k = lower(existing.value(i, 1));
                if (!index.contains(k))
                    index.insert(k, {existing.value(i, 0).toInt(), modFunctions::ToLongOrZero(existing.value(i, 2))});
            }
            SourceTable src = source.read(table);
            const int kc = src.column(keyColumn);
            if (items)
                std::stable_sort(src.rows.begin(), src.rows.end(),
                                 [kc](const QVariantList &a, const QVariantList &b) { return keyOf(a.at(kc)) < keyOf(b.at(kc)); });
            const int prodType = w.column(QStringLiteral("ProdType"));
            for (const QVariantList &row : src.rows) {
                const qint64 old = keyOf(row.at(kc));
                const QString name = lower(src.value(row, natural));
                r.clear();
                auto it = index.find(name);
                int key;
                if (it == index.end()) {
                    w.copyColumns(src, row, r, true);
                    if (items && (!r.isSet(prodType) || nzNumber(r.value(prodType)).toDouble() == 0))
                        r.set(prodType, 2);
                    if (items)
                        s.keepBarCodeOnce(w, r);
                    r.set(QStringLiteral("UserKey"), old);
                    r.set(QStringLiteral("DateEdit"), now);
                    key = w.insert(r);
                    index.insert(name, {key, old});
                } else {
                    key = it->first;
                    if (it->second != old) {
                        r.set(QStringLiteral("UserKey"), old);
                        r.set(QStringLiteral("DateEdit"), now);
                        w.update(key, r);
                        it->second = old;
                    }
                }
                pairs.add(old, key);
                s.row();
            }
        };
        masters(4, QStringLiteral("Import vendors"), QStringLiteral("Vendor"), QStringLiteral("VendorNomer"),
                QStringLiteral("VendorKey"), s.keys.vendors, false);
        masters(5, QStringLiteral("Import customers"), QStringLiteral("Customer"), QStringLiteral("CustomNomer"),
                QStringLiteral("CustomerKey"), s.keys.customers, false);
        masters(6, QStringLiteral("Import products"), QStringLiteral("Product"), QStringLiteral("FullName"),
                QStringLiteral("ProductKey"), s.keys.products, true);
        {
            const ado::QueryResult pairs = destination.query(QStringLiteral("select ProductKey, UserKey from Product order by ProductKey"));
            for (qsizetype i = 0; i < pairs.rows; ++i)
                itemPairs.add(modFunctions::ToLongOrZero(pairs.value(i, 1)), pairs.value(i, 0).toInt());
        }

        // Lines paired off in order with the destination's lines of the same
        // document: written over, added, and the left-over ones deleted.
        auto pairLines = [&](const QString &table, const SourceTable &src, const std::vector<const QVariantList *> &rows,
                             const QString &where, const QVariantList &params,
                             const std::function<void(const QVariantList &, DestRow &)> &finish) {
            TableWriter w(destination, table);
            DestRow r(w);
            const ado::QueryResult existing = destination.query(
                QStringLiteral("select %1 from %2 where %3 order by %1").arg(w.keyColumn(), table, where), params);
            qsizetype next = 0;
            for (const QVariantList *row : rows) {
                r.clear();
                w.copyColumns(src, *row, r, true);
                r.set(QStringLiteral("ProductKey"), item(src.value(*row, QStringLiteral("ProductKey"))));
                r.set(QStringLiteral("Warehouse"), location(src.value(*row, QStringLiteral("Warehouse"))));
                if (finish)
                    finish(*row, r);
                if (next < existing.rows)
                    w.update(existing.value(next++, 0).toInt(), r);
                else
                    w.insert(r);
                s.row();
            }
            for (; next < existing.rows; ++next)
                w.remove(existing.value(next, 0).toInt());
        };

        const SourceTable invoiceLines = source.read(QStringLiteral("InvoiceDetail"));
        const auto linesByNumber = groupBy(invoiceLines, QStringLiteral("InvNomer"));
        const int lineHeaderKey = invoiceLines.column(QStringLiteral("InvKey"));
        // The source lines of a header: those of its number that carry its
        // key, or all of its number when none carries a key.
        auto linesOf = [&](const QVariant &number, qint64 headerKey) {
            std::vector<const QVariantList *> all = linesByNumber.value(lower(number)), own;
            if (lineHeaderKey >= 0)
                for (const QVariantList *row : all)
                    if (keyOf(row->at(lineHeaderKey)) == headerKey)
                        own.push_back(row);
            if (!own.empty())
                return own;
            std::vector<const QVariantList *> keyless;
            for (const QVariantList *row : all)
                if (lineHeaderKey < 0 || keyOf(row->at(lineHeaderKey)) <= 0)
                    keyless.push_back(row);
            return keyless;
        };
        const SourceTable receivingRows = source.read(QStringLiteral("ReceiverDetail"));
        QHash<qint64, const QVariantList *> rowByKey;
        {
            const int k = receivingRows.column(QStringLiteral("RecDetKey"));
            for (const QVariantList &row : receivingRows.rows)
                rowByKey.insert(keyOf(row.at(k)), &row);
        }

        // 7 to 10 Invoices, sales receipts and work orders, then transfers:
        // a document is found by its number and its transaction type.
        const SourceTable invoices = source.read(QStringLiteral("Invoice"));
        TableWriter invoiceWriter(destination, QStringLiteral("Invoice"));
        DestRow header(invoiceWriter);
        auto documents = [&](bool transfers) {
            // Numbers are unique among all the destination's documents of
            // this table, whatever their kind.
            QSet<QString> taken;
            {
                const ado::QueryResult all = destination.query(QStringLiteral("select InvNomer from Invoice"));
                for (qsizetype i = 0; i < all.rows; ++i)
                    taken.insert(lower(all.value(i, 0)));
            }
            QHash<QString, std::pair<int, int>> index; // number + type → InvKey, OrdKey
            const ado::QueryResult existing = destination.query(
                QStringLiteral("select InvKey, InvNomer, TxnType, OrdKey from Invoice where TxnType %1 order by InvKey")
                    .arg(transfers ? QStringLiteral("= 3") : QStringLiteral("< 3")));
            for (qsizetype i = 0; i < existing.rows; ++i) {
                const QString k = lower(existing.value(i, 1)) + u'\n' + QString::number(modFunctions::ToLongOrZero(existing.value(i, 2)));
                if (!index.contains(k))
                    index.insert(k, {existing.value(i, 0).toInt(), modFunctions::ToLongOrZero(existing.value(i, 3))});
            }
            for (const QVariantList &row : invoices.rows) {
                const qint64 type = keyOf(invoices.value(row, QStringLiteral("TxnType")));
                if (transfers != (type == 3) || type > 3)
                    continue;
                const QVariant number = invoices.value(row, QStringLiteral("InvNomer"));
                const qint64 old = keyOf(invoices.value(row, QStringLiteral("InvKey")));
                QString k = lower(number) + u'\n' + QString::number(type);
                auto found = index.value(k, {0, 0});
                QVariant used = number; // the number the document has here
                if (!found.first && !lower(number).isEmpty() && taken.contains(lower(number))) {
                    // Another kind holds the number. A document of this kind
                    // brought over earlier under a new number is found by its
                    // source key and date; otherwise it takes the next free
                    // number, and the run names it at the end.
                    const QVariant date = invoices.value(row, QStringLiteral("Date"));
                    const bool noDate = date.isNull() || !date.isValid();
                    QVariantList params{type, old};
                    if (!noDate)
                        params << date;
                    const ado::QueryResult earlier = destination.query(
                        QStringLiteral("select InvKey, InvNomer, OrdKey from Invoice where TxnType=? and UserKey=? and %1 "
                                       "order by InvKey")
                            .arg(noDate ? QStringLiteral("Date is null") : QStringLiteral("Date=?")),
                        params);
                    if (earlier.rows > 0) {
                        used = earlier.value(0, 1);
                        found = {earlier.value(0, 0).toInt(), modFunctions::ToLongOrZero(earlier.value(0, 2))};
                    } else {
                        QString next = nzText(number).toString();
                        do
                            next = Module1::IncrementNumber(next);
                        while (taken.contains(lower(next)));
                        used = next;
                        static const char *const kinds[] = {"invoice", "sales receipt", "work order", "transfer"};
                        skipped << QString::fromLatin1(kinds[std::clamp<qint64>(type, 0, 3)]) + u' ' + number.toString()
                                       + QStringLiteral(" as ") + next;
                    }
                    k = lower(used) + u'\n' + QString::number(type);
                }
                taken.insert(lower(used));
                header.clear();
                invoiceWriter.copyColumns(invoices, row, header, true);
                const bool renumbered = used != number;
                if (renumbered)
                    header.set(QStringLiteral("InvNomer"), used);
                if (transfers) {
                    header.set(QStringLiteral("Warehouse"), location(invoices.value(row, QStringLiteral("Warehouse"))));
                    header.set(QStringLiteral("TermPkey"), location(invoices.value(row, QStringLiteral("TermPkey"))));
                } else {
                    header.set(QStringLiteral("Customer"), s.keys.FindCustomerKey(keyOf(invoices.value(row, QStringLiteral("Customer")))));
                    header.set(QStringLiteral("TermPkey"), s.keys.FindTermsKey(keyOf(invoices.value(row, QStringLiteral("TermPkey")))));
                    header.set(QStringLiteral("Warehouse"), location(invoices.value(row, QStringLiteral("Warehouse"))));
                    // A source order key means nothing here (orders are not
                    // merged): the destination's own link stays.
                    header.set(QStringLiteral("OrdKey"), found.second);
                }
                header.set(QStringLiteral("UserKey"), old);
                header.set(QStringLiteral("DateEdit"), now);
                int key = found.first;
                if (key)
                    invoiceWriter.update(key, header);
                else
                    index.insert(k, {key = invoiceWriter.insert(header), 0});
                s.keys.invoices.add(old, key);

                // A work order brings its built-assembly row.
                if (type == 2) {
                    const qint64 assembly = keyOf(invoices.value(row, QStringLiteral("OrdKey")));
                    const QVariantList *srcRow = rowByKey.value(assembly, nullptr);
                    if (!srcRow)
                        throw ado::Error(QStringLiteral("The work order ") + number.toString()
                                         + QStringLiteral(" has no assembly row in the source."));
                    TableWriter w(destination, QStringLiteral("ReceiverDetail"));
                    DestRow r(w);
                    w.copyColumns(receivingRows, *srcRow, r, true);
                    r.set(QStringLiteral("ProductKey"), item(receivingRows.value(*srcRow, QStringLiteral("ProductKey"))));
                    r.set(QStringLiteral("Warehouse"), location(receivingRows.value(*srcRow, QStringLiteral("Warehouse"))));
                    r.set(QStringLiteral("ReceiverNomer"), QStringLiteral("m"));
                    if (found.second >= 1 && destination.scalar(QStringLiteral("select count(*) from ReceiverDetail where RecDetKey=?"),
                                                                {found.second}).toInt() > 0) {
                        w.update(found.second, r);
                    } else {
                        const int assemblyKey = w.insert(r);
                        DestRow link(invoiceWriter);
                        link.set(QStringLiteral("OrdKey"), assemblyKey);
                        invoiceWriter.update(key, link);
                        index[k].second = assemblyKey;
                    }
                }

                s.step = transfers ? 9 : 8;
                pairLines(QStringLiteral("InvoiceDetail"), invoiceLines, linesOf(number, old),
                          QStringLiteral("InvNomer=? and InvKey=?"), {nzText(used), key},
                          [&](const QVariantList &, DestRow &r) {
                              r.set(QStringLiteral("InvKey"), key);
                              if (renumbered)
                                  r.set(QStringLiteral("InvNomer"), nzText(used));
                          });

                if (transfers) {
                    s.step = 10;
                    std::vector<const QVariantList *> received;
                    const int t = receivingRows.column(QStringLiteral("Transfer"));
                    for (const QVariantList &rr : receivingRows.rows)
                        if (t >= 0 && keyOf(rr.at(t)) == old)
                            received.push_back(&rr);
                    pairLines(QStringLiteral("ReceiverDetail"), receivingRows, received, QStringLiteral("Transfer=?"), {key},
                              [&](const QVariantList &, DestRow &r) { r.set(QStringLiteral("Transfer"), key); });
                    s.step = 9;
                }
                s.row();
            }
        };
        s.beginStep(7, QStringLiteral("Import invoices"));
        documents(false);
        s.beginStep(9);
        documents(true);

        // 11 Item receipts with their lines.
        s.beginStep(11, QStringLiteral("Import receiving"));
        {
            TableWriter w(destination, QStringLiteral("Receiver"));
            DestRow r(w);
            auto index = indexBy(destination, QStringLiteral("Receiver"), QStringLiteral("ReceiverKey"), QStringLiteral("ReceiverNomer"));
            const SourceTable src = source.read(QStringLiteral("Receiver"));
            const auto lines = groupBy(receivingRows, QStringLiteral("ReceiverNomer"));
            for (const QVariantList &row : src.rows) {
                const QVariant number = src.value(row, QStringLiteral("ReceiverNomer"));
                r.clear();
                w.copyColumns(src, row, r, true);
                r.set(QStringLiteral("Warehouse"), location(src.value(row, QStringLiteral("Warehouse"))));
                r.set(QStringLiteral("Vendor"), s.keys.FindVendorKey(keyOf(src.value(row, QStringLiteral("vendor")))));
                r.set(QStringLiteral("TermsKey"), s.keys.FindTermsKey(keyOf(src.value(row, QStringLiteral("TermsKey")))));
                r.set(QStringLiteral("UserKey"), keyOf(src.value(row, QStringLiteral("ReceiverKey"))));
                r.set(QStringLiteral("DateEdit"), now);
                int key = index.value(lower(number), 0);
                if (key)
                    w.update(key, r);
                else
                    index.insert(lower(number), key = w.insert(r));
                pairLines(QStringLiteral("ReceiverDetail"), receivingRows, lines.value(lower(number)),
                          QStringLiteral("ReceiverNomer=?"), {nzText(number)}, {});
                s.row();
            }
        }
        s.beginStep(12);
    });
    return skipped;
}

}
