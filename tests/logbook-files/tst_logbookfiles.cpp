/*
 * Fills a logbook view with a fixed set of events and sends it to disk and back, as XML, as an
 * HTML page and as the log of an unattended run. Reloading is checked by comparing contentsText()
 * of a second view with that of the first, so what counts is the rows a user sees. Each test gets
 * an empty folder and a new view from init(), which lets it list the folder and expect exact file
 * names. Offline mode, the output file and the snapshot state are shared beyond a single view, so
 * they are set back around the tests.
 */
#include "debugger/gui/logbook/logbookfiles.h"
#include "debugger/gui/logbook/logbookview.h"
#include "testmain.h"

#include "config/kyrconfig.h"
#include "gui/logbook.h"
#include "gui/logbookevent.h"
#include "gui/lograwoutput.h"
#include "gui/offlinesupport.h"
#include "modalanswers.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

// A fixed start keeps the elapsed times the same from run to run; at() adds its milliseconds to
// it.
const QDateTime filesStartTime = QDateTime::fromMSecsSinceEpoch(1700000000000);

// Takes the event by value and returns the same type, so a temporary can be given its time and
// passed on in one expression without losing its derived class.
template <typename Event>
Event at(Event event, int ms)
{
    event.setTime(filesStartTime.addMSecs(ms));
    return event;
}

// A file that cannot be opened reads as empty bytes, just like an empty file, so callers that care
// have to check for content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file opened and took every byte. QFile's destructor closes and flushes it on
// return, so the caller can read the file at once.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs `call` while the next message box is answered with Ok; the box's
// text, or a null string when none opened.
template <typename Call>
QString answeringBox(Call call)
{
    // Has to stay null unless the handler runs, because callers use isNull() to tell that no box
    // opened.
    QString text;
    // The handler is set up before the call, since a modal box keeps call() from returning until
    // something answers it.
    TestSupport::whenModal<QMessageBox>([&text](QMessageBox *box) {
        text = box->text();
        TestSupport::pressButton(box, QMessageBox::Ok);
    });
    call();
    return text;
}

} // namespace

