/*
 * Turns the colon-separated department paths stored in Product.KeyCode into a flat list of tree
 * nodes, and loads those paths. NodeKey and PathOfKey convert between a path and its node key,
 * which works only while names keep to the rule in NameError.
 */
#include "items/Departments.h"

#include "core/Module1.h"
#include "core/modFunctions.h"

#include <QSet>

namespace Departments {

bool isRoot(const QString &path)
{
    return path == RootPath || path == RootKey;
}

// PathOfKey removes every underscore from a key, so a name containing one would not come back
// intact.
QString NameError(const QString &department)
{
    if (department.contains(u'_'))
        return QStringLiteral("Don't use the symbol '_ ' in a department name");
    return {};
}

// A numeric path such as "12" becomes "_12"; PathOfKey turns it back into "12".
QString NodeKey(const QString &path)
{
    return modFunctions::IsNumeric(path) ? QStringLiteral("_") + path : path;
}

QString PathOfKey(const QString &key)
{
    QString path = key;
    return path.remove(u'_');
}

// "Tools:Hand" gives "Tools" at level 0 under RootKey, then "Tools:Hand" at level 1 under "Tools".
// Parents always precede their children, and levels shared by several paths are added once.
QList<Node> BuildTree(const QStringList &paths)
{
    QList<Node> nodes;
    QSet<QString> keys;
    for (const QString &path : paths) {
        if (path.trimmed().isEmpty())
            continue;
        const QStringList levels = path.split(u':');
        QString cumulative;
        QString parentKey = RootKey;
        for (int i = 0; i < levels.size(); ++i) {
            cumulative = i == 0 ? levels[i] : cumulative + u':' + levels[i];
            const QString key = NodeKey(cumulative);
            if (!keys.contains(key)) {
                keys.insert(key);
                nodes.append({key, levels[i], parentKey, i});
            }
            parentKey = key;
        }
    }
    return nodes;
}

namespace {
QStringList column(const QString &sql, bool skipEmpty)
{
    QStringList out;
    // Needs Module1::mConn to be set already.
    const ado::QueryResult r = Module1::mConn->query(sql);
    for (qsizetype row = 0; row < r.rows; ++row) {
        const QString v = r.value(row, 0).toString();
        if (skipEmpty && v.isEmpty())
            continue;
        out << v;
    }
    return out;
}
}

QStringList LoadPaths()
{
    return column(QStringLiteral("Select Distinct Keycode from Product Order by KeyCode"), false);
}

QStringList LoadDepartmentList()
{
    return column(QStringLiteral("SELECT KeyCode From Product GROUP BY KeyCode ORDER BY KeyCode"), true);
}

}
