// The synthetic "init succeeded" reply the launch side writes from the
// backend's process-table file: its text is the one the front end has
// always been sent (recorded in tests/fixtures/launch-side), and the
// system model reads it without losing the debugger's features.

#include "launch/proctablereply.h"
#include "testmain.h"
#include "testsupport.h"

#include <QXmlStreamReader>
#include <QtTest>

namespace {

// The text as elements, attributes (sorted: the writer's attribute order
// is not fixed) and non-blank character data, one token a line.
QString canonicalXml(const QString &text)
{
    QStringList tokens;
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            QStringList attributes;
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                attributes << attribute.name().toString() + QStringLiteral("=\"") + attribute.value().toString()
                        + QLatin1Char('"');
            attributes.sort();
            tokens << QLatin1Char('<') + reader.name().toString() + QLatin1Char(' ') + attributes.join(QLatin1Char(' '))
                    + QLatin1Char('>');
            break;
        }
        case QXmlStreamReader::EndElement:
            tokens << QStringLiteral("</") + reader.name().toString() + QLatin1Char('>');
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace())
                tokens << reader.text().toString();
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        tokens << QStringLiteral("error: ") + reader.errorString();
    return tokens.join(QLatin1Char('\n'));
}

} // namespace

class TestProcTableReply : public QObject
{
    Q_OBJECT

private slots:
    void theWrittenTextIsUnchanged_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two processes") << TestSupport::fixtureText(QStringLiteral("launch-side/proctable-two.txt"))
                                       << QStringLiteral("launch-side/proctable-reply-two.xml");
        QTest::newRow("empty table") << QStringLiteral("0\n") << QStringLiteral("launch-side/proctable-reply-empty.xml");
        // A record cut short ends the table where it is.
        QTest::newRow("short record") << QStringLiteral("3\n4711 node1 /opt/app/bin/solver\n4712 node2 /opt/app/bin/solver\n")
                                      << QStringLiteral("launch-side/proctable-reply-two.xml");
    }
    void theWrittenTextIsUnchanged()
    {
        QFETCH(QString, table);
        QFETCH(QString, expected);
        QTextStream stream(&table);
        const std::unique_ptr<InitSucceededResponse> reply = launch::internal::procTableReply(stream);
        const QString text = reply->toString();
        QCOMPARE(canonicalXml(text), canonicalXml(TestSupport::fixtureText(expected)));
    }

    void theReaderKeepsEveryFeature()
    {
        QString table = QStringLiteral("1\n4711 node1 /opt/app/bin/solver\n");
        QTextStream stream(&table);
        InitSucceededResponse read;
        QVERIFY(read.parse(launch::internal::procTableReply(stream)->toString()));
        // No "debugger features" parameter: every feature still counts.
        QVERIFY(!read.hasDebuggerFeatures());
        QVERIFY(read.isMpiStarter());
        QCOMPARE(read.procTableCount(), 1);
        QCOMPARE(read.executable(), QStringLiteral("/opt/app/bin/solver"));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestProcTableReply)
#include "tst_proctablereply.moc"
