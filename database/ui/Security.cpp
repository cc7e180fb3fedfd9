/*
 * Builds the administrator's window for changing the admin name and password and for editing
 * users, and passes the edits to one SecurityData object. The grid and its recordset are tied by
 * position only: grid row n is the nth record, and moveTo() keeps the recordset on the selected
 * row so that the boxes and buttons act on the right user. Edits go into the recordsets as they
 * are made; Ok checks the names and saves, while leaving by another way calls cancel(). m_loading
 * tells the handlers that a change comes from filling the window and not from the user.
 */
#include "database/ui/Security.h"

#include "core/Module1.h"
#include "core/ui/HelpFile.h"
#include "database/ui/frmEventLog.h"
#include "platform/Dialogs.h"
#include "platform/ui/ScreenFit.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

// Empty until someone sets it, so cmdOK_Click tests it before the call.
std::function<void(const QString &)> Security::setMainCaption;

Security::Security(QWidget *parent)
    : QDialog(parent)
{
    // A screen smaller still scrolls the window rather than cutting it.
    ScreenFit::install(this);
    setObjectName(QStringLiteral("Security"));
    setWindowTitle(QStringLiteral("Security"));
    // Gives a widget its object name, by which findChild() and style sheets can reach it.
    auto named = [](QWidget *w, const char *name) { w->setObjectName(QString::fromLatin1(name)); return w; };

    Frame1 = new QGroupBox(QStringLiteral("Change password"), this);
    named(Frame1, "Frame1");
    txtAdminName = new QLineEdit(Frame1);
    named(txtAdminName, "txtFields1_3");
    txtOldPwd = new QLineEdit(Frame1);
    named(txtOldPwd, "txtOldPwd");
    txtOldPwd->setEchoMode(QLineEdit::Password);
    txtNewPwd = new QLineEdit(Frame1);
    named(txtNewPwd, "txtNewPwd");
    txtNewPwd->setEchoMode(QLineEdit::Password);
    cmdChange = new QPushButton(QStringLiteral("C&hange"), Frame1);
    named(cmdChange, "cmdChange");
    cmdEventLog = new QPushButton(QStringLiteral("Event Log"), Frame1);
    named(cmdEventLog, "cmdEventLog");
    // The password boxes side by side, so that the rights below keep room
    // on a small screen.
    auto *f1 = new QHBoxLayout(Frame1);
    // Tab order follows creation order, and the labels become buddies of their boxes in the loop
    // below.
    const QList<QPair<const char *, QLineEdit *>> passwordRow = {
        {"Admin Name:", txtAdminName}, {"Old Password:", txtOldPwd}, {"New Password:", txtNewPwd}};
    for (const auto &[caption, box] : passwordRow) {
        auto *label = new QLabel(QString::fromLatin1(caption), Frame1);
        label->setBuddy(box);
        f1->addWidget(label);
        f1->addWidget(box, 1);
    }
    f1->addWidget(cmdChange);
    f1->addWidget(cmdEventLog);

    Frame2 = new QGroupBox(QStringLiteral("User Rights"), this);
    named(Frame2, "Frame2");
    grdUsers = new QTableWidget(Frame2);
    named(grdUsers, "grdUsers");
    grdUsers->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid shows the users; a user's name is typed into its cell (a
    // double click, F2 or typing), the other values in the boxes beside it.
    grdUsers->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed);
    grdUsers->verticalHeader()->hide();
    grdUsers->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Room for several users.
    grdUsers->setMinimumHeight(grdUsers->horizontalHeader()->sizeHint().height()
                               + 6 * grdUsers->verticalHeader()->defaultSectionSize() + 4);
    Text1 = new QLineEdit(Frame2);
    named(Text1, "Text1");
    Text1->setEchoMode(QLineEdit::Password);
    Text1->setPlaceholderText(QStringLiteral("(unchanged)"));
    // What is typed stays in the box while the user's rights are ticked; a
    // stored password is never shown (only its hash is kept).
    txtSalesPerson = new QLineEdit(Frame2);
    named(txtSalesPerson, "txtSalesPerson");
    // The users on the left, the current user's rights in columns beside
    // them: the window stays within a 1024×768 screen.
    auto *f2 = new QGridLayout(Frame2);
    auto *usersColumn = new QVBoxLayout;
    // Wide enough for about 28 letters of the current font, so the minimum follows the font size
    // instead of a fixed number of pixels.
    grdUsers->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 28);
    usersColumn->addWidget(grdUsers, 1);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("User Password:"), Text1);
    fields->addRow(QStringLiteral("Sales person:"), txtSalesPerson);
    usersColumn->addLayout(fields);
    f2->addLayout(usersColumn, 0, 0);
    f2->setColumnStretch(0, 1);
    const char *groups[] = {"Permit New:", "Permit Edit ,Delete", "Show Lists:", "Show for Items:", "Database:"};
    QVBoxLayout *groupLayouts[5];
    // The two short groups share the last column.
    auto *shortGroups = new QVBoxLayout;
    // Groups 0 to 2 take grid columns 1 to 3, since column 0 holds the users; groups 3 and 4 are
    // stacked in column 4.
    for (int g = 0; g < 5; ++g) {
        auto *box = new QGroupBox(QString::fromLatin1(groups[g]), Frame2);
        groupLayouts[g] = new QVBoxLayout(box);
        groupLayouts[g]->setSpacing(0);
        if (g < 3)
            f2->addWidget(box, 0, 1 + g, Qt::AlignTop);
        else
            shortGroups->addWidget(box);
    }
    shortGroups->addStretch(1);
    f2->addLayout(shortGroups, 0, 4);
    for (const SecurityData::Column &c : SecurityData::checkBoxes()) {
        auto *check = new QCheckBox(QString::fromUtf8(c.caption), Frame2);
        check->setObjectName(QStringLiteral("Check1_%1").arg(c.checkIndex));
        // The field name travels with the box as a property. The toggled handler and showRow()
        // both read it to find the field, so a new right needs no code of its own here.
        check->setProperty("column", QString::fromLatin1(c.column));
        // The group is found by exact text, including the odd spacing in "Permit Edit ,Delete". A
        // group text that matches none of the five leaves g at 0 and puts the box under "Permit
        // New:".
        int g = 0;
        for (int i = 0; i < 5; ++i)
            if (qstrcmp(groups[i], c.group) == 0)
                g = i;
        groupLayouts[g]->addWidget(check);
        Check1.append(check);
        // Runs for clicks and also when showRow() sets the box. The m_loading test stops the
        // second case, which would otherwise write a user's own rights back and enable Ok merely
        // because another row was selected.
        connect(check, &QCheckBox::toggled, this, [this, check](bool on) {
            if (m_loading || !m_data.users() || m_data.users()->EOF_() || m_data.users()->BOF())
                return;
            const QString column = check->property("column").toString();
            // Rights are stored as the numbers 1 and 0, on the record the recordset stands on.
            m_data.users()->Fields(column) = on ? 1 : 0;
            // Hidden columns get no item in fillGrid(), so item() can be null here. Setting the
            // tick raises itemChanged, which nameEdited() ignores because the column is not
            // UserName.
            if (QTableWidgetItem *cell = grdUsers->item(grdUsers->currentRow(), m_data.users()->fieldIndex(column)))
                cell->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            cmdOK->setEnabled(true);
        });
    }
    cmdNew = new QPushButton(QStringLiteral("&New"), Frame2);
    named(cmdNew, "cmdNew");
    cmdDelete = new QPushButton(QStringLiteral("&Delete"), Frame2);
    named(cmdDelete, "cmdDelete");
    cmdOK = new QPushButton(QStringLiteral("Ok"), this);
    named(cmdOK, "cmdOK");
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    named(cmdCancel, "cmdCancel");
    cmdHelp = new QPushButton(QStringLiteral("Help"), this);
    named(cmdHelp, "cmdHelp");
    auto *rowButtons = new QHBoxLayout;
    rowButtons->addWidget(cmdNew);
    rowButtons->addWidget(cmdDelete);
    rowButtons->addStretch();
    usersColumn->addLayout(rowButtons);
    StatusLine1 = new QLabel(this);
    named(StatusLine1, "StatusLine1");
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(StatusLine1, 1);
    bottom->addWidget(cmdOK);
    bottom->addWidget(cmdCancel);
    bottom->addWidget(cmdHelp);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2, 1);
    layout->addLayout(bottom);

    connect(cmdChange, &QPushButton::clicked, this, &Security::cmdChange_Click);
    // A new log window is made for each click and destroyed when it closes, so it opens with its
    // default range of days each time.
    connect(cmdEventLog, &QPushButton::clicked, this, [this] { frmEventLog(this).exec(); });
    connect(cmdNew, &QPushButton::clicked, this, &Security::cmdNew_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &Security::cmdDelete_Click);
    connect(cmdOK, &QPushButton::clicked, this, &Security::cmdOK_Click);
    // reject() ends in done(), which is where the pending edits are cancelled.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Help, and F1 anywhere in the window, open the program's help.
    connect(cmdHelp, &QPushButton::clicked, this, [this] { Module1::ShowHelpFile(windowTitle()); });
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, cmdHelp, &QPushButton::click);
    // Change is enabled only while the old password is accepted and the new one would make a
    // difference. It listens to textChanged, not textEdited, so that clearing the boxes from code
    // after a successful change updates the button too.
    auto changeRule = [this] {
        cmdChange->setEnabled(m_data.oldPasswordAccepted(txtOldPwd->text())
                              && m_data.changeWouldChange(txtNewPwd->text()));
    };
    connect(txtOldPwd, &QLineEdit::textChanged, this, changeRule);
    connect(txtNewPwd, &QLineEdit::textChanged, this, changeRule);
    // textEdited fires for typing but not for setText(), so loading the name below does not count
    // as an edit.
    connect(txtAdminName, &QLineEdit::textEdited, this, [this](const QString &t) {
        m_data.company()->Fields(QStringLiteral("AdminName")) = t;
        cmdOK->setEnabled(true);
    });
    // Only notes that something was typed. The password is stored when the box is finished with,
    // not at each key, so half-typed text is not stored.
    connect(Text1, &QLineEdit::textEdited, this, [this](const QString &) {
        m_passwordTyped = true;
        cmdOK->setEnabled(true);
    });
    // Leaving the box comes before the grid changes its row, so the password still goes to the
    // user it was typed for. moveTo() then clears the box for the next user.
    connect(Text1, &QLineEdit::editingFinished, this, [this] { storeTypedPassword(); });
    connect(txtSalesPerson, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (m_data.users() && !m_data.users()->EOF_() && !m_data.users()->BOF())
            m_data.users()->Fields(QStringLiteral("SalesPerson")) = t;
    });
    // The signal also carries the column and the previous cell; only the new row matters here.
    connect(grdUsers, &QTableWidget::currentCellChanged, this, [this](int row) { moveTo(row); });
    connect(grdUsers, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) { nameEdited(item); });

    // The signals are connected before the data is loaded, so the handlers can run during the
    // fill. A failure is reported here and does not leave the constructor.
    try {
        m_data.load(Module1::mConn);
        txtAdminName->setText(Module1::NzText(m_data.company()->Fields(QStringLiteral("AdminName"))).toString());
        // The box accepts no more characters than the field is defined to hold. A size of 0 is
        // skipped because a maximum length of 0 would block all typing.
        const int size = m_data.company()->Fields(QStringLiteral("AdminName")).DefinedSize();
        if (size > 0)
            txtAdminName->setMaxLength(size);
        // Hiding a frame hides what is inside it: the event log button goes with Frame1, and New
        // and Delete go with Frame2. Ok, Cancel and Help belong to the window and stay.
        Frame1->setVisible(Module1::IsAdmin);
        Frame2->setVisible(Module1::IsAdmin);
        changeRule();
        fillGrid();
        StatusLine1->setText(QStringLiteral("Editing of user access rights"));
        // Nothing has been edited yet, so Ok starts disabled.
        cmdOK->setEnabled(false);
    } catch (const std::exception &) {
        Module1::ShowConnectionErrors();
    }
}

