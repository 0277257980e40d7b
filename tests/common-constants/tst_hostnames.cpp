/*
 * Tests how addresses and names are classed as loopback, link-local, pseudo or local, how switches
 * in the environment alter the answers, and how address lists are ordered, merged and compared.
 * init() runs before each test and clears the switches through m_env, so a test starts from the
 * defaults and sets what it needs. The interface and peer order is tested on the fixed interfaces
 * of sampleInterfaces(), with expected lists built by addresses(). Some tests ask the host or its
 * resolver and work out the expected values at run time, since these differ between machines.
 */
#include "common/hostnames.h"
#include "envguard.h"
#include "testmain.h"

#include <QHostInfo>
#include <QTest>

#include <memory>

class HostNamesTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void loopbackAndLinkLocal_data();
    void loopbackAndLinkLocal();
    void localHostNames_data();
    void localHostNames();
    void localHostAddressSwitches();
    void localHostNameIsKnown();
    void upperCaseLocalhostIsLookedUp();
    void forcedAddressOrder();
    void interfacePassOrder();
    void interfaceFilter();
    void peerRanking();
    void mergingAndPseudoHosts();
    void listComparisons();
    void thisHost();

private:
    // Held by pointer so that init() can destroy the guard, and with it undo the last test's
    // changes, before it makes a new one.
    std::unique_ptr<EnvGuard> m_env;
};

void HostNamesTest::init()
{
    // The previous test's variables come back before this test saves them.
    m_env.reset();
    m_env = std::make_unique<EnvGuard>();
    // Each suffix is unset under all three prefixes, twelve variables in all, so settings from the
    // caller's shell can't sway a test.
    for (const char *suffix : { "LOCALHOST", "LOCALHOST_IPV6", "FORCE_IP_HOSTNAME", "NETWORK_INTERFACES" })
        m_env->unsetSwitch(suffix);
}

void HostNamesTest::loopbackAndLinkLocal_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("loopback");
    QTest::addColumn<bool>("linkLocal");
    QTest::addColumn<bool>("pseudo");

    QTest::newRow("127.0.0.1") << "127.0.0.1" << true << false << false;
    QTest::newRow("127.0.0.2") << "127.0.0.2" << true << false << false;
    QTest::newRow("127.255.1.1") << "127.255.1.1" << true << false << false;
    QTest::newRow("pseudo host") << "127.42.42.7" << false << false << true;
    QTest::newRow("128.0.0.1") << "128.0.0.1" << false << false << false;
    QTest::newRow("::1") << "::1" << true << false << false;
    QTest::newRow("mapped loopback") << "::ffff:127.0.0.5" << true << false << false;
    QTest::newRow("mapped other") << "::ffff:10.0.0.5" << false << false << false;
    QTest::newRow("fe80::1") << "fe80::1" << false << true << false;
    // This address and fe81::1 are within fe80::/10 but are expected not to count, so the check is
    // narrower than that block.
    QTest::newRow("fe90::1") << "fe90::1" << false << false << false;
    QTest::newRow("fe81::1") << "fe81::1" << false << false << false;
    QTest::newRow("2001:db8::1") << "2001:db8::1" << false << false << false;
}

void HostNamesTest::loopbackAndLinkLocal()
{
    QFETCH(QString, address);
    QFETCH(bool, loopback);
    QFETCH(bool, linkLocal);
    QFETCH(bool, pseudo);
    const QHostAddress host(address);
    // A mistyped row would parse to a null address and could pass the checks that expect false.
    QVERIFY(!host.isNull());
    QCOMPARE(isLoopbackAddress(host), loopback);
    QCOMPARE(isLinkLocalAddress(host), linkLocal);
    QCOMPARE(isPseudoHostAddress(host), pseudo);
    QCOMPARE(isPseudoHostAddress(address), pseudo);
    // Loopback addresses are always this host; pseudo hosts never are.
    if (loopback)
        QVERIFY(isThisHost(host));
    if (pseudo) {
        QVERIFY(!isThisHost(host));
        QVERIFY(!isLocalHost(address));
    }
}

