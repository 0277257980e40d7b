#pragma once

// The nodes of the project files index's two trees: the file tree the
// project files pane shows (code categories, Headers/Sources groups,
// directory chains, files and their symbols) and the directory tree of the
// internal directories dialog. Every node is created as a
// MutableProjectFilesNode by the index; the item models read nodes through
// ProjectFilesNode only, between the index's reset signals.
//
// A node owns its children. Directory children are kept in creation order
// and found by a scan of their names; all other children ("named" ones)
// are kept by key (a file's debugger path, else the node's name) in
// insertion order and found by hash lookup.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class ProjectFilesIndex;

class ProjectFilesNode
{
public:
    enum Kind { Root = 0, Category = 1, Directory = 2, File = 3, Symbol = 4 };

    virtual ~ProjectFilesNode();

    // A file's debugger path, any other node's name.
    QString key() const { return kind == File ? canonicalDebuggerPath : name; }

    int directoryCount() const { return directories.size(); }
    ProjectFilesNode *directoryAt(int position) const { return directories.value(position); }
    int indexOfDirectory(const ProjectFilesNode *child) const;

    int namedChildCount() const { return childKeys.size(); }
    // Null when the key at that position has no entry.
    ProjectFilesNode *namedChildAt(int position) const;
    int indexOfNamedChild(const ProjectFilesNode *child) const;

    int kind = Root;
    QString path;
    QString canonicalDebuggerPath;
    QString name;
    ProjectFilesNode *parent = nullptr;
    int line = -1;
    bool found = true;
    int symbolType = 18; // IndexEntry::Unknown
    QVector<ProjectFilesNode *> directories;
    QStringList childKeys;
    QHash<QString, ProjectFilesNode *> childrenByKey;
    ProjectFilesIndex *owner = nullptr;

protected:
    ProjectFilesNode() = default;

private:
    ProjectFilesNode(const ProjectFilesNode &) = delete;
    ProjectFilesNode &operator=(const ProjectFilesNode &) = delete;
};

class MutableProjectFilesNode : public ProjectFilesNode
{
public:
    // A root node of a tree owned by `owner`.
    explicit MutableProjectFilesNode(ProjectFilesIndex *owner);

    // Find-or-create operations; none makes a second child with a key that
    // is already present.
    MutableProjectFilesNode *category(const QString &name);
    MutableProjectFilesNode *directory(const QString &name);
    // The last Directory of the chain named by the path's components; this
    // node for a path without components.
    MutableProjectFilesNode *directoryForPath(const QString &path);
    bool hasDirectoryPath(const QString &path) const;
    // An existing File child is returned unchanged.
    MutableProjectFilesNode *file(const QString &name, const QString &canonicalDebuggerPath, const QString &path,
                                  bool found);
    // An existing Symbol keeps its type and the smallest positive line seen.
    MutableProjectFilesNode *symbol(const QString &name, int line, int symbolType);

    void deleteChildren();
    void deleteDirectories();
    QSet<QString> descendantDirectoryPaths() const;
    // Puts `replacement` (a Directory below `old`) in old's place among its
    // parent's directories and deletes old with what remains below it.
    static void replaceDirectory(MutableProjectFilesNode *old, MutableProjectFilesNode *replacement);
    void rename(const QString &newName);

private:
    MutableProjectFilesNode(int kind, MutableProjectFilesNode *parent);
    QString childPath(const QString &childName) const;
    void addNamedChild(MutableProjectFilesNode *child);
    MutableProjectFilesNode *findDirectory(const QString &name) const;
    void collectDescendantDirectories(QSet<QString> &paths) const;
};
