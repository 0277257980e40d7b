// The topology file written, searched, read back and dumped; the tree shape
// chosen for a job's hosts; damaged files refused; the wait for a file with
// its warnings; and the host address lookups behind resolved files.

#include "common/proctableentry.h"
#include "common/syscalls.h"
#include "launch/addressreceiver.h"
#include "launch/topologyfile.h"
#include "testmain.h"
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using launch::internal::AddressReceiver;
using launch::internal::HostEntry;
using launch::internal::TopologyFile;
using launch::internal::TopologyHeader;
using launch::internal::TopologyPlacement;
using launch::internal::TopologyResult;

namespace {

// Makes one process per list element, with ranks from 0 and ids from 100, so a host named twice
// stands for two processes on one machine. {"login", "login"} gives ranks 0 and 1 on login, which
// the topology file has to merge into a single entry with procs 2.
AttachList processesOn(const QStringList &hosts)
{
    AttachList table;
    int rank = 0;
    for (const QString &host : hosts) {
        table.append(ProcTableEntry(100 + rank, 0, QStringLiteral("a.out"), QStringLiteral("/a.out"), host, QString(),
                                    rank));
        ++rank;
    }
    return table;
}

// Padding to six digits makes text order and number order agree: n000002 sorts before n000010,
// whereas n2 would sort after n10. treeShapes takes the index of a name as its place in the sorted
// file and depends on this.
QStringList numberedHosts(int count)
{
    QStringList hosts;
    for (int i = 0; i < count; ++i)
        hosts << QStringLiteral("n%1").arg(i, 6, 10, QLatin1Char('0'));
    return hosts;
}

// Host name -> parent name, from the text dump.
QMap<QString, QString> parentsFromText(const QString &text)
{
    // A parent line belongs to the last hostName line seen above it, so the order of lines in the
    // dump matters here. The offsets 10 and 8 are the lengths of the two labels. For a host
    // without a parent line the map has no key, and value() then gives a null string, which
    // compares equal to an empty one.
    QMap<QString, QString> parents;
    QString host;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("hostName: ")))
            host = line.mid(10);
        else if (line.startsWith(QLatin1String("parent: ")))
            parents.insert(host, line.mid(8));
    }
    return parents;
}