void HostNamesTest::localHostNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("local");
    QTest::newRow("localhost") << "localhost" << true;
    QTest::newRow("127.1.2.3") << "127.1.2.3" << true;
    QTest::newRow("::1") << "::1" << true;
    QTest::newRow("::ffff:127.0.0.9") << "::ffff:127.0.0.9" << true;
    QTest::newRow("pseudo") << "127.42.42.1" << false;
    QTest::newRow("other address") << "198.51.100.1" << false;
    QTest::newRow("unresolvable") << "no-such-host.invalid" << false;
    QTest::newRow("empty") << "" << false;
}

void HostNamesTest::localHostNames()
{
    QFETCH(QString, name);
    QFETCH(bool, local);
    QCOMPARE(isLocalHost(name), local);
    QCOMPARE(isLocalHostText(name), local && name != QLatin1String("no-such-host.invalid"));
}

void HostNamesTest::localHostAddressSwitches()
{
    QCOMPARE(localHostAddress(), QStringLiteral("127.0.0.1"));
    QCOMPARE(localHostAddresses(), QList<QHostAddress>{ QHostAddress(QStringLiteral("127.0.0.1")) });

    m_env->set("KYR_LOCALHOST", "");
    QCOMPARE(localHostAddress(), QStringLiteral("127.0.0.1"));

    m_env->set("ORQ_LOCALHOST_IPV6", "yes");
    QCOMPARE(localHostAddress(), QStringLiteral("::1"));
    QCOMPARE(localHostAddresses(), QList<QHostAddress>{ QHostAddress(QStringLiteral("::1")) });
    // Set but off gives the IPv4 address again. The guard has now saved this variable twice and
    // restores in reverse order, so the value from before the first set() is the one left in the
    // end.
    m_env->set("ORQ_LOCALHOST_IPV6", "off");
    QCOMPARE(localHostAddress(), QStringLiteral("127.0.0.1"));

    m_env->set("KYR_LOCALHOST", "127.0.0.3");
    QCOMPARE(localHostAddress(), QStringLiteral("127.0.0.3"));
    QCOMPARE(localHostAddresses(), QList<QHostAddress>{ QHostAddress(QStringLiteral("127.0.0.3")) });
}

void HostNamesTest::localHostNameIsKnown()
{
    QVERIFY(!localHostName().isEmpty());
    const QStringList aliases = localHostAliases();
    QVERIFY(!aliases.isEmpty());
    QCOMPARE(aliases.first(), localHostName());
    QVERIFY(isThisHost(localHostName()));
    QVERIFY(sameHost(QStringLiteral("localhost"), QStringLiteral("127.0.0.1")));
}

// The text check is case-sensitive and refuses LOCALHOST, so isLocalHost() has to go to the
// resolver. The expected answer follows the first address the resolver gives, as hosts differ in
// what they know by that name.
void HostNamesTest::upperCaseLocalhostIsLookedUp()
{
    QVERIFY(!isLocalHostText(QStringLiteral("LOCALHOST")));
    const QList<QHostAddress> found = QHostInfo::fromName(QStringLiteral("LOCALHOST")).addresses();
    QCOMPARE(isLocalHost(QStringLiteral("LOCALHOST")), !found.isEmpty() && isLoopbackAddress(found.first()));
}

void HostNamesTest::forcedAddressOrder()
{
    const QString name = localHostName();
    const QStringList normal = hostAliases(name);
    QCOMPARE(normal.first(), name);
    int names = 0;
    // Counts the leading entries that aren't addresses. With the switch on, the addresses move to
    // the front and both groups keep their order: two names and one address, n1, n2, a1, become
    // a1, n1, n2.
    while (names < normal.size() && QHostAddress(normal.at(names)).isNull())
        ++names;
    m_env->set("MORVANE_FORCE_IP_HOSTNAME", "1");
    QCOMPARE(hostAliases(name), normal.mid(names) + normal.mid(0, names));
}

