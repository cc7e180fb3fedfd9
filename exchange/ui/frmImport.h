#pragma once

#include "exchange/TableImport.h"

#include <QAbstractTableModel>
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class frmImportOptions;

// The table import with column mapping: the rows of a CSV file (import
// mode) or of a spreadsheet's sheet (update mode) in a grid, written into
// the customers, vendors or items by a key column. The caller sets the
// public members, calls Form_Load, and shows the window modally; for update
// mode it also calls setUpdateLook.
class frmImport : public QDialog
{
    Q_OBJECT
public:
    explicit frmImport(QWidget *parent = nullptr);
    ~frmImport() override;

    QString pbSQLstring;
    QString pbFileName;
    QString pbKeyField;
    QString pbRegim;
    QString pbSQLseek; // handed over by the list; the runs find keys themselves
    int pbUpdXls = 0;
    int pbAdd = 0;     // rows added (import) or changed (update) by the last run

    QTableView *DataGrid1;
    QComboBox *Combo1; // the field chooser over a clicked header
    QComboBox *Combo2; // the sheets
    QLabel *Label1, *Label2, *Label4;
    QLineEdit *txtBegin;
    QPushButton *cmdImport, *cmdRefresh, *cmdClose, *cmdAdd;
    QLabel *StatusBar1;
    frmImportOptions *options;

    // Reads the file and the destination; false (after a message) when
    // either cannot be opened.
    bool Form_Load();
    // The window's look for the spreadsheet update of a kind.
    void setUpdateLook();

    Exchange::TableImport import;

    void cmdImport_Click();
    void cmdAdd_Click();
    void cmdRefresh_Click();
    void Combo2_Click();
    void DataGrid1_HeadClick(int column);

protected:
    void done(int result) override;

private:
    void refreshGrid();
    void fitColumns();
    void status(const QString &text, bool busy);
    void runFailed(const std::exception &e);
    bool askUpdate();
    void chooserLeft();
    class SourceModel;
    SourceModel *m_model;
    int m_chooserColumn = -1;
    bool m_mapDirty = false;
};
