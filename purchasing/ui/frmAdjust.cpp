/*
 * Lets a user correct stock by typing new quantities, and costs where permitted, against the
 * quantities on hand. The dialog owns the document and the grid model works directly on its rows.
 * An edit changes a row, has the differences worked out again and then signals the window, which
 * refreshes the total and enables Save. That button's enabled state doubles as the record of
 * unsaved changes, so saving and closing both consult it. The caller runs Form_Load() after
 * construction, and the list handlers stay idle until it has finished.
 */
#include "purchasing/ui/frmAdjust.h"

#include "core/CommandRights.h"
#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Money.h"
#include "core/Twips.h"
#include "core/modFunctions.h"
#include "core/ui/Calendar.h"
#include "core/ui/FindPrompt.h"
#include "core/ui/FontSettings.h"
#include "core/ui/ListFillers.h"
#include "core/ui/Module1Widgets.h"
#include "items/ui/ItemsCommands.h"
#include "masterdata/ui/CustomerListN.h"
#include "platform/Dialogs.h"
#include "platform/UserStore.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

using namespace Purchasing;

namespace {

// Serves both to show and to read dates, so a date the window writes can be parsed back. The
// message in cmdUpdate_Click() is built from it too.
const char *const adjustDateFormat = "MM/dd/yyyy";

QString amountText(double v)
{
    return Money::amountText(v, QLocale::c(), false);
}

// Returns the pointer in its own type, so a widget can be created, named and assigned in one
// expression.
template<typename W>
W *adjustNamed(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

}

// ---- model --------------------------------------------------------------------------

AdjustmentModel::AdjustmentModel(AdjustmentDocument *doc, QObject *parent) : QAbstractTableModel(parent), m_doc(doc)
{
}

int AdjustmentModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_doc->rows.size());
}

int AdjustmentModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : AdjustCol::Count;
}

QVariant AdjustmentModel::data(const QModelIndex &index, int role) const
{
    // The rows belong to the document and can change in number before the view has been reset, so
    // an index past the end is answered with nothing.
    if (!index.isValid() || index.row() >= m_doc->rows.size())
        return {};
    const AdjustmentRow &r = m_doc->rows[index.row()];
    const int c = index.column();
    if (role == Qt::TextAlignmentRole) {
        if (c == AdjustCol::On_Hand || c == AdjustCol::NewQuantity || c == AdjustCol::Difference || c == AdjustCol::YourCost
            || c == AdjustCol::Warranty)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QLocale locale = QLocale::c();
    switch (c) {
    case AdjustCol::ProductKey:
        return r.productKey;
    case AdjustCol::FullName:
        return r.fullName;
    case AdjustCol::InvDescription:
        return r.description;
    case AdjustCol::On_Hand:
        // Adding 0.0 turns a negative zero into a plain one, which would otherwise show as "-0". A
        // negative QtyDecimals counts as no decimals.
        return locale.toString(r.onHand + 0.0, 'f', std::max(0, Module1::QtyDecimals));
    case AdjustCol::NewQuantity:
        // The quantity is kept as text, so a blank one stays distinct from a typed 0.
        return r.newQuantity;
    case AdjustCol::Difference:
        return r.difference;
    case AdjustCol::YourCost:
        // Without the Cost right both roles come back empty, so the cost does not reach an editor
        // either, whether or not the column is hidden.
        if (!CommandRights::priceShown(CommandRights::Price::Cost))
            return {};
        // With PriceDecimals at 2, a cost of 1.23456 shows as 1.23 but is edited as 1.23456, so
        // committing an untouched editor does not round it. The cell shows at least two decimals
        // even when the setting is lower.
        return role == Qt::EditRole ? QString::number(r.cost, 'g', 15)
                                    : locale.toString(r.cost, 'f', std::max(2, Module1::PriceDecimals));
    case AdjustCol::ProdType:
        return r.prodType;
    case AdjustCol::Warranty:
        return r.warranty.isValid() ? r.warranty.toString(QLatin1String(adjustDateFormat)) : QString();
    default:
        return {};
    }
}

QVariant AdjustmentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::FontRole) {
        QFont f;
        f.setBold(true);
        return f;
    }
    if (role != Qt::DisplayRole)
        return {};
    // Headings are found by position, so this list must keep the order and length of AdjustCol.
    // The two empty ones belong to ProductKey and ProdType, which build() hides.
    static const char *const captions[] = {"", "Item", "Description", "On Hand", "New Quantity", "Difference", "Cost", "",
                                           "Expiration"};
    return section >= 0 && section < AdjustCol::Count ? QString::fromLatin1(captions[section]) : QString();
}

