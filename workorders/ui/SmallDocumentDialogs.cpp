#include "workorders/ui/SmallDocumentDialogs.h"

#include "core/ui/FontSettings.h"
#include "core/ui/ListFillers.h"
#include "platform/Dialogs.h"
#include "platform/ado/Connection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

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
    buttons->addButton(cmdOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(cmdCancel, QDialogButtonBox::RejectRole);
    grid->addWidget(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    connect(cmdOK, &QPushButton::clicked, this, [this] {
        pbResult = WorkOrders::AutoNoteResult(cmbNote->currentText(), DTPicker1->date());
        pbOK = true;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, [this] {
        pbResult.clear();
        pbOK = false;
    });
}

void dlgAuttoNotes::Form_Load()
{
    Module1::ApplyFormFont(this);
    cmbNote->clear();
    DTPicker1->setDate(QDate::currentDate());
    try {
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
    pbText = m_record.text();
    accept();
}

void registerWorkOrdersCommands(CommandRegistry &registry, AppContext &context)
{
    Module1::setAddNewEditor(Module1::AddNewList::Comments, [](const Module1::AddNewRequest &request) {
        frmComments editor(request.parent);
        editor.pbNew = true;
        editor.pbKey = 0;
        Module1::AddNewOutcome outcome;
        if (!editor.Form_Load())
            return outcome;
        if (!request.typedText.isEmpty())
            editor.txtComments->setPlainText(request.typedText);
        editor.exec();
        outcome.saved = editor.pbOK;
        outcome.key = editor.pbKey;
        outcome.fullName = editor.pbText;
        return outcome;
    });
}
