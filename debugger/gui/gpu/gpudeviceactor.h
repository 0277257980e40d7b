#pragma once

// Asks every process of the job for its GPU devices ("get gpu devices")
// and turns the merged answer into the items of the GPU Devices view. The
// view owns the actor; each update supersedes the request still running.

#include "gui/actor.h"

#include <QMap>
#include <QString>
#include <QStringList>

class GpuDeviceResponse;
class GpuDeviceView;

class GpuDeviceActor : public Actor
{
    Q_OBJECT
    Q_DISABLE_COPY(GpuDeviceActor)

public:
    GpuDeviceActor(QObject *parent, GpuDeviceView *view);
    ~GpuDeviceActor() override;

    // Rebuilds the view's tree from the reply; the reply stays the caller's.
    void showDevices(GpuDeviceResponse *response);

    // The number of updates asked for so far.
    int updateCount() const { return mUpdates; }
    const QStringList &attributeOrder() const { return mOrder; }
    QString label(const QString &attribute) const { return mLabels.value(attribute); }

public slots:
    void update();

private:
    GpuDeviceView *mView = nullptr;
    QMap<QString, QString> mLabels;
    QStringList mOrder;
    int mUpdates = 0;
};
