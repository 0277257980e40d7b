// Perf metrics descriptions: the input after its first byte parsed as a
// description, with the catalogue's event names known when that byte is
// odd; then every text the result prints. A parse ends with 0, 1 or -1 and
// never raises; an accepted text has no error text, a rejected one has.

#include "fuzzsupport.h"
#include "profiler/data/perfmetricsspec.h"

#include <cstdlib>

namespace {

const char *const KnownNames[] = {"cycles",        "instructions",        "cache-misses", "cache-references",
                                  "branch-misses", "branch-instructions", "bus-cycles",   "ref-cycles"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Input input(data, size);
    const bool known = input.takeByte() & 1;
    const QByteArray text = input.rest();

    PerfMetricsSpec spec;
    if (known) {
        for (const char *name : KnownNames)
            spec.addKnownName(name);
    }
    const int result = spec.parse(text.toStdString());
    const std::string errorText = spec.errorText();
    if (result == 0 && !errorText.empty())
        std::abort();
    if (result == 1 && errorText.empty())
        std::abort();
    if (result != 0 && result != 1)
        std::abort(); // nothing here runs out of memory
    for (const PerfEvent &event : spec.events()) {
        spec.displayForm(event);
        event.toString();
    }
    for (const ReportDefinition &report : spec.reports())
        report.toString();
    return 0;
}
