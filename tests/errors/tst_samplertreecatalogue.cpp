// The profiler sampler catalogue and the tree node, debugger link and UPC
// server catalogue: code paths and messages in, the record out, through
// the handler's dispatch.

#include "cataloguefixture.h"
#include "testmain.h"

#include "common/syscalls.h"
#include "common/texthelpers.h"
#include "config/kyrconfig.h"

#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace CatalogueFixture;

// Each test sends a code path and messages through a RecordingHandler, mostly by way of report(),
// and compares the resulting record. Configuration and session are shared by the tests, so init()
// and cleanup() reset the environment variables, the application name and the session around every
// data row. A slot whose name ends in _data feeds the slot of the same name without it, so the two
// must be renamed together.
class TestSamplerTreeCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void samplerMessages_data();
    void samplerMessages();
    void wrapperVariable_data();
    void wrapperVariable();

    void treeMessages_data();
    void treeMessages();
    void sessionDependentKind_data();
    void sessionDependentKind();
    void nothingShown();

private:
    DebuggerTool m_tool;
    // Started only by the tests that need one and stopped in cleanup(), so the other rows run
    // without a session.
    Session m_session;
    // Holds the two files m_config is given. Declared before m_config, so it is destroyed after
    // it.
    QTemporaryDir m_home;
    std::unique_ptr<KyrConfig> m_config;
};

void TestSamplerTreeCatalogue::initTestCase()
{
    MorvaneTool::setCurrent(&m_tool);
    QVERIFY(m_home.isValid());
    // Both paths lie in the temporary directory, which is why its validity is checked first: a
    // failed QVERIFY returns before a configuration is built on an unusable path.
    m_config.reset(new KyrConfig(m_home.filePath(QStringLiteral("system.config")),
                                 m_home.filePath(QStringLiteral("user.config"))));
    // No implementation configured: nothing to ask the far side about.
    m_config->setMpiName(QString());
}

void TestSamplerTreeCatalogue::cleanupTestCase()
{
    m_config.reset();
}

void TestSamplerTreeCatalogue::init()
{
    // A wrapper variable inherited from the shell that starts the tests would change the name
    // quoted for 20012, so all three are cleared before each row.
    for (const char *name : {"KYR_MPI_WRAPPER", "ORQ_MPI_WRAPPER", "MORVANE_MPI_WRAPPER"})
        sc_unsetenv(name);
    // The name contains angle brackets and an ampersand so that the rows can tell plain text,
    // which keeps them, from rich text, which must escape them.
    m_config->setApplication(QStringLiteral("/home/me/<wave>&co"));
}

// Qt Test runs this after each row, even when a failed comparison has left the test early, so
// neither a session nor a variable set by one row reaches the next.
void TestSamplerTreeCatalogue::cleanup()
{
    m_session.stop();
    for (const char *name : {"KYR_MPI_WRAPPER", "ORQ_MPI_WRAPPER", "MORVANE_MPI_WRAPPER"})
        sc_unsetenv(name);
}

