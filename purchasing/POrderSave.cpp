/*
 * Saves an open purchase order: run guards runSteps, which checks the number, vendor and header
 * boxes, puts the number, warehouses and totals into the in-memory recordsets, and hands the
 * writing to NumberedWrite as a set of callbacks. One of these, writeOrder, stores what rs and rsD
 * hold at that moment, so a value has to reach the recordsets before the write. Refusals go
 * through refuse, which leaves the box to focus in focusBox. m_stored turns true once the writes
 * succeed and separates a failed save from a failed reload.
 */
#include "purchasing/POrderSave.h"

#include "core/DocumentChanges.h"
#include "core/EventLog.h"
#include "core/Module1.h"
#include "core/DocumentRevision.h"
#include "core/NumberedWrite.h"
#include "core/Numbering.h"
#include "core/Session.h"
#include "core/modFunctions.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Transaction.h"
#include "purchasing/POrderDocument.h"
#include "purchasing/PurchaseShared.h"

#include <QMap>
#include <QSet>

namespace Purchasing {

namespace porder_save {

// Fifteen significant digits keep the log text readable: 12.50 gives "12.5", and 0.1 + 0.2 gives
// "0.3" without the binary remainder.
QString poPlainNumber(double v)
{
    return QString::number(v, 'g', 15);
}

// The line columns the save writes from the editor's lines, in this order;
// Status and the order's key follow.
const QStringList poLineColumns = {
    QStringLiteral("ProductKey"), QStringLiteral("POrdNomer"),   QStringLiteral("ProductCode"),
    QStringLiteral("Description"), QStringLiteral("Taxable"),    QStringLiteral("Quantity"),
    QStringLiteral("UnitPrice"),  QStringLiteral("Extention"),   QStringLiteral("Serial"),
    QStringLiteral("ItemType"),   QStringLiteral("PrintItemsGroup"), QStringLiteral("Warehouse"),
    QStringLiteral("Customer"),
};

}

using namespace porder_save;

// Only a reference is kept, so the document must outlive this object.
POrderSave::POrderSave(POrderDocument &doc) : m_doc(doc) {}

// Stores the focus before the message hook runs. The result is false whatever happens; runSteps
// ignores it and returns its own outcome.
bool POrderSave::refuse(const QString &message, const QString &title, int focus)
{
    focusBox = focus;
    if (m_doc.message)
        m_doc.message(message, title);
    return false;
}

// All four conditions must hold. A price alone does not make a line count: with no item, no text
// and quantity 0, a line priced 5 is still empty and is left out of the write.
bool POrderSave::emptyLine(const POrderDocument &d, int row)
{
    return d.lineNumber(row, QStringLiteral("ProductKey")) <= 0
        && poText(d.lineValue(row, POLineCol::ProductCode)).trimmed().isEmpty()
        && poText(d.lineValue(row, POLineCol::Description)).trimmed().isEmpty()
        && d.lineNumber(row, QStringLiteral("Quantity")) == 0;
}

namespace {

// The order as the editor loaded it, with its counters.
DocumentRevision::Loaded loadedOrder(const POrderDocument &d)
{
    return DocumentRevision::loaded(DocumentKind::POrder, d.pbPOrdKey, d.pbPOrdNomer, *d.rs);
}

}

// The flag is cleared first, so that the success of an earlier save cannot make an error in this
// one look like a failed reload.
POrderSave::Outcome POrderSave::run(const POrderSaveRequest &req)
{
    m_stored = false;
    return NumberedWrite::whole<Outcome>(
        [&] { return runSteps(req); }, m_stored, [this] { return QStringLiteral("POrder ") + m_doc.pbPOrdNomer; }, {},
        [this](const QString &text) { refuse(text, QStringLiteral("POrder Update"), -1); });
}

POrderSave::Outcome POrderSave::runSteps(const POrderSaveRequest &req)
{
    POrderDocument &d = m_doc;
    // Taken now because the write fills pbPOrdKey and pbNew is cleared after it; the notice of an
    // added order at the end still needs the earlier state.
    const bool wasNew = d.pbNew || d.pbPOrdKey <= 0;
    focusBox = -1;
    logText.clear();

    // The rights are checked here, whatever ran the command (button, menu, F9).
    if (!d.saveAllowed) {
        refuse(QStringLiteral("You do not have the right to save this purchase order."), QStringLiteral("POrder Update"), -1);
        return Outcome::Refused;
    }
    if (!Module1::CheckmConn()) {
        refuse(QStringLiteral("Database connection is lost"), QStringLiteral("POrder Update"), -1);
        return Outcome::Failed;
    }
    // Runs ahead of the number and vendor checks, so the settings are stored even when one of
    // those refuses the save.
    if (storeSettings)
        storeSettings();
    QString nomer = req.numberText.trimmed();
    if (nomer.isEmpty()) {
        refuse(QStringLiteral("You must enter a POrder Nomer"), QString(), 1);
        return Outcome::Refused;
    }
    if (req.vendorText.trimmed().isEmpty()) {
        refuse(QStringLiteral("You must enter a  Vendor name"), QString(), 1);
        return Outcome::Refused;
    }
    const ado::ConnectionPtr conn = Module1::mConn;
    const QString exists = QStringLiteral("Sorry, but this POrder  Number already exists.") + QLatin1Char('\r')
        + QStringLiteral(" Try to use a different Number.");
    // The program's own proposal, untouched: when another workstation has
    // taken it meanwhile, the order takes the next free number.
    const bool ownProposal =
        d.pbNew && !d.numberTyped && !d.proposedNumber.isEmpty() && nomer == d.proposedNumber.trimmed();
    // Kept beside nomer, which may change twice below, so that the user can be told which number
    // was replaced by which.
    const QString proposed = nomer;
    {
        ado::Recordset r;
        r.Open(QStringLiteral("select POrdKey, POrdNomer from POrder where POrdNomer = ? order by POrdKey"), conn,
               ado::adOpenStatic, ado::adLockReadOnly, {nomer});
        if (r.RecordCount() > 0) {
            // The rows are ordered by key, so this is the newest order with the number. For a
            // stored order that row may be the order itself, which the key comparison lets
            // through.
            r.MoveLast();
            if (ownProposal) {
                nomer = Module1::NextPOrderNumber().trimmed();
            } else if (d.pbNew || int(poNumber(r.value(u"POrdKey"))) != d.pbPOrdKey) {
                // A stored order deleted on another workstation, whose number
                // a new order has taken since, is told so.
                const QString overtaken = d.pbNew ? QString() : DocumentRevision::check(*conn, loadedOrder(d));
                if (!overtaken.isEmpty())
                    refuse(overtaken, QStringLiteral("POrder Update"), -1);
                else
                    refuse(exists, QStringLiteral("POrder Number"), 1);
                return Outcome::Refused;
            }
        }
    }
    // Only boxes whose column exists in the header row and has a numeric type are tested. This
    // loop runs before numberAll, so a refusal here leaves the header and the lines unchanged.
    for (const POrderSaveRequest::Box &b : req.boxes) {
        if (b.index < 1 || b.index > 17 || b.column.isEmpty())
            continue;
        const int f = d.rs->fieldIndex(b.column);
        if (f < 0)
            continue;
        const int type = d.rs->fieldType(f);
        const bool numeric = type == ado::adSmallInt || type == ado::adInteger || type == ado::adSingle
            || type == ado::adDouble || type == ado::adCurrency || type == ado::adNumeric;
        if (numeric && !modFunctions::IsNumeric(b.text)) {
            refuse(QStringLiteral("The ") + b.caption + QStringLiteral("  must be numeric"), b.caption, b.index);
            return Outcome::Refused;
        }
    }

    // Values the save itself sets.
    auto numberAll = [&] {
        d.setHeader(QStringLiteral("POrdNomer"), nomer);
        for (int row = 0; row < d.lineCount(); ++row)
            d.setLineValue(row, QStringLiteral("POrdNomer"), nomer);
    };
    // Header and lines must carry the same number: the stored lines are looked up by POrdNomer,
    // not by the order's key.
    numberAll();
    if (d.headerNumber(QStringLiteral("Warehouse")) == 0)
        d.setHeader(QStringLiteral("Warehouse"), 1);
    // Without ItemLocation, lines of types 2, 4 and 12 follow the header's warehouse and lose
    // their own. The header's 0 was replaced by 1 just above, so these lines cannot receive 0.
    const bool itemLocation = Module1::NzBool(d.header(QStringLiteral("ItemLocation")));
    const double headerWarehouse = d.headerNumber(QStringLiteral("Warehouse"));
    for (int row = 0; row < d.lineCount(); ++row) {
        const int type = int(d.lineNumber(row, QStringLiteral("ItemType")));
        if (!itemLocation && (type == 2 || type == 4 || type == 12))
            d.setLineValue(row, QStringLiteral("Warehouse"), headerWarehouse);
    }
    // The flag is raised for this one calculation and then put back, so that a refusal further
    // down leaves it as it was.
    const bool gridReady = d.GridReady;
    d.GridReady = true;
    d.CalculateTotals();
    d.GridReady = gridReady;
    // A stored order another workstation saved, paid or deleted since it was
    // loaded is refused before anything is written, also before items are
    // added to the item list (the claim inside the transaction decides).
    if (!wasNew) {
        const QString overtaken = DocumentRevision::check(*conn, loadedOrder(d));
        if (!overtaken.isEmpty()) {
            refuse(overtaken, QStringLiteral("POrder Update"), -1);
            return Outcome::Refused;
        }
    }
    if (addMissingProducts)
        addMissingProducts();
    // Both values go into the header row because writeOrder stores the columns of rs; set any
    // later, they would miss the write.
    d.setHeader(QStringLiteral("UserKey"), Module1::CurrentUserKey);
    d.setHeader(QStringLiteral("DateEdit"), QDateTime::currentDateTime());

    // The lines that hold something, in their order.
    QList<int> rows;
    // Gathered after addMissingProducts, which may still give a line its item. The list holds
    // positions in rsD, so no line may be inserted or deleted until the write is done.
    for (int row = 0; row < d.lineCount(); ++row)
        if (!emptyLine(d, row))
            rows << row;

    // The writes, in one transaction, again under the next free number when
    // another workstation stores the proposed one first.
    const int keyBefore = d.pbPOrdKey;
    NumberedWrite::Steps steps;
    // A stored order passes the number it was loaded with, since its lines are still filed under
    // that one when the user has typed a new number. A new order passes nomer, read when the
    // callback runs, so a renumbered attempt uses the new number.
    steps.write = [&] { writeOrder(d.pbNew ? nomer : d.pbPOrdNomer, rows); };
    // writeOrder puts the inserted key into the document; after a rollback that key names no row,
    // so the earlier one is restored.
    steps.giveBack = [&] { d.pbPOrdKey = keyBefore; };
    // A number the user typed is never exchanged. For a proposal, numberAll has to run again,
    // because writeOrder takes the number from the recordsets.
    steps.renumber = [&] {
        if (!ownProposal)
            return false;
        nomer = Module1::NextPOrderNumber().trimmed();
        numberAll();
        return true;
    };
    if (ownProposal) {
        steps.series = QStringLiteral("POrder");
        steps.proposalTaken = [&] {
            return Module1::NumberStored(QStringLiteral("POrder"), QStringLiteral("POrdNomer"), nomer);
        };
    }
    steps.numberTaken = exists;
    steps.numberTitle = QStringLiteral("POrder Number");
    steps.failTitle = QStringLiteral("POrder Update");
    steps.refuse = [this](const QString &text, const QString &title, int focus) { refuse(text, title, focus); };
    switch (NumberedWrite::run(*conn, steps)) {
    case NumberedWrite::Outcome::Written: m_stored = true; break;
    case NumberedWrite::Outcome::Refused: return Outcome::Refused;
    case NumberedWrite::Outcome::Failed: return Outcome::Failed;
    }
    // Covers both ways a proposal can change: at the first lookup, or during the write.
    if (nomer != proposed && m_doc.message)
        m_doc.message(Module1::TakenProposalNote(proposed, QStringLiteral("POrder"), nomer), QStringLiteral("POrder Number"));

    // From here the public members describe a stored order. Form_Load works from them, so they
    // must be set before the reload below.
    d.pbNew = false;
    d.pbPOrdNomer = nomer;
    d.pbNeedSave = true;
    DocumentChanges::notify(QStringLiteral("POrder"));
    if (wasNew)
        DocumentChanges::added(QStringLiteral("POrder"), d.pbPOrdKey);
    d.SetChanged(false);
    d.EditsTracked = false;
    d.GridReady = false;
    // The choice is filed under pbRegim as its section, so each value of pbRegim keeps its own.
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), d.pbRegim, QStringLiteral("optTemplate"),
                          templateChosen ? QStringLiteral("True") : QStringLiteral("False"));
    // m_stored is already true, so an error while reading back does not turn the save into a
    // failed one.
    NumberedWrite::readBack(reload ? reload : [&d] { d.Form_Load(); }, {&d.rs, &d.rsD});
    return Outcome::Saved;
}

