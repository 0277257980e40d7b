/*
 * Checks how an emitted Qt signal becomes bytes. A test emits on an Emitter, the SignalMarshaller
 * attached to that object and signal emits signalMarshalled with the encoded emission, and a spy
 * or lambda keeps the bytes. readEmission then decodes them as a 32-bit id, the signature and a
 * list of variants, which is the layout the tests hold the marshaller to. The later tests cover
 * which signals forObject picks, and emission from a second thread.
 */
#include <QDataStream>
#include <QSignalSpy>
#include <QTest>

#include "portal/portaltags.h"
#include "portal/signalmarshaller.h"
#include "testmain.h"

// Deliberately neither declared nor registered as a metatype, so Qt has no type id from which to
// build a variant of it.
struct OpaqueThing {
    int value = 0;
};

// Five signals, one of them marked NO_RPC; forObject is expected to give marshallers for the other
// four. Adding a signal here changes that count in the test below.
class Emitter : public QObject
{
    Q_OBJECT
signals:
    void plain();
    void testSignal3(const QString &text, int a, int b, int c, char mark);
    void opaque(int before, const OpaqueThing &thing, const QString &after);
    NO_RPC void internalOnly(int value);
    void listed(const QStringList &items);
};

// Has one signal of its own, so that any inherited signal in forObject's result stands out.
class DerivedEmitter : public Emitter
{
    Q_OBJECT
signals:
    void derivedOnly(double value);
};

// The id starts at -1, which no test uses, so an emission that wasn't read can't pass for a real
// one.
struct Emission {
    qint32 id = -1;
    QString signature;
    QVariantList arguments;
    bool atEnd = false;
};

static Emission readEmission(const QByteArray &bytes)
{
    Emission emission;
    QDataStream stream(bytes);
    stream >> emission.id >> emission.signature >> emission.arguments;
    // True only if every field was read and no byte is left over, so both truncated and surplus
    // data show up.
    emission.atEnd = stream.status() == QDataStream::Ok && stream.atEnd();
    return emission;
}

// The signature is normalized first, so spacing and const references don't matter. For an unknown
// signal the index is -1 and the returned method is invalid.
static QMetaMethod signalOf(const QObject &object, const char *signature)
{
    const int index = object.metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signature));
    return object.metaObject()->method(index);
}

class TestSignalMarshaller : public QObject
{
    Q_OBJECT

private slots:
    void noParametersGivesEmptyList()
    {
        Emitter emitter;
        SignalMarshaller marshaller(&emitter, 7, signalOf(emitter, "plain()"));
        QSignalSpy spy(&marshaller, &SignalMarshaller::signalMarshalled);
        emit emitter.plain();
        // Direct: the bytes exist before emit returns.
        QCOMPARE(spy.count(), 1);
        const Emission emission = readEmission(spy.at(0).at(0).toByteArray());
        QVERIFY(emission.atEnd);
        QCOMPARE(emission.id, 7);
        QCOMPARE(emission.signature, QStringLiteral("plain()"));
        QVERIFY(emission.arguments.isEmpty());
    }

    void valuesKeepTypesAndOrder()
    {
        Emitter emitter;
        SignalMarshaller marshaller(&emitter, 3, signalOf(emitter, "testSignal3(QString,int,int,int,char)"));
        QSignalSpy spy(&marshaller, &SignalMarshaller::signalMarshalled);
        emit emitter.testSignal3(QStringLiteral("text \u00e9"), 1, -2, 3, 'x');
        QCOMPARE(spy.count(), 1);
        const Emission emission = readEmission(spy.at(0).at(0).toByteArray());
        QCOMPARE(emission.signature, QStringLiteral("testSignal3(QString,int,int,int,char)"));
        QCOMPARE(emission.arguments.size(), 5);
        // Types are compared as well as values: toString() would also succeed on a variant that
        // holds another type.
        QCOMPARE(emission.arguments.at(0).userType(), int(QMetaType::QString));
        QCOMPARE(emission.arguments.at(0).toString(), QStringLiteral("text \u00e9"));
        QCOMPARE(emission.arguments.at(1).toInt(), 1);
        QCOMPARE(emission.arguments.at(2).toInt(), -2);
        QCOMPARE(emission.arguments.at(3).toInt(), 3);
        // The mark must stay a char; written as an int it would arrive as 120 rather than 'x'.
        QCOMPARE(emission.arguments.at(4).userType(), int(QMetaType::Char));
        QCOMPARE(emission.arguments.at(4).value<char>(), 'x');

        // A second emission through the same marshaller must carry its own values: the argument at
        // index 1 is now 4, where the first emission had 1.
        emit emitter.testSignal3(QString(), 4, 5, 6, 'y');
        QCOMPARE(spy.count(), 2);
        QCOMPARE(readEmission(spy.at(1).at(0).toByteArray()).arguments.at(1).toInt(), 4);
    }

