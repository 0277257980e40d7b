// Raw output replies: recorded answers of three processes read, the equal
// ones merged, the lines of both channels, and the text written back.

#include "datafixtures.h"
#include "protocol/replies/rawoutputresponse.h"
#include "testmain.h"

#include <QTest>

using namespace DataFixtures;

typedef QExplicitlySharedDataPointer<RawOutputResponse> RawOutputPtr;

class TestRawOutputResponse : public QObject
{
    Q_OBJECT

private slots:
    void mergeEqualOutput();
    void lines();
    void roundTrip();
};

void TestRawOutputResponse::mergeEqualOutput()
{
    RawOutputPtr a = fromFixture<RawOutputResponse>("raw_output_rank0.xml");
    RawOutputPtr b = fromFixture<RawOutputResponse>("raw_output_rank1.xml");
    RawOutputPtr c = fromFixture<RawOutputResponse>("raw_output_rank2.xml");
    QVERIFY(a && b && c);
    QCOMPARE(a->output(), QByteArray("$1 = 42\n(gdb) "));
    QCOMPARE(a->error(), QByteArray("warning: no symbol <x>\n"));
    QVERIFY(a->merge(nullptr, b.data()));
    QCOMPARE(a->processes().toString(), QStringLiteral("0-1"));
    QVERIFY(!a->merge(nullptr, c.data()));
    QVERIFY(!c->merge(nullptr, a.data()));
    QCOMPARE(a->processes().toString(), QStringLiteral("0-1"));
    QVERIFY(c->error().isEmpty());
}

void TestRawOutputResponse::lines()
{
    RawOutputPtr a = fromFixture<RawOutputResponse>("raw_output_rank0.xml");
    const QList<RawOutputLine> lines = a->lines();
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0).channel, QStringLiteral("output"));
    QCOMPARE(lines.at(0).text, QStringLiteral("$1 = 42\n"));
    // The last piece without a line break is a line of its own.
    QCOMPARE(lines.at(1).text, QStringLiteral("(gdb) "));
    QCOMPARE(lines.at(2).channel, QStringLiteral("error"));
    QCOMPARE(lines.at(2).processes.toString(), QStringLiteral("0"));
    // An empty error channel has no lines.
    QCOMPARE(fromFixture<RawOutputResponse>("raw_output_rank2.xml")->lines().size(), 1);
}

void TestRawOutputResponse::roundTrip()
{
    RawOutputResponse canned;
    canned.setOutput(QByteArray("caf\xe9 ]]> done\n"), QByteArray());
    canned.setProcess(3);
    const QString text = canned.toString();
    QVERIFY(!text.contains(QStringLiteral("<error")));
    RawOutputPtr back = DataFixtures::roundTrip(canned);
    QVERIFY(back && !back->isEmpty());
    QCOMPARE(back->output(), canned.output());
    QVERIFY(back->error().isEmpty());
    QCOMPARE(back->processes().toString(), QStringLiteral("3"));
}

CORVETH_TEST_GUILESS_MAIN(TestRawOutputResponse)
#include "tst_rawoutputresponse.moc"
