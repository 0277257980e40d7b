/*
 * Tests the helpers that work on NAME=value lists, the search for programs along PATH, the Cray
 * CUDA switches, the numbered string list and the C string arrays. A test builds its input in
 * place, with list() or as files that makeFile() puts in a temporary directory, then calls the
 * helper and compares the result. Changes to the process environment go through a local EnvGuard,
 * which undoes them on return, while the working directory has to be put back by hand.
 */
#include "common/environmentlist.h"
#include "common/productversion.h"
#include "envguard.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <cstring>

class EnvironmentListTest : public QObject
{
    Q_OBJECT

private slots:
    void lookup();
    void setVariable_data();
    void setVariable();
    void copyVariable();
    void appendMissing();
    void systemEnvironmentMatchesProcess();

    void pathSearchOrder();
    void nameWithSlashIgnoresPath();
    void emptyPathPartIsCurrentDirectory();
    void emptyPathFindsNothing();
    void directorySearchModes();

    void crayCudaOffCray();
    void crayCudaOnCray_data();
    void crayCudaOnCray();
    void indexedStringList();
    void cStringArrays();

private:
    static QString makeFile(const QString &path, bool executable);
};

// Splits comma-separated text into entries, so "A=1,B=2" becomes two of them. Empty parts are
// dropped, and an entry can't itself hold a comma.
static QStringList list(const char *entries)
{
    return QString::fromLatin1(entries).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

void EnvironmentListTest::lookup()
{
    const QStringList env = list("A=1,B=2,A=3");
    QCOMPARE(environmentIndexOf(env, QStringLiteral("A")), 0);
    QCOMPARE(environmentValue(env, QStringLiteral("A")), QStringLiteral("1"));
    QCOMPARE(environmentIndexOf(env, QStringLiteral("C")), -1);
    QCOMPARE(environmentIndexOf(env, QStringLiteral("a")), -1);
    // A name is a whole name, not a prefix.
    QCOMPARE(environmentIndexOf(list("AB=1,A=2"), QStringLiteral("A")), 1);

    // An entry with no equals sign has a null value, while A= has an empty one. QString treats
    // null and empty as equal in comparisons, so the difference is tested with isNull().
    QVERIFY(environmentValue(list("A"), QStringLiteral("A")).isNull());
    const QString empty = environmentValue(list("A="), QStringLiteral("A"));
    QVERIFY(empty.isEmpty() && !empty.isNull());

    QCOMPARE(environmentEntryParts(QStringLiteral("X=a=b")), qMakePair(QStringLiteral("X"), QStringLiteral("a=b")));
    QVERIFY(environmentEntryParts(QStringLiteral("X")).second.isNull());
}

// A null value asks for removal and takes effect when overwrite is true. The changed column is the
// expected return value, which tells whether the list was modified.
void EnvironmentListTest::setVariable_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("null, no overwrite") << list("A=1") << "A" << QString() << false << false << list("A=1");
    QTest::newRow("null, overwrite removes") << list("A=1") << "A" << QString() << true << true << QStringList();
    QTest::newRow("empty appended") << QStringList() << "B" << QString(QLatin1String("")) << false << true << list("B=");
    QTest::newRow("null on missing") << list("A=1") << "B" << QString() << true << false << list("A=1");
    QTest::newRow("kept without overwrite") << list("A=1") << "A" << "2" << false << false << list("A=1");
    QTest::newRow("replaced in place") << list("A=1,B=2,C=3") << "B" << "9" << true << true << list("A=1,B=9,C=3");
    // Only the first A is rewritten; the later duplicate stays at 2.
    QTest::newRow("first of two replaced") << list("A=1,A=2") << "A" << "9" << true << true << list("A=9,A=2");
}

void EnvironmentListTest::setVariable()
{
    QFETCH(QStringList, before);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(bool, overwrite);
    QFETCH(bool, changed);
    QFETCH(QStringList, after);
    QCOMPARE(setEnvironmentVariable(before, name, value, overwrite), changed);
    QCOMPARE(before, after);
}

