// Departments: the tree built from the department paths in use, node keys
// of numeric paths, and what the tree window returns.

#include "items/Departments.h"
#include "items/tests/ItemEditorTestDb.h"
#include "items/ui/frmHierarchDepartment.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using Departments::Node;

// Checks the department rules on plain values and then the window that shows them. Only treeWindow
// has engine rows, so the other tests run once and need no database.
class tst_Departments : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase() { ItemEditorTestDb::Fixture::releaseAll(); }
    void buildTree();
    void keysAndPaths_data();
    void keysAndPaths();
    void nameRule();
    void treeWindow_data() { ItemEditorTestDb::engineRows(); }
    void treeWindow();
};

void tst_Departments::buildTree()
{
    // The empty path and the one of blanks give no node, which leaves three of the five. A parent
    // comes before its child in the list.
    const QList<Node> nodes = Departments::BuildTree({QString(), QStringLiteral("Garden"), QStringLiteral("Tools"),
                                                      QStringLiteral("Tools:Drills"), QStringLiteral("  ")});
    QCOMPARE(nodes.size(), 3);
    QCOMPARE(nodes[0].key, QStringLiteral("Garden"));
    QCOMPARE(nodes[0].parentKey, Departments::RootKey);
    QCOMPARE(nodes[2].key, QStringLiteral("Tools:Drills"));
    QCOMPARE(nodes[2].text, QStringLiteral("Drills"));
    QCOMPARE(nodes[2].parentKey, QStringLiteral("Tools"));
    // Levels count from 0 directly below the root, so Drills under Tools is at 1.
    QCOMPARE(nodes[2].level, 1);

    // A deep path alone still gives every level.
    const QList<Node> deep = Departments::BuildTree({QStringLiteral("A:B:C")});
    QCOMPARE(deep.size(), 3);
    // A and A:B are made from the path itself, though neither is in the input; without them the
    // last node would have no parent to hang on.
    QCOMPARE(deep[2].key, QStringLiteral("A:B:C"));
    QCOMPARE(deep[2].parentKey, QStringLiteral("A:B"));
    QVERIFY(Departments::BuildTree({}).isEmpty());
}

void tst_Departments::keysAndPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("key");
    QTest::newRow("name") << "Tools" << "Tools";
    // A key that is purely a number gets an underscore in front, while "Tools:2024" is already no
    // number and stays. Each row is checked in both directions, so the two functions have to
    // remain exact opposites.
    QTest::newRow("number") << "2024" << "_2024";
    QTest::newRow("number below a level") << "Tools:2024" << "Tools:2024";
    QTest::newRow("root") << "AllDepartment" << "AllDepartment";
}

void tst_Departments::keysAndPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, key);
    QCOMPARE(Departments::NodeKey(path), key);
    QCOMPARE(Departments::PathOfKey(key), path);
    QCOMPARE(Departments::PathOfKey(Departments::RootKey), Departments::RootPath);
}

void tst_Departments::nameRule()
{
    // The underscore marks the keys of numeric departments, and PathOfKey turns "_2024" into 2024,
    // so a name must not contain one. The colon is accepted because it parts the levels.
    QCOMPARE(Departments::NameError(QStringLiteral("Tools_1")), QStringLiteral("Don't use the symbol '_ ' in a department name"));
    QVERIFY(Departments::NameError(QStringLiteral("Tools:Drills")).isEmpty());
    QVERIFY(Departments::isRoot(QStringLiteral("All_Department")) && Departments::isRoot(QStringLiteral("AllDepartment")));
}

// Tools, Tools:Drills, Garden and 2024: the root holds Garden, Tools and the
// numeric department; selecting a node returns its path.
void tst_Departments::treeWindow()
{
    TRO_FETCH_ENGINE(engine);
    TestSupport::ProgramDir dir;
    ItemEditorTestDb::Fixture db(engine);
    int n = 0;
    // Tools appears twice and one path is empty; the tree must still show three departments under
    // the root.
    for (const char *d : {"Tools", "Tools:Drills", "Garden", "2024", "", "Tools"})
        db.exec(QStringLiteral("INSERT INTO Product (ProductName, FullName, KeyCode) VALUES (?,?,?)"),
                {QString::number(++n), QString::number(n), QString::fromLatin1(d)});

    frmHierarchDepartment w;
    struct Pick { QString key; bool ok; QString result; };
    const QList<Pick> picks = {
        {QStringLiteral("Tools:Drills"), true, QStringLiteral("Tools:Drills")},
        {QStringLiteral("_2024"), true, QStringLiteral("2024")},
        {Departments::RootKey, true, QStringLiteral("AllDepartment")},
        {QStringLiteral("Garden"), false, QStringLiteral("Garden")},
    };
    for (const Pick &p : picks) {
        // The same window serves every pick, so the starting department is set again each time;
        // the window has to open with that node selected.
        w.pbKeyCode = QStringLiteral("Tools");
        QStringList children;
        // The starting values are those that fail the checks below, so a callback that did not run
        // cannot pass unnoticed.
        bool rootBold = false, drillsUnderTools = false, drillsBold = true, toolsSelected = false;
        int topLevel = 0;
        // showModal blocks, so the window is inspected from a timer that fires in its event loop.
        // The callback only records what it sees: a failing QCOMPARE in it would return from the
        // lambda alone and leave the window open. It must always end by closing the window.
        QTimer::singleShot(0, &w, [&] {
            QTreeWidgetItem *root = w.TreeView1->topLevelItem(0);
            topLevel = w.TreeView1->topLevelItemCount();
            rootBold = root->font(0).bold() && root->text(0) == QLatin1String("All Departments");
            for (int i = 0; i < root->childCount(); ++i)
                children << root->child(i)->text(0);
            toolsSelected = w.TreeView1->currentItem() == w.node(QStringLiteral("Tools"));
            QTreeWidgetItem *drills = w.node(QStringLiteral("Tools:Drills"));
            drillsUnderTools = drills && drills->parent() == w.node(QStringLiteral("Tools"));
            drillsBold = drills && drills->font(0).bold();
            w.TreeView1->setCurrentItem(w.node(p.key));
            if (p.ok)
                w.cmdSelect->click();
            else
                QTest::keyClick(w.TreeView1, Qt::Key_Escape);
        });
        QCOMPARE(w.showModal(), p.ok);
        // Even after Escape pbKeyCode holds the node last selected, Garden here. Callers must
        // therefore go by the result of showModal and not by a changed path.
        QCOMPARE(w.pbKeyCode, p.result);
        QCOMPARE(topLevel, 1);
        QVERIFY(rootBold);
        QCOMPARE(children, (QStringList{QStringLiteral("2024"), QStringLiteral("Garden"), QStringLiteral("Tools")}));
        QVERIFY(toolsSelected);
        QVERIFY(drillsUnderTools);
        QVERIFY(!drillsBold);
    }
}

TRO_TEST_MAIN(tst_Departments)
#include "tst_departments.moc"
