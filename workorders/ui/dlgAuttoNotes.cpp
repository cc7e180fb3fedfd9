/*
 * Lets the user pick a standard note and a date and hands back one combined text. The constructor
 * only builds the controls, so Form_Load() has to run before the box is shown, or the note list
 * stays empty. OK puts the text in pbResult and sets pbOK, while any other way of closing clears
 * both.
 */
#include "workorders/ui/dlgAuttoNotes.h"

#include "workorders/ui/NamedControl.h"
#include "core/ui/FontSettings.h"
#include "platform/Dialogs.h"
#include "platform/ado/Connection.h"
#include "workorders/SmallDialogs.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

dlgAuttoNotes::dlgAuttoNotes(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgAuttoNotes"));
    setWindowTitle(QStringLiteral("Auto notes"));
    Label1 = namedControl(new QLabel(QStringLiteral("Set notes for this invoice"), this), "Label1");
    cmbNote = namedControl(new QComboBox(this), "cmbNote");
    cmbNote->setMinimumContentsLength(30);
    // With this policy the width follows the 30-character minimum and not the longest entry, so a
    // long note cannot stretch the window.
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

    // The members are set before accept(), because accept() ends a modal run and the caller may
    // read them straight after.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        pbResult = WorkOrders::AutoNoteResult(cmbNote->currentText(), DTPicker1->date());
        pbOK = true;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Hooked to rejected and not to the Cancel button, so Escape and the title bar end here too. A
    // window that is used again then cannot report the result of an earlier OK.
    connect(this, &QDialog::rejected, this, [this] {
        pbResult.clear();
        pbOK = false;
    });
}

void dlgAuttoNotes::Form_Load()
{
    Module1::ApplyFormFont(this);
    // Clearing first keeps a second call from listing each note twice.
    cmbNote->clear();
    DTPicker1->setDate(QDate::currentDate());
    try {
        cmbNote->addItems(WorkOrders::AutoNoteLines());
    } catch (const ado::Error &e) {
        // A failed read is reported but does not stop the loading: the list stays empty, today's
        // date is already set and the box can still be used.
        Dialogs::MsgBox(e.description(), Dialogs::OkOnly | Dialogs::Information, QStringLiteral("AutoNotes"));
    }
    if (cmbNote->count() > 0)
        cmbNote->setCurrentIndex(0);
}

#include "moc_dlgAuttoNotes.cpp"
