#include "protocol/processes/processtree.h"

#include "common/syscalls.h"
#include "protocol/processes/procinfo.h"

#include <QSet>

#include <csignal>
#include <unistd.h>

ProcessTree::ProcessTree(int rootPid)
{
    const QList<int> all = ProcInfo::allPids();
    for (int pid : all) {
        if (!m_nodes.contains(pid)) {
            Node *node = new Node;
            node->pid = pid;
            m_nodes.insert(pid, node);
        }
    }

    Node *root = nullptr;
    for (int pid : all) {
        Node *node = m_nodes.value(pid);
        // A node is linked once, even should the system list it twice.
        if (!node->parent) {
            const int parentPid = ProcInfo::getParent(pid);
            Node *parent = parentPid != pid ? m_nodes.value(parentPid, nullptr) : nullptr;
            if (parent) {
                node->parent = parent;
                parent->children.append(node);
            }
        }
        if (pid == rootPid)
            root = node;
    }

    if (root)
        collect(root);
}

ProcessTree::~ProcessTree()
{
    qDeleteAll(m_nodes);
}

void ProcessTree::collect(Node *node)
{
    // Parents are read one process after another while processes come and
    // go, so a reused id could close a loop; each node is taken once.
    if (node->visited)
        return;
    node->visited = true;
    m_pids.prepend(node->pid);
    for (Node *child : qAsConst(node->children))
        collect(child);
}

void ProcessTree::removeSubtree(Node *node)
{
    QList<Node *> pending{node};
    QSet<Node *> seen;
    while (!pending.isEmpty()) {
        Node *current = pending.takeFirst();
        if (seen.contains(current))
            continue;
        seen.insert(current);
        m_pids.removeAll(current->pid);
        pending = current->children + pending;
    }
}

void ProcessTree::removeByName(const QString &text)
{
    for (Node *node : qAsConst(m_nodes)) {
        if (ProcInfo::getName(node->pid).contains(text, Qt::CaseSensitive))
            removeSubtree(node);
    }
}

void ProcessTree::signalAll(int signal, bool raiseInSelf)
{
    const int self = int(::getpid());
    bool selfListed = false;
    for (int pid : qAsConst(m_pids)) {
        if (pid == self) {
            selfListed = true;
            continue;
        }
        sc_kill(pid, signal);
    }
    if (selfListed && raiseInSelf)
        ::raise(signal);
}
