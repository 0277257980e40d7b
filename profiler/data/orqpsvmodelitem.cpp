/*
 * Builds, merges, prints and stores the sampled call tree. Samples enter through
 * addThreadBacktrace(), which walks a backtrace and the tree in step, while whole trees are joined
 * through mergeData() and mergeChild(); both ways find their nodes with findChildWithSpecial().
 * Count changes go through setSampleCounts(), which decides whether the node holds the counts
 * itself or in its extras, so code here reads them with sampleCounts() and writes them back whole.
 * The extras are allocated on the first write that needs them. The XML readers are templates, so
 * that two kinds of attribute list share one implementation.
 */
#include "profiler/data/orqpsvmodelitem.h"

#include "common/processmap.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/saxhandler.h"
#include "protocol/replies/xmlattributelist.h"

#include <QDebug>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString &allCoresPrefix()
{
    static const QString prefix = QStringLiteral("ac_");
    return prefix;
}

const QString &mainThreadsPrefix()
{
    static const QString prefix = QStringLiteral("mt_");
    return prefix;
}

// The four count attributes, in the order they are written.
struct CountAttribute
{
    const char *name;
    quint64 SampleCounts::*field;
};

// countField() knows the same four names, so a name changed here has to change there too, or
// written counts would not be read back.
const CountAttribute kCountAttributes[] = {
    {"active_cores", &SampleCounts::activeCores},
    {"sleeping_cores", &SampleCounts::sleepingCores},
    {"active_main_threads", &SampleCounts::activeMainThreads},
    {"sleeping_main_threads", &SampleCounts::sleepingMainThreads},
};

void writeCounts(const SampleCounts &counts, QXmlStreamWriter &writer)
{
    for (const CountAttribute &attribute : kCountAttributes) {
        // A zero count is left out; readCounts() starts from zeros, so the missing attribute reads
        // back as 0.
        if (counts.*attribute.field != 0)
            writer.writeAttribute(QLatin1String(attribute.name), QString::number(counts.*attribute.field));
    }
}

// The count field an attribute name stands for, or null.
quint64 SampleCounts::*countField(const QStringRef &name)
{
    if (xmlNameIs(name, "active_cores"))
        return &SampleCounts::activeCores;
    if (xmlNameIs(name, "sleeping_cores"))
        return &SampleCounts::sleepingCores;
    if (xmlNameIs(name, "active_main_threads"))
        return &SampleCounts::activeMainThreads;
    if (xmlNameIs(name, "sleeping_main_threads"))
        return &SampleCounts::sleepingMainThreads;
    return nullptr;
}

// The four counts, 0 where absent.
template <typename Attributes>
SampleCounts readCounts(const Attributes &attributes)
{
    SampleCounts counts;
    for (const auto &attribute : attributes) {
        // Attributes that are no counts, such as a footprint's "hash", give a null field and are
        // passed over.
        if (quint64 SampleCounts::*field = countField(attribute.qualifiedName()))
            counts.*field = xmlDecimalUInt64(attribute.value());
    }
    return counts;
}

// Whether the name starts with the two letters of a metric prefix and its
// underscore ("ac_", "mt_").
bool hasMetricPrefix(const QStringRef &name, char first, char second)
{
    // The size test comes first because at() must not be asked for a position beyond the end of a
    // short name.
    return name.size() >= 3 && name.at(0) == QLatin1Char(first) && name.at(1) == QLatin1Char(second)
           && name.at(2) == QLatin1Char('_');
}

// Positions compared the way the backtrace adder needs: equal, or one of
// them without a file or a line.
bool framesCompatible(const Position &a, const Position &b)
{
    if (a == b)
        return true;
    const bool aPlaced = !a.file.isEmpty() && a.line > 0;
    const bool bPlaced = !b.file.isEmpty() && b.line > 0;
    return !(aPlaced && bPlaced);
}

} // namespace

SampleCounts &SampleCounts::operator+=(const SampleCounts &other)
{
    activeCores += other.activeCores;
    sleepingCores += other.sleepingCores;
    activeMainThreads += other.activeMainThreads;
    sleepingMainThreads += other.sleepingMainThreads;
    return *this;
}

SampleCounts &SampleCounts::operator-=(const SampleCounts &other)
{
    // A larger subtrahend wraps around modulo 2^64: 3 - 5 gives 18446744073709551614, and adding 5
    // again gives back 3.
    activeCores -= other.activeCores;
    sleepingCores -= other.sleepingCores;
    activeMainThreads -= other.activeMainThreads;
    sleepingMainThreads -= other.sleepingMainThreads;
    return *this;
}

