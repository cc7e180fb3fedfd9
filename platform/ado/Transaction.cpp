#include "platform/ado/Transaction.h"

namespace ado {

Transaction::Transaction(Connection &connection) : m_connection(connection)
{
    m_connection.BeginTrans();
    m_active = true;
}

Transaction::Transaction(const ConnectionPtr &connection) : m_connection(*connection), m_keep(connection)
{
    m_connection.BeginTrans();
    m_active = true;
}

Transaction::~Transaction()
{
    if (!m_active)
        return;
    m_active = false;
    try {
        m_connection.RollbackTrans();
    } catch (const std::exception &) {
        // Left in the connection's Errors(); the error that ended the scope
        // is the one that propagates.
    }
}

void Transaction::commit()
{
    if (!m_active)
        throw Error(QStringLiteral("No transaction is active."), QStringLiteral("ADODB.Connection"), 3251);
    try {
        m_connection.CommitTrans();
        m_active = false;
    } catch (const std::exception &) {
        // A commit the engine refused leaves the transaction open: undo it so
        // the connection is usable, then report the refusal.
        m_active = false;
        try {
            m_connection.RollbackTrans();
        } catch (const std::exception &) {
            // The refused commit is the error the caller must see.
        }
        throw;
    }
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    m_connection.RollbackTrans();
}

}