Security::~Security() = default;

// Rebuilds the whole grid from the recordset and selects the user the recordset stood on before.
// It needs loaded data, and it must run after users are added or removed, because otherwise grid
// rows and record positions no longer agree.
void Security::fillGrid()
{
    ado::RecordsetPtr rs = m_data.users();
    // Setting items raises itemChanged, and resizing the table can change the current cell. With
    // the flag set, nameEdited() and moveTo() return at once and leave the recordset to the loop
    // below.
    m_loading = true;
    grdUsers->clear();
    grdUsers->setColumnCount(rs->fieldCount());
    QStringList headers;
    for (int c = 0; c < rs->fieldCount(); ++c)
        headers << SecurityData::gridCaption(rs->fieldName(c));
    grdUsers->setHorizontalHeaderLabels(headers);
    const int nameColumn = rs->fieldIndex(u"UserName");
    // One flag per field, true when a check box stands for it; names are compared without regard
    // to case. The flag decides between a tick and text in the cells.
    QList<bool> isRight;
    for (int c = 0; c < rs->fieldCount(); ++c) {
        bool right = false;
        for (const SecurityData::Column &box : SecurityData::checkBoxes())
            right = right || rs->fieldName(c).compare(QLatin1String(box.column), Qt::CaseInsensitive) == 0;
        isRight << right;
    }
    // The password column and the first rights columns stay hidden; the name shows.
    for (int c = 0; c < rs->fieldCount(); ++c)
        grdUsers->setColumnHidden(c, c == 0 || (c >= 2 && c <= 20));
    // The loop below walks the recordset to its end, so the place is remembered first. Without a
    // current record the bookmark stays invalid and row 0 is selected.
    const QVariant bookmark = rs->EOF_() || rs->BOF() ? QVariant() : rs->Bookmark();
    grdUsers->setRowCount(int(rs->RecordCount()));
    int row = 0;
    int current = 0;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext(), ++row) {
        if (bookmark.isValid() && rs->Bookmark() == bookmark)
            current = row;
        for (int c = 0; c < rs->fieldCount(); ++c) {
            // No item is made for a hidden column, so code that asks the grid for a cell must
            // expect null there.
            if (grdUsers->isColumnHidden(c))
                continue;
            auto *item = new QTableWidgetItem;
            // A right shows as a tick, as its check box does.
            if (isRight.value(c))
                item->setCheckState(Module1::NzBool(rs->value(c)) ? Qt::Checked : Qt::Unchecked);
            else
                item->setText(rs->value(c).toString());
            // Only the name is typed into the grid.
            item->setFlags(c == nameColumn ? (item->flags() & ~Qt::ItemIsUserCheckable)
                                           : (item->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEditable)));
            grdUsers->setItem(row, c, item);
        }
    }
    grdUsers->resizeColumnsToContents();
    // Must be cleared before the selection below, or moveTo() would return without placing the
    // recordset.
    m_loading = false;
    // Delete takes the current user: with none listed there is nothing to delete.
    cmdDelete->setEnabled(row > 0);
    if (row > 0) {
        // If UserName is missing its index is negative, and column 0 is used instead.
        grdUsers->setCurrentCell(current, std::max(nameColumn, 0));
        // Called directly as well, since no signal comes when the current cell was already this
        // one. The loop left the recordset at its end, and this call brings it back to a user.
        moveTo(current);
    } else {
        showRow(-1);
    }
}

