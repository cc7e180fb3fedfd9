#include "sales/SalesSave.h"

#include "core/DocumentKind.h"
#include "platform/ado/Transaction.h"

#include "core/DocumentChanges.h"
#include "core/DocumentRevision.h"
#include "core/EventLog.h"
#include "core/Module1.h"
#include "core/NumberRange.h"
#include "core/NumberedWrite.h"
#include "core/Numbering.h"
#include "core/PaymentLocks.h"
#include "core/Session.h"
#include "core/modFunctions.h"
#include "items/SaveStockCheck.h"
#include "items/SerialStock.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "sales/SalesDocument.h"
#include "sales/SalesTaxDefaults.h"
#include "sales/SalesTotals.h"
#include "sales/SalesValues.h"
#include "platform/ado/AdoTypes.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QStringList>

namespace Sales {

namespace {

bool isNumber(const QString &t)
{
    return modFunctions::IsNumeric(t);
}

// The line columns the save writes from the editor's lines.
const QStringList lineColumns = {
    QStringLiteral("ProductCode"), QStringLiteral("Description"), QStringLiteral("Taxable"),
    QStringLiteral("Quantity"),    QStringLiteral("UnitPrice"),   QStringLiteral("Extention"),
    QStringLiteral("ProductKey"),  QStringLiteral("InvNomer"),    QStringLiteral("Serial"),
    QStringLiteral("OrdDetKey"),   QStringLiteral("Warehouse"),   QStringLiteral("VendorK"),
    QStringLiteral("ItemType"),    QStringLiteral("PrintItemsGroup"), QStringLiteral("Warranty"),
    QStringLiteral("PriceWithTax"), QStringLiteral("AmountWithTax"), QStringLiteral("Tax"),
    QStringLiteral("TxnLineID"),
};

// Inserts a row and returns the key the engine gave it.
int insertRow(const ado::ConnectionPtr &c, const QString &table, const QString &key, const QStringList &columns,
              const QVariantList &values)
{
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, columns.join(QLatin1Char(',')),
                           QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    if (c->engine() == ado::Engine::PostgreSQL)
        return int(number(c->scalar(sql + QStringLiteral(" RETURNING ") + key, values)));
    c->Execute(sql, values);
    return int(c->lastInsertRowId());
}

// A failed write's message: the error and where it came from.
QString writeFailure(const ado::Error &e)
{
    return e.description() + QStringLiteral("\r\n") + e.item().Source;
}

// The line (from 1) that takes the item out at the location, as the stock
// check names it: the first such line, else the first line of the item.
int stockLineOf(SalesDocument &d, int item, int location)
{
    int first = 0;
    for (int row = 0; row < d.lineCount(); ++row) {
        if (int(number(d.lineValue(row, QStringLiteral("ProductKey")))) != item)
            continue;
        const int w = int(number(d.lineValue(row, QStringLiteral("Warehouse"))));
        if ((w == 0 ? 1 : w) == location)
            return row + 1;
        if (first == 0)
            first = row + 1;
    }
    return first;
}

}

SalesSave::SalesSave(SalesDocument &doc) : m_doc(doc) {}

DocumentRevision::Loaded SalesSave::loadedDocument() const
{
    const DocumentKind kind = documentKindFromName(m_doc.pbRegim).value_or(DocumentKind::Invoice);
    return DocumentRevision::loaded(kind, m_doc.pbInvKey, m_doc.pbInvNomer, *m_doc.rs);
}

QString SalesSave::kindWord(const QString &regim)
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(regim);
    if (documentKind == DocumentKind::Order || documentKind == DocumentKind::Estimate)
        return regim;
    return QStringLiteral("Invoice");
}

bool SalesSave::refuse(const QString &message, const QString &title, int focus)
{
    focusBox = focus;
    if (m_doc.message)
        m_doc.message(message, title);
    return false;
}

SalesSave::Outcome SalesSave::run(const SaveRequest &req)
{
    m_stored = false;
    return NumberedWrite::whole<Outcome>(
        [&] { return runSteps(req); }, m_stored, [this] { return kindWord(m_doc.pbRegim) + u' ' + m_doc.pbInvNomer; },
        writeFailure,
        [this](const QString &text) { refuse(text, QStringLiteral("Invoice Update"), -1); });
}

