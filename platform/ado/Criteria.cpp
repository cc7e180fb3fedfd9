/*
 * Turns a filter expression in text form into a tree of comparisons and tests rows against it. A
 * recursive-descent parser resolves field names to indexes through the caller's callbacks while it
 * builds the tree, so a bad name or bad syntax throws at parse time and not during matching.
 * Matching then walks the tree and fetches values by index through another callback. Null, date,
 * number and text operands each have their own comparison rules, and compareValues offers the
 * general ordering on its own as well.
 */
#include "platform/ado/Criteria.h"

#include "platform/ado/AdoTypes.h"
#include "platform/ado/SqlDialect.h"

namespace ado {

namespace {

bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isDate(const QVariant &v)
{
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
}

// A plain date becomes midnight of that day, so it equals a date-time only when the time part is
// 00:00. Any other type goes through its text form, and the result is invalid if that text is not
// a date; callers test for this.
QDateTime toDate(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    return SqlDialect::parseJetDate(v.toString());
}

// Matches the whole string without regard to case: * and % stand for any run of characters,
// including none, while ? and _ stand for exactly one.
bool likeMatch(QStringView s, QStringView p)
{
    // Iterative glob with back-tracking to the last star.
    qsizetype si = 0, pi = 0, star = -1, mark = 0;
    while (si < s.size()) {
        // The star test comes first so that a * in the pattern acts as a wildcard even when the
        // text also has a * there.
        if (pi < p.size() && (p[pi] == u'*' || p[pi] == u'%')) {
            star = pi++;
            mark = si;
        } else if (pi < p.size() && (p[pi] == u'_' || p[pi] == u'?'
                                     || p[pi].toCaseFolded() == s[si].toCaseFolded())) {
            ++pi;
            ++si;
        } else if (star >= 0) {
            // On a mismatch, the last star swallows one more character and matching resumes just
            // after it. With "abcbd" against "a*bd", the b at index 1 matches but c fails against
            // d, so the star grows to "b" and then "bc", after which "bd" fits.
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    // The text is used up, so only stars, which can match nothing, may remain in the pattern.
    while (pi < p.size() && (p[pi] == u'*' || p[pi] == u'%'))
        ++pi;
    return pi == p.size();
}

}

// Returns a negative, zero or positive result. Null sorts before everything else and equals
// another Null. The tests run from strict to loose, and a pair that no typed rule can handle ends
// up as case-insensitive text.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool an = !a.isValid(), bn = !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (isNumeric(a) && isNumeric(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isDate(a) || isDate(b)) {
        const QDateTime x = toDate(a), y = toDate(b);
        if (x.isValid() && y.isValid())
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    // One side is a number and the other may be text that looks like one: "10" against 9 gives 10
    // > 9, whereas a text comparison would put "10" first. Text that does not convert falls
    // through to the string comparison.
    if (isNumeric(a) || isNumeric(b)) {
        bool okA = false, okB = false;
        const double x = a.toString().trimmed().toDouble(&okA), y = b.toString().trimmed().toDouble(&okB);
        if (okA && okB)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

// And and Or nodes use only left and right, and Compare nodes use only the remaining fields. The
// parser sets both children before it hands a node on, so eval follows them without a check.
struct Criteria::Node
{
    enum Kind { And, Or, Compare } kind = Compare;
    std::unique_ptr<Node> left, right;
    int field = -1;
    QString op;
    QVariant literal; // invalid: Null
    // Taken from the field's declared type at parse time, so that a quoted literal is also
    // compared as a date.
    bool dateField = false;

    bool eval(const std::function<QVariant(int)> &valueOf) const
    {
        // Short-circuits, so valueOf may not be called for the fields on the right.
        if (kind == And) return left->eval(valueOf) && right->eval(valueOf);
        if (kind == Or) return left->eval(valueOf) || right->eval(valueOf);
        const QVariant v = valueOf(field);
        // A Null literal works as a presence test: = matches missing values and <> matches present
        // ones. Any other operator with Null matches nothing.
        if (!literal.isValid()) {
            if (op == QLatin1String("=")) return !v.isValid();
            if (op == QLatin1String("<>")) return v.isValid();
            return false;
        }
        // A missing value fails every comparison with a real literal, even <>, so a row with Null
        // is not matched by "x <> 5".
        if (!v.isValid())
            return false;
        if (op == QLatin1String("LIKE"))
            return likeMatch(v.toString(), literal.toString());
        int c;
        if (dateField || isDate(v)) {
            // If either side cannot be read as a date, both are compared as text instead of the
            // row being rejected.
            const QDateTime x = toDate(v), y = toDate(literal);
            if (!x.isValid() || !y.isValid())
                c = QString::compare(v.toString(), literal.toString(), Qt::CaseInsensitive);
            else
                c = x < y ? -1 : (x > y ? 1 : 0);
        } else {
            c = compareValues(v, literal);
        }
        if (op == QLatin1String("=")) return c == 0;
        if (op == QLatin1String("<>")) return c != 0;
        if (op == QLatin1String("<")) return c < 0;
        if (op == QLatin1String(">")) return c > 0;
        if (op == QLatin1String("<=")) return c <= 0;
        if (op == QLatin1String(">=")) return c >= 0;
        return false;
    }
};

Criteria::~Criteria() = default;

namespace {

class Parser
{
public:
    Parser(const QString &text, const std::function<int(QStringView)> &fieldIndex, const std::function<int(int)> &fieldType)
        : s(text), m_fieldIndex(fieldIndex), m_fieldType(fieldType) {}

    std::unique_ptr<Criteria::Node> parseAll()
    {
        // Text left over after a complete expression, as in "a = 1 b", is an error and is not
        // ignored.
        auto node = parseOr();
        skip();
        if (i < s.size())
            fail();
        return node;
    }

private:
    [[noreturn]] void fail() const
    {
        throw Error(QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another. (%1)").arg(s),
                    QStringLiteral("ADODB.Recordset"), 3001);
    }
    void skip() { while (i < s.size() && s[i].isSpace()) ++i; }
    // Consumes the word only if it ends there, so OR does not match the start of "ORDER". Leading
    // spaces stay skipped even when the result is false.
    bool keyword(const char *word)
    {
        skip();
        const QLatin1String w(word);
        if (QStringView(s).mid(i, w.size()).compare(w, Qt::CaseInsensitive) == 0
            && (i + w.size() >= s.size() || !(s[i + w.size()].isLetterOrNumber() || s[i + w.size()] == u'_'))) {
            i += w.size();
            return true;
        }
        return false;
    }
    // Calls parseAnd for each operand, which makes AND bind tighter: "a = 1 OR b = 2 AND c = 3"
    // groups the last two. Repeated operators nest to the left.
    std::unique_ptr<Criteria::Node> parseOr()
    {
        auto left = parseAnd();
        while (keyword("OR")) {
            auto n = std::make_unique<Criteria::Node>();
            n->kind = Criteria::Node::Or;
            n->left = std::move(left);
            n->right = parseAnd();
            left = std::move(n);
        }
        return left;
    }
    std::unique_ptr<Criteria::Node> parseAnd()
    {
        auto left = parseTerm();
        while (keyword("AND")) {
            auto n = std::make_unique<Criteria::Node>();
            n->kind = Criteria::Node::And;
            n->left = std::move(left);
            n->right = parseTerm();
            left = std::move(n);
        }
        return left;
    }
    std::unique_ptr<Criteria::Node> parseTerm()
    {
        skip();
        if (i < s.size() && s[i] == u'(') {
            ++i;
            auto n = parseOr();
            skip();
            if (i >= s.size() || s[i] != u')')
                fail();
            ++i;
            return n;
        }
        auto n = std::make_unique<Criteria::Node>();
        // field name
        QString name;
        // Brackets allow names with spaces or other characters that the bare form stops at.
        if (i < s.size() && s[i] == u'[') {
            const qsizetype close = s.indexOf(u']', i);
            if (close < 0) fail();
            name = s.mid(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const qsizetype start = i;
            while (i < s.size() && (s[i].isLetterOrNumber() || s[i] == u'_' || s[i] == u'.')) ++i;
            name = s.mid(start, i - start);
        }
        if (name.isEmpty()) fail();
        // The full dotted name is tried first, so a field that really contains a dot wins.
        // Otherwise only the part after the last dot is looked up: "t.Name" becomes "Name".
        if (name.contains(u'.') && m_fieldIndex(name) < 0)
            name = name.section(u'.', -1);
        n->field = m_fieldIndex(name);
        if (n->field < 0)
            throw Error(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."),
                        QStringLiteral("ADODB.Recordset"), 3265);
        n->dateField = m_fieldType(n->field) == adDate;
        // operator
        skip();
        // Two-character operators must precede their one-character prefixes; otherwise "<=" would
        // be read as "<" and the "=" would be taken as the start of the value.
        static const char *ops[] = {"<=", ">=", "<>", "=", "<", ">"};
        for (const char *op : ops) {
            const QLatin1String o(op);
            if (QStringView(s).mid(i, o.size()) == o) {
                n->op = o;
                i += o.size();
                break;
            }
        }
        if (n->op.isEmpty()) {
            if (keyword("LIKE")) n->op = QStringLiteral("LIKE");
            else fail();
        }
        // value
        skip();
        if (i >= s.size()) fail();
        const QChar c = s[i];
        if (c == u'\'' || c == u'"') {
            QString v;
            ++i;
            // A doubled quote of the same kind stands for one literal quote: 'O''Brien' yields
            // O'Brien. The other kind of quote needs no doubling.
            while (true) {
                if (i >= s.size()) fail();
                if (s[i] == c) {
                    if (i + 1 < s.size() && s[i + 1] == c) { v += c; i += 2; continue; }
                    ++i;
                    break;
                }
                v += s[i++];
            }
            n->literal = v;
        } else if (c == u'#') {
            const qsizetype close = s.indexOf(u'#', i + 1);
            if (close < 0) fail();
            const QDateTime dt = SqlDialect::parseJetDate(QStringView(s).mid(i + 1, close - i - 1));
            if (!dt.isValid()) fail();
            n->literal = dt;
            i = close + 1;
        } else if (keyword("Null")) {
            n->literal = QVariant();
        } else if (keyword("True")) {
            n->literal = -1;
        } else if (keyword("False")) {
            n->literal = 0;
        } else {
            const qsizetype start = i;
            while (i < s.size() && (s[i].isDigit() || s[i] == u'.' || s[i] == u'-' || s[i] == u'+' || s[i] == u'e' || s[i] == u'E')) ++i;
            bool ok = false;
            const double d = QStringView(s).mid(start, i - start).toDouble(&ok);
            if (!ok) fail();
            n->literal = d;
        }
        return n;
    }

    // Held by reference, as are the callbacks below, so the parser must not outlive the arguments
    // of the call that creates it.
    const QString &s;
    qsizetype i = 0;
    const std::function<int(QStringView)> &m_fieldIndex;
    const std::function<int(int)> &m_fieldType;
};

}

std::shared_ptr<Criteria> Criteria::parse(const QString &text, const std::function<int(QStringView)> &fieldIndex,
                                          const std::function<int(int)> &fieldType)
{
    Parser p(text, fieldIndex, fieldType);
    auto c = std::make_shared<Criteria>();
    // parseAll either returns a complete tree or throws, and blank text throws too, so a Criteria
    // returned from here has a root that matches can dereference.
    c->m_root = p.parseAll();
    return c;
}

bool Criteria::matches(const std::function<QVariant(int)> &valueOf) const
{
    return m_root->eval(valueOf);
}

}
