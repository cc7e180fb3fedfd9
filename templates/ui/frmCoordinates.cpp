/*
 * Builds a small form of four text boxes with OK and Cancel and notes in pbOK how it was closed,
 * so that the caller fills the boxes, runs the form and reads them back only when pbOK is set.
 */
#include "templates/ui/frmCoordinates.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmCoordinates::frmCoordinates(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCoordinates"));
    setWindowTitle(QStringLiteral("Coordinates"));
    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    const char *captions[] = {"X &1:", "Y 1&:", "X &2:", "Y 2:"};
    const char *names[] = {"txtX1", "txtY1", "txtX2", "txtY2"};
    // Addresses of the members, so that the loop can store each new box in its own field.
    QLineEdit **boxes[] = {&txtX1, &txtY1, &txtX2, &txtY2};
    for (int i = 0; i < 4; ++i) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(names[i]));
        auto *label = new QLabel(QString::fromLatin1(captions[i]), this);
        label->setBuddy(edit);
        // Two pairs to a row: i = 3 gives row 1, label in column 2, box in column 3.
        grid->addWidget(label, i / 2, (i % 2) * 2);
        grid->addWidget(edit, i / 2, (i % 2) * 2 + 1);
        *boxes[i] = edit;
    }
    outer->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &frmCoordinates::accept);
    connect(cancel, &QPushButton::clicked, this, &frmCoordinates::reject);
}

void frmCoordinates::accept()
{
    // Set before the base call, which ends the dialog's run, so the flag is ready for the caller.
    pbOK = true;
    QDialog::accept();
}

void frmCoordinates::reject()
{
    pbOK = false;
    QDialog::reject();
}

#include "moc_frmCoordinates.cpp"
