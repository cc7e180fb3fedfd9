/*
 * Translates SQL with Jet-style syntax into the form a given engine takes, and extracts the names
 * a statement uses. The text is first cut into tokens that together reproduce it exactly, so
 * literals and comments pass through unharmed. Rewriter then walks the tokens once, copying most
 * and replacing bracketed names, date literals, TOP, IsNull, the & operator and parameters where
 * needed. Nested pieces are rewritten by a further Rewriter that shares the parameter counter. The
 * date parser serves both the tokenizer, which uses it to recognise a literal, and the rewriting.
 */
#include "platform/ado/SqlDialect.h"

#include <QRegularExpression>
#include <map>
#include <vector>

namespace ado {

namespace {

// Blanks and comments are tokens too, because the output is put together from the tokens. Quoted
// means double quotes, String single ones.
enum class Tok { Space, Word, Number, String, Quoted, Bracket, DateLit, Comment, Param, Punct };

struct Token
{
    Tok kind;
    // The exact source text with its delimiters; whoever needs the content cuts off the first and
    // last character.
    QString text;
};

bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Joining the token texts gives back the input. Each round takes at least one character, so the
// loop ends on any text, and a literal, bracket or block comment that is never closed runs to the
// end.
std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        qsizetype j = i + 1;
        Tok kind = Tok::Punct;
        if (c.isSpace()) {
            while (j < n && s[j].isSpace()) ++j;
            kind = Tok::Space;
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (j < n && s[j] != u'\n') ++j;
            kind = Tok::Comment;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            j = s.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            kind = Tok::Comment;
        } else if (c == u'\'' || c == u'"') {
            // A doubled delimiter stands for itself inside the literal.
            while (j < n) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) { j += 2; continue; }
                    ++j;
                    break;
                }
                ++j;
            }
            kind = c == u'\'' ? Tok::String : Tok::Quoted;
        } else if (c == u'[') {
            // Brackets are counted so that a derived table with bracketed names inside, as in
            // [SELECT [a] FROM t], stays one token.
            int depth = 1;
            while (j < n && depth > 0) {
                if (s[j] == u'[') ++depth;
                else if (s[j] == u']') --depth;
                ++j;
            }
            kind = Tok::Bracket;
        } else if (c == u'#') {
            const qsizetype close = s.indexOf(u'#', i + 1);
            // Only a short text that parses as a date makes a literal; otherwise the # is a single
            // Punct and scanning goes on right behind it. For #12/31/1999# the closing mark lies
            // 11 characters on, well within the limit.
            if (close > i && close - i < 40 && SqlDialect::parseJetDate(QStringView(s).mid(i + 1, close - i - 1)).isValid()) {
                j = close + 1;
                kind = Tok::DateLit;
            }
        } else if (isWordStart(c)) {
            while (j < n && isWordChar(s[j])) ++j;
            kind = Tok::Word;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            while (j < n && (s[j].isDigit() || s[j] == u'.')) ++j;
            if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-')) ++k;
                // The exponent belongs to the number only if a digit follows. "2.5e-3" is one
                // token, while "1em" splits into the number 1 and the word em.
                if (k < n && s[k].isDigit()) {
                    j = k;
                    while (j < n && s[j].isDigit()) ++j;
                }
            }
            kind = Tok::Number;
        } else if (c == u'?') {
            kind = Tok::Param;
        } else {
            static const QString two[] = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                          QStringLiteral("!="), QStringLiteral("||"), QStringLiteral("::")};
            // Whatever is not a listed pair stays a single character, which lets the rewriter
            // recognise parentheses, commas, dots and & by comparing the whole token.
            for (const QString &t : two)
                if (QStringView(s).mid(i, 2) == t) { j = i + 2; break; }
        }
        out.push_back({kind, s.mid(i, j - i)});
        i = j;
    }
    return out;
}

// Stricter than a word token: a $ is refused here, so such a name gets quoted.
bool isPlainName(QStringView s)
{
    if (s.isEmpty() || !isWordStart(s[0]))
        return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    return true;
}

