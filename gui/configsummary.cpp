/*
 * Builds label and text pairs from the launch configuration, then turns such pairs into aligned
 * text or XML items and back. The builders append to one shared list, so the order of the calls in
 * lines() is the order of the printed lines, and a builder with nothing to report leaves the list
 * as it is. The text and XML functions are static and work on whatever list they are given.
 * Nesting is kept only in the asterisks that begin a label; the XML form turns them into a depth
 * number and reading turns that back into asterisks.
 */
#include "gui/configsummary.h"

#include "common/textexpansion.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "gui/maingui.h"
#include "portal/portal.h"
#include "portal/portalutils.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <climits>

namespace {

QString trGeneral(const char *text)
{
    return QCoreApplication::translate("General", text);
}

const QString autoMpiName = QStringLiteral("auto");

} // namespace

ConfigSummary::ConfigSummary(KyrConfig *configuration, ArgParser *parser, MorvaneTool *tool, MainGUI *mainGUI,
                             bool detailed)
    : mConfiguration(configuration), mParser(parser), mTool(tool), mMainGUI(mainGUI)
{
    // Settled once, at construction. isVerbose() reads mParser, which the initialiser list has
    // already set by now.
    mDetailed = detailed || isVerbose();
}

ConfigSummary::~ConfigSummary() = default;

MainGUI *ConfigSummary::mainGUI() const
{
    // The pointer is stored as QObject, but the constructor accepts only a MainGUI, so the
    // downcast holds; a cleared pointer stays null through it.
    return static_cast<MainGUI *>(mMainGUI.data());
}

bool ConfigSummary::isVerbose() const
{
    return mParser && mParser->isVerbose();
}

QString ConfigSummary::yesNo(bool value)
{
    static const QString yes = QStringLiteral("Yes");
    static const QString no = QStringLiteral("No");
    return value ? yes : no;
}

QList<SummaryLine> ConfigSummary::lines() const
{
    QList<SummaryLine> result;
    addTargetLine(result);
    addMpiLines(result);
    if (mDetailed) {
        addInputFileLine(result);
        addWorkingDirectoryLine(result);
        addOpenMPLine(result);
        addQueueLine(result);
        addSystemConfigFileLine(result);
    }
    return result;
}

QString ConfigSummary::commandLine() const
{
    // With no configuration the target line still appears, with its label and an empty text.
    if (!mConfiguration)
        return QString();
    const LaunchConfig &launch = mConfiguration->launchConfig();
    // Both placeholders in one step, so that a %1 or %2 inside the values
    // stays as it is.
    if (launch.expressLaunchMode())
        return QStringLiteral("%1 %2").arg(launch.mpiRun(KyrConfig::CurrentRunMode),
                                           joinArguments(launch.mpiArguments(KyrConfig::CurrentRunMode), true));
    return QStringLiteral("%1 %2").arg(mConfiguration->applicationPath(), mConfiguration->arguments());
}

QString ConfigSummary::toString() const
{
    return summaryText(lines());
}

void ConfigSummary::addLine(QList<SummaryLine> &lines, const QString &label, const QString &text)
{
    lines << SummaryLine(label, text);
}

void ConfigSummary::addTargetLine(QList<SummaryLine> &lines) const
{
    // commandLine() is virtual, so a derived summary that overrides it changes this line as well.
    // Without a tool the label falls back to the general word.
    addLine(lines, mTool ? mTool->activityName(true) : trGeneral("Debugging"), commandLine());
}

