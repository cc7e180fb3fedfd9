/*
 * Works out how much is left of an item's stock per serial number or per expiration date, at one
 * location or over all. Most public functions build a receipt and an issue query with buildQueries
 * and hand them to computeBatches, which turns receipts into batches, applies saved issues and
 * then the lines of the open document; each function picks its answer from the resulting list.
 * Pass the key of the open document along with its lines: its saved rows are then left out, so its
 * lines count once. CheckSerialStock stands apart and sums two queries of its own.
 */
#include "items/SerialStock.h"

#include "core/Module1.h"
#include "items/StockSql.h"
#include "platform/Dialogs.h"
#include "platform/ado/SqlDialect.h"

#include <vector>

namespace Module1 {

namespace {

const QDate kZeroDate(1899, 12, 30);

enum class Kind { Serial, Date };

// A batch value: a serial number (compared without case, as the database
// groups them) or a date (compared to the minute, the precision the warranty
// list hands back to the line). An invalid QVariant is the batch without a date.
QVariant dateValue(const QVariant &v)
{
    if (!v.isValid())
        return {};
    // The text branch must come before canConvert<double>, which is also true for a QString;
    // otherwise a date held as text would be read as a number.
    QDateTime dt;
    if (v.typeId() == QMetaType::QDateTime)
        dt = v.toDateTime();
    else if (v.typeId() == QMetaType::QDate)
        dt = QDateTime(v.toDate(), QTime(0, 0));
    else if (v.typeId() == QMetaType::QString) {
        if (v.toString().trimmed().isEmpty())
            return {};
        dt = ado::SqlDialect::parseJetDate(v.toString());
    } else if (v.canConvert<double>()) {
        const double d = v.toDouble();
        // A number counts days from the zero date, with the time as the fraction: 1.5 gives
        // 129600000 ms, so 31 December 1899 12:00. The half added or subtracted rounds to the
        // nearest millisecond, since the conversion to qint64 cuts toward zero.
        dt = QDateTime(kZeroDate, QTime(0, 0)).addMSecs(qint64(d * 86400000.0 + (d >= 0 ? 0.5 : -0.5)));
    }
    if (!dt.isValid())
        return {};
    return dt;
}

qint64 minuteKey(const QDateTime &dt)
{
    return dt.date().toJulianDay() * 1440 + dt.time().hour() * 60 + dt.time().minute();
}

bool sameValue(Kind kind, const QVariant &a, const QVariant &b)
{
    if (kind == Kind::Serial)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return minuteKey(a.toDateTime()) == minuteKey(b.toDateTime());
}

QVariant readValue(Kind kind, const QVariant &v)
{
    if (kind == Kind::Serial)
        return v.isValid() ? v.toString() : QString();
    return dateValue(v);
}

struct Batch
{
    QVariant value;
    double quantity = 0;
};

struct Batches
{
    int receiptGroups = 0;
    bool firstGroupDated = false;
    std::vector<Batch> list;
};

struct Query
{
    QString sql;
    QVariantList params;
};

// Calls f(value, quantity) for every line of the open document's line set
// that is of the item: its serial number or expiration date, and quantity.
template <class F>
void forOpenLines(Kind kind, const ado::RecordsetPtr &lines, int productKey, F f)
{
    if (!lines || lines->State() != ado::adStateOpen)
        return;
    // The clone has its own current row, so the loop does not move the current row of `lines`.
    ado::RecordsetPtr clone = lines->Clone();
    const int fValue = clone->fieldIndex(kind == Kind::Serial ? QStringLiteral("Serial") : QStringLiteral("Warranty"));
    const int fKey = clone->fieldIndex(u"ProductKey");
    const int fQty = clone->fieldIndex(u"Quantity");
    // A line set without one of the columns adds nothing; an empty one must stop here because
    // MoveFirst needs a row.
    if (fKey < 0 || fQty < 0 || fValue < 0 || clone->RecordCount() == 0)
        return;
    for (clone->MoveFirst(); !clone->EOF_(); clone->MoveNext())
        if (int(NzDouble(clone->value(fKey))) == productKey)
            f(readValue(kind, clone->value(fValue)), NzDouble(clone->value(fQty)));
}

// Receipt groups become batches; saved issue lines lower them, returns first;
// the open document's lines lower them last. `keepEmpty` goes on when no
// receipt group exists (returned serial numbers still form batches). `step`
// follows the work for the message of WarrantyLotQuantity.
Batches computeBatches(Kind kind, int productKey, const Query &receipts, const Query &issues,
                       const ado::RecordsetPtr &lines, bool keepEmpty, int *step = nullptr)
{
    auto at = [step](int s) { if (step) *step = s; };
    Batches out;
    at(200);
    {
        auto rs = StockSql::open(receipts.sql, receipts.params);
        for (; !rs->EOF_(); rs->MoveNext()) {
            const QVariant v = readValue(kind, rs->value(0));
            // Taken from the first group alone. With exactly one group, false means that the item
            // was received only without a date, which FillWarrantyList and WarrantyLotQuantity
            // test for.
            if (out.receiptGroups == 0)
                out.firstGroupDated = v.isValid();
            ++out.receiptGroups;
            out.list.push_back({v, NzDouble(rs->value(1))});
        }
    }
    if (out.receiptGroups == 0 && !keepEmpty)
        return out;

    at(300);
    struct Issue
    {
        QVariant value;
        double quantity;
    };
    std::vector<Issue> issued;
    {
        auto rs = StockSql::open(issues.sql, issues.params);
        for (; !rs->EOF_(); rs->MoveNext())
            issued.push_back({readValue(kind, rs->value(0)), NzDouble(rs->value(1))});
    }

    // The result points into out.list, where a later push_back can move the elements, so look a
    // batch up again for each line instead of keeping the pointer.
    auto find = [&](const QVariant &v) -> Batch * {
        for (Batch &b : out.list)
            if (sameValue(kind, b.value, v))
                return &b;
        return nullptr;
    };

    // Returns first: a returned unit goes back to its own batch; a value
    // that has none gets a batch of its own, which the line then raises.
    for (Issue &i : issued) {
        if (i.quantity >= 0)
            continue;
        at(400);
        if (Batch *b = find(i.value)) {
            at(500);
            b->quantity -= i.quantity;
            // Minus a negative quantity raises the batch: 5 left and a return of -2 make 7.
            // Setting the line to 0 keeps the next loop from counting it again.
            i.quantity = 0;
        } else {
            // The batch starts at 0 and the line keeps its quantity for the next loop. With no
            // receipt, a sale of 1 and a return of -1 then give 0 - 1 + 1 = 0; a single loop in
            // row order would ignore the sale, which had no batch yet, and leave 1.
            out.list.push_back({i.value, 0});
        }
    }
    at(600);
    // Each saved issue lowers the batch of its value; a value without a batch
    // is ignored.
    for (const Issue &i : issued) {
        if (i.quantity == 0)
            continue;
        at(700);
        if (Batch *b = find(i.value))
            b->quantity -= i.quantity;
    }
    // The open document's lines of the item. A line without a date counts
    // as the zero date: against a batch of that date, never the undated one.
    at(800);
    forOpenLines(kind, lines, productKey, [&](QVariant v, double quantity) {
        if (kind == Kind::Date && !v.isValid())
            v = QDateTime(kZeroDate, QTime(0, 0));
        if (Batch *b = find(v))
            b->quantity -= quantity;
    });
    return out;
}

// Receipt and issue queries with the location and document conditions.
struct Texts
{
    QString receiptWhere;  // after "where", before the location
    QString receiptTail;   // " Group by …"
    QString issueWhere;    // plain issue lines
    QString joinedWhere;   // issue lines joined with their header
    QString column;        // Serial or Warranty
};

// Writes both queries for one item. The `?` values are bound by position: item key, then the
// document key in the joined form, then the location, so a condition added to the text needs its
// value at the same place in params.
void buildQueries(const Texts &t, int productKey, int location, bool locationApplies, int invKey,
                  Query &receipts, Query &issues)
{
    receipts.sql = QStringLiteral("Select %1,sum(ToDayReceiv) As SumReceiv from ReceiverDetail where %2")
                       .arg(t.column, t.receiptWhere);
    receipts.params = {productKey};
    if (locationApplies) {
        receipts.sql += QStringLiteral(" AND Warehouse=?");
        receipts.params << location;
    }
    receipts.sql += t.receiptTail;

    // With a document key the header is joined to leave out that document's own saved lines, which
    // `lines` supplies as they now stand. A line without a header has a null InvKey, for which <>
    // is not true, so it drops out as well.
    if (invKey > 0) {
        issues.sql = QStringLiteral("Select InvoiceDetail.%1,InvoiceDetail.Quantity from InvoiceDetail"
                                    " LEFT JOIN Invoice ON InvoiceDetail.InvNomer = Invoice.InvNomer where %2"
                                    " And Invoice.InvKey<>?")
                         .arg(t.column, t.joinedWhere);
        issues.params = {productKey, invKey};
        if (locationApplies) {
            issues.sql += QStringLiteral(" AND InvoiceDetail.Warehouse=?");
            issues.params << location;
        }
    } else {
        issues.sql = QStringLiteral("Select %1,Quantity from InvoiceDetail where %2").arg(t.column, t.issueWhere);
        issues.params = {productKey};
        if (locationApplies) {
            issues.sql += QStringLiteral(" AND Warehouse=?");
            issues.params << location;
        }
    }
    issues.sql += QStringLiteral(" Order by InvDetKey");
}

// Each condition must hold exactly one `?`, for the item key, as buildQueries binds it first. With
// approvedOnly the rows must have status 0; the joined form tests the status of the header instead
// of the line's.
Texts serialTexts(bool approvedOnly)
{
    Texts t;
    t.column = QStringLiteral("Serial");
    if (approvedOnly) {
        t.receiptWhere = QStringLiteral("Status=0 and Serial<>'' and ProductKey=?");
        t.issueWhere = QStringLiteral("Status=0 and Serial<>'' and ProductKey=?");
        t.joinedWhere = QStringLiteral("Invoice.Status=0 and InvoiceDetail.Serial<>'' and InvoiceDetail.ProductKey=?");
    } else {
        t.receiptWhere = QStringLiteral("Serial<>'' and ProductKey=?");
        t.issueWhere = QStringLiteral("Serial<>'' and ProductKey=?");
        t.joinedWhere = QStringLiteral("InvoiceDetail.Serial<>'' and InvoiceDetail.ProductKey=?");
    }
    t.receiptTail = QStringLiteral(" Group by Serial Order by Min(RecDetKey)");
    return t;
}

// Leaves receiptTail empty: callers must set it to warrantyOrder() before buildQueries, or sum()
// stands next to a plain column without a Group by.
Texts warrantyTexts(bool datedOnly)
{
    Texts t;
    t.column = QStringLiteral("Warranty");
    if (datedOnly) {
        t.receiptWhere = QStringLiteral("(not Warranty is null) and ProductKey=?");
        t.issueWhere = QStringLiteral("(not Warranty is null) and ProductKey=?");
        t.joinedWhere = QStringLiteral("(not InvoiceDetail.Warranty is null) and InvoiceDetail.ProductKey=?");
    } else {
        t.receiptWhere = QStringLiteral("ProductKey=?");
        t.issueWhere = QStringLiteral("ProductKey=?");
        t.joinedWhere = QStringLiteral("InvoiceDetail.ProductKey=?");
    }
    return t;
}

// Dated lots in date order; the undated lot first, on both engines.
QString warrantyOrder()
{
    return StockSql::isServer() ? QStringLiteral(" Group by Warranty Order by Warranty NULLS FIRST")
                                : QStringLiteral(" Group by Warranty Order by Warranty");
}

QString dateText(const QDateTime &dt, const QString &format)
{
    return dt.toString(format);
}

// What is left of the item's stock without an expiration date. That is the
// lot kept under the zero date, which the open document's lines without a
// date have lowered already; else the lot received without a date, or none
// at all, less those lines. An item received only with dates so has nothing
// left for a line without one.
double undatedStock(const Batches &b, int productKey, const ado::RecordsetPtr &lines)
{
    const Batch *noDate = nullptr;
    for (const Batch &batch : b.list) {
        if (!batch.value.isValid()) {
            if (!noDate)
                noDate = &batch;
        } else if (DayNumber(batch.value.toDateTime()) < 10) {
            // A day number below 10, so a date before 9 January 1900, counts as no date. This lot
            // is returned as it is, because computeBatches already took the undated lines off it;
            // subtracting them again would count them twice.
            return batch.quantity;
        }
    }
    double taken = 0;
    forOpenLines(Kind::Date, lines, productKey, [&taken](const QVariant &v, double quantity) {
        if (!v.isValid() || DayNumber(v.toDateTime()) < 10)
            taken += quantity;
    });
    // An undated lot of 5 and an open line of 2 without a date leave 3; without such a lot the
    // result is 0 - 2 = -2, so callers must expect a negative number.
    return (noDate ? noDate->quantity : 0) - taken;
}

}

double DayNumber(const QDateTime &date)
{
    if (!date.isValid())
        return 0;
    // Day zero takes the time spec of the date, so that a UTC value is not measured from local
    // midnight. 1 January 1900 12:00 gives 2.5.
    const QDateTime zero(kZeroDate, QTime(0, 0), date.timeSpec());
    return double(zero.msecsTo(date)) / 86400000.0;
}

void FillSerialList(PickList &list, int productKey, int location, const ado::RecordsetPtr &lines, int invKey)
{
    Query receipts, issues;
    buildQueries(serialTexts(true), productKey, location, location > 0, invKey, receipts, issues);
    // keepEmpty is true so that serial numbers known only from returned units are offered too.
    const Batches b = computeBatches(Kind::Serial, productKey, receipts, issues, lines, true);
    list.clear();
    for (const Batch &batch : b.list) {
        if (!batch.value.toString().trimmed().isEmpty() && batch.quantity > 0)
            list.addItem(batch.value.toString());
    }
}

double SerialStockQuantity(int productKey, int location, const ado::RecordsetPtr &lines, int invKey,
                           const QString &serial)
{
    // Unlike FillSerialList this counts rows of whatever status, and it gives 0 when no receipt
    // matches, even if returned units exist.
    Query receipts, issues;
    buildQueries(serialTexts(false), productKey, location, location > 0, invKey, receipts, issues);
    const Batches b = computeBatches(Kind::Serial, productKey, receipts, issues, lines, false);
    if (b.receiptGroups == 0)
        return 0;
    const QString wanted = serial.trimmed();
    for (const Batch &batch : b.list) {
        if (batch.value.toString().trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return batch.quantity;
    }
    return 0;
}

QString CheckSerialStock(int productKey, const QString &serial, int location, int invKey, double quantity)
{
    auto receipts = StockSql::open(QStringLiteral(
        "Select Warehouse,ToDayReceiv from ReceiverDetail where Serial=? and ProductKey=? order by RecDetKey desc"),
        {serial, productKey});
    auto issues = StockSql::open(QStringLiteral(
        "SELECT InvoiceDetail.Warehouse,InvoiceDetail.Quantity,Invoice.InvKey FROM InvoiceDetail"
        " LEFT JOIN Invoice ON InvoiceDetail.InvNomer = Invoice.InvNomer"
        " WHERE InvoiceDetail.Serial=? AND InvoiceDetail.ProductKey=?"),
        {serial, productKey});
    if (receipts->RecordCount() == 0 && issues->RecordCount() == 0)
        return {};

    double received = 0, receivedHere = 0, sold = 0, soldHere = 0;
    for (; !receipts->EOF_(); receipts->MoveNext()) {
        const double q = NzDouble(receipts->Fields(QStringLiteral("ToDayReceiv")));
        received += q;
        if (int(NzDouble(receipts->Fields(QStringLiteral("Warehouse")))) == location)
            receivedHere += q;
    }
    for (; !issues->EOF_(); issues->MoveNext()) {
        // Lines of the document being saved, and lines without a header, are left out.
        const QVariant key = issues->Fields(QStringLiteral("InvKey")).Value();
        if (!key.isValid() || int(NzDouble(key)) == invKey)
            continue;
        const double q = NzDouble(issues->Fields(QStringLiteral("Quantity")));
        sold += q;
        if (int(NzDouble(issues->Fields(QStringLiteral("Warehouse")))) == location)
            soldHere += q;
    }
    // With 1 received, 1 sold and 1 wanted, 1 < 2 refuses the line. The second condition lets a
    // number without receipts pass.
    if (received < sold + quantity && received > 0)
        return QStringLiteral(" with serial number ") + serial + QStringLiteral(" is sold and absent. ");
    // Catches a shortage at this location alone: with 1 received here, 1 elsewhere and 1 sold
    // here, the total of 2 covers 1 + 1, but here 1 < 2.
    if (receivedHere < soldHere + quantity && receivedHere > 0)
        return QStringLiteral(" with serial number ") + serial
            + QStringLiteral(" is locate on other warehouse. Check the field serial number");
    return {};
}

WarrantyBatch EarliestWarrantyLot(int productKey, int location, const ado::RecordsetPtr &lines, int invKey)
{
    Texts t = warrantyTexts(true);
    t.receiptTail = warrantyOrder();
    Query receipts, issues;
    buildQueries(t, productKey, location, location > 0, invKey, receipts, issues);
    const Batches b = computeBatches(Kind::Date, productKey, receipts, issues, lines, false);
    WarrantyBatch result;
    if (b.receiptGroups == 0)
        return result;
    // Receipt lots come in date order, so with 0 left of a January lot and 4 of a March lot, the
    // March lot is returned. When none has stock, the default result goes back.
    for (const Batch &batch : b.list) {
        if (batch.value.isValid() && batch.quantity > 0) {
            result.Quantity = batch.quantity;
            result.Warranty = batch.value.toDateTime();
            result.ProductKey = productKey;
            result.Warehouse = location;
            return result;
        }
    }
    return result;
}

void FillWarrantyList(PickList &list, int productKey, int location, const ado::RecordsetPtr &lines, int invKey)
{
    Texts t = warrantyTexts(false);
    t.receiptTail = warrantyOrder();
    Query receipts, issues;
    buildQueries(t, productKey, location, location >= 1, invKey, receipts, issues);
    const Batches b = computeBatches(Kind::Date, productKey, receipts, issues, lines, false);
    list.clear();
    // An item received only without a date gives an empty list, as there are no dates to choose
    // between.
    if (b.receiptGroups == 0 || (b.receiptGroups == 1 && !b.firstGroupDated))
        return;
    for (const Batch &batch : b.list) {
        if (batch.quantity == 0)
            continue;
        const QDateTime dt = batch.value.toDateTime();
        const QString head = (!batch.value.isValid() || DayNumber(dt) <= 10)
            ? QStringLiteral("<none>") + QString(14, u' ')
            : dateText(dt, QStringLiteral("MM/dd/yyyy hh:mm"));
        list.addItem(head + QStringLiteral(" |   ") + StockSql::plainNumber(batch.quantity));
    }
}

double WarrantyLotQuantity(int productKey, int location, const ado::RecordsetPtr &lines, int invKey,
                           const QDateTime &date)
{
    // step and found stand outside the try block so that the handler can use them. A failure while
    // the issue lines are read, for example, shows a text that starts with 300-.
    int step = 0;
    double found = 0;
    try {
        Texts t = warrantyTexts(false);
        t.receiptTail = warrantyOrder();
        Query receipts, issues;
        buildQueries(t, productKey, location, location >= 1, invKey, receipts, issues);
        step = 100;
        const Batches b = computeBatches(Kind::Date, productKey, receipts, issues, lines, false, &step);
        // 0 is also the answer for an item received only without a date, whatever its stock, so
        // callers cannot read it as sold out.
        if (b.receiptGroups == 0 || (b.receiptGroups == 1 && !b.firstGroupDated))
            return 0;
        step = 900;
        if (DayNumber(date) < 10) {
            found = undatedStock(b, productKey, lines);
        } else {
            for (const Batch &batch : b.list) {
                // Matches to the minute, so a date picked from FillWarrantyList, which shows no
                // seconds, still finds its lot.
                if (batch.value.isValid() && sameValue(Kind::Date, batch.value.toDateTime(), date)) {
                    found = batch.quantity;
                    break;
                }
            }
        }
        step = 1000;
        return found;
    } catch (const std::exception &e) {
        const QString text = QString::number(step) + QStringLiteral("-") + QString::fromUtf8(e.what());
        Dialogs::MsgBox(text, Dialogs::OkOnly);
        return found;
    }
}

}
