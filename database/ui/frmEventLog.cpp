#include "database/ui/frmEventLog.h"

#include "core/Module1.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <exception>

namespace EventLogQuery {

Query build(const QDate &from, const QDate &to, const QString &filter)
{
    // The upper bound is the start of the day after the last day, so that
    // rows written in the last minute of that day are listed too.
    Query q;
    q.sql = QStringLiteral("Select * from LogEvent where DateEdit>=? AND DateEdit<?");
    q.params << from.startOfDay().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
             << to.addDays(1).startOfDay().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!filter.isEmpty()) {
        q.sql += QStringLiteral(" And DocNumber Like ?");
        q.params << QStringLiteral("%") + filter + QStringLiteral("%");
    }
    q.sql += QStringLiteral(" Order by PKey");
    return q;
}

}

frmEventLog::frmEventLog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEventLog"));
    setWindowTitle(QStringLiteral("Event Log"));
    dtpFrom = new QDateEdit(QDate::currentDate().addDays(-5), this);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpFrom->setCalendarPopup(true);
    dtpTo = new QDateEdit(QDate::currentDate(), this);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    dtpTo->setCalendarPopup(true);
    txtFilter = new QLineEdit(this);
    txtFilter->setObjectName(QStringLiteral("txtFilter"));
    cmdShow = new QPushButton(QStringLiteral("Show"), this);
    cmdShow->setObjectName(QStringLiteral("cmdShow"));
    DataGrid1 = new QTableWidget(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    txtUserAction = new QPlainTextEdit(this);
    txtUserAction->setObjectName(QStringLiteral("txtUserAction"));
    txtUserAction->setReadOnly(true);
    txtUserAction->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    CancelButton = new QPushButton(QStringLiteral("Close"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Events from"), this), 0, 0);
    grid->addWidget(dtpFrom, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("to"), this), 0, 2);
    grid->addWidget(dtpTo, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Document #"), this), 0, 4);
    grid->addWidget(txtFilter, 0, 5);
    grid->addWidget(cmdShow, 0, 6);
    grid->addWidget(DataGrid1, 1, 0, 1, 7);
    grid->addWidget(txtUserAction, 2, 0, 1, 6);
    grid->addWidget(CancelButton, 2, 6, Qt::AlignTop);
    grid->setRowStretch(1, 1);
    resize(760, 480);

    connect(cmdShow, &QPushButton::clicked, this, &frmEventLog::cmdShow_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(DataGrid1, &QTableWidget::currentCellChanged, this, [this] { showCurrentAction(); });
    cmdShow_Click();
}

void frmEventLog::cmdShow_Click()
{
    try {
        const EventLogQuery::Query q = EventLogQuery::build(dtpFrom->date(), dtpTo->date(), txtFilter->text());
        ado::RecordsetPtr rs = Module1::OpenRS(q.sql, q.params);
        if (!rs)
            return;
        m_rs = rs;
        DataGrid1->clear();
        DataGrid1->setColumnCount(rs->fieldCount());
        QStringList headers;
        for (int c = 0; c < rs->fieldCount(); ++c)
            headers << rs->fieldName(c);
        DataGrid1->setHorizontalHeaderLabels(headers);
        DataGrid1->setRowCount(int(rs->RecordCount()));
        int row = 0;
        for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext(), ++row)
            for (int c = 0; c < rs->fieldCount(); ++c)
                DataGrid1->setItem(row, c, new QTableWidgetItem(rs->value(c).toString()));
        if (row > 0)
            DataGrid1->setCurrentCell(0, 0);
        showCurrentAction();
    } catch (const std::exception &) {
    }
}

void frmEventLog::showCurrentAction()
{
    const int column = m_rs ? m_rs->fieldIndex(u"UserAction") : -1;
    const int row = DataGrid1->currentRow();
    QTableWidgetItem *item = column >= 0 && row >= 0 ? DataGrid1->item(row, column) : nullptr;
    txtUserAction->setPlainText(item ? item->text() : QString());
}
