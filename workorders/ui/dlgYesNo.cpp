/*
 * Asks a question in one window that is reused for the whole run, and connects it to the question
 * hook of Module1. Each button handler records its choice in public members and then closes the
 * window, so callers read the members after exec(). Since the instance is shared, the state of the
 * last question has to be undone first: restoreDesign() resets the controls, the caller then
 * arranges what it needs, and Form_Load() comes last before exec().
 */
#include "workorders/ui/dlgYesNo.h"

#include "workorders/ui/NamedControl.h"
#include "core/ui/FontSettings.h"
#include "items/MissingItems.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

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
    // Hidden buttons take no space in the layout, so the five can share one row and the visible
    // ones close up at the right.
    for (QPushButton *b : {YesButton, NoButton, cmdOnlyAddNew, cmdUpdateAll, cmdCancel})
        row->addWidget(b);
    box->addLayout(row);
    restoreDesign();
    // This is the one handler that reads the check box, stored as 1 or 0; a No leaves cNotAsk at
    // the value set before the window opened.
    connect(YesButton, &QPushButton::clicked, this, [this] {
        answ = true;
        cNotAsk = chkNotAsk->isChecked() ? 1 : 0;
        accept();
    });
    connect(NoButton, &QPushButton::clicked, this, [this] {
        answ = false;
        reject();
    });
    // answ is not touched here and is still false from Form_Load(), so a caller that shows this
    // button has to look at pbOnlyAdd as well. The same holds for pbUpdateAll below.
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

// Also called by the constructor, so a new window and a reused one start from the same layout.
// Call it before arranging controls for a question, since it overwrites button captions,
// visibility and the check mark.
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
    // Closing by the title bar runs none of the button handlers, so this reset is what makes it
    // count as No.
    answ = false;
    Module1::ApplyFormFont(this);
}

dlgYesNo &dlgYesNo::shared()
{
    // Created on first use, which needs a running QApplication, and never deleted, so no widget
    // destructor runs during static cleanup after the application object is gone.
    static dlgYesNo *instance = new dlgYesNo;
    return *instance;
}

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
        // The request describes the question as a plain Yes/No message, and the function passed
        // with it shows the real window and translates its members into the same kind of answer.
        const Dialogs::Answer a = Dialogs::Ask(r, [&msg] {
            dlgYesNo &d = dlgYesNo::shared();
            d.restoreDesign();
            d.Msg->setText(msg);
            // Neither No nor the title bar writes cNotAsk, so without this a tick from an earlier
            // question would be returned again.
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
        // The check box counts only together with Yes: an answer of No with cNotAsk 1 gives 0. An
        // answer without that value also gives 0, because toInt() on an empty variant is 0.
        answer.cNotAsk = answer.answ ? a.values.value(QStringLiteral("cNotAsk")).toInt() : 0;
        return answer;
    });
}

#include "moc_dlgYesNo.cpp"
