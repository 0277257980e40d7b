#include "common/hostnames.h"

#include "common/envswitches.h"

#include <QHostInfo>
#include <QMutex>
#include <QNetworkInterface>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace {

const char kPseudoHostPrefix[] = "127.42.42.";

void appendUnique(QList<QHostAddress> &list, const QHostAddress &address)
{
    if (!list.contains(address))
        list.append(address);
}

void appendUnique(QStringList &list, const QString &text)
{
    if (!list.contains(text))
        list.append(text);
}

// The interfaces of one of the four passes: physical or not, one family.
struct Pass {
    bool physical;
    QAbstractSocket::NetworkLayerProtocol family;
};

// The order of the rows is the order of preference. rankPeerAddresses sorts by the row's index and
// counts to 4 by itself, so a row added here needs that loop changed too.
const Pass kPasses[] = {
    { true, QAbstractSocket::IPv4Protocol },
    { true, QAbstractSocket::IPv6Protocol },
    { false, QAbstractSocket::IPv4Protocol },
    { false, QAbstractSocket::IPv6Protocol },
};

// The filter holds whole interface names, compared with case: "eth0" does not let "eth0.100" in.
bool takesPart(const HostInterface &interface, const Pass &pass, const QStringList &filter)
{
    if (isPhysicalInterfaceName(interface.name) != pass.physical)
        return false;
    return filter.isEmpty() || filter.contains(interface.name);
}

QMutex s_nameForTestsLock;
QString s_nameForTests;

QString nameForTests()
{
    QMutexLocker lock(&s_nameForTestsLock);
    // The copy is made before the lock is released, so a caller never reads the shared text while
    // another thread sets it.
    return s_nameForTests;
}

} // namespace

void setLocalHostNameForTests(const QString &name)
{
    QMutexLocker lock(&s_nameForTestsLock);
    s_nameForTests = name;
}

QString localHostName()
{
    const QString given = nameForTests();
    // Tests for null, not empty: an empty text that is not null counts as given and is returned as
    // it is.
    if (!given.isNull())
        return given;
    QString name = QHostInfo::localHostName();
    // Each fallback runs only while the name is still null: HOSTNAME is read when Qt has no name,
    // and "localhost" is used when neither has one.
    if (name.isNull()) {
        const QByteArray value = qgetenv("HOSTNAME");
        if (!value.isNull())
            name = QString::fromLocal8Bit(value);
    }
    if (name.isNull())
        name = QStringLiteral("localhost");
    return name;
}

bool isPseudoHostAddress(const QString &text)
{
    return text.startsWith(QLatin1String(kPseudoHostPrefix));
}

bool isPseudoHostAddress(const QHostAddress &address)
{
    return isPseudoHostAddress(address.toString());
}

bool isLoopbackAddress(const QHostAddress &address)
{
    if (address.isNull() || isPseudoHostAddress(address))
        return false;
    static const QHostAddress ipv4Loopback(QStringLiteral("127.0.0.0"));
    static const QHostAddress ipv6Loopback(QStringLiteral("::1"));
    static const QHostAddress mappedLoopback(QStringLiteral("::ffff:127.0.0.1"));
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return address.isInSubnet(ipv4Loopback, 8);
    // In a mapped address the ::ffff: part takes 96 bits and the 127 another 8, so 104 bits cover
    // the mapped form of the whole 127 network, such as ::ffff:127.5.0.1. Plain ::1 is outside
    // that range and is compared by itself.
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        return address.isEqual(ipv6Loopback, QHostAddress::StrictConversion)
            || address.isInSubnet(mappedLoopback, 104);
    return false;
}

bool isLinkLocalAddress(const QHostAddress &address)
{
    // IPv4 addresses are never link-local here, 169.254.x.x included.
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    return bytes[0] == 0xfe && bytes[1] == 0x80;
}

bool isLocalHostText(const QString &hostName)
{
    if (isPseudoHostAddress(hostName))
        return false;
    // Case matters and nothing is parsed: "Localhost" fails here, and isLocalHost then settles it
    // by a lookup.
    return hostName == QLatin1String("localhost") || hostName.startsWith(QLatin1String("127."))
        || hostName == QLatin1String("::1") || hostName.startsWith(QLatin1String("::ffff:127."));
}

bool isLocalHost(const QString &hostName)
{
    // The text test below refuses pseudo hosts as well, but without this return a blocking lookup
    // would follow.
    if (isPseudoHostAddress(hostName))
        return false;
    if (isLocalHostText(hostName))
        return true;
    if (hostName.isEmpty())
        return false;
    const QList<QHostAddress> addresses = QHostInfo::fromName(hostName).addresses();
    return !addresses.isEmpty() && isLoopbackAddress(addresses.first());
}