static QNetworkAddressEntry entry(const char *address, int prefix)
{
    QNetworkAddressEntry e;
    e.setIp(QHostAddress(QLatin1String(address)));
    // The prefix is turned into a netmask for the family of the address, so setIp() has to come
    // first.
    e.setPrefixLength(prefix);
    return e;
}

static QList<QHostAddress> addresses(std::initializer_list<const char *> texts)
{
    QList<QHostAddress> result;
    for (const char *text : texts)
        result.append(QHostAddress(QLatin1String(text)));
    return result;
}

// Covers the cases the order depends on: docker0 comes early but isn't physical, ethernet_1 has
// IPv6 alone, eth0 mixes link-local, IPv4 and IPv6, and ib0 repeats eth0's 10.1.2.3.
static QList<HostInterface> sampleInterfaces()
{
    return {
        HostInterface{ QStringLiteral("lo"), { entry("127.0.0.1", 8), entry("::1", 128) } },
        HostInterface{ QStringLiteral("docker0"), { entry("172.17.0.1", 16), entry("fd00::1", 64) } },
        HostInterface{ QStringLiteral("ethernet_1"), { entry("2001:db8:1::5", 64) } },
        HostInterface{ QStringLiteral("eth0"), { entry("fe80::1", 64), entry("10.1.2.3", 24), entry("2001:db8::3", 64) } },
        HostInterface{ QStringLiteral("enp3s0"), { entry("192.168.5.9", 24) } },
        HostInterface{ QStringLiteral("ib0"), { entry("10.9.0.1", 16), entry("10.1.2.3", 24) } },
    };
}

void HostNamesTest::interfacePassOrder()
{
    // Physical interfaces first (IPv4, then IPv6), then the others; loopback
    // and link-local addresses are left out and each address appears once.
    QCOMPARE(interfaceAddresses(sampleInterfaces(), {}),
             addresses({ "10.1.2.3", "192.168.5.9", "10.9.0.1", "2001:db8:1::5", "2001:db8::3", "172.17.0.1", "fd00::1" }));
}

void HostNamesTest::interfaceFilter()
{
    // Blanks around a comma belong to the separator and empty parts are dropped, but the blank at
    // the very start of the text stays, so the first name is " ib0".
    m_env->set("KYR_NETWORK_INTERFACES", " ib0 ,, docker0 ,");
    // The leading colons are needed because the test method has the same name and would be found
    // first.
    const QStringList filter = ::interfaceFilter();
    QCOMPARE(filter, (QStringList{ QStringLiteral(" ib0"), QStringLiteral("docker0") }));
    m_env->set("KYR_NETWORK_INTERFACES", "ib0 , docker0");
    QCOMPARE(interfaceAddresses(sampleInterfaces(), ::interfaceFilter()),
             addresses({ "10.9.0.1", "10.1.2.3", "172.17.0.1", "fd00::1" }));

    // A filter that matches nothing gives an empty list, unlike the empty filter, which lets all
    // the sample interfaces through.
    m_env->set("KYR_NETWORK_INTERFACES", "no-such-interface");
    QVERIFY(interfaceAddresses(sampleInterfaces(), ::interfaceFilter()).isEmpty());
    QVERIFY(interfaceAddresses(systemInterfaces(), ::interfaceFilter()).isEmpty());
    // Only the host's own addresses remain.
    QCOMPARE(localAddresses(QStringLiteral("localhost")), QList<QHostAddress>());
}

void HostNamesTest::peerRanking()
{
    // Longest subnet match with a physical IPv4 interface first (10.1.2.0/24,
    // then 10.9.0.0/16, then a 6-bit match with 8.0.0.0/6); no match last.
    // Loopback peers are dropped.
    const QList<QHostAddress> peers = addresses({ "172.17.0.5", "127.0.0.1", "10.9.7.7", "10.1.2.200", "8.8.8.8" });
    const QList<QHostAddress> ranked = rankPeerAddresses(peers, sampleInterfaces(), {});
    QCOMPARE(mergeAddresses({}, ranked), addresses({ "10.1.2.200", "10.9.7.7", "8.8.8.8", "172.17.0.5" }));
    // Every non-loopback peer appears once per pass.
    QCOMPARE(ranked.size(), 4 * 4);
}

