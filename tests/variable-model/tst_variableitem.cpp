// The rows of a variable model as VariableItem reads them: the debugger
// expression of a row in each mode (C and Fortran, casts, dereferences,
// vectors, view modes, language overrides), which values may be edited,
// Fortran subscripts in the name column, the effective language and the
// tooltip.

#include "variabletesting.h"

#include "debugger/gui/variables/variableitem.h"
#include "debugger/gui/variables/variablemodel.h"
#include "protocol/replies/statisticsresponse.h"
#include "protocol/replies/value.h"
#include "testmain.h"

#include <QtTest>

#include <functional>

namespace {

// Lets a table column carry code. The code runs once the tree is in the model, because its rows do
// not exist while the table is being built.
typedef std::function<void(VariableModel &, RecordingActor &)> ModelSetUp;



} // namespace

// QFETCH and addColumn need a registered metatype. The typedef is needed as well, since the comma
// inside the full type would split the macro's argument.
Q_DECLARE_METATYPE(ModelSetUp)

class TestVariableItem : public QObject
{
    Q_OBJECT

private slots:
    void expressions_data()
    {
        QTest::addColumn<QList<VarSpec>>("tree");
        QTest::addColumn<int>("language");
        QTest::addColumn<ModelSetUp>("setUp");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expression");

        const ModelSetUp none = [](VariableModel &, RecordingActor &) {};
        // Looks the row up when the set-up runs, not when the table is built. The path and the
        // function are captured by value because they are used after this function has returned.
        const auto onPath = [](const QString &path, std::function<void(VariableModel &, const QModelIndex &)> f) {
            return ModelSetUp([path, f](VariableModel &model, RecordingActor &) { f(model, model.findByPath(path)); });
        };
        const QList<VarSpec> s{nodeSpec("s", {leafSpec("x"), leafSpec("static count")})};
        const QList<VarSpec> e{leafSpec("e")};
        // The child "*p" is written as a dereference of its parent's expression, *(p), and is put
        // in parentheses before the subscript follows: (*(p))[2]. Without them the subscript would
        // bind first.
        const QList<VarSpec> pointer{nodeSpec("p", {nodeSpec("*p", {leafSpec("[2]")})})};
        // Two shapes of Fortran array: brackets nested level by level, and a section whose open
        // dimension is filled by its child.
        const QList<VarSpec> fortranArrays{
            nodeSpec("a", {nodeSpec("[1]", {nodeSpec("[2]", {nodeSpec("b", {leafSpec("[3]")})})})}),
            nodeSpec("a(:,3)", {leafSpec("[2]")}),
        };
        const QList<VarSpec> base{nodeSpec("obj", {nodeSpec("<Base>", {leafSpec("m")})})};
        const auto overrideT = onPath("e", [](VariableModel &m, const QModelIndex &i) { m.setOverrideType(i, "T"); });

        QTest::newRow("C member") << s << 1 << none << "s/x" << 0 << "s.x";
        QTest::newRow("Fortran member") << s << 3 << none << "s/x" << 0 << "s%x";
        QTest::newRow("static dropped") << s << 1 << none << "s/static count" << 0 << "s.count";
        QTest::newRow("element below dereference") << pointer << 1 << none << "p/*p/[2]" << 0 << "(*(p))[2]";
        // The three rows differ in the mode alone: 0 leaves the row's own cast out, 1 writes it,
        // and 7 also wraps the whole in parentheses.
        QTest::newRow("override type, plain") << e << 1 << overrideT << "e" << 0 << "e";
        QTest::newRow("override type, request") << e << 1 << overrideT << "e" << 1 << "(T)(e)";
        QTest::newRow("override type, array viewer") << e << 1 << overrideT << "e" << 7 << "((T)(e))";
        // Mode 0 leaves out a row's own cast but not an ancestor's: the member has to be looked up
        // in the cast type. The outer parentheses make .x apply to the result of the cast.
        QTest::newRow("cast of an ancestor")
            << s << 1 << onPath("s", [](VariableModel &m, const QModelIndex &i) { m.setOverrideType(i, "T"); })
            << "s/x" << 0 << "((T)(s)).x";
        // A child named in angle brackets is a base class part, reached by casting the parent and
        // not by a member access. Its own members then need the doubled parentheses, as two rows
        // further down.
        QTest::newRow("base class part") << base << 2 << none << "obj/<Base>" << 0 << "(Base)(obj)";
        QTest::newRow("base class part, doubled") << base << 2 << none << "obj/<Base>" << 2 << "((Base)(obj))";
        QTest::newRow("member of a base class part") << base << 2 << none << "obj/<Base>/m" << 0 << "((Base)(obj)).m";
        // A vector of 10 turns e into (*(e))@10, and view mode 1 adds "/x " in front. Mode 5 keeps
        // the vector and drops that prefix.
        const auto vectorHex = onPath("e", [](VariableModel &m, const QModelIndex &i) {
            m.setVector(i, 10);
            m.setViewMode(i, 1);
        });
        QTest::newRow("vector and view mode") << e << 1 << vectorHex << "e" << 1 << "/x (*(e))@10";
        QTest::newRow("vector without view mode prefix") << e << 1 << vectorHex << "e" << 5 << "(*(e))@10";
        // The language is set on s but asked for at s/x, so it must be inherited. Mode 1 writes it
        // in front as [C++].
        QTest::newRow("inherited override language")
            << s << 1 << onPath("s", [](VariableModel &m, const QModelIndex &i) { m.setOverrideLanguage(i, 2); })
            << "s/x" << 1 << "[C++]s.x";
        QTest::newRow("hash name unquoted") << QList<VarSpec>{leafSpec("a#1")} << 1 << none << "a#1" << 0 << "a#1";
        QTest::newRow("hash name quoted")
            << QList<VarSpec>{leafSpec("a#1")} << 1
            << ModelSetUp([](VariableModel &m, RecordingActor &) { m.setQuoteHashNames(true); }) << "a#1" << 0
            << "'a#1'";
        QTest::newRow("register prefix")
            << QList<VarSpec>{leafSpec("pc")} << 1
            << ModelSetUp([](VariableModel &m, RecordingActor &) { m.setExpressionPrefix("$"); }) << "pc" << 1
            << "$pc";
        // Angle brackets alone do not make a cast: this row is at the top level, has no parent to
        // cast, and keeps its name unchanged.
        QTest::newRow("return value") << QList<VarSpec>{leafSpec("<return value>")} << 1 << none << "<return value>" << 0
                                      << "<return value>";
        // The outermost bracket becomes the last Fortran subscript, so [1] and then [2] give
        // (2,1). A member ends the run, and the [3] after b starts a list of its own.
        QTest::newRow("Fortran brackets reversed") << fortranArrays << 3 << none << "a/[1]/[2]/b/[3]" << 0
                                                   << "a(2,1)%b(3)";
        // The child's subscript takes the place of the colon, so a(:,3) and [2] give a(2,3) and
        // not a(:,3)(2).
        QTest::newRow("Fortran section merged") << fortranArrays << 3 << none << "a(:,3)/[2]" << 0 << "a(2,3)";
    }
    void expressions()
    {
        QFETCH(QList<VarSpec>, tree);
        QFETCH(int, language);
        QFETCH(ModelSetUp, setUp);
        QFETCH(QString, path);
        QFETCH(int, mode);
        VariableModel model;
        RecordingActor actor;
        model.setActor(&actor);
        model.setChildren(makeReply(tree, language), QModelIndex());
        setUp(model, actor);
        // Looked up after the set-up, which may change the rows, so the index belongs to the model
        // as it is now.
        const QModelIndex index = model.findByPath(path);
        QVERIFY(index.isValid());
        QTEST(model.item(index).expression(mode), "expression");
    }

