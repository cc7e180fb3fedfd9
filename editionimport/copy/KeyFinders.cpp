#include "editionimport/copy/KeyFinders.h"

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
    const size_t n = std::min(oldKeys.size(), newKeys.size());
    for (size_t i = 0; i < n; ++i)
        if (oldKeys[i] == key)
            return newKeys[i];
    return 0;
}

}