void HostNamesTest::mergingAndPseudoHosts()
{
    // The last byte is the index plus one, so index 6 gives 127.42.42.7.
    QCOMPARE(pseudoHostAddress(0), QHostAddress(QStringLiteral("127.42.42.1")));
    QCOMPARE(pseudoHostAddress(6).toString(), QStringLiteral("127.42.42.7"));
    QCOMPARE(mergeAddresses(addresses({ "10.0.0.1", "10.0.0.2" }), addresses({ "10.0.0.3", "10.0.0.1" })),
             addresses({ "10.0.0.1", "10.0.0.2", "10.0.0.3" }));
    QCOMPARE(resolveAddresses(QStringLiteral("198.51.100.4")), addresses({ "198.51.100.4" }));
    QCOMPARE(allAddresses({ QStringLiteral("198.51.100.4"), QStringLiteral("198.51.100.5"), QStringLiteral("198.51.100.4") }),
             addresses({ "198.51.100.4", "198.51.100.5" }));
    QVERIFY(allAddresses({}).isEmpty());
    QCOMPARE(orderPeerAddresses({ QStringLiteral("198.51.100.9") }), addresses({ "198.51.100.9" }));
}

void HostNamesTest::listComparisons()
{
    const QStringList a{ QStringLiteral("localhost"), QStringLiteral("node1") };
    QVERIFY(sharesHostName(a, { QStringLiteral("node1") }));
    // The name localhost and loopback addresses are found on any host, so having them in common
    // doesn't count as sharing one.
    QVERIFY(!sharesHostName(a, { QStringLiteral("localhost") }));
    QVERIFY(sharesAddress(addresses({ "127.0.0.1", "10.0.0.1" }), addresses({ "10.0.0.1" })));
    QVERIFY(!sharesAddress(addresses({ "127.0.0.1" }), addresses({ "127.0.0.1" })));
    // Here loopback addresses do match, even across IPv4 and IPv6, since both mean this host.
    QVERIFY(sameAddress(QHostAddress(QStringLiteral("127.0.0.1")), QHostAddress(QStringLiteral("::1"))));
    QVERIFY(!sameAddress(QHostAddress(QStringLiteral("10.0.0.1")), QHostAddress(QStringLiteral("10.0.0.2"))));
    QVERIFY(addressMatchesName(addresses({ "10.0.0.1" }), { QStringLiteral("10.0.0.1") }));
    QVERIFY(!addressMatchesName(addresses({ "127.0.0.1" }), { QStringLiteral("127.0.0.1") }));

    // A list that names a remote host only loses its local names.
    QCOMPARE(withLocalHostName({ QStringLiteral("no-such-host.invalid"), QStringLiteral("localhost") }),
             QStringList{ QStringLiteral("no-such-host.invalid") });
    QCOMPARE(withLocalHostName({}), QStringList{ QStringLiteral("127.0.0.1") });
    QCOMPARE(withLocalHostAddresses({}), addresses({ "127.0.0.1" }));
    QCOMPARE(withLocalHostAddresses(addresses({ "198.51.100.1", "127.0.0.1" })), addresses({ "198.51.100.1" }));
}

void HostNamesTest::thisHost()
{
    QVERIFY(isThisHost(QStringLiteral("localhost")));
    QVERIFY(!isThisHost(QStringLiteral("127.42.42.3")));
    QVERIFY(!isThisHost(QStringLiteral("no-such-host.invalid")));
    const QList<HostInterface> interfaces = systemInterfaces();
    const QList<QHostAddress> own = interfaceAddresses(interfaces, {});
    for (const QHostAddress &address : own)
        QVERIFY2(isThisHost(address), qPrintable(address.toString()));
}

CORVETH_TEST_GUILESS_MAIN(HostNamesTest)
#include "tst_hostnames.moc"
