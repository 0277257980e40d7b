#pragma once

// The portal service that reads the metric definitions of the user's and
// the installation's metrics directories (a user file replaces the
// installed file of its name), applies the user's choice of metrics, drops
// the sources no enabled metric uses and emits what is left. Every start
// builds its definitions afresh; only the two directories are kept between
// calls.

#include "profiler/data/metricdefinitions.h"
#include "protocol/objectlooker.h"

#include <QString>
#include <QStringList>

class DefaultMetricDefinitionsReaderImpl : public ObjectLooker
{
    Q_OBJECT

public:
    // The system directory is the installation's "orq/metrics"; the user
    // directory is unset.
    DefaultMetricDefinitionsReaderImpl();
    ~DefaultMetricDefinitionsReaderImpl() override;

signals:
    void defaultMetricDefinitionsLoaded(MetricDefinitions metricDefinitions);
    void error(QString message);

public slots:
    void setSystemMetricsDirectory(QString systemMetricsPath);
    void setUserMetricsDirectory(QString userMetricsPath);
    // Loads, chooses and emits the definitions. Each directory that fails
    // to load gives one error signal and the others are still read; when
    // none loaded, nothing is emitted and the answer is still true (the
    // error signals are the news). False when the choice names an unknown
    // metric or one its mode keeps from switching; nothing is emitted then.
    bool start(QStringList enabledMetrics = QStringList(), QStringList disabledMetrics = QStringList());

private:
    QString mSystemMetricsDirectory;
    QString mUserMetricsDirectory;
};
