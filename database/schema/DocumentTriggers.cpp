// The triggers that keep the document counters (DocumentRevision) and refuse
// a line without its document. Their texts are made from the schema's own
// description, so a database file's triggers compare every column its table
// has; the schema upgrade makes a database file's trigger again when its text
// differs from the one made here, and a server's function when its body does.
//
// A document's Revision is raised once per transaction, whoever writes its
// lines: the first raise marks the document as raised in this transaction and
// later writes of its header or lines leave the counter alone (each further
// update of the same header row made a save's time grow with the square of
// its lines). The marks:
//   server         a temporary table of the session, tro_raised, emptied at
//                  every commit (made by the first mark of a session);
//   database file  table RevisionRaised. A trigger cannot reach a temporary
//                  table of the connection, so the marks are rows of the file
//                  that no committed state holds: they are written only
//                  inside this program's transactions, which say so by
//                  PRAGMA defer_foreign_keys (SQLite clears it at every
//                  commit and rollback; the file has no foreign keys for it
//                  to defer), and the program removes them before each
//                  commit (ado::Connection). Any other writer raises the
//                  counter with every line, as before.
// A new document (its header inserted in this transaction) is marked at once:
// no editor can have loaded it.
//
// A document that shows another one is raised with it (the links):
//   an invoice, sales receipt, work order or transfer line taken from a sales
//   order line (OrdDetKey) raises the sales order, and so does the header of
//   an invoice, sales receipt or transfer made from it (OrdKey);
//   an item receipt line receiving a purchase order line (POrdDetKey) raises
//   the purchase order, and so does the receipt's header (POrdKey);
//   a document a return ticket links (CustomerRMAdocs) raises the ticket when
//   it is raised or deleted.
#include "core/DocumentRevision.h"
#include "database/schema/PaidDocuments.h"
#include "database/schema/Schema.h"
#include "database/schema/TriggersAside.h"

#include <QRegularExpression>

