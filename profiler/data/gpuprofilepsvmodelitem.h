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
    bool operator==(const StallReasonCounts &other) const;
    const QMap<int, double> &weights() const { return m_weights; }
    void clear() { m_weights.clear(); }

private:
    QMap<int, double> m_weights;
};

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
    StallReasonCounts stallReasonCounts() const { return m_stalls; }

    PSVModelItem *clone() const override;
    bool isPlainItem() const override { return false; }
    PSVModelItem *createChild() override;
    void readXmlAttributes(const QXmlStreamAttributes &attributes) override;
    void writeXmlAttributes(QXmlStreamWriter &writer) const override;
    void mergeData(PSVModelItem *other, void *context) override;

private:
    StallReasonCounts m_stalls;
    quint64 m_processHits = 0;
    quint64 m_kernelHits = 0;
    quint32 m_special = GpuSpecialNone;
};
