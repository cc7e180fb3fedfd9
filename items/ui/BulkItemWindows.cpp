/*
 * Four dialogs gather input for bulk work on items and leave the work itself to non-visual
 * helpers: copy options for a new row, a range of bar codes, a percentage change of sales prices,
 * and assemblies made from a file of titles. Each constructor builds and connects the widgets; the
 * handler of the main button reads the boxes, calls its helper or hands the values back, and then
 * closes the window or keeps it open. Inputs such as pbRegim and pbFile must be set before
 * Form_Load, which the range and assembly windows leave to their caller.
 */
#include "items/ui/BulkItemWindows.h"

#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/modFunctions.h"
#include "core/ui/FontSettings.h"
#include "core/Twips.h"
#include "items/BulkItemTools.h"
#include "items/Departments.h"
#include "items/MissingItems.h"
#include "items/MultiEntry.h"
#include "items/ui/ComponentListModel.h"
#include "items/ui/ItemWindowText.h"
#include "items/ui/ItemsCommands.h"
#include "items/ui/frmHierarchDepartment.h"
#include "core/AppContext.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using ItemWindowText::named;

// An "&" in the text becomes a keyboard shortcut that moves the focus to the buddy, so the box has
// to exist before its label is made. The parent owns the label.
QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

}

// ---- frmReplicateFields ----------------------------------------------------

frmReplicateFields::frmReplicateFields(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReplicateFields"));
    setWindowTitle(QStringLiteral("Replicate Fields"));
    auto *box = new QGroupBox(QStringLiteral("Copy into the new row"), this);
    auto *grid = new QGridLayout(box);
    // The captions decide how many boxes there are. Index i links a caption, its box in Check1 and
    // the flag check[i] that Form_Load reads and cmdOK_Click writes.
    const QStringList captions = ReplicateOptions::captions();
    for (int i = 0; i < captions.size(); ++i) {
        auto *c = named(new QCheckBox(captions[i], box), QStringLiteral("Check1_%1").arg(i));
        Check1 << c;
        // Fills downwards, six boxes to a column: index 4 lands in row 4 of column 0, index 7 in
        // row 1 of column 1.
        grid->addWidget(c, i % 6, i / 6);
    }
    cmdOK = named(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("cmdOK"));
    cmdCancel = named(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("cmdCancel"));
    cmdOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(box);
    main->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Has to come after the loop above, because it ticks the boxes in Check1, which is empty until
    // then.
    Form_Load();
}

// The loop runs over the boxes, not over the flags, so check must hold at least as many entries as
// there are captions.
void frmReplicateFields::Form_Load()
{
    const ReplicateOptions o = ReplicateOptions::read();
    for (int i = 0; i < Check1.size(); ++i)
        Check1[i]->setChecked(o.check[size_t(i)]);
}

// Starts from a default ReplicateOptions and overwrites one flag per box. The settings are written
// before the window closes as accepted; Cancel goes straight to reject and writes nothing.
void frmReplicateFields::cmdOK_Click()
{
    ReplicateOptions o;
    for (int i = 0; i < Check1.size(); ++i)
        o.check[size_t(i)] = Check1[i]->isChecked();
    o.write();
    accept();
}

// ---- frmRangeEntry -----------------------------------------------------------

