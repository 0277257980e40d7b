/*
 * Gives the answer its element name through the base class; reading consumes nothing from the
 * reader, merging ignores both of its arguments, and neither of the two can report a failure.
 */
#include "profiler/data/sendtorsamptablesresponse.h"

SendTorsampTablesResponse::SendTorsampTablesResponse()
    : ResponseAdaptor(QStringLiteral("orq"), QStringLiteral("orq_send_torsamp_tables_response"))
{
    setMergeAllRequired(true);
}

SendTorsampTablesResponse::~SendTorsampTablesResponse() = default;

bool SendTorsampTablesResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    Q_UNUSED(reader);
    Q_UNUSED(errorText);
    return true;
}

bool SendTorsampTablesResponse::mergeTyped(const Command *command, SendTorsampTablesResponse *other)
{
    Q_UNUSED(command);
    Q_UNUSED(other);
    return true;
}
