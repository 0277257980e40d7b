#pragma once

// The config value that selects a catalogue event on its PMU, computed
// from the event's attributes the way its architecture packs them.

#include "profiler/data/pmueventcatalogue.h"

#include <QVariantMap>

#include <cstdint>
#include <memory>

class PmuEventCodeExtractor
{
public:
    virtual uint64_t eventCode(QVariantMap event) const = 0;
    virtual ~PmuEventCodeExtractor() = default;
};

// The first number of the event's EventCode (0 when it has none).
class GenericPmuEventCodeExtractor : public PmuEventCodeExtractor
{
public:
    uint64_t eventCode(QVariantMap event) const override;
};

// Raw events in the x86 event-select layout: event select, unit mask,
// edge detect, any thread, invert and counter mask. Events of other perf
// types as the generic extractor.
class X86PmuEventCodeExtractor : public PmuEventCodeExtractor
{
public:
    uint64_t eventCode(QVariantMap event) const override;
};

// The x86 extractor for x86 catalogues, the generic one for the others.
std::unique_ptr<PmuEventCodeExtractor> makePmuEventCodeExtractor(PmuArchitecture architecture);