bool SampleCounts::operator==(const SampleCounts &other) const
{
    return activeCores == other.activeCores && sleepingCores == other.sleepingCores
           && activeMainThreads == other.activeMainThreads && sleepingMainThreads == other.sleepingMainThreads;
}

void SampleCounts::addCoreStatus(int status, bool mainThread)
{
    if (status == int(CoreStatus::Active)) {
        // One call raises exactly one of the four counters: a main-thread sample is not added to
        // the core counters as well.
        ++(mainThread ? activeMainThreads : activeCores);
    } else if (status == int(CoreStatus::Sleeping)) {
        ++(mainThread ? sleepingMainThreads : sleepingCores);
    } else {
        throw new Exception(21014, OrqPSVModelItem::tr("Unexpected CoreStatus value '%1', expected %2 or %3")
                                       .arg(status)
                                       .arg(int(CoreStatus::Active))
                                       .arg(int(CoreStatus::Sleeping)));
    }
}

QString SampleCounts::toString() const
{
    return QStringLiteral("active=%1(%2) sleeping=%3(%4)")
        .arg(activeCores)
        .arg(activeMainThreads)
        .arg(sleepingCores)
        .arg(sleepingMainThreads);
}

OrqPSVModelItem::OrqPSVModelItem() = default;

OrqPSVModelItem::OrqPSVModelItem(const Position &position, const QString &library)
    : BaseOrqPSVModelItem(nullptr, position, library)
{
}

OrqPSVModelItem::OrqPSVModelItem(PSVModelItem *parent, const Position &position, const QString &library)
    : BaseOrqPSVModelItem(parent, position, library)
{
}

OrqPSVModelItem::OrqPSVModelItem(const Position &position, int activeCores, int sleepingCores, int activeMainThreads,
                                 int sleepingMainThreads)
    : BaseOrqPSVModelItem(nullptr, position, QString())
{
    setSampleCounts({quint64(activeCores), quint64(sleepingCores), quint64(activeMainThreads),
                     quint64(sleepingMainThreads)});
}

// The base copy clones the children; the copy constructors of the children
// cloned on the way leave theirs to that one walk.
OrqPSVModelItem::OrqPSVModelItem(const OrqPSVModelItem &other)
    : BaseOrqPSVModelItem(other),
      m_counts(other.m_counts),
      m_extras(other.m_extras ? std::make_unique<Extras>(*other.m_extras) : nullptr)
{
}

OrqPSVModelItem::~OrqPSVModelItem() = default;

void OrqPSVModelItem::setSampleCounts(const SampleCounts &counts)
{
    // The four counts are packed together or not at all, so the largest one decides for all of
    // them.
    const quint64 largest = std::max(std::max(counts.activeCores, counts.sleepingCores),
                                     std::max(counts.activeMainThreads, counts.sleepingMainThreads));
    // The comparison is strict because WideCounts itself marks the other form. A count of
    // 4294967294 is still packed, while 4294967295 already goes to the extras; otherwise
    // sampleCounts() would take it for the marker.
    if (largest < WideCounts) {
        m_counts = {quint32(counts.activeCores), quint32(counts.sleepingCores), quint32(counts.activeMainThreads),
                    quint32(counts.sleepingMainThreads)};
        return;
    }
    // The extras are written before the marker is set, because sampleCounts() follows m_extras
    // without a null test once it sees the marker. Whoever resets m_extras has to set the counts
    // anew for the same reason.
    writableExtras().wideCounts = counts;
    m_counts = {WideCounts, 0, 0, 0};
}

PSVModelItem *OrqPSVModelItem::clone() const
{
    return new OrqPSVModelItem(*this);
}

PSVModelItem *OrqPSVModelItem::createChild()
{
    return adopt(std::make_unique<OrqPSVModelItem>());
}

OrqPSVModelItem *OrqPSVModelItem::orqParent() const
{
    // Gives null at the root as well as under a parent of another type.
    return dynamic_cast<OrqPSVModelItem *>(parent());
}

void OrqPSVModelItem::mergeCompactMetrics(const CompactScalarMetricMap &metrics)
{
    // An empty map would change nothing, so it must not cost the node an allocation of extras.
    if (!metrics.isEmpty())
        mergeCompactScalarMetrics(writableExtras().metrics, metrics);
}

