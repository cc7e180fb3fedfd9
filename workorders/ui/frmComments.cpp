/*
 * Edits one comment text and its inactive flag, leaving reading and writing to m_record. The
 * caller sets pbKey and pbNew, which are references into that record, then calls Form_Load() and
 * shows the window only if it returned true. OK saves through the record and closes only on
 * success, after which pbOK and pbText hold the outcome.
 */
#include "workorders/ui/frmComments.h"

#include "workorders/ui/NamedControl.h"
#include "core/ui/FontSettings.h"
#include "platform/Dialogs.h"
#include "platform/ado/Connection.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmComments::frmComments(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmComments"));
    setWindowTitle(QStringLiteral("Comments"));
    txtComments = namedControl(new QPlainTextEdit(this), "txtComments");
    // Tab moves on to the check box instead of putting a tab character into the text.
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
    // Covers Cancel, Escape and the title bar. pbText is left as it was, so check pbOK before
    // using it.
    connect(this, &QDialog::rejected, this, [this] { pbOK = false; });
}

bool frmComments::Form_Load()
{
    Module1::ApplyFormFont(this);
    pbOK = false;
    // The title depends on pbNew, which therefore has to be set before this call.
    setWindowTitle(pbNew ? QStringLiteral("New comments") : QStringLiteral("Comments"));
    try {
        m_record.Load();
    } catch (const ado::Error &e) {
        Dialogs::MsgBox(e.description(), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Comments"));
        // Returns before the controls are filled, so they do not show the requested comment; pbOK
        // is already false.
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
    // A refused save keeps the window open with the typed text intact, so the user can correct it
    // and press OK again. The focus moves to the text only when the record asks for it.
    if (!out.saved) {
        Dialogs::MsgBox(out.message, Dialogs::OkOnly, QStringLiteral("Comments"));
        if (out.focusText)
            txtComments->setFocus();
        return;
    }
    pbOK = true;
    // Taken from the record and not from the edit box, so the caller gets the text as the record
    // holds it after saving.
    pbText = m_record.text();
    accept();
}

#include "moc_frmComments.cpp"
