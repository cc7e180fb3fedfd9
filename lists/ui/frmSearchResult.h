#pragma once

#include "lists/ListColumns.h"
#include "lists/SearchResultPages.h"

#include <QDialog>

class ListModel;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;

// The search results window: the documents a search of a paged invoice or
// sales order list found, 30 to a page, with the list's navigator. A double
// click opens the document in the sales editor; the grid's context menu
// copies the current cell or the customer's address.
class frmSearchResult : public QDialog
{
    Q_OBJECT
public:
    explicit frmSearchResult(QWidget *owner = nullptr);
    ~frmSearchResult() override;

    // Set by the search before the window is shown.
    QString regim;
    QString TableName;
    QString FieldsName;
    QString OrderField;
    SqlCondition sFilter;
    QString mbSort_String;

    QTableView *DataGrid1;
    QFrame *pctNavigator;
    QPushButton *cmdFirst, *cmdPrevious, *cmdNext, *cmdLast;
    QLabel *lblRecord;
    QMenu *mnuInvoices;
    QAction *mnuCopy, *mnuCopyAddress;

    ListModel *model() const { return m_model; }
    const SearchResultPages &pages() const { return m_pages; }

    // Sets the page state up and shows the first page.
    void Form_Load();
    void cmdFirst_Click();
    void cmdNext_Click();
    void cmdPrevious_Click();
    void cmdLast_Click();
    void DataGrid1_DblClick();
    void mnuCopy_Click();
    void mnuCopyAddress_Click();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void navigate(bool (SearchResultPages::*step)());
    void showPage();
    void placeNavigator();
    void widenToContents();

    SearchResultPages m_pages;
    ListModel *m_model;
    QList<ListColumns::Column> m_columns;
};