bool isDerivedTable(const Token &t)
{
    if (t.kind != Tok::Bracket)
        return false;
    const QStringView inner = QStringView(t.text).mid(1, t.text.size() - 2).trimmed();
    // The character after "select" must not continue a word, which keeps [Selected] and
    // [select_id] ordinary names.
    return inner.startsWith(QLatin1String("select"), Qt::CaseInsensitive)
        && (inner.size() == 6 || !isWordChar(inner[6]));
}

// Holds the tokens of one text and rewrites them in a single pass. The parameter counter belongs
// to the caller and must outlive the object.
class Rewriter
{
public:
    Rewriter(Engine engine, int *paramCounter) : m_engine(engine), m_param(paramCounter) {}

    // Branches that replace several tokens move i to the last one they used up and continue; the
    // others append their text at the end of the switch case.
    QString run(const QString &sql)
    {
        m_t = tokenize(sql);
        QString out;
        out.reserve(sql.size() + 16);
        std::map<int, QString> limits; // paren depth → pending LIMIT
        int depth = 0;
        for (size_t i = 0; i < m_t.size(); ++i) {
            const Token &t = m_t[i];
            switch (t.kind) {
            case Tok::Word:
                // A row count stands after SELECT in the source but at the end of the query in the
                // output, so it is noted per depth and written later. "SELECT TOP 10 Name FROM t"
                // becomes "SELECT Name FROM t LIMIT 10". A column called Top, or a TOP without a
                // plain number, is copied unchanged.
                if (t.text.compare(QLatin1String("TOP"), Qt::CaseInsensitive) == 0 && afterSelect(i)) {
                    const size_t num = nextSignificant(i);
                    if (num < m_t.size() && m_t[num].kind == Tok::Number) {
                        limits[depth] = m_t[num].text;
                        i = num;
                        // drop the blank after the count
                        if (i + 1 < m_t.size() && m_t[i + 1].kind == Tok::Space) ++i;
                        continue;
                    }
                }
                // The number of arguments decides the meaning: IsNull(a) is a test and becomes "(a
                // IS NULL)", while IsNull(a, 0) supplies a substitute and becomes "ifnull(a, 0)"
                // on SQLite. With any other count, or an unclosed parenthesis, the word is copied
                // and the rest handled token by token.
                if (t.text.compare(QLatin1String("IsNull"), Qt::CaseInsensitive) == 0) {
                    const size_t open = nextSignificant(i);
                    if (open < m_t.size() && m_t[open].text == QLatin1String("(")) {
                        size_t close = open;
                        const QStringList args = splitArguments(open, &close);
                        if (args.size() == 1) {
                            out += u'(' + sub(args[0]).trimmed() + QStringLiteral(" IS NULL)");
                            i = close;
                            continue;
                        }
                        if (args.size() == 2) {
                            out += m_engine == Engine::SQLite ? QStringLiteral("ifnull(") : t.text + u'(';
                            out += sub(args[0]) + u',' + sub(args[1]) + u')';
                            i = close;
                            continue;
                        }
                    }
                }
                out += t.text;
                break;
            case Tok::Bracket:
                // The dot directly behind the bracket marks the derived table and is dropped:
                // "[SELECT a FROM t]. AS q" becomes "(SELECT a FROM t) AS q". Since the inner text
                // is rewritten on its own, a TOP in it gets its LIMIT inside the parentheses.
                if (isDerivedTable(t)) {
                    const size_t dot = i + 1;
                    if (dot < m_t.size() && m_t[dot].text == QLatin1String(".")) {
                        out += u'(' + sub(t.text.mid(1, t.text.size() - 2)) + u')';
                        i = dot;
                        continue;
                    }
                }
                // The bracket must touch the token before it, since a blank would be a token of
                // its own: a[1] is a subscript, a [1] a name.
                if (m_engine == Engine::PostgreSQL && i > 0
                    && (m_t[i - 1].kind == Tok::Word || m_t[i - 1].kind == Tok::Quoted || m_t[i - 1].text == QLatin1String(")"))) {
                    out += t.text; // an array subscript: a[1]
                } else if (m_engine == Engine::PostgreSQL) {
                    const QString inner = t.text.mid(1, t.text.size() - 2);
                    // PostgreSQL folds unquoted names to lower case, so [OrderId] matches orderid,
                    // while a name that needs quotes, such as "Order Details", keeps its case.
                    if (isPlainName(inner))
                        out += inner;
                    else
                        out += u'"' + QString(inner).replace(u'"', QStringLiteral("\"\"")) + u'"';
                } else {
                    out += t.text;
                }
                break;
            case Tok::DateLit:
                // Parsing again cannot fail, because the tokenizer makes a DateLit only from text
                // that parses. #12/31/1999# becomes '1999-12-31 00:00:00'.
                out += u'\'' + SqlDialect::isoLiteral(SqlDialect::parseJetDate(QStringView(t.text).mid(1, t.text.size() - 2))) + u'\'';
                break;
            case Tok::Param:
                // PostgreSQL numbers its parameters from $1. The counter is shared with nested
                // rewriters, so a ? inside a derived table and one after it become $1 and $2.
                if (m_engine == Engine::PostgreSQL)
                    out += u'$' + QString::number(++*m_param);
                else
                    out += t.text;
                break;
            case Tok::Punct:
                if (t.text == QLatin1String("(")) {
                    ++depth;
                } else if (t.text == QLatin1String(")")) {
                    // Must run before depth is lowered: the LIMIT belongs to the query that this
                    // parenthesis closes. "(SELECT TOP 1 a FROM t)" notes the count at depth 1 and
                    // ends as "(SELECT a FROM t LIMIT 1)".
                    auto it = limits.find(depth);
                    if (it != limits.end()) {
                        out += QStringLiteral(" LIMIT ") + it->second;
                        limits.erase(it);
                    }
                    --depth;
                } else if (t.text == QLatin1String("&") && m_engine == Engine::SQLite) {
                    out += QStringLiteral("||");
                    continue;
                }
                out += t.text;
                break;
            default:
                out += t.text;
                break;
            }
        }
        // The outermost query has no closing parenthesis to trigger its LIMIT, so it is still
        // pending here. It goes before trailing blanks and semicolons: "SELECT TOP 5 a FROM t;"
        // ends in "LIMIT 5;".
        if (!limits.empty()) {
            // The outermost SELECT ends with the text (before a closing semicolon).
            qsizetype end = out.size();
            while (end > 0 && (out[end - 1].isSpace() || out[end - 1] == u';')) --end;
            QString tail = out.mid(end);
            out.truncate(end);
            // More than one entry is left only if parentheses stayed open; the deepest then comes
            // first.
            for (auto it = limits.rbegin(); it != limits.rend(); ++it)
                out += QStringLiteral(" LIMIT ") + it->second;
            out += tail;
        }
        return out;
    }

private:
    // Needs an object of its own, because run replaces m_t while the caller is still walking its
    // own tokens and holds a reference into them.
    QString sub(const QString &text)
    {
        Rewriter inner(m_engine, m_param);
        return inner.run(text);
    }

