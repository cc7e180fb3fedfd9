#pragma once

#include "masterdata/ReferenceRecord.h"

#include <QDialog>
#include <QList>
#include <QPair>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace MasterDataUi {
class FocusTint;
}

// The reference record dialogs. The caller sets pbKey and pbNew, may preset
// the name box (presetName), calls Form_Load, shows the dialog modally and
// reads pbOK, pbKey and pbText. Boxes write into the row as they are edited;
// OK stores it through the rules object and closes; Cancel and closing drop
// what was not stored.
class ReferenceDialog : public QDialog
{
    Q_OBJECT
public:
    ReferenceDialog(MasterData::ReferenceKind kind, QWidget *parent);
    ~ReferenceDialog() override;

    MasterData::ReferenceRecord record;
    int &pbKey = record.pbKey;
    bool &pbNew = record.pbNew;
    bool &pbOK = record.pbOK;
    QString &pbText = record.pbText;

    // Opens the row and shows it; false (after a message) when that fails.
    bool Form_Load();
    // The text typed into the list that opened the dialog.
    void presetName(const QString &text);
    void cmdOK_Click();
    void cmdCancel_Click();

    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QLineEdit *nameBox = nullptr;

protected:
    // Filled by the dialog: the rows of its form and the lists it shows.
    QGridLayout *form = nullptr;
    void addRow(const QString &caption, QWidget *field, QWidget *after = nullptr);
    QLineEdit *lineBox(const QString &name, const QString &column);
    QPlainTextEdit *textBox(const QString &name, const QString &column);
    QCheckBox *checkBox(const QString &name, const QString &caption, const QString &column);

    virtual void fillLists() {}
    virtual void showRow();
    virtual MasterData::ReferenceRecord::Parent chosenParent() const { return {}; }
    virtual MasterData::ReferenceRecord::Extra extra() const { return {}; }
    // Columns the window writes at save rather than while editing.
    virtual void beforeSave() {}
    virtual void changed() {}

    bool m_loading = false;
    QList<QPair<QLineEdit *, QString>> m_lines;
    QList<QPair<QPlainTextEdit *, QString>> m_texts;
    QList<QPair<QCheckBox *, QString>> m_checks;
    MasterData::ReferenceRecord::Parent parentOf(const QCheckBox *tick, const QComboBox *list) const;
    MasterDataUi::FocusTint *m_tint;

private:
    void finishLayout();
    bool m_laidOut = false;
    QString m_preset;
    bool m_hasPreset = false;
};

// Customer, vendor and job types: a name, "Subtype of" a parent, inactive.
class frmTypeDialog : public ReferenceDialog
{
    Q_OBJECT
public:
    frmTypeDialog(MasterData::ReferenceKind kind, QWidget *parent);
    QLineEdit *Text1;
    QCheckBox *Check1, *Check2;
    QComboBox *Combo1;

protected:
    void fillLists() override;
    void showRow() override;
    MasterData::ReferenceRecord::Parent chosenParent() const override;
    void fillParents();
};

class frmCustomerType : public frmTypeDialog
{
    Q_OBJECT
public:
    explicit frmCustomerType(QWidget *parent = nullptr)
        : frmTypeDialog(MasterData::ReferenceKind::CustomerType, parent) {}
};

class frmVendorType : public frmTypeDialog
{
    Q_OBJECT
public:
    explicit frmVendorType(QWidget *parent = nullptr) : frmTypeDialog(MasterData::ReferenceKind::VendorType, parent) {}
};

class frmJobType : public frmTypeDialog
{
    Q_OBJECT
public:
    explicit frmJobType(QWidget *parent = nullptr) : frmTypeDialog(MasterData::ReferenceKind::JobType, parent) {}
};

class frmSalesTaxCode : public ReferenceDialog
{
    Q_OBJECT
public:
    explicit frmSalesTaxCode(QWidget *parent = nullptr);
    QLineEdit *Text1, *Text2;
    QCheckBox *Check1, *Check2;

protected:
    void showRow() override;
};

class frmPaymentTerms : public ReferenceDialog
{
    Q_OBJECT
public:
    explicit frmPaymentTerms(QWidget *parent = nullptr);
    QString &pbTerm = record.pbText;
    QLineEdit *Text1[8];
    QLabel *Label1[8];
    QRadioButton *Option1[2];
    QCheckBox *Check1;
    void Option1_Click();

protected:
    void showRow() override;
    void beforeSave() override;
};

class frmPaymentMethod : public ReferenceDialog
{
    Q_OBJECT
public:
    explicit frmPaymentMethod(QWidget *parent = nullptr);
    QLineEdit *Text1;
    QComboBox *Combo1;
    QCheckBox *Check1;

protected:
    void showRow() override;
};

class frmWarehouse : public ReferenceDialog
{
    Q_OBJECT
public:
    explicit frmWarehouse(QWidget *parent = nullptr);
    QLineEdit *Text1[7];
    QCheckBox *Check1, *Check2;
    QComboBox *Combo1;

protected:
    void fillLists() override;
    void showRow() override;
    MasterData::ReferenceRecord::Parent chosenParent() const override;
    void beforeSave() override;
};

class frmShipVia : public ReferenceDialog
{
    Q_OBJECT
public:
    explicit frmShipVia(QWidget *parent = nullptr);
    QLineEdit *Text1;
    QCheckBox *Check1;
    QComboBox *cmbTemplate;

protected:
    void fillLists() override;
    void showRow() override;
};

class frmCurrency : public ReferenceDialog
{
    Q_OBJECT
public:
    explicit frmCurrency(QWidget *parent = nullptr);
    QLineEdit *txtField[4];
    QPlainTextEdit *txtComments;   // txtField(4)
    QComboBox *cmbSymbolPos;
    QPushButton *cmdGetRate;
    void cmdGetRate_Click();

protected:
    void showRow() override;
    MasterData::ReferenceRecord::Extra extra() const override;
};

class frmAccount : public ReferenceDialog
{
    Q_OBJECT
public:
    explicit frmAccount(QWidget *parent = nullptr);
    QComboBox *cmbAccType, *cmbAccount;
    QLineEdit *Text1[2];
    QPlainTextEdit *Description;   // Text1(2)
    QCheckBox *chkSubAcc, *Check2;

protected:
    void fillLists() override;
    void showRow() override;
    MasterData::ReferenceRecord::Extra extra() const override;
    void beforeSave() override;
    void changed() override;
    void showEvent(QShowEvent *event) override;
};
