#include "protocol/replies/initstartedresponse.h"

#include "common/productversion.h"
#include "protocol/replies/responsecreators.h"

#include <QXmlStreamWriter>

KYR_REGISTER_RESPONSE("init started", InitStartedResponse)

InitStartedResponse::InitStartedResponse()
    : Response(QStringLiteral("init started")), m_backendVersion(versionWithProtocol(BackendProtocol))
{
    setCount(1);
}

InitStartedResponse::~InitStartedResponse() = default;

void InitStartedResponse::readAttributes(const QString &elementName, const SaxAttributes &attributes)
{
    if (elementName != QLatin1String("response"))
        return;
    bool ok = false;
    const int pid = attributes.value(QStringLiteral("targetpid")).toInt(&ok, 10);
    m_targetPid = ok ? pid : 0;
    const QString version = attributes.value(QStringLiteral("backend_version"));
    m_backendVersion = version.isNull() ? QString(QLatin1String("")) : version;
}

bool InitStartedResponse::merge(const Command *, Response *other)
{
    auto *started = dynamic_cast<InitStartedResponse *>(other);
    if (!started || started->m_backendVersion != m_backendVersion)
        return false;
    if (started->m_targetPid != m_targetPid)
        m_targetPid = 0;
    setPath(QString());
    started->setPath(QString());
    mergeFrom(*started);
    return true;
}

void InitStartedResponse::writeBody(QXmlStreamWriter &writer) const
{
    if (m_targetPid != 0)
        writer.writeAttribute(QStringLiteral("targetpid"), QString::number(m_targetPid));
    writer.writeAttribute(QStringLiteral("backend_version"), m_backendVersion);
}
