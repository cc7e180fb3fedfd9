/*
 * A dialog for entering many new items in one go: the rows live in the batch, the grid on the left
 * lists their codes, and the controls show one current row. showRow copies that row into the
 * controls; the signal handlers write edits back with batch.setValue and call MarkChanged, which
 * enables the save buttons. While m_showing is set, or before LoadEnd is true, the bound controls
 * ignore their signals, so filling them does not count as an edit. Form_Load has to run first,
 * since it loads the batch, fills the lists and opens that gate. Saving passes the whole batch to
 * SaveAllItems, and every way of closing ends in closeEvent.
 */
#include "items/ui/ProduDetMulti.h"
#include "core/ui/HelpFile.h"

#include "core/Lookups.h"
#include "core/CommandRights.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/Twips.h"
#include "core/modFunctions.h"
#include "core/ui/FontSettings.h"
#include "core/ui/ListFillers.h"
#include "core/ui/StatusLine.h"
#include "items/Departments.h"
#include "items/ItemKinds.h"
#include "items/PriceMethods.h"
#include "items/ProductEditor.h"
#include "items/ui/BulkItemWindows.h"
#include "items/ui/ComponentListModel.h"
#include "items/ui/ItemFrames.h"
#include "items/ui/ItemWindowText.h"
#include "items/ui/ItemsCommands.h"
#include "items/ui/frmHierarchDepartment.h"
#include "items/ui/frmProductImage.h"
#include "core/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/UserStore.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {


using namespace ItemWindowText;

// "Entered Items ": the item code of every row of the batch.
class EnteredItemsModel : public QAbstractTableModel
{
public:
    // The model holds no rows of its own and sends no insert or remove signals, so the grid learns
    // of a change in the batch through reset().
    EnteredItemsModel(MultiEntryBatch &batch, QObject *parent) : QAbstractTableModel(parent), m_batch(batch) {}
    // To be called after the batch has changed its rows or an item code. A model reset makes the
    // view drop its current index, which is why refreshItems selects the row again afterwards.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    // A table has no child rows, so a valid parent must give 0; otherwise Qt would treat the cells
    // as branches of a tree.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_batch.rowCount(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
            return QStringLiteral("Item name");
        return {};
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        return Module1::NzText(m_batch.valueAt(index.row(), QStringLiteral("ProductName")));
    }

private:
    // A reference to the dialog's batch, not a copy: a repaint reads the values as they are at
    // that moment.
    MultiEntryBatch &m_batch;
};

}

// Builds and connects the controls but loads nothing. The lists, the batch rows and the rights
// come with Form_Load.
ProduDetMulti::ProduDetMulti(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProduDetMulti"));
    setWindowTitle(MultiEntryTexts::Caption);
    buildWindow();
}

ProduDetMulti::~ProduDetMulti() = default;

// ---- the window ----------------------------------------------------------------