    // Gives the token count when nothing follows, so callers must compare the result with it
    // before using it as an index.
    size_t nextSignificant(size_t i) const
    {
        for (size_t k = i + 1; k < m_t.size(); ++k)
            if (m_t[k].kind != Tok::Space && m_t[k].kind != Tok::Comment)
                return k;
        return m_t.size();
    }

    // Looks backwards past blanks, comments and the words that may stand between the two, so
    // "SELECT DISTINCT TOP 5 a" is recognised as well.
    bool afterSelect(size_t i) const
    {
        for (size_t k = i; k-- > 0;) {
            const Token &p = m_t[k];
            if (p.kind == Tok::Space || p.kind == Tok::Comment)
                continue;
            if (p.kind != Tok::Word)
                return false;
            if (p.text.compare(QLatin1String("DISTINCT"), Qt::CaseInsensitive) == 0
                || p.text.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0
                || p.text.compare(QLatin1String("DISTINCTROW"), Qt::CaseInsensitive) == 0)
                continue;
            return p.text.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0;
        }
        return false;
    }

    // The raw texts of the arguments between the parenthesis at `open` and its
    // partner, split at commas of the top level.
    QStringList splitArguments(size_t open, size_t *close) const
    {
        QStringList args;
        QString current;
        int depth = 0;
        for (size_t k = open; k < m_t.size(); ++k) {
            const Token &t = m_t[k];
            if (t.kind == Tok::Punct && t.text == QLatin1String("(")) {
                // The outer parenthesis itself is not part of an argument; inner ones are added
                // below.
                if (depth++ == 0) continue;
            } else if (t.kind == Tok::Punct && t.text == QLatin1String(")")) {
                if (--depth == 0) {
                    args << current;
                    *close = k;
                    return args;
                }
            } else if (t.kind == Tok::Punct && t.text == QLatin1String(",") && depth == 1) {
                args << current;
                current.clear();
                continue;
            }
            current += t.text;
        }
        return {}; // unbalanced: leave the text alone
    }

