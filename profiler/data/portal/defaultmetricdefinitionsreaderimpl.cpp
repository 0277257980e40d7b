/*
 * Runs one load of metric definitions from start to end: describe the local machine, read the
 * directories, apply the selection, prune, resolve paths, emit. The setters only store a path, so
 * a change takes effect at the next start().
 */
#include "profiler/data/portal/defaultmetricdefinitionsreaderimpl.h"

#include "common/productpaths.h"
#include "common/productversion.h"

#include <QDir>
#include <QFileInfo>

DefaultMetricDefinitionsReaderImpl::DefaultMetricDefinitionsReaderImpl()
    : mSystemMetricsDirectory(QDir(ProductPaths::instance()->installationDirectory()).filePath(QStringLiteral("orq/metrics")))
{
    // Done before any signal can carry a MetricDefinitions value.
    registerMetricDefinitionsType();
}

DefaultMetricDefinitionsReaderImpl::~DefaultMetricDefinitionsReaderImpl() = default;

void DefaultMetricDefinitionsReaderImpl::setSystemMetricsDirectory(QString systemMetricsPath)
{
    mSystemMetricsDirectory = systemMetricsPath;
}

void DefaultMetricDefinitionsReaderImpl::setUserMetricsDirectory(QString userMetricsPath)
{
    mUserMetricsDirectory = userMetricsPath;
}

bool DefaultMetricDefinitionsReaderImpl::start(QStringList enabledMetrics, QStringList disabledMetrics)
{
    MetricDefinitions definitions;
    const int processorType = localProcessorType();
    // The detected number is cast to the enum only inside the range Power8 to KNL; anything
    // outside it becomes Unknown.
    definitions.setSystemArch(systemArchitectureName(),
                              processorType >= MetricDefinitions::Power8 && processorType <= MetricDefinitions::KNL
                                  ? MetricDefinitions::ProcessorType(processorType)
                                  : MetricDefinitions::Unknown);

    // The user's directory first, so that its files hide the installed
    // files of the same names.
    QStringList directories;
    // A user directory that is unset or doesn't exist is skipped without an error signal, whereas
    // the system directory is tried whenever its path isn't null.
    if (!mUserMetricsDirectory.isNull() && QFileInfo(mUserMetricsDirectory).isDir())
        directories << mUserMetricsDirectory;
    if (!mSystemMetricsDirectory.isNull())
        directories << mSystemMetricsDirectory;

    bool anyLoaded = false;
    for (const QString &directory : qAsConst(directories)) {
        QString text;
        if (definitions.loadDirectory(directory, &text)) {
            anyLoaded = true;
            continue;
        }
        // The text is declared inside the loop, so one directory's message can't pass for
        // another's; the general message stands in when the load gave none.
        if (text.isNull())
            text = tr("Failed to read default metric definitions from %1.").arg(directory);
        emit error(text);
    }
    // Nothing to choose from: the error signals have said why, and they
    // are the caller's news of it. The start itself did what it was asked.
    if (!anyLoaded)
        return true;

    QString text;
    if (!definitions.applyMetricSelection(enabledMetrics, disabledMetrics, text)) {
        emit error(text);
        return false;
    }
    // Needs the selection applied first, because which sources are unused depends on the metrics
    // left enabled.
    definitions.removeUnusedSources();
    definitions.resolveSourcePaths(mUserMetricsDirectory);
    emit defaultMetricDefinitionsLoaded(definitions);
    return true;
}
