// The items of the merged stack tree: the XML form of frames and its
// defaults, the merge that moves unmatched subtrees and keeps matched ones
// in the other tree, clones, links between items, a child whose reading
// fails, stack-tree replies whose text breaks off, the order of the items'
// hooks, trees as deep as a runaway recursion makes, and wide nodes whose
// children are found through their index while children come and go.

#include "protocol/replies/kyrpsvmodelitem.h"
#include "protocol/replies/offlinepsvmodelitem.h"
#include "protocol/replies/offlinepsvresponse.h"
#include "protocol/replies/psvmodelitem.h"
#include "protocol/replies/psvresponse.h"
#include "protocol/replies/responsefactory.h"
#include "protocol/replies/variablesresponse.h"
#include "testmain.h"

#include <QExplicitlySharedDataPointer>
#include <QRandomGenerator>
#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>
#include <vector>

namespace {

// function@file:line:column#address, "!" when addresses count, then the
// children in brackets.
QString signature(const PSVModelItem &item)
{
    const Position &p = item.position();
    QString text = p.function;
    if (!p.file.isEmpty())
        text += QLatin1Char('@') + p.file.filePath();
    text += QStringLiteral(":%1:%2").arg(p.line).arg(p.column);
    if (p.address != 0)
        text += QLatin1Char('#') + QString::number(p.address);
    if (!item.mergeIgnoresAddress())
        text += QLatin1Char('!');
    QStringList children;
    for (const PSVModelItem *child : item.children())
        children << signature(*child);
    if (!children.isEmpty())
        text += QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
    return text;
}

QString written(const PSVModelItem &root)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("tree"));
    root.writeXml(writer);
    writer.writeEndElement();
    return text;
}

// Reads the first element of `text` into `root`; false when reading fails.
bool readInto(PSVModelItem &root, const QString &text, QString *errorText = nullptr)
{
    QXmlStreamReader reader(text);
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
    }
    return root.readXml(reader, errorText);
}

Position frame(const char *function, int line = 10, quint64 address = 0, const char *file = "/src/a.c")
{
    return Position(QLatin1String(function), QLatin1String(file), line, -1, address);
}

// A plain item that refuses the element "bad".
class PickyItem : public PSVModelItem
{
public:
    PSVModelItem *createChild() override { return adopt(std::make_unique<PickyItem>()); }
    bool readXmlElement(QXmlStreamReader &reader, QString *) override
    {
        return reader.name() != QLatin1String("bad");
    }
};

template <typename T>
QExplicitlySharedDataPointer<T> replyFrom(const QString &text)
{
    Response *response = ResponseFactory::createResponse(text);
    T *typed = dynamic_cast<T *>(response);
    if (!typed)
        delete response;
    return QExplicitlySharedDataPointer<T>(typed);
}

// Logs the hooks it is called with, as "hook function" (and "/child" for
// hooks that take another item).
class RecordingItem : public PSVModelItem
{
public:
    explicit RecordingItem(QStringList *log, const Position &position = Position())
        : PSVModelItem(position), m_log(log)
    {
    }
    RecordingItem(const RecordingItem &other)
        : PSVModelItem(other), m_log(other.m_log)
    {
    }

    PSVModelItem *clone() const override
    {
        m_log->append(QStringLiteral("clone ") + position().function);
        return new RecordingItem(*this);
    }
    PSVModelItem *createChild() override
    {
        m_log->append(QStringLiteral("create ") + position().function);
        return adopt(std::make_unique<RecordingItem>(m_log));
    }
    void readXmlAttributes(const QXmlStreamAttributes &attributes) override
    {
        PSVModelItem::readXmlAttributes(attributes);
        m_log->append(QStringLiteral("attributes ") + position().function);
    }
    bool readXmlElement(QXmlStreamReader &reader, QString *) override
    {
        m_log->append(QStringLiteral("element %1/%2").arg(position().function, reader.name()));
        return true;
    }
    void writeXmlAttributes(QXmlStreamWriter &) const override
    {
        m_log->append(QStringLiteral("write ") + position().function);
    }
    void mergeData(PSVModelItem *other, void *) override
    {
        m_log->append(QStringLiteral("data %1/%2").arg(position().function, other->position().function));
    }
    void mergeChild(PSVModelItem *child, void *context) override
    {
        m_log->append(QStringLiteral("child %1/%2").arg(position().function, child->position().function));
        PSVModelItem::mergeChild(child, context);
    }
    void mergeFinished(PSVModelItem *other, void *) override
    {
        m_log->append(QStringLiteral("finished %1/%2").arg(position().function, other->position().function));
    }

private:
    QStringList *m_log;
};

