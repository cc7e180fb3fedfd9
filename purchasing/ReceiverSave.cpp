#include "purchasing/ReceiverSave.h"
#include "platform/ado/Transaction.h"
#include "core/PaymentLocks.h"
#include "core/DocumentRevision.h"
#include "core/NumberedWrite.h"
#include "core/Numbering.h"

#include "core/DocumentChanges.h"
#include "core/EventLog.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "items/ItemCosts.h"
#include "items/PriceMethods.h"
#include "items/SaveStockCheck.h"
#include "items/StockQuantities.h"
#include "core/modFunctions.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Connection.h"
#include "purchasing/ReceiverDocument.h"

#include <QDateTime>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace Purchasing {

namespace {

QString saveText(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

double saveNumber(const QVariant &v)
{
    return Module1::NzDouble(v);
}

QString saveNumberText(double v)
{
    return QString::number(v, 'g', 15);
}

// Inserts a row and returns the key the engine gave it.
int insertReceiverRow(const ado::ConnectionPtr &c, const QString &table, const QString &key, const QStringList &columns,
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

// The line columns the save writes, in the order it writes them.
const QStringList receiverLineColumns = {
    QStringLiteral("ProductKey"), QStringLiteral("ReceiverNomer"), QStringLiteral("ProductCode"),
    QStringLiteral("Description"), QStringLiteral("Taxable"),      QStringLiteral("ToDayReceiv"),
    QStringLiteral("ReceivPrice"), QStringLiteral("Quantity"),     QStringLiteral("Received"),
    QStringLiteral("POrdKey"),     QStringLiteral("POrdDetKey"),   QStringLiteral("UnitPrice"),
    QStringLiteral("Costs"),       QStringLiteral("Extention"),    QStringLiteral("Serial"),
    QStringLiteral("ItemType"),    QStringLiteral("PrintItemsGroup"), QStringLiteral("Warehouse"),
    QStringLiteral("Customer"),    QStringLiteral("Warranty"),
};

const QString numberTitle = QStringLiteral("Item Receipt Number");

}

ReceiverSave::ReceiverSave(ReceiverDocument &doc) : m_doc(doc) {}

bool ReceiverSave::refuse(const QString &text, const QString &title, int focus)
{
    focusBox = focus;
    if (m_doc.message)
        m_doc.message(text, title);
    return false;
}

namespace {

// The receipt or adjustment as the editor loaded it, with its counters.
DocumentRevision::Loaded loadedReceipt(const ReceiverDocument &d)
{
    return DocumentRevision::loaded(d.adjustment() ? DocumentKind::Adjustment : DocumentKind::Receiver, d.pbReceiverKey,
                                    d.pbReceiverNomer, *d.rs);
}

}

ReceiverSave::Outcome ReceiverSave::run(const ReceiverSaveRequest &req)
{
    m_stored = false;
    return NumberedWrite::whole<Outcome>(
        [&] { return runSteps(req); }, m_stored, [this] {
            return (m_doc.adjustment() ? QStringLiteral("Adjustment ") : QStringLiteral("Item Receipt "))
                + m_doc.pbReceiverNomer;
        }, {},
        [this](const QString &text) { refuse(text, QString(), -1); });
}

ReceiverSave::Outcome ReceiverSave::runSteps(const ReceiverSaveRequest &req)
{
    ReceiverDocument &d = m_doc;
    const bool wasNew = d.pbNew || d.pbReceiverKey <= 0;
    focusBox = -1;
    logText.clear();
    paymentQuestion.clear();
    priceNotes.clear();

    if (!Module1::CheckmConn()) {
        refuse(QStringLiteral("Database connection is lost"), QStringLiteral("Receiver load"), -1);
        return Outcome::Failed;
    }
    // The command itself checks the rights, whatever button or key ran it.
    if (!d.saveAllowed) {
        refuse(d.adjustment() ? QStringLiteral("You do not have the right to save this adjustment.")
                              : QStringLiteral("You do not have the right to save this item receipt."),
               QString(), -1);
        return Outcome::Refused;
    }
    if (storeSettings)
        storeSettings();
    QString nomer = req.numberText.trimmed();
    if (nomer.isEmpty()) {
        refuse(QStringLiteral("You must enter a Item Receipt Number"), QString(), 1);
        return Outcome::Refused;
    }
    const QString tryAnother = QString(QLatin1Char('\r')) + QStringLiteral(" Try to use a different Number.");
    // Lines belong to their receipt by number: "m", "t" and the placeholders
    // are the numbers of rows that belong to no receipt.
    if (isReservedReceiverNumber(nomer)) {
        refuse(QStringLiteral("Sorry, but this Item Receipt Number is reserved.") + tryAnother, numberTitle, 1);
        return Outcome::Refused;
    }
    const QString exists = QStringLiteral("Sorry, but this Item Receipt Number already exists.") + tryAnother;
    const ado::ConnectionPtr conn = Module1::mConn;
    // The program's own proposal, untouched: when another workstation has
    // taken it meanwhile, the receipt takes the next free number.
    const bool ownProposal =
        d.pbNew && !d.numberTyped && !d.proposedNumber.isEmpty() && nomer == d.proposedNumber.trimmed();
    const QString proposed = nomer;
    {
        const ado::QueryResult r = conn->query(
            QStringLiteral("select ReceiverKey, ReceiverNomer from Receiver where ReceiverNomer = ? order by ReceiverKey"),
            {nomer});
        if (r.rows > 0 && ownProposal) {
            nomer = Module1::NextReceiverNumber().trimmed();
        } else if (r.rows > 0 && (d.pbNew || int(saveNumber(r.value(r.rows - 1, 0))) != d.pbReceiverKey)) {
            // A stored receipt deleted on another workstation, whose number a
            // new receipt has taken since, is told so.
            const QString overtaken = d.pbNew ? QString() : DocumentRevision::check(*conn, loadedReceipt(d));
            if (!overtaken.isEmpty())
                refuse(overtaken, QStringLiteral("Receiver"), -1);
            else
                refuse(exists, numberTitle, 1);
            return Outcome::Refused;
        }
    }
    for (qsizetype i = 0; i < req.boxes.size(); ++i) {
        const ReceiverSaveRequest::Box &b = req.boxes[i];
        const int f = d.rs->fieldIndex(b.column);
        if (f >= 0 && ado::isNumericType(d.rs->fieldType(f)) && !modFunctions::IsNumeric(b.text)) {
            refuse(QStringLiteral("The ") + b.caption + QStringLiteral("  must be numeric"), b.caption, int(2 + i));
            return Outcome::Refused;
        }
    }

    // The open receipt as it stands, so that a failed save can give it back.
    const QString numberBefore = d.headerText(QStringLiteral("ReceiverNomer"));
    d.setHeader(QStringLiteral("ReceiverNomer"), nomer);
    if (d.headerNumber(QStringLiteral("Warehouse")) == 0)
        d.setHeader(QStringLiteral("Warehouse"), 1);
    d.CalculateTotals();
    // A stored receipt another workstation saved, paid or deleted since it
    // was loaded is refused before anything is written, also before items
    // are added to the item list (the claim inside the transaction decides).
    if (!wasNew) {
        const QString overtaken = DocumentRevision::check(*conn, loadedReceipt(d));
        if (!overtaken.isEmpty()) {
            d.setHeader(QStringLiteral("ReceiverNomer"), numberBefore);
            refuse(overtaken, QStringLiteral("Receiver"), -1);
            return Outcome::Refused;
        }
    }
    if (addMissingProducts)
        addMissingProducts();

    // The questions come before the transaction, so that no question waits
    // for an answer while the database is held.
    bool movePayments = false;
    const int pordKey = int(d.headerNumber(QStringLiteral("POrdKey")));
    if (!d.adjustment() && pordKey > 0) {
        const ado::QueryResult pay = conn->query(
            QStringLiteral("SELECT PaymentNomer FROM PaymentDetailVen WHERE Payment='POrder' AND InvKey=? ORDER BY PayDetKey"),
            {pordKey});
        if (pay.rows > 0) {
            QString numbers;
            for (qsizetype i = 0; i < pay.rows; ++i)
                numbers += saveText(pay.value(i, 0)) + QLatin1Char(';');
            paymentQuestion = QStringLiteral("You have Payment # ") + numbers + QStringLiteral(" to Purchase Order number ")
                + d.headerText(QStringLiteral("POrdNomer")) + QLatin1Char('\r')
                + QStringLiteral(" Want to transfer it on Receiving List number") + nomer + QStringLiteral(" ?");
            movePayments = d.ask && d.ask(paymentQuestion, QStringLiteral("Edit Payment  "));
        }
    }

    const int keyBefore = d.pbReceiverKey;
    auto giveBack = [&] {
        d.pbReceiverKey = keyBefore;
        d.setHeader(QStringLiteral("ReceiverNomer"), numberBefore);
    };
    // The writes, in one transaction, again under the next free number when
    // another workstation stores the proposed one first.
    // With negative stock refused, a receipt or an adjustment that lowers
    // stock (a line returned to the vendor, a quantity made smaller, a count
    // below what was on hand) is checked against the stock once written,
    // before the commit.
    SaveStockCheck::Check stock(SaveStockCheck::negativeStockRefused(),
                                d.adjustment() ? QStringLiteral("adjustment") : QStringLiteral("item receipt"));
    stock.lineOf = [&d](int item, int) {
        for (int row = 0; row < d.lineCount(); ++row)
            if (int(d.lineNumber(row, QStringLiteral("ProductKey"))) == item)
                return row + 1;
        return 0;
    };
    NumberedWrite::Steps steps;
    steps.recheck = [this, movePayments, pordKey, conn] {
        // Moving the order's payments raises the order's payment counter:
        // on a server its row is locked first, as the order's own save locks
        // it before its lines, so that the two wait for each other in one
        // order rather than each holding what the other needs.
        if (movePayments && conn->engine() == ado::Engine::PostgreSQL)
            conn->query(QStringLiteral("SELECT POrdKey FROM POrder WHERE POrdKey = ? FOR UPDATE"), {pordKey});
        return overtakenOrderLines();
    };
    steps.recheckTitle = QStringLiteral("Receiver");
    steps.overtakenTitle = QStringLiteral("Receiver");
    steps.write = [&] {
        if (!d.pbNew)
            stock.readStored(*conn, {SaveStockCheck::receipts(QStringLiteral("ReceiverNomer = ?"),
                                                              QVariantList{d.pbReceiverNomer})});
        writeReceipt(d.pbNew ? nomer : d.pbReceiverNomer, movePayments);
    };
    steps.verify = [&] {
        return stock.verify(*conn, {SaveStockCheck::receipts(QStringLiteral("ReceiverNomer = ?"), QVariantList{nomer})});
    };
    steps.verifyTitle = SaveStockCheck::title();
    steps.giveBack = giveBack;
    steps.renumber = [&] {
        if (!ownProposal)
            return false;
        nomer = Module1::NextReceiverNumber().trimmed();
        d.setHeader(QStringLiteral("ReceiverNomer"), nomer);
        return true;
    };
    if (ownProposal) {
        steps.series = QStringLiteral("Receiver");
        steps.proposalTaken = [&] {
            return Module1::NumberStored(QStringLiteral("Receiver"), QStringLiteral("ReceiverNomer"), nomer);
        };
    }
    steps.numberTaken = exists;
    steps.numberTitle = numberTitle;
    steps.refuse = [this](const QString &text, const QString &title, int focus) { refuse(text, title, focus); };
    switch (NumberedWrite::run(*conn, steps)) {
    case NumberedWrite::Outcome::Written: m_stored = true; break;
    case NumberedWrite::Outcome::Refused: return Outcome::Refused;
    case NumberedWrite::Outcome::Failed: return Outcome::Failed;
    }
    if (nomer != proposed && d.message)
        d.message(Module1::TakenProposalNote(proposed, d.adjustment() ? QStringLiteral("Adjustment")
                                                                     : QStringLiteral("Item Receipt"), nomer),
                  numberTitle);

    d.pbNew = false;
    d.pbNeedSave = true;
    d.pbReceiverNomer = nomer;
    if (!priceNotes.isEmpty() && d.message)
        d.message(priceNotes.join(QLatin1Char('\r')), QStringLiteral("Receiver"));
    NumberedWrite::readBack(reload ? reload : [&d] { d.Form_Load(); }, {&d.rs, &d.rsD});
    // The open lists of the kind show the saved receipt (and the purchase
    // orders it received against).
    DocumentChanges::notify(d.adjustment() ? QStringList{d.pbRegim} : QStringList{d.pbRegim, QStringLiteral("POrder")});
    if (wasNew)
        DocumentChanges::added(d.pbRegim, d.pbReceiverKey);
    return Outcome::Saved;
}

QString ReceiverSave::overtakenOrderLines()
{
    ReceiverDocument &d = m_doc;
    if (d.adjustment() || d.headerNumber(QStringLiteral("POrdKey")) <= 0)
        return {};
    // A receipt that is not live receives nothing.
    if (int(d.headerNumber(QStringLiteral("Status"))) != 0)
        return {};
    struct OrderLine
    {
        double ordered = 0, before = 0, quantity = 0;
        QString code;
    };
    QMap<int, OrderLine> lines;
    for (int row = 0; row < d.lineCount(); ++row) {
        const int key = int(d.lineNumber(row, QStringLiteral("POrdDetKey")));
        if (key <= 0)
            continue;
        OrderLine &l = lines[key];
        l.ordered = d.lineNumber(row, QStringLiteral("Quantity"));
        l.before = std::max(l.before, d.lineNumber(row, QStringLiteral("Received")));
        l.quantity += d.lineNumber(row, QStringLiteral("ToDayReceiv"));
        if (l.code.isEmpty())
            l.code = saveText(d.lineValue(row, QStringLiteral("ProductCode")));
    }
    const ado::ConnectionPtr conn = Module1::mConn;
    const bool server = conn->engine() == ado::Engine::PostgreSQL;
    constexpr double tiny = 1e-9;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        const OrderLine &l = it.value();
        // Only a quantity that fitted what the window showed as still to
        // receive can be overtaken; more than that was typed so.
        if (l.quantity <= 0 || l.before + l.quantity > l.ordered + tiny)
            continue;
        // The order line is locked until the commit (keys in ascending
        // order): a receipt saved on another workstation waits here and
        // then reads this one's lines.
        if (server)
            conn->query(QStringLiteral("SELECT POrdDetKey FROM POrderDetail WHERE POrdDetKey = ? FOR UPDATE"), {it.key()});
        const ado::QueryResult r = conn->query(
            QStringLiteral("SELECT Sum(CASE WHEN ReceiverNomer = ? THEN ToDayReceiv ELSE 0 END), "
                           "Sum(CASE WHEN ReceiverNomer = ? THEN 0 ELSE ToDayReceiv END) FROM ReceiverDetail "
                           "WHERE POrdDetKey = ? AND (Status = 0 OR Status IS NULL)"),
            {d.pbReceiverNomer, d.pbReceiverNomer, it.key()});
        const double own = saveNumber(r.value(0, 0));
        const double others = saveNumber(r.value(0, 1));
        // This save receives no more of the line than is stored already.
        if (!d.pbNew && l.quantity <= own + tiny)
            continue;
        if (others > l.before + tiny && others + l.quantity > l.ordered + tiny)
            return QStringLiteral("Purchase order %1 was received on another workstation while this receipt was open: "
                                  "of item %2, %3 of the %4 ordered are received now. The receipt was not saved; "
                                  "receive the purchase order again to see what is still to receive.")
                .arg(d.headerText(QStringLiteral("POrdNomer")), l.code, QString::number(others, 'g', 15),
                     QString::number(l.ordered, 'g', 15));
    }
    return {};
}

void ReceiverSave::writeReceipt(const QString &oldNumber, bool movePayments)
{
    ReceiverDocument &d = m_doc;
    const ado::ConnectionPtr conn = Module1::mConn;
    const bool isNew = d.pbNew || d.pbReceiverKey <= 0;
    const QString nomer = d.headerText(QStringLiteral("ReceiverNomer"));

    // First pass over the lines: kinds, locations, the number.
    const bool itemLocation = Module1::NzBool(d.header(QStringLiteral("ItemLocation")));
    int headerWarehouse = int(d.headerNumber(QStringLiteral("Warehouse")));
    if (headerWarehouse == 0)
        headerWarehouse = 1;
    for (int row = 0; row < d.lineCount(); ++row) {
        int type = int(d.lineNumber(row, QStringLiteral("ItemType")));
        if (type == 0 && !d.lineText(row, QStringLiteral("ProductCode")).trimmed().isEmpty()) {
            type = 2;
            d.setLineValue(row, QStringLiteral("ItemType"), 2);
        }
        if (!itemLocation && (type == 2 || type == 4 || type == 12))
            d.setLineValue(row, QStringLiteral("Warehouse"), headerWarehouse);
        d.setLineValue(row, QStringLiteral("ReceiverNomer"), nomer);
    }

    // A stored receipt is written only while it is stored as loaded.
    if (!isNew)
        DocumentRevision::claim(*conn, loadedReceipt(d));

    // The header row: every column but the key and the counters.
    d.setHeader(QStringLiteral("UserKey"), Module1::CurrentUserKey);
    d.setHeader(QStringLiteral("DateEdit"), QDateTime::currentDateTime());
    QStringList columns;
    QVariantList values;
    for (int f = 0; f < d.rs->fieldCount(); ++f) {
        const QString name = d.rs->fieldName(f);
        if (name.compare(QLatin1String("ReceiverKey"), Qt::CaseInsensitive) == 0 || DocumentRevision::isCounter(name))
            continue;
        const QVariant v = d.rs->value(f);
        if (isNew && (!v.isValid() || v.isNull()))
            continue; // the table's default
        columns << name;
        values << v;
    }
    if (isNew) {
        d.pbReceiverKey = insertReceiverRow(conn, QStringLiteral("Receiver"), QStringLiteral("ReceiverKey"), columns, values);
    } else {
        QStringList set;
        for (const QString &c : std::as_const(columns))
            set << c + QStringLiteral("=?");
        values << d.pbReceiverKey;
        conn->Execute(QStringLiteral("UPDATE Receiver SET %1 WHERE ReceiverKey=?").arg(set.join(QLatin1Char(','))), values);
    }

    // The lines, by position over the stored rows of the number as loaded.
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
            QStringLiteral("select RecDetKey, ProductCode, ToDayReceiv, ReceivPrice from ReceiverDetail where ReceiverNomer = ? "
                           "order by RecDetKey"),
            {oldNumber});
        for (qsizetype i = 0; i < r.rows; ++i)
            stored << Stored{int(saveNumber(r.value(i, 0))), saveText(r.value(i, 1)), saveNumber(r.value(i, 2)),
                             saveNumber(r.value(i, 3))};
    }
    QStringList set;
    QStringList insertColumns = receiverLineColumns;
    insertColumns << QStringLiteral("Status");
    for (const QString &c : std::as_const(insertColumns))
        set << c + QStringLiteral("=?");
    const QString update = QStringLiteral("UPDATE ReceiverDetail SET %1 WHERE RecDetKey=?").arg(set.join(QLatin1Char(',')));
    // The stored lines' updates go to the database together (one round trip
    // on a server), before the first new line is inserted.
    std::vector<QVariantList> updates;
    const auto writeUpdates = [&] {
        conn->executeMany(update, updates);
        updates.clear();
    };
    const QVariant status = int(d.headerNumber(QStringLiteral("Status")));
    const int pordKey = int(d.headerNumber(QStringLiteral("POrdKey")));
    const QString pordNomer = d.headerText(QStringLiteral("POrdNomer"));
    std::vector<int> field;
    for (const QString &c : receiverLineColumns)
        field.push_back(d.rsD->fieldIndex(c));
    const int iPOrdDetKey = int(receiverLineColumns.indexOf(QStringLiteral("POrdDetKey")));
    const int iWarehouse = int(receiverLineColumns.indexOf(QStringLiteral("Warehouse")));
    int written = 0;
    for (int row = 0; row < d.lineCount(); ++row) {
        if (d.isEmptyLine(row))
            continue;
        d.moveTo(row);
        QVariantList v;
        v.reserve(insertColumns.size() + 1);
        for (size_t i = 0; i < field.size(); ++i)
            v << (field[i] >= 0 ? d.rsD->value(field[i]) : QVariant());
        const int productKey = int(saveNumber(v[0]));
        if (pordKey > 0 && saveNumber(v[iPOrdDetKey]) <= 0)
            v[iPOrdDetKey] = Module1::POrderLineKey(pordNomer, productKey);
        if (saveNumber(v[iWarehouse]) == 0)
            v[iWarehouse] = 1;
        v << status;
        const QString code = saveText(v[2]);
        const double q = saveNumber(v[5]);
        const double p = saveNumber(v[6]);
        if (written < stored.size()) {
            const Stored &s = stored[written];
            if (!isNew && (code != s.code || q != s.quantity || p != s.price)) {
                if (s.code.trimmed().isEmpty() && !code.trimmed().isEmpty())
                    logText += QStringLiteral(" added item:%1 qty:%2 price:%3;").arg(code, saveNumberText(q), saveNumberText(p));
                else
                    logText += QStringLiteral(" item:%1 qty:%2 price:%3 changed on %4 qty:%5 price:%6;")
                                   .arg(s.code, saveNumberText(s.quantity), saveNumberText(s.price), code,
                                        saveNumberText(q), saveNumberText(p));
            }
            v << s.key;
            updates.push_back(std::move(v));
        } else {
            writeUpdates();
            if (!isNew && !code.trimmed().isEmpty())
                logText += QStringLiteral(" added item:%1 qty:%2 price:%3;").arg(code, saveNumberText(q), saveNumberText(p));
            insertReceiverRow(conn, QStringLiteral("ReceiverDetail"), QStringLiteral("RecDetKey"), insertColumns, v);
        }
        ++written;
    }
    writeUpdates();
    std::vector<QVariantList> removed;
    for (qsizetype i = written; i < stored.size(); ++i)
        removed.push_back({stored[i].key});
    conn->executeMany(QStringLiteral("DELETE FROM ReceiverDetail WHERE RecDetKey=?"), removed);

    if (isNew) {
        if (saveNumber(conn->scalar(QStringLiteral("select count(*) from LastNum"))) == 0)
            conn->Execute(QStringLiteral("INSERT INTO LastNum (ReceiverNomer) VALUES (?)"), {nomer});
        else
            conn->Execute(QStringLiteral("UPDATE LastNum SET ReceiverNomer = ?"), {nomer});
    }
    Module1::writeLogRow(QStringLiteral("Receiving"), nomer, logText);

    if (movePayments) {
        // The receipt and its order, then their payments, before the lines
        // move (the one order of PaymentLocks): the lines read are those no
        // other writer can change until the commit.
        PaymentLocks::lock(*conn, {{QStringLiteral("Receive"), d.pbReceiverKey, {}}, {QStringLiteral("POrder"), pordKey, {}}},
                           true, {});
        const ado::QueryResult pay = conn->query(
            QStringLiteral("SELECT PayDetKey, PaidAmount, PaymentNomer FROM PaymentDetailVen WHERE Payment='POrder' AND "
                           "InvKey=? ORDER BY PayDetKey"),
            {pordKey});
        QStringList numbers;
        for (qsizetype i = 0; i < pay.rows; ++i)
            numbers << pay.value(i, 2).toString();
        PaymentLocks::lock(*conn, {}, true, numbers);
        double balance = d.headerNumber(QStringLiteral("BalanceDue"));
        for (qsizetype i = 0; i < pay.rows; ++i) {
            conn->Execute(QStringLiteral("UPDATE PaymentDetailVen SET Payment='Receive', InvKey=?, InvNomer=?, Date=?, "
                                         "BalanceDue=? WHERE PayDetKey=?"),
                          {d.pbReceiverKey, nomer, d.header(QStringLiteral("Date")), balance, pay.value(i, 0)});
            balance -= saveNumber(pay.value(i, 1));
        }
    }
    UpdateItemCostsAndPrices();
}

