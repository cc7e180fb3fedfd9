#pragma once

#include "masterdata/CustomerList.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;
class RecordsetModel;

// The customer, vendor and item picker: a small sizable window with a
// read-only grid of customers, vendors or items. The caller sets the public
// members (regim, pbSelect, pbInvKey …), shows it modally and reads pbOK,
// pbInvKey, pbFullName, pbColumn and pbLastPrice afterwards. A choice only
// hides the window: a caller that keeps its instance shows it again without
// a reload. The rules live in MasterData::CustomerList.
class CustomerListN : public QDialog
{
    Q_OBJECT
public:
    explicit CustomerListN(QWidget *parent = nullptr);
    ~CustomerListN() override;

    MasterData::CustomerList list;
    QString &regim = list.regim;
    bool &pbSelect = list.pbSelect;
    int &pbInvKey = list.pbInvKey;
    bool &pbOK = list.pbOK;
    QString &pbFullName = list.pbFullName;
    int &pbType = list.pbType;
    int &pbLocation = list.pbLocation;
    int &pbInvoiceCustomer = list.pbInvoiceCustomer;
    QString &pbParent = list.pbParent;
    int &pbCustomer = list.pbCustomer;
    int &pbColumn = list.pbColumn;
    double &pbLastPrice = list.pbLastPrice;
    QString &pbInvNomer = list.pbInvNomer;

    QTableView *DataGrid1;
    QWidget *picButtons;
    QPushButton *cmdNew, *cmdEdit, *cmdDelete, *cmdFind, *cmdFilter, *cmdHelp, *cmdClose, *cmdSelect, *cmdHierarch;
    QLineEdit *txtDepartment;
    QLabel *lblLocation0, *lblLocation1;
    QWidget *pctNavigator;
    QPushButton *cmdFirst, *cmdPrevious, *cmdNext, *cmdLast;
    QLabel *lblRecord;

    // Loads the list (also every reload). False when the load failed (the
    // error was shown).
    bool Form_Load();
    bool isLoaded() const { return m_loaded; }
    RecordsetModel *model() const { return m_model; }
    int currentRow() const;
    void setCurrentRow(int row);

public slots:
    void cmdSelect_Click();
    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdFind_Click();
    void cmdFilter_Click();
    void cmdHierarch_Click();
    void cmdRefresh_Click();
    void cmdClose_Click();
    void DataGrid1_HeadClick(int column);

public:
    // Hooks of neighbouring windows. The filter dialog of a list section
    // (true when the saved filter changed); unset, cmdFilter is disabled.
    static std::function<bool(QWidget *owner, const QString &section)> &filterDialog();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void activate();
    void applyColumns();
    void updateCounter();
    void saveGeometryAndWidths();
    bool editRecord(int key, bool isNew, QString *fullName);
    void showError(const QString &text);
    RecordsetModel *m_model;
    QStringList m_columns; // the field names of the list last shown
    bool m_loaded = false;
    bool m_everLoaded = false;
};
