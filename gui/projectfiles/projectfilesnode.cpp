/*
 * Builds, looks up and takes apart the tree that the project files model shows. A node owns its
 * children and keeps them in two ways: directories in a plain list, and categories, files and
 * symbols in an ordered key list with a map from key to node. The key list gives the row order and
 * the map gives the node, so the two must change together. The category, directory, file and
 * symbol methods return an existing child before they create one, which lets callers add the same
 * item repeatedly.
 */
#include "gui/projectfiles/projectfilesnode.h"

#include "libs/util/pathstring.h"

ProjectFilesNode::~ProjectFilesNode()
{
    // Children first; the containers are emptied before any child is
    // deleted, so a child's own unlinking below finds nothing to remove.
    QSet<ProjectFilesNode *> children;
    // Collected in a set, so a node that is reachable twice is deleted once.
    for (ProjectFilesNode *child : qAsConst(directories))
        children.insert(child);
    for (ProjectFilesNode *child : qAsConst(childrenByKey))
        if (child)
            children.insert(child);
    directories.clear();
    childKeys.clear();
    childrenByKey.clear();
    qDeleteAll(children);

    if (!parent)
        return;
    // Directories are held only in the list and have no entry in the key containers.
    if (kind == Directory) {
        parent->directories.removeOne(this);
        return;
    }
    const QString ownKey = key();
    parent->childKeys.removeOne(ownKey);
    if (parent->childrenByKey.value(ownKey) == this)
        parent->childrenByKey.remove(ownKey);
}

int ProjectFilesNode::indexOfDirectory(const ProjectFilesNode *child) const
{
    return directories.indexOf(const_cast<ProjectFilesNode *>(child));
}

// Goes from position to key to node; a position out of range gives null, which the model relies on
// to reject rows past the end.
ProjectFilesNode *ProjectFilesNode::namedChildAt(int position) const
{
    if (position < 0 || position >= childKeys.size())
        return nullptr;
    return childrenByKey.value(childKeys.at(position));
}

// Searches by key and not by pointer, so the child has to belong to this node for the position to
// mean anything.
int ProjectFilesNode::indexOfNamedChild(const ProjectFilesNode *child) const
{
    if (!child)
        return -1;
    return childKeys.indexOf(child->key());
}

MutableProjectFilesNode::MutableProjectFilesNode(ProjectFilesIndex *indexOwner)
{
    kind = Root;
    name = QStringLiteral("<Root ProjectFilesNode>");
    owner = indexOwner;
}

// Sets only the upward link and takes the owner from the parent, which must not be null. The
// caller still has to enter the node in the parent's containers, by addNamedChild or by appending
// to directories.
MutableProjectFilesNode::MutableProjectFilesNode(int nodeKind, MutableProjectFilesNode *parentNode)
{
    kind = nodeKind;
    parent = parentNode;
    owner = parentNode->owner;
}

// Nodes without a path, such as the categories, count as "/", so paths below them start at the
// root of the file system.
QString MutableProjectFilesNode::childPath(const QString &childName) const
{
    return PathString(path.isEmpty() ? QStringLiteral("/") : path).filePath(childName);
}

// The key is computed from the child's own fields, so its name, or for a file its debugger path,
// must be set before this call.
void MutableProjectFilesNode::addNamedChild(MutableProjectFilesNode *child)
{
    const QString childKey = child->key();
    childKeys.append(childKey);
    childrenByKey.insert(childKey, child);
}

MutableProjectFilesNode *MutableProjectFilesNode::category(const QString &categoryName)
{
    if (ProjectFilesNode *existing = childrenByKey.value(categoryName))
        return static_cast<MutableProjectFilesNode *>(existing);
    auto *node = new MutableProjectFilesNode(Category, this);
    node->name = categoryName;
    addNamedChild(node);
    return node;
}

MutableProjectFilesNode *MutableProjectFilesNode::findDirectory(const QString &directoryName) const
{
    for (ProjectFilesNode *child : directories)
        if (child->name == directoryName)
            return static_cast<MutableProjectFilesNode *>(child);
    return nullptr;
}

MutableProjectFilesNode *MutableProjectFilesNode::directory(const QString &directoryName)
{
    if (MutableProjectFilesNode *existing = findDirectory(directoryName))
        return existing;
    auto *node = new MutableProjectFilesNode(Directory, this);
    node->name = directoryName;
    node->path = childPath(directoryName);
    directories.append(node);
    return node;
}

// Creates whichever directories are missing on the way down and returns the last one. A path
// without components returns this node itself.
MutableProjectFilesNode *MutableProjectFilesNode::directoryForPath(const QString &directoryPath)
{
    MutableProjectFilesNode *node = this;
    for (const QString &component : PathString(directoryPath).splitPath())
        node = node->directory(component);
    return node;
}