// A runaway recursion's stack tree: `depth` frames of "recurse", each
// calling the next, under a root (element `element`, with `rootAttributes`)
// and the last one `innermost`, stopped unexpectedly; every frame is run
// by `ranks`. Written as the tree writes itself.
QString deepTreeText(int depth, const QString &ranks, const QString &innermost,
                     const QString &element = QStringLiteral("tree"), const QXmlStreamAttributes &rootAttributes = {})
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(element);
    writer.writeAttributes(rootAttributes);
    writer.writeAttribute(QStringLiteral("processes"), ranks);
    for (int i = 0; i < depth; ++i) {
        const bool last = i == depth - 1;
        writer.writeStartElement(QStringLiteral("node"));
        writer.writeAttribute(QStringLiteral("function"), last ? innermost : QStringLiteral("recurse"));
        writer.writeAttribute(QStringLiteral("file"), QStringLiteral("/src/deep.c"));
        writer.writeAttribute(QStringLiteral("line"), last ? QStringLiteral("99") : QStringLiteral("12"));
        writer.writeAttribute(QStringLiteral("processes"), ranks);
        if (last)
            writer.writeAttribute(QStringLiteral("unexpectedStop"), QStringLiteral("yes"));
    }
    for (int i = 0; i <= depth; ++i)
        writer.writeEndElement();
    return text;
}

QString deepReplyText(int depth, const QString &ranks, const QString &innermost)
{
    QXmlStreamAttributes attributes;
    attributes.append(QStringLiteral("name"), QStringLiteral("parallel stack model"));
    attributes.append(QStringLiteral("nodes"), QStringLiteral("0"));
    return deepTreeText(depth, ranks, innermost, QStringLiteral("response"), attributes);
}

// The items below `root` along first children.
std::vector<KyrPSVModelItem *> firstChildChain(PSVModelItem *root)
{
    std::vector<KyrPSVModelItem *> chain;
    for (PSVModelItem *item = root->child(0); item; item = item->child(0))
        chain.push_back(dynamic_cast<KyrPSVModelItem *>(item));
    return chain;
}

constexpr int DeepFrames = 200000;

} // namespace

class TestPSVTree : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void rootAttributes();
    void attributeValues_data();
    void attributeValues();
    void mergeMovesAndKeeps();
    void mergeAddresses();
    void stopPathAfterMerge();
    void clones();
    void links();
    void failingChild();
    void cutReplies_data();
    void cutReplies();
    void kernelNames();
    void offlineNodes();
    void hookOrder();
    void deepReplies();
    void deepOfflineTree();
    void wideNodeLookups();
};

void TestPSVTree::roundTrip()
{
    PSVModelItem root;
    auto *main = new PSVModelItem(&root, frame("main", 20, 0x401000));
    main->setMergeIgnoresAddress(false);
    new PSVModelItem(main, frame("", 0, 0));
    new PSVModelItem(main, frame("work", 8, 18446744073709551615ull));
    new PSVModelItem(&root, Position(QStringLiteral("poll"), QString(), -1, 4, 0));

    PSVModelItem back;
    QVERIFY(readInto(back, written(root)));
    // Columns come back as none; lines of 0 or below too; the largest
    // address survives as unsigned.
    QCOMPARE(signature(back), QStringLiteral(":-1:-1(main@/src/a.c:20:-1#4198400!(@/src/a.c:-1:-1 "
                                             "work@/src/a.c:8:-1#18446744073709551615) poll:-1:-1)"));
    QCOMPARE(written(back), written(root));
    QVERIFY(!written(root).contains(QStringLiteral("line=\"0\"")));
}