// An empty html column means that the record is plain text only. The type is 1 in the rows for
// 20xxx and 21xxx codes and 2 in those for 22xxx codes.
void TestSamplerTreeCatalogue::samplerMessages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("type");
    // For rich text, the plain text the front end derives from it.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("details");

    const QString address = supportAddress();
    // Two messages show how a list is joined: with a blank line between them in the sampler's own
    // entries, with a single newline in the generic entry that ends the table.
    const QStringList two{QStringLiteral("first part"), QStringLiteral("second part")};

    QTest::newRow("preload, no conflict") << "20008" << two << 1 << "first part\n\nsecond part" << "" << "";
    // The 20009 selects the prefix; the 5 after it in the path leaves no trace in the expected
    // record.
    QTest::newRow("reading samples") << "20009, 5" << two << 1
                                     << "Error while reading samples: first part\n\nsecond part" << "" << "";
    // The program's name is plain text here and escaped in rich text.
    QTest::newRow("no eh_frame_hdr") << "20010" << two << 1
        << "/home/me/<wave>&co is missing the .eh_frame_hdr section which is required to get correct stack traces."
           "\n\nAdd the --eh-frame-hdr linker option (or -Wl,--eh-frame-hdr compiler option) to force the "
           ".eh_frame_hdr section to be included in your binary."
        << "" << "";
    // The messages are dropped: two are passed, yet the details are empty. The variable named is
    // the fallback, since init() has cleared all three.
    QTest::newRow("old MPI wrapper") << "20012" << two << 1
        << "Either /home/me/<wave>&co is linked with an old version of the Morvane MPI wrapper or the environment "
           "variable MORVANE_MPI_WRAPPER is set to an out-of-date version of the wrapper.\n\nRegenerate the MPI "
           "wrapper library with the make-profiler-libraries script and either relink your program or update the "
           "MORVANE_MPI_WRAPPER value accordingly."
        << "Either /home/me/&lt;wave&gt;&amp;co is linked with an old version of the Morvane MPI wrapper or the "
           "environment variable <tt>MORVANE_MPI_WRAPPER</tt> is set to an out-of-date version of the wrapper."
           "<br><br>Regenerate the MPI wrapper library with the <tt>make-profiler-libraries</tt> script and either "
           "relink your program or update the <tt>MORVANE_MPI_WRAPPER</tt> value accordingly."
        << "";
    // A fixed sentence becomes the message, and the joined messages move to the details.
    QTest::newRow("initialisation failed") << "20015" << two << 1 << "The Morvane Sampler failed to initialize."
                                           << "" << "first part\n\nsecond part";
    // Only the first message is quoted. Its single newline turns into a space and its blank line
    // stays, which gives "line one line two", a blank line and "third". The details keep the
    // original breaks and also hold the second message.
    QTest::newRow("initialisation lines joined") << "20016" << QStringList{"line one\nline two\n\nthird", "more"}
        << 1 << "line one line two\n\nthird" << "" << "line one\nline two\n\nthird\n\nmore";
    // The @@ comes out as a blank line and the newline as a space, while the details keep the text
    // as it was passed.
    QTest::newRow("initialisation, marker in text") << "20016" << QStringList{"a@@b\nc"} << 1 << "a\n\nb c" << ""
                                                    << "a@@b\nc";
    // With nothing to quote, a stock sentence keeps the message from being empty.
    QTest::newRow("initialisation, empty list") << "20016" << QStringList() << 1
        << "The Morvane Sampler encountered an error during its initialization." << "" << "";
    QTest::newRow("not preloaded") << "20017" << QStringList() << 1
        << "The Morvane Sampler could not be preloaded.\nIf your program is statically linked, check the user guide "
           "for instructions on how to link with the Morvane Sampler."
        << "" << "";
    // Without wording of its own, a code in the sampler's ranges shows the joined messages. For
    // 21001 with an empty list that leaves an empty message, still with type 1.
    QTest::newRow("no entry of its own") << "20020" << two << 1 << "first part\n\nsecond part" << "" << "";
    QTest::newRow("no entry, empty list") << "21001" << QStringList() << 1 << "" << "" << "";
    // The address is escaped in the html column alone, because the message column holds the text
    // after the markup has been undone.
    QTest::newRow("binary analysis") << "20029" << two << 1
        << "An error occurred when analyzing a binary or library file. Send the full details of this error to "
           "support at " + address
        << "An error occurred when analyzing a binary or library file. Send the full details of this error to "
           "support at " + address.toHtmlEscaped()
        << "first part\n\nsecond part";
    QTest::newRow("MPI call metrics") << "21017" << two << 1
        << "An internal error occurred while processing an MPI call metrics object." << "" << "first part\n\nsecond "
                                                                                            "part";
    QTest::newRow("a block dropped") << "22001" << QStringList{"Received two SampleBlockResponses with blockIndex 1"}
                                     << 2 << "Received two SampleBlockResponses with blockIndex 1" << "" << "";
    // The message is the bare number: 4096 is set into the sentence in brackets, and nothing goes
    // to the details.
    QTest::newRow("many attribute values") << "22004" << QStringList{"4096"} << 2
        << "Program performance might be impacted by the high number of attributes values (4096) used for "
           "annotating code regions using Caliper."
        << "" << "";
    // The sentence has no markup, so both columns are alike, but html must still be filled because
    // this record is delivered as rich text.
    QTest::newRow("forks") << "22006" << QStringList() << 2
        << "One or more of the process being profiled have forked. Tavik Kyr will not collect data for these forks."
        << "One or more of the process being profiled have forked. Tavik Kyr will not collect data for these forks."
        << "";
    // Beyond the sampler's ranges: the generic catalogue.
    QTest::newRow("outside the ranges") << "20036" << two << 1
        << QStringLiteral("Internal error: 20036\nIf you can reproduce this problem, contact support at %1.")
               .arg(address)
        << "" << "first part\nsecond part";
}

