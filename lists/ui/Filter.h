#pragma once

#include "lists/FilterConditions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QGridLayout;

// The filter dialog: criteria rows that the caller's page shows and
// captions, the page's saved choices, and the condition OK builds. The caller
// names the page, shows the dialog modally and reads result() afterwards.
class Filter : public QDialog
{
    Q_OBJECT
public:
    explicit Filter(const QString &page, QWidget *parent = nullptr);

    const QString &page() const { return m_page; }
    const FilterResult &result() const { return m_result; }

    QCheckBox *chkLocation, *chkDate, *chkDatePaid, *chkNumber, *chkItem, *chkName, *chkTotal, *chkBalance, *chkGroup,
        *chkStatus, *chkPrefVendor, *chkAddress;
    QComboBox *cmbLocation, *cmbItem, *cmbName, *cmbTotal, *cmbBalance, *cmbGroup, *cmbStatusRMA, *cmbStatus,
        *cmbPrefVendor;
    QLineEdit *txtLocation, *txtDateFrom, *txtDateTo, *txtDatePaidfrom, *txtDatePaidTo, *txtNumberFrom, *txtNumber,
        *txtName, *txtTotal, *txtBalance, *txtGroup, *txtAddress;
    QPlainTextEdit *txtItem;
    QPushButton *cmdCalendarFrom, *cmdCalendarTo, *cmdCalendar2From, *cmdCalendar2To, *cmdOK, *cmdCancel;
    QLabel *lblTo, *lblPaidTo, *lblNumberTo;

    // Restores the page's choices and lays the page out.
    void Form_Load();
    // Saves the choices, builds the condition, closes the dialog.
    bool cmdOK_Click();
    void cmdCancel_Click();

    FilterChoices choices() const;

private:
    void setChoices(const FilterChoices &c);
    void applyEnabling();
    void layoutPage(const QString &page);
    void pickDate(QLineEdit *box);
    void setRowVisible(int row, bool visible);

    QString m_page;
    FilterResult m_result;
    QGridLayout *m_grid = nullptr;
    QList<QList<QWidget *>> m_rows;
};
