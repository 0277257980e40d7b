// The workflow's judgement of a finished run, the profile files it writes
// and loads, the sample-count warning of the explore phase, and the console
// lines of unattended runs.

#include "profiler/workflow/orqworkflow.h"

#include "common/productpaths.h"
#include "common/texthelpers.h"
#include "common/tasks/progressobject.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "config/orqconfig.h"
#include "gui/mainwindow.h"
#include "gui/messageboxes.h"
#include "gui/offlinesupport.h"
#include "libs/util/pathstring.h"
#include "libs/util/savefile.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/orqargparser.h"
#include "profiler/workflow/profilersystem.h"

#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

// Set by the loading page's cancel button, read by the loader between its
// steps.
bool cancelLoadingFlag = false;
// The configured output name went to the first profile of this program;
// later runs in the same window use default names.
bool configuredOutputUsed = false;

// Below this mean of samples per process a profile gets the warning.
constexpr int fewSamples = 100;

const QString companyWord = QStringLiteral("Tavik");

QString intervalText(const ProfilerData &data)
{
    double nanoseconds = 0;
    if (data.hasValidMetric(QStringLiteral("interval_measured")))
        nanoseconds = data.wholeRunMetric(QStringLiteral("interval_measured")).mean().toDouble();
    return QLocale(QLocale::English).toString(nanoseconds / 1000000, 'f', 0) + OrqWorkflow::tr(" ms");
}

// The far side's working directory, where relative names are written;
// empty when it is not known.
QString farWorkingDirectory()
{
    Portal *portal = Portal::activePortal();
    PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
    if (!utils)
        return QString();
    const Maybe<QString> directory = utils->workingDirectory();
    return directory.isValid() ? directory.value() : QString();
}

} // namespace

// ---- Console lines

QString OrqWorkflow::failureLine(const QString &path, const QString &reason)
{
    if (reason.isEmpty())
        return tr("%1 failed to write to %2\n").arg(shortName(), path);
    return tr("%1 failed to write to %2: %3\n").arg(shortName(), path, reason);
}

bool OrqWorkflow::printsConsoleProgress()
{
    const bool wanted = !isInteractiveRun() || ProductPaths::instance()->isDebugMode();
    const KyrConfig *config = KyrConfig::instance();
    return wanted && !(config && config->isSilent());
}

QString OrqWorkflow::shortName()
{
    return MorvaneTool::currentShortProductName(QStringLiteral("Orq"));
}

void OrqWorkflow::maybePrintAnalysisStarted()
{
    if (m_analysisStartPrinted)
        return;
    m_analysisStartPrinted = true;
    if (printsConsoleProgress())
        writeToStandardError(tr("\n%1 analysing program...\n").arg(shortName()));
}

void OrqWorkflow::printSaveResult(bool written, const QString &path, const QString &reason)
{
    // A failed file of an unattended run fails the run, also when the
    // silent setting keeps the line below off the console.
    if (!written && (!isInteractiveRun() || printsConsoleProgress()))
        setFailureExitCode();
    if (!printsConsoleProgress())
        return;
    if (written)
        writeToStandardError(tr("%1 generated %2\n").arg(shortName(), path));
    else
        writeToStandardError(failureLine(path, reason));
    if (m_data && m_data->samplerStoppedEarly())
        writeToStandardError(tr("%1 will now terminate your application (--stop-after time limit reached)\n")
                         .arg(shortName()));
}

QString OrqWorkflow::writtenPath(const QString &name)
{
    if (!PathString(name).isRelative())
        return name;
    const QString directory = farWorkingDirectory();
    return directory.isEmpty() ? name : PathString::joinPath({directory, name});
}

QString OrqWorkflow::exportFileProblem(const OrqArgParser &parser)
{
    // Only the functions export is written when both are asked for. The
    // JSON export is written through the portal: asked here only when that
    // is this machine's.
    QString file = parser.functionsExportFile();
    if (file.isNull()) {
        if (!parser.isJsonExport() || !parser.remoteHost().isEmpty())
            return QString();
        file = parser.jsonExportFile();
    }
    const QString path = QFileInfo(file).absoluteFilePath();
    const QString reason = reasonFileCannotBeSaved(path);
    return reason.isEmpty() ? QString() : failureLine(path, reason);
}

// ---- The run's results

