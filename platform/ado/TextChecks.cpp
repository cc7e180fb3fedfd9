/*
 * Checks bound text values against the registered column sizes and for NUL characters, and throws
 * on the first value that fails. A small tokenizer reads the statement, parameterTargets finds
 * which column each placeholder belongs to, and checkValues compares the values with the sizes
 * declared for those columns. The sizes, spellings and computed types sit in one registry behind a
 * mutex, filled by an installed routine that runs once, on the first lookup or check. Resolved
 * statements are cached in the registry and, for the latest few, per thread; registering a size
 * makes both caches stale.
 */
#include "platform/ado/TextChecks.h"

#include "platform/ado/Connection.h"

#include <QHash>
#include <QSet>

#include <array>
#include <atomic>
#include <mutex>
#include <QMutex>
#include <QMutexLocker>

#include <climits>
#include <optional>

namespace ado::TextChecks {

namespace {

struct Token
{
    enum Kind { Word, Param, Punct };
    Kind kind = Punct;
    QString text;  // a word without its quotes; punctuation as written
    QString upper; // words only
};

bool isWordChar(QChar c)
{
    // The dot belongs to a word, so Orders.Name is one token and lastPart can split it. Numbers
    // come out as words too.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'.';
}

QList<Token> tokens(const QString &sql)
{
    QList<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'\'') { // a string literal: no placeholder inside
            ++i;
            while (i < n) {
                if (sql[i] == u'\'') {
                    // A doubled quote is a quote inside the literal: 'O''Brien' is read as one
                    // literal. An unclosed literal runs to the end of the text.
                    if (i + 1 < n && sql[i + 1] == u'\'') { i += 2; continue; }
                    ++i;
                    break;
                }
                ++i;
            }
            // The content is dropped, question marks included, but one mark stays so that the
            // literal still counts as a token between its neighbours.
            out.append({Token::Punct, QStringLiteral("'"), {}});
        } else if (c == u'"' || c == u'[' || c == u'`') { // a quoted name
            const QChar close = c == u'[' ? u']' : c;
            qsizetype j = i + 1;
            QString name;
            while (j < n && sql[j] != close)
                name += sql[j++];
            // For an unclosed name this steps past the end, which ends the outer loop.
            i = j + 1;
            // A quoted part of a qualified name joins the word before it.
            if (!out.isEmpty() && out.last().kind == Token::Word && out.last().text.endsWith(u'.')) {
                // For example dbo.[Order Details] becomes the single word dbo.Order Details, from
                // which lastPart takes Order Details.
                out.last().text += name;
                out.last().upper = out.last().text.toUpper();
            } else {
                out.append({Token::Word, name, name.toUpper()});
            }
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n') ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'?') {
            out.append({Token::Param, QStringLiteral("?"), {}});
            ++i;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql[j])) ++j;
            const QString w = sql.mid(i, j - i);
            out.append({Token::Word, w, w.toUpper()});
            i = j;
        } else if ((c == u'<' || c == u'>' || c == u'!') && i + 1 < n && (sql[i + 1] == u'=' || sql[i + 1] == u'>')) {
            // Two-character operators must stay one token: parameterTargets looks at just the one
            // token before a placeholder to see a comparison.
            out.append({Token::Punct, sql.mid(i, 2), {}});
            i += 2;
        } else {
            out.append({Token::Punct, QString(c), {}});
            ++i;
        }
    }
    return out;
}

QString lastPart(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.mid(dot + 1);
}

bool isComparison(const Token &t)
{
    if (t.kind == Token::Word)
        return t.upper == QLatin1String("LIKE");
    static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="),
                                    QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<="),
                                    QStringLiteral(">=")};
    return t.kind == Token::Punct && ops.contains(t.text);
}

