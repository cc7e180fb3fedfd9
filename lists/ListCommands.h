#pragma once

#include "platform/ado/Connection.h"

#include <QString>

// What the document list's row commands read: the party whose balance the
// Balance popup shows, the customer's address for the clipboard, and the
// separate web-store program.
namespace ListCommands {

// The party of a document and the popup's mode for it. key is not above 0
// when the document or its party is missing.
struct BalanceParty
{
    int key = -1;
    QString mode;
};

// Whether Balance has a party to look up in lists of the kind.
bool hasBalance(const QString &regim);
// The column of the kind's list rows that holds the document's party, as the
// balance looks it up; empty when the list shows no such column.
QString partyColumn(const QString &regim);
// The customer or vendor of the document with the key in a list of the kind.
BalanceParty balanceParty(ado::Connection &connection, const QString &regim, int key);

// The greatest key of the kind's stored documents (0 when there are none or
// the kind stores none): a document saved later has a greater key.
qint64 newestKey(ado::Connection &connection, const QString &regim);

// The customer's name, bill-to address, phone and e-mail as the clipboard
// takes them: seven lines joined by CR LF, none after the last. Empty when
// the key is not above 0 or no such customer is stored.
QString addressText(int customerKey);

// The web-store import program: a fixed file of the program folder.
QString webStoreProgram();

}
