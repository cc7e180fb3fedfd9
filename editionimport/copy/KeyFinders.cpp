/*
 * Translates source keys into destination keys, first from the pairs of the run, then from the
 * destination itself.
 */
#include "editionimport/copy/KeyFinders.h"

#include "core/modFunctions.h"
#include "platform/ado/Connection.h"

namespace EditionImport {

int FindNewKey(const KeyPairs &pairs, qint64 key)
{
    if (key == 0)
        return 0;
    return pairs.find(key);
}

int FindNewKey(const std::vector<int> &oldKeys, const std::vector<int> &newKeys, int key)
{
    if (key == 0)
        return 0;
    // Stops at the shorter array, so unequal lengths cannot read past an end.
    const size_t n = std::min(oldKeys.size(), newKeys.size());
    for (size_t i = 0; i < n; ++i)
        if (oldKeys[i] == key)
            return newKeys[i];
    return 0;
}

int KeyFinders::found(KeyPairs &pairs, qint64 key, const char *table, const char *keyColumn, bool byListId) const
{
    if (key <= 0)
        return 0;
    // Without a destination, only the pairs can answer.
    if (pairs.contains(key) || !destination)
        return pairs.find(key);
    const QString sql = QStringLiteral("Select %1 from %2 where %3=?")
                            .arg(QLatin1String(keyColumn), QLatin1String(table),
                                 byListId ? QStringLiteral("ListID") : QStringLiteral("UserKey"));
    // ListID is compared as text, UserKey as a number.
    const QVariant v = destination->scalar(sql, {byListId ? QVariant(QString::number(key)) : QVariant(key)});
    const int newKey = modFunctions::ToLongOrZero(v);
    // A miss is not kept, so a row written later can still be found.
    if (newKey != 0)
        pairs.add(key, newKey);
    return newKey;
}

}