// The declared sizes, by "table.column" in lower case, with the names as
// registered.
struct Registry
{
    // Guards the members below except generation, which is atomic so that checkValues can read it
    // without the lock.
    QMutex mutex;
    QHash<QString, std::pair<QString, int>> sizes;
    QSet<QString> longTexts;
    QSet<QString> dateNames;
    QHash<QString, QString> viewColumns; // "view.column" in lower case → spelling
    QHash<QString, int> computedTypes;    // "view.column" in lower case → type
    QHash<QString, QStringList> computedViews; // column in lower case → views
    // The smallest size registered so far. A text no longer than this fits every sized column;
    // INT_MAX while there is none, so no text counts as too long.
    int smallest = INT_MAX;
    // Counts the registrations of sizes: what was resolved before one is stale.
    std::atomic<quint64> generation{0};
    // Statement text → its placeholders' targets, with the declared size of
    // each written column (spelled as registered; 0 when none), resolved once
    // per text. Emptied when a size is registered.
    struct Parsed
    {
        QList<Target> targets;
        QList<std::pair<QString, int>> declared;
    };
    QHash<QString, Parsed> parsed;
};

Registry &registry()
{
    // Built on the first call, so registering works even while other static objects are still
    // being set up.
    static Registry r;
    return r;
}

// A name as the schema spells it (the server gives names back in lower case).
QString spelled(const QString &name)
{
    // Only a name wholly in lower case is looked up; one with a capital is taken as already
    // spelled.
    return name == name.toLower() ? Connection::canonicalName(name) : name;
}

qsizetype characterCount(QStringView s)
{
    qsizetype count = 0;
    // A character outside the basic plane takes two UTF-16 units; skipping the low half counts it
    // once. A letter followed by an emoji is three units but two characters.
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!s[i].isLowSurrogate())
            ++count;
    return count;
}

} // namespace

