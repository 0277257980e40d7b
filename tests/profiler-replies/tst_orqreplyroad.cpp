// The profiler's recorded replies through the reply factory and the
// registered plug-in: each fixture arrives as its class, is written back and
// read again equal, and the parts of one request merge once; damaged replies
// are refused without a crash. Before the plug-in is registered (a debugging
// session without the profiler switch) the factory drops them.

#include "profiler/replies/orqresponsefactoryplugin.h"
#include "profiler/replies/positionmetrictableblockresponse.h"
#include "profiler/replies/sampleblockresponse.h"
#include "protocol/replies/exception.h"
#include "replyreading.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamWriter>

namespace {

const QString folder = QStringLiteral("profiler-replies");

// Sorted by name, so the rows have the same order on each run. A missing folder gives an empty
// list.
QStringList fixtureNames()
{
    return QDir(TestSupport::fixturePath(folder)).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
}

template <typename T>
QExplicitlySharedDataPointer<T> fixture(const QString &name)
{
    return ReplyReading::fromFixture<T>(folder, name);
}

// The histogram attribute of a one-value metric, as a sample writes it.
QString histogramText()
{
    // The value 5 lies inside the range from 0 to 10 set for the histogram.
    ScalarMetric metric(0, QStringLiteral("cycles"), MetricValue(5));
    metric.initHistogram(4, 0, MetricValue(0), MetricValue(10));
    QString text;
    QXmlStreamWriter writer(&text);
    metric.writeXml(writer);
    // Takes what stands between the quotes of the attribute. The result is empty if the metric
    // wrote no histogram, which the caller checks through the length.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("histogram=\"([^\"]*)\"")).match(text);
    return match.captured(1);
}

} // namespace

// The order of the slots matters. The first needs an empty plug-in list, the second fills it, and
// the later ones read replies through the factory and rely on that registration. Running a later
// slot alone by its name leaves registerPlugin out.
class TestOrqReplyRoad : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: nothing is registered yet.
    void withoutThePluginRepliesAreDropped();
    void registerPlugin();

    void fixturesArriveAsTheirClass_data();
    void fixturesArriveAsTheirClass();
    void sampleBlockPartsMergeOnce();
    void positionBlockPartsMergeOnce();
    void damagedReplies_data();
    void damagedReplies();
    void bytesReadAsTextIs_data();
    void bytesReadAsTextIs();
};

void TestOrqReplyRoad::withoutThePluginRepliesAreDropped()
{
    // Confirms the starting state, since with a plug-in in the list the messages expected below
    // would not come.
    QVERIFY(responseFactoryPlugins()->isEmpty());
    const QString text = ReplyReading::fixtureText(folder, QStringLiteral("sample_block_ranks0-3.xml"));
    // Fails the test when the message does not come.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^ResponseFactory: No plugin handles response-namespace ")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^ResponseFactory: received unrecognised xml response name ")));
    // With nobody to handle the namespace the factory returns null, although the text itself is an
    // intact reply.
    QVERIFY(!ResponseFactory::createResponse(text));
}

void TestOrqReplyRoad::registerPlugin()
{
    // The new plug-in is handed over to the list and not deleted here, as the following tests go
    // on using it.
    registerResponseFactoryPlugin(responseFactoryPlugins(), new OrqResponseFactoryPlugin);
}

void TestOrqReplyRoad::fixturesArriveAsTheirClass_data()
{
    QTest::addColumn<QString>("name");
    // One row for each file in the folder, so a newly recorded reply is tested without a change
    // here.
    for (const QString &name : fixtureNames())
        QTest::newRow(qPrintable(name)) << name;
    // An empty or missing folder would give no rows and the test would check nothing, so that
    // counts as a failure.
    QVERIFY(!fixtureNames().isEmpty());
}

