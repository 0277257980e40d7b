#include "gui/sourceviews/staticcodechecker.h"
#include "testmain.h"

#include "common/tasks/gui/backgroundtaskmanager.h"
#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/projectfiles/sourcefileclassification.h"
#include "gui/sourceviews/sourcehelpercommands.h"
#include "portal/portal.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TestSupport;

namespace {

// The expected paths in the rows below spell this prefix out, so changing it here means changing
// them too.
const QString install = QStringLiteral("/opt/inst");

QString cppcheckTemplate()
{
    return QStringLiteral("--template=[{file}:{line}]: ({severity}) {message}");
}

} // namespace

// QTest runs the private slots in the order of their declaration and calls a slot once for each
// row of the slot with the same name plus "_data". A new test has to be declared here to run at
// all.
class TestStaticCodeCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void helperCommands_data();
    void helperCommands();
    void checkerArgumentsStayWhole();
    void atMostAHundredDirectories();
    void commandTextSplitsBackIntoTheArguments_data();
    void commandTextSplitsBackIntoTheArguments();
    void unreadableFileRunsNothing();
    void helperProgramReadsTheFile();
    void checkerOutput_data();
    void checkerOutput();
    void realCppcheckOnALeadingDashFile();
};

void TestStaticCodeCheck::initTestCase()
{
    Portal::localPortal(true);
    // Lets QSignalSpy record the argument of warningsFound, which the last test takes out of a
    // QVariant again.
    qRegisterMetaType<QList<StaticCheckWarning>>();
}

// The file suffix picks the programs, and the "checks" column switches only the checker: with
// false the grabber and control flow commands are still expected. An empty checker list can also
// come from the language, as for the .f90 row, where checks are on.
void TestStaticCodeCheck::helperCommands_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("checks");
    QTest::addColumn<QString>("grabber");
    QTest::addColumn<QString>("controlFlow");
    QTest::addColumn<QStringList>("checker");
    QTest::addColumn<QString>("name");

    QTest::newRow("fixed-form Fortran") << "/src/a.f77" << true << "/opt/inst/libexec/f_vargrabber"
                                        << "/opt/inst/libexec/f_cf"
                                        << QStringList{"/opt/inst/libexec/ftnchek", "-quiet", "-brief", "-wrap=999",
                                                       "/src/a.f77"}
                                        << "ftnchek";
    QTest::newRow("free-form Fortran has no checker")
        << "/src/a.f90" << true << "/opt/inst/libexec/f90_vargrabber" << "/opt/inst/libexec/f90_cf" << QStringList()
        << "";
    QTest::newRow("C++") << "/src/a.cpp" << true << "/opt/inst/libexec/cpp_vargrabber" << "/opt/inst/libexec/cpp_cf"
                         << QStringList{"/opt/inst/libexec/cppcheck", "--enable=style", cppcheckTemplate(),
                                        "/src/a.cpp"}
                         << "cppcheck";
    QTest::newRow("C without static checks") << "/src/a.c" << false << "/opt/inst/libexec/cpp_vargrabber"
                                             << "/opt/inst/libexec/cpp_cf" << QStringList() << "";
    QTest::newRow("UPC") << "/src/a.upc" << false << "/opt/inst/libexec/cpp_vargrabber" << "/opt/inst/libexec/cpp_cf"
                         << QStringList() << "";
    QTest::newRow("Python: the grabber only") << "/src/a.py" << true << "/opt/inst/libexec/python_vargrabber" << ""
                                              << QStringList() << "";
    QTest::newRow("text") << "/src/notes.txt" << true << "" << "" << QStringList() << "";
}

// Uses the overload that fills four output arguments; the other tests use the one returning a
// SourceHelperCommands. The null index means that no include directories are expected in the
// checker's arguments.
void TestStaticCodeCheck::helperCommands()
{
    QFETCH(QString, path);
    QFETCH(bool, checks);
    QString grabber;
    QString controlFlow;
    QStringList checker;
    QString name;
    buildSourceHelperCommands(path, checks, install, nullptr, grabber, controlFlow, checker, name);
    QTEST(grabber, "grabber");
    QTEST(controlFlow, "controlFlow");
    QTEST(checker, "checker");
    QTEST(name, "name");
}