// Works in two passes: the first notes, by token index, the placeholders whose value is written to
// a column; the second walks the placeholders in order and gives each one entry, so that entry i
// belongs to value i. For UPDATE Orders SET Name = ? WHERE Id = ? the result is {Orders, Name} and
// {"", Id}.
QList<Target> parameterTargets(const QString &sql)
{
    const QList<Token> t = tokens(sql);
    QHash<qsizetype, Target> assigned; // token index → target
    const qsizetype n = t.size();
    const QString first = n > 0 && t[0].kind == Token::Word ? t[0].upper : QString();

    if (first == QLatin1String("INSERT")) {
        qsizetype i = 1;
        while (i < n && !(t[i].kind == Token::Word && t[i].upper == QLatin1String("INTO"))) ++i;
        const QString table = i + 1 < n && t[i + 1].kind == Token::Word ? lastPart(t[i + 1].text) : QString();
        i += 2;
        // Stays empty when the INSERT lists no columns; its values then get no target, since
        // nothing in the text names their columns.
        QStringList columns;
        if (i < n && t[i].text == QLatin1String("(")) {
            for (++i; i < n && t[i].text != QLatin1String(")"); ++i)
                if (t[i].kind == Token::Word)
                    columns << lastPart(t[i].text);
            ++i;
        }
        if (i < n && t[i].kind == Token::Word && t[i].upper == QLatin1String("VALUES")) {
            ++i;
            // Each row of values: ( item, item, … ), items split at depth 1.
            while (i < n && t[i].text == QLatin1String("(")) {
                // Only commas at depth 1 separate items. In VALUES (?, f(?, 2), ?) the comma
                // inside f is skipped, so the last placeholder is item 2 and goes to the third
                // column.
                int depth = 1;
                int item = 0;
                qsizetype itemStart = i + 1;
                for (++i; i < n && depth > 0; ++i) {
                    const QString &p = t[i].text;
                    if (t[i].kind == Token::Punct && p == QLatin1String("(")) {
                        ++depth;
                    } else if (t[i].kind == Token::Punct && (p == QLatin1String(")") || p == QLatin1String(","))
                               && depth == 1) {
                        // The item must be the placeholder alone. In an expression such as ? + 1
                        // the stored value is not the bound one, so its length says nothing about
                        // the column.
                        if (i - itemStart == 1 && t[itemStart].kind == Token::Param && item < columns.size())
                            assigned.insert(itemStart, {table, columns.at(item)});
                        ++item;
                        itemStart = i + 1;
                        // The closing parenthesis ends the last item just as a comma does, and
                        // then the row; the loop's step leaves i on the token after it.
                        if (p == QLatin1String(")"))
                            depth = 0;
                    } else if (t[i].kind == Token::Punct && p == QLatin1String(")")) {
                        --depth;
                    }
                }
                // A comma leads to the next row, where the item count starts at 0 again, so each
                // row is matched to the same columns.
                if (i < n && t[i].text == QLatin1String(","))
                    ++i;
            }
        }
    } else if (first == QLatin1String("UPDATE") && n > 2 && t[1].kind == Token::Word) {
        const QString table = lastPart(t[1].text);
        qsizetype i = 2;
        if (t[i].kind == Token::Word && t[i].upper == QLatin1String("SET")) {
            int depth = 0;
            // Stops at the WHERE outside parentheses: comparisons after it look like assignments
            // but write nothing. Depth keeps a subquery's own WHERE from ending the list.
            for (++i; i < n; ++i) {
                if (t[i].kind == Token::Punct && t[i].text == QLatin1String("(")) ++depth;
                else if (t[i].kind == Token::Punct && t[i].text == QLatin1String(")")) --depth;
                else if (depth == 0 && t[i].kind == Token::Word && t[i].upper == QLatin1String("WHERE")) break;
                // col = ? followed by "," , WHERE or the end
                if (depth == 0 && t[i].kind == Token::Param && i >= 2 && t[i - 1].text == QLatin1String("=")
                    && t[i - 2].kind == Token::Word) {
                    // The value must be the whole right-hand side. Qty = ? + 1 is not recorded
                    // here, so the second pass gives it the column without a table and no size
                    // applies.
                    const bool ends = i + 1 >= n || t[i + 1].text == QLatin1String(",")
                        || (t[i + 1].kind == Token::Word && t[i + 1].upper == QLatin1String("WHERE"));
                    if (ends)
                        assigned.insert(i, {table, lastPart(t[i - 2].text)});
                }
            }
        }
    }

    QList<Target> out;
    for (qsizetype i = 0; i < n; ++i) {
        if (t[i].kind != Token::Param)
            continue;
        // Recorded targets come first: Name = ? in a SET list also looks like a comparison, and
        // taking it as one would lose the table and with it the size check.
        auto it = assigned.constFind(i);
        if (it != assigned.constEnd()) {
            out.append(*it);
        } else if (i >= 2 && isComparison(t[i - 1]) && t[i - 2].kind == Token::Word) {
            // The table stays empty, so a long search text is not refused; the column still serves
            // to name the field in the NUL message.
            out.append({QString(), lastPart(t[i - 2].text)});
        } else {
            // An empty entry holds the place, or later targets would shift onto the wrong values.
            out.append(Target{});
        }
    }
    return out;
}

void registerTextSize(const QString &table, const QString &column, int size)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    if (size <= 0)
        return;
    r.sizes.insert((table + u'.' + column).toLower(), {table + u'.' + column, size});
    // Only ever goes down. Registering a column again with a larger size may leave it lower than
    // needed, which costs some extra checks but misses no long text.
    r.smallest = qMin(r.smallest, size);
    r.parsed.clear();
    // Raised last, under the lock: a thread that sees the new number and then takes the lock finds
    // the new size and the emptied cache.
    ++r.generation;
}

namespace {
std::atomic<void (*)()> s_sizeSource{nullptr};
std::once_flag s_sizesLoaded;

void loadSizes()
{
    // Without a source the once-flag is not used up, so one installed later still runs. Other
    // threads wait here until the load is complete. The routine may call the register functions
    // but not the lookups, which would enter this same call_once again.
    if (void (*load)() = s_sizeSource.load())
        std::call_once(s_sizesLoaded, load);
}
}