frmRangeEntry::frmRangeEntry(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRangeEntry"));
    setWindowTitle(QStringLiteral("Range Entry"));
    auto *heading = new QLabel(QStringLiteral("Add several items"), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    heading->setFont(f);
    txtItemName = named(new QLineEdit(this), QStringLiteral("txtItemName"));
    txtFrom = named(new QLineEdit(this), QStringLiteral("txtFrom"));
    txtTo = named(new QLineEdit(this), QStringLiteral("txtTo"));
    lblItemName = named(buddyLabel(QStringLiteral("&Item name"), txtItemName, this), QStringLiteral("lblItemName"));
    txtReport = named(new QPlainTextEdit(this), QStringLiteral("txtReport"));
    txtReport->setReadOnly(true);
    txtReport->setMinimumHeight(fontMetrics().lineSpacing() * 8);
    // Stays hidden until cmdOK_Click creates items itself. When the range is only handed back,
    // nothing here shows it.
    txtReport->hide();
    lblReport = named(new QLabel(this), QStringLiteral("lblReport"));
    cmdOK = named(new QPushButton(QStringLiteral("&OK"), this), QStringLiteral("cmdOK"));
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), QStringLiteral("cmdCancel"));
    cmdOK->setDefault(true);

    auto *codes = new QGroupBox(QStringLiteral("Bar codes:"), this);
    auto *g = new QGridLayout(codes);
    g->addWidget(buddyLabel(QStringLiteral("&From:"), txtFrom, codes), 0, 0);
    g->addWidget(txtFrom, 0, 1);
    g->addWidget(buddyLabel(QStringLiteral("&To:"), txtTo, codes), 0, 2);
    g->addWidget(txtTo, 0, 3);
    auto *name = new QHBoxLayout;
    name->addWidget(lblItemName);
    name->addWidget(txtItemName, 1);
    auto *buttons = new QHBoxLayout;
    // The label takes the spare width even while it is empty, which keeps the two buttons at the
    // right edge.
    buttons->addWidget(lblReport, 1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(heading);
    main->addLayout(name);
    main->addWidget(codes);
    main->addWidget(txtReport, 1);
    main->addLayout(buttons);
    // Widths are given in twips, 1440 to the inch, so 5400 stands for 3.75 inches before the
    // conversion to pixels.
    setMinimumWidth(Twips::toPixels(5400));
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The constructor cannot do this, since pbRegim is still empty then. Only "POS" hides the name box
// and its label; an empty or other value leaves them visible.
void frmRangeEntry::Form_Load()
{
    const bool pos = pbRegim == QLatin1String("POS");
    txtItemName->setVisible(!pos);
    lblItemName->setVisible(!pos);
    Module1::ApplyFontSettings(this);
}

// Validates first and then goes one of two ways. With "Multi" or "POS" it stores the range, sets
// pbOK and closes, and the caller reads the pb fields. Otherwise it creates the items itself and
// stays open with the report, so that another range can be entered; pbOK is not set on that way.
void frmRangeEntry::cmdOK_Click()
{
    const RangeEntry::Check check = RangeEntry::Validate(pbRegim, txtItemName->text(), txtFrom->text(), txtTo->text());
    // An empty message means that the input passed. Otherwise check.focus picks the box to
    // correct: "name", "from", and for any other value txtTo. The return comes before the pb
    // fields are assigned, so a rejected entry leaves their earlier values alone.
    if (!check.message.isEmpty()) {
        Dialogs::MsgBox(check.message);
        QLineEdit *focus = check.focus == QLatin1String("name") ? txtItemName
            : check.focus == QLatin1String("from")              ? txtFrom
                                                                : txtTo;
        focus->setFocus();
        return;
    }
    pbFrom = txtFrom->text();
    pbTo = txtTo->text();
    pbItemName = txtItemName->text();
    if (pbRegim == QLatin1String("Multi") || pbRegim == QLatin1String("POS")) {
        pbOK = true;
        accept();
        return;
    }
    // Override cursors form a stack, so this one is taken off both in the catch block and after
    // it. In the catch block that happens before the message box, so the user does not answer it
    // under a wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    txtReport->show();
    try {
        const RangeEntry::Outcome out = RangeEntry::CreateItems(txtItemName->text(), pbFrom, pbTo);
        txtReport->setPlainText(QString(out.report).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        lblReport->setText(out.reportLine);
    } catch (const ado::Error &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(e.description(), Dialogs::Critical, QStringLiteral("Range Entry"));
        return;
    }
    QApplication::restoreOverrideCursor();
}

// ---- frmRepricing --------------------------------------------------------------

frmRepricing::frmRepricing(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRepricing"));
    setWindowTitle(QStringLiteral("Repricing"));
    auto *texts = new QLabel(QStringLiteral("Here you can change all your sales prices.\n"
                                            "Select the  product department and define  the percent for repricing.\n"
                                            "If you want to increase prices on 10% enter 10.\n"
                                            "If you want to decrease prices on 10% enter  -10."),
                             this);
    texts->setWordWrap(true);
    auto *percents = new QGroupBox(this);
    auto *g = new QGridLayout(percents);
    // Two parallel arrays: captions gives the plain accessible name, mnemonics the visible label
    // with its "&" shortcut letter. The same index also selects the box in txtPercent and the
    // entry in factors.
    static const char *const captions[4] = {"Sales Price", "Sales Price 2", "Sales Price 3", "Sales Price 4"};
    static const char *const mnemonics[4] = {"Sales &Price", "Sales Price &2", "Sales Price &3", "Sales Price &4"};
    for (int i = 0; i < 4; ++i) {
        txtPercent[i] = named(new QLineEdit(QStringLiteral("0"), percents), QStringLiteral("txtPercent%1").arg(i));
        txtPercent[i]->setAlignment(Qt::AlignRight);
        // Room for "-0000.00" in the window's font plus 16 pixels. This limits the width of the
        // box, not the number of characters that can be typed.
        txtPercent[i]->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("-0000.00")) + 16);
        txtPercent[i]->setAccessibleName(QString::fromLatin1(captions[i]));
        g->addWidget(buddyLabel(QString::fromLatin1(mnemonics[i]), txtPercent[i], percents), i, 0);
        g->addWidget(txtPercent[i], i, 1);
        g->addWidget(new QLabel(QStringLiteral("%"), percents), i, 2);
    }
    g->setColumnStretch(3, 1);
    auto *deptText = new QLabel(QStringLiteral("Department. Select \"All departments\" if you want to change all sales prices"), this);
    deptText->setWordWrap(true);
    txtDepartment = named(new QLineEdit(Repricing::AllDepartments, this), QStringLiteral("txtDepartment"));
    deptText->setBuddy(txtDepartment);
    cmdDepartment = named(new QToolButton(this), QStringLiteral("cmdDepartment"));
    cmdDepartment->setText(QStringLiteral("..."));
    cmdChange = named(new QPushButton(QStringLiteral("C&hange prices"), this), QStringLiteral("cmdChange"));
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), QStringLiteral("cmdCancel"));
    cmdChange->setDefault(true);
    auto *dept = new QHBoxLayout;
    dept->addWidget(txtDepartment, 1);
    dept->addWidget(cmdDepartment);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdChange);
    buttons->addWidget(cmdCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(texts);
    main->addWidget(percents);
    main->addWidget(deptText);
    main->addLayout(dept);
    main->addLayout(buttons);
    setMinimumWidth(Twips::toPixels(5600));
    connect(cmdChange, &QPushButton::clicked, this, [this] { cmdChange_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdDepartment, &QToolButton::clicked, this, [this] { cmdDepartment_Click(); });
}

// The key goes into the tree as the starting department and comes back as the choice. The
// all-departments text and the tree's root stand for each other: the text goes in as an empty key,
// and a chosen root comes back as the text. When showModal returns false the box keeps what it
// had.
void frmRepricing::cmdDepartment_Click()
{
    // The tree is one shared object, and pbKeyCode may still hold the choice made for another
    // window, so it is set before showModal.
    frmHierarchDepartment &tree = frmHierarchDepartment::shared();
    tree.pbKeyCode = txtDepartment->text() == Repricing::AllDepartments ? QString() : txtDepartment->text();
    if (!tree.showModal())
        return;
    txtDepartment->setText(Departments::isRoot(tree.pbKeyCode) ? Repricing::AllDepartments : tree.pbKeyCode);
}

// The outcome decides whether the window stays. With nothing to change it returns silently and
// stays open; a No to the question closes it like Cancel; a database error is shown and the
// entries stay for another try; success reports the count and closes.
void frmRepricing::cmdChange_Click()
{
    double factors[4];
    for (int i = 0; i < 4; ++i)
        factors[i] = Repricing::Factor(txtPercent[i]->text());
    if (Repricing::AllUnchanged(factors))
        return;
    if (!Module1::AskYesNo(Repricing::Question)) {
        reject();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int count = 0;
    try {
        // The box's text is passed as it stands, so Run receives the all-departments text as well
        // as real keys.
        count = Repricing::Run(factors, txtDepartment->text(), {AppContext::current().lists.RoundSales, Module1::PriceDecimals});
    } catch (const ado::Error &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(e.description(), Dialogs::Critical, Repricing::Title);
        return;
    }
    QApplication::restoreOverrideCursor();
    Dialogs::MsgBox(Repricing::DoneMessage(count));
    accept();
}

// ---- frmBulkAssemblies -----------------------------------------------------------

struct frmBulkAssemblies::Private
{
    // The grid's model edits this list in place and cmdCreate_Click reads it. Code that changes it
    // without going through the model must call componentModel->reset() afterwards, or the grid
    // shows stale rows.
    QList<ComponentRow> components;
    // This list is what creation uses; titleModel is only its copy for display. They stay equal
    // because Form_Load fills both and the titles grid allows no editing.
    QStringList titles;
    QStandardItemModel *titleModel = nullptr;
    ComponentListModel *componentModel = nullptr;
};

frmBulkAssemblies::frmBulkAssemblies(QWidget *parent) : QDialog(parent), d(new Private)
{
    setObjectName(QStringLiteral("frmBulkAssemblies"));
    setWindowTitle(QStringLiteral("Bulk creation of assemblies"));
    txtCost = named(new QLineEdit(QStringLiteral("0.00"), this), QStringLiteral("txtCost"));
    txtVendorPrice = named(new QLineEdit(QStringLiteral("0.00"), this), QStringLiteral("txtVendorPrice"));
    txtSalesPrice = named(new QLineEdit(QStringLiteral("0.00"), this), QStringLiteral("txtSalesPrice"));
    txtDepartment = named(new QLineEdit(this), QStringLiteral("txtDepartment"));
    for (QLineEdit *e : {txtCost, txtVendorPrice, txtSalesPrice}) {
        e->setAlignment(Qt::AlignRight);
        // A text that is no number counts 0: the box shows it as soon as it is left.
        connect(e, &QLineEdit::editingFinished, this, [e] {
            if (!modFunctions::IsNumeric(e->text()))
                e->setText(QStringLiteral("0.00"));
        });
    }
    cmdDepartment = named(new QToolButton(this), QStringLiteral("cmdDepartment"));
    cmdDepartment->setText(QStringLiteral("..."));
    grdTitles = named(new QTableView(this), QStringLiteral("grdTitles"));
    grdComponents = named(new QTableView(this), QStringLiteral("grdComponents"));
    cmdCreate = named(new QPushButton(QStringLiteral("C&reate Assemblies"), this), QStringLiteral("cmdCreate"));
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), QStringLiteral("cmdCancel"));

    d->titleModel = new QStandardItemModel(0, 1, this);
    d->titleModel->setHorizontalHeaderLabels({QStringLiteral("Description")});
    grdTitles->setModel(d->titleModel);
    grdTitles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdTitles->horizontalHeader()->setStretchLastSection(true);
    // The lambda looks the list up on each call, so the model stores no pointer to it. The empty
    // second argument means that nobody is told of edits, which is enough here because the rows
    // are read only when Create is pressed.
    d->componentModel = new ComponentListModel([this] { return &d->components; }, {}, this);
    grdComponents->setModel(d->componentModel);
    // Widths can be set only after setModel, because the header has no sections before the model
    // supplies columns.
    grdComponents->setColumnWidth(0, Twips::toPixels(1800));
    grdComponents->setColumnWidth(1, Twips::toPixels(3000));
    grdComponents->setColumnWidth(2, Twips::toPixels(900));
    grdComponents->horizontalHeader()->setStretchLastSection(true);
    for (QTableView *t : {grdTitles, grdComponents}) {
        t->verticalHeader()->hide();
        t->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
        QFont bold = t->horizontalHeader()->font();
        bold.setBold(true);
        t->horizontalHeader()->setFont(bold);
    }

    auto *fields = new QGridLayout;
    fields->addWidget(buddyLabel(QStringLiteral("C&ost"), txtCost, this), 0, 0);
    fields->addWidget(txtCost, 0, 1);
    fields->addWidget(buddyLabel(QStringLiteral("&Vendor Price"), txtVendorPrice, this), 0, 2);
    fields->addWidget(txtVendorPrice, 0, 3);
    fields->addWidget(buddyLabel(QStringLiteral("&Sales Price"), txtSalesPrice, this), 0, 4);
    fields->addWidget(txtSalesPrice, 0, 5);
    fields->addWidget(buddyLabel(QStringLiteral("&Department"), txtDepartment, this), 1, 0);
    auto *dept = new QHBoxLayout;
    dept->addWidget(txtDepartment, 1);
    dept->addWidget(cmdDepartment);
    fields->addLayout(dept, 1, 1, 1, 5);
    auto *titles = new QGroupBox(QStringLiteral("Titles of new assemblies"), this);
    (new QVBoxLayout(titles))->addWidget(grdTitles);
    auto *components = new QGroupBox(QStringLiteral("Components"), this);
    (new QVBoxLayout(components))->addWidget(grdComponents);
    auto *grids = new QHBoxLayout;
    grids->addWidget(titles, 2);
    grids->addWidget(components, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCreate);
    buttons->addWidget(cmdCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(fields);
    main->addLayout(grids, 1);
    main->addLayout(buttons);
    resize(Twips::toPixels(13500), Twips::toPixels(6000));

    connect(cmdCreate, &QPushButton::clicked, this, [this] { cmdCreate_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdDepartment, &QToolButton::clicked, this, [this] { cmdDepartment_Click(); });
    // A double-click on the name or the description opens the item picker. Quantity, column 2, is
    // left out so that a double-click there just edits the number. The new-row line passes its row
    // too, which equals the size of the list.
    connect(grdComponents, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() <= 1)
            chooseComponent(index.row());
    });
}

