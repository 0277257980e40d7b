// The program-output summary keeps the first lines in its prologue and the
// last ones in its epilogue: what each store holds, and how they are read
// back from the summary's XML.

#include "testmain.h"

#include "gui/iosummary.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

namespace {

// "<io_summary>" holding the given elements, the reader on its start tag.
struct Document
{
    explicit Document(const QString &body)
        : text(QStringLiteral("<io_summary>%1</io_summary>").arg(body)), reader(text)
    {
        // Moves onto the io_summary start tag, so that a store's readXml() meets the child
        // elements next.
        reader.readNextStartElement();
    }
    // Must stay declared before the reader: members are initialised in this order, and the reader
    // is built from the text.
    QString text;
    QXmlStreamReader reader;
};

QString lines(int count)
{
    QString body;
    for (int i = 0; i < count; ++i)
        body += QStringLiteral("<line><text channel=\"stdout\">line %1</text></line>").arg(i);
    return body;
}

// Flattens the store's lines, oldest first, into a list that QCOMPARE can set against literals.
QStringList texts(const IOSummary::Epilogue &store)
{
    QStringList result;
    for (const IOSummary::IOLine &line : store.lines)
        result << line.text;
    return result;
}

} // namespace

class TestIOSummary : public QObject
{
    Q_OBJECT

private slots:
    void capacities_data();
    void capacities();
    void cutting_data();
    void cutting();
    void joining_data();
    void joining();
    void droppedOpenLineIsNotContinued();
    void badAttributes_data();
    void badAttributes();

    void prologueStopsReadingWhenFull()
    {
        IOSummary::Prologue prologue;
        prologue.capacity = 3;
        Document document(lines(5));
        QVERIFY(prologue.readXml(document.reader));
        QCOMPARE(prologue.lines.size(), 3);
        QCOMPARE(prologue.lines.at(2).text, QStringLiteral("line 2"));
        // The rest is left for the next store.
        QVERIFY(document.reader.readNextStartElement());
        QCOMPARE(document.reader.name().toString(), QStringLiteral("line"));
        QVERIFY(prologue.isFull());
        // The reader now stands on a line element. A full store accepts that, returns true and
        // adds nothing.
        QVERIFY(prologue.readXml(document.reader));
        QCOMPARE(prologue.lines.size(), 3);
    }

    // The capacity limits append() but not readXml(): four lines read into a store of capacity 2
    // all stay, and the discarded flag remains unset.
    void epilogueReadsEverythingButDropsWhenAdding()
    {
        IOSummary::Epilogue epilogue;
        epilogue.capacity = 2;
        Document document(lines(4));
        QVERIFY(epilogue.readXml(document.reader));
        QCOMPARE(epilogue.lines.size(), size_t(4));
        QVERIFY(!epilogue.linesDiscarded);
        QVERIFY(!epilogue.isFull());
        epilogue.clear();
        // The third append exceeds the capacity of 2, so "a", the oldest, goes and linesDiscarded
        // is set. The capacity has therefore survived the clear() above.
        for (const char *text : {"a", "b", "c"})
            epilogue.append(1, QLatin1String(text));
        QCOMPARE(texts(epilogue), (QStringList{"b", "c"}));
        QVERIFY(epilogue.linesDiscarded);
        // Clearing resets the flag together with the lines; otherwise an emptied store would still
        // claim a loss.
        epilogue.clear();
        QVERIFY(!epilogue.linesDiscarded);
        QVERIFY(epilogue.lines.empty());
    }

    // The message names both the element found and the one expected, even after a good line has
    // been read.
    void strayElementNamesItself()
    {
        IOSummary::Prologue prologue;
        prologue.capacity = 10;
        Document document(lines(1) + QStringLiteral("<output/>"));
        QString error;
        QVERIFY(!prologue.readXml(document.reader, &error));
        QCOMPARE(error, QStringLiteral("unexpected output start element, expected line start element"));
        Document again(QStringLiteral("<output/>"));
        // A string that already holds a message is left as it is, though the call still returns
        // false.
        QString kept = QStringLiteral("earlier");
        QVERIFY(!prologue.readXml(again.reader, &kept));
        QCOMPARE(kept, QStringLiteral("earlier"));
    }