// Feeds in blanks, a leading dash and shell characters, and expects each directory and file name
// to remain a single argument. The two headers in "/src/my dir" give one "-I" entry, "-odd/b.hpp"
// gives "./-odd", and "/src" is absent because only main.c, not a header, lies there.
void TestStaticCodeCheck::checkerArgumentsStayWhole()
{
    ProjectFilesIndex index(nullptr, QStringList());
    const QStringList files{QStringLiteral("/src/my dir/a.h"), QStringLiteral("-odd/b.hpp"),
                            QStringLiteral("/src/my dir/c.h"), QStringLiteral("/src/main.c")};
    // Each path is mapped to itself, so the expected directories are the same whichever side of
    // the mapping is read.
    index.addPathMappings(files, files);
    const SourceHelperCommands commands =
        buildSourceHelperCommands(QStringLiteral("-x; rm -rf ~.c"), true, QStringLiteral("/opt/my inst"), &index);
    // The "./" in front of "-odd" and "-x; rm -rf ~.c" stops the checker from taking them for
    // options. "./-odd" is expected first although its header was added second, so the order does
    // not follow the adding.
    QCOMPARE(commands.checker,
             QStringList({"/opt/my inst/libexec/cppcheck", "--enable=style", cppcheckTemplate(), "-I",
                          "./-odd", "-I", "/src/my dir", "./-x; rm -rf ~.c"}));
    // The runners split the command text back into the same arguments.
    QCOMPARE(QProcess::splitCommand(commandTextForArguments(commands.checker)), commands.checker);
    // The grabber is command text rather than a list. Without quoting, the blank in "/opt/my inst"
    // would split the program path in two.
    QCOMPARE(QProcess::splitCommand(commands.grabber), QStringList{"/opt/my inst/libexec/cpp_vargrabber"});

    // Fortran takes the directories of the sources, not of the headers.
    const SourceHelperCommands fortran =
        buildSourceHelperCommands(QStringLiteral("/src/f.f77"), true, install, &index);
    // The first four arguments are the program, "-quiet", "-brief" and "-wrap=999"; mid(4) leaves
    // the directories and the file.
    QCOMPARE(fortran.checker.mid(4), QStringList({"-include", "/src", "/src/f.f77"}));
}

// Offers 150 header directories, d0 to d149, and expects 100 of them to be passed on. Plain string
// order would put d100 fourth, after d0, d1 and d10, and would keep it, so the last check also
// fails if the list is sorted that way before it is cut.
void TestStaticCodeCheck::atMostAHundredDirectories()
{
    ProjectFilesIndex index(nullptr, QStringList());
    for (int i = 0; i < 150; ++i)
        index.addPathMapping(QStringLiteral("/inc/d%1/h.h").arg(i), QStringLiteral("/inc/d%1/h.h").arg(i));
    const SourceHelperCommands commands = buildSourceHelperCommands(QStringLiteral("/src/a.c"), true, install, &index);
    QCOMPARE(commands.checker.count(QStringLiteral("-I")), 100);
    QVERIFY(commands.checker.contains(QStringLiteral("/inc/d99")));
    QVERIFY(!commands.checker.contains(QStringLiteral("/inc/d100")));
}

// splitCommand is not a shell: blanks separate arguments, double quotes group them, and three
// double quotes in a row stand for a literal one. Apostrophes, backslashes and "$" are ordinary
// characters to it and have to come back unchanged.
void TestStaticCodeCheck::commandTextSplitsBackIntoTheArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("plain") << QStringList{"/bin/prog", "-a", "x.c"};
    // The last argument is nothing but two blanks and would vanish if it were not quoted.
    QTest::newRow("blanks") << QStringList{"/my prog", "a b", "  "};
    QTest::newRow("quotes") << QStringList{"\"", "\"start", "end\"", "mid\"dle", "\"\"", "it's"};
    QTest::newRow("shell characters") << QStringList{"$(rm -rf /)", "`id`", "a;b", "a|b", "\\back\\"};
}

// Only the round trip is fixed, not the text in between, so the way of quoting may change as long
// as splitCommand restores the same list.
void TestStaticCodeCheck::commandTextSplitsBackIntoTheArguments()
{
    QFETCH(QStringList, arguments);
    QCOMPARE(QProcess::splitCommand(commandTextForArguments(arguments)), arguments);
}