void OrqPSVModelItem::mergeMainThreadCompactMetrics(const CompactScalarMetricMap &metrics)
{
    if (!metrics.isEmpty())
        mergeCompactScalarMetrics(writableExtras().otherMetrics, metrics);
}

void OrqPSVModelItem::setCompactMetrics(const CompactScalarMetricMap &metrics)
{
    // An empty map still has to be stored when there are extras, since it clears earlier values.
    // Without extras there is nothing to clear and nothing is allocated. The two setters below
    // follow the same rule.
    if (m_extras || !metrics.isEmpty())
        writableExtras().metrics = metrics;
}

void OrqPSVModelItem::setMainThreadCompactMetrics(const CompactScalarMetricMap &metrics)
{
    if (m_extras || !metrics.isEmpty())
        writableExtras().otherMetrics = metrics;
}

void OrqPSVModelItem::setFootprints(const FootprintCounts &footprints)
{
    if (m_extras || !footprints.isEmpty())
        writableExtras().footprints = footprints;
}

void OrqPSVModelItem::addSampleCounts(const OrqPSVModelItem &other, int mode)
{
    // The sum is formed in 64 bits and stored through setSampleCounts(), so it may outgrow the
    // packed form: 4000000000 + 1000000000 moves the node's counts to its extras.
    SampleCounts sum = sampleCounts();
    sum += other.sampleCounts();
    setSampleCounts(sum);
    if (mode == 1 || !other.m_extras || other.m_extras->footprints.isEmpty())
        return;
    FootprintCounts &footprints = writableExtras().footprints;
    // A hash that is new here starts from zero counts, which operator[] creates.
    for (auto it = other.m_extras->footprints.cbegin(); it != other.m_extras->footprints.cend(); ++it)
        footprints[it.key()] += it.value();
}

void OrqPSVModelItem::subtractSampleCounts(const OrqPSVModelItem &other, int mode)
{
    SampleCounts difference = sampleCounts();
    difference -= other.sampleCounts();
    setSampleCounts(difference);
    // Past this test both items have footprints and therefore extras, which is why m_extras can be
    // used directly below.
    if (mode == 1 || extras().footprints.isEmpty() || other.extras().footprints.isEmpty())
        return;
    FootprintCounts &footprints = m_extras->footprints;
    // A hash known only to the other item is created with zeros and wraps below them. Hashes whose
    // counts reach zero stay in the map.
    for (auto it = other.m_extras->footprints.cbegin(); it != other.m_extras->footprints.cend(); ++it)
        footprints[it.key()] -= it.value();
}

bool OrqPSVModelItem::hasNonMainThreadSamples() const
{
    // The walk keeps its own stack instead of recursing, so the depth of the tree does not use up
    // the call stack.
    std::vector<const PSVModelItem *> pending{this};
    while (!pending.empty()) {
        const PSVModelItem *item = pending.back();
        pending.pop_back();
        if (auto *orq = dynamic_cast<const OrqPSVModelItem *>(item)) {
            const SampleCounts c = orq->sampleCounts();
            // Each node is judged by itself: 3 active and 1 sleeping core samples against 2 and 1
            // of main threads is 4 against 3, which ends the search with true, whatever other
            // nodes count.
            if (c.activeMainThreads + c.sleepingMainThreads < c.activeCores + c.sleepingCores)
                return true;
        }
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.push_back(item->child(i));
    }
    return false;
}

bool OrqPSVModelItem::assertIsOrqPSVModelItemTree() const
{
    // The walk starts with the children, so this item's own type is not tested.
    std::vector<const PSVModelItem *> pending;
    for (int i = childCount() - 1; i >= 0; --i)
        pending.push_back(child(i));
    while (!pending.empty()) {
        const PSVModelItem *item = pending.back();
        pending.pop_back();
        if (item->isPlainItem()) {
            QStringList frames;
            // Listed from the plain item upwards, so the root's frame comes last.
            for (const PSVModelItem *frame = item; frame; frame = frame->parent())
                frames << QStringLiteral("     %1").arg(frame->position().toString());
            qDebug().noquote() << Q_FUNC_INFO << ": Plain PSVModelItem found in OrqPSVModelItem tree:\n"
                               << frames.join(QLatin1Char('\n'));
            return false;
        }
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.push_back(item->child(i));
    }
    return true;
}

