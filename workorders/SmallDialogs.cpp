/*
 * Reads the company's automatic notes and edits single rows of the comment table, all through the
 * shared connection. A comment is handled by setting the key or the new flag, calling Load, and
 * then Save with the edited text. Save reports refusals and database errors in its result, while
 * the other reads let ado::Error pass to the caller.
 */
#include "workorders/SmallDialogs.h"

#include "core/Module1.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QLocale>
#include <QRegularExpression>

namespace WorkOrders {

namespace {

ado::ConnectionPtr commentsConnection()
{
    if (!Module1::mConn)
        throw ado::Error(QStringLiteral("Database connection is lost"));
    return Module1::mConn;
}

}

QStringList AutoNoteLines()
{
    QStringList lines;
    const ado::QueryResult r = commentsConnection()->query(QStringLiteral("Select AutoNote from Company"));
    if (r.rows == 0)
        return lines;
    const QString all = Module1::NzText(r.value(0, 0)).toString();
    // CR LF stands first so that the pair breaks once. "Sent\r\n\r\nPaid" splits into three
    // pieces, and the empty middle one is dropped; kept lines retain their outer spaces.
    for (const QString &line : all.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    return lines;
}

QString AutoNoteResult(const QString &note, const QDate &date)
{
    return note + QLatin1Char(' ') + QLocale::system().toString(date, QLocale::ShortFormat);
}

void CommentRecord::Load()
{
    // Cleared before the read, so a failed load leaves no text of an earlier row behind.
    m_text.clear();
    m_inactive = false;
    if (pbNew)
        return;
    const ado::QueryResult r =
        commentsConnection()->query(QStringLiteral("select Comments, Inactive from Comments where PKey=?"), {pbKey});
    if (r.rows == 0)
        throw ado::Error(QStringLiteral("The record is not in the list any more."));
    m_text = Module1::NzText(r.value(0, 0)).toString();
    m_inactive = Module1::NzBool(r.value(0, 1));
}

CommentRecord::Outcome CommentRecord::Save(const QString &text, bool inactive)
{
    Outcome out;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        out.message = QStringLiteral("Please enter text");
        out.focusText = true;
        return out;
    }
    // Measured after trimming: 250 characters pass, 251 are refused.
    if (trimmed.size() > CommentMaxLength) {
        out.message = QStringLiteral("The comment is too long: at most %1 characters.").arg(CommentMaxLength);
        out.focusText = true;
        return out;
    }
    try {
        const ado::ConnectionPtr cn = commentsConnection();
        // An existing comment is not compared with itself; a new one has no key yet, so -1 stands
        // in. Inactive comments are compared as well.
        const ado::QueryResult others = cn->query(QStringLiteral("select Comments from Comments where PKey<>?"),
                                                  {pbNew ? -1 : pbKey});
        for (int i = 0; i < others.rows; ++i) {
            if (Module1::NzText(others.value(i, 0)).toString().trimmed().compare(trimmed, Qt::CaseInsensitive) == 0) {
                out.message = QStringLiteral("This  text is already in use.") + QLatin1Char('\r')
                    + QStringLiteral(" Please use another text.");
                out.focusText = true;
                return out;
            }
        }
        if (pbNew) {
            auto rs = ado::Recordset::create();
            // Key -1 is meant to match no row: the recordset supplies the columns for AddNew
            // without fetching existing comments.
            rs->Open(QStringLiteral("select * from Comments where PKey=?"), cn, ado::adOpenKeyset,
                     ado::adLockBatchOptimistic, {-1});
            rs->AddNew();
            rs->setValue(QStringLiteral("Comments"), trimmed);
            rs->setValue(QStringLiteral("Inactive"), inactive ? 1 : 0);
            rs->UpdateBatch();
            // Read only after UpdateBatch, as the row has no stored key before the insert.
            pbKey = Module1::NzNumber(rs->value(QStringLiteral("PKey"))).toInt();
        } else {
            cn->Execute(QStringLiteral("update Comments set Comments=?, Inactive=? where PKey=?"),
                        {trimmed, inactive ? 1 : 0, pbKey});
        }
    } catch (const ado::Error &e) {
        // focusText stays false here, since the typed text is not the cause.
        out.message = e.description();
        return out;
    }
    // Reached only after a successful write, so text() and inactive() keep the former values when
    // saving fails.
    m_text = trimmed;
    m_inactive = inactive;
    out.saved = true;
    return out;
}

}
