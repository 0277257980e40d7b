#include "libs/util/singleshot.h"

#include <QByteArray>

namespace {

// Carries one emission of the sender's signal on to the receiver, then goes.
class SingleShotConnection : public QObject
{
    Q_OBJECT

public:
    SingleShotConnection(const QObject *sender, const char *signal, const QObject *receiver,
                         const char *method)
        : m_sender(sender), m_signal(signal), m_receiver(receiver), m_method(method)
    {
    }

    void connectAll()
    {
        connect(m_sender, &QObject::destroyed, this, &QObject::deleteLater);
        connect(m_receiver, &QObject::destroyed, this, &QObject::deleteLater);
        connect(m_sender, m_signal.constData(), this, SIGNAL(forwardSignal()));
        connect(m_sender, m_signal.constData(), this, SLOT(deleteLater()));
        connect(this, SIGNAL(forwardSignal()), m_receiver, m_method.constData());
    }

signals:
    void forwardSignal();

private:
    const QObject *m_sender;
    QByteArray m_signal;
    const QObject *m_receiver;
    QByteArray m_method;
};

} // namespace

void singleshot_connect(const QObject *sender, const char *signal, const QObject *receiver, const char *method,
                        Qt::ConnectionType type)
{
    Q_UNUSED(type);
    if (!sender || !signal || !receiver || !method) {
        qWarning("singleshot_connect: null sender, receiver or signature");
        return;
    }
    auto *connection = new SingleShotConnection(sender, signal, receiver, method);
    connection->connectAll();
}

#include "singleshot.moc"