namespace Schema {

namespace {

// A line table and the document it belongs to by number.
struct LineTable
{
    const char *line;
    const char *number;       // the line's column naming its document
    const char *header;       // the document's table
    const char *headerNumber; // the document's column the line's column names
};

const LineTable kLineTables[] = {
    {"InvoiceDetail", "InvNomer", "Invoice", "InvNomer"},
    {"OrderDetail", "InvNomer", "SOrder", "InvNomer"},
    {"EstimateDetail", "InvNomer", "Estimate", "InvNomer"},
    {"POrderDetail", "POrdNomer", "POrder", "POrdNomer"},
    // An arrival of a transfer ('t') names its transfer by key in Transfer;
    // a built assembly ('m') is named by its work order (the header's
    // OrdKey), not the other way, and is written before a new work order.
    {"ReceiverDetail", "ReceiverNomer", "Receiver", "ReceiverNomer"},
    {"PaymentDetail", "PaymentNomer", "Payment", "PaymentNomer"},
    {"PaymentDetailVen", "PaymentNomer", "PaymentVen", "PaymentNomer"},
    {"CustomerRMAdocs", "RMAkey", "CustomerRMA", "InvKey"},
};

// The payment line columns whose change changes what a document was paid.
const char *const kPaidColumns[] = {"InvKey", "Payment", "PaidAmount", "Status"};

const char *const kHeaders[] = {"Invoice", "SOrder", "Estimate", "POrder", "Receiver", "Payment", "PaymentVen", "CustomerRMA"};

// A line that names a line of another document: the other line's table, its
// key column and its column naming its document.
struct LineLink
{
    const char *line;
    const char *column;     // the line's column naming the other line
    const char *otherLine;
    const char *otherKey;
    const char *otherNumber; // the other line's column naming its document
    const char *header;      // the other document's table
    const char *headerNumber;
};

const LineLink kLineLinks[] = {
    {"InvoiceDetail", "OrdDetKey", "OrderDetail", "InvDetKey", "InvNomer", "SOrder", "InvNomer"},
    {"ReceiverDetail", "POrdDetKey", "POrderDetail", "POrdDetKey", "POrdNomer", "POrder", "POrdNomer"},
};

// A header that names another document by its key.
struct HeaderLink
{
    const char *header;
    const char *column; // the header's column naming the other document
    const char *other;  // the other document's table, named by its key
    const char *when;   // for which rows of the header ("" for all), in terms of row "%1"
};

const HeaderLink kHeaderLinks[] = {
    // A work order's OrdKey names its built assembly's receipt line.
    {"Invoice", "OrdKey", "SOrder", "%1.TxnType IN (0, 1, 3)"},
    {"Receiver", "POrdKey", "POrder", ""},
};

// The columns of a return ticket's links (CustomerRMAdocs) that name a
// document, by the document's table.
struct TicketLink
{
    const char *header;
    const char *columns;
};

const TicketLink kTicketLinks[] = {
    {"Invoice", "InvKey TraKey WorKey"}, {"SOrder", "SOrdKey"},  {"Estimate", "EstKey"}, {"POrder", "POrdKey"},
    {"Receiver", "RecKey"},              {"Payment", "PayKey"},  {"PaymentVen", "PayVKey"},
};

const char *const kMarkTable = "RevisionRaised";

// Header columns whose change is no change of the document: the counters
// and the output marks a list's print or mail run sets.
bool uncounted(const QString &column)
{
    return DocumentRevision::isCounter(column) || column.compare(QLatin1String("Tobeprinted"), Qt::CaseInsensitive) == 0
        || column.compare(QLatin1String("Tobeemailed"), Qt::CaseInsensitive) == 0;
}

const QString kNoDocument = QStringLiteral("The document of this line is not in the database (another workstation may "
                                           "have deleted it): the line was not stored.");

QString L(const char *s)
{
    return QString::fromLatin1(s);
}

QString keyOf(const char *header)
{
    return table(L(header))->keyColumn();
}

// The mark of a document's raise in this transaction: whether document `key`
// of `header` has it.
QString marked(ado::Engine engine, const char *header, const QString &key)
{
    const QString h = L(header).toLower();
    if (engine == ado::Engine::PostgreSQL)
        return QStringLiteral("tro_marked('%1', %2)").arg(h, key);
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE HeaderTable = '%2' AND DocKey = %3)").arg(L(kMarkTable), h, key);
}

// Raises the Revision of the documents of `header` that `where` selects and
// that were not raised in this transaction yet (the raise marks them).
QString raise(ado::Engine engine, const char *header, const QString &where)
{
    return QStringLiteral("UPDATE %1 SET Revision = Revision + 1 WHERE %2 AND NOT %3;")
        .arg(L(header), where, marked(engine, header, L(header) + QLatin1Char('.') + keyOf(header)));
}

// On a server, statements of a trigger function: raises document `key` (an
// expression) of `header` when `when` holds and the document is not marked.
// The mark is looked at before the UPDATE: an UPDATE that changes no row
// still costs its table's indexes opened, with every line.
QString serverRaiseKey(const char *header, const QString &key, const QString &when = {})
{
    return QStringLiteral("IF %1%2 > 0 AND NOT tro_marked('%3', %2) THEN\n    UPDATE %4 SET Revision = Revision + 1 "
                          "WHERE %5 = %2;\n  END IF;")
        .arg(when.isEmpty() ? QString() : when + QStringLiteral(" AND "), key, L(header).toLower(), L(header),
             keyOf(header));
}

// The same for the document of `header` numbered `number`.
QString serverRaiseNumber(const char *header, const char *numberColumn, const QString &number)
{
    return QStringLiteral("SELECT %1 INTO doc FROM %2 WHERE %3 = %4;\n  IF FOUND THEN\n    %5\n  END IF;")
        .arg(keyOf(header), L(header), L(numberColumn), number, serverRaiseKey(header, QStringLiteral("doc")));
}

// The raises of the documents that show document row `row` of `header`
// (its header links), each when its condition holds, and when `when` does.
QString headerLinkRaises(ado::Engine engine, const char *header, const QString &row, const QString &when = {})
{
    QString s;
    for (const HeaderLink &l : kHeaderLinks) {
        if (QLatin1String(l.header) != QLatin1String(header))
            continue;
        QStringList terms;
        if (!when.isEmpty())
            terms << QStringLiteral("(%1)").arg(when);
        if (*l.when)
            terms << L(l.when).arg(row);
        if (engine == ado::Engine::PostgreSQL) {
            s += serverRaiseKey(l.other, row + QLatin1Char('.') + L(l.column), terms.join(QStringLiteral(" AND ")))
                + QStringLiteral("\n  ");
            continue;
        }
        terms.prepend(QStringLiteral("%1 = %2.%3 AND %2.%3 > 0").arg(keyOf(l.other), row, L(l.column)));
        s += raise(engine, l.other, terms.join(QStringLiteral(" AND "))) + QLatin1Char(' ');
    }
    return s;
}

// The raises of the return tickets that link document row `row` of `header`.
QString ticketRaises(ado::Engine engine, const char *header, const QString &row)
{
    for (const TicketLink &t : kTicketLinks) {
        if (QLatin1String(t.header) != QLatin1String(header))
            continue;
        QStringList terms;
        for (const QString &c : L(t.columns).split(QLatin1Char(' ')))
            terms << QStringLiteral("%1 = %2.%3").arg(c, row, keyOf(header));
        return raise(engine, "CustomerRMA",
                     QStringLiteral("InvKey IN (SELECT RMAkey FROM CustomerRMAdocs WHERE %1)")
                         .arg(terms.join(QStringLiteral(" OR "))));
    }
    return {};
}

// The raises of the documents whose lines line row `row` names (its line
// links), when `when` holds ("" for always).
QString lineLinkRaises(ado::Engine engine, const char *line, const QString &row, const QString &when = {})
{
    QString s;
    for (const LineLink &l : kLineLinks) {
        if (QLatin1String(l.line) != QLatin1String(line))
            continue;
        if (engine == ado::Engine::PostgreSQL) {
            s += QStringLiteral("IF %1.%2 > 0%3 THEN\n  SELECT h.%4 INTO doc FROM %5 h JOIN %6 o ON h.%7 = o.%8 WHERE "
                                "o.%9 = %1.%2;\n  IF FOUND THEN\n    %10\n  END IF;\nEND IF;\n")
                     .arg(row, L(l.column), when.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(when),
                          keyOf(l.header), L(l.header), L(l.otherLine), L(l.headerNumber), L(l.otherNumber), L(l.otherKey))
                     .arg(serverRaiseKey(l.header, QStringLiteral("doc")));
            continue;
        }
        s += raise(engine, l.header,
                       QStringLiteral("%1 = (SELECT %2 FROM %3 WHERE %4 = %5.%6) AND %5.%6 > 0%7")
                           .arg(L(l.headerNumber), L(l.otherNumber), L(l.otherLine), L(l.otherKey), row, L(l.column),
                                when.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(when)))
            + QLatin1Char(' ');
    }
    return s;
}

bool hasLineLinks(const char *line)
{
    for (const LineLink &l : kLineLinks)
        if (QLatin1String(l.line) == QLatin1String(line))
            return true;
    return false;
}

// "NEW.a IS NOT OLD.a OR …" over the line's link columns ("" for none).
QString lineLinkChanged(const char *line, bool server)
{
    QStringList terms;
    for (const LineLink &l : kLineLinks)
        if (QLatin1String(l.line) == QLatin1String(line))
            terms << (server ? QStringLiteral("NEW.%1 IS DISTINCT FROM OLD.%1") : QStringLiteral("NEW.%1 IS NOT OLD.%1"))
                         .arg(L(l.column));
    return terms.join(QStringLiteral(" OR "));
}

// "NEW.a IS NOT OLD.a OR NEW.b IS NOT OLD.b …" over the table's columns.
QString anyColumnChanged(const Table &t, bool headerOnly)
{
    QStringList terms;
    for (const Column &c : t.columns)
        if (c.type != Type::Key && (!headerOnly || !uncounted(c.name)))
            terms << QStringLiteral("NEW.%1 IS NOT OLD.%1").arg(c.name);
    return terms.join(QStringLiteral(" OR "));
}

// ---- database file -----------------------------------------------------

// True when the document of line row `row` (NEW, OLD or an alias) is
// stored; `yes` is the engine's true ("1" in a file's triggers, "1 = 1"
// where a server reads it too).
QString fileDocumentStored(const LineTable &l, const QString &row, const char *yes = "1")
{
    const QString stored = QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 = %3.%4)")
                               .arg(L(l.header), L(l.headerNumber), row, L(l.number));
    if (QLatin1String(l.line) != QLatin1String("ReceiverDetail"))
        return stored;
    return QStringLiteral("CASE WHEN %1.ReceiverNomer = 'm' THEN %3 WHEN %1.ReceiverNomer = 't' THEN EXISTS (SELECT 1 "
                          "FROM Invoice WHERE InvKey = %1.Transfer) ELSE %2 END")
        .arg(row, stored, L(yes));
}

