#pragma once

#include "lists/DocumentPicker.h"

#include <QDialog>
#include <QHash>

class ListModel;
class QAction;
class QFrame;
class QMenu;
class QMenuBar;
class QPushButton;
class QLabel;
class QTableView;

// The document picker: a small modal window listing the documents of one
// kind, usually of one customer or vendor, from which an editor takes its
// source document. The caller sets regim, pbSelect and pbCustomer, shows it
// with exec() and reads pbInvKey: the chosen document's key, -1 when the
// window was closed without a choice (Close, Escape or the title bar).
class InvoiceList : public QDialog
{
    Q_OBJECT
public:
    explicit InvoiceList(QWidget *owner = nullptr);
    ~InvoiceList() override;

    QString regim;
    int pbCustomer = -1;
    bool pbSelect = false;
    int pbInvKey = -1;
    QString pbInvNomer;
    // Program text that every row listed must meet (besides the filter).
    QString pbCondition;

    QWidget *picButtons;
    QTableView *DataGrid1;
    QFrame *pctNavigator;
    QPushButton *cmdFirst, *cmdPrevious, *cmdNext, *cmdLast;
    QMenuBar *menuBar;
    QMenu *mnuInvoice, *mnuSortingMenu;
    QAction *mnuSorting;
    QPushButton *button(const QString &name) const { return m_buttons.value(name); }
    QAction *action(const QString &name) const { return m_actions.value(name); }

    ListModel *model() const { return m_model; }
    DocumentPicker::List *list() const { return m_list.get(); }
    int currentRow() const;

    // Sets the window up for its kind and loads the rows; false after a
    // failed load (its message shown).
    bool Form_Load();
    // Loads and shows the picker modally; returns pbInvKey.
    int pick();

    void cmdSelect_Click();
    void cmdClose_Click();
    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdFind_Click();
    void cmdFilter_Click();
    void cmdRefresh_Click();
    void cmdCustomerData_Click();
    // The list report of the rows shown.
    void cmdPrint_Click();
    // View and Print of the current document through its own editor, loaded
    // and never shown.
    void cmdViewInv_Click();
    void mnuPrintInv_Click();
    void OutputThroughEditor(bool print);
    void cmdHelp_Click();
    void mnuPrintSetup_Click();
    void mnuSorting_Click();
    void DataGrid1_HeadClick(int column);
    void SortMenu(int entry);
    void cmdFirst_Click();
    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdLast_Click();


protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool load();
    void applyRights();
    void showColumns(bool refresh);
    void goToRow(int row);
    bool openEditor(bool isNew, int key, const QString &number);
    void saveGeometrySettings();

    std::unique_ptr<DocumentPicker::List> m_list;
    ListModel *m_model;
    QHash<QString, QPushButton *> m_buttons;
    QHash<QString, QAction *> m_actions;
    bool m_selected = false;
    bool m_firstLoad = true;
};
