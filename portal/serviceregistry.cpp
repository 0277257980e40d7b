#include "portal/serviceregistry.h"

#include <QMutex>
#include <QMutexLocker>

#include <utility>
#include <vector>

namespace {

struct Registry
{
    QMutex mutex;
    std::vector<std::pair<QString, ServiceRegistry::Factory>> classes;
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

namespace ServiceRegistry {

void add(const QString &className, Factory factory)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    for (auto &entry : r.classes) {
        if (entry.first == className) {
            entry.second = factory;
            return;
        }
    }
    r.classes.emplace_back(className, factory);
}

Factory find(const QString &className)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    for (const auto &entry : r.classes) {
        if (entry.first == className)
            return entry.second;
    }
    return nullptr;
}

QStringList classNames()
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    QStringList names;
    for (const auto &entry : r.classes)
        names << entry.first;
    return names;
}

} // namespace ServiceRegistry