// Frees only the private struct. Both models are children of the window and are deleted with it.
frmBulkAssemblies::~frmBulkAssemblies()
{
    delete d;
}

// Needs pbFile and must run before the window is shown. The file is read first, so a failure
// returns before any list is touched. On success the titles are replaced and the components
// emptied, which leaves the component grid with just its new-row line.
bool frmBulkAssemblies::Form_Load()
{
    QList<QStringList> rows;
    QString error;
    if (!Csv::readFile(pbFile, &rows, &error)) {
        Dialogs::MsgBox(error, Dialogs::Critical, BulkAssemblies::Title);
        return false;
    }
    d->titles = BulkAssemblies::TitlesOf(rows);
    d->titleModel->removeRows(0, d->titleModel->rowCount());
    for (const QString &t : std::as_const(d->titles))
        d->titleModel->appendRow(new QStandardItem(t));
    d->components.clear();
    d->componentModel->reset();
    Module1::ApplyFontSettings(this);
    return true;
}

// Lets the user pick the item for one grid row, where a row equal to the size of the list means
// the new-row line. Without a registered picker it does nothing.
void frmBulkAssemblies::chooseComponent(int row)
{
    const ItemsUi::Picker pick = ItemsUi::picker();
    if (!pick)
        return;
    // The size test comes first because the new-row line has no entry to index. Such a line, and a
    // row whose name has no item yet, hand -1 to the picker.
    const int current = row < d->components.size() && d->components[row].component > 0 ? d->components[row].component : -1;
    bool ok = false;
    int key = 0;
    try {
        key = pick(this, QStringLiteral("Product"), current, QStringLiteral("Invoice"), &ok);
    } catch (const ado::Error &e) {
        Dialogs::MsgBox(e.description(), Dialogs::Critical, QStringLiteral("Item edit DataGrid button"));
        return;
    }
    // Leaves everything alone after a cancel, and also when no item was chosen on the new-row
    // line, which would otherwise add a blank row. No item chosen on an existing row goes on and
    // blanks that row.
    if (!ok || (key <= 0 && row >= d->components.size()))
        return;
    // With two components, row 2 is the new-row line: it becomes a real entry here, before the
    // reference below is taken, since appending can move the elements of the list.
    if (row == d->components.size())
        d->components.append(ComponentRow{});
    ComponentRow &c = d->components[row];
    // Puts all fields, quantity included, back to their defaults, so nothing of the former item
    // remains beside the new one.
    c = ComponentRow{};
    if (key > 0) {
        c.component = key;
        c.productCode = Module1::GetProductCode(key);
        c.fullName = Module1::GetProductFullName(key);
        c.description = Module1::GetProductDescription(key);
    }
    d->componentModel->reset();
}

