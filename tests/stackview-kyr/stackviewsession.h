#pragma once

// A session of 16 processes (ranks 0..15, the group "All" current, rank 0
// its current process) whose processes stand in two stacks: ranks 0-7 in
// main -> compute, ranks 8-15 in main -> MPI_Wait, with `threads` threads
// each in ranks 8-15. The backend's merged-tree replies are written here for
// whatever ranks a request names.

#include "modelsession.h"

#include "common/processmap.h"
#include "debugger/gui/processes/kyrparallelstackview.h"
#include "debugger/gui/processes/kyrparallelstackviewmodel.h"
#include "protocol/replies/threadsresponse.h"
#include "replyreading.h"

#include <QDomDocument>
#include <QtTest>

class StackViewSession
{
public:
    explicit StackViewSession(int waitThreads = 1) : session(16, true), waitThreads(waitThreads)
    {
        session.system->setProcessesCreated(true);
        VProcess::setProcessesRunning(VProcess::allProcesses(), true);
    }

    static void settle() { ModelSession::settle(); }

    // Pauses (or runs) the ranks.
    static void pause(const QString &ranks) { VProcess::setProcessesRunning(ProcessSet(ranks), false); }
    static void run(const QString &ranks) { VProcess::setProcessesRunning(ProcessSet(ranks), true); }

    // The processes map of the ranks of `set` that stand in `within`, with
    // the thread count of each.
    QString processes(const ProcessSet &set, const ProcessSet &within) const
    {
        IntProcessMap map;
        const ProcessSet compute = set.intersected(within).intersected(ProcessSet(0, 8));
        const ProcessSet wait = set.intersected(within).intersected(ProcessSet(8, 16));
        if (!compute.isEmpty())
            map.insert(compute, 1);
        if (!wait.isEmpty())
            map.insert(wait, waitThreads);
        return map.toString();
    }

    // The reply to the last "get parallel stack model", for its ranks.
    QString replyToLast() const
    {
        const SentText &sent = session.lastSent();
        const ProcessSet ranks(sent.nodes);
        const ProcessSet all(0, 16);
        QString nodes;
        const QString compute = processes(ranks, ProcessSet(0, 8));
        const QString wait = processes(ranks, ProcessSet(8, 16));
        if (!compute.isEmpty())
            nodes += QStringLiteral("<node function=\"compute\" file=\"/src/app.c\" line=\"8\" processes=\"%1\"/>")
                         .arg(compute);
        if (!wait.isEmpty())
            nodes += QStringLiteral("<node function=\"MPI_Wait\" file=\"/src/wait.c\" line=\"5\" processes=\"%1\"/>")
                         .arg(wait);
        const QString root = processes(ranks, all);
        return QStringLiteral("<response name=\"parallel stack model\" command=\"get parallel stack model\" "
                              "uid=\"%1\" nodes=\"%2\" processes=\"%3\">"
                              "<node function=\"main\" file=\"/src/app.c\" line=\"20\" processes=\"%3\">%4</node>"
                              "</response>")
            .arg(sent.uid)
            .arg(sent.nodes, root, nodes);
    }

    // Answers the last request and waits for its tree to be shown.
    bool answerLast(KyrParallelStackView &view)
    {
        QSignalSpy shown(&view, &KyrParallelStackView::psvModelChangedByResponse);
        session.far->playText(replyToLast());
        return shown.wait(5000);
    }

    // The names of the stack requests sent so far.
    int stackRequestCount() const { return session.sentNames().count(QStringLiteral("get parallel stack model")); }

    // Gives the process a thread list; each thread's stack is a list of
    // functions, innermost first, all in /src/app.c.
    static void setThreads(int rank, const QList<QStringList> &stacks, int currentThread = 0)
    {
        QString text = QStringLiteral("<response name=\"threads\" command=\"get threads\" uid=\"1\" nodes=\"%1\" "
                                      "active=\"%2\">")
                           .arg(rank)
                           .arg(currentThread);
        int id = 1;
        for (const QStringList &stack : stacks) {
            text += QStringLiteral("<response name=\"thread\" gid=\"%1\" id=\"%1\" modelid=\"%1\" displayid=\"%1\" "
                                   "architecture=\"x86_64\"><response name=\"stack\" frame=\"0\">")
                        .arg(id++);
            for (const QString &function : stack)
                text += frameXml(function);
            text += QStringLiteral("</response></response>");
        }
        text += QStringLiteral("</response>");
        auto threads = ReplyReading::fromText<ThreadsResponse>(text);
        QVERIFY(threads);
        vprocessAt(rank)->setThreadsResponse(threads.data());
    }

    static QString frameXml(const QString &function)
    {
        if (function == QLatin1String("main"))
            return QStringLiteral("<response name=\"position\" file=\"/src/app.c\" line=\"20\" function=\"main\"/>");
        if (function == QLatin1String("compute"))
            return QStringLiteral("<response name=\"position\" file=\"/src/app.c\" line=\"8\" function=\"compute\"/>");
        return QStringLiteral("<response name=\"position\" file=\"/src/wait.c\" line=\"5\" function=\"%1\"/>")
            .arg(function);
    }

    // The row of a path of function names, outermost first.
    static QModelIndex row(const KyrParallelStackView &view, const QStringList &functions)
    {
        QList<Position> path;
        for (const QString &function : functions) {
            if (function == QLatin1String("main"))
                path << Position(function, QStringLiteral("/src/app.c"), 20, -1, 0);
            else if (function == QLatin1String("compute"))
                path << Position(function, QStringLiteral("/src/app.c"), 8, -1, 0);
            else
                path << Position(function, QStringLiteral("/src/wait.c"), 5, -1, 0);
        }
        return view.findIndexByPath(path);
    }

    ModelSession session;
    int waitThreads = 1;
};
