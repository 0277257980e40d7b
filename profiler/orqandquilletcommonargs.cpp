#include "profiler/orqandquilletcommonargs.h"

#include <QDir>
#include <QSet>

#include "common/envswitches.h"
#include "common/productpaths.h"
#include "common/texthelpers.h"
#include "config/interactivetoolargparser.h"
#include "config/morvanetool.h"
#include "gui/processsetvalidator.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/remotefileinfo.h"
#include "profiler/data/cpumetricconfig.h"
#include "profiler/data/pmueventcatalogue.h"

namespace {

const QString SelectRanks = QStringLiteral("select-ranks");
const QString EnableMetrics = QStringLiteral("enable-metrics");
const QString DisableMetrics = QStringLiteral("disable-metrics");
const QString ListMetrics = QStringLiteral("list-metrics");
const QString PerfMetrics = QStringLiteral("perf-metrics");
const QString TargetHost = QStringLiteral("target-host");
const QString ListTargetHosts = QStringLiteral("list-target-hosts");

// The highest rank bound of an express launch, whose process count the
// launcher's own arguments decide.
const int ExpressLaunchRankBound = 1000000;

QString catalogueCpuName(const QString &cpuId)
{
    return eventsFileName(QDir(pmuEventsCatalogueDirectory()), cpuId);
}

} // namespace

QString pmuEventsCatalogueDirectory()
{
    return installedPmuEventsDirectory(ProductPaths::instance()->installationDirectory()).path();
}

OrqAndQuilletCommonArgs::OrqAndQuilletCommonArgs(InteractiveToolArgParser *parser) : m_parser(parser)
{
    parser->addOption(0, SelectRanks, tr("RANKS"),
                      tr("Select ranks to profile.\nThe ranks should be separated by commas and intervals are "
                         "accepted. Verify the ranks defined are not higher than the number of processes.\n"
                         "Example: 5,6-10"),
                      2, 0);
    parser->addOption(0, EnableMetrics, tr("METRICS"),
                      tr("Explicitly enable metrics specified by their metric IDs.\nMultiple metrics should be "
                         "separated by commas.\nExample: bytes_read,bytes_read_total"),
                      2, 0);
    parser->addOption(0, DisableMetrics, tr("METRICS"),
                      tr("Explicitly disable metrics specified by their metric IDs.\nMultiple metrics should be "
                         "separated by commas.\nExample: bytes_read,bytes_read_total"),
                      2, 0);
    parser->addFlag(1, ListMetrics, tr("Display metrics IDs which can be explicitly enabled or disabled."), 1, 0);
    parser->addOption(1, PerfMetrics, tr("EVENTLIST"),
                      tr("List of Perf CPU metrics to collect, see --%1=help for details").arg(PerfMetrics), 2, 0);
    parser->addOption(1, TargetHost, tr("NAME"),
                      tr("Intended host architecture/microarchitecture where program will run, see --%1=help for "
                         "details")
                          .arg(TargetHost),
                      2, 0);
    parser->addFlag(0, ListTargetHosts,
                    tr("List available host CPU types that can be used with --%1.\nUse the 'corveth-probe' utility "
                       "to add new hosts to this\nlist. Combine with --verbose to see the probe files used\nto "
                       "create the list.")
                        .arg(TargetHost),
                    1, 0);
    parser->setEnabledMetricsList(&m_enabledMetrics);
    parser->setDisabledMetricsList(&m_disabledMetrics);
}

OrqAndQuilletCommonArgs::~OrqAndQuilletCommonArgs() = default;

QString OrqAndQuilletCommonArgs::perfMetrics() const
{
    return m_parser->value(PerfMetrics);
}

ProcessSet OrqAndQuilletCommonArgs::selectedRanks() const
{
    if (m_selectRanks.isEmpty())
        return ProcessSet();
    return ProcessSet(m_selectRanks);
}

