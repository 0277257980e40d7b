#pragma once

// One node of a merged stack tree. The root stands for the whole tree and
// carries no frame; every other node is one stack frame (a Position) shared
// by all stacks that pass through it, the outermost frames directly under
// the root. An item owns its children.
//
// XML: the caller opens the element (for a reply, the response element
// itself) and the item writes its frame attributes ("function", "file",
// "line", "address", "merge_ignores_address"; never for the root), the
// attributes of its class, and one nested "node" element per child.
//
// Merging moves the unmatched subtrees of the other tree over (they are not
// copied) and merges matched frames level by level. Frames match by
// function, line, column and file, and by address too only when the item
// searched does not ignore addresses.
//
// Stacks of runaway recursion make trees hundreds of thousands of frames
// deep, so reading, writing, merging, cloning and destroying walk the tree
// with a work list of their own rather than by recursion.

#include "common/position.h"
#include "protocol/replies/saxhandler.h"

#include <QList>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class QXmlStreamAttributes;
class QXmlStreamReader;
class QXmlStreamWriter;

class PSVModelItem : public SaxHandler
{
public:
    PSVModelItem();
    explicit PSVModelItem(const Position &position);
    // Linked to `parent` (when not null), which then owns the new item as
    // its last child.
    explicit PSVModelItem(PSVModelItem *parent);
    PSVModelItem(PSVModelItem *parent, const Position &position);
    // A deep copy without parent; the copy ignores addresses.
    PSVModelItem(const PSVModelItem &other);
    PSVModelItem &operator=(const PSVModelItem &) = delete;
    ~PSVModelItem() override;

    void writeXml(QXmlStreamWriter &writer) const;
    // Reads the item's attributes from the element the reader stands on and
    // its "node" children; false when a child or an element hook fails, an
    // element cannot be passed over, or the document is damaged or ends
    // early (*errorText says why: then the reader's own message). The child
    // of this item on the failing path is dropped. Ends on the element's end
    // element.
    bool readXml(QXmlStreamReader &reader, QString *errorText);
    virtual void readXmlAttributes(const QXmlStreamAttributes &attributes);
    // Merges another tree of the same kind into this one; `context` is
    // handed unchanged to every hook. Per pair of matched items, in the
    // order of the frames: mergeData(), mergeChild() for each child of the
    // other item (a matched child's own merge follows right after its
    // mergeChild() returns), then mergeFinished(). The items below are
    // merged through these hooks, not through their own merge().
    virtual void merge(PSVModelItem *other, void *context);
    virtual PSVModelItem *clone() const;
    virtual bool isPlainItem() const { return true; }
    // A new child of this item's class with the default position.
    virtual PSVModelItem *createChild();
    virtual void writeXmlAttributes(QXmlStreamWriter &writer) const;
    virtual bool readXmlElement(QXmlStreamReader &reader, QString *errorText);
    virtual void mergeData(PSVModelItem *other, void *context);
    virtual void mergeChild(PSVModelItem *child, void *context);
    // Called once the children of `other` have been merged into this item.
    virtual void mergeFinished(PSVModelItem *other, void *context);

    // Appends `child`, which this item then owns.
    void appendChild(std::unique_ptr<PSVModelItem> child);
    // Unlinks this item from its parent, which hands over its ownership;
    // null for an item without parent.
    std::unique_ptr<PSVModelItem> removeFromParent();
    PSVModelItem *findChild(const Position &position) const;
    // findChild() for a frame given by its parts, which builds no Position
    // (and so interns no text) for frames that are already in the tree.
    PSVModelItem *findFrame(const QString &function, const QString &file, int line, int column,
                            quint64 address) const;

    PSVModelItem *parent() const { return m_parent; }
    int childCount() const { return int(m_children.size()); }
    PSVModelItem *child(int index) const;
    QList<PSVModelItem *> children() const;
    QVector<PSVModelItem *> childrenVector() const;
    int indexOfChild(const PSVModelItem *child) const;
    const Position &position() const { return m_position; }
    void setPosition(const Position &position) { m_position = position; }
    // The positions from the frame below the root down to this item.
    QList<Position> positionPath() const;
    bool mergeIgnoresAddress() const { return m_mergeIgnoresAddress; }
    void setMergeIgnoresAddress(bool ignores) { m_mergeIgnoresAddress = ignores; }

protected:
    // Appends a new child made by the subclass.
    template <typename T>
    T *adopt(std::unique_ptr<T> child)
    {
        T *raw = child.get();
        appendChild(std::move(child));
        return raw;
    }
    // Clones every child of `other` into this item, the whole subtree in
    // one walk: the copy constructors of the items cloned on the way return
    // before their copies get children.
    void cloneChildrenOf(const PSVModelItem &other);
    // Makes `parent` (when not null) own this item as its last child.
    void linkTo(PSVModelItem *parent);
    // For a mergeChild() that found `match`, a child of this item, for the
    // other tree's `child`: merges the two. Inside merge() the pair is
    // handed back to be merged next, so deep trees do not recurse.
    void mergeMatchedChild(PSVModelItem *match, PSVModelItem *child, void *context);

private:
    void writeFrameAttributes(QXmlStreamWriter &writer) const;
    bool matches(const PSVModelItem &child, const QString &function, const QString &file, int line, int column,
                 quint64 address) const;

    std::vector<std::unique_ptr<PSVModelItem>> m_children;
    PSVModelItem *m_parent = nullptr;
    Position m_position;
    bool m_mergeIgnoresAddress = true;
};
