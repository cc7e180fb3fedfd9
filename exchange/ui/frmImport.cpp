/*
 * Drives a table import through one dialog with two modes. With pbUpdXls at 1 it updates or adds
 * records from a workbook sheet, whose columns are mapped by clicking the grid headers; otherwise
 * it imports a CSV file by column pairs chosen in an options dialog. The caller fills the pb
 * fields, calls Form_Load, and shows the window only if that returns true. Rows, columns and
 * column map live in the import member, which the grid model reads directly, so a change there
 * must be followed by a model signal. The button handlers leave their count in pbAdd for the
 * caller.
 */
#include "exchange/ui/frmImport.h"

#include "core/DocumentChanges.h"
#include "core/Module1.h"
#include "core/Twips.h"
#include "core/ui/FontSettings.h"
#include "exchange/ui/frmImportOptions.h"
#include "items/InitialReceiving.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

// Read-only view of the owner's import.source, without a copy of its own. It can't notice changes
// there: new rows need reset(), and a remapped column needs headersChanged().
class frmImport::SourceModel : public QAbstractTableModel
{
public:
    explicit SourceModel(frmImport *owner) : QAbstractTableModel(owner), m_owner(owner) {}
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A table has no child rows, so a valid parent must give 0.
        return parent.isValid() ? 0 : int(m_owner->import.source.rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_owner->import.source.columns.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return Exchange::TableImport::keyText(m_owner->import.source.rows[index.row()].value(index.column()));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Vertical)
            return section + 1;
        // Update mode shows what each column is mapped to; CSV mode shows the column name from the
        // source.
        return m_owner->pbUpdXls == 1 ? m_owner->import.caption(section)
                                      : m_owner->import.source.columns.value(section);
    }
    // The rows have already been replaced when this is called. The empty reset makes the grid drop
    // its old indexes and ask for the counts again.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    // With no columns the last section would be -1; the lower bound keeps it at 0.
    void headersChanged() { emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1)); }

private:
    frmImport *m_owner;
};

