/*
 * Forwards calls to a far object and turns the signals that come back into Qt signals of this
 * class. The far object is requested on construction and released on destruction; the setters and
 * start() go out by slot name in between. Slot names, type names and signal signatures are plain
 * strings that must match the implementation class, since the compiler checks none of them.
 */
#include "profiler/data/portal/defaultmetricdefinitionsreader.h"

DefaultMetricDefinitionsReader::DefaultMetricDefinitionsReader(Portal *portal, QObject *parent)
    : PortalObject(portal, parent)
{
    createFarObject("DefaultMetricDefinitionsReaderImpl");
}

DefaultMetricDefinitionsReader::~DefaultMetricDefinitionsReader()
{
    releaseFarObject();
}

void DefaultMetricDefinitionsReader::dispatchSignal(const QString &signature, const QVariantList &arguments)
{
    // The signature carries bare type names, without const or reference, as the implementation
    // declares its signal. A signature that matches neither branch is dropped silently.
    if (signature == QLatin1String("defaultMetricDefinitionsLoaded(MetricDefinitions)"))
        emit defaultMetricDefinitionsLoaded(signalArgument<MetricDefinitions>(arguments, 0));
    else if (signature == QLatin1String("error(QString)"))
        emit error(signalArgument<QString>(arguments, 0));
}

bool DefaultMetricDefinitionsReader::setSystemMetricsDirectory(const QString &systemMetricsPath)
{
    return callSlotNoResult("setSystemMetricsDirectory", false, PORTAL_ARG(QString, systemMetricsPath));
}

bool DefaultMetricDefinitionsReader::setUserMetricsDirectory(const QString &userMetricsPath)
{
    return callSlotNoResult("setUserMetricsDirectory", false, PORTAL_ARG(QString, userMetricsPath));
}

Maybe<bool> DefaultMetricDefinitionsReader::start(const QStringList &enabledMetrics, const QStringList &disabledMetrics)
{
    return callSlot<bool>("start", "bool", PORTAL_ARG(QStringList, enabledMetrics),
                          PORTAL_ARG(QStringList, disabledMetrics));
}

#include "moc_defaultmetricdefinitionsreader.cpp"