void ConfigSummary::addMpiLines(QList<SummaryLine> &lines) const
{
    if (!mConfiguration)
        return;
    KyrConfig *config = mConfiguration;
    // Automatic choice puts the detected implementation in the first line. Otherwise that line
    // only says whether MPI is enabled, and the implementation follows as a sub-line if the run is
    // an MPI job.
    const bool automatic = config->mpiName() == autoMpiName;
    if (automatic)
        addLine(lines, trGeneral("MPI implementation"),
                trGeneral("Auto-Detect (%1)").arg(config->mpiVersionInfo().displayName()));
    else
        addLine(lines, trGeneral("MPI enabled"), yesNo(config->mpiEnabled()));
    const LaunchConfig &launch = config->launchConfig();
    // The sub-lines describe an MPI job, so other runs end here with just the first line added.
    if (!launch.isMpiJob())
        return;
    if (!automatic)
        addLine(lines, trGeneral("* MPI implementation"), config->mpiVersionInfo().displayName());
    if (mDetailed)
        addLine(lines, trGeneral("* MPI arguments"), joinArguments(launch.mpiArguments(KyrConfig::CurrentRunMode), true));
    addLine(lines, trGeneral("* number of processes"), QString::number(config->effectiveNumProcesses()));
    const MainGUI *gui = mainGUI();
    // A session count of at least 1 wins over the configured number. With 4 nodes configured, a
    // session count of 2 shows 2, while a count of 0 or a missing GUI shows 4.
    const int sessionNodes = gui ? gui->sessionNodeCount() : 0;
    addLine(lines, trGeneral("* number of nodes"), QString::number(sessionNodes >= 1 ? sessionNodes : config->numNodes()));
    if (mDetailed && !launch.expressLaunchMode() && queueInUse())
        addLine(lines, trGeneral("* processes per node"), QString::number(launch.procsPerNode()));
}

void ConfigSummary::addInputFileLine(QList<SummaryLine> &lines) const
{
    if (!mConfiguration)
        return;
    const QString file = mConfiguration->inputFile();
    // A file name that is stored but switched off is not shown: both conditions must hold, or the
    // line reads <stdin>.
    addLine(lines, trGeneral("Input file"),
            mConfiguration->inputFileEnabled() && !file.isEmpty() ? file : QStringLiteral("<stdin>"));
}

void ConfigSummary::addWorkingDirectoryLine(QList<SummaryLine> &lines) const
{
    if (!mConfiguration)
        return;
    QString directory = mConfiguration->workingDirectory();
    // With no directory configured, the portal's is used. The portal, its utilities or a valid
    // answer may each be missing, and the line then has an empty text.
    if (directory.isEmpty()) {
        Portal *portal = Portal::instance();
        PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
        const Maybe<QString> far = utils ? utils->workingDirectory() : Maybe<QString>();
        directory = far.isValid() ? far.value() : QString();
    }
    addLine(lines, trGeneral("Working directory"), directory);
}

void ConfigSummary::addOpenMPLine(QList<SummaryLine> &lines) const
{
    if (!mConfiguration)
        return;
    // The job's count: the stored one of a job without OpenMP is not it.
    const int threads = mConfiguration->jobOpenMPThreads();
    // -1 is the value that means no thread count; every other number is printed as it is.
    addLine(lines, trGeneral("Number of OpenMP threads"),
            threads != -1 ? QString::number(threads) : trGeneral("not set"));
}

bool ConfigSummary::queueInUse() const
{
    if (!mConfiguration)
        return false;
    return mConfiguration->queueSubmissionInEffect();
}

bool ConfigSummary::omitsQueueAndPlugins() const
{
    return mTool && mTool->omitsQueueAndPlugins();
}

void ConfigSummary::addQueueLine(QList<SummaryLine> &lines) const
{
    // There is no check for a configuration here: without one, queueInUse() is false and the line
    // reads "No".
    if (!omitsQueueAndPlugins())
        addLine(lines, trGeneral("Queue enabled"), yesNo(queueInUse()));
}

void ConfigSummary::addSystemConfigFileLine(QList<SummaryLine> &lines) const
{
    if (mConfiguration)
        addLine(lines, trGeneral("System config file"), mConfiguration->systemDescriptor().path);
}

// --- Text form -----------------------------------------------------------------------

