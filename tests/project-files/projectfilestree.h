#pragma once

// Filling a project files index's tree for the models' and the pane's
// tests: files go in through the index's own tree operations, between the
// begin and end signals that make the models reset, as a rebuild does.

#include "gui/projectfiles/projectfilesindex.h"
#include "gui/projectfiles/projectfilesnode.h"
#include "protocol/indexentry.h"

#include <QPair>
#include <QSet>
#include <QStringList>

namespace ProjectFilesTree {

struct Symbol
{
    QString file; // debugger path
    QString name;
    int line;
    int type;
};

// Makes `applicationDirs` the application code (fixed, not detected),
// then adds the files (debugger path = local path, or without a local copy
// for the paths in `missing`) and the symbols.
inline void fill(ProjectFilesIndex &index, const QSet<QString> &applicationDirs, const QStringList &files,
                 const QList<Symbol> &symbols = {}, const QStringList &missing = {})
{
    index.setInternalDirs(applicationDirs);
    emit index.beginChangingTreeModel();
    for (const QString &file : files)
        index.addFileToTree(file, missing.contains(file) ? QString() : file);
    for (const Symbol &symbol : symbols)
        index.addSymbol(symbol.file, symbol.name, symbol.line, symbol.type);
    emit index.endChangingTreeModel();
}

// The node of a tree, for building shapes by hand.
inline MutableProjectFilesNode *mutableNode(const ProjectFilesNode *node)
{
    return static_cast<MutableProjectFilesNode *>(const_cast<ProjectFilesNode *>(node));
}

} // namespace ProjectFilesTree
