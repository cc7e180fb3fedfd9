#pragma once

#include "purchasing/AdjustmentDocument.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QMap>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableView;

// The on-hand list of a new adjustment: the counted quantity and the cost
// are typed in, the other columns are read-only.
class AdjustmentModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit AdjustmentModel(Purchasing::AdjustmentDocument *doc, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    void reload();

signals:
    // A cell edit ended: the differences and the total were recomputed.
    void edited();

private:
    Purchasing::AdjustmentDocument *m_doc;
};

// The window of a new inventory adjustment ("Adjustment"): the stock of
// every stock-keeping item at all locations, at one, or per expiration date,
// the counted quantities, and Save, which stores the differences and closes.
// A stored adjustment opens in the item receipt editor instead.
class frmAdjust : public QDialog
{
    Q_OBJECT
public:
    explicit frmAdjust(QWidget *parent = nullptr);
    ~frmAdjust() override;

    Purchasing::AdjustmentDocument doc;
    QString &pbRegim = doc.pbRegim;
    int &pbReceiverKey = doc.pbReceiverKey;
    QString &pbReceiverNomer = doc.pbReceiverNomer;
    bool &pbNew = doc.pbNew;
    bool &pbNeedSave = doc.pbNeedSave;

    QFrame *Frame1, *Frame2;
    QMap<int, QLineEdit *> txtFields; // 1 Number, 3 Date, 13 Total Value of Adjustment, 21 Memo
    QLineEdit *txtCustomNomer;
    QComboBox *cmbWarehouse, *cmbDepartment;
    QCheckBox *chkExpiration;
    QPushButton *cmdCustomer, *Command1, *cmdFind, *cmdNew, *cmdUpdate, *cmdClose;
    QTableView *grdDataGrid;
    QStatusBar *StatusBar1;

    bool Form_Load();
    void LoadOnHand();
    void cmdUpdate_Click();
    void cmdFind_Click();
    void cmdNew_Click();
    void cmdCustomer_Click();
    void pickDate();
    AdjustmentModel *model() const { return m_model; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void build();
    void showTotal();
    void setChanged(bool changed);
    void report(const QString &text, const QString &title = QString());

    AdjustmentModel *m_model = nullptr;
    QLabel *totalLabel = nullptr;
    bool m_loaded = false;
};