void OrqWorkflow::checkRunResults()
{
    if (!m_system)
        return;
    if (m_system->hasSamples()) {
        if (m_system->hasDuration()) {
            emit profilingFinished();
            return;
        }
        criticalBoxWithAppTitle(MainWindow::instance(),
                                tr("Your program executed too quickly to be sampled, returning within millseconds "
                                   "of starting. %1 is best used on programs that run for a minimum of a few "
                                   "seconds.")
                                    .arg(shortName()));
    } else {
        QString text;
        if (m_system->stopped()) {
            text = tr("You stopped your program before any samples were taken.");
        } else {
            text = tr("Your program terminated before any samples were taken. ");
            if (m_system->startOffset() <= 0)
                text += tr("Your program may be returning too quickly to be sampled, it may have crashed, the "
                           "Morvane sampler may have failed to load or %1 may have been prevented from reading the "
                           "sampler's output.")
                            .arg(shortName());
            else
                text += tr("You may need to reduce the sampler start delay down from %1s. \n\nIt is also possible "
                           "that your program may have crashed, the Morvane sampler may have failed to load, or %2 "
                           "may have been prevented from reading the sampler's output.")
                            .arg(QString::number(m_system->startOffset()), shortName());
        }
        criticalBoxWithAppTitle(MainWindow::instance(), text);
    }
    discardSystemLater();
    if (!isInteractiveRun())
        setFailureExitCode();
    emit profilingAborted();
}

// ---- The sample-count warning

void OrqWorkflow::checkSampleCount()
{
    const QString samplesName = QStringLiteral("num_samples");
    if (!m_data->hasValidMetric(samplesName))
        return;
    const ScalarMetric samples = m_data->wholeRunMetric(samplesName);
    if (!(samples.mean() < MetricValue(fewSamples)))
        return;

    const QString interval = intervalText(*m_data);
    const QString limit = QString::number(fewSamples);
    const QString maximum = QString::number(samples.max().toInt64());
    QString text;
    QString details;
    if (m_data->numProcesses() == 1) {
        text = tr("Only %1 samples have been taken for this program run.").arg(maximum);
        details = tr("%1 samples were gathered with a mean sampling interval of %2.\n\n%4 recommends that 1000 "
                     "samples be gathered, although this message will only display when there are less than %3 "
                     "samples.")
                      .arg(maximum, interval, limit, companyWord);
    } else {
        text = tr("Only ~%1 samples per process have been taken for this program run.")
                   .arg(samples.mean().rounded().toString());
        details = tr("Across %1 processes, each process gathered between %2 and %3 samples; on average %4 samples "
                     "per process with a mean sampling interval of %5.\n\n%7 recommends that 1000 samples per "
                     "process are gathered, although this message will only display when there are less than %6 "
                     "samples. ")
                      .arg(QString::number(m_data->numProcesses()), QString::number(samples.min().toInt64()),
                           maximum, QLocale(QLocale::English).toString(samples.mean().toDouble(), 'f', 1),
                           interval, limit, companyWord);
    }

    auto *box = new QMessageBox(MainWindow::instance());
    box->setObjectName(QStringLiteral("OrqWorkflow:SamplesMsgBox"));
    box->setText(text);
    box->setInformativeText(tr("Profiler results with so few samples are likely to be inaccurate. Either allow "
                               "your program to run for longer or decrease the sampling interval with the "
                               "MORVANE_SAMPLER_INTERVAL environment variable (in ms)"));
    box->setDetailedText(details);
    box->setStandardButtons(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    box->setWindowModality(Qt::WindowModal);
    box->setModal(true);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(MorvaneTool::currentProductName());
    box->setAttribute(Qt::WA_DeleteOnClose);
    OfflineSupport::autoAnswerDialog(box, QMessageBox::Ok, 500);
    box->show();
}

// ---- Saving the gathered profile

namespace {

// Only plain name characters of a text from the profiled job reach a file
// name: a script name or an OMP_NUM_THREADS value could otherwise carry
// separators or "..".
QString fileNameSafe(const QString &text)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    return QString(text).replace(unsafe, QStringLiteral("_"));
}

} // namespace

QString OrqWorkflow::pythonScriptFilenameFragment(const ProfilerData *data)
{
    const QString script = data ? data->pythonRootScriptName() : QString();
    if (script.isEmpty())
        return QString();
    return fileNameSafe(script) + QLatin1Char('_');
}

