#include "debugger/model/modelhooks.h"

#include "config/interactivetoolargparser.h"

namespace {

ModelHooks *s_installed = nullptr;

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
