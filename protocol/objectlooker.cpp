#include "protocol/objectlooker.h"

#include <QPointer>

ObjectLooker::ObjectLooker(QObject *parent)
    : QObject(parent)
{
}

ObjectLookup::ObjectLookup()
    : QObject(nullptr)
{
}

ObjectLookup::~ObjectLookup()
{
    // Highest id first, so that later objects, which may refer to earlier
    // ones, go before them. Guarded pointers skip an object that went with
    // one deleted before it (a child of it, say).
    QList<QPointer<QObject>> objects;
    for (QObject *object : qAsConst(m_objects))
        objects.append(object);
    m_objects.clear();
    for (int i = objects.size() - 1; i >= 0; --i)
        delete objects.at(i).data();
}

int ObjectLookup::add(ObjectLooker *object)
{
    const int id = m_nextId++;
    if (m_objects.contains(id))
        return -1;
    m_objects.insert(id, object);
    return id;
}

QObject *ObjectLookup::object(int id) const
{
    return m_objects.value(id, nullptr);
}

QObject *ObjectLookup::take(int id)
{
    return m_objects.take(id);
}

#include "moc_objectlooker.cpp"
