#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The shared quantity prompt: one box "Quantity" preset "1" with its text
// selected; OK takes the number (0 when the text is no number), Cancel or
// Escape leaves pbOK false.
class frmAddItem : public QDialog
{
    Q_OBJECT
public:
    explicit frmAddItem(QWidget *parent = nullptr);

    double pbQty = 0;
    bool pbOK = false;

    QLineEdit *txtQty;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
};
