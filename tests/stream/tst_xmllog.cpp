// The communications log: its records, opening and closing, announcement
// lines, the process filter and the copying of program messages.

#include "common/messagelisteners.h"
#include "protocol/stream/xmllog.h"
#include "testmain.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Returns the whole file as text. A file that cannot be opened gives a null string, so a
// comparison with the expected log then fails instead of stopping the program.
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.readAll());
}

// Captures what is printed on standard error while it lives.
class StderrCapture
{
public:
    // The flush comes first so that text already buffered goes to the real standard error and not
    // into the capture. The old descriptor is kept as a duplicate in m_saved, because dup2 closes
    // the one it replaces.
    StderrCapture()
    {
        fflush(stderr);
        m_file = std::tmpfile();
        m_saved = dup(STDERR_FILENO);
        dup2(fileno(m_file), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    // Ends the capture before reading, so a failure printed by the comparison that follows appears
    // on the real standard error. A second call captures nothing more and returns the same text.
    QString text()
    {
        restore();
        rewind(m_file);
        QByteArray bytes;
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, m_file)) > 0)
            bytes.append(buf, int(n));
        return QString::fromLocal8Bit(bytes);
    }

private:
    // Runs from both text() and the destructor; m_saved is -1 once the descriptor has been put
    // back, which makes the second run do nothing. The flush must precede dup2, or buffered text
    // would land outside the temporary file.
    void restore()
    {
        if (m_saved >= 0) {
            fflush(stderr);
            dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
    }
    FILE *m_file;
    int m_saved;
};

// A Qt message handler that hands each message to MessageListeners, the route by which open logs
// receive it. It prints nothing itself.
void passToListeners(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    MessageListeners::instance()->notify(type, context, text);
}

// Matches any time value with exactly nine digits after the point, since the time differs from run
// to run. The rows of attributes_data build it into their patterns.
const QString timePattern = QStringLiteral("time=\"\\d+\\.\\d{9}\"");

} // namespace

class TestXmlLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void attributes_data();
    void attributes();
    void fileFrame();
    void announce_data();
    void announce();
    void cannotOpen();
    void elements();
    void processFilter();
    void programMessagesReachEveryOpenLog();
    void secretsMasked();
    void escape();

private:
    QTemporaryDir m_dir;
};

// Qt Test calls this before each test function and each data row. fileFrame and announce switch
// overwriting on through the environment, and without this reset the setting would carry over into
// later tests that expect appending.
void TestXmlLog::init()
{
    qunsetenv("KYR_OVERWRITE_LOG");
    qunsetenv("ORQ_OVERWRITE_LOG");
    qunsetenv("MORVANE_OVERWRITE_LOG");
}

// The rows fix where the added attributes go: directly after the element name, fd before time,
// ahead of the message's own attributes. Descriptors 0, 7 and 999999 are recorded, while -1 and
// 1000000 lie outside the range and leave only the time.
void TestXmlLog::attributes_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("fd");
    QTest::addColumn<QString>("pattern"); // regular expression of the record

    QTest::newRow("command fd 7") << "<command name=\"x\"/>" << 7
                                  << "<command fd=\"7\" " + timePattern + " name=\"x\"/>";
    QTest::newRow("command fd 0") << "<command a=\"1\"/>" << 0 << "<command fd=\"0\" " + timePattern + " a=\"1\"/>";
    QTest::newRow("command fd -1") << "<command a=\"1\"/>" << -1 << "<command " + timePattern + " a=\"1\"/>";
    QTest::newRow("command fd 1000000") << "<command a=\"1\"/>" << 1000000
                                        << "<command " + timePattern + " a=\"1\"/>";
    QTest::newRow("response") << "<response id=\"2\"/>" << 999999
                              << "<response fd=\"999999\" " + timePattern + " id=\"2\"/>";
    // The line feed in front stays where it is, and the element behind it is still recognised.
    QTest::newRow("leading line feed") << "\n<response id=\"2\"/>" << -1
                                       << "\n<response " + timePattern + " id=\"2\"/>";
    QTest::newRow("ack unchanged") << "<ack/>" << 3 << "<ack/>";
    // A command with no attributes is left alone, and so is the longer name in the next row: only
    // the element name followed by a space is given attributes.
    QTest::newRow("command without space") << "<command/>" << 3 << "<command/>";
    QTest::newRow("other element") << "<commands a=\"1\"/>" << 3 << "<commands a=\"1\"/>";
}

void TestXmlLog::attributes()
{
    QFETCH(QString, message);
    QFETCH(int, fd);
    QFETCH(QString, pattern);
    const QString path = m_dir.filePath(QStringLiteral("attributes.log"));
    QFile::remove(path);
    {
        // The log is destroyed at the end of this block, which writes the closing tag; the file
        // must not be read before that.
        XmlLog log(QStringLiteral("Test"));
        log.setLogFile(path);
        log.logMessage(message, fd);
    }
    // Anchored at both ends, so the file has to hold exactly one frame with one record and nothing
    // else.
    const QRegularExpression re(QStringLiteral("\\A<all_communications>\n") + pattern
                                + QStringLiteral("\n</all_communications>\n\\z"));
    const QString text = readFile(path);
    QVERIFY2(re.match(text).hasMatch(), qPrintable(text));
}