void TestSamplerTreeCatalogue::samplerMessages()
{
    QFETCH(QString, path);
    QFETCH(QStringList, messages);
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(QString, html);
    QFETCH(QString, details);

    RecordingHandler handler(true);
    const ExceptionHandler::ExceptionUiInfo info = report(handler, path, messages);
    QCOMPARE(info.type, type);
    // Compared before the text, so a record that switches between plain and rich fails here first.
    QCOMPARE(info.htmlMessage, html);
    // For a rich record info.message is not looked at. The text is derived from the html instead,
    // so the double line break in 20012 has to come back as a blank line.
    QCOMPARE(html.isEmpty() ? info.message : htmlParagraphsToText(info.htmlMessage), message);
    QCOMPARE(info.details, details);
    QCOMPARE(info.helpPage, QString());
    QCOMPARE(info.extraButtonText, QString());
}

// The rows fix the order of preference: KYR_MPI_WRAPPER comes before ORQ_MPI_WRAPPER, and
// MORVANE_MPI_WRAPPER is named when neither is set.
void TestSamplerTreeCatalogue::wrapperVariable_data()
{
    QTest::addColumn<QByteArrayList>("set");
    QTest::addColumn<QString>("named");
    QTest::newRow("none") << QByteArrayList() << "MORVANE_MPI_WRAPPER";
    QTest::newRow("second prefix") << QByteArrayList{"ORQ_MPI_WRAPPER"} << "ORQ_MPI_WRAPPER";
    // Presence is enough, whatever the value.
    QTest::newRow("first prefix, empty") << QByteArrayList{"KYR_MPI_WRAPPER", "ORQ_MPI_WRAPPER"}
                                         << "KYR_MPI_WRAPPER";
}

void TestSamplerTreeCatalogue::wrapperVariable()
{
    QFETCH(QByteArrayList, set);
    QFETCH(QString, named);
    // The KYR name gets an empty value and the ORQ name a path. A lookup that asked for a
    // non-empty value would pick ORQ_MPI_WRAPPER in the third row and fail.
    for (const QByteArray &name : set)
        sc_setenv(name.constData(), name.startsWith("KYR") ? "" : "/opt/wrapper.so", 1);

    RecordingHandler handler(true);
    const ExceptionHandler::ExceptionUiInfo info = report(handler, QStringLiteral("20012"), QStringList());
    // The 20012 text names the variable twice, in the cause and in the remedy, so a count of 2
    // proves that both places use the chosen name.
    QCOMPARE(info.htmlMessage.count(QStringLiteral("<tt>%1</tt>").arg(named)), 2);
}

