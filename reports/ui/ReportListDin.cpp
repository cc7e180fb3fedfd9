/*
 * Lets a user pick a report, set its columns, filters, sums, grouping and sorting, and send it to
 * a preview, a workbook or a .csv file. A report choice loads the stored settings into a
 * ReportSetup, showSetup puts them into the widgets and setup reads them back; runSetup then drops
 * what the user has no right to see. The field lists follow m_fields index by index, so the two
 * must change together. Handlers hang on signals that only a user's action emits, so code that
 * sets a widget calls the handler itself.
 */
#include "reports/ui/ReportListDin.h"

#include "core/Module1.h"
#include "core/CommandRights.h"
#include "core/ui/Calendar.h"
#include "core/ui/FontSettings.h"
#include "core/ui/ListFillers.h"
#include "core/CommandRegistry.h"
#include "core/AppContext.h"
#include "platform/Dialogs.h"
#include "core/AppState.h"
#include "core/ui/CommonDlg.h"
#include "platform/ProgramFolder.h"
#include "rendering/ui/frmPreviewNew.h"
#include "reports/ReportCsv.h"
#include "reports/ReportLayout.h"
#include "reports/ReportPages.h"
#include "reports/ReportSettings.h"
#include "reports/ReportWorkbook.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPageLayout>
#include <QPrinter>
#include <QUrl>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QVBoxLayout>

using namespace Reports;

namespace {

// Widths of the value boxes in twips, 81 and 133 pixels after conversion. The wide one is for a
// single value of a TypeStr field.
constexpr int kNarrowBox = 1215;
constexpr int kWideBox = 2000;

// Takes one wait cursor off before the message, so a caller that failed under a wait cursor need
// not do so itself. With no cursor set, Qt ignores the call.
void showError(const QString &text)
{
    QApplication::restoreOverrideCursor();
    QApplication::beep();
    Dialogs::MsgBox(text, Dialogs::OkOnly, QStringLiteral("Error Message"));
}

// Returns the pointer with its own type, so that a widget can be created, named and stored in one
// expression.
template <class W>
W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

}

// Fifteen twips to a pixel, which is 1440 to the inch at 96 dots per inch. The division drops the
// remainder: 2000 gives 133, and anything below 15 gives 0.
int ReportListDin::twips(int value)
{
    return value / 15;
}

// Sets the replaceable functions first, then builds the widgets, and only then loads reports and
// settings, since loading writes straight into the widgets. A caller can put its own pickDate,
// printerPage or openWorkbook in place after construction.
ReportListDin::ReportListDin(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ReportListDin"));
    setWindowTitle(QStringLiteral("Reports"));
    pickDate = [this](QLineEdit *box, const QDate &start) -> std::optional<QDate> {
        Calendar picker(this);
        picker.setTekDate(start);
        // Below the box, a third of the picker's width to its left.
        const QPoint at = box->mapToGlobal(QPoint(-picker.width() / 3, box->height() * 3));
        picker.move(at);
        picker.exec();
        // No value means no date was chosen, and openDatePicker then leaves the box as it is.
        if (!picker.flag)
            return std::nullopt;
        return picker.TekDate();
    };
    // Gives the printable area of the default printer in twips: the size in inches times 1440.
    // Orientation 2 is landscape and any other value portrait.
    printerPage = [](int orientation) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
        const QRectF r = printer.pageLayout().paintRect(QPageLayout::Inch);
        return QSizeF(r.width() * 1440, r.height() * 1440);
    };
    openWorkbook = [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    buildWindow();

    // Loading: the 25 reports, the first one, then the one open last.
    const QString file = Settings::filePath();
    // Entries go in the order of reportList, so an entry's index is the report's position, the
    // number that the settings file keeps.
    for (const ReportInfo &r : reportList())
        ListReports->addItem(r.name, r.code);
    // The first report is opened before the stored one is tried. If the stored position does not
    // exist, selectReport returns without doing anything and the window still shows a complete
    // report.
    selectReport(0);
    const int current = Settings::currentReport(file);
    if (current != 0)
        selectReport(current);
    // The order matters: the entry at row r belongs to the special section numbered r + 1.
    for (const QString &name : Settings::specialNames(file))
        lstSpecial->addItem(name);
    // Comes after buildWindow, when the child widgets exist.
    Module1::ApplyFormFont(this);
}

// Covers a window that goes away without its Close button. The child widgets are still alive in
// this body, so the position in the list can be read.
ReportListDin::~ReportListDin()
{
    unload();
}

