#include "remote/reverseconnectrequestready.h"
#include "testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestReverseConnectReady : public QObject
{
    Q_OBJECT

private slots:
    void defaultRecord()
    {
        ReverseConnectRequestReady record;
        QVERIFY(record.fileName().isEmpty());
        QVERIFY(record.target().hostNames.isEmpty());
        QCOMPARE(record.target().port, quint16(0));
        QVERIFY(record.target().text.isEmpty());
        QVERIFY(!record.target().isValid());
        QCOMPARE(record.state(), 0);
    }

    void targetValuesAndCopies()
    {
        ReverseConnectRequestReady record;
        record.target().hostNames = QStringList{ "front", "front.example.org" };
        record.target().port = 4201;
        record.target().text = "cookie";
        QVERIFY(record.target().isValid());
        QCOMPARE(record.target().toString(), QString("front:4201"));
        QCOMPARE(record.target().toArguments(), (QStringList{ "tcp", "front", "front.example.org", "4201" }));

        ReverseConnectRequestReady copy;
        copy = record;
        QCOMPARE(copy.target().hostNames, record.target().hostNames);
        QCOMPARE(copy.target().port, quint16(4201));
        QCOMPARE(copy.target().text, QString("cookie"));

        // A port without a host, or a host without a port, is not a target.
        ConnectionTarget portOnly;
        portOnly.port = 1;
        QVERIFY(!portOnly.isValid());
        ConnectionTarget hostOnly;
        hostOnly.hostNames << "h";
        QVERIFY(!hostOnly.isValid());
    }

    // Removing, overwriting or destroying records deletes no file, even in
    // the working directory where a file of an empty name would resolve.
    void touchesNoFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        QFile witness(dir.filePath("witness"));
        QVERIFY(witness.open(QIODevice::WriteOnly));
        witness.close();
        {
            ReverseConnectRequestReady record;
            record.target().port = 4201;
            record.removeFile();
            record = ReverseConnectRequestReady();
            record.removeFile();
        }
        QDir::setCurrent(previous);
        QVERIFY(QFile::exists(dir.filePath("witness")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{ "witness" });
    }
};

CORVETH_TEST_GUILESS_MAIN(TestReverseConnectReady)
#include "tst_reverseconnectready.moc"
