/*
 * Forwards the session's exception calls to a handler object that it watches but does not own.
 * forHandler() checks the object once and wraps it; after that, each call looks the interface up
 * again through handler(), so a handler destroyed in the meantime gives empty or false answers
 * instead of a dangling pointer.
 */
#include "common/errors/stringexceptionhandleraccess.h"

StringExceptionHandlerAccess::StringExceptionHandlerAccess(QObject *handler) : m_object(handler) {}

std::shared_ptr<SessionExceptionHandler> StringExceptionHandlerAccess::forHandler(QObject *handler)
{
    if (!qobject_cast<StringExceptionHandlerInterface *>(handler))
        return nullptr;
    // The constructor is private, so std::make_shared could not reach it and the object is created
    // with new.
    return std::shared_ptr<SessionExceptionHandler>(new StringExceptionHandlerAccess(handler));
}

StringExceptionHandlerInterface *StringExceptionHandlerAccess::handler() const
{
    // The QPointer turns null when the object is destroyed, and qobject_cast of null gives null.
    return qobject_cast<StringExceptionHandlerInterface *>(m_object.data());
}

QString StringExceptionHandlerAccess::typeText() const
{
    return handler() ? handler()->typeText() : QString();
}

QString StringExceptionHandlerAccess::message() const
{
    return handler() ? handler()->message() : QString();
}

QString StringExceptionHandlerAccess::details() const
{
    return handler() ? handler()->details() : QString();
}

ProcessRankSet StringExceptionHandlerAccess::processes() const
{
    return handler() ? handler()->processes() : ProcessRankSet();
}

void StringExceptionHandlerAccess::handleException(Exception *e)
{
    // With the handler gone the exception is not passed on, and the caller gets no sign of it.
    if (handler())
        handler()->handleException(e);
}

bool StringExceptionHandlerAccess::isReportPriorityCode(int code) const
{
    return handler() && handler()->isReportPriorityCode(code);
}

bool StringExceptionHandlerAccess::isCriticalCode(int code) const
{
    return handler() && handler()->isCriticalCode(code);
}

QList<int> StringExceptionHandlerAccess::primaryCriticalCodes() const
{
    return handler() ? handler()->primaryCriticalCodes() : QList<int>();
}

QList<int> StringExceptionHandlerAccess::secondaryCriticalCodes() const
{
    return handler() ? handler()->secondaryCriticalCodes() : QList<int>();
}

QList<int> StringExceptionHandlerAccess::reportPriorityCodes() const
{
    return handler() ? handler()->reportPriorityCodes() : QList<int>();
}
