#pragma once

#include "platform/ado/Connection.h"

namespace ado {

// A transaction that commits only when told to: the constructor begins it
// (a savepoint when one is open already), commit() makes it stand, and
// leaving the scope any other way (a return, an exception) rolls it back.
//
//     ado::Transaction transaction(conn);
//     ... statements that throw on failure ...
//     transaction.commit();
class Transaction
{
public:
    explicit Transaction(Connection &connection);
    explicit Transaction(const ConnectionPtr &connection);
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    // Rolls back when neither commit() nor rollback() ran. A rollback that
    // fails here is not thrown (the scope may be left by another error, which
    // is the one the caller must see); the connection keeps its error.
    ~Transaction();

    // Makes the transaction stand; throws the engine's error when it cannot
    // (the transaction is then rolled back). A savepoint's release on the
    // server goes with the next command, so a release the server refuses
    // is thrown by that command, or by the enclosing transaction's commit.
    void commit();
    // Undoes the transaction now; throws the engine's error when it cannot.
    void rollback();
    bool active() const { return m_active; }

private:
    Connection &m_connection;
    ConnectionPtr m_keep;
    bool m_active = false;
};

}