// Creates the widgets and their connections: the bar at the top, a grid with one row per slot, the
// location and special report column, and the shortcut buttons below. It fills no report data.
void ReportListDin::buildWindow()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(twips(20), twips(4), twips(20), twips(20));

    auto *bar = new QHBoxLayout;
    cmdOK = named(new QPushButton(QStringLiteral("&Print  Report")), QStringLiteral("cmdOK"));
    ListReports = named(new QComboBox, QStringLiteral("ListReports"));
    // With this size policy the width follows the 24 characters and not the longest entry, so a
    // long report name cannot stretch the bar.
    ListReports->setMinimumContentsLength(24);
    ListReports->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    chkFilter = named(new QCheckBox(QStringLiteral("Print Report Filter")), QStringLiteral("chkFilter"));
    chkExcel = named(new QCheckBox(QStringLiteral("Report  in Excel")), QStringLiteral("chkExcel"));
    connect(cmdOK, &QPushButton::clicked, this, &ReportListDin::cmdOK_Click);
    bar->addWidget(cmdOK);
    bar->addWidget(ListReports);
    bar->addWidget(chkFilter);
    bar->addWidget(chkExcel);
    bar->addStretch(1);
    root->addLayout(bar);

    Frame1 = named(new QGroupBox(QStringLiteral("Report Wizard")), QStringLiteral("Frame1"));
    auto *frame = new QHBoxLayout(Frame1);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(twips(90));
    grid->setVerticalSpacing(twips(30));
    lblGroupBy = named(new QLabel(QStringLiteral("Group by:")), QStringLiteral("lblGroupBy"));
    grid->addWidget(lblGroupBy, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Show  columns:")), 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Filter")), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Sum: ")), 0, 7);
    grid->addWidget(new QLabel(QStringLiteral("Sort by: ")), 0, 8);
    // The radio buttons of both columns share one parent, where Qt would treat them as a single
    // exclusive set. Two groups allow one grouping and one sort choice at the same time.
    m_groupOptions = new QButtonGroup(this);
    m_sortOptions = new QButtonGroup(this);
    for (int i = 0; i < SlotCount; ++i) {
        const QString n = QString::number(i);
        grpReport[i] = named(new QRadioButton, QStringLiteral("grpReport") + n);
        chkReport[i] = named(new QCheckBox, QStringLiteral("chkReport") + n);
        Combo1[i] = named(new QComboBox, QStringLiteral("Combo1_") + n);
        Combo1[i]->setMinimumContentsLength(20);
        Combo1[i]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        Combo2[i] = named(new QComboBox, QStringLiteral("Combo2_") + n);
        Combo2[i]->setMinimumContentsLength(5);
        Combo2[i]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        Text1[i] = named(new QLineEdit, QStringLiteral("Text1_") + n);
        Label1[i] = named(new QLabel(QStringLiteral("to:")), QStringLiteral("Label1_") + n);
        Text2[i] = named(new QLineEdit, QStringLiteral("Text2_") + n);
        sbtTotal[i] = named(new QCheckBox, QStringLiteral("sbtTotal") + n);
        srtReport[i] = named(new QRadioButton, QStringLiteral("srtReport") + n);
        grpReport[i]->setToolTip(QStringLiteral("Group by this column"));
        srtReport[i]->setToolTip(QStringLiteral("Sort by this column"));
        // The slot number is the button's id, which lets setup take checkedId directly as the
        // slot.
        m_groupOptions->addButton(grpReport[i], i);
        m_sortOptions->addButton(srtReport[i], i);
        for (QLineEdit *box : {Text1[i], Text2[i]}) {
            box->setFixedWidth(twips(kNarrowBox));
            // The window sees the events of each value box first; eventFilter uses this to open
            // the date picker.
            box->installEventFilter(this);
            box->hide();
        }
        Label1[i]->hide();
        // Row 0 holds the headings.
        const int row = i + 1;
        grid->addWidget(grpReport[i], row, 0, Qt::AlignCenter);
        grid->addWidget(chkReport[i], row, 1);
        grid->addWidget(Combo1[i], row, 2);
        grid->addWidget(Combo2[i], row, 3);
        auto *values = new QHBoxLayout;
        values->setSpacing(twips(60));
        values->addWidget(Text1[i]);
        values->addWidget(Label1[i]);
        values->addWidget(Text2[i]);
        values->addStretch(1);
        // Both values and the "to:" between them share one layout over columns 4 to 6. Hiding a
        // box therefore does not move the sum and sort columns.
        grid->addLayout(values, row, 4, 1, 3);
        grid->addWidget(sbtTotal[i], row, 7, Qt::AlignCenter);
        grid->addWidget(srtReport[i], row, 8, Qt::AlignCenter);
        // Values of a slot take at least the wide box, a "to:" and a second box.
        grid->setColumnMinimumWidth(4, twips(kWideBox + kNarrowBox + 400));
        // The slot number is captured by value because the loop variable is gone when the signal
        // arrives.
        connect(Combo1[i], &QComboBox::activated, this, [this, i] { Combo1_Click(i); });
        connect(Combo2[i], &QComboBox::activated, this, [this, i] { Combo2_Click(i); });
        connect(grpReport[i], &QRadioButton::clicked, this, [this, i] { grpReport_Click(i); });
    }
    // Rows keep to the top and the columns to the left; the rest of the
    // frame's room goes below and to the right.
    grid->setRowStretch(SlotCount + 1, 1);
    grid->setColumnStretch(9, 1);
    frame->addLayout(grid, 1);

    auto *side = new QVBoxLayout;
    lblLocation = named(new QLabel(QStringLiteral("Location")), QStringLiteral("lblLocation"));
    cmbLocation = named(new QComboBox, QStringLiteral("cmbLocation"));
    cmbLocation->setMinimumContentsLength(20);
    cmbLocation->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lblLocation->setBuddy(cmbLocation);
    // Hidden explicitly because locationShown reads this state, and it must be right before the
    // window is first shown.
    lblLocation->hide();
    cmbLocation->hide();
    lblSpecial = named(new QLabel(QStringLiteral("Special reports:")), QStringLiteral("lblSpecial"));
    lstSpecial = named(new QListWidget, QStringLiteral("lstSpecial"));
    lblSpecial->setBuddy(lstSpecial);
    cmdAddSpecial = named(new QPushButton(QStringLiteral("Add special report")), QStringLiteral("cmdAddSpecial"));
    cmdLoadSpecReport = named(new QPushButton(QStringLiteral("Load the special report")), QStringLiteral("cmdLoadSpecReport"));
    cmdEditSpecial = named(new QPushButton(QStringLiteral("Edit the special report")), QStringLiteral("cmdEditSpecial"));
    // Stays off until a special report is loaded: editing stores what is on the screen under the
    // chosen row.
    cmdEditSpecial->setEnabled(false);
    side->addWidget(lblLocation);
    side->addWidget(cmbLocation);
    side->addSpacing(twips(120));
    side->addWidget(lblSpecial);
    side->addWidget(lstSpecial, 1);
    side->addWidget(cmdAddSpecial);
    side->addWidget(cmdLoadSpecReport);
    side->addWidget(cmdEditSpecial);
    frame->addLayout(side);
    root->addWidget(Frame1, 1);

    auto *bottom = new QHBoxLayout;
    cmdClose = named(new QPushButton(QStringLiteral("Close")), QStringLiteral("cmdClose"));
    cmdSalesReceipt = named(new QPushButton(QStringLiteral("&Sales Receipt")), QStringLiteral("cmdSalesReceipt"));
    cmdWOrder = named(new QPushButton(QStringLiteral("&Work Order")), QStringLiteral("cmdWOrder"));
    cmdWOrder->setToolTip(QStringLiteral("New Work Order, F12"));
    cmdNewPayment = named(new QPushButton(QStringLiteral("Customer Pay&ment")), QStringLiteral("cmdNewPayment"));
    cmdNewPayment->setToolTip(QStringLiteral("New Customer Payment"));
    cmdPointofSale = named(new QPushButton(QStringLiteral("Point o&f Sale")), QStringLiteral("cmdPointofSale"));
    cmdPointofSale->setToolTip(QStringLiteral("Point of Sale"));
    bottom->addWidget(cmdSalesReceipt);
    bottom->addWidget(cmdWOrder);
    bottom->addWidget(cmdNewPayment);
    bottom->addWidget(cmdPointofSale);
    bottom->addStretch(1);
    bottom->addWidget(cmdClose);
    root->addLayout(bottom);

    connect(ListReports, &QComboBox::activated, this, [this] { ListReports_Click(); });
    connect(cmdAddSpecial, &QPushButton::clicked, this, &ReportListDin::cmdAddSpecial_Click);
    connect(cmdLoadSpecReport, &QPushButton::clicked, this, &ReportListDin::cmdLoadSpecReport_Click);
    connect(cmdEditSpecial, &QPushButton::clicked, this, &ReportListDin::cmdEditSpecial_Click);
    // A click may pick another row than the one on the screen, so editing is closed again until a
    // load.
    connect(lstSpecial, &QListWidget::itemClicked, this, [this] { cmdEditSpecial->setEnabled(false); });
    // Load acts on the special report chosen in the list: with none chosen
    // it cannot act.
    const auto loadable = [this] {
        // A current item need not be selected, so both are tested, as cmdLoadSpecReport_Click does
        // too.
        cmdLoadSpecReport->setEnabled(lstSpecial->currentItem() && lstSpecial->currentItem()->isSelected());
    };
    cmdLoadSpecReport->setEnabled(false);
    // Selection and current item change through separate signals, and the button depends on both,
    // so it is worked out again after either.
    connect(lstSpecial, &QListWidget::itemSelectionChanged, this, loadable);
    connect(lstSpecial, &QListWidget::currentItemChanged, this, loadable);
    connect(lstSpecial, &QListWidget::itemDoubleClicked, this, [this] { cmdLoadSpecReport_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &ReportListDin::cmdClose_Click);
    // The command names here must agree with those in updateShortcuts, which decides from them
    // whether the buttons are enabled. They are not the same as the button names.
    connect(cmdSalesReceipt, &QPushButton::clicked, this, [this] { runShortcut(QStringLiteral("cmdSaleReceipt")); });
    connect(cmdWOrder, &QPushButton::clicked, this, [this] { runShortcut(QStringLiteral("cmdNewManufacture")); });
    connect(cmdNewPayment, &QPushButton::clicked, this, [this] { runShortcut(QStringLiteral("cmdNewPayment")); });
    connect(cmdPointofSale, &QPushButton::clicked, this, [this] { runShortcut(QStringLiteral("cmdPOS")); });
    // Point of Sale is the window's cancel button: Escape runs it.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape counts only while the focus is in this window or one of its children, so other
    // windows keep their own use of the key.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (cmdPointofSale->isEnabled())
            cmdPointofSale->click();
    });
    // Needs the four shortcut buttons, so it comes after they are created.
    updateShortcuts();
}

