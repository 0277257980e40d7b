#include "portal/hostprocess.h"

#include <atomic>

namespace {

std::atomic<HostProcess::Factory> s_factory{nullptr};

} // namespace

HostProcess *HostProcess::create(const QString &host, const char *name)
{
    const Factory factory = s_factory.load();
    if (!factory)
        qFatal("No host process factory is installed: the remote connection layer's services were not registered");
    return factory(host, name);
}

void HostProcess::setFactory(Factory factory)
{
    s_factory.store(factory);
}

#include "moc_hostprocess.cpp"