Qt::ItemFlags AdjustmentModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only the new quantity can be typed, and the cost for users with the Cost right; setData()
    // tests the same right again.
    if (index.column() == AdjustCol::NewQuantity
        || (index.column() == AdjustCol::YourCost && CommandRights::priceShown(CommandRights::Price::Cost)))
        f |= Qt::ItemIsEditable;
    return f;
}

// Takes one typed cell into its row. A refused value returns false and leaves the row as it was,
// with a beep when it is not a number.
bool AdjustmentModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_doc->rows.size())
        return false;
    AdjustmentRow &r = m_doc->rows[index.row()];
    const QString text = value.toString().trimmed();
    if (index.column() == AdjustCol::NewQuantity) {
        // A blank quantity is accepted and clears the entry. A cost has no such exception and goes
        // through the number test even when blank.
        if (!text.isEmpty() && !modFunctions::IsNumeric(text)) {
            QApplication::beep();
            return false;
        }
        r.newQuantity = text;
    } else if (index.column() == AdjustCol::YourCost) {
        // Without the Cost right the item's own cost stays; it is neither shown nor typed.
        if (!CommandRights::priceShown(CommandRights::Price::Cost))
            return false;
        if (!modFunctions::IsNumeric(text)) {
            QApplication::beep();
            return false;
        }
        r.cost = text.toDouble();
    } else {
        return false;
    }
    // The differences must be worked out before the signals: dataChanged makes the view read the
    // row again, and edited makes the window show the total. The whole row is announced because
    // Difference changes along with the typed cell.
    m_doc->CalculateDifferences();
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), AdjustCol::Count - 1));
    emit edited();
    return true;
}

void AdjustmentModel::reload()
{
    // The rows are replaced in the document beforehand; the empty reset makes the view count and
    // read them anew.
    beginResetModel();
    endResetModel();
}

// ---- window --------------------------------------------------------------------------

frmAdjust::frmAdjust(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAdjust"));
    setWindowTitle(QStringLiteral("Adjustment"));
    build();
    // The document shows its messages through this hook. It captures the window, which also owns
    // the document. It is set before Form_Load(), so messages raised while loading have somewhere
    // to go.
    doc.message = [this](const QString &text, const QString &title) { report(text, title); };
}

frmAdjust::~frmAdjust()
{
    // Taken off the screen while the members and child widgets still exist; they are destroyed
    // after this body ends.
    hide();
}

void frmAdjust::report(const QString &text, const QString &title)
{
    Dialogs::MsgBox(text, Dialogs::OkOnly, title);
}

