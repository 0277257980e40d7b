// The argument applier over the in-process local portal: the program named
// on the command line is found on this machine and probed with the real
// symbol listing, so an OpenMP program built here turns OpenMP on, and a
// shell script, probed without finding MPI or OpenMP, runs without either.

#include "sessiontesting.h"
#include "testmain.h"

#include "common/syscalls.h"
#include "gui/argumentapplier.h"
#include "gui/frontendapplicationproperties.h"
#include "portal/applicationpropertiesprobe.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestApplierLocalProbe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_world = std::make_unique<SessionTestWorld>();
        // A safety net for a loaded machine, not a budget.
        ApplicationPropertiesProbe::setReadBudget(120000);
        const QString compiler = TestSupport::findProgram(QStringLiteral("g++"));
        if (compiler.isEmpty() || TestSupport::findProgram(QStringLiteral("nm")).isEmpty())
            SKIP_FOR_MISSING_PROGRAM("g++ and nm are needed to build and list the probed program");
        const QString source = m_dir.filePath(QStringLiteral("omp.cpp"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#include <omp.h>\nint main() { return omp_get_max_threads() > 0 ? 0 : 1; }\n");
        file.close();
        QProcess build;
        build.setProcessChannelMode(QProcess::MergedChannels);
        build.start(compiler, {QStringLiteral("-fopenmp"), QStringLiteral("-o"), m_dir.filePath(QStringLiteral("omp")),
                               source});
        QVERIFY(build.waitForFinished(120000));
        QVERIFY2(build.exitCode() == 0, build.readAll().constData());

        QFile script(m_dir.filePath(QStringLiteral("job.sh")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho job\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    void cleanupTestCase()
    {
        ApplicationPropertiesProbe::setReadBudget(0);
        m_world.reset();
    }

    void openMpProgramWithProcesses()
    {
        KyrConfig *config = m_world->config.get();
        config->setMPIEnabled(false);
        config->setOpenMPEnabled(false);
        const QString program = m_dir.filePath(QStringLiteral("omp"));
        SessionTestParser parser({QStringLiteral("--np"), QStringLiteral("16"), program});
        FrontendApplicationProperties properties;
        InteractiveToolArgumentApplier applier(&parser, config, false, false, &properties);
        QVERIFY(applier.isProbed());
        QVERIFY(properties.usesOpenMP());
        QVERIFY(!properties.usesMpi());
        applier.apply();
        QCOMPARE(config->applicationPath(), program);
        QCOMPARE(config->numProcesses(), 16);
        QVERIFY(config->mpiEnabled());
        QVERIFY(config->openMPEnabled());
    }

    // Named without a directory, the script is looked up on the search
    // path. Probed, and without a process count, it runs without MPI.
    void scriptOnTheSearchPath()
    {
        KyrConfig *config = m_world->config.get();
        config->setMPIEnabled(true);
        config->setOpenMPEnabled(true);
        const QByteArray oldPath = qgetenv("PATH");
        sc_setenv("PATH", (m_dir.path() + QLatin1Char(':') + QString::fromLocal8Bit(oldPath)).toLocal8Bit().constData(),
                  1);
        SessionTestParser parser({QStringLiteral("job.sh")});
        FrontendApplicationProperties properties;
        InteractiveToolArgumentApplier applier(&parser, config, false, false, &properties);
        applier.apply();
        sc_setenv("PATH", oldPath.constData(), 1);
        QVERIFY(applier.isProbed());
        QVERIFY(!properties.usesMpi() && !properties.usesOpenMP());
        QCOMPARE(config->applicationPath(), m_dir.filePath(QStringLiteral("job.sh")));
        QVERIFY(!config->mpiEnabled());
        QVERIFY(!config->openMPEnabled());
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SessionTestWorld> m_world;
};

CORVETH_TEST_MAIN(TestApplierLocalProbe)
#include "tst_applierlocalprobe.moc"