void TestOrqReplyRoad::fixturesArriveAsTheirClass()
{
    QFETCH(QString, name);
    const QString text = ReplyReading::fixtureText(folder, name);
    // The space required before name keeps the pattern from matching an attribute that merely ends
    // in it, such as bundle_name, and [^>]* keeps the match inside the start tag.
    const QString element = QRegularExpression(QStringLiteral("<response [^>]*\\sname=\"([^\"]+)\"")).match(text).captured(1);
    // Asks a plug-in object directly for the class that belongs to the name. This gives the
    // expected type independently of the way through the factory.
    std::unique_ptr<Response> probe(OrqResponseFactoryPlugin().createResponse(element));
    QVERIFY2(probe, qPrintable(QStringLiteral("no class serves %1").arg(element)));

    const auto reply = ReplyReading::fromText<Response>(text);
    QVERIFY(reply);
    // typeid gives the type of the actual object only for a reference to a polymorphic class.
    // Applied to the pointers it would name the pointer types.
    const auto &replied = *reply;
    const auto &probed = *probe;
    QCOMPARE(typeid(replied).name(), typeid(probed).name());
    QCOMPARE(reply->name(), element);
    QCOMPARE(reply->rns(), QStringLiteral("orq"));
    QVERIFY2(!reply->isEmpty(), qPrintable(text));

    // The second writing is compared with the first and not with the fixture, whose spacing or
    // attribute order may differ from what the class writes.
    const QString written = reply->toString();
    const auto again = ReplyReading::fromText<Response>(written);
    QVERIFY(again);
    QVERIFY(!again->isEmpty());
    QCOMPARE(again->toString(), written);
}

void TestOrqReplyRoad::sampleBlockPartsMergeOnce()
{
    auto accumulator = fixture<SampleBlockResponse>(QStringLiteral("sample_block_ranks0-3.xml"));
    QVERIFY(accumulator);
    for (const char *part : {"sample_block_ranks4-7.xml", "sample_block_ranks8-11.xml"}) {
        auto other = fixture<SampleBlockResponse>(QLatin1String(part));
        QVERIFY(other);
        QVERIFY(accumulator->merge(nullptr, other.data()));
    }
    QCOMPARE(accumulator->processes().toString(), QStringLiteral("0-11"));
    // These pointers are read again after the refused merge, which shows that the samples
    // themselves kept their values.
    const QList<Sample *> samples = accumulator->samples();
    QCOMPARE(samples.size(), 2);
    QCOMPARE(samples.at(0)->scalarMetric("cycles").sum().toString(), QStringLiteral("60"));
    QCOMPARE(samples.at(1)->scalarMetric("cycles").sum().toString(), QStringLiteral("6"));
    // Each of the three parts brings one value for the metric, so the count is 3 although the
    // block covers twelve processes.
    QCOMPARE(samples.at(0)->scalarMetric("cycles").count(), 3u);

    // A part of another block is refused and changes nothing.
    auto wrong = fixture<SampleBlockResponse>(QStringLiteral("sample_block_wrong_number.xml"));
    QVERIFY(wrong);
    // Refusal is reported by the return value. The sum and the process range are checked again
    // because a merge that fails halfway could already have changed them.
    QVERIFY(!accumulator->merge(nullptr, wrong.data()));
    QCOMPARE(samples.at(0)->scalarMetric("cycles").sum().toString(), QStringLiteral("60"));
    QCOMPARE(accumulator->processes().toString(), QStringLiteral("0-11"));

    // Written back, the merged block reads again equal.
    const auto again = ReplyReading::roundTrip(*accumulator);
    QVERIFY(again);
    QCOMPARE(again->toString(), accumulator->toString());
}

void TestOrqReplyRoad::positionBlockPartsMergeOnce()
{
    // Begins with an empty reply, so the first merge has to take over the table. The sample block
    // test starts from its first part instead.
    PositionMetricTableBlockResponse accumulator;
    for (const char *part : {"position_block_ranks0-3.xml", "position_block_ranks4-7.xml"}) {
        auto other = fixture<PositionMetricTableBlockResponse>(QLatin1String(part));
        QVERIFY(other);
        QVERIFY(accumulator.merge(nullptr, other.data()));
    }
    const PositionMetricTable table = accumulator.table();
    QCOMPARE(accumulator.bundleName(), QStringLiteral("torsamp_position_metric_tables"));
    // The number counts processes and not parts: two parts of four ranks give 8.
    QCOMPARE(table.numMerged(), 8u);
    QCOMPARE(table.lowestRank(), 0);
    // Both parts hold the same position, which must become one entry. The check also makes it
    // valid to dereference begin() below.
    QCOMPARE(table.positions().size(), 1);
    const ScalarMetric hits = table.metric(*table.positions().begin());
    // Eight processes with the sum 32 make an average of 4 hits.
    QCOMPARE(hits.count(), 8u);
    QCOMPARE(hits.sum().toString(), QStringLiteral("32"));
    QCOMPARE(table.library(*table.positions().begin()), QStringLiteral("libsolve.so"));
    QCOMPARE(ReplyReading::roundTrip(accumulator)->toString(), accumulator.toString());
}

