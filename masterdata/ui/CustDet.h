#pragma once

#include "masterdata/CustomerEditor.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class StatusLine;

namespace MasterDataUi {
class FocusTint;
}

// The customer and vendor editor (pbRegim "Customer" or "Vendor"). The
// caller sets pbRegim, pbInvKey and pbNew, calls Form_Load, shows the window
// modally and reads pbNeedSave, pbInvKey and pbInvNomer.
class CustDet : public QDialog
{
    Q_OBJECT
public:
    explicit CustDet(QWidget *parent = nullptr);
    ~CustDet() override;

    CustomerEditor editor;
    QString &pbRegim = editor.pbRegim;
    int &pbInvKey = editor.pbInvKey;
    bool &pbNew = editor.pbNew;
    bool &pbNeedSave = editor.pbNeedSave;
    QString &pbInvNomer = editor.pbInvNomer;
    int &pbCustomer = editor.pbCustomer;

    bool Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdCopy_Click();
    // The record's label in the template preview; its label template in the
    // layout designer.
    void cmdPrint_Click();
    void cmdLabelTemplate_Click();
    void cmdCustomer_Click();
    void Check1_Click();
    void pickDate(QLineEdit *box);
    // A double click on a box opens the web or mail address it holds.
    void openAddress(const QString &text);

    // txtFields1(i) by index (the ones that exist).
    QHash<int, QLineEdit *> txtFields1;
    QPlainTextEdit *txtComments;   // txtFields1(19)
    QCheckBox *chkInactive;        // chkFields(1)
    QCheckBox *Check1;
    QComboBox *cmbCurrency, *cmbType, *cmbTerms, *cmbTaxCode, *cmbTaxItem, *cmbJobType, *cmbJobStatus, *cmbTemplate;
    QLineEdit *txtCustomer;
    QToolButton *cmdCustomer, *cmdStartdate, *cmdProjected, *cmdEndDate;
    QLabel *lblName, *lblParent, *lblBalanceCaption, *lblBalance;
    QGroupBox *fraJob;
    QPushButton *cmdOK, *cmdCancel, *cmdHelp, *cmdCopy, *cmdPrint, *cmdLabelTemplate;
    StatusLine *StatusLine1;

    // How the address of a double click is handed to the desktop (tests replace it).
    std::function<bool(const QUrl &)> openUrl;

protected:
    void showEvent(QShowEvent *event) override;

public:
    // Escape, Cancel and the title bar's close: unsaved edits are given up
    // only after the user agrees.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether the user may save this record: a new one with the right to add
    // customers or vendors, a stored one with the right to edit them.
    bool maySave() const;
    void build();
    void fillLists();
    void showRow();
    void markChanged();
    void applyMode();
    void listChosen(QComboBox *combo, int index);
    QLineEdit *box(int index, const QString &column);

    QList<QPair<QLineEdit *, QString>> m_lines;
    bool m_loading = false;
    qint16 m_taxItemWidth = 10;
    MasterDataUi::FocusTint *m_tint;
};
