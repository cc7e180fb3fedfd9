#pragma once

#include "platform/ado/Recordset.h"

#include <QStringList>

namespace TestSupport {

// The first `count` rows a recordset has read so far, each as its cells'
// texts joined by "|": what a test compares between a list read in pieces
// and the same list read whole.
inline QStringList fetchedRowTexts(const ado::RecordsetPtr &rs, qsizetype count)
{
    QStringList out;
    for (qsizetype p = 0; p < count && p < rs->fetchedCount(); ++p) {
        QStringList row;
        for (int c = 0; c < rs->fieldCount(); ++c)
            row << rs->valueAt(p, c).toString();
        out << row.join(u'|');
    }
    return out;
}

}