// Creates the widgets, the model and the connections but reads no data; Form_Load() fills them.
// Both frames and the grid hang in one vertical layout.
void frmAdjust::build()
{
    setSizeGripEnabled(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(Twips::toPixels(20), Twips::toPixels(20), Twips::toPixels(20), 0);
    outer->setSpacing(Twips::toPixels(20));

    Frame1 = adjustNamed(new QFrame(this), QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    auto *top = new QGridLayout(Frame1);
    top->setContentsMargins(6, 6, 6, 6);
    top->setHorizontalSpacing(10);
    // The boxes are keyed by number: 1 is the number, 3 the date, 13 the total value and 21 the
    // memo. They are created on the window, and the layouts move them into their frames when they
    // are added.
    for (int i : {1, 3, 13, 21})
        txtFields.insert(i, adjustNamed(new QLineEdit(this), QStringLiteral("txtFields_%1").arg(i)));
    txtFields[13]->setReadOnly(true);
    txtFields[13]->setAlignment(Qt::AlignRight);
    txtCustomNomer = adjustNamed(new QLineEdit(Frame1), QStringLiteral("txtCustomNomer"));
    txtCustomNomer->setReadOnly(true);
    cmdCustomer = adjustNamed(new QPushButton(QStringLiteral("..."), Frame1), QStringLiteral("cmdCustomer"));
    Command1 = adjustNamed(new QPushButton(QStringLiteral("..."), Frame1), QStringLiteral("Command1"));
    for (QPushButton *b : {cmdCustomer, Command1}) {
        b->setFixedWidth(28);
        // In a QDialog push buttons are auto-default unless told otherwise, so Enter could press
        // one. Here Enter moves the focus instead, as keyPressEvent() arranges.
        b->setAutoDefault(false);
    }
    cmbWarehouse = adjustNamed(new QComboBox(Frame1), QStringLiteral("cmbWarehouse"));
    cmbDepartment = adjustNamed(new QComboBox(Frame1), QStringLiteral("cmbDepartment"));
    chkExpiration = adjustNamed(new QCheckBox(QStringLiteral("Show e&xpiration date"), Frame1), QStringLiteral("chkExpiration"));
    cmdUpdate = adjustNamed(new QPushButton(QStringLiteral("&Save"), Frame1), QStringLiteral("cmdUpdate"));
    cmdClose = adjustNamed(new QPushButton(QStringLiteral("&Close"), Frame1), QStringLiteral("cmdClose"));
    for (QPushButton *b : {cmdUpdate, cmdClose})
        b->setAutoDefault(false);
    // Ties each label to its box, so that the letter after the ampersand moves the focus there:
    // Alt+N goes to the number.
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    top->addWidget(label(QStringLiteral("&Number"), txtFields[1]), 0, 0);
    top->addWidget(txtFields[1], 0, 1);
    top->addWidget(label(QStringLiteral("&Date"), txtFields[3]), 0, 2);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(txtFields[3], 1);
    dateRow->addWidget(Command1);
    top->addLayout(dateRow, 0, 3);
    top->addWidget(label(QStringLiteral("&Location"), cmbWarehouse), 1, 0);
    top->addWidget(cmbWarehouse, 1, 1);
    top->addWidget(label(QStringLiteral("Item from De&partment"), cmbDepartment), 1, 2);
    top->addWidget(cmbDepartment, 1, 3);
    top->addWidget(label(QStringLiteral("C&ustomer:Job"), txtCustomNomer), 2, 0);
    auto *customerRow = new QHBoxLayout;
    customerRow->addWidget(txtCustomNomer, 1);
    customerRow->addWidget(cmdCustomer);
    top->addLayout(customerRow, 2, 1);
    top->addWidget(chkExpiration, 2, 3);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdClose);
    buttons->addStretch(1);
    top->addLayout(buttons, 0, 4, 3, 1);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(3, 1);
    outer->addWidget(Frame1);

    grdDataGrid = adjustNamed(new QTableView(this), QStringLiteral("grdDataGrid"));
    // The model gets a pointer to the window's own document member, so it must not be used beyond
    // the window's life.
    m_model = new AdjustmentModel(&doc, this);
    grdDataGrid->setModel(m_model);
    grdDataGrid->verticalHeader()->hide();
    grdDataGrid->verticalHeader()->setDefaultSectionSize(Twips::toPixels(250) + 4);
    grdDataGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdDataGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::AnyKeyPressed);
    grdDataGrid->setMinimumHeight(Twips::toPixels(200));
    const QList<QPair<int, int>> widths = {{AdjustCol::FullName, 1500},    {AdjustCol::InvDescription, 2200},
                                           {AdjustCol::On_Hand, 1500},     {AdjustCol::NewQuantity, 1200},
                                           {AdjustCol::Difference, 1200},  {AdjustCol::YourCost, 1200},
                                           {AdjustCol::Warranty, 1500}};
    // Each column at least as wide as its bold heading.
    for (const auto &w : widths)
        grdDataGrid->setColumnWidth(w.first, std::max(Twips::toPixels(w.second),
                                                      grdDataGrid->horizontalHeader()->sectionSizeHint(w.first) + 8));
    // The two key columns stay hidden. The expiration column starts hidden and is switched by
    // LoadOnHand() along with the check box.
    grdDataGrid->setColumnHidden(AdjustCol::ProductKey, true);
    grdDataGrid->setColumnHidden(AdjustCol::ProdType, true);
    grdDataGrid->setColumnHidden(AdjustCol::Warranty, true);
    grdDataGrid->horizontalHeader()->setStretchLastSection(true);
    outer->addWidget(grdDataGrid, 1);

    Frame2 = adjustNamed(new QFrame(this), QStringLiteral("Frame2"));
    Frame2->setFrameShape(QFrame::StyledPanel);
    auto *bottom = new QGridLayout(Frame2);
    bottom->setContentsMargins(6, 6, 6, 6);
    cmdFind = adjustNamed(new QPushButton(QStringLiteral("&Find"), Frame2), QStringLiteral("cmdFind"));
    cmdNew = adjustNamed(new QPushButton(QStringLiteral("New &item"), Frame2), QStringLiteral("cmdNew"));
    for (QPushButton *b : {cmdFind, cmdNew})
        b->setAutoDefault(false);
    bottom->addWidget(cmdFind, 0, 0);
    bottom->addWidget(cmdNew, 1, 0);
    bottom->addWidget(label(QStringLiteral("&Memo"), txtFields[21]), 0, 1);
    bottom->addWidget(txtFields[21], 0, 2, 1, 3);
    totalLabel = label(QStringLiteral("Total Value of Adjustment"), txtFields[13]);
    bottom->addWidget(totalLabel, 1, 3);
    bottom->addWidget(txtFields[13], 1, 4);
    bottom->setColumnStretch(2, 1);
    outer->addWidget(Frame2);

    StatusBar1 = adjustNamed(new QStatusBar(this), QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    outer->addWidget(StatusBar1);

    connect(cmdUpdate, &QPushButton::clicked, this, &frmAdjust::cmdUpdate_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmAdjust::reject);
    connect(cmdFind, &QPushButton::clicked, this, &frmAdjust::cmdFind_Click);
    connect(cmdNew, &QPushButton::clicked, this, &frmAdjust::cmdNew_Click);
    connect(cmdCustomer, &QPushButton::clicked, this, &frmAdjust::cmdCustomer_Click);
    connect(Command1, &QPushButton::clicked, this, &frmAdjust::pickDate);
    // The total is the window's to show, so it is refreshed here after each accepted edit.
    connect(m_model, &AdjustmentModel::edited, this, [this] {
        showTotal();
        setChanged(true);
    });
    // The activated signal comes from the user's choice and not from code that selects an entry,
    // and the m_loaded test holds back anything during loading.
    connect(cmbWarehouse, &QComboBox::activated, this, [this] {
        if (!m_loaded)
            return;
        // The first entry names no location and is stored as 0, which Form_Load() turns back into
        // index 0.
        doc.warehouse = cmbWarehouse->currentIndex() > 0 ? Module1::ComboSelectedKey(cmbWarehouse) : 0;
        LoadOnHand();
        setChanged(true);
    });
    connect(cmbDepartment, &QComboBox::activated, this, [this] {
        if (!m_loaded)
            return;
        doc.department = cmbDepartment->currentText();
        LoadOnHand();
        setChanged(true);
    });
    // Switches between the plain list and the per-date list. Unlike the location and the
    // department, it does not enable Save.
    connect(chkExpiration, &QCheckBox::clicked, this, [this] {
        if (!m_loaded)
            return;
        doc.expiration = chkExpiration->isChecked();
        LoadOnHand();
    });
    // The textEdited signal is sent for typing but not for setText(), so filling the boxes in
    // Form_Load() leaves Save alone. The total box is left out because it is read-only.
    for (int i : {1, 3, 21})
        connect(txtFields[i], &QLineEdit::textEdited, this, [this] { setChanged(true); });
    // Enter follows this chain as well as Tab, because keyPressEvent() calls focusNextChild().
    setTabOrder(txtFields[1], txtFields[3]);
    setTabOrder(txtFields[3], cmbWarehouse);
    setTabOrder(cmbWarehouse, cmbDepartment);
    setTabOrder(cmbDepartment, txtCustomNomer);
    setTabOrder(txtCustomNomer, chkExpiration);
    setTabOrder(chkExpiration, grdDataGrid);
    setTabOrder(grdDataGrid, txtFields[21]);
    setTabOrder(txtFields[21], cmdFind);
    setTabOrder(cmdFind, cmdNew);
    setTabOrder(cmdNew, cmdUpdate);
    setTabOrder(cmdUpdate, cmdClose);
}

// Loads the document and fills the window, returning false when the document does not load or an
// error was reported. The caller must set pbRegim beforehand, because the names of the stored
// position and size begin with it.
bool frmAdjust::Form_Load()
{
    m_loaded = false;
    // Positions and sizes are stored as text in twips, the unit closeEvent() writes. A value that
    // is not a whole number falls back to the default, which is in twips too.
    const auto setting = [this](const char *key, int fallback) {
        bool ok = false;
        const int v = UserStore::GetSetting(UserStore::SettingsSection, pbRegim + QLatin1String(key), QString::number(fallback))
                          .toInt(&ok);
        return Twips::toPixels(ok ? v : fallback);
    };
    move(setting("Left", 1000), setting("Top", 1000));
    // The default shows every column of the per-date list.
    resize(std::max(setting("Width", 11500), minimumSizeHint().width()), std::max(setting("Height", 6500), minimumSizeHint().height()));
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool loaded = doc.Form_Load();
        // Restored before the result is tested, so the early return does not leave the wait cursor
        // on.
        QApplication::restoreOverrideCursor();
        if (!loaded)
            return false;
        txtFields[1]->setText(doc.number);
        txtFields[3]->setText(doc.date.toString(QLatin1String(adjustDateFormat)));
        txtFields[21]->setText(doc.memo);
        txtCustomNomer->setText(doc.customerName);
        Module1::FillWarehouseCombo(cmbWarehouse, 0, true);
        if (doc.warehouse > 0) {
            QVariant key = doc.warehouse;
            Module1::SelectComboByKey(cmbWarehouse, key);
        } else {
            // No location is chosen, so the blank entry at the top is shown.
            cmbWarehouse->setCurrentIndex(0);
        }
        Module1::FillGroupComboWithBlank(cmbDepartment, QStringLiteral("Product"));
        m_model->reload();
        showTotal();
        Module1::ApplyFormFont(this);
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        report(QString::fromUtf8(e.what()));
        return false;
    }
    // The cost and the value worked out from it only for a user with the Cost
    // right; the others' adjustments keep each item's own cost.
    const bool costs = CommandRights::priceShown(CommandRights::Price::Cost);
    grdDataGrid->setColumnHidden(AdjustCol::YourCost, !costs);
    txtFields[13]->setVisible(costs);
    totalLabel->setVisible(costs);
    // Only a user allowed to add adjustments saves; the others see the stock.
    cmdUpdate->setVisible(Module1::CurrentSession.rights.allowed(Module1::Right::AdjustingNew));
    // Both come after the filling: Save starts out disabled, and from here on the handlers respond
    // to the user.
    setChanged(false);
    m_loaded = true;
    txtFields[1]->setFocus();
    return true;
}