    void dynamicTypeCastsUnlessUnknown()
    {
        VarSpec p = leafSpec("p", "0x10", "Base *");
        p.rttiType = QStringLiteral("Derived *");
        VarSpec q = leafSpec("q", "0x20", "Base *");
        q.rttiType = QStringLiteral("??");
        VariableModel model;
        model.setChildren(makeReply({p, q}, 2), QModelIndex());
        QCOMPARE(model.item(model.findByPath("p")).expression(1), QStringLiteral("(Derived *)(p)"));
        QCOMPARE(model.item(model.findByPath("q")).expression(1), QStringLiteral("q"));
    }

    void fortranRewrites_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("fortran");
        QTest::newRow("brackets") << "a[1][2]%b[3]" << "a(2,1)%b(3)";
        QTest::newRow("section and element") << "a(:,3)(2)" << "a(2,3)";
        // Subscripts fill the open ranges from left to right and step over fixed ones: 1 goes to
        // the first colon, 4 stays, 2 goes to the last.
        QTest::newRow("two sections") << "a(:,4,:)(1,2)" << "a(1,4,2)";
        QTest::newRow("starred range") << "a(*:*,2)(5)" << "a(5,2)";
        // The first list has no range left to fill, so the second one cannot be merged into it and
        // both stay.
        QTest::newRow("no range, kept apart") << "f(1)(2)" << "f(1)(2)";
        QTest::newRow("member after element") << "a[1]%b" << "a(1)%b";
    }
    void fortranRewrites()
    {
        QFETCH(QString, built);
        // Works on the text alone and needs no model, so the rewriting can be checked apart from
        // the building of expressions.
        QTEST(VariableItem::fortranSubscripts(built), "fortran");
    }

    void fortranSubscriptsInTheNameColumnAndFixedCount()
    {
        VariableModel model;
        model.setChildren(makeReply({nodeSpec("a", {nodeSpec("[3]", {leafSpec("[5]")})}), nodeSpec("a(:,3)", {leafSpec("[2]")})}, 3),
                          QModelIndex());
        // The row [3] still has a dimension below it, which shows as a colon in front of the 3.
        // One level down the 5 takes that place, giving (5,3).
        QCOMPARE(model.data(model.findByPath("a/[3]")).toString(), QStringLiteral("(:,3)"));
        QCOMPARE(model.data(model.findByPath("a/[3]/[5]")).toString(), QStringLiteral("(5,3)"));
        QCOMPARE(model.data(model.findByPath("a")).toString(), QStringLiteral("a"));
        // Starts at a value that neither call reports, so the 1 for the section and the 0 for the
        // element below it must have been written by expression().
        int fixed = -1;
        QCOMPARE(model.item(model.findByPath("a(:,3)")).expression(1, &fixed), QStringLiteral("a(:,3)"));
        QCOMPARE(fixed, 1);
        model.item(model.findByPath("a(:,3)/[2]")).expression(1, &fixed);
        QCOMPARE(fixed, 0);
    }

    void editableValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("editable");
        QTest::newRow("number") << "42" << "int" << "42";
        // Just the address is offered for editing; the string shown after it is cut off.
        QTest::newRow("pointer and string") << "0x1234 \"hello\"" << "char *" << "0x1234";
        QTest::newRow("complex pair") << "(1.5,2.5)" << "complex" << "(1.5,2.5)";
        // A null string in the last column means not editable. The space alone makes the
        // difference to the pair above.
        QTest::newRow("pair with a space") << "(1.5, 2.5)" << "complex" << QString();
        QTest::newRow("list") << "1,2" << "int" << QString();
        QTest::newRow("braces") << "{1}" << "int[1]" << QString();
        QTest::newRow("angle brackets") << "<error>" << "int" << QString();
        QTest::newRow("star") << "*p" << "int" << QString();
        // This row and the next cover both names of the standard string, with and without the
        // inline namespace __cxx11 that libstdc++ uses.
        QTest::newRow("std::string") << "abc" << "std::string" << QString();
        QTest::newRow("C++11 string") << "abc" << "std::__cxx11::string" << QString();
    }
    void editableValues()
    {
        QFETCH(QString, value);
        QFETCH(QString, type);
        QFETCH(QString, editable);
        VariableModel model;
        model.setChildren(makeReply({leafSpec("v", value, type)}), QModelIndex());
        const QModelIndex index = model.index(0, 1);
        QCOMPARE(model.data(index, Qt::EditRole).toString(), editable);
        // QString compares a null string equal to an empty one, so the comparison above cannot
        // tell "not editable" from "editable and empty". The null state is checked by itself, and
        // the item flag must agree with it.
        QCOMPARE(model.data(index, Qt::EditRole).toString().isNull(), editable.isNull());
        QCOMPARE(bool(model.flags(index) & Qt::ItemIsEditable), !editable.isNull());
    }

    void languageComesFromValuesThenParentsThenTheModel()
    {
        VarSpec fortranChild = leafSpec("f");
        fortranChild.language = 3;
        VariableModel model;
        // The reply carries language 0, which names none, so x falls through to the model's
        // default of 2, while f keeps the 3 that it brought itself.
        model.setChildren(makeReply({nodeSpec("s", {leafSpec("x"), fortranChild})}, 0), QModelIndex());
        model.setDefaultLanguage(2);
        QCOMPARE(model.item(model.findByPath("s/x")).language(), 2);
        QCOMPARE(model.item(model.findByPath("s/f")).languageName(), QStringLiteral("Fortran"));
        // The default of 2 is still set, but a language in the answer comes first, so x now
        // reports 1.
        model.setChildren(makeReply({nodeSpec("s", {leafSpec("x")})}, 1), QModelIndex());
        QCOMPARE(model.item(model.findByPath("s/x")).language(), 1);
    }

    void toolTips()
    {
        VariableModel model;
        // A row that has been asked for but not answered has nothing to tell, so its tooltip is
        // empty.
        model.appendExpression(QStringLiteral("nothing"));
        QCOMPARE(model.item(model.index(0, 0)).toolTip(), QString());

        VarSpec v = leafSpec("v", "5", "std::vector<int>");
        v.changed = true;
        v.tag = 7;
        model.setChildren(makeReply({v}, 2), QModelIndex());
        model.setViewMode(model.index(0, 0), 1);

        VariablesResponse *statistics = makeReply({leafSpec("v", "5")});
        Variable *answer = statistics->variableAt(0);
        // The tag links the statistics to their row: it has to equal the 7 given to v above.
        answer->setTag(7);
        // The buckets must exist before the first one is written. Its bounds 1 and 9, with the two
        // texts set below, give the "Range" line.
        answer->summary().resize(ValueSummary::BucketCount);
        answer->summary().bucket(0) = SummaryBucket{1, 9, true, false};
        answer->summary().setTexts(QStringLiteral("1"), QStringLiteral("9"));
        auto counts = std::make_unique<StatisticsResponse>();
        counts->setBaselineText(QStringLiteral("5"));
        // Three of the four values equal the baseline text 5, which gives "3/4 processes equal"
        // and marks the row as differing between processes.
        for (const char *text : {"5", "5", "5", "9"})
            counts->addValueText(QString::fromLatin1(text), 1, false);
        // Hands the counts over to the answer, so they have to be filled before this line.
        answer->setStatistics(std::move(counts));
        QExplicitlySharedDataPointer<VariablesResponse> keep(statistics);
        model.receiveStatistics(statistics);

        // The type is written as it is here. Escaping it for rich text is left to the view's
        // tooltip.
        QCOMPARE(model.data(model.index(0, 0), Qt::ToolTipRole).toString(),
                 QStringLiteral("Type: std::vector<int>\nView Mode: Hexadecimal\nLanguage: C++\nValue changed\n"
                                "Range: from 1 to 9\n3/4 processes equal\nValue: 5"));
        // Processes differ and the value changed: blue wins over green.
        QCOMPARE(model.data(model.index(0, 1), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::darkBlue));
        // Bold comes from the changed value and italic from the differing processes; this row has
        // both.
        const auto style = model.data(model.index(0, 1), Qt::UserRole + 1).value<VariableModel::FontWeightAndStyle>();
        QVERIFY(style.bold && style.italic);
    }
};

CORVETH_TEST_MAIN(TestVariableItem)
#include "tst_variableitem.moc"
