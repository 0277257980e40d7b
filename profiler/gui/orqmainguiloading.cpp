// Opening profile files: the file named on the command line, the one the
// user chooses, the loading page while a file is read or written, and the
// progress window of a tree build without that page.

#include "profiler/gui/orqmaingui.h"

#include "config/argparser.h"
#include "gui/welcomepage.h"
#include "libs/util-gui/filedialog.h"
#include "libs/util/qshutdown.h"
#include "profiler/gui/loadorqfilepage.h"
#include "profiler/gui/stacks/multisamplepsvmodelprogresswidget.h"
#include "profiler/orqargparser.h"
#include "profiler/workflow/orqworkflow.h"

#include <QCoreApplication>
#include <QLayout>
#include <QMessageBox>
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
    if (mExploring)
        endExplorePhase(true);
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
    mLoadOrqFilePage = new LoadOrqFilePage(container, useConsoleProgress());
    mLoadOrqFilePage->setObjectName(QStringLiteral("OrqMainGUI::mLoadOrqFilePage"));
    mLoadOrqFilePage->setLoadFileProgress(progress);
    if (container && container->layout())
        container->layout()->addWidget(mLoadOrqFilePage);
    if (mWorkflow)
        connect(mLoadOrqFilePage, &LoadOrqFilePage::requestCancelLoadOrqFile, mWorkflow.get(),
                &OrqWorkflow::cancelLoadingProfileFile);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void OrqMainGUI::showMultiSamplePSVModelProgressWidget(MultiSamplePSVModelProgress *progress)
{
    if (mLoadOrqFilePage) {
        mLoadOrqFilePage->setMultiSamplePSVModelProgress(progress);
        return;
    }
    QMainWindow *window = mainWindow();
    auto *widget = new MultiSamplePSVModelProgressWidget(progress, window, useConsoleProgress());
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
    if (mWelcomeStack)
        mWelcomeStack->show();
    if (mWelcomePage)
        mWelcomePage->enableButtons();
    updateWindowTitle(QString());
}