// Reads the quantities on hand again for the location, department and date choice now in the
// document. The handlers store their choice first and then call this.
void frmAdjust::LoadOnHand()
{
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Kept for comparison, because loading may set a location of its own.
        const int before = doc.warehouse;
        doc.loadOnHand();
        if (doc.warehouse != before) {
            // The per-date list is a location's: the location 1 it took is shown.
            const bool loaded = m_loaded;
            // The handlers are held off while the list is corrected, so the selection cannot start
            // another load. The former value is put back rather than true, so a call made before
            // loading has finished does not switch them on early.
            m_loaded = false;
            QVariant key = doc.warehouse;
            Module1::SelectComboByKey(cmbWarehouse, key);
            m_loaded = loaded;
        }
        grdDataGrid->setColumnHidden(AdjustCol::Warranty, !doc.expiration);
        m_model->reload();
        showTotal();
        QApplication::restoreOverrideCursor();
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        // The rows may have changed before the error, so the grid is reset here too and does not
        // keep indexes to rows that are gone.
        m_model->reload();
        report(QString::fromUtf8(e.what()));
    }
}

void frmAdjust::showTotal()
{
    // The box is emptied as well as hidden for a user without the Cost right, so the total is not
    // held in it.
    txtFields[13]->setText(CommandRights::priceShown(CommandRights::Price::Cost) ? amountText(doc.total) : QString());
}

