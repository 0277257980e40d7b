#include "remote/remoteservices.h"

#include "remote/sshprocess.h"

namespace {

HostProcess *createSshProcess(const QString &host, const char *name)
{
    return new SshProcess(host, name);
}

} // namespace

void registerRemoteServices()
{
    HostProcess::setFactory(&createSshProcess);
}