QString OrqPSVModelItem::toDebugString(int depth) const
{
    QString text;
    // (item, its depth), in the tree's pre-order.
    std::vector<std::pair<const PSVModelItem *, int>> pending{{this, depth}};
    while (!pending.empty()) {
        const auto [item, level] = pending.back();
        pending.pop_back();
        text += QString(2 * level, QLatin1Char(' ')) + QStringLiteral("|-  ");
        const Position &position = item->position();
        // A frame with neither function nor file adds no position text, only the line's prefix and
        // what follows.
        if (!position.function.isEmpty() || !position.file.isEmpty())
            text += position.toString();
        // Library, counts and footprints exist only for items of this class; another item's line
        // ends after its position.
        if (auto *orq = dynamic_cast<const OrqPSVModelItem *>(item)) {
            text += orq->library() + QStringLiteral("  <") + orq->sampleCounts().toString() + QLatin1Char('>');
            const FootprintCounts &footprints = orq->extras().footprints;
            if (!footprints.isEmpty()) {
                QStringList entries;
                for (auto it = footprints.cbegin(); it != footprints.cend(); ++it)
                    entries << QStringLiteral("%1:%2").arg(it.key()).arg(it.value().toString());
                text += QStringLiteral("  footprintHashes={") + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
            }
        }
        text += QLatin1Char('\n');
        // Pushed last to first, so that the first child is popped next and the lines come out in
        // sibling order.
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.emplace_back(item->child(i), level + 1);
    }
    return text;
}

namespace {

// The position in its debug-stream form, alone.
QString positionDebugText(const Position &position)
{
    QString text;
    {
        // The inner block ends the stream's life before the text is trimmed and returned.
        QDebug stream(&text);
        stream.nospace() << position;
    }
    return text.trimmed();
}

} // namespace

QDebug operator<<(QDebug debug, const OrqPSVModelItem &item)
{
    QString text = QStringLiteral("PSVModelItem(%1,numChildren=%2)\n")
                       .arg(positionDebugText(item.position()))
                       .arg(item.childCount());
    // (item, depth, index among its siblings), in the tree's pre-order.
    struct Entry
    {
        const PSVModelItem *item;
        int depth;
        int index;
    };
    std::vector<Entry> pending;
    // The item itself is covered by the heading line, so the numbered lines begin with its
    // children at depth 1.
    for (int i = item.childCount() - 1; i >= 0; --i)
        pending.push_back({item.child(i), 1, i});
    while (!pending.empty()) {
        const Entry entry = pending.back();
        pending.pop_back();
        const auto *orq = dynamic_cast<const OrqPSVModelItem *>(entry.item);
        // The dashes come on top of the arrow's own: the first child of a node at depth 1 starts
        // with "---> [2][0]".
        text += QStringLiteral("%1-> [%2][%3] %4, library=%5, numChildren=%6, numFootprints=%7\n")
                    .arg(QString(entry.depth, QLatin1Char('-')))
                    .arg(entry.depth)
                    .arg(entry.index)
                    .arg(positionDebugText(entry.item->position()), orq ? orq->library() : QString())
                    .arg(entry.item->childCount())
                    .arg(orq ? orq->footprints().size() : 0);
        for (int i = entry.item->childCount() - 1; i >= 0; --i)
            pending.push_back({entry.item->child(i), entry.depth + 1, i});
    }
    // Puts the caller's spacing and quoting settings back on return, as the next line changes
    // them.
    const QDebugStateSaver saver(debug);
    debug.nospace().noquote() << text;
    return debug;
}

OrqPSVModelItem *OrqPSVModelItem::findChildWithSpecial(const Position &position, quint32 kind) const
{
    // The static_cast holds because the predicate accepts only children that pass the dynamic_cast
    // below.
    return static_cast<OrqPSVModelItem *>(
        firstChildMatching(position.function, position.line, position.column, position.address,
                           AddressMatch::Exact, [&](const PSVModelItem &child) {
            // Equal positions have equal numbers: a sibling at another line
            // is passed over before its type and its names are compared.
            const Position &at = child.position();
            if (at.line != position.line || at.column != position.column || at.address != position.address)
                return false;
            auto *item = dynamic_cast<const OrqPSVModelItem *>(&child);
            return item && specialKindsMatch(item->specialKind(), kind) && item->position() == position;
        }));
}

