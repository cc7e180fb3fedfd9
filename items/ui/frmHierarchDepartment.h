#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Departments": the tree of every department path in use; returns the path
// the user selects ("AllDepartment" for the root). One shared window: the
// callers set pbKeyCode, show it modally, then read pbOK and pbKeyCode.
class frmHierarchDepartment : public QDialog
{
    Q_OBJECT
public:
    explicit frmHierarchDepartment(QWidget *parent = nullptr);
    // The shared window (created on first use).
    static frmHierarchDepartment &shared();

    QString pbKeyCode;
    bool pbOK = false;

    QTreeWidget *TreeView1;
    QPushButton *cmdSelect;
    QPushButton *cmdCancel;

    // Loads the tree and shows the window modally; returns pbOK.
    bool showModal();
    // The node of a key (nullptr when none).
    QTreeWidgetItem *node(const QString &key) const;

    void cmdSelect_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void loadTree();
    void storeGeometry() const;
};
