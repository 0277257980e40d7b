#pragma once

#include <QList>
#include <QMap>
#include <QString>

// A snapshot of the machine's processes, reduced to the tree below one root:
// the root and its descendants, every process before its parent, the root
// last.
class ProcessTree
{
public:
    explicit ProcessTree(int rootPid);
    ~ProcessTree();

    ProcessTree(const ProcessTree &) = delete;
    ProcessTree &operator=(const ProcessTree &) = delete;

    // Every process before its parent, the root last; empty when the root
    // was not running.
    QList<int> pids() const { return m_pids; }

    // Takes every process whose executable name contains `text`
    // (case-sensitive), and everything below it, out of pids().
    void removeByName(const QString &text);

    // Sends `signal` to every process of pids() except the calling one; with
    // `raiseInSelf`, a calling process that is in the list then raises the
    // signal itself, after all the others.
    void signalAll(int signal, bool raiseInSelf);

private:
    struct Node
    {
        int pid = 0;
        Node *parent = nullptr;
        QList<Node *> children;
        bool visited = false; // guards the walks against a looped snapshot
    };

    void collect(Node *node);
    void removeSubtree(Node *node);

    QList<int> m_pids;
    QMap<int, Node *> m_nodes;
};
