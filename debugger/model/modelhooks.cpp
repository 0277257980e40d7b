#include "debugger/model/modelhooks.h"

namespace {

ModelHooks *s_installed = nullptr;

} // namespace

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

bool ModelHooks::isOffline() const
{
    return false;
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
