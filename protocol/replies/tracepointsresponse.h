#pragma once

// The backend reply "tracepoints": an ordered list of tracepoint hits with
// the union of their processes.
//
// Each hit is written as a <tracepoint> element carrying the hit's body.
// Taking in another list (merge, mergeHits) offers each incoming hit to the
// hits that come after the latest hit already holding any of its
// processes, so that a process's hits stay in the order it reported them,
// and appends it when none accepts it. lookup() takes out the hits that no
// later hit can merge into any more, or that have waited long enough.
//
// The hits live in an indexable skip list, so that the row of any hit is
// found in logarithmic time; the position map holds, for every rank, the
// list position of its latest hit.

#include "common/processmap.h"
#include "libs/util/qindexableskiplist.h"
#include "protocol/replies/response.h"
#include "protocol/replies/tracepointresponse.h"

#include <QSet>

class TracepointsResponse : public Response
{
public:
    typedef QIndexableSkipList<TracepointResponse> HitList;

    TracepointsResponse();
    ~TracepointsResponse() override;

    const HitList &hits() const { return m_hits; }
    int hitCount() const { return m_hits.size(); }

    // Appends a copy of the hit (marked as read from a log when this list
    // is), records it as the latest hit of its processes and unites its
    // processes into the list's.
    void append(const TracepointResponse &hit);
    // Position of the latest hit holding any of the processes, or -1.
    int latestPosition(const ProcessSet &processes) const;

    // Takes in the hits of another list (see the class comment). With
    // `recordChanges`, `changed` receives the position of every stored hit
    // that absorbed an incoming hit (appended hits are not listed). Always
    // true.
    bool mergeHits(const Command *command, TracepointsResponse *other, QSet<int> &changed,
                   bool recordChanges);
    // The first position into which a later hit of the expected processes
    // could still merge: the first hit while one of them has reported
    // nothing, else the one after the earliest latest hit of any rank.
    HitList::const_iterator firstOpenPosition(const ProcessSet &expected);
    // Moves the hits before firstOpenPosition(), and those up to the last
    // one last updated at least `timeoutMs` ago, into a new list that the
    // caller owns; null when there are none. `more` tells whether hits
    // remain here.
    TracepointsResponse *lookup(int timeoutMs, const ProcessSet &expected, bool *more);

    bool merge(const Command *command, Response *other) override;
    // Reads one hit per <tracepoint> element and stops at the first other
    // start element. Always true.
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    bool usesStreamReader() const override;
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    void recordPosition(const ProcessSet &processes, HitList::iterator position);
    // The latest entry of the position map among the processes' ranks, or
    // the end.
    HitList::iterator latestEntry(const ProcessSet &processes) const;
    // Makes the hit list this reply's own, rebuilding the position map when
    // that copied the list.
    void ownHits();
    void rebuildPositions();
    void moveHit(HitList::iterator &position, TracepointsResponse &into);

    HitList m_hits;
    // Rank -> the rank's latest hit (a null position: none).
    CompactMap<int, HitList::iterator> m_latest;
};
