/*
 * Answers a caller's questions about the debugger and builds the objects specific to it, handing
 * them out through base-class pointers so that callers need not know the concrete classes. Version
 * and help text go to standard output, while usage errors go through Qt's critical message
 * channel. The parser matters beyond its own factory: the help text draws on the current one, and
 * the one passed in decides whether offline logs are set up.
 */
#include "app/debuggertool.h"

#include "app/kyrargparser.h"
#include "common/productpaths.h"
#include "common/texthelpers.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/kyrscreenshots.h"
#include "gui/maingui.h"
#include "gui/offlinelog.h"
#include "gui/offlinesupport.h"

#include <QDir>

#include <cstdio>

namespace {

DebuggerTool *s_tool = nullptr;

} // namespace

DebuggerTool *DebuggerTool::instance()
{
    // Created on first use without a lock, so the first call must not run on two threads at once.
    if (!s_tool)
        s_tool = new DebuggerTool;
    return s_tool;
}

DebuggerTool::DebuggerTool() : m_icon(QStringLiteral("morvane-kyr"))
{
}

DebuggerTool::~DebuggerTool() = default;

bool DebuggerTool::acceptsName(const QString &name) const
{
    return name == QLatin1String("debugger") || name == QLatin1String("debug") || name == QLatin1String("kyr");
}

QString DebuggerTool::usageErrorText(const QString &message)
{
    return tr("%1\n\nType kyr --help for more information.").arg(message);
}

void DebuggerTool::reportUsageError(const QString &message)
{
    // The text is passed as an argument to "%s", so a percent sign in a user's option is printed
    // and not read as a format.
    qCritical("%s", usageErrorText(message).toLocal8Bit().constData());
}

void DebuggerTool::printVersionInformation()
{
    writeToStandardOutput(MainGUI::versionInformation(true, nullptr) + QLatin1Char('\n'));
}

void DebuggerTool::printHelp()
{
    QString text = versionBanner();
    // Without a parser the help consists of the version banner alone.
    if (ArgParser *parser = ArgParser::instance())
        text += parser->helpText();
    writeToStandardOutput(text);
}

QString DebuggerTool::toolName() const
{
    return QStringLiteral("kyr");
}

QString DebuggerTool::productName() const
{
    return tr("Tavik Kyr");
}

QString DebuggerTool::shortProductName() const
{
    return tr("Kyr");
}

QString DebuggerTool::helpCollectionFile() const
{
    return QStringLiteral("kyrhelp.qhc");
}

QString DebuggerTool::userGuidePage() const
{
    return QStringLiteral("kyr/index.html#kyr-user-guide");
}

QString DebuggerTool::commandName() const
{
    return QStringLiteral("kyr");
}

QIcon DebuggerTool::icon()
{
    return m_icon.icon();
}

QString DebuggerTool::supportName() const
{
    return QStringLiteral("kyr");
}

QPixmap DebuggerTool::pixmap() const
{
    // Loads the file anew on each call; a missing file gives a null pixmap.
    return QPixmap(QDir(ProductPaths::instance()->iconsDirectory()).filePath(QStringLiteral("32x32/morvane-kyr.png")));
}

QString DebuggerTool::startPageHelpPage() const
{
    return QStringLiteral("kyr/get_started_kyr/running_a_program.html#run-a-program");
}

QString DebuggerTool::verb() const
{
    return tr("debug");
}

QString DebuggerTool::activityName(bool capitalised) const
{
    return capitalised ? tr("Debugging") : tr("debugging");
}

QString DebuggerTool::offlineOptionHelp() const
{
    return tr("print extra information before and after an offline job");
}

bool DebuggerTool::isDebugger() const
{
    return true;
}

QColor DebuggerTool::colour() const
{
    return QColor(28, 117, 188, 255);
}

MainGUI *DebuggerTool::createMainGUI(QMainWindow *window, ArgParser *parser)
{
    return new KyrMainGUI(window, parser);
}

Screenshots *DebuggerTool::createScreenshots(QObject *owner, MainGUI *mainGUI, QObject *extra)
{
    // The cast yields null when the main GUI is null or of another class, and that null is passed
    // on.
    return new KyrScreenshots(owner, qobject_cast<KyrMainGUI *>(mainGUI), extra);
}

ArgParser *DebuggerTool::createArgParser(const QStringList &arguments, int mode)
{
    auto *parser = new KyrArgParser(arguments, mode);
    // Runs before the parser is returned, so callers receive it already post-processed.
    parser->postProcess();
    return parser;
}

bool DebuggerTool::setupOfflineLogs(ArgParser *parser)
{
    OfflineSupport *support = OfflineSupport::instance();
    // A null parser counts as interactive: no logs are added and the result is false.
    const bool unattended = parser && !parser->isInteractive();
    if (unattended) {
        // Nothing here checks for earlier logs, so a second unattended call adds another pair.
        support->addLog(new CmdlineOfflineLog);
        support->addLog(new OfflineOutputLog);
    }
    return unattended;
}
