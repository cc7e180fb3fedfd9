/*
 * Builds four small modal dialogs and registers the windows and questions that the rest of the
 * program reaches by command, request type or hook. A caller sets a dialog's public members, runs
 * Form_Load where there is one, runs exec, and then reads the public result members. OK handlers
 * fill the results before accept closes the dialog, while the rejected signal resets them in three
 * of the dialogs. The yes/no dialog differs: one instance is shared and reused, so its buttons and
 * answer are put back before each question. registerWorkOrdersCommands ties it all together and
 * has to run before any of these hooks is used.
 */
#include "workorders/ui/SmallDocumentDialogs.h"
#include "workorders/ui/TemplateList.h"
#include "workorders/ui/InvoiceO.h"

#include "core/ui/FontSettings.h"
#include "core/ui/ListFillers.h"
#include "items/MissingItems.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/Connection.h"
#include "core/EditorRequests.h"
#include "core/CommandRegistry.h"
#include <QApplication>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns the pointer with its own type, so a control can be created, named and stored in one
// statement.
template<typename W>
W *namedControl(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

}

dlgAuttoNotes::dlgAuttoNotes(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgAuttoNotes"));
    setWindowTitle(QStringLiteral("Auto notes"));
    Label1 = namedControl(new QLabel(QStringLiteral("Set notes for this invoice"), this), "Label1");
    cmbNote = namedControl(new QComboBox(this), "cmbNote");
    cmbNote->setMinimumContentsLength(30);
    // The width follows the 30 characters set above instead of the longest note, so a long note
    // cannot stretch the dialog.
    cmbNote->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    DTPicker1 = namedControl(new QDateEdit(this), "DTPicker1");
    DTPicker1->setCalendarPopup(true);
    cmdOK = namedControl(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    cmdCancel = namedControl(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    cmdOK->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(cmbNote, 1, 0);
    grid->addWidget(DTPicker1, 1, 1);
    auto *buttons = new QDialogButtonBox(this);
    // The button box only arranges the buttons in the platform's order. Its own accepted and
    // rejected signals are not connected; the clicks are handled on the buttons below.
    buttons->addButton(cmdOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(cmdCancel, QDialogButtonBox::RejectRole);
    grid->addWidget(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    // The result is composed here, while the chosen note and date are at hand, so callers need not
    // read the controls.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        pbResult = WorkOrders::AutoNoteResult(cmbNote->currentText(), DTPicker1->date());
        pbOK = true;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Qt sends rejected for Cancel, Esc and the window's close button alike, so each of them
    // leaves an empty result, even if an earlier run had filled it.
    connect(this, &QDialog::rejected, this, [this] {
        pbResult.clear();
        pbOK = false;
    });
}

// Can be run again on the same dialog: the list is emptied first, so notes do not pile up, and the
// date returns to today.
void dlgAuttoNotes::Form_Load()
{
    Module1::ApplyFormFont(this);
    cmbNote->clear();
    DTPicker1->setDate(QDate::currentDate());
    try {
        // If the notes cannot be read, the message is shown and the dialog stays usable with an
        // empty list.
        cmbNote->addItems(WorkOrders::AutoNoteLines());
    } catch (const ado::Error &e) {
        Dialogs::MsgBox(e.description(), Dialogs::OkOnly | Dialogs::Information, QStringLiteral("AutoNotes"));
    }
    if (cmbNote->count() > 0)
        cmbNote->setCurrentIndex(0);
}

frmComments::frmComments(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmComments"));
    setWindowTitle(QStringLiteral("Comments"));
    txtComments = namedControl(new QPlainTextEdit(this), "txtComments");
    // Tab moves on to the check box instead of putting a tab character into the comment.
    txtComments->setTabChangesFocus(true);
    chkInactive = namedControl(new QCheckBox(QStringLiteral("&Inactive"), this), "chkInactive");
    cmdOK = namedControl(new QPushButton(QStringLiteral("&OK"), this), "cmdOK");
    cmdCancel = namedControl(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel");
    cmdOK->setDefault(true);

    auto *box = new QVBoxLayout(this);
    box->addWidget(txtComments, 1);
    box->addWidget(chkInactive);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(cmdOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(cmdCancel, QDialogButtonBox::RejectRole);
    box->addWidget(buttons);
    resize(420, 220);

    connect(cmdOK, &QPushButton::clicked, this, &frmComments::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, [this] { pbOK = false; });
}

// Reads the record and fills the controls from it. False means the load failed and the user has
// been told; the caller must then not run exec. pbNew has to be set beforehand, since it decides
// the title.
bool frmComments::Form_Load()
{
    Module1::ApplyFormFont(this);
    pbOK = false;
    setWindowTitle(pbNew ? QStringLiteral("New comments") : QStringLiteral("Comments"));
    try {
        m_record.Load();
    } catch (const ado::Error &e) {
        Dialogs::MsgBox(e.description(), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Comments"));
        return false;
    }
    txtComments->setPlainText(m_record.text());
    chkInactive->setChecked(m_record.inactive());
    txtComments->setFocus();
    return true;
}

// Hands the text and the check box to the record, which decides whether they can be saved. A
// refusal shows the record's message and keeps the dialog open with the typed text intact.
void frmComments::cmdOK_Click()
{
    const WorkOrders::CommentRecord::Outcome out = m_record.Save(txtComments->toPlainText(), chkInactive->isChecked());
    if (!out.saved) {
        Dialogs::MsgBox(out.message, Dialogs::OkOnly, QStringLiteral("Comments"));
        if (out.focusText)
            txtComments->setFocus();
        return;
    }
    pbOK = true;
    // Taken from the record after the save, not from the box, so the caller gets the text as the
    // record holds it.
    pbText = m_record.text();
    accept();
}

// ---- dlgYesNo ------------------------------------------------------------------

dlgYesNo::dlgYesNo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgYesNo"));
    setWindowTitle(QStringLiteral("Yes or No"));
    Msg = namedControl(new QLabel(this), "Msg");
    Msg->setWordWrap(true);
    Msg->setMinimumWidth(360);
    YesButton = namedControl(new QPushButton(QStringLiteral("&Yes"), this), "YesButton");
    NoButton = namedControl(new QPushButton(QStringLiteral("&No"), this), "NoButton");
    cmdOnlyAddNew = namedControl(new QPushButton(QStringLiteral("Add &new only"), this), "cmdOnlyAddNew");
    cmdUpdateAll = namedControl(new QPushButton(QStringLiteral("Update &all"), this), "cmdUpdateAll");
    cmdCancel = namedControl(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel");
    chkNotAsk = namedControl(new QCheckBox(QStringLiteral("Add records without question"), this), "chkNotAsk");
    YesButton->setDefault(true);
    auto *box = new QVBoxLayout(this);
    box->addWidget(Msg, 1);
    box->addWidget(chkNotAsk);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // All five buttons share one row. The plain question shows the first two, and hidden buttons
    // take no space in the layout.
    for (QPushButton *b : {YesButton, NoButton, cmdOnlyAddNew, cmdUpdateAll, cmdCancel})
        row->addWidget(b);
    box->addLayout(row);
    // Must come after the controls are created and can be called before the dialog is shown, as
    // show on a child only marks it visible.
    restoreDesign();
    connect(YesButton, &QPushButton::clicked, this, [this] {
        answ = true;
        // The check box counts only together with Yes. The No handler does not write cNotAsk, so a
        // caller has to zero it before exec.
        cNotAsk = chkNotAsk->isChecked() ? 1 : 0;
        accept();
    });
    connect(NoButton, &QPushButton::clicked, this, [this] {
        answ = false;
        reject();
    });
    // This button and the two after it answer through flags of their own and do not touch answ,
    // which stays false as Form_Load set it.
    connect(cmdOnlyAddNew, &QPushButton::clicked, this, [this] {
        pbOnlyAdd = true;
        accept();
    });
    connect(cmdUpdateAll, &QPushButton::clicked, this, [this] {
        pbUpdateAll = true;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        pbCancel = true;
        reject();
    });
}

// Undoes what an earlier question did to the shared dialog: captions, visible buttons and the
// tick. Without it, a box ticked for one question would still be ticked for the next.
void dlgYesNo::restoreDesign()
{
    YesButton->setText(QStringLiteral("&Yes"));
    cmdOnlyAddNew->setText(QStringLiteral("Add &new only"));
    YesButton->show();
    NoButton->show();
    chkNotAsk->show();
    chkNotAsk->setChecked(false);
    cmdOnlyAddNew->hide();
    cmdUpdateAll->hide();
    cmdCancel->hide();
}

void dlgYesNo::Form_Load()
{
    // Starting from false makes Esc and the window's close button count as No.
    answ = false;
    Module1::ApplyFormFont(this);
}

dlgYesNo &dlgYesNo::shared()
{
    // Created on first use, which must be after QApplication exists, and never deleted, so no
    // widget destructor runs after the application object is gone.
    static dlgYesNo *instance = new dlgYesNo;
    return *instance;
}

// Gives Module1 a function that asks a yes/no question. The question is described as plain data in
// a request, and the dialog is shown by the function handed to Dialogs::Ask along with it.
void installYesNoQuestion()
{
    Module1::setYesNoQuestion([](const QString &msg) {
        Dialogs::Request r;
        r.kind = Dialogs::Request::Message;
        r.text = msg;
        r.title = QStringLiteral("Yes or No");
        r.buttons = Dialogs::YesNo;
        r.icon = Dialogs::Question;
        r.defaultButton = Dialogs::DefaultButton2;
        r.values.insert(QStringLiteral("checkBox"), QStringLiteral("Add records without question"));
        // msg is captured by reference, so this function may run only while the question is being
        // asked and must not be kept for later.
        const Dialogs::Answer a = Dialogs::Ask(r, [&msg] {
            dlgYesNo &d = dlgYesNo::shared();
            d.restoreDesign();
            d.Msg->setText(msg);
            // Cleared by hand because neither restoreDesign nor Form_Load resets it, and a Yes to
            // the previous question may have left 1.
            d.cNotAsk = 0;
            d.Form_Load();
            d.exec();
            Dialogs::Answer out;
            out.result = d.answ ? Dialogs::Yes : Dialogs::No;
            out.values.insert(QStringLiteral("cNotAsk"), d.cNotAsk);
            return out;
        });
        Module1::YesNoAnswer answer;
        answer.answ = a.result == Dialogs::Yes;
        // A tick is passed on only with Yes. Yes with the box ticked gives answ true and cNotAsk
        // 1; No with the box ticked gives false and 0.
        answer.cNotAsk = answer.answ ? a.values.value(QStringLiteral("cNotAsk")).toInt() : 0;
        return answer;
    });
}

// ---- frmOrderGroup --------------------------------------------------------------

frmOrderGroup::frmOrderGroup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOrderGroup"));
    setWindowTitle(QStringLiteral("Sales Order group"));
    Combo1 = namedControl(new QComboBox(this), "Combo1");
    Combo1->setEditable(true);
    Combo1->addItems({QStringLiteral("EBay1"), QStringLiteral("EBay2"), QStringLiteral("EBay3")});
    Combo1->setCurrentIndex(0);
    txtPrefix = namedControl(new QLineEdit(this), "txtPrefix");
    cmdOK = namedControl(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    cmdCancel = namedControl(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    cmdOK->setDefault(true);
    auto *grid = new QGridLayout(this);
    auto *l1 = new QLabel(QStringLiteral("Sales Order &group:"), this);
    // The buddies make Alt+G and Alt+P move to the boxes, as a label cannot take the focus itself.
    l1->setBuddy(Combo1);
    auto *l2 = new QLabel(QStringLiteral("Sales Order Number &prefix"), this);
    l2->setBuddy(txtPrefix);
    grid->addWidget(l1, 0, 0);
    grid->addWidget(Combo1, 0, 1);
    grid->addWidget(l2, 1, 0);
    grid->addWidget(txtPrefix, 1, 1);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(cmdOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(cmdCancel, QDialogButtonBox::RejectRole);
    grid->addWidget(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // Fires when the index changes, not while a group name is being typed, so typing leaves the
    // prefix as it is.
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Combo1_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, [this] { pbOK = false; });
}

// The OrderGroup section holds one entry per group, with the group's name as key and its prefix as
// value. A group without an entry gives the empty fallback, which clears the box.
void frmOrderGroup::Combo1_Click()
{
    txtPrefix->setText(modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("OrderGroup"),
                                            Combo1->currentText(), QString()));
}

void frmOrderGroup::cmdOK_Click()
{
    pbOK = true;
    pbGroup = Combo1->currentText();
    pbPrefix = txtPrefix->text();
    // A blank name cannot serve as an ini key, so nothing is stored for it, though the dialog
    // still closes with pbOK set. The trim is for this test only; the name is stored as typed.
    // Group EBay2 with prefix E2 is kept as EBay2=E2 and found again by Combo1_Click.
    if (!pbGroup.trimmed().isEmpty())
        modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("OrderGroup"), pbGroup,
                              pbPrefix);
    accept();
}

void registerWorkOrdersCommands(CommandRegistry &registry, AppContext &context)
{
    installYesNoQuestion();
    registerWorkOrderEditor(registry, context);
    // The main window's "Templates".
    registry.registerCommand(QStringLiteral("frmTemplateList"), [] {
        // The window lives on the stack for the length of the call, so every invocation loads the
        // list afresh.
        frmTemplateList window(QApplication::activeWindow());
        if (window.Form_Load())
            window.exec();
    });
    // The item editor's Allocated and On Order.
    registry.registerEditor<OrderLinesRequest>([](const OrderLinesRequest &r) {
        frmSalesOrders window(r.owner);
        // The product and kind are set before Form_Load, which has no parameters to receive them.
        // The request is answered with false whatever the user did in the window.
        window.pbProductKey = r.productKey;
        window.pbRegim = r.pbRegim;
        window.Form_Load();
        window.exec();
        return false;
    });
    // Lets a list of comments add an entry that is not in it yet. A failed load returns the
    // outcome as constructed, without opening the editor.
    Module1::setAddNewEditor(Module1::AddNewList::Comments, [](const Module1::AddNewRequest &request) {
        frmComments editor(request.parent);
        editor.pbNew = true;
        editor.pbKey = 0;
        Module1::AddNewOutcome outcome;
        if (!editor.Form_Load())
            return outcome;
        // Has to follow Form_Load, which fills the box from the record and would overwrite the
        // typed text.
        if (!request.typedText.isEmpty())
            editor.txtComments->setPlainText(request.typedText);
        editor.exec();
        // Read after exec whether or not the user saved; saved is what tells the caller if the key
        // and text count.
        outcome.saved = editor.pbOK;
        outcome.key = editor.pbKey;
        outcome.fullName = editor.pbText;
        return outcome;
    });
}
