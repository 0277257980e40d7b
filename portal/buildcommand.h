#pragma once

// Proxy of the far "BuildCommandImpl" (buildcommandimpl.h): runs the build
// command with "sh -c" in a directory on the side the portal serves and
// reports its start, output and end.

#include "portal/portalobject.h"

#include <QString>

class BuildCommand : public PortalObject
{
    Q_OBJECT

public:
    static const char *const farClassName;

    // Creates the far object on `portal` (which must be alive).
    explicit BuildCommand(Portal *portal, QObject *parent = nullptr);
    ~BuildCommand() override;

    void dispatchSignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    // Nothing happens without a far object or once the portal has gone.
    void executeBuild(const QString &workingDir, const QString &shellCommand);
    void abortBuild();

signals:
    void started();
    void finished();
    void failed(QString message);
    void aborted();
    void buildStdout(QString output);
    void buildStderr(QString error);
};
