/*
 * Checks source positions (function, file, line, column, address) and process table entries
 * against tables of inputs and expected results. Qt Test runs the private slots; a slot ending in
 * _data fills rows first, and the slot of the same name without the suffix then runs once per row
 * and fetches the columns by name. The position tests cover comparison, hashing and text output,
 * while the entry tests cover launcher address strings, the line-based text form and the binary
 * stream that wraps that text. The slots share no fields: each builds its own objects and
 * registers the meta types it looks up, so none needs another to have run.
 */
#include "common/position.h"
#include "common/proctableentry.h"
#include "testmain.h"

#include <QDataStream>
#include <QDebug>
#include <QHash>
#include <QTest>
#include <QTextStream>

class TestPosition : public QObject
{
    Q_OBJECT

private slots:
    void comparison_data();
    void comparison();
    void sameObject();
    void hashFollowsEquality();
    void textForm_data();
    void textForm();
    void frameKinds_data();
    void frameKinds();
    void debugOutput();
    void constructorsIntern();
    void positionMetaTypes();

    void entryDefaults();
    void port_data();
    void port();
    void launcherAddresses_data();
    void launcherAddresses();
    void addressBuilders();
    void entryTextRoundTrip();
    void entryTextBadInput();
    void attachListDataStream();
    void attachListRejectsBadStream();
};

void TestPosition::comparison_data()
{
    QTest::addColumn<QString>("fileA");
    QTest::addColumn<QString>("fileB");
    QTest::addColumn<QString>("functionB");
    QTest::addColumn<int>("lineB");
    QTest::addColumn<int>("columnB");
    QTest::addColumn<quint64>("addressB");
    // The four results go from strict to loose, and in each row a true one is followed only by
    // true ones. Equality needs all five parts to match, the next drops the address, the third
    // looks at file and line, the last at the file alone. A new row that breaks this order would
    // contradict the comparisons themselves.
    QTest::addColumn<bool>("equal");
    QTest::addColumn<bool>("equalIgnoringAddress");
    QTest::addColumn<bool>("sameFileAndLine");
    QTest::addColumn<bool>("sameFile");

    // A is always ("f", fileA, 10, 2, 0x1000).
    QTest::newRow("identical") << "/a/b.c" << "/a/b.c" << "f" << 10 << 2 << quint64(0x1000)
                               << true << true << true << true;
    // A relative path is compared from its end: "src/a.c" has two components, and both equal the
    // last two of the absolute path.
    QTest::newRow("relative matches by trailing components")
        << "src/a.c" << "/home/u/src/a.c" << "f" << 10 << 2 << quint64(0x1000)
        << true << true << true << true;
    // After "main.c" matches, ".." is held against "b" and accepted, because a relative ".." says
    // nothing about the directory's name.
    QTest::newRow("dot-dot matches any component")
        << "../main.c" << "/a/b/main.c" << "f" << 10 << 2 << quint64(0x1000)
        << true << true << true << true;
    QTest::newRow("other directory") << "x/a.c" << "/p/src/a.c" << "f" << 10 << 2 << quint64(0x1000)
                                     << false << false << false << false;
    // Both paths share the trailing component "c.c", but trailing matches count only when a path
    // is relative; two absolute paths must agree as a whole.
    QTest::newRow("two absolute paths differ") << "/a/c.c" << "/b/c.c" << "f" << 10 << 2
                                               << quint64(0x1000) << false << false << false << false;
    // "/a/x/../b/c.c" reduces to "/a/b/c.c" before the comparison, so the two absolute paths
    // agree.
    QTest::newRow("cleaned paths equal") << "/a/b/c.c" << "/a/x/../b/c.c" << "f" << 10 << 2
                                         << quint64(0x1000) << true << true << true << true;
    QTest::newRow("address differs") << "/a/b.c" << "/a/b.c" << "f" << 10 << 2 << quint64(0x2000)
                                     << false << true << true << true;
    QTest::newRow("function differs") << "/a/b.c" << "/a/b.c" << "g" << 10 << 2 << quint64(0x1000)
                                      << false << false << true << true;
    QTest::newRow("function case differs") << "/a/b.c" << "/a/b.c" << "F" << 10 << 2
                                           << quint64(0x1000) << false << false << true << true;
    QTest::newRow("column differs") << "/a/b.c" << "/a/b.c" << "f" << 10 << 3 << quint64(0x1000)
                                    << false << false << true << true;
    QTest::newRow("line differs") << "/a/b.c" << "/a/b.c" << "f" << 11 << 2 << quint64(0x1000)
                                  << false << false << false << true;
    // Two empty files count as the same file, while in the next row an empty file does not match a
    // real one: an unknown file is no wildcard.
    QTest::newRow("no files") << "" << "" << "f" << 10 << 2 << quint64(0x1000)
                              << true << true << true << true;
    QTest::newRow("one file missing") << "/a/b.c" << "" << "f" << 10 << 2 << quint64(0x1000)
                                      << false << false << false << false;
}

