/*
 * Decides from already probed facts whether a profiling start must be refused, and with which
 * message. The checks run from the broadest to the most specific and the first that fails supplies
 * the text, so their order decides what the user reads. Nothing is stored between calls.
 */
#include "profiler/gui/orqstartchecks.h"

#include <QCoreApplication>

namespace OrqStartCheckTexts {

// The context string is part of the translation lookup key, so changing it would drop these texts
// back to the untranslated source.
QString checkText(const char *text)
{
    return QCoreApplication::translate("OrqMainGUI", text);
}

QString staticLinkFailure(const OrqStartFacts &facts, const QString &suiteName)
{
    // SHMEM is tested before the MPI job because its message adds a hint the plain MPI text lacks;
    // with both set, the SHMEM text wins.
    if (facts.shmem)
        return checkText("Statically linked programs must be explicitly linked with the Morvane sampler and MPI wrapper "
                  "libraries.\nSince your program appears to be using SHMEM, ensure the wrapper is complied with "
                  "SHMEM support.\n\nSee the %1 User Guide for details.")
            .arg(suiteName);
    if (facts.mpiJob)
        return checkText("Statically linked programs must be explicitly linked with the Morvane sampler and MPI wrapper "
                  "libraries.\n\nSee the %1 User Guide for details.")
            .arg(suiteName);
    return checkText("Statically linked programs must be explicitly linked with the Morvane sampler library.\n\nSee the %1 "
              "User Guide for details.")
        .arg(suiteName);
}

} // namespace OrqStartCheckTexts

using namespace OrqStartCheckTexts;

QString OrqStartChecks::failure(const OrqStartFacts &facts, const QString &toolName, const QString &suiteName)
{
    if (!facts.toolSupported)
        return checkText("%1 is not supported on this platform.\nSee the User Guide for a list of supported platforms.")
            .arg(toolName);

    // Unknown linkage counts as neither static here nor dynamic in knownDynamic below, so an
    // unprobed program is not refused by either of those checks.
    const bool staticLinked = facts.staticLinkageKnown && facts.staticLinked;
    // Example: a static MPI program with the sampler linked in but not the wrapper stops here,
    // while the same program outside MPI passes.
    if ((!facts.samplerStatic || (facts.mpiJob && !facts.wrapperStatic)) && staticLinked)
        return staticLinkFailure(facts, suiteName);

    if (facts.mpiJob && facts.staticMpi && !facts.wrapperStatic)
        return checkText("Your program is statically linked with the MPI implementation libraries.\n\nTo profile your "
                  "program with %1 it must also be explicitly statically linked with the Morvane MPI wrapper "
                  "library.\n\nSee the %2 User Guide for details.")
            .arg(toolName, suiteName);

    const bool samplerUnlinked = !facts.samplerStatic && !facts.samplerDynamic;
    const bool wrapperUnlinked = !facts.wrapperStatic && !facts.wrapperDynamic;
    const bool knownDynamic = facts.staticLinkageKnown && !facts.staticLinked;
    // The callback comes last so that it runs only once the cheaper facts hold; testing it first
    // matters because calling an empty std::function throws.
    if (facts.mpiJob && (samplerUnlinked || wrapperUnlinked) && knownDynamic && facts.directLaunchWithoutPreload
        && facts.directLaunchWithoutPreload())
        return checkText("%1 does not support preloading the Morvane sampler or MPI wrapper with your MPI "
                  "implementation.\n\nYou must explicitly link your program with the Morvane sampler and MPI "
                  "wrapper libraries.\n\nSee the user guide for details.")
            .arg(toolName);
    return QString();
}