void frmAdjust::setChanged(bool changed)
{
    // No separate flag exists: the enabled button is the mark that something is unsaved, and
    // closeEvent() reads it.
    cmdUpdate->setEnabled(changed);
}

void frmAdjust::cmdUpdate_Click()
{
    // A hidden button means the user may not add adjustments, and a disabled one that nothing has
    // changed; either way nothing is saved.
    if (!cmdUpdate->isVisible() || !cmdUpdate->isEnabled())
        return;
    doc.number = txtFields[1]->text();
    doc.memo = txtFields[21]->text();
    // Only text in the exact form of the date format passes: 03/05/2024 is read, 3/5/24 is not.
    // The number and memo have been copied by then, but an invalid date stops before the save.
    const QDate d = QDate::fromString(txtFields[3]->text().trimmed(), QLatin1String(adjustDateFormat));
    if (!d.isValid()) {
        report(QStringLiteral("Please enter the date as ") + QString::fromLatin1(adjustDateFormat).toUpper() + QLatin1Char('.'),
               QStringLiteral("Adjustment"));
        txtFields[3]->setFocus();
        return;
    }
    doc.date = d;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const AdjustmentDocument::Outcome outcome = doc.save();
    QApplication::restoreOverrideCursor();
    if (outcome == AdjustmentDocument::Outcome::Saved) {
        // Cleared before closing, otherwise closeEvent() could ask about changes that have just
        // been saved.
        setChanged(false);
        close();
        return;
    }
    // After a save that did not go through, the document names the box to correct: 1 for the
    // number, 2 for the location. With any other value the focus stays where it is and the window
    // remains open.
    if (doc.focusBox == 1)
        txtFields[1]->setFocus();
    else if (doc.focusBox == 2)
        cmbWarehouse->setFocus();
}

