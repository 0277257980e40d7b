/*
 * Supplies neutral answers to what the model asks of the rest of the program, and builds the
 * commands that add breakpoints and watchpoints. Callers go through instance(), which yields the
 * installed object or, when there is none, a built-in default whose log and feature calls do
 * nothing. The installed object and the watch builder are two separate file-wide settings, so
 * replacing one leaves the other alone.
 */
#include "debugger/model/modelhooks.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include "debugger/model/extendedloginformation.h"

#include "config/interactivetoolargparser.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "protocol/commands/command.h"
#include "common/sourcelanguage.h"
#include "config/kyrconfig.h"
#include "libs/util/pathstring.h"
#include "portal/portal.h"
#include "portal/remotefileinfo.h"

namespace {

ModelHooks *s_installed = nullptr;
ModelHooks::WatchAddBuilder s_watchAddBuilder = nullptr;

} // namespace

SessionExceptionHandler::~SessionExceptionHandler() = default;

ModelHooks::~ModelHooks()
{
    // Only the installed object clears the pointer: when a second object has replaced a first,
    // deleting the first leaves the second in place. After the installed one goes, instance()
    // falls back to the defaults.
    if (s_installed == this)
        s_installed = nullptr;
}

void ModelHooks::logEvent(int, const QString &, const ProcessSet &) {}

void ModelHooks::logTracepointEvent(int kind, const QString &text, const ProcessSet &ranks, const QString &,
                                    const QString &, int, int)
{
    logEvent(kind, text, ranks);
}

QString ModelHooks::processesTerm(bool plural) const
{
    return plural ? QStringLiteral("processes") : QStringLiteral("process");
}

QString ModelHooks::describeProcessSet(const ProcessSet &set, int) const
{
    // One process takes the singular, none or several take the plural. The int parameter has no
    // effect here, so the text is as long as toString() makes it.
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

void ModelHooks::resetDebuggerFeatures()
{
}

void ModelHooks::leaveCoreMode()
{
}

bool ModelHooks::isOffline() const
{
    return false;
}

bool ModelHooks::isOnce() const
{
    // Another kind of parser, or none at all, makes the cast yield null and the answer false.
    auto *parser = dynamic_cast<InteractiveToolArgParser *>(ArgParser::instance());
    return parser && parser->isOnce();
}

void ModelHooks::autoAnswerBox(QMessageBox *box, int answer, int ms) const
{
    if (!box || !isOffline())
        return;
    // The box is also the context of the timer, so if it is destroyed before the time is up, the
    // lambda does not run on a dead pointer. Without a button for the answer, the box is closed
    // with the answer as its result code.
    QTimer::singleShot(ms, box, [box, answer] {
        if (QAbstractButton *button = box->button(QMessageBox::StandardButton(answer)))
            button->click();
        else
            box->done(answer);
    });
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
    // Callers must be ready for null: here no handler exists.
    return nullptr;
}

TaskProgress *ModelHooks::startBackgroundTask(int, const QString &, const QVariantMap &, const QString &,
                                                const QString &, QObject *, const char *)
{
    return nullptr;
}

namespace {

// For a CUDA session: the directory of the file with its links resolved,
// then as written, when the two differ; the debugger then finds the file
// under either name. Empty otherwise.
QStringList breakpointSubstitutePath(const QString &file)
{
    const KyrConfig *config = KyrConfig::instance();
    // The cheap tests come first, so that the portal is asked for file information only in a CUDA
    // session with a file name.
    if (file.isEmpty() || !config || !config->isCudaActive())
        return QStringList();
    Portal *portal = Portal::instance();
    if (!portal)
        return QStringList();
    const RemoteFileInfo info = portal->getFileInfo(PathString::cleanPath(file));
    // For /link/p resolving to /data/p the list is /data/p, /link/p; for a path free of links both
    // are equal and the list stays empty.
    if (info.isRelative || info.canonicalPath.isEmpty() || info.canonicalPath == info.path)
        return QStringList();
    return QStringList{info.canonicalPath, info.path};
}

} // namespace

Command ModelHooks::breakpointAddCommand(const SimpleBreakpoint &breakpoint, Action *action) const
{
    const bool tracepoint = breakpoint.type() == SimpleBreakpoint::TracepointType;
    Command command(tracepoint ? QStringLiteral("add tracepoint") : QStringLiteral("add breakpoint"),
                    QStringLiteral("debugger"), action);
    command.setResponseRequired(true);
    command.setArgument(QStringLiteral("id"), breakpoint.id());
    command.setArgument(QStringLiteral("file"), breakpoint.fileName());
    const QStringList substitutePath = breakpointSubstitutePath(breakpoint.fileName());
    if (!substitutePath.isEmpty())
        command.setArgument(QStringLiteral("substitute-path"), substitutePath);
    // The function the user set, not one the backend resolved.
    const QString function = breakpoint.SimpleBreakpoint::function();
    // A function name wins over the line: with both set, only the function is sent.
    if (!function.isEmpty())
        command.setArgument(QStringLiteral("function"), function);
    else
        command.setArgument(QStringLiteral("line"), breakpoint.line());
    command.setArgument(QStringLiteral("condition"), breakpoint.condition());
    command.setArgument(QStringLiteral("pending"),
                        breakpoint.isPending() ? QStringLiteral("yes") : QStringLiteral("no"));
    command.setArgument(QStringLiteral("language"), languageName(breakpoint.language()));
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
    // An installed builder makes the whole command; the arguments below are then not added to it.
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
    return ExtendedLogInformation();
}

ModelHooks *ModelHooks::instance()
{
    // Built on first use, so the result is never null. Fetch it anew for each use, since install
    // and the destructor change which object is current.
    static ModelHooks defaults;
    return s_installed ? s_installed : &defaults;
}

void ModelHooks::install(ModelHooks *hooks)
{
    // The pointer is not owned, so the object must outlive its use; null brings the defaults back.
    // The object installed before is not remembered.
    s_installed = hooks;
}
