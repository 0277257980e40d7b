#include "libs/util-gui/remotefiledialog.h"

#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

namespace {

QReadWriteLock &dialogLock()
{
    static QReadWriteLock lock;
    return lock;
}

QString &prefixText()
{
    static QString prefix = QStringLiteral("remote:");
    return prefix;
}

} // namespace

QString RemoteFileDialog::remotePrefix()
{
    QReadLocker locker(&dialogLock());
    return prefixText();
}

void RemoteFileDialog::setRemotePrefix(const QString &prefix)
{
    QWriteLocker locker(&dialogLock());
    prefixText() = prefix;
}
