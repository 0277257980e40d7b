/*
 * Builds small programs and fake scripts in one temporary directory, then checks what
 * ApplicationPropertiesProbe and ElfDependencies report about them. initTestCase compiles the
 * shared programs before the tests run, and the tests refer to them by name. The second argument
 * of probe() is a bit mask that selects the steps, so the tests compare results for different
 * masks. PATH and the probe's read budget are process-wide: cleanup puts PATH back after each
 * test, while the test that changes the budget has to restore it itself. The symbol, library and
 * Python name rules are also tested directly on text, with no program run.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "portal/applicationpropertiesprobe.h"
#include "portal/elfdependencies.h"
#include "testmain.h"
#include "testsupport.h"

// Small programs built here with the installed compiler; each is probed
// with the real nm and the ELF reader.
class TestApplicationProbe : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set once in initTestCase and then used by compile(), so compile() must not be called before
    // that.
    QString m_compiler;
    // PATH as it was before any test changed it; cleanup() writes it back.
    QByteArray m_path;

    // Names may contain a subdirectory, such as "lib/libwrap.so", but nothing is created here: the
    // caller makes the directory first.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A safety net, not a budget: the probed programs end long before it.
    static const int probeBudgetMs = 120000;

    // Replaces a file of the same name. A failing QVERIFY returns from this helper only: the test
    // is marked as failed, but its body goes on.
    void writeFile(const QString &name, const QByteArray &text, bool executable = false)
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        // setPermissions replaces the whole set, so read and write must be named along with
        // execute; the shell has to read a script in order to run it.
        if (executable)
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // Compiles source text into `output` with the extra arguments.
    bool compile(const QString &output, const QByteArray &source, const QStringList &extra)
    {
        // The source lies next to its output, so "lib/libwrap.so" is built from
        // "lib/libwrap.so.cpp" and needs the directory "lib" to exist already.
        const QString sourceName = output + QStringLiteral(".cpp");
        QFile file(path(sourceName));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(source);
        file.close();
        QProcess process;
        // Compiler messages arrive on standard error; merging the channels lets the warning below
        // show them with a single readAll().
        process.setProcessChannelMode(QProcess::MergedChannels);
        // The extra arguments come after the source because the linker works from left to right: a
        // library named before the code that uses it could be passed over.
        process.start(m_compiler, QStringList{QStringLiteral("-O0"), QStringLiteral("-o"), path(output), path(sourceName)}
                                      + extra);
        // waitForFinished() is false when the compiler could not be started or ran past 60 s; the
        // exit code covers source that does not compile or link.
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            qWarning("compiler: %s", process.readAll().constData());
            return false;
        }
        return true;
    }

    // The thread library itself: with the threads merged into the C library,
    // "-lpthread" links only an empty archive and records no dependency.
    static QString pthreadLibrary()
    {
        // The first existing candidate is handed to the linker as a plain file path, with no -l
        // search.
        for (const char *candidate : {"/lib/x86_64-linux-gnu/libpthread.so.0", "/lib/aarch64-linux-gnu/libpthread.so.0",
                                      "/lib64/libpthread.so.0", "/usr/lib64/libpthread.so.0"})
            if (QFileInfo::exists(QLatin1String(candidate)))
                return QLatin1String(candidate);
        return QStringLiteral("-lpthread");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Has to be saved before the first test runs, since several tests replace PATH.
        m_path = qgetenv("PATH");
        // The real nm on a loaded machine may need more than the probe's own
        // reading budget; only the test of that budget keeps it.
        ApplicationPropertiesProbe::setReadBudget(probeBudgetMs);
        m_compiler = TestSupport::findProgram(QStringLiteral("g++"));
        if (m_compiler.isEmpty() || TestSupport::findProgram(QStringLiteral("nm")).isEmpty())
            SKIP_FOR_MISSING_PROGRAM("g++ and nm are needed to build and list the probed programs");

        QVERIFY(compile(QStringLiteral("plain"), "int main() { return 0; }\n", {}));
        // --no-as-needed affects only the libraries after it, so it must stand before the thread
        // library. It keeps the dependency recorded even where pthread_create is resolved from the
        // C library.
        QVERIFY(compile(QStringLiteral("threads"),
                        "#include <pthread.h>\nstatic void *run(void *) { return nullptr; }\n"
                        "int main() { pthread_t t; pthread_create(&t, nullptr, run, nullptr);"
                        " pthread_join(t, nullptr); }\n",
                        {QStringLiteral("-Wl,--no-as-needed"), pthreadLibrary()}));
        QVERIFY(compile(QStringLiteral("openmp"),
                        "#include <omp.h>\nint main() { return omp_get_max_threads() > 0 ? 0 : 1; }\n",
                        {QStringLiteral("-fopenmp")}));
        // Needs the static C library on the machine; without it the link fails and initTestCase
        // ends here.
        QVERIFY(compile(QStringLiteral("static"), "int main() { return 0; }\n", {QStringLiteral("-static")}));
        QVERIFY(compile(QStringLiteral("mpi"),
                        "extern \"C\" int PMPI_Init(int *, char ***) { return 0; }\n"
                        "extern \"C\" int mpi_init_(int *) { return 0; }\n"
                        "extern \"C\" int dmalloc_malloc() { return 0; }\n"
                        "extern \"C\" int cudaLaunchKernel() { return 0; }\n"
                        "int main() { return PMPI_Init(nullptr, nullptr) + mpi_init_(nullptr); }\n",
                        {}));
        // The weak attribute makes nm print type W instead of T for a name that would otherwise
        // count as MPI.
        QVERIFY(compile(QStringLiteral("weakmpi"),
                        "extern \"C\" __attribute__((weak)) int MPI_Init(int *, char ***) { return 0; }\n"
                        "int main() { return MPI_Init(nullptr, nullptr); }\n",
                        {}));
        // A program whose MPI library is found only through the RPATH of the
        // intermediate library that needs it.
        const QString lib = path(QStringLiteral("lib")), lib2 = path(QStringLiteral("lib2"));
        QVERIFY(QDir().mkpath(lib) && QDir().mkpath(lib2) && QDir().mkpath(path(QStringLiteral("empty"))));
        // Built first because libwrap links against it, and the program in turn against libwrap.
        // The soname is what dependents record, so they ask for libmpi.so.40.
        QVERIFY(compile(QStringLiteral("lib2/libmpi.so.40"), "extern \"C\" int fake_mpi() { return 1; }\n",
                        {QStringLiteral("-shared"), QStringLiteral("-fPIC"), QStringLiteral("-Wl,-soname,libmpi.so.40")}));
        // -lmpi searches for libmpi.so, so the linker needs this second name; the recorded
        // dependency is still the soname.
        QVERIFY(QFile::link(path(QStringLiteral("lib2/libmpi.so.40")), path(QStringLiteral("lib2/libmpi.so"))));
        // The run path to lib2 is stored in libwrap.so alone, and --no-as-needed keeps its
        // dependency on libmpi in any case.
        QVERIFY(compile(QStringLiteral("lib/libwrap.so"),
                        "extern \"C\" int fake_mpi();\nextern \"C\" int wrap() { return fake_mpi(); }\n",
                        {QStringLiteral("-shared"), QStringLiteral("-fPIC"), QStringLiteral("-Wl,--no-as-needed"),
                         QStringLiteral("-L") + lib2, QStringLiteral("-lmpi"), QStringLiteral("-Wl,-rpath,") + lib2,
                         QStringLiteral("-Wl,-soname,libwrap.so")}));
        // The program itself stores only the run path to lib. -rpath-link helps the linker find
        // libmpi while linking and is not stored, so a reader can reach lib2 only by way of
        // libwrap.so.
        QVERIFY(compile(QStringLiteral("wrapped"), "extern \"C\" int wrap();\nint main() { return wrap(); }\n",
                        {QStringLiteral("-Wl,--no-as-needed"), QStringLiteral("-L") + lib, QStringLiteral("-lwrap"),
                         QStringLiteral("-Wl,-rpath,") + lib, QStringLiteral("-Wl,-rpath-link,") + lib2}));
    }

    // Runs after each test function and each data row, also after a failure, so a replaced PATH
    // cannot leak into the next test.
    void cleanup() { qputenv("PATH", m_path); }

    // "library" is a dependency that must be listed and also resolved to a path. The threads row
    // makes sure that plain pthread use is not taken for OpenMP.
    void dynamicPrograms_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("openMp");
        QTest::addColumn<QString>("library");
        QTest::newRow("plain") << "plain" << false << "libc.so.6";
        QTest::newRow("threads") << "threads" << false << "libpthread.so.0";
        QTest::newRow("openmp") << "openmp" << true << "libgomp.so.1";
    }

    void dynamicPrograms()
    {
        QFETCH(QString, program);
        QFETCH(bool, openMp);
        QFETCH(QString, library);
        // 0x61 is 0x40 + 0x20 + 0x01: memory debugging, library step and symbol step, as the later
        // tests show one by one.
        const ApplicationProperties p = ApplicationPropertiesProbe::probe(path(program), 0x61);
        QVERIFY(p.isValid);
        QCOMPARE(p.isOpenMp, openMp);
        QVERIFY(!p.isMpi);
        QVERIFY(!p.isStaticLinked);
        QVERIFY(p.isStaticLinkedValid);
        QVERIFY(p.isDynamicValid);
        QVERIFY(!p.hasEhFrameHdrValid);
        QVERIFY(!p.hasEhFrameHdr);

        // Reads the same file without the probe, so a wrong library list shows up apart from the
        // flags derived by the probe.
        const ElfDependencies elf(path(program));
        QCOMPARE(elf.kind(), ElfDependencies::Dynamic);
        QStringList names;
        // Every name is collected for the failure message, but a path is demanded only of the
        // expected library. If that one is absent the loop checks nothing, hence the contains()
        // test after it.
        for (const ElfDependencies::Library &lib : elf.libraries()) {
            names << lib.name;
            if (lib.name == library)
                QVERIFY2(!lib.path.isEmpty(), qPrintable(lib.name));
        }
        QVERIFY2(names.contains(library), qPrintable(names.join(QLatin1Char(' '))));
    }

    void staticProgram()
    {
        // The "Valid" flags mean that the answer is known, not that it is yes: isDynamicValid is
        // true for a static program too.
        const ApplicationProperties p = ApplicationPropertiesProbe::probe(path(QStringLiteral("static")), 0x20);
        QVERIFY(p.isValid);
        QVERIFY(p.isStaticLinked);
        QVERIFY(p.isStaticLinkedValid);
        QVERIFY(p.isDynamicValid);
    }

    void symbolRulesOnRealSymbols()
    {
        // isMpi has to come from mpi_init_ here: a defined PMPI_Init sets only the static MPI
        // flag, as the symbolText rows show.
        const ApplicationProperties mpi = ApplicationPropertiesProbe::probe(path(QStringLiteral("mpi")), 0x01);
        QVERIFY(mpi.isStaticMpi);         // PMPI_Init, type T
        QVERIFY(mpi.isMpi);               // mpi_init_, type T
        QVERIFY(mpi.isCuda);
        QVERIFY(mpi.memoryDebuggingLinked);
        QVERIFY(!mpi.isStaticLinkedValid); // no library step for 0x01

        const ApplicationProperties weak = ApplicationPropertiesProbe::probe(path(QStringLiteral("weakmpi")), 0x01);
        QVERIFY(weak.isValid);
        QVERIFY(!weak.isMpi); // MPI_Init is weak
    }

    // isStaticLinkedValid serves as the trace of the library step: it is true once that step has
    // run and stays false otherwise.
    void memoryDebuggingRequestSkipsLibrariesOnceKnown()
    {
        // 0x40 alone: the symbol step found dmalloc_malloc, no library step.
        const ApplicationProperties alone = ApplicationPropertiesProbe::probe(path(QStringLiteral("mpi")), 0x40);
        QVERIFY(alone.memoryDebuggingLinked);
        QVERIFY(!alone.isStaticLinkedValid);
        // 0x61 asks for the libraries anyway (0x20).
        const ApplicationProperties all = ApplicationPropertiesProbe::probe(path(QStringLiteral("mpi")), 0x61);
        QVERIFY(all.isStaticLinkedValid);
        // 0x40 on a program without the symbol runs the library step.
        const ApplicationProperties plain = ApplicationPropertiesProbe::probe(path(QStringLiteral("plain")), 0x40);
        QVERIFY(plain.isStaticLinkedValid);
    }

    void librariesFoundThroughIntermediateRpath()
    {
        // The search goes from "wrapped" through its own run path to lib/libwrap.so, and from
        // there through that library's run path to lib2/libmpi.so.40.
        const ElfDependencies elf(path(QStringLiteral("wrapped")));
        QString mpiPath;
        for (const ElfDependencies::Library &lib : elf.libraries())
            if (lib.name == QLatin1String("libmpi.so.40"))
                mpiPath = lib.path;
        QCOMPARE(mpiPath, QFileInfo(path(QStringLiteral("lib2/libmpi.so.40"))).absoluteFilePath());
        const ApplicationProperties p = ApplicationPropertiesProbe::probe(path(QStringLiteral("wrapped")), 0x20);
        // The program has no MPI symbol of its own, only main and wrap, so this flag has to come
        // from the library list.
        QVERIFY(p.isMpi);
        QVERIFY(!p.isStaticLinked);
    }

    void requestWithoutStepsRunsNothing()
    {
        // An empty PATH: any program run would fail and end the probe early.
        qputenv("PATH", path(QStringLiteral("empty")).toLocal8Bit());
        const ApplicationProperties p = ApplicationPropertiesProbe::probe(path(QStringLiteral("static")), 0x02);
        // Comparing the whole object catches any field a step might have set. isValid is true
        // because a request with nothing to run counts as a success.
        ApplicationProperties expected;
        expected.isValid = true;
        QCOMPARE(p, expected);
    }

    void missingNmEndsTheProbe()
    {
        qputenv("PATH", path(QStringLiteral("empty")).toLocal8Bit());
        // The mask includes 0x20 and the program is static, so a library step would set
        // isStaticLinked, as staticProgram() shows. Equality with the bare result proves that the
        // probe stopped after nm failed to start.
        const ApplicationProperties p = ApplicationPropertiesProbe::probe(path(QStringLiteral("static")), 0x61);
        ApplicationProperties expected;
        expected.isValid = true;
        QCOMPARE(p, expected); // no library step either
    }

    void lineInTwoPiecesIsSeenWhole()
    {
        // An nm that hands over one symbol line in two writes.
        QVERIFY(QDir().mkpath(path(QStringLiteral("fakebin"))));
        // The first write ends in "hipLaunch" without a newline and the second starts with
        // "KernelGGL". The reader must keep the unfinished piece to get "0000000000001140 T
        // hipLaunchKernelGGL"; the omp_x line checks that it carries on afterwards.
        writeFile(QStringLiteral("fakebin/nm"),
                  "#!/bin/sh\nprintf '0000000000001139 T main\\n0000000000001140 T hipLaunch'\nsleep 0.2\n"
                  "printf 'KernelGGL\\n                 U omp_x\\n'\n",
                  true);
        // The fake directory comes first so that its nm is found before the real one; the old PATH
        // follows so that other programs are still found.
        qputenv("PATH", path(QStringLiteral("fakebin")).toLocal8Bit() + ":" + m_path);
        const ApplicationProperties p = ApplicationPropertiesProbe::probe(path(QStringLiteral("plain")), 0x01);
        QVERIFY(p.isValid);
        QVERIFY(p.isRocm);
        QVERIFY(p.isOpenMp);
    }

    // "flag" is the key in ApplicationProperties::toMap() that the line must turn on; an empty one
    // means the line must change nothing.
    void symbolText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("flag");
        QTest::newRow("weak MPI_Init") << "0000 W MPI_Init" << "";
        QTest::newRow("fortran mpi_init_") << "0000 T mpi_init_" << "is mpi";
        QTest::newRow("MPI_Init_thread") << "                 U MPI_Init_thread" << "is mpi";
        QTest::newRow("UPC_INIT ignores case") << "0000 T UPC_INIT" << "is mpi";
        QTest::newRow("PMI_INIT is exact") << "0000 T PMI_INIT" << "";
        QTest::newRow("PMI_Init") << "0000 T PMI_Init" << "is mpi";
        // An undefined PMPI_Init sets nothing while a defined one means static MPI;
        // MPI_Init_thread above counts even when undefined.
        QTest::newRow("PMPI_Init undefined") << "                 U PMPI_Init" << "";
        QTest::newRow("PMPI_Init defined") << "0000 T PMPI_Init" << "is static mpi";
        QTest::newRow("shmem") << "0000 T shmem_init" << "is shmem";
        QTest::newRow("mpc") << "0000 T mpc_user_main__" << "is mpc";
        QTest::newRow("cuda versioned") << "                 U cudaLaunchKernel@@libcudart.so.12" << "is cuda";
        QTest::newRow("sampler") << "0000 T morvane_sampling_finished" << "is static orq sampler";
        QTest::newRow("wrapper") << "0000 T morvane_orqSamplerEnterDataless" << "is static orq wrapper";
        // The name contains "omp", yet no OpenMP flag may follow from it.
        QTest::newRow("morvane name tests nothing more") << "0000 T morvane_omp_thing" << "";
        QTest::newRow("kmpc") << "0000 T __kmpc_fork" << "";
        QTest::newRow("kmp_") << "0000 T kmp_set_defaults" << "is open mp";
        QTest::newRow("GOMP") << "                 U GOMP_parallel" << "is open mp";
        // Malformed lines, with no space, an empty name or too few columns, must pass without
        // setting a flag.
        QTest::newRow("no space") << "garbage" << "";
        QTest::newRow("space at end") << "0000 T " << "";
        QTest::newRow("space at 1") << "T x" << "";
    }

    void symbolText()
    {
        QFETCH(QString, text);
        QFETCH(QString, flag);
        ApplicationProperties p;
        ApplicationPropertiesProbe::examineSymbolText(text, p);
        // Starting from the default map and changing one key means that any extra flag fails the
        // comparison. So does a misspelled flag in a data row, because it adds a key the result
        // does not have.
        QVariantMap expected = ApplicationProperties().toMap();
        if (!flag.isEmpty())
            expected[flag] = true;
        // shmem sets two flags, but a row has room for one, so the second is added here.
        if (flag == QLatin1String("is shmem"))
            expected[QStringLiteral("is mpi")] = true;
        QCOMPARE(p.toMap(), expected);
    }

    void libraryText()
    {
        ApplicationProperties p;
        // The name contains "sampler" but must be taken as the wrapper only, so the longer "-pmpi"
        // form has to be told apart.
        ApplicationPropertiesProbe::examineLibraryText(QStringLiteral("liborq-sampler-pmpi.so => /x/liborq-sampler-pmpi.so"), p);
        QVERIFY(p.isDynamicWrapper);
        QVERIFY(!p.isDynamicSampler);
        QVERIFY(p.isDynamicValid);
        QVERIFY(!p.isStaticLinked);
        // The same object goes in again, as it would for the next line of a listing. The library
        // counts by its name even though it was not found.
        ApplicationPropertiesProbe::examineLibraryText(QStringLiteral("libdmalloc.so.5 => not found"), p);
        QVERIFY(p.memoryDebuggingLinked);
    }

    // The rows fix the rule: after a slash, lower-case "python", followed by nothing or by a
    // version of digits and dots. Only the text matters, so the paths need not exist.
    void pythonPaths_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<bool>("python");
        QTest::newRow("python3.8") << "/usr/bin/python3.8" << true;
        QTest::newRow("python") << "/opt/python" << true;
        QTest::newRow("python3.11.2") << "/x/python3.11.2" << true;
        QTest::newRow("python-config") << "/usr/bin/python-config" << false;
        QTest::newRow("no slash") << "python3" << false;
        QTest::newRow("Python") << "/usr/bin/Python3" << false;
    }

    void pythonPaths()
    {
        QFETCH(QString, app);
        QFETCH(bool, python);
        QCOMPARE(ApplicationPropertiesProbe::looksLikePython(app), python);
    }

    void pythonVersionWithCleanEnvironment()
    {
        QVERIFY(QDir().mkpath(path(QStringLiteral("py"))));
        const QString envDump = path(QStringLiteral("py/env.txt"));
        // The script saves the environment it was given and prints its version to standard error,
        // so the probe must read that channel as well.
        writeFile(QStringLiteral("py/python3"),
                  "#!/bin/sh\nenv > '" + envDump.toLocal8Bit() + "'\necho 'Python 3.11.2' >&2\n", true);
        // A child process normally inherits this variable, so its absence from the dump shows that
        // the probe does not pass its own environment on.
        qputenv("PROBE_TEST_MARKER", "visible");
        const ApplicationProperties p = ApplicationPropertiesProbe::probe(path(QStringLiteral("py/python3")), 0x10);
        // Removed before the checks, because a failing QVERIFY returns at once and would leave the
        // marker set for later tests.
        qunsetenv("PROBE_TEST_MARKER");
        QVERIFY(p.isValid);
        QCOMPARE(p.pythonVersion, QStringLiteral("Python 3.11.2"));
        QFile dump(envDump);
        // Also fails if the script never ran, since only the script creates the dump.
        QVERIFY(dump.open(QIODevice::ReadOnly));
        const QByteArray environment = dump.readAll();
        QVERIFY2(!environment.contains("PROBE_TEST_MARKER"), environment.constData());
        QVERIFY(!environment.contains("HOME="));
        // The script is no ELF file: a library lister would call it static.
        QVERIFY(p.isStaticLinked);
    }

    void hangingInterpreterIsStoppedAfterTheBudget()
    {
        QVERIFY(QDir().mkpath(path(QStringLiteral("hang"))));
        // exec replaces the shell with sleep, so stopping that single process is enough and no
        // child is left holding the output open.
        writeFile(QStringLiteral("hang/python"), "#!/bin/sh\necho 'starting'\nexec sleep 60\n", true);
        // Drops the long budget set in initTestCase, for this one probe.
        ApplicationPropertiesProbe::setReadBudget(0);
        QElapsedTimer clock;
        clock.start();
        const ApplicationProperties p = ApplicationPropertiesProbe::probe(path(QStringLiteral("hang/python")), 0x10);
        // Restored before the checks: a failing one returns early and would leave the short budget
        // to the tests that follow.
        ApplicationPropertiesProbe::setReadBudget(probeBudgetMs);
        QVERIFY(!p.isValid);
        // The line "starting" was already printed, but output of a stopped interpreter must not be
        // taken for a version.
        QVERIFY(p.pythonVersion.isNull());
        // The limit lies well above the 3 s budget, to allow for a loaded machine, and well below
        // the script's 60 s, so waiting for the script to end cannot pass.
        QVERIFY2(clock.elapsed() < 20000, "the 3 s budget was not kept");
    }

    void truncatedAndForeignFiles()
    {
        QFile source(path(QStringLiteral("plain")));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        // The cuts run from the bare ELF magic, 4 bytes, through a partial header to a file that
        // ends after its header. Such a file can be read but lists no library.
        for (int length : {4, 20, 64, 200, 1000}) {
            writeFile(QStringLiteral("cut"), bytes.left(length));
            const ElfDependencies elf(path(QStringLiteral("cut")));
            QVERIFY(elf.kind() != ElfDependencies::Unreadable);
            QVERIFY(elf.libraries().isEmpty());
        }
        // Headers that point past the end of the file.
        QByteArray broken = bytes.left(4096);
        // In a 64-bit ELF header these bytes hold the offsets, entry sizes and counts of the
        // program and section tables; all ones puts both tables far outside the 4096 bytes kept.
        for (int i = 32; i < 64; ++i)
            broken[i] = char(0xff);
        writeFile(QStringLiteral("broken"), broken);
        QVERIFY(ElfDependencies(path(QStringLiteral("broken"))).libraries().isEmpty());
        // Unreadable is the kind for a file that cannot be opened, unlike the cut files above, and
        // its description is empty.
        QCOMPARE(ElfDependencies(path(QStringLiteral("missing"))).kind(), ElfDependencies::Unreadable);
        QCOMPARE(ElfDependencies(path(QStringLiteral("missing"))).describe(), QStringList());
        // A needed library whose name index lies past the string table (by
        // more than 2^63): no name is read, and none is listed.
        const ElfDependencies::Object farIndex =
            ElfDependencies::readObject(TestSupport::fixturePath(QStringLiteral("portal-services/elf-name-index-past-table")));
        QVERIFY(farIndex.needed.isEmpty());
    }
};

// The moc output has to be included after the class because Q_OBJECT is used in a .cpp file;
// without it the class's meta-object code would be missing at link time.
CORVETH_TEST_GUILESS_MAIN(TestApplicationProbe)
#include "tst_applicationprobe.moc"
