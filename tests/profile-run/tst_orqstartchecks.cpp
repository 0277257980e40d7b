// The checks of a profiling start over the facts the probe of the target
// program gives (fake probe answers, one row each): the platform, the
// static-link rules with and without SHMEM and MPI, MPI linked statically
// without the wrapper, and a direct-launch MPI that cannot preload.

#include "profiler/gui/orqstartchecks.h"

#include "testmain.h"

#include <QtTest>

namespace {

// Each row packs the probe's facts into one bit set, which facts() unpacks into an OrqStartFacts
// for OrqStartChecks::failure(). The text that comes back must equal one of the messages below, or
// be empty when the start may go ahead. A counter behind the preload question also shows whether
// the checks asked it.
const QString tool = QStringLiteral("Orq");
const QString suite = QStringLiteral("Tavik Corveth");

// One bit per fact, so a row joins them with |: Mpi | StaticLinked | LinkageKnown is 2 + 64 + 128
// = 194.
enum Fact {
    Unsupported = 1 << 0,
    Mpi = 1 << 1,
    SamplerStatic = 1 << 2,
    WrapperStatic = 1 << 3,
    SamplerDynamic = 1 << 4,
    WrapperDynamic = 1 << 5,
    StaticLinked = 1 << 6,
    LinkageKnown = 1 << 7,
    StaticMpi = 1 << 8,
    Shmem = 1 << 9,
    DirectLaunch = 1 << 10
};

// With `asked` given, the returned facts keep that pointer, so the counter must outlive them.
OrqStartFacts facts(int set, int *asked = nullptr)
{
    OrqStartFacts f;
    // Stored inverted, so that an empty set means a supported platform and other rows need not
    // mention it.
    f.toolSupported = !(set & Unsupported);
    f.mpiJob = set & Mpi;
    f.samplerStatic = set & SamplerStatic;
    f.wrapperStatic = set & WrapperStatic;
    f.samplerDynamic = set & SamplerDynamic;
    f.wrapperDynamic = set & WrapperDynamic;
    f.staticLinked = set & StaticLinked;
    f.staticLinkageKnown = set & LinkageKnown;
    f.staticMpi = set & StaticMpi;
    f.shmem = set & Shmem;
    const bool direct = set & DirectLaunch;
    // A function rather than a plain bool, so that asking can be counted. It captures by value
    // because it is called after facts() has returned.
    f.directLaunchWithoutPreload = [direct, asked] {
        if (asked)
            ++*asked;
        return direct;
    };
    return f;
}

// The expected texts are compared whole, line breaks and spelling included. They spell out the
// values of `tool` and `suite`, so a change to either constant must be made here too.
const QString M1 = QStringLiteral("Orq is not supported on this platform.\nSee the User Guide for a list of supported "
                                  "platforms.");
const QString M2 = QStringLiteral(
    "Statically linked programs must be explicitly linked with the Morvane sampler and MPI wrapper libraries.\nSince "
    "your program appears to be using SHMEM, ensure the wrapper is complied with SHMEM support.\n\nSee the Tavik "
    "Corveth User Guide for details.");
const QString M3 = QStringLiteral("Statically linked programs must be explicitly linked with the Morvane sampler and "
                                  "MPI wrapper libraries.\n\nSee the Tavik Corveth User Guide for details.");
const QString M4 = QStringLiteral("Statically linked programs must be explicitly linked with the Morvane sampler "
                                  "library.\n\nSee the Tavik Corveth User Guide for details.");
const QString M5 = QStringLiteral("Your program is statically linked with the MPI implementation libraries.\n\nTo "
                                  "profile your program with Orq it must also be explicitly statically linked with "
                                  "the Morvane MPI wrapper library.\n\nSee the Tavik Corveth User Guide for details.");
const QString M6 = QStringLiteral("Orq does not support preloading the Morvane sampler or MPI wrapper with your MPI "
                                  "implementation.\n\nYou must explicitly link your program with the Morvane sampler "
                                  "and MPI wrapper libraries.\n\nSee the user guide for details.");

} // namespace

class TestOrqStartChecks : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before checks() and pairs the two by name; the column names and types must
    // match the QFETCH lines there.
    void checks_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("mpiAsked");
        const int staticExe = StaticLinked | LinkageKnown;
        // Known linkage without StaticLinked is what makes a program dynamic here.
        const int dynamicExe = LinkageKnown;
        QTest::newRow("express launch: no facts") << 0 << QString() << false;
        // The program is also static without a sampler, which alone gives M4: the platform's
        // refusal comes first.
        QTest::newRow("platform without profiling") << (Unsupported | staticExe) << M1 << false;
        QTest::newRow("static with sampler and wrapper") << (Mpi | staticExe | SamplerStatic | WrapperStatic)
                                                         << QString() << false;
        // SHMEM decides the text before MPI does: without the Shmem bit the same set gives M3.
        QTest::newRow("static without sampler, SHMEM, MPI") << (Mpi | Shmem | staticExe) << M2 << false;
        QTest::newRow("static without sampler, SHMEM, no MPI") << (Shmem | staticExe) << M2 << false;
        QTest::newRow("static without sampler, MPI") << (Mpi | staticExe) << M3 << false;
        QTest::newRow("static MPI job without wrapper") << (Mpi | staticExe | SamplerStatic) << M3 << false;
        QTest::newRow("static without sampler, no MPI") << staticExe << M4 << false;
        QTest::newRow("static sampler outside MPI needs no wrapper") << (staticExe | SamplerStatic) << QString()
                                                                     << false;
        // With LinkageKnown added this set would meet the static rules, having neither static
        // library. Without it the rule on statically linked MPI still applies, and the dynamic
        // sampler and wrapper do not lift it.
        QTest::newRow("linkage unknown: static rules skipped") << (StaticLinked | Mpi | StaticMpi | WrapperDynamic
                                                                   | SamplerDynamic)
                                                               << M5 << false;
        QTest::newRow("MPI linked statically, no static wrapper") << (Mpi | dynamicExe | StaticMpi) << M5 << false;
        QTest::newRow("MPI linked statically, outside an MPI job") << (dynamicExe | StaticMpi) << QString() << false;
        QTest::newRow("direct launch without preload") << (Mpi | dynamicExe | DirectLaunch) << M6 << true;
        // Same empty message as a row that never asks; only the last column shows that the
        // question was put and answered no.
        QTest::newRow("preloading MPI") << (Mpi | dynamicExe) << QString() << true;
        // DirectLaunch is set on purpose: the answer would be yes, but nothing needs preloading.
        QTest::newRow("libraries linked: MPI not asked") << (Mpi | dynamicExe | SamplerDynamic | WrapperDynamic | DirectLaunch)
                                                         << QString() << false;
        QTest::newRow("linkage unknown: preload not asked") << (Mpi | DirectLaunch) << QString() << false;
    }

    void checks()
    {
        QFETCH(int, set);
        QFETCH(QString, message);
        QFETCH(bool, mpiAsked);
        int asked = 0;
        // Has to come before the next comparison, since this call is what raises `asked`.
        QCOMPARE(OrqStartChecks::failure(facts(set, &asked), tool, suite), message);
        // Tests whether the question was put, not how often.
        QCOMPARE(asked > 0, mpiAsked);
    }
};

CORVETH_TEST_MAIN(TestOrqStartChecks)
#include "tst_orqstartchecks.moc"