void TestPSVTree::rootAttributes()
{
    // A root writes no frame attributes, even with a position and a flag.
    PSVModelItem root(frame("main"));
    root.setMergeIgnoresAddress(false);
    QCOMPARE(written(root), QStringLiteral("<tree/>"));
    KyrPSVModelItem kyr(frame("main"));
    kyr.addProcess(3, 2, true, false);
    QCOMPARE(written(kyr), QStringLiteral("<tree processes=\"3=2\" currentGroup=\"yes\"/>"));

    // Reading resets the position: the root comes back without a frame.
    PSVModelItem read(frame("old"));
    QVERIFY(readInto(read, QStringLiteral("<tree><!-- c -->text</tree>")));
    QCOMPARE(signature(read), QStringLiteral(":-1:-1"));
}

void TestPSVTree::attributeValues_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("flag no") << "merge_ignores_address=\"no\"" << ":-1:-1!";
    QTest::newRow("flag yes") << "merge_ignores_address=\"yes\"" << ":-1:-1";
    QTest::newRow("flag other") << "merge_ignores_address=\"No\"" << ":-1:-1!";
    QTest::newRow("no flag") << "" << ":-1:-1";
    QTest::newRow("line no number") << "line=\"ten\"" << ":0:-1";
    QTest::newRow("line empty") << "line=\"\"" << ":-1:-1";
    QTest::newRow("address no number") << "address=\"0x10\"" << ":-1:-1";
    QTest::newRow("column ignored") << "function=\"f\" column=\"7\" line=\"3\"" << "f:3:-1";
}

void TestPSVTree::attributeValues()
{
    QFETCH(QString, attributes);
    QFETCH(QString, expected);
    PSVModelItem root;
    QVERIFY(readInto(root, QStringLiteral("<tree><node %1/></tree>").arg(attributes)));
    QCOMPARE(root.childCount(), 1);
    QCOMPARE(signature(*root.child(0)), expected);
}

void TestPSVTree::mergeMovesAndKeeps()
{
    PSVModelItem target;
    auto *main = new PSVModelItem(&target, frame("main"));
    new PSVModelItem(main, frame("a"));

    auto other = std::make_unique<PSVModelItem>();
    auto *otherMain = new PSVModelItem(other.get(), frame("main"));
    auto *otherA = new PSVModelItem(otherMain, frame("a"));
    auto *otherB = new PSVModelItem(otherMain, frame("b"));
    new PSVModelItem(otherB, frame("leaf"));
    auto *otherPoll = new PSVModelItem(other.get(), frame("poll"));

    target.merge(other.get(), nullptr);
    // Matched frames stay in the other tree; the unmatched ones moved over
    // whole, in the order they first appeared.
    QCOMPARE(signature(target), QStringLiteral(":-1:-1(main@/src/a.c:10:-1(a@/src/a.c:10:-1 "
                                               "b@/src/a.c:10:-1(leaf@/src/a.c:10:-1)) poll@/src/a.c:10:-1)"));
    QCOMPARE(other->children(), QList<PSVModelItem *>{ otherMain });
    QCOMPARE(otherMain->children(), QList<PSVModelItem *>{ otherA });
    QCOMPARE(otherB->parent(), target.child(0));
    QCOMPARE(otherPoll->parent(), &target);
    QCOMPARE(target.child(0)->child(1), otherB);

    // Frames without a function name match by line, column and file.
    PSVModelItem anonymous;
    new PSVModelItem(&anonymous, frame("", 4));
    PSVModelItem more;
    new PSVModelItem(&more, frame("", 4));
    new PSVModelItem(&more, frame("", 4, 0, "/src/b.c"));
    anonymous.merge(&more, nullptr);
    QCOMPARE(anonymous.childCount(), 2);
    QCOMPARE(more.childCount(), 1);
}

