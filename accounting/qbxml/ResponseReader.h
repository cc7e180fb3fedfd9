#pragma once

#include "accounting/qbxml/QbCollections.h"

#include <QString>
#include <functional>

// Reading the accounting package's response texts, without message boxes: the
// module (accounting/modQuickBooks.h) turns the outcomes into its messages.
//
// A response is read with a stream reader that refuses what no response of the
// package holds and what could make a reader fetch or expand outside text: a
// document type declaration (and with it every entity declaration), entity
// references, text longer than the size cap, elements nested deeper than the
// nesting cap.
namespace modQuickBooks {

struct ReadLimits
{
    // Characters of the response text.
    qsizetype maxCharacters = 256 * 1024 * 1024;
    int maxDepth = 64;
};

// A number from 0 up to (not including) 1.
using RandomSource = std::function<double()>;

struct ResponseStatus
{
    QString code;
    QString severity;
    QString message;
};

enum class ReadOutcome {
    Read,           // every response element of the kind had status "0"
    LoadFailed,     // not read at all: `reason` tells why; no collection changed
    StatusStopped,  // stopped at `status`, a non-zero status
    Failed          // stopped by an error: `reason` describes it
};

struct QueryReadResult
{
    ReadOutcome outcome = ReadOutcome::Read;
    QString reason;
    ResponseStatus status;
};

// The response element that answers a query kind; "" for kinds whose answers
// are not read.
QString responseElementName(int kind);

// Reads the answer to a query of the kind into the collections: the kind's
// collections are replaced by what the response holds, records of other kinds
// that the response carries are added to theirs. When the response cannot be
// loaded, or holds no response element of the kind, nothing changes.
QueryReadResult readQueryResponse(const QString &response, int kind, QbCollections &collections,
                                  const ReadLimits &limits, const RandomSource &random);

struct AddResponseResult
{
    enum Outcome { Read, LoadFailed, NoResponseElement } outcome = Read;
    QString reason;
    ResponseStatus status;
    // The text of the first child named as the field inside the returned records.
    QString fieldValue;
};

// Reads the answer to an add or change request: the status of the first
// element named requestName + "Rs" and the first value of the field in its records.
AddResponseResult readAddResponse(const QString &response, const QString &requestName, const QString &field,
                                  const ReadLimits &limits);

// The part of a package name after its last ":" ("Cabinets:Drawer" gives "Drawer").
QString LeafName(const QString &fullName);

// The key itself when the collection does not hold it; otherwise the key
// followed by a number from 0 to 1000 drawn at random until the result is free.
// When every such number is taken, the next free number above 1000 is used.
template <class T>
QString UniqueCollectionKey(const KeyedCollection<T> &collection, const QString &key, const RandomSource &random)
{
    if (!collection.contains(key))
        return key;
    for (int attempt = 0; attempt < 3000; ++attempt) {
        const QString candidate = key + QString::number(qRound(random() * 1000.0));
        if (!collection.contains(candidate))
            return candidate;
    }
    for (qint64 n = 0;; ++n) {
        const QString candidate = key + QString::number(n);
        if (!collection.contains(candidate))
            return candidate;
    }
}

}
