#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <functional>

namespace TestSupport {

// A temporary directory that becomes HOME for the life of the object; the
// previous HOME is restored afterwards.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();
    QString path() const { return m_dir.path(); }
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    bool m_hadHome = false;
};

// Waits until the spy has seen at least `count` emissions or the time-out
// passes. Returns whether the count was reached.
bool waitForSignals(QSignalSpy &spy, int count = 1, int timeoutMs = 10000);

// Spins the event loop until `condition` holds or the time-out passes.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000);

// The staged installation tree of this build (bin/, lib/, libexec/ ...).
QString stageDirectory();

// Path of a scripted peer program built under tests/peers.
QString peerProgram(const QString &name);

// Path of a committed fixture under tests/fixtures.
QString fixturePath(const QString &relative);

// Full path of a program on PATH, or an empty string.
QString findProgram(const QString &name);

} // namespace TestSupport