// Raises the Revision of the document of line row `row`.
QString fileTouch(const LineTable &l, const QString &row, const QString &when = {})
{
    const QString extra = when.isEmpty() ? QString() : QStringLiteral(" AND ") + when;
    QString s = raise(ado::Engine::SQLite, l.header,
                      QStringLiteral("%1 = %2.%3%4").arg(L(l.headerNumber), row, L(l.number), extra));
    if (QLatin1String(l.line) == QLatin1String("ReceiverDetail"))
        s += QLatin1Char(' ')
            + raise(ado::Engine::SQLite, "Invoice",
                    QStringLiteral("%1.ReceiverNomer = 't' AND InvKey = %1.Transfer%2").arg(row, extra));
    return s;
}

// Raises the PaidRevision of the document payment line row `row` is applied
// to: a changed payment line raises its document's once, a line that moved
// to another document raises both.
QString filePaid(const char *line, const QString &row, const QString &when = {})
{
    const QString extra = when.isEmpty() ? QString() : QStringLiteral(" AND ") + when;
    QString s;
    for (const PaidDocument &p : kPaidDocuments)
        if (QLatin1String(p.line) == QLatin1String(line))
            s += QStringLiteral(" UPDATE %1 SET PaidRevision = PaidRevision + 1 WHERE %2.Payment = '%3' AND %4 = %2.InvKey%5;")
                     .arg(L(p.header), row, L(p.kind), L(p.key), extra);
    return s;
}

