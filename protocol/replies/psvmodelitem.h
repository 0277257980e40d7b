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
// A node of many children files them by frame (ChildIndex) when it is first
// searched, so that finding a child does not grow with the node's width; a
// tree is searched by one thread at a time, the one building it.
//
// Stacks of runaway recursion make trees hundreds of thousands of frames
// deep, so reading, writing, merging, cloning and destroying walk the tree
// with a work list of their own rather than by recursion.

#include "common/position.h"
#include "protocol/replies/childindex.h"
#include "protocol/replies/childlist.h"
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
    // Unlinks all children at once, in their order.
    std::vector<std::unique_ptr<PSVModelItem>> takeChildren();
    // Frees the index of a wide node's children, for a tree that is done
    // being built; it is made again when the children are next searched.
    void releaseChildIndex();
    PSVModelItem *findChild(const Position &position) const;
    // findChild() for a frame given by its parts, which builds no Position
    // (and so interns no text) for frames that are already in the tree.
    PSVModelItem *findFrame(const QString &function, const QString &file, int line, int column,
                            quint64 address) const;

    PSVModelItem *parent() const { return m_parent; }
    int childCount() const
    {
        const WideChildren *state = wide();
        return int(m_children.size() - (state ? state->holes : 0));
    }
    // Inline: the tree walks ask for every child of every node.
    PSVModelItem *child(int index) const
    {
        const WideChildren *state = wide();
        if (state && state->holes != 0)
            return childAfterCompacting(index);
        return index >= 0 && size_t(index) < m_children.size() ? m_children[size_t(index)].get() : nullptr;
    }
    QList<PSVModelItem *> children() const;
    QVector<PSVModelItem *> childrenVector() const;
    int indexOfChild(const PSVModelItem *child) const;
    const Position &position() const { return m_position; }
    void setPosition(const Position &position);
    // The positions from the frame below the root down to this item.
    QList<Position> positionPath() const;
    bool mergeIgnoresAddress() const { return (m_indexWord & IgnoresAddressBit) != 0; }
    void setMergeIgnoresAddress(bool ignores)
    {
        m_indexWord = ignores ? (m_indexWord | IgnoresAddressBit) : (m_indexWord & ~IgnoresAddressBit);
    }

    // How a search compares code addresses: not at all, exactly, or equal
    // unless either is 0 (the search's address then not 0).
    enum class AddressMatch { Ignored, Exact, EqualOrZero };
    // The first child for which `matches(child)` holds, tried in the order
    // of the children, among those at this function, line and column and,
    // as `addressMatch` says, address (a child that `matches` accepts must
    // have all of them).
    template <typename Matches>
    PSVModelItem *firstChildMatching(const QString &function, int line, int column, quint64 address,
                                     AddressMatch addressMatch, Matches &&matches) const
    {
        if (m_children.size() < IndexedWidth) {
            for (const auto &child : m_children) {
                if (child && matches(*child))
                    return child.get();
            }
            return nullptr;
        }
        const ChildIndex &index = childIndex(addressMatch != AddressMatch::Ignored);
        quint32 i = index.first(index.frameKey(function, line, column, address));
        // The children at address 0 are candidates too, in their order
        // among the others.
        quint32 zero = addressMatch == AddressMatch::EqualOrZero && address != 0
                           ? index.first(index.frameKey(function, line, column, 0))
                           : ChildIndex::End;
        while (i != ChildIndex::End || zero != ChildIndex::End) {
            quint32 &at = i < zero ? i : zero;
            const quint32 candidate = at;
            at = index.next(at);
            if (m_children[candidate] && matches(*m_children[candidate]))
                return m_children[candidate].get();
        }
        return nullptr;
    }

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
    // What readXmlAttributes() reads, from the stream reader's list or from
    // an XmlAttributeList (both instantiated in the item's source).
    template <typename Attributes>
    void readPositionAttributes(const Attributes &attributes);

private:
    // Nodes of fewer children are scanned.
    static constexpr size_t IndexedWidth = 16;
    static constexpr quintptr IgnoresAddressBit = 1;

    // What a wide node keeps beside its children: their index once they
    // are searched, and the places of the children taken out, left empty
    // until the children are next read by place (so that taking many out
    // does not shift the others each time).
    struct WideChildren
    {
        std::unique_ptr<ChildIndex> index;
        size_t holes = 0;
        // Where the search for the next child taken out starts.
        size_t searchFrom = 0;
    };
    WideChildren *wide() const { return reinterpret_cast<WideChildren *>(m_indexWord & ~IgnoresAddressBit); }
    WideChildren &wideState() const;
    // The index with or without addresses, made again for the other kind.
    const ChildIndex &childIndex(bool withAddress) const;
    void dropIndex();
    // Closes the places of children taken out.
    void compactChildren() const;
    // child() of a node with places left empty.
    PSVModelItem *childAfterCompacting(int index) const;
    std::unique_ptr<PSVModelItem> takeChildAt(size_t index);
    // How matches() compares the addresses of a search for `address`.
    AddressMatch searchAddressMatch(quint64 address) const
    {
        return mergeIgnoresAddress() || address == 0 ? AddressMatch::Ignored : AddressMatch::EqualOrZero;
    }
    void writeFrameAttributes(QXmlStreamWriter &writer) const;
    bool matches(const PSVModelItem &child, const QString &function, const QString &file, int line, int column,
                 quint64 address) const;

    // Empty entries only where WideChildren counts them as holes.
    mutable ChildList<PSVModelItem> m_children;
    PSVModelItem *m_parent = nullptr;
    Position m_position;
    // The WideChildren (null until a wide node is searched or loses a
    // child) and, in the lowest bit, whether merging ignores addresses:
    // one word a node.
    mutable quintptr m_indexWord = IgnoresAddressBit;
};