SalesSave::Outcome SalesSave::runSteps(const SaveRequest &req)
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(m_doc.pbRegim);
    SalesDocument &d = m_doc;
    const KindInfo &k = d.kind();
    const QString word = kindWord(d.pbRegim);
    const bool wasNew = d.pbNew || d.pbInvKey <= 0;
    focusBox = -1;
    renumbered.clear();
    paymentQuestion.clear();
    logText.clear();

    // 1. The connection.
    if (!Module1::CheckmConn()) {
        refuse(QStringLiteral("Database connection is lost"), QStringLiteral("Invoice Update"), -1);
        return Outcome::Failed;
    }
    // 2. A group, when the company asks for one on invoices.
    if (documentKind == DocumentKind::Invoice) {
        const QString rule = modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")),
                                                  QStringLiteral("CompanyForm"), QStringLiteral("DontAllowWithoutGroup"),
                                                  QStringLiteral("0"));
        if (rule.trimmed().toInt() > 0 && d.headerText(QStringLiteral("KeyCode")).isEmpty()) {
            refuse(QStringLiteral("You must enter a group for this invoice"), QString(), -1);
            return Outcome::Refused;
        }
    }
    // 4. The number.
    if (req.numberText.trimmed().isEmpty()) {
        refuse(QStringLiteral("You must enter a ") + word + QStringLiteral(" Number"), QString(), 1);
        return Outcome::Refused;
    }
    // 5. The customer: every kind but the sales receipt needs one.
    if (documentKind != DocumentKind::SaleReceipt
        && (req.customerText.trimmed().isEmpty() || d.headerNumber(QStringLiteral("Customer")) <= 0)) {
        refuse(QStringLiteral("You must enter a  Customer name"), QString(), -2);
        return Outcome::Refused;
    }
    // 6, 7. Tax defaults, grid widths and the window's geometry.
    if (storeSettings)
        storeSettings();
    const ado::ConnectionPtr conn = Module1::mConn;
    QString nomer = req.numberText.trimmed();
    // The program's own proposal, untouched: when another workstation has
    // taken it meanwhile, the document takes the next free number.
    const bool ownProposal =
        d.pbNew && !d.numberTyped && !d.proposedNumber.isEmpty() && nomer == d.proposedNumber.trimmed();
    const QString proposed = nomer;
    const QString exists = QStringLiteral("Sorry, but this ") + word + QStringLiteral("  Number already exists.")
        + QLatin1Char('\r') + QStringLiteral(" Try to use a different Number.");
    // 8. The number is not another document's.
    {
        ado::Recordset r;
        r.Open(QStringLiteral("select InvKey, InvNomer from %1 where InvNomer = ? order by InvKey").arg(k.headerTable), conn,
               ado::adOpenStatic, ado::adLockReadOnly, {nomer});
        if (r.RecordCount() > 0) {
            r.MoveLast();
            if (ownProposal) {
                nomer = k.nextNumber().trimmed();
            } else if (d.pbNew || int(Module1::NzDouble(r.value(u"InvKey"))) != d.pbInvKey) {
                // A stored document deleted on another workstation, whose
                // number a new document has taken since, is told so.
                const QString overtaken = wasNew ? QString() : DocumentRevision::check(*conn, loadedDocument());
                if (!overtaken.isEmpty())
                    refuse(overtaken, QStringLiteral("Invoice Update"), -1);
                else
                    refuse(exists, QStringLiteral("Number"), 1);
                return Outcome::Refused;
            }
        }
    }
    // 9. Numeric boxes hold numbers.
    for (const SaveRequest::Box &b : req.boxes) {
        if (b.index < 3 || b.index > 20 || b.column.isEmpty())
            continue;
        const int f = d.rs->fieldIndex(b.column);
        if (f >= 0 && ado::isNumericType(d.rs->fieldType(f)) && !isNumber(b.text)) {
            refuse(QStringLiteral("The ") + b.caption + QStringLiteral("  must be numeric"), b.caption, b.index);
            return Outcome::Refused;
        }
    }
    // 10. Location and sales-order link.
    if (d.headerNumber(QStringLiteral("Warehouse")) == 0 || req.locationBlank)
        d.setHeader(QStringLiteral("Warehouse"), 1);
    if (documentKind == DocumentKind::Invoice && req.salesOrderBlank)
        d.setHeader(QStringLiteral("OrdKey"), -1);
    d.setHeader(QStringLiteral("InvNomer"), nomer);

    // No value that is not finite, or beyond any amount or quantity, is
    // stored, whichever road brought it into the document: checked as
    // entered (the message names the field the user can mend) and again
    // once recalculated.
    if (!numbersUsable())
        return Outcome::Refused;

    // A document another workstation saved, paid or deleted since it was
    // loaded is refused before anything is written, also before items are
    // added to the item list (the claim inside the transaction decides).
    if (!wasNew) {
        const QString overtaken = DocumentRevision::check(*conn, loadedDocument());
        if (!overtaken.isEmpty()) {
            refuse(overtaken, QStringLiteral("Invoice Update"), -1);
            return Outcome::Refused;
        }
    }

    // 11. Recalculate; 12. items missing from the item list.
    recalculateDocument(d, d.totals);
    if (addMissingProducts)
        addMissingProducts();

    // 13. The lines.
    const bool itemLocation = Module1::NzBool(d.header(QStringLiteral("ItemLocation")));
    double headerWarehouse = d.headerNumber(QStringLiteral("Warehouse"));
    if (headerWarehouse == 0)
        headerWarehouse = 1;
    for (int row = 0; row < d.lineCount(); ++row) {
        d.setLineValue(row, QStringLiteral("InvNomer"), nomer);
        const QString code = text(d.lineValue(row, QStringLiteral("ProductCode")));
        int type = int(number(d.lineValue(row, QStringLiteral("ItemType"))));
        if (type == 0 && !code.trimmed().isEmpty()) {
            type = 2;
            d.setLineValue(row, QStringLiteral("ItemType"), 2);
        }
        if (!itemLocation && (type == 2 || type == 4 || type == 12))
            d.setLineValue(row, QStringLiteral("Warehouse"), headerWarehouse);
        const QString serial = text(d.lineValue(row, QStringLiteral("Serial")));
        const double quantity = number(d.lineValue(row, QStringLiteral("Quantity")));
        const int warehouse = int(number(d.lineValue(row, QStringLiteral("Warehouse"))));
        if (!serial.trimmed().isEmpty() && quantity > 0 && warehouse > 0) {
            const QString answer = Module1::CheckSerialStock(int(number(d.lineValue(row, QStringLiteral("ProductKey")))),
                                                             serial, warehouse, d.pbInvKey, quantity);
            if (!answer.isEmpty()) {
                refuse(QStringLiteral("Product ") + code + answer, QString(), -1);
                return Outcome::Refused;
            }
        }
    }
    const int last = d.lineCount() - 1;
    if (last >= 0 && text(d.lineValue(last, QStringLiteral("ProductCode"))).trimmed().isEmpty()
        && text(d.lineValue(last, QStringLiteral("Description"))).trimmed().isEmpty()
        && number(d.lineValue(last, QStringLiteral("Quantity"))) == 0
        && number(d.lineValue(last, QStringLiteral("UnitPrice"))) == 0) {
        d.deleteLine(last);
        if (d.lineCount() > 0)
            d.rsD->MoveFirst();
    }

    if (!numbersUsable())
        return Outcome::Refused;

    // 14-16. Header values of the save.
    d.setHeader(QStringLiteral("UserKey"), Module1::CurrentUserKey);
    d.setHeader(QStringLiteral("DateEdit"), QDateTime::currentDateTime());
    const bool priceFromAmount = d.headerText(QStringLiteral("Payment")).trimmed() == QLatin1String("Y");
    d.setHeader(QStringLiteral("Payment"), priceFromAmount ? QStringLiteral("Y") : QStringLiteral(" "));
    if (d.header(QStringLiteral("TaxCodeCust")).isNull())
        d.setHeader(QStringLiteral("TaxCodeCust"), 0);
    // The writes, in one transaction, again under the next free number when
    // another workstation stores the proposed one first.
    const int keyBefore = d.pbInvKey;
    // With negative stock refused, an invoice or a sales receipt checks the
    // stock its lines take out once they are written, before the commit.
    const bool issuing = documentKind == DocumentKind::Invoice || documentKind == DocumentKind::SaleReceipt;
    SaveStockCheck::Check stock(issuing && SaveStockCheck::negativeStockRefused(),
                                documentKind == DocumentKind::SaleReceipt ? QStringLiteral("sales receipt")
                                                                          : QStringLiteral("invoice"));
    stock.lineOf = [&d](int item, int location) { return stockLineOf(d, item, location); };
    NumberedWrite::Steps steps;
    // The check is given the document's lines as writeDocument reads them
    // stored (inside the transaction, before it writes them) and as it
    // writes them: every line of the document is written, so they are its
    // stock rows after the writes, and none is read twice.
    m_tallyStock = stock.active();
    // On a server the stock is read on a second connection while the lines
    // are written (sendAhead).
    steps.write = [&] {
        const bool stored = !d.pbNew;
        stock.forgetAhead(); // of an attempt given up
        m_linesTallied = [&, stored] {
            stock.setStored(stored ? m_storedTaken : SaveStockCheck::Check::Taken());
            stock.sendAhead(*conn, m_writtenTaken);
        };
        writeDocument(d.pbNew ? nomer : d.pbInvNomer);
        m_linesTallied = {};
        stock.setStored(stored ? m_storedTaken : SaveStockCheck::Check::Taken());
    };
    steps.verify = [&] { return stock.verifyTaken(*conn, m_writtenTaken); };
    steps.verifyTitle = SaveStockCheck::title();
    steps.giveBack = [&] { d.pbInvKey = keyBefore; };
    steps.renumber = [&] {
        if (!ownProposal)
            return false;
        nomer = k.nextNumber().trimmed();
        d.setHeader(QStringLiteral("InvNomer"), nomer);
        for (int row = 0; row < d.lineCount(); ++row)
            d.setLineValue(row, QStringLiteral("InvNomer"), nomer);
        return true;
    };
    if (ownProposal) {
        steps.series = k.headerTable;
        steps.proposalTaken = [&] { return Module1::NumberStored(k.headerTable, QStringLiteral("InvNomer"), nomer); };
    }
    steps.numberTaken = exists;
    steps.numberTitle = QStringLiteral("Number");
    steps.failTitle = QStringLiteral("Invoice Update");
    steps.failText = writeFailure;
    steps.refuse = [this](const QString &text, const QString &title, int focus) { refuse(text, title, focus); };
    switch (NumberedWrite::run(*conn, steps)) {
    case NumberedWrite::Outcome::Written:
        m_stored = true;
        d.allocationLinks.clear();
        break;
    case NumberedWrite::Outcome::Refused: return Outcome::Refused;
    case NumberedWrite::Outcome::Failed: return Outcome::Failed;
    }
    if (nomer != proposed) {
        renumbered = nomer;
        if (m_doc.message)
            m_doc.message(QStringLiteral("The number %1 was taken by another document meanwhile. This %2 was saved as "
                                         "number %3.")
                              .arg(proposed, word, nomer),
                          QStringLiteral("Number"));
    }

    // 21, 22. A stored document now.
    d.pbNew = false;
    d.pbInvNomer = nomer;
    d.pbNeedSave = true;
    d.pbStatus = int(d.headerNumber(QStringLiteral("Status")));
    afterSave();
    // The open lists of the kind show the saved document; an invoice or a
    // sales receipt may also have shipped or paid a sales order.
    QStringList changed{d.pbRegim};
    if (documentKind == DocumentKind::Invoice || documentKind == DocumentKind::SaleReceipt)
        changed << QStringLiteral("Order");
    DocumentChanges::notify(changed);
    if (wasNew)
        DocumentChanges::added(d.pbRegim, d.pbInvKey);
    return Outcome::Saved;
}