QString filePaidChanged()
{
    QStringList terms;
    for (const char *c : kPaidColumns)
        terms << QStringLiteral("NEW.%1 IS NOT OLD.%1").arg(L(c));
    return QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// The line now pays another document.
QString filePaidMoved()
{
    return QStringLiteral("(NEW.InvKey IS NOT OLD.InvKey OR NEW.Payment IS NOT OLD.Payment)");
}

bool paysDocuments(const char *line)
{
    for (const PaidDocument &p : kPaidDocuments)
        if (QLatin1String(p.line) == QLatin1String(line))
            return true;
    return false;
}

// The WHEN condition of a trigger whose body is `body`, a run of statements
// "UPDATE t SET c = c + 1 WHERE w;": true when one of them would change a
// row. The test reads what the statements would change (index lookups) and
// writes nothing: a line whose documents are raised already in this
// transaction then runs no body, whose UPDATEs open every index of their
// tables with each line. A body of other statements runs always.
QString fileNeeded(const QString &body)
{
    static const QRegularExpression update(QStringLiteral("UPDATE (\\w+) SET (\\w+) = \\2 \\+ 1 WHERE ([^;]*);"));
    QStringList probes;
    for (QRegularExpressionMatchIterator i = update.globalMatch(body); i.hasNext();) {
        const QRegularExpressionMatch m = i.next();
        probes << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2)").arg(m.captured(1), m.captured(3));
    }
    if (probes.isEmpty() || probes.size() != body.count(QLatin1String("UPDATE ")) || body.count(QLatin1Char(';')) != probes.size())
        return QStringLiteral("1");
    return QLatin1Char('(') + probes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// True inside this program's transactions, which keep the marks (see the top).
QString fileMarking()
{
    return QStringLiteral("(SELECT defer_foreign_keys FROM pragma_defer_foreign_keys) = 1");
}

QString fileMark(const char *header, const QString &key)
{
    return QStringLiteral("INSERT OR IGNORE INTO %1 (HeaderTable, DocKey) SELECT '%2', %3 WHERE %4;")
        .arg(L(kMarkTable), L(header).toLower(), key, fileMarking());
}

QList<Trigger> fileTriggers()
{
    QList<Trigger> out;
    const ado::Engine e = ado::Engine::SQLite;
    for (const char *h : kHeaders) {
        const Table *t = table(L(h));
        const QString key = t->keyColumn();
        const QString old = QStringLiteral("OLD.") + key;
        const QString changed = anyColumnChanged(*t, true);
        out.append({L(h) + QStringLiteral("_Revision"), L(h),
                    {QStringLiteral("CREATE TRIGGER %1_Revision AFTER UPDATE ON %1 FOR EACH ROW WHEN NEW.Revision = "
                                    "OLD.Revision AND (%2) AND NOT %5 BEGIN UPDATE %1 SET Revision = OLD.Revision + 1 "
                                    "WHERE %3 = %4 AND NOT %5; END")
                         .arg(L(h), changed, key, old, marked(e, h, old))}});
        out.append({L(h) + QStringLiteral("_Raised"), L(h),
                    {QStringLiteral("CREATE TRIGGER %1_Raised AFTER UPDATE OF Revision ON %1 FOR EACH ROW WHEN "
                                    "NEW.Revision <> OLD.Revision BEGIN %2 %3END")
                         .arg(L(h), fileMark(h, QStringLiteral("NEW.") + key), ticketRaises(e, h, QStringLiteral("NEW")))}});
        out.append({L(h) + QStringLiteral("_Inserted"), L(h),
                    {QStringLiteral("CREATE TRIGGER %1_Inserted AFTER INSERT ON %1 FOR EACH ROW BEGIN %2 %3END")
                         .arg(L(h), fileMark(h, QStringLiteral("NEW.") + key), headerLinkRaises(e, h, QStringLiteral("NEW")))}});
        const QString deleted = headerLinkRaises(e, h, QStringLiteral("OLD")) + ticketRaises(e, h, QStringLiteral("OLD"));
        if (!deleted.isEmpty())
            out.append({L(h) + QStringLiteral("_Deleted"), L(h),
                        {QStringLiteral("CREATE TRIGGER %1_Deleted AFTER DELETE ON %1 FOR EACH ROW BEGIN %2END")
                             .arg(L(h), deleted)}});
        const QString links = headerLinkRaises(e, h, QStringLiteral("OLD"));
        if (!links.isEmpty())
            out.append({L(h) + QStringLiteral("_Links"), L(h),
                        {QStringLiteral("CREATE TRIGGER %1_Links AFTER UPDATE ON %1 FOR EACH ROW WHEN %2 BEGIN %3%4END")
                             .arg(L(h), changed, links, headerLinkRaises(e, h, QStringLiteral("NEW")))}});
    }
    for (const LineTable &l : kLineTables) {
        const QString line = L(l.line);
        const Table *t = table(line);
        const QString refuse = QStringLiteral("BEGIN SELECT RAISE(ABORT, '%1'); END").arg(kNoDocument);
        out.append({line + QStringLiteral("_Line_Insert"), line,
                    {QStringLiteral("CREATE TRIGGER %1_Line_Insert BEFORE INSERT ON %1 FOR EACH ROW WHEN NOT (%2) %3")
                         .arg(line, fileDocumentStored(l, QStringLiteral("NEW")), refuse)}});
        const bool receiver = line == QLatin1String("ReceiverDetail");
        const QString moved = receiver ? QStringLiteral("(NEW.ReceiverNomer IS NOT OLD.ReceiverNomer OR NEW.Transfer IS NOT "
                                                        "OLD.Transfer)")
                                       : QStringLiteral("NEW.%1 IS NOT OLD.%1").arg(L(l.number));
        out.append({line + QStringLiteral("_Line_Number"), line,
                    {QStringLiteral("CREATE TRIGGER %1_Line_Number BEFORE UPDATE OF %2 ON %1 FOR EACH ROW WHEN %3 AND NOT "
                                    "(%4) %5")
                         .arg(line, receiver ? QStringLiteral("ReceiverNomer, Transfer") : L(l.number), moved,
                              fileDocumentStored(l, QStringLiteral("NEW")), refuse)}});
        const bool paid = paysDocuments(l.line);
        QString update = fileTouch(l, QStringLiteral("OLD"))
            + QLatin1Char(' ') + fileTouch(l, QStringLiteral("NEW"), moved);
        if (hasLineLinks(l.line))
            update += QLatin1Char(' ') + lineLinkRaises(e, l.line, QStringLiteral("OLD"))
                + lineLinkRaises(e, l.line, QStringLiteral("NEW"), lineLinkChanged(l.line, false));
        if (paid)
            update += filePaid(l.line, QStringLiteral("OLD"), filePaidChanged())
                + filePaid(l.line, QStringLiteral("NEW"), filePaidMoved());
        out.append({line + QStringLiteral("_Touch_Update"), line,
                    {QStringLiteral("CREATE TRIGGER %1_Touch_Update AFTER UPDATE ON %1 FOR EACH ROW WHEN (%2) AND %4 BEGIN "
                                    "%3 END")
                         .arg(line, anyColumnChanged(*t, false), update, fileNeeded(update))}});
        QString deleted = fileTouch(l, QStringLiteral("OLD"));
        if (hasLineLinks(l.line))
            deleted += QLatin1Char(' ') + lineLinkRaises(e, l.line, QStringLiteral("OLD"));
        if (paid)
            deleted += filePaid(l.line, QStringLiteral("OLD"));
        out.append({line + QStringLiteral("_Touch_Delete"), line,
                    {QStringLiteral("CREATE TRIGGER %1_Touch_Delete AFTER DELETE ON %1 FOR EACH ROW WHEN %3 BEGIN %2 END")
                         .arg(line, deleted, fileNeeded(deleted))}});
        QString inserted = fileTouch(l, QStringLiteral("NEW"));
        if (hasLineLinks(l.line))
            inserted += QLatin1Char(' ') + lineLinkRaises(e, l.line, QStringLiteral("NEW"));
        if (paid)
            inserted += filePaid(l.line, QStringLiteral("NEW"));
        out.append({line + QStringLiteral("_Touch_Insert"), line,
                    {QStringLiteral("CREATE TRIGGER %1_Touch_Insert AFTER INSERT ON %1 FOR EACH ROW WHEN %3 BEGIN %2 END")
                         .arg(line, inserted, fileNeeded(inserted))}});
    }
    return out;
}

// ---- server ------------------------------------------------------------

QString serverFunction(const QString &name, const QString &body)
{
    return QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$\n%2BEGIN\n%3\nEND\n$$")
        .arg(name, body.contains(QLatin1String(" INTO doc ")) ? QStringLiteral("DECLARE\n  doc integer;\n") : QString(),
             body);
}

QString serverCounted()
{
    return QStringLiteral("ARRAY['revision', 'paidrevision', 'tobeprinted', 'tobeemailed']");
}

// Locks the document of line row NEW against its deletion until the commit
// (as a foreign key would) and sets FOUND when it is stored.
QString serverFindDocument(const LineTable &l)
{
    const QString find = QStringLiteral("PERFORM 1 FROM %1 WHERE %2 = NEW.%3 FOR KEY SHARE;")
                             .arg(L(l.header), L(l.headerNumber), L(l.number));
    if (QLatin1String(l.line) != QLatin1String("ReceiverDetail"))
        return find;
    return QStringLiteral("IF NEW.ReceiverNomer = 'm' THEN\n  RETURN NEW;\nELSIF NEW.ReceiverNomer = 't' THEN\n"
                          "  PERFORM 1 FROM Invoice WHERE InvKey = NEW.Transfer FOR KEY SHARE;\nELSE\n  %1\nEND IF;")
        .arg(find);
}

QString serverTouch(const LineTable &l, const QString &row)
{
    QString s = serverRaiseNumber(l.header, l.headerNumber, row + QLatin1Char('.') + L(l.number));
    if (QLatin1String(l.line) == QLatin1String("ReceiverDetail"))
        s += QStringLiteral("\n  ") + serverRaiseKey("Invoice", row + QStringLiteral(".Transfer"),
                                                      row + QStringLiteral(".ReceiverNomer = 't'"));
    return s;
}

// The functions the triggers share: the marks of the documents raised in
// this transaction (see the top).
QStringList serverSupport()
{
    // The last document marked or found marked is also kept in a setting of
    // the transaction: the lines of one document ask for it one after another.
    return {QStringLiteral("CREATE OR REPLACE FUNCTION tro_marked(header text, doc integer) RETURNS boolean LANGUAGE plpgsql "
                           "AS $$\nBEGIN\nIF current_setting('tro.marked', true) = header || ':' || doc THEN\n  RETURN true;\n"
                           "END IF;\nIF to_regclass('pg_temp.tro_raised') IS NULL THEN\n  RETURN false;\nEND IF;\n"
                           "IF EXISTS (SELECT 1 FROM pg_temp.tro_raised WHERE HeaderTable = header AND DocKey = doc) THEN\n"
                           "  PERFORM set_config('tro.marked', header || ':' || doc, true);\n  RETURN true;\nEND IF;\n"
                           "RETURN false;\nEND\n$$"),
            QStringLiteral("CREATE OR REPLACE FUNCTION tro_mark(header text, doc integer) RETURNS void LANGUAGE plpgsql AS "
                           "$$\nBEGIN\nIF to_regclass('pg_temp.tro_raised') IS NULL THEN\n  CREATE TEMPORARY TABLE tro_raised "
                           "(HeaderTable text NOT NULL, DocKey integer NOT NULL, PRIMARY KEY (HeaderTable, DocKey)) ON "
                           "COMMIT DELETE ROWS;\nEND IF;\nINSERT INTO pg_temp.tro_raised (HeaderTable, DocKey) VALUES "
                           "(header, doc) ON CONFLICT DO NOTHING;\nPERFORM set_config('tro.marked', header || ':' || doc, "
                           "true);\nEND\n$$")};
}

QString serverPaid(const char *line, const QString &row)
{
    QStringList s;
    for (const PaidDocument &p : kPaidDocuments)
        if (QLatin1String(p.line) == QLatin1String(line))
            s << QStringLiteral("IF %1.Payment = '%2' THEN UPDATE %3 SET PaidRevision = PaidRevision + 1 WHERE %4 = %1.InvKey; "
                                "END IF;")
                     .arg(row, L(p.kind), L(p.header), L(p.key));
    return s.join(QStringLiteral("\n  "));
}

QString serverChanged()
{
    return QStringLiteral("(to_jsonb(NEW) - %1) IS DISTINCT FROM (to_jsonb(OLD) - %1)").arg(serverCounted());
}

QList<Trigger> serverTriggers()
{
    QList<Trigger> out;
    const ado::Engine e = ado::Engine::PostgreSQL;
    // One function for every header: the table's key column by its name.
    QString keys;
    for (const char *h : kHeaders)
        keys += QStringLiteral(" WHEN '%1' THEN '%2'").arg(L(h).toLower(), keyOf(h).toLower());
    const QString revision = QStringLiteral("tro_revision");
    const QString revisionFunction = serverFunction(
        revision, QStringLiteral("IF NEW.Revision <> OLD.Revision THEN\n  PERFORM tro_mark(TG_TABLE_NAME, (to_jsonb(NEW) ->> "
                                 "(CASE TG_TABLE_NAME%1 END))::integer);\nELSIF %2 AND NOT tro_marked(TG_TABLE_NAME, "
                                 "(to_jsonb(NEW) ->> (CASE TG_TABLE_NAME%1 END))::integer) THEN\n  NEW.Revision := "
                                 "OLD.Revision + 1;\n  PERFORM tro_mark(TG_TABLE_NAME, (to_jsonb(NEW) ->> (CASE "
                                 "TG_TABLE_NAME%1 END))::integer);\nEND IF;\nRETURN NEW;")
                      .arg(keys, serverChanged()));
    for (const char *h : kHeaders) {
        out.append({L(h) + QStringLiteral("_Revision"), L(h),
                    {revisionFunction, QStringLiteral("CREATE TRIGGER %1_Revision BEFORE UPDATE ON %1 FOR EACH ROW EXECUTE "
                                                      "FUNCTION %2()")
                                           .arg(L(h), revision)}});
        const QString lower = L(h).toLower();
        const QString key = keyOf(h);
        const QString tickets = ticketRaises(e, h, QStringLiteral("NEW"));
        if (!tickets.isEmpty()) {
            const QString raised = QStringLiteral("tro_raised_") + lower;
            out.append({L(h) + QStringLiteral("_Raised"), L(h),
                        {serverFunction(raised, tickets + QStringLiteral("\nRETURN NULL;")),
                         QStringLiteral("CREATE TRIGGER %1_Raised AFTER UPDATE ON %1 FOR EACH ROW WHEN (NEW.Revision <> "
                                        "OLD.Revision) EXECUTE FUNCTION %2()")
                             .arg(L(h), raised)}});
        }
        QString body = QStringLiteral("IF TG_OP = 'INSERT' THEN\n  PERFORM tro_mark('%1', NEW.%2);\n  %3\n")
                           .arg(lower, key, headerLinkRaises(e, h, QStringLiteral("NEW")));
        body += QStringLiteral("ELSIF TG_OP = 'DELETE' THEN\n  %1%2\n")
                    .arg(headerLinkRaises(e, h, QStringLiteral("OLD")), ticketRaises(e, h, QStringLiteral("OLD")));
        const QString links = headerLinkRaises(e, h, QStringLiteral("OLD"));
        if (!links.isEmpty())
            body += QStringLiteral("ELSIF %1 THEN\n  %2%3\n").arg(serverChanged(), links, headerLinkRaises(e, h, QStringLiteral("NEW")));
        body += QStringLiteral("END IF;\nRETURN NULL;");
        const QString written = QStringLiteral("tro_written_") + lower;
        out.append({L(h) + QStringLiteral("_Written"), L(h),
                    {serverFunction(written, body),
                     QStringLiteral("CREATE TRIGGER %1_Written AFTER INSERT OR UPDATE OR DELETE ON %1 FOR EACH ROW EXECUTE "
                                    "FUNCTION %2()")
                         .arg(L(h), written)}});
    }
    for (const LineTable &l : kLineTables) {
        const QString line = L(l.line);
        const bool receiver = line == QLatin1String("ReceiverDetail");
        const QString same = receiver ? QStringLiteral("NEW.ReceiverNomer IS NOT DISTINCT FROM OLD.ReceiverNomer AND "
                                                       "NEW.Transfer IS NOT DISTINCT FROM OLD.Transfer")
                                      : QStringLiteral("NEW.%1 IS NOT DISTINCT FROM OLD.%1").arg(L(l.number));
        const QString check = QStringLiteral("tro_line_") + line.toLower();
        out.append({line + QStringLiteral("_Line"), line,
                    {serverFunction(check, QStringLiteral("IF TG_OP = 'UPDATE' AND %1 THEN\n  RETURN NEW;\nEND IF;\n%2\n"
                                                          "IF NOT FOUND THEN\n  RAISE EXCEPTION '%3';\nEND IF;\nRETURN NEW;")
                                               .arg(same, serverFindDocument(l), kNoDocument)),
                     QStringLiteral("CREATE TRIGGER %1_Line BEFORE INSERT OR UPDATE ON %1 FOR EACH ROW EXECUTE FUNCTION "
                                    "%2()")
                         .arg(line, check)}});
        const bool paid = paysDocuments(l.line);
        const QString touch = QStringLiteral("tro_touch_") + line.toLower();
        QString body = QStringLiteral(
            "IF TG_OP = 'UPDATE' AND to_jsonb(NEW) = to_jsonb(OLD) THEN\n  RETURN NULL;\nEND IF;\n");
        body += QStringLiteral("IF TG_OP <> 'INSERT' THEN\n  %1\nEND IF;\n").arg(serverTouch(l, QStringLiteral("OLD")));
        body += QStringLiteral("IF TG_OP = 'INSERT' OR (TG_OP = 'UPDATE' AND NOT (%1)) THEN\n  %2\nEND IF;\n")
                    .arg(same, serverTouch(l, QStringLiteral("NEW")));
        if (hasLineLinks(l.line)) {
            body += QStringLiteral("IF TG_OP <> 'INSERT' THEN\n  %1\nEND IF;\n").arg(lineLinkRaises(e, l.line, QStringLiteral("OLD")));
            body += QStringLiteral("IF TG_OP = 'INSERT' OR (TG_OP = 'UPDATE' AND (%1)) THEN\n  %2\nEND IF;\n")
                        .arg(lineLinkChanged(l.line, true), lineLinkRaises(e, l.line, QStringLiteral("NEW")));
        }
        if (paid) {
            QStringList oldCols, newCols;
            for (const char *c : kPaidColumns) {
                oldCols << QStringLiteral("OLD.") + L(c);
                newCols << QStringLiteral("NEW.") + L(c);
            }
            const QString paidChanged = QStringLiteral("TG_OP <> 'UPDATE' OR ROW(%1) IS DISTINCT FROM ROW(%2)")
                                            .arg(newCols.join(QStringLiteral(", ")), oldCols.join(QStringLiteral(", ")));
            body += QStringLiteral("IF TG_OP <> 'INSERT' AND (%1) THEN\n  %2\nEND IF;\n")
                        .arg(paidChanged, serverPaid(l.line, QStringLiteral("OLD")));
            const QString paidMoved = QStringLiteral("TG_OP = 'INSERT' OR ROW(NEW.InvKey, NEW.Payment) IS DISTINCT FROM "
                                                     "ROW(OLD.InvKey, OLD.Payment)");
            body += QStringLiteral("IF TG_OP <> 'DELETE' AND (%1) THEN\n  %2\nEND IF;\n")
                        .arg(paidMoved, serverPaid(l.line, QStringLiteral("NEW")));
        }
        body += QStringLiteral("RETURN NULL;");
        out.append({line + QStringLiteral("_Touch"), line,
                    {serverFunction(touch, body),
                     QStringLiteral("CREATE TRIGGER %1_Touch AFTER INSERT OR UPDATE OR DELETE ON %1 FOR EACH ROW EXECUTE "
                                    "FUNCTION %2()")
                         .arg(line, touch)}});
    }
    return out;
}

}

