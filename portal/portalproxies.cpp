// The portal's standing proxies (SessionLaunch, PortalUtils, Debuggers) and
// the operations of every portal that go through them: the tool check and
// the file helpers.

#include "portal/portal.h"

#include "portal/debuggers.h"
#include "portal/filesystemerror.h"
#include "portal/portalutils.h"
#include "portal/sessionlaunch.h"
#include "portal/systeminfo.h"

Debuggers *Portal::debuggers()
{
    Portal *portal = instance();
    return portal ? portal->m_debuggers : nullptr;
}

// ------------------------------------------------------- standing proxies

void Portal::initObjects()
{
    if (m_objectsInitialised)
        return;
    m_sessionLaunch = new SessionLaunch(this);
    m_portalUtils = new PortalUtils(this);
    m_debuggers = new Debuggers(this);
    m_objectsInitialised = true;
}

void Portal::deleteObjects()
{
    if (!m_objectsInitialised)
        return;
    delete m_sessionLaunch;
    m_sessionLaunch = nullptr;
    delete m_portalUtils;
    m_portalUtils = nullptr;
    delete m_debuggers;
    m_debuggers = nullptr;
    m_objectsInitialised = false;
}

bool Portal::isToolSupported(const QString &tool)
{
    if (!m_portalUtils)
        return false;
    const Maybe<SystemInfo> info = m_portalUtils->getSystemInfo();
    if (!info.isValid())
        return false;
    if (info.value().isMacHost() || info.value().isWindowsHost())
        return false;
    if (tool == QLatin1String("orq") || tool == QLatin1String("quillet"))
        return info.value().supportsProfiling();
    return true;
}

// ------------------------------------------------------------ file helpers

namespace {

// The code of a file operation's answer; an unanswered call is NoResult.
int codeOf(const Maybe<FileSystemError> &answer)
{
    return answer.isValid() ? int(answer.value().code) : int(FileSystemError::NoResult);
}

// An operation's data as the wanted type; empty when it cannot be converted.
template <typename T>
T dataAs(const QVariant &data, int typeId)
{
    QVariant value = data;
    if (value.userType() != typeId && !value.convert(typeId))
        return T();
    return value.value<T>();
}

// Stores a read answer's data in the buffer, or its message in the error
// buffer. The buffer has been emptied by the caller.
template <typename T>
int takeRead(const Maybe<FileOperation> &answer, T &buffer, QString *errorBuffer, int typeId)
{
    if (!answer.isValid())
        return FileSystemError::NoResult;
    const FileOperation &operation = answer.value();
    if (operation.error.code == FileSystemError::NoError) {
        buffer = dataAs<T>(operation.data, typeId);
        return FileSystemError::NoError;
    }
    if (errorBuffer)
        *errorBuffer = operation.error.message;
    return operation.error.code;
}

// The write helpers hand the message on, also an empty one.
int takeWrite(const Maybe<FileSystemError> &answer, QString *errorBuffer)
{
    if (errorBuffer)
        *errorBuffer = answer.isValid() ? answer.value().message : QString();
    return codeOf(answer);
}

} // namespace

int Portal::removeFile(const QString &filePath)
{
    return m_portalUtils ? codeOf(m_portalUtils->removeFile(filePath)) : int(FileSystemError::NoResult);
}

int Portal::renameFile(const QString &srcFilePath, const QString &destFilePath, bool overwrite)
{
    return m_portalUtils ? codeOf(m_portalUtils->renameFile(srcFilePath, destFilePath, overwrite))
                         : int(FileSystemError::NoResult);
}

int Portal::readTextFile(const QString &filePath, QString &buffer, QString *errorBuffer)
{
    buffer.clear();
    if (!m_portalUtils)
        return FileSystemError::NoResult;
    return takeRead(m_portalUtils->readFile(filePath, true), buffer, errorBuffer, QMetaType::QString);
}

int Portal::readBinaryFile(const QString &filePath, QByteArray &buffer, QString *errorBuffer)
{
    buffer.clear();
    if (!m_portalUtils)
        return FileSystemError::NoResult;
    return takeRead(m_portalUtils->readFile(filePath, false), buffer, errorBuffer, QMetaType::QByteArray);
}

int Portal::writeTextFile(const QString &filePath, const QString &data, QString *errorBuffer)
{
    return takeWrite(m_portalUtils ? m_portalUtils->writeTextFile(filePath, data) : Maybe<FileSystemError>(),
                     errorBuffer);
}

int Portal::writeBinaryFile(const QString &filePath, const QByteArray &data, QString *errorBuffer)
{
    return takeWrite(m_portalUtils ? m_portalUtils->writeBinaryFile(filePath, data) : Maybe<FileSystemError>(),
                     errorBuffer);
}

int Portal::createTempFile(QString &tmpfile, const QString &pattern)
{
    tmpfile.clear();
    if (!m_portalUtils)
        return FileSystemError::NoResult;
    return takeRead(m_portalUtils->createTempFile(pattern), tmpfile, nullptr, QMetaType::QString);
}

int Portal::makeDirectory(const QString &fullPath)
{
    return m_portalUtils ? codeOf(m_portalUtils->makeDirectory(fullPath)) : int(FileSystemError::NoResult);
}

int Portal::removeDirectory(const QString &path)
{
    return m_portalUtils ? codeOf(m_portalUtils->removeDirectory(path)) : int(FileSystemError::NoResult);
}

int Portal::copyFile(const QString &source, const QString &dest)
{
    return m_portalUtils ? codeOf(m_portalUtils->copyFile(source, dest)) : int(FileSystemError::NoResult);
}
