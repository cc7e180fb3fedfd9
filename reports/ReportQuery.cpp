/*
 * Turns a report setup, its slots with their fields, operators and typed bounds, into SQL with
 * bound values, and runs it. planQuery gathers each slot's condition from slotCondition and keeps
 * the grouping slot's condition apart; runReport and buildExportQuery each build their own SQL
 * from that plan. Values are bound by position, so the order in which they are collected has to
 * follow the question marks in the SQL text. runReport then sorts the rows into groups in memory
 * and, for one report, lays a computed location text over a queried column.
 */
#include "reports/ReportQuery.h"

#include "platform/ado/AdoTypes.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>

#include <unordered_map>

namespace Reports {

namespace {

// What fieldOf returns for a slot without a usable field. It is static because fieldOf hands out
// references; callers recognise it by TypeNull, and its empty column keeps it out of an ORDER BY.
const ReportField &nothingField()
{
    static const ReportField f{QStringLiteral("Nothing"), QString(), TypeNull, 0, -1};
    return f;
}

// Dates in the filter text: month, day and two-digit year with "/" whatever
// the system's separator.
QString shortDate(const QDate &d)
{
    // For display only: 1931 and 2031 both show as 31, while the bound value keeps the full year.
    return d.toString(QStringLiteral("MM/dd/yy"));
}

// Midnight at the start of the day, so a date is bound as a date with time.
QVariant dateValue(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// The key that puts a row into its group: text compared ignoring case, as
// the engines compare the grouping column.
QString groupKey(const QVariant &v)
{
    // The control character keeps a missing value apart from a text that reads "null"; an empty
    // text has the empty key and so forms a group of its own.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("\x01null");
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODate);
    case QMetaType::QDate:
        // The added midnight gives a plain date the key of a local date-time at 00:00:00, so the
        // two match when the group query and the row query return different types.
        return v.toDate().toString(Qt::ISODate) + QStringLiteral("T00:00:00");
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Every numeric type goes through double, so an integer 5 and a double 5.0 both give "5".
        // Seventeen significant digits keep unequal doubles apart.
        return QString::number(v.toDouble(), 'g', 17);
    default:
        return v.toString().toLower();
    }
}

// A text column compared, grouped or sorted without regard to case.
QString caseBlind(const QString &column, const QString &type, ado::Engine engine)
{
    // The result is an SQL term, not a column name: on SQLite a text column Name becomes "Name
    // COLLATE NOCASE". That is why the plan keeps column and term separately.
    if (engine == ado::Engine::SQLite && isTextType(type))
        return column + QStringLiteral(" COLLATE NOCASE");
    return column;
}

// An ORDER BY term with an empty value first on both engines, as a
// database file sorts it (the server would put it last).
QString orderTerm(const QString &term, ado::Engine engine)
{
    return engine == ado::Engine::PostgreSQL ? term + QStringLiteral(" NULLS FIRST") : term;
}

// The order of a report's rows: the chosen sort column, then the report's
// columns as its field list gives them, so that rows tied on the sort (every
// row, when none is chosen) come in one defined order on every engine and in
// every output.
QStringList rowOrder(const ReportSetup &setup, const QueryPlan &plan, ado::Engine engine)
{
    QStringList terms;
    QStringList seen;
    // Duplicates are found by column name, not by term, and the first mention wins. With a sort on
    // Qty and the fields Name, Qty the order is Qty, Name. Without a chosen sort the column is
    // empty and nothing is added.
    auto add = [&](const QString &column, const QString &term) {
        if (column.isEmpty() || seen.contains(column, Qt::CaseInsensitive))
            return;
        seen << column;
        terms << orderTerm(term, engine);
    };
    add(plan.sortColumn, plan.sortTerm);
    for (const ReportField &f : setup.fields)
        if (f.type != TypeNull)
            add(f.column, caseBlind(f.column, f.type, engine));
    return terms;
}

}

