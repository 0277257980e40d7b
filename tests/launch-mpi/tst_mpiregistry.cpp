// The registry of MPI implementations: its catalogue, the lookups by name
// and display name, the name resolution of a launch with its fall-backs,
// and the name lists for the front end.

#include "launch/mpiimplementations.h"
#include "launch/values/launchconfig.h"
#include "testmain.h"
#include "testsupport.h"

#include <QtTest>

#include <memory>

using launch::internal::MPIVersion;

namespace {

// Owns the object that create() makes, so a test frees its copy at the end of the scope. An
// unknown name gives an empty pointer, which lookups() depends on.
std::unique_ptr<MPIVersion> created(const QString &name)
{
    return std::unique_ptr<MPIVersion>(MPIVersion::create(name));
}

} // namespace

// The tests use two kinds of object: the registry's own entries, which are only looked at, and
// copies from create() or get(), which the test holds in a unique_ptr and deletes. Environment
// switches are cleared once at the start, and a test that sets some removes them again.
class TestMpiRegistry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Switches inherited from the shell could alter the catalogue, the families or the
        // launcher that the tests below expect.
        for (const char *name : { "SHOW_CRAY_CAF", "USE_SSH_STARTUP", "FEATURE_FLAGS", "MPIRUN", "HOST" })
            TestSupport::unsetSwitch(name);
        for (const char *name : { "MORVANE_MPIRUN", "ORQ_MPIRUN", "KYRMPIRUN", "KYR_MPI_RUN", "KYR_MPIRUN" })
            qunsetenv(name);
    }

    void catalogueOrderAndSize()
    {
        const QList<MPIVersion *> all = MPIVersion::allImplementations();
        // Size and positions are fixed together: "none" is entry 20 of 27, at index 19. An
        // implementation added before it shifts that index, and one added anywhere changes the
        // size.
        QCOMPARE(all.size(), 27);
        QCOMPARE(all.first()->name(), QStringLiteral("berkeley-upc"));
        QCOMPARE(all.at(19)->name(), QStringLiteral("none"));
        QCOMPARE(all.last()->name(), QStringLiteral("Cray XT/XE/XK (UPC)"));
    }

    // A null expected name stands for a failed lookup. The rows show that case is ignored, that
    // one entry can answer to several names, and that a display name is not accepted here.
    void lookups_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("configurationName");
        QTest::newRow("stored case") << "OpenMPI" << "OpenMPI";
        QTest::newRow("upper case") << "OPENMPI" << "OpenMPI";
        QTest::newRow("short name") << "openmpi" << "OpenMPI";
        QTest::newRow("display name is no lookup name") << "Open MPI" << QString();
        QTest::newRow("mvapich2 in capitals") << "MVAPICH2" << "mvapich 2";
        // Two entries could claim this name; the plain one has to win, or a stored configuration
        // would start in the MPMD form.
        QTest::newRow("mpich2 is MPICH 2, not the MPMD one") << "mpich2" << "mpich 2";
        QTest::newRow("extra Cray name") << "Cray XT4" << "Cray XT/XE/XK (MPI/shmem)";
        QTest::newRow("Co-Array Fortran without its entry") << "Cray XT/XE/XK (Co-Array Fortran)"
                                                             << "Cray XT/XE/XK (MPI/shmem)";
        QTest::newRow("extra Cray UPC name") << "Cray XT (UPC)" << "Cray XT/XE/XK (UPC)";
        QTest::newRow("unknown") << "no-such-mpi" << QString();
    }

    void lookups()
    {
        QFETCH(QString, name);
        QFETCH(QString, configurationName);
        const auto found = created(name);
        // The conditional keeps a failed lookup from dereferencing a null pointer and turns it
        // into the null string of the data row.
        QCOMPARE(found ? found->name() : QString(), configurationName);
    }

    void displayNameLookups()
    {
        const std::unique_ptr<MPIVersion> open(MPIVersion::createByDisplayName(QStringLiteral("Open MPI")));
        QVERIFY(open);
        QCOMPARE(open->name(), QStringLiteral("OpenMPI"));
        // Unlike create(), the lookup by display name is case-sensitive. displayNameFor() takes a
        // configuration name and ignores its case again.
        QVERIFY(!MPIVersion::createByDisplayName(QStringLiteral("open mpi")));
        QCOMPARE(MPIVersion::configNameFor(QStringLiteral("SLURM (MPMD)")), QStringLiteral("slurm mpmd"));
        QCOMPARE(MPIVersion::displayNameFor(QStringLiteral("SLURM MPMD")), QStringLiteral("SLURM (MPMD)"));
        QVERIFY(MPIVersion::displayNameFor(QStringLiteral("nothing")).isNull());
    }

    // A copy registers nothing over the registry's names, and its end
    // takes nothing away.
    void destroyingACopyKeepsTheLookups()
    {
        // The copy is destroyed on this very line, before the second lookup, so a destructor that
        // removed its names from the registry would show in the checks below.
        created(QStringLiteral("intel-mpi")).reset();
        const auto again = created(QStringLiteral("intel-mpi"));
        QVERIFY(again);
        QCOMPARE(again->displayName(), QStringLiteral("Intel MPI"));
        QCOMPARE(MPIVersion::configNameFor(QStringLiteral("Intel MPI")), QStringLiteral("intel-mpi"));
    }

    void nullDisplayNameShowsTheConfigurationName()
    {
        // Built directly and not through the registry, because the case needs an entry with a null
        // display name.
        const launch::internal::GenericMPI plain(QString(), QStringLiteral("plain-test"), QStringLiteral("plain-test"),
                                                 QString());
        QCOMPARE(plain.displayName(), QStringLiteral("plain-test"));
    }

    void resolution_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("express");
        QTest::addColumn<bool>("singleProcess");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("warns");
        QTest::newRow("known") << "intel-mpi" << false << false << "intel-mpi" << false;
        QTest::newRow("unknown falls back to generic") << "lam" << false << false << "generic" << true;
        // The automatic choice is tied to the lower-case spelling "auto", although ordinary names
        // are matched without regard to case.
        QTest::newRow("AUTO is no automatic case") << "AUTO" << false << false << "generic" << true;
        QTest::newRow("other falls back to generic too") << "other" << false << false << "generic" << true;
        // Single-process mode overrides even a valid name, and does so without a warning.
        QTest::newRow("single process") << "OpenMPI" << false << true << "none" << false;
        // Express mode also accepts the display name that create() refuses. An unknown name there
        // ends quietly in "none", where a normal launch warns and takes "generic".
        QTest::newRow("express by display name") << "Open MPI" << true << false << "OpenMPI" << false;
        QTest::newRow("express unknown gives none") << "lam" << true << false << "none" << false;
    }

    void resolution()
    {
        QFETCH(QString, name);
        QFETCH(bool, express);
        QFETCH(bool, singleProcess);
        QFETCH(QString, expected);
        QFETCH(bool, warns);
        LaunchConfig config;
        config.setExpressLaunchMode(express);
        config.setSingleProcessMode(singleProcess);
        // Registered before get() runs and only for rows that warn; Qt Test fails the row if the
        // announced message does not come.
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("MPI implementation `%1' is invalid, "
                                                                         "falling back to `generic'.")
                                                              .arg(name)));
        const std::unique_ptr<MPIVersion> mpi(MPIVersion::get(name, &config));
        QVERIFY(mpi);
        QCOMPARE(mpi->name(), expected);
    }

    void noMpiDescription()
    {
        // "none" must work without a configuration, so a null pointer is passed to every call that
        // takes one.
        const std::unique_ptr<MPIVersion> none(MPIVersion::get(QStringLiteral("none"), nullptr));
        const MPIVersionInfo info = none->versionInfo(nullptr);
        QVERIFY(info.isValid());
        QVERIFY(info.familyIs(QStringLiteral("none")));
        QVERIFY(!none->isMpi());
        QVERIFY(none->supportsPreload(nullptr));
        QVERIFY(!none->supportsExpressLaunch());
    }

    void versionLists()
    {
        const QStringList names = MPIVersion::versionList(false);
        QCOMPARE(names.mid(0, 2), (QStringList{ "none", "generic" }));
        // The list gives "mpich2", while the entry's own name() is "mpich 2"; lookups() shows that
        // create() accepts the listed form too.
        QVERIFY(names.contains(QStringLiteral("mpich2")));
        const QStringList displayNames = MPIVersion::versionList(true);
        QCOMPARE(displayNames.mid(0, 2), (QStringList{ "None", "Generic" }));
        // "Generic" is moved to the front, not copied there, so it must not turn up again in the
        // sorted part.
        QCOMPARE(displayNames.count(QStringLiteral("Generic")), 1);
        QCOMPARE(displayNames.at(2), QStringLiteral("Berkeley UPC (MPI transport)"));
        // Case-insensitive order after the first two.
        QStringList rest = displayNames.mid(2);
        QStringList sorted = rest;
        // A stable sort leaves names that differ only in case in their listed order, so such a
        // pair cannot make the comparison fail.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(rest, sorted);
    }

    void familiesFollowTheirSwitches()
    {
        // Both objects are created before the switches are set. Their answers must change all the
        // same, so the family has to be worked out at each call and not stored at creation.
        const auto generic = created(QStringLiteral("generic"));
        const auto mpich3 = created(QStringLiteral("mpich 3 mpmd"));
        QCOMPARE(generic->family(nullptr), QStringLiteral("generic"));
        QVERIFY(generic->startsBackendAsProgram());
        QVERIFY(mpich3->attachesThroughLauncher());
        // The flags form a comma-separated list, and "generic" has to be found although it is not
        // the first item.
        qputenv("KYR_FEATURE_FLAGS", "x,generic");
        qputenv("KYR_USE_SSH_STARTUP", "yes");
        QCOMPARE(generic->family(nullptr), QStringLiteral("debugmpirun"));
        QVERIFY(generic->isProcTableNeeded());
        QCOMPARE(mpich3->family(nullptr), QStringLiteral("debugmpirun"));
        QVERIFY(!mpich3->attachesThroughLauncher());
        QVERIFY(!mpich3->ensuresOneBackendPerHost());
        // Both are removed so that later tests see the default families again.
        qunsetenv("KYR_FEATURE_FLAGS");
        qunsetenv("KYR_USE_SSH_STARTUP");
    }

    void preloadModes()
    {
        using launch::internal::PreloadMode;
        PreloadMode mode;
        mode.parse(QStringLiteral("force"), PreloadMode::Disable);
        QVERIFY(mode.isForce());
        // An empty setting means automatic, with the second argument as the provisional choice,
        // which is why isAuto() and isDisable() both hold.
        mode.parse(QString(), PreloadMode::Disable);
        QVERIFY(mode.isAuto());
        QVERIFY(mode.isDisable());
        // decide() replaces the provisional choice of an automatic mode, here Disable by Force.
        mode.decide(PreloadMode::Force);
        QVERIFY(mode.isForce());
        mode.parse(QStringLiteral("DISABLE"), PreloadMode::Alternate);
        // An explicit setting, read without regard to case, stands: decide() must not turn
        // "DISABLE" into Force.
        mode.decide(PreloadMode::Force);
        QVERIFY(mode.isDisable());
    }
};

CORVETH_TEST_GUILESS_MAIN(TestMpiRegistry)
#include "tst_mpiregistry.moc"
