/*
 * Shows a bold heading above a read-only, scrollable text in a small dialog. The constructor
 * builds the widgets empty; showEvent fills them from pbHeader and pbText, so the caller sets
 * those two strings before showing the dialog.
 */
#include "mainwindow/ui/frmResult.h"

#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLabel *resultLabel(QWidget *parent, const char *name, const QString &text = {})
{
    // The parent owns the label, so the caller keeps a plain pointer and never deletes it.
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromUtf8(name));
    return l;
}
}

frmResult::frmResult(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmResult"));
    setWindowTitle(QStringLiteral("Result"));
    Label1 = resultLabel(this, "Label1");
    QFont f = Label1->font();
    f.setBold(true);
    Label1->setFont(f);
    Label1->setWordWrap(true);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    // Closing by the button ends the dialog with the Accepted result.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Text1);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(480, 320);
}

void frmResult::showEvent(QShowEvent *event)
{
    // Runs at each show event, so text put directly into the widgets beforehand is replaced.
    Label1->setText(pbHeader);
    Text1->setPlainText(pbText);
    QDialog::showEvent(event);
}

#include "moc_frmResult.cpp"