    void emptyStoreWritesNothingAndSummaryRoundTrips()
    {
        QString written;
        QXmlStreamWriter writer(&written);
        // An empty store must not even write an enclosing element, so the same string can be used
        // for the round trip below.
        IOSummary::Prologue empty;
        empty.writeXml(writer);
        QCOMPARE(written, QString());

        // The variable is needed only while the summary is constructed. It is unset again at once,
        // and the limit of 20, ten lines for each end, still applies to the lines added later.
        qputenv("KYR_KEEP_OUTPUT_LINES", "20");
        IOSummary summary;
        qunsetenv("KYR_KEEP_OUTPUT_LINES");
        // Of 25 lines, 0 to 9 fill the prologue and 15 to 24 remain in the epilogue; 10 to 14 are
        // dropped. Odd lines go to channel 2, so that a mix-up of channels would show after
        // copying or reading back.
        for (int i = 0; i < 25; ++i)
            summary.addText(QStringLiteral("out %1\n").arg(i), i % 2 ? 2 : 1);
        QCOMPARE(summary.firstLines().size(), 10);
        QCOMPARE(summary.lastLines().first(), QStringLiteral("out 15"));
        QVERIFY(summary.epilogue().linesDiscarded);
        const IOSummary copy = summary;
        QVERIFY(copy == summary);
        QCOMPARE(copy.lastChannels(), summary.lastChannels());

        // The caller supplies the enclosing element; writeXml() only fills it. Nothing may be
        // written between the two, because attributes can be added only directly after the start
        // tag.
        writer.writeStartElement(QStringLiteral("io_summary"));
        summary.writeXml(writer);
        writer.writeEndElement();
        QXmlStreamReader reader(written);
        reader.readNextStartElement();
        IOSummary read;
        QString error;
        QVERIFY2(read.readXml(reader, &error), qPrintable(error));
        QCOMPARE(read.firstLines(), summary.firstLines());
        QCOMPARE(read.lastLines(), summary.lastLines());
        QCOMPARE(read.lastChannels(), summary.lastChannels());
        QVERIFY(read.epilogue().linesDiscarded);
        QVERIFY(!read.truncationNotice().text.isEmpty());
        // The reading summary was constructed with the variable unset, which alone would give 500
        // and 500. The tens must therefore come from the XML.
        QCOMPARE(read.prologueCapacity(), 10);
        QCOMPARE(read.epilogueCapacity(), quint64(10));
    }
};

namespace {

// A summary made under the given switches (null: unset).
IOSummary summaryWith(const char *lines, const char *length = nullptr)
{
    // A null argument removes the variable, so that a value inherited from the surrounding
    // environment can't alter the expected defaults.
    lines ? qputenv("KYR_KEEP_OUTPUT_LINES", lines) : qunsetenv("KYR_KEEP_OUTPUT_LINES");
    length ? qputenv("KYR_KEEP_OUTPUT_LINE_LENGTH", length) : qunsetenv("KYR_KEEP_OUTPUT_LINE_LENGTH");
    IOSummary summary;
    // The variables are removed, not put back to earlier values, so later tests start without
    // them. The summary has taken its limits during construction.
    qunsetenv("KYR_KEEP_OUTPUT_LINES");
    qunsetenv("KYR_KEEP_OUTPUT_LINE_LENGTH");
    return summary;
}

} // namespace

// The switch's number of lines, half for each end, and what 60 lines of
// output leave.
void TestIOSummary::capacities_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("keptFirst");
    QTest::addColumn<int>("keptLast");

    // The default is 500 lines for each end, so all 60 fit into the prologue and the epilogue
    // stays empty. A value that isn't wholly a number counts as unset.
    QTest::newRow("unset") << QByteArray() << 500 << 500 << 60 << 0;
    QTest::newRow("not a number") << QByteArray("12x") << 500 << 500 << 60 << 0;
    QTest::newRow("10") << QByteArray("10") << 5 << 5 << 5 << 5;
    // The odd line goes to the end: 5 first and 11 - 5 = 6 last.
    QTest::newRow("11") << QByteArray("11") << 5 << 6 << 5 << 6;
    // Half of 1 rounds down to 0, yet the prologue then holds 24 lines. The epilogue gets the one
    // line asked for.
    QTest::newRow("1") << QByteArray("1") << 24 << 1 << 24 << 1;
    // An epilogue capacity of 0 means no limit, not an empty store: after the first 24 lines the
    // other 60 - 24 = 36 are all kept.
    QTest::newRow("0 keeps everything") << QByteArray("0") << 24 << 0 << 24 << 36;
    QTest::newRow("negative keeps everything") << QByteArray("-4") << 24 << 0 << 24 << 36;
}