QStringList triggerSupport(ado::Engine engine)
{
    if (engine == ado::Engine::PostgreSQL)
        return serverSupport();
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (HeaderTable VARCHAR(20) NOT NULL, DocKey INTEGER NOT NULL, "
                           "PRIMARY KEY (HeaderTable, DocKey)) WITHOUT ROWID")
                .arg(L(kMarkTable))};
}

QString raisedMarksTable()
{
    return L(kMarkTable);
}

QList<Trigger> triggers(ado::Engine engine)
{
    return (engine == ado::Engine::PostgreSQL ? serverTriggers() : fileTriggers()) + appliedDocumentTriggers(engine);
}

QList<Trigger> lineTriggers(ado::Engine engine)
{
    QList<Trigger> out;
    for (const Trigger &t : triggers(engine))
        if (t.name.contains(QLatin1String("_Line")))
            out << t;
    return out;
}

}

namespace Schema {

namespace {

QString lower(const char *s)
{
    return L(s).toLower();
}

}

TriggersAside::TriggersAside(ado::Connection &connection, const QStringList &tables, Lines lines, Set set)
    : m_c(connection), m_lines(lines), m_set(set)
{
    if (m_c.transactionDepth() == 0)
        throw ado::Error(QStringLiteral("The document triggers are set aside only inside a transaction."),
                         QStringLiteral("TriggersAside"));
    for (const QString &t : tables)
        m_tables.insert(t.toLower());
    const ado::Engine engine = m_c.engine();
    const bool server = engine == ado::Engine::PostgreSQL;

    // The document triggers of the tables, among those the database has
    // (and, on a server, has enabled).
    QHash<QString, QString> ours; // name, lower case → table
    for (const Trigger &t : set == Set::Documents ? triggers(engine) : lineTriggers(engine))
        if (involves(t.table))
            ours.insert(t.name.toLower(), t.table);
    const ado::QueryResult r = m_c.query(
        server ? QStringLiteral("SELECT t.tgname, '' FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN "
                                "pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND NOT "
                                "t.tgisinternal AND t.tgenabled <> 'D' ORDER BY t.tgname")
               : QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name"));
    for (qsizetype i = 0; i < r.rows; ++i) {
        const QString name = r.value(i, 0).toString();
        const auto it = ours.constFind(name.toLower());
        if (it != ours.constEnd())
            m_aside.append({name, *it, r.value(i, 1).toString()});
    }
    if (m_aside.isEmpty())
        return;

    // Set aside first, then the keys read: on a server the lock the disabling
    // takes keeps other writers out from here on, so that every row above
    // these keys is this write's own.
    for (const Aside &a : std::as_const(m_aside))
        m_c.executeScript(server ? QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER %2").arg(a.table, a.name)
                                 : QStringLiteral("DROP TRIGGER %1").arg(a.name));
    QStringList keyed;
    for (const char *h : kHeaders)
        keyed << L(h);
    for (const LineTable &l : kLineTables)
        keyed << L(l.line);
    // A server numbers new rows from each table's sequence, which is past
    // every stored key as long as keys come from it; a row stored with a
    // key of its own beyond the sequence counts as written now.
    QStringList maxima;
    for (const QString &t : std::as_const(keyed)) {
        const QString key = table(t)->keyColumn();
        maxima << (server ? QStringLiteral("(SELECT LEAST(COALESCE(MAX(%1), 0), COALESCE(pg_sequence_last_value(CAST("
                                           "pg_get_serial_sequence('%3', '%4') AS regclass)), 0)) FROM %2)")
                                .arg(key, t, t.toLower(), key.toLower())
                          : QStringLiteral("(SELECT COALESCE(MAX(%1), 0) FROM %2)").arg(key, t));
    }
    const ado::QueryResult m = m_c.query(QStringLiteral("SELECT ") + maxima.join(QStringLiteral(", ")));
    for (qsizetype i = 0; i < keyed.size(); ++i)
        m_before.insert(keyed.at(i).toLower(), m.rows > 0 ? m.value(0, int(i)).toLongLong() : 0);
}

bool TriggersAside::involves(const QString &table) const
{
    return m_tables.isEmpty() || m_tables.contains(table.toLower());
}

void TriggersAside::changed(const QString &header, qint64 key)
{
    m_changed[header.toLower()].insert(key);
}

void TriggersAside::settle()
{
    if (m_settled)
        return;
    m_settled = true;
    if (m_aside.isEmpty())
        return;
    const ado::Engine engine = m_c.engine();
    const bool server = engine == ado::Engine::PostgreSQL;
    for (const Aside &a : std::as_const(m_aside))
        m_c.executeScript(server ? QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER %2").arg(a.table, a.name) : a.text);

    const auto before = [&](const char *t) { return QString::number(m_before.value(lower(t))); };
    const auto newRows = [&](const char *t) {
        return QStringLiteral("%1 > %2").arg(keyOf(t), before(t));
    };

    if (m_lines == Lines::MustHaveDocument) {
        for (const LineTable &l : kLineTables) {
            if (!involves(L(l.line)))
                continue;
            const ado::QueryResult orphan = m_c.query(QStringLiteral("SELECT 1 FROM %1 l WHERE l.%2 AND NOT (%3) LIMIT 1")
                                                          .arg(L(l.line), newRows(l.line),
                                                               fileDocumentStored(l, QStringLiteral("l"), "1 = 1")));
            if (orphan.rows > 0)
                throw ado::Error(kNoDocument, QStringLiteral("TriggersAside"));
        }
    }
    if (m_set == Set::LineChecks)
        return; // the counting triggers counted

    for (const char *h : kHeaders) {
        QStringList why;
        for (const LineTable &l : kLineTables) {
            if (!involves(L(l.line)))
                continue;
            if (QLatin1String(l.header) == QLatin1String(h))
                why << QStringLiteral("%1 IN (SELECT %2 FROM %3 WHERE %4)")
                           .arg(L(l.headerNumber), L(l.number), L(l.line), newRows(l.line));
            if (QLatin1String(l.line) == QLatin1String("ReceiverDetail") && QLatin1String(h) == QLatin1String("Invoice"))
                why << QStringLiteral("InvKey IN (SELECT Transfer FROM ReceiverDetail WHERE ReceiverNomer = 't' AND %1)")
                           .arg(newRows(l.line));
        }
        for (const HeaderLink &k : kHeaderLinks)
            if (QLatin1String(k.other) == QLatin1String(h) && involves(L(k.header)))
                why << QStringLiteral("%1 IN (SELECT %2 FROM %3 n WHERE n.%4%5)")
                           .arg(keyOf(h), L(k.column), L(k.header), newRows(k.header),
                                *k.when ? QStringLiteral(" AND ") + L(k.when).arg(QStringLiteral("n")) : QString());
        for (const LineLink &k : kLineLinks)
            if (QLatin1String(k.header) == QLatin1String(h) && involves(L(k.line)))
                why << QStringLiteral("%1 IN (SELECT o.%2 FROM %3 o JOIN %4 n ON o.%5 = n.%6 WHERE n.%7)")
                           .arg(L(k.headerNumber), L(k.otherNumber), L(k.otherLine), L(k.line), L(k.otherKey),
                                L(k.column), newRows(k.line));
        const QSet<qint64> changed = m_changed.value(lower(h));
        if (!changed.isEmpty()) {
            QStringList keys;
            for (qint64 k : changed)
                keys << QString::number(k);
            keys.sort();
            why << QStringLiteral("%1 IN (%2)").arg(keyOf(h), keys.join(QLatin1Char(',')));
        }
        if (why.isEmpty())
            continue;
        m_c.executeScript(raise(engine, h,
                                QStringLiteral("%1 <= %2 AND (%3)")
                                    .arg(keyOf(h), before(h), why.join(QStringLiteral(" OR "))))
                              .chopped(1));
    }

    for (const PaidDocument &p : kPaidDocuments)
        if (involves(L(p.line)))
            m_c.executeScript(QStringLiteral("UPDATE %1 SET PaidRevision = PaidRevision + 1 WHERE %2 <= %3 AND %2 IN (SELECT "
                                             "InvKey FROM %4 WHERE Payment = '%5' AND %6)")
                                  .arg(L(p.header), L(p.key), before(p.header), L(p.line), L(p.kind), newRows(p.line)));
}

}
