// Object lookup ids, Maybe, index entries, focus words, directory paths and
// the Python library name tables.

#include "portal/maybe.h"
#include "protocol/indexentry.h"
#include "protocol/objectlooker.h"
#include "protocol/pythonlibpatterns.h"
#include "protocol/stream/streamwaiters.h"
#include "testmain.h"
#include "testsupport.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QThread>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes its tag to a list owned by the test when it is destroyed, so the list shows which objects
// died and in what order. The list must outlive every instance, since the destructor still appends
// to it.
class Tracked : public ObjectLooker
{
public:
    Tracked(int tag, QList<int> *log) : m_tag(tag), m_log(log) {}
    ~Tracked() override { m_log->append(m_tag); }

private:
    int m_tag;
    QList<int> *m_log;
};

QString debugText(const IndexEntry &entry)
{
    QString text;
    // The QDebug temporary dies at the end of this statement, which flushes its output into text
    // before it is read. The automatic spacing can leave a blank at the end, hence the trim.
    QDebug(&text) << entry;
    return text.trimmed();
}

} // namespace

class TestProtocolValues : public QObject
{
    Q_OBJECT

private slots:
    void objectLookupIds();
    void objectLookupDeletesHighestFirst();
    void maybeStreamForm();
    void indexTypeWords();
    void indexEntryStreamRoundTrip();
    void indexEntryTruncatedStream();
    void indexEntryUnknownKindOnStream();
    void indexEntryDebugText();
    void focusWords();
    void dirPath();
    void pythonLibraryNames_data();
    void pythonLibraryNames();
    void pythonCustomPatterns();
    void streamWaiters();
};

void TestProtocolValues::objectLookupIds()
{
    QList<int> log;
    // Declared after the log on purpose: locals are destroyed in reverse order, and the lookup
    // deletes the objects it still holds, which then write to the log.
    ObjectLookup lookup;
    auto *a = new Tracked(0, &log);
    QCOMPARE(lookup.add(a), 0);
    QCOMPARE(lookup.add(new Tracked(1, &log)), 1);
    QCOMPARE(lookup.add(new Tracked(2, &log)), 2);
    QCOMPARE(lookup.object(0), static_cast<QObject *>(a));
    // An id that has not been handed out gives null. Asking for it does not reserve it either,
    // because 7 is still given out normally further down.
    QCOMPARE(lookup.object(7), nullptr);

    // Taking an object out passes ownership to the caller: the lookup forgets the id and no longer
    // deletes the object, so the test has to.
    QObject *taken = lookup.take(1);
    QVERIFY(taken);
    QCOMPARE(lookup.object(1), nullptr);
    QCOMPARE(lookup.take(1), nullptr);
    QCOMPARE(lookup.take(42), nullptr);
    delete taken;
    // Ids are never reused.
    QCOMPARE(lookup.add(new Tracked(3, &log)), 3);
    for (int i = 4; i < 7; ++i)
        QCOMPARE(lookup.add(new Tracked(i, &log)), i);
    QCOMPARE(lookup.add(new Tracked(7, &log)), 7);

    a->setObjectLookup(&lookup);
    QCOMPARE(a->objectLookup(), &lookup);
    // A looker that was not given a lookup reports null. The temporary still logs 99 when it dies,
    // which is harmless as this test does not compare the log.
    QCOMPARE(Tracked(99, &log).objectLookup(), nullptr);
}

void TestProtocolValues::objectLookupDeletesHighestFirst()
{
    QList<int> log;
    {
        // The inner block ends the lookup's life before the log is compared; the deletions under
        // test happen at its closing brace.
        ObjectLookup lookup;
        for (int i = 0; i < 3; ++i)
            lookup.add(new Tracked(i, &log));
        // An object deleted with an earlier one is not deleted twice.
        auto *child = new Tracked(10, &log);
        // The child has id 3 but is also owned by object 0 through the QObject tree. Going from
        // the highest id down, it is deleted first and leaves its parent's child list, so object 0
        // no longer deletes it: 10, 2, 1, 0. Starting from the lowest id, object 0 would take the
        // child with it before the lookup reached id 3.
        child->setParent(lookup.object(0));
        lookup.add(child);
    }
    QCOMPARE(log, (QList<int>{10, 2, 1, 0}));
}