// Takes any slot number, so callers need to test only the type of the result. The reference points
// into this setup's field list and holds only while that list is unchanged.
const ReportField &ReportSetup::fieldOf(int slot) const
{
    if (slot < 0 || slot >= SlotCount)
        return nothingField();
    const int entry = columnSlots[slot].field;
    // Entry 0 means "no field", although the list has an element there; an entry past the end is
    // treated the same way.
    if (entry <= 0 || entry >= fields.size())
        return nothingField();
    return fields[entry];
}

// The setup keeps a pointer to the report, so the report must outlive it.
ReportSetup ReportSetup::forReport(const ReportInfo &report, const QHash<int, QString> &itemCaptions)
{
    ReportSetup s;
    s.report = &report;
    s.fields = reportFields(report, itemCaptions);
    // Slot i starts on field entry i. With 5 entries, slots 1 to 4 get entries 1 to 4, and slot 0
    // and those from 5 on get 0, which fieldOf reads as no field.
    for (int i = 0; i < SlotCount; ++i)
        s.columnSlots[i].field = i < s.fields.size() ? i : 0;
    return s;
}

// Works on a copy: each slot whose field the user may not see is replaced by a default one, and
// the caller's setup stays as it was.
ReportSetup shownTo(const ReportSetup &setup, const Module1::UserRights &user)
{
    ReportSetup out = setup;
    if (!setup.report)
        return out;
    for (int i = 0; i < SlotCount; ++i) {
        if (fieldShown(setup.report->fields, setup.fieldOf(i), user))
            continue;
        out.columnSlots[i] = ReportSlot{};
        // Grouping and sorting refer to slots by number, so they are dropped together with the
        // slot; -1 is out of range and planQuery takes it as none.
        if (out.groupSlot == i)
            out.groupSlot = -1;
        if (out.sortSlot == i)
            out.sortSlot = -1;
    }
    return out;
}

// Returns a null date for text that is empty or fits none of the formats; callers choose their own
// fallback.
QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // Drops a time of day after a space or a "T": "3/5/2024 10:30" leaves "3/5/2024".
    const QString datePart = t.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('T'), 0, 0);
    for (const QString &format : {QStringLiteral("M/d/yyyy"), QStringLiteral("M/d/yy"), QStringLiteral("yyyy-MM-dd")}) {
        QDate d = QDate::fromString(datePart, format);
        if (d.isValid()) {
            // Qt reads a two-digit year as 19yy. Years before 1930 move up a century, so 29
            // becomes 2029 while 30 stays 1930.
            if (format == QLatin1String("M/d/yy") && d.year() < 1930)
                d = d.addYears(100);
            return d;
        }
    }
    return {};
}

// Gives 0 for text that is not a number, so a caller that must tell this from a typed zero needs
// ok, which may be null. " 12.5 " gives 12.5; "1,200" fails.
double parseNumber(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    bool good = false;
    double v = 0;
    // Digits, one decimal point and an optional sign: no hexadecimal, no
    // "inf" or "nan", no thousands separators.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (number.match(t).hasMatch())
        v = QLocale::c().toDouble(t, &good);
    if (ok)
        *ok = good;
    return good ? v : 0;
}

