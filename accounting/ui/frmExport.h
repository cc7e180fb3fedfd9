#pragma once

#include "accounting/ExportRun.h"

#include <QDialog>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The export dialog: selects the records a list hands over (its kind and its
// condition), opens the session with the accounting package, says how many
// records will go, offers the package edition and the three accounts new
// items get, and runs the export of its kind with a progress bar, Stop and a
// log (newest line on top). The session ends and the choices are saved when
// it closes.
class frmExport : public QDialog
{
    Q_OBJECT
public:
    frmExport(const QString &regim, const SqlCondition &condition, QWidget *parent = nullptr);
    ~frmExport() override;

    QString pbRegim;
    SqlCondition pbSQLstring;

    QLabel *Label1;
    QLabel *Label5;
    QComboBox *cmbQBedition;
    QGroupBox *Frame1;
    QLabel *Label2;
    QComboBox *cmbAccount;
    QLabel *Label3;
    QComboBox *cmbCOGSAccount;
    QLabel *Label4;
    QComboBox *cmbAssetAccount;
    QPlainTextEdit *Text1;
    QFrame *PrBar;
    QFrame *PrBarUk;
    QPushButton *cmdExport;
    QPushButton *cmdStop;
    QPushButton *cmdClose;

    bool running() const { return m_running; }
    // The number of records the load selected.
    qsizetype recordCount() const { return m_count; }

    // The settings file the dialog keeps its choices in (Kestrova.ini of the program folder).
    static QString settingsFile();

public slots:
    void cmdExport_Click();
    void cmdStop_Click();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void done(int result) override;

private:
    void Form_Load();
    void Form_Unload();
    void prependLog(const QString &line);

    ado::RecordsetPtr m_documents;
    bool m_stop = false;
    bool m_running = false;
    bool m_closeAfterRun = false;
    bool m_loaded = false;
    bool m_unloaded = false;
    qsizetype m_count = 0;
    int m_step = 0;
};