void TestIOSummary::capacities()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, keptFirst);
    QFETCH(int, keptLast);

    // The null check is needed because constData() of a null QByteArray still returns a valid
    // pointer to an empty string, which would set the variable instead of unsetting it.
    IOSummary summary = summaryWith(lines.isNull() ? nullptr : lines.constData());
    QCOMPARE(summary.prologueCapacity(), first);
    QCOMPARE(summary.epilogueCapacity(), quint64(last));
    QString all;
    for (int i = 0; i < 60; ++i) {
        summary.addText(QStringLiteral("line %1\n").arg(i), 1);
        all += QStringLiteral("line %1\n").arg(i);
    }
    // The same output in one text leaves the same lines.
    IOSummary whole = summaryWith(lines.isNull() ? nullptr : lines.constData());
    whole.addText(all.left(7), 1);
    whole.addText(all.mid(7), 1);
    QVERIFY(whole == summary);
    QCOMPARE(summary.firstLines().size(), keptFirst);
    QCOMPARE(summary.lastLines().size(), keptLast);
    if (keptLast > 0)
        QCOMPARE(summary.lastLines().last(), QStringLiteral("line 59"));
    // Fewer than 60 lines kept means a loss: 5 + 5 = 10 sets the flag, 24 + 36 = 60 doesn't.
    const bool dropped = keptFirst + keptLast < 60;
    QCOMPARE(summary.epilogue().linesDiscarded, dropped);
    // The notice has channel 3 even when nothing was dropped; an empty text is what tells that
    // there is nothing to show.
    const IOSummary::IOLine notice = summary.truncationNotice();
    QCOMPARE(notice.channel, 3);
    if (!dropped) {
        QVERIFY(notice.text.isEmpty());
        return;
    }
    const QStringList noticeLines = notice.text.split(QLatin1Char('\n'));
    QCOMPARE(noticeLines.size(), 5);
    QCOMPARE(noticeLines.first(), QString(76, QLatin1Char('-')));
    // The notice quotes the capacities, which equal the numbers of lines kept whenever something
    // has been dropped.
    QCOMPARE(noticeLines.at(1), QStringLiteral("Program output has been limited to the first %1 and last %2 lines.")
                                    .arg(first)
                                    .arg(last));
    QCOMPARE(noticeLines.at(3),
             QStringLiteral("MORVANE_KEEP_OUTPUT_LINES. Setting this to 0 will disable limiting."));
}

void TestIOSummary::cutting_data()
{
    QTest::addColumn<QByteArray>("length");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("stored");

    const QString thirty = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123");
    // The limit includes the four characters of " ...", so 10 - 4 = 6 characters of the line
    // remain.
    QTest::newRow("cut to 10") << QByteArray("10") << thirty << QStringLiteral("abcdef ...");
    QTest::newRow("exactly 10") << QByteArray("10") << thirty.left(10) << thirty.left(10);
    // No room is left for the line itself, but the mark is stored whole, so the result is one
    // character longer than the limit of 3.
    QTest::newRow("limit below 4") << QByteArray("3") << thirty << QStringLiteral(" ...");
    QTest::newRow("0 does not cut") << QByteArray("0") << thirty << thirty;
    // Without the variable the limit is 2048, which leaves 2048 - 4 = 2044 characters before the
    // mark.
    QTest::newRow("default 2048") << QByteArray() << QString(3000, QLatin1Char('x'))
                                  << QString(2044, QLatin1Char('x')) + QStringLiteral(" ...");
}

void TestIOSummary::cutting()
{
    QFETCH(QByteArray, length);
    QFETCH(QString, line);
    QFETCH(QString, stored);

    IOSummary summary = summaryWith(nullptr, length.isNull() ? nullptr : length.constData());
    // The line feed ends the line and doesn't count towards its length; otherwise the row with
    // exactly 10 characters would be cut.
    summary.addText(line + QLatin1Char('\n'), 1);
    QCOMPARE(summary.firstLines(), QStringList{stored});
}