void frmAdjust::cmdFind_Click()
{
    const FindPrompt::Result f = FindPrompt::ask(this);
    // A cancelled prompt, a blank search text or a list with fewer than two rows ends here without
    // a message.
    if (!f.mbFind || f.mbSearch.trimmed().isEmpty() || doc.rows.size() < 2)
        return;
    const QModelIndex current = grdDataGrid->currentIndex();
    // The search is told the current row, or -1 when no cell is current.
    const int from = current.isValid() ? current.row() : -1;
    const int row = doc.findRow(f.mbSearch, f.exact, from);
    if (row < 0) {
        report(QStringLiteral("No match found"));
        return;
    }
    grdDataGrid->setCurrentIndex(m_model->index(row, AdjustCol::FullName));
    grdDataGrid->setFocus();
}

void frmAdjust::cmdNew_Click()
{
    try {
        ItemsUi::ItemEditorRequest request;
        request.owner = this;
        const ItemsUi::ItemEditorResult result = ItemsUi::openItemEditor(request);
        // Nothing is added unless the editor reports a save.
        if (!result.pbNeedSave)
            return;
        int key = result.pbInvKey;
        // When the editor returns no key, the item is looked up by the name it returned. If that
        // fails too, the list stays unchanged.
        if (key <= 0)
            key = Module1::FindProductKeyByFullName(result.pbInvNomer);
        if (key <= 0)
            return;
        doc.appendItem(key);
        m_model->reload();
        // Relies on the new item being the last row: with 12 rows after the addition, row 11 is
        // chosen. The current cell is its new quantity, the next thing to type. The reset must
        // come first, or the model index would refer to rows the view does not know yet.
        grdDataGrid->setCurrentIndex(m_model->index(int(doc.rows.size()) - 1, AdjustCol::NewQuantity));
        grdDataGrid->setFocus();
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

void frmAdjust::cmdCustomer_Click()
{
    try {
        CustomerListN picker(this);
        picker.regim = QStringLiteral("Customer");
        // The list gets the present customer's key, or -1 when none is chosen.
        picker.pbInvKey = doc.customer > 0 ? doc.customer : -1;
        picker.pbSelect = true;
        picker.exec();
        // Both the confirmation and a real key are needed; otherwise the former customer stays and
        // Save is not enabled.
        if (picker.pbOK && picker.pbInvKey > 0) {
            doc.customer = picker.pbInvKey;
            doc.customerName = Module1::GetCustomerName(doc.customer);
            txtCustomNomer->setText(doc.customerName);
            setChanged(true);
        }
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

void frmAdjust::pickDate()
{
    Calendar c(this);
    const QDate shown = QDate::fromString(txtFields[3]->text().trimmed(), QLatin1String(adjustDateFormat));
    // Text that is not a complete date, an empty box included, opens the calendar on today.
    c.setTekDate(shown.isValid() ? shown : QDate::currentDate());
    // The position is turned into screen coordinates, which puts the calendar's top left corner
    // right under the date box.
    c.move(txtFields[3]->mapToGlobal(QPoint(0, txtFields[3]->height())));
    c.exec();
    if (c.flag) {
        txtFields[3]->setText(c.TekDate().toString(QLatin1String(adjustDateFormat)));
        // Needed here because setText() sends no textEdited, so the box's own connection does not
        // notice the new date.
        setChanged(true);
    }
}

// Enter on the keypad is a separate key code, so both are tested. The event is not passed on to
// QDialog, whose handling of Enter presses a default button.
void frmAdjust::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter moves on; it never saves or closes the window.
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Escape and the Close button both arrive here and are sent through closeEvent(), so neither skips
// the question about unsaved changes or the storing of the window's place.
void frmAdjust::reject()
{
    close();
}

void frmAdjust::closeEvent(QCloseEvent *event)
{
    // The question is asked only when Save is visible and enabled and the document does not report
    // a save. A user without the right to add adjustments is therefore not asked. Declining keeps
    // the window open and stores nothing.
    if (cmdUpdate->isVisible() && cmdUpdate->isEnabled() && !doc.pbNeedSave && !Module1::ConfirmCloseWithoutSave()) {
        event->ignore();
        return;
    }
    // A minimized window has no useful place on the screen to remember, so the values stored
    // earlier stay.
    if (!isMinimized()) {
        const auto save = [this](const char *key, int pixels) {
            // Converted back to twips under the same names that Form_Load() reads.
            UserStore::SaveSetting(UserStore::SettingsSection, pbRegim + QLatin1String(key),
                                   QString::number(Twips::fromPixels(pixels)));
        };
        save("Left", x());
        save("Top", y());
        save("Width", width());
        save("Height", height());
    }
    event->accept();
    // Sets the dialog's result for the caller: Accepted if the document reports a save, otherwise
    // Rejected. The base class's done() is called directly because reject() would lead back to
    // close().
    QDialog::done(doc.pbNeedSave ? QDialog::Accepted : QDialog::Rejected);
}

#include "moc_frmAdjust.cpp"