void OrqPSVModelItem::addThreadBacktrace(OrqPSVModelItem *target, const OrqPSVModelItem *backtrace,
                                         CoreStatus status, bool mainThread, quint64 footprint)
{
    // At the top of each turn, target is the tree node for the frame that backtrace points to. For
    // a chain of frames A, B, C with target standing for A, the turns count the sample at A, then
    // at B, then at C, creating B or C where the tree lacks them.
    while (true) {
        const int children = backtrace->childCount();
        if (children > 1) {
            throw new Exception(21013,
                                tr("Thread backtrace contains node with %1 children: expected 0 or 1").arg(children));
        }
        // Both checks come before the counting, so the frame that fails them is left unchanged.
        if (!framesCompatible(backtrace->position(), target->position())) {
            throw new Exception(21015, tr("Attempt to merge Orq PSV node for '%1' into a node for '%2'")
                                           .arg(backtrace->position().toString(), target->position().toString()));
        }
        SampleCounts counts = target->sampleCounts();
        counts.addCoreStatus(int(status), mainThread);
        target->setSampleCounts(counts);
        // A kind once set stays. A node without one takes it from the chain, which happens when an
        // OpenMP region was matched to a frame of no kind.
        if (target->specialKind() == OrqSpecialNone)
            target->setSpecial(backtrace->specialKind());
        // The flag selects the map on both sides: main-thread values are read from the chain's
        // otherMetrics, and the others from its metrics.
        if (mainThread)
            target->mergeMainThreadCompactMetrics(backtrace->extras().otherMetrics);
        else
            target->mergeCompactMetrics(backtrace->extras().metrics);
        if (children == 0)
            break;
        // A child of another type ends the walk quietly, and the footprint is then counted at the
        // last frame reached.
        auto *next = dynamic_cast<const OrqPSVModelItem *>(backtrace->child(0));
        if (!next)
            break;
        // The child is looked up by kind as well as by position, so frames at one position with
        // different, non-matching kinds become separate siblings.
        OrqPSVModelItem *match = target->findChildWithSpecial(next->position(), next->specialKind());
        // The new node gets only its frame and library here; the next turn counts the sample and
        // passes on the kind and the metrics.
        if (!match)
            match = new OrqPSVModelItem(target, next->position(), next->library());
        target = match;
        backtrace = next;
    }
    // A footprint of 0 stands for none. After the loop, target is the last frame of the path, the
    // only one that records it.
    if (footprint != 0)
        target->writableExtras().footprints[footprint].addCoreStatus(int(status), mainThread);
}

void OrqPSVModelItem::readXmlAttributes(const QXmlStreamAttributes &attributes)
{
    readNodeAttributes(attributes);
}

template <typename Attributes>
void OrqPSVModelItem::readNodeAttributes(const Attributes &attributes)
{
    // The counts stay as they are unless the attributes give them.
    const SampleCounts kept = sampleCounts();
    // Drops old footprints and metrics, so the node does not mix them with those being read. The
    // counts were copied out first because they may live in the extras; setting them again also
    // replaces a marker that would otherwise point to extras that are gone.
    m_extras.reset();
    setSampleCounts(kept);
    readFrameAttributes(attributes);
    // The counts, the rank set and the metrics in one pass; the counts,
    // when any is there, stand over the rank set.
    SampleCounts counts;
    // Set by the presence of a count attribute, not by its value: even active_cores="0" makes the
    // rank set be ignored.
    bool hasCounts = false;
    bool hasProcesses = false;
    // Only a reference into the attribute's text, which stays valid because the attributes outlive
    // this call.
    QStringRef processes;
    for (const auto &attribute : attributes) {
        const QStringRef name = attribute.qualifiedName();
        if (quint64 SampleCounts::*field = countField(name)) {
            counts.*field = xmlDecimalUInt64(attribute.value());
            hasCounts = true;
            continue;
        }
        if (xmlNameIs(name, "processes")) {
            processes = attribute.value();
            hasProcesses = true;
            continue;
        }
        // Metrics go by the attribute's local name.
        const QStringRef local = attribute.name();
        // The three letters of the prefix are cut off, so "ac_x" is stored in metrics under "x"
        // and "mt_x" in otherMetrics under the same name.
        if (hasMetricPrefix(local, 'a', 'c'))
            readCompactMetricAttribute(writableExtras().metrics, local.mid(3), attribute.value());
        else if (hasMetricPrefix(local, 'm', 't'))
            readCompactMetricAttribute(writableExtras().otherMetrics, local.mid(3), attribute.value());
    }
    // Counts that are missing while others are given become 0, since they were collected in a
    // fresh record. With neither counts nor a rank set, the node keeps the counts it had.
    if (hasCounts) {
        setSampleCounts(counts);
    } else if (hasProcesses) {
        // Each rank stands for one active core and one active main thread: a set of 4 ranks gives
        // the counts 4, 0, 4, 0.
        const quint64 n = quint64(IntProcessMap(processes.toString()).count());
        setSampleCounts({n, 0, n, 0});
    }
}

