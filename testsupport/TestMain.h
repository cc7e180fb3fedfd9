#pragma once
// Each folder's tests build into one program (<folder>_tests); every test file
// registers its test class under its file name and the program runs the one
// named by its first argument:  core_tests tst_calendar [Qt Test options].
// CTest runs each file's tests as a test of its own, under the old name.

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <QTest>

namespace TestSupport {

using TestRunner = int (*)(int argc, char **argv);

// Registers the runner of the test file at path (its name without folder and
// extension is the program's first argument). Returns true.
bool registerTest(const char *path, TestRunner runner);

// The arguments that select the running test file, for a test that starts its
// own program again as a worker process.
QStringList testSelector();

// While it lives, an offscreen run has one screen of the size given
// ("1024x768"); other platforms are left as they are. Made before the
// application, whose screens are fixed when it starts.
class OffscreenScreen
{
public:
    explicit OffscreenScreen(const char *size);
    ~OffscreenScreen();
    OffscreenScreen(const OffscreenScreen &) = delete;
    OffscreenScreen &operator=(const OffscreenScreen &) = delete;

private:
    QString m_config;
};

}

#define TRO_TEST_CONCAT_(a, b) a##b
#define TRO_TEST_CONCAT(a, b) TRO_TEST_CONCAT_(a, b)

// As QTEST_MAIN and QTEST_GUILESS_MAIN, with the application kind given.
#define TRO_TEST_RUNNER_(TestObject, AppClass)                                                                         \
    [](int argc, char **argv) -> int {                                                                                \
        QTest::Internal::callInitMain<TestObject>();                                                                  \
        AppClass app(argc, argv);                                                                                     \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                      \
        TestObject tc;                                                                                                \
        QTest::setMainSourcePath(__FILE__, QT_TESTCASE_BUILDDIR);                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                         \
    }

#define TRO_TEST_MAIN(TestObject)                                                                                      \
    static const bool TRO_TEST_CONCAT(troTestRegistered, __COUNTER__) =                                                   \
        TestSupport::registerTest(__FILE__, TRO_TEST_RUNNER_(TestObject, QApplication));

#define TRO_TEST_GUILESS_MAIN(TestObject)                                                                              \
    static const bool TRO_TEST_CONCAT(troTestRegistered, __COUNTER__) =                                                   \
        TestSupport::registerTest(__FILE__, TRO_TEST_RUNNER_(TestObject, QCoreApplication));

// As TRO_TEST_MAIN, run on an offscreen screen of the size given: the road
// tests walk the windows on the smallest screen the program is made for.
#define TRO_TEST_MAIN_ON_SCREEN(TestObject, size)                                                                      \
    static const bool TRO_TEST_CONCAT(troTestRegistered, __COUNTER__) =                                                   \
        TestSupport::registerTest(__FILE__, [](int argc, char **argv) -> int {                                         \
            TestSupport::OffscreenScreen screen(size);                                                                \
            return TRO_TEST_RUNNER_(TestObject, QApplication)(argc, argv);                                            \
        });

// A test file with a main of its own (for example one that is also a worker
// process): runner is an int (int argc, char **argv) function.
#define TRO_TEST_CUSTOM_MAIN(runner)                                                                                   \
    static const bool TRO_TEST_CONCAT(troTestRegistered, __COUNTER__) = TestSupport::registerTest(__FILE__, runner);
