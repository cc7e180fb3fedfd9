/*
 * Finds Template rows by kind or by name and writes the built-in default where one is needed. The
 * inserting functions go through locked() and look the row up inside the lock, so that two
 * workstations cannot both add it. A returned key of 0 means that no row was found or written.
 * designerStart picks its row by the same names but stores nothing, leaving that to the designer's
 * save.
 */
#include "templates/store/TemplateStore.h"
#include "platform/ado/Transaction.h"

#include "templates/defaults/DefaultLayouts.h"

#include "core/Module1.h"
#include "platform/ado/Connection.h"

#include <QVariant>

namespace {

// Rows for the RMA ticket and the statement are found by TemplateName, so a renamed row is no
// longer found and the next ensure call adds a new one.
const QString RmaTemplateName = QStringLiteral("RMA template");
const QString StatementName = QStringLiteral("Customer statement");


bool isServer(ado::Connection &c) { return c.engine() == ado::Engine::PostgreSQL; }

// Runs work in a transaction that no other workstation's write interleaves
// with: BEGIN IMMEDIATE takes the write lock of a database file; on a server
// the table lock conflicts with itself and with every write, but not with
// reading.
template<typename F>
auto locked(ado::Connection &c, F work)
{
    {
        ado::Transaction transaction(c);
        // The lock is held until the transaction ends, so it is taken inside the transaction and
        // before work() looks anything up.
        if (isServer(c))
            c.Execute(QStringLiteral("LOCK TABLE Template IN SHARE ROW EXCLUSIVE MODE"));
        auto result = work();
        transaction.commit();
        // Returned after the commit, so a key reaches the caller once its row is stored; an
        // exception from work() skips the commit.
        return result;
    }
}

qint32 insertTemplate(ado::Connection &c, const QString &formName, const QString &name, const QVariant &print,
                      const QVariant &screen)
{
    // A Null screen text stays unset, as the statement and RMA rows have it.
    const QString sql = QStringLiteral(
        "insert into Template (FormName, TemplateName, TemplatePrint, TemplateScreen, Inactive) "
        "values (?, ?, ?, ?, 0)");
    const QVariantList params{formName, name, print, screen};
    if (isServer(c))
        return c.scalar(sql + QStringLiteral(" RETURNING PKey"), params).toInt();
    c.Execute(sql, params);
    return qint32(c.lastInsertRowId());
}

// Inactive rows do not count, so a kind whose templates are all inactive is given its default
// again.
bool hasActive(ado::Connection &c, const QString &formName)
{
    return c.query(QStringLiteral("select PKey from Template where Inactive=0 and FormName=? limit 1"), {formName})
               .rows > 0;
}

qint32 firstByName(ado::Connection &c, const QString &name)
{
    const ado::QueryResult r =
        c.query(QStringLiteral("select PKey from Template where TemplateName=? order by PKey limit 1"), {name});
    return r.rows > 0 ? r.value(0, 0).toInt() : 0;
}

// Writes the default of a kind when the kind has no active template.
qint32 writeDefaultIfNone(const Templates::DefaultTemplate &d)
{
    ado::Connection &c = *Module1::RequireConnection();
    const QString formName = QString::fromLatin1(d.formName);
    // A first look without the lock: when a template exists already, other writers are not held
    // up.
    if (hasActive(c, formName))
        return 0;
    // Built before the lock is taken: the texts take a moment to build.
    const QString print = d.print();
    const QString screen = d.screen ? d.screen() : QString(QLatin1String(""));
    return locked(c, [&]() -> qint32 {
        if (hasActive(c, formName))
            return 0; // another workstation wrote it meanwhile
        return insertTemplate(c, formName, QString::fromLatin1(d.templateName), print, screen);
    });
}

// Null and an empty text both count as no layout.
bool blank(const QVariant &v) { return v.isNull() || v.toString().isEmpty(); }

}

