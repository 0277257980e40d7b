#pragma once

// The base shared by every far-side launch component: the session's launch
// context, short-hand access to the launch state it holds, one way to
// report an error to the front end and one switchable debug trace. It is
// not a QObject; components that are Qt objects derive from QObject first.

#include "portal/systeminfo.h"

class ExceptionBase;
class LaunchConfig;

namespace launch {
namespace internal {

class LaunchContextImpl;
class LaunchHandler;
class MPIVersion;
class SessionDetails;

class LaunchPart
{
public:
    LaunchPart() = default;
    explicit LaunchPart(LaunchContextImpl *context) : m_context(context) {}
    // Deletes the context when this part owns it.
    virtual ~LaunchPart();

    LaunchPart(const LaunchPart &) = delete;
    LaunchPart &operator=(const LaunchPart &) = delete;

    virtual void setContext(LaunchContextImpl *context) { m_context = context; }
    void takeContextOwnership() { m_ownsContext = true; }

    // The accessors answer null (or an empty description) without a context.
    LaunchContextImpl *context() const { return m_context; }
    LaunchConfig *config() const;
    LaunchConfig *pureConfig() const;
    LaunchHandler *launchHandler() const;
    MPIVersion *mpiVersion() const;
    SystemInfo systemInfo() const;
    SessionDetails *sessionDirectories() const;

    // Hands the heap-allocated error over: a copy goes to the context with
    // `trace` (5801 when 0) as its outer code, then the error is deleted.
    // Without a context the error is logged as a warning.
    void reportException(ExceptionBase *exception, int trace = 0) const;

    // printf-style trace, written only while DEBUG_LAUNCH (or a general
    // debug switch) is on; nothing is formatted otherwise.
    static void launchDebug(const char *format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;
    static bool launchDebugEnabled();

private:
    LaunchContextImpl *m_context = nullptr;
    bool m_ownsContext = false;
};

} // namespace internal
} // namespace launch
