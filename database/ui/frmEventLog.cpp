/*
 * Shows the rows of the event log for a range of days, optionally narrowed by part of a document
 * number. cmdShow_Click() has build() make the SQL and its bound values, opens the recordset and
 * copies it into the grid, with caption() naming the columns and displayText() formatting the
 * values. Selecting a cell puts the full action text of its row in the box below. The window only
 * reads the log, and it runs the query once by itself when it opens.
 */
#include "database/ui/frmEventLog.h"

#include "core/Module1.h"
#include "core/TextRoutines.h"
#include "platform/Dialogs.h"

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

// A range from the 3rd to the 5th binds the 3rd at 00:00:00 as the inclusive lower bound and the
// 6th at 00:00:00 as the exclusive upper one. When the first day lies after the last, no row
// matches.
Query build(const QDate &from, const QDate &to, const QString &filter)
{
    // The upper bound is the start of the day after the last day, so that
    // rows written in the last minute of that day are listed too.
    Query q;
    q.sql = QStringLiteral("Select * from LogEvent where DateEdit>=? AND DateEdit<?");
    q.params << from.startOfDay().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
             << to.addDays(1).startOfDay().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!filter.isEmpty()) {
        // The filter is a piece of the number, taken literally: its wildcard
        // characters and the escape character are escaped, alike on both engines.
        QString literal = filter;
        // The backslash must be replaced first; done later, it would double the backslashes added
        // for the wildcards. A filter of 5%_1 becomes 5\%\_1 and is then bound with a % on each
        // side.
        literal.replace(u'\\', QStringLiteral("\\\\"));
        literal.replace(u'%', QStringLiteral("\\%"));
        literal.replace(u'_', QStringLiteral("\\_"));
        // Placeholders are filled by position, so this condition must follow the two date
        // conditions just as its value follows theirs in params.
        q.sql += QStringLiteral(" And DocNumber Like ? ESCAPE '\\'");
        q.params << QStringLiteral("%") + literal + QStringLiteral("%");
    }
    q.sql += QStringLiteral(" Order by PKey");
    return q;
}

// Gives a field its column heading. The match ignores case, and a field that is not in the list
// keeps its own name, so an added column still gets a heading.
QString caption(const QString &column)
{
    static const QList<QPair<const char *, const char *>> captions = {
        {"PKey", "No."}, {"DocType", "Document"}, {"DocNumber", "Document #"}, {"UserAction", "Action"},
        {"UserName", "User"}, {"UserKey", "User key"}, {"DateEdit", "Date"},
    };
    for (const auto &c : captions)
        if (column.compare(QLatin1String(c.first), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c.second);
    return column;
}

// Chooses the format from the type of the value, not from its column. Text in the shape of a
// stored date is therefore formatted as a date in whichever column it stands.
QString displayText(const QVariant &value)
{
    const QString form = Module1::DateFormat(true);
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(form + QStringLiteral(" HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(form);
    default:
        break;
    }
    // Dates kept as text are ISO text ("yyyy-MM-dd HH:mm:ss").
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        // Only the length and the two dashes are tested here. Characters 0 to 9 are the day and 11
        // to 18 the time, and a T replaces the character between them for the ISO parser. Text
        // that fits the shape but is no valid date falls through and is shown unchanged.
        if (text.size() == 19 && text[4] == u'-' && text[7] == u'-') {
            const QDateTime dt = QDateTime::fromString(text.left(10) + u'T' + text.mid(11), Qt::ISODate);
            if (dt.isValid())
                return dt.toString(form + QStringLiteral(" HH:mm:ss"));
        }
    }
    return value.toString();
}

}

frmEventLog::frmEventLog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEventLog"));
    setWindowTitle(QStringLiteral("Event Log"));
    // Five days back up to today, both included, makes six days of events.
    dtpFrom = new QDateEdit(QDate::currentDate().addDays(-5), this);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpFrom->setCalendarPopup(true);
    dtpTo = new QDateEdit(QDate::currentDate(), this);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    dtpTo->setCalendarPopup(true);
    for (QDateEdit *d : {dtpFrom, dtpTo})
        d->setDisplayFormat(Module1::DateFormat(true));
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
    // The signal's arguments are dropped, because showCurrentAction() asks the grid for its
    // current row.
    connect(DataGrid1, &QTableWidget::currentCellChanged, this, [this] { showCurrentAction(); });
    // Comes last, since it needs the date boxes, the grid and the text box to exist.
    cmdShow_Click();
}

void frmEventLog::cmdShow_Click()
{
    try {
        const EventLogQuery::Query q = EventLogQuery::build(dtpFrom->date(), dtpTo->date(), txtFilter->text());
        ado::RecordsetPtr rs = Module1::OpenRS(q.sql, q.params);
        // Without a recordset the previous list stays on the screen, because nothing has been
        // cleared yet.
        if (!rs)
            return;
        // Kept for showCurrentAction(), which looks up the position of UserAction in it. It is set
        // before the grid is changed, as those changes can already raise currentCellChanged.
        m_rs = rs;
        DataGrid1->clear();
        DataGrid1->setColumnCount(rs->fieldCount());
        QStringList headers;
        for (int c = 0; c < rs->fieldCount(); ++c)
            headers << EventLogQuery::caption(rs->fieldName(c));
        DataGrid1->setHorizontalHeaderLabels(headers);
        DataGrid1->setRowCount(int(rs->RecordCount()));
        int row = 0;
        for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext(), ++row)
            for (int c = 0; c < rs->fieldCount(); ++c) {
                // The action text is shown whole in the box below the grid.
                auto *item = new QTableWidgetItem(EventLogQuery::displayText(rs->value(c)));
                item->setData(Qt::UserRole, rs->value(c));
                DataGrid1->setItem(row, c, item);
            }
        DataGrid1->resizeColumnsToContents();
        // The index is negative when the field is missing. Otherwise a long action text would push
        // the other columns out of view, so its column stops at 300 pixels.
        const int action = rs->fieldIndex(u"UserAction");
        if (action >= 0 && DataGrid1->columnWidth(action) > 300)
            DataGrid1->setColumnWidth(action, 300);
        if (row > 0)
            DataGrid1->setCurrentCell(0, 0);
        // Needed besides the signal: there is none when the current cell does not change, and with
        // no rows this call empties the box of the earlier text.
        showCurrentAction();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Exclamation, windowTitle());
    }
}

// Can run while the grid is being rebuilt, when there may be no recordset, no current row or no
// item yet. Each of these leads to an empty box.
void frmEventLog::showCurrentAction()
{
    const int column = m_rs ? m_rs->fieldIndex(u"UserAction") : -1;
    const int row = DataGrid1->currentRow();
    QTableWidgetItem *item = column >= 0 && row >= 0 ? DataGrid1->item(row, column) : nullptr;
    txtUserAction->setPlainText(item ? item->text() : QString());
}

#include "moc_frmEventLog.cpp"
