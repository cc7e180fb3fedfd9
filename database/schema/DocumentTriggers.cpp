// The triggers that keep the document counters (DocumentRevision) and refuse
// a line without its document, and a payment line that applies a document
// that is not stored. Their texts are made from the schema's own
// description, so a database file's triggers compare every column its table
// has; the schema upgrade makes a database file's trigger again when its text
// differs from the one made here.
#include "core/DocumentRevision.h"
#include "database/schema/Schema.h"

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

// The documents a payment line is applied to, by the line's kind.
struct PaidDocument
{
    const char *line;
    const char *kind; // the line's Payment
    const char *header;
    const char *key;
};

const PaidDocument kPaidDocuments[] = {
    {"PaymentDetail", "Invoice", "Invoice", "InvKey"},
    {"PaymentDetail", "Order", "SOrder", "InvKey"},
    {"PaymentDetailVen", "Receive", "Receiver", "ReceiverKey"},
    {"PaymentDetailVen", "POrder", "POrder", "POrdKey"},
};

// The payment line columns whose change changes what a document was paid.
const char *const kPaidColumns[] = {"InvKey", "Payment", "PaidAmount", "Status"};

const char *const kHeaders[] = {"Invoice", "SOrder", "Estimate", "POrder", "Receiver", "Payment", "PaymentVen", "CustomerRMA"};

// Header columns whose change is no change of the document: the counters
// and the output marks a list's print or mail run sets.
bool uncounted(const QString &column)
{
    return DocumentRevision::isCounter(column) || column.compare(QLatin1String("Tobeprinted"), Qt::CaseInsensitive) == 0
        || column.compare(QLatin1String("Tobeemailed"), Qt::CaseInsensitive) == 0;
}

const QString kNoDocument = QStringLiteral("The document of this line is not in the database (another workstation may "
                                           "have deleted it): the line was not stored.");

const QString kNoAppliedDocument = QStringLiteral("The document this payment line applies is not in the database "
                                                  "(another workstation may have deleted it): the line was not stored.");

QString L(const char *s)
{
    return QString::fromLatin1(s);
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

// True (1) when the document of line row `row` (NEW or OLD) is stored.
QString fileDocumentStored(const LineTable &l, const QString &row)
{
    const QString stored = QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 = %3.%4)")
                               .arg(L(l.header), L(l.headerNumber), row, L(l.number));
    if (QLatin1String(l.line) != QLatin1String("ReceiverDetail"))
        return stored;
    return QStringLiteral("CASE WHEN %1.ReceiverNomer = 'm' THEN 1 WHEN %1.ReceiverNomer = 't' THEN EXISTS (SELECT 1 "
                          "FROM Invoice WHERE InvKey = %1.Transfer) ELSE %2 END")
        .arg(row, stored);
}

