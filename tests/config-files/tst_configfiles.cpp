// The configuration's system and user files: reading and merging both,
// the section readers' rules, composing and writing the files back, and
// a file with every kind of value surviving a read and write unchanged.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QXmlStreamWriter>

#include <sys/stat.h>

#include "common/productpaths.h"
#include "config/argparser.h"
#include "config/configfiledescriptor.h"
#include "config/kyrconfig.h"
#include "config/recentlyuseditemsmodel.h"
#include "gui/guiservices.h"
#include "gui/morphable.h"
#include "libs/util-gui/filedialog.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "testmain.h"
#include "testsupport.h"

namespace {

// Runs KyrConfig against real files in a temporary folder and checks what it reads, what it writes
// back and which warnings it logs. A typical test writes files by hand, reads them with read or
// readConfigFile, saves with saveAll or writeConfigFile, and inspects the result through readFile
// and sectionOf. Before each test, init supplies a new folder and resets process-wide state: the
// file dialog's directories, the thread filter and the ArgParser instance. Warnings are gathered
// by WarningCapture through these two globals, as a Qt message handler is a plain function with no
// object of its own.
QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

// Warnings are recorded and go no further, so they do not reach the handler behind
// QTest::ignoreMessage; a test uses either that or a capture for a given warning. Other message
// types pass on to the previous handler.
void captureWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg)
        g_warnings << message;
    else if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Records the warnings logged while it lives.
class WarningCapture
{
public:
    // The list and the saved handler are shared by all instances, so one capture at a time may
    // live. Clearing the list first drops what an earlier test recorded.
    WarningCapture()
    {
        g_warnings.clear();
        g_previousHandler = qInstallMessageHandler(captureWarnings);
    }
    // Restoring in the destructor also covers a test that leaves early, since a failed QVERIFY
    // returns from the function.
    ~WarningCapture() { qInstallMessageHandler(g_previousHandler); }
    QStringList warnings() const { return g_warnings; }
};

// A failed open marks the test as failed but returns from this helper alone, so the caller carries
// on. The file is flushed and closed when the QFile goes out of scope, so its text is complete
// once the call returns.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(text);
}

// A missing file and an empty one give the same result; tests for which the difference matters ask
// QFileInfo::exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Returns the header line and its entries, up to and including the last entry's line feed, or
// nothing when the section is absent. As the header's line feed is part of the result, a search
// for "\nkey = value\n" also finds the first entry.
QByteArray sectionOf(const QByteArray &text, const QByteArray &section)
{
    const QByteArray header = "\n[" + section + "]\n";
    const int start = text.indexOf(header);
    if (start < 0)
        return QByteArray();
    // The search begins on the header's own line feed, so a section without entries ends at once.
    // With "\n[s]\n\n" at offset 0 the end is 4, and mid(1, 4) gives "[s]\n". The last section has
    // no blank line after it and runs to the end of the text.
    const int end = text.indexOf("\n\n", start + header.size() - 1);
    return text.mid(start + 1, end < 0 ? -1 : end - start);
}

class TestParser : public ArgParser
{
public:
    // The base class gets the program name in front, while parse gets the arguments alone.
    // m_interactive is set before parse runs, so a call to isInteractive from there would already
    // give the chosen answer.
    TestParser(const QStringList &arguments, bool interactive)
        : ArgParser(QStringList{QStringLiteral("corveth")} + arguments, 0), m_interactive(interactive)
    {
        parse(arguments);
    }
    bool isInteractive() const override { return m_interactive; }

private:
    bool m_interactive;
};

} // namespace

class TestConfigFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readMergeAndWriteBack();
    void everyValueKindRoundTrips();
    void newerFileKeepsUnknownSections();
    void cleanConfigDropsUnknownSections();
    void sectionReaderRules();
    void remoteHostNumbers_data();
    void remoteHostNumbers();
    void unknownEntryWarnings();
    void unknownEditorAndProfilerKeysAreKept();
    void everyWrittenKeyIsRead();
    void newerFileWarnsOnce();
    void locateUserFile();
    void locateSystemFile();
    void nonInteractiveRunWritesNothing();
    void userFileReplacedWhole();
    void userFileInMissingDirectory();
    void settingsFolderMadeAgainBySave();
    void systemFileWriteFailure_data();
    void systemFileWriteFailure();
    void nodeListFiles();
    void sessionFormSkipsSystemOnlyKeys();
    void backedUpEntriesOverrideFilledValues();
    void openMpThreadsFromEnvironment();

private:
    // Valid from init onwards, as the folder does not exist before that.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Being a member, it is constructed before initTestCase runs and outlives the last test.
    TestSupport::TemporaryHome m_home;
    QScopedPointer<QTemporaryDir> m_dir;
};

void TestConfigFiles::initTestCase()
{
    Portal::localPortal(true);
}

void TestConfigFiles::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which deletes the earlier test's
    // folder with its files.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // These are static and filled by reading a file, so entries left by one test would turn up in
    // the files written by the next.
    FileDialog::localDirectories.clear();
    FileDialog::remoteDirectories.clear();
    Morphable::setThreadFilter(0);
    // Cleared here and in cleanup, so that options such as --clean-config set by one test do not
    // alter what another one writes.
    ArgParser::setInstance(nullptr);
}