void TestPosition::comparison()
{
    QFETCH(QString, fileA);
    QFETCH(QString, fileB);
    QFETCH(QString, functionB);
    QFETCH(int, lineB);
    QFETCH(int, columnB);
    QFETCH(quint64, addressB);

    const Position a(QStringLiteral("f"), fileA, 10, 2, 0x1000);
    const Position b(functionB, fileB, lineB, columnB, addressB);
    // Both directions are compared because the relative path may stand on either side, and
    // matching by trailing components must not depend on which one it is.
    QTEST(a == b, "equal");
    QTEST(b == a, "equal");
    QCOMPARE(a != b, !(a == b));
    QTEST(a.equalIgnoringAddress(b), "equalIgnoringAddress");
    QTEST(a.sameFileAndLine(b), "sameFileAndLine");
    QTEST(a.sameFile(b), "sameFile");
    // The free function has to give the same answer as the member, so both are held against the
    // same column.
    QTEST(sameSourceFile(a.file, b.file), "sameFile");
}

void TestPosition::sameObject()
{
    const Position p(QStringLiteral("main"), QStringLiteral("a.c"), 3, 1, 7);
    QVERIFY(p == p);
    QVERIFY(p.equalIgnoringAddress(p));
    QVERIFY(p.sameFileAndLine(p));
    QVERIFY(p.sameFile(p));
    // Two default positions are separate objects, so this passes by comparing their empty
    // contents, not by identity.
    QVERIFY(Position() == Position());
}

// QHash finds a key only if equal keys hash alike. Since "src/a.c" equals "/home/u/src/a.c", the
// hash must not depend on the leading directories that only one spelling has, with or without a
// seed.
void TestPosition::hashFollowsEquality()
{
    const Position a(QStringLiteral("f"), QStringLiteral("src/a.c"), 10, 2, 0x1000);
    const Position b(QStringLiteral("f"), QStringLiteral("/home/u/src/a.c"), 10, 2, 0x1000);
    QVERIFY(a == b);
    QCOMPARE(qHash(a), qHash(b));
    QCOMPARE(qHash(a, 17), qHash(b, 17));

    QHash<Position, int> hits;
    hits[a] += 1;
    hits[b] += 1;
    hits[Position(QStringLiteral("f"), QStringLiteral("/home/u/src/a.c"), 11, 2, 0x1000)] += 1;
    // The first two keys fall into one entry with the count 2; the third differs in its line, 11
    // instead of 10, and makes the second entry.
    QCOMPARE(hits.size(), 2);
    QCOMPARE(hits.value(a), 2);
}

// The text shows the file name without its directories. A line appears only if it is positive, and
// an address only if it is not 0, as 16 hexadecimal digits: 0xabc gives 0x0000000000000abc.
void TestPosition::textForm_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<quint64>("address");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("withAddress");

    QTest::newRow("full") << "main" << "/src/hello.c" << 12 << quint64(0x401000) << "main (hello.c:12)"
                          << "main (hello.c:12) at 0x0000000000401000";
    QTest::newRow("line 0") << "main" << "/src/hello.c" << 0 << quint64(0) << "main (hello.c)"
                            << "main (hello.c)";
    QTest::newRow("line unknown") << "main" << "/src/hello.c" << -1 << quint64(0) << "main (hello.c)"
                                  << "main (hello.c)";
    QTest::newRow("no function") << "" << "/src/hello.c" << 12 << quint64(0) << "(hello.c:12)"
                                 << "(hello.c:12)";
    // Without a file the line has nothing to refer to, so 12 is dropped and the function stands
    // alone.
    QTest::newRow("no file") << "main" << "" << 12 << quint64(0xabc) << "main"
                             << "main at 0x0000000000000abc";
    // A backslash separates directories too, whatever platform the test runs on.
    QTest::newRow("windows path") << "f" << "C:\\src\\x.c" << 3 << quint64(0) << "f (x.c:3)" << "f (x.c:3)";
    QTest::newRow("largest address") << "f" << "" << -1 << quint64(0xffffffffffffffffULL) << "f"
                                     << "f at 0xffffffffffffffff";
    // The placeholder replaces the text when function and file are both empty; a line alone does
    // not prevent it, but the address is still appended.
    QTest::newRow("unknown") << "" << "" << 12 << quint64(0x10) << "<unknown stack frame>"
                             << "<unknown stack frame> at 0x0000000000000010";
}

