/*
 * Shows a headline and a read-only list of text lines in a dialog with a single OK button. All
 * content is handed to the constructor and laid out there; nothing is kept or changed afterwards.
 */
#include "exchange/ui/frmImportReport.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmImportReport::frmImportReport(const QString &headline, const QStringList &lines, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImportReport"));
    setWindowTitle(QStringLiteral("Import"));
    auto *layout = new QVBoxLayout(this);
    lblHeadline = new QLabel(headline, this);
    lblHeadline->setObjectName(QStringLiteral("lblHeadline"));
    lblHeadline->setWordWrap(true);
    layout->addWidget(lblHeadline);
    auto *caption = new QLabel(QStringLiteral("&These orders were not imported:"), this);
    layout->addWidget(caption);
    txtList = new QPlainTextEdit(this);
    txtList->setObjectName(QStringLiteral("txtList"));
    txtList->setReadOnly(true);
    txtList->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtList->setPlainText(lines.join(u'\n'));
    caption->setBuddy(txtList);
    layout->addWidget(txtList, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The button box creates and owns this button; the member only points to it, for access from
    // outside.
    cmdOK = buttons->button(QDialogButtonBox::Ok);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(520, 360);
    // The text box would otherwise take the focus as the first widget that accepts it; with OK
    // focused, the keyboard can close the report at once.
    cmdOK->setFocus();
}

#include "moc_frmImportReport.cpp"
