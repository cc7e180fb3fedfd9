// The helper programs of the Help menus come from the settings; none set,
// none offered; a set program is started without a shell.
#include "platform/HelperPrograms.h"
#include "platform/Ini.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QtTest>

class TestHelperPrograms : public QObject
{
    Q_OBJECT
private slots:
    void configuredOrNone();
};

void TestHelperPrograms::configuredOrNone()
{
    TestSupport::ProgramDir dir;
    QCOMPARE(HelperPrograms::configured(QStringLiteral("Notepad")), QString());
    QVERIFY(!HelperPrograms::start(QStringLiteral("Notepad")));
    const QString ini = dir.file(QStringLiteral("Kestrova.ini"));
    modINI::WriteIniValue(ini, QStringLiteral("Programs"), QStringLiteral("Notepad"), QStringLiteral(" true "));
    // A value that a shell would run as a command line is one program name here.
    modINI::WriteIniValue(ini, QStringLiteral("Programs"), QStringLiteral("Calculator"),
                          QStringLiteral("true; touch ") + dir.file(QStringLiteral("ran")));
    QCOMPARE(HelperPrograms::configured(QStringLiteral("notepad")), QStringLiteral("true"));
    QVERIFY(HelperPrograms::start(QStringLiteral("Notepad")));
    QVERIFY(!HelperPrograms::start(QStringLiteral("Calculator")));
    QVERIFY(!QFile::exists(dir.file(QStringLiteral("ran"))));
}

TRO_TEST_GUILESS_MAIN(TestHelperPrograms)

#include "tst_helperprograms.moc"
