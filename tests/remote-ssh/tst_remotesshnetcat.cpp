// Runs with KYR_USE_NETCAT_FOR_MULTI_HOP_REMOTE=1 (see CMakeLists.txt).
#include "portal/portalservices.h"
#include "remote/remoteservices.h"
#include "remote/terminalsshprocess.h"
#include "testmain.h"

#include "common/argumentsplit.h"
#include "shellwords.h"

#include <QTest>

class TestRemoteSshNetcat : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        for (const char *name : { "KYR_REMOTE_NETCAT_ARGS", "ORQ_REMOTE_NETCAT_ARGS", "MORVANE_REMOTE_NETCAT_ARGS",
                                  "KYR_NO_SSH_PROXYCOMMAND", "ORQ_NO_SSH_PROXYCOMMAND", "MORVANE_NO_SSH_PROXYCOMMAND" })
            qunsetenv(name);
    }

    void defaultArguments()
    {
        QVERIFY(useNetcatForMultiHop());
        Terminal terminal;
        TerminalSshProcess process(&terminal, { "gw", "node" }, QString(), { "-C" });
        QCOMPARE(sshProxyOptions(&process, true),
                 (QStringList{ "-C", "-o", "ProxyCommand=ssh   -- gw nc -q0 %h %p", "--", "node" }));
    }

    void keyPortAndOwnArguments()
    {
        qputenv("ORQ_REMOTE_NETCAT_ARGS", "-w 5 %h %p");
        Terminal terminal;
        TerminalSshProcess process(&terminal, { "gw:2200", "node" }, "/k/my key$", { "-C" });
        const QStringList options = sshProxyOptions(&process, true);
        const QString command = expandProxyTokens(options.at(2).mid(13), "node", "22");
        const QStringList expected{ "ssh", "-i", "/k/my key$", "-p", "2200", "--", "gw", "nc", "-w", "5", "node", "22" };
        QCOMPARE(shellWords(command), expected);
        QCOMPARE(splitArguments(command), expected);
    }

    void emptyArguments()
    {
        qputenv("KYR_REMOTE_NETCAT_ARGS", "");
        qputenv("MORVANE_REMOTE_NETCAT_ARGS", "-q0 %h %p");
        Terminal terminal;
        TerminalSshProcess process(&terminal, { "gw", "node" }, QString(), { "-C" });
        QVERIFY(sshProxyOptions(&process, true).at(2).endsWith(" -- gw nc "));
    }

    void nestedFormIgnoresSwitch()
    {
        Terminal terminal;
        TerminalSshProcess process(&terminal, { "gw", "node" }, QString(), { "-C" });
        QCOMPARE(sshProxyOptions(&process, false), (QStringList{ "-C", "--", "gw", "ssh", "-C", "--", "node" }));
    }
};

CORVETH_TEST_SERVICES(TestRemoteSshNetcat, registerPortalServices(); registerRemoteServices();)
CORVETH_TEST_GUILESS_MAIN(TestRemoteSshNetcat)
#include "tst_remotesshnetcat.moc"
