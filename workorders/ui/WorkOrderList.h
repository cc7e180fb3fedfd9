#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

// "List of work orders": the work orders related to a document. The caller
// fills List1 (text: the number, item data: the key) and Label1 and shows it
// modally; OK or a double click opens the chosen work order in the work-order
// editor and the list stays open, so several can be opened one after the
// other.
class frmWOlist : public QDialog
{
    Q_OBJECT
public:
    explicit frmWOlist(QWidget *parent = nullptr);

    QLabel *Label1;
    QListWidget *List1;
    QPushButton *OKButton, *CancelButton;

    // Fills the list with (number, key) pairs.
    void setWorkOrders(const QList<QPair<QString, int>> &workOrders);
    void OKButton_Click();
};

namespace WorkOrders {

// Opens a stored work order in the work-order editor (kind "WorkOrder",
// manufacture on, no customer preset); false when no such editor exists.
bool openWorkOrder(int invKey, QWidget *owner);
bool workOrderEditorAvailable();

}
