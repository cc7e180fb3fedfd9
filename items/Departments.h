#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Departments. A department is not a table: it is the text Product.KeyCode of
// each item, a path whose levels are separated by ":" ("Tools:Drills" is the
// level Drills under Tools). The empty text is no department. A level name
// must not contain "_", because "_" marks numeric keys of the department tree.
namespace Departments {

// The tree's root: its key, its text, and the path it returns to callers
// (the key with "_" removed). Callers treat both spellings as the root: all
// departments for a filter, no change for a department value.
inline const QString RootKey = QStringLiteral("All_Department");
inline const QString RootText = QStringLiteral("All Departments");
inline const QString RootPath = QStringLiteral("AllDepartment");
bool isRoot(const QString &path);

// The message of a department name holding "_" (empty when the name is fine).
QString NameError(const QString &department);

// A node key: the cumulative path, "_" in front when the path is a number.
QString NodeKey(const QString &path);
// The path a selected node returns: its key with every "_" removed.
QString PathOfKey(const QString &key);

// One node of the tree below the root, in the order nodes are added.
struct Node
{
    QString key;
    QString text;        // the node's own level name
    QString parentKey;   // RootKey for a first level
    int level = 0;       // 0 for a first level (shown bold)
};

// The nodes of the department paths, in the order given (the query sorts
// them): each path split at ":", one node per distinct cumulative path, a
// deeper level under the node of its parent prefix. Blank paths are skipped.
QList<Node> BuildTree(const QStringList &paths);

// The distinct department paths in use, sorted ("Select Distinct Keycode
// from Product Order by KeyCode"), on the shared connection.
QStringList LoadPaths();
// The non-empty departments for the item editor's list ("SELECT KeyCode From
// Product GROUP BY KeyCode").
QStringList LoadDepartmentList();

}