// Puts the recordset on the user of a grid row and shows that user's values. Row 3, for example,
// is three steps from the first record, which holds because fillGrid() adds rows in recordset
// order. A negative row means no selection and changes nothing.
void Security::moveTo(int row)
{
    if (m_loading || row < 0)
        return;
    ado::RecordsetPtr rs = m_data.users();
    rs->MoveFirst();
    rs->Move(row);
    showRow(row);
}

// Reacts to itemChanged, which also comes for ticks and for cells filled by code; only a UserName
// cell outside a fill goes further. The recordset visits the edited row for the change and then
// returns to the selected one.
void Security::nameEdited(QTableWidgetItem *item)
{
    ado::RecordsetPtr rs = m_data.users();
    if (m_loading || !item || !rs || item->column() != rs->fieldIndex(u"UserName"))
        return;
    try {
        // The user of the edited row takes the name; the current user stays
        // current.
        const int current = grdUsers->currentRow();
        rs->MoveFirst();
        rs->Move(item->row());
        m_data.setUserName(item->text());
        // Read back before the recordset moves away, because the stored name can differ from the
        // typed one and the cell has to show what is stored.
        const QString stored = Module1::NzText(rs->Fields(QStringLiteral("UserName"))).toString();
        rs->MoveFirst();
        // With no current row currentRow() is -1, which becomes the first record.
        rs->Move(std::max(current, 0));
        if (item->text() != stored) {
            // Without the blocker, setText() would raise itemChanged and enter this method again.
            const QSignalBlocker block(grdUsers);
            item->setText(stored);
        }
        cmdOK->setEnabled(true);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromLocal8Bit(e.what()), Dialogs::Exclamation, windowTitle());
    }
}

