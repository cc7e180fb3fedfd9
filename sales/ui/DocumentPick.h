#pragma once

#include "sales/SalesConvert.h"

#include <QDialog>

class QTableWidget;
class QPushButton;

// The small chooser of a stored order, estimate or item receipt that the
// sales editor uses until the program's document picker is installed: the
// newest documents of the kind (of the document's customer when it has one),
// number, date, party and total; Enter or a double click chooses.
class DocumentPick : public QDialog
{
    Q_OBJECT
public:
    DocumentPick(Sales::SourceKind kind, int customerKey, QWidget *parent = nullptr);

    // The chosen document's key; 0 when nothing was chosen.
    int pbInvKey = 0;

    QTableWidget *grdList;
    QPushButton *cmdOK, *cmdCancel;

private:
    void choose();
};
