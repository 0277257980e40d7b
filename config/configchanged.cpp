#include "config/configchanged.h"

#include <QMetaObject>

ConfigChanged::ConfigChanged(const QString &key, QObject *parent) : QObject(parent), m_key(key)
{
}

void ConfigChanged::requestNotify()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &ConfigChanged::notify, Qt::QueuedConnection);
}

void ConfigChanged::notify()
{
    m_pending = false;
    emit changed(m_key);
}

#include "moc_configchanged.cpp"