void ReportListDin::runShortcut(const QString &command)
{
    AppContext::current().shell.runCommand(command);
}

// A button is enabled when its command is both available in the registry and permitted to the
// user. It runs again in Form_Show because the rights can have changed since the window was built.
void ReportListDin::updateShortcuts()
{
    const CommandRegistry &registry = CommandRegistry::instance();
    const QList<QPair<QPushButton *, QString>> buttons = {{cmdSalesReceipt, QStringLiteral("cmdSaleReceipt")},
                                                          {cmdWOrder, QStringLiteral("cmdNewManufacture")},
                                                          {cmdNewPayment, QStringLiteral("cmdNewPayment")},
                                                          {cmdPointofSale, QStringLiteral("cmdPOS")}};
    for (const auto &[button, command] : buttons)
        button->setEnabled(registry.isAvailable(command) && CommandRegistry::permitted(command));
}

// Brings an already built window in line with the present user's rights. A report that is still
// allowed keeps the choices on the screen; one that is no longer allowed gives way to the first
// report.
void ReportListDin::Form_Show()
{
    updateShortcuts();
    // The window outlives a login: what it offers follows the user now.
    offerByRights();
    const ReportInfo *report = currentReport();
    if (report && !reportShown(*report, Module1::CurrentSession.rights))
        selectReport(0);
}

namespace {
// Offers an entry of a list or not: an entry not offered is neither shown
// in the list nor reached by the keys, but keeps its place (the entry
// numbers are what the settings file keeps).
void offerEntry(QComboBox *list, int entry, bool offered)
{
    // Disabling the item keeps the keys from reaching it, and hiding its row below takes it out of
    // the open list. Removing the entry instead would shift the numbers of those after it.
    if (auto *model = qobject_cast<QStandardItemModel *>(list->model()))
        if (QStandardItem *item = model->item(entry))
            item->setEnabled(offered);
    if (auto *view = qobject_cast<QListView *>(list->view()))
        view->setRowHidden(entry, !offered);
}

// Shared by the handlers that refuse a report for lack of rights: loading a special report, saving
// as .csv and printing.
const QString NoRightToCosts = QStringLiteral("You have no right to see costs.");
}