bool SalesSave::numbersUsable()
{
    SalesDocument &d = m_doc;
    for (int row = 0; row < d.lineCount(); ++row) {
        for (const QString &column : lineColumns) {
            const QVariant v = d.lineValue(row, column);
            if (NumberRange::refused(v))
                return refuse(QStringLiteral("Line %1: the %2 (%3) is not a usable amount or quantity.")
                                  .arg(QString::number(row + 1), column, NumberRange::shown(v)),
                              QStringLiteral("Invoice Update"), -1);
        }
    }
    for (int i = 0; i < d.rs->fieldCount(); ++i) {
        const QVariant v = d.rs->value(i);
        if (NumberRange::refused(v))
            return refuse(QStringLiteral("The %1 (%2) is not a usable amount or quantity.")
                              .arg(d.rs->fieldName(i), NumberRange::shown(v)),
                          QStringLiteral("Invoice Update"), -1);
    }
    return true;
}

void SalesSave::writeDocument(const QString &oldNumber)
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(m_doc.pbRegim);
    SalesDocument &d = m_doc;
    const KindInfo &k = d.kind();
    const ado::ConnectionPtr conn = Module1::mConn;
    const bool isNew = d.pbNew || d.pbInvKey <= 0;

    // A stored document is written only while it is stored as loaded.
    if (!isNew)
        DocumentRevision::claim(*conn, loadedDocument());

    // The header row: every column but the key and the counters.
    QStringList columns;
    QVariantList values;
    for (int f = 0; f < d.rs->fieldCount(); ++f) {
        const QString name = d.rs->fieldName(f);
        if (name.compare(QLatin1String("InvKey"), Qt::CaseInsensitive) == 0 || DocumentRevision::isCounter(name))
            continue;
        columns << name;
        values << d.rs->value(f);
    }
    if (isNew) {
        // Columns left empty take the table's defaults.
        QStringList given;
        QVariantList givenValues;
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (values[i].isValid() && !values[i].isNull()) {
                given << columns[i];
                givenValues << values[i];
            }
        d.pbInvKey = insertRow(conn, k.headerTable, QStringLiteral("InvKey"), given, givenValues);
    } else {
        QStringList set;
        for (const QString &c : columns)
            set << c + QStringLiteral("=?");
        values << d.pbInvKey;
        conn->Execute(QStringLiteral("UPDATE %1 SET %2 WHERE InvKey=?").arg(k.headerTable, set.join(QLatin1Char(','))),
                      values);
    }

    // The lines, by position over the stored lines of the old number.
    logText = isNew ? QStringLiteral("created ") : QStringLiteral("updated ");
    struct Stored
    {
        int key;
        QString code;
        double quantity;
        double price;
    };
    QList<Stored> stored;
    bool storedFromOrders = false;
    m_storedTaken.clear();
    m_writtenTaken.clear();
    {
        const ado::QueryResult r = conn->query(
            QStringLiteral("select InvDetKey, ProductCode, Quantity, UnitPrice, ProductKey, Warehouse, Status, OrdDetKey "
                           "from %1 where InvNomer = ? order by InvDetKey")
                .arg(k.lineTable),
            {oldNumber});
        for (qsizetype i = 0; i < r.rows; ++i) {
            stored << Stored{int(number(r.value(i, 0))), text(r.value(i, 1)), number(r.value(i, 2)), number(r.value(i, 3))};
            if (m_tallyStock)
                SaveStockCheck::Check::addRow(m_storedTaken, r.value(i, 4), r.value(i, 5), r.value(i, 2), r.value(i, 6));
            storedFromOrders = storedFromOrders || number(r.value(i, 7)) > 0;
        }
    }
    const bool order = documentKind == DocumentKind::Order;
    const auto writeLastNumber = [&] {
        if (!isNew)
            return;
        const QString column = documentKind == DocumentKind::Invoice ? QStringLiteral("InvNomer")
            : order                                                  ? QStringLiteral("SOrdNomer")
            : documentKind == DocumentKind::Estimate                 ? QStringLiteral("EstimateNomer")
                                                                     : QString();
        if (number(conn->scalar(QStringLiteral("select count(*) from LastNum"))) == 0)
            conn->Execute(QStringLiteral("INSERT INTO LastNum (InvNomer) VALUES (NULL)"));
        if (!column.isEmpty())
            conn->Execute(QStringLiteral("UPDATE LastNum SET %1 = ?").arg(column), {d.headerText(QStringLiteral("InvNomer"))});
    };
    QStringList lineCols = lineColumns;
    lineCols << QStringLiteral("Status") << QStringLiteral("InvKey");
    if (order)
        lineCols << QStringLiteral("AllocStatus");
    QStringList set;
    for (const QString &c : lineCols)
        set << c + QStringLiteral("=?");
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE InvDetKey=?").arg(k.lineTable, set.join(QLatin1Char(',')));
    const QVariant status = d.headerNumber(QStringLiteral("Status"));
    std::vector<int> field;
    for (const QString &c : lineColumns)
        field.push_back(d.rsD->fieldIndex(c));
    const int fCode = d.rsD->fieldIndex(u"ProductCode");
    const int fQty = d.rsD->fieldIndex(u"Quantity");
    const int fPrice = d.rsD->fieldIndex(u"UnitPrice");
    const int fWarehouse = d.rsD->fieldIndex(u"Warehouse");
    const int fAlloc = d.rsD->fieldIndex(u"AllocStatus");
    QList<int> newKeys;
    QVariantList bookmarks; // of each line, to find the lines an allocation link names
    // The stored lines' updates go to the database together (one round trip
    // on a server), before the first new line is inserted.
    std::vector<QVariantList> updates;
    const auto writeUpdates = [&] {
        conn->executeMany(update, updates);
        updates.clear();
    };
    const qsizetype atProductKey = lineColumns.indexOf(QStringLiteral("ProductKey"));
    const qsizetype atWarehouse = lineColumns.indexOf(QStringLiteral("Warehouse"));
    const qsizetype atQuantity = lineColumns.indexOf(QStringLiteral("Quantity"));
    const int n = d.lineCount();
    // A line's value of a line column, as written; a line without a
    // location is written at the first.
    const auto written = [&](qsizetype at) {
        if (at < 0)
            return QVariant();
        if (at == atWarehouse && number(d.rsD->value(fWarehouse)) == 0)
            return QVariant(1);
        return field[size_t(at)] >= 0 ? d.rsD->value(field[size_t(at)]) : QVariant();
    };
    // The stock the lines take out, tallied before they are written. With
    // the check on, the save takes the item locks before it writes the lines
    // (sendAhead), and while it holds them it must not wait for what another
    // save holds that may wait for those locks: the last number is written
    // before them (the other saves that lock items write it before they lock
    // them too), and a document whose lines come or came from an order,
    // which writing or deleting them marks changed, takes the locks after
    // its writes as the other saves do.
    if (m_tallyStock) {
        writeLastNumber();
        const qsizetype atOrderLine = lineColumns.indexOf(QStringLiteral("OrdDetKey"));
        bool fromOrders = storedFromOrders;
        for (int row = 0; row < n; ++row) {
            d.moveTo(row);
            SaveStockCheck::Check::addRow(m_writtenTaken, written(atProductKey), written(atWarehouse),
                                          written(atQuantity), status);
            fromOrders = fromOrders || number(written(atOrderLine)) > 0;
        }
        if (m_linesTallied && !fromOrders)
            m_linesTallied();
    }
    for (int row = 0; row < n; ++row) {
        d.moveTo(row);
        bookmarks << d.rsD->Bookmark();
        QVariantList v;
        v.reserve(lineCols.size() + 1);
        for (qsizetype i = 0; i < qsizetype(field.size()); ++i)
            v << written(i);
        v << status << d.pbInvKey;
        if (order)
            v << (fAlloc >= 0 && !d.rsD->value(fAlloc).isNull() ? d.rsD->value(fAlloc) : QVariant(QString()));
        const QString code = text(d.rsD->value(fCode));
        const double q = number(d.rsD->value(fQty));
        const double p = number(d.rsD->value(fPrice));
        if (row < stored.size()) {
            const Stored &s = stored[row];
            if (!isNew && (p != s.price || q != s.quantity || code != s.code)) {
                if (s.code.trimmed().isEmpty() && !code.trimmed().isEmpty())
                    logText += QStringLiteral(" added item:%1 qty:%2 price:%3;").arg(code, plainNumber(q), plainNumber(p));
                else
                    logText += QStringLiteral(" item:%1 qty:%2 price:%3 changed on %4 qty:%5 price:%6;")
                                   .arg(s.code, plainNumber(s.quantity), plainNumber(s.price), code, plainNumber(q),
                                        plainNumber(p));
            }
            v << s.key;
            updates.push_back(std::move(v));
            newKeys << s.key;
        } else {
            writeUpdates();
            if (!isNew && !code.trimmed().isEmpty())
                logText += QStringLiteral(" added item:%1 qty:%2 price:%3;").arg(code, plainNumber(q), plainNumber(p));
            newKeys << insertRow(conn, k.lineTable, QStringLiteral("InvDetKey"), lineCols, v);
        }
    }
    writeUpdates();
    std::vector<QVariantList> removed;
    for (qsizetype i = n; i < stored.size(); ++i)
        removed.push_back({stored[i].key});
    conn->executeMany(QStringLiteral("DELETE FROM %1 WHERE InvDetKey=?").arg(k.lineTable), removed);
    if (order && !isNew) {
        QList<int> storedKeys;
        for (const Stored &s : stored)
            storedKeys << s.key;
        remapOrderLineLinks(storedKeys, newKeys);
    }
    // Invoice lines chosen in the order's allocation list now fill their order line.
    if (order) {
        for (const SalesDocument::AllocationLink &l : std::as_const(d.allocationLinks)) {
            const qsizetype row = bookmarks.indexOf(l.orderLine);
            if (row >= 0 && l.invoiceLineKey > 0)
                conn->Execute(QStringLiteral("UPDATE InvoiceDetail SET OrdDetKey=? WHERE InvDetKey=?"),
                              {newKeys[row], l.invoiceLineKey});
        }
    }

    // 20. The last number of the kind (before the lines when the stock check
    // is on).
    if (!m_tallyStock)
        writeLastNumber();
    // 21. The log row.
    Module1::writeLogRow(d.pbRegim, d.headerText(QStringLiteral("InvNomer")), logText);
}

