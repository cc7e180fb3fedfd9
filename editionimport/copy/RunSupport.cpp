/*
 * Carries the state and the services that a copy run works through: step and row counting, list
 * rows found or added by name, the company row, bar codes and the transaction around it all. The
 * name cache and the bar code set live in the RunState, so they hold for one run on one
 * destination. inTransaction puts the step last set on that same state into the error it raises,
 * so a step has to be set before its work begins.
 */
#include "editionimport/copy/RunSupport.h"

#include "database/schema/Schema.h"
#include "database/schema/TriggersAside.h"
#include "platform/ado/Transaction.h"

namespace EditionImport {

void RunState::beginStep(int number, const QString &text)
{
    // Recorded even when nobody listens to progress, since inTransaction reads it for its error.
    step = number;
    if (options.progress)
        options.progress(number, text);
}

void RunState::row()
{
    // The counter runs on from step to step: after 499 rows in one step, the first row of the next
    // one reports.
    if (++m_rows % 500 == 0 && options.progress)
        options.progress(step, {});
}

int RunState::findOrAdd(const QString &table, const QString &column, const QVariant &value)
{
    const QString name = nzText(value).toString().trimmed();
    if (name.isEmpty())
        return 0;
    // The column is not part of the key, so within a run a table is to be looked up by one column.
    const QString cacheKey = table + u'\n' + name.toLower();
    auto it = m_found.constFind(cacheKey);
    if (it != m_found.constEnd())
        return *it;
    TableWriter w(dest, table);
    // The lowest key wins when several rows hold the name.
    const QVariant found = dest.scalar(QStringLiteral("select %1 from %2 where %3=? order by %1")
                                           .arg(w.keyColumn(), table, column),
                                       {name});
    int key = found.isNull() ? 0 : found.toInt();
    if (!key) {
        DestRow r(w);
        r.set(column, name);
        key = w.insert(r);
    }
    m_found.insert(cacheKey, key);
    return key;
}

void RunState::writeCompany(const SourceTable &company, const QStringList &textColumns, const QStringList &plainColumns,
                            bool withAdmin)
{
    if (company.rows.empty())
        return;
    const QVariantList &src = company.rows.front();
    TableWriter w(dest, QStringLiteral("Company"));
    DestRow r(w);
    for (const QString &c : textColumns)
        if (w.column(c) >= 0 && company.column(c) >= 0)
            r.set(c, text(company.value(src, c)));
    for (const QString &c : plainColumns)
        if (w.column(c) >= 0 && company.column(c) >= 0)
            r.set(c, company.value(src, c));
    if (withAdmin) {
        r.set(QStringLiteral("AdminName"), text(company.value(src, QStringLiteral("AdminName"))));
        r.set(QStringLiteral("AdminPwd"),
              storedAdminPassword(nzText(company.value(src, QStringLiteral("AdminPwd"))).toString()));
    }
    r.set(QStringLiteral("DateEdit"), options.now);
    const QVariant first = dest.scalar(QStringLiteral("select CompanyKey from Company order by CompanyKey"));
    if (first.isNull())
        w.insert(r);
    else
        w.update(first.toInt(), r);
}

void RunState::keepBarCodeOnce(const TableWriter &items, DestRow &row)
{
    const int code = items.column(QStringLiteral("ProductCode"));
    if (code < 0 || !row.isSet(code))
        return;
    const QString text = row.value(code).isNull() ? QString() : row.value(code).toString();
    if (text.isEmpty())
        return;
    if (!m_barCodesRead) {
        // Read once, at the first item with a code; codes let through later are added to the set
        // in memory.
        const ado::QueryResult r = dest.query(QStringLiteral("SELECT ProductCode FROM Product WHERE ProductCode <> ''"));
        for (qsizetype i = 0; i < r.rows; ++i)
            m_barCodes.insert(r.value(i, 0).toString().toCaseFolded());
        m_barCodesRead = true;
    }
    // Case is ignored, so "ab1" and "AB1" are one code: the first item keeps it, the second is
    // written with an empty one.
    if (!m_barCodes.contains(text.toCaseFolded())) {
        m_barCodes.insert(text.toCaseFolded());
        return;
    }
    row.set(code, QStringLiteral(""));
    const int name = items.column(QStringLiteral("FullName"));
    const QString item = name >= 0 && row.isSet(name) ? row.value(name).toString() : QString();
    if (options.barCodesLeftOut)
        options.barCodesLeftOut->append(QStringLiteral("%1 (%2)").arg(item, text));
}

void inTransaction(RunState &state, const std::function<void()> &body, Schema::TriggersAside::Set aside)
{
    try {
        // Declared before the triggers object, so on an exception the triggers object is destroyed
        // first and the transaction after it, both before a catch block runs.
        ado::Transaction transaction(state.dest);
        // The document triggers are set aside for the copy: they would check
        // and count every line, one at a time. A source may hold lines whose
        // document is gone (older versions left some): they are copied as
        // they are. The documents the destination held before that the copy
        // adds lines to or pays are raised when it ends; the triggers are
        // made again before the commit (a failed copy rolls both back).
        Schema::TriggersAside triggers(state.dest, {}, Schema::TriggersAside::Lines::AsTheyCome, aside);
        body();
        triggers.settle();
        transaction.commit();
    } catch (const RunError &) {
        // Already carries its own step, which must not be replaced by the state's.
        throw;
    } catch (const std::exception &e) {
        throw RunError(QString::fromUtf8(e.what()), state.step);
    }
}

}