void TestConfigFiles::cleanup()
{
    ArgParser::setInstance(nullptr);
}

// Reads one file of each kind into a single configuration, then checks that a save divides the
// settings again, with each of the sections checked here going back to its own file.
void TestConfigFiles::readMergeAndWriteBack()
{
    writeFile(path("system.config"),
              "Config File\n\n[version]\nversion = 59\ntype = system\n\n"
              "[startup]\ndefault number of processes = 8\nmpi arguments = \"a b\" -x\n\n"
              "[memory debugging]\nenabled = yes\nsubset = 0-3,8\n\n"
              "[messages]\nmic offload = yes\n");
    // This file uses the older opening line and a capitalised header and key. The save below turns
    // them into the current line and lower case.
    writeFile(path("user.config"),
              "Kyr Config File\n[version]\nversion = 59\ntype = user\n"
              "[Appearance]\nStyle = Fusion\n"
              "[remote hosts]\nhost01/name = A\nhost01/host = h1\nhost03/name = C\n"
              "[window layout]\nlayout = a|b\n");
    KyrConfig config(path("system.config"), path("user.config"));
    QVERIFY(config.read());

    QCOMPARE(config.numProcesses(), 8);
    QCOMPARE(config.mpiArguments(KyrConfig::NormalRunMode), (QStringList{"a b", "-x"}));
    QVERIFY(config.memoryDebuggingEnabled());
    ProcessRankSet ranks(0, 4);
    ranks.add(8);
    QCOMPARE(config.memoryDebuggingSubset(), ranks);
    QCOMPARE(config.style(), QStringLiteral("Fusion"));
    // The file names hosts 1 and 3. The list is filled up to the highest number, so host 2 becomes
    // an empty entry, which is later written out as "host02/name = ".
    QCOMPARE(config.remoteLaunchSettings().size(), 3);
    QCOMPARE(config.remoteLaunchSettings().at(0).hostName, QStringLiteral("h1"));
    QCOMPARE(config.remoteLaunchSettings().at(2).connectionName, QStringLiteral("C"));
    // An entry takes a single line in the file, so a bar stands there for the line break held in
    // memory.
    QCOMPARE(config.dockWindows(), QStringLiteral("a\nb"));
    // The in-memory descriptor holds the entries of both files together, whichever one they came
    // from.
    QVERIFY(config.inMemoryDescriptor().contains("startup", "default number of processes"));
    QVERIFY(config.inMemoryDescriptor().contains("appearance", "style"));

    // A value changed after reading shows that the save takes live settings, 16 here, and not the
    // 8 from the text it read.
    config.setNumProcesses(16);
    config.saveAll();
    const QByteArray system = readFile(path("system.config"));
    const QByteArray user = readFile(path("user.config"));
    QVERIFY(system.startsWith("Config File\n\n[version]\nversion = 59\ntype = system\n\n"));
    QVERIFY(user.startsWith("Config File\n\n[version]\nversion = 59\ntype = user\n\n[appearance]\n"));
    QVERIFY(sectionOf(system, "startup").contains("\ndefault number of processes = 16\n"));
    QVERIFY(sectionOf(system, "startup").contains("\nmpi arguments = \"a b\" -x\n"));
    QVERIFY(sectionOf(system, "memory debugging").contains("\nsubset = 0-3,8\n"));
    QVERIFY(sectionOf(system, "messages").contains("\nmic offload = yes\n")); // kept verbatim
    QVERIFY(!system.contains("[appearance]"));
    QVERIFY(!system.contains("[remote hosts]"));
    QVERIFY(sectionOf(user, "appearance").contains("\nstyle = Fusion\n"));
    QVERIFY(sectionOf(user, "remote hosts").contains("\nhost03/name = C\n"));
    QVERIFY(sectionOf(user, "remote hosts").contains("\nhost02/name = \n"));
    QVERIFY(sectionOf(user, "window layout").contains("\nlayout = a|b\n"));
    QVERIFY(!user.contains("[startup]"));
    QVERIFY(!user.contains("[memory debugging]"));
    // Nothing is left beside the files.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), (QStringList{"system.config", "user.config"}));
}

