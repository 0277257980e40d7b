#pragma once

#include <QHostAddress>
#include <QList>
#include <QNetworkAddressEntry>
#include <QString>
#include <QStringList>

class QHostInfo;

// Whether a host name or address means this machine, and which of its names
// and addresses to hand on. Lookups are Qt's blocking ones and run on the
// caller's thread. Addresses whose text begins with "127.42.42." are pseudo
// hosts: never loopback, never this machine.

QString localHostName();
// Makes localHostName answer the given name instead of the system's, so that
// a test can give the machine a name that resolves to nothing; a null text
// restores the system's.
void setLocalHostNameForTests(const QString &name);

bool isLoopbackAddress(const QHostAddress &address);
bool isLinkLocalAddress(const QHostAddress &address);
bool isPseudoHostAddress(const QHostAddress &address);
bool isPseudoHostAddress(const QString &text);
// "localhost", "127.*", "::1", "::ffff:127.*" (exact text), else decided by
// looking the name up.
bool isLocalHost(const QString &hostName);
bool isLocalHost(const QHostInfo &info);
// The text rules of isLocalHost alone, without a lookup.
bool isLocalHostText(const QString &hostName);

// The loopback address of this machine: the switch KYR_LOCALHOST when not
// empty, else "::1" under KYR_LOCALHOST_IPV6, else "127.0.0.1".
QString localHostAddress();
QList<QHostAddress> localHostAddresses();

QStringList hostAliases(const QString &hostName);
QStringList localHostAliases();
// Non-loopback addresses of a name, IPv4 ones first.
QList<QHostAddress> hostAddresses(const QString &hostName);
// hostAddresses of the name followed by the addresses of this machine's
// interfaces.
QList<QHostAddress> localAddresses(const QString &hostName);
QList<QHostAddress> localAddresses();

bool sameHost(const QString &a, const QString &b);
bool isThisHost(const QString &hostName);
bool isThisHost(const QHostAddress &address);
bool sharesHostName(const QStringList &a, const QStringList &b);
bool sharesAddress(const QList<QHostAddress> &a, const QList<QHostAddress> &b);
bool sameAddress(const QHostAddress &a, const QHostAddress &b);
bool addressMatchesName(const QList<QHostAddress> &addresses, const QStringList &names);

QList<QHostAddress> resolveAddresses(const QString &hostName);
QList<QHostAddress> resolveAddresses(const QStringList &hostNames);
QList<QHostAddress> mergeAddresses(const QList<QHostAddress> &a, const QList<QHostAddress> &b);
QList<QHostAddress> allAddresses(const QStringList &hostNames);
// As allAddresses, with the addresses of the second and later names ordered
// by how well they match this machine's interfaces.
QList<QHostAddress> orderPeerAddresses(const QStringList &hostNames);
QHostAddress pseudoHostAddress(int index);
QList<QHostAddress> withLocalHostAddresses(const QList<QHostAddress> &addresses);
QStringList withLocalHostName(const QStringList &names);

// The interface passes behind localAddresses and orderPeerAddresses, over a
// given description of the interfaces (in the order the system lists them).
struct HostInterface {
    QString name;
    QList<QNetworkAddressEntry> entries;
};
QList<HostInterface> systemInterfaces();
// The switch KYR_NETWORK_INTERFACES split at commas; empty means every interface.
QStringList interfaceFilter();
// Physical interfaces (names beginning "eth", "en" or "ib") are visited before
// the others, IPv4 before IPv6 within each class.
bool isPhysicalInterfaceName(const QString &name);
QList<QHostAddress> interfaceAddresses(const QList<HostInterface> &interfaces, const QStringList &filter);
QList<QHostAddress> rankPeerAddresses(const QList<QHostAddress> &peers, const QList<HostInterface> &interfaces,
                                      const QStringList &filter);