// The same decision over a lookup already done, so it never blocks.
bool isLocalHost(const QHostInfo &info)
{
    const QString name = info.hostName();
    if (isPseudoHostAddress(name))
        return false;
    if (isLocalHostText(name))
        return true;
    const QList<QHostAddress> addresses = info.addresses();
    return !addresses.isEmpty() && isLoopbackAddress(addresses.first());
}

QString localHostAddress()
{
    const QString configured = envString(envSwitchName("LOCALHOST"));
    // Returned as written, so it may be a host name rather than an address; localHostAddresses
    // resolves it for callers that need addresses.
    if (!configured.isEmpty())
        return configured;
    if (envIsEnabled(envSwitchName("LOCALHOST_IPV6")))
        return QStringLiteral("::1");
    return QStringLiteral("127.0.0.1");
}

QList<QHostAddress> localHostAddresses()
{
    const QString configured = envString(envSwitchName("LOCALHOST"));
    // Can give an empty list when the configured name does not resolve. The defaults below are
    // numeric and need no lookup.
    if (!configured.isEmpty())
        return QHostInfo::fromName(configured).addresses();
    return { QHostAddress(localHostAddress()) };
}

static void appendNonLoopbackByFamily(QStringList &aliases, const QList<QHostAddress> &addresses)
{
    for (const QHostAddress &address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !isLoopbackAddress(address))
            aliases.append(address.toString());
    }
    for (const QHostAddress &address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv6Protocol && !isLoopbackAddress(address))
            aliases.append(address.toString());
    }
}

// One lookup supplies both the other name and the addresses. The switch only changes which group
// leads, so appendNames runs exactly once, before or after the addresses.
QStringList hostAliases(const QString &hostName)
{
    const QHostInfo info = QHostInfo::fromName(hostName);
    const bool addressesFirst = envIsEnabled(envSwitchName("FORCE_IP_HOSTNAME"));
    QStringList aliases;
    auto appendNames = [&]() {
        aliases.append(hostName);
        const QString canonical = info.hostName();
        // When hostName is a numeric address, the lookup carries the name found in reverse. A
        // local text such as "localhost" is kept out, since as an alias it would fit any machine.
        if (canonical != hostName && !isLocalHostText(canonical))
            aliases.append(canonical);
    };
    if (!addressesFirst)
        appendNames();
    appendNonLoopbackByFamily(aliases, info.addresses());
    if (addressesFirst)
        appendNames();
    return aliases;
}

QList<HostInterface> systemInterfaces()
{
    QList<HostInterface> interfaces;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : all)
        interfaces.append(HostInterface{ interface.name(), interface.addressEntries() });
    return interfaces;
}

QStringList interfaceFilter()
{
    static const QRegularExpression separator(QStringLiteral(" *, *"));
    // Blanks around a comma belong to the separator and empty parts are dropped: "eth0 , ib0,,"
    // gives "eth0" and "ib0".
    return envString(envSwitchName("NETWORK_INTERFACES")).split(separator, Qt::SkipEmptyParts);
}

bool isPhysicalInterfaceName(const QString &name)
{
    // By prefix alone: eth0, enp3s0 and ib0 are physical, while wlan0 or docker0 wait for the
    // later passes.
    return name.startsWith(QLatin1String("eth")) || name.startsWith(QLatin1String("en"))
        || name.startsWith(QLatin1String("ib"));
}

static void appendInterfaceAddresses(QList<QHostAddress> &result, const QList<HostInterface> &interfaces,
                                     const QStringList &filter)
{
    for (const Pass &pass : kPasses) {
        for (const HostInterface &interface : interfaces) {
            if (!takesPart(interface, pass, filter))
                continue;
            for (const QNetworkAddressEntry &entry : interface.entries) {
                const QHostAddress address = entry.ip();
                if (isLinkLocalAddress(address) || address.protocol() != pass.family || isLoopbackAddress(address))
                    continue;
                appendUnique(result, address);
            }
        }
    }
}

QList<QHostAddress> interfaceAddresses(const QList<HostInterface> &interfaces, const QStringList &filter)
{
    QList<QHostAddress> result;
    appendInterfaceAddresses(result, interfaces, filter);
    return result;
}

