/*
 * Holds a list's filter as terms joined by AND, each a run of pieces, and renders it in two forms.
 * text() writes the values into the condition as typed, while sql() puts a ? for each value and
 * hands the values over separately. The piece builders therefore keep what was typed beside the
 * value to bind. bound() goes the other way and builds a condition from a finished text and its
 * values.
 */
#include "core/SqlCondition.h"

#include <QDate>

#include <stdexcept>

namespace {

// Doubles each single quote, so O'Brien becomes O''Brien and does not end the literal around it.
QString quoted(const QString &v)
{
    QString q = v;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return q;
}

}

// A typed text as a LIKE pattern that matches it literally: its wildcards and
// the escape character are escaped with a backslash (the statements say
// ESCAPE '\'), so "%" typed into a filter finds a percent sign.
QString SqlCondition::likeLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    // One pass over the source, so an added backslash is not escaped again: 50%_a becomes 50\%\_a.
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// The invoice numbers of the lines whose item code contains a text, as the
// item criterion of the invoice list reads them.
static const char *const kItemNumbersSql =
    "(SELECT InvoiceDetail.InvNomer FROM InvoiceDetail WHERE (InvoiceDetail.Status=0 or InvoiceDetail.Status IS null) "
    "AND InvoiceDetail.ProductCode Like ? ESCAPE '\\')";

SqlCondition::Piece SqlCondition::textPiece(const QString &value)
{
    Piece p;
    p.kind = Piece::Text;
    p.value = value;
    p.typed = value;
    return p;
}

// pre and post stay apart from the value because sql() escapes only the value. With "%" on both
// sides, a_b is bound as %a\_b% and the outer wildcards keep working.
SqlCondition::Piece SqlCondition::likePiece(const QString &pre, const QString &value, const QString &post)
{
    Piece p;
    p.kind = Piece::Like;
    p.value = value;
    p.typed = value;
    p.pre = pre;
    p.post = post;
    return p;
}

// Typed "1.50" is shown as 1.50 by text() but bound as the number 1.5.
SqlCondition::Piece SqlCondition::numberPiece(const QString &typed, double value)
{
    Piece p;
    p.kind = Piece::Number;
    p.value = value;
    p.typed = typed;
    return p;
}

SqlCondition::Piece SqlCondition::datePiece(const QString &typed, const QDate &date)
{
    Piece p;
    p.kind = Piece::Date;
    p.value = date;
    p.typed = typed;
    return p;
}

SqlCondition::Piece SqlCondition::itemNumbersPiece(const QString &item, const QString &numberList)
{
    Piece p;
    p.kind = Piece::ItemNumbers;
    p.value = item;
    // Only text() shows this list; sql() ignores it and runs the subquery on the item text
    // instead.
    p.sql = numberList;
    return p;
}

// Changes only the Sql pieces' own text; typed values, a piece's shown text and item number lists
// stay as they are.
void SqlCondition::replaceInSql(const QString &from, const QString &to)
{
    for (Term &t : m_terms)
        for (Piece &p : t)
            if (p.kind == Piece::Sql)
                p.sql.replace(from, to);
}

QString SqlCondition::text(bool server) const
{
    QString out;
    for (qsizetype i = 0; i < m_terms.size(); ++i) {
        // The result starts with a space, and no terms at all give an empty string.
        out += i == 0 ? QStringLiteral(" ") : QStringLiteral(" AND ");
        for (const Piece &p : m_terms[i]) {
            switch (p.kind) {
            case Piece::Sql: out += p.shownApart ? p.shown : p.sql; break;
            case Piece::Text: out += QLatin1Char('\'') + quoted(p.typed) + QLatin1Char('\''); break;
            case Piece::Like: {
                const QString pattern = QLatin1Char('\'') + p.pre + quoted(p.typed) + p.post + QLatin1Char('\'');
                // A piece shown apart leaves its function out here, though sql() still applies it.
                out += p.function.isEmpty() || p.shownApart ? pattern : p.function + QLatin1Char('(') + pattern + QLatin1Char(')');
                break;
            }
            case Piece::Number: out += p.typed; break;
            case Piece::Date:
                // The server form quotes a date like a text; the other form puts it between #
                // signs.
                out += server ? QLatin1Char('\'') + quoted(p.typed) + QLatin1Char('\'')
                              : QLatin1Char('#') + p.typed + QLatin1Char('#');
                break;
            case Piece::ItemNumbers: out += QLatin1Char('(') + p.sql + QLatin1Char(')'); break;
            }
        }
    }
    return out;
}

// Values are appended in the order of their ? marks and params is not cleared first, so values
// already in it must belong to marks that come earlier in the statement.
QString SqlCondition::sql(QVariantList *params) const
{
    QString out;
    for (qsizetype i = 0; i < m_terms.size(); ++i) {
        out += i == 0 ? QStringLiteral(" ") : QStringLiteral(" AND ");
        for (const Piece &p : m_terms[i]) {
            switch (p.kind) {
            case Piece::Sql: out += p.sql; break;
            case Piece::Text:
            case Piece::Number:
            case Piece::Date:
                out += QLatin1Char('?');
                params->append(p.value);
                break;
            case Piece::Like:
                out += p.function.isEmpty() ? QStringLiteral("?") : p.function + QStringLiteral("(?)");
                // Makes the backslashes from likeLiteral work as escapes. The LIKE keyword has to
                // come from an Sql piece before this one.
                out += QStringLiteral(" ESCAPE '\\'");
                params->append(p.pre + SqlCondition::likeLiteral(p.value.toString()) + p.post);
                break;
            case Piece::ItemNumbers:
                out += QLatin1String(kItemNumbersSql);
                params->append(QLatin1Char('%') + SqlCondition::likeLiteral(p.value.toString()) + QLatin1Char('%'));
                break;
            }
        }
    }
    return out;
}

bool SqlCondition::operator==(const SqlCondition &o) const
{
    QVariantList a, b;
    // Both forms must agree, so typed "1.5" and "1.50" make different conditions although they
    // bind the same number.
    return text(false) == o.text(false) && sql(&a) == o.sql(&b) && a == b;
}

SqlCondition SqlCondition::bound(const QString &text, const QVariantList &params)
{
    SqlCondition out;
    if (text.trimmed().isEmpty())
        return out;
    // Every ? counts as a placeholder, even inside a quoted literal. "a=? AND b=?" splits into
    // three parts, the last one empty, and so needs two values.
    const QStringList parts = text.split(QLatin1Char('?'));
    if (parts.size() - 1 != params.size())
        throw std::invalid_argument("The list's filter does not match its values.");
    SqlCondition::Term term;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!parts[i].isEmpty())
            term.append(SqlCondition::sqlPiece(parts[i]));
        if (i < params.size()) {
            SqlCondition::Piece value = SqlCondition::textPiece(params[i].toString());
            // Puts the original variant back over its string form, so the value is bound with its
            // own type while text() shows it as quoted text.
            value.value = params[i];
            term.append(value);
        }
    }
    out.addTerm(term);
    return out;
}
