// LogbookView's file functions: logbook XML, HTML pages and the unattended
// run's log.

#include "debugger/gui/logbook/logbookfiles.h"

#include "libs/util/pathstring.h"
#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/logbook/logbookcomparewindow.h"
#include "debugger/gui/logbook/logbookview.h"
#include "debugger/model/vsystem2.h"
#include "gui/completehtmllog.h"
#include "gui/htmllog.h"
#include "gui/logbook.h"
#include "gui/logbookevent.h"
#include "gui/messageboxes.h"
#include "gui/morvanetoolwithlogic.h"
#include "gui/offlinelog.h"
#include "gui/offlinesupport.h"
#include "gui/textlog.h"
#include "libs/util/savefile.h"
#include "portal/mpiversioninfo.h"
#include "portal/portal.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <cstdio>
#include <cstdlib>

namespace {

void logbookFilesToStandardError(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

void feedLogbookEvents(OfflineLog &log, const Logbook &logbook)
{
    for (const LogbookEvent *event : logbook.events())
        log.log(event);
    log.flushPending();
}

// Where the logbook a page's comment holds stops reading, as a line of the
// page: the comment begins on the page's line firstLine. A column is given
// past the comment's first line, where the logbook's lines are the page's.
QString damagedLogbookProblem(const QString &text, int firstLine)
{
    QXmlStreamReader reader(text);
    while (!reader.atEnd() && !reader.hasError())
        reader.readNext();
    const qint64 line = reader.lineNumber();
    if (line <= 1) {
        return QCoreApplication::translate("LogbookView",
                                           "The logbook it holds is damaged: reading stopped at line %1: %2")
            .arg(firstLine)
            .arg(reader.errorString());
    }
    return QCoreApplication::translate("LogbookView",
                                       "The logbook it holds is damaged: reading stopped at line %1, column %2: %3")
        .arg(firstLine + line - 1)
        .arg(reader.columnNumber())
        .arg(reader.errorString());
}

// Whether a launcher's argument names the program it starts: an executable
// file, or a name the search path finds.
bool namesProgram(const QString &argument)
{
    if (argument.isEmpty() || argument.startsWith(QLatin1Char('-')))
        return false;
    Portal *portal = Portal::instance();
    if (!portal) {
        const QFileInfo info(argument);
        return info.isFile() && info.isExecutable();
    }
    const RemoteFileInfo info = portal->getFileInfo(argument);
    if (info.exists)
        return !info.isDir && info.isExecutable;
    return !argument.contains(QLatin1Char('/')) && portal->getPathChecker(argument).success();
}

// The job of an express launch as its launcher's command line gives it,
// before the processes start: the program is the first of the launcher's
// arguments that names one, the count the value of a process-count
// argument before it (none when the line gives none).
struct CommandLineJob
{
    QString program;
    int processes = 0;
};

CommandLineJob expressLaunchJob(KyrConfig *config)
{
    const QStringList arguments = config->mpiArguments(KyrConfig::ExpressRunMode);
    const QStringList countArguments = config->mpiVersionInfo().numProcsArguments();
    CommandLineJob job;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        QString count;
        const int equals = argument.indexOf(QLatin1Char('='));
        if (countArguments.contains(argument) && i + 1 < arguments.size())
            count = arguments.at(++i);
        else if (equals > 0 && countArguments.contains(argument.left(equals)))
            count = argument.mid(equals + 1);
        else if (namesProgram(argument)) {
            job.program = argument;
            break;
        }
        bool number = false;
        const int processes = count.toInt(&number);
        if (number && processes > 0)
            job.processes = processes;
    }
    return job;
}

} // namespace

QString defaultOfflineLogName(const QString &targetName, int processes, int nodes, int threads,
                              const QDateTime &now)
{
    // A count not known (an express launch's line that gives none) is left
    // out.
    QString stem = QFileInfo(targetName).fileName() + QLatin1Char('_');
    if (processes > 0)
        stem += QString::number(processes) + QStringLiteral("p_");
    if (nodes > 0)
        stem += QString::number(nodes) + QStringLiteral("n_");
    if (threads > 0)
        stem += QString::number(threads) + QStringLiteral("t_");
    stem += now.toString(QStringLiteral("yyyy-MM-dd_hh-mm"));
    QString name = stem + QStringLiteral(".html");
    for (int k = 1; QFileInfo::exists(name); ++k)
        name = stem + QLatin1Char('_') + QString::number(k) + QStringLiteral(".html");
    return name;
}

