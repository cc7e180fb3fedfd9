#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QVariant>

class QAbstractTableModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;

// "Replicate Fields": which fields "&Next" and "S&ub" of the multi-entry
// editor copy from the current row. Reads and writes its settings itself.
class frmReplicateFields : public QDialog
{
    Q_OBJECT
public:
    explicit frmReplicateFields(QWidget *parent = nullptr);
    void Form_Load();
    void cmdOK_Click();
    QList<QCheckBox *> Check1;       // indexes 0 to 11
    QPushButton *cmdOK, *cmdCancel;
};

// "Range Entry": items from a range of bar codes, or the range handed back to
// the caller (pbRegim "Multi" or "POS").
class frmRangeEntry : public QDialog
{
    Q_OBJECT
public:
    explicit frmRangeEntry(QWidget *parent = nullptr);
    QString pbRegim;
    QString pbFrom, pbTo;
    QVariant pbItemName;
    bool pbOK = false;
    // Applies pbRegim; call before showing.
    void Form_Load();
    void cmdOK_Click();
    QLineEdit *txtItemName, *txtFrom, *txtTo;
    QLabel *lblItemName, *lblReport;
    QPlainTextEdit *txtReport;
    QPushButton *cmdOK, *cmdCancel;
};

// "Repricing": the four sales prices of every item, or of one department's
// items, raised or lowered by percentages.
class frmRepricing : public QDialog
{
    Q_OBJECT
public:
    explicit frmRepricing(QWidget *parent = nullptr);
    void cmdChange_Click();
    void cmdDepartment_Click();
    QLineEdit *txtPercent[4];
    QLineEdit *txtDepartment;
    QToolButton *cmdDepartment;
    QPushButton *cmdChange, *cmdCancel;
};

// "Bulk creation of assemblies": one inventory assembly per title of a file,
// all with the same components and prices.
class frmBulkAssemblies : public QDialog
{
    Q_OBJECT
public:
    explicit frmBulkAssemblies(QWidget *parent = nullptr);
    ~frmBulkAssemblies() override;
    QString pbFile;
    // Reads the title file; false (message shown) when it cannot be read.
    bool Form_Load();
    void cmdCreate_Click();
    void cmdDepartment_Click();
    // The component cell button of a grid row.
    void chooseComponent(int row);
    QLineEdit *txtCost, *txtVendorPrice, *txtSalesPrice, *txtDepartment;
    QToolButton *cmdDepartment;
    QTableView *grdTitles, *grdComponents;
    QPushButton *cmdCreate, *cmdCancel;

private:
    struct Private;
    Private *d;
};

namespace ItemsUi {
// The item list's command: choose the title file, confirm, run the window.
// Returns true when the window ran (the list refreshes then).
bool runBulkAssemblies(QWidget *owner);
}
