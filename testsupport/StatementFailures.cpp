/*
 * Uses a connection's statement log as a hook: one callback collects the texts sent, another
 * throws so that a chosen statement fails. failEachStatement() has its round record a save's
 * statements, finds the commit among them, then calls the round once per statement with a
 * StatementFailure, whose run() injects the error and whose check() judges the outcome.
 */
#include "testsupport/StatementFailures.h"

#include <QtTest>

namespace TestSupport {

QStringList statementsOf(ado::Connection &connection, const std::function<void()> &run)
{
    QStringList sent;
    connection.setStatementLog([&sent](const QString &sql) { sent << sql; });
    run();
    connection.setStatementLog({});
    return sent;
}

FailingStatement::FailingStatement(ado::Connection &connection, qsizetype index, const QString &description)
    : m_connection(connection), m_index(index)
{
    m_connection.setStatementLog([this, description](const QString &) {
        // The count goes on past the match, so exactly one statement fails and later ones, such as
        // a rollback, pass. With index 2, two statements pass, the third throws and m_sent is 3,
        // which makes reached() true.
        if (m_sent++ == m_index)
            throw ado::Error(description, QStringLiteral("Server database"));
    });
}

FailingStatement::~FailingStatement()
{
    m_connection.setStatementLog({});
}

QString StatementFailure::where() const
{
    return QStringLiteral("statement %1 (%2)").arg(index).arg(statement.simplified().left(60));
}

QString StatementFailure::run(ado::Connection &connection, const std::function<void()> &save) const
{
    QString escaped;
    FailingStatement failing(connection, index, description);
    try {
        save();
    } catch (const std::exception &e) {
        escaped = QString::fromUtf8(e.what());
    }
    // qFail() records the failure without leaving the function, so the caller still gets the text.
    if (!failing.reached())
        QTest::qFail(qPrintable(where() + QStringLiteral(" was not reached")), __FILE__, __LINE__);
    return escaped;
}

void StatementFailure::check(const QString &escaped, bool saved, bool failed, int stored,
                             const QStringList &messages) const
{
    QVERIFY2(escaped.isEmpty(), qPrintable(where() + QStringLiteral(" let out: ") + escaped));
    // The log row is judged the same way on either side of the commit, so this comes before
    // afterCommit is looked at.
    if (logRow) {
        QVERIFY2(saved && !failed, qPrintable(where() + QStringLiteral(": not saved")));
        QVERIFY2(stored == 1, qPrintable(where() + QStringLiteral(": %1 stored").arg(stored)));
        QVERIFY2(messages.isEmpty(), qPrintable(where() + QStringLiteral(": ") + messages.join(QStringLiteral(" | "))));
        return;
    }
    QVERIFY2(afterCommit ? saved : failed, qPrintable(where() + (afterCommit ? QStringLiteral(": not saved")
                                                                              : QStringLiteral(": not failed"))));
    QVERIFY2(stored == (afterCommit ? 1 : 0), qPrintable(where() + QStringLiteral(": %1 stored").arg(stored)));
    QVERIFY2(messages.size() == 1 && messages.first().contains(description),
             qPrintable(where() + QStringLiteral(": ") + messages.join(QStringLiteral(" | "))));
}

void failEachStatement(const std::function<QStringList(const StatementFailure *failure)> &round)
{
    round(nullptr);
    const QStringList statements = round(nullptr);
    // The commit, or on a server the releases of savepoints sent with it.
    qsizetype commit = -1;
    // The search stops at the first commit, and that one divides the statements.
    for (qsizetype k = 0; k < statements.size() && commit < 0; ++k)
        if (statements[k] == QLatin1String("COMMIT") || statements[k].endsWith(QLatin1String("; COMMIT")))
            commit = k;
    if (commit < 0) {
        QTest::qFail("the save sent no COMMIT", __FILE__, __LINE__);
        return;
    }
    // A failed check returns only from check() itself, so the loop asks QTest whether to go on.
    for (qsizetype k = 0; k < statements.size() && !QTest::currentTestFailed(); ++k) {
        // With the commit at 5, statements 0 to 5 must leave nothing stored, the COMMIT included,
        // and those from 6 on must leave the document saved.
        const StatementFailure failure{k, statements[k], k > commit, QStringLiteral("The statement failed."),
                                       statements[k].startsWith(QLatin1String("Insert Into LogEvent"), Qt::CaseInsensitive)};
        round(&failure);
    }
}

}
