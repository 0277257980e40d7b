/*
 * Gives the answer its element name through the base class and does nothing more: reading leaves
 * the reader where it stands, merging touches neither side, and both report success.
 */
#include "profiler/data/sendhistogramsresponse.h"

SendHistogramsResponse::SendHistogramsResponse()
    : ResponseAdaptor(QStringLiteral("orq"), QStringLiteral("orq_send_histograms_response"))
{
    setMergeAllRequired(true);
}

SendHistogramsResponse::~SendHistogramsResponse() = default;

bool SendHistogramsResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    Q_UNUSED(reader);
    Q_UNUSED(errorText);
    return true;
}

bool SendHistogramsResponse::mergeTyped(const Command *command, SendHistogramsResponse *other)
{
    Q_UNUSED(command);
    Q_UNUSED(other);
    return true;
}
