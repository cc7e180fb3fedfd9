/*
 * Runs the modal editor of one item. The widgets show what the editor object holds: Form_Load
 * loads it, showRow copies it to the boxes, the handlers made by the bind methods write edits
 * back, and SaveItem hands it the raw texts to check and store. Two flags tell the user's edits
 * from the program's: those handlers do nothing while editor.LoadEnd is false or m_showing is
 * true. applyKindLayout chooses the frames for the item's kind and applyRights must follow it.
 * Closing ends in closeEvent, where m_closing says the question about unsaved changes is settled.
 */
#include "items/ui/ProduDet.h"
#include "platform/ui/ScreenFit.h"

#include "encoders/ui/LabelBC.h"
#include "core/ui/HelpFile.h"

#include "templates/ui/TemplateCombo.h"

#include "core/ui/DropDownFrame.h"
#include "core/ui/FontSettings.h"
#include "core/ui/ListFillers.h"
#include "core/Lookups.h"
#include "core/CommandRights.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/ui/StatusLine.h"
#include "core/Twips.h"
#include "core/modFunctions.h"
#include "items/Departments.h"
#include "items/ItemKinds.h"
#include "items/ItemLabels.h"
#include "core/PreviewOutputs.h"
#include "items/PriceMethods.h"
#include "items/ui/ComponentListModel.h"
#include "items/ui/ItemWindowText.h"
#include "items/ui/ItemsCommands.h"
#include "items/ui/frmHierarchDepartment.h"
#include "items/ui/frmProductImage.h"
#include "core/AppContext.h"
#include "core/EditorRequests.h"
#include "core/CommandRegistry.h"
#include "platform/Dialogs.h"
#include "platform/UserStore.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {


using namespace ItemWindowText;

}

// Only builds the widgets. No record is read before Form_Load, so the caller sets the pb members
// in between.
ProduDet::ProduDet(QWidget *parent) : QDialog(parent)
{
    // A window larger than a small screen is shrunk onto it when shown.
    ScreenFit::install(this);
    setObjectName(QStringLiteral("ProduDet"));
    setWindowTitle(QStringLiteral("Item"));
    buildWindow();
}

ProduDet::~ProduDet() = default;

// ---- the window ----------------------------------------------------------------

