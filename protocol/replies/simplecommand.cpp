/*
 * Fixes the element name that the SimpleXML search looks for.
 */
#include "protocol/replies/simplecommand.h"

SimpleCommand::SimpleCommand(const QString &text)
    : SimpleXML(text, QStringLiteral("command"))
{
}
