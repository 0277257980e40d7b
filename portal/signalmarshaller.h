#pragma once

// Turns every emission of one signal of one service object into a
// self-contained byte array: the object's id, the signal's signature and
// the argument values. The portal hands the bytes to the object's proxy or
// sends them on to the far side.

#include <QByteArray>
#include <QList>
#include <QMetaMethod>
#include <QObject>

class SignalMarshaller : public QObject
{
    Q_OBJECT

public:
    // Listens to `method` of `object` (a direct connection), which the
    // portal knows under `id`. Created without a parent; the portal owns it.
    SignalMarshaller(QObject *object, int id, const QMetaMethod &method);
    ~SignalMarshaller() override;

    int id() const { return m_id; }
    QMetaMethod method() const { return m_method; }

    // The bytes of one emission: the id (qint32), the signature (QString)
    // and a QVariantList with one entry per parameter (an invalid variant
    // where the parameter's type is unknown to the meta-type table).
    // `arguments` is the signal's argument vector (arguments[1] is the
    // first parameter).
    static QByteArray marshallArguments(int id, const QMetaMethod &method, void **arguments);

    // One marshaller for every signal that the object's own class declares
    // (base classes' signals are not visited), except those whose tag holds
    // "NO_RPC". The caller owns them.
    static QList<SignalMarshaller *> forObject(QObject *object, int id);

public slots:
    // Builds the bytes of the emission in progress and emits them. Called by
    // the watched signal with its argument vector; a call from anywhere else
    // marshalls no values (every entry invalid).
    void marshall();

signals:
    void signalMarshalled(const QByteArray &bytes);

private:
    friend class SignalArgumentCatcher;
    void marshallEmission(void **arguments);

    QMetaMethod m_method;
    int m_id;
    QObject *m_catcher = nullptr; // receives the emission with its arguments; owned
    void **m_arguments = nullptr; // the argument vector of the emission in progress
};
