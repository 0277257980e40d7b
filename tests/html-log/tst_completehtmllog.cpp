#include "gui/completehtmllog.h"
#include "testmain.h"

#include "testsupport.h"

#include <cstdio>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QDomElement pageBody(const QByteArray &bytes)
{
    QDomDocument document;
    QString error;
    int line = 0;
    if (!document.setContent(bytes, &error, &line))
        qWarning("not XML: %s at line %d", qPrintable(error), line);
    return document.documentElement().firstChildElement("body");
}

// The navigation bars of a page: each bar's id and its links.
QList<QPair<QString, QStringList>> navigationBars(const QDomElement &body)
{
    QList<QPair<QString, QStringList>> bars;
    for (QDomElement ul = body.firstChildElement("ul"); !ul.isNull(); ul = ul.nextSiblingElement("ul")) {
        QStringList links;
        for (QDomElement li = ul.firstChildElement("li"); !li.isNull(); li = li.nextSiblingElement("li"))
            links << li.firstChildElement("a").attribute("href") + QLatin1Char(' ') + li.text();
        bars.append({ ul.attribute("id"), links });
    }
    return bars;
}

QStringList bodyOutline(const QDomElement &body)
{
    QStringList outline;
    for (QDomNode node = body.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isText())
            outline << QLatin1Char('"') + node.nodeValue() + QLatin1Char('"');
        else if (node.toElement().hasAttribute("id"))
            outline << node.nodeName() + QLatin1Char('#') + node.toElement().attribute("id");
        else
            outline << node.nodeName();
    }
    return outline;
}

// Writes beyond this size fail (EFBIG, the signal ignored) while it lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    struct rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

class TestCompleteHtmlLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void pageThroughTemporaryFile_data();
    void pageThroughTemporaryFile();
    void rowsKeepTheirTables();
    void utf8WhateverTheLocale();
    void oldFileKeptWhenTheWriteFails();
    void unopenableFolderIsReported();
    void openOrExitEndsTheRun();
    void failedMoveLeavesThePage();
    void permissions();
    void destructionCommits();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCompleteHtmlLog::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestCompleteHtmlLog::pageThroughTemporaryFile_data()
{
    QTest::addColumn<bool>("withLeaks");
    QTest::newRow("without leaks") << false;
    QTest::newRow("with leaks") << true;
}

