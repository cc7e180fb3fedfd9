#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Asks whether an item the order import did not find is added as an item, as
// an assembly, or whether the import stops. Set ItemName, run exec(), read pbOK:
// 1 "Add a new item", 2 "Add a  new assemblies", 0 "Cancel".
class frmNewProduct : public QDialog
{
    Q_OBJECT
public:
    explicit frmNewProduct(QWidget *parent = nullptr);

    QString ItemName;
    int pbOK = 0;

    QLabel *lblText;
    QPushButton *cmdItem;
    QPushButton *cmdAssembly;
    QPushButton *cmdCancel;

    static QString questionText(const QString &itemName);

protected:
    void showEvent(QShowEvent *event) override;
};