int textSize(const QString &table, const QString &column)
{
    // Must come before the lock: the loading routine registers through functions that take the
    // same mutex, which is not recursive.
    loadSizes();
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.sizes.value((table + u'.' + column).toLower()).second;
}

void registerLongText(const QString &table, const QString &column)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    r.longTexts.insert((table + u'.' + column).toLower());
}

bool isLongText(const QString &table, const QString &column)
{
    loadSizes();
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.longTexts.contains((table + u'.' + column).toLower());
}

void registerDateName(const QString &column)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    // Kept by column name alone, so the name counts as a date whatever table or view it comes
    // from.
    r.dateNames.insert(column.toLower());
}

bool isDateName(const QString &column)
{
    loadSizes();
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.dateNames.contains(column.toLower());
}

void registerComputedType(const QString &view, const QString &column, int type)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    const QString key = (view + u'.' + column).toLower();
    // A second registration of the same column changes its type below but does not list the view
    // twice.
    if (!r.computedTypes.contains(key))
        r.computedViews[column.toLower()].append(view);
    r.computedTypes.insert(key, type);
}

int computedType(const QString &view, const QString &column)
{
    loadSizes();
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.computedTypes.value((view + u'.' + column).toLower());
}

QStringList viewsWithComputedType(const QString &column)
{
    loadSizes();
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.computedViews.value(column.toLower());
}

void registerColumnSpellings(const QString &view, const QStringList &columns)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    // A later registration of the same view and column replaces the spelling.
    for (const QString &c : columns)
        r.viewColumns.insert((view + u'.' + c).toLower(), c);
}

QString columnSpelling(const QString &view, const QString &column)
{
    loadSizes();
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.viewColumns.value((view + u'.' + column).toLower());
}

void setSizeSource(void (*registerAll)())
{
    // Has an effect only until the first load has finished; a routine set after that is not run.
    s_sizeSource.store(registerAll);
}

