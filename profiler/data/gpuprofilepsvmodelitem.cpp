#include "profiler/data/gpuprofilepsvmodelitem.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>


namespace {

const char *const kKindNames[] = {"", "program", "cuda", "insignificant"};

// Reasons -1 to 14.
const char *const kStallReasonNames[] = {
    "unknown", "invalid",  "none",         "inst_fetch", "exec_dep", "mem_dep",  "texture",     "sync",
    "const_mem", "pipe_busy", "mem_throttle", "not_selected", "other", "sleeping", "dropped", "invalid_last",
};

constexpr int kFirstReason = -1;
constexpr int kLastReason = 14;
// The reasons read back from XML and compared.
constexpr int kLastStoredReason = 13;

} // namespace

quint32 gpuSpecialKindFromName(const QString &name)
{
    for (quint32 kind = 1; kind < GpuSpecialCount; ++kind) {
        if (name == QLatin1String(kKindNames[kind]))
            return kind;
    }
    return GpuSpecialNone;
}

QString gpuSpecialKindName(quint32 kind)
{
    if (kind < GpuSpecialCount)
        return QString::fromLatin1(kKindNames[kind]);
    if (kind == GpuSpecialCount)
        return QStringLiteral("special-count");
    return QStringLiteral("[unknown special: %1").arg(kind);
}

QString gpuStallReasonName(int reason)
{
    if (reason < kFirstReason || reason > kLastReason)
        return QString();
    return QString::fromLatin1(kStallReasonNames[reason - kFirstReason]);
}

double StallReasonCounts::total() const
{
    double sum = 0;
    for (double weight : m_weights)
        sum += weight;
    return sum;
}

bool StallReasonCounts::isZero() const
{
    for (double weight : m_weights) {
        if (!(weight == 0))
            return false;
    }
    return true;
}

StallReasonCounts &StallReasonCounts::operator+=(const StallReasonCounts &other)
{
    for (auto it = other.m_weights.cbegin(); it != other.m_weights.cend(); ++it)
        m_weights[it.key()] += it.value();
    return *this;
}

bool StallReasonCounts::operator==(const StallReasonCounts &other) const
{
    for (int reason = kFirstReason; reason <= kLastStoredReason; ++reason) {
        if (!(value(reason) == other.value(reason)))
            return false;
    }
    return true;
}

GpuProfilePSVModelItem::GpuProfilePSVModelItem() = default;

GpuProfilePSVModelItem::GpuProfilePSVModelItem(const Position &position, quint32 kind, quint64 processHits,
                                               quint64 kernelHits, const StallReasonCounts &stalls)
    : PSVModelItem(position), m_stalls(stalls), m_processHits(processHits), m_kernelHits(kernelHits), m_special(kind)
{
}

GpuProfilePSVModelItem::GpuProfilePSVModelItem(PSVModelItem *parent, const Position &position, quint32 kind)
    : PSVModelItem(parent, position), m_kernelHits(1), m_special(kind)
{
    if (auto *gpuParent = dynamic_cast<GpuProfilePSVModelItem *>(parent))
        m_processHits = gpuParent->m_processHits;
}

GpuProfilePSVModelItem::GpuProfilePSVModelItem(const GpuProfilePSVModelItem &other)
    : PSVModelItem(other.position()),
      m_stalls(other.m_stalls),
      m_processHits(other.m_processHits),
      m_kernelHits(other.m_kernelHits),
      m_special(other.m_special)
{
    cloneChildrenOf(other);
}

GpuProfilePSVModelItem::~GpuProfilePSVModelItem() = default;

PSVModelItem *GpuProfilePSVModelItem::clone() const
{
    return new GpuProfilePSVModelItem(*this);
}

PSVModelItem *GpuProfilePSVModelItem::createChild()
{
    return adopt(std::make_unique<GpuProfilePSVModelItem>());
}

void GpuProfilePSVModelItem::readXmlAttributes(const QXmlStreamAttributes &attributes)
{
    PSVModelItem::readXmlAttributes(attributes);
    m_stalls.clear();
    if (!attributes.hasAttribute(QLatin1String("process-hits")) || !attributes.hasAttribute(QLatin1String("kernel-hits"))) {
        m_processHits = 0;
        m_kernelHits = 0;
        return;
    }
    m_processHits = attributes.value(QLatin1String("process-hits")).toULongLong(nullptr, 10);
    m_kernelHits = attributes.value(QLatin1String("kernel-hits")).toULongLong(nullptr, 10);
    m_special = attributes.hasAttribute(QLatin1String("special"))
                    ? gpuSpecialKindFromName(attributes.value(QLatin1String("special")).toString())
                    : quint32(GpuSpecialNone);
    for (int reason = kFirstReason; reason <= kLastStoredReason; ++reason) {
        const QString name = gpuStallReasonName(reason);
        if (attributes.hasAttribute(name))
            m_stalls.set(reason, attributes.value(name).toDouble());
    }
}

void GpuProfilePSVModelItem::writeXmlAttributes(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("process-hits"), QString::number(m_processHits));
    writer.writeAttribute(QStringLiteral("kernel-hits"), QString::number(m_kernelHits));
    if (m_special != GpuSpecialNone)
        writer.writeAttribute(QStringLiteral("special"), gpuSpecialKindName(m_special));
    const QMap<int, double> &weights = m_stalls.weights();
    for (auto it = weights.cbegin(); it != weights.cend(); ++it) {
        const QString name = gpuStallReasonName(it.key());
        if (!name.isEmpty())
            writer.writeAttribute(name, QString::number(it.value(), 'g', 6));
    }
}

void GpuProfilePSVModelItem::mergeData(PSVModelItem *other, void *context)
{
    PSVModelItem::mergeData(other, context);
    auto *that = dynamic_cast<GpuProfilePSVModelItem *>(other);
    if (!that)
        return;
    m_processHits += that->m_processHits;
    m_kernelHits += that->m_kernelHits;
    m_stalls += that->m_stalls;
}