// A missing file makes the call return false and leaves the commands unfilled. For a file that
// exists, the lint setting decides whether there is a checker, while the grabber stays in place
// either way.
void TestStaticCodeCheck::unreadableFileRunsNothing()
{
    TemporaryHome home;
    // The configuration is not passed to sourceHelperCommandsForLocalFile, yet the lint switch set
    // on this object changes its result. It is declared after home and so is destroyed before the
    // directory its files belong to.
    KyrConfig config(home.path() + QStringLiteral("/system.config"), home.path() + QStringLiteral("/user.config"));
    SourceHelperCommands commands;
    QVERIFY(!sourceHelperCommandsForLocalFile(home.path() + QStringLiteral("/missing.c"), nullptr, commands));
    QVERIFY(commands.grabber.isNull());
    QVERIFY(commands.checker.isEmpty());

    const QString path = home.path() + QStringLiteral("/here.c");
    QVERIFY(writeFile(path, "int x;\n"));
    config.editorConfig()->setLintEnabled(false);
    QVERIFY(sourceHelperCommandsForLocalFile(path, nullptr, commands));
    // Only the end of the path is compared, because here the installation prefix is not chosen by
    // the test.
    QVERIFY(commands.grabber.endsWith(QStringLiteral("/libexec/cpp_vargrabber")));
    QVERIFY(commands.checker.isEmpty());
    config.editorConfig()->setLintEnabled(true);
    QVERIFY(sourceHelperCommandsForLocalFile(path, nullptr, commands));
    QCOMPARE(commands.checkerName, QStringLiteral("cppcheck"));
}