void OrqAndQuilletCommonArgs::processSelectedRanks()
{
    if (!m_parser->isSet(SelectRanks))
        return;
    const QString option = m_parser->optionText(SelectRanks);
    const QStringList given = m_parser->valueList(SelectRanks);
    if (given.size() != 1) {
        m_parser->setError(tr("%1 specified %2 times, expected once").arg(option).arg(given.size()));
        return;
    }
    const int bound = m_parser->isExpressLaunch() ? ExpressLaunchRankBound : m_parser->numProcessesOption();
    const ProcessSetValidator validator(bound > 0 ? ProcessSet(0, bound) : ProcessSet(), nullptr);
    QString text = given.first();
    int position = text.size();
    if (validator.validate(text, position) == QValidator::Invalid) {
        m_parser->setError(tr("value '%1' for %2 is invalid.\nThe ranks should be separated by commas. Intervals are "
                              "accepted. Example: 5,6-10")
                               .arg(given.first(), option));
        return;
    }
    validator.normalize(text);
    m_selectRanks = text;
    if (m_selectRanks.isEmpty())
        m_parser->setError(tr("value '%1' for %2 is incorrect.\n").arg(given.first(), option));
}

void OrqAndQuilletCommonArgs::processArguments()
{
    processMetricLists(EnableMetrics, m_enabledMetrics);
    processMetricLists(DisableMetrics, m_disabledMetrics);
    processTargetHost();
    if (!m_exitRequested)
        processPerfMetrics();
}

void OrqAndQuilletCommonArgs::processMetricLists(const QString &option, QStringList &list)
{
    if (m_parser->isSet(option))
        list = m_parser->values(option).split(QLatin1Char(','));
}

bool OrqAndQuilletCommonArgs::checkMetricConflicts()
{
    const QSet<QString> disabled(m_disabledMetrics.begin(), m_disabledMetrics.end());
    QStringList common;
    // In the order in which they were enabled, each once.
    for (const QString &id : m_enabledMetrics) {
        if (disabled.contains(id) && !common.contains(id))
            common << id;
    }
    if (!common.isEmpty()) {
        m_parser->setError(tr("Common metrics were specified after argument %1 and argument %2: %3")
                               .arg(m_parser->optionText(EnableMetrics), m_parser->optionText(DisableMetrics),
                                    common.join(QLatin1Char(','))));
        return true;
    }
    if (m_parser->isProfileFileGiven() && m_parser->isSet(TargetHost)) {
        m_parser->setError(tr("Cannot specify %1 when opening a .orq file that has already been generated")
                               .arg(m_parser->optionText(TargetHost)));
        return true;
    }
    return false;
}

QList<PmuTargetCpu> OrqAndQuilletCommonArgs::targetHostFiles()
{
    // The target host and the perf metrics both need the records: one answer
    // serves both steps.
    if (m_targets)
        return *m_targets;
    Portal *portal = Portal::instance();
    PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
    const Maybe<PmuProbeResult> answer = utils ? utils->getPmuProbes() : Maybe<PmuProbeResult>();
    if (!answer.isValid()) {
        m_parser->setError(tr("Unable retrive list of target host files : connection to the remote server lost"));
        return {};
    }
    if (!answer.value().error.isEmpty())
        m_parser->setError(answer.value().error);
    m_targets = answer.value().targets;
    return *m_targets;
}

QStringList OrqAndQuilletCommonArgs::targetHostLines(const QList<PmuTargetCpu> &targets) const
{
    QStringList lines;
    for (const PmuTargetCpu &target : targets) {
        QString name = catalogueCpuName(target.cpuId);
        if (name.isEmpty())
            name = tr("not supported");
        QString line = QStringLiteral("%1 %2 e.g. %3")
                           .arg(target.cpuId.leftJustified(25), QStringLiteral("(%1)").arg(name).leftJustified(20),
                                target.hostName);
        if (m_parser->isVerbose())
            line += QStringLiteral(" \t(%1)").arg(target.probeFile);
        lines << line;
    }
    return lines;
}

QString OrqAndQuilletCommonArgs::targetHostHelp(const QList<PmuTargetCpu> &targets) const
{
    const QStringList lines = targetHostLines(targets);
    const QString known =
        lines.isEmpty() ? QString()
                        : QStringLiteral("Known targets are:\n\n    %2\n\n").arg(lines.join(QStringLiteral("\n    ")));
    return tr("Use --%1 to specify the type of target host CPU you intend your program\nto be run on. You must have "
              "previously run the 'corveth-probe' utility on\none such machine and installed the generated probe "
              "file. --%1 accepts\neither a CPU id or hostname from those listed below (if any). --%1 can\nbe "
              "omitted if there is exactly one probe file installed.\n\n%2%3")
        .arg(TargetHost, known, probeRegistrationHelp());
}