class TestLogbookFiles : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    // Made once for all tests, with both files inside m_home. It is reset in cleanupTestCase(),
    // while that folder still exists.
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LogbookView> m_view;

    QString path(const QString &name) const { return m_dir->filePath(name); }

    // The event is only lent for the duration of the call: the tests pass temporaries that are
    // gone once the statement ends.
    template <typename Event>
    void give(const Event &event)
    {
        m_view->log(&event);
    }

    // A message, a stop, output in two pieces and a note with non-ASCII text.
    void fillLogbook()
    {
        give(at(LogMessage(LogMessage::Info, QStringLiteral("Started"), QStringLiteral("details")), 0));
        give(at(LogMessage(LogMessage::ProgressPlay, QStringLiteral("Play"), ProcessSet(0, 3)), 100));
        // updateText() puts the word for <what> into the text, so it has to run before the stop is
        // logged.
        LogStop stop(QStringLiteral("<what> stopped at breakpoint 1"), ProcessSet(1));
        stop.setStopType(LogStop::UserDefinedBreakpoint);
        stop.updateText();
        give(at(stop, 200));
        give(at(LogRawOutput(ProcessSet(0), QStringLiteral("stdout"), QStringLiteral("output"), "hello\n",
                             QStringLiteral("hello\n")),
                300));
        // This message has to stay the last event. loadXmlReportsWhatIsNoLogbook() cuts the XML
        // inside the last message event and expects exactly one event fewer.
        give(at(LogMessage(LogMessage::Info, QStringLiteral("Grüße -- ünïcode"), QString()), 400));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        m_config = std::make_unique<KyrConfig>(m_home.filePath(QStringLiteral("system.conf")),
                                               m_home.filePath(QStringLiteral("user.conf")));
    }
    void cleanupTestCase() { m_config.reset(); }
    void init()
    {
        // Assigning the new folder deletes the one of the test before, files included; cleanup()
        // has already destroyed the view that used it.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // These settings outlive a view, so they are cleared before one is made. With offline mode
        // left on, a flush would write a log where a test expects none.
        OfflineSupport::instance()->setSnapshotInProgress(false);
        KyrConfig::instance()->setOffline(false);
        KyrConfig::instance()->setOfflineOutputFile(QString());
        m_view = std::make_unique<LogbookView>(0, nullptr, nullptr);
    }
    void cleanup()
    {
        m_view.reset();
        KyrConfig::instance()->setOffline(false);
        KyrConfig::instance()->setOfflineOutputFile(QString());
    }

    void savedXmlReopensWithTheSameRows()
    {
        fillLogbook();
        const QString file = path(QStringLiteral("book.xml"));
        QVERIFY(m_view->saveXml(file));
        QCOMPARE(readAll(file), m_view->logbook()->toUtf8());

        // The rows are compared first, then the serialized bytes, because data that no row shows
        // could be lost without changing contentsText().
        LogbookView reopened(1, nullptr, nullptr);
        QVERIFY(reopened.loadXml(file));
        QCOMPARE(reopened.contentsText(), m_view->contentsText());
        QVERIFY(reopened.contentsText().contains(QStringLiteral("Grüße -- ünïcode")));
        QCOMPARE(reopened.logbook()->toUtf8(), m_view->logbook()->toUtf8());
        // A failed save reports it and leaves the old file as it was.
        QVERIFY(!m_view->saveXml(path(QStringLiteral("missing/book.xml"))));
        // The missing folder makes the save fail at opening. /dev/full can be opened but refuses
        // the data for lack of space, so it covers a write that fails later.
        QVERIFY(!m_view->saveXml(QStringLiteral("/dev/full")));
    }

    // The widget's file dialogs reach the view's files, and an opened
    // logbook names its file on the widget.
    void theWidgetsRequestsReachTheFiles()
    {
        fillLogbook();
        const QString file = path(QStringLiteral("asked.xml"));
        // Emitting the request by hand takes the place of the file dialog. The file is read on the
        // next line, so the view has to handle the request before emit returns.
        emit m_view->widget()->saveXmlRequested(file);
        QCOMPARE(readAll(file), m_view->logbook()->toUtf8());
        const QString page = path(QStringLiteral("asked.html"));
        emit m_view->widget()->exportHtmlRequested(page);
        QVERIFY(QFileInfo::exists(page));

        LogbookView reopened(1, nullptr, nullptr);
        emit reopened.widget()->loadXmlRequested(file);
        QCOMPARE(reopened.contentsText(), m_view->contentsText());
        LogbookView fromPage(1, nullptr, nullptr);
        // The result of this signal is what the connected slot returns. With nothing connected it
        // would be false, so the check also proves the connection.
        QVERIFY(emit fromPage.widget()->loadHtmlRequested(page));
        QCOMPARE(fromPage.contentsText(), m_view->contentsText());
    }

    void loadXmlReportsWhatIsNoLogbook()
    {
        const QString file = path(QStringLiteral("bad.xml"));
        QVERIFY(writeAll(file, "just some text\n"));
        QVERIFY(!m_view->loadXml(file));
        QCOMPARE(m_view->logbook()->count(), 0);
        QVERIFY(!m_view->loadXml(path(QStringLiteral("absent.xml"))));

        // Broken in its last event: false, and what was read is shown.
        fillLogbook();
        // The tag name with its bracket is 14 characters long, so 20 bytes from its start cut the
        // XML six characters past the name. The last event is never complete, and the ones before
        // it are whole.
        const QByteArray whole = m_view->logbook()->toUtf8();
        QVERIFY(writeAll(file, whole.left(whole.lastIndexOf("<message-event") + 20)));
        LogbookView reopened(1, nullptr, nullptr);
        QVERIFY(!reopened.loadXml(file));
        QCOMPARE(reopened.logbook()->count(), m_view->logbook()->count() - 1);
        QVERIFY(reopened.contentsText().contains(QLatin1String("hello")));
    }

    void exportNamesTheFileBySuffix_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("title");
        // A name ending in htm or html in any case is kept; others get .html added, not exchanged,
        // so log.txt becomes log.txt.html. The title takes the name up to its first dot, which is
        // why a.b.html gives "a logbook".
        QTest::newRow("no suffix") << "run" << "run.html" << "run logbook";
        QTest::newRow("HTM") << "a.HTM" << "a.HTM" << "a logbook";
        QTest::newRow("Html kept") << "x.Html" << "x.Html" << "x logbook";
        QTest::newRow("two dots") << "a.b.html" << "a.b.html" << "a logbook";
        QTest::newRow("other suffix") << "log.txt" << "log.txt.html" << "log logbook";
    }
    void exportNamesTheFileBySuffix()
    {
        QFETCH(QString, given);
        QFETCH(QString, written);
        QFETCH(QString, title);
        fillLogbook();
        QVERIFY(m_view->exportHtml(path(given), false));
        QStringList expected{written};
        // The listing includes hidden files and must hold just the one name, so a temporary file
        // left beside the page fails the test.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), expected);
        QDomDocument page;
        // The page is read by an XML parser, so it has to be well-formed XML and not merely HTML
        // that a browser would accept.
        QVERIFY(page.setContent(readAll(path(written))));
        QCOMPARE(page.elementsByTagName(QStringLiteral("title")).item(0).toElement().text(), title);
    }

    void exportedPageLoadsBackWithTheSameRows()
    {
        fillLogbook();
        const QString file = path(QStringLiteral("page.html"));
        QVERIFY(m_view->exportHtml(file, true));

        LogbookView reopened(1, nullptr, nullptr);
        // The view is first made one that follows the session, and isRegistered() is checked
        // before the load. Otherwise the checks for a lost registration at the end would pass
        // without loadHtml() having done anything.
        OfflineSupport::instance()->registerLog(&reopened);
        reopened.showCurrentLogbook(m_view->logbook());
        QVERIFY(reopened.isRegistered());
        reopened.reset();
        QVERIFY(reopened.loadHtml(file));
        QCOMPARE(reopened.contentsText(), m_view->contentsText());
        QCOMPARE(reopened.fileName(), file);
        // The page's view no longer receives the session's events.
        QVERIFY(!reopened.isRegistered());
        QVERIFY(!OfflineSupport::instance()->logs().contains(&reopened));
    }

    // A page that holds no logbook the view can read is refused with the
    // message and what is wrong with it: where the page stops reading, that
    // no comment holds a logbook, or the page's line where the logbook it
    // holds stops. The view keeps the logbook it had, even where the page's
    // damaged logbook began to read.
    void pageWithoutALogbookIsRejectedWithTheReason_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no logbook") << QByteArray("<html><!-- a comment --><body>nothing</body></html>")
                                    << "It holds no logbook: no comment in its <html> element holds a <logbook> "
                                       "element.";
        // The closing html tag on the fourth line meets a p element that is still open, so reading
        // stops there. The expected text ends before the column number, which the test leaves
        // open.
        QTest::newRow("not XML") << QByteArray("<html>\n<head>\n<p>\n</html>\n")
                                 << "Reading stopped at line 4, column ";
        // An exported page whose logbook's closing tag is damaged.
        QTest::newRow("damaged logbook") << QByteArray() << "The logbook it holds is damaged: reading stopped at line ";
    }

    void pageWithoutALogbookIsRejectedWithTheReason()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, reason);
        const QString file = path(QStringLiteral("page.html"));
        fillLogbook();
        // An empty page marks the damaged logbook row. Its page cannot be built in the data
        // function, which runs before init() has made a view to export.
        if (page.isEmpty()) {
            QVERIFY(m_view->exportHtml(file, false));
            page = readAll(file);
            QVERIFY(page.contains("</logbook>"));
            // The logbook sits inside a comment of the page, so the misspelled tag leaves the page
            // itself readable. Only reading the logbook meets the damage, which leads to the third
            // kind of reason.
            page.replace("</logbook>", "</logbok>");
            // The page's line of the damage, counted from 1.
            reason += QString::number(page.left(page.indexOf("</logbok>")).count('\n') + 1)
                + QStringLiteral(", column ");
        }
        QVERIFY(writeAll(file, page));
        // A second logbook of its own, which the damaged page's first events
        // would otherwise replace.
        m_view->logbook()->add(new LogMessage(LogMessage::Info, QStringLiteral("Kept"), QString()));
        const QString before = m_view->logbook()->toXml();
        const int rows = m_view->logbook()->count();
        // Starts as true, so a false afterwards must come from loadHtml() and not from a call that
        // never ran.
        bool loaded = true;
        const QString text = answeringBox([&] { loaded = m_view->loadHtml(file); });
        const QString sentence = QStringLiteral("Sorry, this file is not a valid logbook file.\n\n");
        // Only the start is compared, because the column and whatever follows it are not fixed by
        // the test.
        QVERIFY2(text.startsWith(sentence + reason), qPrintable(text));
        QVERIFY(!loaded);
        QVERIFY(m_view->fileName().isEmpty());
        QCOMPARE(m_view->logbook()->count(), rows);
        QCOMPARE(m_view->logbook()->toXml(), before);
        // A file that cannot be opened is refused without a message.
        QVERIFY(answeringBox([&] { loaded = m_view->loadHtml(path(QStringLiteral("absent.html"))); }).isNull());
        QVERIFY(!loaded);
        QCOMPARE(m_view->logbook()->toXml(), before);
    }

    void exportToAnUnopenablePathWarnsAndGoesOn()
    {
        fillLogbook();
        bool exported = true;
        const QString text = answeringBox(
            [&] { exported = m_view->exportHtml(path(QStringLiteral("no/such/folder/run.html")), false); });
        QVERIFY2(text.contains(QLatin1String("no/such/folder/run.html")), qPrintable(text));
        QVERIFY(!exported);
        // Folders are listed as well as files, so this also shows that the export did not create
        // any part of the missing path.
        QVERIFY(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
        exported = true;
        // A pipe of the page's name is not replaced by the page.
        const QString pipe = path(QStringLiteral("pipe.html"));
        // Opening a pipe for writing normally waits for a reader, and there is none here. An
        // export that simply opened the name would hang instead of giving the warning.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(answeringBox([&] { exported = m_view->exportHtml(pipe, false); }).contains(QLatin1String("pipe.html")));
        QVERIFY(!exported);
        QVERIFY(!QFileInfo(pipe).isFile() && QFileInfo::exists(pipe));
        // QDir::System is needed for the listing to include a pipe at all. The pipe must be the
        // only entry, with no half-written page next to it.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList{"pipe.html"});
        // The view goes on as before.
        QVERIFY(m_view->exportHtml(path(QStringLiteral("run")), false));
    }

    void runLogIsWrittenWhenTheViewIsFlushed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("html");
        // The suffix of the configured name picks the form, whatever its case: htm and html give a
        // page that loads back, txt gives plain text.
        QTest::newRow("HTML") << "run.html" << true;
        QTest::newRow("htm upper") << "run.HTM" << true;
        QTest::newRow("text") << "run.txt" << false;
    }
    void runLogIsWrittenWhenTheViewIsFlushed()
    {
        QFETCH(QString, name);
        QFETCH(bool, html);
        fillLogbook();
        // Not an unattended run: nothing is written.
        KyrConfig::instance()->setOfflineOutputFile(path(name));
        m_view->flushPending();
        QVERIFY(!QFile::exists(path(name)));

        // The same flush that wrote nothing a moment ago now writes the file, so offline mode is
        // what makes the difference, not the file name.
        KyrConfig::instance()->setOffline(true);
        m_view->flushPending();
        const QByteArray written = readAll(path(name));
        QVERIFY(written.contains("hello"));
        if (html) {
            QDomDocument page;
            QVERIFY(page.setContent(written));
            LogbookView reopened(1, nullptr, nullptr);
            QVERIFY(reopened.loadHtml(path(name)));
            QCOMPARE(reopened.contentsText(), m_view->contentsText());
        } else {
            QVERIFY(written.contains("Started"));
            QVERIFY(!written.contains("<html"));
        }
        // Written again whole at the next flush, no temporary file left.
        give(at(LogMessage(LogMessage::Info, QStringLiteral("Later"), QString()), 500));
        m_view->flushPending();
        QVERIFY(readAll(path(name)).contains("Later"));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }

    void runLogWithoutFileGetsTheDefaultName()
    {
        // The unset file is named once and kept, so later writes go there.
        fillLogbook();
        KyrConfig *config = KyrConfig::instance();
        config->setTargetName(QStringLiteral("/somewhere/prog"));
        config->setOffline(true);
        // The default name has no folder, so the log lands in the current one, which is moved into
        // the test's folder for the two flushes. Results are kept in locals and checked after the
        // move back, because a failing check leaves the function at once.
        const QString current = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir->path()));
        m_view->flushPending();
        const QString chosen = config->offlineOutputFile();
        m_view->flushPending();
        const QStringList written = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY(QDir::setCurrent(current));
        QVERIFY2(chosen.startsWith(QLatin1String("prog_")) && chosen.endsWith(QLatin1String(".html")),
                 qPrintable(chosen));
        // Two flushes leave one file: the second uses the name the first stored in the
        // configuration.
        QCOMPARE(written, QStringList{chosen});
        QCOMPARE(config->offlineOutputFile(), chosen);

        // Before the backend has named the target, the program the run
        // debugs names the log; without either, the tool does.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        // The target's name goes before the application's, and folders are cut from both:
        // /somewhere/prog with /work/solver gives prog_, an empty target gives solver_, and with
        // both empty the stem is kyr_.
        const struct {
            const char *target;
            const char *application;
            const char *stem;
        } names[] = {{"", "/work/solver", "solver_"}, {"/somewhere/prog", "/work/solver", "prog_"}, {"", "", "kyr_"}};
        for (const auto &name : names) {
            config->setTargetName(QString::fromLatin1(name.target));
            config->setApplicationPath(QString::fromLatin1(name.application));
            QVERIFY2(defaultOfflineLogName().startsWith(QLatin1String(name.stem)), qPrintable(defaultOfflineLogName()));
        }
        QVERIFY(QDir::setCurrent(current));

        // The counts 4, 2 and -1 give _4p_2n, since a count of zero or less is left out. With 3 as
        // the last count, _3t follows.
        QCOMPARE(defaultOfflineLogName(QStringLiteral("/home/u/prog"), 4, 2, -1,
                                       QDateTime(QDate(2021, 3, 5), QTime(14, 7))),
                 QStringLiteral("prog_4p_2n_2021-03-05_14-07.html"));
        QCOMPARE(defaultOfflineLogName(QStringLiteral("prog"), 4, 2, 3, QDateTime(QDate(2021, 3, 5), QTime(14, 7))),
                 QStringLiteral("prog_4p_2n_3t_2021-03-05_14-07.html"));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir->path()));
        QVERIFY(writeAll(QStringLiteral("prog_1p_2021-03-05_14-07.html"), "old"));
        QVERIFY(writeAll(QStringLiteral("prog_1p_2021-03-05_14-07_1.html"), "old"));
        // The plain name and the one ending in _1 are taken in the current folder, so the number
        // goes up to _2 and neither file would be overwritten.
        const QString name =
            defaultOfflineLogName(QStringLiteral("prog"), 1, 0, 0, QDateTime(QDate(2021, 3, 5), QTime(14, 7)));
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(name, QStringLiteral("prog_1p_2021-03-05_14-07_2.html"));
    }
};

CORVETH_TEST_MAIN(TestLogbookFiles)
#include "tst_logbookfiles.moc"