    void unknownTypeGivesInvalidEntryInItsPlace()
    {
        Emitter emitter;
        SignalMarshaller marshaller(&emitter, 1, signalOf(emitter, "opaque(int,OpaqueThing,QString)"));
        QSignalSpy spy(&marshaller, &SignalMarshaller::signalMarshalled);
        emit emitter.opaque(11, OpaqueThing{5}, QStringLiteral("after"));
        QCOMPARE(spy.count(), 1);
        const Emission emission = readEmission(spy.at(0).at(0).toByteArray());
        // The unreadable argument keeps its slot. Were it dropped, the list would have two entries
        // and "after" would move from index 2 to index 1.
        QCOMPARE(emission.arguments.size(), 3);
        QCOMPARE(emission.arguments.at(0).toInt(), 11);
        QVERIFY(!emission.arguments.at(1).isValid());
        QCOMPARE(emission.arguments.at(2).toString(), QStringLiteral("after"));
    }

    void twoObjectsDifferOnlyInId()
    {
        Emitter first, second;
        // One QMetaMethod serves both objects because they share a class; the id is what tells
        // their emissions apart.
        const QMetaMethod method = signalOf(first, "listed(QStringList)");
        SignalMarshaller a(&first, 1, method), b(&second, 2, method);
        QSignalSpy spyA(&a, &SignalMarshaller::signalMarshalled), spyB(&b, &SignalMarshaller::signalMarshalled);
        const QStringList items{QStringLiteral("x"), QStringLiteral("y")};
        emit first.listed(items);
        emit second.listed(items);
        QCOMPARE(spyA.count(), 1);
        QCOMPARE(spyB.count(), 1);
        QByteArray bytesA = spyA.at(0).at(0).toByteArray(), bytesB = spyB.at(0).at(0).toByteArray();
        QVERIFY(bytesA != bytesB);
        QCOMPARE(readEmission(bytesA).arguments, readEmission(bytesB).arguments);
        QCOMPARE(bytesA.mid(4), bytesB.mid(4)); // everything after the 32-bit id
    }

    void objectMarshallersSkipNoRpcAndBaseSignals()
    {
        DerivedEmitter derived;
        QList<SignalMarshaller *> marshallers = SignalMarshaller::forObject(&derived, 9);
        QStringList signatures;
        for (SignalMarshaller *marshaller : marshallers)
            signatures << QString::fromLatin1(marshaller->method().methodSignature());
        // Neither Emitter's signals nor those of QObject, such as destroyed(), may appear.
        QCOMPARE(signatures, QStringList{QStringLiteral("derivedOnly(double)")});
        // The caller deletes the marshallers that forObject returns.
        qDeleteAll(marshallers);

        Emitter emitter;
        marshallers = SignalMarshaller::forObject(&emitter, 4);
        signatures.clear();
        QList<QByteArray> emitted;
        for (SignalMarshaller *marshaller : marshallers) {
            signatures << QString::fromLatin1(marshaller->method().methodSignature());
            connect(marshaller, &SignalMarshaller::signalMarshalled, [&](const QByteArray &b) { emitted << b; });
        }
        QVERIFY(!signatures.contains(QStringLiteral("internalOnly(int)")));
        QCOMPARE(signatures.size(), 4);
        // Emitted before any other signal, so the list is empty only if no marshaller reacted to
        // it.
        emit emitter.internalOnly(3);
        QVERIFY(emitted.isEmpty());
        emit emitter.plain();
        // Four marshallers listen to this emitter, but just the one for plain() may answer.
        QCOMPARE(emitted.size(), 1);
        QCOMPARE(readEmission(emitted.at(0)).id, 4);
        qDeleteAll(marshallers);
        // A deleted marshaller no longer listens.
        emit emitter.plain();
        QCOMPARE(emitted.size(), 1);
    }

    void emissionFromAnotherThreadIsMarshalledThere()
    {
        Emitter emitter;
        SignalMarshaller marshaller(&emitter, 2, signalOf(emitter, "listed(QStringList)"));
        QList<QByteArray> emitted;
        // The direct connection runs the lambda in the emitting thread. An automatic one would
        // queue it to the marshaller's thread, where no event loop runs during this test, and the
        // list would stay empty.
        connect(&marshaller, &SignalMarshaller::signalMarshalled, &marshaller,
                [&](const QByteArray &bytes) { emitted << bytes; }, Qt::DirectConnection);
        QThread *thread = QThread::create([&] { emit emitter.listed(QStringList{QStringLiteral("far")}); });
        thread->start();
        // Besides bounding the test, the wait orders the accesses: the list is filled in the other
        // thread and read here only after that thread has ended.
        QVERIFY(thread->wait(10000));
        delete thread;
        QCOMPARE(emitted.size(), 1);
        QCOMPARE(readEmission(emitted.at(0)).arguments.at(0).toStringList(), QStringList{QStringLiteral("far")});
    }
};

CORVETH_TEST_GUILESS_MAIN(TestSignalMarshaller)
#include "tst_signalmarshaller.moc"