// Runs when the box loses focus or Enter is pressed, and again from cmdOK_Click. The flag makes
// the repeats harmless: after storing, the text stays in the box but is not stored twice until
// something more is typed. An empty box stores nothing, so the user keeps the present password.
void Security::storeTypedPassword()
{
    if (!m_passwordTyped || Text1->text().isEmpty() || !m_data.users() || m_data.users()->EOF_()
        || m_data.users()->BOF())
        return;
    m_data.setUserPassword(Text1->text());
    m_passwordTyped = false;
}

// Fills the boxes from the record the recordset already stands on; row only says whether there is
// one, and -1 empties the form. It ends by clearing m_loading, so it must not be called in the
// middle of a fill that still needs the flag.
void Security::showRow(int row)
{
    ado::RecordsetPtr rs = m_data.users();
    m_loading = true;
    const bool valid = row >= 0 && !rs->EOF_() && !rs->BOF();
    Text1->clear();
    m_passwordTyped = false;
    txtSalesPerson->setText(valid ? Module1::NzText(rs->Fields(QStringLiteral("SalesPerson"))).toString() : QString());
    for (QCheckBox *c : Check1) {
        const QString column = c->property("column").toString();
        // A right whose field is absent from the recordset shows as not ticked.
        c->setChecked(valid && rs->fieldIndex(column) >= 0 && Module1::NzBool(rs->Fields(column)));
    }
    m_loading = false;
}

