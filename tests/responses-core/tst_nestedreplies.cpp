// Replies nested in replies read element by element: each nested reply is
// kept by a parent that wants it and freed otherwise, whatever the parent's
// class and however deep it sits. Stacks are counted while they live.

#include "protocol/replies/responsefactory.h"
#include "protocol/replies/stackresponse.h"
#include "protocol/replies/threadresponse.h"
#include "protocol/replies/threadsresponse.h"
#include "testmain.h"

#include <QTest>

#include <memory>

namespace {

// Counts itself in and out, so a test can tell a kept stack from a freed one without looking
// inside the parent. Deleting through a Response pointer is counted too, as the destructor is
// virtual.
class CountedStack : public StackResponse
{
public:
    CountedStack() { ++liveCount(); }
    ~CountedStack() override { --liveCount(); }

    static int &liveCount()
    {
        static int count = 0;
        return count;
    }
};

} // namespace

class TestNestedReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nestedStackKeptOrFreed_data();
    void nestedStackKeptOrFreed();
    void keptStackIsTheNestedOne();
};

void TestNestedReplies::initTestCase()
{
    // From here on the factory builds a CountedStack for a stack reply. Qt Test calls initTestCase
    // before the other slots, so no reply is read with an uncounted stack.
    ResponseFactory::registerResponse(QStringLiteral("stack"), []() -> Response * { return new CountedStack; });
}

void TestNestedReplies::nestedStackKeptOrFreed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("warning");

    const QString stack = QStringLiteral("<response name=\"stack\" frame=\"0\"/>");
    auto in = [](const char *name, const QString &inner) {
        return QStringLiteral("<response name=\"%1\">%2</response>").arg(QLatin1String(name), inner);
    };

    // Parents that keep no stack.
    for (const char *parent : {"signal", "status", "position", "init started", "stack", "stop", "threads"})
        QTest::addRow("stack in %s", parent) << in(parent, stack) << 0 << QString();
    QTest::newRow("stack in a signal in a stop") << in("stop", in("signal", stack)) << 0 << QString();
    QTest::newRow("two stacks in a signal") << in("signal", stack + stack) << 0 << QString();
    // The inner stack element isn't known inside a stack reply, hence the warning; the stack must
    // still be freed although reading met the same name twice.
    QTest::newRow("stack ended by an inner element of its name")
        << in("signal", QStringLiteral("<response name=\"stack\"><stack/></response>")) << 0
        << QStringLiteral("Unrecognised entity \"stack\" under \"stack\"");
    QTest::newRow("stack reply in a GPU range")
        << in("thread", QStringLiteral("<gputhreads><range>%1</range></gputhreads>").arg(stack)) << 0 << QString();

    // A thread keeps one stack: the last it was given.
    QTest::newRow("stack in a thread") << in("thread", stack) << 1 << QString();
    QTest::newRow("two stacks in a thread") << in("thread", stack + stack) << 1 << QString();
    // The limit of one stack is per thread, so two threads keep two between them.
    QTest::newRow("stacks in threads") << in("threads", in("thread", stack) + in("thread", stack)) << 2 << QString();
}

void TestNestedReplies::nestedStackKeptOrFreed()
{
    QFETCH(QString, text);
    QFETCH(int, kept);
    QFETCH(QString, warning);
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    // The count is static and runs on from row to row, so only the difference is meaningful.
    // Starting from 0, a stack in a thread gives 1 - 0 - 0 = 1 kept, and a stack in a stack gives
    // 1 - 0 - 1 = 0.
    const int before = CountedStack::liveCount();
    std::unique_ptr<Response> reply(ResponseFactory::createResponse(text));
    QVERIFY(reply);
    // An outer stack counts itself.
    const int outer = dynamic_cast<CountedStack *>(reply.get()) ? 1 : 0;
    QCOMPARE(CountedStack::liveCount() - before - outer, kept);
    // Freeing the parent must free the stacks it kept, or the count would stay above its starting
    // value.
    reply.reset();
    QCOMPARE(CountedStack::liveCount() - before, 0);
}

void TestNestedReplies::keptStackIsTheNestedOne()
{
    std::unique_ptr<Response> reply(ResponseFactory::createResponse(QStringLiteral(
        "<response name=\"thread\"><response name=\"stack\" frame=\"2\"/><response name=\"stack\" frame=\"5\"/>"
        "</response>")));
    auto *thread = dynamic_cast<ThreadResponse *>(reply.get());
    QVERIFY(thread);
    QVERIFY(dynamic_cast<CountedStack *>(thread->stack()));
    // Frame 2 came first and frame 5 last, so 5 shows that the later stack replaced the earlier.
    QCOMPARE(thread->stack()->currentFrame(), 5);
}

CORVETH_TEST_GUILESS_MAIN(TestNestedReplies)
#include "tst_nestedreplies.moc"
