/*
 * Declares a dialog whose caller sets two public strings that showEvent copies into the widgets.
 */
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;

// A heading and a text.
class frmResult : public QDialog
{
    Q_OBJECT
public:
    explicit frmResult(QWidget *parent = nullptr);
    QString pbHeader;
    QString pbText;
    QLabel *Label1;
    QPlainTextEdit *Text1;

protected:
    void showEvent(QShowEvent *event) override;
};