// Costly: besides resolving the machine's own name, it does one blocking reverse lookup for each
// IPv4 interface address.
QStringList localHostAliases()
{
    QStringList aliases = hostAliases(localHostName());
    const QList<QHostAddress> addresses = interfaceAddresses(systemInterfaces(), interfaceFilter());
    for (const QHostAddress &address : addresses) {
        const QString text = address.toString();
        appendUnique(aliases, text);
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            const QString reverseName = QHostInfo::fromName(text).hostName();
            // If the lookup hands back the address text itself, appendUnique drops it, as that
            // text is in the list by now.
            if (!reverseName.isEmpty())
                appendUnique(aliases, reverseName);
        }
    }
    return aliases;
}

// Same order as appendNonLoopbackByFamily, but yields addresses instead of texts. Pseudo hosts
// stay, since they are not loopback.
static QList<QHostAddress> nonLoopbackByFamily(const QList<QHostAddress> &addresses)
{
    QList<QHostAddress> result;
    for (const QHostAddress &address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !isLoopbackAddress(address))
            result.append(address);
    }
    for (const QHostAddress &address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv6Protocol && !isLoopbackAddress(address))
            result.append(address);
    }
    return result;
}

QList<QHostAddress> hostAddresses(const QString &hostName)
{
    return nonLoopbackByFamily(QHostInfo::fromName(hostName).addresses());
}

QList<QHostAddress> localAddresses(const QString &hostName)
{
    QList<QHostAddress> result = hostAddresses(hostName);
    appendInterfaceAddresses(result, systemInterfaces(), interfaceFilter());
    return result;
}

QList<QHostAddress> localAddresses()
{
    return localAddresses(localHostName());
}

// An empty list shares nothing, so names that fail to resolve never match through this.
static bool sharesNonLoopbackAddress(const QList<QHostAddress> &a, const QList<QHostAddress> &b)
{
    for (const QHostAddress &x : a) {
        if (isLoopbackAddress(x))
            continue;
        for (const QHostAddress &y : b) {
            if (!isLoopbackAddress(y) && x == y)
                return true;
        }
    }
    return false;
}

bool sameHost(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    if (isLocalHost(a) && isLocalHost(b))
        return true;
    // A name that is not local and does not resolve is the same host only as its own exact text.
    return sharesNonLoopbackAddress(QHostInfo::fromName(a).addresses(), QHostInfo::fromName(b).addresses());
}

bool isThisHost(const QString &hostName)
{
    // The machine's own name is always among its aliases: no lookup is
    // needed to know it, and it may resolve to nothing.
    if (!hostName.isEmpty() && hostName == localHostName())
        return true;
    if (isLocalHost(hostName))
        return true;
    // A pseudo-host address is never one of this machine's aliases (those
    // are its names, its interfaces' addresses and their reverse names), so
    // it costs no lookups of them.
    if (isPseudoHostAddress(hostName))
        return false;
    // The dearest test comes last. Aliases are compared as text, so an IPv6 address matches only
    // in the spelling that toString gives.
    const QStringList aliases = localHostAliases();
    for (const QString &alias : aliases) {
        if (alias == hostName && !isLocalHostText(alias))
            return true;
    }
    return false;
}

bool isThisHost(const QHostAddress &address)
{
    if (isLoopbackAddress(address))
        return true;
    // Resolves the machine's own name and lists the interfaces anew on each call, which the
    // loopback test above avoids where it can.
    const QList<QHostAddress> addresses = localAddresses();
    for (const QHostAddress &local : addresses) {
        if (!isLoopbackAddress(local) && local == address)
            return true;
    }
    return false;
}

// The counterpart of sharesAddress for names, by exact text and without lookups.
bool sharesHostName(const QStringList &a, const QStringList &b)
{
    for (const QString &x : a) {
        if (isLocalHostText(x))
            continue;
        for (const QString &y : b) {
            if (!isLocalHostText(y) && x == y)
                return true;
        }
    }
    return false;
}

bool sharesAddress(const QList<QHostAddress> &a, const QList<QHostAddress> &b)
{
    return sharesNonLoopbackAddress(a, b);
}

bool sameAddress(const QHostAddress &a, const QHostAddress &b)
{
    return a == b || (isLoopbackAddress(a) && isLoopbackAddress(b));
}

bool addressMatchesName(const QList<QHostAddress> &addresses, const QStringList &names)
{
    for (const QHostAddress &address : addresses) {
        const QString text = address.toString();
        if (isLocalHostText(text))
            continue;
        // No name is resolved here: only a name that is itself the address's text can match.
        // Pseudo hosts take part, because isLocalHostText refuses them.
        for (const QString &name : names) {
            if (!isLocalHostText(name) && name == text)
                return true;
        }
    }
    return false;
}