frmImport::frmImport(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Import from csv File"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    Label4 = new QLabel(QStringLiteral("Excel &page:"), this);
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setMinimumContentsLength(16);
    Label4->setBuddy(Combo2);
    Label1 = new QLabel(QStringLiteral("&Begin from"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Form_Load hands this text to loadCsv, so the default has to be in place before the first
    // load.
    txtBegin = new QLineEdit(QStringLiteral("2"), this);
    txtBegin->setObjectName(QStringLiteral("txtBegin"));
    txtBegin->setMaximumWidth(Twips::toPixels(600));
    Label1->setBuddy(txtBegin);
    Label2 = new QLabel(QStringLiteral("row"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cmdImport = new QPushButton(QStringLiteral("&Import"), this);
    cmdImport->setObjectName(QStringLiteral("cmdImport"));
    cmdAdd = new QPushButton(QStringLiteral("Add &Products"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->hide();
    cmdRefresh = new QPushButton(QStringLiteral("&Refresh"), this);
    cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // Push buttons in a QDialog are auto-default, so Enter in the row box could otherwise press
    // one and start an import.
    for (QPushButton *b : {cmdImport, cmdAdd, cmdRefresh, cmdClose})
        b->setAutoDefault(false);
    bar->addWidget(Label4);
    bar->addWidget(Combo2);
    bar->addWidget(Label1);
    bar->addWidget(txtBegin);
    bar->addWidget(Label2);
    bar->addStretch(1);
    bar->addWidget(cmdImport);
    bar->addWidget(cmdAdd);
    bar->addWidget(cmdRefresh);
    bar->addWidget(cmdClose);
    outer->addLayout(bar);
    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->horizontalHeader()->setSectionsClickable(true);
    DataGrid1->horizontalHeader()->setHighlightSections(false);
    m_model = new SourceModel(this);
    DataGrid1->setModel(m_model);
    outer->addWidget(DataGrid1, 1);
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(StatusBar1);
    // A child of the grid, not of the dialog, so that it can float over the header;
    // DataGrid1_HeadClick places it in grid coordinates.
    Combo1 = new QComboBox(DataGrid1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->hide();
    options = new frmImportOptions(this);
    setTabOrder(Combo2, txtBegin);
    setTabOrder(txtBegin, cmdImport);
    setTabOrder(cmdImport, cmdAdd);
    setTabOrder(cmdAdd, cmdRefresh);
    setTabOrder(cmdRefresh, cmdClose);
    setTabOrder(cmdClose, DataGrid1);
    resize(Twips::toPixels(10000), Twips::toPixels(6500));

    connect(cmdImport, &QPushButton::clicked, this, &frmImport::cmdImport_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmImport::cmdAdd_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmImport::cmdRefresh_Click);
    // Reject also ends in done(), so closing with this button still saves the column map in update
    // mode.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal comes only from a choice by the user, not from setCurrentIndex.
    // Form_Load therefore calls Combo2_Click itself, and DataGrid1_HeadClick can preselect an
    // entry in Combo1 without changing the map.
    connect(Combo2, &QComboBox::activated, this, &frmImport::Combo2_Click);
    connect(DataGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmImport::DataGrid1_HeadClick);
    connect(Combo1, &QComboBox::activated, this, &frmImport::chooserLeft);
    // The chooser goes away when the grid scrolls or is clicked.
    for (QScrollBar *s : {DataGrid1->horizontalScrollBar(), DataGrid1->verticalScrollBar()})
        connect(s, &QScrollBar::valueChanged, Combo1, &QWidget::hide);
    connect(DataGrid1, &QTableView::clicked, Combo1, &QWidget::hide);
}

frmImport::~frmImport()
{
    // The grid asks the model for captions while the window goes; the model
    // reads the import, which is gone by then.
    DataGrid1->setModel(nullptr);
}

// Call after pbRegim is set: with "Item" the title reads "Update information about Items from
// Excel file". askUpdate later builds its question from this title. The sheet chooser is not
// handled here but in Form_Load.
void frmImport::setUpdateLook()
{
    for (QWidget *w : std::initializer_list<QWidget *>{txtBegin, cmdRefresh, Label2})
        w->hide();
    Label1->setText(QString());
    Label1->hide();
    cmdImport->setText(QStringLiteral("&Update"));
    cmdAdd->show();
    setWindowTitle(QStringLiteral("Update information about ") + pbRegim + QStringLiteral("s from Excel file"));
}

void frmImport::status(const QString &text, bool busy)
{
    StatusBar1->setText(text);
    QFont f = StatusBar1->font();
    f.setBold(busy);
    StatusBar1->setFont(f);
    StatusBar1->setStyleSheet(busy ? QStringLiteral("color: blue") : QString());
}

// Loads the source for the current mode and can be called again, as cmdRefresh_Click does. The
// loaders report failure by a false result and a text; these become ado::Error so that one catch
// shows the message and returns false.
bool frmImport::Form_Load()
{
    import.pbSQLstring = pbSQLstring;
    import.pbFileName = pbFileName;
    import.pbKeyField = pbKeyField;
    import.pbRegim = pbRegim;
    import.pbUpdXls = pbUpdXls;
    const bool update = pbUpdXls == 1;
    Label4->setVisible(update);
    Combo2->setVisible(update);
    QString error;
    try {
        import.openDestination();
        if (update) {
            if (!import.loadWorkbook(&error))
                throw ado::Error(error);
            Combo1->clear();
            Combo1->addItems(import.chooserTitles());
            Combo2->clear();
            Combo2->addItems(import.sheets);
            Combo2->setCurrentIndex(0);
            Combo2_Click();
            status(QStringLiteral("Click on the grid header for change column titles."), false);
        } else {
            if (!import.loadCsv(txtBegin->text(), &error))
                throw ado::Error(error);
            refreshGrid();
        }
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Import "));
        // Brings the grid into line with whatever the failed load left in import.
        m_model->reset();
        return false;
    }
    Module1::ApplyFormFont(this);
    // Makes the next Import click fill the options dialog anew, since the source columns may have
    // changed.
    options->pbBegin = false;
    return true;
}

void frmImport::refreshGrid()
{
    m_model->reset();
    fitColumns();
}

// Columns as wide as their caption and values, a long text cut at a width.
void frmImport::fitColumns()
{
    DataGrid1->resizeColumnsToContents();
    // The cap of 3000 twips is a little over two inches; narrower columns keep their fitted width.
    for (int c = 0; c < m_model->columnCount(); ++c)
        DataGrid1->setColumnWidth(c, std::min(DataGrid1->columnWidth(c), Twips::toPixels(3000)));
}

void frmImport::Combo2_Click()
{
    const QString sheet = Combo2->currentText();
    // With no sheet chosen, the rows already shown stay as they are.
    if (sheet.trimmed().isEmpty())
        return;
    QString error;
    // On failure the source is emptied, so the grid goes blank instead of showing the previous
    // sheet's rows under the new name. Form_Load doesn't see this failure, and the window still
    // opens for another choice.
    if (!import.openSheet(sheet, &error)) {
        Dialogs::MsgBox(error, Dialogs::Critical, QStringLiteral("Import "));
        import.source = {};
    }
    Combo1->hide();
    refreshGrid();
}

// Opens the mapping chooser over the clicked header. CSV mode has no chooser, and a column outside
// the map is ignored.
void frmImport::DataGrid1_HeadClick(int column)
{
    if (pbUpdXls != 1 || column < 0 || column >= import.columnMap.size())
        return;
    m_chooserColumn = column;
    QHeaderView *h = DataGrid1->horizontalHeader();
    // The section position is counted from the header's own left edge, so the width of the
    // row-number strip is added: a section at 120 beside a 40-pixel strip puts the chooser at 160.
    const int left = h->sectionViewportPosition(column) + DataGrid1->verticalHeader()->width();
    Combo1->setGeometry(left, 2, std::max(h->sectionSize(column), Twips::toPixels(1800)), Combo1->sizeHint().height());
    const QString entry = import.columnMap[column];
    // If the title isn't in the list, findText gives -1 and the chooser opens with nothing
    // selected.
    const int i = Combo1->findText(entry.isEmpty() ? QString() : Exchange::ColumnTitle(entry));
    Combo1->setCurrentIndex(i);
    Combo1->show();
    Combo1->raise();
    Combo1->setFocus();
}

// Stores the choice for the column remembered by DataGrid1_HeadClick. Only the captions change, so
// the headers are refreshed without a full reset, and the widths are fitted again to the new
// texts.
void frmImport::chooserLeft()
{
    if (m_chooserColumn < 0)
        return;
    import.mapColumn(m_chooserColumn, Combo1->currentText());
    m_mapDirty = true;
    Combo1->hide();
    m_model->headersChanged();
    fitColumns();
}

// Common end of both button handlers after an exception. It takes back the one wait cursor they
// set and doesn't close the window, so the user can correct something and try again.
void frmImport::runFailed(const std::exception &e)
{
    Sound::Beep();
    QApplication::restoreOverrideCursor();
    status(QString(), false);
    Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly, QStringLiteral("Error Message"));
}

// No is the default button, so Enter alone changes no records.
bool frmImport::askUpdate()
{
    return Dialogs::MsgBox(import.updateQuestion(windowTitle()),
                           Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2, QStringLiteral("Update"))
        == Dialogs::Yes;
}

// In update mode the window stays open after a run, so another sheet can follow; a finished CSV
// import closes it.
void frmImport::cmdImport_Click()
{
    using Exchange::TableImport;
    try {
        if (pbUpdXls == 1) {
            if (!askUpdate())
                return;
            if (!import.keyColumnMapped()) {
                Dialogs::MsgBox(TableImport::noKeyColumnMessage(pbKeyField));
                return;
            }
            // The row callback is cleared for this run, leaving the wait cursor as the sign of
            // work.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            import.progress = {};
            const TableImport::Result r = import.runUpdate();
            QApplication::restoreOverrideCursor();
            pbAdd = r.updated;
            Dialogs::MsgBox(TableImport::updateMessage(r));
            return;
        }
        // Filled once per load, so pairs the user has chosen survive a cancelled or refused
        // attempt.
        if (!options->pbBegin)
            options->fill(pbKeyField, import.source.columns, import.initialPairs());
        // The options dialog is reused, so an OK from an earlier showing must be cleared or a
        // cancel would pass for consent.
        options->pbOK = false;
        options->exec();
        if (!options->pbOK)
            return;
        bool keyPaired = false;
        // The key field counts as paired only with a non-blank source column. Case is ignored, so
        // "itemid" matches "ItemID".
        for (const auto &p : options->pairs())
            if (p.destination.compare(pbKeyField, Qt::CaseInsensitive) == 0 && !p.source.trimmed().isEmpty())
                keyPaired = true;
        if (!keyPaired) {
            Dialogs::MsgBox(TableImport::noKeyPairMessage(pbKeyField));
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        import.progress = [this](int row, int count) {
            // Reports row 1, then every 200th after it, and the last: with 450 rows these are 1,
            // 201, 401 and 450. Repainting for each row would slow the import.
            if (row % 200 != 1 && row != count)
                return;
            status(QStringLiteral("Import item %1 from %2 to database Wait").arg(row).arg(count), true);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        const TableImport::Result r = import.runImport(options->pairs());
        QApplication::restoreOverrideCursor();
        status(QString(), false);
        // Set before accept(), because the caller reads it as soon as exec() returns.
        pbAdd = r.added;
        Dialogs::MsgBox(TableImport::importMessage(r));
        accept();
    } catch (const std::exception &e) {
        runFailed(e);
    }
}

// Adds products from the mapped sheet, then offers to receive their initial stocks. The question
// and the key check come before the wait cursor, so the early returns have nothing to undo.
void frmImport::cmdAdd_Click()
{
    using Exchange::TableImport;
    try {
        if (!askUpdate())
            return;
        if (!import.keyColumnMapped()) {
            Dialogs::MsgBox(TableImport::noKeyColumnMessage(pbKeyField));
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        import.askKey = [](const QString &prompt) {
            // Lifts the wait cursor for the prompt and puts it back, keeping one entry on the
            // stack for the restore after runAdd.
            QApplication::restoreOverrideCursor();
            const QString key = Dialogs::InputBox(prompt, QStringLiteral("You have to enter a unique name for"));
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return key;
        };
        const TableImport::Result r = import.runAdd();
        QApplication::restoreOverrideCursor();
        // Stored before the receiving step, so if that fails the caller still learns of the added
        // products.
        pbAdd = r.added;
        Dialogs::MsgBox(TableImport::addMessage(r));
        const int staged = InitialReceiving::stagedCount();
        // Declining creates no receiving, and the window closes all the same.
        if (staged > 0
            && Module1::AskYesNo(QStringLiteral("You have initial stocks for %1 items.Do you want to create initial "
                                                "receiving?")
                                     .arg(staged))) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            const QString number = InitialReceiving::receiveStaged();
            QApplication::restoreOverrideCursor();
            // An empty number means there is no receiving to announce, so both the notice to other
            // windows and the message are skipped.
            if (!number.isEmpty()) {
                DocumentChanges::notify(QStringLiteral("Receiver"));
                Dialogs::MsgBox(QStringLiteral("Initial receiving is created"));
            }
        }
        accept();
    } catch (const std::exception &e) {
        runFailed(e);
    }
}

// Reads the source again with the current start row. The result can be ignored, as Form_Load shows
// its own error and the window is already open.
void frmImport::cmdRefresh_Click()
{
    Form_Load();
}

// Accept, reject and the window's close button all pass through here, so the map is saved even if
// no update was run.
void frmImport::done(int result)
{
    // The update mode's column map is kept for the next sheet of this kind.
    if (pbUpdXls == 1 && !import.columnMap.isEmpty())
        import.saveMap();
    QDialog::done(result);
}

#include "moc_frmImport.cpp"