void TestCompleteHtmlLog::pageThroughTemporaryFile()
{
    QFETCH(bool, withLeaks);
    const QString target = m_dir->path() + QStringLiteral("/run.html");
    std::unique_ptr<CompleteHtmlLog> log(
        createCompleteHtmlLog(QFileInfo(target), nullptr, QStringLiteral("Run"), QStringLiteral("h"), withLeaks));
    QCOMPARE(log->fileName(), target);
    QCOMPARE(log->temporaryFileName(), m_dir->path() + QStringLiteral("/.run.html.tmp"));
    QString error;
    QVERIFY2(log->open(&error), qPrintable(error));

    // The provisional page is in the hidden temporary file; the target is not there yet.
    const QString temporary = log->temporaryFileName();
    QCOMPARE(QFileInfo(temporary).absolutePath(), m_dir->path());
    QVERIFY(QFileInfo(temporary).fileName().startsWith(QLatin1String(".run.html.")));
    QCOMPARE(folderEntries(m_dir->path()), QStringList{ QFileInfo(temporary).fileName() });
    const QDomElement provisional = pageBody(TestSupport::fileContentsOf(temporary));
    QVERIFY(provisional.text().contains(QLatin1String("This file will be updated when debugging has finished.")));
    const auto fileBars = navigationBars(provisional);
    QCOMPARE(fileBars.size(), 1);
    QCOMPARE(fileBars.at(0).first, QString());
    const QString stem = temporary.left(temporary.size() - 4);
    QStringList expectedFileLinks{ stem + "-messages.tmp#end Messages", stem + "-tracepoints.tmp#end Tracepoints" };
    if (withLeaks)
        expectedFileLinks << stem + "-leaks.tmp#end Memory Leak Report";
    expectedFileLinks << stem + "-output.tmp#end Output";
    QCOMPARE(fileBars.at(0).second, expectedFileLinks);

    QVERIFY2(log->commitPage(&error), qPrintable(error));
    QCOMPARE(folderEntries(m_dir->path()), QStringList{ "run.html" });
    QVERIFY(log->commitPage());

    const QByteArray page = TestSupport::fileContentsOf(target);
    QVERIFY(page.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    const QDomElement body = pageBody(page);
    QVERIFY(!body.text().contains(QLatin1String("This file will be updated")));
    QStringList inPage{ "#messages Messages", "#tracepoints Tracepoints" };
    if (withLeaks)
        inPage << "#leaks Memory Leak Report";
    inPage << "#output Output";
    QStringList ids{ "messages", "tracepoints" };
    if (withLeaks)
        ids << "leaks";
    ids << "output";
    const auto bars = navigationBars(body);
    QCOMPARE(bars.size(), ids.size());
    for (int i = 0; i < bars.size(); ++i) {
        QCOMPARE(bars.at(i).first, ids.at(i));
        QCOMPARE(bars.at(i).second, inPage);
    }

    QStringList outline{ "h2", "h3", "script", "br", "ul#messages", "h3", "p#expand-bar", "\"No messages.\"",
                         "br", "br", "ul#tracepoints", "h3", "\"No tracepoints set or hit.\"" };
    if (withLeaks)
        outline << "br" << "br" << "ul#leaks" << "h3" << "div";
    outline << "br" << "br" << "ul#output" << "h3" << "div";
    QCOMPARE(bodyOutline(body), outline);
}

void TestCompleteHtmlLog::rowsKeepTheirTables()
{
    std::unique_ptr<CompleteHtmlLog> log(createCompleteHtmlLog(QFileInfo(m_dir->path() + "/r.html"), nullptr,
                                                               "Run", "h", false));
    QVERIFY(log->open());
    QDomElement row = log->addNumberedRow(log->messagesElement(), log->messageCount(), true);
    row.appendChild(log->createCell(log->createText("stopped")));
    QVERIFY(log->commitPage());
    const QDomElement body = pageBody(TestSupport::fileContentsOf(m_dir->path() + "/r.html"));
    const QDomElement table = body.firstChildElement("table");
    QCOMPARE(table.attribute("id"), QStringLiteral("messages_table"));
    QCOMPARE(table.firstChildElement("tbody").text(), QStringLiteral("1stopped"));
    QVERIFY(body.text().contains(QLatin1String("No tracepoints set or hit.")));
    QVERIFY(!body.text().contains(QLatin1String("No messages.")));
}

void TestCompleteHtmlLog::utf8WhateverTheLocale()
{
    QTextCodec *const previous = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    const QString title = QStringLiteral("Grüße \u2713 \u65e5\u672c");
    const QString target = m_dir->path() + "/u.html";
    {
        std::unique_ptr<CompleteHtmlLog> log(createCompleteHtmlLog(QFileInfo(target), nullptr, title, title, false));
        QVERIFY(log->open());
        log->appendLogbookXml(QStringLiteral("<logbook text=\"%1\"/>").arg(title));
        QVERIFY(log->commitPage());
    }
    QTextCodec::setCodecForLocale(previous);

    const QByteArray page = TestSupport::fileContentsOf(target);
    QVERIFY(page.contains(title.toUtf8()));
    QDomDocument document;
    QVERIFY(document.setContent(page));
    QCOMPARE(document.documentElement().firstChildElement("head").firstChildElement("title").text(), title);
    QString stored = document.documentElement().lastChild().nodeValue();
    unescapeLogbookXml(stored);
    QCOMPARE(stored, QStringLiteral("<logbook text=\"%1\"/>").arg(title));
}

void TestCompleteHtmlLog::oldFileKeptWhenTheWriteFails()
{
    const QString target = m_dir->path() + "/run.html";
    QVERIFY(TestSupport::writeFile(target, "old page"));
    std::unique_ptr<CompleteHtmlLog> log(createCompleteHtmlLog(QFileInfo(target), nullptr, "Run", "h", false));
    QVERIFY(log->open());
    QString error;
    {
        // The final page (with its inlined scripts) is far larger than this.
        FileSizeLimit limit(4096);
        QVERIFY(!log->commitPage(&error));
    }
    QVERIFY2(error.contains(target), qPrintable(error));
    QVERIFY2(error.contains(QString::fromLocal8Bit(strerror(EFBIG))), qPrintable(error));
    QCOMPARE(TestSupport::fileContentsOf(target), QByteArray("old page"));
    QCOMPARE(folderEntries(m_dir->path()), QStringList{ "run.html" });
    // The answer stays; nothing more is tried, also not on destruction.
    QVERIFY(!log->commitPage());
    log.reset();
    QCOMPARE(TestSupport::fileContentsOf(target), QByteArray("old page"));
}

void TestCompleteHtmlLog::unopenableFolderIsReported()
{
    // A folder that is a file: nothing can be created in it, whoever runs the test.
    QVERIFY(TestSupport::writeFile(m_dir->path() + "/plain", "x"));
    std::unique_ptr<CompleteHtmlLog> log(createCompleteHtmlLog(QFileInfo(m_dir->path() + "/plain/run.html"), nullptr,
                                                               "Run", "h", false));
    QString error;
    QVERIFY(!log->open(&error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!log->isOpen());
    QVERIFY(!log->commitPage(&error));
    QVERIFY(error.contains(QLatin1String("not opened")));

    // No name: nothing is made anywhere (not in the current folder either).
    CompleteHtmlLog unnamed(nullptr, "Run", "h", false);
    QVERIFY(!unnamed.open(&error));
    QCOMPARE(error, QStringLiteral("The log file has no name."));

    if (geteuid() != 0) {
        const QString locked = m_dir->path() + "/locked";
        QVERIFY(QDir().mkdir(locked));
        QVERIFY(TestSupport::writeFile(locked + "/run.html", "old"));
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
        std::unique_ptr<CompleteHtmlLog> lockedLog(
            createCompleteHtmlLog(QFileInfo(locked + "/run.html"), nullptr, "Run", "h", false));
        QVERIFY(!lockedLog->open(&error));
        QVERIFY(!error.isEmpty());
        lockedLog.reset();
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(TestSupport::fileContentsOf(locked + "/run.html"), QByteArray("old"));
    }
}

void TestCompleteHtmlLog::openOrExitEndsTheRun()
{
    const QString path = m_dir->path() + "/no-such-folder/run.html";
    const TestSupport::ChildRun child = TestSupport::runChildPart("HTML_LOG_CHILD_PATH", path);
    QVERIFY(child.finished);
    const QString &errors = child.standardError;
    QCOMPARE(child.exitStatus, QProcess::NormalExit);
    QCOMPARE(child.exitCode, 1);
    QVERIFY2(errors.contains(QStringLiteral("Error: Could not open offline log file '%1' for writing: ").arg(path)),
             qPrintable(errors));
    QVERIFY2(errors.endsWith(QStringLiteral(".\n")), qPrintable(errors));
    QVERIFY(!child.standardOutput.contains(QStringLiteral("Totals:")));
    QCOMPARE(folderEntries(m_dir->path()), QStringList());
}

namespace {

// The child part of openOrExitEndsTheRun: opens the page at the path it is
// given, which ends the process; 2 when it comes back.
int openOrExitChild()
{
    const QString path = qEnvironmentVariable("HTML_LOG_CHILD_PATH");
    std::unique_ptr<CompleteHtmlLog> log(createCompleteHtmlLog(QFileInfo(path), nullptr, "Run", "h", false));
    log->openOrExit();
    std::fprintf(stderr, "openOrExit returned\n");
    return 2;
}

} // namespace

void TestCompleteHtmlLog::failedMoveLeavesThePage()
{
    // A folder in the target's place cannot be replaced by a file.
    const QString target = m_dir->path() + "/run.html";
    QVERIFY(QDir().mkdir(target));
    QVERIFY(TestSupport::writeFile(target + "/inside", "kept"));
    std::unique_ptr<CompleteHtmlLog> log(createCompleteHtmlLog(QFileInfo(target), nullptr, "Run", "h", false));
    QVERIFY(log->open());
    const QString temporary = log->temporaryFileName();
    QString error;
    QVERIFY(!log->commitPage(&error));
    QVERIFY2(error.startsWith(QStringLiteral("Could not move the log file to its intended location \"%1\".\n"
                                             "The error was: ").arg(target)),
             qPrintable(error));
    QVERIFY2(error.endsWith(QStringLiteral(".\n\nThe log file is still available as \"%1\".").arg(temporary)),
             qPrintable(error));
    log.reset();
    QCOMPARE(TestSupport::fileContentsOf(target + "/inside"), QByteArray("kept"));
    const QDomElement body = pageBody(TestSupport::fileContentsOf(temporary));
    QVERIFY(body.text().contains(QLatin1String("No messages.")));
}

void TestCompleteHtmlLog::permissions()
{
    const mode_t mask = umask(022);
    const QString fresh = m_dir->path() + "/fresh.html";
    std::unique_ptr<CompleteHtmlLog> log(createCompleteHtmlLog(QFileInfo(fresh), nullptr, "Run", "h", false));
    QVERIFY(log->open());
    QVERIFY(log->commitPage());
    struct stat status;
    QCOMPARE(stat(QFile::encodeName(fresh).constData(), &status), 0);
    QCOMPARE(int(status.st_mode & 07777), 0644);

    const QString kept = m_dir->path() + "/kept.html";
    QVERIFY(TestSupport::writeFile(kept, "old"));
    QCOMPARE(chmod(QFile::encodeName(kept).constData(), 0640), 0);
    log.reset(createCompleteHtmlLog(QFileInfo(kept), nullptr, "Run", "h", false));
    QVERIFY(log->open());
    QVERIFY(log->commitPage());
    QCOMPARE(stat(QFile::encodeName(kept).constData(), &status), 0);
    QCOMPARE(int(status.st_mode & 07777), 0640);
    umask(mask);
}

void TestCompleteHtmlLog::destructionCommits()
{
    const QString target = m_dir->path() + "/d.html";
    QVERIFY(TestSupport::writeFile(target, "old"));
    auto *log = createCompleteHtmlLog(QFileInfo(target), nullptr, "Run", "h", false);
    QVERIFY(log->open());
    delete log;
    QCOMPARE(folderEntries(m_dir->path()), QStringList{ "d.html" });
    QVERIFY(TestSupport::fileContentsOf(target).contains("No messages."));
}

CORVETH_TEST_MAIN_WITH_CHILD(TestCompleteHtmlLog, "HTML_LOG_CHILD_PATH", openOrExitChild)
#include "tst_completehtmllog.moc"