// Choosing the root leaves the box as it was, unlike in the repricing window, where the root
// stands for all departments.
void frmBulkAssemblies::cmdDepartment_Click()
{
    frmHierarchDepartment &tree = frmHierarchDepartment::shared();
    tree.pbKeyCode = txtDepartment->text();
    if (tree.showModal() && !Departments::isRoot(tree.pbKeyCode))
        txtDepartment->setText(tree.pbKeyCode);
}

// Collects the boxes and lists into one input, turns typed names into items where needed, then
// creates the assemblies. It works on a copy of the components, so the keys found on the way are
// not written back to the grid's list.
void frmBulkAssemblies::cmdCreate_Click()
{
    BulkAssemblies::Input in;
    in.titles = d->titles;
    // The grid's new-row line counts as the one empty row the set starts with.
    in.components = d->components.isEmpty() ? QList<ComponentRow>{ComponentRow{}} : d->components;
    in.cost = modFunctions::ToDoubleOrZero(txtCost->text());
    in.vendorPrice = modFunctions::ToDoubleOrZero(txtVendorPrice->text());
    in.salesPrice = modFunctions::ToDoubleOrZero(txtSalesPrice->text());
    in.department = txtDepartment->text();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Names typed without choosing become items when the user agrees.
    bool typed = false;
    // A row counts as typed when it has a name but no item key. One such row is enough to send the
    // whole list through the step below.
    for (const ComponentRow &c : std::as_const(in.components))
        typed = typed || (c.component <= 0 && !c.fullName.isEmpty());
    if (typed) {
        // An in-memory recordset, not tied to a query. Its fields must be appended before Open,
        // and their order gives the positions 0, 1 and 2 used by setValue and value.
        auto lines = ado::Recordset::create();
        lines->appendField(QStringLiteral("FullName"), ado::adVarWChar, 255);
        lines->appendField(QStringLiteral("COMPONENT"), ado::adInteger);
        lines->appendField(QStringLiteral("InvDescription"), ado::adLongVarWChar);
        lines->setLockType(ado::adLockBatchOptimistic);
        lines->Open();
        // Adds a line for every row, including those that already have a key, so that line n and
        // component n stay paired when the keys are read back.
        for (const ComponentRow &c : std::as_const(in.components)) {
            lines->AddNew();
            lines->setValue(0, c.fullName);
            lines->setValue(1, c.component);
            lines->setValue(2, c.description);
            lines->Update();
        }
        // The wait cursor is lifted around this call because it may ask the user something, and
        // put back for the work that follows.
        QApplication::restoreOverrideCursor();
        Module1::AddMissingComponents(lines);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // After the last AddNew the recordset stands on its end, so it is rewound before the keys
        // are read in step with the components.
        lines->MoveFirst();
        for (ComponentRow &c : in.components) {
            c.component = int(Module1::NzDouble(lines->value(1)));
            lines->MoveNext();
        }
    }
    // Create asks its questions through this callback. It lifts the wait cursor for the question
    // and sets it again before returning, so exactly one is left for the restore after the call.
    const BulkAssemblies::Outcome out = BulkAssemblies::Create(in, [](const QString &question) {
        QApplication::restoreOverrideCursor();
        const bool yes = Module1::AskYesNo(question);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return yes;
    });
    QApplication::restoreOverrideCursor();
    // An empty message ends the handler with the window still open. A critical message also keeps
    // it open; any other message closes it only when out.done is set, so the input can be
    // corrected and tried again.
    if (out.message.isEmpty())
        return;
    if (out.critical) {
        Dialogs::MsgBox(out.message, Dialogs::Critical, BulkAssemblies::Title);
        return;
    }
    Dialogs::MsgBox(out.message);
    if (out.done)
        accept();
}

