#pragma once

#include "libs/util/kyrutil_global.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QCoreApplication;
class QShutdownDeleter;
class QShutdownGroup;

// A participant in an orderly shutdown. Every participant joins the
// process-wide group on construction. Its shutdown(bool) hook starts the
// participant's own shutdown work, which ends with shutdownFinished(),
// synchronously or later.
class KYR_UTIL_EXPORT QShutdown
{
public:
    QShutdown();
    // A copy keeps the original's group list and flags but joins no group.
    QShutdown(const QShutdown &other);
    QShutdown &operator=(const QShutdown &other);
    virtual ~QShutdown();

    // Starts this participant's shutdown unless it was started before.
    void shutdownOnce(bool autoDelete);
    bool shuttingDown() const;

    // The participant's own shutdown work; `autoDelete` is the flag given
    // to shutdownOnce.
    virtual void shutdown(bool autoDelete) = 0;

protected:
    // Reports the shutdown work done; only the first report counts.
    void shutdownFinished();

private:
    friend class QShutdownGroup;
    friend class QShutdownDeleter;

    QList<QPointer<QShutdownGroup>> m_groups;
    QShutdownDeleter *m_deleter = nullptr;
    bool m_shuttingDown = false;
    bool m_finished = false;
    bool m_deleteWhenFinished = false;
};

// Starts the shutdown of its participants once and completes when the last
// of them has finished: it emits shutdownFinished(), can delete the
// participants still in it, and can quit the application with its exit
// code.
class KYR_UTIL_EXPORT QShutdownGroup : public QObject
{
    Q_OBJECT

public:
    explicit QShutdownGroup(QObject *parent = nullptr);
    ~QShutdownGroup() override;

    static QShutdownGroup *globalInstance();

    void add(QShutdown *participant);
    void remove(QShutdown *participant);
    bool isEmpty() const;

    void setExitCode(int exitCode);
    int exitCode() const;
    void setSignalNumber(int signalNumber);
    int signalNumber() const;
    void setQuitOnShutdown(bool quit);
    bool quitOnShutdown() const;
    void setAutoDelete(bool autoDelete);
    bool autoDelete() const;

    // Runs an event loop (a local one, or the application's) and raises a
    // recorded signal when it returns.
    int exec();
    int exec(QCoreApplication *application);

    // Makes this group the process's shutdown target for `signal` (one-shot
    // handler; a signal that arrives while the group has no participants
    // takes its default action).
    void installShutdownSignalHandler(int signal);
    void installDefaultShutdownSignalHandlers();

signals:
    void shutdownFinished();

public slots:
    void shutdownOnce(bool autoDelete);
    void shutdownOnce();
    void errorShutdown(int exitCode);
    void errorShutdown();
    void signalShutdown(int signalNumber);

private slots:
    void deleteAll();

private:
    friend class QShutdown;
    // A participant reports completion, or is being destroyed.
    void participantFinished(QShutdown *participant);
    void participantDestroyed(QShutdown *participant);
    void participantsChanged();

    QList<QShutdown *> m_participants;
    int m_exitCode = 0;
    int m_signalNumber = 0;
    bool m_started = false;
    bool m_quitOnShutdown = false;
    bool m_autoDelete = false;
};