QString OrqWorkflow::defaultOutputFileName(const QString &prefix, const ProfilerData *data, const QString &extension)
{
    QString base = prefix + QLatin1Char('_');
    base += pythonScriptFilenameFragment(data);
    if (data) {
        base += QString::number(data->numProcesses()) + QLatin1String("p_");
        base += QString::number(data->numNodes()) + QLatin1String("n_");
        const QString threads = data->ompNumThreadsText();
        if (threads != QLatin1String("0"))
            base += fileNameSafe(threads) + QLatin1String("t_");
        if (data->gpuPcSampling() || data->memcpyAnalysis())
            base += QLatin1String("cuda_");
        base += data->startTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm"));
    }

    // A relative name is written in the far side's working directory, so
    // that is where a free name is looked for.
    Portal *portal = Portal::activePortal();
    const QString directory = farWorkingDirectory();
    const auto taken = [portal, &directory](const QString &name) {
        const QString path = directory.isEmpty() ? name : PathString::joinPath({directory, name});
        return portal ? portal->fileExists(path) : QFileInfo::exists(path);
    };

    QString candidate = base + QLatin1Char('.') + extension;
    for (int n = 1; taken(candidate); ++n)
        candidate = base + QLatin1Char('_') + QString::number(n) + QLatin1Char('.') + extension;
    return candidate;
}

QString OrqWorkflow::outputFileNameFor(const ProfilerData *data)
{
    const KyrConfig *config = KyrConfig::instance();
    const OrqConfig *orqConfig = config ? config->orqConfig() : nullptr;
    const QString configured = orqConfig ? orqConfig->outputFile() : QString();
    if (configured.isEmpty() || configuredOutputUsed) {
        const QString target = m_system ? m_system->target() : data->target();
        return defaultOutputFileName(QFileInfo(target).completeBaseName(), data, QStringLiteral("orq"));
    }
    configuredOutputUsed = true;
    if (configured.endsWith(QLatin1String(".orq")))
        return configured;
    return configured + QLatin1String(".orq");
}

void OrqWorkflow::saveGatheredData(ProfilerData *data)
{
    setData(std::unique_ptr<ProfilerData>(data));
    connect(data, &ProfilerData::reportException, this, &OrqWorkflow::reportException);
    data->setSourceFiles(m_sourceFiles);
    emit requestConfigSummaryBeAddedTo(*data);

    if (m_saveGatheredData) {
        const QString name = outputFileNameFor(data);
        const QString displayPath = writtenPath(name);

        ProgressObject progress(tr("Saving Orq file %1").arg(name), tr("Saving file..."));
        emit savingFile(&progress);
        progress.receiveRunning();
        progress.receiveConsoleText(tr("Saving file %1\n").arg(displayPath));
        progress.receiveConsoleText(data->metadataSummary());
        const bool written = data->writeToFile(name);
        progress.receiveFinished();
        m_currentFile = name;

        printSaveResult(written, displayPath);
        if (written)
            emit profileFileWritten();
    }
    emit gatherComplete();
}

// ---- Loading a profile file

bool OrqWorkflow::loadProfileFile(QString filename)
{
    cancelLoadingFlag = false;
    bool ok = false;
    {
        ProgressObject progress(tr("Loading Orq file %1").arg(filename), tr("Loading file..."));
        emit loadingFile(&progress);
        m_currentFile = filename;
        // Only a profiling command line may have named the profile it meant
        // to write where a profile to read goes.
        const auto *parser = qobject_cast<const OrqArgParser *>(ArgParser::instance());
        const bool profiling = parser && parser->isProfile();
        setData(ProfilerData::loadFromFile(filename, &progress, [] { return cancelLoadingFlag; }, -1, profiling));
        cancelLoadingFlag = false;
        ok = m_data != nullptr;
    }
    if (ok)
        emit loadAndCheckReportDefinitions(m_data->metricDefinitions(), &ok);
    if (ok) {
        connect(m_data.get(), &ProfilerData::reportException, this, &OrqWorkflow::reportException);
        emit profileLoaded();
        return true;
    }
    m_data.reset();
    if (!isInteractiveRun())
        setFailureExitCode();
    m_currentFile.clear();
    emit loadFileFailed();
    return false;
}

void OrqWorkflow::cancelLoadingProfileFile()
{
    cancelLoadingFlag = true;
}