void TestPosition::textForm()
{
    QFETCH(QString, function);
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(quint64, address);

    const Position p(function, file, line, -1, address);
    QTEST(p.toString(), "text");
    QTEST(p.toStringWithAddress(), "withAddress");
    QCOMPARE(Position().toString(), QStringLiteral("<unknown stack frame>"));
}

// Either the function or the file can mark an allocator frame. The function must start with the
// known prefix, so "mydmalloc" does not count, and the file name must be exactly "malloc.c" after
// the last slash or backslash. The Python marker is looked for in the function, and a ".py" file
// alone is not what decides. Case matters for both kinds.
void TestPosition::frameKinds_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("allocator");
    QTest::addColumn<bool>("python");

    QTest::newRow("mydmalloc in a.c") << "mydmalloc" << "a.c" << false << false;
    QTest::newRow("malloc.c without function") << "" << "/x/y/malloc.c" << true << false;
    QTest::newRow("dmalloc_check anywhere") << "dmalloc_check" << "/src/z.c" << true << false;
    QTest::newRow("_dmalloc prefix") << "_dmalloc_free" << "" << true << false;
    QTest::newRow("malloc.c with function") << "helper" << "C:\\crt\\malloc.c" << true << false;
    QTest::newRow("case matters") << "DMALLOC" << "Malloc.c" << false << false;
    QTest::newRow("nothing") << "" << "" << false << false;
    QTest::newRow("python frame") << "run [PYTHON_FRAME]" << "x.py" << false << true;
    QTest::newRow("python case") << "[python_frame]" << "" << false << false;
}

void TestPosition::frameKinds()
{
    QFETCH(QString, function);
    QFETCH(QString, file);
    const Position p(function, file, 1, -1, 0);
    QTEST(p.isAllocatorFrame(), "allocator");
    QTEST(p.isPythonFrame(), "python");
}

void TestPosition::debugOutput()
{
    QString out;
    // The temporary QDebug is destroyed at the end of this statement, so the output is complete
    // before the comparison. It puts a space after each item, which is why the end is trimmed.
    // "next" shows that printing a position leaves this automatic spacing switched on for what
    // follows. The address is decimal here, 4198400 for 0x401000, unlike in toStringWithAddress().
    QDebug(&out) << Position(QStringLiteral("main"), QStringLiteral("/src/hello.c"), 12, 3, 4198400)
                 << "next";
    QCOMPARE(out.trimmed(),
             QStringLiteral("Position (function = \"main\", file name = \"/src/hello.c\", "
                            "line number = 12, address = 4198400, column number = 3) next"));
}

void TestPosition::constructorsIntern()
{
    // Declared before the positions so that the cache exists while both are constructed.
    InternStringCache cache;
    // Joining the parts at run time gives each string its own buffer. The check on the two
    // pointers below proves that, and without it the later pointer comparison could pass with no
    // interning at all.
    const QString one = QStringLiteral("compute_") + QString::number(1);
    const QString two = QStringLiteral("compute_") + QString::number(1);
    QVERIFY(one.constData() != two.constData());
    const Position a(one, QStringLiteral("a.c"), 1, 1, 0);
    const Position b(two);
    // Compares buffer addresses, not characters: equal function names must end up sharing one
    // buffer, whichever constructor took them.
    QCOMPARE(a.function.constData(), b.function.constData());

    // This constructor takes no function and no address, so they must come out as empty and 0.
    const Position c(PathString(QStringLiteral("/x/y.c")), 4, 5);
    QVERIFY(c.function.isEmpty());
    QCOMPARE(c.file.filePath(), QStringLiteral("/x/y.c"));
    QCOMPARE(c.line, 4);
    QCOMPARE(c.column, 5);
    QCOMPARE(c.address, quint64(0));

    const Position d;
    QCOMPARE(d.line, -1);
    QCOMPARE(d.column, -1);
    QVERIFY(d.file.isEmpty());
}