void TestProtocolValues::maybeStreamForm()
{
    QCOMPARE(Maybe<QString>().isValid(), false);
    // Reading the value of an invalid Maybe is allowed and gives a default-constructed one, here a
    // null string.
    QVERIFY(Maybe<QString>().value().isNull());
    QCOMPARE(Maybe<QString>("x").isValid(), true);
    QCOMPARE(Maybe<int>().valueOr(5), 5);
    QCOMPARE(Maybe<int>(3).valueOr(5), 3);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The second value is marked invalid but still carries text, to show that the flag does
        // not suppress the value on the stream.
        out << Maybe<QString>(true, "abc") << Maybe<QString>(false, "zz");
    }
    QByteArray expected;
    {
        // The expected bytes come from plain bool and QString writes, so the test pins the format
        // itself: flag first, then the value, whatever the flag says. A reader can therefore
        // always consume both parts.
        QDataStream out(&expected, QIODevice::WriteOnly);
        out << true << QString("abc") << false << QString("zz");
    }
    QCOMPARE(bytes, expected);

    QDataStream in(bytes);
    Maybe<QString> a, b, c(true, "kept");
    in >> a >> b;
    QCOMPARE(a, Maybe<QString>(true, "abc"));
    QCOMPARE(b, Maybe<QString>(false, "zz"));
    in >> c; // past the end
    // A failed read leaves the target as it was, both flag and text, instead of resetting it to an
    // invalid value.
    QCOMPARE(c, Maybe<QString>(true, "kept"));
}

void TestProtocolValues::indexTypeWords()
{
    QCOMPARE(IndexEntry::typeFromString("function"), IndexEntry::Function);
    QCOMPARE(IndexEntry::typeFromString("FuNcTiOn"), IndexEntry::Function);
    QCOMPARE(IndexEntry::typeFromString("Debugger Expression"), IndexEntry::DebuggerExpression);
    QCOMPARE(IndexEntry::typeFromString("type"), IndexEntry::TypeName);
    // The expected message has to be announced before the call, and the test fails if it does not
    // arrive. So this also checks that even the word "unknown" is reported as unrecognised,
    // although it yields the Unknown kind.
    QTest::ignoreMessage(QtDebugMsg, "IndexEntry::typeFromString: Unknown type string: unknown");
    QCOMPARE(IndexEntry::typeFromString("unknown"), IndexEntry::Unknown);
    QTest::ignoreMessage(QtDebugMsg, "IndexEntry::typeFromString: Unknown type string: widget");
    QCOMPARE(IndexEntry::typeFromString("widget"), IndexEntry::Unknown);

    QCOMPARE(IndexEntry::typeToString(IndexEntry::File), QString("File"));
    QCOMPARE(IndexEntry::typeToString(IndexEntry::DebuggerExpression), QString("Debugger Expression"));
    // Values outside the enum, above or below, give a null string, so a caller can tell them from
    // a kind that has a text.
    QVERIFY(IndexEntry::typeToString(IndexEntry::Type(19)).isNull());
    QVERIFY(IndexEntry::typeToString(IndexEntry::Type(-1)).isNull());
    // Every display text reads back as its own kind.
    for (int t = 0; t < 18; ++t)
        QCOMPARE(int(IndexEntry::typeFromString(IndexEntry::typeToString(IndexEntry::Type(t)))), t);
}

void TestProtocolValues::indexEntryStreamRoundTrip()
{
    // Registered twice to show that a repeated call is harmless. The name must resolve to the
    // compile-time id because QVariant streams a custom type by its name.
    registerIndexEntryType();
    registerIndexEntryType();
    QCOMPARE(QMetaType::type("IndexEntry"), qMetaTypeId<IndexEntry>());

    const QList<IndexEntry> entries = {
        IndexEntry("/src/a.c", "a.c", 0, IndexEntry::File),
        IndexEntry("main", "int main(int, char **)", 12, IndexEntry::Function),
        IndexEntry("x", "", -3, IndexEntry::DebuggerExpression),
        IndexEntry(QString::fromUtf8("gr\xc3\xbc\xc3\x9f"), "", 2147483647, IndexEntry::Macro),
    };
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << entries;
        // Through QVariant, as the portal carries it.
        out << QVariant::fromValue(entries.at(1));
    }
    QDataStream in(bytes);
    QList<IndexEntry> back;
    QVariant variant;
    in >> back >> variant;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(back, entries);
    QCOMPARE(variant.value<IndexEntry>(), entries.at(1));

    // The kind travels as its display text.
    QByteArray single;
    {
        QDataStream out(&single, QIODevice::WriteOnly);
        out << entries.at(2);
    }
    // Reads the fields by hand to pin their order and types: name, label, a 32-bit line, then the
    // kind as text. Changing any of these breaks whoever reads the old layout.
    QDataStream words(single);
    QString name, label, kind;
    qint32 line = 0;
    words >> name >> label >> line >> kind;
    QCOMPARE(kind, QString("Debugger Expression"));
}