void TestPSVTree::mergeAddresses()
{
    // The flag of the item whose children are searched decides; merging a
    // tree that keeps addresses apart makes the target keep them apart.
    auto tree = [](quint64 address, bool ignores) {
        auto root = std::make_unique<KyrPSVModelItem>();
        root->setMergeIgnoresAddress(ignores);
        auto *f = root->createChild(frame("f", 10, address));
        f->setMergeIgnoresAddress(ignores);
        f->addProcess(int(address), 1, false, false);
        return root;
    };
    auto ignoring = tree(100, true);
    ignoring->merge(tree(200, true).get(), nullptr);
    QCOMPARE(ignoring->childCount(), 1);
    QCOMPARE(static_cast<KyrPSVModelItem *>(ignoring->child(0))->processes().toString(), QStringLiteral("100=1,200=1"));

    auto keeping = tree(100, true);
    keeping->merge(tree(200, false).get(), nullptr);
    QVERIFY(!keeping->mergeIgnoresAddress());
    QCOMPARE(keeping->childCount(), 2);
    keeping->merge(tree(0, true).get(), nullptr);
    QCOMPARE(keeping->childCount(), 2);
    QCOMPARE(static_cast<KyrPSVModelItem *>(keeping->child(0))->processes().toString(), QStringLiteral("0=1,100=1"));
}

void TestPSVTree::stopPathAfterMerge()
{
    // The frame that stopped unexpectedly arrives in a subtree that moves
    // over: the frames above it in the merged tree lie on its path.
    auto reply = [](const char *body) {
        return replyFrom<PSVResponse>(QStringLiteral("<response name=\"parallel stack model\" nodes=\"0\">%1</response>")
                                          .arg(QLatin1String(body)));
    };
    QExplicitlySharedDataPointer<PSVResponse> merged = reply("<node function=\"main\"><node function=\"poll\"/></node>");
    QExplicitlySharedDataPointer<PSVResponse> other =
        reply("<node function=\"main\"><node function=\"work\"><node function=\"crash\" unexpectedStop=\"yes\"/>"
              "</node></node>");
    QVERIFY(merged && other);
    QVERIFY(!merged->rootItem()->isOnUnexpectedStopPath());
    QVERIFY(merged->merge(nullptr, other.data()));
    auto *main = static_cast<KyrPSVModelItem *>(merged->rootItem()->child(0));
    QCOMPARE(main->childCount(), 2);
    auto *work = static_cast<KyrPSVModelItem *>(main->child(1));
    auto *crash = static_cast<KyrPSVModelItem *>(work->child(0));
    QVERIFY(crash->isUnexpectedStop() && !crash->isOnUnexpectedStopPath());
    QVERIFY(work->isOnUnexpectedStopPath());
    QVERIFY(main->isOnUnexpectedStopPath());
    QVERIFY(merged->rootItem()->isOnUnexpectedStopPath());
    QVERIFY(!static_cast<KyrPSVModelItem *>(main->child(0))->isOnUnexpectedStopPath());
}