// A type can be looked up by its name at run time only after it was registered under exactly that
// spelling. The id found by name must also be the one the compile-time lookup gives, or a QVariant
// made from the C++ type would not match the named type.
void TestPosition::positionMetaTypes()
{
    registerPositionMetaTypes();
    const int listId = QMetaType::type("QList<Position>");
    QVERIFY(listId != QMetaType::UnknownType);
    QCOMPARE(listId, qMetaTypeId<QList<Position>>());
    const QVariant v = QVariant::fromValue(QList<Position>{Position(QStringLiteral("f"))});
    QCOMPARE(v.value<QList<Position>>().value(0).function, QStringLiteral("f"));
}

// ------------------------------------------------------------ proc table

void TestPosition::entryDefaults()
{
    const ProcTableEntry e;
    // -6 is also what the text reader puts in place of an index it cannot read, as
    // entryTextBadInput() checks.
    QCOMPARE(e.index(), -6);
    QCOMPARE(e.pid(), -1);
    QCOMPARE(e.parentPid(), -1);
    QVERIFY(e.addresses().isEmpty());
    // The port comes from the address text, and an empty address has no colon, hence -1.
    QCOMPARE(e.port(), -1);

    const ProcTableEntry f(42, 0, QStringLiteral("a.out"), QStringLiteral("/bin/a.out"),
                           QStringLiteral("node1"), QStringLiteral("node1:5000"), 3);
    QCOMPARE(f.pid(), 42);
    QCOMPARE(f.parentPid(), 0);
    QCOMPARE(f.name(), QStringLiteral("a.out"));
    QCOMPARE(f.executable(), QStringLiteral("/bin/a.out"));
    QCOMPARE(f.host(), QStringLiteral("node1"));
    QCOMPARE(f.address(), QStringLiteral("node1:5000"));
    QCOMPARE(f.index(), 3);
    QVERIFY(f.addresses().isEmpty());
}

// The port is the number after the last colon. -1 means there is no colon; 0 means there is one,
// but what follows is not a number.
void TestPosition::port_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::newRow("plain") << "node1:5000" << 5000;
    QTest::newRow("last colon") << "a:b:7" << 7;
    QTest::newRow("no colon") << "node1" << -1;
    QTest::newRow("not a number") << "node1:x" << 0;
    QTest::newRow("empty number") << "node1:" << 0;
    // The last colon stands before the namespace, so "job.3" is read and gives 0. The 4242 is
    // available through pmixServer() instead.
    QTest::newRow("pmix server") << "[pmix]node7:4242:job.3" << 0;
}

void TestPosition::port()
{
    QFETCH(QString, address);
    const ProcTableEntry e(1, 0, QString(), QString(), QString(), address, 0);
    QTEST(e.port(), "port");
}

// A "[pmix]" address holds host, server and namespace, split at the first two colons; missing
// parts read as empty strings. The prefixes are matched with their case, and an address without
// the matching prefix gives empty parts.
void TestPosition::launcherAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("pmix");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("nameSpace");
    QTest::addColumn<bool>("pals");
    QTest::addColumn<QString>("stripped");

    QTest::newRow("pmix full") << "[pmix]node7:4242:job.3" << true << "node7" << "4242" << "job.3"
                               << false << "";
    QTest::newRow("pmix host only") << "[pmix]node7" << true << "node7" << "" << "" << false << "";
    QTest::newRow("pmix trailing colon") << "[pmix]node7:" << true << "node7" << "" << "" << false << "";
    QTest::newRow("pmix no namespace") << "[pmix]node7:4242" << true << "node7" << "4242" << ""
                                       << false << "";
    QTest::newRow("pmix empty namespace") << "[pmix]node7:4242:" << true << "node7" << "4242" << ""
                                          << false << "";
    // Only the first two colons split the address, so "n:1:a:b" leaves "a:b" whole as the
    // namespace.
    QTest::newRow("pmix namespace with colon") << "[pmix]n:1:a:b" << true << "n" << "1" << "a:b"
                                               << false << "";
    QTest::newRow("upper-case prefix") << "[PMIX]node7:4242:job.3" << false << "" << "" << ""
                                       << false << "";
    QTest::newRow("pals") << "[pals]123" << false << "" << "" << "" << true << "123";
    QTest::newRow("pals upper-case") << "[PALS]123" << false << "" << "" << "" << false << "";
    // stripPrefix() returns an empty string, not its input, when the "[pals]" prefix is absent.
    QTest::newRow("plain") << "123" << false << "" << "" << "" << false << "";
}