// Texts in order (channel, text) and the lines they leave.
void TestIOSummary::joining_data()
{
    QTest::addColumn<QList<int>>("channels");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("lineChannels");

    // "ab" has no line feed and stays open, so "c" is added to it; "de" then starts a line of its
    // own.
    QTest::newRow("continued by its own channel") << QList<int>{1, 1} << QStringList{"ab", "c\nde\n"}
                                                  << QStringList{"abc", "de"} << QList<int>{1, 1};
    // Each channel has its own open line. "b" joins "a" in its old place, ahead of "x", although
    // "x" was stored in between.
    QTest::newRow("another channel in between") << QList<int>{1, 2, 1} << QStringList{"a", "x\n", "b\n"}
                                                << QStringList{"ab", "x"} << QList<int>{1, 2};
    QTest::newRow("continued across three texts") << QList<int>{1, 1, 1} << QStringList{"a", "b", "c\n"}
                                                  << QStringList{"abc"} << QList<int>{1};
    // The lone line feed only closes "a". It must not leave an empty line behind, and "b" can no
    // longer join.
    QTest::newRow("a line feed finishes the open line") << QList<int>{1, 1, 1} << QStringList{"a", "\n", "b\n"}
                                                        << QStringList{"a", "b"} << QList<int>{1, 1};
    // An empty text neither closes the open line nor adds one, so "in" and "put" still meet.
    QTest::newRow("empty text changes nothing") << QList<int>{0, 0, 0} << QStringList{"in", "", "put\n"}
                                                << QStringList{"input"} << QList<int>{0};
    // With no line open, each line feed stands for an empty line that is stored.
    QTest::newRow("empty lines kept") << QList<int>{3} << QStringList{"\n\nend\n"} << QStringList{"", "", "end"}
                                      << QList<int>{3, 3, 3};
}

void TestIOSummary::joining()
{
    QFETCH(QList<int>, channels);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, lineChannels);

    // The default limits put all these lines into the prologue, so firstLines() shows the complete
    // result.
    IOSummary summary = summaryWith(nullptr);
    for (int i = 0; i < texts.size(); ++i)
        summary.addText(texts.at(i), channels.at(i));
    QCOMPARE(summary.firstLines(), lines);
    QCOMPARE(summary.firstChannels(), lineChannels);
    // A copy continues its own open lines.
    IOSummary copy = summary;
    copy.addText(QStringLiteral("+"), 1);
    // Read from the original, not the copy: the "+" must not reach it through anything the two
    // might share.
    QCOMPARE(summary.firstLines(), lines);
}

// The epilogue lets go of a line still open: its continuation starts a new
// line instead of reaching the dropped one.
void TestIOSummary::droppedOpenLineIsNotContinued()
{
    // Four lines make two for each end. "a" and "b" fill the prologue, so the open line lands in
    // the epilogue, where it can be dropped.
    IOSummary summary = summaryWith("4");
    summary.addText(QStringLiteral("a\nb\n"), 1);
    summary.addText(QStringLiteral("open"), 1);
    summary.addText(QStringLiteral("other\n"), 2);
    QCOMPARE(summary.lastLines(), (QStringList{"open", "other"}));
    // The epilogue holds two lines, so "third" pushes out "open" while channel 1 has not finished
    // it.
    summary.addText(QStringLiteral("third\n"), 2);
    QCOMPARE(summary.lastLines(), (QStringList{"other", "third"}));
    // Channel 1 no longer has a line to continue. " more" becomes a new line with its leading
    // blank intact, and pushes out "other" in turn.
    summary.addText(QStringLiteral(" more\n"), 1);
    QCOMPARE(summary.lastLines(), (QStringList{"third", " more"}));
}

void TestIOSummary::badAttributes_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("error");

    QTest::newRow("capacity not a number")
        << "prologueMaxLines=\"12x\"" << "unable to read attribute 'prologueMaxLines'. Expected unsigned integer";
    // A minus sign is refused because the attribute is read as unsigned, unlike the environment
    // variable, where a negative number means no limit.
    QTest::newRow("negative capacity")
        << "epilogueMaxLines=\"-1\"" << "unable to read attribute 'epilogueMaxLines'. Expected unsigned integer";
    QTest::newRow("flag not a boolean")
        << "linesDiscarded=\"yes\"" << "unexpected value 'yes' for attribute 'linesDiscarded'. Expected 'true' or 'false'";
}

void TestIOSummary::badAttributes()
{
    QFETCH(QString, attributes);
    QFETCH(QString, error);

    // The one line inside is valid, so only the attribute can make reading fail. Passing both
    // strings in one arg() call keeps a "%2" in the first from being replaced.
    const QString text = QStringLiteral("<io_summary %1>%2</io_summary>").arg(attributes, lines(1));
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    IOSummary summary;
    QString message;
    QVERIFY(!summary.readXml(reader, &message));
    QCOMPARE(message, error);
}

CORVETH_TEST_GUILESS_MAIN(TestIOSummary)
#include "tst_iosummary.moc"