void TestOrqReplyRoad::damagedReplies_data()
{
    // The second column says whether the reply ends up with contents. The rows change the fixture
    // by replacing exact attribute texts, so the fixtures must keep those spellings for the damage
    // to take effect.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reads");
    const QString block = ReplyReading::fixtureText(folder, QStringLiteral("sample_block_ranks0-3.xml"));
    QTest::newRow("huge num_samples")
        << QString(block).replace("num_samples=\"2\"", "num_samples=\"2147483647\"").replace("block_size=\"2\"", "block_size=\"2147483647\"")
        << true;
    QTest::newRow("negative num_samples") << QString(block).replace("num_samples=\"2\"", "num_samples=\"-5\"") << true;
    // A negative number still reads. It is turned down later, when the block is finished for a
    // host.
    QTest::newRow("negative block number") << QString(block).replace("block_number=\"2\"", "block_number=\"-7\"") << true;
    const QString histogram = histogramText();
    // Makes sure there is enough text for the half that is kept to be a real fragment of a
    // histogram.
    QVERIFY(histogram.size() > 8);
    QTest::newRow("histogram cut short")
        << QString(block).replace("M2=\"0\"/>", QStringLiteral("M2=\"0\" histogram=\"%1\"/>").arg(histogram.left(histogram.size() / 2)))
        << false;
    // Ends the text just before the first closing sample tag, so elements stay open.
    QTest::newRow("text cut short") << block.left(block.indexOf("</sample>")) << false;
    const QString table = ReplyReading::fixtureText(folder, QStringLiteral("position_block_ranks0-3.xml"));
    QTest::newRow("table with more entries than it holds")
        << QString(table).replace("num_entries=\"1\"", "num_entries=\"1000000000\"") << false;
}

void TestOrqReplyRoad::damagedReplies()
{
    QFETCH(QString, text);
    QFETCH(bool, reads);
    const auto reply = ReplyReading::fromText<Response>(text);
    // Even a badly damaged reply arrives as an object. Whether it could be used shows in isEmpty.
    QVERIFY(reply);
    QCOMPARE(!reply->isEmpty(), reads);
    // The table row is no sample block, so it skips this part and is merely read and written.
    if (auto *block = dynamic_cast<SampleBlockResponse *>(reply.data())) {
        // The per-host completion stores nothing for an impossible number.
        const int before = coreMetricsBlockStore().size();
        try {
            block->mergeFinished(QStringLiteral("n1"));
        } catch (Exception *error) {
            // A negative block number has its own code, 21002. If another block is refused, the
            // code is 21010.
            QCOMPARE(error->firstCode(), block->blockNumber() < 0 ? 21002 : 21010);
            delete error;
        }
        // The store may grow at most up to the block's own index. Block 2 allows 3 places, while
        // for block -7 the sum is -6, so the size from before is the limit and nothing may be
        // added.
        QVERIFY(coreMetricsBlockStore().size() <= std::max(before, block->blockNumber() + 1));
    }
    // The text is not compared. Writing a damaged reply just has to come to an end without a
    // crash.
    reply->toString();
}

// The two slots defined below are declared in the class above, so it makes no difference that
// their bodies follow main.
CORVETH_TEST_GUILESS_MAIN(TestOrqReplyRoad)
#include "tst_orqreplyroad.moc"