QString defaultOfflineLogName()
{
    KyrConfig *config = KyrConfig::instance();
    if (!config)
        return QString();
    // The backend names the target once the processes have started; a log
    // written before that (a start that failed) is named after the program
    // the run was asked to debug; an express launch's program and count
    // are those of its launcher's command line.
    QString program = config->targetName();
    int processes = config->effectiveNumProcesses();
    if (config->expressLaunchMode() && (QFileInfo(program).fileName().isEmpty() || processes < 1)) {
        const CommandLineJob job = expressLaunchJob(config);
        if (QFileInfo(program).fileName().isEmpty())
            program = job.program;
        if (processes < 1)
            processes = job.processes;
    }
    if (QFileInfo(program).fileName().isEmpty())
        program = config->applicationPath();
    if (QFileInfo(program).fileName().isEmpty())
        program = QStringLiteral("kyr");
    // The job's thread count, or the most the processes reported (an
    // attached job's); the stored count of a job without OpenMP is not it.
    const VSystem2 *system = VSystem2::instance();
    const int threads = qMax(config->jobOpenMPThreads(), system ? system->openMpThreadCount() : -1);
    return defaultOfflineLogName(program, processes, config->numNodes(), threads, QDateTime::currentDateTime());
}

bool LogbookView::saveXml(const QString &path)
{
    std::unique_ptr<QFileDevice> file = openFileForSaving(path);
    if (!file->isOpen())
        return false;
    return finishSavedFile(file.get(), m_logbook->toUtf8());
}

bool LogbookView::loadXml(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    // What was read before an error is shown all the same.
    const bool valid = m_logbook->fromXml(bytes);
    replay();
    return valid;
}

bool LogbookView::loadHtml(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument document;
    QString parseError;
    int line = 0;
    int column = 0;
    const bool parsed = document.setContent(&file, false, &parseError, &line, &column);
    file.close();
    bool found = false;
    QString problem;
    // The page is read beside the view's logbook, which a page that turns
    // out to hold none must find as it was.
    Logbook read;
    for (auto it = m_logbook->tracepointNames().constBegin(); it != m_logbook->tracepointNames().constEnd(); ++it)
        read.setTracepointName(it.key(), it.value());
    if (parsed) {
        for (QDomNode node = document.documentElement().firstChild(); !node.isNull() && !found;
             node = node.nextSibling()) {
            if (!node.isComment())
                continue;
            const QString held = node.toComment().data();
            QString text = held;
            unescapeLogbookXml(text);
            found = read.fromXml(text);
            // A node's place is where it ends.
            if (!found && problem.isEmpty() && text.contains(QLatin1String("<logbook")))
                problem = damagedLogbookProblem(text, node.lineNumber() - held.count(QLatin1Char('\n')));
        }
        if (!found && problem.isEmpty())
            problem = tr("It holds no logbook: no comment in its <%1> element holds a <logbook> element.")
                          .arg(document.documentElement().tagName());
    } else {
        problem = tr("Reading stopped at line %1, column %2: %3").arg(line).arg(column).arg(parseError);
    }
    if (!found) {
        warningBox(widget(), tr("Tavik Kyr"),
                   tr("Sorry, this file is not a valid logbook file.") + QStringLiteral("\n\n") + problem);
        return false;
    }
    m_logbook->copyFrom(read);
    m_fileName = path;
    if (m_widget)
        m_widget->setFileName(path);
    if (m_registered) {
        OfflineSupport::instance()->removeLog(this);
        m_registered = false;
    }
    replay();
    return true;
}

