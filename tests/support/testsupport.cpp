#include "testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

namespace TestSupport {

TemporaryHome::TemporaryHome()
{
    m_hadHome = qEnvironmentVariableIsSet("HOME");
    m_oldHome = qgetenv("HOME");
    qputenv("HOME", m_dir.path().toLocal8Bit());
}

TemporaryHome::~TemporaryHome()
{
    if (m_hadHome)
        qputenv("HOME", m_oldHome);
    else
        qunsetenv("HOME");
}

bool waitForSignals(QSignalSpy &spy, int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (spy.count() < count) {
        if (deadline.hasExpired())
            return false;
        spy.wait(int(qMax<qint64>(1, qMin<qint64>(100, deadline.remainingTime()))));
    }
    return true;
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

QString stageDirectory()
{
    const QString fromEnv = qEnvironmentVariable("CORVETH_STAGE_DIR");
    return fromEnv;
}

QString peerProgram(const QString &name)
{
    return QStringLiteral(CORVETH_PEERS_DIR) + QLatin1Char('/') + name;
}

QString fixturePath(const QString &relative)
{
    return QStringLiteral(CORVETH_FIXTURES_DIR) + QLatin1Char('/') + relative;
}

QString findProgram(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

} // namespace TestSupport
