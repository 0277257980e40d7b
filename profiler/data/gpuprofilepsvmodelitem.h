#pragma once

// The node of the profiler's GPU kernel call tree: host frames that
// launched kernels, down to the kernels, with how often the node was seen
// by the sampled processes and by kernel samples, and the warp-stall weight
// per stall reason.
//
// XML, after the frame: "process-hits", "kernel-hits", "special" (kind
// name, when not 0) and one attribute per stall reason, named by the
// reason. An element without both hit counts carries nothing else.

#include "protocol/replies/psvmodelitem.h"

#include <QMap>

#include <iosfwd>

class QDebug;

enum GpuSpecialKind : quint32 {
    GpuSpecialNone = 0,
    GpuSpecialProgram = 1,
    GpuSpecialCuda = 2,
    GpuSpecialInsignificant = 3,
    GpuSpecialCount = 4
};

quint32 gpuSpecialKindFromName(const QString &name);
QString gpuSpecialKindName(quint32 kind);
// The stall reason's XML name (-1 "unknown" to 14 "invalid_last").
QString gpuStallReasonName(int reason);

// Warp-stall weight per stall reason; a missing reason weighs 0.
class StallReasonCounts
{
public:
    double total() const;
    bool isZero() const;
    void add(int reason, double weight) { m_weights[reason] += weight; }
    void set(int reason, double weight) { m_weights[reason] = weight; }
    double value(int reason, double defaultValue = 0) const { return m_weights.value(reason, defaultValue); }
    StallReasonCounts &operator+=(const StallReasonCounts &other);
    // The weights of the reasons -1 to 13, missing ones as 0; NaN equals
    // nothing.
    bool operator==(const StallReasonCounts &other) const;
    bool operator!=(const StallReasonCounts &other) const { return !(*this == other); }
    const QMap<int, double> &weights() const { return m_weights; }
    void clear() { m_weights.clear(); }
    // "name=weight" per stored reason in reason order, joined by ", ", the
    // weights with up to six significant digits.
    QString toString() const;

private:
    QMap<int, double> m_weights;
};

// "StallReasonCounts(<text>)".
QDebug operator<<(QDebug debug, const StallReasonCounts &counts);
// "{<text>}".
std::ostream &operator<<(std::ostream &stream, const StallReasonCounts &counts);

class GpuProfilePSVModelItem : public PSVModelItem
{
public:
    GpuProfilePSVModelItem();
    GpuProfilePSVModelItem(const Position &position, quint32 kind, quint64 processHits, quint64 kernelHits,
                           const StallReasonCounts &stalls);
    // Appended to `parent`, with its process hits and one kernel hit.
    GpuProfilePSVModelItem(PSVModelItem *parent, const Position &position, quint32 kind);
    GpuProfilePSVModelItem(const GpuProfilePSVModelItem &other);
    ~GpuProfilePSVModelItem() override;

    quint64 processHits() const { return m_processHits; }
    quint64 kernelHits() const { return m_kernelHits; }
    quint32 gpuSpecial() const { return m_special; }
    void setProcessHits(quint64 hits) { m_processHits = hits; }
    void setKernelHits(quint64 hits) { m_kernelHits = hits; }
    void setGpuSpecial(quint32 kind) { m_special = kind; }
    bool isProgram() const { return m_special == GpuSpecialProgram; }
    bool isCuda() const { return m_special == GpuSpecialCuda; }
    bool isSpecial() const { return m_special != GpuSpecialNone; }
    StallReasonCounts stallReasonCounts() const { return m_stalls; }
    double totalStallWeight() const { return m_stalls.total(); }
    void addStallReasonCounts(const StallReasonCounts &counts) { m_stalls += counts; }
    // The counter part of merge(): both hit counts and the stall weights of
    // `other` added to this item's.
    void addCounters(const GpuProfilePSVModelItem &other);
    // Null for a root or an item under a plain PSVModelItem.
    GpuProfilePSVModelItem *gpuParent() const;
    // The first child at `position` whose kind is exactly `kind`.
    virtual GpuProfilePSVModelItem *findChildWithSpecial(const Position &position, quint32 kind) const;

    // Building a tree from single GPU samples; each returns the child of
    // `parent` (or of `item`'s line) that the sample went to.
    //
    // Marks `parent` and its ancestors as seen (process hits 1 when they
    // were 0) and counts one kernel hit on each, then one more on the
    // child at `position`, which is made a "cuda" node when new.
    static GpuProfilePSVModelItem *addCudaKernelSample(GpuProfilePSVModelItem *parent, const Position &position);
    // One kernel hit on the child at `position` (a new node of no kind when
    // missing); the stall weights go to it and to each of its ancestors.
    static GpuProfilePSVModelItem *addStallSample(GpuProfilePSVModelItem *parent, const Position &position,
                                                  const StallReasonCounts &stalls);
    // The child at `position`, made a "program" node when new.
    static GpuProfilePSVModelItem *programChild(GpuProfilePSVModelItem *parent, const Position &position);
    // The weight added to "dropped" (respectively "unknown") of the item
    // and of each of its ancestors.
    static void addDroppedStallWeight(GpuProfilePSVModelItem *item, double weight);
    static void addUnknownStallWeight(GpuProfilePSVModelItem *item, double weight);

    // One line per item, children indented by two spaces per level: "|-  ",
    // the frame, "  <process hits, kernel hits>", "  {stalls}=total" (only
    // the total with `stallSummary`) and the kind.
    QString toDebugString(bool stallSummary = false, int depth = 0) const;

    // Not supported: each raises Exception 21011.
    SaxHandler *getNestedStruct(const QString &elementName) override;
    void nestedResponse(const QString &name, std::unique_ptr<Response> child) override;
    void readAttributes(const QString &elementName, const SaxAttributes &attributes) override;
    void readParam(const QString &name, const QString &value) override;
    void readListItem(const QString &name, const QString &value) override;

    PSVModelItem *clone() const override;
    bool isPlainItem() const override { return false; }
    PSVModelItem *createChild() override;
    void readXmlAttributes(const QXmlStreamAttributes &attributes) override;
    void writeXmlAttributes(QXmlStreamWriter &writer) const override;
    bool readXmlElement(QXmlStreamReader &reader, QString *errorText) override;
    void mergeData(PSVModelItem *other, void *context) override;

private:
    StallReasonCounts m_stalls;
    quint64 m_processHits = 0;
    quint64 m_kernelHits = 0;
    quint32 m_special = GpuSpecialNone;
};