void TestStaticCodeCheck::helperProgramReadsTheFile()
{
    // A stand-in helper under an installation path with a blank in it.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/helper dir-XXXXXX"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("libexec")));
    // The name has to be the one buildSourceHelperCommands picks as the control flow program for a
    // .c file.
    const QString helper = dir.filePath(QStringLiteral("libexec/cpp_cf"));
    // tr reads nothing but its standard input, so capitals in the result show that the source file
    // was fed to the helper that way.
    QVERIFY(writeFile(helper, "#!/bin/sh\ntr a-z A-Z\n"));
    QVERIFY(QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString source = dir.filePath(QStringLiteral("a.c"));
    QVERIFY(writeFile(source, "int x;\nint y;\n"));

    const SourceHelperCommands commands = buildSourceHelperCommands(source, false, dir.path(), nullptr);
    QCOMPARE(runSourceHelperProgram(commands.controlFlow, source), QStringList({"INT X;", "INT Y;"}));

    // The grabber does not exist here: no lines, and a warning in the log.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Failed to run '%1'").arg(commands.grabber)));
    // The message announced with ignoreMessage is also required: QTest fails the test if it does
    // not appear with exactly this text.
    QVERIFY(runSourceHelperProgram(commands.grabber, source).isEmpty());
}

// Each expected warning is written as "line|text", the form that checkerOutput builds from the
// parsed result.
void TestStaticCodeCheck::checkerOutput_data()
{
    QTest::addColumn<QString>("checker");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("normalExit");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("cppcheck, own file only")
        << "cppcheck" << "own.c" << QStringList{"Checking own.c ...", "[own.c:12]: (style) Variable 'x' is assigned a value that is never used.",
                       "[other.h:3]: (error) elsewhere", "[dir:with:colons/own.c:4]: (error) not ours",
                       "[own.c:0]: (information) line zero", "[own.c:x]: (error) no number", "[own.c 5] no marker",
                       "[nocolon]: (error) skipped"}
        << 0 << true
        << QStringList{"12|(style) Variable 'x' is assigned a value that is never used.",
                       "1|(information) line zero", "1|(error) no number"};
    QTest::newRow("ftnchek near line")
        << "ftnchek" << "own.f" << QStringList{"Warning near line 10 col 5 file own.f: Variable not set", "Error near line 3 file own.f: bad",
                       "Warning near line 7 col 1 file other.f: elsewhere", "Warning near line 8 col 1 own.f: no file"}
        << 0 << true << QStringList{"10|Warning: Variable not set", "1|Error: bad"};
    QTest::newRow("ftnchek messages with continuation lines")
        << "ftnchek" << "own.f" << QStringList{"Warning: unused variables", "    A, B", "    C", "Error in module MAIN: two", "  more",
                       " 3 warnings issued in total", "Warning: last", "  tail"}
        << 0 << true
        << QStringList{"1|Warning: unused variables\n    A, B\n    C", "1|Error in module MAIN:: two\n  more",
                       "1|Warning: last\n  tail"};
    // No further line follows, so the end of the output has to complete the message.
    QTest::newRow("a message at the very end") << "ftnchek" << "own.f" << QStringList{"Warning: alone"} << 0 << true
                                               << QStringList{"1|Warning: alone"};
    QTest::newRow("the checker failed") << "cppcheck" << "own.c" << QStringList{"[own.c:2]: (error) e"} << 3 << true
                                        << QStringList{"1|cppcheck exited with exit code 3.", "2|(error) e"};
    // An abnormal end is reported even though the exit code is 0 and there is no output.
    QTest::newRow("the checker crashed") << "cppcheck" << "own.c" << QStringList() << 0 << false
                                         << QStringList{"1|cppcheck crashed.or was cancelled."};
}

void TestStaticCodeCheck::checkerOutput()
{
    QFETCH(QString, checker);
    QFETCH(QString, own);
    QFETCH(QStringList, output);
    QFETCH(int, exitCode);
    QFETCH(bool, normalExit);
    // The same function is applied to the own file and handed to the parser for the names in the
    // output, so both sides are compared as absolute paths. It only adds a prefix, and nothing has
    // to exist under /work.
    const auto absolute = [](const QString &path) { return QStringLiteral("/work/") + path; };
    QStringList found;
    for (const StaticCheckWarning &w :
         StaticCodeChecker::warningsFromOutput(checker, output, exitCode, normalExit, absolute(own), absolute))
        found.append(QStringLiteral("%1|%2").arg(w.line).arg(w.text));
    QTEST(found, "warnings");
}

void TestStaticCodeCheck::realCppcheckOnALeadingDashFile()
{
    const QString cppcheck = QStandardPaths::findExecutable(QStringLiteral("cppcheck"));
    if (cppcheck.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("cppcheck is not installed");
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/check dir-XXXXXX"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("inst/libexec")));
    // buildSourceHelperCommands expects the checker in libexec below the installation, so the
    // system's program is linked into that place.
    QVERIFY(QFile::link(cppcheck, dir.filePath(QStringLiteral("inst/libexec/cppcheck"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("-bad.c")), "int main(void)\n"
                                                              "{\n"
                                                              "    int a[10];\n"
                                                              "    a[10] = 0;\n"
                                                              "    return a[0];\n"
                                                              "}\n"));
    // The source is named relative to the current directory, which belongs to the whole process,
    // so the old one is kept for restoring.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));

    // The starter is static and thus shared by all checkers. This one passes the command on to the
    // background task manager, which runs it and reports to the given receiver and slot.
    StaticCodeChecker::setTaskStarter([](const QString &command, const QString &title, const QString &status,
                                         QObject *receiver, const char *slot) {
        BackgroundTaskManager::instance()->startTask(BackgroundTaskManager::StaticCodeCheck, command, title, status,
                                                     receiver, slot);
    });
    StaticCodeChecker checker(nullptr);
    // The spy has to be connected before start, or an early signal could be missed.
    QSignalSpy found(&checker, &StaticCodeChecker::warningsFound);
    const SourceHelperCommands commands =
        buildSourceHelperCommands(QStringLiteral("-bad.c"), true, dir.filePath(QStringLiteral("inst")), nullptr);
    QCOMPARE(commands.checker.last(), QStringLiteral("./-bad.c"));
    QVERIFY(checker.start(QStringLiteral("-bad.c"), commands.checker, commands.checkerName));
    const bool finished = found.wait(60000);
    // Directory and starter are put back before "finished" is checked, because a failing QVERIFY
    // returns from the function at once.
    QDir::setCurrent(previous);
    StaticCodeChecker::setTaskStarter(StaticCodeChecker::TaskStarter());
    QVERIFY(finished);

    const auto warnings = found.first().at(0).value<QList<StaticCheckWarning>>();
    QVERIFY(!warnings.isEmpty());
    bool outOfBounds = false;
    for (const StaticCheckWarning &w : warnings) {
        QVERIFY2(!w.text.contains(QStringLiteral("exited with")), qPrintable(w.text));
        if (w.line == 4 && w.text.startsWith(QStringLiteral("(error)")) && w.text.contains(QStringLiteral("a[10]")))
            outOfBounds = true;
    }
    QVERIFY2(outOfBounds, qPrintable(warnings.first().text));
}

CORVETH_TEST_MAIN(TestStaticCodeCheck)
#include "tst_staticcodecheck.moc"