QList<QHostAddress> resolveAddresses(const QString &hostName)
{
    QHostAddress address;
    // Numeric text is answered directly; fromName would do a reverse lookup for it.
    if (address.setAddress(hostName))
        return { address };
    return QHostInfo::fromName(hostName).addresses();
}

QList<QHostAddress> resolveAddresses(const QStringList &hostNames)
{
    QList<QHostAddress> result;
    for (const QString &name : hostNames)
        result = mergeAddresses(result, resolveAddresses(name));
    return result;
}

// Only entries coming from b are checked for repeats; any within a stay as they are.
QList<QHostAddress> mergeAddresses(const QList<QHostAddress> &a, const QList<QHostAddress> &b)
{
    QList<QHostAddress> result = a;
    for (const QHostAddress &address : b)
        appendUnique(result, address);
    return result;
}

QList<QHostAddress> allAddresses(const QStringList &hostNames)
{
    return resolveAddresses(hostNames);
}

// Gives one record per pass for each peer that is not loopback, so the result names such a peer
// four times. Callers need to drop the repeats and keep the first, as orderPeerAddresses does
// through mergeAddresses.
QList<QHostAddress> rankPeerAddresses(const QList<QHostAddress> &peers, const QList<HostInterface> &interfaces,
                                      const QStringList &filter)
{
    struct Record {
        QHostAddress address;
        // Length in bits of the longest network prefix shared with an interface of the pass; 0
        // when none fits.
        int matchLength;
        int pass;
    };
    QVector<Record> records;
    for (int passIndex = 0; passIndex < 4; ++passIndex) {
        const Pass &pass = kPasses[passIndex];
        for (const QHostAddress &peer : peers) {
            if (isLoopbackAddress(peer))
                continue;
            int match = 0;
            for (const HostInterface &interface : interfaces) {
                if (!takesPart(interface, pass, filter))
                    continue;
                for (const QNetworkAddressEntry &entry : interface.entries) {
                    const QHostAddress address = entry.ip();
                    if (address.protocol() != pass.family || isLoopbackAddress(address))
                        continue;
                    const int prefix = entry.prefixLength();
                    // A prefix shorter than the best match cannot improve it, and fewer than 4
                    // common bits count as no match.
                    if (prefix < match || prefix < 4)
                        continue;
                    for (int length = prefix; length >= match && length >= 4; --length) {
                        if (peer.isInSubnet(address, length)) {
                            match = length;
                            break;
                        }
                    }
                }
            }
            records.append(Record{ peer, match, passIndex });
        }
    }
    // The sort has to be stable: peers with equal pass and length stay in the order the caller
    // gave them.
    std::stable_sort(records.begin(), records.end(), [](const Record &x, const Record &y) {
        if (x.pass != y.pass)
            return x.pass < y.pass;
        return x.matchLength > y.matchLength;
    });
    QList<QHostAddress> ranked;
    for (const Record &record : qAsConst(records))
        ranked.append(record.address);
    return ranked;
}

QList<QHostAddress> orderPeerAddresses(const QStringList &hostNames)
{
    if (hostNames.isEmpty())
        return {};
    QList<QHostAddress> result = resolveAddresses(hostNames.first());
    QList<QHostAddress> others;
    for (int i = 1; i < hostNames.size(); ++i)
        others.append(resolveAddresses(hostNames.at(i)));
    if (others.isEmpty())
        return result;
    // The first name's addresses stay in front, unranked and with any loopback ones; the ranking
    // leaves loopback out for the other names.
    return mergeAddresses(result, rankPeerAddresses(others, systemInterfaces(), interfaceFilter()));
}

QHostAddress pseudoHostAddress(int index)
{
    return QHostAddress(QLatin1String(kPseudoHostPrefix) + QString::number(index + 1));
}

QList<QHostAddress> withLocalHostAddresses(const QList<QHostAddress> &addresses)
{
    if (addresses.isEmpty() || sharesAddress(addresses, localAddresses()))
        return mergeAddresses(addresses, localHostAddresses());
    QList<QHostAddress> result;
    for (const QHostAddress &address : addresses) {
        if (!isLoopbackAddress(address))
            result.append(address);
    }
    return result;
}

QStringList withLocalHostName(const QStringList &names)
{
    // An empty list is settled before the costly alias lookups. Local texts do not count as
    // shared, so a list of "localhost" alone takes the path below and comes back empty.
    if (names.isEmpty() || sharesHostName(names, localHostAliases())) {
        QStringList result = names;
        appendUnique(result, localHostAddress());
        return result;
    }
    QStringList result;
    for (const QString &name : names) {
        if (!isLocalHostText(name))
            result.append(name);
    }
    return result;
}