void EnvironmentListTest::copyVariable()
{
    QStringList env = list("A=1,B=2");
    // The target name comes first, then the source. C isn't in the list, so its missing value
    // removes B, and that counts as a change.
    QVERIFY(copyEnvironmentVariable(env, QStringLiteral("B"), QStringLiteral("C")));
    QCOMPARE(env, list("A=1"));
    QVERIFY(copyEnvironmentVariable(env, QStringLiteral("D"), QStringLiteral("A")));
    QCOMPARE(env, list("A=1,D=1"));
}

void EnvironmentListTest::appendMissing()
{
    QStringList env = list("A=1");
    // A=9 is dropped because A is already there. Both C entries are added, so a name is checked
    // against the list as it was before the call, not against what has just been appended.
    appendMissingEnvironment(env, list("A=9,C=3,C=4"));
    QCOMPARE(env, list("A=1,C=3,C=4"));
}

void EnvironmentListTest::systemEnvironmentMatchesProcess()
{
    EnvGuard guard;
    guard.set("CORVETH_TEST_ENV_LIST", "x=y");
    const QStringList env = systemEnvironment();
    QCOMPARE(environmentValue(env, QStringLiteral("CORVETH_TEST_ENV_LIST")), QStringLiteral("x=y"));
    QCOMPARE(environmentValue(env, QStringLiteral("HOME")), QString::fromLocal8Bit(qgetenv("HOME")));
}

// Writes a small file and returns its absolute path, or a null string when the file can't be
// opened. The tests look such files up but don't run them.
QString EnvironmentListTest::makeFile(const QString &path, bool executable)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("#!/bin/sh\n");
    file.close();
    // setPermissions() replaces the whole mode, so the file ends up with 0600, or 0700 when
    // executable is true, whatever the umask gave it.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    file.setPermissions(permissions);
    return QFileInfo(path).absoluteFilePath();
}

// Puts a candidate called tool in each of three PATH directories, of which the third alone is a
// regular executable file. The search has to go on past the first two instead of stopping at a
// matching name.
void EnvironmentListTest::pathSearchOrder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir root(dir.path());
    for (const char *sub : { "a", "b", "c" })
        QVERIFY(root.mkdir(QLatin1String(sub)));
    makeFile(dir.filePath(QStringLiteral("a/tool")), false);   // not executable: skipped
    QVERIFY(root.mkdir(QStringLiteral("b/tool")));             // a directory: skipped
    const QString expected = makeFile(dir.filePath(QStringLiteral("c/tool")), true);

    EnvGuard env;
    const QString path = dir.filePath(QStringLiteral("a")) + QLatin1Char(':') + dir.filePath(QStringLiteral("b"))
        + QLatin1Char(':') + dir.filePath(QStringLiteral("c"));
    env.set("PATH", QFile::encodeName(path));

    PathChecker found(QStringLiteral("tool"));
    QVERIFY(found.found());
    QCOMPARE(found.path(), expected);
    QCOMPARE(found.name(), QStringLiteral("tool"));
    QCOMPARE(found.searchPath(), path);

    PathChecker missing(QStringLiteral("no-such-tool"));
    QVERIFY(!missing.found());
    QVERIFY(missing.path().isNull());
}

// A name with a slash is looked up from the working directory and not along PATH. PATH is q, where
// bin/tool is executable, so a search that joined the two would succeed from p as well; there the
// name leads to a directory and nothing is found.
void EnvironmentListTest::nameWithSlashIgnoresPath()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("p/bin/tool")));     // bin/tool is a directory here
    QVERIFY(root.mkpath(QStringLiteral("q/bin")));
    const QString executable = makeFile(dir.filePath(QStringLiteral("q/bin/tool")), true);

    EnvGuard env;
    env.set("PATH", QFile::encodeName(dir.filePath(QStringLiteral("q"))));

    // EnvGuard doesn't cover the working directory, so the old one is kept for the end of the
    // test.
    const QString oldCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.filePath(QStringLiteral("p"))));
    PathChecker directory(QStringLiteral("bin/tool"));
    QVERIFY(!directory.found());
    QVERIFY(QDir::setCurrent(dir.filePath(QStringLiteral("q"))));
    PathChecker relative(QStringLiteral("bin/tool"));
    QCOMPARE(relative.path(), executable);
    QVERIFY(QDir::setCurrent(oldCwd));

    PathChecker absolute(executable);
    QCOMPARE(absolute.path(), executable);
}

