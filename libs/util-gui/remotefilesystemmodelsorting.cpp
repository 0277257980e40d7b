// How the model orders the children it shows, and what it answers for each
// column and role. The stored order of a node's shown names is always the
// ascending order of the last sort (followed by names appended since);
// descending order exists only in visualRow.

#include "libs/util-gui/remotefilesystemmodel.h"

#include "libs/util-gui/remotefileinfogatherer.h"
#include "libs/util-gui/remotefilesystemmodel_p.h"

#include <QFileIconProvider>
#include <QImage>
#include <QLocale>

#include <algorithm>

namespace {

// Reading past the end gives a null character, which is neither a space nor a digit and has digit
// value -1. The loops below rely on this to stop at the end of a name.
QChar fsSortCharAt(const QString &text, int position)
{
    return position < text.size() ? text.at(position) : QChar();
}

bool fsSortIsDigit(QChar c)
{
    return !c.isNull() && c.isDigit();
}

// Walks two digit runs in step: a longer run is the larger number, runs of
// equal length compare by their first differing digit; 0 when equal.
int fsSortCompareDigitRuns(const QString &a, int i, const QString &b, int j)
{
    // Keeps the first difference, which counts only if both runs prove equally long. For 12
    // against 9 the first step notes -1, but the second finds a digit only in 12 and returns 1;
    // for 12 against 13 both runs end together and the noted -1 stands.
    int noted = 0;
    // The bound includes the position just past the end, where the null character ends a run like
    // any other non-digit. Stopping at size() would miss that one run is longer.
    for (; i <= a.size() && j <= b.size(); ++i, ++j) {
        const QChar ca = fsSortCharAt(a, i);
        const QChar cb = fsSortCharAt(b, j);
        const bool da = fsSortIsDigit(ca);
        const bool db = fsSortIsDigit(cb);
        if (!da && !db)
            break;
        if (!da)
            return -1;
        if (!db)
            return 1;
        if (noted == 0 && ca != cb)
            noted = ca < cb ? -1 : 1;
    }
    return noted;
}

} // namespace

// --- Sorting -------------------------------------------------------------------------

void RemoteFileSystemModelPrivate::requestSort()
{
    // Requests made before the zero timer fires, once control is back in the event loop, share one
    // timeout.
    if (!sortTimer.isActive())
        sortTimer.start(0);
}

// Skips spaces, takes digit runs as numbers and puts other differing characters to the locale one
// pair at a time. "file 2" comes before "file10", since the space is ignored and 2 is the shorter
// run. The sign of the result means what it does for QString::compare.
int RemoteFileSystemModelPrivate::compareFileNames(const QString &a, const QString &b, Qt::CaseSensitivity cs)
{
    int i = 0;
    int j = 0;
    while (i <= a.size() && j <= b.size()) {
        while (fsSortCharAt(a, i).isSpace())
            ++i;
        while (fsSortCharAt(b, j).isSpace())
            ++j;
        if (fsSortIsDigit(fsSortCharAt(a, i)) && fsSortIsDigit(fsSortCharAt(b, j))) {
            // Leading zeros add no value but would make a run look longer, so 007 and 7 both reach
            // the run comparison as 7. A run of zeros alone is used up entirely and ranks below
            // any other number.
            while (fsSortCharAt(a, i).digitValue() == 0)
                ++i;
            while (fsSortCharAt(b, j).digitValue() == 0)
                ++j;
            if (const int difference = fsSortCompareDigitRuns(a, i, b, j))
                return difference;
        }
        QChar ca = fsSortCharAt(a, i);
        QChar cb = fsSortCharAt(b, j);
        if (cs == Qt::CaseInsensitive) {
            if (!ca.isLower())
                ca = ca.toLower();
            if (!cb.isLower())
                cb = cb.toLower();
        }
        // Equal characters collate equal; only differing ones need the
        // locale's judgement.
        if (ca != cb) {
            const int order = QString::localeAwareCompare(QString(ca), QString(cb));
            if (order < 0)
                return -1;
            if (order > 0)
                return 1;
        }
        ++i;
        ++j;
    }
    // Names that differ only in spaces or leading zeros, such as a01 and a1, get here undecided.
    // Comparing the whole strings still gives them a fixed order.
    return QString::compare(a, b, cs);
}

bool RemoteFileSystemModelPrivate::nodeLessThan(int column, const RemoteFileNode *left, const RemoteFileNode *right)
{
    switch (column) {
    case 0: {
        // Directories come before files whatever they are called; names decide only between two of
        // a kind.
        const bool leftDir = left->isDirectory();
        if (leftDir != right->isDirectory())
            return leftDir;
        return compareFileNames(left->name, right->name, Qt::CaseInsensitive) < 0;
    }
    case 1: {
        const bool leftDir = left->isDirectory();
        const bool rightDir = right->isDirectory();
        if (leftDir && !rightDir)
            return true;
        return left->nodeSize() < right->nodeSize();
    }
    case 2:
        return left->typeText() < right->typeText();
    case 3:
        return left->lastModified() < right->lastModified();
    // For an unknown column no node is less than another, so the stable sort leaves them in the
    // order in which `children` yields them.
    default:
        return false;
    }
}

