/*
 * Answers the metric options from one merged set of definitions: the installed directory is read
 * first, then the user's own, and both the listing and the id check work from the resulting map. A
 * listing sorts the metrics into three groups and prints each under a heading; a selection only
 * has its ids checked, and no metric is switched here. Nothing is kept between calls, but the
 * directories come from the portal and ProductPaths, so these must be set up beforehand.
 */
#include "app/metricoptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstdio>

#include "common/productinfo.h"
#include "common/productpaths.h"
#include "common/texthelpers.h"
#include "config/argparser.h"
#include "config/morvanetool.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "profiler/data/metric.h"
#include "profiler/data/metricdefinitions.h"

namespace {

QString translate(const char *text)
{
    return QCoreApplication::translate("MetricOptions", text);
}


// False for an empty path or a plain file; a symbolic link to a directory counts, as QFileInfo
// follows links.
bool isDirectory(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// The user's own metrics directory, or an empty text when there is none.
QString userMetricsDirectory()
{
    Maybe<QString> answer;
    if (Portal *portal = Portal::instance()) {
        if (PortalUtils *utils = portal->portalUtils())
            answer = utils->configDir();
    }
    // A valid answer from the portal wins even when it is an empty text, which then means no user
    // directory; the local path serves only when the portal, its utils or a valid answer is
    // lacking.
    const QString configDirectory =
        answer.isValid() ? answer.value() : ProductPaths::instance()->userConfigDirectory();
    if (configDirectory.isEmpty())
        return QString();
    const QString directory = QDir(configDirectory).filePath(QStringLiteral("orq/metrics"));
    return isDirectory(directory) ? directory : QString();
}

// Empty parts are dropped and duplicates collapse, so "a,,b,a" gives {a, b}. Spaces are not
// trimmed: "a, b" gives "a" and " b".
QSet<QString> metricIdList(const ArgParser &parser, const QString &option)
{
    const QStringList ids = parser.values(option).split(QLatin1Char(','), Qt::SkipEmptyParts);
    return QSet<QString>(ids.begin(), ids.end());
}

// Without a current tool the text goes to the message handler; the fixed "%s" format keeps a
// percent sign in the user's ids from being read as a conversion.
void reportUsageError(const QString &text)
{
    if (MorvaneTool *tool = MorvaneTool::current())
        tool->reportUsageError(text);
    else
        qCritical("%s", qPrintable(text));
}

} // namespace

// Metrics that cannot be switched get no state text. A switchable metric "m", named "N", described
// as "a<br>b" and on by default gives "m (enabled by default)", "N - a" and "b" on three lines.
// The multi-argument arg fills its places in one pass, so a "%1" inside a description stays as
// written.
QString formatMetricEntry(const Metric &metric)
{
    if (metric.isAlwaysEnabled() || metric.isNeverDisplayed())
        return QStringLiteral("%1\n%2 - %3\n").arg(metric.id(), metric.displayName(), metric.description());
    QString description = metric.description();
    description.replace(QLatin1String("<br>"), QLatin1String("\n"));
    const QString state =
        metric.isEnabledByDefault() ? translate("(enabled by default)") : translate("(disabled by default)");
    return QStringLiteral("%1 %2\n%3 - %4\n").arg(metric.id(), state, metric.displayName(), description);
}

void printMetricGroup(const QStringList &entries, const QString &heading)
{
    if (entries.isEmpty())
        return;
    // The underline is as long as the heading actually passed in, so it also fits a translated
    // one.
    writeToStandardOutput(heading + QLatin1Char('\n') + QString(heading.size(), QLatin1Char('-')) + QLatin1String("\n\n"));
    for (const QString &entry : entries)
        writeToStandardOutput(entry + QLatin1Char('\n'));
    writeToStandardOutput(QStringLiteral("\n"));
    std::fflush(stdout);
}

bool handleMetricOptions(const ArgParser &parser, int *exitCode)
{
    const QString enableOption = QStringLiteral("enable-metrics");
    const QString disableOption = QStringLiteral("disable-metrics");
    const bool listing = parser.isListMetrics();
    const bool selection = parser.isSet(enableOption) || parser.isSet(disableOption);
    if (!listing && !selection)
        return true;

    const QString productName = QString::fromUtf8(ProductInfo::productName);
    const QString installed = ProductPaths::instance()->metricsDirectory();
    if (!isDirectory(installed)) {
        const QString message =
            translate("%1 failed to locate the metric definition XML files.\nThe expected directory does not "
                      "exist:\n%2\nYou may have a corrupt installation, please try reinstalling %1.\nIf this "
                      "problem persists after reinstalling then please report this issue to\nsupport via %3")
                .arg(productName, installed, QString::fromUtf8(ProductInfo::supportContact));
        qFatal("%s", qPrintable(message));
    }
    QStringList directories{installed};
    const QString own = userMetricsDirectory();
    if (!own.isEmpty())
        directories << own;

    // One object gathers both directories, and the first that fails to load is fatal, so the steps
    // below never work from a partly loaded set.
    MetricDefinitions definitions;
    for (const QString &directory : directories) {
        QString error;
        if (!definitions.loadDirectory(directory, &error)) {
            const QString message =
                translate("%1 failed to load metric definition XML files: %2").arg(productName, error);
            qFatal("%s", qPrintable(message));
        }
    }
    const QMap<QString, Metric> metrics = definitions.metricIds();

    // The listing goes first: when it is combined with a selection, the selected ids are not
    // checked.
    if (listing) {
        // An empty listing would pass for a profiler that has no metrics to
        // choose from: the definitions come with the suite's remote side.
        if (metrics.isEmpty()) {
            writeToStandardError(translate("No metric definitions are installed in %1: the %2 remote programs are "
                                           "not installed.\n")
                                     .arg(installed, productName));
            *exitCode = 1;
            return false;
        }
        QStringList cannotDisable;
        QStringList cannotEnable;
        QStringList switchable;
        for (const Metric &metric : metrics) {
            const QString entry = formatMetricEntry(metric);
            // The order of the tests decides the group: a metric that is both always enabled and
            // never displayed is listed as one that cannot be disabled.
            if (metric.isAlwaysEnabled())
                cannotDisable << entry;
            else if (metric.isNeverDisplayed())
                cannotEnable << entry;
            else
                switchable << entry;
        }
        printMetricGroup(cannotDisable, translate("The following metrics cannot be disabled"));
        printMetricGroup(cannotEnable, translate("The following metrics cannot be enabled"));
        printMetricGroup(switchable, translate("The following metrics can be enabled or disabled"));
        *exitCode = 0;
        return false;
    }

    // Starts from all the ids named and removes the known ones. With "a" and "b" defined, enabling
    // "a,b" and disabling "b,x" gives {a, b, x} and leaves {x}. An id in both lists passes, and
    // with no definitions loaded every id named is left over.
    QSet<QString> unknown = metricIdList(parser, enableOption) | metricIdList(parser, disableOption);
    for (auto it = metrics.constBegin(); it != metrics.constEnd(); ++it)
        unknown.remove(it.key());
    if (!unknown.isEmpty()) {
        // A QSet has no fixed order; sorting keeps the message the same from run to run.
        QStringList ids(unknown.begin(), unknown.end());
        std::sort(ids.begin(), ids.end());
        reportUsageError(translate("Unrecognised metrics were specified: %1.").arg(ids.join(QLatin1Char(','))));
        *exitCode = 1;
        return false;
    }
    return true;
}
