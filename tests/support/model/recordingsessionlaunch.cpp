/*
 * Records the quick restart's reset in `requests`, shows it to onRequest and then hands it to the
 * base class. install() registers the class by service name, and last() gives a test the object
 * made from it.
 */
#include "recordingsessionlaunch.h"

#include "portal/serviceregistry.h"

namespace {

RecordingSessionLaunchImpl *s_last = nullptr;

} // namespace

RecordingSessionLaunchImpl::RecordingSessionLaunchImpl()
{
    s_last = this;
}

RecordingSessionLaunchImpl::~RecordingSessionLaunchImpl()
{
    // An older object that goes after a newer one was made must leave the newer one's pointer
    // alone.
    if (s_last == this)
        s_last = nullptr;
}

void RecordingSessionLaunchImpl::install()
{
    ServiceRegistry::add<RecordingSessionLaunchImpl>(QStringLiteral("launch::internal::SessionLaunchImpl"));
}

RecordingSessionLaunchImpl *RecordingSessionLaunchImpl::last()
{
    return s_last;
}

void RecordingSessionLaunchImpl::resetQuickRestart()
{
    record(QStringLiteral("resetQuickRestart"));
    SessionLaunchImpl::resetQuickRestart();
}

void RecordingSessionLaunchImpl::record(const QString &request)
{
    requests << request;
    if (onRequest)
        onRequest(request);
}

#include "moc_recordingsessionlaunch.cpp"