namespace {

// The checks above over a statement's values; textAt(i) gives the text of
// value i, or nothing for a value that is no text.
bool holdsNul(QStringView s)
{
    for (const QChar c : s)
        if (c.unicode() == 0)
            return true;
    return false;
}

// Goes from cheap to costly: a scan for values that might fail, then the statement's targets from
// a cache or by parsing, then the check of each value. Most of the work is skipped when the scan
// finds nothing, so the statement text is not even looked at.
template <typename TextAt>
void checkValues(const QString &sql, qsizetype count, TextAt textAt, const QString &source)
{
    loadSizes();
    Registry &r = registry();
    int smallest;
    {
        QMutexLocker lock(&r.mutex);
        smallest = r.smallest;
    }
    bool suspect = false;
    for (qsizetype i = 0; i < count && !suspect; ++i) {
        const std::optional<QStringView> s = textAt(i);
        // The size in UTF-16 units is at least the number of characters, so a text within the
        // smallest size cannot break any limit.
        suspect = s && (s->size() > smallest || holdsNul(*s));
    }
    if (!suspect)
        return;

    // The last few statement texts checked on this thread, found by the text
    // object they came as: a run of rows checks the same few statements again
    // and again, and hashing a long text under the lock cost more than the
    // checks themselves.
    struct Recent
    {
        QString sql;
        quint64 generation = 0;
        Registry::Parsed parsed;
    };
    // Belongs to the thread, so it needs no lock; the four entries are overwritten in turn, oldest
    // first.
    thread_local std::array<Recent, 4> recent;
    thread_local size_t recentNext = 0;
    // Read before any size is looked up. If a size is registered in between, the entry stored
    // below carries the old number and is ignored next time, instead of passing stale sizes off as
    // current.
    const quint64 generation = r.generation.load();
    Registry::Parsed parsed;
    bool known = false;
    // The tests run from cheap to dear: the full text is compared only when generation and length
    // match and the strings do not share their data. Unused entries have an empty text and are
    // passed over.
    for (const Recent &k : recent)
        if (!k.sql.isEmpty() && k.generation == generation && k.sql.size() == sql.size()
            && (k.sql.isSharedWith(sql) || k.sql == sql)) {
            parsed = k.parsed;
            known = true;
            break;
        }
    if (!known) {
        QMutexLocker lock(&r.mutex);
        auto it = r.parsed.constFind(sql);
        if (it != r.parsed.constEnd())
            parsed = *it;
    }
    if (parsed.targets.isEmpty()) {
        // Parsed outside the lock so that a long text does not hold up other threads. Two threads
        // may parse the same text at once; they store equal targets.
        parsed.targets = parameterTargets(sql);
        QMutexLocker lock(&r.mutex);
        // A target without a table adds an empty pair, which keeps the declared sizes in step with
        // the targets by index.
        for (const Target &target : std::as_const(parsed.targets))
            parsed.declared.append(target.table.isEmpty()
                                       ? std::pair<QString, int>()
                                       : r.sizes.value((target.table + u'.' + target.column).toLower()));
        // Bounds the memory when texts keep differing: past 512 entries the cache is emptied whole
        // and fills again.
        if (r.parsed.size() > 512)
            r.parsed.clear();
        r.parsed.insert(sql, parsed);
    }
    // known is set only by the thread's own list, so a text found in the shared cache is copied
    // here as well.
    if (!known && !sql.isEmpty()) {
        recent[recentNext] = Recent{sql, generation, parsed};
        recentNext = (recentNext + 1) % recent.size();
    }

    for (qsizetype i = 0; i < count; ++i) {
        const std::optional<QStringView> text = textAt(i);
        if (!text)
            continue;
        const QStringView s = *text;
        // Applies to any text value, with or without a known column; without one the message gives
        // the placeholder's position, counted from 1.
        if (holdsNul(s)) {
            const Target target = parsed.targets.value(i);
            const QString what = target.column.isEmpty()
                ? QStringLiteral("parameter %1 of the statement").arg(i + 1)
                : QStringLiteral("the field '%1'").arg(spelled(target.column));
            throw Error(ErrorItem{-2147217887,
                                  QStringLiteral("The text given for %1 holds a NUL character (code 0), which a "
                                                 "text cannot hold. Remove the character and try again.")
                                      .arg(what),
                                  source, QStringLiteral("22021")});
        }
        // Short texts pass without a look at their column, and so do values beyond the statement's
        // placeholders.
        if (s.size() <= smallest || i >= parsed.declared.size())
            continue;
        const std::pair<QString, int> &declared = parsed.declared.at(i);
        if (declared.second <= 0)
            continue;
        // Sizes count characters, not UTF-16 units: four letters and an emoji are six units but
        // fit a column of 5.
        const qsizetype length = characterCount(s);
        if (length > declared.second)
            throw Error(ErrorItem{-2147217887,
                                  QStringLiteral("The field '%1' is too small to accept the amount of data you "
                                                 "attempted to add: %2 characters where it holds at most %3. Try "
                                                 "inserting or pasting less data.")
                                      .arg(declared.first)
                                      .arg(length)
                                      .arg(declared.second),
                                  source, QStringLiteral("22001")});
    }
}

}

void check(const QString &sql, const QVariantList &params, const QString &source)
{
    checkValues(
        sql, params.size(),
        [&params](qsizetype i) -> std::optional<QStringView> {
            const QVariant &p = params.at(i);
            // The cast below is valid only for a QString variant; numbers, dates and other types
            // are skipped. The view points into params, so the text is not copied.
            if (p.typeId() != QMetaType::QString)
                return std::nullopt;
            return QStringView(*static_cast<const QString *>(p.constData()));
        },
        source);
}

void check(const QString &sql, const BoundValues &values, const QString &source)
{
    checkValues(
        sql, values.size(),
        [&values](qsizetype i) -> std::optional<QStringView> {
            if (values.kind(i) != BoundValues::Kind::Text)
                return std::nullopt;
            return values.textAt(i);
        },
        source);
}

}