void EnvironmentListTest::emptyPathPartIsCurrentDirectory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir root(dir.path());
    for (const char *sub : { "first", "cwd", "last" })
        QVERIFY(root.mkdir(QLatin1String(sub)));
    const QString inCwd = makeFile(dir.filePath(QStringLiteral("cwd/tool")), true);
    makeFile(dir.filePath(QStringLiteral("last/tool")), true);

    EnvGuard env;
    // The two colons enclose an empty part, giving the order first, working directory, last. The
    // directory first holds no tool, so cwd/tool has to win over last/tool.
    env.set("PATH", QFile::encodeName(dir.filePath(QStringLiteral("first")) + QStringLiteral("::")
                                      + dir.filePath(QStringLiteral("last"))));
    const QString oldCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.filePath(QStringLiteral("cwd"))));
    PathChecker checker(QStringLiteral("tool"));
    // Restored before the comparison, so path() has to give the file found from cwd although the
    // working directory has changed since.
    QVERIFY(QDir::setCurrent(oldCwd));
    QCOMPARE(checker.path(), inCwd);
}

void EnvironmentListTest::emptyPathFindsNothing()
{
    EnvGuard env;
    env.set("PATH", "");
    // Has to be registered before the checker is built; Qt Test fails the test if the warning
    // doesn't come.
    QTest::ignoreMessage(QtWarningMsg, "PATH environment variable is empty");
    PathChecker checker(QStringLiteral("sh"));
    QVERIFY(!checker.found());
}

void EnvironmentListTest::directorySearchModes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString plain = makeFile(dir.filePath(QStringLiteral("data.txt")), false);

    PathChecker executableOnly(QStringLiteral("data.txt"), { dir.path() }, PathChecker::ExecutableFile);
    QVERIFY(!executableOnly.found());
    PathChecker anyFile(QStringLiteral("data.txt"), { QStringLiteral("/nonexistent"), dir.path() }, PathChecker::AnyFile);
    QCOMPARE(anyFile.path(), plain);
    QCOMPARE(anyFile.searchPath(), QStringLiteral("/nonexistent:") + dir.path());
    // An absolute name of an existing file is taken whatever the mode.
    PathChecker absolute(plain, { QStringLiteral("/nonexistent") }, PathChecker::ExecutableFile);
    QCOMPARE(absolute.path(), plain);
}

void EnvironmentListTest::crayCudaOffCray()
{
    if (isCrayNode())
        QSKIP("This host is a Cray node");
    EnvGuard env;
    env.set("CRAY_CUDA_MPS", "1");
    const char *variable = nullptr;
    QVERIFY(crayCudaServiceAllowed(&variable));
    QVERIFY(!variable);
}

void EnvironmentListTest::crayCudaOnCray_data()
{
    QTest::addColumn<QByteArray>("mps");      // "-" for unset
    QTest::addColumn<QByteArray>("proxy");
    QTest::addColumn<QString>("forbiddenBy"); // empty when allowed

    QTest::newRow("neither") << QByteArray("-") << QByteArray("-") << QString();
    QTest::newRow("mps 1") << QByteArray("1") << QByteArray("-") << "CRAY_CUDA_MPS";
    QTest::newRow("mps on") << QByteArray("on") << QByteArray("1") << "CRAY_CUDA_MPS";
    // CRAY_CUDA_MPS is set, so it decides alone: 0 allows the service and the 1 in CRAY_CUDA_PROXY
    // isn't considered.
    QTest::newRow("only the first set counts") << QByteArray("0") << QByteArray("1") << QString();
    QTest::newRow("proxy when mps unset") << QByteArray("-") << QByteArray("on") << "CRAY_CUDA_PROXY";
    // The value is matched exactly, without folding case here or trimming the blank in the next
    // row.
    QTest::newRow("ON") << QByteArray("ON") << QByteArray("-") << QString();
    QTest::newRow("1 and blank") << QByteArray("1 ") << QByteArray("-") << QString();
    QTest::newRow("empty") << QByteArray("") << QByteArray("1") << QString();
}

