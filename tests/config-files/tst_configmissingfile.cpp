// A configuration file named on the command line or in the environment
// that does not exist ends a run nobody watches, with a message on standard
// output and exit code 1; an interactive run, or one that writes a fresh
// configuration, goes on.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "testmain.h"
#include "testsupport.h"

// The helper program runs as a process of its own, because what is checked is the exit code and
// standard output of a whole run.
class TestConfigMissingFile : public QObject
{
    Q_OBJECT

private slots:
    void namedFile_data();
    void namedFile();
};

// An @ stands for the temporary directory, whose path is unknown while the rows are built;
// namedFile() puts it in, in arguments and expected output alike.
void TestConfigMissingFile::namedFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");

    const QString user = QStringLiteral("@/none/user.config");
    const QString system = QStringLiteral("@/none/system.config");
    QTest::newRow("user file, batch run")
        << QStringList{"batch", "--user-config=" + user} << 1
        << "The specified user config file '" + user + "' could not be found. Exiting.\n";
    QTest::newRow("system file, batch run")
        << QStringList{"batch", "--system-config=" + system} << 1
        << "The specified system config file '" + system + "' could not be found. Exiting.\n";
    // For exit code 0 the text is only the start the output must have, so "located" leaves open
    // which files were found.
    QTest::newRow("user file, interactive run") << QStringList{"interactive", "--user-config=" + user} << 0
                                                << QString("located");
    QTest::newRow("system file, interactive run") << QStringList{"interactive", "--system-config=" + system} << 0
                                                  << QString("located");
    QTest::newRow("user file, clean configuration")
        << QStringList{"batch", "--clean-config", "--user-config=" + user} << 0 << QString("located");
    // Here the whole line is given, so both named paths must come back, the user file first.
    QTest::newRow("existing files, batch run")
        << QStringList{"batch", "--user-config=@/user.config", "--system-config=@/system.config"} << 0
        << QString("located @/user.config @/system.config\n");
}

void TestConfigMissingFile::namedFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Both files are made for every row, but no directory "none" is, so a path such as
    // @/none/user.config is missing.
    for (const char *name : {"user.config", "system.config"}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Config File\n");
    }
    // HOME will point to this empty directory, to keep a configuration in the tester's real home
    // out of the result.
    QDir(dir.path()).mkdir("home");
    for (QString &argument : arguments)
        argument.replace("@", dir.path());
    output.replace("@", dir.path());

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", dir.filePath("home"));
    // Variables inherited from the tester's shell could name configuration files as well, so they
    // are taken out before the start.
    for (const char *name : {"MORVANE_CONFIG", "MORVANE_TOOLS_CONFIG", "MORVANE_USER_CONFIG",
                                "MORVANE_TOOLS_USER_CONFIG", "MORVANE_SYSTEM_CONFIG", "MORVANE_TOOLS_SYSTEM_CONFIG"})
        environment.remove(name);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CONFIG_LOCATE_HELPER), arguments);
    // This is also false when the helper cannot be started, so a missing program fails here and
    // not at the exit code.
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    // Standard error is not part of the comparison, but is shown on failure to tell why the helper
    // ended as it did.
    QVERIFY2(process.exitCode() == exitCode, qPrintable(out + process.readAllStandardError()));
    if (exitCode != 0)
        QCOMPARE(out, output);
    else
        QVERIFY2(out.startsWith(output), qPrintable(out));
}

CORVETH_TEST_GUILESS_MAIN(TestConfigMissingFile)
#include "tst_configmissingfile.moc"
