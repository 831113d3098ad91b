#pragma once

// The tests of one folder are linked into one program (tests/CMakeLists.txt), so that their files compile in
// batches that parse Qt's, QtTest's and the app's headers once. ctest still runs every test alone, in a process of
// its own: `<program> <test> [QtTest arguments]`. This header comes first in each test file of such a program and
// turns the file's QTEST_MAIN / QTEST_GUILESS_MAIN into an entry of the program's list of tests, named after the
// file (tst_foo.cpp is the test tst_foo); the program's main() starts the one it is asked for.
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest/qtest.h>

#include <QStringList>
#include <QtPlugin>

namespace TestProgram {

/// Starts the named test's application object and QtTest run; argv[0] is the program's name for the run.
using Run = int (*)(int argc, char *argv[]);

/// Adds the test that `sourceFile` (its __FILE__) defines; false when a test of that name is already listed.
bool add(const char *sourceFile, Run run);

/// The arguments that start the running test again in a child of the same program, followed by `arguments` (a test
/// function, a data row, QtTest options). The program to start is QCoreApplication::applicationFilePath().
QStringList argumentsForChild(const QStringList &arguments);

/// Registers a static plugin (a QML module) once in the program, however many of its test files import it.
bool importPlugin(const char *name, const QStaticPlugin (*plugin)());

/// The program's main(): runs the test named by the first argument. Without one, or with one it does not know, it
/// lists its tests and fails.
int main(int argc, char *argv[]);

} // namespace TestProgram

// A test's own setup and run, as QtTest's QTEST_MAIN_WRAPPER has them, in a function of the file's own.
#define VELMORA_TEST_PROGRAM_ENTRY(TestObject, ...)                                                                   \
    static int velmoraRunTest_##TestObject(int argc, char *argv[])                                                    \
    {                                                                                                                 \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                            \
        __VA_ARGS__                                                                                                   \
        TestObject tc;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                    \
        return QTest::qExec(&tc, argc, argv);                                                                         \
    }                                                                                                                 \
    [[maybe_unused]] static const bool velmoraTestAdded_##TestObject =                                               \
        TestProgram::add(__FILE__, velmoraRunTest_##TestObject);

#undef QTEST_MAIN
#define QTEST_MAIN(TestObject) VELMORA_TEST_PROGRAM_ENTRY(TestObject, QTEST_MAIN_SETUP())
#undef QTEST_GUILESS_MAIN
#define QTEST_GUILESS_MAIN(TestObject) VELMORA_TEST_PROGRAM_ENTRY(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
#undef QTEST_APPLESS_MAIN
#define QTEST_APPLESS_MAIN(TestObject) VELMORA_TEST_PROGRAM_ENTRY(TestObject)

// A QML module linked in statically: each test file that uses it imports it, as a program of its own would, and the
// program registers it once.
#define VELMORA_TEST_PROGRAM_CONCAT2(a, b) a##b
#define VELMORA_TEST_PROGRAM_CONCAT(a, b) VELMORA_TEST_PROGRAM_CONCAT2(a, b)
#undef Q_IMPORT_QML_PLUGIN
#define Q_IMPORT_QML_PLUGIN(PLUGIN)                                                                                   \
    extern const QT_PREPEND_NAMESPACE(QStaticPlugin) qt_static_plugin_##PLUGIN();                                   \
    [[maybe_unused]] static const bool VELMORA_TEST_PROGRAM_CONCAT(velmoraPluginImported_, __COUNTER__) =             \
        TestProgram::importPlugin(#PLUGIN, qt_static_plugin_##PLUGIN);
