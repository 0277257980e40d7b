#pragma once

// The private state of RemoteFileSystemModel: the node tree and the sort
// and filter settings. The file dialog of this library reaches it through
// RemoteFileSystemModel::privateState.

#include <QBasicTimer>
#include <QDir>
#include <QHash>
#include <QPersistentModelIndex>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <memory>
#include <unordered_map>

#include "libs/util-gui/remoteextendedinformation.h"
#include "libs/util-gui/remotefilesystemmodel.h"

class QFileIconProvider;
class RemoteFileInfoGatherer;

struct RemoteFileNameHash
{
    size_t operator()(const QString &text) const { return qHash(text); }
};

// One node of the tree, owned by its parent (the top node by the private
// state). `shownNames` holds the shown children: the part sorted last, then
// the names appended since (from `unsortedFrom` on; -1 when none).
class KYR_UTIL_GUI_EXPORT RemoteFileNode
{
public:
    RemoteFileNode(const QString &name = QString(), RemoteFileNode *parent = nullptr)
        : name(name), parentNode(parent)
    {
    }

    QString name;
    std::unique_ptr<RemoteExtendedInformation> details;
    RemoteFileNode *parentNode = nullptr;
    // Keyed by the exact name, case included.
    std::unordered_map<QString, std::unique_ptr<RemoteFileNode>, RemoteFileNameHash> children;
    QStringList shownNames;
    int unsortedFrom = -1;
    bool listed = false;
    bool shown = false;

    RemoteFileNode(const RemoteFileNode &) = delete;
    RemoteFileNode &operator=(const RemoteFileNode &) = delete;

    RemoteFileNode *child(const QString &childName) const
    {
        const auto it = children.find(childName);
        return it == children.end() ? nullptr : it->second.get();
    }
    bool isDirectory() const
    {
        if (!details)
            return !children.empty();
        return details->kind() == RemoteExtendedInformation::Directory;
    }
    qint64 nodeSize() const { return isDirectory() || !details ? 0 : details->size(); }
    bool isSymLink() const { return details && details->isSymLink(); }
    QString typeText() const { return details ? details->typeText : QString(); }
    QDateTime lastModified() const { return details ? details->lastModified() : QDateTime(); }
};

class KYR_UTIL_GUI_EXPORT RemoteFileSystemModelPrivate
{
public:
    explicit RemoteFileSystemModelPrivate(RemoteFileSystemModel *model);
    ~RemoteFileSystemModelPrivate();

    RemoteFileNode *nodeForIndex(const QModelIndex &index) const;
    RemoteFileNode *nodeForPath(const QString &path, bool fetch) const;
    QModelIndex indexForNode(const RemoteFileNode *node) const;
    RemoteFileNode *addChildNode(RemoteFileNode *parent, const QString &name, const QFileInfo &info) const;
    void showNames(RemoteFileNode *parent, const QStringList &names) const;
    void hideShownName(RemoteFileNode *parent, int position) const;
    void dropChildNode(RemoteFileNode *parent, const QString &name) const;
    int shownPosition(const RemoteFileNode *parent, const QString &name) const;
    int visualRow(const RemoteFileNode *parent, int position) const;
    void setDetails(RemoteFileNode *node, const RemoteExtendedInformation &info) const;
    void forgetPosition(RemoteFileNode *parent, int position) const;
    // Drops a node and its descendants from filterExempt before they go.
    void forgetExempt(const RemoteFileNode *node) const;

    // The joined path of a node ("/" only where the name does not end with
    // one), before the link rule.
    QString joinedPath(const RemoteFileNode *node) const;
    QString filePath(const QModelIndex &index) const;
    QString displayName(const QModelIndex &index) const;

    bool acceptsNode(const RemoteFileNode *node) const;
    bool matchesNamePatterns(const RemoteFileNode *node) const;
    void rebuildFilterExempt();

    void requestSort();
    void setSortRecursive(bool recursive) { sortRecursive = recursive; }
    void sortChildrenOf(int column, const QModelIndex &parent);
    static bool nodeLessThan(int column, const RemoteFileNode *left, const RemoteFileNode *right);
    static int compareFileNames(const QString &a, const QString &b, Qt::CaseSensitivity cs);
    static QString sizeText(qint64 bytes);

    void retranslateTypes(RemoteFileNode *node, QFileIconProvider *provider, const QString &path);
    void refreshIcons(RemoteFileNode *node, QFileIconProvider *provider, const QString &path);

    bool removeTree(const QString &path);

    RemoteFileSystemModel *q;
    // The root path (empty: the top level).
    QString rootPathText;
    RemoteFileInfoGatherer *gatherer = nullptr;
    QTimer sortTimer;
    bool resortPending = true;
    int activeSortColumn = 0;
    Qt::SortOrder activeSortOrder = Qt::AscendingOrder;
    bool sortRecursive = true;
    bool readOnly = true;
    QDir::Filters filterFlags = QDir::AllEntries | QDir::AllDirs | QDir::NoDotAndDotDot;
    // Mutable: path resolution reveals nodes during lookups.
    mutable QSet<const RemoteFileNode *> filterExempt;
    bool nameFilterDisables = true;
    QStringList namePatternTexts;
    QVector<QRegularExpression> namePatterns;
    QHash<QString, QString> resolvedNames;
    bool rootPathGiven = false;
    // Mutable: resolving a path for a lookup may grow the tree.
    mutable RemoteFileNode topNode;
};