// Invoice lines name the order line they came from by its key. The positional
// rewrite gives an order line's content the key of the position it now
// stands in: the links follow the content, and links to a deleted line are
// cleared.
void SalesSave::remapOrderLineLinks(const QList<int> &storedKeys, const QList<int> &newKeys)
{
    SalesDocument &d = m_doc;
    if (d.lineOrigin.size() != newKeys.size())
        return;
    QMap<int, int> moved; // old key → new key; 0 for content that is gone
    QSet<int> kept;
    for (qsizetype i = 0; i < newKeys.size(); ++i)
        if (d.lineOrigin[i] > 0) {
            kept.insert(d.lineOrigin[i]);
            if (d.lineOrigin[i] != newKeys[i])
                moved.insert(d.lineOrigin[i], newKeys[i]);
        }
    for (int key : storedKeys)
        if (!kept.contains(key))
            moved.insert(key, 0);
    if (moved.isEmpty())
        return;
    // One statement, so that a chain of moves (2 → 3, 3 → 4) reads every
    // link's old value.
    QString cases;
    QVariantList params;
    for (auto it = moved.begin(); it != moved.end(); ++it) {
        cases += QStringLiteral(" WHEN ? THEN CAST(? AS INTEGER)");
        params << it.key() << it.value();
    }
    QStringList marks;
    for (auto it = moved.begin(); it != moved.end(); ++it) {
        marks << QStringLiteral("?");
        params << it.key();
    }
    Module1::mConn->Execute(QStringLiteral("UPDATE InvoiceDetail SET OrdDetKey = CASE OrdDetKey%1 END WHERE OrdDetKey IN (%2)")
                                .arg(cases, marks.join(QLatin1Char(','))),
                            params);
}