void TestSamplerTreeCatalogue::treeMessages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("launcher");  // the session's launcher command; empty: no session
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("details");

    const QString address = supportAddress();
    const QString sixLines = QStringLiteral("1\n2\n3\n4\n5\n6");

    // Six lines go in and five are quoted, with the dots directly after the 5; the details keep
    // all six. The second message appears in neither.
    QTest::newRow("root node exited, output") << "16002" << QStringList{sixLines, "more"} << "" << 1
        << "The root tree node exited prematurely:\n1\n2\n3\n4\n5...\n\nContact support at " + address + "."
        << sixLines;
    // A single empty string counts as no output, so the sentence ends with a full stop instead of
    // a colon and a quotation.
    QTest::newRow("root node exited") << "16002" << QStringList{""} << "" << 1
        << "The root tree node exited prematurely.\nContact support at " + address + "." << "";
    // Only the quoted output is trimmed: the message shows boom, while the details keep the two
    // spaces on either side.
    QTest::newRow("UDA server error, trimmed") << "16012" << QStringList{"  boom  "} << "" << 1
        << "UPC UDA server error.\n\nThe UDA server provided the following output:\nboom\n\n\nContact support at "
               + address
               + ".\nSet the MORVANE_UDASERVER_IGNORE_ERRORS environment variable before starting Tavik Corveth to "
                 "suppress this message."
        << "  boom  ";
    // Without output the opening changes to "Unknown", and the hint about the environment variable
    // is left out as well.
    QTest::newRow("UDA server error") << "16012" << QStringList() << "" << 1
        << "Unknown UPC UDA server error.\n\nContact support at " + address + "." << "";
    QTest::newRow("UDA server not restarted") << "16013" << QStringList{"segv"} << "" << 1
        << "The UPC UDA server crashed and Tavik Kyr could not restart it.\n\nThe UDA server provided the following "
           "output:\nsegv\n\nCheck with your compiler vendor for an updated UPC UDA library, and then contact "
           "support at " + address + "."
        << "segv";
    // Compare with 16013 above, which is type 1 and puts segv in both message and details. After a
    // successful restart the type is 2 and the output appears in neither.
    QTest::newRow("UDA server restarted") << "16016" << QStringList{"segv"} << "" << 2
        << "The UPC UDA server crashed and Tavik Kyr has restarted it automatically.\n\nCheck with your compiler "
           "vendor for an updated UPC UDA library, and then contact support at " + address + "."
        << "";
    QTest::newRow("multiplexer crashed") << "16017" << QStringList() << "" << 1
        << "The remote debugging server multiplexer (gdbserver-multiplexer) has crashed.\n\nContact support at "
               + address + "."
        << "";
    // The launcher is named by the last part of its path, so /opt/slurm/bin/srun gives srun.
    // Without a session, as in the next row, the name is mpirun.
    QTest::newRow("debugger gone at start, output") << "16020" << QStringList{"lost"} << "/opt/slurm/bin/srun" << 1
        << "A debugger disconnected prematurely while debugging srun during startup:\nlost" << "lost";
    QTest::newRow("debugger gone at start") << "16020" << QStringList() << "" << 1
        << "A debugger disconnected prematurely while debugging mpirun during startup." << "";
    // Both messages are kept here, joined by a blank line in the details, and the text quotes
    // neither.
    QTest::newRow("UDA plugins") << "16022" << QStringList{"a", "b"} << "" << 2
        << "One or more conflicting UDA plugin libraries were requested.\n\nContact support at " + address + "."
        << "a\n\nb";
    QTest::newRow("node process logs, ps") << "16024, 5" << QStringList{"ps: not found"} << "" << 1
        << "Error running 'ps' as requested by MORVANE_NODE_PROCESS_LOGS." << "ps: not found";
    // Declined: the generic catalogue's tree messages and its last resort.
    QTest::newRow("declined, generic tree message") << "16005" << QStringList{"x"} << "" << 1
        << "A tree node exited with an error, details follow:\nx\nContact support at " + address + "." << "x";
    // The last resort puts the code itself into the text, so x is found only in the details.
    QTest::newRow("declined, no rule") << "16018" << QStringList{"x"} << "" << 1
        << "Internal error: 16018\nIf you can reproduce this problem, contact support at " + address + "." << "x";
}

void TestSamplerTreeCatalogue::treeMessages()
{
    QFETCH(QString, path);
    QFETCH(QStringList, messages);
    QFETCH(QString, launcher);
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(QString, details);

    // Must come before the report, since the launcher's name is taken from the session that is
    // running at that moment.
    if (!launcher.isEmpty())
        m_session.start(4, mpi(QStringLiteral("slurm"), QStringLiteral("slurm"), QStringLiteral("SLURM"), launcher));

    RecordingHandler handler(true);
    const ExceptionHandler::ExceptionUiInfo info = report(handler, path, messages);
    // One report shows exactly one record, also when the tree catalogue declines the code and the
    // generic one answers.
    QCOMPARE(handler.shown.size(), 1);
    QCOMPARE(info.type, type);
    QCOMPARE(info.message, message);
    QCOMPARE(info.htmlMessage, QString());
    QCOMPARE(info.details, details);
}

// The same code has type 1 until the session's startup is complete and type 2 from then on. For
// 16003 the three session states share one expected text, so only the type may differ.
void TestSamplerTreeCatalogue::sessionDependentKind_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("session");  // 0 none, 1 starting, 2 processes made
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");

    const QString address = supportAddress();
    const QString reasons = QStringLiteral(
        "One or more processes might be unusable.\n\nThis can occur normally at the end of a job on some systems, or "
        "it might occur if your batch system has set resource limits (such as maximum time or memory) and one or "
        "more of those limits was exceeded.");
    // A quoted message is introduced by a colon and followed by a blank line. Without one, the
    // first sentence ends with a full stop and a single newline leads to the reasons.
    const QString node = QStringLiteral("A tree node disconnected prematurely:\nnode7 gone\n\n") + reasons
        + QStringLiteral("\n\nContact support at %1 if these reasons do notapply.").arg(address);
    QTest::newRow("tree node, no session") << "16003" << QStringList{"node7 gone"} << 0 << 1 << node;
    QTest::newRow("tree node, starting") << "16003" << QStringList{"node7 gone"} << 1 << 1 << node;
    QTest::newRow("tree node, running") << "16003" << QStringList{"node7 gone"} << 2 << 2 << node;
    QTest::newRow("tree node, nothing quoted") << "16003" << QStringList() << 2 << 2
        << "A tree node disconnected prematurely.\n" + reasons
               + QStringLiteral("\n\nContact support at %1 if these reasons do notapply.").arg(address);
    // The contact sentence follows after a single newline here but after a blank line for 16003,
    // so the endings are spelled out row by row.
    QTest::newRow("debugger, nothing quoted") << "16019" << QStringList() << 1 << 1
        << "A debugger disconnected prematurely.\n" + reasons
               + QStringLiteral("\nContact support at %1 if these reasons do not apply.").arg(address);
    QTest::newRow("debugger, running") << "16019" << QStringList{"gdb died"} << 2 << 2
        << "A debugger disconnected prematurely:\ngdb died\n\n" + reasons
               + QStringLiteral("\nContact support at %1 if these reasons do notapply.").arg(address);
}

