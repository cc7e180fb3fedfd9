#include "lists/DocumentSearch.h"

#include "core/Module1.h"
#include "items/ItemSearch.h"

#include <QRegularExpression>
#include <QStringList>

namespace DocumentSearch {

namespace {

bool isTextType(int type)
{
    return ado::isTextType(type);
}

bool typedNumber(const QString &text, double *value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok && value)
        *value = v;
    return ok && !text.trimmed().isEmpty();
}

QString plainText(const QVariant &value)
{
    return Module1::NzText(value).toString();
}

bool blanksIgnored(const QString &name)
{
    return name.compare(QLatin1String("FullName"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("ShipTo4"), Qt::CaseInsensitive) == 0;
}

}

Group groupOf(int type)
{
    switch (type) {
    case ado::adBoolean:
        return Group::Boolean;
    case ado::adDate:
    case 133: // adDBDate
    case 134: // adDBTime
    case 135: // adDBTimeStamp
        return Group::Date;
    case ado::adSmallInt:
    case ado::adInteger:
    case ado::adSingle:
    case ado::adDouble:
    case ado::adBigInt:
    case 16: // adTinyInt
    case 17: // adUnsignedTinyInt
    case 18: // adUnsignedSmallInt
    case 19: // adUnsignedInt
    case 21: // adUnsignedBigInt
        return Group::Number;
    default:
        return Group::Other;
    }
}

QList<Column> columnsOf(const ado::Recordset &rs, const QList<bool> &hidden)
{
    QList<Column> out;
    // The row number a server page adds is no column of the list's table:
    // a search never looks in it.
    for (int i = 0; i < rs.fieldCount(); ++i)
        out.append({rs.fieldName(i), rs.fieldType(i),
                    !hidden.value(i, false) && rs.fieldName(i).compare(QLatin1String("RowNum"), Qt::CaseInsensitive) != 0});
    return out;
}

QDate typedDate(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3 || parts.at(2).size() != 4)
        return {};
    bool okM = false, okD = false, okY = false;
    const int m = parts.at(0).trimmed().toInt(&okM);
    const int d = parts.at(1).trimmed().toInt(&okD);
    const int y = parts.at(2).toInt(&okY);
    if (!okM || !okD || !okY)
        return {};
    return QDate(y, m, d);
}

QString scanText(const QVariant &value, int type)
{
    const Group g = groupOf(type);
    if (g == Group::Number || g == Group::Boolean)
        return QString::number(Module1::NzNumber(value).toDouble(), 'f', 2);
    return plainText(value);
}

int scanSmallList(ado::Recordset &rs, const QString &text, bool exact)
{
    if (rs.RecordCount() == 0)
        return -1;
    ado::RecordsetPtr copy = rs.Clone();
    copy->MoveFirst();
    const QString wanted = text.toUpper();
    for (int row = 0; !copy->EOF_(); copy->MoveNext(), ++row) {
        for (int f = 1; f < copy->fieldCount(); ++f) {
            const QString field = scanText(copy->value(f), copy->fieldType(f)).toUpper();
            if (exact ? field == wanted : field.contains(wanted))
                return row;
        }
    }
    return -1;
}

namespace {

// What a search looks for, worked out once for every row it reads.
struct Needle
{
    Needle(const QString &typed, bool exactMatch)
        : text(typed)
        , exact(exactMatch)
    {
        const QDate date = typedDate(typed);
        if (date.isValid())
            dateTime = QDateTime(date, QTime(0, 0));
        isNumber = typedNumber(typed, &number);
    }
    QString text;
    bool exact;
    QDateTime dateTime;
    bool isNumber = false;
    double number = 0;
};

bool valueMatches(Group group, const QVariant &v, const Needle &n)
{
    if (v.isNull())
        return false;
    switch (group) {
    case Group::Boolean:
        return false;
    case Group::Date:
        return n.dateTime.isValid() && v.toDateTime() == n.dateTime;
    case Group::Number:
        return n.isNumber && v.toDouble() == n.number;
    case Group::Other: {
        const QString field = v.metaType().id() == QMetaType::QString ? v.toString() : plainText(v);
        return n.exact ? field.compare(n.text, Qt::CaseInsensitive) == 0 : field.contains(n.text, Qt::CaseInsensitive);
    }
    }
    return false;
}

}

bool rowMatches(const QList<Column> &columns, const QList<QVariant> &values, const QString &text, bool exact)
{
    const Needle needle(text, exact);
    for (int i = 0; i < columns.size() && i < values.size(); ++i) {
        const Column &c = columns.at(i);
        if (c.visible && valueMatches(groupOf(c.type), values.at(i), needle))
            return true;
    }
    return false;
}

QList<int> matchingRows(ado::Recordset &rs, const QList<Column> &columns, const QString &text, bool exact)
{
    QList<int> rows;
    // Counting reads every row of the cursor; the rows are then read in
    // place, in the cursor's order, without moving it.
    if (rs.RecordCount() == 0)
        return rows;
    const Needle needle(text, exact);
    QList<int> searched;
    QList<Group> groups;
    // Only the columns whose kind the typed text can match are read: dates
    // for a typed date, numbers for a typed number, texts always.
    for (int f = 0; f < columns.size() && f < rs.fieldCount(); ++f) {
        if (!columns.at(f).visible)
            continue;
        const Group g = groupOf(columns.at(f).type);
        if (g == Group::Boolean || (g == Group::Date && !needle.dateTime.isValid()) || (g == Group::Number && !needle.isNumber))
            continue;
        searched.append(f);
        groups.append(g);
    }
    const qsizetype count = rs.fetchedCount();
    for (qsizetype row = 0; row < count; ++row)
        for (qsizetype i = 0; i < searched.size(); ++i)
            if (valueMatches(groups.at(i), rs.valueAt(row, searched.at(i)), needle)) {
                rows.append(int(row));
                break;
            }
    return rows;
}

