// Every recorded reply of these tests, cut short at every length, goes
// through the reply factory and, when something reads, is written and read
// again: bad input gives an empty reply or none, never a crash.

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
    const QDir folder(TestSupport::fixturePath(QStringLiteral("responses-values")));
    const QStringList names = folder.entryList({ QStringLiteral("*.xml") }, QDir::Files, QDir::Name);
    QVERIFY(!names.isEmpty());
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
}

void TestTruncatedReplies::everyPrefix()
{
    QFETCH(QString, fixture);
    const QString text = TestSupport::fixtureText(QStringLiteral("responses-values/") + fixture);
    QVERIFY(!text.isEmpty());
    // The readers warn about what they refuse; that is not looked at here.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    bool wholeMade = false;
    for (int length = 0; length <= text.size(); ++length) {
        const QExplicitlySharedDataPointer<Response> reply(ResponseFactory::createResponse(text.left(length)));
        if (length == text.size())
            wholeMade = bool(reply);
        if (!reply || reply->isEmpty())
            continue;
        const QExplicitlySharedDataPointer<Response> again(ResponseFactory::createResponse(reply->toString()));
        if (again)
            again->toString();
    }
    qInstallMessageHandler(previous);
    // The whole text makes a reply (an empty one for the refused bodies).
    QVERIFY(wholeMade);
}

CORVETH_TEST_GUILESS_MAIN(TestTruncatedReplies)
#include "tst_truncatedreplies.moc"