void TestProtocolValues::indexEntryTruncatedStream()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << IndexEntry("main", "main()", 4, IndexEntry::Function);
    }
    // The kind is the last field, written as UTF-16, so this cuts into its final two characters.
    // Name, label and line are still complete, yet none of them may reach the entry: it changes
    // only when the whole read succeeds.
    bytes.chop(3);
    IndexEntry entry("keep", "me", 1, IndexEntry::Class);
    QDataStream in(bytes);
    in >> entry;
    QVERIFY(in.status() != QDataStream::Ok);
    QCOMPARE(entry, IndexEntry("keep", "me", 1, IndexEntry::Class));
}

void TestProtocolValues::indexEntryUnknownKindOnStream()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Written field by field because an IndexEntry can hold only a kind from the enum, not a
        // foreign word.
        out << QString("n") << QString("l") << qint32(3) << QString("Gadget");
    }
    IndexEntry entry;
    QTest::ignoreMessage(QtDebugMsg, "IndexEntry::typeFromString: Unknown type string: Gadget");
    // The second message quotes the entry being read. The debug text puts the label before the
    // name, the reverse of the stream order, so name "n" and label "l" appear as "l","n".
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("   occuring in IndexEntry\\(\"l\",\"n\",3,\"Unknown\"\\)$"));
    QDataStream in(bytes);
    in >> entry;
    // An unrecognised word is not a read failure: the other fields are kept and only the kind
    // falls back to Unknown.
    QCOMPARE(entry, IndexEntry("n", "l", 3, IndexEntry::Unknown));
}

void TestProtocolValues::indexEntryDebugText()
{
    QCOMPARE(debugText(IndexEntry()), QString("IndexEntry()"));
    QCOMPARE(debugText(IndexEntry("", "", 0, IndexEntry::Macro)), QString("IndexEntry()"));
    QCOMPARE(debugText(IndexEntry("main", "main()", 7, IndexEntry::Function)),
             QString("IndexEntry(\"main()\",\"main\",7,\"Function\")"));
}

void TestProtocolValues::focusWords()
{
    QCOMPARE(focusModeFromString("group"), 0);
    QCOMPARE(focusModeFromString("process"), 1);
    QCOMPARE(focusModeFromString("thread"), 2);
    // Unlike the index kinds, focus words are matched by exact case; anything else gives -1.
    QCOMPARE(focusModeFromString("Group"), -1);
    QCOMPARE(focusModeFromString(""), -1);
    QCOMPARE(focusModeToString(0), QString("group"));
    QCOMPARE(focusModeToString(2), QString("thread"));
    QCOMPARE(focusModeToString(3), QString("unknown"));
    QCOMPARE(focusModeToString(-1), QString("unknown"));
}

void TestProtocolValues::dirPath()
{
    TestSupport::TemporaryHome home;
    // A null path stands for the home directory.
    QCOMPARE(DirPath(QString()).path(), QDir::homePath());

    const DirPath walker(home.path());
    // Without the create flag, a child that does not exist yields the parent's own path, and
    // nothing is made on disk.
    const DirPath missing = walker.child("a");
    QCOMPARE(missing.path(), walker.path());
    QVERIFY(!QDir(home.path() + "/a").exists());

    const DirPath creating(QDir(home.path() + "/x/y"), true);
    QVERIFY(creating.exists());
    // The create flag passes on to children, so each step makes its directory.
    const DirPath deeper = creating.child("z").child("w");
    QVERIFY(deeper.exists());
    // canonicalPath() is empty for a missing directory; the exists() check before it keeps two
    // empty strings from comparing equal.
    QCOMPARE(QDir(deeper.path()).canonicalPath(), QDir(home.path() + "/x/y/z/w").canonicalPath());

    // The tag sets the create flag without making the directory at construction.
    const DirPath stored(QDir(home.path() + "/never"), true, DirPath::NoCreate());
    QVERIFY(!stored.exists());
}

void TestProtocolValues::pythonLibraryNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("interpreter");
    QTest::addColumn<bool>("system");

    QTest::newRow("libpython with abi letters") << "/usr/lib64/libpython3.6m.so.1.0" << true << true;
    QTest::newRow("libc") << "/lib64/libc.so.6" << true << true;
    // Shares its first letters with libc, so it guards against matching on a bare prefix.
    QTest::newRow("libcrypto") << "/usr/lib/libcrypto.so.1.1" << false << false;
    QTest::newRow("interpreter program") << "/usr/bin/python3" << true << true;
    QTest::newRow("empty") << "" << true << true;
    QTest::newRow("pthread") << "/lib/x86_64-linux-gnu/libpthread-2.31.so" << true << true;
    QTest::newRow("debugging helper") << "/opt/x/lib/corvethpythondebugging3.8_tracerefs.so" << true << false;
    QTest::newRow("dynamic loader") << "/lib64/ld-linux-x86-64.so.2" << false << true;
    QTest::newRow("libm") << "/lib/libm.so.6" << false << true;
    QTest::newRow("user library") << "/home/u/libfoo.so" << false << false;
    // A name without a recognised library ending counts as both kinds, like the interpreter
    // program above.
    QTest::newRow("not quite a library ending") << "/home/u/libfoo.so.x" << true << true;
}