// Builds one slot's filter in three matching parts: SQL with question marks, the values for them
// in the same order, and the piece of filter text shown to the reader. Typed values go into the
// parameters, not into the SQL. An empty sql means that the slot does not filter.
Condition slotCondition(const ReportField &field, const ReportSlot &slot, ado::Engine engine)
{
    Condition c;
    const QString &op = slot.op;
    const QString n = caseBlind(field.column, field.type, engine);
    const QString &caption = field.caption;
    if (field.type == TypeNull || op == QLatin1String("All") || op.isEmpty())
        return c;
    if (isTextType(field.type)) {
        const QString &p = slot.from;
        if (op == QLatin1String("Like")) {
            c.sql = n + QStringLiteral(" Like ?");
            // Percent signs on both sides make this a "contains" search: "ab" also finds "cable".
            c.params << QString(QLatin1Char('%') + p + QLatin1Char('%'));
            c.filterPiece = caption + QStringLiteral(" Like ") + p + QStringLiteral("; ");
        } else if (op == QLatin1String("=")) {
            c.sql = n + QStringLiteral(" = ?");
            c.params << p;
            c.filterPiece = caption + QStringLiteral(" = '") + p + QStringLiteral("'; ");
        } else if (op == QLatin1String("From")) {
            // A blank lower bound becomes a space and a blank upper one "Z", in the query and in
            // the filter text alike: blank to "M" shows as Between ' ' And 'M'.
            const QString l = p.trimmed().isEmpty() ? QStringLiteral(" ") : p;
            const QString h = slot.to.trimmed().isEmpty() ? QStringLiteral("Z") : slot.to;
            c.sql = n + QStringLiteral(" Between ? And ?");
            c.params << l << h;
            c.filterPiece = caption + QStringLiteral(" Between '") + l + QStringLiteral("' And '") + h + QStringLiteral("'; ");
        }
        return c;
    }
    if (isNumberType(field.type)) {
        // Yields the number to bind and, through shown, the text to display. Unreadable input
        // becomes 0 in both, so the filter text agrees with what was queried; "007" is bound as 7
        // but shown as typed.
        auto value = [](const QString &typed, QString *shown) {
            bool ok = false;
            const double v = parseNumber(typed, &ok);
            *shown = ok ? typed.trimmed() : QStringLiteral("0");
            return v;
        };
        if (op == QLatin1String("From")) {
            QString l, h;
            const double lv = value(slot.from, &l);
            const double hv = value(slot.to, &h);
            c.sql = n + QStringLiteral(" Between ? And ?");
            c.params << lv << hv;
            c.filterPiece = caption + QStringLiteral(" Between ") + l + QStringLiteral(" And ") + h + QStringLiteral("; ");
        } else if (op == QLatin1String(">") || op == QLatin1String("=") || op == QLatin1String("<") || op == QLatin1String("<>")) {
            QString v;
            const double vv = value(slot.from, &v);
            // The operator goes into the SQL as it stands, so a new one has to be added to the
            // list in the test above first.
            c.sql = n + op + QLatin1Char('?');
            c.params << vv;
            c.filterPiece = caption + QLatin1Char(' ') + op + QLatin1Char(' ') + v + QStringLiteral("; ");
        }
        return c;
    }
    if (field.type == TypeDate) {
        if (op == QLatin1String("From")) {
            const QDate l = parseDate(slot.from);
            const QDate h = parseDate(slot.to);
            // A bound that is missing or unreadable becomes a far limit, leaving the range open on
            // that side in practice. The filter text shows such a limit with a four-digit year, a
            // typed date with two digits.
            const QDate lo = l.isValid() ? l : QDate(1961, 1, 1);
            const QDate hi = h.isValid() ? h : QDate(2161, 1, 1);
            const QString ls = l.isValid() ? shortDate(l) : QStringLiteral("01/01/1961");
            const QString hs = h.isValid() ? shortDate(h) : QStringLiteral("01/01/2161");
            c.sql = n + QStringLiteral(" Between ? And ?");
            c.params << dateValue(lo) << dateValue(hi);
            c.filterPiece = caption + QStringLiteral(" Between ") + ls + QStringLiteral(" And ") + hs + QStringLiteral("; ");
            return c;
        }
        const QDate d = parseDate(slot.from);
        // Unlike a number, which falls back to 0, an unreadable single date drops the condition
        // and its filter text.
        if (!d.isValid())
            return c;
        if (op == QLatin1String("=")) {
            // The whole day: a stored time of day still matches.
            c.sql = n + QStringLiteral(" >= ? And ") + n + QStringLiteral(" < ?");
            c.params << dateValue(d) << dateValue(d.addDays(1));
            c.filterPiece = caption + QStringLiteral(" = ") + shortDate(d) + QStringLiteral("; ");
        } else if (op == QLatin1String(">") || op == QLatin1String("<") || op == QLatin1String("<>")) {
            c.sql = n + QLatin1Char(' ') + op + QStringLiteral(" ?");
            c.params << dateValue(d);
            c.filterPiece = caption + QLatin1Char(' ') + op + QLatin1Char(' ') + shortDate(d) + QStringLiteral("; ");
        }
    }
    return c;
}

