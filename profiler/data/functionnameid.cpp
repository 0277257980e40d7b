/*
 * Looks a name up and, if it is new, stores the table's size as its number, both steps under one
 * lock.
 */
#include "profiler/data/functionnameid.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

int functionNameId(const QString &name)
{
    static QMutex mutex;
    static QHash<QString, int> ids;
    QMutexLocker locker(&mutex);
    const auto found = ids.constFind(name);
    if (found != ids.constEnd())
        return found.value();
    const int id = ids.size();
    ids.insert(name, id);
    return id;
}
