/*
 * Picks the debugger's words by asking which programming model applies and taking the first one
 * that matches. The word functions test the models in order, then use the caller's fallback, and
 * otherwise return a null string. Tests for MPI, UPC and MPC ask the session directly when there
 * is one, while the Co-Array Fortran test goes through mpiVersionInfo(). Nothing is cached, so an
 * answer can change from one call to the next when a session starts or ends. The single object
 * exists to pass on changed().
 */
#include "debugger/gui/nomenclature/nomenclature.h"

#include "config/kyrconfig.h"
#include "debugger/model/vsystem2.h"

namespace {

// One of four forms: singular, singular capitalised, plural, plural
// capitalised.
QString pick(bool capitalised, bool plural, const char *one, const char *oneCap, const char *many,
             const char *manyCap)
{
    // Whole phrases are chosen instead of adding an ending, so each form can be translated on its
    // own. Capitalised and singular, for example, gives oneCap.
    const char *text = plural ? (capitalised ? manyCap : many) : (capitalised ? oneCap : one);
    return Nomenclature::tr(text);
}

} // namespace

Nomenclature *Nomenclature::instance()
{
    static Nomenclature *object = new Nomenclature;
    return object;
}

Nomenclature::Nomenclature()
{
    // The constructor runs once, on the first instance() call, so the configuration has to exist
    // by then for changed() to be passed on.
    if (KyrConfig *config = KyrConfig::instance())
        config->connectChanged(QStringLiteral("mpi"), this, SIGNAL(changed()));
}

MPIVersionInfo Nomenclature::mpiVersionInfo()
{
    MPIVersionInfo info;
    if (VSystem2 *system = VSystem2::instance())
        info = system->mpiVersionInfo();
    // Covers both a missing session and one whose description is not valid. The result can still
    // be invalid when there is no configuration either, so callers cannot count on a valid one.
    if (!info.isValid()) {
        if (KyrConfig *config = KyrConfig::instance())
            info = config->mpiVersionInfo();
    }
    return info;
}

bool Nomenclature::isMpi()
{
    // In a session, a UDA plugin library rules MPI out, and isUpc() tests the same condition the
    // other way round. The two are therefore never both true while a session exists.
    if (VSystem2 *system = VSystem2::instance())
        return !system->mpiVersionInfo().familyIs(QStringLiteral("none")) && !system->hasUdaPluginLibrary(false);
    return mpiVersionInfo().isMpi();
}

bool Nomenclature::isUpc()
{
    if (VSystem2 *system = VSystem2::instance())
        return system->hasUdaPluginLibrary(false);
    return mpiVersionInfo().isUpc();
}

bool Nomenclature::isCoArrayFortran()
{
    return mpiVersionInfo().isCoArrayFortran();
}

bool Nomenclature::isMpc()
{
    if (VSystem2 *system = VSystem2::instance())
        return system->isMpc();
    return mpiVersionInfo().isMpcFramework();
}

QString Nomenclature::processesTerm(bool capitalised, bool plural, bool modelPrefix, bool fallback)
{
    // MPI is tested first, so a job that also counts as Co-Array Fortran gets the MPI words.
    if (isMpi()) {
        if (modelPrefix)
            return pick(capitalised, plural, "MPI process", "MPI Process", "MPI processes", "MPI Processes");
        return pick(capitalised, plural, "process", "Process", "processes", "Processes");
    }
    if (isUpc())
        return pick(capitalised, plural, "UPC thread", "UPC Thread", "UPC threads", "UPC Threads");
    if (isCoArrayFortran())
        return pick(capitalised, plural, "image", "Image", "images", "Images");
    if (fallback)
        return pick(capitalised, plural, "process", "Process", "processes", "Processes");
    return QString();
}

QString Nomenclature::ranksTerm(bool capitalised, bool plural, bool modelPrefix, bool fallback)
{
    if (isMpi()) {
        if (modelPrefix)
            return pick(capitalised, plural, "MPI rank", "MPI Rank", "MPI ranks", "MPI Ranks");
        return pick(capitalised, plural, "rank", "Rank", "ranks", "Ranks");
    }
    if (isUpc()) {
        if (modelPrefix)
            return pick(capitalised, plural, "UPC thread index", "UPC Thread Index", "UPC thread indexes",
                        "UPC Thread Indexes");
        return pick(capitalised, plural, "thread index", "Thread Index", "thread indexes", "Thread Indexes");
    }
    if (isCoArrayFortran())
        return pick(capitalised, plural, "image index", "Image Index", "image indexes", "Image Indexes");
    // The fallback is the word for processes, not for ranks. describeProcessSet() relies on it for
    // models without a rank word.
    if (fallback)
        return pick(capitalised, plural, "process", "Process", "processes", "Processes");
    return QString();
}

QString Nomenclature::threadsTerm(bool capitalised, bool plural, bool qualified, bool fallback)
{
    // MPC words appear just for qualified requests and take precedence over the MPI ones.
    if (qualified && isMpc())
        return pick(capitalised, plural, "MPC rank", "MPC Rank", "MPC ranks", "MPC Ranks");
    const bool upc = isUpc();
    // The fallback must leave out UPC, or it would return the plain word before the UPC case below
    // is reached.
    if (isMpi() || isCoArrayFortran() || (!upc && fallback)) {
        if (qualified)
            return pick(capitalised, plural, "native thread", "Native Thread", "native threads", "Native Threads");
        return pick(capitalised, plural, "thread", "Thread", "threads", "Threads");
    }
    // UPC calls its own parallel units threads, so an operating system thread is called native
    // here even when the caller did not ask for the qualified form.
    if (upc)
        return pick(capitalised, plural, "native thread", "Native Thread", "native threads", "Native Threads");
    return QString();
}

QString Nomenclature::groupsTerm(bool capitalised, bool plural, bool fallback)
{
    const bool upc = isUpc();
    // Co-Array Fortran has no group word of its own: unless isMpi() also holds, it gets this one
    // through the fallback or else a null string.
    if (isMpi() || (!upc && fallback))
        return pick(capitalised, plural, "process group", "Process Group", "process groups", "Process Groups");
    if (upc)
        return pick(capitalised, plural, "UPC thread group", "UPC Thread Group", "UPC thread groups",
                    "UPC Thread Groups");
    return QString();
}

QString Nomenclature::programmingModelName(bool combined, bool fallback)
{
    // The combined form always ends in a name, so the fallback plays no part in it.
    if (combined) {
        if (isCoArrayFortran())
            return tr("MPI/Co-Array Fortran");
        if (isUpc())
            return tr("MPI/UPC");
        return tr("MPI");
    }
    const bool upc = isUpc();
    const bool caf = isCoArrayFortran();
    // Both models are excluded from the fallback, since their own names are returned further down.
    if (isMpi() || (!upc && !caf && fallback))
        return tr("MPI");
    if (upc)
        return tr("UPC");
    if (caf)
        return tr("Co-Array Fortran");
    return QString();
}

#include "moc_nomenclature.cpp"
