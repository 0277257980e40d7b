#pragma once

// "kernel progress": for every running GPU kernel, how many threads stand
// in each of its 1000 progress slots, as a map from slot to count. Stream
// form: one <kernel name=".." progress="0-9=1,10-14=2"/> per kernel. The
// counts of merged replies add up.
//
// "max_kernel_dimensions" (MaxKernelDimensionsResponse): the launch
// dimensions of every kernel, <kernel name=".." bx=.. tz=../>; merged
// replies keep the component-wise maximum.
//
// The helpers below map GPU thread ids and progress slots to threads.

#include "common/processmap.h"
#include "protocol/replies/gputhreadidx.h"
#include "protocol/replies/response.h"

#include <QMap>
#include <QString>

class GpuThreadsResponse;

class KernelProgressResponse : public Response
{
public:
    enum { SlotCount = 1000 };

    KernelProgressResponse();
    ~KernelProgressResponse() override;

    const QMap<QString, IntProcessMap> &kernels() const { return m_kernels; }

    bool merge(const Command *command, Response *other) override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    bool usesStreamReader() const override;
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    QMap<QString, IntProcessMap> m_kernels;
};

class MaxKernelDimensionsResponse : public Response
{
public:
    MaxKernelDimensionsResponse();
    ~MaxKernelDimensionsResponse() override;

    const QMap<QString, GpuThreadIdx> &kernels() const { return m_kernels; }

    bool merge(const Command *command, Response *other) override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    bool usesStreamReader() const override;
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    QMap<QString, GpuThreadIdx> m_kernels;
};

// The kernel index of a GPU thread id (ids from 10000 up); a smaller id
// warns "Invalid thread gid: %d" and is returned unchanged.
int kernelIndexFromThreadId(int threadId);
// The first thread of a progress slot of a kernel with these dimensions.
GpuThreadIdx kernelProgressSlotStart(int slot, const GpuThreadIdx &dimensions);
// A thread of the process thread's GPU threads that lies in the slot, or
// the unset index.
GpuThreadIdx gpuThreadInProgressSlot(int slot, const GpuThreadIdx &dimensions, const GpuThreadsResponse &threads);
