#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// A WHERE condition kept as structured terms joined by AND. Each term is a
// sequence of pieces: the program's own SQL text (column names, operators,
// brackets) and values. The same condition has two forms:
//  - text(): the condition text as the lists and the filter dialog write it,
//    values quoted as literals (a blank before the first term, " AND "
//    between terms); it serves comparisons and display only;
//  - sql(): the text that runs, every value a bound "?" parameter.
// No value ever becomes part of the SQL that runs.
class SqlCondition
{
public:
    struct Piece
    {
        enum Kind {
            Sql,          // program text, used as it stands
            Text,         // a text value: 'v' with apostrophes doubled
            Like,         // a LIKE pattern: 'pre v post' with apostrophes doubled; in the
                          // SQL form v matches literally (its % and _ escaped)
            Number,       // a number value as typed (bound as a number)
            Date,         // a date: #t# on a database file, 't' on the server
            ItemNumbers,  // invoice numbers whose lines hold an item code (below)
        };
        Kind kind = Sql;
        QString sql;        // Sql: the text; ItemNumbers: the looked-up list "'1','2'"
        QVariant value;     // the bound value (Text, Like: the text; Number: double; Date: QDate)
        QString typed;      // the value as the text form shows it
        QString pre, post;  // Like: the wildcards around the value
        QString function;   // Like: a function the pattern goes through ("UPPER"), or none
        // Sql: the text form shows this in place of sql when set (the SQL that
        // runs may need more than the condition text shows: casts, brackets).
        // Like: the text form leaves out the function.
        bool shownApart = false;
        QString shown;
    };
    using Term = QList<Piece>;

    bool isEmpty() const { return m_terms.isEmpty(); }
    const QList<Term> &terms() const { return m_terms; }
    void clear() { m_terms.clear(); }

    void addTerm(const Term &term) { if (!term.isEmpty()) m_terms.append(term); }
    // A term of program text alone (a kind condition such as "TxnType=0 ").
    void addSql(const QString &sql) { addTerm({sqlPiece(sql)}); }
    void append(const SqlCondition &other) { m_terms.append(other.m_terms); }

    // Replaces a text in the program's own pieces (never in values), as the
    // lists rename columns of the filter dialog's condition for their query.
    void replaceInSql(const QString &from, const QString &to);

    QString text(bool server) const;
    QString sql(QVariantList *params) const;

    static Piece sqlPiece(const QString &sql) { Piece p; p.sql = sql; return p; }
    // Program text whose text form reads `shown`.
    static Piece sqlPiece(const QString &sql, const QString &shown)
    {
        Piece p;
        p.sql = sql;
        p.shownApart = true;
        p.shown = shown;
        return p;
    }
    static Piece textPiece(const QString &value);
    static Piece likePiece(const QString &pre, const QString &value, const QString &post);
    // The text of a LIKE pattern that matches `text` literally: "\", "%" and
    // "_" are escaped with "\" (the ESCAPE character of the conditions).
    static QString likeLiteral(const QString &text);
    static Piece numberPiece(const QString &typed, double value);
    static Piece datePiece(const QString &typed, const QDate &date);
    // "in (" list ")" in the text form; a sub-query on the invoice lines with
    // the item text bound as a LIKE pattern in the SQL form (the same rows).
    static Piece itemNumbersPiece(const QString &item, const QString &numberList);

    // A condition given as text with "?" for each value and its values (the
    // master lists' filter): the text is program text, each value a text
    // value. An empty text is no condition; a count of "?" that differs from
    // the values throws std::invalid_argument.
    static SqlCondition bound(const QString &text, const QVariantList &params);

    bool operator==(const SqlCondition &o) const;

private:
    QList<Term> m_terms;
};
