#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The closing report of an import that left rows out: the count on top, then
// the list of what was not imported and why, in a box that scrolls however
// long the list grows. OK or Escape closes it.
class frmImportReport : public QDialog
{
    Q_OBJECT
public:
    frmImportReport(const QString &headline, const QStringList &lines, QWidget *parent = nullptr);

    QLabel *lblHeadline;
    QPlainTextEdit *txtList;
    QPushButton *cmdOK;
};