// Filters the children of the node behind `parent`, orders the accepted ones and stores their
// names. It takes no sort direction, because the stored list is ascending in either case. A node
// without children is left untouched.
void RemoteFileSystemModelPrivate::sortChildrenOf(int column, const QModelIndex &parent)
{
    RemoteFileNode *node = nodeForIndex(parent);
    if (node->children.empty())
        return;
    std::vector<RemoteFileNode *> candidates;
    candidates.reserve(node->children.size());
    for (const auto &child : node->children) {
        RemoteFileNode *c = child.second.get();
        if (acceptsNode(c))
            candidates.push_back(c);
        else
            c->shown = false;
    }
    // Stable, so that nodes comparing equal, such as two files of one type, keep the order in
    // which they were collected.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [column](const RemoteFileNode *l, const RemoteFileNode *r) { return nodeLessThan(column, l, r); });
    // The list and the flags are rewritten together: a child of this node is flagged as shown
    // exactly when its name is in the list.
    node->shownNames.clear();
    node->shownNames.reserve(int(candidates.size()));
    for (RemoteFileNode *c : candidates) {
        node->shownNames.append(c->name);
        c->shown = true;
    }
    // The whole list has just been put in order, so the mark for names appended since the last
    // sort is dropped.
    node->unsortedFrom = -1;
    if (!sortRecursive)
        return;
    // The children are reached through the model's own indexes, so the new list has to be in place
    // before this loop.
    for (int row = 0; row < q->rowCount(parent); ++row) {
        const QModelIndex childIndex = q->index(row, 0, parent);
        const RemoteFileNode *child = nodeForIndex(childIndex);
        if (child->shown && !child->children.empty())
            sortChildrenOf(column, childIndex);
    }
}

void RemoteFileSystemModel::sort(int column, Qt::SortOrder order)
{
    // A pending resort gets past this test even when column and order are the ones already in
    // force.
    if (d->activeSortColumn == column && d->activeSortOrder == order && !d->resortPending)
        return;
    emit layoutAboutToBeChanged();
    // Persistent indexes hold rows that are about to change, so each is noted as its node and
    // column. Sorting rebuilds lists of names and deletes no node, so the pointers still hold in
    // the loop below.
    const QModelIndexList oldList = persistentIndexList();
    QVector<QPair<const RemoteFileNode *, int>> saved;
    saved.reserve(oldList.size());
    for (const QModelIndex &old : oldList)
        saved.append(qMakePair(d->nodeForIndex(old), old.column()));

    // Turning the direction round on the same column needs no comparison of nodes: the stored
    // lists stay ascending and only the computed rows differ.
    const bool reversalOnly = d->activeSortColumn == column && d->activeSortOrder != order && !d->resortPending;
    if (!reversalOnly) {
        // Sorting starts at the current root path, not at the top node, and goes deeper only if
        // sortRecursive is set.
        d->sortChildrenOf(column, index(rootPath()));
        d->activeSortColumn = column;
        d->resortPending = false;
    }
    // Has to be set before the lookups below, because a node's row depends on the direction.
    d->activeSortOrder = order;

    QModelIndexList newList;
    newList.reserve(saved.size());
    for (const auto &entry : qAsConst(saved)) {
        const QModelIndex moved = d->indexForNode(entry.first);
        // A node that has no index any more still gets an invalid entry, because
        // changePersistentIndexList pairs the two lists by position.
        newList.append(moved.isValid() ? moved.sibling(moved.row(), entry.second) : QModelIndex());
    }
    changePersistentIndexList(oldList, newList);
    emit layoutChanged();
}

void RemoteFileSystemModel::_q_performDelayedSort()
{
    // Both arguments are the values in force, so this call sorts only if resortPending is set.
    sort(d->activeSortColumn, d->activeSortOrder);
}

// --- Presentation ------------------------------------------------------------------------

QString RemoteFileSystemModelPrivate::sizeText(qint64 bytes)
{
    constexpr qint64 kb = 1024;
    constexpr qint64 mb = 1024 * kb;
    constexpr qint64 gb = 1024 * mb;
    constexpr qint64 tb = 1024 * gb;
    const QLocale locale;
    // The largest unit that fits is taken, and larger units get more decimals: 1572864 bytes
    // become 1.5 in MB.
    if (bytes >= tb)
        return RemoteFileSystemModel::tr("%1 TB").arg(locale.toString(qreal(bytes) / tb, 'f', 3));
    if (bytes >= gb)
        return RemoteFileSystemModel::tr("%1 GB").arg(locale.toString(qreal(bytes) / gb, 'f', 2));
    if (bytes >= mb)
        return RemoteFileSystemModel::tr("%1 MB").arg(locale.toString(qreal(bytes) / mb, 'f', 1));
    // This is an integer division, so kilobytes are cut and not rounded: 1536 and 2047 bytes both
    // read 1 KB.
    if (bytes >= kb)
        return RemoteFileSystemModel::tr("%1 KB").arg(locale.toString(bytes / kb));
    return RemoteFileSystemModel::tr("%1 bytes").arg(locale.toString(bytes));
}

