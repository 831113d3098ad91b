#include "support/test_program.h"

#include <QByteArray>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Filled by the test files' static entries before main(); a function's static, so that it exists before the first.
std::map<std::string, TestProgram::Run> &tests()
{
    static std::map<std::string, TestProgram::Run> all;
    return all;
}

// The test that this process runs (empty before main() picks it, and in a program of one test).
std::string &runningTest()
{
    static std::string name;
    return name;
}

// "…/tests/features/viewer/tst_viewer_commands.cpp" -> "tst_viewer_commands"
std::string testNameOf(const char *sourceFile)
{
    std::string name(sourceFile);
    if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

void listTests(const char *program)
{
    std::fprintf(stderr, "usage: %s <test> [QtTest arguments]\ntests:\n", program);
    for (const auto &[name, run] : tests())
        std::fprintf(stderr, "  %s\n", name.c_str());
}

} // namespace

bool TestProgram::add(const char *sourceFile, Run run)
{
    return tests().emplace(testNameOf(sourceFile), run).second;
}

bool TestProgram::importPlugin(const char *name, const QStaticPlugin (*plugin)())
{
    static std::set<std::string> imported;
    if (!imported.insert(name).second)
        return false;
    qRegisterStaticPluginFunction(plugin());
    return true;
}

QStringList TestProgram::argumentsForChild(const QStringList &arguments)
{
    if (runningTest().empty())
        return arguments;
    return QStringList{ QString::fromStdString(runningTest()) } + arguments;
}

int TestProgram::main(int argc, char *argv[])
{
    if (argc < 2 || !tests().count(argv[1])) {
        if (argc >= 2)
            std::fprintf(stderr, "%s: no test named %s\n", argv[0], argv[1]);
        listTests(argv[0]);
        return 2;
    }
    runningTest() = argv[1];
    // The test runs as if it were a program of its own name: the application name (and with it the test's
    // settings and data folders) is the test's, as it was when each test was a program. The program's own path
    // stays QCoreApplication::applicationFilePath() (read from /proc on Linux).
    std::string ownName(argv[0]);
    const auto slash = ownName.find_last_of('/');
    ownName = (slash == std::string::npos ? std::string() : ownName.substr(0, slash + 1)) + argv[1];
    std::vector<char *> arguments{ ownName.data() };
    for (int i = 2; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    int count = argc - 1;
    return tests()[argv[1]](count, arguments.data());
}
