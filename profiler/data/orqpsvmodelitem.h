#pragma once

// The node of the profiler's sampled CPU call tree. Per frame it counts the
// samples that landed there (active or sleeping, over all cores and over
// main threads only), the same counts split by the footprint hash the
// sample was taken with (at the last frame of a backtrace only), and two
// maps of per-node metric values: over all cores and over main threads.
//
// XML, after the frame, kind and library: "active_cores", "sleeping_cores",
// "active_main_threads", "sleeping_main_threads" (when not 0), then "ac_"
// and "mt_" metric attributes; then one "footprint" element per hash
// (hexadecimal "hash" and the four counts) before the "node" children. A
// "processes" rank set stands for that many active cores and main threads
// when the counts are missing.
//
// Children match by frame (addresses compared) and kind, where an OpenMP
// region matches a frame of no kind.

#include "profiler/data/baseorqpsvmodelitem.h"
#include "profiler/data/compactscalarmetric.h"

#include <QMap>

#include <memory>

class QDebug;
class XmlAttributeList;

enum class CoreStatus { Active = 0, Sleeping = 1 };

struct SampleCounts
{
    quint64 activeCores = 0;
    quint64 sleepingCores = 0;
    quint64 activeMainThreads = 0;
    quint64 sleepingMainThreads = 0;

    SampleCounts &operator+=(const SampleCounts &other);
    SampleCounts &operator-=(const SampleCounts &other);
    bool operator==(const SampleCounts &other) const;
    bool operator!=(const SampleCounts &other) const { return !(*this == other); }
    // Counts one sample; raises Exception 21014 for a status other than 0
    // or 1.
    void addCoreStatus(int status, bool mainThread);
    bool isZero() const { return *this == SampleCounts(); }
    // "active=A(AM) sleeping=S(SM)".
    QString toString() const;
};

using FootprintCounts = QMap<quint64, SampleCounts>;

class OrqPSVModelItem : public BaseOrqPSVModelItem
{
    Q_DECLARE_TR_FUNCTIONS(OrqPSVModelItem)

public:
    OrqPSVModelItem();
    OrqPSVModelItem(const Position &position, const QString &library);
    OrqPSVModelItem(PSVModelItem *parent, const Position &position, const QString &library);
    OrqPSVModelItem(const Position &position, int activeCores, int sleepingCores, int activeMainThreads,
                    int sleepingMainThreads);
    // All fields; the children are cloned.
    OrqPSVModelItem(const OrqPSVModelItem &other);
    ~OrqPSVModelItem() override;

    SampleCounts sampleCounts() const
    {
        if (m_counts.activeCores == WideCounts)
            return m_extras->wideCounts;
        return {m_counts.activeCores, m_counts.sleepingCores, m_counts.activeMainThreads, m_counts.sleepingMainThreads};
    }
    FootprintCounts footprints() const { return extras().footprints; }
    CompactScalarMetricMap compactMetrics() const { return extras().metrics; }
    CompactScalarMetricMap otherCompactMetrics() const { return extras().otherMetrics; }
    void mergeCompactMetrics(const CompactScalarMetricMap &metrics);
    void mergeMainThreadCompactMetrics(const CompactScalarMetricMap &metrics);
    void setCompactMetrics(const CompactScalarMetricMap &metrics);
    void setMainThreadCompactMetrics(const CompactScalarMetricMap &metrics);
    void setSampleCounts(const SampleCounts &counts);
    void setFootprints(const FootprintCounts &footprints);
    // The counts of `other` added; unless mode is 1 its footprints too.
    void addSampleCounts(const OrqPSVModelItem &other, int mode = 0);
    // The counts of `other` subtracted (plain unsigned arithmetic); its
    // footprints too unless mode is 1 or either item has none.
    void subtractSampleCounts(const OrqPSVModelItem &other, int mode = 0);
    // Whether this item or one below it counts more core samples than
    // main-thread samples.
    bool hasNonMainThreadSamples() const;
    OrqPSVModelItem *orqParent() const;
    // The first child at `position` (addresses compared) whose kind matches:
    // equal kinds, or an OpenMP region and no kind.
    virtual OrqPSVModelItem *findChildWithSpecial(const Position &position, quint32 kind) const;
    // True for the nodes of a merged tree of several windows.
    virtual bool isMultiSampleItem() const { return false; }
    // False, after one debug message naming the frames from the first plain
    // PSVModelItem found below this item up to the root; true when there is
    // none.
    bool assertIsOrqPSVModelItemTree() const;
    // One line per item of the tree, children indented by two spaces per
    // level: "|-  ", the frame and library, "  <counts>" and the footprints.
    QString toDebugString(int depth = 0) const;

