/*
 * Shows the departments as a tree in a modal window and returns the chosen path. showModal
 * rebuilds the tree on each call, selects the node named by pbKeyCode and waits. Selecting a node
 * copies its key to pbKeyCode, and the Select button then replaces that key with the path. As
 * pbKeyCode can change before a cancel, callers should use it only when pbOK is true. The window's
 * place is stored on the way out and read back in the constructor.
 */
#include "items/ui/frmHierarchDepartment.h"

#include "core/ui/FontSettings.h"
#include "core/Twips.h"
#include "items/Departments.h"
#include "platform/Dialogs.h"
#include "platform/UserStore.h"
#include "platform/ado/AdoTypes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {
constexpr int KeyRole = Qt::UserRole;

// A stored value that is no whole number fails the conversion and gives the default instead of 0.
int setting(const char *key, int defaultValue)
{
    bool ok = false;
    const int v = UserStore::GetSetting(QStringLiteral("Settings"), QString::fromLatin1(key),
                                        QString::number(defaultValue)).toInt(&ok);
    return ok ? v : defaultValue;
}
}

frmHierarchDepartment::frmHierarchDepartment(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHierarchDepartment"));
    setWindowTitle(QStringLiteral("Departments"));
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cmdSelect = new QPushButton(QStringLiteral("Select"), this);
    cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
    cmdSelect->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdSelect);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 4);
    layout->addWidget(TreeView1, 1);
    layout->addLayout(buttons);

    connect(cmdSelect, &QPushButton::clicked, this, &frmHierarchDepartment::cmdSelect_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmHierarchDepartment::cmdCancel_Click);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { cmdSelect_Click(); });
    // A null item leaves pbKeyCode alone. loadTree depends on this, because it clears the current
    // item before it looks up the key the caller set.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            pbKeyCode = item->data(0, KeyRole).toString();
        // Select takes the department chosen in the tree.
        cmdSelect->setEnabled(item != nullptr);
    });
    cmdSelect->setEnabled(false);

    setGeometry(Twips::toPixels(setting("TreeLeft", 100)), Twips::toPixels(setting("TreeTop", 1000)),
                Twips::toPixels(setting("TreeWidth", 3500)), Twips::toPixels(setting("TreeHeight", 6000)));
    setMinimumSize(160, 160);
}

// QPointer turns null when the window is deleted, for instance together with its parent, so the
// next call makes a new one instead of returning a dead reference.
frmHierarchDepartment &frmHierarchDepartment::shared()
{
    static QPointer<frmHierarchDepartment> window;
    if (!window)
        window = new frmHierarchDepartment(QApplication::activeWindow());
    return *window;
}

QTreeWidgetItem *frmHierarchDepartment::node(const QString &key) const
{
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if ((*it)->data(0, KeyRole).toString() == key)
            return *it;
    return nullptr;
}

// Each node is attached through a hash from key to tree item, so a parent has to come before its
// children in the list; a node whose parent is not found there goes under the root. The root is in
// the hash too and can be preselected. A key that is not in the tree leaves nothing selected.
void frmHierarchDepartment::loadTree()
{
    TreeView1->clear();
    auto *root = new QTreeWidgetItem(TreeView1, {Departments::RootText});
    root->setData(0, KeyRole, Departments::RootKey);
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);

    QHash<QString, QTreeWidgetItem *> byKey{{Departments::RootKey, root}};
    for (const Departments::Node &n : Departments::BuildTree(Departments::LoadPaths())) {
        auto *item = new QTreeWidgetItem(byKey.value(n.parentKey, root), {n.text});
        item->setData(0, KeyRole, n.key);
        if (n.level == 0)
            item->setFont(0, bold);
        byKey.insert(n.key, item);
    }
    root->setExpanded(true);
    TreeView1->setCurrentItem(nullptr);
    if (!pbKeyCode.trimmed().isEmpty()) {
        if (QTreeWidgetItem *item = byKey.value(pbKeyCode)) {
            TreeView1->setCurrentItem(item);
            TreeView1->scrollToItem(item);
        }
    }
    Module1::ApplyFormFont(this);
}

// pbOK is cleared first, so a result from an earlier showing cannot leak into this one. If the
// departments cannot be loaded, the user gets the message and the window is not shown.
bool frmHierarchDepartment::showModal()
{
    pbOK = false;
    try {
        loadTree();
    } catch (const ado::Error &e) {
        Dialogs::MsgBox(e.description(), Dialogs::Critical, QStringLiteral("Departments"));
        return false;
    }
    exec();
    return pbOK;
}

// With no current item the window stays open. The place is stored before done() hides the window.
void frmHierarchDepartment::cmdSelect_Click()
{
    QTreeWidgetItem *item = TreeView1->currentItem();
    if (!item)
        return;
    pbKeyCode = Departments::PathOfKey(item->data(0, KeyRole).toString());
    pbOK = true;
    storeGeometry();
    done(QDialog::Accepted);
}

void frmHierarchDepartment::cmdCancel_Click()
{
    pbOK = false;
    storeGeometry();
    done(QDialog::Rejected);
}

// Escape arrives here and is treated like the Cancel button. cmdCancel_Click ends with done(), not
// reject(), so the two do not call each other endlessly.
void frmHierarchDepartment::reject()
{
    cmdCancel_Click();
}

// Closing by the title bar counts as a cancel, so pbOK is cleared here as well.
void frmHierarchDepartment::closeEvent(QCloseEvent *event)
{
    pbOK = false;
    storeGeometry();
    QDialog::closeEvent(event);
}

// Saves in twips, under the names the constructor reads. A minimized window is skipped, which
// keeps the last normal place.
void frmHierarchDepartment::storeGeometry() const
{
    if (isMinimized())
        return;
    const QRect g = geometry();
    const QString s = QStringLiteral("Settings");
    UserStore::SaveSetting(s, QStringLiteral("TreeLeft"), QString::number(Twips::fromPixels(g.left())));
    UserStore::SaveSetting(s, QStringLiteral("TreeTop"), QString::number(Twips::fromPixels(g.top())));
    UserStore::SaveSetting(s, QStringLiteral("TreeWidth"), QString::number(Twips::fromPixels(g.width())));
    UserStore::SaveSetting(s, QStringLiteral("TreeHeight"), QString::number(Twips::fromPixels(g.height())));
}

#include "moc_frmHierarchDepartment.cpp"