QString ConfigSummary::formatSummaryLines(const QList<SummaryLine> &lines, int maxWidth, bool unaligned)
{
    int width = 0;
    // Unaligned output leaves the width at 0, which removes the label padding and shortens the
    // indent of continuation lines to 3.
    if (!unaligned)
        for (const SummaryLine &line : lines)
            width = qMax(width, line.first.size());
    const auto fitted = [maxWidth](const QString &part) {
        // The marker comes on top of the limit: with maxWidth 10, a part of 12 characters becomes
        // 10 characters plus " ...", 14 in all.
        return part.size() <= maxWidth ? part : QStringLiteral("%1 ...").arg(part.left(maxWidth));
    };
    QString result;
    for (const SummaryLine &line : lines) {
        // Splitting gives at least one part even for an empty text, so first() below has an
        // element to return.
        const QStringList parts = line.second.split(QLatin1Char('\n'));
        const QString &label = line.first;
        // With a longest label of 10, a label of 4 gets 7 blanks and the colon lands after column
        // 11. Continuation lines are indented by width + 3 = 13, which is where the first part
        // begins after ": ". The lower bound of 0 matters when unaligned, where the difference can
        // be negative.
        result += label + QString(qMax(0, width - label.size() + 1), QLatin1Char(' '));
        if (!parts.first().isEmpty())
            result += QStringLiteral(": ");
        result += fitted(parts.first()) + QLatin1Char('\n');
        for (int i = 1; i < parts.size(); ++i)
            result += QString(width + 3, QLatin1Char(' ')) + fitted(parts.at(i)) + QLatin1Char('\n');
    }
    return result;
}

QString ConfigSummary::summaryText(const QList<SummaryLine> &lines)
{
    return formatSummaryLines(lines, INT_MAX, false);
}

// --- XML form ------------------------------------------------------------------------

void ConfigSummary::writeSummaryLines(QXmlStreamWriter &writer, const QList<SummaryLine> &lines)
{
    for (const SummaryLine &line : lines) {
        const QString &label = line.first;
        int depth = 0;
        // For "* number of processes" the depth becomes 1 and the label is written from position
        // 2, as "number of processes".
        while (depth < label.size() && label.at(depth) == QLatin1Char('*'))
            ++depth;
        int start = depth;
        // One blank after the asterisks is dropped because reading puts one back; a label without
        // asterisks keeps a leading blank.
        if (depth > 0 && start < label.size() && label.at(start) == QLatin1Char(' '))
            ++start;
        writer.writeEmptyElement(QStringLiteral("item"));
        writer.writeAttribute(QStringLiteral("depth"), QString::number(depth));
        writer.writeAttribute(QStringLiteral("label"), label.mid(start));
        writer.writeAttribute(QStringLiteral("text"), line.second);
    }
}

bool ConfigSummary::readSummaryLines(QXmlStreamReader &reader, QList<SummaryLine> &lines, QString *error)
{
    // Lines read before a failure stay in the caller's list; only the return value and the
    // optional message report it.
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // Each item's own end is consumed by skipCurrentElement() below, so an end seen here
        // closes the enclosing element.
        if (token == QXmlStreamReader::EndElement)
            return true;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() != QLatin1String("item"))
            return fail(QStringLiteral("Expected element 'item', got element '%1'.").arg(reader.name().toString()));
        const QXmlStreamAttributes attributes = reader.attributes();
        const QString depthText = attributes.value(QStringLiteral("depth")).toString();
        bool ok = false;
        const int depth = depthText.toInt(&ok, 10);
        // A missing depth attribute gives an empty text, which does not convert either, and so
        // also fails.
        if (!ok)
            return fail(QStringLiteral("Could not convert depth attribute '%1' to an int").arg(depthText));
        // Depth 2 with label "x" gives "** x". A negative depth converts without error and is
        // treated as 0.
        QString label = QString(qMax(0, depth), QLatin1Char('*'));
        if (depth > 0)
            label += QLatin1Char(' ');
        label += attributes.value(QStringLiteral("label")).toString();
        lines << SummaryLine(label, attributes.value(QStringLiteral("text")).toString());
        // On to the item's own end (anything inside it is passed over).
        reader.skipCurrentElement();
    }
    // The stream ended or failed before the enclosing element closed.
    return fail(reader.hasError() ? reader.errorString() : QStringLiteral("Unexpected end of summary lines"));
}
