#include "portal/portalservices.h"
#include "remote/remoteservices.h"
#include "remote/terminalsshprocess.h"
#include "testmain.h"

#include "common/argumentsplit.h"
#include "shellwords.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTest>

namespace {

void unsetSwitch(const char *suffix)
{
    for (const char *prefix : { "KYR_", "ORQ_", "MORVANE_" })
        qunsetenv((QByteArray(prefix) + suffix).constData());
}

const QString daemon = QStringLiteral("/opt/suite/bin/kyr-remoted");

// The words after the first "--" host pair of an argument list, joined as a
// far shell receives them.
QString farText(const QStringList &arguments, int from)
{
    return arguments.mid(from).join(QLatin1Char(' '));
}

} // namespace

class TestRemoteSshCommand : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        unsetSwitch("NO_SSH_PROXYCOMMAND");
        unsetSwitch("REMOTE_NETCAT_ARGS");
    }

    void parseHop_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("host") << "cluster" << "cluster" << 0;
        QTest::newRow("port") << "cluster:2022" << "cluster" << 2022;
        QTest::newRow("not a number") << "cluster:abc" << "cluster" << 0;
        QTest::newRow("above 65535") << "cluster:70000" << "cluster" << 0;
        QTest::newRow("empty port") << "cluster:" << "cluster" << 0;
        QTest::newRow("user") << "me@cluster:22" << "me@cluster" << 22;
        QTest::newRow("last colon") << "a:b:23" << "a:b" << 23;
    }
    void parseHop()
    {
        QFETCH(QString, text);
        const SshHop hop = parseSshHop(text);
        QTEST(hop.host, "host");
        QTEST(int(hop.port), "port");
    }

    void commandLines_data()
    {
        QTest::addColumn<QStringList>("hops");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("proxy");
        QTest::addColumn<QStringList>("expected");
        const QString pc = QStringLiteral("ProxyCommand=");
        QTest::newRow("one host") << QStringList{ "cluster" } << QString() << true
                                  << QStringList{ "-C", "--", "cluster" };
        QTest::newRow("port") << QStringList{ "cluster:2022" } << QString() << true
                              << QStringList{ "-C", "-p", "2022", "--", "cluster" };
        QTest::newRow("bad port") << QStringList{ "cluster:70000" } << QString() << true
                                  << QStringList{ "-C", "--", "cluster" };
        QTest::newRow("user and key") << QStringList{ "me@cluster" } << "/home/me/.ssh/id" << true
                                      << QStringList{ "-C", "-i", "/home/me/.ssh/id", "--", "me@cluster" };
        QTest::newRow("no hops") << QStringList() << "/k" << true << QStringList{ "-C" };
        QTest::newRow("two, proxy") << QStringList{ "gw", "node" } << QString() << true
                                    << QStringList{ "-C", "-o", pc + "ssh  -W %h:%p  -- gw", "--", "node" };
        QTest::newRow("two, proxy, key, ports")
            << QStringList{ "gw:2200", "node:2300" } << "/k/id" << true
            << QStringList{ "-C", "-o", pc + "ssh -i /k/id -W %h:%p -p 2200 -- gw", "-i", "/k/id", "-p", "2300", "--",
                            "node" };
        QTest::newRow("two, nested") << QStringList{ "gw:2200", "node:2300" } << "/k/id" << false
                                     << QStringList{ "-C", "-i", "/k/id", "-p", "2200", "--", "gw", "ssh", "-C", "-p",
                                                     "2300", "--", "node" };
        QTest::newRow("three, nested") << QStringList{ "h1", "h2", "h3:23" } << QString() << false
                                       << QStringList{ "-C", "--", "h1", "ssh", "-C", "--", "h2", "ssh", "-C", "-p",
                                                       "23", "--", "h3" };
        QTest::newRow("three, proxy") << QStringList{ "h1", "h2", "h3" } << QString() << true
                                      << QStringList{ "-C", "-o", pc + "ssh  -W %h:%p  -- h1", "--", "h2", "ssh", "-C",
                                                      "--", "h3" };
    }
    void commandLines()
    {
        QFETCH(QStringList, hops);
        QFETCH(QString, key);
        QFETCH(bool, proxy);
        QFETCH(QStringList, expected);
        Terminal terminal;
        TerminalSshProcess process(&terminal, hops, key, { "-C" });
        QCOMPARE(sshProxyOptions(&process, proxy), expected);
        const QStringList withCommand = expected + QStringList{ daemon, "-s", "/home/u/env.sh" };
        QCOMPARE(remoteExecArguments(&process, daemon, { "-s", "/home/u/env.sh" }, proxy), withCommand);
    }

    void noProxyCommandSwitch()
    {
        qputenv("MORVANE_NO_SSH_PROXYCOMMAND", "1");
        Terminal terminal;
        TerminalSshProcess process(&terminal, { "gw", "node" }, QString(), { "-C" });
        QCOMPARE(sshProxyOptions(&process, true), (QStringList{ "-C", "--", "gw", "ssh", "-C", "--", "node" }));
        qputenv("MORVANE_NO_SSH_PROXYCOMMAND", "no");
        QCOMPARE(sshProxyOptions(&process, true).at(1), QString("-o"));
    }

    // Keys and hosts that a shell would otherwise take apart or expand: the
    // proxy command, read by the SSH client's token expansion and then by a
    // shell (or by splitArguments), gives back exactly the words meant.
    void hostileProxyCommand_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("host");
        QTest::newRow("space") << "/home/me/my key" << "gw";
        QTest::newRow("quotes") << "/k/a\"b'c" << "gw";
        QTest::newRow("dollar") << "/k/$HOME/${X}" << "gw";
        QTest::newRow("command") << "/k/;rm -rf x;`id`$(id)" << "gw";
        QTest::newRow("backslash") << "/k/a\\b\\" << "gw";
        QTest::newRow("percent") << "/k/100%h%p%%" << "gw%eth0";
        QTest::newRow("glob host") << "/k/*" << "me@[gw]";
    }
    void hostileProxyCommand()
    {
        QFETCH(QString, key);
        QFETCH(QString, host);
        Terminal terminal;
        TerminalSshProcess process(&terminal, { host + ":2200", "node" }, key, { "-C" });
        const QStringList options = sshProxyOptions(&process, true);
        QCOMPARE(options.at(1), QString("-o"));
        QVERIFY(options.at(2).startsWith("ProxyCommand="));
        const QString command = expandProxyTokens(options.at(2).mid(13), "node", "22");
        const QStringList expected{ "ssh", "-i", key, "-W", "node:22", "-p", "2200", "--", host };
        QCOMPARE(shellWords(command), expected);
        QCOMPARE(splitArguments(command), expected);
        // The local client gets the key as one plain word.
        QCOMPARE(options.mid(3, 2), (QStringList{ "-i", key }));
    }

    // The remote command and its arguments arrive unchanged after every far
    // shell on the way: one for one host, one more for each nested hop.
    void remoteCommandWords()
    {
        const QStringList words{ "/opt/my suite/kyr-remoted", "-e", "A=1 B='2'", "$HOME", "a;b", "`id`", "x\\y\"z",
                                 "" };
        Terminal terminal;

        TerminalSshProcess one(&terminal, { "cluster" }, QString(), { "-C" });
        QStringList arguments = remoteExecArguments(&one, words.first(), words.mid(1), true);
        QCOMPARE(arguments.mid(0, 3), (QStringList{ "-C", "--", "cluster" }));
        QCOMPARE(shellWords(farText(arguments, 3)), words);
        QCOMPARE(splitArguments(farText(arguments, 3)), words);

        TerminalSshProcess three(&terminal, { "h1", "h2", "h3" }, QString(), { "-C" });
        arguments = remoteExecArguments(&three, words.first(), words.mid(1), false);
        QCOMPARE(arguments.mid(0, 3), (QStringList{ "-C", "--", "h1" }));
        QStringList onH1 = shellWords(farText(arguments, 3));
        QCOMPARE(onH1.mid(0, 4), (QStringList{ "ssh", "-C", "--", "h2" }));
        QStringList onH2 = shellWords(farText(onH1, 4));
        QCOMPARE(onH2.mid(0, 4), (QStringList{ "ssh", "-C", "--", "h3" }));
        QCOMPARE(shellWords(farText(onH2, 4)), words);
        // The project's splitter reads the same at every level.
        QCOMPARE(splitArguments(farText(arguments, 3)), onH1);
        QCOMPARE(splitArguments(farText(splitArguments(farText(onH1, 4)), 4)), words);
    }

    void refusesUnusableHosts_data()
    {
        QTest::addColumn<QStringList>("hops");
        QTest::newRow("option") << QStringList{ "-oProxyCommand=touch x" };
        QTest::newRow("option on second hop") << QStringList{ "gw", "-oProxyCommand=x" };
        QTest::newRow("semicolon") << QStringList{ "gw;id" };
        QTest::newRow("space") << QStringList{ "gw node" };
        QTest::newRow("substitution") << QStringList{ "gw", "$(id)" };
        QTest::newRow("backtick") << QStringList{ "`id`" };
        QTest::newRow("empty") << QStringList{ "" };
        QTest::newRow("line feed") << QStringList{ "gw\nid" };
    }
    void refusesUnusableHosts()
    {
        QFETCH(QStringList, hops);
        Terminal terminal;
        TerminalSshProcess process(&terminal, hops, QString(), { "-C" });
        QSignalSpy errors(&process, &QProcess::errorOccurred);
        QSignalSpy started(&terminal, &Terminal::processStarted);
        startRemoteExecScript(&process, daemon, {}, QIODevice::ReadWrite, true);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).value<QProcess::ProcessError>(), QProcess::FailedToStart);
        QVERIFY(process.errorString().startsWith("Invalid host name '"));
        QCOMPARE(process.state(), QProcess::NotRunning);
        QCOMPARE(started.count(), 0);
    }
};

CORVETH_TEST_SERVICES(TestRemoteSshCommand, registerPortalServices(); registerRemoteServices();)
CORVETH_TEST_GUILESS_MAIN(TestRemoteSshCommand)
#include "tst_remotesshcommand.moc"
