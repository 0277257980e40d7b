/*
 * Registers the options of the interactive tools, turns their joined values into lists and rejects
 * combinations that cannot work together. validate has to follow apply, since it reads the plug-in
 * list that apply fills. It returns true when an error was found and stops at the first one, so a
 * user sees one conflict at a time.
 */
#include "config/interactivetoolargparser.h"

#include "config/morvanetool.h"

InteractiveToolArgParser::InteractiveToolArgParser(const QStringList &arguments, int mode, QObject *parent)
    : ArgParser(arguments, mode, parent)
{
    const QString shortProduct = MorvaneTool::currentShortProductName();

    addFlag(1, QStringLiteral("config"),
            tr("Deprecated. See %0 and %1")
                .arg(dashedName(QStringLiteral("system-config")))
                .arg(dashedName(QStringLiteral("user-config"))),
            2, 0);
    addFlag(1, QStringLiteral("connect"), tr("Reverse Connect (launch as a server and wait for the GUI to connect)"),
            1, 0);
    addFlag(1, QStringLiteral("once"),
            tr("disable new sessions (implies %0%1)").arg(QStringLiteral("--")).arg(QStringLiteral("start")), 1, 0);
    addOption(1, QStringLiteral("plugins"), QStringLiteral("NAME1[,NAME2,...]"), tr("enable the named plugins"), 2,
              0);
    addFlagWithAliases(1, QStringLiteral("no-queue"), {QStringLiteral("noqueue")},
                       tr("disable the queue for this run of %0").arg(shortProduct), 1, 0);
    addFlag(1, QStringLiteral("queue"), tr("force %0 to use the queue for this run").arg(shortProduct), 1, 0);
    addFlagWithAliases(1, QStringLiteral("silent"), {QStringLiteral("s")},
                       tr("don't write unnecessary output to the command line"), 1, 0);
    addOption(1, QStringLiteral("source-dirs"), QStringLiteral("PATH1[:PATH2]..."),
              tr("search for source files in these directories"), 2, 0);
    addFlag(1, QStringLiteral("start"), tr("run program immediately"), 1, 0);
}

InteractiveToolArgParser::~InteractiveToolArgParser() = default;

// Records the error without testing anything; the caller has to find the conflict first.
void InteractiveToolArgParser::checkReverseConnectConflict(const QString &name, bool echoAsTyped)
{
    setError(tr("%1 cannot be specified when using %2 (Reverse Connect)")
                 .arg(echoAsTyped ? optionText(name) : name, optionText(QStringLiteral("connect"))));
}

void InteractiveToolArgParser::keepSourceDirectories(const InteractiveToolArgParser *before)
{
    // A null predecessor, or one without directories, leaves this parser's own value alone.
    const QStringList directories = before ? before->sourceDirectories() : QStringList();
    if (!directories.isEmpty())
        setValueList(QStringLiteral("source-dirs"), directories);
}

void InteractiveToolArgParser::apply()
{
    ArgParser::apply();

    // The option may be repeated: a,b and then c give a, b, c, and the empty part in a,,b is
    // dropped. The names are appended, so a second apply would list them twice.
    for (const QString &value : valueList(QStringLiteral("plugins")))
        m_plugins += value.split(QLatin1Char(','), Qt::SkipEmptyParts);

    const QString sourceDirs = QStringLiteral("source-dirs");
    // The split list replaces the joined values, so /a:/b and /c are then read back as /a, /b, /c.
    // With remote set the values stay as typed.
    if (!isSet(QStringLiteral("remote")) && isSet(sourceDirs)) {
        QStringList directories;
        for (const QString &value : valueList(sourceDirs))
            directories += value.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        setValueList(sourceDirs, directories);
    }
}

bool InteractiveToolArgParser::validate()
{
    if (ArgParser::validate())
        return true;

    if (isConnectRequested()) {
        // The order of the tests decides which option the message names: with queue and list-mpis
        // both given it is queue.
        const char *conflict = nullptr;
        if (isQueue())
            conflict = "queue";
        else if (isNoQueue())
            conflict = "no-queue";
        else if (isCleanConfig())
            conflict = "clean-config";
        else if (isAutoConfig())
            conflict = "autoconfig";
        else if (!userConfigFile().isEmpty())
            conflict = "user-config";
        else if (isListMetrics())
            conflict = "list-metrics";
        else if (isListMpis())
            conflict = "list-mpis";
        if (conflict) {
            checkReverseConnectConflict(QLatin1String(conflict), true);
            return true;
        }
    }

    if (isExpressLaunch()) {
        const char *conflict = nullptr;
        if (isOnce())
            conflict = "once";
        else if (!m_plugins.isEmpty())
            conflict = "plugins";
        else if (isQueue())
            conflict = "queue";
        if (conflict) {
            reportExpressLaunchConflict(QLatin1String(conflict));
            return true;
        }
    }

    if (isQueue() && isNoQueue()) {
        checkExclusive(QStringLiteral("queue"), QStringLiteral("no-queue"));
        return true;
    }
    return false;
}

void InteractiveToolArgParser::finish()
{
    ArgParser::finish();
}

QString InteractiveToolArgParser::nodesOptionMessage(const QString &) const
{
    const QString nodes = optionText(QStringLiteral("nodes"));
    // Both wordings reject the nodes option. With no-queue given the message names that clash,
    // because advice to add queue would only lead to the queue and no-queue conflict in validate.
    if (isNoQueue())
        return tr("%1 can not be specified with %2").arg(nodes, optionText(QStringLiteral("no-queue")));
    return tr("%1 can only be specified with %2").arg(nodes, optionText(QStringLiteral("queue")));
}

#include "moc_interactivetoolargparser.cpp"
