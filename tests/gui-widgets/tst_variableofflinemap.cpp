// Evaluated expressions recorded for the logs: the text form, unique
// names, the values chosen as text, nesting, and the depth limit at every
// level of the recursion.

#include "gui/variableofflinemap.h"
#include "protocol/replies/value.h"
#include "protocol/replies/variablesresponse.h"
#include "testmain.h"

#include <QtTest>

#include <memory>

namespace {

// Builds variable replies by hand, turns them into nested maps with buildVariableOfflineMap and
// checks the result by its text form or its depth. addPlain and addAggregate fill a reply,
// offlineChain stacks them into a chain of known length, and offlineDepth measures how much of it
// was recorded. The value kind defined here is shared by both helpers, so plain and aggregate
// variables differ by their children and not by their kind.
const int plainValueKind = 15;

void addPlain(VariablesResponse &reply, const QString &name, const QString &value)
{
    reply.addVariable(name, nullptr, value, QStringLiteral("int"), QString(), 0, 0, plainValueKind);
}

void addAggregate(VariablesResponse &reply, const QString &name, const VariablesResponse &children)
{
    reply.addVariable(name, &children, QString(), QStringLiteral("struct"), QString(), 0, 0, plainValueKind);
}

// l0 { l1 { ... l<levels-1> = leaf } }
std::unique_ptr<VariablesResponse> offlineChain(int levels)
{
    // Built from the inside out: for 4 levels this makes l3 with the leaf value, and the loop then
    // wraps it in l2, l1 and l0. For one level the loop does not run.
    auto reply = std::make_unique<VariablesResponse>();
    addPlain(*reply, QStringLiteral("l%1").arg(levels - 1), QStringLiteral("leaf"));
    for (int level = levels - 2; level >= 0; --level) {
        auto outer = std::make_unique<VariablesResponse>();
        addAggregate(*outer, QStringLiteral("l%1").arg(level), *reply);
        // Destroys the inner reply that was just added to outer, so this relies on addVariable not
        // holding on to the pointer it was given.
        reply = std::move(outer);
    }
    return reply;
}

// An empty map has depth 0 and each entry adds one to the depth of its own nested map, so the
// deepest branch decides.
int offlineDepth(const VariableOfflineMap &map)
{
    int depth = 0;
    for (const auto &entry : map.entries())
        depth = qMax(depth, 1 + offlineDepth(entry.second));
    return depth;
}

} // namespace

class TestVariableOfflineMap : public QObject
{
    Q_OBJECT

private slots:
    void textForm()
    {
        VariableOfflineMap empty;
        QVERIFY(empty.toString().isEmpty());
        VariableOfflineMap top;
        QVERIFY(top.insert(QStringLiteral("n"), VariableOfflineMap()));
        QCOMPARE(top.toString(), QStringLiteral("n="));
        VariableOfflineMap five;
        five.setText(QStringLiteral("5"));
        // A second insert under the same name returns false and keeps the first entry, so the text
        // stays "n=" and does not become "n=5".
        QVERIFY(!top.insert(QStringLiteral("n"), five));
        QCOMPARE(top.toString(), QStringLiteral("n="));
        QVERIFY(top.contains(QStringLiteral("n")));
        QVERIFY(!top.contains(QStringLiteral("x")));
    }

    void buildsFromVariables()
    {
        VariablesResponse members;
        addPlain(members, QStringLiteral("a"), QStringLiteral("1"));
        addPlain(members, QStringLiteral("b"), QStringLiteral("2"));
        VariablesResponse inner;
        addPlain(inner, QStringLiteral("u"), QStringLiteral("1"));
        VariablesResponse middle;
        addAggregate(middle, QStringLiteral("t"), inner);
        VariablesResponse reply;
        addAggregate(reply, QStringLiteral("s"), members);
        addPlain(reply, QStringLiteral("x"), QStringLiteral("3"));
        // Gives x a second value. last() means x only while x is the newest variable, so this has
        // to come before "n" is added.
        reply.values().last()->addValue(
            std::make_unique<Value>(QNaturalString(QStringLiteral("10")), nullptr, QStringLiteral("int"), QString(), 0));
        addAggregate(reply, QStringLiteral("n"), middle);

        VariableOfflineMap map;
        // The variables go into the same map one after the other, which is why their order in the
        // text follows the reply.
        for (const Variable *variable : reply.values())
            buildVariableOfflineMap(map, *variable, variableOfflineMapDepth);
        // Natural order puts 10 after 3, so 10 is recorded.
        QCOMPARE(map.toString(), QStringLiteral("{s: a=1,b=2},x=10,{n: {t: u=1}}"));

        // The map must pass through a QVariant unchanged and under its own type name.
        QVariant carried = QVariant::fromValue(map);
        QVERIFY(registerVariableOfflineMapType() > 0);
        QCOMPARE(QMetaType::typeName(carried.userType()), "VariableOfflineMap");
        QCOMPARE(carried.value<VariableOfflineMap>().toString(), map.toString());
    }

    void depthLimitHoldsAtEveryLevel_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("recorded");
        QTest::newRow("shallow chain whole") << 4 << 10 << 4;
        // A limit of 10 allows the top entry and ten levels below it, so 11 of 15 are recorded. In
        // general it is the smaller of levels and depth + 1, which gives 4 and 1 for the other
        // rows.
        QTest::newRow("deep chain cut at the limit") << 15 << 10 << 11;
        QTest::newRow("depth zero keeps the entry only") << 3 << 0 << 1;
    }
    void depthLimitHoldsAtEveryLevel()
    {
        QFETCH(int, levels);
        QFETCH(int, depth);
        QFETCH(int, recorded);
        const std::unique_ptr<VariablesResponse> chain = offlineChain(levels);
        VariableOfflineMap map;
        // The outermost reply holds a single variable, l0, and the rest of the chain hangs below
        // it.
        buildVariableOfflineMap(map, *chain->values().first(), depth);
        QCOMPARE(offlineDepth(map), recorded);
    }
};

CORVETH_TEST_MAIN(TestVariableOfflineMap)
#include "tst_variableofflinemap.moc"