// The footprint elements come before the "node" children, which the base
// writes after this.
void OrqPSVModelItem::writeXmlAttributes(QXmlStreamWriter &writer) const
{
    // The attributes, the base's included, have to be written before the first footprint element,
    // because the stream writer can add attributes only right after a start element.
    BaseOrqPSVModelItem::writeXmlAttributes(writer);
    writeCounts(sampleCounts(), writer);
    const Extras &written = extras();
    writeCompactMetricAttributes(written.metrics, allCoresPrefix(), writer);
    writeCompactMetricAttributes(written.otherMetrics, mainThreadsPrefix(), writer);
    for (auto it = written.footprints.cbegin(); it != written.footprints.cend(); ++it) {
        writer.writeStartElement(QStringLiteral("footprint"));
        // Base 16 must agree with readFootprint(): the hash 255 is written as "ff" and read back
        // as 255.
        writer.writeAttribute(QStringLiteral("hash"), QString::number(it.key(), 16));
        writeCounts(it.value(), writer);
        writer.writeEndElement();
    }
}

bool OrqPSVModelItem::readXmlElement(QXmlStreamReader &reader, QString *errorText)
{
    if (reader.name() != QLatin1String("footprint")) {
        // Passed over whole by the tree's reader.
        qWarning("Skipping unexpected element: %s", qPrintable(reader.name().toString()));
        return BaseOrqPSVModelItem::readXmlElement(reader, errorText);
    }
    // The attributes belong to the reader's current start element, so they are taken before the
    // reader moves on to the end element.
    readFootprint(reader.attributes());
    return xmlReadEndElement(reader, QStringLiteral("footprint"), errorText);
}

template <typename Attributes>
void OrqPSVModelItem::readFootprint(const Attributes &attributes)
{
    // A missing or unreadable hash converts to 0, and its counts are then stored under that key.
    const quint64 hash = attributes.value(QLatin1String("hash")).toULongLong(nullptr, 16);
    // Assigned, not added: when a hash occurs twice in one node, the later element replaces the
    // earlier one.
    writableExtras().footprints[hash] = readCounts(attributes);
}

// The template bodies are visible only in this source, while the header's inline functions call
// them from others. Without these instantiations such callers might not link, so a further
// attribute type needs its own pair here.
template void OrqPSVModelItem::readNodeAttributes(const QXmlStreamAttributes &);
template void OrqPSVModelItem::readNodeAttributes(const XmlAttributeList &);
template void OrqPSVModelItem::readFootprint(const QXmlStreamAttributes &);
template void OrqPSVModelItem::readFootprint(const XmlAttributeList &);

void OrqPSVModelItem::mergeData(PSVModelItem *other, void *context)
{
    if (auto *that = dynamic_cast<OrqPSVModelItem *>(other)) {
        // Mode 0 brings in the footprints along with the counts.
        addSampleCounts(*that, 0);
        mergeMainThreadCompactMetrics(that->extras().otherMetrics);
        mergeCompactMetrics(that->extras().metrics);
    }
    BaseOrqPSVModelItem::mergeData(other, context);
}

void OrqPSVModelItem::mergeChild(PSVModelItem *child, void *context)
{
    auto *orqChild = dynamic_cast<OrqPSVModelItem *>(child);
    // An item of another type is looked up as a frame of no kind, so it can also match an OpenMP
    // region at its position.
    const quint32 kind = orqChild ? orqChild->specialKind() : quint32(OrqSpecialNone);
    if (PSVModelItem *match = findChildWithSpecial(child->position(), kind)) {
        mergeMatchedChild(match, child, context);
        return;
    }
    // Without a match the child is moved, not copied: it leaves its old parent first and then
    // joins this item with its whole subtree. A caller that loops over the other item's children
    // has to allow for their number shrinking.
    appendChild(child->removeFromParent());
}