// Goes through the report list and then the field list of every slot, turning entries on as well
// as off, so it can be repeated after any change of rights. It leaves the current selections
// alone, even one that is no longer offered.
void ReportListDin::offerByRights()
{
    const Module1::UserRights &rights = Module1::CurrentSession.rights;
    for (int i = 0; i < ListReports->count(); ++i)
        if (const ReportInfo *r = reportAt(i))
            offerEntry(ListReports, i, reportShown(*r, rights));
    const ReportInfo *report = currentReport();
    if (!report)
        return;
    // Both bounds are needed: showSetup stops at a blank caption, so a list can hold fewer entries
    // than m_fields.
    for (QComboBox *c : Combo1)
        for (int entry = 0; entry < c->count() && entry < m_fields.size(); ++entry)
            offerEntry(c, entry, fieldShown(report->fields, m_fields[entry], rights));
}

// What a run or an export works from. Saving uses setup instead, so that one user's rights do not
// remove columns from the stored choices.
Reports::ReportSetup ReportListDin::runSetup() const
{
    return shownTo(setup(), Module1::CurrentSession.rights);
}

int ReportListDin::currentPosition() const
{
    return ListReports->currentIndex();
}

// Null when no entry is selected, so callers test the result before using it.
const ReportInfo *ReportListDin::currentReport() const
{
    return reportAt(currentPosition());
}

// Reads the list's own hidden flag. isVisible would also be false while the window itself is not
// yet shown, as during construction.
bool ReportListDin::locationShown() const
{
    return !cmbLocation->isHidden();
}

// The keys in list order. They are valid after the list has been filled for the location report,
// and go to the settings code along with the stored choices.
QList<int> ReportListDin::locationKeys() const
{
    QList<int> keys;
    for (int i = 0; i < cmbLocation->count(); ++i)
        keys << cmbLocation->itemData(i).toInt();
    return keys;
}

// Setting the index does not emit activated, so the handler is called by hand. A position that
// does not exist changes nothing, and the current position is simply loaded again.
void ReportListDin::selectReport(int position)
{
    if (!reportAt(position))
        return;
    ListReports->setCurrentIndex(position);
    ListReports_Click();
}

