/*
 * Keeps two hit counters, a kind and a map of stall weights for each node of a GPU call tree, and
 * turns them into debug text and XML attributes. The static functions find or create a child under
 * a parent. Those that record a cuda sample or stall weight also climb through gpuParent(), so an
 * ancestor's figures include what arrived below it; the climb ends at the first parent that is not
 * of this class. Trees are combined through mergeData(), which adds counters, and copied with
 * their children through clone().
 */
#include "profiler/data/gpuprofilepsvmodelitem.h"

#include "profiler/data/baseorqpsvmodelitem.h"
#include "profiler/data/gpuprofilerstallreason.h"

#include <QDebug>
#include <QStringList>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <ostream>
#include <utility>
#include <vector>

namespace {

// Indexed by kind, so the order must follow GpuSpecialKind and each kind below GpuSpecialCount
// needs an entry.
const char *const kKindNames[] = {"", "program", "cuda", "insignificant"};

// Names exist for -1 to 14, one reason beyond those read back: a weight under 14 can be written
// but is not restored.
constexpr int kFirstReason = GpuStallUnknown;
constexpr int kLastReason = GpuStallInvalidLast;
// The reasons read back from XML and compared.
constexpr int kLastStoredReason = 13;

// A weight with up to six significant digits, the shorter of the fixed
// and the exponent form.
QString weightText(double weight)
{
    // 0.5 stays "0.5" while 1234567 becomes "1.23457e+06", so larger weights come out rounded.
    return QString::number(weight, 'g', 6);
}

} // namespace

// Kind 0 is not searched for; it is the answer to any text without a match. The name given for
// GpuSpecialCount therefore reads back as 0.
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

// The range is checked here because the converter answers other values with an error sentence,
// which must not end up as an attribute name. Callers can test for the empty result instead.
QString gpuStallReasonName(int reason)
{
    if (reason < kFirstReason || reason > kLastReason)
        return QString();
    return gpuProfilerStallReasonToString(GpuProfilerStallReason(reason));
}

double StallReasonCounts::total() const
{
    double sum = 0;
    for (double weight : m_weights)
        sum += weight;
    return sum;
}

// Looks at the weights and not at whether the map is empty, since a reason can be stored with
// weight 0. Weights of 2 and -2 are not zero here although total() is 0, and NaN is not zero
// either.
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

// Goes through the reasons instead of comparing the maps, so that a stored 0 equals a missing
// entry. A difference under reason 14 goes unnoticed.
bool StallReasonCounts::operator==(const StallReasonCounts &other) const
{
    for (int reason = kFirstReason; reason <= kLastStoredReason; ++reason) {
        if (!(value(reason) == other.value(reason)))
            return false;
    }
    return true;
}

QString StallReasonCounts::toString() const
{
    QStringList entries;
    for (auto it = m_weights.cbegin(); it != m_weights.cend(); ++it)
        entries << QStringLiteral("%1=%2").arg(gpuStallReasonName(it.key()), weightText(it.value()));
    return entries.join(QStringLiteral(", "));
}

QDebug operator<<(QDebug debug, const StallReasonCounts &counts)
{
    const QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "StallReasonCounts(" << counts.toString() << ")";
    return debug;
}

std::ostream &operator<<(std::ostream &stream, const StallReasonCounts &counts)
{
    return stream << '{' << counts.toString().toStdString() << '}';
}

GpuProfilePSVModelItem::GpuProfilePSVModelItem() = default;

GpuProfilePSVModelItem::GpuProfilePSVModelItem(const Position &position, quint32 kind, quint64 processHits,
                                               quint64 kernelHits, const StallReasonCounts &stalls)
    : PSVModelItem(position), m_stalls(stalls), m_processHits(processHits), m_kernelHits(kernelHits), m_special(kind)
{
}

// Starting at one kernel hit means the node counts the sample that created it; callers must not
// add that hit again. Under a parent of another class the process hits stay 0.
GpuProfilePSVModelItem::GpuProfilePSVModelItem(PSVModelItem *parent, const Position &position, quint32 kind)
    : PSVModelItem(parent, position), m_kernelHits(1), m_special(kind)
{
    if (auto *gpuParent = dynamic_cast<GpuProfilePSVModelItem *>(parent))
        m_processHits = gpuParent->m_processHits;
}