void TestConfigFiles::everyValueKindRoundTrips()
{
    // Start from hand-written files holding every form, let one
    // configuration write them out, and check that a second configuration
    // reads and writes them back byte for byte.
    writeFile(path("system.config"),
              "Config File\n\n[version]\nversion = 59\ntype = system\n\n"
              "[startup]\ndefault number of openmp threads = -1\nmpi arguments = \"a b\" \"x\\\"y\\$z\" plain\n"
              "mpi environment variables = A=1\\nB=2\nplugins = one,two\narguments = \n\n"
              "[memory debugging]\nsubset = *\ncustom allocators = my_malloc,my_free\nthreshold = 75\n\n"
              "[mpi]\ntype = openmpi\n\n"
              "[template variables]\nNODES = 4\nqueue = long\n\n"
              "[signal dispositions]\nSIGUSR1 = pass\n\n"
              "[remote directories]\nexec = /far/bin\n\n"
              "[recently used executables]\nitem1 = /bin/b\nitem2 = /bin/a\n");
    writeFile(path("user.config"),
              "Config File\n\n[version]\nversion = 59\ntype = user\n\n"
              "[window layout]\nsize = 800,600\nlayout = dock1|dock2\n\n"
              "[thread manager]\nhide threads = HideSystem\n\n"
              "[file index]\napplication dirs mode = auto/none\n\n"
              "[vedavo devoze host settings]\na\\=b/path = /opt/x\\,y\na\\=b/config filename = c\\\\d\n\n"
              "[remote hosts]\nhost01/name = first\nhost01/host = login1\nhost02/keepalive interval = 45\n\n"
              "[local directories]\nsource = /home/src\n");
    QByteArray system;
    QByteArray user;
    {
        KyrConfig first(path("system.config"), path("user.config"));
        QVERIFY(first.read());
        // The quoted second argument stands in the file as "x\"y\$z"; reading drops the outer
        // quotes and both backslashes.
        QCOMPARE(first.mpiArguments(KyrConfig::NormalRunMode), (QStringList{"a b", "x\"y$z", "plain"}));
        // The file holds a backslash and the letter n, which become a real line feed in memory and
        // are turned back on writing.
        QCOMPARE(first.mpiEnvironmentVariables(), QStringLiteral("A=1\nB=2"));
        // Both keys name the same host, so they fill one entry. The name a\=b loses its backslash
        // and becomes a=b, and \, in the path becomes a plain comma.
        QCOMPARE(first.olderHostSettings().size(), 1);
        QCOMPARE(first.olderHostSettings().at(0).hostName, QStringLiteral("a=b"));
        QCOMPARE(first.olderHostSettings().at(0).installDirectory, QStringLiteral("/opt/x,y"));
        QCOMPARE(Morphable::threadFilter(), 2);
        // The new size differs from the 800,600 in the file, so finding 1024,768 later shows that
        // the setter's value was written.
        first.setWindowSize(QSize(1024, 768));
        first.setMemoryDebuggingSetting(QStringLiteral("fast"));
        first.saveAll();
        system = readFile(path("system.config"));
        user = readFile(path("user.config"));
    }
    QVERIFY(sectionOf(system, "memory debugging").contains("\nsubset = *\n"));
    QVERIFY(sectionOf(system, "startup").contains("\nmpi environment variables = A=1\\nB=2\n"));
    QVERIFY(sectionOf(system, "startup").contains("\nmpi arguments = \"a b\" \"x\\\"y\\$z\" plain\n"));
    QVERIFY(sectionOf(system, "template variables").contains("\nNODES = 4\n"));
    QVERIFY(sectionOf(system, "recently used executables") == "[recently used executables]\nitem1 = /bin/b\nitem2 = /bin/a\n");
    QVERIFY(sectionOf(system, "recently used arguments") == "[recently used arguments]\n"); // empty list, header only
    QVERIFY(sectionOf(user, "window layout").contains("\nsize = 1024,768\n"));
    QVERIFY(sectionOf(user, "thread manager").contains("\nhide threads = HideSystem\n"));
    QVERIFY(sectionOf(user, "vedavo devoze host settings").contains("\na\\=b/path = /opt/x\\,y\n"));
    QVERIFY(sectionOf(user, "vedavo devoze host settings").contains("\na\\=b/config filename = c\\\\d\n"));
    QVERIFY(sectionOf(user, "remote hosts").contains("\nhost02/keepalive interval = 45\n"));
    QVERIFY(sectionOf(user, "local directories").contains("\nsource = /home/src\n"));

    // The first pair is removed and its bytes are stored under other names, so the second
    // configuration has nothing but those bytes to work from.
    QFile::remove(path("system.config"));
    QFile::remove(path("user.config"));
    writeFile(path("system2.config"), system);
    writeFile(path("user2.config"), user);
    // The filter and the directories outlive the first configuration. Left in place, they would be
    // written out again even if the second one failed to read them from its file.
    Morphable::setThreadFilter(0);
    FileDialog::localDirectories.clear();
    FileDialog::remoteDirectories.clear();
    KyrConfig second(path("system2.config"), path("user2.config"));
    QVERIFY(second.read());
    second.saveAll();
    // The input was itself produced by a save, so a second read and save has to reproduce it byte
    // for byte, order and spacing included.
    QCOMPARE(readFile(path("system2.config")), system);
    QCOMPARE(readFile(path("user2.config")), user);
}

