#include "portal/signalmarshaller.h"

#include <QDataStream>
#include <QTextCodec>
#include <QVariant>
#include <QVariantList>

// A bare QObject whose meta-call receives the watched signal. A slot that
// declares no parameters never sees the values it was called with, so the
// signal is connected by index to a method number just past the end of
// QObject's own methods; Qt then calls qt_metacall with the emission's
// argument vector, which is handed to the marshaller.
class SignalArgumentCatcher : public QObject
{
public:
    explicit SignalArgumentCatcher(SignalMarshaller *marshaller) : m_marshaller(marshaller) {}

    static int slotIndex() { return QObject::staticMetaObject.methodCount(); }

    int qt_metacall(QMetaObject::Call call, int id, void **arguments) override
    {
        id = QObject::qt_metacall(call, id, arguments);
        if (id < 0)
            return id;
        if (call == QMetaObject::InvokeMetaMethod) {
            if (id == 0)
                m_marshaller->marshallEmission(arguments);
            return -1;
        }
        return id;
    }

private:
    SignalMarshaller *m_marshaller;
};

SignalMarshaller::SignalMarshaller(QObject *object, int id, const QMetaMethod &method)
    : QObject(nullptr), m_method(method), m_id(id)
{
    if (!object || method.methodType() != QMetaMethod::Signal) {
        qWarning("SignalMarshaller: no signal to listen to for object %d", id);
        return;
    }
    m_catcher = new SignalArgumentCatcher(this);
    const QMetaObject::Connection connection = QMetaObject::connect(
        object, method.methodIndex(), m_catcher, SignalArgumentCatcher::slotIndex(), Qt::DirectConnection);
    if (!connection)
        qWarning("SignalMarshaller: could not listen to %s of object %d", method.methodSignature().constData(), id);
}

SignalMarshaller::~SignalMarshaller()
{
    delete m_catcher;
}

void SignalMarshaller::marshall()
{
    marshallEmission(m_arguments);
}

void SignalMarshaller::marshallEmission(void **arguments)
{
    emit signalMarshalled(marshallArguments(m_id, m_method, arguments));
}

QByteArray SignalMarshaller::marshallArguments(int id, const QMetaMethod &method, void **arguments)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    QTextCodec *codec = QTextCodec::codecForLocale();
    const QByteArray signature = method.methodSignature();
    stream << qint32(id) << codec->toUnicode(signature);

    QVariantList values;
    const QList<QByteArray> types = method.parameterTypes();
    for (int i = 0; i < types.size(); ++i) {
        const int type = QMetaType::type(types.at(i).constData());
        if (type == QMetaType::UnknownType || !arguments || !arguments[i + 1])
            values << QVariant();
        else
            values << QVariant(type, arguments[i + 1]);
    }
    stream << values;
    return bytes;
}

QList<SignalMarshaller *> SignalMarshaller::forObject(QObject *object, int id)
{
    QList<SignalMarshaller *> marshallers;
    if (!object)
        return marshallers;
    const QMetaObject *meta = object->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        if (QByteArray(method.tag()).contains("NO_RPC"))
            continue;
        marshallers << new SignalMarshaller(object, id, method);
    }
    return marshallers;
}

#include "moc_signalmarshaller.cpp"