// A reply made from its UTF-8 bytes is the reply made from their decoded
// text: the same class, contents, emptiness, damage and reason for none,
// whether the bytes are read as they stand or decoded first (a declaration,
// a byte-order mark), with letters beyond ASCII and bytes that are no UTF-8.
void TestOrqReplyRoad::bytesReadAsTextIs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    for (const QString &name : fixtureNames()) {
        const QByteArray text = TestSupport::fixtureText(folder + QLatin1Char('/') + name).toUtf8();
        QTest::newRow(qPrintable(name)) << text;
        // Starts at the response element, without anything the file has before it, such as a
        // declaration.
        QTest::newRow(qPrintable(name + QStringLiteral(" as a log holds it"))) << text.mid(text.indexOf("<response"));
    }
    QByteArray block = TestSupport::fixtureText(folder + QStringLiteral("/sample_block_ranks0-3.xml")).toUtf8();
    block = block.mid(block.indexOf("<response"));
    // Works on a copy, because replace changes the array in place. The node goes in before each
    // closing sample tag, and its file name always has a valid letter beyond ASCII, also in rows
    // where the function name is broken.
    const auto withFrame = [&block](const QByteArray &function) {
        return QByteArray(block).replace("</sample>", "<node function=\"" + function
                                                          + "\" file=\"/src/l\xc3\xb6s.c\" line=\"3\" "
                                                            "active_cores=\"2\"></node></sample>");
    };
    // Covers sequences of two, three and four bytes. The last one becomes a surrogate pair in a
    // QString.
    QTest::newRow("letters beyond ASCII") << withFrame("l\xc3\xb6se_\xe2\x82\xac_\xf0\x9f\x98\x80");
    QTest::newRow("a byte that is no UTF-8") << withFrame("solve_\xff_step");
    // The lead byte \xc3 announces one more byte, but the closing quote of the attribute follows.
    QTest::newRow("a sequence cut short") << withFrame("solve_\xc3");
    // These bytes would decode to U+D800, a surrogate, which UTF-8 does not allow.
    QTest::newRow("a surrogate written as UTF-8") << withFrame("solve_\xed\xa0\x80");
    // A two-byte form of the slash, which has to be written as one byte.
    QTest::newRow("an overlong form") << withFrame("solve_\xc0\xaf");
    // Would decode to U+110000, one past the last code point.
    QTest::newRow("past U+10FFFF") << withFrame("solve_\xf4\x90\x80\x80");
    QTest::newRow("a noncharacter") << withFrame("solve_\xef\xbf\xbe");
    QTest::newRow("a sequence cut short at the end") << block + "\xe2\x82";
    QTest::newRow("indented, carriage returns") << "  \r\n\t" + QByteArray(block).replace("\n", "\r\n");
    // Puts the odd byte in the start tag, which also carries the name by which the class is
    // chosen.
    QTest::newRow("no UTF-8 in the start tag")
        << QByteArray(block).replace("uid=\"41\"", "uid=\"41\" x=\"\xe9\"");
    // The text road decodes the bytes as UTF-8 whatever the declaration says, so the byte road
    // must not follow the declared encoding to a different result.
    QTest::newRow("a declared encoding")
        << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + withFrame("r\xe9solution");
    QTest::newRow("a byte-order mark") << "\xef\xbb\xbf" + block;
    QTest::newRow("cut short") << block.left(block.indexOf("</sample>"));
    QTest::newRow("not a reply") << QByteArray("<command name=\"orq_play\"/>");
    QTest::newRow("an unknown name") << QByteArray("<response rns=\"orq\" name=\"orq_no_such_response\"/>");
    QTest::newRow("no end to the start tag") << QByteArray("<response rns=\"orq\" name=\"orq_progress_response\"");
    QTest::newRow("a few bytes") << QByteArray("<r/>");
}

void TestOrqReplyRoad::bytesReadAsTextIs()
{
    QFETCH(QByteArray, bytes);
    QString whyNotText;
    QString whyNotBytes;
    // Refused texts warn; the warnings are not what is compared.
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QExplicitlySharedDataPointer<Response> text(ResponseFactory::createResponse(QString::fromUtf8(bytes), &whyNotText));
    QExplicitlySharedDataPointer<Response> read(ResponseFactory::createResponseFromUtf8(bytes, &whyNotBytes));
    // Restored before the first comparison, because a failing QCOMPARE returns at once and would
    // leave the later tests without messages.
    qInstallMessageHandler(previous);
    // The reasons are compared first, so rows that give no reply are checked too before the early
    // return.
    QCOMPARE(whyNotBytes, whyNotText);
    QCOMPARE(bool(read), bool(text));
    if (!text)
        return;
    const auto &readReply = *read;
    const auto &textReply = *text;
    QCOMPARE(typeid(readReply).name(), typeid(textReply).name());
    QCOMPARE(read->isEmpty(), text->isEmpty());
    QCOMPARE(read->damage(), text->damage());
    QCOMPARE(read->toString(), text->toString());
    // Equal results could still be equally garbled, so the row with letters beyond ASCII is also
    // checked against the expected characters. The file name in the other rows has no "se_" after
    // the letter and does not match.
    if (bytes.contains("l\xc3\xb6se_"))
        QVERIFY(read->toString().contains(QStringLiteral("l\u00f6se_\u20ac_")));
}
