// Taking a session start over or carrying it on: the automatic start at
// tool start, the start that waited for something, the offline (unattended)
// continuation that presses Play by itself, the acceptance of the attach
// dialog and the end of a session whose trace changes failed.

#include "debugger/gui/kyrmaingui.h"

#include "common/envswitches.h"
#include "common/errors/gui/guiexceptionhandler.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "debugger/gui/kyrrun.h"
#include "debugger/gui/kyrsamplerpreloads.h"
#include "debugger/gui/kyrsessionviews.h"
#include "gui/mainwindow.h"
#include "gui/messageboxes.h"
#include "gui/offlinelog.h"
#include "gui/offlinesupport.h"
#include "gui/vcs/kyrversioncontrolmanager.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "portal/portal.h"
#include "profiler/data/metricdefinitions.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

void KyrMainGUI::continueStartSession()
{
    // The definitions are in: this start goes straight to the launch.
    mResumingStart = true;
    startSession(mPendingStartProcesses, mPendingStartFromAutoStart);
    mResumingStart = false;
}

void KyrMainGUI::autoStartTool()
{
    doStartSession(true);
}

void KyrMainGUI::autoLoadFile() {}

bool KyrMainGUI::allowRunDialogOnStartup()
{
    return true;
}

void KyrMainGUI::detachOfflineSupport()
{
    if (OfflineLog *logbook = sessionViews()->logbookView())
        OfflineSupport::instance()->removeLog(logbook);
}

bool KyrMainGUI::autoSessionsEnabled()
{
    if (envSwitchEnabled("DISABLE_AUTO_SESSIONS"))
        return false;
    return m_parser && m_parser->isInteractive();
}

void KyrMainGUI::continueInOfflineMode()
{
    KyrConfig *config = KyrConfig::instance();
    const bool waitForTraceChanges = config && config->needsTraceChanges() && !mTraceChangesDone;
    auto *manager = qobject_cast<KyrVersionControlManager *>(mVersionControlManager);
    if (waitForTraceChanges && manager) {
        // One continuation however often this is asked for.
        connect(manager, &KyrVersionControlManager::doneTraceChanges, this, &KyrMainGUI::continueInOfflineMode0,
                Qt::UniqueConnection);
        return;
    }
    // No trace changes to wait for, or no manager that could ever report
    // them done: go on now rather than wait for ever.
    if (GuiExceptionHandler::wasExceptionReported()) {
        if (OfflineSupport::isOffline())
            QTimer::singleShot(500, this, &KyrMainGUI::continueInOfflineMode0);
    } else
        continueInOfflineMode0();
}

void KyrMainGUI::continueInOfflineMode0()
{
    if (!OfflineSupport::isAutoActionEnabled(QStringLiteral("START")))
        return;
    KyrConfig *config = KyrConfig::instance();
    if (config && !config->isSilent() && m_parser && !m_parser->isInteractive()) {
        printConfigSummary();
        OfflineSupport::instance()->setStartedSession(true);
    }
    sessionViews()->playClicked();
}

void KyrMainGUI::attachDialogAccepted()
{
    KyrConfig *config = KyrConfig::instance();
    if (!config)
        return;
    config->setAttachModeEnabled(true);
    KyrSessionViews *views = sessionViews();
    const AttachList chosen = views->attachList();
    const int count = chosen.size();
    const QString application = views->attachApplicationName();

    if (auto *run = qobject_cast<KyrRun *>(mRunDialog)) {
        run->readConfig();
        run->setNumProcesses(count);
        run->setApplication(application);
    }

    config->setApplicationPath(application);
    config->setNumProcesses(count);
    config->setAttachList(chosen);
    config->setEntireJobAttachList(views->entireJobAttachList());
    doStartSession(false);
}

void KyrMainGUI::endSessionDueToTraceChangesFailure(const QString &errorMessage)
{
    killSession(true);
    const QByteArray text = QObject::tr("%1\n").arg(errorMessage).toLocal8Bit();
    std::fputs(text.constData(), stderr);
    std::fflush(stderr);
    QCoreApplication::quit();
}

void KyrMainGUI::defaultMetricDefinitionsReaderError(const QString &message)
{
    if (mMetricDefinitionsReader) {
        mMetricDefinitionsReader->deleteLater();
        mMetricDefinitionsReader = nullptr;
    }
    QMetaObject::invokeMethod(this, [this] { killSession(); }, Qt::QueuedConnection);
    criticalBoxWithAppTitle(MainWindow::instance(), tr("Failed to load default metrics definitions: %1").arg(message));
    abortStartSession();
}

void KyrMainGUI::defaultMetricDefinitionsLoaded(const MetricDefinitions &metricDefinitions)
{
    if (mMetricDefinitionsReader) {
        mMetricDefinitionsReader->deleteLater();
        mMetricDefinitionsReader = nullptr;
    }
    mMetricDefinitions = std::make_unique<MetricDefinitions>(metricDefinitions);
    std::unique_ptr<MetricDefinitions::MetricFilter> filter;
    if (envIsEnabled(envSwitchName("CORE_METRICS_ONLY")))
        filter = std::make_unique<MetricDefinitions::MetricFilterCoreOnly>();
    else
        filter = std::make_unique<MetricDefinitions::MetricFilterAcceptAll>();
    QString error;
    if (!mMetricDefinitions->disableMetrics(*filter, error)) {
        QMetaObject::invokeMethod(this, [this] { killSession(); }, Qt::QueuedConnection);
        criticalBoxWithAppTitle(MainWindow::instance(), error);
        abortStartSession();
        return;
    }
    // The preloads of the profiler's sampler decide whether the start goes
    // on now; otherwise they signal later (tied at the profiler's set-up).
    bool ready = true;
    if (mOrqPreloads) {
        mOrqPreloads->update();
        ready = mOrqPreloads->isReady();
    }
    if (ready)
        continueStartSession();
}