void EnvironmentListTest::crayCudaOnCray()
{
    QFETCH(QByteArray, mps);
    QFETCH(QByteArray, proxy);
    QFETCH(QString, forbiddenBy);
    EnvGuard env;
    const QPair<const char *, QByteArray> variables[] = { { "CRAY_CUDA_MPS", mps }, { "CRAY_CUDA_PROXY", proxy } };
    for (const auto &variable : variables) {
        if (variable.second == "-")
            env.unset(variable.first);
        else
            env.set(variable.first, variable.second);
    }
    const char *variable = nullptr;
    QCOMPARE(crayCudaServiceAllowedOn(true, &variable), forbiddenBy.isEmpty());
    // QString::fromLatin1() turns a null pointer into a null string, which equals the empty
    // forbiddenBy of the allowed rows.
    QCOMPARE(QString::fromLatin1(variable), forbiddenBy);
    QVERIFY(crayCudaServiceAllowedOn(false, nullptr));
}

// An identifier is the number times 1000000 plus the position in the list. The seven f names take
// positions 0 to 6, so a.c is at 7 and number 3 gives 3000007; the two dup entries are at 8 and 9.
void EnvironmentListTest::indexedStringList()
{
    IndexedStringList strings;
    QStringList entries;
    for (int i = 0; i < 7; ++i)
        entries << QStringLiteral("f%1.c").arg(i);
    entries << QStringLiteral("a.c") << QStringLiteral("dup") << QStringLiteral("dup");
    strings.assign(entries);

    const qint64 id = strings.identifierOf(QStringLiteral("a.c"), 3);
    QCOMPARE(id, Q_INT64_C(3000007));
    QCOMPARE(strings.stringAt(id), QStringLiteral("a.c"));
    QCOMPARE(IndexedStringList::numberOf(id), Q_INT64_C(3));
    // Results below zero are error codes: -1 for an unknown text, -2 for number 0 even with a
    // known text, and -3 from numberOf() when it's given a negative identifier.
    QCOMPARE(IndexedStringList::numberOf(-1), Q_INT64_C(-3));
    QCOMPARE(strings.identifierOf(QStringLiteral("a.c"), 0), Q_INT64_C(-2));
    QCOMPARE(strings.identifierOf(QStringLiteral("b.c"), 1), Q_INT64_C(-1));
    // The last position of a repeated text wins.
    QCOMPARE(strings.identifierOf(QStringLiteral("dup"), 1), Q_INT64_C(1000009));
    QVERIFY(strings.stringAt(-5).isNull());
    QVERIFY(strings.stringAt(1000010).isNull());
    // Large numbers stay in 64 bits.
    QCOMPARE(IndexedStringList::makeIdentifier(5, 2000000000), Q_INT64_C(2000000000000005));
}

void EnvironmentListTest::cStringArrays()
{
    QVERIFY(!duplicateCString(nullptr));
    // Room for two strings and the null pointer that marks the end of the array.
    // freeCStringArray() takes over the strings and the array, so nothing is freed here
    // afterwards.
    char **array = static_cast<char **>(std::malloc(3 * sizeof(char *)));
    array[0] = duplicateCString("one");
    array[1] = duplicateCString("two");
    array[2] = nullptr;
    QCOMPARE(std::strcmp(array[1], "two"), 0);
    freeCStringArray(array);
    freeCStringArray(nullptr);
}

CORVETH_TEST_GUILESS_MAIN(EnvironmentListTest)
#include "tst_environmentlist.moc"