// Opening appends to an existing file unless overwriting is switched on;
// each opening writes its own frame of records.
void TestXmlLog::fileFrame()
{
    const QString path = m_dir.filePath(QStringLiteral("frame.log"));
    QFile::remove(path);
    XmlLog log(QStringLiteral("Test"));
    QVERIFY(!log.isLogging());
    log.setLogFile(path);
    QVERIFY(log.isLogging());
    log.logMessage(QStringLiteral("<a/>"));
    log.closeLogFile();
    QVERIFY(!log.isLogging());
    // Logged between two openings, so it must appear in neither frame.
    log.logMessage(QStringLiteral("<dropped/>"));
    log.setLogFile(path);
    log.logMessage(QStringLiteral("<b/>"));
    log.closeLogFile();
    QCOMPARE(readFile(path), QStringLiteral("<all_communications>\n<a/>\n</all_communications>\n"
                                            "<all_communications>\n<b/>\n</all_communications>\n"));

    // The variable is set after the log was constructed, so it has to be looked up when the file
    // is opened. The two earlier frames vanish, and an opening without messages still leaves both
    // tags.
    qputenv("KYR_OVERWRITE_LOG", "yes");
    log.setLogFile(path);
    log.closeLogFile();
    QCOMPARE(readFile(path), QStringLiteral("<all_communications>\n</all_communications>\n"));
}

void TestXmlLog::announce_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("overwrite"); // empty: unset
    QTest::addColumn<QString>("line");
    QTest::newRow("new file") << false << QByteArray() << "Test: Writing to log file %1\n";
    QTest::newRow("existing file") << true << QByteArray() << "Test: Appending to existing log file %1\n";
    QTest::newRow("overwrite yes") << true << QByteArray("yes") << "Test: Writing to log file %1\n";
    QTest::newRow("overwrite 0") << true << QByteArray("0") << "Test: Appending to existing log file %1\n";
}

// Calls setLogFile with 1 as its second argument, which prints one line on standard error saying
// whether the file is new or appended to. The comparison covers all captured text, so any extra
// output fails the row.
void TestXmlLog::announce()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, overwrite);
    QFETCH(QString, line);
    const QString path = m_dir.filePath(QStringLiteral("announce.log"));
    QFile::remove(path);
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old\n");
    }
    if (!overwrite.isEmpty())
        qputenv("ORQ_OVERWRITE_LOG", overwrite);
    XmlLog log(QStringLiteral("Test"));
    StderrCapture capture;
    log.setLogFile(path, 1);
    QCOMPARE(capture.text(), line.arg(path));
    log.closeLogFile();
    // The old content survives only if there was some and overwriting was off. With "0" the
    // variable is set but counts as off, so "old" is still the first line; with "yes" it is gone.
    QCOMPARE(readFile(path).startsWith(QLatin1String("old\n")), exists && overwrite != "yes");
}

void TestXmlLog::cannotOpen()
{
    const QString path = m_dir.filePath(QStringLiteral("missing/dir/x.log"));
    XmlLog log(QStringLiteral("Test"));
    // Has to be registered before the file is opened, because Qt Test matches messages as they
    // arrive. The test also fails if this message never comes.
    QTest::ignoreMessage(QtCriticalMsg, qPrintable(QStringLiteral("Warning: Could not open \"%1\" for logging.").arg(path)));
    StderrCapture capture;
    log.setLogFile(path, 1);
    const QString text = capture.text();
    // Only the start is compared, since the error number and its text depend on the system.
    QVERIFY2(text.startsWith(QStringLiteral("Test: Cannot write to log file %1 (error ").arg(path)), qPrintable(text));
    QVERIFY(!log.isLogging());
    log.logMessage(QStringLiteral("<command a=\"1\"/>")); // dropped silently
    QVERIFY(!QFile::exists(path));
}

void TestXmlLog::elements()
{
    const QString path = m_dir.filePath(QStringLiteral("elements.log"));
    QFile::remove(path);
    {
        XmlLog log(QStringLiteral("Test"));
        log.setLogFile(path);
        log.logElement(QStringLiteral("auth_mode"), QStringLiteral("a<b & \"c\" 'd'"));
        // The first argument goes into the opening tag as it stands, attributes included, while
        // the closing tag uses just the part before the space. The content is escaped except for
        // single quotes, and a blank line follows each element.
        log.logElement(QStringLiteral("ssl_info level=\"1\""), QStringLiteral("TLS-PSK unavailable."));
    }
    QCOMPARE(readFile(path), QStringLiteral("<all_communications>\n"
                                            "<auth_mode>a&lt;b &amp; &quot;c&quot; 'd'</auth_mode>\n\n"
                                            "<ssl_info level=\"1\">TLS-PSK unavailable.</ssl_info>\n\n"
                                            "</all_communications>\n"));
}

