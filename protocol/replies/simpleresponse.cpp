/*
 * Looks attributes up on first demand and keeps them, with a null string standing for "not found
 * yet".
 */
#include "protocol/replies/simpleresponse.h"

SimpleResponse::SimpleResponse(const QString &text)
    : SimpleXML(text, QStringLiteral("response"))
{
}

QString SimpleResponse::name() const
{
    if (m_name.isNull())
        m_name = attribute(QStringLiteral("name"));
    return m_name;
}

QString SimpleResponse::responseNamespace() const
{
    if (m_namespace.isNull())
        m_namespace = attribute(QStringLiteral("rns"));
    return m_namespace;
}
