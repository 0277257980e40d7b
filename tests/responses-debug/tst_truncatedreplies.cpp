// Every recorded reply of the reply tests, cut short at every length: the
// factory either builds nothing or a reply that writes itself and reads
// back, never crashes on the way, and builds a reply from the whole text
// of a whole reply.

#include "messagecapture.h"
#include "protocol/replies/response.h"
#include "protocol/replies/responsefactory.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QExplicitlySharedDataPointer>
#include <QTest>

class TestTruncatedReplies : public QObject
{
    Q_OBJECT

private slots:
    void everyPrefix_data();
    void everyPrefix();
};

void TestTruncatedReplies::everyPrefix_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("whole");
    const QStringList folders = {QStringLiteral("responses"),       QStringLiteral("responses-core"),
                                 QStringLiteral("responses-data"),  QStringLiteral("responses-debug"),
                                 QStringLiteral("responses-events"), QStringLiteral("responses-values")};
    for (const QString &folder : folders) {
        const QDir dir(TestSupport::fixturePath(folder));
        const QStringList names = dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
        QVERIFY2(!names.isEmpty(), qPrintable(folder));
        for (const QString &name : names) {
            const QString fixture = folder + QLatin1Char('/') + name;
            // Some fixtures are cut short on purpose; one holds commands.
            const bool whole = !name.contains(QLatin1String("truncated")) && name != QLatin1String("recorded_commands.xml");
            QTest::newRow(qPrintable(fixture)) << fixture << whole;
        }
    }
}

void TestTruncatedReplies::everyPrefix()
{
    QFETCH(QString, fixture);
    QFETCH(bool, whole);
    const QString text = TestSupport::fixtureText(fixture);
    QVERIFY(!text.isEmpty());
    // The readers warn about what they refuse; that is not looked at here.
    DataMessageCapture quiet;
    bool wholeMade = false;
    for (int length = 0; length <= text.size(); ++length) {
        const QExplicitlySharedDataPointer<Response> reply(ResponseFactory::createResponse(text.left(length)));
        if (!reply)
            continue;
        if (length == text.size())
            wholeMade = true;
        const QExplicitlySharedDataPointer<Response> again(ResponseFactory::createResponse(reply->toString()));
        QVERIFY2(again, qPrintable(QStringLiteral("cut at %1").arg(length)));
    }
    QCOMPARE(wholeMade, whole);
}

CORVETH_TEST_GUILESS_MAIN(TestTruncatedReplies)
#include "tst_truncatedreplies.moc"