bool LogbookView::writeHtmlPage(const QString &file, const QString &title, bool withLeaks, bool runLog)
{
    const KyrConfig *config = KyrConfig::instance();
    const QString heading =
        QStringLiteral("Debugging ") + PathString::cleanPath(config ? config->applicationPath() : QString());
    std::unique_ptr<CompleteHtmlLog> log(createCompleteHtmlLog(QFileInfo(file), nullptr, title, heading, withLeaks));
    log->setProjectFilesIndex(projectFilesIndex());
    QString errorText;
    // The page replaces its target by a rename, which would put it in place
    // of a device or pipe of that name rather than write to it.
    const QFileInfo target(file);
    if (target.exists() && !target.isFile() && !target.isDir()) {
        errorText = tr("It is not a regular file.");
        if (runLog)
            exitForOfflineLogOpenFailure(file, errorText);
        warningBox(widget(), tr("Tavik Kyr"),
                   tr("Could not write the logbook to \"%1\": %2").arg(QDir::toNativeSeparators(file), errorText));
        return false;
    }
    if (runLog) {
        log->openOrExit();
    } else if (!log->open(&errorText)) {
        warningBox(widget(), tr("Tavik Kyr"),
                   tr("Could not write the logbook to \"%1\": %2").arg(QDir::toNativeSeparators(file), errorText));
        return false;
    }
    log->appendLogbookXml(m_logbook->toXml());
    feedLogbookEvents(*log, *m_logbook);
    if (log->commitPage(&errorText))
        return true;
    if (runLog)
        logbookFilesToStandardError(errorText + QLatin1Char('\n'));
    else
        warningBox(widget(), tr("Tavik Kyr"),
                   tr("Could not write the logbook to \"%1\": %2").arg(QDir::toNativeSeparators(file), errorText));
    return false;
}

bool LogbookView::exportHtml(const QString &path, bool withLeaks)
{
    const QFileInfo given(path);
    const QString file = isHtmlSuffix(given.suffix()) ? path : path + QStringLiteral(".html");
    return writeHtmlPage(file, given.baseName() + QStringLiteral(" logbook"), withLeaks, false);
}

void LogbookView::writeTextLog(const QString &path)
{
    std::unique_ptr<TextLog> log(TextLog::create(QFileInfo(path), nullptr));
    log->openOrExit();
    feedLogbookEvents(*log, *m_logbook);
    QString errorText;
    if (!log->commit(&errorText))
        logbookFilesToStandardError(errorText + QLatin1Char('\n'));
}

void LogbookView::writeOfflineLog()
{
    OfflineLog::flushPending();
    KyrConfig *config = KyrConfig::instance();
    if (!config || !config->isOffline())
        return;
    if (config->offlineOutputFile().isNull())
        config->setOfflineOutputFile(defaultOfflineLogName());
    const QFileInfo info(config->offlineOutputFile());
    if (!isHtmlSuffix(info.suffix())) {
        writeTextLog(info.absoluteFilePath());
        return;
    }
    const bool leaks = (config->memoryDebuggingEnabled() || config->memoryDebuggingTemporarilyEnabled())
        && !config->memoryDebuggingTemporarilyDisabled();
    const QString title = info.baseName() + QStringLiteral(" logbook");
    writeHtmlPage(info.absoluteFilePath(), title, leaks, true);
}

void LogbookView::showCurrentLogbook(const Logbook *other)
{
    m_registered = true;
    m_logbook->copyFrom(*other);
    m_fileName = QStringLiteral("Current Logbook");
    if (m_widget)
        m_widget->setFileName(m_fileName);
    replay();
}

void LogbookView::openCompareWith(const QString &path)
{
    MorvaneToolWithLogic *tool = MorvaneToolWithLogic::current();
    auto *gui = qobject_cast<KyrMainGUI *>(tool ? tool->mainGUI() : nullptr);
    if (!gui)
        return;
    LogbookCompareWindow *window = gui->logbookCompareWindow();
    if (!window)
        return;
    window->showRHSLogbook(true);
    if (!window->loadRight(path))
        return;
    window->showCurrentLogbook(m_logbook.get());
    window->show();
    window->raise();
}
