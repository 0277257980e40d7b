/*
 * Answers for the profiler what the rest of the program asks of a tool: its names, help pages,
 * icon and colour, mostly as fixed values. It also makes the tool's own objects, namely the main
 * GUI, the screenshots and the argument parser. The parser from createArgParser() can then go to
 * setupOfflineLogs(), which decides from it whether the run is unattended.
 */
#include "profiler/gui/profilertool.h"

#include "common/productpaths.h"
#include "common/texthelpers.h"
#include "gui/maingui.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/gui/screenshots/orqscreenshots.h"
#include "gui/offlinelog.h"
#include "gui/offlinesupport.h"
#include "profiler/orqargparser.h"

#include <QDir>

#include <cstdio>

// Made on the first call and held by a static pointer, so program exit does not run its destructor
// by itself.
ProfilerTool *ProfilerTool::instance()
{
    static ProfilerTool *tool = nullptr;
    if (!tool)
        tool = new ProfilerTool;
    return tool;
}

ProfilerTool::ProfilerTool() : m_icon(QStringLiteral("morvane-orq"))
{
}

ProfilerTool::~ProfilerTool() = default;

// The comparison is exact and case-sensitive: "orq" is accepted, "Orq" is not.
bool ProfilerTool::acceptsName(const QString &name) const
{
    return name == QLatin1String("profiler") || name == QLatin1String("prof") || name == QLatin1String("orq");
}

void ProfilerTool::reportUsageError(const QString &message)
{
    // The finished text is an argument of "%s", not the format itself, so a percent sign in the
    // message is printed as it stands.
    qCritical("%s", tr("%1\n\nType orq --help for more information.").arg(message).toLocal8Bit().constData());
}

void ProfilerTool::printVersionInformation()
{
    writeToStandardOutput(MainGUI::versionInformation(true, nullptr) + QLatin1Char('\n'));
}

void ProfilerTool::printHelp()
{
    QString text = versionBanner();
    // Without a parser the help is just the version banner.
    if (ArgParser *parser = ArgParser::instance())
        text += parser->helpText();
    writeToStandardOutput(text);
}

QString ProfilerTool::toolName() const
{
    return QStringLiteral("orq");
}

QString ProfilerTool::productName() const
{
    return tr("Tavik Orq");
}

QString ProfilerTool::shortProductName() const
{
    return tr("Orq");
}

QString ProfilerTool::helpCollectionFile() const
{
    return QStringLiteral("kyrhelp.qhc");
}

QString ProfilerTool::userGuidePage() const
{
    return QStringLiteral("orq/index.html#orq-user-guide");
}

QString ProfilerTool::commandName() const
{
    return QStringLiteral("orq");
}

QIcon ProfilerTool::icon()
{
    return m_icon.icon();
}

QString ProfilerTool::supportName() const
{
    return QStringLiteral("orq");
}

QPixmap ProfilerTool::pixmap() const
{
    // Loaded from disk on each call; a missing file gives a null pixmap.
    return QPixmap(QDir(ProductPaths::instance()->iconsDirectory()).filePath(QStringLiteral("32x32/morvane-orq.png")));
}

QString ProfilerTool::startPageHelpPage() const
{
    return QStringLiteral("orq/get_started_orq/profile_a_program.html#profile-a-program");
}

QString ProfilerTool::verb() const
{
    return tr("profile");
}

QString ProfilerTool::activityName(bool capitalised) const
{
    return capitalised ? tr("Profiling") : tr("profiling");
}

QString ProfilerTool::offlineOptionHelp() const
{
    return tr("print extra information before and after an offline job");
}

bool ProfilerTool::isProfiler() const
{
    return true;
}

QColor ProfilerTool::colour() const
{
    return QColor(0, 161, 75, 255);
}

MainGUI *ProfilerTool::createMainGUI(QMainWindow *window, ArgParser *parser)
{
    return new OrqMainGUI(window, parser);
}

Screenshots *ProfilerTool::createScreenshots(QObject *owner, MainGUI *mainGUI, QObject *extra)
{
    // The cast gives null for a GUI that is not an OrqMainGUI, and that null is passed on.
    return new OrqScreenshots(owner, qobject_cast<OrqMainGUI *>(mainGUI), extra);
}

// The parser is returned with postProcess() already run, so the caller need not call it.
ArgParser *ProfilerTool::createArgParser(const QStringList &arguments, int mode)
{
    auto *parser = new OrqArgParser(arguments, mode);
    parser->postProcess();
    return parser;
}

// Returns whether the run is unattended; a null parser counts as interactive and adds no logs.
// Each unattended call adds a new pair, so call it once per run.
bool ProfilerTool::setupOfflineLogs(ArgParser *parser)
{
    const bool unattended = parser && !parser->isInteractive();
    if (unattended) {
        OfflineSupport *support = OfflineSupport::instance();
        support->addLog(new CmdlineOfflineLog);
        support->addLog(new OfflineOutputLog);
    }
    return unattended;
}