QString OrqAndQuilletCommonArgs::probeRegistrationHelp()
{
    return tr("New host CPU types can be registered by running the 'corveth-probe' utility on\nthe host in question. "
              "Assuming your home directory is writable you can register\nthe current host with:\n\n    "
              "%1/corveth-probe --install=user\n\nTo install for all users (assuming Corveth installation directory "
              "is writable)\n\n    %1/corveth-probe --install=global\n\nAlternatively you can run the "
              "'corveth-probe' utility without arguments and\ncopy the output file to its appropriate location "
              "manually.\n\n")
        .arg(ProductPaths::instance()->binDirectory());
}

void OrqAndQuilletCommonArgs::processTargetHost()
{
    const QString fromEnvironment = envString(envSwitchName("TARGET_HOST"));
    const bool optionGiven = m_parser->isSet(TargetHost);
    const bool listing = m_parser->isSet(ListTargetHosts);
    QString wanted;
    if (optionGiven)
        wanted = m_parser->value(TargetHost);
    else if (!fromEnvironment.isEmpty() || listing)
        wanted = fromEnvironment;
    else
        return;

    const QList<PmuTargetCpu> targets = targetHostFiles();
    if (wanted == QLatin1String("avail") || wanted == QLatin1String("list") || listing) {
        const QStringList lines = targetHostLines(targets);
        if (lines.isEmpty())
            writeToStandardOutput(tr("No host type probe files have been detected.\n\n") + probeRegistrationHelp()
                                  + QLatin1Char('\n'));
        else
            writeToStandardOutput(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        m_exitRequested = true;
        return;
    }
    if (wanted == QLatin1String("help")) {
        writeToStandardOutput(targetHostHelp(targets));
        m_exitRequested = true;
        return;
    }
    if (wanted.isEmpty()) {
        writeToStandardError(targetHostHelp(targets));
        m_exitRequested = true;
        return;
    }
    for (const PmuTargetCpu &target : targets) {
        if (wanted == target.cpuId || target.hostName.contains(wanted, Qt::CaseSensitive)
            || wanted == catalogueCpuName(target.cpuId)) {
            m_targetHostCpuId = target.cpuId;
            m_targetHostProbeFile = target.probeFile;
            return;
        }
    }
    QString text = QStringLiteral("Target host '") + wanted + QStringLiteral("' ");
    if (!optionGiven && wanted == fromEnvironment)
        text += QStringLiteral("(from MORVANE__TARGET_HOST environment variable) ");
    text += QStringLiteral("is not recognised.\n") + targetHostHelp(targets);
    writeToStandardError(text);
    m_exitRequested = true;
}

void OrqAndQuilletCommonArgs::processPerfMetrics()
{
    if (!m_parser->isSet(PerfMetrics))
        return;
    const QString value = m_parser->value(PerfMetrics);
    if (value.isEmpty()) {
        m_parser->setError(tr("missing value for '%1'\n").arg(m_parser->optionText(PerfMetrics)));
        return;
    }

    const QList<PmuTargetCpu> targets = targetHostFiles();
    if (m_targetHostCpuId.isEmpty() && targets.size() == 1) {
        m_targetHostCpuId = targets.first().cpuId;
        m_targetHostProbeFile = targets.first().probeFile;
    }

    CpuMetricConfig specification{QDir(pmuEventsCatalogueDirectory())};
    specification.setTargetHost(m_targetHostCpuId, findPmuTargetCpu(targets, m_targetHostProbeFile));

    Portal *portal = Portal::instance();
    bool parsed = false;
    if (portal && portal->getFileInfo(value).exists) {
        QString text;
        QString error;
        if (portal->readTextFile(value, text, &error) != 0) {
            m_parser->setError(tr("Unable to open file '%1' : %2").arg(value, error));
            return;
        }
        parsed = specification.setSpecification(text, value);
    } else {
        parsed = specification.setSpecification(value, QString());
    }

    if (!parsed || !specification.errorText().isEmpty()) {
        if (specification.targetCpuId().isEmpty() && specification.needsTargetHost())
            writeToStandardError(targetHostHelp(targets));
        else
            writeToStandardError(specification.errorText() + QLatin1Char('\n'));
        m_exitRequested = true;
        return;
    }
    if (specification.isInformationRequest()) {
        const MorvaneTool *tool = MorvaneTool::current();
        QString help = specification.informationText(MorvaneTool::currentProductName(),
                                                     tool ? tool->commandName() : QString());
        if (!help.endsWith(QLatin1Char('\n')))
            help += QLatin1Char('\n');
        writeToStandardOutput(help);
        m_exitRequested = true;
    }
}
