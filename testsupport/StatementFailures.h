#pragma once
// Saves tested statement by statement: the statements a save sends, and the
// save run again with each of them failing in turn, as a statement fails when
// the server refuses it or the user cancels it.

#include "platform/ado/Connection.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace TestSupport {

// The statements a run sends on a connection, in order (texts as given).
QStringList statementsOf(ado::Connection &connection, const std::function<void()> &run);

// While it lives, the statement numbered `index` (from 0) of those the
// connection sends from now on fails before it reaches the engine, with an
// ado::Error of `description` from "Server database", as a statement fails
// when the server refuses it or the user cancels it.
class FailingStatement
{
public:
    FailingStatement(ado::Connection &connection, qsizetype index, const QString &description);
    ~FailingStatement();
    FailingStatement(const FailingStatement &) = delete;
    FailingStatement &operator=(const FailingStatement &) = delete;
    // The statement was sent (and failed).
    bool reached() const { return m_sent > m_index; }

private:
    ado::Connection &m_connection;
    qsizetype m_index;
    qsizetype m_sent = 0;
};

// One statement of a save failing (failEachStatement).
struct StatementFailure
{
    qsizetype index = 0;      // among the save's statements, from 0
    QString statement;        // its text
    bool afterCommit = false; // the save's writes were committed before it
    QString description;      // the failure's text
    // The event log's row of the save: its failure is undone alone and the
    // save stands (the log writer tells of it in a box of its own).
    bool logRow = false;
    // "statement 3 (select …)", for the test's messages.
    QString where() const;
    // Runs the save on the connection with this statement failing; the text
    // of an error the save let out, "" when it let none out. Fails the test
    // when the save did not reach the statement.
    QString run(ado::Connection &connection, const std::function<void()> &save) const;
    // Checks the save's ending: it let no error out (`escaped` empty); before
    // the commit it failed (`failed`) and stored nothing, after it the
    // document stands (`saved`), stored once (`stored` rows of its number);
    // either way the user was told in one message that holds the failure.
    // The failure of the log row leaves the document standing, stored once,
    // without a message of the save.
    void check(const QString &escaped, bool saved, bool failed, int stored, const QStringList &messages) const;
};

// Fails each statement of a save in turn, as one does when the server
// refuses it or the user cancels it. `round` sets up a fresh database and
// document each time: given no failure it saves and returns the statements
// the save sent (statementsOf); given one, it saves with that failure
// (StatementFailure::run) and checks the outcome. The statements are those of
// the second of two rounds without failure, on a connection that has read
// once already what a connection reads once.
void failEachStatement(const std::function<QStringList(const StatementFailure *failure)> &round);

}
