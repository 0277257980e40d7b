/*
 * Fills the caller's list with new MPI implementation objects in a fixed order, then gives four of
 * them further names to be looked up by. It appends without clearing, so a second call on the same
 * list would add a second set.
 */
#include "launch/mpicatalogue.h"

#include "common/envswitches.h"
#include "launch/mpiimplementations.h"

namespace launch {
namespace internal {

void buildMpiCatalogue(QList<MPIVersion *> &implementations)
{
    const bool showCrayCaf = envSwitchEnabled("SHOW_CRAY_CAF");
    // Held in variables because names are registered on them after they have joined the list.
    auto *crayMpt = new CrayMPTMPI;
    auto *crayUpc = new CrayUPC;
    auto *mpich2 = new MPICH2;
    auto *mvapich2 = new MVAPICH2;
    implementations << new BerkeleyUPC << new BullxMPI << crayMpt << new CrayPALS << new GenericMPI << new HpeMpt218
                    << new IBMPE << new IBMSpectrumMPI << new IBMSpectrumMPIPMIx << new IntelMPI << new IntelMPIMPD
                    << new IntelMPIMPMD << new MPCframework << mpich2 << new MPICH2MPMD << new MPICH3
                    << new MPICH3MPMD << new MPICH4MPMD << mvapich2 << new NoMPI << new OpenMPI << new ParastationMPI
                    << new SlurmMPI << new SlurmMPMDMPI << new OpenMPICompat << new UPCSMP << crayUpc;
    if (showCrayCaf)
        implementations << new CrayCAF;

    for (const char *name : { "Cray XT4", "Cray XT MPI/shmem", "Cray XT", "Cray XT/XE/XK (MPI/shmem)" })
        crayMpt->registerName(QString::fromLatin1(name));
    // While CrayCAF is left out, its name leads to the Cray MPT entry instead, so a configuration
    // that uses it still finds an implementation.
    if (!showCrayCaf)
        crayMpt->registerName(QStringLiteral("Cray XT/XE/XK (Co-Array Fortran)"));
    crayUpc->registerName(QStringLiteral("Cray XT (UPC)"));
    mpich2->registerName(QStringLiteral("mpich2"));
    mvapich2->registerName(QStringLiteral("mvapich2"));
}

} // namespace internal
} // namespace launch
