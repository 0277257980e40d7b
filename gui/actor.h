#pragma once

// A plain request object with actions in flight: ActorBase's notifications
// as Qt signals.

#include "gui/actorbase.h"

#include <QObject>

class Actor : public QObject, public ActorBase
{
    Q_OBJECT
    Q_PROPERTY(bool simultaneousSilentActionsAllowed READ simultaneousSilentActionsAllowed WRITE
                   setSimultaneousSilentActionsAllowed)

public:
    explicit Actor(QObject *parent = nullptr);
    ~Actor() override;

signals:
    void busy() override;
    void idle() override;
    void busyChanged(bool busy) override;
    void progressChanged(double progress) override;

public slots:
    void cancel() override;
};