void ReceiverSave::UpdateItemCostsAndPrices()
{
    ReceiverDocument &d = m_doc;
    if (d.lineCount() == 0)
        return;
    const ado::ConnectionPtr conn = Module1::RequireConnection();
    bool changeVendorPrice = false, calculatePrices = false;
    int method = 0;
    {
        const ado::QueryResult c = conn->query(QStringLiteral("SELECT TaxPO, TaxInv, TaxRate from Company"));
        if (c.rows > 0) {
            changeVendorPrice = Module1::NzBool(c.value(0, 0));
            calculatePrices = Module1::NzBool(c.value(0, 1));
            method = int(saveNumber(c.value(0, 2)));
        }
    }
    modFunctions::Rounding rounding;
    rounding.priceDecimals = Module1::PriceDecimals;
    rounding.rule = modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                                         QStringLiteral("RoundSales"), QString());
    // Items keep their prices in the home currency; the receipt's prices are
    // in its own (entry divided by the rate, so the way back multiplies).
    const double rate = d.exchangeRate();
    const int vendor = int(d.headerNumber(QStringLiteral("Vendor")));
    for (int row = 0; row < d.lineCount(); ++row) {
        const int key = int(d.lineNumber(row, QStringLiteral("ProductKey")));
        const int type = int(d.lineNumber(row, QStringLiteral("ItemType")));
        // A group's header and closing lines carry the group's key, not a
        // price of the group item.
        if (key <= 0 || type == RecvKind::GroupLine || type == RecvKind::GroupClose)
            continue;
        const double receivPrice = d.lineNumber(row, QStringLiteral("ReceivPrice"));
        const double cost = method != 0 ? Module1::FifoCostOfQuantity(key, 0) : Module1::FifoCostOnHand(key);
        ado::Recordset item;
        item.Open(QStringLiteral("select * from Product where ProductKey = ?"), conn, ado::adOpenStatic,
                  ado::adLockReadOnly, {key});
        if (item.EOF_())
            continue;
        QStringList set;
        QVariantList values;
        modFunctions::ItemPrices prices = modFunctions::ReadItemPrices(item);
        if (changeVendorPrice) {
            prices.vendor = modFunctions::RoundHalfEven(receivPrice * rate, Module1::PriceDecimals);
            set << QStringLiteral("ListPrice=?");
            values << prices.vendor;
        }
        const QVariant pref = item.value(u"PrefVendorKey");
        if (vendor > 0 && !pref.isNull() && saveNumber(pref) <= 0) {
            set << QStringLiteral("PrefVendorKey=?");
            values << vendor;
        }
        if (calculatePrices) {
            prices.cost = cost;
            set << QStringLiteral("YourCost=?");
            values << cost;
            // The vendor price is the receipt's, not its method's.
            prices.vendorMethod = modFunctions::MethodManual;
            const QString failed = modFunctions::CalculateItemPrices(prices, false, false, rounding,
                                                                     modFunctions::OnFailure::SkipStep);
            if (!failed.isEmpty())
                priceNotes << saveText(item.value(u"FullName")) + QStringLiteral(": ") + failed
                        + QStringLiteral(" The price keeps its value.");
            for (int i = 0; i < 4; ++i) {
                set << QString::fromLatin1(modFunctions::PriceColumns[i + 1]) + QStringLiteral("=?");
                values << prices.sales[i];
            }
        }
        if (set.isEmpty())
            continue;
        values << key;
        conn->Execute(QStringLiteral("UPDATE Product SET %1 WHERE ProductKey=?").arg(set.join(QLatin1Char(','))), values);
    }
}

}