void TestPSVTree::clones()
{
    PSVModelItem root;
    root.setMergeIgnoresAddress(false);
    auto *main = new PSVModelItem(&root, frame("main"));
    main->setMergeIgnoresAddress(false);
    new PSVModelItem(main, frame("f"));

    std::unique_ptr<PSVModelItem> copy(root.clone());
    QVERIFY(copy->isPlainItem());
    QVERIFY(!copy->parent());
    QVERIFY(copy->mergeIgnoresAddress() && copy->child(0)->mergeIgnoresAddress());
    QCOMPARE(copy->child(0)->child(0)->position().function, QStringLiteral("f"));
    QVERIFY(copy->child(0) != main);
    QCOMPARE(copy->child(0)->parent(), copy.get());

    // A debugger item's clone keeps its class, counts and marks; counting
    // the clone leaves the source alone.
    KyrPSVModelItem kyrRoot;
    KyrPSVModelItem *leaf = kyrRoot.createChild(frame("main"))->createChild(frame("f"));
    leaf->addProcess(2, 3, true, true);
    std::unique_ptr<PSVModelItem> kyrCopy(kyrRoot.clone());
    auto *copiedLeaf = dynamic_cast<KyrPSVModelItem *>(kyrCopy->child(0)->child(0));
    QVERIFY(copiedLeaf && !kyrCopy->isPlainItem());
    QVERIFY(copiedLeaf->isCurrentGroup() && copiedLeaf->isUnexpectedStop());
    QVERIFY(static_cast<KyrPSVModelItem *>(kyrCopy.get())->isOnUnexpectedStopPath());
    copiedLeaf->addProcess(4, 1, false, false);
    QCOMPARE(leaf->processes().toString(), QStringLiteral("2=3"));
    QCOMPARE(copiedLeaf->processes().toString(), QStringLiteral("2=3,4=1"));

    std::unique_ptr<PSVModelItem> offline(OfflinePSVModelItem().clone());
    QVERIFY(dynamic_cast<OfflinePSVModelItem *>(offline.get()));
}

void TestPSVTree::links()
{
    PSVModelItem root;
    QVERIFY(!root.removeFromParent());
    QVERIFY(root.positionPath().isEmpty());
    auto *a = new PSVModelItem(&root, frame("a"));
    auto *b = new KyrPSVModelItem(&root, frame("b"));
    auto *c = new PSVModelItem(b, frame("c"));
    PSVModelItem stranger;
    QCOMPARE(root.indexOfChild(&stranger), -1);
    QCOMPARE(root.indexOfChild(b), 1);
    QCOMPARE(root.childrenVector(), (QVector<PSVModelItem *>{ a, b }));
    QCOMPARE(c->positionPath().size(), 2);
    QCOMPARE(c->positionPath().first().function, QStringLiteral("b"));
    QCOMPARE(c->positionPath().last().function, QStringLiteral("c"));

    // Unlinked, an item is handed to the caller whole.
    std::unique_ptr<PSVModelItem> taken = b->removeFromParent();
    QCOMPARE(taken.get(), b);
    QVERIFY(!b->parent());
    QCOMPARE(root.children(), QList<PSVModelItem *>{ a });
    QCOMPARE(b->child(0), c);
    QVERIFY(!PSVModelItem(nullptr).parent());
}

void TestPSVTree::failingChild()
{
    // The child that fails is taken out and deleted; what was read before
    // it stays.
    PickyItem root;
    QString error;
    QVERIFY(!readInto(root, QStringLiteral("<tree><node function=\"a\"/><node function=\"b\"><bad/></node>"
                                           "<node function=\"c\"/></tree>"),
                      &error));
    QCOMPARE(error, QStringLiteral("failed to read child node element"));
    QCOMPARE(signature(root), QStringLiteral(":-1:-1(a:-1:-1)"));

    // Elements the class does not know are passed over, with their content.
    PickyItem tolerant;
    QVERIFY(readInto(tolerant, QStringLiteral("<tree><extra><node function=\"x\"/></extra><node function=\"a\"/></tree>")));
    QCOMPARE(signature(tolerant), QStringLiteral(":-1:-1(a:-1:-1)"));
}

void TestPSVTree::cutReplies_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("online") << "parallel stack model";
    QTest::newRow("offline") << "offline parallel stack model";
}