QString RemoteFileSystemModelPrivate::displayName(const QModelIndex &index) const
{
    const RemoteFileNode *node = nodeForIndex(index);
    // The resolved names are keyed by full path with forward slashes, hence the conversion before
    // the lookup. A link without an entry falls back to its own name.
    if (node->isSymLink() && gatherer->resolveSymlinks() && !resolvedNames.isEmpty()) {
        const QString path = QDir::fromNativeSeparators(joinedPath(node));
        const auto it = resolvedNames.constFind(path);
        if (it != resolvedNames.constEnd())
            return it.value();
    }
    return node->name;
}

QVariant RemoteFileSystemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const RemoteFileNode *node = d->nodeForIndex(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case 0:
            return d->displayName(index);
        case 1:
            return node->isDirectory() ? QString() : RemoteFileSystemModelPrivate::sizeText(node->nodeSize());
        case 2:
            return node->typeText();
        case 3: {
            const QDateTime time = node->lastModified();
            return time.isValid() ? QLocale::system().toString(time, QLocale::ShortFormat) : QString();
        }
        default:
            qWarning("data: invalid display value column %d", index.column());
            return QVariant();
        }
    case Qt::DecorationRole: {
        if (index.column() != 0)
            return QVariant();
        // The icon stored for the node wins; until there is one, a general folder or file icon
        // stands in.
        if (node->details && !node->details->icon.isNull())
            return node->details->icon;
        return iconProvider()->icon(node->isDirectory() ? QFileIconProvider::Folder : QFileIconProvider::File);
    }
    case Qt::TextAlignmentRole:
        return index.column() == 1 ? QVariant(int(Qt::AlignRight)) : QVariant();
    case FilePathRole:
        return filePath(index);
    case FileNameRole:
        return d->displayName(index);
    case FilePermissions:
        return int(permissions(index));
    default:
        return QVariant();
    }
}

QVariant RemoteFileSystemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    switch (role) {
    case Qt::DecorationRole:
        if (section == 0) {
            // A transparent spacer that lines the title up with the icons.
            QImage spacer(16, 1, QImage::Format_Mono);
            spacer.fill(0);
            spacer.setAlphaChannel(spacer.createAlphaMask());
            return spacer;
        }
        break;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft);
    default:
        break;
    }
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractItemModel::headerData(section, orientation, role);
    switch (section) {
    case 0:
        return tr("Name");
    case 1:
        return tr("Size");
    case 2:
        // The second argument only tells translators which "Type" is meant and is not displayed.
        return tr("Type", "All other platforms");
    case 3:
        return tr("Date Modified");
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> RemoteFileSystemModel::roleNames() const
{
    return {{FileIconRole, QByteArrayLiteral("fileIcon")},
            {FilePathRole, QByteArrayLiteral("filePath")},
            {FileNameRole, QByteArrayLiteral("fileName")},
            {FilePermissions, QByteArrayLiteral("filePermissions")}};
}

// --- Icons and type texts ---------------------------------------------------------------

namespace {

// An empty path adds no separator, and a path already ending in one gets no second: "" with "/"
// gives "/", then "home" gives "/home", then "docs" gives "/home/docs".
QString fsSortChildPath(const QString &path, const QString &name)
{
    if (path.isEmpty())
        return name;
    if (path.endsWith(QLatin1Char('/')))
        return path + name;
    return path + QLatin1Char('/') + name;
}

// Calls `visit` for the node and each node below it with its path.
template <typename Visit>
void fsSortWalk(RemoteFileNode *node, const QString &path, const Visit &visit)
{
    // The walk follows `children` and not the shown names, so nodes hidden by the filter are
    // visited too.
    visit(node, path);
    for (const auto &child : node->children)
        fsSortWalk(child.second.get(), fsSortChildPath(path, child.first), visit);
}

} // namespace

// `path` must be the path of `node` itself, as the paths handed to the provider are built from it.
// Nodes without details are passed over, having nowhere to store an icon.
void RemoteFileSystemModelPrivate::refreshIcons(RemoteFileNode *node, QFileIconProvider *provider,
                                                const QString &path)
{
    fsSortWalk(node, path, [provider](RemoteFileNode *n, const QString &p) {
        if (n->details)
            n->details->icon = provider->icon(QFileInfo(p));
    });
}

void RemoteFileSystemModelPrivate::retranslateTypes(RemoteFileNode *node, QFileIconProvider *provider,
                                                    const QString &path)
{
    fsSortWalk(node, path, [provider](RemoteFileNode *n, const QString &p) {
        if (n->details)
            n->details->typeText = provider->type(QFileInfo(p));
    });
}

void RemoteFileSystemModel::setIconProvider(QFileIconProvider *provider)
{
    // The gatherer holds the provider, and iconProvider() reads it back from there; the second
    // step replaces the icons already stored in the nodes.
    d->gatherer->setIconProvider(provider);
    d->refreshIcons(&d->topNode, provider, QString());
}

QFileIconProvider *RemoteFileSystemModel::iconProvider() const
{
    return d->gatherer->iconProvider();
}
