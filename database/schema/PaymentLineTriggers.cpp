// The triggers that refuse a payment line applying a document that is not
// stored, whoever writes the line. Apart from the document triggers
// (DocumentTriggers.cpp), which check the payment a line belongs to and keep
// the counters: these check only the document a line applies.
#include "database/schema/PaidDocuments.h"
#include "database/schema/Schema.h"

namespace Schema {

// Named apart: the schema's files are compiled together.
namespace applied {
namespace {

const char *const kPaymentLines[] = {"PaymentDetail", "PaymentDetailVen"};

const QString kNoAppliedDocument = QStringLiteral("The document this payment line applies is not in the database "
                                                  "(another workstation may have deleted it): the line was not stored.");

QString L(const char *s)
{
    return QString::fromLatin1(s);
}

// True (1) when the document payment line NEW applies is stored, or the
// line applies none (no key, or a kind that names no document).
QString fileApplied(const QString &line)
{
    QString cases;
    for (const PaidDocument &a : kPaidDocuments)
        if (line == QLatin1String(a.line))
            cases += QStringLiteral(" WHEN NEW.Payment = '%1' THEN EXISTS (SELECT 1 FROM %2 WHERE %3 = NEW.InvKey)")
                         .arg(L(a.kind), L(a.header), L(a.key));
    return QStringLiteral("CASE WHEN NEW.InvKey IS NULL OR NEW.InvKey <= 0 THEN 1%1 ELSE 1 END").arg(cases);
}

QList<Trigger> fileTriggers(const QString &line)
{
    const QString raise = QStringLiteral("BEGIN SELECT RAISE(ABORT, '%1'); END").arg(kNoAppliedDocument);
    return {{line + QStringLiteral("_Line_Applied_Insert"), line,
             {QStringLiteral("CREATE TRIGGER %1_Line_Applied_Insert BEFORE INSERT ON %1 FOR EACH ROW WHEN NOT (%2) %3")
                  .arg(line, fileApplied(line), raise)}},
            {line + QStringLiteral("_Line_Applied_Update"), line,
             {QStringLiteral("CREATE TRIGGER %1_Line_Applied_Update BEFORE UPDATE OF InvKey, Payment ON %1 FOR EACH ROW "
                             "WHEN (NEW.InvKey IS NOT OLD.InvKey OR NEW.Payment IS NOT OLD.Payment) AND NOT (%2) %3")
                  .arg(line, fileApplied(line), raise)}}};
}

// On a server the document is also locked against its deletion until the
// commit, as a foreign key would.
Trigger serverTrigger(const QString &line)
{
    QStringList branches;
    for (const PaidDocument &a : kPaidDocuments)
        if (line == QLatin1String(a.line))
            branches << QStringLiteral("IF NEW.Payment = '%1' THEN\n  PERFORM 1 FROM %2 WHERE %3 = NEW.InvKey FOR KEY SHARE;\n")
                            .arg(L(a.kind), L(a.header), L(a.key));
    const QString function = QStringLiteral("tro_applied_") + line.toLower();
    const QString body =
        QStringLiteral("IF TG_OP = 'UPDATE' AND ROW(NEW.InvKey, NEW.Payment) IS NOT DISTINCT FROM ROW(OLD.InvKey, "
                       "OLD.Payment) THEN\n  RETURN NEW;\nEND IF;\nIF NEW.InvKey IS NULL OR NEW.InvKey <= 0 THEN\n  RETURN "
                       "NEW;\nEND IF;\n%1ELSE\n  RETURN NEW;\nEND IF;\nIF NOT FOUND THEN\n  RAISE EXCEPTION '%2';\nEND IF;\n"
                       "RETURN NEW;")
            .arg(branches.join(QStringLiteral("ELS")), kNoAppliedDocument);
    return {line + QStringLiteral("_Line_Applied"), line,
            {QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$\nBEGIN\n%2\nEND\n$$")
                 .arg(function, body),
             QStringLiteral("CREATE TRIGGER %1_Line_Applied BEFORE INSERT OR UPDATE ON %1 FOR EACH ROW EXECUTE FUNCTION %2()")
                 .arg(line, function)}};
}

}
}

QList<Trigger> appliedDocumentTriggers(ado::Engine engine)
{
    QList<Trigger> out;
    for (const char *line : applied::kPaymentLines) {
        if (engine == ado::Engine::PostgreSQL)
            out << applied::serverTrigger(applied::L(line));
        else
            out << applied::fileTriggers(applied::L(line));
    }
    return out;
}

}