// Only the position goes to the base class, so the parent is not taken over from the source. The
// children are cloned last, once this node's own fields are set.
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

// This and the four functions below rely on the call throwing: nothing is returned after it.
SaxHandler *GpuProfilePSVModelItem::getNestedStruct(const QString &)
{
    throwDeprecatedSaxHandlerUse(Q_FUNC_INFO);
}

void GpuProfilePSVModelItem::nestedResponse(const QString &, std::unique_ptr<Response>)
{
    throwDeprecatedSaxHandlerUse(Q_FUNC_INFO);
}

void GpuProfilePSVModelItem::readAttributes(const QString &, const SaxAttributes &)
{
    throwDeprecatedSaxHandlerUse(Q_FUNC_INFO);
}

void GpuProfilePSVModelItem::readParam(const QString &, const QString &)
{
    throwDeprecatedSaxHandlerUse(Q_FUNC_INFO);
}

void GpuProfilePSVModelItem::readListItem(const QString &, const QString &)
{
    throwDeprecatedSaxHandlerUse(Q_FUNC_INFO);
}

GpuProfilePSVModelItem *GpuProfilePSVModelItem::gpuParent() const
{
    return dynamic_cast<GpuProfilePSVModelItem *>(parent());
}

// The base search narrows by function, line, column and address; the predicate then demands the
// kind and the whole position. It accepts only items of this class, which is what makes the
// static_cast valid. Without a match the result is null.
GpuProfilePSVModelItem *GpuProfilePSVModelItem::findChildWithSpecial(const Position &position, quint32 kind) const
{
    return static_cast<GpuProfilePSVModelItem *>(
        firstChildMatching(position.function, position.line, position.column, position.address,
                           AddressMatch::Exact, [&](const PSVModelItem &child) {
            auto *item = dynamic_cast<const GpuProfilePSVModelItem *>(&child);
            return item && item->m_special == kind && item->position() == position;
        }));
}

// The kind and the children are left as they are.
void GpuProfilePSVModelItem::addCounters(const GpuProfilePSVModelItem &other)
{
    m_processHits += other.m_processHits;
    m_kernelHits += other.m_kernelHits;
    m_stalls += other.m_stalls;
}

// The climb comes before the child is made, because a new child copies the parent's process hits.
// From a root at 0 process and 0 kernel hits, the first sample gives root 1 and 1, child 1 and 1;
// a second at the same position gives root 1 and 2, child 1 and 2. The parent must not be null.
GpuProfilePSVModelItem *GpuProfilePSVModelItem::addCudaKernelSample(GpuProfilePSVModelItem *parent,
                                                                    const Position &position)
{
    for (GpuProfilePSVModelItem *item = parent; item; item = item->gpuParent()) {
        if (item->m_processHits == 0)
            item->m_processHits = 1;
        ++item->m_kernelHits;
    }
    if (auto *found = dynamic_cast<GpuProfilePSVModelItem *>(parent->findChild(position))) {
        ++found->m_kernelHits;
        return found;
    }
    return new GpuProfilePSVModelItem(parent, position, GpuSpecialCuda);
}

// A new node already has its one kernel hit from the constructor, so only an existing one is
// incremented. Unlike addCudaKernelSample(), this leaves the ancestors' kernel hits alone and
// passes only the stall weights up.
GpuProfilePSVModelItem *GpuProfilePSVModelItem::addStallSample(GpuProfilePSVModelItem *parent,
                                                               const Position &position,
                                                               const StallReasonCounts &stalls)
{
    auto *target = dynamic_cast<GpuProfilePSVModelItem *>(parent->findChild(position));
    if (target)
        ++target->m_kernelHits;
    else
        target = new GpuProfilePSVModelItem(parent, position, GpuSpecialNone);
    // Starts at the target itself, so a weight of 3 adds 3 to the child and 3 to each GPU
    // ancestor; summing over all levels would count it repeatedly.
    for (GpuProfilePSVModelItem *item = target; item; item = item->gpuParent())
        item->m_stalls += stalls;
    return target;
}

