/*
 * Gives a data-driven test one row per engine, named after it.
 */
#include "testsupport/TestDatabase.h"

#include <QTest>

namespace TestSupport {

void addEngineRows()
{
    QTest::addColumn<QString>("engine");
    for (const QString &e : engines())
        QTest::newRow(qPrintable(e)) << e;
}

}