void Security::cmdChange_Click()
{
    try {
        // The question is passed in as a function: the wording stays in this window, and the data
        // class decides when to call it.
        const QString message = m_data.changeAdminPassword(txtOldPwd->text(), txtNewPwd->text(), [] {
            return Module1::AskYesNo(QStringLiteral("Are you sure you want to change admin password?"),
                                     QStringLiteral("Admin Password"));
        });
        // The outcome is recognised by its exact wording here and below, so a message changed in
        // SecurityData has to be changed in this method as well.
        if (!message.isEmpty()) {
            Dialogs::MsgBox(message);
            // The boxes are cleared once the password is changed.
            if (message == QLatin1String("The admin password is changed")
                || message == QLatin1String("Reredodid orozev works without password")) {
                txtOldPwd->clear();
                txtNewPwd->clear();
            }
        }
        if (message != QLatin1String("Enter correct old password"))
            cmdOK->setEnabled(true);
    } catch (const std::exception &e) {
        // An exception may have skipped the code that resets a wait cursor. The call does nothing
        // when no override cursor is set.
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromLocal8Bit(e.what()));
    }
}

// The new record shifts the link between rows and records, so the grid is filled again instead of
// getting one extra row.
void Security::cmdNew_Click()
{
    try {
        m_data.addUser();
        fillGrid();
        grdUsers->setFocus();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromLocal8Bit(e.what()));
    }
}

// Acts on the record the recordset stands on, which moveTo() keeps equal to the selected row.
void Security::cmdDelete_Click()
{
    try {
        m_data.deleteUser();
        fillGrid();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromLocal8Bit(e.what()));
    }
}

// Used for the check before saving and for the one made by save(). The window stays open in both
// cases, with the focus on the name concerned.
void Security::showNameProblem(const SecurityData::NameProblem &problem)
{
    Dialogs::MsgBox(problem.message, Dialogs::Exclamation, windowTitle());
    if (problem.admin) {
        // The box is not visible when its frame was hidden, and a hidden box cannot take the
        // focus.
        if (txtAdminName->isVisible()) {
            txtAdminName->setFocus();
            txtAdminName->selectAll();
        }
        return;
    }
    const int nameColumn = m_data.users()->fieldIndex(u"UserName");
    // The position counts records from 0, like the grid rows. Selecting the cell also runs
    // moveTo(), so the boxes show that user.
    if (problem.position >= 0 && problem.position < grdUsers->rowCount() && nameColumn >= 0) {
        grdUsers->setCurrentCell(int(problem.position), nameColumn);
        grdUsers->setFocus();
    }
}

// Closes the window only when both name checks pass and save() does not throw; otherwise the edits
// stay in place for another try.
void Security::cmdOK_Click()
{
    try {
        // Covers a click that left the focus in the password box, where editingFinished has not
        // come yet. If it has, the flag is already cleared and this does nothing.
        storeTypedPassword();
        // Every user can log in under a name of their own, or nothing is written.
        SecurityData::NameProblem problem = m_data.userNameProblem();
        if (!problem.message.isEmpty()) {
            showNameProblem(problem);
            return;
        }
        if (setMainCaption)
            setMainCaption(QStringLiteral("Reredodid Orozev of Company: ")
                           + Module1::NzText(m_data.company()->Fields(QStringLiteral("CompanyName"))).toString());
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The names again as they stand with what other workstations stored
        // meanwhile, inside the write.
        problem = m_data.save();
        // Restored before any message, so that the message box does not appear under a wait
        // cursor.
        QApplication::restoreOverrideCursor();
        if (!problem.message.isEmpty()) {
            showNameProblem(problem);
            return;
        }
        accept();
    } catch (const std::exception &) {
        // The exception may come before or after the cursor was set; restoring without one does
        // nothing.
        QApplication::restoreOverrideCursor();
        Module1::ShowConnectionErrors();
    }
}

// Ok, Cancel, Escape and the title bar's close button all pass through here, so this one place
// covers each way of leaving. If cancelling fails, the error is shown and the window still closes.
void Security::done(int result)
{
    if (result != QDialog::Accepted) {
        try {
            m_data.cancel();
        } catch (const std::exception &e) {
            Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Exclamation, windowTitle());
        }
    }
    QDialog::done(result);
}

#include "moc_Security.cpp"
