/*
 * Collects an index's category and group pointers by position rather than by title, so telling
 * these nodes apart later takes just a pointer comparison.
 */
#include "gui/projectfiles/projectfilesfixednodes.h"

#include "gui/projectfiles/projectfilesindex.h"
#include "gui/projectfiles/projectfilesnode.h"

ProjectFilesFixedNodes ProjectFilesFixedNodes::of(const ProjectFilesIndex *index)
{
    ProjectFilesFixedNodes nodes;
    if (!index)
        return nodes;
    nodes.applicationCode = index->applicationCodeCategory();
    nodes.externalCode = index->externalCodeCategory();
    // A missing category leaves both of its group pointers null.
    if (nodes.applicationCode) {
        nodes.applicationHeaders = nodes.applicationCode->namedChildAt(0);
        nodes.applicationSources = nodes.applicationCode->namedChildAt(1);
    }
    if (nodes.externalCode) {
        nodes.externalHeaders = nodes.externalCode->namedChildAt(0);
        nodes.externalSources = nodes.externalCode->namedChildAt(1);
    }
    return nodes;
}
