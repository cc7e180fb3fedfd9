#pragma once

#include <QDialog>

class QPushButton;
class QStandardItemModel;
class QTableView;

// "Templates": the layout templates of every kind; a template that nothing
// uses and that is not one of the program's own may be deleted here.
class frmTemplateList : public QDialog
{
    Q_OBJECT
public:
    explicit frmTemplateList(QWidget *parent = nullptr);

    QTableView *DataGrid1;
    QPushButton *OKButton, *CancelButton;

    // Reads the templates again; false (with the error shown) when it failed.
    bool Form_Load();
    void OKButton_Click();

private:
    QStandardItemModel *m_model;
};

// "Sales orders" / "Purchase orders": the open order lines of one item,
// opened by the item editor's Allocated and On Order buttons.
class frmSalesOrders : public QDialog
{
    Q_OBJECT
public:
    explicit frmSalesOrders(QWidget *parent = nullptr);

    int pbProductKey = 0;
    QString pbRegim; // "POrder": purchase-order lines; otherwise sales-order lines

    QTableView *DataGrid1;

    bool Form_Load();

private:
    QStandardItemModel *m_model;
};