// The helpers for both prefixes run on every row, so each one also has to reject the other's
// addresses.
void TestPosition::launcherAddresses()
{
    QFETCH(QString, address);
    QTEST(hasPmixPrefix(address), "pmix");
    QTEST(pmixHost(address), "host");
    QTEST(pmixServer(address), "server");
    QTEST(pmixNamespace(address), "nameSpace");
    QTEST(hasFixedPrefix(address), "pals");
    QTEST(stripPrefix(address), "stripped");
}

void TestPosition::addressBuilders()
{
    QCOMPARE(plainAddress(QStringLiteral("node1"), 5000), QStringLiteral("node1:5000"));
    // What the builders write must be readable by the parsing helpers, so the results are taken
    // apart again here.
    const QString pmix = pmixAddress(QStringLiteral("node7"), 4242, QStringLiteral("job.3"));
    QCOMPARE(pmix, QStringLiteral("[pmix]node7:4242:job.3"));
    QCOMPARE(pmixServer(pmix), QStringLiteral("4242"));
    QCOMPARE(palsAddress(QStringLiteral("99")), QStringLiteral("[pals]99"));
    QCOMPARE(stripPrefix(palsAddress(QStringLiteral("99"))), QStringLiteral("99"));
}

// Gives an entry's text form for comparing entries as a whole. The stream is flushed because the
// text is returned while the stream still exists.
static QString entryText(const ProcTableEntry &e)
{
    QString text;
    QTextStream out(&text);
    out << e;
    out.flush();
    return text;
}

void TestPosition::entryTextRoundTrip()
{
    ProcTableEntry e(4711, 1, QStringLiteral("solver"), QStringLiteral("/opt/app/solver"),
                     QStringLiteral("node3"), QStringLiteral("[pmix]node3:12:ns"), 17);
    e.setAddresses({QHostAddress(QStringLiteral("10.0.0.3")), QHostAddress(QStringLiteral("fe80::1"))});
    const QString text = entryText(e);
    // One field per line: pid, parent pid, name, executable, host, address, index, then the number
    // of host addresses and the addresses themselves. The reader relies on this order and on the
    // count, here 2, coming before the list.
    QCOMPARE(text, QStringLiteral("4711\n1\nsolver\n/opt/app/solver\nnode3\n[pmix]node3:12:ns\n17\n2\n"
                                  "10.0.0.3\nfe80::1\n"));

    // The stream wants a string it may modify, so it reads a copy and the original stays available
    // for the last comparison.
    QString input = text;
    QTextStream in(&input);
    ProcTableEntry back;
    in >> back;
    QCOMPARE(back.pid(), 4711);
    QCOMPARE(back.parentPid(), 1);
    QCOMPARE(back.name(), e.name());
    QCOMPARE(back.executable(), e.executable());
    QCOMPARE(back.host(), e.host());
    QCOMPARE(back.address(), e.address());
    QCOMPARE(back.index(), 17);
    QCOMPARE(back.addresses(), e.addresses());
    QCOMPARE(entryText(back), text);
}