QByteArray fileBytes(const QString &path)
{
    // A file that cannot be opened yields an empty array, so the callers' comparisons of size and
    // content fail without a check of their own.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestTopologyFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each data row, so a depth set by one row of treeShapes
    // does not reach the next row, and a value from the caller's environment does not bend the
    // shapes expected here.
    void init() { sc_unsetenv("KYR_TREE_DEPTH"); }
    void cleanup() { sc_unsetenv("KYR_TREE_DEPTH"); }

    // Pins the bytes on disk, not just a round trip, because a change made to writer and reader
    // alike would pass a round trip and still break files shared with another build.
    void singleRootFileHasTheFixedLayout()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("topology-login-1"));
        TopologyFile topology(path);
        const TopologyResult result = topology.create(processesOn({"login", "login"}), QStringLiteral("login"), false);
        QCOMPARE(result.code, 0);
        QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));

        const QByteArray bytes = fileBytes(path);
        // A name slot is a four-byte length and two bytes for each character of the longest name.
        // For login that is 4 + 2 * 5 = 14, so the file is a 29-byte header, two slots (host and
        // parent) and four bytes of procs: 29 + 28 + 4 = 61.
        const int slot = 4 + 2 * 5;
        QCOMPARE(bytes.size(), 29 + 2 * slot + 4);
        // Host name, then procs 2, then the null parent: 0xFFFFFFFF and ten zeros.
        QCOMPARE(bytes.mid(29 + slot, 4), QByteArray::fromHex("00000002"));
        QCOMPARE(bytes.mid(29 + slot + 4, 4), QByteArray::fromHex("ffffffff"));
        QCOMPARE(bytes.mid(29 + slot + 8), QByteArray(10, '\0'));

        const TopologyHeader header = topology.readHeader();
        QCOMPARE(header.version, 1u);
        QCOMPARE(header.n, 1u);
        QCOMPARE(header.degree, 0u);
        QCOMPARE(header.longest, 5u);
        bool opened = false;
        // Several names can be given for one host. The first is not in the file, and the search
        // must go on to the second instead of giving up.
        const TopologyPlacement self = topology.readEntry({"other-name", "login"}, true, &opened);
        QVERIFY(opened);
        QVERIFY(self.valid);
        QVERIFY(self.isRoot);
        QCOMPARE(self.procs, 2);
        QVERIFY(self.parentAddresses.isEmpty());
        QVERIFY(!topology.readEntry({"stranger"}, true).valid);
    }

    // Host names differing only in case are separate keys in code-unit
    // order; every host is found by binary search whatever its position.
    void everyHostIsFoundInNameOrder()
    {
        QTemporaryDir dir;
        TopologyFile topology(dir.filePath(QStringLiteral("topology")));
        topology.setLiteralOnly(true);
        const QStringList hosts{"node", "Node", "b", "a", "c", "node", "10.0.0.9"};
        QCOMPARE(topology.create(processesOn(hosts), QStringLiteral("10.0.0.1"), false).code, 0);
        const QString text = topology.toText();
        // Capital N is U+004E and small n is U+006E, so code-unit order puts Node first. A sort
        // that ignored case would leave the two in no fixed order, and a binary search comparing
        // by code units could then miss one.
        QVERIFY(text.indexOf(QLatin1String("hostName: Node")) < text.indexOf(QLatin1String("hostName: node")));
        QCOMPARE(topology.readHeader().n, 7u);
        for (const char *name : {"10.0.0.9", "Node", "a", "b", "c"}) {
            const QString host = QLatin1String(name);
            const TopologyPlacement placement = topology.readEntry({host}, true);
            QVERIFY2(placement.valid, qPrintable(host));
            QCOMPARE(placement.procs, 1);
            // Without resolving, the parent's literal name is its address.
            QCOMPARE(placement.parentAddresses, QList<QHostAddress>{QHostAddress(QStringLiteral("10.0.0.1"))});
        }
        QCOMPARE(topology.readEntry({"node"}, true).procs, 2);
        // No alias pass without resolved names.
        QVERIFY(!topology.readEntry({"NODE"}, true).valid);
    }

    // Entries are written in name order whatever order they come in, and a
    // name given twice keeps its last entry; the tree's own order (root
    // first, the rest sorted) takes the same road as any other.
    void entriesAreWrittenInNameOrder_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QList<int>>("procs");
        QTest::addColumn<QString>("written");
        QTest::newRow("root first, in the middle") << QStringList{"m", "a", "z"} << QList<int>{1, 2, 3}
                                                   << QStringLiteral("a2 m1 z3");
        QTest::newRow("root first, sorts last") << QStringList{"z", "a", "b"} << QList<int>{1, 2, 3}
                                                << QStringLiteral("a2 b3 z1");
        QTest::newRow("root first, sorts first") << QStringList{"a", "b", "c"} << QList<int>{1, 2, 3}
                                                 << QStringLiteral("a1 b2 c3");
        // The second x, with 3 processes, replaces the first, with 1. Four entries are given and
        // three are written.
        QTest::newRow("root's name again later") << QStringList{"x", "a", "x", "z"} << QList<int>{1, 2, 3, 4}
                                                 << QStringLiteral("a2 x3 z4");
        QTest::newRow("a later name again") << QStringList{"x", "a", "a", "z"} << QList<int>{1, 2, 3, 4}
                                            << QStringLiteral("a3 x1 z4");
        // The first entry is c, so c is the root, yet it is written third. Of the two entries for
        // b, the one with 5 processes stays and the one with 2 is dropped.
        QTest::newRow("no order") << QStringList{"c", "b", "d", "a", "b"} << QList<int>{1, 2, 3, 4, 5}
                                  << QStringLiteral("a4 b5 c1 d3");
    }

    void entriesAreWrittenInNameOrder()
    {
        QFETCH(QStringList, given);
        QFETCH(QList<int>, procs);
        QFETCH(QString, written);
        QTemporaryDir dir;
        TopologyFile topology(dir.filePath(QStringLiteral("topology")));
        topology.setLiteralOnly(true);
        QList<HostEntry> entries;
        for (int i = 0; i < given.size(); ++i) {
            HostEntry entry;
            entry.hostName = given.at(i);
            entry.procs = procs.at(i);
            // The null parent marks the root; the other entries hang directly below it.
            entry.parent = i == 0 ? QString() : given.first();
            entries.append(entry);
        }
        // Calls write directly instead of create, so that the entries arrive in exactly the order
        // and with the repeats of the data row.
        QCOMPARE(topology.write(entries, 1, 4, false).code, 0);
        QStringList found;
        QString host;
        for (const QString &line : topology.toText().split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("hostName: ")))
                host = line.mid(10);
            else if (line.startsWith(QLatin1String("procs: ")))
                found << host + line.mid(7);
        }
        QCOMPARE(found.join(QLatin1Char(' ')), written);
        // The names are one letter long, so "a4" splits into the host a and the count 4. Looking
        // each one up again proves that the binary search agrees with the order that was written.
        for (const QString &name : found)
            QVERIFY2(topology.readEntry({name.left(1)}, true).procs == name.mid(1).toInt(), qPrintable(name));
    }

    void resolvedFileCarriesAddressesAndAliases()
    {
        // The test needs a name that really resolves. Where localhost has no address, create could
        // not fill the address slots, so the test is skipped and not failed.
        const QHostInfo local = QHostInfo::fromName(QStringLiteral("localhost"));
        if (local.addresses().isEmpty())
            QSKIP("localhost does not resolve on this machine");
        QTemporaryDir dir;
        AddressReceiver receiver;
        TopologyFile topology(dir.filePath(QStringLiteral("topology")), &receiver);
        QCOMPARE(topology.create(processesOn({"10.1.2.3", "localhost"}), QStringLiteral("localhost"), true).code, 0);
        const TopologyHeader header = topology.readHeader();
        QVERIFY(header.resolveHostNames);
        QVERIFY(header.maxAddresses >= 1);
        QVERIFY(header.numAliases >= 1);

        // 10.1.2.3 sorts before localhost: entry 0, its first address slot
        // holds protocol 0 and the four bytes, then unused slots.
        const QByteArray bytes = fileBytes(topology.fileName());
        const qint64 slotSize = header.slotSize();
        // The addresses of an entry follow its host name slot, its four bytes of procs and its
        // parent slot. Entry 0 starts right after the 29-byte header.
        const qint64 addressesAt = 29 + 2 * slotSize + 4;
        QCOMPARE(bytes.mid(int(addressesAt), 17), QByteArray::fromHex("000a010203") + QByteArray(12, '\0'));
        for (quint32 unused = 1; unused < header.maxAddresses; ++unused)
            QCOMPARE(bytes.mid(int(addressesAt + 17 * unused), 17), QByteArray(1, '\xff') + QByteArray(16, '\0'));

        const TopologyPlacement leaf = topology.readEntry({"10.1.2.3"}, true);
        QVERIFY(leaf.valid);
        QVERIFY(!leaf.isRoot);
        QVERIFY(!leaf.parentAddresses.isEmpty());
        // The root is found through an address text of its own.
        const QString rootAddress = leaf.parentAddresses.first().toString();
        // Neither text is a host name in the file. The address leads to localhost through the
        // aliases, which are written when names are resolved; compare the literal file above,
        // where no such second pass takes place.
        const TopologyPlacement root = topology.readEntry({"unknown-name", rootAddress}, true);
        QVERIFY(root.valid);
        QVERIFY(root.isRoot);
        QCOMPARE(root.procs, 1);
        const QString text = topology.toText();
        QVERIFY2(text.contains(QStringLiteral("\n[Aliases]\n%1=localhost\n").arg(rootAddress))
                     || text.contains(QStringLiteral("%1=localhost\n").arg(rootAddress)),
                 qPrintable(text));
        QVERIFY(text.contains(QLatin1String("addresses: 10.1.2.3 \n")));
    }

    // In these rows the degree is the smallest whole number whose power, with the depth as
    // exponent, reaches the number of hosts besides the root. Ten hosts at depth 2 need 4, because
    // 3 * 3 = 9 is too few and 4 * 4 = 16 is enough; 1000 hosts at depth 3 need exactly 10.
    void treeShapes_data()
    {
        QTest::addColumn<int>("hosts");
        QTest::addColumn<int>("requestedDepth");
        QTest::addColumn<QByteArray>("treeDepth"); // the switch; null when unset
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("degree");
        QTest::newRow("all on the root") << 0 << -1 << QByteArray() << 1 << 0;
        QTest::newRow("ten hosts") << 10 << -1 << QByteArray() << 1 << 10;
        QTest::newRow("64 hosts") << 64 << -1 << QByteArray() << 2 << 8;
        QTest::newRow("100 hosts") << 100 << -1 << QByteArray() << 2 << 10;
        QTest::newRow("depth asked of the object") << 10 << 2 << QByteArray() << 2 << 4;
        QTest::newRow("switch wins over the object") << 1000 << 2 << QByteArray("3") << 3 << 10;
        QTest::newRow("switch 0") << 5 << -1 << QByteArray("0") << 1 << 5;
        // A switch that is set but is no number still overrides the object: the requested depth 3
        // is ignored and the tree is flat, with all five hosts below the root.
        QTest::newRow("switch no number") << 5 << 3 << QByteArray("deep") << 1 << 5;
    }

    void treeShapes()
    {
        QFETCH(int, hosts);
        QFETCH(int, requestedDepth);
        QFETCH(QByteArray, treeDepth);
        QFETCH(int, depth);
        QFETCH(int, degree);
        if (!treeDepth.isNull())
            qputenv("KYR_TREE_DEPTH", treeDepth);
        QTemporaryDir dir;
        TopologyFile topology(dir.filePath(QStringLiteral("topology")));
        // Names are read back without lookups of the made-up host names.
        topology.setLiteralOnly(true);
        topology.setDepth(requestedDepth);
        const QStringList names = numberedHosts(hosts);
        // The root is listed twice among the processes and is also passed as the root, but must
        // end up as one entry. The header therefore counts the other hosts plus one.
        QCOMPARE(topology.create(processesOn(names + QStringList{"root", "root"}), QStringLiteral("root"), false).code,
                 0);
        const TopologyHeader header = topology.readHeader();
        QCOMPARE(int(header.n), hosts + 1);
        QCOMPARE(int(header.depth), depth);
        QCOMPARE(int(header.degree), degree);

        // Host k hangs below position k / degree of root-first name order.
        const QMap<QString, QString> parents = parentsFromText(topology.toText());
        QCOMPARE(parents.value(QStringLiteral("root")), QString());
        QStringList order = QStringList{"root"} + names;
        // With ten hosts and degree 4, hosts 0 to 3 hang below position 0, the root, hosts 4 to 7
        // below position 1, n000000, and hosts 8 and 9 below position 2, n000001. In the row
        // without hosts the degree is 0, but the loop body does not run and nothing is divided by
        // it.
        for (int k = 0; k < names.size(); ++k)
            QCOMPARE(parents.value(names.at(k)), order.at(k / degree));
        // The root's own processes are counted once, under its name.
        QCOMPARE(topology.readEntry({"root"}, true).procs, 2);
    }

    // A reader keeps the file it searched for the next lookup: a file moved
    // over the name by another writer, a file removed and one rewritten by
    // the reader itself are each read afresh.
    void keptFileFollowsTheNameOnDisk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("topology"));
        TopologyFile reader(path);
        reader.setLiteralOnly(true);
        QCOMPARE(reader.create(processesOn({"a", "b"}), QStringLiteral("r"), false).code, 0);
        // This lookup makes the reader hold on to the file. Without it the checks after the second
        // writer would pass even if a kept file were used too long.
        QCOMPARE(reader.readEntry({"a"}, true).procs, 1);

        TopologyFile other(path);
        other.setLiteralOnly(true);
        QCOMPARE(other.create(processesOn({"a", "a", "a", "c"}), QStringLiteral("r"), false).code, 0);
        // Host a had one process in the first file and has three in the second, so a stale answer
        // shows as 1. The checks for c and b cover a name that is new and one that is gone.
        QCOMPARE(reader.readEntry({"a"}, true).procs, 3);
        QVERIFY(reader.readEntry({"c"}, true).valid);
        QVERIFY(!reader.readEntry({"b"}, true).valid);

        QVERIFY(QFile::remove(path));
        // Starts as true so that a lookup which leaves the flag untouched fails the test.
        bool opened = true;
        QVERIFY(!reader.readEntry({"a"}, true, &opened).valid);
        QVERIFY(!opened);

        QCOMPARE(reader.create(processesOn({"b", "b"}), QStringLiteral("r"), false).code, 0);
        QCOMPARE(reader.readEntry({"b"}, true).procs, 2);
        QVERIFY(!reader.readEntry({"a"}, true).valid);
    }

    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("hostile header") << QStringLiteral("launch-config/hostile-topology.bin");
        QTest::newRow("oversized name") << QStringLiteral("launch-config/oversized-name-topology.bin");
        // The empty fixture name stands for a file the test writes and cuts short itself.
        QTest::newRow("truncated") << QString();
    }

    void damagedFilesAreRefused()
    {
        QFETCH(QString, fixture);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("topology"));
        if (fixture.isEmpty()) {
            QCOMPARE(TopologyFile(path).create(processesOn({"a", "b"}), QStringLiteral("r"), false).code, 0);
            QFile file(path);
            // The header and the entry for a, first in name order, are still whole after the cut,
            // so a reader that checked nothing beforehand would find a. The file has to be refused
            // because its size does not match its header.
            QVERIFY(file.resize(file.size() - 3));
        } else {
            path = TestSupport::fixturePath(fixture);
        }
        TopologyFile topology(path);
        bool opened = true;
        // Qt Test fails the test if an announced message does not come, so this is also a check
        // that the refusal is reported. The lookup below passes false as its second argument; the
        // other lookups in these tests pass true and announce no message.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("truncated or damaged|couldn't find")));
        const TopologyPlacement placement = topology.readEntry({"a", "r"}, false, &opened);
        QVERIFY(!placement.valid);
        // For these rows the file must be refused on opening, which gives an empty header and a
        // dump that is one line of text. For the oversized name the test asks just for an invalid
        // placement and leaves the flag open.
        if (fixture.isEmpty() || fixture.contains(QLatin1String("hostile"))) {
            QVERIFY(!opened);
            QCOMPARE(topology.readHeader().n, 0u);
            QCOMPARE(topology.toText(), QStringLiteral("Topology file %1 is truncated or damaged.").arg(path));
        }
    }

    void missingOrForeignFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("none"));
        QCOMPARE(TopologyFile(path).toText(), QStringLiteral("Topology file %1 not found.").arg(path));
        // Four bytes and 25 zeros make 29, the length of a complete header, so the file is not
        // turned down for being short. It begins with the number 2 and is reported as not found,
        // unlike the cut file above, which is reported as damaged.
        QVERIFY(TestSupport::writeFile(path, QByteArray::fromHex("00000002") + QByteArray(25, '\0')));
        bool opened = true;
        QVERIFY(!TopologyFile(path).readEntry({"a"}, true, &opened).valid);
        QVERIFY(!opened);
        QCOMPARE(TopologyFile(path).toText(), QStringLiteral("Topology file %1 not found.").arg(path));
    }

    void writeFailuresLeaveNoFile()
    {
        QTemporaryDir dir;
        const QString unwritable = dir.filePath(QStringLiteral("missing/topology"));
        // The directory does not exist, so the file cannot be opened. The message has to be
        // announced before create, since Qt Test matches messages as they arrive.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Failed to open '%1' for writing.").arg(unwritable)));
        QCOMPARE(TopologyFile(unwritable).create(processesOn({"a"}), QStringLiteral("r"), false).code, 1);
        QTest::ignoreMessage(QtWarningMsg, "Failed to open '' for writing.");
        QCOMPARE(TopologyFile(QString()).create(processesOn({"a"}), QStringLiteral("r"), false).code, 1);

        // A host that is no literal address, with lookups forbidden: code 2
        // with its name, nothing written.
        AddressReceiver receiver;
        const QString path = dir.filePath(QStringLiteral("topology"));
        TopologyFile topology(path, &receiver);
        topology.setLiteralOnly(true);
        // The root is a literal address and passes; compute7 is the host that fails. Its name
        // travels in the message so that the caller can tell the user which host to look at.
        const TopologyResult result = topology.create(processesOn({"compute7"}), QStringLiteral("10.0.0.1"), true);
        QCOMPARE(result.code, 2);
        QCOMPARE(result.message, QStringLiteral("compute7"));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
    }

    // A device that takes no bytes (the temporary name leads to
    // /dev/full): the file cannot be written, which is code 1 with its
    // warning, not a host that cannot be resolved; no name is left behind.
    void aDeviceThatTakesNoBytesIsAnUnwritableFile()
    {
        // Every Linux system has the device; a CI run fails without it.
        if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())
            SKIP_FOR_MISSING_PROGRAM("a writable /dev/full");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("topology"));
        // The writer fills the temporary name first and then moves it into place. The link lets
        // that name open normally while the writes behind it fail for lack of space, a failure
        // that an unwritable directory would not reach.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), path + QStringLiteral(".tmp")));
        QStringList hosts;
        // The longest name has ten characters, so an entry takes 2 * (4 + 2 * 10) + 4 = 52 bytes
        // and 2001 entries, the root included, about 104 KB. That is well beyond a usual write
        // buffer, so the error comes up while entries are still being written and not just at the
        // last flush.
        for (int i = 0; i < 2000; ++i)
            hosts << QStringLiteral("10.1.%1.%2").arg(i / 256).arg(i % 256);
        TopologyFile topology(path);
        topology.setLiteralOnly(true);
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Failed to open '%1' for writing.").arg(path)));
        const TopologyResult result = topology.create(processesOn(hosts), QStringLiteral("10.0.0.1"), false);
        QCOMPARE(result.code, int(TopologyResult::OpenFailed));
        QVERIFY(result.message.isEmpty());
        QVERIFY(!QFileInfo::exists(path));
        // Asks about the link itself, as the device it points to goes on existing.
        QVERIFY(!QFileInfo(path + QStringLiteral(".tmp")).isSymLink());
    }

    void waitWarnsAtEachMarkAndGivesUp()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("never"));
        const char *const minutes[] = {"30 seconds", "1 minute", "5 minutes", "10 minutes", "30 minutes"};
        // All five warnings are announced before the wait begins, and each has to come for the
        // test to pass.
        for (const char *mark : minutes)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Topology file `%1' was not created within %2.")
                                                              .arg(path, QLatin1String(mark))));
        qint64 slept = 0;
        // The wait takes its sleep as a function. This one adds up the seconds without sleeping,
        // so half an hour of waiting passes at once. A request for less than one second would let
        // the loop turn without getting nearer to its end.
        QVERIFY(!TopologyFile::waitForTopologyFile(path, [&slept](int seconds) {
            QVERIFY(seconds >= 1);
            slept += seconds;
        }));
        // 1800 seconds are the 30 minutes of the last warning: the wait may not give up earlier.
        QVERIFY(slept >= 1800);

        int sleeps = 0;
        // The file appears during the third sleep and has to be noticed before a fourth. Its
        // content is a single letter, so the wait looks for the file's presence and does not ask
        // for a readable topology.
        QVERIFY(TopologyFile::waitForTopologyFile(path, [&](int) {
            if (++sleeps == 3)
                TestSupport::writeFile(path, "x");
        }));
        QCOMPARE(sleeps, 3);
    }

    // Literal addresses are answered at once; a name that could not be
    // answered is asked for again instead of being served from the cache.
    // 2^19 hosts given as IPv4 literals, with IPv6 literals and plain names
    // among them, written once and searched in the file: each placement
    // found names a parent that is itself in the file. The largest file of
    // the suite (about 40 MB); writing it takes a few seconds.
    void halfAMillionLiteralHostsAreFoundBySearch()
    {
        const int count = 1 << 19;
        QStringList hosts;
        hosts.reserve(count + 3);
        for (int i = 0; i < count; ++i)
            hosts << QStringLiteral("10.%1.%2.%3").arg(i >> 16).arg((i >> 8) & 255).arg(i & 255);
        // Digits sort before letters, so node-a.cluster is the last entry and has no host below
        // it. That matters because a plain name could not be read as a parent's address without a
        // lookup.
        const QStringList others{"fd00::7", "2001:db8::1:2", "node-a.cluster"};
        hosts << others;
        QTemporaryDir dir;
        TopologyFile topology(dir.filePath(QStringLiteral("topology")));
        topology.setLiteralOnly(true);
        const QString root = QStringLiteral("10.200.0.1");
        QCOMPARE(topology.create(processesOn(hosts), root, false).code, 0);
        const TopologyHeader header = topology.readHeader();
        QCOMPARE(header.n, quint32(count + others.size() + 1));
        QVERIFY(header.depth >= 2);
        QCOMPARE(QFileInfo(topology.fileName()).size(), header.fileSize());

        QStringList probes = others;
        // The step gives 128 probes spread over the file. As 4099 is 16 * 256 + 3, the last number
        // of the address moves by 3 from probe to probe; a step of 4096 would test nothing but
        // addresses ending in 0.
        for (int i = 0; i < count; i += 4099)
            probes << hosts.at(i);
        probes << hosts.at(count - 1);
        for (const QString &host : qAsConst(probes)) {
            const TopologyPlacement placement = topology.readEntry({host}, true);
            QVERIFY2(placement.valid, qPrintable(host));
            QVERIFY2(!placement.isRoot, qPrintable(host));
            QCOMPARE(placement.procs, 1);
            QCOMPARE(placement.parentAddresses.size(), 1);
            // Without resolving, the parent's address is its host name read as a literal, so its
            // text can serve as the next key. This goes one step up the tree and proves that the
            // parent has an entry.
            const QString parent = placement.parentAddresses.first().toString();
            QVERIFY2(topology.readEntry({parent}, true).valid, qPrintable(host + QStringLiteral(" -> ") + parent));
        }
        const TopologyPlacement top = topology.readEntry({QStringLiteral("no-such-host"), root}, true);
        QVERIFY(top.valid && top.isRoot);
        // Near misses: the first address past the range, a text that is the beginning of many
        // names, the neighbour of an IPv6 host, a name without its ending, and a text that sorts
        // before every entry.
        for (const char *absent : {"10.8.0.0", "10.0.0", "fd00::8", "node-a", "0.0.0.0"})
            QVERIFY2(!topology.readEntry({QLatin1String(absent)}, true).valid, absent);
    }

    void lookupsAndTheirCache()
    {
        AddressReceiver receiver;
        receiver.lookup(QStringLiteral("10.0.0.1"), false);
        receiver.lookup(QStringLiteral("::1"), false);
        // Both counts are already 2 before wait() is called, which shows that literals need no
        // event loop. The wait that follows has nothing outstanding and must return.
        QCOMPARE(receiver.requested(), 2);
        QCOMPARE(receiver.answered(), 2);
        receiver.wait();
        // A repeated literal is served from the cache, so the number of requests stays at 2.
        receiver.lookup(QStringLiteral("10.0.0.1"), false);
        QCOMPARE(receiver.requested(), 2);

        // With true, a name that is no literal is not looked up but counts at once as answered,
        // with a failure. Otherwise a wait for all answers would have one missing.
        receiver.lookup(QStringLiteral("compute7"), true);
        QCOMPARE(receiver.answered(), 3);
        HostEntry unresolved;
        unresolved.hostName = QStringLiteral("compute7");
        const AddressReceiver::Selection failed = AddressReceiver::selectAddresses(unresolved, &receiver);
        QCOMPARE(failed.code, 2);
        QCOMPARE(failed.hostName, QStringLiteral("compute7"));
        // The failed answer does not block a second attempt: the count goes from 3 to 4, where the
        // repeated literal above left it unchanged.
        receiver.lookup(QStringLiteral("compute7"), true);
        QCOMPARE(receiver.requested(), 4);
        QCOMPARE(receiver.hostInfo(QStringLiteral("unknown")).lookupId(), -1);
    }

    void loopbackAddressesAreKeptOnlyWhenAlone_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<int>("code");
        QTest::newRow("mixed") << QStringList{"127.0.0.1", "10.1.1.1"} << QStringList{"10.1.1.1"} << 0;
        QTest::newRow("loopback only") << QStringList{"127.0.0.1"} << QStringList{"127.0.0.1"} << 0;
        QTest::newRow("pseudo host") << QStringList{"127.42.42.7", "::1"} << QStringList{"127.42.42.7"} << 0;
        QTest::newRow("none") << QStringList() << QStringList() << 2;
    }

    void loopbackAddressesAreKeptOnlyWhenAlone()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QStringList, kept);
        QFETCH(int, code);
        // An answer whose id was never asked for is kept under the empty
        // name: the way to hand the receiver an answer of our choosing.
        AddressReceiver receiver;
        QHostInfo answer(-7);
        QList<QHostAddress> list;
        for (const QString &text : addresses)
            list << QHostAddress(text);
        answer.setAddresses(list);
        // The slot is called by name through the meta-object. Receiver and test share a thread, so
        // the call is direct and the answer is stored before the next line runs.
        QVERIFY(QMetaObject::invokeMethod(&receiver, "lookedUp", Q_ARG(QHostInfo, answer)));
        HostEntry entry;
        entry.hostName = QString(QLatin1String(""));
        // The selection works on the entry itself: the kept addresses are read from
        // entry.addresses afterwards, while the return value carries the code.
        QCOMPARE(AddressReceiver::selectAddresses(entry, &receiver).code, code);
        QStringList texts;
        for (const QHostAddress &address : qAsConst(entry.addresses))
            texts << address.toString();
        QCOMPARE(texts, kept);
    }
};

CORVETH_TEST_GUILESS_MAIN(TestTopologyFile)
#include "tst_topologyfile.moc"
