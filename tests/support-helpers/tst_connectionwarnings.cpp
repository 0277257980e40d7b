/*
 * Checks that a test fails when a connection or call by name in it finds nothing, by running this
 * same program again as a child process. The parent sets CONNECTION_WARNINGS_CHILD for the child,
 * and the main function, on seeing it, runs ConnectionWarningsChild in place of
 * TestConnectionWarnings. Each data row names one function of that class, so the names must match
 * its slots exactly. The parent judges the child by its exit code and printed text, which keeps
 * the provoked failures out of its own result.
 */
#include "testmain.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QThread>

// The test programs' main function fails a test whose connection or call by
// name found nothing, unless the test said it expects that warning.
class TestConnectionWarnings : public QObject
{
    Q_OBJECT

private slots:
    void failsTheTestThatGaveIt_data();
    void failsTheTestThatGaveIt();
};

// A form whose slot names a child object that is not there.
class FormWithStraySlot : public QObject
{
    Q_OBJECT

public slots:
    // The name follows Qt's on_<object>_<signal> pattern, so connectSlotsByName looks for a child
    // called missingButton and warns when there is none.
    void on_missingButton_clicked() {}
};

// What the child run executes, one function at a time.
class ConnectionWarningsChild : public QObject
{
    Q_OBJECT

private slots:
    void textConnectionToMissingSlot()
    {
        QObject sender;
        QObject receiver;
        // SIGNAL and SLOT produce strings that Qt looks up at run time, so a wrong name still
        // compiles and shows only as a warning.
        QObject::connect(&sender, SIGNAL(destroyed()), &receiver, SLOT(noSuchSlot()));
    }
    void textConnectionFromMissingSignal()
    {
        QObject sender;
        QObject::connect(&sender, SIGNAL(noSuchSignal()), &sender, SLOT(deleteLater()));
    }
    void callByMissingName()
    {
        QObject object;
        QMetaObject::invokeMethod(&object, "noSuchMethod");
    }
    void callByMissingNameOnAnotherThread()
    {
        QObject object;
        // The warning is given on the new thread while the test function waits on the main one.
        // The thread has to finish before it is deleted and before the object it refers to goes
        // away.
        QThread *thread = QThread::create([&object] { QMetaObject::invokeMethod(&object, "noSuchMethod"); });
        thread->start();
        QVERIFY(thread->wait(TestSupport::scaledTimeout(10000)));
        delete thread;
    }
    void slotByNameWithoutItsObject()
    {
        FormWithStraySlot form;
        QMetaObject::connectSlotsByName(&form);
    }
    void expectedCallByMissingName()
    {
        QObject object;
        // The expectation must be in place before the call that gives the warning.
        TestSupport::expectConnectionWarning(QRegularExpression(QStringLiteral("No such method QObject::noSuchMethod")));
        QVERIFY(!QMetaObject::invokeMethod(&object, "noSuchMethod"));
    }
    void otherWarning() { qWarning("a warning of another kind"); }
    void connectionsThatTake()
    {
        QObject sender;
        QObject receiver;
        QVERIFY(QObject::connect(&sender, SIGNAL(objectNameChanged(QString)), &receiver, SLOT(deleteLater())));
        // Only posts a deletion. The receiver goes out of scope before an event loop runs, and its
        // destructor removes the pending event.
        QVERIFY(QMetaObject::invokeMethod(&receiver, "deleteLater"));
    }
};

void TestConnectionWarnings::failsTheTestThatGaveIt_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing slot") << "textConnectionToMissingSlot" << true
                                  << "QObject::connect: No such slot QObject::noSuchSlot()";
    QTest::newRow("missing signal") << "textConnectionFromMissingSignal" << true
                                    << "QObject::connect: No such signal QObject::noSuchSignal()";
    QTest::newRow("missing method") << "callByMissingName" << true
                                    << "QMetaObject::invokeMethod: No such method QObject::noSuchMethod()";
    QTest::newRow("slot by name without its object")
        << "slotByNameWithoutItsObject" << true
        << "QMetaObject::connectSlotsByName: No matching signal for on_missingButton_clicked()";
    // The expected text is not Qt's warning but the report on warnings from other threads, which
    // names no test function.
    QTest::newRow("another thread") << "callByMissingNameOnAnotherThread" << true
                                    << "outside the main thread found nothing";
    QTest::newRow("expected") << "expectedCallByMissingName" << false << QString();
    QTest::newRow("other warning") << "otherWarning" << false << "a warning of another kind";
    QTest::newRow("connections that take") << "connectionsThatTake" << false << QString();
}

void TestConnectionWarnings::failsTheTestThatGaveIt()
{
    QFETCH(QString, function);
    QFETCH(bool, fails);
    QFETCH(QString, message);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CONNECTION_WARNINGS_CHILD"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    // Merged so that one search covers both the test log and anything written to standard error.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), TestSupport::selfArguments({function}));
    QVERIFY(child.waitForFinished(TestSupport::scaledTimeout(60000)));
    const QString output = QString::fromLocal8Bit(child.readAll());
    // Tells a crash from a failed test; a crash could also give a nonzero exit code and pass for
    // the expected failure.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2((child.exitCode() != 0) == fails, qPrintable(output));
    QVERIFY2(output.contains(message), qPrintable(output));
    // A warning given on the main thread fails the function that gave it.
    if (fails && function != QLatin1String("callByMissingNameOnAnotherThread"))
        QVERIFY2(output.contains(QStringLiteral("FAIL!  : ConnectionWarningsChild::%1()").arg(function)),
                 qPrintable(output));
}

// The variable is tested before either test object is made, so a child never runs the parent's
// test and starts no further children.
CORVETH_TEST_REGISTER(TestConnectionWarnings, QCoreApplication app(argc, argv);
                      if (!qEnvironmentVariableIsEmpty("CONNECTION_WARNINGS_CHILD")) {
                          ConnectionWarningsChild child;
                          return TestSupport::execTest(&child, argc, argv);
                      } TestConnectionWarnings tc;
                      QTEST_SET_MAIN_SOURCE_PATH return TestSupport::execTest(&tc, argc, argv);)
#include "tst_connectionwarnings.moc"
