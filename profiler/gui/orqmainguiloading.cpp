// Opening profile files: the file named on the command line, the one the
// user chooses, the loading page while a file is read or written, and the
// progress window of a tree build without that page.

#include "profiler/gui/orqmaingui.h"

#include "common/envswitches.h"
#include "common/texthelpers.h"
#include "config/argparser.h"
#include "config/morvanetool.h"
#include "gui/mainwindow.h"
#include "gui/messageboxes.h"
#include "gui/offlinesupport.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/welcomepage.h"
#include "libs/util-gui/filedialog.h"
#include "libs/util/qshutdown.h"
#include "profiler/gui/loadorqfilepage.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/stacks/multisamplepsvmodelprogresswidget.h"
#include "profiler/orqargparser.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/workflow/orqworkflow.h"
#include "profiler/workflow/profilersystemlogloader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QStackedWidget>

#include <unistd.h>

void OrqMainGUI::autoLoadFile()
{
    const QString fileName = argParser() ? argParser()->positionalFileName() : QString();
    if (fileName.isNull() || openProfileFile(fileName))
        return;
    if (argParser() && argParser()->isInteractive())
        return;
    QShutdownGroup::globalInstance()->setExitCode(1);
    if (QMainWindow *window = mainWindow())
        window->close();
}

void OrqMainGUI::autoConvertLogFile()
{
    const QString title = MorvaneTool::currentProductName();
    const auto critical = [this, &title](const QString &text) {
        execMessageBox(QMessageBox::Critical, mainWindow(), title, text, QString(), Qt::PlainText);
    };
    const auto *parser = qobject_cast<const OrqArgParser *>(argParser());
    const QString logFile = parser ? parser->log2orqFile() : QString();
    const QFileInfo info(logFile);
    if (logFile.isEmpty()) {
        critical(tr("Unable to open log file: name not specified."));
    } else if (!info.exists()) {
        critical(tr("Unable to open log file: file does not exist: %1").arg(logFile));
    } else if (!info.isReadable()) {
        critical(tr("Unable to open log file: file is not readable: %1").arg(logFile));
    } else {
        int sessions = 1;
        QString error;
        std::unique_ptr<ProfilerData> profile(ProfilerSystemLogLoader::loadLogFile(logFile, &sessions, &error));
        if (!profile) {
            critical(tr("Unable to open log file: error loading / parsing file %1.\n\n%2").arg(logFile, error));
        } else {
            const QString written = logFile + QStringLiteral(".orq");
            // A profile that cannot be written is no conversion: an older
            // file of that name is not opened in its place.
            if (profile->writeToFile(written)) {
                const QString note = sessions < 2 ? QString() : tr("(of %1) ").arg(sessions);
                execMessageBox(QMessageBox::Information, mainWindow(), title,
                               tr("<p>Converted first session %1from log file to <tt>%2</tt>\n\n<p>Remember this is a "
                                  "rough conversion for internal use only. Some metadata in particular may be "
                                  "inaccurate - if in doubt check the original log file.")
                                   .arg(note, htmlEscape(written)),
                               QString(), Qt::RichText);
                // Without a display the note went to the console and there
                // is no window to explore the profile in: the run ends.
                if (OfflineSupport::isWithoutDisplay()) {
                    if (QMainWindow *window = mainWindow())
                        window->close();
                    return;
                }
                profile.reset();
                if (openProfileFile(written))
                    return;
            }
        }
    }
    QShutdownGroup::globalInstance()->setExitCode(1);
    if (QMainWindow *window = mainWindow())
        window->close();
}

void OrqMainGUI::loadProfileFile()
{
    if (!switchToOrq("1loadProfileFile()"))
        return;
    mProfilingStartedHere = false;
    const QString fileName = FileDialog::getSourceCodeFileName(mainWindow(), tr("Load Profile Data"), QString(),
                                                               tr("Orq Profile File (*.orq)"));
    if (!fileName.isNull())
        openProfileFile(fileName);
}

