#pragma once

// The base of the replies that carry a merged stack tree. It reads, writes
// and merges the tree of its root item (supplied by the subclass), and
// builds a tree locally from the threads of one process. Frames it creates
// take its merge-ignores-address flag (set at construction).

#include "protocol/replies/response.h"

class KyrPSVModelItem;
class ThreadResponse;
class ThreadsResponse;

class PSVResponseBase : public Response
{
public:
    explicit PSVResponseBase(const QString &name);
    ~PSVResponseBase() override;

    virtual KyrPSVModelItem *rootItem() = 0;
    virtual const KyrPSVModelItem *rootItem() const = 0;
    // Adds every thread of one process; with `stoppedUnexpectedly` the
    // innermost frame of the current thread is marked.
    virtual void addThreads(const ThreadsResponse &threads, bool inCurrentGroup, bool stoppedUnexpectedly);
    // Adds one thread's stack (a GPU thread by its ranges of GPU threads).
    void addThread(int rank, int threadIndex, const ThreadResponse &thread, bool inCurrentGroup, bool markTop);
    // Sets the flag for the root and for every frame created from now on.
    KyrPSVModelItem *setMergeIgnoresAddress(bool ignores);
    bool mergeIgnoresAddress() const { return m_mergeIgnoresAddress; }

    bool usesStreamReader() const override;
    // The root reads the response element's attributes and its "node"
    // elements; text that breaks off or is no XML fails the reply.
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeBody(QXmlStreamWriter &writer) const override;
    // Merges the other reply's tree into this one (the other tree gives up
    // the frames it did not share), then the headers.
    bool merge(const Command *command, Response *other) override;

protected:
    // Whether merging replies of `command` passes a current rank to the
    // roots' merge, and which (the base passes none).
    virtual bool currentRank(const Command *command, int *rank) const;

private:
    bool m_mergeIgnoresAddress = true;
};