void ProduDetMulti::buildWindow()
{
    // Entered items and the row commands.
    fraItems = named(new QGroupBox(QStringLiteral("Entered Items "), this), QStringLiteral("fraItems"));
    auto *items = new QVBoxLayout(fraItems);
    grdItems = named(new QTableView(fraItems), QStringLiteral("grdItems"));
    m_items = new EnteredItemsModel(batch, this);
    grdItems->setModel(m_items);
    grdItems->verticalHeader()->hide();
    grdItems->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    grdItems->horizontalHeader()->setStretchLastSection(true);
    grdItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One selected row at most, because the grid's current row stands for batch.current() and the
    // editor side can show just that one.
    grdItems->setSelectionMode(QAbstractItemView::SingleSelection);
    grdItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The argument is in twips, 1440 to the inch, so 2300 comes to about 153 pixels at 96 dpi,
    // before the 24 pixels added here.
    grdItems->setMinimumWidth(Twips::toPixels(2300) + 24);
    cmdNext = named(new QPushButton(QStringLiteral("&Next"), fraItems), QStringLiteral("cmdNext"));
    cmdSub = named(new QPushButton(QStringLiteral("S&ub"), fraItems), QStringLiteral("cmdSub"));
    cmdDelete = named(new QPushButton(QStringLiteral("Delete"), fraItems), QStringLiteral("cmdDelete"));
    cmdRangeEntry = named(new QPushButton(QStringLiteral("Range &entry"), fraItems), QStringLiteral("cmdRangeEntry"));
    cmdReplicateFields = named(new QPushButton(QStringLiteral("&Replicate fields"), fraItems),
                               QStringLiteral("cmdReplicateFields"));
    items->addWidget(grdItems, 1);
    auto *rowButtons = new QGridLayout;
    rowButtons->addWidget(cmdNext, 0, 0);
    rowButtons->addWidget(cmdSub, 0, 1);
    rowButtons->addWidget(cmdDelete, 1, 0);
    rowButtons->addWidget(cmdRangeEntry, 1, 1);
    rowButtons->addWidget(cmdReplicateFields, 2, 0, 1, 2);
    items->addLayout(rowButtons);

    // The frames the item editor has too.
    buildItemFrames(this, {QStringLiteral("cmdVendor"), QStringLiteral("Command1"), QStringLiteral("Price Method:"), false});
    // Second names for buttons that buildItemFrames has already made. No new widgets are created,
    // so this has to come after that call.
    cmdVendor = taxAgencyButton;
    Command1 = calculateButton;
    // The parent is chosen with its button.
    txtParent->setReadOnly(true);

    // Department, bar code, quantities, opening stock.
    fraDepartment = named(new QGroupBox(this), QStringLiteral("fraDepartment"));
    auto *d = new QGridLayout(fraDepartment);
    cmbKeyCode = named(new QComboBox(fraDepartment), QStringLiteral("cmbKeyCode"));
    cmbKeyCode->setEditable(true);
    cmbKeyCode->setToolTip(QStringLiteral("Use syntax for  department : subdepartment "));
    cmdDepartment = named(new QToolButton(fraDepartment), QStringLiteral("cmdDepartment"));
    cmdDepartment->setText(QStringLiteral("..."));
    txtProductCode = named(new QLineEdit(fraDepartment), QStringLiteral("txtProductCode"));
    txtMinQuantity = named(new QLineEdit(fraDepartment), QStringLiteral("txtMinQuantity"));
    txtMaxQuantity = named(new QLineEdit(fraDepartment), QStringLiteral("txtMaxQuantity"));
    txtTargetQuantity = named(new QLineEdit(fraDepartment), QStringLiteral("txtTargetQuantity"));
    txtWeight = named(new QLineEdit(fraDepartment), QStringLiteral("txtWeight"));
    txtStock = named(new QLineEdit(fraDepartment), QStringLiteral("txtStock"));
    chkNonStock = named(new QCheckBox(QStringLiteral("Non-stock"), fraDepartment), QStringLiteral("chkNonStock"));
    chkNonDepleting = named(new QCheckBox(QStringLiteral("Non-depleting"), fraDepartment), QStringLiteral("chkNonDepleting"));
    lblMinQuantity = label(QStringLiteral("Minimum"), fraDepartment, QStringLiteral("lblMinQuantity"));
    lblMaxQuantity = label(QStringLiteral("Maximum "), fraDepartment, QStringLiteral("lblMaxQuantity"));
    lblTargetQuantity = label(QStringLiteral("Target Qty"), fraDepartment, QStringLiteral("lblTargetQuantity"));
    lblOnHand = label(QStringLiteral("On Hand:"), fraDepartment, QStringLiteral("lblOnHand"));
    cmbPrefVendor = named(new QComboBox(fraDepartment), QStringLiteral("cmbPrefVendor"));
    lblPrefVendor = label(QStringLiteral("Pref Vendor"), fraDepartment, QStringLiteral("lblPrefVendor"));
    lblOnHand->setBuddy(txtStock);
    cmdOnLocations = named(new QPushButton(QStringLiteral("On Han&d"), fraDepartment), QStringLiteral("cmdOnLocations"));
    // The rows of a batch have no key before the save: nothing per location yet.
    cmdOnLocations->setEnabled(false);
    auto *deptRow = new QHBoxLayout;
    deptRow->addWidget(cmbKeyCode, 1);
    deptRow->addWidget(cmdDepartment);
    lblDepartment = label(QStringLiteral("Department"), fraDepartment, QStringLiteral("lblDepartment"));
    lblBarCode = label(QStringLiteral("Bar code"), fraDepartment, QStringLiteral("lblBarCode"));
    lblWeight = label(QStringLiteral("Weight"), fraDepartment, QStringLiteral("lblWeight"));
    d->addWidget(lblDepartment, 0, 0);
    d->addLayout(deptRow, 0, 1, 1, 3);
    d->addWidget(lblBarCode, 1, 0);
    d->addWidget(txtProductCode, 1, 1, 1, 3);
    d->addWidget(lblMinQuantity, 2, 0);
    d->addWidget(txtMinQuantity, 2, 1);
    d->addWidget(lblMaxQuantity, 2, 2);
    d->addWidget(txtMaxQuantity, 2, 3);
    d->addWidget(lblTargetQuantity, 3, 0);
    d->addWidget(txtTargetQuantity, 3, 1);
    d->addWidget(lblWeight, 3, 2);
    d->addWidget(txtWeight, 3, 3);
    d->addWidget(lblOnHand, 4, 0);
    d->addWidget(txtStock, 4, 1);
    d->addWidget(cmdOnLocations, 4, 2, 1, 2, Qt::AlignLeft);
    d->addWidget(chkNonStock, 5, 0, 1, 2);
    d->addWidget(chkNonDepleting, 5, 2, 1, 2);
    d->addWidget(lblPrefVendor, 6, 0);
    d->addWidget(cmbPrefVendor, 6, 1, 1, 3);
    d->setColumnStretch(1, 1);
    d->setColumnStretch(3, 1);

    // Components of groups, assemblies and tax groups.
    fraComponents = named(new QGroupBox(this), QStringLiteral("fraComponents"));
    auto *c = new QVBoxLayout(fraComponents);
    DataGrid1 = named(new QTableView(fraComponents), QStringLiteral("DataGrid1"));
    // The model is given two callbacks instead of a list. The first is asked for the rows to show,
    // so the grid follows the current batch row without being given a new model; the second
    // reports an edit made in the grid.
    m_components = new ComponentListModel([this] { return shownComponents(); }, [this] { MarkChanged(); }, this);
    DataGrid1->setModel(m_components);
    DataGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    DataGrid1->verticalHeader()->hide();
    DataGrid1->setColumnWidth(0, Twips::toPixels(1800));
    DataGrid1->setColumnWidth(1, Twips::toPixels(2000));
    DataGrid1->setColumnWidth(2, Twips::toPixels(900));
    DataGrid1->horizontalHeader()->setStretchLastSection(true);
    DataGrid1->setMinimumHeight(120);
    chkPrintItemsGroup = named(new QCheckBox(QStringLiteral(" Print items in group"), fraComponents),
                               QStringLiteral("chkPrintItemsGroup"));
    c->addWidget(DataGrid1, 1);
    c->addWidget(chkPrintItemsGroup);

    // Accounts, comments, picture.
    fraOther = named(new QGroupBox(this), QStringLiteral("fraOther"));
    auto *o = new QGridLayout(fraOther);
    cmbIncomeAccount = named(new QComboBox(fraOther), QStringLiteral("cmbIncomeAccount"));
    cmbCOGSAccount = named(new QComboBox(fraOther), QStringLiteral("cmbCOGSAccount"));
    cmbAssetAccount = named(new QComboBox(fraOther), QStringLiteral("cmbAssetAccount"));
    txtComments = named(new QPlainTextEdit(fraOther), QStringLiteral("txtComments"));
    // Makes Tab move on to the next control instead of putting a tab character into the comments.
    txtComments->setTabChangesFocus(true);
    txtComments->setFixedHeight(fontMetrics().lineSpacing() * 3 + 10);
    picImage = named(new QLabel(fraOther), QStringLiteral("picImage"));
    picImage->setFrameShape(QFrame::StyledPanel);
    // The size must be fixed: the picture is scaled to picImage->size(), and a label free to grow
    // would take its size from the layout and the pixmap.
    picImage->setFixedSize(96, 96);
    picImage->setAlignment(Qt::AlignCenter);
    // A QLabel has no double-click signal, so the event filter catches the double click that opens
    // the enlarged picture.
    picImage->installEventFilter(this);
    cmdImage = named(new QPushButton(QStringLiteral("&Image"), fraOther), QStringLiteral("cmdImage"));
    cmdIncrease = named(new QToolButton(fraOther), QStringLiteral("cmdIncrease"));
    cmdIncrease->setText(QStringLiteral("+"));
    cmdIncrease->setToolTip(QStringLiteral("Show the picture enlarged"));
    // Stays off until showRow finds a readable picture in the row or cmdImage_Click loads one.
    cmdIncrease->setEnabled(false);
    o->addWidget(label(QStringLiteral("Accounts"), fraOther), 0, 0, 1, 2);
    o->addWidget(label(QStringLiteral("Income"), fraOther), 1, 0);
    o->addWidget(cmbIncomeAccount, 1, 1);
    o->addWidget(label(QStringLiteral("COGS"), fraOther), 2, 0);
    o->addWidget(cmbCOGSAccount, 2, 1);
    o->addWidget(label(QStringLiteral("Asset"), fraOther), 3, 0);
    o->addWidget(cmbAssetAccount, 3, 1);
    auto *picture = new QVBoxLayout;
    picture->addWidget(picImage);
    auto *pictureButtons = new QHBoxLayout;
    pictureButtons->addWidget(cmdImage);
    pictureButtons->addWidget(cmdIncrease);
    picture->addLayout(pictureButtons);
    picture->addStretch();
    o->addLayout(picture, 0, 2, 4, 1);
    o->addWidget(label(QStringLiteral("Comments:"), fraOther), 4, 0, Qt::AlignTop);
    o->addWidget(txtComments, 4, 1, 1, 2);
    buildLabelControls(o, 5);
    o->setColumnStretch(1, 1);

    // Buttons and status line.
    cmdOK = named(new QPushButton(QStringLiteral("Save all items and Close"), this), QStringLiteral("cmdOK"));
    cmdOKnew = named(new QPushButton(QStringLiteral("Save and New"), this), QStringLiteral("cmdOKnew"));
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), QStringLiteral("cmdCancel"));
    cmdHelp = named(new QPushButton(QStringLiteral("?"), this), QStringLiteral("cmdHelp"));
    cmdOK->setToolTip(QStringLiteral("Save, F9"));
    cmdHelp->setToolTip(QStringLiteral("Help,F1"));
    cmdHelp->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Push buttons in a QDialog are auto-default, so Enter in a line edit could press one of them,
    // such as the save button. Turning that off lets Enter just finish the entry.
    for (QPushButton *b : {cmdOK, cmdOKnew, cmdCancel, cmdHelp, Command1, cmdImage, cmdOnLocations, cmdNext, cmdSub,
                           cmdDelete, cmdRangeEntry, cmdReplicateFields})
        b->setAutoDefault(false);
    StatusLine1 = named(new StatusLine(this), QStringLiteral("StatusLine1"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdOKnew);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);

    auto *left = new QVBoxLayout;
    left->addWidget(fraPrice);
    left->addWidget(fraComponents, 1);
    left->addWidget(fraSize);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(fraDepartment);
    right->addWidget(fraOther);
    right->addStretch();
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto *editorSide = new QVBoxLayout;
    editorSide->addWidget(fraGeneral);
    editorSide->addWidget(fraTax);
    editorSide->addLayout(columns, 1);
    auto *body = new QHBoxLayout;
    body->addWidget(fraItems);
    body->addLayout(editorSide, 1);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 0);
    main->addLayout(body, 1);
    main->addLayout(buttons);
    main->addWidget(StatusLine1);

    // Bindings.
    bindSharedBoxes({txtProductCode, txtMinQuantity, txtMaxQuantity, txtTargetQuantity, txtWeight, txtComments,
                     chkNonStock, chkNonDepleting, chkPrintItemsGroup, cmbKeyCode});
    // The opening stock is not among the boxes handed to bindSharedBoxes, so it is bound by
    // itself.
    bindLine(txtStock, QStringLiteral("Stock"));

    // For lists whose column stores the key of the chosen entry, not its text. The activated
    // signal comes from a choice by the user and not from code that sets the index, so selecting
    // the stored key in showRow writes nothing back.
    const auto keyList = [this](QComboBox *combo, const QString &column) {
        connect(combo, &QComboBox::activated, this, [this, combo, column] {
            if (!LoadEnd || m_showing)
                return;
            batch.setValue(column, comboKey(combo));
            MarkChanged();
        });
    };
    keyList(cmbTaxCode, QStringLiteral("TaxCode"));
    keyList(cmbPaymentMethod, QStringLiteral("PaymentMethod"));
    keyList(cmbIncomeAccount, QStringLiteral("IncomeAccount"));
    keyList(cmbCOGSAccount, QStringLiteral("COGSAccount"));
    keyList(cmbAssetAccount, QStringLiteral("AssetAccount"));
    keyList(cmbPrefVendor, QStringLiteral("PrefVendorKey"));
    // The type list does not go through keyList, because a new kind also changes which frames are
    // shown.
    connect(cmbType, &QComboBox::activated, this, [this] { cmbType_Click(); });
    connect(chkSublevel, &QCheckBox::clicked, this, [this] { chkSublevel_Click(); });
    // editingFinished comes on Enter or when the box loses focus. The batch then applies its own
    // rule for a finished item code, and the grid is read again because it displays that code.
    connect(txtProductName, &QLineEdit::editingFinished, this, [this] {
        if (m_showing || batch.rowCount() == 0)
            return;
        batch.itemCodeLeft();
        refreshItems();
    });
    // The selection model belongs to the model set on the grid above. Another setModel call would
    // replace it and this connection would no longer serve the grid, so the connection must follow
    // setModel.
    connect(grdItems->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // refreshItems selects the current row with m_showing set, so it does not come
                // back in here. A click on the row already shown is ignored too, which avoids
                // filling the controls again for nothing.
                if (m_showing || !current.isValid() || current.row() == batch.current())
                    return;
                batch.setCurrent(current.row());
                showRow();
            });
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(cmdSub, &QPushButton::clicked, this, [this] { cmdSub_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdRangeEntry, &QPushButton::clicked, this, [this] { cmdRangeEntry_Click(); });
    connect(cmdReplicateFields, &QPushButton::clicked, this, [this] { cmdReplicateFields_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cmdImage, &QPushButton::clicked, this, [this] { cmdImage_Click(); });
    connect(cmdIncrease, &QToolButton::clicked, this, [this] {
        showPicture();
    });
    connect(cmdDepartment, &QToolButton::clicked, this, [this] { cmdDepartment_Click(); });
    connect(cmdParent, &QToolButton::clicked, this, [this] { cmdParent_Click(); });
    connect(cmdVendor, &QToolButton::clicked, this, [this] {
        const ItemsUi::Picker pick = ItemsUi::picker();
        if (!pick)
            return;
        bool ok = false;
        const int key = pick(this, QStringLiteral("Vendor"), int(Module1::NzDouble(batch.value(QStringLiteral("TaxAgency")))),
                             QString(), &ok);
        // Only a positive key counts as a choice, so this button can replace the agency but cannot
        // clear it.
        if (key <= 0)
            return;
        batch.setValue(QStringLiteral("TaxAgency"), key);
        txtTaxAgency->setText(Module1::GetVendorName(key));
        MarkChanged();
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdOKnew, &QPushButton::clicked, this, [this] { cmdOKnew_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { Module1::ShowHelpFile(windowTitle()); });
    connect(DataGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        const ItemsUi::Picker pick = ItemsUi::picker();
        QList<ComponentRow> *rows = shownComponents();
        // Just the first two columns open the picker. The merged list of a sales-tax group is
        // excluded because it is a copy: its row numbers run over the whole batch and do not match
        // the components of the current row.
        if (!pick || !rows || index.column() > 1 || rows == &m_allComponents)
            return;
        // A row at or past the end of the list, or one without a positive component key, starts
        // the picker with -1, meaning that no item is chosen yet.
        const int current = index.row() < rows->size() && rows->at(index.row()).component > 0
            ? rows->at(index.row()).component
            : -1;
        bool ok = false;
        const int key = pick(this, QStringLiteral("Product"), current, QStringLiteral("Invoice"), &ok);
        if (!ok)
            return;
        batch.setComponent(batch.current(), index.row(), key);
        refreshComponents();
        MarkChanged();
    });
}

// ---- bindings ------------------------------------------------------------------

void ProduDetMulti::bindLine(QLineEdit *box, const QString &column, bool price)
{
    // Both tables are used again later: leaveBox looks up the column and the price flag here, and
    // showRow passes them to showBoundBoxes. A box missing from them is neither filled nor
    // checked.
    m_lineColumns.insert(box, column);
    m_priceBoxes.insert(box, price);
    box->installEventFilter(this);
    // textEdited is sent for typing but not for setText, so a value put in by code has to be
    // stored by that code, as leaveBox does.
    connect(box, &QLineEdit::textEdited, this, [this, column](const QString &text) {
        if (!LoadEnd || m_showing || batch.rowCount() == 0)
            return;
        // In a numeric column, text that IsNumeric turns down is not stored, and the batch keeps
        // the last number. If "12" is typed and then "12x" is refused, the row still holds 12
        // until leaveBox settles the box.
        if (batch.isNumericColumn(column)) {
            if (modFunctions::IsNumeric(text))
                batch.setValue(column, modFunctions::NumericValue(text));
        } else {
            batch.setValue(column, text);
        }
        // The grid shows this column, so it follows the item code letter by letter.
        if (column == QLatin1String("ProductName"))
            refreshItems();
        MarkChanged();
    });
}

void ProduDetMulti::bindText(QPlainTextEdit *box, const QString &column)
{
    m_textColumns.append({box, column});
    box->installEventFilter(this);
    // Unlike textEdited, textChanged is also sent when code sets the text. Without the m_showing
    // test, merely displaying a row would write its comments back and mark the batch as changed.
    connect(box, &QPlainTextEdit::textChanged, this, [this, box, column] {
        if (!LoadEnd || m_showing || batch.rowCount() == 0)
            return;
        batch.setValue(column, box->toPlainText());
        MarkChanged();
    });
}

void ProduDetMulti::bindCheck(QCheckBox *box, const QString &column)
{
    m_checkColumns.append({box, column});
    // Stored as the numbers 1 and 0. clicked is not sent by setChecked, so showing a row does not
    // trigger this.
    connect(box, &QCheckBox::clicked, this, [this, column](bool on) {
        if (!LoadEnd || m_showing || batch.rowCount() == 0)
            return;
        batch.setValue(column, on ? 1 : 0);
        MarkChanged();
    });
}

void ProduDetMulti::bindList(QComboBox *box, const QString &column)
{
    // These lists store the text itself, so an entry that is not in the list can be typed; lists
    // that store a key go through keyList in buildWindow.
    m_listColumns.append({box, column});
    box->installEventFilter(this);
    // Keeps a typed text from being added to the drop-down when Enter is pressed.
    box->setInsertPolicy(QComboBox::NoInsert);
    // This signal is also sent when code changes the text or refills the list, so such code must
    // set m_showing first, as fillLists and cmdDepartment_Click do.
    connect(box, &QComboBox::currentTextChanged, this, [this, column](const QString &text) {
        if (!LoadEnd || m_showing || batch.rowCount() == 0)
            return;
        batch.setValue(column, text);
        MarkChanged();
    });
}

bool ProduDetMulti::eventFilter(QObject *watched, QEvent *event)
{
    // The double click is used up here and goes no further. Focus events, by contrast, are passed
    // on at the end, since the controls need them for their own cursor and signals.
    if (watched == picImage && event->type() == QEvent::MouseButtonDblClick) {
        showPicture();
        return true;
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (auto *w = qobject_cast<QWidget *>(watched); w && w != picImage) {
            // The box with the focus gets a pale background, and white again when left. The
            // picture label shares this filter but is skipped.
            QPalette pal = w->palette();
            pal.setColor(QPalette::Base, event->type() == QEvent::FocusIn ? QColor(236, 255, 255) : QColor(Qt::white));
            w->setPalette(pal);
        }
    }
    // Closing the window takes the focus away as well. The m_closing test keeps the leave rules,
    // and any message they bring up, out of that moment.
    if (event->type() == QEvent::FocusOut && !m_closing) {
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            leaveBox(box);
        if (auto *combo = qobject_cast<QComboBox *>(watched)) {
            if (combo->currentText().isEmpty()) {
                // The flag is saved and put back instead of being set to false, because focus can
                // move while another method has it set. With it on, the blank that replaces an
                // empty text is not stored as an edit.
                const bool was = m_showing;
                m_showing = true;
                combo->setEditText(QStringLiteral(" "));
                m_showing = was;
            }
            if (combo == cmbKeyCode) {
                const QString error = Departments::NameError(combo->currentText());
                if (!error.isEmpty()) {
                    Dialogs::MsgBox(error);
                    // The focus change is still under way at this point, so a direct setFocus
                    // could be undone by it. The zero timer waits for the event loop, and with the
                    // combo as context the call is dropped if the combo is gone by then.
                    QTimer::singleShot(0, combo, [combo] { combo->setFocus(); });
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ProduDetMulti::leaveBox(QLineEdit *box)
{
    // The hash gives an empty column name for a box that was never bound, which ends the method.
    // Read-only boxes are passed over too, as the user cannot have typed in them.
    const QString column = m_lineColumns.value(box);
    if (column.isEmpty() || batch.rowCount() == 0 || box->isReadOnly())
        return;
    bool beep = false;
    // The batch decides what an entry becomes once the box is left: it returns the text the box
    // should show and says through beep whether to sound a warning.
    const QString text = batch.leaveTextBox(column, box->text(), &beep);
    if (beep)
        QApplication::beep();
    // A text changed by the rule goes into the box and then into the batch. Both steps are needed,
    // because setText sends no textEdited and the row would otherwise keep the value typed before.
    if (text != box->text()) {
        const bool was = m_showing;
        m_showing = true;
        box->setText(text);
        m_showing = was;
        if (LoadEnd)
            batch.setValue(column, batch.isNumericColumn(column) ? QVariant(modFunctions::NumericValue(text))
                                                                 : QVariant(text));
    }
    // Runs after the corrected value has been stored, since the price display is given the batch
    // as well as the box.
    if (m_priceBoxes.value(box) && batch.isNumericColumn(column))
        ItemWindowText::showPriceLeft(batch, box, column, m_showing);
}

// ---- loading and showing -----------------------------------------------------------

bool ProduDetMulti::Form_Load()
{
    // The position is kept in twips and turned into pixels for move(). With nothing stored, 2000
    // twips apply, about 133 pixels at 96 dpi.
    const int left = UserStore::GetSetting(UserStore::SettingsSection, QStringLiteral("ProductDetMultiLeft"), QStringLiteral("2000")).toInt();
    const int top = UserStore::GetSetting(UserStore::SettingsSection, QStringLiteral("ProductDetMultiTop"), QStringLiteral("2000")).toInt();
    move(Twips::toPixels(left), Twips::toPixels(top));
    // Shuts out the bound controls while lists and rows are being replaced. If loading fails
    // before LoadEnd is set again, they stay shut out.
    LoadEnd = false;
    if (!Module1::CheckmConn()) {
        Dialogs::MsgBox(QStringLiteral("Database connection is not"), Dialogs::Critical, MultiEntryTexts::Caption);
        return false;
    }
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        batch.Load();
        fillLists();
        setWindowTitle(MultiEntryTexts::Caption);
        // Set before showRow, which passes it on to showTemplate: from here on the number of rows
        // decides that argument, whereas during loading it is always true.
        LoadEnd = true;
        refreshItems();
        showRow();
        Module1::ApplyFontSettings(this);
        // Override cursors are stacked, so the one set above must be taken off exactly once on
        // either path. In the catch block that happens before the message, which would otherwise
        // appear under the wait cursor.
        QApplication::restoreOverrideCursor();
    } catch (const ado::Error &) {
        QApplication::restoreOverrideCursor();
        Module1::ShowConnectionErrors();
        return false;
    }
    // A freshly loaded batch has nothing to save. The disabled save button is also how
    // confirmClose knows that there are no changes, so these lines must come after the loading.
    pbNeedSave = false;
    cmdOK->setEnabled(false);
    cmdOKnew->setEnabled(false);
    applyRights();
    SetTemplate();
    return true;
}

void ProduDetMulti::SetTemplate()
{
    // Maps the standard caption to the label that carries it. The keys are compared character by
    // character, so the blank at the end of "Maximum " matters. Price label 0 is the vendor price,
    // 1 to 4 are the sales prices.
    const QHash<QString, QLabel *> labels = {
        {QStringLiteral("Sales Price:"), lblPrice[1]}, {QStringLiteral("Vendor Price:"), lblPrice[0]},
        {QStringLiteral("Cost:"), lblCost}, {QStringLiteral("Sales Price 4:"), lblPrice[4]},
        {QStringLiteral("Department"), lblDepartment}, {QStringLiteral("Bar code"), lblBarCode},
        {QStringLiteral("Color"), lblStorageLoc}, {QStringLiteral("Size"), lblAdjust},
        {QStringLiteral("Manufacturer"), lblManufacturer}, {QStringLiteral("Model"), lblModel},
        {QStringLiteral("Minimum"), lblMinQuantity}, {QStringLiteral("Maximum "), lblMaxQuantity},
        {QStringLiteral("Target Qty"), lblTargetQuantity}, {QStringLiteral("Weight"), lblWeight},
        {QStringLiteral("Sales Price 3:"), lblPrice[3]}, {QStringLiteral("Sales Price 2:"), lblPrice[2]},
    };
    try {
        const QHash<QString, QString> captions = LoadEditorCaptions();
        // A caption with no label in the table gives a null pointer and is skipped, so captions
        // meant for other controls do no harm. A database error is reported here and does not make
        // Form_Load fail.
        for (auto it = captions.cbegin(); it != captions.cend(); ++it)
            if (QLabel *l = labels.value(it.key()))
                l->setText(it.value());
    } catch (const ado::Error &e) {
        Dialogs::MsgBox(e.description(), Dialogs::Critical, QStringLiteral("Item edit SetTemplate"));
    }
}

void ProduDetMulti::fillLists()
{
    Module1::FillItemTypeCombo(cmbType);
    Module1::FillTaxCodeCombo(cmbTaxCode);
    Module1::FillPaymentMethodCombo(cmbPaymentMethod);
    fillTemplateList();
    for (QComboBox *a : {cmbIncomeAccount, cmbCOGSAccount, cmbAssetAccount})
        Module1::FillAccountCombo(a, false);
    fillVendorList(cmbPrefVendor);
    // Clearing and refilling this list sends currentTextChanged, which would pass for a typed
    // department. The flag ends as false whatever it was before, so this method should not be
    // called from a section that relies on it.
    m_showing = true;
    cmbKeyCode->clear();
    cmbKeyCode->addItems(Departments::LoadDepartmentList());
    m_showing = false;
}

QList<ComponentRow> *ProduDetMulti::shownComponents()
{
    // With an empty batch or no current row there is nothing to list, and callers must be ready
    // for the null pointer.
    const int row = batch.current();
    if (row < 0 || row >= batch.rowCount())
        return nullptr;
    const int kind = int(Module1::NzDouble(batch.value(QStringLiteral("ProdType"))));
    if (kind == ItemKinds::SalesTaxGroup) {
        // A sales-tax group lists every staged component row of the batch.
        m_allComponents.clear();
        for (int r = 0; r < batch.rowCount(); ++r)
            m_allComponents += batch.components(r);
        return &m_allComponents;
    }
    // Points straight into the batch, so an edit made through it changes the row itself.
    return &batch.components(row);
}

void ProduDetMulti::refreshItems()
{
    // The earlier value is restored at the end because this also runs from handlers. Without the
    // flag, selecting the row again could come back through currentRowChanged and refill the
    // controls while the user is typing.
    const bool was = m_showing;
    m_showing = true;
    static_cast<EnteredItemsModel *>(m_items)->reset();
    if (batch.current() >= 0)
        grdItems->setCurrentIndex(m_items->index(batch.current(), 0));
    m_showing = was;
}

void ProduDetMulti::refreshComponents()
{
    const int kind = int(Module1::NzDouble(batch.value(QStringLiteral("ProdType"))));
    // The list of a sales-tax group is merged from several rows and cannot be written back, so it
    // is locked. For other kinds the grid edits the row's own components.
    m_components->setReadOnly(kind == ItemKinds::SalesTaxGroup);
}

void ProduDetMulti::showRow()
{
    // An empty batch is a normal state, for example after the last row is deleted: the fields are
    // then blanked and their frames disabled.
    const bool any = batch.rowCount() > 0;
    // Covers everything up to the reset near the end. That reset is to plain false, so a caller
    // that holds the flag loses it by calling this method.
    m_showing = true;
    ItemWindowText::showBoundBoxes(batch, m_lineColumns, m_priceBoxes, m_textColumns, m_checkColumns, m_listColumns);
    selectKey(cmbTaxCode, batch.value(QStringLiteral("TaxCode")));
    selectKey(cmbPaymentMethod, batch.value(QStringLiteral("PaymentMethod")));
    selectKey(cmbIncomeAccount, batch.value(QStringLiteral("IncomeAccount")));
    selectKey(cmbCOGSAccount, batch.value(QStringLiteral("COGSAccount")));
    selectKey(cmbAssetAccount, batch.value(QStringLiteral("AssetAccount")));
    selectKey(cmbPrefVendor, batch.value(QStringLiteral("PrefVendorKey")));
    selectKey(cmbType, batch.value(QStringLiteral("ProdType")));
    showTemplate(!LoadEnd || batch.rowCount() == 1);
    const int agency = int(Module1::NzDouble(batch.value(QStringLiteral("TaxAgency"))));
    txtTaxAgency->setText(agency > 0 ? Module1::GetVendorName(agency) : QString());
    const bool sub = any && batch.isSubItem(batch.current());
    chkSublevel->setChecked(sub);
    txtParent->setText(sub ? batch.parentTextAt(batch.current()) : QString());
    txtParent->setEnabled(sub);
    // Choosing a parent needs both a row marked as a sub-item and a picker that has been set;
    // without a picker the button could do nothing.
    cmdParent->setEnabled(sub && ItemsUi::picker());
    cmdVendor->setEnabled(bool(ItemsUi::picker()));
    // The kind can be changed only while ListID is blank; spaces alone count as blank.
    cmbType->setEnabled(Module1::NzText(batch.value(QStringLiteral("ListID"))).toString().trimmed().isEmpty());
    picImage->clear();
    // Empty or unreadable picture data leaves the label cleared and pix null, and the null pixmap
    // then switches the enlarge button off as well.
    const QByteArray bytes = batch.picture(batch.current());
    QPixmap pix;
    if (!bytes.isEmpty() && pix.loadFromData(bytes))
        picImage->setPixmap(pix.scaled(picImage->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // "+" enlarges the row's picture: without one it has nothing to show.
    cmdIncrease->setEnabled(!pix.isNull());
    // A label is laid out from the stored item: a row not saved yet has none.
    if (cmdPrint)
        cmdPrint->setEnabled(any && Module1::NzDouble(batch.value(QStringLiteral("ProductKey"))) > 0);
    for (QWidget *w : std::initializer_list<QWidget *>{fraGeneral, fraTax, fraPrice, fraDepartment, fraComponents,
                                                        fraSize, fraOther, cmdSub, cmdDelete})
        w->setEnabled(any);
    m_showing = false;
    // Comes last, after the flag is released: it settles which frames are visible for the row's
    // kind and applies the rights on top.
    applyKindLayout(int(Module1::NzDouble(batch.value(QStringLiteral("ProdType")))));
}

int ProduDetMulti::selectedKind() const
{
    // With nothing selected currentData would be invalid, so the kind is given as 0 explicitly.
    return cmbType->currentIndex() < 0 ? 0 : cmbType->currentData().toInt();
}

void ProduDetMulti::applyKindLayout(int kind)
{
    // The layout says which frames a kind uses. applyRights has to follow it, so that a control
    // the user may not see stays hidden even when the layout has just shown its frame.
    const ItemKinds::Layout l = ItemKinds::LayoutOf(kind);
    applyFrameLayout(l);
    fraDepartment->setVisible(l.departmentFrame);
    // A sales-tax group gets the component list whatever its layout says, because shownComponents
    // has a merged list for it.
    fraComponents->setVisible(l.componentFrame || kind == ItemKinds::SalesTaxGroup);
    fraOther->setVisible(l.priceFrame || l.componentFrame);
    applyRights();
    refreshComponents();
}

// ---- commands ------------------------------------------------------------------

void ProduDetMulti::cmbType_Click()
{
    if (!LoadEnd || batch.rowCount() == 0)
        return;
    // The kind must be in the batch before the layout is applied: refreshComponents and
    // shownComponents read ProdType from the row, not from the list box.
    batch.setValue(QStringLiteral("ProdType"), selectedKind());
    applyKindLayout(selectedKind());
    MarkChanged();
}

void ProduDetMulti::chkSublevel_Click()
{
    if (batch.rowCount() == 0)
        return;
    const bool on = chkSublevel->isChecked();
    // The batch is told first, since parentTextAt below reads the parent from the row. When the
    // box is unticked, the parent text is emptied and its controls are disabled.
    batch.setSubItem(on);
    txtParent->setEnabled(on);
    cmdParent->setEnabled(on && ItemsUi::picker());
    txtParent->setText(on ? batch.parentTextAt(batch.current()) : QString());
    MarkChanged();
}

void ProduDetMulti::cmdParent_Click()
{
    const ItemsUi::Picker pick = ItemsUi::picker();
    if (!pick || batch.rowCount() == 0)
        return;
    bool ok = false;
    const int key = pick(this, QStringLiteral("Product"), int(Module1::NzDouble(batch.value(QStringLiteral("Parent")))),
                         QString(), &ok);
    batch.setParentKey(key);
    txtParent->setText(key > 0 ? batch.parentTextAt(batch.current()) : QString());
    MarkChanged();
}

void ProduDetMulti::cmdDepartment_Click()
{
    // The tree window is shared, and its pbKeyCode works both ways: it takes in the present
    // department and brings back the chosen one. Cancelling or choosing the root leaves the row as
    // it was.
    frmHierarchDepartment &tree = frmHierarchDepartment::shared();
    tree.pbKeyCode = cmbKeyCode->currentText();
    if (!tree.showModal() || Departments::isRoot(tree.pbKeyCode))
        return;
    // Keeps the text change from being handled as typing; the value is then stored once,
    // explicitly, below.
    m_showing = true;
    cmbKeyCode->setEditText(tree.pbKeyCode);
    m_showing = false;
    batch.setValue(QStringLiteral("KeyCode"), tree.pbKeyCode);
    MarkChanged();
}

void ProduDetMulti::MarkChanged()
{
    // Calls made while a row is being shown do not count as changes by the user.
    if (m_showing)
        return;
    // The enabled save button doubles as the mark for unsaved changes. confirmClose reads it, so
    // enabling or disabling it elsewhere also changes whether closing asks a question.
    cmdOK->setEnabled(true);
    cmdOKnew->setEnabled(true);
}

void ProduDetMulti::cmdNext_Click()
{
    // The row commands share one order: the batch moves or changes its rows, the grid is read
    // again, then the fields show the new current row. Filling the fields earlier would show the
    // old row.
    batch.Next();
    refreshItems();
    showRow();
    txtProductName->setFocus();
    MarkChanged();
}

void ProduDetMulti::cmdSub_Click()
{
    // When the batch cannot make a sub-item it returns false, and the display and the change mark
    // stay untouched.
    if (!batch.Sub())
        return;
    refreshItems();
    showRow();
    txtProductName->setFocus();
    MarkChanged();
}

void ProduDetMulti::cmdDelete_Click()
{
    if (batch.rowCount() == 0)
        return;
    batch.DeleteRow();
    refreshItems();
    showRow();
    MarkChanged();
}

void ProduDetMulti::cmdRangeEntry_Click()
{
    frmRangeEntry range(this);
    // The mode and the cleared result must be set before the window opens. The return value of
    // exec is not used, so pbOK stays false unless the window sets it, and closing it any other
    // way counts as cancelling.
    range.pbRegim = QStringLiteral("Multi");
    range.pbOK = false;
    range.Form_Load();
    range.exec();
    if (!range.pbOK)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    MultiEntryBatch::RangeOutcome out;
    try {
        out = batch.AddRange(range.pbFrom, range.pbTo, range.pbItemName.toString());
    } catch (const ado::Error &) {
        QApplication::restoreOverrideCursor();
        Module1::ShowConnectionErrors();
        return;
    }
    QApplication::restoreOverrideCursor();
    refreshItems();
    showRow();
    // A range that added no rows is not a change. The message is shown separately, as it may come
    // with or without added rows.
    if (out.added > 0)
        MarkChanged();
    if (!out.message.isEmpty())
        Dialogs::MsgBox(out.message);
}

void ProduDetMulti::showPicture()
{
    // Decoded again from the row's bytes, because the label holds just a copy scaled to 96 by 96.
    // Without a readable picture the decoding fails and a double click does nothing.
    QPixmap pix;
    if (!pix.loadFromData(batch.picture(batch.current())))
        return;
    frmProductImage window(this);
    window.setPicture(pix);
    window.exec();
}

void ProduDetMulti::cmdReplicateFields_Click()
{
    frmReplicateFields window(this);
    window.exec();
}

void ProduDetMulti::Command1_Click()
{
    // The calculation works on the batch and not on the boxes, so showRow has to follow to bring
    // the new figures onto the screen.
    batch.Calculate({AppContext::current().lists.RoundSales, Module1::PriceDecimals});
    showRow();
    MarkChanged();
}

void ProduDetMulti::cmdImage_Click()
{
    if (batch.rowCount() == 0)
        return;
    const QString file = Dialogs::GetOpenFileName(QStringLiteral("Open"),
                                                  QStringLiteral("Graphic Files (*.bmp *.gif *.jpg *.jpeg *.png *.ico)"));
    if (file.isEmpty())
        return;
    QFile f(file);
    QPixmap pix;
    // A file that cannot be opened gives empty bytes and ends in the same message as a file that
    // is not a picture.
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (bytes.isEmpty() || !pix.loadFromData(bytes)) {
        QApplication::beep();
        Dialogs::MsgBox(QStringLiteral("The file is not a picture: ") + QFileInfo(file).fileName(), Dialogs::OkOnly,
                        QStringLiteral("Error Message"));
        return;
    }
    // The row keeps the bytes of the file as read, so the enlarged view has the full size. The
    // label gets a reduced copy: 400 by 200 pixels become 96 by 48.
    batch.setPicture(batch.current(), bytes);
    picImage->setPixmap(pix.scaled(picImage->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    cmdIncrease->setEnabled(true);
    MarkChanged();
}

bool ProduDetMulti::SaveAllItems()
{
    // The box texts of the row shown are checked as typed.
    MultiEntryBatch::SaveInput in;
    // The tax frame has its own box for this value, so while that frame is visible the SalesPrice
    // text is taken from txtTaxRate, otherwise from the first sales price box.
    QLineEdit *salesBox = fraTax->isVisible() ? txtTaxRate : txtPrice[1];
    const QList<QPair<QString, QLineEdit *>> boxes = {
        {QStringLiteral("ListPrice"), txtPrice[0]}, {QStringLiteral("YourCost"), txtYourCost},
        {QStringLiteral("PercentSales"), txtPercent[1]}, {QStringLiteral("Weight"), txtWeight},
        {QStringLiteral("MinQuantity"), txtMinQuantity}, {QStringLiteral("MaxQuantity"), txtMaxQuantity},
        {QStringLiteral("TargetQuantity"), txtTargetQuantity}, {QStringLiteral("SalesPrice"), salesBox},
        {QStringLiteral("PercentList"), txtPercent[0]}};
    for (const auto &[column, box] : boxes)
        in.boxTexts.insert(column, box->text());
    // The batch holds new items alone: adding them is what needs a right.
    in.mayEdit = CommandRights::allowed(CommandRights::ofListCommand(QStringLiteral("Product"), QStringLiteral("cmdMulti_Click")));
    // The code box may not have been left yet when saving starts, so its leave rule is run here
    // before the rows are checked.
    batch.itemCodeLeft();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const MultiEntryBatch::SaveOutcome out = batch.SaveAllItems(in);
    QApplication::restoreOverrideCursor();
    if (!out.saved) {
        // A row number in the outcome means that the trouble lies in one row. The grid and the
        // fields are refreshed before the message, so the user reads it with the batch's current
        // row on screen.
        if (out.row >= 0) {
            refreshItems();
            showRow();
        }
        if (!out.message.isEmpty())
            Dialogs::MsgBox(out.message, out.critical ? int(Dialogs::Critical) : int(Dialogs::OkOnly), out.title);
        // The outcome names a column, which is turned into a control here: four are named
        // directly, the rest are found in the boxes table. A name found in neither leaves the
        // focus where it is.
        QWidget *focus = nullptr;
        if (out.focus == QLatin1String("ProductName"))
            focus = txtProductName;
        else if (out.focus == QLatin1String("ProductCode"))
            focus = txtProductCode;
        else if (out.focus == QLatin1String("Parent"))
            focus = txtParent;
        else if (out.focus == QLatin1String("KeyCode"))
            focus = cmbKeyCode;
        for (const auto &[column, box] : boxes)
            if (column == out.focus)
                focus = box;
        // A box hidden by the rights or by the kind's layout cannot take the focus.
        if (focus && focus->isVisible())
            focus->setFocus();
        return false;
    }
    // Once saved, there is nothing left to ask about, so confirmClose will let the window close
    // without a question.
    cmdOK->setEnabled(false);
    cmdOKnew->setEnabled(false);
    return true;
}

void ProduDetMulti::cmdOK_Click()
{
    // The button state is tested because this method can be called without a click, and a disabled
    // button means that nothing has changed.
    if (!cmdOK->isEnabled() || !SaveAllItems())
        return;
    // Set before close() so that closeEvent does not ask again and the leave rules stay quiet.
    m_closing = true;
    close();
}

void ProduDetMulti::cmdOKnew_Click()
{
    if (!cmdOKnew->isEnabled() || !SaveAllItems())
        return;
    // The members that describe the item to open are put back to a new entry before Form_Load
    // starts the next batch.
    pbInvKey = 0;
    pbReplicate = 0;
    pbNew = true;
    Form_Load();
    // Form_Load clears this flag, so it has to be set afterwards to tell the caller that items
    // were stored.
    pbNeedSave = true;
    txtProductName->setFocus();
}

void ProduDetMulti::cmdCancel_Click()
{
    // The question comes before anything is changed; if the user stays, the window keeps its
    // state. After a yes, m_closing prevents the same question in closeEvent.
    if (!confirmClose())
        return;
    pbNeedSave = false;
    m_closing = true;
    close();
}

// ---- rights and closing ----------------------------------------------------------

void ProduDetMulti::Form_Activate()
{
    applyRights();
    // The window is activated again whenever a message box or picker closes. The rights are
    // refreshed each time, but the walk through the lists happens once, or the focus would keep
    // jumping back to the item code.
    if (m_activated)
        return;
    m_activated = true;
    // Leaving a list runs its leave rule (an empty text becomes a blank)
    // before the first entry is typed.
    for (QComboBox *list : findChildren<QComboBox *>())
        if (list->isVisibleTo(this) && list->isEnabled())
            list->setFocus(Qt::OtherFocusReason);
    txtProductName->setFocus(Qt::OtherFocusReason);
}

void ProduDetMulti::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The event is sent on losing activation too, so isActiveWindow picks out the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void ProduDetMulti::applyRights()
{
    const bool admin = Module1::IsAdmin;
    // The same right that SaveAllItems passes on as mayEdit, so the buttons and the save itself
    // agree.
    const bool edit = CommandRights::allowed(CommandRights::ofListCommand(QStringLiteral("Product"), QStringLiteral("cmdMulti_Click")));
    const bool cost = CommandRights::priceShown(CommandRights::Price::Cost);
    const bool vendor = CommandRights::priceShown(CommandRights::Price::Purchase);
    const bool sales = admin || Module1::RightSalesPrice;
    cmdOK->setVisible(edit);
    cmdOKnew->setVisible(edit);
    lblCost->setVisible(cost);
    txtYourCost->setVisible(cost);
    // The button calculates prices from one another, so it needs the rights to cost, vendor price
    // and sales prices together.
    Command1->setVisible(cost && vendor && sales);
    for (int i = 0; i < 5; ++i) {
        // Index 0 is the vendor price and follows the purchase right; 1 to 4 follow the sales
        // right. Hiding a box does not unbind it: showRow still fills it and SaveAllItems still
        // reads its text.
        const bool shown = i == 0 ? vendor : sales;
        lblPrice[i]->setVisible(shown);
        txtPrice[i]->setVisible(shown);
        cmbMethod[i]->setVisible(shown);
        txtPercent[i]->setVisible(shown);
    }
    const bool onHand = admin || Module1::RightOnHand;
    for (QWidget *w : std::initializer_list<QWidget *>{lblOnHand, txtStock, cmdOnLocations})
        w->setVisible(onHand);
    const bool pref = admin || Module1::RightPrefVendor;
    lblPrefVendor->setVisible(pref);
    cmbPrefVendor->setVisible(pref);
    const bool minMax = admin || Module1::RightMinMaxqty;
    for (QWidget *w : std::initializer_list<QWidget *>{lblMinQuantity, lblMaxQuantity, lblTargetQuantity,
                                                        txtMinQuantity, txtMaxQuantity, txtTargetQuantity})
        w->setVisible(minMax);
}

bool ProduDetMulti::confirmClose()
{
    // An enabled button means unsaved changes. A hidden one means that the user has no right to
    // save, and then there is no point in asking.
    if (cmdOK->isEnabled() && cmdOK->isVisible())
        return Module1::ConfirmCloseWithoutSave();
    return true;
}

void ProduDetMulti::reject()
{
    // Escape calls reject(), which in QDialog would hide the window at once. Going through close()
    // brings in the question about unsaved changes and the storing of the position.
    close();
}

void ProduDetMulti::closeEvent(QCloseEvent *event)
{
    // Skips the question where cmdOK_Click or cmdCancel_Click has already dealt with it. Ignoring
    // the event keeps the window open with its entries.
    if (!m_closing && !confirmClose()) {
        event->ignore();
        return;
    }
    m_closing = true;
    // Takes off a wait cursor that may still be set; with none on the stack the call has no
    // effect.
    QApplication::restoreOverrideCursor();
    // The geometry of a minimized window is not a useful place to reopen at, so the stored values
    // are left as they were.
    if (!isMinimized()) {
        const QRect g = geometry();
        // Converted to twips because Form_Load reads the position in that unit.
        UserStore::SaveSetting(UserStore::SettingsSection, QStringLiteral("ProductDetMultiLeft"), QString::number(Twips::fromPixels(g.left())));
        UserStore::SaveSetting(UserStore::SettingsSection, QStringLiteral("ProductDetMultiTop"), QString::number(Twips::fromPixels(g.top())));
        UserStore::SaveSetting(UserStore::SettingsSection, QStringLiteral("ProductDetMultiWidth"), QString::number(Twips::fromPixels(g.width())));
        UserStore::SaveSetting(UserStore::SettingsSection, QStringLiteral("ProductDetMultiHeight"), QString::number(Twips::fromPixels(g.height())));
    }
    event->accept();
    QDialog::closeEvent(event);
    // Hides the dialog and gives exec() its result, which follows pbNeedSave, so that flag must
    // have its final value before the window closes.
    done(pbNeedSave ? QDialog::Accepted : QDialog::Rejected);
}

#include "moc_ProduDetMulti.cpp"