bool OrqMainGUI::openProfileFile(const QString &fileName)
{
    if (fileName.isEmpty()) {
        QMessageBox box(QMessageBox::Critical, tr("Load Profile File"),
                        tr("The file could not be opened or parsed:\n%1").arg(fileName), QMessageBox::Ok,
                        mainWindow());
        box.exec();
        return false;
    }
    // The profile is what the window shows next: a return to the start
    // page still due from a session that ended (waiting behind the file
    // dialog, maybe) would close it as it opens.
    if (mRestartTimer)
        mRestartTimer->stop();
    if (mExploring)
        endExplorePhase(true);
    // Ending the explore phase while a modal window is up puts its return
    // to the start page off for a second, which would then close the
    // profile being loaded.
    if (mRestartTimer)
        mRestartTimer->stop();
    return mWorkflow && mWorkflow->loadProfileFile(fileName);
}

bool OrqMainGUI::useConsoleProgress()
{
    const auto *parser = qobject_cast<const OrqArgParser *>(ArgParser::instance());
    return parser && parser->isSet(QStringLiteral("export")) && isatty(STDOUT_FILENO);
}

void OrqMainGUI::showLoadOrqFilePage(ProgressObject *progress)
{
    hideSessionWidgets();
    emit loadProfilePhaseStarted();
    QWidget *container = mCentralWidgetContainer.data();
    QPointer<LoadOrqFilePage> page = new LoadOrqFilePage(container, useConsoleProgress());
    mLoadOrqFilePage = page;
    page->setObjectName(QStringLiteral("OrqMainGUI::mLoadOrqFilePage"));
    page->setLoadFileProgress(progress);
    if (container && container->layout())
        container->layout()->addWidget(page);
    if (mWorkflow)
        connect(page, &LoadOrqFilePage::requestCancelLoadOrqFile, mWorkflow.get(),
                &OrqWorkflow::cancelLoadingProfileFile);
    // Only the page of this load follows the index: the pages of earlier
    // loads are gone or going.
    if (mProjectFilesIndex && mIndexFollowedByLoadPage != mProjectFilesIndex) {
        mIndexFollowedByLoadPage = mProjectFilesIndex;
        connect(mProjectFilesIndex, &ProjectFilesIndex::backgroundTaskProgress, this,
                [this](ProjectFilesIndex::ProjectFilesTask task, ProgressObject *indexProgress) {
                    if (mLoadOrqFilePage)
                        mLoadOrqFilePage->setProjectFilesIndexProgress(task, indexProgress);
                });
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void OrqMainGUI::showMultiSamplePSVModelProgressWidget(MultiSamplePSVModelProgress *progress)
{
    // While the trees are built the user reaches the build's progress and
    // its Cancel only.
    if (mLoadOrqFilePage) {
        mLoadOrqFilePage->setMultiSamplePSVModelProgress(progress);
        mSelection->letInputReachDuringBuild(mLoadOrqFilePage);
        return;
    }
    QMainWindow *window = mainWindow();
    auto *widget = new MultiSamplePSVModelProgressWidget(progress, window, useConsoleProgress());
    mSelection->letInputReachDuringBuild(widget);
    if (window) {
        const QRect frame = window->frameGeometry();
        widget->move((frame.left() + frame.right() - widget->width()) / 2,
                     (frame.top() + frame.bottom() - widget->height()) / 2);
    }
    widget->startTimer();
}

void OrqMainGUI::showConfiguration()
{
    hideSessionWidgets();
    emit loadProfilePhaseFinished();
    // A run that ended left the code viewer in front: the start page comes
    // back, without the docks, as it shows at the start.
    if (!isWelcomePageShowing()) {
        if (MainWindow *window = shellWindow(); window && !window->areDocksSuspended())
            window->hideDocksAndToolBars();
        if (mWelcomeStack)
            mWelcomeStack->setCurrentIndex(0);
    }
    if (mWelcomeStack)
        mWelcomeStack->show();
    if (mWelcomePage)
        mWelcomePage->enableButtons();
    updateWindowTitle(QString());
}

bool OrqMainGUI::autoSessionsEnabled()
{
    if (envSwitchEnabled("DISABLE_AUTO_SESSIONS"))
        return false;
    return argParser() && argParser()->isInteractive();
}

QString OrqMainGUI::autoSessionFiles()
{
    QStringList programs(mKnownExecutables.begin(), mKnownExecutables.end());
    if (programs.isEmpty() && mProjectFilesIndex)
        programs = mProjectFilesIndex->entryPointLocalPaths();
    const QString path = autoSessionFileFor(programs);
    // Never the debugger's file of the same program.
    return path.isNull() ? path : path + QStringLiteral("-orq");
}
