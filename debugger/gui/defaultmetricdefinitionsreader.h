#pragma once

// The far reader of the installed and the user's metric definitions, read
// before a profiling run inside a debugging session is launched. Its far
// object reads every definition file of both directories, applies the
// lists of metrics to enable and to disable, and answers with one of the
// two signals.

#include "portal/portalobject.h"
#include "profiler/data/metricdefinitions.h"

#include <QStringList>

class DefaultMetricDefinitionsReader : public PortalObject
{
    Q_OBJECT

public:
    DefaultMetricDefinitionsReader(Portal *portal, QObject *parent);
    ~DefaultMetricDefinitionsReader() override;

    void dispatchSignal(const QString &signature, const QVariantList &arguments) override;

    // False without a far object or a live portal.
    virtual bool setSystemMetricsDirectory(const QString &systemMetricsPath);
    virtual bool setUserMetricsDirectory(const QString &userMetricsPath);
    // No value without a far object or a live portal, or when the call fails.
    virtual Maybe<bool> start();
    virtual Maybe<bool> start(const QStringList &enable);
    virtual Maybe<bool> start(const QStringList &enable, const QStringList &disable);

signals:
    void defaultMetricDefinitionsLoaded(const MetricDefinitions &definitions);
    void error(const QString &message);
};
