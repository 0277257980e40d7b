#pragma once

// What the source view tests share: threads read from a recorded reply into
// a process of the scripted session, and a small merged stack tree.

#include "debugger/model/vprocess.h"
#include "protocol/replies/kyrpsvmodelitem.h"
#include "protocol/replies/responsefactory.h"
#include "protocol/replies/threadsresponse.h"
#include "testsupport.h"

#include <QExplicitlySharedDataPointer>

#include <memory>

namespace SourceViewTesting {

// The reply tests/fixtures/sourceviews/<fixture> as the process's threads.
inline void receiveThreads(VProcess *process, const QString &fixture)
{
    QString text = TestSupport::fixtureText(QStringLiteral("sourceviews/") + fixture);
    text.replace(QLatin1String("{uid}"), QLatin1String("-1"))
        .replace(QLatin1String("{nodes}"), QString::number(process->rank()));
    const QExplicitlySharedDataPointer<ThreadsResponse> threads(
        static_cast<ThreadsResponse *>(ResponseFactory::createResponse(text)));
    process->receiveThreads(threads.data());
}

// A tree node at a line of a file, for `threads` threads of one rank.
inline KyrPSVModelItem *addNode(KyrPSVModelItem *parent, const QString &file, int line, int rank, int threads,
                                bool currentGroup = true)
{
    KyrPSVModelItem *item = parent->createChild(Position(QStringLiteral("f%1").arg(line), file, line, -1, 0));
    item->addProcess(rank, threads, currentGroup, false);
    return item;
}

} // namespace SourceViewTesting
