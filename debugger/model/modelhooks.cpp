#include "debugger/model/modelhooks.h"

#include "config/interactivetoolargparser.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "protocol/commands/command.h"

namespace {

ModelHooks *s_installed = nullptr;
ModelHooks::WatchAddBuilder s_watchAddBuilder = nullptr;

} // namespace

SessionExceptionHandler::~SessionExceptionHandler() = default;

ModelHooks::~ModelHooks()
{
    if (s_installed == this)
        s_installed = nullptr;
}

void ModelHooks::logEvent(int, const QString &, const ProcessSet &) {}

QString ModelHooks::processesTerm(bool plural) const
{
    return plural ? QStringLiteral("processes") : QStringLiteral("process");
}

QString ModelHooks::describeProcessSet(const ProcessSet &set, int) const
{
    return QStringLiteral("%1 %2").arg(processesTerm(set.size() != 1), set.toString());
}

QString ModelHooks::groupsTerm() const
{
    return QStringLiteral("process group");
}

int ModelHooks::focusMode() const
{
    return 0;
}

void ModelHooks::debuggerFeatureMissing(const QString &feature)
{
    Q_UNUSED(feature)
}

bool ModelHooks::isOffline() const
{
    return false;
}

bool ModelHooks::isOnce() const
{
    auto *parser = dynamic_cast<InteractiveToolArgParser *>(ArgParser::instance());
    return parser && parser->isOnce();
}

bool ModelHooks::isAutoActionEnabled(const QString &) const
{
    return isOffline();
}

QWidget *ModelHooks::mainWindow() const
{
    return nullptr;
}

std::shared_ptr<SessionExceptionHandler> ModelHooks::stringExceptionHandler(QObject *)
{
    return nullptr;
}

ProgressObject *ModelHooks::startBackgroundTask(int, const QString &, const QVariantMap &, const QString &,
                                                const QString &, QObject *, const char *)
{
    return nullptr;
}

Command ModelHooks::breakpointAddCommand(const SimpleBreakpoint &breakpoint, Action *action) const
{
    const bool tracepoint = breakpoint.type() == SimpleBreakpoint::TracepointType;
    Command command(tracepoint ? QStringLiteral("add tracepoint") : QStringLiteral("add breakpoint"),
                    QStringLiteral("debugger"), action);
    command.setResponseRequired(true);
    command.setArgument(QStringLiteral("id"), breakpoint.id());
    command.setArgument(QStringLiteral("file"), breakpoint.fileName());
    // The function the user set, not one the backend resolved.
    const QString function = breakpoint.SimpleBreakpoint::function();
    if (!function.isEmpty())
        command.setArgument(QStringLiteral("function"), function);
    else
        command.setArgument(QStringLiteral("line"), breakpoint.line());
    command.setArgument(QStringLiteral("condition"), breakpoint.condition());
    command.setArgument(QStringLiteral("pending"),
                        breakpoint.isPending() ? QStringLiteral("yes") : QStringLiteral("no"));
    command.setArgument(QStringLiteral("language"), breakpoint.language());
    if (tracepoint)
        command.setArgument(QStringLiteral("variables"), breakpoint.variables());
    command.setArgument(QStringLiteral("startAfter"), breakpoint.startAfter());
    command.setArgument(QStringLiteral("triggerEvery"), breakpoint.triggerEvery());
    command.setArgument(QStringLiteral("stopAfter"), breakpoint.stopAfter());
    return command;
}

void ModelHooks::installWatchAddBuilder(WatchAddBuilder builder)
{
    s_watchAddBuilder = builder;
}

Command ModelHooks::watchAddCommand(const Breakpoint &watchpoint) const
{
    if (s_watchAddBuilder)
        return s_watchAddBuilder(watchpoint, nullptr);
    Command command(QStringLiteral("add watch"), QStringLiteral("debugger"));
    command.setResponseRequired(true);
    command.setArgument(QStringLiteral("id"), watchpoint.id());
    command.setArgument(QStringLiteral("expression"), watchpoint.expression());
    command.setArgument(QStringLiteral("language"), watchpoint.language());
    command.setArgument(QStringLiteral("type"), watchpoint.isHardware() ? QStringLiteral("hardware")
                                                                         : QStringLiteral("software"));
    command.setArgument(QStringLiteral("pin"), watchpoint.isPinned());
    command.setArgument(QStringLiteral("condition"), watchpoint.condition());
    return command;
}

QDomDocument ModelHooks::extendedLogInformation() const
{
    QDomDocument document;
    document.appendChild(document.createElement(QStringLiteral("extended_log_information")));
    return document;
}

ModelHooks *ModelHooks::instance()
{
    static ModelHooks defaults;
    return s_installed ? s_installed : &defaults;
}

void ModelHooks::install(ModelHooks *hooks)
{
    s_installed = hooks;
}