// Starts with a space so it can be appended straight to the source. The grouping slot's condition
// is not part of it; callers add that themselves.
QString QueryPlan::whereText() const
{
    return conditions.isEmpty() ? QString() : QStringLiteral(" Where ") + conditions.join(QStringLiteral(" AND "));
}

QueryPlan planQuery(const ReportSetup &setup, ado::Engine engine)
{
    QueryPlan plan;
    const bool locationReport = setup.report && setup.report->code == CodeInventoryLocation;
    // The location report is never grouped. A condition on its group slot therefore filters the
    // rows like any other.
    const int groupSlot = locationReport ? -1 : setup.groupSlot;
    if (groupSlot >= 0 && groupSlot < SlotCount && setup.fieldOf(groupSlot).type != TypeNull) {
        plan.grouped = true;
        plan.groupColumn = setup.fieldOf(groupSlot).column;
        plan.groupCaption = setup.fieldOf(groupSlot).caption;
        plan.groupTerm = caseBlind(plan.groupColumn, setup.fieldOf(groupSlot).type, engine);
    }
    for (int i = 0; i < SlotCount; ++i) {
        const ReportField &f = setup.fieldOf(i);
        if (f.type == TypeNull)
            continue;
        const Condition c = slotCondition(f, setup.columnSlots[i], engine);
        // Taken before the grouping split, so the filter text names the grouping slot's condition
        // too.
        plan.filterText += c.filterPiece;
        if (c.sql.isEmpty())
            continue;
        // Kept apart because a run applies it to the query that lists the groups, not to the one
        // that fetches the rows.
        if (plan.grouped && i == groupSlot) {
            plan.groupCondition = c.sql;
            plan.groupParams = c.params;
        } else {
            plan.conditions << c.sql;
            plan.params << c.params;
        }
    }
    if (setup.sortSlot >= 0 && setup.sortSlot < SlotCount) {
        // A sort slot without a field gives an empty column here, which rowOrder skips.
        plan.sortColumn = setup.fieldOf(setup.sortSlot).column;
        plan.sortTerm = caseBlind(plan.sortColumn, setup.fieldOf(setup.sortSlot).type, engine);
    }
    return plan;
}

// Stock per product at one location or at all. Values are appended to params, so the caller must
// pass the list before adding values for anything later in the statement.
QString locationStockQuery(int location, QVariantList *params)
{
    // Live lines: status 0 or none (approved ones); cancelled and other
    // states do not count. Key 0 counts every location.
    const QString where = location ? QStringLiteral(" And Warehouse = ?") : QString();
    // Bound twice, because arg() puts the location test into both subqueries.
    if (location && params)
        *params << location << location;
    // Receipts and issues are summed per product before the joins; joining the detail lines
    // directly would multiply one by the other. A product without lines counts as 0: 10 received,
    // 3 issued and a cost of 2 give OnHandL 7 and CostValueL 14.
    return QStringLiteral(
               "SELECT Product.*, LocReceiv.SumToDayReceiv, LocOut.SumQuantity,"
               " coalesce(LocReceiv.SumToDayReceiv,0)-coalesce(LocOut.SumQuantity,0) As OnHandL, ItemType.IType,"
               " (coalesce(LocReceiv.SumToDayReceiv,0)-coalesce(LocOut.SumQuantity,0))*Product.YourCost As CostValueL,"
               " Users.UserName"
               " FROM (((Product LEFT JOIN (SELECT ProductKey, Sum(ToDayReceiv) AS SumToDayReceiv from ReceiverDetail"
               " Where (Status = 0 or Status is null)%1 GROUP BY ProductKey) as LocReceiv ON Product.ProductKey = LocReceiv.ProductKey)"
               " LEFT JOIN (SELECT ProductKey, Sum(Quantity) AS SumQuantity from InvoiceDetail"
               " Where (Status = 0 or Status is null)%1 GROUP BY ProductKey) as LocOut ON Product.ProductKey = LocOut.ProductKey)"
               " LEFT JOIN ItemType ON Product.ProdType = ItemType.PKey)"
               " LEFT JOIN Users ON Product.UserKey = Users.UserKey"
               " Where Product.ProdType in (0, 2, 4, 12)")
        .arg(where);
}

