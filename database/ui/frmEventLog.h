#pragma once

#include "platform/ado/Recordset.h"

#include <QDate>
#include <QDialog>
#include <QVariantList>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// The query of the event log viewer: rows of LogEvent from the start of the
// first day to the end of the last day, optionally only those whose document
// number contains a text, in the order they were written. Dates and the
// filter text are bound values.
namespace EventLogQuery {
struct Query
{
    QString sql;
    QVariantList params;
};
Query build(const QDate &from, const QDate &to, const QString &filter);
}

// "Event Log": lists the event log rows of a range of days.
class frmEventLog : public QDialog
{
    Q_OBJECT
public:
    explicit frmEventLog(QWidget *parent = nullptr);

    QDateEdit *dtpFrom;
    QDateEdit *dtpTo;
    QLineEdit *txtFilter;
    QPushButton *cmdShow;
    QTableWidget *DataGrid1;
    QPlainTextEdit *txtUserAction;
    QPushButton *CancelButton;

    void cmdShow_Click();

private:
    void showCurrentAction();
    ado::RecordsetPtr m_rs;
};
