#pragma once

// Registers the metric definitions' portal service
// ("DefaultMetricDefinitionsReaderImpl") with the portal's service registry.
// Safe to call more than once.
void registerMetricDefinitionsServices();