int nextMatch(const QList<int> &matches, int current)
{
    if (matches.isEmpty())
        return -1;
    const qsizetype at = matches.indexOf(current);
    if (at >= 0 && at + 1 < matches.size())
        return matches.at(at + 1);
    return matches.first();
}

SqlCondition serverCondition(const QList<Column> &columns, const QString &text, bool exact,
                             const QList<JoinedColumn> &joinedColumns)
{
    const auto joinOf = [&joinedColumns](const QString &name) -> const JoinedColumn * {
        for (const JoinedColumn &j : joinedColumns)
            if (j.column.compare(name, Qt::CaseInsensitive) == 0)
                return &j;
        return nullptr;
    };
    const QDate date = typedDate(text);
    double number = 0;
    const bool isNumber = typedNumber(text, &number);
    SqlCondition::Term term;
    // The SQL that runs brackets the pieces so that the term can be joined to
    // other terms; the condition text shows them bare.
    const auto orPiece = [&term] {
        term.append(term.isEmpty() ? SqlCondition::sqlPiece(QStringLiteral("("), QString())
                                   : SqlCondition::sqlPiece(QStringLiteral(" OR ")));
    };
    // The plain text columns are tested together: their texts joined by a line
    // break (no typed text holds one) and folded to lower case once per row,
    // one pattern test in place of one per column. The text form still names
    // each column.
    qsizetype joinedPiece = -1;
    QStringList joined;
    for (const Column &c : columns) {
        if (!c.visible)
            continue;
        // The program's own column names only: a name that is not a plain
        // identifier takes no part.
        static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!identifier.match(c.name).hasMatch())
            continue;
        // Numbers kept as currency or decimals are compared as their text.
        const QString asText = isTextType(c.type) ? c.name : QStringLiteral("CAST(%1 AS TEXT)").arg(c.name);
        switch (groupOf(c.type)) {
        case Group::Boolean:
            break;
        case Group::Date:
            if (date.isValid()) {
                orPiece();
                term.append(SqlCondition::sqlPiece(c.name + QStringLiteral(" = "), c.name + QStringLiteral(" =")));
                term.append(SqlCondition::datePiece(date.toString(QStringLiteral("M/d/yyyy")), date));
            }
            break;
        case Group::Number:
            if (isNumber) {
                orPiece();
                term.append(SqlCondition::sqlPiece(c.name + QStringLiteral(" = "), c.name + QStringLiteral("=")));
                term.append(SqlCondition::numberPiece(text.trimmed(), number));
            }
            break;
        case Group::Other:
            orPiece();
            if (exact) {
                term.append(SqlCondition::sqlPiece(asText + QStringLiteral(" = "), c.name + QStringLiteral("=")));
                term.append(SqlCondition::textPiece(text));
            } else if (blanksIgnored(c.name)) {
                QString squeezed = text;
                squeezed.remove(QLatin1Char(' '));
                // The blank-free text loses the column's case rule: both
                // sides are compared in upper case. The column is read as
                // plain text first: a case-blind text type replaces by a
                // pattern, many times slower than a plain replace.
                const JoinedColumn *j = joinOf(c.name);
                const QString test = QStringLiteral("UPPER(REPLACE(CAST(%1 AS TEXT),' ','')) LIKE ").arg(c.name);
                term.append(SqlCondition::sqlPiece(
                    j ? QStringLiteral("%1 IN (SELECT %2 FROM %3 WHERE ").arg(j->keyColumn, j->tableKey, j->table) + test
                      : test,
                    QStringLiteral(" REPLACE(%1,' ','')  Like ").arg(c.name)));
                SqlCondition::Piece like = SqlCondition::likePiece(QStringLiteral("%"), squeezed, QStringLiteral("%"));
                like.function = QStringLiteral("UPPER");
                like.shownApart = true;
                term.append(like);
                if (j)
                    term.append(SqlCondition::sqlPiece(QStringLiteral(")"), QString()));
            } else if (joinedPiece < 0) {
                joinedPiece = term.size();
                joined << asText;
                term.append(SqlCondition::sqlPiece(QString(), c.name + QStringLiteral(" Like ")));
                SqlCondition::Piece like = SqlCondition::likePiece(QStringLiteral("%"), text, QStringLiteral("%"));
                like.function = QStringLiteral("LOWER");
                like.shownApart = true;
                term.append(like);
            } else {
                // Shown, not run: the joined test above covers this column.
                joined << asText;
                term.removeLast(); // the " OR " that orPiece added
                term.append(SqlCondition::sqlPiece(QString(), QStringLiteral(" OR ")));
                term.append(SqlCondition::sqlPiece(QString(), c.name + QStringLiteral(" Like '%")
                                                                  + QString(text).replace(QLatin1Char('\''), QStringLiteral("''"))
                                                                  + QStringLiteral("%'")));
            }
            break;
        }
    }
    if (joinedPiece >= 0) {
        QStringList parts;
        for (const QString &c : std::as_const(joined))
            parts << QStringLiteral("COALESCE(%1,'')").arg(c);
        term[joinedPiece].sql =
            QStringLiteral("LOWER(") + parts.join(QStringLiteral(" || '\n' || ")) + QStringLiteral(") LIKE ");
    }
    SqlCondition out;
    if (!term.isEmpty()) {
        term.append(SqlCondition::sqlPiece(QStringLiteral(")"), QString()));
        out.addTerm(term);
    }
    return out;
}

}
