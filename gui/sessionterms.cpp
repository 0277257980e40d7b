#include "gui/sessionterms.h"

namespace {

SessionTerms::Function s_sessionTermsFunction = nullptr;

QString generalSessionTerm(SessionTerms::Kind kind, bool capitalised)
{
    switch (kind) {
    case SessionTerms::Group:
        return capitalised ? QStringLiteral("Process group") : QStringLiteral("process group");
    case SessionTerms::Process:
        return capitalised ? QStringLiteral("Process") : QStringLiteral("process");
    case SessionTerms::Thread:
        return capitalised ? QStringLiteral("Thread") : QStringLiteral("thread");
    }
    return QString();
}

} // namespace

namespace SessionTerms {

void install(Function function)
{
    s_sessionTermsFunction = function;
}

QString singular(Kind kind, bool capitalised)
{
    QString word;
    if (s_sessionTermsFunction)
        word = s_sessionTermsFunction(kind, capitalised);
    return word.isEmpty() ? generalSessionTerm(kind, capitalised) : word;
}

} // namespace SessionTerms