void TestProtocolValues::pythonLibraryNames()
{
    QFETCH(QString, name);
    QFETCH(bool, interpreter);
    QFETCH(bool, system);
    QCOMPARE(isPythonInterpreterLibrary(name), interpreter);
    QCOMPARE(isPythonSystemLibrary(name), system);
}

void TestProtocolValues::pythonCustomPatterns()
{
    // The process-wide lists are built by the first query (the table test
    // above runs first); a later switch changes nothing.
    QVERIFY(!isPythonInterpreterLibrary("/opt/mine/libmine.so"));
    // The colon separates patterns, so this value holds two.
    qputenv("KYR_PYTHON_CUSTOM_LIBRARY_REGEXES", "libmine\\.so:libother");
    QVERIFY(!isPythonInterpreterLibrary("/opt/mine/libmine.so"));

    // Freshly built lists see it: user patterns first, built-ins kept.
    const QList<QRegExp> custom = pythonCustomLibraryRegexes();
    QCOMPARE(custom.size(), 2);
    QVERIFY(matchesLibraryRegexes("/opt/mine/libmine.so", pythonInterpreterLibraryRegexes()));
    QVERIFY(matchesLibraryRegexes("/lib64/libc.so.6", pythonInterpreterLibraryRegexes()));
    QVERIFY(!matchesLibraryRegexes("/usr/lib/libcrypto.so.1.1", pythonInterpreterLibraryRegexes()));

    // A trailing colon makes an empty pattern, which matches every name.
    qputenv("KYR_PYTHON_CUSTOM_LIBRARY_REGEXES", "libmine:");
    QCOMPARE(pythonCustomLibraryRegexes().size(), 2);
    QVERIFY(matchesLibraryRegexes("/usr/lib/libcrypto.so.1.1", pythonSystemLibraryRegexes()));

    // The switch under another prefix.
    qunsetenv("KYR_PYTHON_CUSTOM_LIBRARY_REGEXES");
    // The pattern "crypto" is found inside the path, so custom patterns need not cover the whole
    // name.
    qputenv("MORVANE_PYTHON_CUSTOM_LIBRARY_REGEXES", "crypto");
    QVERIFY(matchesLibraryRegexes("/usr/lib/libcrypto.so.1.1", pythonInterpreterLibraryRegexes()));
    qunsetenv("MORVANE_PYTHON_CUSTOM_LIBRARY_REGEXES");
    QVERIFY(pythonCustomLibraryRegexes().isEmpty());

    // With no patterns at all, every non-empty name fails.
    QVERIFY(!matchesLibraryRegexes("/usr/bin/python3", {}));
    // An empty name passes even with no patterns, in line with the "empty" row of the table test.
    QVERIFY(matchesLibraryRegexes("", {}));
}

void TestProtocolValues::streamWaiters()
{
    QSemaphore semaphore;
    ReleaseSemaphore releaser(&semaphore);
    // The call goes by name through the meta-object, and directly because both ends share a
    // thread. Two permits here and one by the default argument below make 3.
    QMetaObject::invokeMethod(&releaser, "release", Q_ARG(int, 2));
    QMetaObject::invokeMethod(&releaser, "release");
    QCOMPARE(semaphore.available(), 3);

    // A waiting thread returns once woken; a wake before the wait begins is
    // not remembered, so keep waking until the thread is done.
    WaitForSignal waiter;
    QThread *thread = QThread::create([&] { waiter.wait(); });
    thread->start();
    QVERIFY(TestSupport::waitUntil([&] {
        waiter.wakeAll();
        // Waits at most 10 ms for the thread to end, which also spaces out the wakes. The thread
        // must have finished before it is deleted.
        return thread->wait(10);
    }));
    delete thread;

    qputenv("KYR_EVENT_LOOP_WATCHDOG_TIMEOUT", "25");
    // The timeout is taken from the environment when a watchdog is built, so each check makes a
    // new one: 25 while the variable is set, 10 without it.
    QCOMPARE(EventLoopWatchdog().timeout(), 25);
    qunsetenv("KYR_EVENT_LOOP_WATCHDOG_TIMEOUT");
    QCOMPARE(EventLoopWatchdog().timeout(), 10);
}

CORVETH_TEST_GUILESS_MAIN(TestProtocolValues)
#include "tst_protocolvalues.moc"
