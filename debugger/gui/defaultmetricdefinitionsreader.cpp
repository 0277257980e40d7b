/*
 * Forwards the setup and start calls by name to a far object and re-emits the signals that come
 * back as Qt signals. The far object is created in the constructor and released in the destructor.
 * The start overloads differ in how many metric lists they send.
 */
#include "debugger/gui/defaultmetricdefinitionsreader.h"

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
    // The signature must match character for character, including the argument type, and the
    // argument is unpacked as that type. Any other signal is ignored, so a new one needs both a
    // branch here and a declared Qt signal.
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

Maybe<bool> DefaultMetricDefinitionsReader::start()
{
    return callSlot<bool>("start", "bool");
}

Maybe<bool> DefaultMetricDefinitionsReader::start(const QStringList &enable)
{
    return callSlot<bool>("start", "bool", PORTAL_ARG(QStringList, enable));
}

Maybe<bool> DefaultMetricDefinitionsReader::start(const QStringList &enable, const QStringList &disable)
{
    return callSlot<bool>("start", "bool", PORTAL_ARG(QStringList, enable), PORTAL_ARG(QStringList, disable));
}

#include "moc_defaultmetricdefinitionsreader.cpp"