    // Adds one sampled thread's backtrace (a chain of items, the first one
    // standing for `target`'s frame) to the tree under `target`: every frame
    // of the path counts one sample with the status, the chain's metric
    // values go into the plain map (main-thread map with `mainThread`), and
    // a non-zero footprint is counted at the last frame. Raises Exception
    // 21013 for a chain item with two or more children and 21015 for a
    // frame that does not match its target; frames already counted keep
    // their counts.
    static void addThreadBacktrace(OrqPSVModelItem *target, const OrqPSVModelItem *backtrace, CoreStatus status,
                                   bool mainThread, quint64 footprint);
    void addThreadBacktrace(const OrqPSVModelItem *backtrace, bool sleeping, bool mainThread, quint64 footprint)
    {
        addThreadBacktrace(this, backtrace, sleeping ? CoreStatus::Sleeping : CoreStatus::Active, mainThread,
                           footprint);
    }

    PSVModelItem *clone() const override;
    PSVModelItem *createChild() override;
    void readXmlAttributes(const QXmlStreamAttributes &attributes) override;
    // The same from a list read without the stream reader, for an item of
    // this class itself (a subclass's own attributes are not read).
    void readPlainAttributes(const XmlAttributeList &attributes) { readNodeAttributes(attributes); }
    void writeXmlAttributes(QXmlStreamWriter &writer) const override;
    bool readXmlElement(QXmlStreamReader &reader, QString *errorText) override;
    // What readXmlElement() takes from a "footprint" element's attributes.
    void readPlainFootprint(const XmlAttributeList &attributes) { readFootprint(attributes); }
    void mergeData(PSVModelItem *other, void *context) override;
    void mergeChild(PSVModelItem *child, void *context) override;

private:
    // Instantiated in the item's source for QXmlStreamAttributes and
    // XmlAttributeList.
    template <typename Attributes>
    void readNodeAttributes(const Attributes &attributes);
    template <typename Attributes>
    void readFootprint(const Attributes &attributes);

    // The footprints and metrics, which most nodes of most profiles never
    // have, and counts too large for the node itself: one pointer a node,
    // null until one of them is written.
    struct Extras
    {
        FootprintCounts footprints;
        CompactScalarMetricMap metrics;
        CompactScalarMetricMap otherMetrics;
        SampleCounts wideCounts;
    };
    const Extras &extras() const
    {
        static const Extras none;
        return m_extras ? *m_extras : none;
    }
    Extras &writableExtras()
    {
        if (!m_extras)
            m_extras = std::make_unique<Extras>();
        return *m_extras;
    }

    // The four counts in 32 bits each, which a window's counts and most
    // sums of them fit: a node and its merged nodes take 16 bytes less. A
    // node whose counts do not fit keeps them in its extras, and its first
    // count reads WideCounts.
    struct PackedCounts
    {
        quint32 activeCores = 0;
        quint32 sleepingCores = 0;
        quint32 activeMainThreads = 0;
        quint32 sleepingMainThreads = 0;
    };
    static constexpr quint32 WideCounts = 0xffffffffu;

    PackedCounts m_counts;
    std::unique_ptr<Extras> m_extras;
};

// "PSVModelItem(<position>,numChildren=N)", then one line per item below it
// in depth-first order: its depth in dashes, "-> [depth][index] ", frame,
// library and the numbers of children and footprints.
QDebug operator<<(QDebug debug, const OrqPSVModelItem &item);
