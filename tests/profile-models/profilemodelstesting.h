#pragma once

// What the model tests share: the example profile loaded as the profiler
// loads it, on the local portal, and a walk that finds a node by function.

#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "portal/portal.h"
#include "profiler/data/profile/profilerdata.h"
#include "protocol/replies/psvmodelitem.h"
#include "testsupport.h"

#include <QStringList>
#include <QVector>

#include <memory>

namespace ProfileModelsTesting {

inline QString fixturePath()
{
    return TestSupport::fixturePath(QStringLiteral("profiles/example.orq"));
}

inline QString goldenJsonPath()
{
    return TestSupport::fixturePath(QStringLiteral("profiles/example.json"));
}

inline std::unique_ptr<ProfilerData> loadExample()
{
    Portal::localPortal(true);
    return ProfilerData::loadFromFile(fixturePath());
}

// The first node below `root` (breadth first) whose function is `name`, if
// it is a Node (the nodes below a root are of another type than the root).
template<typename Node = PSVModelItem>
Node *findNode(PSVModelItem *root, const QString &name)
{
    QVector<PSVModelItem *> work{root};
    for (int i = 0; i < work.size(); ++i) {
        PSVModelItem *item = work.at(i);
        if (item != root && item->position().function == name)
            return dynamic_cast<Node *>(item);
        for (int c = 0; c < item->childCount(); ++c)
            work.append(item->child(c));
    }
    return nullptr;
}

// The function names of the children of a node, in order.
inline QStringList childFunctions(const PSVModelItem *node)
{
    QStringList names;
    for (int c = 0; c < node->childCount(); ++c)
        names << node->child(c)->position().function;
    return names;
}

} // namespace ProfileModelsTesting