void SalesSave::afterSave()
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(m_doc.pbRegim);
    SalesDocument &d = m_doc;
    const ado::ConnectionPtr conn = Module1::mConn;
    auto asked = [this](const QString &t, const QString &title) { return ask ? ask(t, title) : false; };

    // 23. An order's payments may move to the invoice made from it.
    const int ordKey = int(d.headerNumber(QStringLiteral("OrdKey")));
    if (documentKind == DocumentKind::Invoice && ordKey > 0) {
        try {
            const ado::QueryResult pay = conn->query(
                QStringLiteral("SELECT PayDetKey, PaymentNomer, PaidAmount FROM PaymentDetail WHERE Payment='Order' AND "
                               "InvKey=? ORDER BY PayDetKey"),
                {ordKey});
            if (pay.rows > 0) {
                QString numbers;
                for (qsizetype i = 0; i < pay.rows; ++i)
                    numbers += text(pay.value(i, 1)) + QLatin1Char(';');
                QString ordNomer = d.headerText(QStringLiteral("OrdNomer"));
                const int comma = ordNomer.lastIndexOf(QLatin1Char(','));
                if (comma >= 0 && comma < ordNomer.size() - 1)
                    ordNomer = ordNomer.mid(comma + 1);
                paymentQuestion = QStringLiteral("You have Payment # ") + numbers + QStringLiteral(" to Order number ")
                    + ordNomer + QLatin1Char('\r') + QStringLiteral(" Want to transfer it on Invoice number")
                    + d.headerText(QStringLiteral("InvNomer")) + QStringLiteral(" ?");
                if (asked(paymentQuestion, QStringLiteral("Edit Payment  "))) {
                    double balance = d.headerNumber(QStringLiteral("BalanceDue"));
                    {
                        ado::Transaction transaction(*conn);
                        // The invoice and the order, then the payments, before
                        // the lines move (the one order of PaymentLocks); a line
                        // that no longer applies the order stays where it is.
                        QStringList numbers;
                        for (qsizetype i = 0; i < pay.rows; ++i)
                            numbers << text(pay.value(i, 1));
                        PaymentLocks::lock(*conn,
                                           {{QStringLiteral("Invoice"), d.pbInvKey, {}}, {QStringLiteral("Order"), ordKey, {}}},
                                           false, numbers);
                        for (qsizetype i = 0; i < pay.rows; ++i) {
                            if (conn->Execute(QStringLiteral("UPDATE PaymentDetail SET Payment='Invoice', InvKey=?, "
                                                             "InvNomer=?, Date=?, BalanceDue=? WHERE PayDetKey=? AND "
                                                             "Payment='Order' AND InvKey=?"),
                                              {d.pbInvKey, d.pbInvNomer, d.header(QStringLiteral("Date")), balance,
                                               pay.value(i, 0), ordKey})
                                == 1)
                                balance -= number(pay.value(i, 2));
                        }
                        transaction.commit();
                    }
                }
            }
        } catch (const std::exception &e) {
            refuse(QString::fromUtf8(e.what()), QStringLiteral("Invoice Update"), -1);
        }
    }

    // 24. Item costs and prices.
    try {
        const QString rule = modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")),
                                                  QStringLiteral("CompanyForm"), QStringLiteral("RoundSales"), QString());
        UpdateYourCost(d, rule);
    } catch (const ado::Error &e) {
        if (d.message)
            d.message(e.description(), QStringLiteral("Invoice UpdateYourCost"));
    } catch (const std::exception &e) {
        if (d.message)
            d.message(QString::fromUtf8(e.what()), QStringLiteral("Invoice UpdateYourCost"));
    }

    // 25. The document again, as stored.
    NumberedWrite::readBack(reload ? reload : [&d] { d.Form_Load(); }, {&d.rs, &d.rsD});

    // The follow-ups of a stored document. The document is saved by now; a
    // follow-up that fails is undone on its own and the user is told what did
    // not happen.
    const int status = d.pbStatus;
    auto failed = [&d](const QString &what, const std::exception &e) {
        const auto *adoError = dynamic_cast<const ado::Error *>(&e);
        if (d.message)
            d.message(what + QStringLiteral("\r\n") + (adoError ? adoError->description() : QString::fromUtf8(e.what())),
                      QStringLiteral("Invoice Update"));
    };
    try {
        if (documentKind == DocumentKind::Invoice && status == 2) {
            const ado::QueryResult pay = conn->query(
                QStringLiteral("select distinct PaymentNomer from PaymentDetaili where InvKey=? order by PaymentNomer"),
                {d.pbInvKey});
            if (pay.rows > 0) {
                const QString q = (paymentQuestion.isEmpty() ? QString() : paymentQuestion)
                    + QStringLiteral("\r\n Do you want delete all payments associated  with this invoice?");
                if (asked(q, QString())) {
                    // Only this invoice's payment lines go; a payment that paid
                    // other documents too keeps its header and its other lines.
                    ado::Transaction transaction(conn);
                    // The invoice, then its payments (the one order of
                    // PaymentLocks), before their lines go.
                    QStringList numbers;
                    for (qsizetype i = 0; i < pay.rows; ++i)
                        numbers << text(pay.value(i, 0));
                    PaymentLocks::lock(*conn, {{QStringLiteral("Invoice"), d.pbInvKey, {}}}, false, numbers);
                    // This editor shows the invoice as just stored: the
                    // payments it deletes are its own change, not another
                    // workstation's, unless one changed the invoice meanwhile.
                    const bool current = DocumentRevision::check(*conn, loadedDocument()).isEmpty();
                    for (qsizetype i = 0; i < pay.rows; ++i) {
                        const QVariant nomer = pay.value(i, 0);
                        conn->Execute(QStringLiteral("DELETE FROM PaymentDetail WHERE PaymentNomer=? AND "
                                                     "Payment='Invoice' AND InvKey=?"),
                                      {nomer, d.pbInvKey});
                        conn->Execute(QStringLiteral("DELETE FROM Payment WHERE PaymentNomer=? AND NOT EXISTS "
                                                     "(SELECT 1 FROM PaymentDetail WHERE PaymentDetail.PaymentNomer=?)"),
                                      {nomer, nomer});
                    }
                    if (current)
                        DocumentRevision::takeStoredPaid(*conn, DocumentKind::Invoice, d.pbInvKey, *d.rs);
                    transaction.commit();
                }
            }
        }
    } catch (const std::exception &e) {
        failed(QStringLiteral("The invoice is saved as cancelled, but its payments were not deleted."), e);
    }
    const QString ordNomer = d.headerText(QStringLiteral("OrdNomer"));
    try {
        if (documentKind == DocumentKind::Invoice && status == 2 && !ordNomer.isEmpty()) {
            if (asked(QStringLiteral("You have the related order #") + ordNomer
                          + QStringLiteral(" with this invoice.Do you want to cancel this order?"),
                      QString())) {
                ado::Transaction transaction(conn);
                for (const QString &o : ordNomer.split(QLatin1Char(','), Qt::SkipEmptyParts))
                    conn->Execute(QStringLiteral("UPDATE SOrder SET Status=2 WHERE InvNomer=?"), {o});
                transaction.commit();
            }
        }
    } catch (const std::exception &e) {
        failed(QStringLiteral("The invoice is saved as cancelled, but the related order #") + ordNomer
                   + QStringLiteral(" was not cancelled."),
               e);
    }
    try {
        if (documentKind == DocumentKind::Order && status == 2) {
            const ado::QueryResult inv = conn->query(
                QStringLiteral("SELECT InvKey, InvNomer from Invoice WHERE (Status=0 or (Status is null)) And TxnType = 0 "
                               "AND OrdKey=? ORDER BY InvKey"),
                {d.pbInvKey});
            if (inv.rows > 0) {
                QStringList numbers;
                for (qsizetype i = 0; i < inv.rows; ++i)
                    numbers << QLatin1Char('\'') + text(inv.value(i, 1)).replace(QLatin1Char('\''), QStringLiteral("''"))
                            + QLatin1Char('\'');
                if (asked(QStringLiteral("You have the related invoice #") + numbers.join(QLatin1Char(','))
                              + QStringLiteral(" with this order.Do you want to cancel this invoice?"),
                          QString())) {
                    ado::Transaction transaction(conn);
                    for (qsizetype i = 0; i < inv.rows; ++i)
                        conn->Execute(QStringLiteral("UPDATE Invoice SET Status=2 WHERE InvKey=?"), {inv.value(i, 0)});
                    transaction.commit();
                }
            }
        }
    } catch (const std::exception &e) {
        failed(QStringLiteral("The order is saved as cancelled, but its related invoices were not cancelled."), e);
    }
    try {
        if (status == 1 || status == 2) {
            const ado::QueryResult wo = conn->query(
                QStringLiteral("select InvNomer, InvKey from Invoice where Notes = ? order by InvKey"),
                {QStringLiteral("Invoice:") + d.headerText(QStringLiteral("InvNomer"))});
            QList<QPair<QString, int>> list;
            for (qsizetype i = 0; i < wo.rows; ++i)
                list << qMakePair(text(wo.value(i, 0)), int(number(wo.value(i, 1))));
            if (!list.isEmpty() && relatedWorkOrders)
                relatedWorkOrders(list);
        }
    } catch (const std::exception &e) {
        failed(QStringLiteral("The related work orders of this document could not be read, so none was offered for change."), e);
    }
}

}