void TestXmlLog::processFilter()
{
    const QString path = m_dir.filePath(QStringLiteral("filter.log"));
    QFile::remove(path);
    XmlLog log(QStringLiteral("Test"));
    // With the set 4-5, a message passes if its nodes attribute shares a process with it: "2-4"
    // passes through 4 and "5" passes, while "0-3" and "0" do not. A message without the attribute
    // and one with "*" are dropped as well.
    log.setLogFile(path, 0, ProcessSet(QStringLiteral("4-5")));
    QVERIFY(log.isLogging());
    log.logMessage(QStringLiteral("<ack/>"));
    log.logMessage(QStringLiteral("<x nodes=\"0-3\"/>"));
    log.logMessage(QStringLiteral("<x nodes=\"*\"/>"));
    // With a filter the log counts as open at once, but the file and its opening tag appear only
    // with the first message that passes.
    QVERIFY(!QFile::exists(path)); // nothing has passed the filter yet
    log.logMessage(QStringLiteral("<x nodes=\"2-4\"/>"));
    log.logMessage(QStringLiteral("<y nodes=\"0\"/>"));
    log.logMessage(QStringLiteral("<z nodes=\"5\"/>"));
    log.closeLogFile();
    QCOMPARE(readFile(path), QStringLiteral("<all_communications>\n<x nodes=\"2-4\"/>\n<z nodes=\"5\"/>\n"
                                            "</all_communications>\n"));
}

void TestXmlLog::programMessagesReachEveryOpenLog()
{
    // Replaces Qt Test's own handler until the previous one is put back below, so the warnings
    // given in between go to the listeners alone.
    const QtMessageHandler previous = qInstallMessageHandler(passToListeners);
    const QString path1 = m_dir.filePath(QStringLiteral("one.log"));
    const QString path2 = m_dir.filePath(QStringLiteral("two.log"));
    QFile::remove(path1);
    QFile::remove(path2);
    const int before = MessageListeners::instance()->listenerCount();
    {
        XmlLog first(QStringLiteral("One"));
        XmlLog second(QStringLiteral("Two"));
        first.setLogFile(path1);
        second.setLogFile(path2);
        // Two open logs add one listener between them. It stays while either is open and goes when
        // the last one closes, so the count runs before + 1, before + 1, before.
        QCOMPARE(MessageListeners::instance()->listenerCount(), before + 1);
        qWarning("both <see> this");
        first.closeLogFile();
        QCOMPARE(MessageListeners::instance()->listenerCount(), before + 1);
        qWarning("only the second");
        second.closeLogFile();
        QCOMPARE(MessageListeners::instance()->listenerCount(), before);
        qWarning("neither");
    }
    qInstallMessageHandler(previous);

    // The text of a program message is written without escaping, as the bare <see> shows, and its
    // time has another form than the one in timePattern.
    const QRegularExpression record(QStringLiteral("<debug time=\"[0-9:.]+\" type=\"warning\">both <see> this</debug>\n"));
    const QString one = readFile(path1);
    const QString two = readFile(path2);
    QVERIFY2(record.match(one).hasMatch(), qPrintable(one));
    QVERIFY2(record.match(two).hasMatch(), qPrintable(two));
    QVERIFY(!one.contains(QLatin1String("only the second")));
    // The closing tag must follow this record directly, so nothing was added after the second log
    // closed.
    QVERIFY(two.contains(QLatin1String(">only the second</debug>\n</all_communications>\n")));
    QVERIFY(!two.contains(QLatin1String("neither")));
}

void TestXmlLog::secretsMasked()
{
    const QString path = m_dir.filePath(QStringLiteral("secret.log"));
    QFile::remove(path);
    {
        XmlLog log(QStringLiteral("Test"));
        log.setLogFile(path);
        // The third argument lists the texts to hide. The mask has eight asterisks for a
        // seven-character answer, so it does not show the length. The null entry must have no
        // effect on the record.
        log.logMessage(QStringLiteral("<command name=\"askpass\" answer=\"hunter2\"/>"), -1,
                       QStringList{QStringLiteral("hunter2"), QString()});
    }
    const QString text = readFile(path);
    QVERIFY(!text.contains(QLatin1String("hunter2")));
    QVERIFY(text.contains(QLatin1String("answer=\"********\"")));
}

void TestXmlLog::escape()
{
    // Single quotes stay as they are; the other four special characters become entities.
    QCOMPARE(xmlEscape(QStringLiteral("<a href=\"x\">&'</a>")),
             QStringLiteral("&lt;a href=&quot;x&quot;&gt;&amp;'&lt;/a&gt;"));
    QCOMPARE(tlsPskInfo(), QStringLiteral("TLS-PSK unavailable."));
}

CORVETH_TEST_GUILESS_MAIN(TestXmlLog)
#include "tst_xmllog.moc"
