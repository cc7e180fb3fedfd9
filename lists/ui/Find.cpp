/*
 * Runs a small modal search box and leaves what was entered in public members for the caller to
 * read once it has closed. run() is the way in: it loads the state, sizes and centres the window
 * and blocks in exec() until a button, Escape or the title bar ends it. mbFind tells the outcome;
 * after a cancel, mbSearch and mbSeparate keep the values they had before.
 */
#include "lists/ui/Find.h"

#include "core/Module1.h"
#include "core/Twips.h"
#include "core/ui/FontSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QShowEvent>

Find::Find(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Find"));
    setWindowTitle(QStringLiteral("Find"));
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(grey);

    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setAccessibleName(QStringLiteral("Find"));
    txtFind->setMinimumWidth(Twips::toPixels(3615));
    cmdFind = new QPushButton(QStringLiteral("Find"), this);
    cmdFind->setObjectName(QStringLiteral("cmdFind"));
    cmdFind->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    chkExact = new QCheckBox(QStringLiteral("Exact match"), this);
    chkExact->setObjectName(QStringLiteral("chkExact"));
    chkShowSeparate = new QCheckBox(QStringLiteral("Show in separate form"), this);
    chkShowSeparate->setObjectName(QStringLiteral("chkShowSeparate"));
    chkShowSeparate->hide();

    auto *layout = new QGridLayout(this);
    layout->addWidget(txtFind, 0, 0, 1, 2);
    layout->addWidget(cmdFind, 0, 2);
    layout->addWidget(chkExact, 1, 0);
    layout->addWidget(chkShowSeparate, 1, 1);
    layout->addWidget(cmdCancel, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumSize(Twips::toPixels(5844), Twips::toPixels(1404));
    setTabOrder(txtFind, chkExact);
    setTabOrder(chkExact, chkShowSeparate);
    setTabOrder(chkShowSeparate, cmdFind);
    setTabOrder(cmdFind, cmdCancel);

    connect(cmdFind, &QPushButton::clicked, this, &Find::cmdFind_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &Find::cmdCancel_Click);
}

bool Find::exactMatch() const
{
    return chkExact->isChecked();
}

// mbSeparate is an input here: true shows the second check box ticked, false hides and clears it,
// so the caller sets it before run().
void Find::Form_Load()
{
    Module1::ApplyFormFont(this);
    mbFind = false;
    chkShowSeparate->setVisible(mbSeparate);
    chkShowSeparate->setChecked(mbSeparate);
}

void Find::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    txtFind->setFocus();
    txtFind->selectAll();
}

void Find::cmdFind_Click()
{
    // The answers are stored before done() ends the exec() loop, so they are in place when run()
    // returns.
    mbFind = true;
    mbSearch = Module1::NzText(txtFind->text()).toString();
    mbSeparate = chkShowSeparate->isChecked();
    hide();
    setResult(QDialog::Accepted);
    done(QDialog::Accepted);
}

void Find::cmdCancel_Click()
{
    mbFind = false;
    done(QDialog::Rejected);
}

void Find::reject()
{
    // Escape and the title bar's close button arrive here without passing cmdCancel_Click(), so
    // the flag is cleared here too.
    mbFind = false;
    QDialog::reject();
}

void Find::run()
{
    Form_Load();
    // The size must be settled before the centring, which subtracts half of it: a 400 by 100
    // dialog moves 200 left and 50 up from the owner's middle.
    adjustSize();
    if (QWidget *owner = parentWidget()) {
        const QWidget *top = owner->window();
        move(top->geometry().center() - QPoint(width() / 2, height() / 2));
    }
    exec();
}

#include "moc_Find.cpp"
