#pragma once

// Proxy of the far task runner "BackgroundTaskRunnerImpl"
// (backgroundtaskrunnerimpl.h) on one portal: the task manager starts,
// cancels and stops tasks on the portal's side through it, and the far
// runner's seven reports come back as this object's signals on the GUI
// thread.
//
// A call that cannot be made (no far object, or the portal has gone) gives
// an invalid Maybe or false without contacting anything. A far exception is
// not caught here: it leaves the method as the thrown Exception* of
// PortalObject::invoke, owned by the catcher.

#include "portal/maybe.h"
#include "portal/portalobject.h"
#include "protocol/exceptionbase.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class BackgroundTaskRunner : public PortalObject
{
    Q_OBJECT

public:
    static const char *const farClassName;

    // Creates the far runner on `portal` (which must be alive).
    explicit BackgroundTaskRunner(Portal *portal, QObject *parent = nullptr);
    // Destroys the far runner while the portal is alive.
    ~BackgroundTaskRunner() override;

    // Emits the report whose signature matches; any other is ignored.
    void dispatchSignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    virtual Maybe<bool> doProcessTask(int id, const QString &cmd);
    virtual Maybe<bool> doThreadTask(int id, const QString &bgTaskName, const QVariantMap &properties);
    virtual bool cancelTask(int id);
    virtual bool shutdown();

signals:
    void processTaskFinished(int id, const QStringList &output, int exitcode, bool normalExit);
    void threadTaskFinished(int id, const QVariant &output, bool success);
    void errorReport(int id, const QString &function, const QString &message);
    void exceptionReport(int id, const ExceptionBase &e);
    void abortReport(int id, const QString &reason, const QString &details);
    void progressUpdate(int id, int progress, const QString &statusText, const QString &pleaseWaitText);
    void partialResult(int id, const QVariant &result);
};