// Version 61 is above the 59 this program writes. Such a file keeps its version number and its
// unknown section, while known settings are still updated.
void TestConfigFiles::newerFileKeepsUnknownSections()
{
    writeFile(path("user.config"),
              "Config File\n[version]\nversion = 61\ntype = user\n[future]\nnew key = kept\n[appearance]\nstyle = Plastique\n");
    KyrConfig config(path("system.config"), path("user.config"));
    // Has to be announced before the read that logs it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("was written by a newer version of Tavik Corveth"));
    config.readConfigFile(config.userDescriptor());
    config.setStyle(QStringLiteral("Fusion"));
    QVERIFY(config.writeConfigFile(config.userDescriptor()));
    const QByteArray user = readFile(path("user.config"));
    QVERIFY(user.startsWith("Config File\n\n[version]\nversion = 61\ntype = user\n"));
    QVERIFY(sectionOf(user, "future") == "[future]\nnew key = kept\n");
    QVERIFY(sectionOf(user, "appearance").contains("\nstyle = Fusion\n"));
}

void TestConfigFiles::cleanConfigDropsUnknownSections()
{
    // Set before the configuration is created, so that reading and writing both run with the
    // option in force.
    ArgParser::setInstance(new TestParser({"--clean-config"}, true));
    QVERIFY(ArgParser::instance()->isCleanConfig());
    writeFile(path("user.config"), "Config File\n[version]\nversion = 61\ntype = user\n[future]\nnew key = kept\n");
    KyrConfig config(path("system.config"), path("user.config"));
    config.readConfigFile(config.userDescriptor());
    QVERIFY(config.writeConfigFile(config.userDescriptor()));
    const QByteArray user = readFile(path("user.config"));
    // With the option, the same kind of file goes back to version 59 and loses its unknown
    // section, the reverse of newerFileKeepsUnknownSections.
    QVERIFY(user.startsWith("Config File\n\n[version]\nversion = 59\ntype = user\n"));
    QVERIFY(!user.contains("[future]"));
}

void TestConfigFiles::sectionReaderRules()
{
    KyrConfig config(path("system.config"), path("user.config"));
    WarningCapture capture;
    // The values are chosen to meet one rule apiece: a flag with a capital letter, a threshold
    // that is too high, an MPI type overruled by auto detection, a flag stored in negated form,
    // and a mode that does not exist.
    writeFile(path("system.config"),
              "Config File\n[version]\nversion = 59\ntype = system\n"
              "[memory debugging]\nenabled = Yes\nthreshold = 100\n"
              "[mpi]\ntype = mpich\nauto detect = yes\n"
              "[startup]\nmpi disabled = yes\nsys-root = /sysroot\nstop at exit = true\n"
              "[default breakpoints]\nmic offload = no\n"
              "[file index]\napplication dirs mode = sometimes\n");
    QVERIFY(config.readConfigFile(config.systemDescriptor()));
    // Flags are case-sensitive, so "Yes" does not switch memory debugging on.
    QVERIFY(!config.memoryDebuggingEnabled());
    // 100 is refused with a warning and the threshold reads as 90. The last part of this test
    // shows that 99 is still accepted.
    QCOMPARE(config.memoryDebuggingThreshold(), 90);
    // The file names mpich, but "auto detect = yes" beside it decides.
    QCOMPARE(config.mpiName(), QStringLiteral("auto"));
    QVERIFY(!config.mpiEnabled());
    QCOMPARE(config.systemRoot(), QStringLiteral("/sysroot"));
    QVERIFY(config.stopAtExit());
    // This entry is set aside under the category of the file it came from, so that a save can put
    // it back there. The other entries of this file are not, as the count of 1 shows.
    QCOMPARE(config.backedUpEntries().value(SystemConfigCategory).value("default breakpoints").value("mic offload"),
             QStringLiteral("no"));
    QCOMPARE(config.getBackedUpCount(), 1);
    QVERIFY(capture.warnings().contains("invalid memory threshold value in system.config file"));
    QVERIFY(capture.warnings().contains("Ignoring unexpected value 'sometimes' for 'application dirs mode' in config file."));

    // The host key is split at its last slash, so a/b/path means field path of host a/b. A key
    // with no slash adds no host. In the value, \, becomes a comma, while the unknown escape \q
    // keeps its backslash.
    writeFile(path("user.config"),
              "Config File\n[version]\nversion = 59\ntype = user\n"
              "[thread manager]\nhide threads = hidesystem\n"
              "[vedavo devoze host settings]\na/b/path = x\\,y\\q\nnoslash = 1\n");
    QVERIFY(config.readConfigFile(config.userDescriptor()));
    QCOMPARE(Morphable::threadFilter(), 2);
    QCOMPARE(config.olderHostSettings().size(), 1);
    QCOMPARE(config.olderHostSettings().at(0).hostName, QStringLiteral("a/b"));
    QCOMPARE(config.olderHostSettings().at(0).installDirectory, QStringLiteral("x,y\\q"));

    writeFile(path("user.config"), "Config File\n[thread manager]\nhide threads = HideNoneAtAll\n"
                                   "[memory debugging]\nthreshold = 99\n");
    QVERIFY(config.readConfigFile(config.userDescriptor()));
    // A name that just starts like a known one sets the filter to 0 and does not leave the earlier
    // 2 in place.
    QCOMPARE(Morphable::threadFilter(), 0);
    // Memory settings are saved to the system file, yet they are read from the user file as well.
    QCOMPARE(config.memoryDebuggingThreshold(), 99);
}

