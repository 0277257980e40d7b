/*
 * Makes the reader implementation available under the same name that its proxy passes to
 * createFarObject().
 */
#include "profiler/data/portal/metricdefinitionsservices.h"

#include "portal/serviceregistry.h"
#include "profiler/data/portal/defaultmetricdefinitionsreaderimpl.h"

void registerMetricDefinitionsServices()
{
    ServiceRegistry::add<DefaultMetricDefinitionsReaderImpl>(QStringLiteral("DefaultMetricDefinitionsReaderImpl"));
}
