// Source positions as text: file positions with escaped colons and
// backslashes, function names, each failure state, the text form written
// back and the debug-stream form.

#include "gui/positionstring.h"
#include "testmain.h"

#include <QtTest>

// Feeds texts to the PositionString constructor and compares the state, the position fields and
// the text written back, then checks the escaping helpers, state names and debug output
// separately. Qt Test pairs readsPositions with readsPositions_data by name and runs it once per
// row. QFETCH looks a column up by its name, so a new column has to appear in both functions. The
// slots share no state, so their order does not matter.
class TestPositionString : public QObject
{
    Q_OBJECT

private slots:
    void readsPositions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("written");
        using P = PositionString;
        // A position without a column reads as column 0, while functions and failed texts leave
        // line and column at -1.
        QTest::newRow("file and line") << "main.c:12" << int(P::OK) << "" << "main.c" << 12 << 0 << "main.c:12";
        QTest::newRow("escaped file with column") << "C\\:\\\\src\\\\a.c:5:3" << int(P::OK) << "" << "C:\\src\\a.c"
                                                  << 5 << 3 << "C\\:\\\\src\\\\a.c:5:3";
        QTest::newRow("function") << "main.c" << int(P::OK) << "main.c" << "" << -1 << -1 << "main.c";
        // An unescaped double colon makes the whole text a function name, so the trailing ":3" is
        // not taken as a line number.
        QTest::newRow("scoped function") << "ns::f:3" << int(P::OK) << "ns::f:3" << "" << -1 << -1 << "ns::f:3";
        QTest::newRow("escaped double colon is a file") << "a\\::3" << int(P::OK) << "" << "a:" << 3 << 0
                                                        << "a\\::3";
        // From here on the rows fail. No part that did read is kept, not even file "a.c" in
        // "a.c:x", and the input comes back unchanged as the written text.
        QTest::newRow("no file") << ":12" << int(P::INVALID_FILENAME) << "" << "" << -1 << -1 << ":12";
        QTest::newRow("bad line") << "a.c:x" << int(P::INVALID_LINE_NUMBER) << "" << "" << -1 << -1 << "a.c:x";
        QTest::newRow("bad column") << "a.c:1:y" << int(P::INVALID_COLUMN_NUMBER) << "" << "" << -1 << -1
                                    << "a.c:1:y";
        QTest::newRow("four fields") << "a.c:1:2:3" << int(P::TOO_MANY_PARTS) << "" << "" << -1 << -1
                                     << "a.c:1:2:3";
        // Like "main.c" above this is a single field, but the escaped colon in it makes it a
        // position with too few parts and not a function name.
        QTest::newRow("one escaped field") << "a\\:b" << int(P::TOO_FEW_PARTS) << "" << "" << -1 << -1 << "a\\:b";
        QTest::newRow("empty line") << "a.c:" << int(P::INVALID_LINE_NUMBER) << "" << "" << -1 << -1 << "a.c:";
    }
    void readsPositions()
    {
        QFETCH(QString, text);
        QFETCH(int, state);
        QFETCH(QString, function);
        QFETCH(QString, file);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, written);
        const PositionString position(text);
        QCOMPARE(int(position.state()), state);
        QCOMPARE(position.isValid(), state == PositionString::OK);
        QCOMPARE(position.position().function, function);
        QCOMPARE(position.position().file.filePath(), file);
        QCOMPARE(position.position().line, line);
        QCOMPARE(position.position().column, column);
        // Both 0 (column left out) and -1 (no file position) count as having no column.
        QCOMPARE(position.hasColumn(), column > 0);
        QCOMPARE(position.toString(), written);
    }

    void escapedFieldsKeepEmptyOnesAndRoundTrip()
    {
        // The null string in the middle must survive as an empty field: dropping it would join to
        // "a:b" and split into two fields.
        const QStringList fields{QStringLiteral("a"), QString(), QStringLiteral("b")};
        QCOMPARE(joinEscaped(fields), QStringLiteral("a::b"));
        QCOMPARE(splitEscaped(QStringLiteral("a::b")), fields);
        QCOMPARE(joinEscaped({QStringLiteral("c:\\x")}), QStringLiteral("c\\:\\\\x"));
        QCOMPARE(splitEscaped(QStringLiteral("c\\:\\\\x")), QStringList{QStringLiteral("c:\\x")});
        // An even run of backslashes before a colon leaves it a separator.
        QCOMPARE(splitEscaped(QStringLiteral("d\\\\:1")), (QStringList{QStringLiteral("d\\"), QStringLiteral("1")}));
    }

    void stateNamesAndDebugText()
    {
        QCOMPARE(PositionString(QStringLiteral(":1")).stateName(), QStringLiteral("INVALID_FILENAME"));
        // An unnamed value that the enum can still hold (its values fit in
        // three bits).
        QCOMPARE(PositionString::stateName(PositionString::State(7)), QStringLiteral("(Unknown state)"));

        QString text;
        QDebug(&text) << PositionString(QStringLiteral("a.c:1:2:3"));
        QCOMPARE(text, QStringLiteral("PositionString (valid = No, state = TOO_MANY_PARTS, string = \"a.c:1:2:3\") "));
        // The stream appends to the string, so the first output has to go before the second is
        // compared.
        text.clear();
        PositionString valid(QStringLiteral("main.c:12"));
        // A column set after parsing must show up in the string form too: "main.c:12" is printed
        // as "main.c:12:4".
        valid.setColumn(4);
        QDebug(&text) << valid;
        QCOMPARE(text, QStringLiteral("PositionString (valid = Yes, string = \"main.c:12:4\", function = \"\", "
                                      "file name = \"main.c\", line number = 12, column number = 4) "));
    }
};

CORVETH_TEST_MAIN(TestPositionString)
#include "tst_positionstring.moc"