void TestConfigFiles::remoteHostNumbers_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("warns");
    // The list grows to the number in the key, so entries 1 and 2 are created empty in front of
    // the third.
    QTest::newRow("third on an empty list") << "host3/name" << 3 << false;
    QTest::newRow("capital H ignored") << "Host1/name" << 0 << false;
    // The number is acted on before the field name is looked at, so an unknown field still creates
    // the entry.
    QTest::newRow("unknown field ignored") << "host1/colour" << 1 << false;
    // Numbering starts at 1; 0 names no entry.
    QTest::newRow("number 0 ignored") << "host0/name" << 0 << false;
    // This number still fits an int, so it is the limit on the list's length that stops it, with a
    // warning.
    QTest::newRow("absurd number capped") << "host2000000000/name" << 0 << true;
    QTest::newRow("number beyond int capped") << "host99999999999999/name" << 0 << false;
    // Together with the rows above, this fixes the boundary: 1000 still creates a full list.
    QTest::newRow("largest accepted") << "host1000/name" << 1000 << false;
}

// The key's number decides how long the list grows: a bound keeps one
// line of a file from making millions of entries.
void TestConfigFiles::remoteHostNumbers()
{
    QFETCH(QString, key);
    QFETCH(int, entries);
    QFETCH(bool, warns);
    KyrConfig config(path("system.config"), path("user.config"));
    WarningCapture capture;
    // The entry is handed over directly, so no file or text parsing is involved.
    config.dispatchConfigEntry(config.userDescriptor(), "remote hosts", key, "n");
    QCOMPARE(config.remoteLaunchSettings().size(), entries);
    // The row with the unknown field creates an entry but sets no name, so there is nothing to
    // compare for it.
    if (entries > 0 && key.endsWith("/name"))
        QCOMPARE(config.remoteLaunchSettings().last().connectionName, QStringLiteral("n"));
    const bool warned = !capture.warnings().filter("remote hosts").isEmpty();
    // The row whose number is beyond int is left open here: it must add no entries, but it may
    // warn or not.
    if (warns)
        QVERIFY(warned);
    else if (!key.contains("99999999999999"))
        QVERIFY2(!warned, qPrintable(capture.warnings().join('\n')));
}

void TestConfigFiles::unknownEntryWarnings()
{
    KyrConfig config(path("system.config"), path("user.config"));
    // The version has to be no newer than the program's own, as a newer file gets one general
    // warning instead of one for each entry (newerFileWarnsOnce).
    writeFile(path("user.config"),
              "Config File\n[version]\nversion = 59\n"
              "[recently used gdbserver hosts]\nitem1 = x\n[attach list]\na = b\n"
              "[mystery]\nset advanceoff = 1\nother = 2\n[startup]\nbogus = 1\n[ startup]\ndefault number of nodes = 2\n");
    WarningCapture capture;
    QVERIFY(config.readConfigFile(config.userDescriptor()));
    // The order is that of the sorted section names and not of the file, and a leading blank sorts
    // first. The two list sections and the key "set advanceoff" are passed over without a warning.
    QCOMPARE(capture.warnings(),
             (QStringList{"Warning: Configuration key \"default number of nodes\" in block \" startup\" is not recognised.",
                          "Warning: Configuration key \"other\" in block \"mystery\" is not recognised.",
                          "Warning: Configuration key \"bogus\" in block \"startup\" is not recognised."}));
    // A warning does not discard the entry; it stays in the descriptor.
    QCOMPARE(config.inMemoryDescriptor().value("mystery", "other"), QStringLiteral("2"));
}

// Keys of the editor's and the profiler's blocks that this version does not
// know (a later version's settings) are written back in their blocks.
void TestConfigFiles::unknownEditorAndProfilerKeysAreKept()
{
    // The editor block mixes a known key with an unknown one, while the other two blocks hold
    // nothing but an unknown key. Keeping entries therefore has to work inside a block the program
    // fills itself.
    writeFile(path("user.config"),
              "Config File\n[version]\nversion = 59\ntype = user\n[editor]\ntab size = 4\nminimap = yes\n"
              "[fonts]\nligatures = on\n[orq parallel stack view]\nshow future column = yes\n");
    writeFile(path("system.config"),
              "Config File\n[version]\nversion = 59\ntype = system\n[gpu profiling]\nfuture analysis = yes\n");
    {
        // The configuration is gone before the files are examined, so the checks rely on what
        // reached the disk.
        KyrConfig config(path("system.config"), path("user.config"));
        QVERIFY(config.read());
        config.saveAll();
    }
    const QByteArray user = readFile(path("user.config"));
    const QByteArray system = readFile(path("system.config"));
    QVERIFY2(sectionOf(user, "editor").contains("\nminimap = yes\n"), user.constData());
    QVERIFY(sectionOf(user, "editor").contains("\ntab size = 4\n"));
    QVERIFY2(sectionOf(user, "fonts").contains("\nligatures = on\n"), user.constData());
    QVERIFY2(sectionOf(user, "orq parallel stack view").contains("\nshow future column = yes\n"), user.constData());
    QVERIFY2(sectionOf(system, "gpu profiling").contains("\nfuture analysis = yes\n"), system.constData());
    // Each in its own file only.
    QVERIFY(!system.contains("minimap") && !system.contains("show future column"));
    QVERIFY(!user.contains("future analysis"));
}

