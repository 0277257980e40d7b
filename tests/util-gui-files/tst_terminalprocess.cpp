// The terminal process runs its script from an argument list: host names,
// paths and settings that hold shell characters reach the script as one
// word each, and nothing in them is run.

#include "libs/util-gui/terminal.h"
#include "testmain.h"
#include "testsupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class tst_TerminalProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<QProcess::ExitStatus>(); }
    void scriptArgumentsStayWords();
};

void tst_TerminalProcess::scriptArgumentsStayWords()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A script in a folder whose name needs quoting in a shell.
    const QString folder = dir.filePath(QStringLiteral("remote exec $HOME"));
    const QString script = folder + QStringLiteral("/show-arguments");
    QVERIFY(TestSupport::writeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"));
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString marker = dir.filePath(QStringLiteral("ran"));
    const QStringList arguments{QStringLiteral("host;touch ") + marker,
                                QStringLiteral("$(touch ") + marker + QLatin1Char(')'),
                                QStringLiteral("`touch ") + marker + QLatin1Char('`'),
                                QStringLiteral("it's \"quoted\" & | > <"),
                                QStringLiteral("a b\tc"),
                                QString(),
                                QStringLiteral("-oProxyCommand=touch ") + marker};

    Terminal terminal;
    QVERIFY(terminal.openManager());
    QSignalSpy started(&terminal, &Terminal::processStarted);
    QSignalSpy finished(&terminal, &Terminal::processFinished);
    TerminalProcess process(&terminal);
    process.startScript(script, arguments);
    QVERIFY(process.waitForStarted(TestSupport::scaledTimeout(10000)));
    QVERIFY(TestSupport::waitForSignals(finished));
    QCOMPARE(finished.first().at(0).toInt(), 0);

    QStringList expected;
    for (const QString &argument : arguments)
        expected.append(QLatin1Char('[') + argument + QLatin1Char(']'));
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    QVERIFY(!QFileInfo::exists(marker));

    // The announced line reads back as the same words in a POSIX shell.
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first().first().toString(), TerminalProcess::commandLineText(script, arguments));
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), started.first().first().toString()});
    QVERIFY(shell.waitForFinished(TestSupport::scaledTimeout(10000)));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    QVERIFY(!QFileInfo::exists(marker));
}

CORVETH_TEST_GUILESS_MAIN(tst_TerminalProcess)
#include "tst_terminalprocess.moc"
