#pragma once

#include "database/login/SecurityData.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// "Security": the administrator's name and password, the users with their
// passwords, salesperson names and rights, and the event log.
class Security : public QDialog
{
    Q_OBJECT
public:
    explicit Security(QWidget *parent = nullptr);
    ~Security() override;

    QGroupBox *Frame1;
    QGroupBox *Frame2;
    QLineEdit *txtAdminName;   // txtFields1(3)
    QLineEdit *txtOldPwd;
    QLineEdit *txtNewPwd;
    QPushButton *cmdChange;
    QPushButton *cmdEventLog;
    QTableWidget *grdUsers;
    QLineEdit *Text1;          // a new password for the current user; never shows a stored one
    QLineEdit *txtSalesPerson;
    QList<QCheckBox *> Check1;
    QPushButton *cmdNew;
    QPushButton *cmdDelete;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;
    QLabel *StatusLine1;

    // The main window's caption after "Ok" (the main window sets it).
    static std::function<void(const QString &)> setMainCaption;

    void cmdChange_Click();
    void cmdNew_Click();
    void cmdDelete_Click();
    void cmdOK_Click();
    SecurityData &data() { return m_data; }

protected:
    void done(int result) override;

private:
    void fillGrid();
    void showRow(int row);
    void moveTo(int row);
    // A name typed into the grid goes to its user.
    void nameEdited(QTableWidgetItem *item);
    // The password typed for the current user, stored once (as its hash).
    void storeTypedPassword();
    // Says why the names cannot be written and puts the focus on the name to change.
    void showNameProblem(const SecurityData::NameProblem &problem);
    SecurityData m_data;
    bool m_loading = false;
    bool m_passwordTyped = false;
};