    Engine m_engine;
    int *m_param;
    std::vector<Token> m_t;
};

}

QString SqlDialect::rewrite(const QString &sql, Engine engine)
{
    // Starts afresh for each statement, so numbering begins at $1 every time.
    int params = 0;
    Rewriter r(engine, &params);
    return r.run(sql);
}

// Lists names in text order with repeats, stripped of their delimiters. SQL keywords are included,
// since they are words like any other; strings and comments are not. Derived tables are searched
// recursively, here without requiring the dot that the rewriter looks for.
QStringList SqlDialect::identifiers(const QString &sql)
{
    QStringList out;
    for (const Token &t : tokenize(sql)) {
        if (t.kind == Tok::Word)
            out << t.text;
        else if (t.kind == Tok::Bracket && !isDerivedTable(t))
            out << t.text.mid(1, t.text.size() - 2);
        else if (t.kind == Tok::Bracket)
            out << identifiers(t.text.mid(1, t.text.size() - 2));
        else if (t.kind == Tok::Quoted)
            out << t.text.mid(1, t.text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
    return out;
}

// Accepts month first, as in 12/31/1999, or year first, as in 1999-12-31, each with an optional
// time. A time alone does not match. The invalid QDateTime returned on failure is what tells the
// tokenizer that the text is no date.
QDateTime SqlDialect::parseJetDate(QStringView text)
{
    static const QRegularExpression us(QStringLiteral(
        R"(^\s*(\d{1,2})[/.-](\d{1,2})[/.-](\d{2}|\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?)?\s*$)"));
    static const QRegularExpression iso(QStringLiteral(
        R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    int y, m, d, hh = 0, mm = 0, ss = 0;
    QRegularExpressionMatch match = us.match(text.toString());
    if (match.hasMatch()) {
        m = match.captured(1).toInt();
        d = match.captured(2).toInt();
        y = match.captured(3).toInt();
        // Two-digit years turn over at 30: 29 means 2029, 30 means 1930.
        if (match.captured(3).size() == 2)
            y += y < 30 ? 2000 : 1900;
        if (match.hasCaptured(4)) {
            hh = match.captured(4).toInt();
            mm = match.captured(5).toInt();
            // Seconds that were left out capture nothing, which converts to 0.
            ss = match.captured(6).toInt();
            const QString ampm = match.captured(7).toLower();
            // Noon and midnight are the special cases: 12 PM stays 12 and 12 AM becomes 0, while
            // 1:05 PM becomes 13:05.
            if (ampm == QLatin1String("pm") && hh < 12) hh += 12;
            if (ampm == QLatin1String("am") && hh == 12) hh = 0;
        }
    } else {
        match = iso.match(text.toString());
        if (!match.hasMatch())
            return {};
        y = match.captured(1).toInt();
        m = match.captured(2).toInt();
        d = match.captured(3).toInt();
        if (match.hasCaptured(4)) {
            hh = match.captured(4).toInt();
            mm = match.captured(5).toInt();
            ss = match.captured(6).toInt();
        }
    }
    const QDate date(y, m, d);
    const QTime time(hh, mm, ss);
    // The patterns check only the number of digits, so a month of 13 or an hour of 25 is caught
    // here.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

// The time is written even at midnight. With a fixed width and the year first, comparing such
// texts orders them by time for four-digit years.
QString SqlDialect::isoLiteral(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}
