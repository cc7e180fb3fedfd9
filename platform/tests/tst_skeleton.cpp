/*
 * Holds one test that passes as soon as the program builds and starts.
 */
#include <QtTest>

class TestSkeleton : public QObject
{
    Q_OBJECT
private slots:
    void builds() { QVERIFY(true); }
};

QTEST_MAIN(TestSkeleton)
#include "tst_skeleton.moc"