void ProduDet::buildWindow()
{
    // The frames the multi-entry editor has too.
    buildItemFrames(this, {QStringLiteral("cmdTaxAgency"), QStringLiteral("cmdCalculate"), QStringLiteral("Method"), true});
    // These are second names for buttons the shared builder has just made, so the lines must
    // follow buildItemFrames and come before the connections below use them.
    cmdTaxAgency = taxAgencyButton;
    cmdCalculate = calculateButton;

    // Department frame.
    fraDepartment = named(new QGroupBox(this), QStringLiteral("fraDepartment"));
    auto *d = new QGridLayout(fraDepartment);
    cmbKeyCode = named(new QComboBox(fraDepartment), QStringLiteral("cmbKeyCode"));
    cmbKeyCode->setEditable(true);
    cmbKeyCode->setToolTip(QStringLiteral("Use syntax for  department : subdepartment "));
    cmdHierarch = named(new QToolButton(fraDepartment), QStringLiteral("cmdHierarch"));
    cmdHierarch->setText(QStringLiteral("..."));
    txtProductCode = named(new QLineEdit(fraDepartment), QStringLiteral("txtProductCode"));
    txtMinQuantity = named(new QLineEdit(fraDepartment), QStringLiteral("txtMinQuantity"));
    txtMaxQuantity = named(new QLineEdit(fraDepartment), QStringLiteral("txtMaxQuantity"));
    txtTargetQuantity = named(new QLineEdit(fraDepartment), QStringLiteral("txtTargetQuantity"));
    txtWeight = named(new QLineEdit(fraDepartment), QStringLiteral("txtWeight"));
    cmbPrefVendor = named(new QComboBox(fraDepartment), QStringLiteral("cmbPrefVendor"));
    chkNonStock = named(new QCheckBox(QStringLiteral("Non-stock"), fraDepartment), QStringLiteral("chkNonStock"));
    chkNonDepleting = named(new QCheckBox(QStringLiteral("Non-depleting"), fraDepartment), QStringLiteral("chkNonDepleting"));
    lblDepartment = label(QStringLiteral("Department"), fraDepartment, QStringLiteral("lblDepartment"));
    lblBarCode = label(QStringLiteral("Bar code"), fraDepartment, QStringLiteral("lblBarCode"));
    lblMinQuantity = label(QStringLiteral("Minimum"), fraDepartment, QStringLiteral("lblMinQuantity"));
    lblMaxQuantity = label(QStringLiteral("Maximum "), fraDepartment, QStringLiteral("lblMaxQuantity"));
    lblTargetQuantity = label(QStringLiteral("Target Qty"), fraDepartment, QStringLiteral("lblTargetQuantity"));
    lblWeight = label(QStringLiteral("Weight"), fraDepartment, QStringLiteral("lblWeight"));
    lblPrefVendor = label(QStringLiteral("Pref Vendor"), fraDepartment, QStringLiteral("lblPrefVendor"));
    auto *deptRow = new QHBoxLayout;
    deptRow->addWidget(cmbKeyCode, 1);
    deptRow->addWidget(cmdHierarch);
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
    d->addWidget(lblPrefVendor, 4, 0);
    d->addWidget(cmbPrefVendor, 4, 1, 1, 3);
    d->addWidget(chkNonStock, 5, 0, 1, 2);
    d->addWidget(chkNonDepleting, 5, 2, 1, 2);
    d->setColumnStretch(1, 1);
    d->setColumnStretch(3, 1);

    // Component frame.
    fraComponents = named(new QGroupBox(this), QStringLiteral("fraComponents"));
    auto *c = new QVBoxLayout(fraComponents);
    DataGrid1 = named(new QTableView(fraComponents), QStringLiteral("DataGrid1"));
    // The model gets a function instead of a pointer to the rows. It yields null while the editor
    // has no component set, and a pointer kept in the model could be left dangling if the set were
    // replaced.
    m_components = new ComponentListModel(
        [this] { return editor.hasComponentSet() ? &editor.components() : nullptr; }, [this] { MarkChanged(); }, this);
    DataGrid1->setModel(m_components);
    DataGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    DataGrid1->verticalHeader()->hide();
    // Widths are given in twips, 1440 to the inch, so 1800 comes to 120 pixels at 96 dots per
    // inch.
    DataGrid1->setColumnWidth(0, Twips::toPixels(1800));
    DataGrid1->setColumnWidth(1, Twips::toPixels(2000));
    DataGrid1->setColumnWidth(2, Twips::toPixels(900));
    DataGrid1->horizontalHeader()->setStretchLastSection(true);
    DataGrid1->setMinimumHeight(120);
    chkPrintItemsGroup = named(new QCheckBox(QStringLiteral(" Print items in group"), fraComponents),
                               QStringLiteral("chkPrintItemsGroup"));
    c->addWidget(DataGrid1, 1);
    c->addWidget(chkPrintItemsGroup);

    // Stock figures.
    fraStock = named(new QGroupBox(this), QStringLiteral("fraStock"));
    auto *k = new QGridLayout(fraStock);
    lblOnHandCaption = label(QStringLiteral("On Hand:"), fraStock);
    lblAllocatedCaption = label(QStringLiteral("Allocated:"), fraStock);
    lblOnOrderCaption = label(QStringLiteral("On Order:"), fraStock);
    lblAvailableCaption = label(QStringLiteral("Available:"), fraStock);
    lblOnHand = label({}, fraStock, QStringLiteral("lblOnHand"));
    lblAllocated = label({}, fraStock, QStringLiteral("lblAllocated"));
    lblOnOrder = label({}, fraStock, QStringLiteral("lblOnOrder"));
    lblAvailable = label({}, fraStock, QStringLiteral("lblAvailable"));
    cmdOnLocations = named(new QPushButton(QStringLiteral("On Han&d"), fraStock), QStringLiteral("cmdOnLocations"));
    cmdAllocated = named(new QPushButton(QStringLiteral("A&llocated"), fraStock), QStringLiteral("cmdAllocated"));
    cmdOnOrder = named(new QPushButton(QStringLiteral("On Order"), fraStock), QStringLiteral("cmdOnOrder"));
    for (QPushButton *b : {cmdOnLocations, cmdAllocated, cmdOnOrder})
        b->setToolTip(QStringLiteral("Click and see Item on locations "));
    // The order-lines window of a stored item comes from the work-order
    // subsystem; the buttons are enabled once an item is shown.
    cmdAllocated->setEnabled(false);
    cmdOnOrder->setEnabled(false);
    QLabel *figures[4] = {lblOnHand, lblAllocated, lblOnOrder, lblAvailable};
    QLabel *captions[4] = {lblOnHandCaption, lblAllocatedCaption, lblOnOrderCaption, lblAvailableCaption};
    // The two arrays run in step: entry i of each makes row i of the grid.
    for (int i = 0; i < 4; ++i) {
        figures[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        figures[i]->setMinimumWidth(60);
        k->addWidget(captions[i], i, 0);
        k->addWidget(figures[i], i, 1);
    }
    k->addWidget(cmdOnLocations, 0, 2);
    k->addWidget(cmdAllocated, 1, 2);
    k->addWidget(cmdOnOrder, 2, 2);
    // The drop-down of quantities per location: a popup frame around the grid,
    // so that Escape and a click outside it close it as a combo box's list does.
    fraLocations = named(new DropDownFrame(this), QStringLiteral("fraLocations"));
    grdLocations = named(new QTableView(fraLocations), QStringLiteral("grdLocations"));
    fraLocations->layout()->addWidget(grdLocations);
    grdLocations->verticalHeader()->hide();
    grdLocations->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fraLocations->hide();

    // Accounts, label template, external code, comments, picture.
    fraOther = named(new QGroupBox(this), QStringLiteral("fraOther"));
    auto *o = new QGridLayout(fraOther);
    cmbIncomeAccount = named(new QComboBox(fraOther), QStringLiteral("cmbIncomeAccount"));
    cmbCOGSAccount = named(new QComboBox(fraOther), QStringLiteral("cmbCOGSAccount"));
    cmbAssetAccount = named(new QComboBox(fraOther), QStringLiteral("cmbAssetAccount"));
    cmbTemplate = named(new QComboBox(fraOther), QStringLiteral("cmbTemplate"));
    cmdPrint = named(new QPushButton(QStringLiteral("&Print"), fraOther), QStringLiteral("cmdPrint"));
    cmdPrint->setToolTip(QStringLiteral("Print label, F3"));
    cmdLabel = named(new QPushButton(QStringLiteral("La&bel"), fraOther), QStringLiteral("cmdLabel"));
    cmdLabel->setToolTip(QStringLiteral("Bar code label wizard"));
    cmdLabelTemplate = named(new QPushButton(QStringLiteral("&Label Template"), fraOther), QStringLiteral("cmdLabelTemplate"));
    cmdLabelTemplate->setToolTip(QStringLiteral("Template for customize  label"));
    // Enabled once a layout designer is registered.
    cmdLabelTemplate->setEnabled(Module1::TemplateDesignerAvailable());
    txtListID = named(new QLineEdit(fraOther), QStringLiteral("txtListID"));
    txtComments = named(new QPlainTextEdit(fraOther), QStringLiteral("txtComments"));
    // Tab moves on to the next field instead of putting a tab character into the comments.
    txtComments->setTabChangesFocus(true);
    txtComments->setFixedHeight(fontMetrics().lineSpacing() * 3 + 10);
    picImage = named(new QLabel(fraOther), QStringLiteral("picImage"));
    picImage->setFrameShape(QFrame::StyledPanel);
    picImage->setFixedSize(96, 96);
    picImage->setAlignment(Qt::AlignCenter);
    picImage->setScaledContents(false);
    // A QLabel has no signal for a double click, so eventFilter watches for it and opens the
    // enlarged picture.
    picImage->installEventFilter(this);
    cmdImage = named(new QPushButton(QStringLiteral("&Image"), fraOther), QStringLiteral("cmdImage"));
    cmdIncrease = named(new QToolButton(fraOther), QStringLiteral("cmdIncrease"));
    cmdIncrease->setText(QStringLiteral("+"));
    cmdIncrease->setToolTip(QStringLiteral("Show the picture enlarged"));
    cmdIncrease->setEnabled(false);
    auto *accounts = new QGridLayout;
    accounts->addWidget(label(QStringLiteral("Accounts"), fraOther), 0, 0, 1, 2);
    accounts->addWidget(label(QStringLiteral("Income"), fraOther), 1, 0);
    accounts->addWidget(cmbIncomeAccount, 1, 1);
    accounts->addWidget(label(QStringLiteral("COGS"), fraOther), 2, 0);
    accounts->addWidget(cmbCOGSAccount, 2, 1);
    accounts->addWidget(label(QStringLiteral("Asset"), fraOther), 3, 0);
    accounts->addWidget(cmbAssetAccount, 3, 1);
    accounts->setColumnStretch(1, 1);
    auto *picture = new QVBoxLayout;
    picture->addWidget(picImage);
    auto *pictureButtons = new QHBoxLayout;
    pictureButtons->addWidget(cmdImage);
    pictureButtons->addWidget(cmdIncrease);
    picture->addLayout(pictureButtons);
    picture->addStretch();
    o->addLayout(accounts, 0, 0, 1, 3);
    o->addLayout(picture, 0, 3);
    auto *labels = new QHBoxLayout;
    labels->addWidget(cmbTemplate, 1);
    labels->addWidget(cmdPrint);
    labels->addWidget(cmdLabel);
    labels->addWidget(cmdLabelTemplate);
    cmbTemplate->setMinimumContentsLength(12);
    o->addWidget(label(QStringLiteral("Label"), fraOther), 1, 0);
    o->addLayout(labels, 1, 1, 1, 3);
    o->addWidget(label(QStringLiteral("External code:"), fraOther), 2, 0);
    o->addWidget(txtListID, 2, 1, 1, 3);
    o->addWidget(label(QStringLiteral("Comments:"), fraOther), 3, 0, Qt::AlignTop);
    o->addWidget(txtComments, 3, 1, 1, 3);
    o->setColumnStretch(1, 1);

    // Buttons and status line.
    txtProductKey = named(new QLineEdit(this), QStringLiteral("txtProductKey"));
    txtProductKey->setReadOnly(true);
    txtProductKey->setMaximumWidth(80);
    txtProductKey->setStyleSheet(QStringLiteral("background: #c0c0c0"));
    txtProductKey->setFocusPolicy(Qt::NoFocus);
    cmdOK = named(new QPushButton(QStringLiteral("&Save and Close"), this), QStringLiteral("cmdOK"));
    cmdSaveNew = named(new QPushButton(QStringLiteral("Save and New"), this), QStringLiteral("cmdSaveNew"));
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), QStringLiteral("cmdCancel"));
    cmdReplicate = named(new QPushButton(QStringLiteral("&Replicate"), this), QStringLiteral("cmdReplicate"));
    cmdHelp = named(new QPushButton(QStringLiteral("?"), this), QStringLiteral("cmdHelp"));
    cmdOK->setToolTip(QStringLiteral("Save, F9"));
    cmdSaveNew->setToolTip(QStringLiteral("Save, F9"));
    cmdCancel->setToolTip(QStringLiteral("Exit"));
    cmdHelp->setToolTip(QStringLiteral("Help,F1"));
    cmdHelp->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Hidden until Form_Load shows it, which it does for a new item only.
    cmdReplicate->hide();
    // A push button in a QDialog is auto-default unless told otherwise, so Enter typed in a line
    // box could press it. Save and cancel are among the buttons taken out of that.
    for (QPushButton *b : {cmdOK, cmdSaveNew, cmdCancel, cmdReplicate, cmdHelp, cmdCalculate, cmdPrint, cmdImage,
                           cmdOnLocations})
        b->setAutoDefault(false);
    StatusLine1 = named(new StatusLine(this), QStringLiteral("StatusLine1"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(txtProductKey);
    buttons->addStretch();
    buttons->addWidget(cmdReplicate);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSaveNew);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);

    auto *left = new QVBoxLayout;
    left->addWidget(fraPrice);
    auto *below = new QHBoxLayout;
    below->addWidget(fraDepartment, 1);
    below->addWidget(fraComponents, 1);
    left->addLayout(below);
    left->addWidget(fraSize);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(fraStock);
    right->addWidget(fraOther);
    right->addStretch();
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);

    // The frames scroll when the screen is lower than they need (a
    // 768-pixel screen); the buttons and the status line always show.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("body"));
    auto *frames = new QVBoxLayout(body);
    frames->setContentsMargins(0, 0, 0, 0);
    frames->addWidget(fraGeneral);
    frames->addWidget(fraTax);
    frames->addLayout(columns, 1);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 0);
    main->addWidget(new ScrollingBody(body, this), 1);
    main->addLayout(buttons);
    main->addWidget(StatusLine1);

    // Bindings.
    bindSharedBoxes({txtProductCode, txtMinQuantity, txtMaxQuantity, txtTargetQuantity, txtWeight, txtComments,
                     chkNonStock, chkNonDepleting, chkPrintItemsGroup, cmbKeyCode});
    // The external code is not one of the shared boxes, so it is bound here. A text in this column
    // also locks the kind list, see showRow.
    bindLine(txtListID, QStringLiteral("ListID"));

    // activated is emitted when the user chooses an entry and not by setCurrentIndex, so the
    // selections made in showRow do not come back as edits. The column gets the key stored with
    // the entry, not its text.
    const auto keyList = [this](QComboBox *combo, const QString &column) {
        connect(combo, &QComboBox::activated, this, [this, combo, column] {
            if (!editor.LoadEnd || m_showing)
                return;
            editor.setValue(column, comboKey(combo));
            MarkChanged();
        });
    };
    keyList(cmbTaxCode, QStringLiteral("TaxCode"));
    keyList(cmbPaymentMethod, QStringLiteral("PaymentMethod"));
    keyList(cmbPrefVendor, QStringLiteral("PrefVendorKey"));
    // The label template list: "<Add new>" opens the screen options editor
    // for a new template of the kind first.
    connect(cmbTemplate, &QComboBox::activated, this, [this] {
        if (!editor.LoadEnd || m_showing)
            return;
        // The call below may refill the list or open another window. With LoadEnd lowered, signals
        // raised meanwhile are not taken for edits; MarkChanged does not test this flag and is
        // called once it is up again.
        editor.LoadEnd = false;
        QVariant key = editor.value(QStringLiteral("TemplateKey"));
        const int chosen = Module1::AddNewTemplateFromCombo(cmbTemplate, key, pbRegim, 0, 0);
        editor.setValue(QStringLiteral("TemplateKey"), chosen);
        editor.LoadEnd = true;
        MarkChanged();
    });
    // The account keys are not written to the record at this point. SaveItem reads them from the
    // lists.
    for (QComboBox *a : {cmbIncomeAccount, cmbCOGSAccount, cmbAssetAccount})
        connect(a, &QComboBox::activated, this, [this] { MarkChanged(); });

    connect(cmbType, &QComboBox::activated, this, [this] { cmbType_Click(); });
    connect(chkSublevel, &QCheckBox::clicked, this, [this] { chkSublevel_Click(); });
    connect(txtParent, &QLineEdit::editingFinished, this, [this] {
        // Without an item picker the parent is typed: its full name is looked up.
        if (m_showing || !txtParent->isModified())
            return;
        // editingFinished comes on Enter and again when the focus leaves. With the flag cleared
        // the second one does nothing. Only typing sets the flag, so a parent shown by setText is
        // not looked up either.
        txtParent->setModified(false);
        const int key = Module1::FindProductKeyByFullName(txtParent->text().trimmed());
        if (key > 0)
            editor.setParent(key);
        else
            editor.clearParent();
        // The editor's text replaces the typed one, so the box shows the parent the editor now
        // holds, also after an unknown name has cleared it.
        txtParent->setText(editor.parentText);
        MarkChanged();
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdSaveNew, &QPushButton::clicked, this, [this] { cmdSaveNew_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdCalculate, &QPushButton::clicked, this, [this] { cmdCalculate_Click(); });
    connect(cmdReplicate, &QPushButton::clicked, this, [this] { cmdReplicate_Click(); });
    connect(cmdOnLocations, &QPushButton::clicked, this, [this] { cmdOnLocations_Click(); });
    connect(cmdAllocated, &QPushButton::clicked, this, [this] { showOrderLines(QString()); });
    connect(cmdOnOrder, &QPushButton::clicked, this, [this] { showOrderLines(QStringLiteral("POrder")); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdLabel, &QPushButton::clicked, this, [this] { cmdLabel_Click(); });
    connect(cmdLabelTemplate, &QPushButton::clicked, this, [this] { cmdLabelTemplate_Click(); });
    connect(cmdImage, &QPushButton::clicked, this, [this] { cmdImage_Click(); });
    connect(cmdIncrease, &QToolButton::clicked, this, [this] { showPicture(); });
    connect(cmdHierarch, &QToolButton::clicked, this, [this] { cmdHierarch_Click(); });
    connect(cmdParent, &QToolButton::clicked, this, [this] { cmdParent_Click(); });
    connect(cmdTaxAgency, &QToolButton::clicked, this, [this] { cmdTaxAgency_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { Module1::ShowHelpFile(windowTitle()); });
    connect(DataGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        const ItemsUi::Picker pick = ItemsUi::picker();
        // Only the first two columns open the picker; a double click further right does nothing
        // here.
        if (!pick || index.column() > 1)
            return;
        auto &rows = editor.components();
        // The clicked row may lie past the stored components. With 3 rows stored, row 3 gives -1,
        // and the size test in front keeps the list from being read beyond its end.
        const int current = index.row() < rows.size() && rows[index.row()].component > 0 ? rows[index.row()].component : -1;
        bool ok = false;
        const int key = pick(this, QStringLiteral("Product"), current, QStringLiteral("Invoice"), &ok);
        if (!ok)
            return;
        // Choosing no item is passed on for a stored row, but past the end there is no component
        // it could apply to.
        if (key <= 0 && index.row() >= rows.size())
            return;
        editor.setComponent(index.row(), key);
        refreshComponents();
        MarkChanged();
    });

    // SetTemplate looks captions up by these exact texts, so the colon in "Cost:" and the blank at
    // the end of "Maximum " belong to the keys. Note that "Color" leads to lblStorageLoc and
    // "Size" to lblAdjust.
    m_captionLabels = {
        {QStringLiteral("Sales Price:"), lblPrice[1]}, {QStringLiteral("Vendor Price:"), lblPrice[0]},
        {QStringLiteral("Cost:"), lblCost}, {QStringLiteral("Sales Price 4:"), lblPrice[4]},
        {QStringLiteral("Department"), lblDepartment}, {QStringLiteral("Bar code"), lblBarCode},
        {QStringLiteral("Color"), lblStorageLoc}, {QStringLiteral("Size"), lblAdjust},
        {QStringLiteral("Manufacturer"), lblManufacturer}, {QStringLiteral("Model"), lblModel},
        {QStringLiteral("Minimum"), lblMinQuantity}, {QStringLiteral("Maximum "), lblMaxQuantity},
        {QStringLiteral("Target Qty"), lblTargetQuantity}, {QStringLiteral("Weight"), lblWeight},
        {QStringLiteral("Pref Vendor"), lblPrefVendor}, {QStringLiteral("Sales Price 3:"), lblPrice[3]},
        {QStringLiteral("Sales Price 2:"), lblPrice[2]},
    };
}

// ---- bindings ------------------------------------------------------------------

void ProduDet::bindLine(QLineEdit *box, const QString &column, bool price)
{
    // Each line box goes into both maps, prices or not, so that showRow and leaveBox can ask for
    // its column and for whether it shows price decimals.
    m_lineColumns.insert(box, column);
    m_priceBoxes.insert(box, price);
    box->installEventFilter(this);
    // textEdited is emitted for typing and not for setText, so texts put in by showRow or leaveBox
    // are not written back from here.
    connect(box, &QLineEdit::textEdited, this, [this, box, column](const QString &text) {
        if (!editor.LoadEnd || m_showing)
            return;
        // While the text of a numeric column is no number, the record keeps the last one that was.
        // The item still counts as changed, and leaveBox settles the text when the focus goes.
        if (editor.isNumericColumn(column)) {
            if (modFunctions::IsNumeric(text))
                editor.setValue(column, modFunctions::NumericValue(text));
        } else {
            editor.setValue(column, text);
        }
        MarkChanged();
    });
}

// This box has no signal for typing alone: textChanged comes from setPlainText as well. The
// m_showing test is therefore what keeps showRow from writing the shown text back and marking the
// item as changed.
void ProduDet::bindText(QPlainTextEdit *box, const QString &column)
{
    m_textColumns.append({box, column});
    box->installEventFilter(this);
    connect(box, &QPlainTextEdit::textChanged, this, [this, box, column] {
        if (!editor.LoadEnd || m_showing)
            return;
        editor.setValue(column, box->toPlainText());
        MarkChanged();
    });
}

// clicked is emitted for the user's click and not by setChecked, and the column takes 1 or 0.
// Non-stock and Non-depleting also enter into the stock figures, so these are loaded again from
// the state of both boxes without waiting for a save.
void ProduDet::bindCheck(QCheckBox *box, const QString &column)
{
    m_checkColumns.append({box, column});
    connect(box, &QCheckBox::clicked, this, [this, box, column](bool on) {
        if (!editor.LoadEnd || m_showing)
            return;
        editor.setValue(column, on ? 1 : 0);
        if (box == chkNonStock || box == chkNonDepleting) {
            editor.stock = StockFigures::load(pbInvKey, chkNonStock->isChecked(), chkNonDepleting->isChecked());
            showStock();
        }
        MarkChanged();
    });
}

// The text can be chosen or typed, and currentTextChanged comes for both. It also comes from
// setEditText, so code that sets the text must raise m_showing first. NoInsert keeps Enter from
// adding a typed text to the list. Besides the price methods, m_methodColumns holds the department
// list.
void ProduDet::bindList(QComboBox *box, const QString &column)
{
    m_methodColumns.append({box, column});
    box->installEventFilter(this);
    box->setInsertPolicy(QComboBox::NoInsert);
    connect(box, &QComboBox::currentTextChanged, this, [this, column](const QString &text) {
        if (!editor.LoadEnd || m_showing)
            return;
        editor.setValue(column, text);
        MarkChanged();
    });
}

// Sees the events of the picture and of the boxes the bind methods registered. The double click is
// used up here; focus events are only observed and go on to QDialog, so the boxes behave as usual.
bool ProduDet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == picImage && event->type() == QEvent::MouseButtonDblClick) {
        showPicture();
        return true;
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // Boxes take a light yellow back colour while they have the focus.
        if (auto *w = qobject_cast<QWidget *>(watched)) {
            QPalette pal = w->palette();
            pal.setColor(QPalette::Base, event->type() == QEvent::FocusIn ? QColor(0xEC, 0xFF, 0xFF) : QColor(Qt::white));
            w->setPalette(pal);
        }
    }
    // The focus also leaves the last box while the window closes. m_closing keeps a department
    // message or a correction from coming up at that moment.
    if (event->type() == QEvent::FocusOut && !m_closing) {
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            leaveBox(box);
        if (auto *combo = qobject_cast<QComboBox *>(watched)) {
            if (combo->currentText().isEmpty()) {
                // The old value is put back afterwards, not plain false, because this can happen
                // while another method is showing values. With the handler silenced, the loop
                // below writes the record itself: a blank for a price method, an empty text for
                // the department.
                const bool was = m_showing;
                m_showing = true;
                combo->setEditText(QStringLiteral(" "));
                m_showing = was;
                for (const auto &[c, column] : std::as_const(m_methodColumns))
                    if (c == combo && editor.LoadEnd)
                        editor.setValue(column, combo == cmbKeyCode ? QString() : QStringLiteral(" "));
            }
            if (combo == cmbKeyCode) {
                const QString error = Departments::NameError(combo->currentText());
                if (!error.isEmpty()) {
                    Dialogs::MsgBox(error);
                    // The focus is still moving to another box during this event, so setting it at
                    // once could be undone. The zero timer waits for the event loop, and naming
                    // the list as context drops the call if the list is destroyed first.
                    QTimer::singleShot(0, combo, [combo] { combo->setFocus(); });
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Settles a line box as the focus leaves it: the editor gets the column and the typed text and
// returns the text the box is to hold, with a beep if it asks for one. Boxes without a column,
// read-only boxes and an editor with no record loaded are passed over.
void ProduDet::leaveBox(QLineEdit *box)
{
    const QString column = m_lineColumns.value(box);
    if (column.isEmpty() || !editor.isLoaded() || box->isReadOnly())
        return;
    bool beep = false;
    const QString text = editor.leaveTextBox(column, box->text(), &beep);
    if (beep)
        QApplication::beep();
    if (text != box->text()) {
        const bool was = m_showing;
        m_showing = true;
        box->setText(text);
        m_showing = was;
        // setText has not triggered the bound handler, so a corrected text is stored here, as a
        // number for numeric columns. During a load the record is left alone.
        if (editor.LoadEnd) {
            editor.setValue(column, editor.isNumericColumn(column) ? QVariant(modFunctions::NumericValue(text))
                                                                   : QVariant(text));
        }
    }
    // This comes last because showPriceLeft acts only when the box and the record hold the same
    // number, which the correction above sees to.
    if (m_priceBoxes.value(box) && editor.isNumericColumn(column))
        ItemWindowText::showPriceLeft(editor, box, column, m_showing);
}

// ---- loading -------------------------------------------------------------------

bool ProduDet::Form_Load()
{
    // Position and size are kept in twips. Without a stored position the window starts at 2000,
    // about 133 pixels at 96 dots per inch; a width or height of 0 means no stored size, and the
    // resize is skipped.
    const int left = UserStore::GetSetting(UserStore::SettingsSection, QStringLiteral("ProductDetLeft"), QStringLiteral("2000")).toInt();
    const int top = UserStore::GetSetting(UserStore::SettingsSection, QStringLiteral("ProductDetTop"), QStringLiteral("2000")).toInt();
    const int width = UserStore::GetSetting(UserStore::SettingsSection, QStringLiteral("ProductDetWidth"), QStringLiteral("0")).toInt();
    const int height = UserStore::GetSetting(UserStore::SettingsSection, QStringLiteral("ProductDetHeight"), QStringLiteral("0")).toInt();
    move(Twips::toPixels(left), Twips::toPixels(top));
    if (width > 0 && height > 0)
        resize(Twips::toPixels(width), Twips::toPixels(height));
    // A position stored on a larger screen, or on one since removed, could put the window out of
    // sight.
    ScreenFit::keepOnScreen(this);
    // Lowered before anything is filled, so the handlers that test it ignore the signals of a
    // window being loaded. This matters most on a second load, after Save and New, when the last
    // item is still shown.
    editor.LoadEnd = false;
    if (!Module1::CheckmConn()) {
        Dialogs::MsgBox(QStringLiteral("Database connection is not"), Dialogs::Critical, QStringLiteral("Item Edit"));
        return false;
    }
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The order of these steps counts. showRow selects list entries by key, so the lists must
        // be filled first, and applyKindLayout measures the window, so the texts and fonts must be
        // in place before it.
        editor.Load();
        fillLists();
        setWindowTitle(pbNew ? QStringLiteral("New Item") : QStringLiteral("Item"));
        cmdReplicate->setVisible(pbNew);
        showRow();
        Module1::ApplyFontSettings(this);
        applyKindLayout(editor.kind());
        QApplication::restoreOverrideCursor();
    } catch (const ado::Error &e) {
        // Override cursors stack, so the one set above must come off on this path too. It goes
        // before the message, which then shows with a normal pointer.
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(e.description(), Dialogs::Critical, QStringLiteral("Item edit Load"));
        return false;
    }
    // A new item copied from another can be saved as it stands. In other cases the save buttons
    // stay off until MarkChanged turns them on at the first edit.
    const bool saveable = pbNew && pbReplicate > 0;
    cmdOK->setEnabled(saveable);
    cmdSaveNew->setEnabled(saveable);
    applyRights();
    // Captions that cannot be read bring up a message but do not fail the load.
    SetTemplate();
    return true;
}

void ProduDet::fillLists()
{
    Module1::FillItemTypeCombo(cmbType);
    Module1::FillTaxCodeCombo(cmbTaxCode);
    Module1::FillPaymentMethodCombo(cmbPaymentMethod);
    for (QComboBox *a : {cmbIncomeAccount, cmbCOGSAccount, cmbAssetAccount})
        Module1::FillAccountCombo(a, false);

    Module1::FillTemplateCombo(cmbTemplate, pbRegim);

    fillVendorList(cmbPrefVendor);

    // addItems makes the first entry of an empty list current, which changes the text of this
    // editable box. Without the flag its handler could write that first department into the
    // record.
    m_showing = true;
    cmbKeyCode->clear();
    cmbKeyCode->addItems(Departments::LoadDepartmentList());
    m_showing = false;
}

// Copies the record to the window after a load, a save, a calculation or a replication. Since an
// item may have been shown before, it also resets the enabled states, the parent and the picture.
// m_showing is up throughout, because some of the setters emit the very signals the edit handlers
// listen to.
void ProduDet::showRow()
{
    m_showing = true;
    ItemWindowText::showBoundBoxes(editor, m_lineColumns, m_priceBoxes, m_textColumns, m_checkColumns, m_methodColumns);

    selectKey(cmbTaxCode, editor.value(QStringLiteral("TaxCode")));
    selectKey(cmbPaymentMethod, editor.value(QStringLiteral("PaymentMethod")));
    selectKey(cmbPrefVendor, editor.value(QStringLiteral("PrefVendorKey")));
    selectKey(cmbIncomeAccount, editor.value(QStringLiteral("IncomeAccount")));
    selectKey(cmbCOGSAccount, editor.value(QStringLiteral("COGSAccount")));
    selectKey(cmbAssetAccount, editor.value(QStringLiteral("AssetAccount")));
    // A key that is unset or not in the list falls back to the entry at index 2, and that choice
    // goes straight into the record without enabling the save buttons. A list of two entries or
    // fewer is left with nothing chosen.
    const int templateKey = int(Module1::NzDouble(editor.value(QStringLiteral("TemplateKey"))));
    const int ti = cmbTemplate->findData(templateKey);
    if (templateKey > 0 && ti >= 0) {
        cmbTemplate->setCurrentIndex(ti);
    } else if (cmbTemplate->count() > 2) {
        cmbTemplate->setCurrentIndex(2);
        editor.setValue(QStringLiteral("TemplateKey"), cmbTemplate->currentData());
    } else {
        cmbTemplate->setCurrentIndex(-1);
    }
    // The column holds a vendor's key and the box shows the name, or nothing when the key is not
    // above 0.
    const int agency = int(Module1::NzDouble(editor.value(QStringLiteral("TaxAgency"))));
    txtTaxAgency->setText(agency > 0 ? Module1::GetVendorName(agency) : QString());

    chkSublevel->setChecked(editor.subItem);
    txtParent->setText(editor.parentText);
    txtParent->setEnabled(editor.subItem);
    // The button needs both a sub-item and an installed picker; an empty function tests as false.
    cmdParent->setEnabled(editor.subItem && ItemsUi::picker());
    cmdTaxAgency->setEnabled(bool(ItemsUi::picker()));
    txtProductKey->setText(pbNew ? QString() : QString::number(pbInvKey));
    {
        // The order-lines window needs a stored item and an editor registered for its request.
        // Without either, the two buttons stay off instead of leading nowhere.
        const bool orderLines = !pbNew && pbInvKey > 0
            && CommandRegistry::instance().hasEditor(QLatin1String(OrderLinesRequest::editor));
        cmdAllocated->setEnabled(orderLines);
        cmdOnOrder->setEnabled(orderLines);
        // The stock at the locations and the label belong to the stored item.
        cmdOnLocations->setEnabled(!pbNew && pbInvKey > 0);
        cmdPrint->setEnabled(!pbNew && pbInvKey > 0);
    }
    // The kind can be changed only while the external code is empty or blank.
    cmbType->setEnabled(Module1::NzText(editor.value(QStringLiteral("ListID"))).toString().trimmed().isEmpty());
    // A kind missing from the list gives -1, which leaves nothing chosen, and selectedKind then
    // returns 0.
    const int ki = cmbType->findData(editor.kind());
    cmbType->setCurrentIndex(ki);

    // The old picture goes first, so an item without one, or with bytes that cannot be decoded,
    // shows an empty frame and not the picture shown before.
    picImage->clear();
    m_picture = QPixmap();
    if (!editor.pictureBytes.isEmpty()) {
        QPixmap pix;
        if (pix.loadFromData(editor.pictureBytes)) {
            m_picture = pix;
            // The frame gets a copy scaled to fit, while m_picture keeps the full size for
            // showPicture.
            picImage->setPixmap(pix.scaled(picImage->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
    }
    cmdIncrease->setEnabled(!m_picture.isNull());
    showStock();
    refreshComponents();
    m_showing = false;
}

// Each label is paired with its figure and with the flag that turns it red. The empty style sheet
// matters: it takes the red off again when the new figures no longer call for it. figureText drops
// zeros at the end, so 12.5000 shows as 12.5 and 3.0000 as 3.
void ProduDet::showStock()
{
    const StockFigures &f = editor.stock;
    const std::pair<QLabel *, std::pair<double, bool>> figures[4] = {
        {lblOnHand, {f.onHand, f.onHandRed}}, {lblAllocated, {f.allocated, f.allocatedRed}},
        {lblOnOrder, {f.onOrder, f.onOrderRed}}, {lblAvailable, {f.available, f.availableRed}}};
    for (const auto &[label, value] : figures) {
        label->setText(figureText(value.first));
        label->setStyleSheet(value.second ? QStringLiteral("color: red") : QString());
    }
}

// The model is not told when the editor changes the rows, so this must follow a change made
// outside the grid. The cast holds because buildWindow stores a ComponentListModel in
// m_components.
void ProduDet::refreshComponents()
{
    static_cast<ComponentListModel *>(m_components)->reset();
}

int ProduDet::selectedKind() const
{
    return cmbType->currentIndex() < 0 ? 0 : cmbType->currentData().toInt();
}

// Shows the frames a kind uses and fits the window to them. The layout is chosen by kind alone and
// knows nothing of the user, so applyRights must come after it; otherwise it could bring back
// boxes the user may not see.
void ProduDet::applyKindLayout(int kind)
{
    const ItemKinds::Layout l = ItemKinds::LayoutOf(kind);
    applyFrameLayout(l);
    fraDepartment->setVisible(l.departmentFrame);
    fraComponents->setVisible(l.componentFrame);
    DataGrid1->setEnabled(ItemKinds::hasComponents(kind));
    // The short forms (subtotal, discount, payment, tax item) end below the
    // general frame: no stock figures, accounts, label or picture.
    fraStock->setVisible(l.priceFrame);
    fraOther->setVisible(l.priceFrame || l.componentFrame);
    applyRights();
    refreshComponents();
    // The window's height follows the kind: the frames left shown decide it.
    layout()->activate();
    // The hint is right only because the layout was activated just above; it could otherwise still
    // count frames hidden a moment ago. A window on screen keeps its width and changes its height,
    // one not yet shown may also widen.
    const int wanted = sizeHint().height();
    if (isVisible())
        resize(width(), std::max(minimumSizeHint().height(), wanted));
    else
        resize(std::max(width(), sizeHint().width()), wanted);
    ScreenFit::keepOnScreen(this);
}

// ---- commands ------------------------------------------------------------------

void ProduDet::cmbType_Click()
{
    if (!editor.LoadEnd)
        return;
    const int kind = selectedKind();
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The editor takes the new kind before the window does, because applyKindLayout refreshes
        // the component grid from the rows the editor then holds.
        editor.SelectKind(kind);
        applyKindLayout(kind);
        QApplication::restoreOverrideCursor();
    } catch (const ado::Error &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(e.description(), Dialogs::Critical, QStringLiteral("Item edit cmbType"));
    }
    MarkChanged();
}

// Only a sub-item has a parent, so removing the check drops the parent from the editor and from
// the box. Setting it again starts without one.
void ProduDet::chkSublevel_Click()
{
    editor.subItem = chkSublevel->isChecked();
    txtParent->setEnabled(editor.subItem);
    cmdParent->setEnabled(editor.subItem && ItemsUi::picker());
    if (!editor.subItem) {
        editor.clearParent();
        txtParent->clear();
    }
    MarkChanged();
}

// There is no separate flag for unsaved changes: confirmClose takes an enabled cmdOK as the sign
// of them. Code that enables or disables this button therefore also decides whether closing asks
// the user.
void ProduDet::MarkChanged()
{
    if (m_showing)
        return;
    const bool mayEdit = maySave();
    cmdOK->setEnabled(mayEdit);
    cmdSaveNew->setEnabled(mayEdit);
}

// The answer can change while the window is open. After Save and New, an item opened for editing
// gives way to a new one, which asks for the other right.
bool ProduDet::maySave() const
{
    // A new item is saved with the right to add items, a stored one with
    // the right to edit them.
    return Module1::IsAdmin || (pbNew ? Module1::RightProductNew : Module1::RightProductEdit);
}

// Gathers the window's values, lets the editor check and store them and shows the outcome. On a
// refusal it shows the editor's message, moves the focus to the box concerned and returns false,
// with the entries left in place. On success the boxes show the stored item and the save buttons
// go off, so closing has nothing left to ask.
bool ProduDet::SaveItem()
{
    ProductEditor::SaveInput in;
    in.itemCode = txtProductName->text();
    in.barCode = txtProductCode->text();
    txtProductName->setText(in.itemCode.trimmed());
    in.kind = selectedKind();
    in.incomeAccount = comboKey(cmbIncomeAccount);
    in.cogsAccount = comboKey(cmbCOGSAccount);
    in.assetAccount = comboKey(cmbAssetAccount);
    in.mayEdit = maySave();
    editor.parentText = txtParent->text();
    // The tax frame's rate is the sales price of discounts and tax items.
    QLineEdit *salesBox = fraTax->isVisible() ? txtTaxRate : txtPrice[1];
    // The editor gets these boxes as raw text, because the record holds only what could be read as
    // a number and would hide a bad entry. The same pairs serve below to find the box for a column
    // the editor names.
    const QList<QPair<QString, QLineEdit *>> boxes = {
        {QStringLiteral("ListPrice"), txtPrice[0]}, {QStringLiteral("YourCost"), txtYourCost},
        {QStringLiteral("PercentSales"), txtPercent[1]}, {QStringLiteral("Weight"), txtWeight},
        {QStringLiteral("MinQuantity"), txtMinQuantity}, {QStringLiteral("MaxQuantity"), txtMaxQuantity},
        {QStringLiteral("TargetQuantity"), txtTargetQuantity}, {QStringLiteral("SalesPrice"), salesBox},
        {QStringLiteral("PercentList"), txtPercent[0]}};
    for (const auto &[column, box] : boxes)
        in.boxTexts.insert(column, box->text());

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ProductEditor::SaveOutcome out = editor.SaveItem(in);
    QApplication::restoreOverrideCursor();
    if (!out.saved) {
        Dialogs::MsgBox(out.message, out.critical ? int(Dialogs::Critical) : int(Dialogs::OkOnly), out.title);
        // The editor names either one of three fixed words or a column from the pairs above. A box
        // hidden by the kind or by the user's rights does not get the focus.
        QWidget *focus = nullptr;
        if (out.focus == QLatin1String("ProductName"))
            focus = txtProductName;
        else if (out.focus == QLatin1String("ProductCode"))
            focus = txtProductCode;
        else if (out.focus == QLatin1String("Parent"))
            focus = txtParent;
        for (const auto &[column, box] : boxes)
            if (column == out.focus)
                focus = box;
        if (focus && focus->isVisible())
            focus->setFocus();
        return false;
    }
    if (cmbType->currentIndex() < 0)
        cmbType->setCurrentIndex(0);
    showRow();
    setWindowTitle(QStringLiteral("Item"));
    cmdReplicate->hide();
    cmdOK->setEnabled(false);
    cmdSaveNew->setEnabled(false);
    return true;
}

// The enabled test also stops a call that does not come from a click. m_closing is set before
// close, so closeEvent goes through without a question.
void ProduDet::cmdOK_Click()
{
    if (!cmdOK->isEnabled())
        return;
    // A refused save has said why; the window stays open on the item with
    // nothing more asked.
    if (!SaveItem())
        return;
    m_closing = true;
    close();
}

// Saves, then turns the same window into a new item by resetting its inputs and loading again.
// With pbReplicate at 0, Form_Load starts that item with the save buttons off.
void ProduDet::cmdSaveNew_Click()
{
    if (!cmdSaveNew->isEnabled())
        return;
    // A refused save keeps the window on the item, so nothing typed is lost.
    if (!SaveItem())
        return;
    pbInvKey = 0;
    pbReplicate = 0;
    pbNew = true;
    pbNewName.clear();
    pbNewDescription.clear();
    pbNewPrice = 0;
    Form_Load();
    pbNeedSave = true;
}

// Asks before unsaved changes are lost, and a refusal leaves the window as it was. m_closing then
// keeps closeEvent from asking the same question twice.
void ProduDet::cmdCancel_Click()
{
    if (!confirmClose())
        return;
    pbNeedSave = false;
    m_closing = true;
    close();
}

// The editor works the prices out in the record, given the rounding setting and the number of
// decimals, and showRow brings them to the boxes. The handlers are silent during showRow, so the
// change has to be marked separately.
void ProduDet::cmdCalculate_Click()
{
    editor.Calculate({AppContext::current().lists.RoundSales, Module1::PriceDecimals});
    showRow();
    MarkChanged();
}

// Fills this item from another one the user picks. The layout is applied again because the source
// may be of a different kind. A cancelled picker, or one that returns no item, changes nothing.
void ProduDet::cmdReplicate_Click()
{
    const ItemsUi::Picker pick = ItemsUi::picker();
    if (!pick)
        return;
    bool ok = false;
    const int key = pick(this, QStringLiteral("Product"), int(Module1::NzDouble(editor.value(QStringLiteral("Parent")))),
                         QString(), &ok);
    if (!ok || key <= 0)
        return;
    try {
        editor.Replicate(key);
        showRow();
        applyKindLayout(editor.kind());
        MarkChanged();
    } catch (const ado::Error &) {
        Module1::ShowConnectionErrors();
    }
}

// "Allocated" lists the item's open sales-order lines, "On Order" (regim
// "POrder") its purchase-order lines still to receive.
void ProduDet::showOrderLines(const QString &regim)
{
    // An item not stored yet has no key its order lines could refer to. showRow keeps both buttons
    // off in that case too.
    if (pbInvKey <= 0 || pbNew)
        return;
    OrderLinesRequest request;
    request.owner = this;
    request.productKey = pbInvKey;
    request.pbRegim = regim;
    CommandRegistry::instance().openEditor(request);
}

// Works as a switch: it opens the drop-down of stock by location, or closes it if it is open. The
// right tested here is the one by which applyRights hides the button.
void ProduDet::cmdOnLocations_Click()
{
    if (pbInvKey <= 0 || pbNew)
        return;
    if (!(Module1::IsAdmin || Module1::RightOnHand))
        return;
    if (fraLocations->isVisible()) {
        fraLocations->hide();
        return;
    }
    try {
        auto rs = OpenLocationStock(pbInvKey);
        auto *model = new QStandardItemModel(0, 2, grdLocations);
        model->setHorizontalHeaderLabels({QStringLiteral("Location"), QStringLiteral("Qty")});
        for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
            auto *qty = new QStandardItem(figureText(Module1::NzDouble(rs->value(u"On_Hand"))));
            qty->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            model->appendRow({new QStandardItem(rs->value(u"FullName").toString()), qty});
        }
        // setModel does not delete the model it replaces, so without this line each opening would
        // leave one behind until the window goes. On the first opening the pointer is null, and
        // deleting that does nothing.
        delete grdLocations->model();
        grdLocations->setModel(model);
        grdLocations->setColumnWidth(0, Twips::toPixels(1500));
        grdLocations->setColumnWidth(1, Twips::toPixels(800));
        const int rowHeight = grdLocations->verticalHeader()->defaultSectionSize();
        // The width is the two columns plus 400 twips to spare, 2700 in all or 180 pixels at 96
        // dots per inch. The height allows one row for each location and one for the heading.
        fraLocations->resize(Twips::toPixels(1500 + 800 + 400),
                             Twips::toPixels(500) + rowHeight * (model->rowCount() + 1));
        // The drop-down is a popup window, so its place is given in screen coordinates: the lower
        // left corner of the button.
        fraLocations->move(cmdOnLocations->mapToGlobal(QPoint(0, cmdOnLocations->height())));
        fraLocations->show();
        grdLocations->setFocus();
    } catch (const ado::Error &e) {
        Dialogs::MsgBox(e.description(), Dialogs::Critical, QStringLiteral("Item edit cmdOnLocations"));
    }
}

void ProduDet::cmdLabel_Click()
{
    // The bar code is the item code as the editor shows it now.
    const QString code = txtProductCode->text().trimmed();
    if (code.isEmpty()) {
        Dialogs::MsgBox(QStringLiteral("The item has no code to print as a bar code."), Dialogs::Exclamation,
                        windowTitle());
        return;
    }
    // Description and price come from the record, which the bound boxes keep up to date while the
    // user types. The label's price has two decimals and a point whatever the price decimals are,
    // so 8 gives 8.00.
    const QString description = Module1::NzText(editor.value(QStringLiteral("InvDescription"))).toString();
    const QString price = QString::number(Module1::NzDouble(editor.value(QStringLiteral("SalesPrice"))), 'f', 2);
    LabelBC::showFor(this, code, description, price);
}

void ProduDet::cmdPrint_Click()
{
    const ItemLabels::PrintJob job =
        ItemLabels::JobOf(pbInvKey, Module1::NzText(editor.value(QStringLiteral("ProductName"))).toString(),
                          editor.stock.onHand);
    // Both are kept before the test below, so they tell the last job even when no preview opens.
    lastPrintKeys = job.PrintKeys;
    lastPrintQuantities = job.PrintQuantities;
    // An item not stored yet has no record to lay its label out from.
    if (job.PrintKeys.isEmpty() || pbInvKey <= 0)
        return;
    try {
        PreviewRequest request;
        request.pbRegim = pbRegim;
        // Only the first key and quantity of the job go to the preview, so it shows the label of
        // this one item.
        request.PrintKeys = {qint32(job.PrintKeys.first())};
        request.PrintNumbers = {Module1::NzText(editor.value(QStringLiteral("ProductName"))).toString()};
        request.PrintQuantities = {double(job.PrintQuantities.first())};
        request.owner = this;
        PreviewOutput::labelPreview(request);
    } catch (const std::exception &e) {
        // The preview may have thrown while an override cursor was set. If none is set, the call
        // does nothing.
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void ProduDet::cmdLabelTemplate_Click()
{
    Module1::OpenChosenLabelTemplate(cmbTemplate, QStringLiteral("Product"), this);
}

// The file is decoded before it is accepted, so one that Qt cannot read as a picture never reaches
// the editor. The editor gets the path, while the window keeps the decoded picture for display.
void ProduDet::cmdImage_Click()
{
    const QString file = Dialogs::GetOpenFileName(QStringLiteral("Open"),
                                                  QStringLiteral("Graphic Files (*.bmp *.gif *.jpg *.jpeg *.png *.ico)"));
    if (file.isEmpty()) {
        editor.pictureFile.clear();
        return;
    }
    QPixmap pix;
    if (!pix.load(file)) {
        QApplication::beep();
        Dialogs::MsgBox(QStringLiteral("The file is not a picture: ") + QFileInfo(file).fileName(), Dialogs::OkOnly,
                        QStringLiteral("Error Message"));
        editor.pictureFile.clear();
        return;
    }
    editor.pictureFile = file;
    m_picture = pix;
    picImage->setPixmap(pix.scaled(picImage->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    cmdIncrease->setEnabled(true);
    MarkChanged();
}

// The test matters for the double click, which works on an empty frame too; the button is off when
// there is no picture.
void ProduDet::showPicture()
{
    if (m_picture.isNull())
        return;
    frmProductImage window(this);
    window.setPicture(m_picture);
    window.exec();
}

// The department tree is one shared window, and its pbKeyCode serves both ways: it is set to the
// present department before the window opens and holds the choice afterwards. The root stands for
// no department and is ignored.
void ProduDet::cmdHierarch_Click()
{
    frmHierarchDepartment &tree = frmHierarchDepartment::shared();
    tree.pbKeyCode = cmbKeyCode->currentText();
    if (!tree.showModal())
        return;
    if (Departments::isRoot(tree.pbKeyCode))
        return;
    // setEditText emits currentTextChanged, so the handler is silenced and the record is written
    // once, below.
    m_showing = true;
    cmbKeyCode->setEditText(tree.pbKeyCode);
    m_showing = false;
    editor.setValue(QStringLiteral("KeyCode"), tree.pbKeyCode);
    MarkChanged();
}

void ProduDet::cmdParent_Click()
{
    const ItemsUi::Picker pick = ItemsUi::picker();
    if (!pick)
        return;
    bool ok = false;
    const int key = pick(this, QStringLiteral("Product"), int(Module1::NzDouble(editor.value(QStringLiteral("Parent")))),
                         QString(), &ok);
    if (key > 0)
        editor.setParent(key);
    else
        editor.clearParent();
    txtParent->setText(editor.parentText);
    MarkChanged();
}

void ProduDet::cmdTaxAgency_Click()
{
    const ItemsUi::Picker pick = ItemsUi::picker();
    if (!pick)
        return;
    bool ok = false;
    const int key = pick(this, QStringLiteral("Vendor"), int(Module1::NzDouble(editor.value(QStringLiteral("TaxAgency")))),
                         QString(), &ok);
    // No vendor chosen leaves the agency as it is, so this button can replace an agency but not
    // remove it.
    if (key <= 0)
        return;
    editor.setValue(QStringLiteral("TaxAgency"), key);
    txtTaxAgency->setText(Module1::GetVendorName(key));
    MarkChanged();
}

// ---- rights, captions, closing ----------------------------------------------------

void ProduDet::applyRights()
{
    const bool admin = Module1::IsAdmin;
    const bool edit = maySave();
    const bool cost = CommandRights::priceShown(CommandRights::Price::Cost);
    const bool vendor = CommandRights::priceShown(CommandRights::Price::Purchase);
    const bool sales = admin || Module1::RightSalesPrice;
    if (!edit) {
        cmdOK->hide();
        cmdSaveNew->hide();
    }
    lblCost->setVisible(cost);
    txtYourCost->setVisible(cost);
    lblPrice[0]->setVisible(vendor);
    txtPrice[0]->setVisible(vendor);
    cmdCalculate->setVisible(cost && vendor && sales);
    for (int i = 0; i < 5; ++i) {
        // A percentage beside a price can give away the price it rests on: a sales price of 15 at
        // 50 percent above cost means a cost of 10. The methods therefore need sight of both cost
        // and vendor price. Row 0 belongs to the vendor price and does not depend on the sales
        // right.
        const bool methods = cost && vendor && (i == 0 || sales);
        cmbMethod[i]->setVisible(methods);
        txtPercent[i]->setVisible(methods);
        if (i > 0) {
            lblPrice[i]->setVisible(sales);
            txtPrice[i]->setVisible(sales);
        }
    }
    const bool pref = admin || Module1::RightPrefVendor;
    lblPrefVendor->setVisible(pref);
    cmbPrefVendor->setVisible(pref);
    const bool onHand = admin || Module1::RightOnHand;
    for (QWidget *w : std::initializer_list<QWidget *>{lblOnHandCaption, lblAllocatedCaption, lblOnOrderCaption,
                                                        lblAvailableCaption, lblOnHand, lblAllocated, lblOnOrder,
                                                        lblAvailable, cmdOnLocations})
        w->setVisible(onHand);
    const bool minMax = admin || Module1::RightMinMaxqty;
    for (QWidget *w : std::initializer_list<QWidget *>{lblMinQuantity, lblMaxQuantity, lblTargetQuantity,
                                                        txtMinQuantity, txtMaxQuantity, txtTargetQuantity})
        w->setVisible(minMax);
}

// The label is null when SetTemplate meets a caption this window has no label for, since the
// lookup then returns a null pointer. Such captions are passed over.
void ProduDet::setCaption(QLabel *label, const QString &caption)
{
    if (label)
        label->setText(caption);
}

// Puts the stored captions in place of the texts buildWindow gave the labels. They are all read
// before the first label changes, so an error in reading leaves the built-in texts standing.
void ProduDet::SetTemplate()
{
    try {
        const QHash<QString, QString> captions = LoadEditorCaptions();
        for (auto it = captions.cbegin(); it != captions.cend(); ++it)
            setCaption(m_captionLabels.value(it.key()), it.value());
    } catch (const ado::Error &e) {
        Dialogs::MsgBox(e.description(), Dialogs::Critical, QStringLiteral("Item edit SetTemplate"));
    }
}

// Loads and runs the window for a caller that has set the pb members itself. The bar code goes in
// after Form_Load, because showRow would write over it.
bool ProduDet::showModal()
{
    if (!Form_Load()) {
        pbNeedSave = false;
        return false;
    }
    if (pbNew && !pbBarCode.isEmpty())
        txtProductCode->setText(pbBarCode);
    txtProductName->setFocus();
    exec();
    return pbNeedSave;
}

// True lets the closing go on, either because nothing waits to be saved or because the user agreed
// to lose it.
bool ProduDet::confirmClose()
{
    if (cmdOK->isEnabled() && cmdOK->isVisible())
        return Module1::ConfirmCloseWithoutSave();
    return true;
}

// A minimized window keeps the place stored before, because its geometry is then not one the user
// chose. Values are stored in twips, as Form_Load reads them.
void ProduDet::storePosition()
{
    if (isMinimized())
        return;
    const QRect g = geometry();
    UserStore::SaveSetting(UserStore::SettingsSection, QStringLiteral("ProductDetLeft"), QString::number(Twips::fromPixels(g.left())));
    UserStore::SaveSetting(UserStore::SettingsSection, QStringLiteral("ProductDetTop"), QString::number(Twips::fromPixels(g.top())));
    UserStore::SaveSetting(UserStore::SettingsSection, QStringLiteral("ProductDetWidth"), QString::number(Twips::fromPixels(g.width())));
    UserStore::SaveSetting(UserStore::SettingsSection, QStringLiteral("ProductDetHeight"), QString::number(Twips::fromPixels(g.height())));
}

// Escape arrives here. QDialog's own version would end the window without a close event; going
// through close brings in the question about unsaved changes and the storing of the position.
void ProduDet::reject()
{
    close();
}

// Save, cancel, Escape and the title bar all end here. Ignoring the event keeps the window open
// when the user does not want to lose changes. done at the end makes exec return and turns
// pbNeedSave into the dialog's result.
void ProduDet::closeEvent(QCloseEvent *event)
{
    if (!m_closing && !confirmClose()) {
        event->ignore();
        return;
    }
    // Set before QDialog::closeEvent, which calls reject and through it close again. With the flag
    // up, that cannot bring a second question.
    m_closing = true;
    storePosition();
    fraLocations->hide();
    event->accept();
    QDialog::closeEvent(event);
    done(pbNeedSave ? QDialog::Accepted : QDialog::Rejected);
}

#include "moc_ProduDet.cpp"