namespace ItemsUi {

// Works through its checks before building the window: a chosen file, its existence, a
// confirmation, a readable list. The first one that fails returns false.
bool runBulkAssemblies(QWidget *owner)
{
    const QString file = Dialogs::GetOpenFileName(QStringLiteral("Open the .csv  file with assembly titles"),
                                                  QStringLiteral("Excel Files (*.csv);;Text Files (*.txt);;All Files (*)"),
                                                  QStringLiteral("AssemblyList"));
    if (file.isEmpty())
        return false;
    if (!QFileInfo::exists(file)) {
        Dialogs::MsgBox(QStringLiteral("File is not exist!"), Dialogs::Critical, BulkAssemblies::Title);
        return false;
    }
    // DefaultButton2 makes No the preselected answer, so pressing Enter by habit does not start
    // the import.
    if (Dialogs::MsgBox(QStringLiteral("Are you sure you want to create new assemblies with titles from this csv file?"),
                        Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2, QStringLiteral("Import"))
        != Dialogs::Yes)
        return false;
    frmBulkAssemblies window(owner);
    window.pbFile = file;
    // The path has to be set before this call. On failure Form_Load has already shown its message,
    // so nothing more is said here.
    if (!window.Form_Load())
        return false;
    // The dialog's result is not used: the function returns true even after Cancel, because true
    // only says that the window ran.
    window.exec();
    return true;
}

}

#include "moc_BulkItemWindows.cpp"
