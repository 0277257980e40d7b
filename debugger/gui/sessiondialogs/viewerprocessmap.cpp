#include "debugger/gui/sessiondialogs/viewerprocessmap.h"

#include "gui/vcs/outputtextline.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <limits>

namespace {

typedef CompactMap<int, ViewerProcessData>::RangeEntry RangeEntry;
typedef CompactMap<int, ViewerProcessData>::RangeVector RangeVector;
typedef ProcessSet::Range SetRange;

// Above this many ranges a set is laid over the whole map in one pass;
// fewer are spliced in one by one, which leaves the rest of the map alone.
constexpr size_t SplicedSetRanges = 8;

// What appending gives for the values met in one pass. Ranks that share a
// list before share the new one too, so equal answers stay one list.
class Appender
{
public:
    explicit Appender(const QList<OutputFragment> &fragments) : mFragments(fragments)
    {
        mFresh.fragments = fragments;
    }

    const ViewerProcessData &fresh() const { return mFresh; }
    const ViewerProcessData &appended(const ViewerProcessData &old)
    {
        if (!mHasLast || !(old == mLastOld)) {
            mLastOld = old;
            mLastNew = old;
            mLastNew.fragments.append(mFragments);
            mHasLast = true;
        }
        return mLastNew;
    }

private:
    QList<OutputFragment> mFragments;
    ViewerProcessData mFresh;
    ViewerProcessData mLastOld;
    ViewerProcessData mLastNew;
    bool mHasLast = false;
};

void appendJoined(RangeVector &out, int s, int e, const ViewerProcessData &value)
{
    if (!(s < e))
        return;
    if (!out.empty() && out.back().second.end == s && out.back().second.value == value)
        out.back().second.end = e;
    else
        out.push_back(RangeEntry(s, {e, value}));
}

// The entries m[0, n) with the set ranges [rb, re) appended to, as the
// pieces that replace them.
RangeVector laidOver(const RangeEntry *m, size_t n, const SetRange *rb, const SetRange *re, Appender &appender)
{
    RangeVector out;
    out.reserve(n + 2 * size_t(re - rb) + 1);
    int done = std::numeric_limits<int>::min();  // every member below is written
    size_t i = 0;
    for (const SetRange *r = rb; r != re; ++r) {
        const int s = r->first;
        const int e = r->second;
        for (; i < n && !(s < m[i].second.end); ++i)
            appendJoined(out, std::max(m[i].first, done), m[i].second.end, m[i].second.value);
        if (i < n && m[i].first < s)
            appendJoined(out, std::max(m[i].first, done), s, m[i].second.value);
        int at = s;
        while (at < e) {
            if (i < n && !(at < m[i].first)) {
                const int end = std::min(e, m[i].second.end);
                appendJoined(out, at, end, appender.appended(m[i].second.value));
                at = end;
                if (!(e < m[i].second.end))
                    ++i;
            } else {
                const int end = i < n ? std::min(e, m[i].first) : e;
                appendJoined(out, at, end, appender.fresh());
                at = end;
            }
        }
        done = e;
    }
    for (; i < n; ++i)
        appendJoined(out, std::max(m[i].first, done), m[i].second.end, m[i].second.value);
    return out;
}

} // namespace

void ViewerProcessMap::append(const ProcessSet &set, const QList<OutputFragment> &fragments)
{
    if (set.isEmpty() || fragments.isEmpty())
        return;
    Appender appender(fragments);
    const size_t setRanges = size_t(set.rangesEnd() - set.rangesBegin());
    if (setRanges > SplicedSetRanges) {
        adoptRanges(laidOver(rangesBegin(), CompactMap::rangeCount(), set.rangesBegin(), set.rangesEnd(), appender));
        return;
    }
    rangesBegin();  // lays down ranges kept aside
    for (const SetRange *r = set.rangesBegin(); r != set.rangesEnd(); ++r) {
        RangeVector &v = block().ranges;
        const size_t n = v.size();
        // The entries with members in the range, and one neighbour either
        // side, which a piece may join.
        size_t lo = rangevector::partitionPoint(v.data(), n, [r](const RangeEntry &x) {
            return !(r->first < x.second.end);
        });
        size_t hi = lo + rangevector::partitionPoint(v.data() + lo, n - lo, [r](const RangeEntry &x) {
            return x.first < r->second;
        });
        lo = lo > 0 ? lo - 1 : 0;
        hi = std::min(n, hi + 1);
        const RangeVector pieces = laidOver(v.data() + lo, hi - lo, r, r + 1, appender);
        rangevector::replaceSpan(v, lo, hi, pieces.data(), pieces.size());
    }
}

ProcessSet ViewerProcessMap::ranks() const
{
    ProcessSet set;
    for (RangeIterator r = rangesBegin(), e = rangesEnd(); r != e; ++r)
        set.addRange(r->first, r->second.end, true);
    return set;
}

bool ViewerProcessMap::contains(int rank) const
{
    return !value(rank).fragments.isEmpty();
}

void ViewerProcessMap::writeTo(QPlainTextEdit *view, QTextCursor &cursor, int rank) const
{
    for (const OutputFragment &fragment : value(rank).fragments)
        OutputTextLine(ProcessSet(), fragment.text, fragment.colour).write(view, cursor, false);
}