// Opens the report now shown in the list: rights first, then the location list, the captions and
// stored choices, and last the widgets. The name is looked up again from the list's text.
void ReportListDin::ListReports_Click()
{
    const ReportInfo *report = reportByName(ListReports->currentText());
    if (!report)
        return;
    // selectReport(0) comes back into this method. The test on the position ends that: if the
    // first report is not allowed either, it stops here instead of calling itself without end.
    if (!reportShown(*report, Module1::CurrentSession.rights)) {
        // Not offered to this user; whatever chose it gets the first report.
        if (report->position != 0)
            selectReport(0);
        return;
    }
    try {
        const bool location = report->code == CodeInventoryLocation;
        lblGroupBy->setVisible(!location);
        for (QRadioButton *b : grpReport)
            b->setVisible(!location);
        lblLocation->setVisible(location);
        cmbLocation->setVisible(location);
        // Has to be filled before the stored choices are read, because locationKeys takes the keys
        // from this list.
        if (location)
            Module1::FillReportWarehouseCombo(cmbLocation);
        const QHash<int, QString> captions = readItemListCaptions();
        const ReportSetup chosen = Settings::chooseReport(Settings::filePath(), *report, captions, location ? locationKeys() : QList<int>{});
        // Header and fonts go back to the report's own at each choice. ReportComments is not
        // touched, so comments carry over to the next report.
        ReportHeader = report->header;
        ResetReportFonts();
        ReportSource = report->source;
        FillerField = report->fillerField;
        // Cleared before showSetup, which sets it again when the stored choices name a group slot.
        GroupSlot = -1;
        // From here on saveCurrentChoices writes under this report's name.
        pbCurrent_Form = report->name;
        showSetup(chosen);
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

// An exclusive group does not let its checked button be unchecked, so exclusivity is lifted for
// the loop and then put back.
void ReportListDin::clearOptions(QButtonGroup *group)
{
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

// Puts a setup into the widgets, the reverse of setup. Within a slot the order is fixed: the field
// decides the operators, and the operator decides which boxes are shown.
void ReportListDin::showSetup(const ReportSetup &s)
{
    // The lists are refilled when the fields differ or when the number of entries does not match;
    // otherwise the existing entries serve again.
    if (s.fields != m_fields || Combo1[0]->count() != s.fields.size()) {
        m_fields = s.fields;
        QStringList captions;
        for (const ReportField &f : m_fields) {
            // A blank caption ends the list. With captions A, B, blank, D the user sees A and B,
            // and those entries still match indexes 0 and 1 of m_fields.
            if (f.caption.trimmed().isEmpty())
                break;
            captions << f.caption;
        }
        for (QComboBox *c : Combo1) {
            c->clear();
            c->addItems(captions);
        }
    }
    // A field the user may not see is not offered; a slot the settings put
    // on one keeps it (the file is the shop's), and a run leaves it out.
    offerByRights();
    // Needed because the loop below does not touch the options: an old mark would stay when the
    // new setup has no group or sort slot.
    clearOptions(m_groupOptions);
    clearOptions(m_sortOptions);
    for (int i = 0; i < SlotCount; ++i) {
        const ReportSlot &slot = s.columnSlots[i];
        Combo1[i]->setCurrentIndex(slot.field);
        // Refills the operators and selects the first one, so the stored operator must be looked
        // up after this call and not before.
        Combo1_Click(i);
        const int op = Combo2[i]->findText(slot.op);
        // A stored operator that this field type does not have is passed over, and the slot keeps
        // the first operator.
        if (Combo2[i]->count() > 0 && op >= 0) {
            Combo2[i]->setCurrentIndex(op);
            Combo2_Click(i);
        }
        chkReport[i]->setChecked(slot.show);
        sbtTotal[i]->setChecked(slot.sum);
        // Texts are set even for boxes that are hidden, so they are not lost when the choices are
        // saved again.
        Text1[i]->setText(slot.from);
        Text2[i]->setText(slot.to);
    }
    // -1 stands for no grouping. GroupSlot is set here as well because setChecked does not emit
    // clicked, so grpReport_Click does not run.
    if (s.groupSlot >= 0 && s.groupSlot < SlotCount) {
        grpReport[s.groupSlot]->setChecked(true);
        GroupSlot = s.groupSlot;
    }
    if (s.sortSlot >= 0 && s.sortSlot < SlotCount)
        srtReport[s.sortSlot]->setChecked(true);
    if (locationShown()) {
        // findData gives -1 for a key that is not in the list, for example a location that is no
        // longer offered; the list then shows no selection.
        const int at = cmbLocation->findData(s.location);
        cmbLocation->setCurrentIndex(s.location > 0 ? at : -1);
    }
}

// Reads the widgets into a new setup without regard to rights or hidden boxes. The result serves
// for saving, for special reports and, through runSetup, for output.
ReportSetup ReportListDin::setup() const
{
    ReportSetup s;
    s.report = currentReport();
    s.fields = m_fields;
    for (int i = 0; i < SlotCount; ++i) {
        ReportSlot &slot = s.columnSlots[i];
        // A list with no selection has index -1; it is read as entry 0.
        slot.field = std::max(0, Combo1[i]->currentIndex());
        slot.op = Combo2[i]->count() ? Combo2[i]->currentText() : QString();
        // A slot on "Nothing" has an empty operator list, and is written as "All" so that the
        // setup has an operator for every slot.
        if (slot.op.isEmpty() && !Combo2[i]->count())
            slot.op = QStringLiteral("All");
        slot.from = Text1[i]->text();
        slot.to = Text2[i]->text();
        slot.show = chkReport[i]->isChecked();
        slot.sum = sbtTotal[i]->isChecked();
    }
    // Taken from the button groups and not from GroupSlot; -1 when nothing is checked.
    s.groupSlot = m_groupOptions->checkedId();
    s.sortSlot = m_sortOptions->checkedId();
    // Outside the location report, or with no location selected, the setup keeps its default
    // value.
    if (locationShown() && cmbLocation->currentIndex() >= 0)
        s.location = cmbLocation->currentData().toInt();
    return s;
}

// The section name is pbCurrent_Form and not the list's text, so that field must name the report
// on the screen when this is called. The return value is false when writing failed.
bool ReportListDin::saveCurrentChoices() const
{
    return Settings::writeChoices(Settings::filePath(), pbCurrent_Form, setup(), locationShown());
}

// Refills the operator list for the type of the chosen field and starts on its first operator.
// showSetup also calls it before it restores a stored operator.
void ReportListDin::Combo1_Click(int i)
{
    Combo2[i]->clear();
    const int entry = Combo1[i]->currentIndex();
    // An index outside m_fields, such as -1 for no selection, is treated as a field without a
    // type.
    const QString type = entry >= 0 && entry < m_fields.size() ? m_fields[entry].type : TypeNull;
    const QStringList ops = operatorsFor(type);
    if (ops.isEmpty()) {
        // "Nothing": no operator; the value boxes stay as they were.
        Combo2[i]->hide();
        return;
    }
    Combo2[i]->addItems(ops);
    Combo2[i]->setCurrentIndex(0);
    Combo2[i]->show();
    // Setting the index above emits no activated signal, so the boxes are brought in line here.
    Combo2_Click(i);
}

// Shows the boxes the operator needs: two for "From", none for "All", one for the others. Their
// texts are kept, so going back to an earlier operator brings the old values back.
void ReportListDin::Combo2_Click(int i)
{
    // Starts from the narrow width, since a box may still be wide from an earlier operator or
    // field.
    Text1[i]->setFixedWidth(twips(kNarrowBox));
    Text2[i]->setFixedWidth(twips(kNarrowBox));
    const QString op = Combo2[i]->currentText();
    const int entry = Combo1[i]->currentIndex();
    const QString type = entry >= 0 && entry < m_fields.size() ? m_fields[entry].type : TypeNull;
    if (op == QLatin1String("From")) {
        Text1[i]->show();
        Text2[i]->show();
        Label1[i]->show();
    } else if (op == QLatin1String("All") || op.isEmpty()) {
        Text1[i]->hide();
        Text2[i]->hide();
        Label1[i]->hide();
    } else {
        Text1[i]->show();
        Text2[i]->hide();
        Label1[i]->hide();
        // The room of the hidden second box allows the wide one here: "Like" on a TypeStr field
        // gives 133 pixels, on another type 81.
        if (type == TypeStr)
            Text1[i]->setFixedWidth(twips(kWideBox));
    }
}

void ReportListDin::grpReport_Click(int i)
{
    GroupSlot = i;
}

// Finds the slot by comparing pointers; -1 means that the object is not a value box.
int ReportListDin::slotOfBox(QObject *box) const
{
    for (int i = 0; i < SlotCount; ++i)
        if (box == Text1[i] || box == Text2[i])
            return i;
    return -1;
}

// Sees the events of the value boxes before the boxes do. For a date field it takes over clicks
// and typing; returning true ends the event there. Everything else goes on to the box as usual.
bool ReportListDin::eventFilter(QObject *watched, QEvent *event)
{
    const int i = slotOfBox(watched);
    if (i >= 0) {
        const int entry = Combo1[i]->currentIndex();
        // Looked up at each event, so a change of the slot's field takes effect at once without
        // installing or removing the filter.
        const bool date = entry >= 0 && entry < m_fields.size() && m_fields[entry].type == TypeDate;
        if (date && event->type() == QEvent::MouseButtonPress) {
            openDatePicker(static_cast<QLineEdit *>(watched));
            return true;
        }
        if (date && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Backspace and Delete still clear a date; any character opens
            // the picker and is not entered.
            if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
                static_cast<QLineEdit *>(watched)->clear();
                return true;
            }
            // Keys such as the arrows or Tab carry no printable text and pass on, so moving
            // between boxes still works on a date.
            if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
                openDatePicker(static_cast<QLineEdit *>(watched));
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ReportListDin::openDatePicker(QLineEdit *box)
{
    // Text that is empty or not a date gives an invalid date, and the picker then starts on today.
    QDate start = parseDate(box->text());
    if (!start.isValid())
        start = QDate::currentDate();
    // A cancelled picker leaves the old text. A chosen date is written as month, day and year, so
    // 15 March 2024 becomes 03/15/2024.
    if (const std::optional<QDate> d = pickDate(box, start))
        box->setText(d->toString(QStringLiteral("MM/dd/yyyy")));
}

// Stores the settings now on the screen as a new special report. A cancelled dialog and an empty
// name are treated alike and change nothing.
void ReportListDin::cmdAddSpecial_Click()
{
    const QString name = Dialogs::InputBox(
        QStringLiteral("The program will save settings of the current report as a special report. Enter a name for this report"),
        QStringLiteral("Add a special report"));
    if (name.isEmpty())
        return;
    lstSpecial->addItem(name);
    const QString file = Settings::filePath();
    // Counted after the entry was added, so the count is also the new section's number: with two
    // reports already listed, the third gets 3.
    const int n = lstSpecial->count();
    const bool ok = Settings::writeSpecialCount(file, n)
        && Settings::saveSpecialReport(file, name, n, currentPosition(), setup(), locationShown());
    if (!ok)
        showError(QStringLiteral("The special report could not be written to ") + file + QLatin1Char('.'));
}

// Opens the report a special report is based on and then lays its stored choices over it. The
// double click on the list comes here directly, past the disabled state of the button, so the
// selection is tested again.
void ReportListDin::cmdLoadSpecReport_Click()
{
    const int row = lstSpecial->currentRow();
    if (row < 0 || !lstSpecial->currentItem() || !lstSpecial->currentItem()->isSelected())
        return;
    try {
        const QString file = Settings::filePath();
        // Rows count from 0 and sections from 1. A negative result names no report, and the steps
        // that open one are then passed over.
        const int position = Settings::specialReportType(file, row + 1);
        // Tested here so that the user gets a message; selectReport would quietly switch to the
        // first report.
        if (position >= 0 && !reportShown(*reportAt(position), Module1::CurrentSession.rights)) {
            Dialogs::MsgBox(NoRightToCosts, Dialogs::OkOnly);
            return;
        }
        if (position >= 0) {
            // Must come first: it sets the fields, the captions and the location list that setup
            // and locationKeys read next.
            selectReport(position);
            ReportSetup s = setup();
            Settings::applyChoices(file, Settings::specialSection(row + 1), s, locationShown() ? locationKeys() : QList<int>{});
            // Applied over the report's own choices: options the special
            // report leaves unset keep what the report choice set.
            showSetup(s);
        }
        cmdEditSpecial->setEnabled(true);
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

// Stores the present screen under the chosen row, with the old name offered for change. The report
// saved is the one open now, by its current position, along with all its choices.
void ReportListDin::cmdEditSpecial_Click()
{
    const int row = lstSpecial->currentRow();
    if (row < 0)
        return;
    const QString name = Dialogs::InputBox(
        QStringLiteral("The program will save settings of the current report as a special report. Edit the name of this report"),
        QStringLiteral("Edit the special report"), lstSpecial->item(row)->text());
    if (name.isEmpty())
        return;
    lstSpecial->item(row)->setText(name);
    const QString file = Settings::filePath();
    // The number of entries has not changed; the count is written again and the section row + 1 is
    // overwritten in place.
    const bool ok = Settings::writeSpecialCount(file, lstSpecial->count())
        && Settings::saveSpecialReport(file, name, row + 1, currentPosition(), setup(), locationShown());
    if (!ok)
        showError(QStringLiteral("The special report could not be written to ") + file + QLatin1Char('.'));
}

// The position is stored while the window is still whole. deleteLater puts off the destruction
// until this handler, called from one of the window's own buttons, has returned.
void ReportListDin::cmdClose_Click()
{
    unload();
    close();
    deleteLater();
}

// Reached from both the Close button and the destructor. The flag makes the second call do
// nothing, so the position is written once for each window.
void ReportListDin::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    Settings::writeCurrentReport(Settings::filePath(), currentPosition());
}

// ---- outputs ----------------------------------------------------------------

void ReportListDin::mnuRHeader_Click()
{
    // The present header is offered for change. An empty answer, which is also what a cancel
    // gives, keeps it, so it cannot be blanked here. The new text lasts until the next report
    // choice.
    const QString text = Dialogs::InputBox(QStringLiteral("Your can Edit the Report Header"),
                                           QStringLiteral("EditBox Report header"), ReportHeader);
    if (!text.isEmpty())
        ReportHeader = text;
}

// Works like the header, but the comments stay when another report is chosen.
void ReportListDin::mnuComments_Click()
{
    const QString text = Dialogs::InputBox(QStringLiteral("Your can Edit the Report Comments"),
                                           QStringLiteral("EditBox Report comments"), ReportComments);
    if (!text.isEmpty())
        ReportComments = text;
}

// Writes the rows of the current setup to a .csv file. Questions and refusals come before the wait
// cursor is set, and any failure ends in the one handler at the bottom.
void ReportListDin::mnuSaveAs_Click()
{
    try {
        const QString path = Dialogs::GetSaveFileName(QStringLiteral("Save Report As .csv file"),
                                                      QStringLiteral("Excel Files (*.csv)|*.csv"),
                                                      ProgramFolder::file(QStringLiteral("Report")));
        if (path.isEmpty())
            return;
        // The second button is the default, so pressing Enter without reading does not replace the
        // file.
        if (QFileInfo::exists(path)
            && Dialogs::MsgBox(QStringLiteral("Are you sure you want to replace existing file?"),
                               Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2, QStringLiteral("Save"))
                   != Dialogs::Yes)
            return;
        const ado::ConnectionPtr &connection = Module1::RequireConnection();
        const ReportInfo *report = currentReport();
        if (report && !reportShown(*report, Module1::CurrentSession.rights)) {
            Dialogs::MsgBox(NoRightToCosts, Dialogs::OkOnly);
            return;
        }
        const ExportQuery query = buildExportQuery(runSetup(), connection->engine());
        if (query.status != ExportQuery::Ok) {
            Dialogs::MsgBox(ReportIsEmpty, Dialogs::OkOnly);
            return;
        }
        // Set only now, when no more dialogs follow. If the query or the writing throws, showError
        // takes the cursor off.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const ado::QueryResult rows = connection->query(query.sql, query.params);
        QString error;
        // Throwing brings a write error to the same handler as a failed query.
        if (!writeCsvFile(path, query.captions, rows, &error))
            throw std::runtime_error(error.toStdString());
        QApplication::restoreOverrideCursor();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

// Runs at each report choice, so fonts picked from the menu last until another report is opened.
void ReportListDin::ResetReportFonts()
{
    ReportFonts = Reports::ReportFonts::reset(Module1::FontCharset);
}

// Offers the given font for change and writes the result back into it. On a cancel or an error it
// returns false with the font untouched, and mnuCHFont_Click relies on that answer.
bool ReportListDin::chooseFont(Reports::ReportFont &font, bool withCharset)
{
    try {
        CommonDlg dlg(this);
        dlg.CancelError = true;
        dlg.flags = 3;
        dlg.FontBold = font.bold;
        dlg.FontItalic = font.italic;
        dlg.FontName = font.name;
        // The dialog is given whole sizes, so 8.25 is offered as 8 and 9.75 as 10.
        dlg.FontSize = int(std::lround(font.size));
        dlg.FontStrikethru = font.strikeout;
        dlg.FontUnderline = font.underline;
        // The charset is passed in and taken back for the data font alone; the other callers leave
        // it as it was.
        if (withCharset)
            dlg.FontCharSet = font.charset;
        try {
            dlg.ShowFont();
        } catch (...) {
            return false; // the dialog's own error counts as a cancel
        }
        if (dlg.flags == 0)
            return false;
        // Copied after both ways out above, so the font changes as a whole or not at all.
        font.bold = dlg.FontBold;
        font.italic = dlg.FontItalic;
        font.name = dlg.FontName;
        font.size = dlg.FontSize;
        font.strikeout = dlg.FontStrikethru;
        font.underline = dlg.FontUnderline;
        if (withCharset)
            font.charset = dlg.FontCharSet;
        return true;
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        return false;
    }
}

void ReportListDin::mnuRHFont_Click()
{
    chooseFont(ReportFonts.header, false);
}

void ReportListDin::mnuRFfont_Click()
{
    chooseFont(ReportFonts.filter, false);
}

void ReportListDin::mnuCHFont_Click()
{
    // After a cancel the page number font must stay as it is too.
    if (!chooseFont(ReportFonts.columnHeader, false))
        return;
    // The page number in the same face and size, never bold.
    const Reports::ReportFont &chosen = ReportFonts.columnHeader;
    Reports::ReportFont &page = ReportFonts.pageNumber;
    page.italic = chosen.italic;
    page.name = chosen.name;
    page.size = chosen.size;
    page.strikeout = chosen.strikeout;
    page.underline = chosen.underline;
    page.bold = false;
}

void ReportListDin::mnuGFont_Click()
{
    chooseFont(ReportFonts.group, false);
}

void ReportListDin::mnuDFont_Click()
{
    chooseFont(ReportFonts.data, true);
}

void ReportListDin::mnuTOFont_Click()
{
    chooseFont(ReportFonts.total, false);
}

// Runs the current report: checks the rights, saves the choices, plans and places the columns,
// picks the orientation, fetches the rows, and then writes a workbook or opens the preview. Each
// failing step shows a message and ends the run.
void ReportListDin::cmdOK_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Takes the wait cursor off on every way out. Message boxes below lift the cursor and set it
    // again, so that exactly one is left for this to remove.
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    pbCurrent_Form = ListReports->currentText();
    // The rights are tested again at the run itself, as they may have changed since the report was
    // chosen.
    if (const ReportInfo *report = currentReport(); report && !reportShown(*report, Module1::CurrentSession.rights)) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(NoRightToCosts, Dialogs::OkOnly);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    // These two fonts take the program's charset just before the run, because chooseFont does not
    // let the user set it for them.
    ReportFonts.header.charset = Module1::FontCharset;
    ReportFonts.filter.charset = Module1::FontCharset;
    const bool toWorkbook = chkExcel->isChecked();

    PlacedReport placed;
    ReportData data;
    int orientation = 1;
    ReportSetup s;
    try {
        // The choices are stored before anything is shown, so they are kept even if the query
        // fails later. If they cannot be stored, the run stops.
        if (!saveCurrentChoices())
            throw std::runtime_error(
                QStringLiteral("The report's choices could not be written to %1.").arg(Settings::filePath()).toStdString());
        const ado::ConnectionPtr &connection = Module1::RequireConnection();
        // What the user may see: the choices written above keep every slot.
        s = runSetup();
        // Needs the engine but not the connection itself. Its filter text and the column placement
        // are ready before any rows are fetched.
        const QueryPlan plan = planQuery(s, connection->engine());
        ReportPlacement placement;
        placement.fonts = ReportFonts;
        placement.formats = ReportFormats::program();
        ReportTexts texts;
        texts.header = ReportHeader;
        texts.comments = ReportComments;
        texts.filterText = plan.filterText;
        texts.locationName = cmbLocation->isVisible() ? cmbLocation->currentText() : QString();
        texts.printFilter = chkFilter->isChecked();
        placed = placeReport(s, plan, placement, texts);
        if (placed.columns.empty()) {
            // Nothing to print: said so rather than doing nothing.
            QApplication::restoreOverrideCursor();
            Dialogs::MsgBox(ReportIsEmpty, Dialogs::OkOnly);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return;
        }
        // Only the portrait size is asked for; chooseOrientation compares the report's right edge
        // with it. The size and the edge are both in twips.
        const QSizeF portrait = printerPage(1);
        switch (chooseOrientation(placed.rightEdge, portrait.width(), portrait.height(), toWorkbook)) {
        case PageOrientation::Portrait:
            orientation = 1;
            break;
        case PageOrientation::Landscape:
            orientation = 2;
            break;
        case PageOrientation::TooWide:
            QApplication::restoreOverrideCursor();
            Dialogs::MsgBox(TooManyColumns, Dialogs::OkOnly);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return;
        }
        // The rows are fetched last, after the checks for an empty or too wide report, so a report
        // that cannot be output costs no query.
        data = runReport(s, connection);
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }

    if (toWorkbook) {
        // A folder set in workbookFolder goes before the user's own files folder.
        const QString folder = workbookFolder.isEmpty() ? ProgramFolder::userFiles() : workbookFolder;
        QDir().mkpath(folder);
        // The time down to the millisecond keeps one run from overwriting the last, as in "Report
        // 20240315-142530-123.xlsx".
        const QString path = QDir(folder).filePath(
            QStringLiteral("Report %1.xlsx").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"))));
        WorkbookReport in;
        // These two pointers lead to local variables of this method, so the structure must not be
        // kept beyond the call that writes the workbook.
        in.report = &placed;
        in.data = &data;
        in.fonts = ReportFonts;
        in.texts.header = ReportHeader;
        // The plan belongs to the block above and is gone here; the data carries the filter text
        // along.
        in.texts.filterText = data.filterText;
        in.texts.printFilter = chkFilter->isChecked();
        in.location = s.report && s.report->code == CodeInventoryLocation;
        in.texts.locationName = in.location ? cmbLocation->currentText() : QString();
        in.today = QDate::currentDate();
        in.amountFormat = ReportFormats::program().amount;
        QString error;
        if (!writeReportWorkbook(path, in, &error)) {
            // Removes what a failed write may have left, so that no broken file stays in the
            // folder.
            QFile::remove(path);
            QApplication::restoreOverrideCursor();
            Dialogs::MsgBox(error, Dialogs::OkOnly);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return;
        }
        // Set once the file is written, whether or not a program to open it is found.
        lastWorkbook = path;
        if (!openWorkbook(path)) {
            QApplication::restoreOverrideCursor();
            Dialogs::MsgBox(QStringLiteral("The workbook was saved as %1, but no program to open it was found.").arg(path),
                            Dialogs::OkOnly);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        return;
    }

    // The preview starts from the printer's default orientation, which the
    // switch sets to the one the report needs.
    if (orientation == 2)
        printerControl.ChngOrientationLandscape();
    else
        printerControl.ChngOrientationPortrait();
    // Read back from the printer control, so the preview is laid out for the orientation in force
    // and not just the one asked for.
    orientation = printerControl.orientation();
    try {
        // Report and rows are handed over here and must not be used afterwards.
        showReport(std::move(placed), std::move(data), orientation);
    } catch (const std::exception &e) {
        printerControl.ReSetOrientation();
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

// Takes over the placed report and its rows and shows them in a modal preview. Everything the
// preview needs has to be set before StartUp.
void ReportListDin::showReport(PlacedReport placed, ReportData data, int orientation)
{
    Rendering::frmPreviewNew preview(window());
    preview.pbRegim = QStringLiteral("Report");
    preview.templateFile = ReportHeader;
    preview.JpegExportVisible = true;
    // Fixed once, so that pages laid out again later still carry the same date, even after
    // midnight.
    const QDate today = QDate::currentDate();
    // The preview's pages are laid out from report and rows whenever a page
    // is shown, printed or exported: they live as long as its page model.
    auto report = std::make_shared<const PlacedReport>(std::move(placed));
    auto rows = std::make_shared<const ReportData>(std::move(data));
    // Captures the shared pointers by value, so each copy of this function keeps report and rows
    // alive after the local names are gone.
    preview.layoutOverride = [report, rows, orientation, today](Rendering::frmPreviewNew &w) {
        w.prOrientation = orientation;
        // Uses the preview's own printer and not the printerPage function of this window, so a
        // change of printer in the preview counts at the next layout.
        const QSizeF page = w.printerPage(orientation);
        // The pages are laid out on the printable area, which printing puts
        // inside the sheet's margins; the PDF puts them at the same place.
        // The report keeps the documents' page margin from the sheet's edge.
        const QRectF area = w.printer().pageLayout().paintRect(QPageLayout::Inch);
        const QRectF sheet = w.printer().pageLayout().fullRect(QPageLayout::Inch);
        // Turns inches into twips. Inside this function it hides the class's own twips, which goes
        // the other way, from twips to pixels.
        const auto twips = [](const QRectF &r) {
            return QRectF(r.left() * 1440, r.top() * 1440, r.width() * 1440, r.height() * 1440);
        };
        w.pdfOrigin = QPointF(area.left() * 1440, area.top() * 1440);
        renderReport(report, rows, page.width(), page.height(), today, w, w,
                     reportMargins(twips(sheet), twips(area), report->rightEdge));
    };
    preview.EmailVisible = false;
    preview.pdfLandscape = orientation == 2;
    // Optional: a caller can change the finished settings here, before the preview starts.
    if (preparePreview)
        preparePreview(preview);
    preview.StartUp();
    // The preview waits for the user, so the wait cursor comes off for that time.
    QApplication::restoreOverrideCursor();
    if (showPreview)
        showPreview(preview);
    else
        preview.exec();
    // Set again because the guard in cmdOK_Click will take one cursor off when it ends.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

#include "moc_ReportListDin.cpp"