void TestPSVTree::cutReplies()
{
    QFETCH(QString, name);
    const QString whole = QStringLiteral("<response name=\"%1\" nodes=\"0-1\" processes=\"0-1=1\">"
                                         "<node function=\"main\" processes=\"0-1=1\">"
                                         "<node function=\"work\" processes=\"0=1\"/>"
                                         "<node function=\"poll\" processes=\"1=1\"/>"
                                         "</node></response>")
                              .arg(name);
    QExplicitlySharedDataPointer<PSVResponseBase> complete = replyFrom<PSVResponseBase>(whole);
    QVERIFY(complete);
    QVERIFY(!complete->isEmpty());
    QCOMPARE(complete->rootItem()->child(0)->childCount(), 2);

    // Cut after the first frame, inside an element, or with a broken tag:
    // the reply reports a failure instead of a smaller tree.
    for (const QString &cut : { whole.left(whole.indexOf(QLatin1String("<node function=\"poll\""))),
                                whole.left(whole.indexOf(QLatin1String("poll")) + 2),
                                QString(whole).replace(QLatin1String("</node></response>"), QLatin1String("</nod")) }) {
        QExplicitlySharedDataPointer<PSVResponseBase> reply = replyFrom<PSVResponseBase>(cut);
        QVERIFY2(reply, qPrintable(cut));
        QVERIFY2(reply->isEmpty(), qPrintable(cut));
    }
}

void TestPSVTree::kernelNames()
{
    KyrPSVModelItem root;
    KyrPSVModelItem *host = root.createChild(frame("main"));
    KyrPSVModelItem *kernel = host->createChild(frame("saxpy"));
    KyrPSVModelItem *device = kernel->createChild(frame("helper"));
    root.addProcessThread(0, 1, 32, false, false);
    kernel->addProcessThread(0, 1, 32, false, false);
    device->addProcessThread(0, 1, 32, false, false);
    QCOMPARE(kernelFunctionName(device), QStringLiteral("saxpy"));
    QCOMPARE(kernelFunctionName(kernel), QStringLiteral("saxpy"));
    QCOMPARE(kernelFunctionName(host), QString());
    QCOMPARE(kernelFunctionName(&root), QString());

    // A debugger item keeps no variables.
    QCOMPARE(root.variablesRank(), -6);
    QCOMPARE(root.variablesThread(), -1);
    QVERIFY(!root.variables());
}

void TestPSVTree::offlineNodes()
{
    // Without variables a node writes its thread as -1 and no element, and
    // takes its variables rank from the first child that has one.
    OfflinePSVModelItem root;
    auto *main = static_cast<OfflinePSVModelItem *>(root.createChild(frame("main")));
    main->createChild(frame("poll"));
    auto *work = static_cast<OfflinePSVModelItem *>(main->createChild(frame("work")));
    auto variables = std::make_unique<VariablesResponse>();
    variables->setProcesses(ProcessSet(3));
    work->setVariables(std::move(variables), 2);
    QCOMPARE(main->variablesRank(), 3);
    QCOMPARE(main->variablesThread(), -1);
    QCOMPARE(root.variablesRank(), 3);
    QCOMPARE(static_cast<OfflinePSVModelItem *>(main->child(0))->variablesRank(), -6);

    const QString text = written(root);
    QVERIFY(text.startsWith(QLatin1String("<tree thread=\"-1\"><node function=\"main\"")));
    QCOMPARE(text.count(QLatin1String("<variables nodes=\"3\"")), 1);
    OfflinePSVModelItem back;
    QVERIFY(readInto(back, text));
    auto *readWork = dynamic_cast<OfflinePSVModelItem *>(back.child(0)->child(1));
    QVERIFY(readWork && readWork->variables());
    QCOMPARE(readWork->variablesThread(), 2);
    QCOMPARE(readWork->variablesRank(), 3);
    QVERIFY(!static_cast<OfflinePSVModelItem *>(back.child(0))->variables());
}