// Follows the same components as directoryForPath but creates nothing. A path without components
// counts as present.
bool MutableProjectFilesNode::hasDirectoryPath(const QString &directoryPath) const
{
    const MutableProjectFilesNode *node = this;
    for (const QString &component : PathString(directoryPath).splitPath()) {
        node = node->findDirectory(component);
        if (!node)
            return false;
    }
    return true;
}

// Files are keyed by debugger path, so two files with the same name can stand side by side. The
// first registration wins: a later call with the same debugger path gets the existing node, and
// its other arguments are ignored.
MutableProjectFilesNode *MutableProjectFilesNode::file(const QString &fileName, const QString &debuggerPath,
                                                       const QString &filePath, bool isFound)
{
    if (ProjectFilesNode *existing = childrenByKey.value(debuggerPath))
        return static_cast<MutableProjectFilesNode *>(existing);
    auto *node = new MutableProjectFilesNode(File, this);
    node->name = fileName;
    node->canonicalDebuggerPath = debuggerPath;
    node->path = filePath.isEmpty() ? childPath(fileName) : filePath;
    node->found = isFound;
    addNamedChild(node);
    return node;
}

// Symbols are keyed by name, and a repeated one keeps the smallest positive line: 40 followed by
// 12 gives 12, and a later 0 or 30 leaves it at 12. The type stays that of the first call.
MutableProjectFilesNode *MutableProjectFilesNode::symbol(const QString &symbolName, int symbolLine, int type)
{
    if (ProjectFilesNode *existing = childrenByKey.value(symbolName)) {
        if (symbolLine > 0 && (existing->line <= 0 || existing->line > symbolLine))
            existing->line = symbolLine;
        return static_cast<MutableProjectFilesNode *>(existing);
    }
    auto *node = new MutableProjectFilesNode(Symbol, this);
    node->name = symbolName;
    // Taken from the node it hangs under, so a symbol leads to the same file and is greyed out
    // together with it.
    node->path = path;
    node->found = found;
    node->line = symbolLine;
    node->symbolType = type;
    node->canonicalDebuggerPath = canonicalDebuggerPath;
    addNamedChild(node);
    return node;
}

// Empties the node but leaves it linked in its own parent. As in the destructor, the containers
// are cleared before the children go.
void MutableProjectFilesNode::deleteChildren()
{
    QSet<ProjectFilesNode *> children;
    for (ProjectFilesNode *child : qAsConst(directories))
        children.insert(child);
    for (ProjectFilesNode *child : qAsConst(childrenByKey))
        if (child)
            children.insert(child);
    directories.clear();
    childKeys.clear();
    childrenByKey.clear();
    qDeleteAll(children);
}

void MutableProjectFilesNode::deleteDirectories()
{
    // A copy is needed, because each deleted directory removes itself from its parent's list, and
    // that must not be the list being walked.
    const QVector<ProjectFilesNode *> children = directories;
    directories.clear();
    qDeleteAll(children);
}

void MutableProjectFilesNode::collectDescendantDirectories(QSet<QString> &paths) const
{
    for (ProjectFilesNode *child : directories) {
        paths.insert(child->path);
        if (!child->directories.isEmpty())
            static_cast<MutableProjectFilesNode *>(child)->collectDescendantDirectories(paths);
    }
}

// The node's own path is not part of the result, only those of the directories below it.
QSet<QString> MutableProjectFilesNode::descendantDirectoryPaths() const
{
    QSet<QString> paths;
    collectDescendantDirectories(paths);
    return paths;
}

// Puts the replacement in the old node's place, so the row stays the same, and deletes the old
// node with everything still under it. Pointers to the old node are invalid afterwards.
void MutableProjectFilesNode::replaceDirectory(MutableProjectFilesNode *old, MutableProjectFilesNode *replacement)
{
    if (!old || !replacement || old == replacement || !old->parent)
        return;
    // Detached before the position is looked up, since both may share a parent: in the list A, B,
    // old with A as the replacement, old is at 1 once A is gone, not at 2.
    if (replacement->parent)
        replacement->parent->directories.removeOne(replacement);
    ProjectFilesNode *above = old->parent;
    const int position = above->directories.indexOf(old);
    if (position >= 0)
        above->directories[position] = replacement;
    else
        above->directories.append(replacement);
    replacement->parent = above;
    // Old no longer stands in its parent's directories: unlink nothing.
    old->parent = nullptr;
    delete old;
}

void MutableProjectFilesNode::rename(const QString &newName)
{
    if (kind == Directory || kind == Root || !parent) {
        name = newName;
        return;
    }
    if (kind == File) {
        // A file's key is its debugger path; only the shown name changes.
        name = newName;
        return;
    }
    // Categories and symbols are keyed by name, so the old key has to be found before name
    // changes. The new key takes over the same position, which keeps the row where it was.
    const int position = parent->childKeys.indexOf(name);
    if (parent->childrenByKey.value(name) == this)
        parent->childrenByKey.remove(name);
    if (position >= 0)
        parent->childKeys[position] = newName;
    else
        parent->childKeys.append(newName);
    name = newName;
    parent->childrenByKey.insert(newName, this);
}
