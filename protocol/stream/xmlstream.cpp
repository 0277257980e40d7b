#include "protocol/stream/xmlstream.h"

XmlStream::XmlStream(const QString &name, QObject *parent)
    : QObject(parent), XmlLog(name)
{
}

// The log part closes itself (writing its closing record) when destroyed.
XmlStream::~XmlStream() = default;

bool XmlStream::hasQueuedMessages() const
{
    return false;
}

#include "moc_xmlstream.cpp"