void TestPSVTree::hookOrder()
{
    // Every walk takes the frames in the tree's order, each item's hooks
    // before its children's; a matched child merges right after its
    // mergeChild(), before the next child is offered.
    QStringList log;
    RecordingItem mine(&log);
    QVERIFY(readInto(mine, QStringLiteral("<tree><node function=\"a\"><x/><node function=\"b\"/>"
                                          "<node function=\"c\"/></node><node function=\"d\"/></tree>")));
    QCOMPARE(log, QStringList({"attributes ", "create ", "attributes a", "element a/x", "create a", "attributes b",
                               "create a", "attributes c", "create ", "attributes d"}));

    log.clear();
    written(mine);
    QCOMPARE(log, QStringList({"write ", "write a", "write b", "write c", "write d"}));

    log.clear();
    std::unique_ptr<PSVModelItem> copy(mine.clone());
    QCOMPARE(log, QStringList({"clone ", "clone a", "clone b", "clone c", "clone d"}));
    QCOMPARE(written(*copy), written(mine));

    RecordingItem other(&log);
    QVERIFY(readInto(other, QStringLiteral("<tree><node function=\"a\"><node function=\"c\"><node function=\"g\"/>"
                                           "</node><node function=\"e\"/></node><node function=\"f\"/></tree>")));
    log.clear();
    mine.merge(&other, nullptr);
    QCOMPARE(log, QStringList({"data /", "child /a", "data a/a", "child a/c", "data c/c", "child c/g", "finished c/c",
                               "child a/e", "finished a/a", "child /f", "finished /"}));
    QCOMPARE(signature(mine), QStringLiteral(":-1:-1(a:-1:-1(b:-1:-1 c:-1:-1(g:-1:-1) e:-1:-1) d:-1:-1 f:-1:-1)"));
}

void TestPSVTree::deepReplies()
{
    // Runaway recursion: replies of 200,000 nested frames are read, written,
    // cloned, merged and destroyed without running out of stack.
    const QString ranksA = QStringLiteral("0-3=1");
    auto mine = replyFrom<PSVResponse>(deepReplyText(DeepFrames, ranksA, QStringLiteral("overflow")));
    QVERIFY(mine);
    std::vector<KyrPSVModelItem *> chain = firstChildChain(mine->rootItem());
    QCOMPARE(int(chain.size()), DeepFrames);
    QCOMPARE(chain.back()->position().function, QStringLiteral("overflow"));
    QVERIFY(chain.back()->isUnexpectedStop());
    QVERIFY(chain.front()->isOnUnexpectedStopPath());

    const QString tree = deepTreeText(DeepFrames, ranksA, QStringLiteral("overflow"));
    QCOMPARE(written(*mine->rootItem()), tree);
    {
        std::unique_ptr<PSVModelItem> copy(mine->rootItem()->clone());
        QVERIFY(dynamic_cast<KyrPSVModelItem *>(copy.get()));
        QCOMPARE(written(*copy), tree);
    }

    // The other reply runs the same recursion on other ranks and stops one
    // frame apart: everything merges but its innermost frame, which moves.
    auto other = replyFrom<PSVResponse>(deepReplyText(DeepFrames, QStringLiteral("4-5=1"), QStringLiteral("abort")));
    QVERIFY(other);
    QVERIFY(mine->merge(nullptr, other.data()));
    chain = firstChildChain(mine->rootItem());
    QCOMPARE(int(chain.size()), DeepFrames);
    QCOMPARE(mine->rootItem()->processes().toString(), QStringLiteral("0-5=1"));
    QCOMPARE(chain[DeepFrames / 2]->processes().toString(), QStringLiteral("0-5=1"));
    KyrPSVModelItem *lastCall = chain[DeepFrames - 2];
    QCOMPARE(lastCall->processes().toString(), QStringLiteral("0-5=1"));
    QCOMPARE(lastCall->childCount(), 2);
    auto *moved = dynamic_cast<KyrPSVModelItem *>(lastCall->child(1));
    QVERIFY(moved);
    QCOMPARE(moved->position().function, QStringLiteral("abort"));
    QCOMPARE(moved->processes().toString(), QStringLiteral("4-5=1"));
    QVERIFY(moved->isUnexpectedStop());
    QCOMPARE(firstChildChain(other->rootItem()).size(), size_t(DeepFrames - 1));
}