// Works inside the transaction and may run again under another number, so it starts logText afresh
// and takes its values from the document each time. The order of steps matters: the claim comes
// before any write, the header before the lines because they need its key, and the receipt links
// last because they need the keys of all lines.
void POrderSave::writeOrder(const QString &oldNumber, const QList<int> &rows)
{
    POrderDocument &d = m_doc;
    const ado::ConnectionPtr conn = Module1::mConn;
    const bool isNew = d.pbNew || d.pbPOrdKey <= 0;

    // A stored order is written only while it is stored as loaded.
    if (!isNew)
        DocumentRevision::claim(*conn, loadedOrder(d));

    // The header row: every column but the key and the counters; the new key
    // comes from the insert.
    QStringList columns;
    QVariantList values;
    for (int f = 0; f < d.rs->fieldCount(); ++f) {
        const QString name = d.rs->fieldName(f);
        if (name.compare(QLatin1String("POrdKey"), Qt::CaseInsensitive) == 0 || DocumentRevision::isCounter(name))
            continue;
        const QVariant v = d.rs->value(f);
        // Only an insert leaves empty values out. An update writes them as null, so that a field
        // the user cleared is also cleared in the table.
        if (isNew && (!v.isValid() || v.isNull()))
            continue; // the table's default
        columns << name;
        values << v;
    }
    if (isNew) {
        d.pbPOrdKey = insertReturningKey(conn, QStringLiteral("POrder"), QStringLiteral("POrdKey"), columns, values);
    } else {
        QStringList set;
        for (const QString &c : columns)
            set << c + QStringLiteral("=?");
        // The key goes last, matching the final placeholder after the SET list; columns and values
        // must stay in step up to there.
        values << d.pbPOrdKey;
        conn->Execute(QStringLiteral("UPDATE POrder SET %1 WHERE POrdKey=?").arg(set.join(QLatin1Char(','))), values);
    }

    // The lines, by position over the stored lines of the old poNumber.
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
        // The key order is what pairs stored lines with edited ones. With keys 11, 12 and 13
        // stored and the middle line deleted in the editor, the first line is written to 11, the
        // third to 12, and 13 is removed.
        const ado::QueryResult r = conn->query(QStringLiteral("select POrdDetKey, ProductCode, Quantity, UnitPrice from "
                                                              "POrderDetail where POrdNomer = ? order by POrdDetKey"),
                                               {oldNumber});
        for (qsizetype i = 0; i < r.rows; ++i)
            stored << Stored{int(poNumber(r.value(i, 0))), poText(r.value(i, 1)), poNumber(r.value(i, 2)), poNumber(r.value(i, 3))};
    }
    QStringList lineCols = poLineColumns;
    lineCols << QStringLiteral("Status") << QStringLiteral("POrdKey");
    QStringList set;
    for (const QString &c : lineCols)
        set << c + QStringLiteral("=?");
    const QString update = QStringLiteral("UPDATE POrderDetail SET %1 WHERE POrdDetKey=?").arg(set.join(QLatin1Char(',')));
    // The stored lines' updates go to the database together (one round trip
    // on a server), before the first new line is inserted.
    std::vector<QVariantList> updates;
    const auto writeUpdates = [&] {
        conn->executeMany(update, updates);
        updates.clear();
    };
    const QVariant status = d.headerNumber(QStringLiteral("Status"));
    std::vector<int> field;
    // The positions are looked up once for all lines. A column missing from rsD gives -1, and null
    // is written for it.
    for (const QString &c : poLineColumns)
        field.push_back(d.rsD->fieldIndex(c));
    const qsizetype warehouseAt = poLineColumns.indexOf(QStringLiteral("Warehouse"));
    QList<int> newKeys;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // value reads the current row of rsD, so the move must come before the fields are
        // collected.
        d.moveTo(rows[i]);
        QVariantList v;
        v.reserve(lineCols.size() + 1);
        for (size_t c = 0; c < field.size(); ++c)
            v << (field[c] >= 0 ? d.rsD->value(field[c]) : QVariant());
        // A line without a warehouse is stored with 1, the same fallback as the header's.
        if (poNumber(v[warehouseAt]) == 0)
            v[warehouseAt] = 1;
        v << status << d.pbPOrdKey;
        const QString code = poText(d.rsD->value(POLineCol::ProductCode));
        const double q = poNumber(d.rsD->value(POLineCol::Quantity));
        const double p = poNumber(d.rsD->value(POLineCol::UnitPrice));
        if (i < stored.size()) {
            const Stored &s = stored[i];
            // Only code, quantity and price are compared. A quantity raised from 5 to 7 on item A
            // at price 2 logs "item:A qty:5 price:2 changed on A qty:7 price:2"; a line whose
            // stored code was blank is logged as added instead.
            if (!isNew && (p != s.price || q != s.quantity || code != s.code)) {
                if (s.code.trimmed().isEmpty() && !code.trimmed().isEmpty())
                    logText += QStringLiteral(" added item:%1 qty:%2 price:%3;").arg(code, poPlainNumber(q), poPlainNumber(p));
                else
                    logText += QStringLiteral(" item:%1 qty:%2 price:%3 changed on %4 qty:%5 price:%6;")
                                   .arg(s.code, poPlainNumber(s.quantity), poPlainNumber(s.price), code, poPlainNumber(q),
                                        poPlainNumber(p));
            }
            v << s.key;
            updates.push_back(std::move(v));
            newKeys << s.key;
        } else {
            // Flushes the waiting updates; they are cleared there, so further new lines do not
            // send them twice. Both branches add exactly one key, which keeps newKeys parallel to
            // rows.
            writeUpdates();
            newKeys << insertReturningKey(conn, QStringLiteral("POrderDetail"), QStringLiteral("POrdDetKey"), lineCols, v);
        }
    }
    writeUpdates();
    std::vector<QVariantList> removed;
    // Stored lines beyond the number of edited lines have no content left to hold.
    for (qsizetype i = rows.size(); i < stored.size(); ++i)
        removed.push_back({stored[i].key});
    conn->executeMany(QStringLiteral("DELETE FROM POrderDetail WHERE POrdDetKey=?"), removed);

    // Receipt lines name the order line they received by its key. The
    // positional write gives a line's content the key of the position it now
    // stands in: the links follow the content, and the links of a deleted
    // line are let go (0), so that they never point at another item.
    if (!isNew && !stored.isEmpty()) {
        QMap<int, int> moved;
        QSet<int> kept;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Yields 0 for a line added since loading; such a line has no receipt links to carry.
            const int origin = d.lineOrigin.value(rows[i]);
            if (origin > 0) {
                kept.insert(origin);
                if (origin != newKeys[i])
                    moved.insert(origin, newKeys[i]);
            }
        }
        // A stored key that no remaining line came from belongs to a deleted line, even if its row
        // now holds another line's content.
        for (const Stored &s : stored)
            if (!kept.contains(s.key))
                moved.insert(s.key, 0);
        // One statement moves all links, because each CASE looks at the old key. In the example of
        // 11, 12 and 13, the map is 12 to 0 and 13 to 12; run as separate updates in the wrong
        // order, links moved from 13 to 12 would then be reset to 0.
        if (!moved.isEmpty()) {
            QString cases;
            QVariantList params;
            for (auto it = moved.begin(); it != moved.end(); ++it) {
                cases += QStringLiteral(" WHEN ? THEN CAST(? AS INTEGER)");
                params << it.key() << it.value();
            }
            QStringList marks;
            // The keys are bound a second time for the IN list, after all the CASE pairs, in the
            // order the placeholders appear. The list keeps other receipt lines out of the update;
            // without it the CASE would give them null.
            for (auto it = moved.begin(); it != moved.end(); ++it) {
                marks << QStringLiteral("?");
                params << it.key();
            }
            conn->Execute(QStringLiteral("UPDATE ReceiverDetail SET POrdDetKey = CASE POrdDetKey%1 END WHERE POrdDetKey IN (%2)")
                              .arg(cases, marks.join(QLatin1Char(','))),
                          params);
        }
    }

    if (isNew) {
        // An UPDATE on an empty table changes nothing, so a row is made first.
        if (poNumber(conn->scalar(QStringLiteral("select count(*) from LastNum"))) == 0)
            conn->Execute(QStringLiteral("INSERT INTO LastNum (POrdNomer) VALUES (NULL)"));
        conn->Execute(QStringLiteral("UPDATE LastNum SET POrdNomer = ?"), {d.headerText(QStringLiteral("POrdNomer"))});
    }
    Module1::writeLogRow(QStringLiteral("POrder"), d.headerText(QStringLiteral("POrdNomer")), logText);
}

}
