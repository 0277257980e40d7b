// The portal's standing proxies (SessionLaunch, PortalUtils, Debuggers) and
// the operations of every portal that go through them: the tool check and
// the file helpers.

#include "portal/portal.h"

#include "portal/debuggers.h"
#include "portal/filesystemerror.h"
#include "portal/portalutils.h"
#include "portal/portalutilsimpl.h"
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
// buffer (for a call without an answer, `unanswered`). The buffer has been
// emptied by the caller.
template <typename T>
int takeRead(const Maybe<FileOperation> &answer, T &buffer, QString *errorBuffer, int typeId,
             const QString &unanswered)
{
    if (!answer.isValid()) {
        if (errorBuffer)
            *errorBuffer = unanswered;
        return FileSystemError::NoResult;
    }
    const FileOperation &operation = answer.value();
    if (operation.error.code == FileSystemError::NoError) {
        buffer = dataAs<T>(operation.data, typeId);
        return FileSystemError::NoError;
    }
    if (errorBuffer)
        *errorBuffer = operation.error.message;
    return operation.error.code;
}

// The write helpers hand the message on, also an empty one; a call without
// an answer gets `unanswered`.
int takeWrite(const Maybe<FileSystemError> &answer, QString *errorBuffer, const QString &unanswered)
{
    if (errorBuffer)
        *errorBuffer = answer.isValid() ? answer.value().message : unanswered;
    return codeOf(answer);
}

} // namespace

int Portal::removeFile(const QString &filePath)
{
    return m_portalUtils ? codeOf(m_portalUtils->removeFile(filePath)) : int(FileSystemError::NoResult);
}

int Portal::renameFile(const QString &srcFilePath, const QString &destFilePath, bool overwrite, QString *errorBuffer)
{
    const Maybe<FileSystemError> answer =
        m_portalUtils ? m_portalUtils->renameFile(srcFilePath, destFilePath, overwrite) : Maybe<FileSystemError>();
    return takeWrite(answer, errorBuffer, answer.isValid() ? QString() : unansweredCallText());
}

QString Portal::unansweredCallText()
{
    const QString host = hostName();
    if (isConnectionLost())
        return tr("The connection to %1 is lost: the call got no answer.").arg(host);
    return tr("%1 gave no answer to the call.").arg(host.isEmpty() ? tr("The other side") : host);
}

int Portal::readTextFile(const QString &filePath, QString &buffer, QString *errorBuffer)
{
    buffer.clear();
    const Maybe<FileOperation> answer = m_portalUtils ? m_portalUtils->readFile(filePath, true) : Maybe<FileOperation>();
    return takeRead(answer, buffer, errorBuffer, QMetaType::QString, answer.isValid() ? QString() : unansweredCallText());
}

int Portal::readBinaryFile(const QString &filePath, QByteArray &buffer, QString *errorBuffer)
{
    buffer.clear();
    const Maybe<FileOperation> answer = m_portalUtils ? m_portalUtils->readFile(filePath, false) : Maybe<FileOperation>();
    return takeRead(answer, buffer, errorBuffer, QMetaType::QByteArray,
                    answer.isValid() ? QString() : unansweredCallText());
}

int Portal::writeTextFile(const QString &filePath, const QString &data, QString *errorBuffer)
{
    const Maybe<FileSystemError> answer =
        m_portalUtils ? m_portalUtils->writeTextFile(filePath, data) : Maybe<FileSystemError>();
    return takeWrite(answer, errorBuffer, answer.isValid() ? QString() : unansweredCallText());
}

int Portal::writeBinaryFile(const QString &filePath, const QByteArray &data, QString *errorBuffer)
{
    const Maybe<FileSystemError> answer =
        m_portalUtils ? m_portalUtils->writeBinaryFile(filePath, data) : Maybe<FileSystemError>();
    return takeWrite(answer, errorBuffer, answer.isValid() ? QString() : unansweredCallText());
}

int Portal::openLocalFileForReading(QFile &file, QString *errorBuffer)
{
    const FileSystemError opened = portal::internal::PortalUtilsImpl::openForReading(file);
    if (errorBuffer)
        *errorBuffer = opened.message;
    return opened.code;
}

int Portal::writeLocalFile(const QString &filePath, const ContentWriter &content, QString *errorBuffer)
{
    const FileSystemError written = portal::internal::PortalUtilsImpl::writeFileThrough(filePath, content);
    if (errorBuffer)
        *errorBuffer = written.message;
    return written.code;
}

int Portal::createTempFile(QString &tmpfile, const QString &pattern)
{
    tmpfile.clear();
    if (!m_portalUtils)
        return FileSystemError::NoResult;
    return takeRead(m_portalUtils->createTempFile(pattern), tmpfile, nullptr, QMetaType::QString, QString());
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