// Gives the text that follows "from". The location query becomes a derived table with an alias, so
// conditions and sorting can be added after it as for a plain source. Only this source brings
// values of its own.
QString reportSource(const ReportSetup &setup, QVariantList *params)
{
    if (setup.report && setup.report->code == CodeInventoryLocation)
        return QLatin1Char('(') + locationStockQuery(setup.location, params) + QStringLiteral(") LocStock");
    return setup.report ? setup.report->source : QString();
}

// The first match wins when two columns share a name. The -1 for a missing name can be passed on
// to value(), which answers it with an empty value.
int ReportData::column(const QString &name) const
{
    for (std::size_t i = 0; i < rows.columns.size(); ++i)
        if (rows.columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QVariant ReportData::value(qsizetype row, int col) const
{
    if (col < 0 || row < 0 || row >= rows.rows)
        return {};
    // Once the location texts exist they hide what the query returned in that column.
    if (col == locationColumn && std::size_t(row) < locationText.size())
        return locationText[std::size_t(row)];
    return rows.value(row, col);
}

ReportData runReport(const ReportSetup &setup, const ado::ConnectionPtr &connection)
{
    ReportData data;
    const QueryPlan plan = planQuery(setup, connection->engine());
    data.filterText = plan.filterText;
    data.grouped = plan.grouped;
    data.groupColumn = plan.groupColumn;
    data.groupCaption = plan.groupCaption;

    QVariantList params;
    const QString source = reportSource(setup, &params);
    QString sql = QStringLiteral("select * from ") + source + plan.whereText();
    // The source's question marks stand before those of the Where, so its values come first:
    // location 3 with a filter above 5 binds 3, 3, 5.
    params << plan.params;
    const QStringList order = rowOrder(setup, plan, connection->engine());
    if (!order.isEmpty())
        sql += QStringLiteral(" Order by ") + order.join(QLatin1Char(','));

    if (!plan.grouped) {
        data.rows = connection->query(sql, params);
    } else {
        // A grouped run takes two queries: this one lists the group values in order, the other
        // fetches the rows. They are matched in memory by groupKey.
        QString parentSql = QStringLiteral("select ") + plan.groupColumn + QStringLiteral(" from ") + source;
        if (!plan.groupCondition.isEmpty())
            parentSql += QStringLiteral(" Where ") + plan.groupCondition;
        parentSql += QStringLiteral(" Group by ") + plan.groupTerm + QStringLiteral(" Order by ")
            + orderTerm(plan.groupTerm, connection->engine());
        // The group condition's values are enough, since the location report, whose source has
        // values of its own, is never grouped.
        const ado::QueryResult parents = connection->query(parentSql, plan.groupParams);
        data.rows = connection->query(sql, params);

        std::unordered_map<QString, std::size_t> index;
        std::vector<ReportData::Group> groups;
        groups.reserve(std::size_t(parents.rows));
        for (qsizetype r = 0; r < parents.rows; ++r) {
            const QVariant v = parents.value(r, 0);
            // A key already present adds no group, so values differing only in case share the
            // group of the first. The index stored is the position the new group is about to take.
            if (index.emplace(groupKey(v), groups.size()).second)
                groups.push_back({v, {}});
        }
        const int g = data.column(plan.groupColumn);
        for (qsizetype r = 0; r < data.rows.rows; ++r) {
            // Rows whose key is not among the groups are left out; this is how the grouping slot's
            // condition reaches the rows. Within a group they keep the order of the row query.
            const auto it = index.find(groupKey(data.rows.value(r, g)));
            if (it != index.end())
                groups[it->second].rows.push_back(r);
        }
        // The group list ignores the other slots' conditions, so a group may have no rows left;
        // such groups are dropped.
        for (ReportData::Group &group : groups)
            if (!group.rows.empty())
                data.groups.push_back(std::move(group));
    }

    if (setup.report && setup.report->code == CodeInventory) {
        for (int i = 0; i < SlotCount; ++i) {
            // The column is recognised by its caption and must be shown, which spares the stock
            // queries otherwise. One fill serves the whole report, hence the break.
            if (setup.columnSlots[i].show && setup.fieldOf(i).caption == QLatin1String("Location")) {
                fillLocationColumn(data, connection);
                break;
            }
        }
    }
    return data;
}

// Writes for each row where its item is in stock, such as "North: 7, South: 2", over the Comments
// column. The rows must already be loaded, as the texts are matched to them by row number.
void fillLocationColumn(ReportData &data, const ado::ConnectionPtr &connection)
{
    data.locationColumn = data.column(QStringLiteral("Comments"));
    // Sized before the check below, so without a ProductKey column the Comments column reads as
    // empty rather than as queried.
    data.locationText.assign(std::size_t(data.rows.rows), QString());
    const int keyColumn = data.column(QStringLiteral("ProductKey"));
    if (keyColumn < 0 || data.locationColumn < 0)
        return;

    // Locations in Warehouse key order.
    const ado::QueryResult locations =
        connection->query(QStringLiteral("select PKey, FullName from Warehouse Order by PKey"));
    std::unordered_map<qint64, int> place; // location key -> position
    std::vector<QString> names;
    place.reserve(std::size_t(locations.rows));
    for (qsizetype l = 0; l < locations.rows; ++l) {
        // The position indexes names and also gives the output order, so both must grow in step,
        // one entry per location row.
        place.emplace(locations.value(l, 0).toLongLong(), int(l));
        names.push_back(locations.value(l, 1).toString() + QStringLiteral(": "));
    }

    // The quantity of every item at every location in one pass over the
    // lines: received less issued (approved and waiting lines; issues of an
    // item that never depletes do not count).
    struct AtLocation
    {
        int place;
        double quantity;
    };
    std::unordered_map<qint64, std::vector<AtLocation>> stock; // item -> quantities
    stock.reserve(std::size_t(data.rows.rows));
    auto add = [&](const ado::QueryResult &sums, double sign) {
        for (qsizetype r = 0; r < sums.rows; ++r) {
            // Quantities at a location that is not in the list are left out, as there is no name
            // to show for them.
            const auto at = place.find(sums.value(r, 1).toLongLong());
            if (at != place.end())
                stock[sums.value(r, 0).toLongLong()].push_back({at->second, sign * sums.value(r, 2).toDouble()});
        }
    };
    add(connection->query(QStringLiteral(
            "select ProductKey, Warehouse, Sum(ToDayReceiv) from ReceiverDetail"
            " Where Status < 2 Or Status is null GROUP BY ProductKey, Warehouse")),
        1);
    add(connection->query(QStringLiteral(
            "select InvoiceDetail.ProductKey, InvoiceDetail.Warehouse, Sum(InvoiceDetail.Quantity) from InvoiceDetail"
            " INNER JOIN Product ON Product.ProductKey = InvoiceDetail.ProductKey"
            " Where (InvoiceDetail.Status < 2 Or InvoiceDetail.Status is null)"
            " And (Product.NonDepleting = 0 Or Product.NonDepleting is null)"
            " GROUP BY InvoiceDetail.ProductKey, InvoiceDetail.Warehouse")),
        -1);

    // One text per item, given to each of its rows.
    std::unordered_map<qint64, QString> texts;
    texts.reserve(stock.size());
    for (qsizetype r = 0; r < data.rows.rows; ++r) {
        const qint64 item = data.rows.value(r, keyColumn).toLongLong();
        auto done = texts.find(item);
        if (done == texts.end()) {
            QString text;
            const auto it = stock.find(item);
            if (it != stock.end()) {
                std::vector<AtLocation> &q = it->second;
                // An item can have two entries for one location, received and issued. Sorting
                // brings them together and puts the locations in list order.
                std::stable_sort(q.begin(), q.end(), [](const AtLocation &a, const AtLocation &b) { return a.place < b.place; });
                // The inner loop moves k past all entries of one location. With 10 and -3 at the
                // first and 4 and -4 at the second, the first shows 7 and the second is skipped.
                for (std::size_t k = 0; k < q.size();) {
                    const int p = q[k].place;
                    double total = 0;
                    for (; k < q.size() && q[k].place == p; ++k)
                        total += q[k].quantity;
                    if (total == 0)
                        continue;
                    if (!text.isEmpty())
                        text += QStringLiteral(", ");
                    text += names[std::size_t(p)];
                    // Fifteen digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
                    text += QString::number(total, 'g', 15);
                }
            }
            // An item without stock is stored too, with an empty text.
            done = texts.emplace(item, text).first;
        }
        data.locationText[std::size_t(r)] = done->second;
    }
}

// Builds the statement without running it. Unlike a run, a grouped export is a single query, so
// grouping and the group condition are left to the engine.
ExportQuery buildExportQuery(const ReportSetup &setup, ado::Engine engine)
{
    ExportQuery q;
    bool anyField = false;
    for (int i = 0; i < SlotCount; ++i)
        anyField = anyField || setup.fieldOf(i).type != TypeNull;
    // With no field in any slot the query goes back with its initial status; Empty below means
    // there are fields but none to export.
    if (!anyField)
        return q;

    const QueryPlan plan = planQuery(setup, engine);
    QStringList columns;
    QStringList terms;
    QStringList captions;
    for (int i = 0; i < SlotCount; ++i) {
        const ReportField &f = setup.fieldOf(i);
        // The group's own column is held back here and put in front further down, so it leads the
        // export whatever its slot.
        if (f.type == TypeNull || !setup.columnSlots[i].show || (plan.grouped && f.column == plan.groupColumn && i == setup.groupSlot))
            continue;
        columns << f.column;
        terms << caseBlind(f.column, f.type, engine);
        captions << f.caption;
    }
    // Tested before the group column is added, so a grouped setup that shows only that column also
    // ends as Empty.
    if (columns.isEmpty()) {
        q.status = ExportQuery::Empty;
        return q;
    }
    // A grouped plan guarantees that groupSlot is in range. If the slot is hidden, its column is
    // missing from the Group by as well, and rows are merged across groups.
    if (plan.grouped && setup.columnSlots[setup.groupSlot].show) {
        columns.prepend(plan.groupColumn);
        terms.prepend(plan.groupTerm);
        captions.prepend(plan.groupCaption);
    }

    // Every condition filters the rows before they are grouped, the grouping
    // slot's own included.
    QStringList conditions = plan.conditions;
    QVariantList params;
    const QString source = reportSource(setup, &params);
    params << plan.params;
    if (!plan.groupCondition.isEmpty()) {
        // The condition and its values both go last, which keeps the question marks and the values
        // in step.
        conditions << plan.groupCondition;
        params << plan.groupParams;
    }
    const QString list = columns.join(QLatin1Char(','));
    q.sql = QStringLiteral("select ") + list + QStringLiteral(" from ") + source;
    if (!conditions.isEmpty())
        q.sql += QStringLiteral(" Where ") + conditions.join(QStringLiteral(" AND "));
    // There are no sums in the select list, so grouping by all exported columns leaves one row for
    // each distinct combination.
    if (plan.grouped)
        q.sql += QStringLiteral(" Group by ") + terms.join(QLatin1Char(','));
    // A grouped export can only sort by its own columns: the chosen sort
    // when it is one of them, then each of them in turn. A flat one ends with
    // the report's columns, as the run does.
    QStringList order;
    if (plan.grouped) {
        // A sort column outside the export is dropped, because a grouped query cannot order by a
        // column it does not group by.
        if (!plan.sortTerm.isEmpty() && columns.contains(plan.sortColumn, Qt::CaseInsensitive))
            order << orderTerm(plan.sortTerm, engine);
        for (const QString &term : std::as_const(terms))
            if (!order.contains(orderTerm(term, engine)))
                order << orderTerm(term, engine);
    } else {
        order = rowOrder(setup, plan, engine);
    }
    if (!order.isEmpty())
        q.sql += QStringLiteral(" Order by ") + order.join(QLatin1Char(','));
    q.params = params;
    // Columns and captions run in parallel: caption i heads column i.
    q.columns = columns;
    q.captions = captions;
    q.status = ExportQuery::Ok;
    return q;
}

}
