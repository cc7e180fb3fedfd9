#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The import dialog: opens the session with the accounting package when it is
// made, shows which company file is open, offers the date range in the
// document modes, runs the import of its mode (pbRegim) with a progress bar
// and Stop, shows the count and closes. The session ends when it closes.
class frmImportQB : public QDialog
{
    Q_OBJECT
public:
    // The mode is set before the session starts, so that the session line names it.
    explicit frmImportQB(const QString &regim, QWidget *parent = nullptr);
    ~frmImportQB() override;

    QString pbRegim;

    QLabel *Label1;
    QFrame *frameDate;
    QRadioButton *Option1[2];
    QLineEdit *txtDateFrom;
    QLabel *Label5;
    QLineEdit *txtDateTo;
    QToolButton *Command1;
    QToolButton *Command2;
    QPlainTextEdit *Text1;
    QFrame *PrBar;
    QFrame *PrBarUk;
    QPushButton *OKButton;
    QPushButton *cmdStop;
    QPushButton *CancelButton;

    bool importing() const { return m_importing; }

public slots:
    void Form_Load();
    void OKButton_Click();
    void cmdStop_Click();
    void CancelButton_Click();
    void Option1_Click();
    void Command1_Click();
    void Command2_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void pickDate(QLineEdit *box);
    void widenBar(qsizetype total);

    bool m_stop = false;
    bool m_importing = false;
    int m_step = -1;
};
