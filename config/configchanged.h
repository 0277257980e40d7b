#pragma once

// The change notifier of one configuration key. KyrConfig creates one per
// key on the first KyrConfig::connectChanged for that key and keeps it for
// the rest of its life. However many times a key is announced during one
// pass of the event loop, its listeners hear once, from the event loop.

#include <QObject>
#include <QString>

class ConfigChanged : public QObject
{
    Q_OBJECT

public:
    ConfigChanged(const QString &key, QObject *parent);

    QString key() const { return m_key; }
    bool isPending() const { return m_pending; }

    // Queues one emission of changed() unless one is queued already.
    void requestNotify();

signals:
    void changed(QString key);

private slots:
    // Clears the pending flag, then emits changed(): a listener that changes
    // the key again from its slot causes one more emission, later.
    void notify();

private:
    QString m_key;
    bool m_pending = false;
};