void TestPSVTree::deepOfflineTree()
{
    // The offline nodes' own walks (the variables rank and merging with a
    // current rank) over a deep tree.
    const QString text = deepTreeText(DeepFrames, QStringLiteral("2=1"), QStringLiteral("overflow"));
    OfflinePSVModelItem root;
    QVERIFY(readInto(root, text));
    QCOMPARE(root.variablesRank(), -6);
    std::unique_ptr<PSVModelItem> copy(root.clone());
    QVERIFY(dynamic_cast<OfflinePSVModelItem *>(copy.get()));
    int currentRank = 2;
    root.merge(copy.get(), &currentRank);
    const std::vector<KyrPSVModelItem *> chain = firstChildChain(&root);
    QCOMPARE(int(chain.size()), DeepFrames);
    QCOMPARE(chain.back()->processes().toString(), QStringLiteral("2=2"));
}

void TestPSVTree::wideNodeLookups()
{
    // A node of a few hundred children drawn from few functions, lines,
    // files (one spelt two ways) and addresses (0 among them), searched
    // for random frames while children are taken out and added: every
    // search finds the child a scan of the children in order finds, by
    // the matching rule, with addresses kept apart and ignored.
    QRandomGenerator random(47);
    const QStringList functions{QStringLiteral("f"), QStringLiteral("g"), QString()};
    const QStringList files{QStringLiteral("/src/a.c"), QStringLiteral("src/a.c"), QStringLiteral("/src/b.c")};
    const auto randomFrame = [&] {
        return Position(functions.at(int(random.bounded(3))), files.at(int(random.bounded(3))),
                        int(random.bounded(4)), -1, quint64(random.bounded(6)) * 16);
    };
    for (const bool ignores : {true, false}) {
        PSVModelItem node;
        node.setMergeIgnoresAddress(ignores);
        std::vector<PSVModelItem *> expected;
        const auto scan = [&](const Position &at) -> PSVModelItem * {
            for (PSVModelItem *child : expected) {
                const Position &own = child->position();
                if (own.function != at.function || own.line != at.line || own.column != at.column
                    || !PathString::fileNamesEqual(own.file.filePath(), at.file.filePath()))
                    continue;
                if (!ignores && own.address != 0 && at.address != 0 && own.address != at.address)
                    continue;
                return child;
            }
            return nullptr;
        };
        for (int round = 0; round < 2000; ++round) {
            const quint32 step = random.bounded(10);
            if (step < 4 || expected.size() < 20) {
                expected.push_back(node.createChild());
                expected.back()->setPosition(randomFrame());
            } else if (step < 6) {
                // Mostly the first children, as merges and folding take them.
                const size_t at = step == 4 ? 0 : size_t(random.bounded(quint32(expected.size())));
                std::unique_ptr<PSVModelItem> taken = expected[at]->removeFromParent();
                QCOMPARE(taken.get(), expected[at]);
                QVERIFY(!taken->parent());
                expected.erase(expected.begin() + std::ptrdiff_t(at));
            } else {
                const Position at = randomFrame();
                QCOMPARE(node.findFrame(at.function, at.file.filePath(), at.line, at.column, at.address), scan(at));
                QCOMPARE(node.findChild(at), scan(at));
            }
            if (round % 97 == 0) {
                QCOMPARE(node.childCount(), int(expected.size()));
                for (size_t i = 0; i < expected.size(); ++i)
                    QCOMPARE(node.child(int(i)), expected[i]);
            }
        }
        QCOMPARE(node.childrenVector(), QVector<PSVModelItem *>(expected.begin(), expected.end()));
    }
}

CORVETH_TEST_GUILESS_MAIN(TestPSVTree)
#include "tst_psvtree.moc"