namespace Templates {

qint32 ensureComboDefault(const QString &formName)
{
    const DefaultTemplate *d = comboDefault(formName);
    return d ? writeDefaultIfNone(*d) : 0;
}

QList<TemplateEntry> comboTemplates(const QString &formName)
{
    // The returned key is not needed, as the query below reads a newly written row too.
    ensureComboDefault(formName);
    const ado::QueryResult r = Module1::RequireConnection()->query(
        // A template without a name stands first on both engines.
        QStringLiteral("select PKey, TemplateName from Template where Inactive=0 and FormName=? "
                       "Order by case when TemplateName is null then 0 else 1 end, TemplateName, PKey"),
        {formName});
    QList<TemplateEntry> out;
    out.reserve(r.rows);
    for (qsizetype i = 0; i < r.rows; ++i) {
        const QVariant name = r.value(i, 1);
        out.append({r.value(i, 0).toInt(), name.isNull() ? QString() : name.toString()});
    }
    return out;
}

qint32 ensurePosReceiptTemplate()
{
    return writeDefaultIfNone(*comboDefault(u"SaleReceipt"));
}

qint32 ensureRmaTemplate(const QString &kindText)
{
    ado::Connection &c = *Module1::RequireConnection();
    // Inactive rows are accepted and the lowest key wins. kindText matters just for a new row.
    if (const qint32 key = firstByName(c, RmaTemplateName))
        return key;
    const QString print = ModuleSQL::DefaultRMALayout();
    return locked(c, [&]() -> qint32 {
        if (const qint32 key = firstByName(c, RmaTemplateName))
            return key;
        return insertTemplate(c, kindText, RmaTemplateName, print, QVariant());
    });
}

qint32 ensureStatementTemplate()
{
    ado::Connection &c = *Module1::RequireConnection();
    const QString print = ModuleSQL::DefaultCustomerStatementLayout();
    // There is no look-up before the lock, since an existing row may need its layout filled in as
    // well.
    return locked(c, [&]() -> qint32 {
        const ado::QueryResult r = c.query(
            QStringLiteral("select PKey, TemplatePrint from Template where TemplateName=? order by PKey limit 1"),
            {StatementName});
        if (r.rows == 0)
            return insertTemplate(c, StatementName, StatementName, print, QVariant());
        const qint32 key = r.value(0, 0).toInt();
        // A layout with text in it is left alone, so the user's edits survive.
        if (blank(r.value(0, 1)))
            c.Execute(QStringLiteral("update Template set TemplatePrint=? where PKey=?"), {print, key});
        return key;
    });
}

DesignerStart designerStart(const QString &formName)
{
    DesignerStart s;
    s.formName = formName;
    const bool statement = formName == StatementName;
    const bool rma = formName == QLatin1String("CustomerRMA");
    if (!statement && !rma)
        return s;
    s.templateName = statement ? StatementName : RmaTemplateName;
    const ado::QueryResult r = Module1::RequireConnection()->query(
        QStringLiteral("select PKey, FormName, TemplatePrint from Template where TemplateName=? order by PKey limit 1"),
        {s.templateName});
    if (r.rows > 0) {
        s.key = r.value(0, 0).toInt();
        // The stored FormName replaces the argument: an RMA row carries the kindText it was added
        // with, which may differ from CustomerRMA.
        s.formName = r.value(0, 1).toString();
        s.print = r.value(0, 2).toString();
        // An RMA row with an empty layout is returned as it is, as ensureRmaTemplate does not fill
        // it either.
        if (statement && blank(r.value(0, 2))) {
            s.print = ModuleSQL::DefaultCustomerStatementLayout();
            s.printFromDefault = true;
        }
        return s;
    }
    // s.key is still 0 here, which makes saveDesign insert the row.
    s.print = statement ? ModuleSQL::DefaultCustomerStatementLayout() : ModuleSQL::DefaultRMALayout();
    s.printFromDefault = true;
    return s;
}

}

namespace Module1 {

qint32 FindTemplateKeyByFormName(const QString &formName)
{
    const ado::QueryResult r = Module1::RequireConnection()->query(
        QStringLiteral("select PKey from Template where FormName=? order by PKey limit 1"), {formName});
    return r.rows > 0 ? r.value(0, 0).toInt() : 0;
}

}
