// Every recorded reply of this folder cut short at every length: the
// factory either builds nothing or a reply that writes itself and reads
// back, and never crashes on the way.

#include "debugfixtures.h"
#include "messagecapture.h"
#include "testmain.h"

#include <QDir>
#include <QTest>

class TestTruncatedReplies : public QObject
{
    Q_OBJECT

private slots:
    void everyPrefix();
};

void TestTruncatedReplies::everyPrefix()
{
    const QDir folder(QString::fromLocal8Bit(qgetenv("CORVETH_SOURCE_DIR")) + QStringLiteral("/tests/fixtures/responses-debug"));
    const QStringList names = folder.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    QVERIFY(names.size() > 20);
    DataMessageCapture quiet;
    int built = 0;
    for (const QString &name : names) {
        const QString text = DebugFixtures::debugFixtureText(qPrintable(name));
        QVERIFY2(!text.isEmpty(), qPrintable(name));
        for (int length = 0; length <= text.size(); ++length) {
            const QExplicitlySharedDataPointer<Response> reply(ResponseFactory::createResponse(text.left(length)));
            if (!reply)
                continue;
            ++built;
            const QExplicitlySharedDataPointer<Response> again(ResponseFactory::createResponse(reply->toString()));
            QVERIFY2(again, qPrintable(QStringLiteral("%1 cut at %2").arg(name).arg(length)));
        }
    }
    QVERIFY(built > 0);
}

CORVETH_TEST_GUILESS_MAIN(TestTruncatedReplies)
#include "tst_truncatedreplies.moc"
