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
        reader.readNextStartElement();
    }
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

QStringList texts(const IOSummary::Epilogue &store)
{
    QStringList result;
    for (const IOSummary::VIOLine &line : store.lines)
        result << line.text;
    return result;
}

} // namespace

class TestIOSummary : public QObject
{
    Q_OBJECT

private slots:
    void prologueStopsReadingWhenFull()
    {
        IOSummary::Prologue prologue;
        prologue.limit = 3;
        Document document(lines(5));
        QVERIFY(prologue.readXml(document.reader));
        QCOMPARE(prologue.lines.size(), 3);
        QCOMPARE(prologue.lines.at(2).text, QStringLiteral("line 2"));
        // The rest is left for the next store.
        QVERIFY(document.reader.readNextStartElement());
        QCOMPARE(document.reader.name().toString(), QStringLiteral("line"));
        QVERIFY(prologue.isFull());
        QVERIFY(prologue.readXml(document.reader));
        QCOMPARE(prologue.lines.size(), 3);
    }

    void epilogueReadsEverythingButDropsWhenAdding()
    {
        IOSummary::Epilogue epilogue;
        epilogue.limit = 2;
        Document document(lines(4));
        QVERIFY(epilogue.readXml(document.reader));
        QCOMPARE(epilogue.lines.size(), size_t(4));
        QVERIFY(!epilogue.linesDiscarded);
        QVERIFY(!epilogue.isFull());
        epilogue.clear();
        for (const char *text : {"a", "b", "c"})
            epilogue.add(1, QLatin1String(text));
        QCOMPARE(texts(epilogue), (QStringList{"b", "c"}));
        QVERIFY(epilogue.linesDiscarded);
        epilogue.clear();
        QVERIFY(!epilogue.linesDiscarded);
        QVERIFY(epilogue.lines.empty());
    }

    void strayElementNamesItself()
    {
        IOSummary::Prologue prologue;
        prologue.limit = 10;
        Document document(lines(1) + QStringLiteral("<output/>"));
        QString error;
        QVERIFY(!prologue.readXml(document.reader, &error));
        QCOMPARE(error, QStringLiteral("unexpected output start element, expected line start element"));
        Document again(QStringLiteral("<output/>"));
        QString kept = QStringLiteral("earlier");
        QVERIFY(!prologue.readXml(again.reader, &kept));
        QCOMPARE(kept, QStringLiteral("earlier"));
    }

    void emptyStoreWritesNothingAndSummaryRoundTrips()
    {
        QString written;
        QXmlStreamWriter writer(&written);
        IOSummary::Prologue empty;
        empty.writeXml(writer);
        QCOMPARE(written, QString());

        IOSummary summary;
        for (int i = 0; i < 25; ++i)
            summary.append(QStringLiteral("out %1\n").arg(i), i % 2 ? 2 : 1);
        QCOMPARE(summary.firstLines().size(), IOSummary::headLines);
        QCOMPARE(summary.lastLines().first(), QStringLiteral("out 15"));
        QVERIFY(summary.epilogue().linesDiscarded);
        const IOSummary copy = summary;
        QVERIFY(copy == summary);
        QCOMPARE(copy.lastChannels(), summary.lastChannels());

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
        QVERIFY(!read.limitNote().isEmpty());
    }
};

CORVETH_TEST_GUILESS_MAIN(TestIOSummary)
#include "tst_iosummary.moc"
