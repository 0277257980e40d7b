/*
 * Turns a catalogue event's attribute map into the number that selects it. The factory picks an
 * extractor by architecture, and both extractors start from the first entry of the event's code
 * list. They hold no state, so one instance serves any number of events.
 */
#include "profiler/data/pmueventcodeextractor.h"

#include "profiler/data/perfeventtypes.h"

namespace {

uint64_t firstCode(const QVariantMap &event)
{
    const QVector<uint64_t> codes = eventCodes(event);
    return codes.isEmpty() ? 0 : codes.first();
}

uint64_t decimalAttribute(const QVariantMap &event, const char *attribute)
{
    return eventNumber(event, QLatin1String(attribute), 10);
}

} // namespace

uint64_t GenericPmuEventCodeExtractor::eventCode(QVariantMap event) const
{
    return firstCode(event);
}

uint64_t X86PmuEventCodeExtractor::eventCode(QVariantMap event) const
{
    // The unit mask and modifier bits are packed for raw events only; other perf types use their
    // first code unchanged.
    if (uint64_t(eventPerfType(event)) != PerfTypeRaw)
        return firstCode(event);
    const QVector<uint64_t> codes = eventCodes(event);
    if (codes.isEmpty())
        return 0;
    const uint64_t select = codes.first();
    // The attribute is looked up under two spellings, "UMask" winning when both are present.
    const QString maskAttribute = event.contains(QStringLiteral("UMask")) ? QStringLiteral("UMask")
                                                                         : QStringLiteral("Umask");
    const uint64_t unitMask = eventNumber(event, maskAttribute, 0);
    const uint64_t edge = decimalAttribute(event, "EdgeDetect");
    const uint64_t anyThread = decimalAttribute(event, "AnyThread");
    const uint64_t invert = decimalAttribute(event, "Invert");
    const uint64_t counterMask = decimalAttribute(event, "CounterMask");
    // Each field is masked before its shift so that an oversized value can't spill into its
    // neighbour. Select 0xC2, unit mask 0x01, edge 1 and counter mask 1 give 0xC2 | 0x100 |
    // 0x40000 | 0x1000000 = 0x10401C2.
    return (select & 0xFF) | (unitMask & 0xFF) << 8 | (edge & 1) << 18 | (anyThread & 1) << 21 | (invert & 1) << 23
           | (counterMask & 0xFF) << 24;
}

std::unique_ptr<PmuEventCodeExtractor> makePmuEventCodeExtractor(PmuArchitecture architecture)
{
    switch (architecture) {
    case PmuArchitectureX86:
        return std::make_unique<X86PmuEventCodeExtractor>();
    case PmuArchitectureUnknown:
    case PmuArchitectureTavikX64:
    case PmuArchitecturePowerPc:
        return std::make_unique<GenericPmuEventCodeExtractor>();
    }
    // Reached only by a value with no case above; a new architecture gives null until it is
    // listed.
    return nullptr;
}