void TestConfigFiles::everyWrittenKeyIsRead()
{
    // Whatever the writer puts in either file, the reader knows.
    {
        // Neither file exists yet and nothing is read, so the save writes the program's own
        // starting values plus the window size.
        KyrConfig first(path("system.config"), path("user.config"));
        first.setWindowSize(QSize(640, 480));
        first.saveAll();
    }
    const QByteArray system = readFile(path("system.config"));
    const QByteArray user = readFile(path("user.config"));
    QVERIFY(system.contains("[startup]"));
    QVERIFY(user.contains("[window layout]"));
    KyrConfig second(path("system.config"), path("user.config"));
    // Starts after the save, so the empty list below speaks for reading alone.
    WarningCapture capture;
    QVERIFY(second.read());
    QCOMPARE(capture.warnings(), QStringList());
    // The size was set on the first configuration alone, so it can have reached the second one
    // through the file and no other way.
    QCOMPARE(second.windowSize(), QSize(640, 480));
}

void TestConfigFiles::newerFileWarnsOnce()
{
    KyrConfig config(path("system.config"), path("user.config"));
    // 60 is the first version above 59. Two unknown entries are present, yet the general warning
    // is the single one logged, and it names the file.
    writeFile(path("user.config"), "Config File\n[version]\nversion = 60\n[mystery]\na = 1\nb = 2\n");
    WarningCapture capture;
    QVERIFY(config.readConfigFile(config.userDescriptor()));
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().at(0).contains("was written by a newer version of Tavik Corveth."));
    QVERIFY(capture.warnings().at(0).contains(path("user.config")));
    QVERIFY(config.inMemoryDescriptor().version >= 60);
}

void TestConfigFiles::locateUserFile()
{
    KyrConfig config(path("system.config"), path("user.config"));
    // The sources are tried against each other from weakest to strongest: MORVANE_CONFIG, then
    // MORVANE_TOOLS_USER_CONFIG, then the command-line option. Earlier ones stay set, so each step
    // shows that the new source wins.
    qputenv("MORVANE_CONFIG", QFile::encodeName(path("site.conf")));
    config.locateUserConfig(nullptr);
    // The user file's name is derived from the base name, site.conf giving site.user, without the
    // folder. The path is therefore relative to the working directory, and the named file itself
    // is remembered as the legacy path.
    QCOMPARE(config.userDescriptor().path, QStringLiteral("site.user"));
    QCOMPARE(config.userDescriptor().legacyPath, path("site.conf"));
    // The named file is read when the derived one does not exist.
    writeFile(path("site.conf"), "Config File\n[appearance]\nstyle = FromSite\n");
    // If the derived file existed, it would be read first and the fallback below would go
    // untested.
    QVERIFY(!QFileInfo::exists("site.user"));
    QVERIFY(config.readConfigFile(config.userDescriptor()));
    QCOMPARE(config.style(), QStringLiteral("FromSite"));

    qputenv("MORVANE_TOOLS_USER_CONFIG", QFile::encodeName(path("tools.user")));
    config.locateUserConfig(nullptr);
    QCOMPARE(config.userDescriptor().path, path("tools.user"));
    TestParser parser({"--user-config=" + path("option.user")}, true);
    config.locateUserConfig(&parser);
    QCOMPARE(config.userDescriptor().path, path("option.user"));
    // The environment belongs to the whole process, so the variables must not stay set for later
    // tests.
    qunsetenv("MORVANE_CONFIG");
    qunsetenv("MORVANE_TOOLS_USER_CONFIG");
}

void TestConfigFiles::locateSystemFile()
{
    KyrConfig config(path("system.config"), path("user.config"));
    // Both variables are set at once to show that the specific one, MORVANE_SYSTEM_CONFIG, beats
    // the general one. The path held by the portal then beats both.
    qputenv("MORVANE_CONFIG", QFile::encodeName(path("a.config")));
    qputenv("MORVANE_SYSTEM_CONFIG", QFile::encodeName(path("b.config")));
    config.locateSystemConfig();
    QCOMPARE(config.systemDescriptor().path, path("b.config"));
    Portal::instance()->systemConfig = path("c.config");
    config.locateSystemConfig();
    QCOMPARE(config.systemDescriptor().path, path("c.config"));
    // Emptying the portal's path and unsetting both variables leaves the built-in location, with
    // its older counterpart as the legacy path.
    Portal::instance()->systemConfig = QString();
    qunsetenv("MORVANE_CONFIG");
    qunsetenv("MORVANE_SYSTEM_CONFIG");
    config.locateSystemConfig();
    QVERIFY(config.systemDescriptor().path.endsWith("/system.config"));
    QVERIFY(config.systemDescriptor().legacyPath.endsWith("/.kyr/config.kyr"));
}

