/*
 * Translates a memory kind and device number between numbers, words, command arguments and XML
 * attributes, with the word mapping of kindName and kindFromName shared by the reading and writing
 * methods.
 */
#include "protocol/replies/memorytype.h"

#include "protocol/commands/command.h"

#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Word -> kind, built on first use.
const QHash<QString, int> &kindsByName()
{
    static const QHash<QString, int> kinds = {
        { QStringLiteral("host"), MemoryType::Host },
        { QStringLiteral("gpu"), MemoryType::Gpu },
        { QStringLiteral("pmem"), MemoryType::PersistentMemory },
    };
    return kinds;
}

} // namespace

QString MemoryType::kindName(int kind)
{
    switch (kind) {
    case Gpu:
        return QStringLiteral("gpu");
    case PersistentMemory:
        return QStringLiteral("pmem");
    // The same fallback as in kindFromName, so an unknown number is written as a word that can be
    // read back.
    default:
        return QStringLiteral("host");
    }
}

int MemoryType::kindFromName(const QString &name)
{
    const auto found = kindsByName().constFind(name);
    if (found != kindsByName().constEnd())
        return *found;
    qWarning("MemoryType: unknown memory kind \"%s\", taken as host memory", qPrintable(name));
    return Host;
}

void MemoryType::addToCommand(Command *command) const
{
    command->setArgument(QStringLiteral("kind"), kindName());
    command->setArgument(QStringLiteral("device_id"), QVariant::fromValue(uint(m_device)));
}

bool MemoryType::readXml(QXmlStreamReader &reader)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    m_kind = kindFromName(attributes.value(QLatin1String("kind")).toString());
    // A missing or unreadable device number becomes 0, and the read still succeeds.
    m_device = attributes.value(QLatin1String("device_id")).toInt(nullptr, 10);
    return true;
}

bool MemoryType::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeEmptyElement(QStringLiteral("memtype"));
    writer.writeAttribute(QStringLiteral("kind"), kindName());
    writer.writeAttribute(QStringLiteral("device_id"), QString::number(m_device));
    return true;
}

// Equal types hash equally, as a set requires. Different ones may collide, GPU 0 and host device 1
// both giving 1 with seed 0; operator== then tells them apart.
uint qHash(const MemoryType &type, uint seed)
{
    return uint(type.kind()) ^ uint(type.device()) ^ seed;
}
