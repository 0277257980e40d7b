#pragma once

// The proxy of the reader of the installed and the user's metric
// definitions (DefaultMetricDefinitionsReaderImpl). The main windows and
// the profiler's metric choice set the user's metrics directory and call
// start(); the definitions come back with defaultMetricDefinitionsLoaded,
// failures with error (several may come from one start).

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
    virtual Maybe<bool> start(const QStringList &enabledMetrics = QStringList(),
                              const QStringList &disabledMetrics = QStringList());

signals:
    void defaultMetricDefinitionsLoaded(const MetricDefinitions &metricDefinitions);
    void error(const QString &message);
};
