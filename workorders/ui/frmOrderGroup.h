#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// The order-group prompt of the marketplace imports: a group and its number
// prefix, remembered per group in section OrderGroup of Kestrova.ini.
class frmOrderGroup : public QDialog
{
    Q_OBJECT
public:
    explicit frmOrderGroup(QWidget *parent = nullptr);

    QString pbGroup;
    QString pbPrefix;
    bool pbOK = false;

    QComboBox *Combo1;
    QLineEdit *txtPrefix;
    QPushButton *cmdOK, *cmdCancel;

    void Combo1_Click();
    void cmdOK_Click();
};