void TestPosition::entryTextBadInput()
{
    // Bad numbers fall back; a count that is not a number ends reading with
    // an empty list and keeps the index as read.
    {
        QString input = QStringLiteral("x\ny\nn\ne\nh\na:1\n5\nmany\n10.0.0.1\n");
        QTextStream in(&input);
        ProcTableEntry e;
        // An address set beforehand shows that reading replaces the list even when the count is
        // unusable, instead of keeping old entries.
        e.setAddresses({QHostAddress(QStringLiteral("1.2.3.4"))});
        in >> e;
        QCOMPARE(e.pid(), -1);
        // The two fallbacks differ: an unreadable pid becomes -1, an unreadable parent pid 0.
        QCOMPARE(e.parentPid(), 0);
        QCOMPARE(e.index(), 5);
        QCOMPARE(e.port(), 1);
        QVERIFY(e.addresses().isEmpty());
    }
    // Unreadable addresses are skipped; a count larger than the text stops
    // at the end of the text.
    {
        // The count claims two billion addresses but two lines follow. The reader must neither
        // reserve nor loop for the claimed number; it skips the first line and keeps the second.
        QString input = QStringLiteral("1\n2\nn\ne\nh\na\nbad\n2000000000\nnot-an-address\n10.0.0.9\n");
        QTextStream in(&input);
        ProcTableEntry e;
        in >> e;
        QCOMPARE(e.index(), -6);
        QCOMPARE(e.addresses(), (QList<QHostAddress>{QHostAddress(QStringLiteral("10.0.0.9"))}));
    }
    // A truncated text reads as empty strings and non-numbers.
    {
        // Only the pid is there. The missing lines behave like empty ones, so parent pid and index
        // take their fallbacks.
        QString input = QStringLiteral("12\n");
        QTextStream in(&input);
        ProcTableEntry e;
        in >> e;
        QCOMPARE(e.pid(), 12);
        QCOMPARE(e.parentPid(), 0);
        QVERIFY(e.name().isEmpty());
        QCOMPARE(e.index(), -6);
        QVERIFY(e.addresses().isEmpty());
    }
}

void TestPosition::attachListDataStream()
{
    // The id is needed below: QMetaType::save() and load() find the stream operators through it,
    // which works only once they are registered for the type.
    const int id = registerAttachListMetaType();
    QCOMPARE(QMetaType::type("AttachList"), id);
    QCOMPARE(QByteArray(QMetaType::typeName(id)), QByteArray("AttachList"));

    AttachList list;
    list << ProcTableEntry(10, 0, QStringLiteral("a"), QStringLiteral("/a"), QStringLiteral("h1"),
                           QStringLiteral("h1:1"), 0)
         << ProcTableEntry(11, 10, QStringLiteral("a"), QStringLiteral("/a"), QStringLiteral("h1"),
                           QStringLiteral("[pals]7"), 1);
    // Giving just one entry an address makes the two texts differ in length and in their address
    // count.
    list[1].setAddresses({QHostAddress(QStringLiteral("192.168.1.5"))});

    QByteArray bytes;
    {
        // The inner scope ends the writing stream before the bytes are read.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        QVERIFY(QMetaType::save(out, id, &list));
    }
    // Count, then each entry as its text form in one string.
    {
        QDataStream in(bytes);
        quint32 count = 0;
        QString first;
        in >> count >> first;
        QCOMPARE(count, quint32(2));
        QCOMPARE(first, entryText(list.at(0)));
    }
    // A new stream starts again at the first byte, since the check above has consumed part of its
    // own.
    QDataStream in(bytes);
    AttachList back;
    QVERIFY(QMetaType::load(in, id, &back));
    QCOMPARE(back.size(), 2);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(entryText(back.at(i)), entryText(list.at(i)));
}

void TestPosition::attachListRejectsBadStream()
{
    // A count far beyond the data: no huge allocation, an empty list and
    // the stream's error.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The count promises 2147483647 entries, but the data holds one.
        out << quint32(0x7fffffff) << entryText(ProcTableEntry());
    }
    QDataStream in(bytes);
    AttachList list;
    // The list starts with an entry, so finding it empty afterwards shows that a failed read
    // discards old contents and the one entry it could read.
    list << ProcTableEntry();
    in >> list;
    QVERIFY(in.status() != QDataStream::Ok);
    QVERIFY(list.isEmpty());
}

// The generated moc code is included after this line because a class with Q_OBJECT is defined in a
// source file, where no header can bring it in.
CORVETH_TEST_GUILESS_MAIN(TestPosition)
#include "tst_position.moc"
