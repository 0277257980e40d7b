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
int lowest(const ProcessSet &set)
{
    return set.isEmpty() ? std::numeric_limits<int>::max() : set.first();
}

int lowest(const QString &rangeText)
{
    return lowest(ProcessSet(rangeText));
}

bool sortsBefore(const GpuDeviceResponse::Attributes &a, const ProcessSet &ranksA,
                 const GpuDeviceResponse::Attributes &b, const ProcessSet &ranksB)
{
    const int rankA = lowest(ranksA);
    const int rankB = lowest(ranksB);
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
    m_ranks.append(ProcessSet(attributes.value(ranksKey())));
}

const QList<GpuDeviceResponse::Attributes> &GpuDeviceResponse::devices() const
{
    refreshRankTexts();
    return m_devices;
}

void GpuDeviceResponse::refreshRankTexts() const
{
    if (!m_rankTextsStale)
        return;
    m_rankTextsStale = false;
    for (int i = 0; i < m_devices.size(); ++i)
        if (m_devices.at(i).contains(ranksKey()) || !m_ranks.at(i).isEmpty())
            m_devices[i].insert(ranksKey(), m_ranks.at(i).toString());
}

QString GpuDeviceResponse::attribute(int device, const QString &name) const
{
    if (name == ranksKey())
        refreshRankTexts();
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
    return m_ranks.value(device);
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
    for (int t = 0; t < that->m_devices.size(); ++t) {
        const Attributes &theirs = that->m_devices.at(t);
        const ProcessSet &theirRanks = that->m_ranks.at(t);
        const Attributes key = without(theirs, ranksKey());
        int insertAt = 0;
        bool matched = false;
        for (int i = 0; i < m_devices.size(); ++i) {
            if (without(m_devices.at(i), ranksKey()) == key) {
                m_ranks[i].unite(theirRanks);
                m_rankTextsStale = true;
                matched = true;
                break;
            }
            if (sortsBefore(m_devices.at(i), m_ranks.at(i), theirs, theirRanks))
                insertAt = i + 1;
        }
        if (!matched) {
            Attributes added = theirs;
            if (that->m_rankTextsStale || theirs.contains(ranksKey()))
                added.insert(ranksKey(), theirRanks.toString());
            m_devices.insert(insertAt, added);
            m_ranks.insert(insertAt, theirRanks);
        }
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
    refreshRankTexts();
    for (const Attributes &device : m_devices) {
        writer.writeEmptyElement(QStringLiteral("device"));
        for (auto it = device.constBegin(); it != device.constEnd(); ++it)
            writer.writeAttribute(it.key(), it.value());
    }
}