void TestSamplerTreeCatalogue::sessionDependentKind()
{
    QFETCH(QString, path);
    QFETCH(QStringList, messages);
    QFETCH(int, session);
    QFETCH(int, type);
    QFETCH(QString, message);

    if (session > 0) {
        VSystem2 *system = m_session.start(2, mpi(QStringLiteral("generic"), QStringLiteral("generic"),
                                                  QStringLiteral("Generic")));
        // With session 1 the flag is false, with 2 it is true. The flag decides the type, not the
        // mere presence of a session: "no session" and "starting" both expect 1.
        system->setStartupComplete(session == 2);
    }

    RecordingHandler handler(true);
    // The spy has to exist before report() is called, because it records only the signals emitted
    // after it is connected.
    QSignalSpy critical(&handler, &ExceptionHandler::criticalError);
    const ExceptionHandler::ExceptionUiInfo info = report(handler, path, messages);
    QCOMPARE(info.type, type);
    QCOMPARE(info.message, message);
    // value(0) gives an empty string for an empty list, where at(0) would be out of range, so rows
    // without messages expect empty details.
    QCOMPARE(info.details, messages.value(0));
    // On a critical list: critical handling whatever the kind.
    QCOMPARE(critical.count(), 1);
}

void TestSamplerTreeCatalogue::nothingShown()
{
    // One handler and one pair of spies serve the whole test, so the checks after the second
    // report cover the first one too.
    RecordingHandler handler(true);
    QSignalSpy sharedDirectory(&handler, &ExceptionHandler::checkSharedDirectory);
    QSignalSpy critical(&handler, &ExceptionHandler::criticalError);

    // The main GUI checks the shared directory itself and says what it finds.
    report(handler, QStringLiteral("16009"), QStringList{QStringLiteral("/shared")});
    QVERIFY(handler.shown.isEmpty());
    QCOMPARE(sharedDirectory.count(), 1);

    // A message is filled but not shown.
    const Exception busy(QStringLiteral("16015"), QStringList());
    ExceptionHandler::ExceptionUiInfo info;
    // Called directly, because a report of 16015 shows no record to inspect. A return of true
    // means that the code was recognised and the record filled.
    QVERIFY(handler.parseTreeException(16015, busy, info));
    QCOMPARE(info.type, 4);
    QCOMPARE(info.message, QStringLiteral("One or more UPC threads are playing or busy.\nTry again when all threads "
                                          "are idle."));
    // The same code through the whole dispatch: the filled record is not shown, and no critical
    // error is signalled.
    report(handler, QStringLiteral("16015"), QStringList());
    QVERIFY(handler.shown.isEmpty());
    QCOMPARE(critical.count(), 0);

    // Codes without an entry are declined untouched.
    ExceptionHandler::ExceptionUiInfo untouched;
    // A preset text makes any write by a declined call visible.
    untouched.message = QStringLiteral("kept");
    // The number argument decides, not the exception: busy still carries 16015, yet 16018 is
    // declined.
    QVERIFY(!handler.parseTreeException(16018, busy, untouched));
    // Nothing in this test sets the type, so 4 is what a new record starts with, the same value
    // that 16015 is expected to have above.
    QCOMPARE(untouched.type, 4);
    QCOMPARE(untouched.message, QStringLiteral("kept"));
}

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included after it;
// without that the meta-object code would be undefined at link time.
CORVETH_TEST_GUILESS_MAIN(TestSamplerTreeCatalogue)
#include "tst_samplertreecatalogue.moc"
