#pragma once

#include <QDialog>

class QLineEdit;

// "Coordinates": the two corners of a box or the two ends of a line, in
// twips. OK sets pbOK; Cancel and the title bar's close clear it.
class frmCoordinates : public QDialog
{
    Q_OBJECT

public:
    explicit frmCoordinates(QWidget *parent = nullptr);

    bool pbOK = false;
    QLineEdit *txtX1 = nullptr;
    QLineEdit *txtY1 = nullptr;
    QLineEdit *txtX2 = nullptr;
    QLineEdit *txtY2 = nullptr;

public slots:
    void accept() override;
    void reject() override;
};