// An existing child is returned unchanged, whatever its kind, and gets no further hit.
GpuProfilePSVModelItem *GpuProfilePSVModelItem::programChild(GpuProfilePSVModelItem *parent, const Position &position)
{
    if (auto *found = dynamic_cast<GpuProfilePSVModelItem *>(parent->findChild(position)))
        return found;
    return new GpuProfilePSVModelItem(parent, position, GpuSpecialProgram);
}

// A null item is accepted and changes nothing. The weight is added at each level, as in
// addStallSample(), so ancestors keep matching totals.
void GpuProfilePSVModelItem::addDroppedStallWeight(GpuProfilePSVModelItem *item, double weight)
{
    for (; item; item = item->gpuParent())
        item->m_stalls.add(GpuStallDropped, weight);
}

void GpuProfilePSVModelItem::addUnknownStallWeight(GpuProfilePSVModelItem *item, double weight)
{
    for (; item; item = item->gpuParent())
        item->m_stalls.add(GpuStallUnknown, weight);
}

// Uses its own stack instead of recursion, so a deep tree does not use up the call stack. Items of
// another class get a line with their frame only.
QString GpuProfilePSVModelItem::toDebugString(bool stallSummary, int depth) const
{
    QString text;
    // (item, its depth), in the tree's pre-order.
    std::vector<std::pair<const PSVModelItem *, int>> pending{{this, depth}};
    while (!pending.empty()) {
        const auto [item, level] = pending.back();
        pending.pop_back();
        text += QString(2 * level, QLatin1Char(' ')) + QStringLiteral("|-  ");
        const Position &position = item->position();
        if (!position.function.isEmpty() || !position.file.isEmpty())
            text += position.toString();
        if (auto *gpu = dynamic_cast<const GpuProfilePSVModelItem *>(item)) {
            text += QStringLiteral("  <%1, %2>  {").arg(gpu->m_processHits).arg(gpu->m_kernelHits);
            if (!stallSummary) {
                QStringList entries;
                const QMap<int, double> &weights = gpu->m_stalls.weights();
                // Reasons appear here by number, not by name as in StallReasonCounts::toString().
                for (auto it = weights.cbegin(); it != weights.cend(); ++it)
                    entries << QStringLiteral("%1=%2").arg(it.key()).arg(weightText(it.value()));
                text += entries.join(QStringLiteral(", "));
            }
            text += QStringLiteral("}=") + weightText(gpu->m_stalls.total());
            if (gpu->m_special != GpuSpecialNone)
                text += QStringLiteral("  special=") + gpuSpecialKindName(gpu->m_special);
        }
        text += QLatin1Char('\n');
        // Pushed last to first, because the stack hands back the newest entry: children 0, 1, 2
        // are pushed as 2, 1, 0 and printed as 0, 1, 2, each followed by its own subtree.
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.emplace_back(item->child(i), level + 1);
    }
    return text;
}

void GpuProfilePSVModelItem::readXmlAttributes(const QXmlStreamAttributes &attributes)
{
    PSVModelItem::readXmlAttributes(attributes);
    // Cleared first, since only attributes that are present are set below; otherwise weights from
    // an earlier read would remain.
    m_stalls.clear();
    if (!attributes.hasAttribute(QLatin1String("process-hits")) || !attributes.hasAttribute(QLatin1String("kernel-hits"))) {
        m_processHits = 0;
        m_kernelHits = 0;
        return;
    }
    // Text that is not a number gives 0 and raises no error, and the same holds for the weights
    // below.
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
        // A key outside -1 to 14 has no name and is left out, as an attribute cannot be written
        // without one.
        if (!name.isEmpty())
            writer.writeAttribute(name, QString::number(it.value(), 'g', 6));
    }
}

bool GpuProfilePSVModelItem::readXmlElement(QXmlStreamReader &reader, QString *errorText)
{
    // Passed over whole by the tree's reader.
    qWarning("Skipping unexpected element: %s", qPrintable(reader.name().toString()));
    return PSVModelItem::readXmlElement(reader, errorText);
}

// The base class merges its part first. An item of another class adds no counters, and this node's
// kind stays as it was.
void GpuProfilePSVModelItem::mergeData(PSVModelItem *other, void *context)
{
    PSVModelItem::mergeData(other, context);
    if (auto *that = dynamic_cast<GpuProfilePSVModelItem *>(other))
        addCounters(*that);
}