// Raises the Revision of the document of line row `row`.
QString fileTouch(const LineTable &l, const QString &row, const QString &when = {})
{
    const QString extra = when.isEmpty() ? QString() : QStringLiteral(" AND ") + when;
    QString s = QStringLiteral("UPDATE %1 SET Revision = Revision + 1 WHERE %2 = %3.%4%5;")
                    .arg(L(l.header), L(l.headerNumber), row, L(l.number), extra);
    if (QLatin1String(l.line) == QLatin1String("ReceiverDetail"))
        s += QStringLiteral(" UPDATE Invoice SET Revision = Revision + 1 WHERE %1.ReceiverNomer = 't' AND InvKey = "
                            "%1.Transfer%2;")
                 .arg(row, extra);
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

// True (1) when the document payment line NEW applies is stored, or the
// line applies none (no key, or a kind that names no document).
QString fileAppliedStored(const char *line)
{
    QString cases;
    for (const PaidDocument &p : kPaidDocuments)
        if (QLatin1String(p.line) == QLatin1String(line))
            cases += QStringLiteral(" WHEN NEW.Payment = '%1' THEN EXISTS (SELECT 1 FROM %2 WHERE %3 = NEW.InvKey)")
                         .arg(L(p.kind), L(p.header), L(p.key));
    return QStringLiteral("CASE WHEN NEW.InvKey IS NULL OR NEW.InvKey <= 0 THEN 1%1 ELSE 1 END").arg(cases);
}

// A payment line applies only a stored document: refused on insert and when
// it is moved to another document.
QList<Trigger> fileAppliedTriggers(const char *line)
{
    const QString l = L(line);
    const QString raise = QStringLiteral("BEGIN SELECT RAISE(ABORT, '%1'); END").arg(kNoAppliedDocument);
    return {{l + QStringLiteral("_Line_Applied_Insert"), l,
             {QStringLiteral("CREATE TRIGGER %1_Line_Applied_Insert BEFORE INSERT ON %1 FOR EACH ROW WHEN NOT (%2) %3")
                  .arg(l, fileAppliedStored(line), raise)}},
            {l + QStringLiteral("_Line_Applied_Update"), l,
             {QStringLiteral("CREATE TRIGGER %1_Line_Applied_Update BEFORE UPDATE OF InvKey, Payment ON %1 FOR EACH ROW "
                             "WHEN %2 AND NOT (%3) %4")
                  .arg(l, filePaidMoved(), fileAppliedStored(line), raise)}}};
}

QList<Trigger> fileTriggers()
{
    QList<Trigger> out;
    for (const char *h : kHeaders) {
        const Table *t = table(L(h));
        const QString key = t->keyColumn();
        out.append({L(h) + QStringLiteral("_Revision"), L(h),
                    {QStringLiteral("CREATE TRIGGER %1_Revision AFTER UPDATE ON %1 FOR EACH ROW WHEN NEW.Revision = "
                                    "OLD.Revision AND (%2) BEGIN UPDATE %1 SET Revision = OLD.Revision + 1 WHERE %3 = "
                                    "OLD.%3; END")
                         .arg(L(h), anyColumnChanged(*t, true), key)}});
    }
    for (const LineTable &l : kLineTables) {
        const QString line = L(l.line);
        const Table *t = table(line);
        const QString raise = QStringLiteral("BEGIN SELECT RAISE(ABORT, '%1'); END").arg(kNoDocument);
        out.append({line + QStringLiteral("_Line_Insert"), line,
                    {QStringLiteral("CREATE TRIGGER %1_Line_Insert BEFORE INSERT ON %1 FOR EACH ROW WHEN NOT (%2) %3")
                         .arg(line, fileDocumentStored(l, QStringLiteral("NEW")), raise)}});
        const bool receiver = line == QLatin1String("ReceiverDetail");
        const QString moved = receiver ? QStringLiteral("(NEW.ReceiverNomer IS NOT OLD.ReceiverNomer OR NEW.Transfer IS NOT "
                                                        "OLD.Transfer)")
                                       : QStringLiteral("NEW.%1 IS NOT OLD.%1").arg(L(l.number));
        out.append({line + QStringLiteral("_Line_Number"), line,
                    {QStringLiteral("CREATE TRIGGER %1_Line_Number BEFORE UPDATE OF %2 ON %1 FOR EACH ROW WHEN %3 AND NOT "
                                    "(%4) %5")
                         .arg(line, receiver ? QStringLiteral("ReceiverNomer, Transfer") : L(l.number), moved,
                              fileDocumentStored(l, QStringLiteral("NEW")), raise)}});
        const bool paid = paysDocuments(l.line);
        QString update = fileTouch(l, QStringLiteral("OLD"))
            + QLatin1Char(' ') + fileTouch(l, QStringLiteral("NEW"), moved);
        if (paid)
            update += filePaid(l.line, QStringLiteral("OLD"), filePaidChanged())
                + filePaid(l.line, QStringLiteral("NEW"), filePaidMoved());
        out.append({line + QStringLiteral("_Touch_Update"), line,
                    {QStringLiteral("CREATE TRIGGER %1_Touch_Update AFTER UPDATE ON %1 FOR EACH ROW WHEN %2 BEGIN %3 END")
                         .arg(line, anyColumnChanged(*t, false), update)}});
        QString deleted = fileTouch(l, QStringLiteral("OLD"));
        if (paid)
            deleted += filePaid(l.line, QStringLiteral("OLD"));
        out.append({line + QStringLiteral("_Touch_Delete"), line,
                    {QStringLiteral("CREATE TRIGGER %1_Touch_Delete AFTER DELETE ON %1 FOR EACH ROW BEGIN %2 END")
                         .arg(line, deleted)}});
        QString inserted = fileTouch(l, QStringLiteral("NEW"));
        if (paid)
            inserted += filePaid(l.line, QStringLiteral("NEW"));
        out.append({line + QStringLiteral("_Touch_Insert"), line,
                    {QStringLiteral("CREATE TRIGGER %1_Touch_Insert AFTER INSERT ON %1 FOR EACH ROW BEGIN %2 END")
                         .arg(line, inserted)}});
    }
    return out;
}

// ---- server ------------------------------------------------------------

QString serverFunction(const QString &name, const QString &body)
{
    return QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$\nBEGIN\n%2\nEND\n$$")
        .arg(name, body);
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
    QString s = QStringLiteral("UPDATE %1 SET Revision = Revision + 1 WHERE %2 = %3.%4;")
                    .arg(L(l.header), L(l.headerNumber), row, L(l.number));
    if (QLatin1String(l.line) == QLatin1String("ReceiverDetail"))
        s += QStringLiteral("\n  IF %1.ReceiverNomer = 't' THEN UPDATE Invoice SET Revision = Revision + 1 WHERE InvKey = "
                            "%1.Transfer; END IF;")
                 .arg(row);
    return s;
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

// A payment line applies only a stored document, checked on insert and when
// the line moves to another document; the document is locked against its
// deletion until the commit, as for the payment the line belongs to.
Trigger serverAppliedTrigger(const char *line)
{
    const QString l = L(line);
    QStringList branches;
    for (const PaidDocument &p : kPaidDocuments)
        if (QLatin1String(p.line) == QLatin1String(line))
            branches << QStringLiteral("IF NEW.Payment = '%1' THEN\n  PERFORM 1 FROM %2 WHERE %3 = NEW.InvKey FOR KEY SHARE;\n")
                            .arg(L(p.kind), L(p.header), L(p.key));
    const QString check = QStringLiteral("tro_applied_") + l.toLower();
    const QString body =
        QStringLiteral("IF TG_OP = 'UPDATE' AND ROW(NEW.InvKey, NEW.Payment) IS NOT DISTINCT FROM ROW(OLD.InvKey, "
                       "OLD.Payment) THEN\n  RETURN NEW;\nEND IF;\nIF NEW.InvKey IS NULL OR NEW.InvKey <= 0 THEN\n  RETURN "
                       "NEW;\nEND IF;\n%1ELSE\n  RETURN NEW;\nEND IF;\nIF NOT FOUND THEN\n  RAISE EXCEPTION '%2';\nEND IF;\n"
                       "RETURN NEW;")
            .arg(branches.join(QStringLiteral("ELS")), kNoAppliedDocument);
    return {l + QStringLiteral("_Line_Applied"), l,
            {serverFunction(check, body),
             QStringLiteral("CREATE TRIGGER %1_Line_Applied BEFORE INSERT OR UPDATE ON %1 FOR EACH ROW EXECUTE FUNCTION %2()")
                 .arg(l, check)}};
}

QList<Trigger> serverTriggers()
{
    QList<Trigger> out;
    const QString revision = QStringLiteral("tro_revision");
    const QString revisionFunction = serverFunction(
        revision, QStringLiteral("IF NEW.Revision = OLD.Revision AND (to_jsonb(NEW) - %1) IS DISTINCT FROM (to_jsonb(OLD) - "
                                 "%1) THEN\n  NEW.Revision := OLD.Revision + 1;\nEND IF;\nRETURN NEW;")
                      .arg(serverCounted()));
    for (const char *h : kHeaders)
        out.append({L(h) + QStringLiteral("_Revision"), L(h),
                    {revisionFunction, QStringLiteral("CREATE TRIGGER %1_Revision BEFORE UPDATE ON %1 FOR EACH ROW EXECUTE "
                                                      "FUNCTION %2()")
                                           .arg(L(h), revision)}});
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

QList<Trigger> triggers(ado::Engine engine)
{
    QList<Trigger> out = engine == ado::Engine::PostgreSQL ? serverTriggers() : fileTriggers();
    for (const char *line : {"PaymentDetail", "PaymentDetailVen"}) {
        if (engine == ado::Engine::PostgreSQL)
            out << serverAppliedTrigger(line);
        else
            out << fileAppliedTriggers(line);
    }
    return out;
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
