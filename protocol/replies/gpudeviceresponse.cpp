#include "protocol/replies/gpudeviceresponse.h"

#include "common/replyvocabulary.h"
#include "protocol/replies/responsecreators.h"

#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QXmlStreamWriter>

#include <limits>

KYR_REGISTER_RESPONSE("gpu devices", GpuDeviceResponse)

namespace {

const QString &idsKey()
{
    return ReplyNames::GpuDevice::ids;
}

const QString &ranksKey()
{
    return ReplyNames::GpuDevice::ranks;
}

GpuDeviceResponse::Attributes without(GpuDeviceResponse::Attributes attributes, const QString &a,
                                      const QString &b = QString())
{
    attributes.remove(a);
    if (!b.isNull())
        attributes.remove(b);
    return attributes;
}

// The lowest member, or the largest int for an empty set: devices without
// ranks or ids sort last.
int lowest(const QString &rangeText)
{
    const ProcessSet set(rangeText);
    return set.isEmpty() ? std::numeric_limits<int>::max() : set.first();
}

bool sortsBefore(const GpuDeviceResponse::Attributes &a, const GpuDeviceResponse::Attributes &b)
{
    const int rankA = lowest(a.value(ranksKey()));
    const int rankB = lowest(b.value(ranksKey()));
    if (rankA != rankB)
        return rankA < rankB;
    return lowest(a.value(idsKey())) < lowest(b.value(idsKey()));
}

} // namespace

GpuDeviceResponse::GpuDeviceResponse()
    : Response(QStringLiteral("gpu devices"))
{
}

GpuDeviceResponse::~GpuDeviceResponse() = default;

void GpuDeviceResponse::addDevice(const Attributes &attributes, bool combineIds)
{
    if (combineIds) {
        const Attributes plain = without(attributes, idsKey(), ranksKey());
        for (Attributes &device : m_devices) {
            if (without(device, idsKey(), ranksKey()) != plain)
                continue;
            ProcessSet ids(device.value(idsKey()));
            ids.unite(ProcessSet(attributes.value(idsKey())));
            device.insert(idsKey(), ids.toString());
            return;
        }
    }
    m_devices.append(attributes);
}

QString GpuDeviceResponse::attribute(int device, const QString &name) const
{
    return m_devices.value(device).value(name, QString(QLatin1String("")));
}

GpuDeviceResponse::Attributes GpuDeviceResponse::attributesWithoutRanks(int device) const
{
    return without(m_devices.value(device), ranksKey());
}

ProcessSet GpuDeviceResponse::deviceIds(int device) const
{
    return ProcessSet(attribute(device, idsKey()));
}

ProcessSet GpuDeviceResponse::deviceRanks(int device) const
{
    return ProcessSet(attribute(device, ranksKey()));
}

bool GpuDeviceResponse::isNoDevice(int device) const
{
    return attribute(device, ReplyNames::GpuDevice::name) == ReplyNames::GpuDevice::noDevice;
}

bool GpuDeviceResponse::merge(const Command *, Response *other)
{
    auto *that = dynamic_cast<GpuDeviceResponse *>(other);
    if (!that)
        return false;
    mergeFrom(*that);
    for (const Attributes &theirs : that->m_devices) {
        const Attributes key = without(theirs, ranksKey());
        int insertAt = 0;
        bool matched = false;
        for (int i = 0; i < m_devices.size(); ++i) {
            Attributes &mine = m_devices[i];
            if (without(mine, ranksKey()) == key) {
                ProcessSet ranks(mine.value(ranksKey()));
                ranks.unite(ProcessSet(theirs.value(ranksKey())));
                mine.insert(ranksKey(), ranks.toString());
                matched = true;
                break;
            }
            if (sortsBefore(mine, theirs))
                insertAt = i + 1;
        }
        if (!matched)
            m_devices.insert(insertAt, theirs);
    }
    return true;
}

bool GpuDeviceResponse::fromDocument(QDomElement element)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        Attributes attributes;
        const QDomNamedNodeMap map = child.attributes();
        for (int i = 0; i < map.count(); ++i) {
            const QDomAttr attribute = map.item(i).toAttr();
            attributes.insert(attribute.name(), attribute.value());
        }
        addDevice(attributes, false);
    }
    return true;
}

void GpuDeviceResponse::writeBody(QXmlStreamWriter &writer) const
{
    for (const Attributes &device : m_devices) {
        writer.writeEmptyElement(QStringLiteral("device"));
        for (auto it = device.constBegin(); it != device.constEnd(); ++it)
            writer.writeAttribute(it.key(), it.value());
    }
}