void TestConfigFiles::nonInteractiveRunWritesNothing()
{
    ArgParser::setInstance(new TestParser({}, false));
    KyrConfig config(path("system.config"), path("user.config"));
    // Skipping the write counts as success: the call returns true although no file appears.
    QVERIFY(config.writeConfigFile(config.userDescriptor()));
    QVERIFY(config.writeConfigFile(config.systemDescriptor()));
    QVERIFY(!QFileInfo::exists(path("user.config")));
    QVERIFY(!QFileInfo::exists(path("system.config")));
    // --clean-config lifts the restriction, so the same configuration now writes both files in a
    // run that is not interactive.
    ArgParser::setInstance(new TestParser({"--clean-config"}, false));
    config.saveAll();
    QVERIFY(QFileInfo::exists(path("user.config")));
    QVERIFY(QFileInfo::exists(path("system.config")));
}

// The user file is replaced by a complete new file moved into place, never
// rewritten in place: a crash mid-write leaves the old file whole.
void TestConfigFiles::userFileReplacedWhole()
{
    // The old text has no version section, which makes it easy to tell from a newly written file.
    const QByteArray old = "Config File\n[appearance]\nstyle = Old\n";
    writeFile(path("user.config"), old);
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(path("user.config")).constData(), &before), 0);
    // A reader holding the old file still sees the old text afterwards.
    QFile held(path("user.config"));
    // The open handle also keeps the old inode in use, so its number cannot be given to the new
    // file, and the comparison of the two numbers below is reliable.
    QVERIFY(held.open(QIODevice::ReadOnly));
    KyrConfig config(path("system.config"), path("user.config"));
    QVERIFY(config.writeConfigFile(config.userDescriptor()));
    struct stat after;
    QCOMPARE(::stat(QFile::encodeName(path("user.config")).constData(), &after), 0);
    // A different inode means that another file was moved to this name; a rewrite in place would
    // have kept the number.
    QVERIFY(before.st_ino != after.st_ino);
    QCOMPARE(held.readAll(), old);
    QVERIFY(readFile(path("user.config")).startsWith("Config File\n\n[version]\n"));
    // No temporary file remains, and writing the user file did not create a system file.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"user.config"});
}

void TestConfigFiles::userFileInMissingDirectory()
{
    KyrConfig config(path("system.config"), path("missing/user.config"));
    // The message names the step that failed, "(open)", and gives the system's reason after the
    // colon.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Unable to write \\(open\\) settings to .*missing/user.config: "));
    QVERIFY(!config.writeConfigFile(config.userDescriptor()));
    // The failed save must not have created the missing folder.
    QVERIFY(!QFileInfo::exists(path("missing")));
}

// The program's own settings folder, made at start-up, is made again by a
// save when it has gone since (or could not be made then), missing
// parents too; a folder named for a file elsewhere is not
// (userFileInMissingDirectory).
void TestConfigFiles::settingsFolderMadeAgainBySave()
{
    // Two levels are missing here, so the save has to create the parent as well.
    const QString folder = path("gone/.morvane");
    const QString before = ProductPaths::instance()->userConfigDirectory();
    // The save creates a folder when it is the program's own, so the path has to be registered
    // before saveAll runs.
    ProductPaths::instance()->setUserConfigDirectory(folder);
    KyrConfig config(folder + "/system.config", folder + "/user.config");
    config.saveAll();
    // Restored ahead of the checks, so a failing QVERIFY cannot leave the changed folder behind
    // for later tests.
    ProductPaths::instance()->setUserConfigDirectory(before);
    QVERIFY(readFile(folder + "/system.config").startsWith("Config File\n"));
    QVERIFY(readFile(folder + "/user.config").startsWith("Config File\n"));
}

void TestConfigFiles::systemFileWriteFailure_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    // The temporary file cannot be written: its folder is a plain file.
    QTest::newRow("write") << "plain/system.config" << "Parent directory of";
    // The temporary file is written but cannot replace the settings file:
    // a folder stands in its place.
    QTest::newRow("rename") << "folder/system.config" << "Unable to rename";
}

// A failed write says why after the colon, whichever step failed, and
// leaves what was there.
void TestConfigFiles::systemFileWriteFailure()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    // Both obstacles are set up for both rows; the row's path decides which of them the write
    // meets.
    writeFile(path("plain"), "not a directory");
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("folder/system.config")));
    KyrConfig config(path(file), path("user.config"));
    WarningCapture capture;
    QVERIFY(!config.writeConfigFile(config.systemDescriptor()));
    // One warning and no more: a failure in one step must not be reported again by the next.
    QCOMPARE(capture.warnings().size(), 1);
    const QString prefix = "Unable to write system settings to " + path(file) + ": ";
    const QString warning = capture.warnings().at(0);
    // Comparing the text right after the prefix makes sure that the reason is present and belongs
    // to the step that failed.
    QVERIFY2(warning.startsWith(prefix) && warning.mid(prefix.size()).startsWith(reason), qPrintable(warning));
    QCOMPARE(readFile(path("plain")), QByteArray("not a directory"));
    QVERIFY(QFileInfo(path("folder/system.config")).isDir());
}

