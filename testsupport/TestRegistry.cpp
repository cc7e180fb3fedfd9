#include "platform/Argon2.h"
#include "testsupport/ListKinds.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace TestSupport {

namespace {

std::map<std::string, TestRunner> &registry()
{
    static std::map<std::string, TestRunner> tests;
    return tests;
}

std::string &selected()
{
    static std::string name;
    return name;
}

}

bool registerTest(const char *path, TestRunner runner)
{
    registry()[QFileInfo(QString::fromLocal8Bit(path)).completeBaseName().toStdString()] = runner;
    return true;
}

QStringList testSelector()
{
    return {QString::fromStdString(selected())};
}

OffscreenScreen::OffscreenScreen(const char *size)
{
    const QList<QByteArray> wh = QByteArray(size).split('x');
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen" || wh.size() != 2)
        return;
    m_config = QDir::temp().filePath(QStringLiteral("tro-screen-%1.json").arg(QCoreApplication::applicationPid()));
    QFile f(m_config);
    if (!f.open(QIODevice::WriteOnly)) {
        m_config.clear();
        return;
    }
    f.write("{ \"screens\": [ { \"name\": \"Screen\", \"x\": 0, \"y\": 0, \"width\": " + wh.at(0) + ", \"height\": "
            + wh.at(1) + ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }");
    f.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + m_config.toLocal8Bit());
}

OffscreenScreen::~OffscreenScreen()
{
    if (!m_config.isEmpty())
        QFile::remove(m_config);
}

int runRegisteredTest(int argc, char **argv)
{
    const auto &tests = registry();
    const auto found = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (found == tests.end()) {
        std::fprintf(stderr, "usage: %s <test> [Qt Test options]\ntests:", argc > 0 ? argv[0] : "tests");
        for (const auto &[name, runner] : tests)
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    selected() = found->first;
    // The list kinds are descriptions every window may read, as in the program.
    registerListKinds();
    // Passwords a test sets are hashed cheaply (the database files the tests
    // copy are too, see resources/CMakeLists.txt); the tests of the hashing
    // itself set the program's limits back.
    Argon2::setLimits(Argon2::cheapestLimits());
    // Qt Test sees the program name and the options, not the test's name.
    std::vector<char *> args{argv[0]};
    bool outputChosen = false;
    for (int i = 2; i < argc; ++i) {
        args.push_back(argv[i]);
        outputChosen = outputChosen || std::string(argv[i]) == "-o";
    }
    // With TRO_TEST_TIMES_DIR set, each run also writes a JUnit file that
    // carries every test function's time (tools/test-times reads them); the
    // process id keeps a worker process from overwriting its parent's file.
    std::string junit;
    std::vector<std::string> extra;
    const QString timesDir = qEnvironmentVariable("TRO_TEST_TIMES_DIR");
    if (!timesDir.isEmpty() && !outputChosen) {
        QDir().mkpath(timesDir);
        junit = QDir(timesDir)
                    .filePath(QStringLiteral("%1.%2.xml")
                                  .arg(QString::fromStdString(found->first))
                                  .arg(QCoreApplication::applicationPid()))
                    .toStdString();
        extra = {"-o", junit + ",junitxml", "-o", "-,txt"};
        for (auto &e : extra)
            args.push_back(e.data());
    }
    args.push_back(nullptr);
    return found->second(int(args.size()) - 1, args.data());
}

}
