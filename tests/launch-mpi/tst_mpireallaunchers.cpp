// The rule-based detection run on the MPI launchers that Debian installs
// side by side: each is started for real with its probe argument, and the
// implementation its banner stands for must win.

#include "launch/mpidetection.h"
#include "launch/mpiimplementations.h"
#include "testmain.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QtTest>

using launch::internal::EnvironmentProvider;
using launch::internal::MPIVersion;
using launch::internal::clearDetectionCache;
using launch::internal::detectFromLauncher;

class TestMpiRealLaunchers : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        for (const char *name : { "DEBUG_HEURISTICS", "MPIEXEC_DETECTION_TIMEOUT", "MPIRUN" })
            TestSupport::unsetSwitch(name);
        // A loaded machine may start a launcher slowly; a hang still ends.
        qputenv("KYR_MPIEXEC_DETECTION_TIMEOUT", "120000");
        EnvironmentProvider::setInstance(nullptr);
        clearDetectionCache();
    }

    void cleanup()
    {
        TestSupport::unsetSwitch("MPIEXEC_DETECTION_TIMEOUT");
        clearDetectionCache();
    }

    // "mpirun.openmpi" only contains "mpirun", so no rule claims it exactly;
    // its "--version" banner names the project's site ("open-mpi") and
    // "(OpenRTE)", which leaves Open MPI ahead of its compatibility twin.
    void openMpiLauncher()
    {
        const QString launcher = QStringLiteral("/usr/bin/mpirun.openmpi");
        if (!QFileInfo(launcher).isExecutable())
            SKIP_FOR_MISSING_PROGRAM("Debian's openmpi-bin is not installed (no /usr/bin/mpirun.openmpi)");
        QCOMPARE(detectedName(launcher), QStringLiteral("OpenMPI"));
    }

    // MPICH's hydra launcher prints "Version: 4..." for "--version".
    void mpichLauncher()
    {
        const QString launcher = QStringLiteral("/usr/bin/mpiexec.mpich");
        if (!QFileInfo(launcher).isExecutable())
            SKIP_FOR_MISSING_PROGRAM("Debian's mpich is not installed (no /usr/bin/mpiexec.mpich)");
        QCOMPARE(detectedName(launcher), QStringLiteral("mpich 4 mpmd"));
    }

private:
    static QString detectedName(const QString &launcher)
    {
        bool looksLikeMpi = false;
        bool timedOut = false;
        MPIVersion *found = detectFromLauncher(launcher, &looksLikeMpi, false, &timedOut);
        if (timedOut)
            qWarning("the launcher's probe timed out");
        return found && looksLikeMpi ? found->name() : QString();
    }
};

CORVETH_TEST_GUILESS_MAIN(TestMpiRealLaunchers)
#include "tst_mpireallaunchers.moc"
