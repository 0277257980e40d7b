#include "gui/iosummary.h"

#include <QCoreApplication>

void IOSummary::clear()
{
    mHead.clear();
    mTail.clear();
    mPartial.clear();
    mLastChannel = -1;
    mDropped = 0;
}

void IOSummary::append(const QString &text, int channel)
{
    // A line never mixes two channels: a change of channel ends the line.
    if (channel != mLastChannel && !mPartial.isEmpty()) {
        addLine(mPartial);
        mPartial.clear();
    }
    mLastChannel = channel;
    mPartial += text;
    int start = 0;
    for (int end = mPartial.indexOf(QLatin1Char('\n')); end >= 0; end = mPartial.indexOf(QLatin1Char('\n'), start)) {
        addLine(mPartial.mid(start, end - start));
        start = end + 1;
    }
    mPartial.remove(0, start);
}

void IOSummary::addLine(const QString &line)
{
    if (mHead.size() < headLines) {
        mHead.append(line);
        return;
    }
    mTail.append(line);
    if (mTail.size() > tailLines) {
        mTail.removeFirst();
        ++mDropped;
    }
}

QString IOSummary::limitNote() const
{
    if (mDropped == 0)
        return QString();
    return QCoreApplication::translate("IOSummary", "(%n line(s) of output left out)", nullptr, mDropped);
}
