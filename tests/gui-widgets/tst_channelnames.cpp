// The names of the program's input and output channels, and lists packed
// into one colon-separated text with escapes, read back as written.

#include "gui/channelnames.h"
#include "gui/positionstring.h"
#include "testmain.h"

#include <QtTest>

class TestChannelNames : public QObject
{
    Q_OBJECT

private slots:
    void channelNamesRoundTrip()
    {
        const QList<OutputChannel> channels{OutputChannel::Stdin, OutputChannel::Stdout, OutputChannel::Stderr,
                                            OutputChannel::Tool};
        const QStringList names{"stdin", "stdout", "stderr", "morvane"};
        for (int i = 0; i < channels.size(); ++i) {
            QCOMPARE(channelName(channels.at(i)), names.at(i));
            QCOMPARE(channelFromName(names.at(i)), channels.at(i));
        }
        QCOMPARE(channelName(OutputChannel(7)), QString());
        // Unknown names, other letter case and the empty text are output.
        for (const QString &name : {QStringLiteral("STDERR"), QStringLiteral("stdin "), QString()})
            QCOMPARE(channelFromName(name), OutputChannel::Stdout);
    }

    void escapedListsRoundTrip_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("joined");
        QTest::newRow("empty items") << QStringList{"a", "", "b"} << "a::b";
        QTest::newRow("colon and backslash in an item") << QStringList{"c:\\x"} << "c\\:\\\\x";
        QTest::newRow("backslash ending an item") << QStringList{"a\\", "b"} << "a\\\\:b";
        QTest::newRow("escaped colon ending an item") << QStringList{"a:", ":b", "\\:"}
                                                      << "a\\::\\:b:\\\\\\:";
        QTest::newRow("one empty item") << QStringList{""} << "";
        QTest::newRow("last item empty") << QStringList{"a", ""} << "a:";
    }

    void escapedListsRoundTrip()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, joined);
        QCOMPARE(joinEscaped(items), joined);
        QCOMPARE(splitEscaped(joined), items);
    }

    void unescapesAnyCharacter()
    {
        // A backslash takes the next character as it is; a lone one at the
        // end stays.
        QCOMPARE(splitEscaped(QStringLiteral("\\a\\b:c\\")), (QStringList{"ab", "c\\"}));
    }
};

CORVETH_TEST_APPLESS_MAIN(TestChannelNames)
#include "tst_channelnames.moc"