void TestConfigFiles::nodeListFiles()
{
    KyrConfig config(path("system.config"), path("user.config"));
    const QString nodes = path("nodes");
    // The repeated n1 and the blank line must not add entries; the map ends up with two hosts.
    writeFile(nodes, "n1\nn2\n\nn1\n");
    // A host listed in this companion file is marked false even though the main list names it too.
    writeFile(nodes + "-disabled", "n2\n");
    writeFile(path("system.config"), "Config File\n[attach]\nnode list file = " + nodes.toUtf8() + "\n");
    // Reading the key loads the list at once, with no separate call to loadNodeList.
    QVERIFY(config.readConfigFile(config.systemDescriptor()));
    HostInfoMap expected;
    expected.insert("n1", true);
    expected.insert("n2", false);
    QCOMPARE(config.nodeMap(), expected);

    QFile::remove(nodes);
    // The companion file is still there, but without the main list it counts for nothing, and the
    // map falls back to the local host alone.
    config.loadNodeList();
    HostInfoMap local;
    local.insert("localhost", true);
    QCOMPARE(config.nodeMap(), local);

    HostInfoMap map;
    map.insert("a", true);
    map.insert("b", false);
    map.insert("c", true);
    // Setting the map writes both files straight away: hosts marked true go to the main list, the
    // others to the companion. Names are separated by line feeds, with none after the last.
    config.setNodeMap(map);
    QCOMPARE(readFile(nodes), QByteArray("a\nc"));
    QCOMPARE(readFile(nodes + "-disabled"), QByteArray("b"));
}

void TestConfigFiles::sessionFormSkipsSystemOnlyKeys()
{
    KyrConfig config(path("system.config"), path("user.config"));
    ConfigFileDescriptor session(SessionConfigCategory);
    // The descriptor's category decides what is filled in. For a session, whole sections are left
    // out, and within startup single keys are left out as well.
    config.fillConfigDescriptor(session);
    for (const char *section : {"groups", "mpi", "attach", "node info", "remote directories",
                                "recently used executables", "appearance", "remote hosts"})
        QVERIFY2(!session.sections.contains(section), section);
    QVERIFY(session.sections.contains("startup"));
    QVERIFY(!session.contains("startup", "shared directory"));
    QVERIFY(!session.contains("startup", "max debuggers per node"));
    QVERIFY(session.contains("startup", "default number of processes"));
    QCOMPARE(session.value("version", "type"), QStringLiteral("session"));

    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement("configuration");
    config.save(writer, false);
    writer.writeEndElement();
    // abort comes directly after the opening tag because keys are written in sorted order.
    QVERIFY(xml.contains("<default-breakpoints><abort>yes</abort>"));
    QVERIFY(xml.contains("<version><version>59</version><type>session</type></version>"));
}

void TestConfigFiles::backedUpEntriesOverrideFilledValues()
{
    KyrConfig config(path("system.config"), path("user.config"));
    // Entries under AllConfigCategory go to both files and take precedence over filled values. The
    // system file thus gains an appearance section that it does not otherwise have, holding this
    // one key.
    config.backedUpEntries()[AllConfigCategory]["appearance"]["style"] = QStringLiteral("Kept");
    // An entry under UserConfigCategory goes to the user file alone. It creates a startup section
    // there with no other key in it, and the system file's startup section stays without it.
    config.backedUpEntries()[UserConfigCategory]["startup"]["old key"] = QStringLiteral("user only");
    config.saveAll();
    const QByteArray system = readFile(path("system.config"));
    const QByteArray user = readFile(path("user.config"));
    QVERIFY(sectionOf(user, "appearance").contains("\nstyle = Kept\n"));
    QVERIFY(sectionOf(system, "appearance") == "[appearance]\nstyle = Kept\n");
    QVERIFY(sectionOf(user, "startup") == "[startup]\nold key = user only\n");
    QVERIFY(!sectionOf(system, "startup").contains("old key"));
}

void TestConfigFiles::openMpThreadsFromEnvironment()
{
    KyrConfig config(path("system.config"), path("user.config"));
    // The file sets nothing, so the thread count can come from nowhere but the environment.
    writeFile(path("user.config"), "Config File\n");
    qputenv("OMP_NUM_THREADS", "six");
    QVERIFY(config.readConfigFile(config.userDescriptor()));
    // Text that is not a number gives -1. The variable is looked up again on each read, so the
    // second read picks up 6 without a new configuration.
    QCOMPARE(config.numOpenMPThreads(), -1);
    qputenv("OMP_NUM_THREADS", "6");
    QVERIFY(config.readConfigFile(config.userDescriptor()));
    QCOMPARE(config.numOpenMPThreads(), 6);
    qunsetenv("OMP_NUM_THREADS");
}

CORVETH_TEST_SERVICES(TestConfigFiles, registerPortalServices(); registerGuiServices();)
CORVETH_TEST_MAIN(TestConfigFiles)
#include "tst_configfiles.moc"
