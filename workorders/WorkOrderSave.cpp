#include "workorders/WorkOrderSave.h"

#include "core/DocumentChanges.h"
#include "core/EventLog.h"
#include "core/Module1.h"
#include "core/Money.h"
#include "core/DocumentRevision.h"
#include "core/NumberedWrite.h"
#include "core/Session.h"
#include "core/modFunctions.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Transaction.h"
#include "core/Numbering.h"
#include "items/SaveStockCheck.h"
#include "workorders/WorkOrderDocument.h"

#include <QDateTime>
#include <QLocale>

namespace WorkOrders {

namespace {

QString saveText(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

double saveNumber(const QVariant &v)
{
    return Module1::NzDouble(v);
}

QString savePlain(double v)
{
    return QString::number(v, 'g', 15);
}

// A number typed into a box or shown there (with group separators); 0 when
// it is none.
double boxValue(const QString &text)
{
    return modFunctions::ToDoubleOrZero(text.trimmed());
}

// Inserts a row and returns the key the engine gave it.
int insertRow(const ado::ConnectionPtr &c, const QString &table, const QString &key, const QStringList &columns,
              const QVariantList &values)
{
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, columns.join(QLatin1Char(',')),
                                 QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    if (c->engine() == ado::Engine::PostgreSQL)
        return int(saveNumber(c->scalar(sql + QStringLiteral(" RETURNING ") + key, values)));
    c->Execute(sql, values);
    return int(c->lastInsertRowId());
}

// What one built unit of the assembly costs: each component line at its
// item's own cost, whatever price the line shows (a component typed into the
// grid carries its sales price, which is no cost); a line without an item
// (labour, a charge) at its amount. A group's heading and closing lines are
// no components: their members are counted.
double assemblyUnitCost(const WorkOrderDocument &d, const ado::ConnectionPtr &conn)
{
    double total = 0;
    for (int row = 0; row < d.lineCount(); ++row) {
        const int type = int(d.lineNumber(row, QStringLiteral("ItemType")));
        if (type == WoKind::GroupLine || type == WoKind::GroupClose)
            continue;
        const int key = int(d.lineNumber(row, QStringLiteral("ProductKey")));
        const double quantity = d.lineNumber(row, QStringLiteral("Quantity"));
        if (key > 0)
            total += quantity
                * saveNumber(conn->scalar(QStringLiteral("select YourCost from Product where ProductKey = ?"), {key}));
        else
            total += d.lineNumber(row, QStringLiteral("Extention"));
    }
    const double q = d.buildQuantity() == 0 ? 1 : d.buildQuantity();
    return Money::roundHalfEven(total / q, Module1::PriceDecimals);
}

QString setList(const QStringList &columns)
{
    QStringList set;
    for (const QString &c : columns)
        set << c + QStringLiteral("=?");
    return set.join(QLatin1Char(','));
}

// The line columns the save copies from the line set, in this order.
const QStringList lineColumns = {
    QStringLiteral("InvKey"),    QStringLiteral("ProductCode"), QStringLiteral("Description"),
    QStringLiteral("Taxable"),   QStringLiteral("Quantity"),    QStringLiteral("UnitPrice"),
    QStringLiteral("Extention"), QStringLiteral("ProductKey"),  QStringLiteral("InvNomer"),
    QStringLiteral("Serial"),    QStringLiteral("OrdDetKey"),   QStringLiteral("VendorK"),
    QStringLiteral("ItemType"),  QStringLiteral("PrintItemsGroup"), QStringLiteral("Warranty"),
    QStringLiteral("Warehouse"), QStringLiteral("Status"),
};

// The stock rows of a work order or a transfer stored under `number`: its
// lines, and its 'm' row (a work order, by the header's OrdKey) or its 't'
// rows (a transfer, by its key).
QList<SaveStockCheck::Rows> stockRowsOf(const WorkOrderDocument &d, const QString &number, int ordKey)
{
    QList<SaveStockCheck::Rows> rows;
    rows.append(SaveStockCheck::issues(QStringLiteral("InvNomer = ?"), QVariantList{number}));
    if (d.transfer())
        rows.append(SaveStockCheck::receipts(QStringLiteral("Transfer = ? AND ReceiverNomer = 't'"), QVariantList{d.pbInvKey}));
    else if (d.pbManufacture)
        rows.append(SaveStockCheck::receipts(QStringLiteral("RecDetKey = ? AND ReceiverNomer = 'm'"), QVariantList{ordKey}));
    return rows;
}

// The expiration box as a date and time; invalid when it holds none.
QDateTime expirationOf(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *f : {"MM/dd/yyyy hh:mm", "MM/dd/yyyy h:mm", "MM/dd/yyyy", "M/d/yyyy", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return {};
}

}

const QString WorkOrderSave::compositionQuestion = QStringLiteral("Do you want to save composition of the inventory assembly?");

WorkOrderSave::WorkOrderSave(WorkOrderDocument &doc) : m_doc(doc) {}

bool WorkOrderSave::refuse(const QString &text, const QString &title, int focus)
{
    focusBox = focus;
    if (m_doc.message)
        m_doc.message(text, title);
    return false;
}

namespace {

// The work order or transfer as the editor loaded it, with its counters.
DocumentRevision::Loaded loadedDocument(const WorkOrderDocument &d)
{
    return DocumentRevision::loaded(d.transfer() ? DocumentKind::Transfer : DocumentKind::WorkOrder, d.pbInvKey,
                                    d.pbInvNomer, *d.rs);
}

}

WorkOrderSave::Outcome WorkOrderSave::run(const WorkOrderSaveRequest &req)
{
    m_stored = false;
    return NumberedWrite::whole<Outcome>(
        [&] { return runSteps(req); }, m_stored, [this] { return m_doc.caption() + u' ' + m_doc.pbInvNomer; }, {},
        [this](const QString &text) { refuse(text, QStringLiteral("WorkOrder Update"), -1); });
}

WorkOrderSave::Outcome WorkOrderSave::runSteps(const WorkOrderSaveRequest &req)
{
    WorkOrderDocument &d = m_doc;
    const bool wasNew = d.pbNew || d.pbInvKey <= 0;
    focusBox = -1;
    logText.clear();
    compositionSaved = false;

    if (!Module1::CheckmConn()) {
        refuse(QStringLiteral("Database connection is lost"), QStringLiteral("WorkOrder Save"), -1);
        return Outcome::Failed;
    }
    if (!d.rs || !d.rsD) {
        refuse(QStringLiteral("The document is not loaded."), QStringLiteral("WorkOrder Update"), -1);
        return Outcome::Failed;
    }
    // The command itself checks the rights, whatever button or key ran it.
    if (!d.saveAllowed) {
        refuse(d.transfer() ? QStringLiteral("You do not have the right to save this transfer.")
                            : QStringLiteral("You do not have the right to save this work order."),
               QString(), -1);
        return Outcome::Refused;
    }
    if (storeSettings)
        storeSettings();
    QString nomer = req.numberText.trimmed();
    if (nomer.isEmpty()) {
        refuse(QStringLiteral("You must enter a ") + d.caption() + QStringLiteral(" Number"), QString(), 1);
        return Outcome::Refused;
    }
    const bool workOrder = d.pbManufacture && !d.transfer();
    if (workOrder) {
        if (d.txtProductNomer.trimmed().isEmpty() || d.pbProductKey < 1) {
            refuse(QStringLiteral("You must enter the Inventory Assembly name"), QString(), 2);
            return Outcome::Refused;
        }
        // The built quantity is what the assembly's unit cost divides by and
        // what the stock receives: nothing or less cannot be built.
        if (!modFunctions::IsNumeric(d.txtQuantity.trimmed()) || d.buildQuantity() <= 0) {
            refuse(QStringLiteral("The Quantity of the Inventory Assembly must be more than 0"), QString(), 3);
            return Outcome::Refused;
        }
    }
    if (d.transfer()) {
        if (req.sourceLocationBlank) {
            refuse(QStringLiteral("You must enter the Source Location"), QString(), 4);
            return Outcome::Refused;
        }
        if (d.pbWarehouseD < 1) {
            refuse(QStringLiteral("You must enter the Destination Location"), QString(), 5);
            return Outcome::Refused;
        }
    }
    const ado::ConnectionPtr conn = Module1::mConn;
    // The program's own proposal, untouched: when another workstation has
    // taken it meanwhile, the document takes the next free number.
    const bool ownProposal =
        d.pbNew && !d.numberTyped && !d.proposedNumber.isEmpty() && nomer == d.proposedNumber.trimmed();
    const QString proposed = nomer;
    auto nextNumber = [&] {
        return (d.transfer() ? Module1::NextTransferNumber() : Module1::NextWorkOrderNumber()).trimmed();
    };
    {
        const ado::QueryResult r = conn->query(
            QStringLiteral("select InvKey, InvNomer from Invoice where InvNomer = ? order by InvKey"), {nomer});
        const QString tryAnother = QString(QLatin1Char('\r')) + QStringLiteral(" Try to use a different Number.");
        if (r.rows > 0 && ownProposal) {
            nomer = nextNumber();
        } else if (r.rows > 0 && d.pbNew) {
            refuse(QStringLiteral("Sorry, but this Number in use.") + tryAnother, QStringLiteral("Invoice Number"), 1);
            return Outcome::Refused;
        } else if (r.rows > 0 && int(saveNumber(r.value(r.rows - 1, 0))) != d.pbInvKey) {
            // A stored document deleted on another workstation, whose number
            // a new document has taken since, is told so.
            const QString overtaken = DocumentRevision::check(*conn, loadedDocument(d));
            if (!overtaken.isEmpty())
                refuse(overtaken, QStringLiteral("WorkOrder Update"), -1);
            else
                refuse(QStringLiteral("Sorry, but this  Number in use.") + tryAnother, QStringLiteral("Invoice Number"), 1);
            return Outcome::Refused;
        }
    }
    for (qsizetype i = 0; i < req.boxes.size(); ++i) {
        const WorkOrderSaveRequest::Box &b = req.boxes[i];
        const int f = d.rs->fieldIndex(b.column);
        if (f >= 0 && ado::isNumericType(d.rs->fieldType(f)) && !modFunctions::IsNumeric(b.text.trimmed())) {
            refuse(QStringLiteral("The ") + b.caption + QStringLiteral("  must be numeric"), b.caption, int(10 + i));
            return Outcome::Refused;
        }
    }

    const QString numberBefore = d.headerText(QStringLiteral("InvNomer"));
    const QVariant ordKeyBefore = d.header(QStringLiteral("OrdKey"));
    d.setHeader(QStringLiteral("InvNomer"), nomer);
    d.setHeader(QStringLiteral("TermPkey"), d.pbWarehouseD);
    d.setHeader(QStringLiteral("TxnType"), d.transfer() ? 3 : 2);
    // A source the user could not see leaves the receiving location, also
    // when the screen hid the combo only after that location was chosen.
    if (d.sourceFollowsReceiving() && d.pbWarehouseD > 0)
        d.setHeader(QStringLiteral("Warehouse"), d.pbWarehouseD);
    if (d.headerNumber(QStringLiteral("Warehouse")) == 0)
        d.setHeader(QStringLiteral("Warehouse"), 1);
    d.CalculateTotals();
    // A stored document another workstation saved, paid or deleted since it
    // was loaded is refused before anything is written, also before items
    // are added to the item list (the claim inside the transaction decides).
    if (!wasNew) {
        const QString overtaken = DocumentRevision::check(*conn, loadedDocument(d));
        if (!overtaken.isEmpty()) {
            d.setHeader(QStringLiteral("InvNomer"), numberBefore);
            d.setHeader(QStringLiteral("OrdKey"), ordKeyBefore);
            refuse(overtaken, QStringLiteral("WorkOrder Update"), -1);
            return Outcome::Refused;
        }
    }
    if (addMissingProducts && d.lineCount() > 0)
        addMissingProducts();

    bool writeComposition = false;
    if (workOrder && d.compositionDiffers(d.pbProductKey, d.buildQuantity()))
        writeComposition = d.ask && d.ask(compositionQuestion, QStringLiteral("Composition of the product"));

    const int keyBefore = d.pbInvKey;
    auto giveBack = [&] {
        d.pbInvKey = keyBefore;
        d.setHeader(QStringLiteral("InvNomer"), numberBefore);
        d.setHeader(QStringLiteral("OrdKey"), ordKeyBefore);
    };
    const QString used = QStringLiteral("Sorry, but this Number in use.") + QLatin1Char('\r')
        + QStringLiteral(" Try to use a different Number.");
    // The writes, in one transaction, again under the next free number when
    // another workstation stores the proposed one first.
    // With negative stock refused, the components of a work order and the
    // lines of a transfer are checked against the stock once written, before
    // the commit; the built assembly and a transfer's arrivals count too
    // (a work order that builds fewer takes its assemblies back out).
    SaveStockCheck::Check stock(SaveStockCheck::negativeStockRefused(),
                                d.transfer() ? QStringLiteral("transfer") : QStringLiteral("work order"));
    stock.lineOf = [&d](int item, int) {
        for (int row = 0; row < d.lineCount(); ++row)
            if (int(d.lineNumber(row, QStringLiteral("ProductKey"))) == item && !d.isGroupEnd(row))
                return row + 1;
        return 0;
    };
    NumberedWrite::Steps steps;
    steps.write = [&] {
        if (!d.pbNew)
            stock.readStored(*conn, stockRowsOf(d, d.pbInvNomer, int(saveNumber(ordKeyBefore))));
        write(d.pbNew ? nomer : d.pbInvNomer, writeComposition);
    };
    steps.verify = [&] {
        return stock.verify(*conn, stockRowsOf(d, nomer, int(d.headerNumber(QStringLiteral("OrdKey")))));
    };
    steps.verifyTitle = SaveStockCheck::title();
    steps.giveBack = giveBack;
    steps.renumber = [&] {
        if (!ownProposal)
            return false;
        nomer = nextNumber();
        d.setHeader(QStringLiteral("InvNomer"), nomer);
        d.setHeader(QStringLiteral("TermPkey"), d.pbWarehouseD);
        d.setHeader(QStringLiteral("TxnType"), d.transfer() ? 3 : 2);
        return true;
    };
    if (ownProposal) {
        steps.series = QStringLiteral("Invoice");
        steps.proposalTaken = [&] {
            return Module1::NumberStored(QStringLiteral("Invoice"), QStringLiteral("InvNomer"), nomer);
        };
    }
    steps.numberTaken = used;
    steps.numberTitle = QStringLiteral("Invoice Number");
    steps.failTitle = QStringLiteral("WorkOrder Update");
    steps.refuse = [this](const QString &text, const QString &title, int focus) { refuse(text, title, focus); };
    switch (NumberedWrite::run(*conn, steps)) {
    case NumberedWrite::Outcome::Written: m_stored = true; break;
    case NumberedWrite::Outcome::Refused: return Outcome::Refused;
    case NumberedWrite::Outcome::Failed: return Outcome::Failed;
    }
    if (nomer != proposed && d.message)
        d.message(Module1::TakenProposalNote(proposed, d.caption(), nomer), QStringLiteral("Invoice Number"));
    compositionSaved = writeComposition;
    d.pbNew = false;
    d.pbNeedSave = true;
    d.pbInvNomer = nomer;
    NumberedWrite::readBack(reload ? reload : [&d] { d.Form_Load(); }, {&d.rs, &d.rsD});
    DocumentChanges::notify(d.pbRegim);
    if (wasNew)
        DocumentChanges::added(d.pbRegim, d.pbInvKey);
    return Outcome::Saved;
}

void WorkOrderSave::write(const QString &oldNumber, bool writeComposition)
{
    WorkOrderDocument &d = m_doc;
    const ado::ConnectionPtr conn = Module1::mConn;
    const bool isNew = d.pbNew || d.pbInvKey <= 0;
    const bool workOrder = d.pbManufacture && !d.transfer();
    const QString nomer = d.headerText(QStringLiteral("InvNomer"));
    const int status = int(d.headerNumber(QStringLiteral("Status")));

    // A stored document is written only while it is stored as loaded; the
    // claim comes first, before the built assembly's row.
    if (!isNew)
        DocumentRevision::claim(*conn, loadedDocument(d));

    // The line pass: number, location, kind.
    const bool itemLocation = Module1::NzBool(d.header(QStringLiteral("ItemLocation")));
    const int headerWarehouse = d.headerWarehouse();
    for (int row = 0; row < d.lineCount(); ++row) {
        d.setLineValue(row, QStringLiteral("InvNomer"), nomer);
        int type = int(d.lineNumber(row, QStringLiteral("ItemType")));
        if (type == 0 && !d.lineText(row, QStringLiteral("ProductCode")).trimmed().isEmpty()) {
            type = 2;
            d.setLineValue(row, QStringLiteral("ItemType"), 2);
        }
        if (!itemLocation && (type == 2 || type == 4 || type == 12))
            d.setLineValue(row, QStringLiteral("Warehouse"), headerWarehouse);
    }

    // The built assembly: one 'm' row per work order, found by the header's
    // OrdKey. A key that names no 'm' row is never updated: a new row is
    // written and the header points to it.
    if (workOrder) {
        if (d.pbWarehouseD <= 0)
            d.pbWarehouseD = 1;
        d.setHeader(QStringLiteral("TermPkey"), d.pbWarehouseD);
        // The built units enter stock at what they cost; the price box is
        // kept as the row's unit price.
        const double price = boxValue(d.txtPrice);
        const double unitCost = assemblyUnitCost(d, conn);
        const QDateTime expiration = expirationOf(d.txtExpiration);
        const QStringList mColumns = {
            QStringLiteral("ProductKey"), QStringLiteral("ProductCode"), QStringLiteral("Description"),
            QStringLiteral("ToDayReceiv"), QStringLiteral("UnitPrice"),  QStringLiteral("ReceiverNomer"),
            QStringLiteral("Serial"),      QStringLiteral("Costs"),      QStringLiteral("ReceivPrice"),
            QStringLiteral("Warehouse"),   QStringLiteral("Customer"),   QStringLiteral("Status"),
            QStringLiteral("ItemType"),    QStringLiteral("Warranty")};
        QVariantList mValues = {d.pbProductKey,       d.txtProductNomer.trimmed(), d.txtProductName,
                                d.buildQuantity(),    price,                       QStringLiteral("m"),
                                d.txtSerial,          unitCost,                    unitCost,
                                d.pbWarehouseD,       d.pbCustomer,                status,
                                WoKind::Assembly,     expiration.isValid() ? QVariant(expiration) : QVariant()};
        const int ordKey = int(d.headerNumber(QStringLiteral("OrdKey")));
        bool existing = false;
        if (ordKey > 0) {
            const QVariant n = conn->scalar(QStringLiteral("select ReceiverNomer from ReceiverDetail where RecDetKey = ?"),
                                            {ordKey});
            existing = saveText(n) == QLatin1String("m");
        }
        if (existing) {
            mValues << ordKey;
            conn->Execute(QStringLiteral("UPDATE ReceiverDetail SET %1 WHERE RecDetKey=?").arg(setList(mColumns)), mValues);
        } else {
            d.setHeader(QStringLiteral("OrdKey"),
                        insertRow(conn, QStringLiteral("ReceiverDetail"), QStringLiteral("RecDetKey"), mColumns, mValues));
        }
    }

    // The header row: every column but the key and the counters.
    d.setHeader(QStringLiteral("UserKey"), Module1::CurrentUserKey);
    d.setHeader(QStringLiteral("DateEdit"), QDateTime::currentDateTime());
    {
        QStringList columns;
        QVariantList values;
        for (int f = 0; f < d.rs->fieldCount(); ++f) {
            const QString name = d.rs->fieldName(f);
            if (name.compare(QLatin1String("InvKey"), Qt::CaseInsensitive) == 0 || DocumentRevision::isCounter(name))
                continue;
            const QVariant v = d.rs->value(f);
            if (isNew && (!v.isValid() || v.isNull()))
                continue; // the table's default
            columns << name;
            values << v;
        }
        if (isNew) {
            d.pbInvKey = insertRow(conn, QStringLiteral("Invoice"), QStringLiteral("InvKey"), columns, values);
        } else {
            values << d.pbInvKey;
            conn->Execute(QStringLiteral("UPDATE Invoice SET %1 WHERE InvKey=?").arg(setList(columns)), values);
        }
    }

    // The lines, by position over the rows stored under the number as loaded.
    logText = isNew ? QStringLiteral("created ") : QStringLiteral("updated ");
    struct Stored
    {
        int key;
        QString code;
        double quantity;
        double price;
    };
    QList<Stored> stored;
    {
        const ado::QueryResult r = conn->query(
            QStringLiteral("select InvDetKey, ProductCode, Quantity, UnitPrice from InvoiceDetail where InvNomer = ? "
                           "order by InvDetKey"),
            {oldNumber});
        for (qsizetype i = 0; i < r.rows; ++i)
            stored << Stored{int(saveNumber(r.value(i, 0))), saveText(r.value(i, 1)), saveNumber(r.value(i, 2)),
                             saveNumber(r.value(i, 3))};
    }
    const QString update = QStringLiteral("UPDATE InvoiceDetail SET %1 WHERE InvDetKey=?").arg(setList(lineColumns));
    // The stored lines' updates go to the database together (one round trip
    // on a server), before the first new line is inserted.
    std::vector<QVariantList> updates;
    const auto writeUpdates = [&] {
        conn->executeMany(update, updates);
        updates.clear();
    };
    std::vector<int> field;
    for (const QString &c : lineColumns)
        field.push_back(d.rsD->fieldIndex(c));
    const int iCode = int(lineColumns.indexOf(QStringLiteral("ProductCode")));
    const int iQuantity = int(lineColumns.indexOf(QStringLiteral("Quantity")));
    const int iPrice = int(lineColumns.indexOf(QStringLiteral("UnitPrice")));
    const int iAmount = int(lineColumns.indexOf(QStringLiteral("Extention")));
    const int iWarehouse = int(lineColumns.indexOf(QStringLiteral("Warehouse")));
    const int iStatus = int(lineColumns.indexOf(QStringLiteral("Status")));
    const int iKey = int(lineColumns.indexOf(QStringLiteral("InvKey")));
    QList<int> writtenRows;
    for (int row = 0; row < d.lineCount(); ++row) {
        if (d.isEmptyLine(row))
            continue;
        d.moveTo(row);
        QVariantList v;
        v.reserve(lineColumns.size() + 1);
        for (size_t i = 0; i < field.size(); ++i)
            v << (field[i] >= 0 ? d.rsD->value(field[i]) : QVariant());
        v[iKey] = d.pbInvKey;
        v[iAmount] = Money::roundHalfEven(saveNumber(v[iAmount]), Module1::AmountDecimals);
        if (saveNumber(v[iWarehouse]) == 0)
            v[iWarehouse] = 1;
        v[iStatus] = status;
        const QString code = saveText(v[iCode]);
        const double q = saveNumber(v[iQuantity]);
        const double p = saveNumber(v[iPrice]);
        const int n = int(writtenRows.size());
        if (n < stored.size()) {
            const Stored &s = stored[n];
            if (!isNew && (code != s.code || q != s.quantity || p != s.price)) {
                if (s.code.trimmed().isEmpty() && !code.trimmed().isEmpty())
                    logText += QStringLiteral(" added item:%1 qty:%2 price:%3;").arg(code, savePlain(q), savePlain(p));
                else
                    logText += QStringLiteral(" item:%1 qty:%2 price:%3 changed on %4 qty:%5 price:%6;")
                                   .arg(s.code, savePlain(s.quantity), savePlain(s.price), code, savePlain(q), savePlain(p));
            }
            v << s.key;
            updates.push_back(std::move(v));
        } else {
            writeUpdates();
            if (!isNew && !code.trimmed().isEmpty())
                logText += QStringLiteral(" added item:%1 qty:%2 price:%3;").arg(code, savePlain(q), savePlain(p));
            insertRow(conn, QStringLiteral("InvoiceDetail"), QStringLiteral("InvDetKey"), lineColumns, v);
        }
        writtenRows << row;
    }
    writeUpdates();
    std::vector<QVariantList> removed;
    for (qsizetype i = writtenRows.size(); i < stored.size(); ++i)
        removed.push_back({stored[i].key});
    conn->executeMany(QStringLiteral("DELETE FROM InvoiceDetail WHERE InvDetKey=?"), removed);

    Module1::writeLogRow(d.pbRegim, nomer, logText);

    if (workOrder) {
        // The assembly costs what its components cost, per unit built. Its
        // sales price changes only when the user typed a new price: the price
        // box starts at the assembly's cost, which is no sales price.
        const double unitCost = assemblyUnitCost(d, conn);
        QStringList set = {QStringLiteral("YourCost"), QStringLiteral("ListPrice")};
        QVariantList values = {unitCost, unitCost};
        if (d.priceTyped()) {
            set << QStringLiteral("SalesPrice");
            values << boxValue(d.txtPrice);
        }
        if (!d.txtProductName.trimmed().isEmpty()) {
            set << QStringLiteral("InvDescription");
            values << d.txtProductName;
        }
        values << d.pbProductKey;
        conn->Execute(QStringLiteral("UPDATE Product SET %1 WHERE ProductKey=?").arg(setList(set)), values);

        if (writeComposition) {
            // One row per line with an item; a group's heading and closing
            // lines are no components.
            const QList<QPair<int, double>> lines = d.compositionLines(d.buildQuantity());
            const ado::QueryResult r = conn->query(
                QStringLiteral("select PKey from ProductSet where ProductGroup = ? order by PKey"), {d.pbProductKey});
            qsizetype i = 0;
            for (; i < lines.size(); ++i) {
                if (i < r.rows)
                    conn->Execute(QStringLiteral("UPDATE ProductSet SET ProductGroup=?, Component=?, Quantity=? WHERE PKey=?"),
                                  {d.pbProductKey, lines[i].first, lines[i].second, r.value(i, 0)});
                else
                    insertRow(conn, QStringLiteral("ProductSet"), QStringLiteral("PKey"),
                              {QStringLiteral("ProductGroup"), QStringLiteral("Component"), QStringLiteral("Quantity")},
                              {d.pbProductKey, lines[i].first, lines[i].second});
            }
            for (; i < r.rows; ++i)
                conn->Execute(QStringLiteral("DELETE FROM ProductSet WHERE PKey=?"), {r.value(i, 0)});
        }
    }

    if (d.transfer() && d.pbInvKey > 0) {
        // The arrivals: one 't' row per written line, by position.
        const ado::QueryResult r = conn->query(
            QStringLiteral("select RecDetKey from ReceiverDetail where Transfer = ? order by RecDetKey"), {d.pbInvKey});
        const QStringList tColumns = {QStringLiteral("Transfer"),    QStringLiteral("ProductKey"),
                                      QStringLiteral("ProductCode"), QStringLiteral("Description"),
                                      QStringLiteral("UnitPrice"),   QStringLiteral("Serial"),
                                      QStringLiteral("Warranty"),    QStringLiteral("ToDayReceiv"),
                                      QStringLiteral("Warehouse"),   QStringLiteral("ReceiverNomer"),
                                      QStringLiteral("Status")};
        qsizetype i = 0;
        for (; i < writtenRows.size(); ++i) {
            const int row = writtenRows[i];
            QVariantList v = {d.pbInvKey,
                              d.lineValue(row, QStringLiteral("ProductKey")),
                              d.lineValue(row, QStringLiteral("ProductCode")),
                              d.lineValue(row, QStringLiteral("Description")),
                              d.lineValue(row, QStringLiteral("UnitPrice")),
                              d.lineValue(row, QStringLiteral("Serial")),
                              d.lineValue(row, QStringLiteral("Warranty")),
                              d.lineNumber(row, QStringLiteral("Quantity")),
                              d.pbWarehouseD,
                              QStringLiteral("t"),
                              status};
            if (i < r.rows) {
                v << r.value(i, 0);
                conn->Execute(QStringLiteral("UPDATE ReceiverDetail SET %1 WHERE RecDetKey=?").arg(setList(tColumns)), v);
            } else {
                insertRow(conn, QStringLiteral("ReceiverDetail"), QStringLiteral("RecDetKey"), tColumns, v);
            }
        }
        for (; i < r.rows; ++i)
            conn->Execute(QStringLiteral("DELETE FROM ReceiverDetail WHERE RecDetKey=?"), {r.value(i, 0)});
    }

    if (isNew) {
        const QString column = d.transfer() ? QStringLiteral("Transfer") : QStringLiteral("WorkOrder");
        if (saveNumber(conn->scalar(QStringLiteral("select count(*) from LastNum"))) == 0)
            conn->Execute(QStringLiteral("INSERT INTO LastNum (%1) VALUES (?)").arg(column), {nomer});
        else
            conn->Execute(QStringLiteral("UPDATE LastNum SET %1 = ?").arg(column), {nomer});
    }
}

}
