// Source file lists, retrieved source files and location lists: read
// through the reply factory, merged where they merge, written back and
// read again.

#include "debugfixtures.h"
#include "protocol/replies/filesresponse.h"
#include "protocol/replies/locationsresponse.h"
#include "protocol/replies/sourcefileresponse.h"
#include "testmain.h"

#include <QTest>

using namespace DebugFixtures;

// Checks three reply classes by reading a fixture, comparing the typed content, and writing and
// reading it again. The file lists also come as a pair from two ranks, merged in both directions,
// since a merge extends the reply it is called on. Rejected input shows as isEmpty() being true
// after an expected warning, not as a missing object. Each slot loads its own replies, so a merge
// in one cannot affect another.
class TestSourceReplies : public QObject
{
    Q_OBJECT

private slots:
    void readFiles();
    void mergeFiles();
    void writeFiles();
    void invalidFiles_data();
    void invalidFiles();
    void sourceFile();
    void locations();
};

typedef QExplicitlySharedDataPointer<FilesResponse> FilesPtr;

void TestSourceReplies::readFiles()
{
    FilesPtr reply = fromDebugFixture<FilesResponse>("files_rank0.xml");
    QVERIFY(reply && !reply->isEmpty());
    QCOMPARE(reply->files().keys(), QStringList({"/bin/app", "/lib/libm.so"}));
    QCOMPARE(reply->files().value("/bin/app"), QStringList({"main.c", "util.c"}));
    // A name two binaries share is listed once.
    QCOMPARE(reply->allFiles(), QSet<QString>({"main.c", "util.c"}));
}

void TestSourceReplies::mergeFiles()
{
    FilesPtr first = fromDebugFixture<FilesResponse>("files_rank0.xml");
    FilesPtr second = fromDebugFixture<FilesResponse>("files_rank1.xml");
    // If the merge left the cached set alone, the later allFiles() check would still see two names
    // instead of five.
    QCOMPARE(first->allFiles().size(), 2); // fills the cache before the merge
    QVERIFY(first->merge(nullptr, second.data()));
    // The first reply's files, then the second's new ones; letter case
    // counts, and any child of <binary> names a file.
    QCOMPARE(first->files().value("/bin/app"), QStringList({"main.c", "util.c", "Main.c", "io.c"}));
    // A binary known only to the second reply is added whole, which brings the map from two
    // binaries to three.
    QCOMPARE(first->files().value("/lib/libz.so"), QStringList({"inflate.c"}));
    QCOMPARE(first->files().size(), 3);
    QCOMPARE(first->allFiles(), QSet<QString>({"main.c", "util.c", "Main.c", "io.c", "inflate.c"}));
    QCOMPARE(first->processes().toString(), QStringLiteral("0-1"));
}

void TestSourceReplies::writeFiles()
{
    FilesPtr first = fromDebugFixture<FilesResponse>("files_rank0.xml");
    FilesPtr second = fromDebugFixture<FilesResponse>("files_rank1.xml");
    // Merged the other way round from mergeFiles(), so the rank 1 reply is the one that grows.
    QVERIFY(second->merge(nullptr, first.data()));
    // Two, one and three files under three binaries.
    const QString text = second->toString();
    // The count goes by entries per binary, not by distinct names: the same two replies give five
    // names in allFiles(), but six entries here because a shared name counts under each binary.
    QVERIFY(text.contains("num_files=\"6\""));
    FilesPtr again = fromText<FilesResponse>(text);
    QVERIFY(again && !again->isEmpty());
    QCOMPARE(again->files(), second->files());
    QCOMPARE(again->processes().toString(), QStringLiteral("0-1"));
}

void TestSourceReplies::invalidFiles_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("other name") << "<response name=\"file\"><parameter name=\"files\" type=\"QVariantMap\"/></response>";
    // The response name is right here, but a "files" parameter of type QString does not count as
    // the file map.
    QTest::newRow("no files parameter") << "<response name=\"files\"><parameter name=\"files\" type=\"QString\"/></response>";
}

void TestSourceReplies::invalidFiles()
{
    QFETCH(QString, text);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Received invalid message"));
    FilesResponse reply;
    // parse() returns true in both rows although the reply is rejected, so the outcome has to be
    // read from isEmpty().
    QVERIFY(reply.parse(text));
    QVERIFY(reply.isEmpty());
}

void TestSourceReplies::sourceFile()
{
    typedef QExplicitlySharedDataPointer<SourceFileResponse> SourcePtr;
    SourcePtr reply = fromDebugFixture<SourceFileResponse>("retrieve_source_file.xml");
    QVERIFY(reply && !reply->isEmpty());
    QCOMPARE(reply->fullFilePath(), QStringLiteral("/home/u/hello.c"));
    // The characters < and & are in the sample on purpose: they are markup in XML and would break
    // the reply if written bare.
    QCOMPARE(reply->sourceCode(), QStringLiteral("int main() { return a < b && c; }\n"));
    const QString text = reply->toString();
    // In a CDATA section the code stands unescaped, exactly as in the source file.
    QVERIFY(text.contains("<![CDATA[int main() { return a < b && c; }"));
    SourcePtr again = fromText<SourceFileResponse>(text);
    QCOMPARE(again->sourceCode(), reply->sourceCode());
    QCOMPARE(again->fullFilePath(), reply->fullFilePath());

    // Without the path the read fails but keeps the code.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Received invalid message"));
    // The code is stored before the missing path is noticed, so isEmpty() decides whether the
    // reply is usable, not the presence of code.
    SourcePtr codeOnly = fromText<SourceFileResponse>(QStringLiteral(
        "<response name=\"retrieve source file\"><parameter name=\"source code\" type=\"QString\">x</parameter></response>"));
    QVERIFY(codeOnly->isEmpty());
    QCOMPARE(codeOnly->sourceCode(), QStringLiteral("x"));

    // A null source code writes the path alone.
    SourceFileResponse pathOnly;
    pathOnly.setFullFilePath(QStringLiteral("/a.c"));
    QVERIFY(!pathOnly.toString().contains("source code"));
    // The path alone makes a valid reply, the reverse of the case above: code without a path
    // fails.
    SourcePtr back = roundTrip(pathOnly);
    QVERIFY(!back->isEmpty());
    // Tests for null, not just for empty text: code that was never set must stay distinguishable
    // from an empty source file after the round trip.
    QVERIFY(back->sourceCode().isNull());
}

void TestSourceReplies::locations()
{
    typedef QExplicitlySharedDataPointer<LocationsResponse> LocationsPtr;
    LocationsPtr reply = fromDebugFixture<LocationsResponse>("location_list.xml");
    QVERIFY(reply && !reply->isEmpty());
    QCOMPARE(reply->locations(), QStringList({"a.c:1", "b.c:2", "c.c:3", "d.c:4"}));
    LocationsPtr again = roundTrip(*reply);
    QCOMPARE(again->locations(), reply->locations());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Received invalid message"));
    // The index must be a number; a single bad one rejects the whole list.
    LocationsPtr badIndex = fromText<LocationsResponse>(QStringLiteral(
        "<response name=\"location list\"><parameter name=\"location\" type=\"QStringList\">"
        "<item index=\"one\" type=\"QString\">a</item></parameter></response>"));
    QVERIFY(badIndex->isEmpty());
}

CORVETH_TEST_GUILESS_MAIN(TestSourceReplies)
#include "tst_sourcereplies.moc"
