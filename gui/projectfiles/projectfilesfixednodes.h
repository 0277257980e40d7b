#pragma once

// The six fixed nodes of an index's file tree, told apart by identity: the
// two code categories and, below each, its "Headers" and "Sources" groups
// (its first and second named children, which the index creates first and
// never removes).

class ProjectFilesIndex;
class ProjectFilesNode;

struct ProjectFilesFixedNodes
{
    const ProjectFilesNode *applicationCode = nullptr;
    const ProjectFilesNode *externalCode = nullptr;
    const ProjectFilesNode *applicationHeaders = nullptr;
    const ProjectFilesNode *applicationSources = nullptr;
    const ProjectFilesNode *externalHeaders = nullptr;
    const ProjectFilesNode *externalSources = nullptr;

    // All null without an index.
    static ProjectFilesFixedNodes of(const ProjectFilesIndex *index);

    bool isCodeCategory(const ProjectFilesNode *node) const
    {
        return node && (node == applicationCode || node == externalCode);
    }
    bool isGroup(const ProjectFilesNode *node) const
    {
        return node
               && (node == applicationHeaders || node == applicationSources || node == externalHeaders
                   || node == externalSources);
    }
};
