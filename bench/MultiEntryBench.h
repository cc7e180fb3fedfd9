#pragma once

#include "items/MultiEntry.h"

#include <QString>

// The batch both multi-entry benchmarks save: `batch` new assemblies with a
// code, a bar code, a description, prices and an opening quantity, each with
// two components among the `items` stored items.
namespace MultiEntryBench {

inline MultiEntryBatch makeBatch(int items, int batch)
{
    MultiEntryBatch b;
    b.Load();
    for (int i = 0; i < batch; ++i) {
        if (i > 0)
            b.Next();
        const QString code = QStringLiteral("NEW-%1").arg(i, 5, 10, QChar(u'0'));
        b.setValue(QStringLiteral("ProductName"), code);
        b.setValue(QStringLiteral("ProductCode"), QStringLiteral("7%1").arg(i, 8, 10, QChar(u'0')));
        b.setValue(QStringLiteral("InvDescription"), code + QStringLiteral(" assembly"));
        b.setValue(QStringLiteral("ProdType"), 12);
        b.setValue(QStringLiteral("ListPrice"), 3.5);
        b.setValue(QStringLiteral("YourCost"), 2.25);
        b.setValue(QStringLiteral("Stock"), 5);
        b.itemCodeLeft();
        for (int c = 0; c < 2; ++c) {
            const int key = 1 + (i * 2 + c) * 7 % items;
            b.components(i).append(ComponentRow{0, key, {}, QStringLiteral("ITEM-%1").arg(key), {}, double(c + 1)});
        }
    }
    return b;
}

}
