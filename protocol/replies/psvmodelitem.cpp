#include "protocol/replies/psvmodelitem.h"

#include "libs/util/pathstring.h"
#include "protocol/replies/saxhandler.h"
#include "protocol/replies/xmlattributelist.h"

#include <QCoreApplication>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstring>
#include <utility>

namespace {

class StackTreeTexts
{
    Q_DECLARE_TR_FUNCTIONS(PSVModelItem)
};

// Set while one clone copies a whole subtree: the copy constructors of the
// items it clones then leave their children to it.
thread_local bool t_cloningTree = false;

// The matched pairs mergeChild() hands back to the merge that called it,
// which merges them next (instead of mergeChild() merging them itself, one
// level of recursion deeper).
using MergePairs = std::vector<std::pair<PSVModelItem *, PSVModelItem *>>;
thread_local MergePairs *t_mergeMatches = nullptr;

// Equal texts: the same code units (as QString's operator==), compared
// by memcmp, which is several times faster on the short names of frames;
// texts interned once, or shared by the frames of one reply, are one
// string and equal without comparing their letters.
inline bool sameText(const QString &a, const QString &b)
{
    const int size = a.size();
    if (size != b.size())
        return false;
    const QChar *x = a.constData();
    const QChar *y = b.constData();
    return x == y || memcmp(x, y, size_t(size) * sizeof(QChar)) == 0;
}

// Sets a thread's flag or pointer for one scope.
template <typename T>
class ScopedValue
{
public:
    ScopedValue(T &variable, T value)
        : m_variable(variable), m_saved(variable)
    {
        m_variable = value;
    }
    ~ScopedValue() { m_variable = m_saved; }
    ScopedValue(const ScopedValue &) = delete;
    ScopedValue &operator=(const ScopedValue &) = delete;

private:
    T &m_variable;
    T m_saved;
};

} // namespace

PSVModelItem::PSVModelItem() = default;

PSVModelItem::PSVModelItem(const Position &position)
    : m_position(position)
{
}

PSVModelItem::PSVModelItem(PSVModelItem *parent)
{
    linkTo(parent);
}

PSVModelItem::PSVModelItem(PSVModelItem *parent, const Position &position)
    : m_position(position)
{
    linkTo(parent);
}

void PSVModelItem::linkTo(PSVModelItem *parent)
{
    if (parent)
        parent->appendChild(std::unique_ptr<PSVModelItem>(this));
}

PSVModelItem::PSVModelItem(const PSVModelItem &other)
    : SaxHandler(other), m_position(other.m_position)
{
    cloneChildrenOf(other);
}

PSVModelItem::~PSVModelItem()
{
    delete wide();
    // Every descendant is emptied of its children before it is destroyed,
    // so that no destructor recurses.
    ChildList<PSVModelItem> doomed = std::move(m_children);
    while (!doomed.empty()) {
        std::unique_ptr<PSVModelItem> item = std::move(doomed.back());
        doomed.pop_back();
        if (!item)
            continue;
        for (auto &child : item->m_children) {
            if (child)
                doomed.push_back(std::move(child));
        }
        item->m_children.clear();
    }
}

void PSVModelItem::cloneChildrenOf(const PSVModelItem &other)
{
    if (t_cloningTree)
        return;
    const ScopedValue<bool> cloning(t_cloningTree, true);
    other.compactChildren();
    // (item to clone, parent of its copy), taken in the tree's pre-order:
    // each clone() copies one item, its children are queued after it.
    std::vector<std::pair<const PSVModelItem *, PSVModelItem *>> pending;
    for (size_t i = other.m_children.size(); i-- > 0;)
        pending.emplace_back(other.m_children[i].get(), this);
    while (!pending.empty()) {
        const auto [original, parent] = pending.back();
        pending.pop_back();
        PSVModelItem *copy = original->clone();
        parent->appendChild(std::unique_ptr<PSVModelItem>(copy));
        original->compactChildren();
        for (size_t i = original->m_children.size(); i-- > 0;)
            pending.emplace_back(original->m_children[i].get(), copy);
    }
}

PSVModelItem *PSVModelItem::clone() const
{
    return new PSVModelItem(*this);
}

PSVModelItem *PSVModelItem::createChild()
{
    return adopt(std::make_unique<PSVModelItem>());
}

void PSVModelItem::appendChild(std::unique_ptr<PSVModelItem> child)
{
    if (!child)
        return;
    child->m_parent = this;
    if (ChildIndex *index = wide() ? wide()->index.get() : nullptr) {
        const Position &at = child->m_position;
        index->add(index->frameKey(at.function, at.line, at.column, at.address), quint32(m_children.size()));
    }
    m_children.push_back(std::move(child));
}

PSVModelItem::WideChildren &PSVModelItem::wideState() const
{
    if (WideChildren *state = wide())
        return *state;
    auto *state = new WideChildren;
    m_indexWord = reinterpret_cast<quintptr>(state) | (m_indexWord & IgnoresAddressBit);
    return *state;
}

const ChildIndex &PSVModelItem::childIndex(bool withAddress) const
{
    WideChildren &state = wideState();
    if (state.index && state.index->withAddress() == withAddress)
        return *state.index;
    // Children taken out leave holes, which the index passes over.
    state.index = std::make_unique<ChildIndex>(withAddress);
    for (size_t i = 0; i < m_children.size(); ++i) {
        const PSVModelItem *child = m_children[i].get();
        const quint64 key = child ? state.index->frameKey(child->m_position.function, child->m_position.line,
                                                          child->m_position.column, child->m_position.address)
                                  : 0;
        state.index->add(key, quint32(i));
    }
    return *state.index;
}

void PSVModelItem::dropIndex()
{
    if (WideChildren *state = wide())
        state->index.reset();
}

void PSVModelItem::releaseChildIndex()
{
    compactChildren();
    delete wide();
    m_indexWord &= IgnoresAddressBit;
}

void PSVModelItem::compactChildren() const
{
    WideChildren *state = wide();
    if (!state || state->holes == 0)
        return;
    m_children.removeNulls();
    state->holes = 0;
    state->searchFrom = 0;
    state->index.reset();
}

std::unique_ptr<PSVModelItem> PSVModelItem::takeChildAt(size_t index)
{
    std::unique_ptr<PSVModelItem> child = std::move(m_children[index]);
    child->m_parent = nullptr;
    if (m_children.size() < IndexedWidth) {
        m_children.erase(index);
        // The index numbers the children by place.
        dropIndex();
        return child;
    }
    WideChildren &state = wideState();
    ++state.holes;
    state.searchFrom = index + 1;
    if (state.holes == m_children.size()) {
        m_children.clear();
        state.holes = 0;
        state.searchFrom = 0;
        state.index.reset();
    }
    return child;
}

std::vector<std::unique_ptr<PSVModelItem>> PSVModelItem::takeChildren()
{
    compactChildren();
    std::vector<std::unique_ptr<PSVModelItem>> taken;
    taken.reserve(m_children.size());
    for (auto &child : m_children) {
        child->m_parent = nullptr;
        taken.push_back(std::move(child));
    }
    m_children.clear();
    dropIndex();
    return taken;
}

std::unique_ptr<PSVModelItem> PSVModelItem::removeFromParent()
{
    PSVModelItem *parent = m_parent;
    if (!parent)
        return nullptr;
    const auto &siblings = parent->m_children;
    const size_t n = siblings.size();
    // Children are mostly taken out in their order: the search starts
    // after the one taken out last.
    const WideChildren *state = parent->wide();
    size_t i = state && state->searchFrom < n ? state->searchFrom : 0;
    for (size_t tried = 0; tried < n; ++tried, i = i + 1 == n ? 0 : i + 1) {
        if (siblings[i].get() == this)
            return parent->takeChildAt(i);
    }
    m_parent = nullptr;
    return nullptr;
}

PSVModelItem *PSVModelItem::childAfterCompacting(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    compactChildren();
    return m_children[size_t(index)].get();
}

QList<PSVModelItem *> PSVModelItem::children() const
{
    compactChildren();
    QList<PSVModelItem *> list;
    for (const auto &child : m_children)
        list.append(child.get());
    return list;
}

QVector<PSVModelItem *> PSVModelItem::childrenVector() const
{
    compactChildren();
    QVector<PSVModelItem *> vector;
    vector.reserve(int(m_children.size()));
    for (const auto &child : m_children)
        vector.append(child.get());
    return vector;
}

int PSVModelItem::indexOfChild(const PSVModelItem *child) const
{
    compactChildren();
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].get() == child)
            return int(i);
    }
    return -1;
}

void PSVModelItem::setPosition(const Position &position)
{
    m_position = position;
    if (m_parent)
        m_parent->dropIndex();
}

QList<Position> PSVModelItem::positionPath() const
{
    QList<Position> path;
    for (const PSVModelItem *item = this; item->m_parent; item = item->m_parent)
        path.prepend(item->m_position);
    return path;
}

namespace {

// Whether the frame at `own` is the one searched for (see matches());
// `checkAddress` when the addresses must agree where both are known. Kept
// here so that the searches below compile it into their loops.
inline bool frameMatches(const Position &own, const QString &function, const QString &file, int line, int column,
                         quint64 address, bool checkAddress)
{
    if (own.line != line || own.column != column)
        return false;
    if (checkAddress && own.address != 0 && own.address != address)
        return false;
    return sameText(own.function, function)
           && (sameText(own.file.text(), file) || PathString::fileNamesEqual(own.file.text(), file));
}

} // namespace

bool PSVModelItem::matches(const PSVModelItem &child, const QString &function, const QString &file, int line,
                           int column, quint64 address) const
{
    return frameMatches(child.m_position, function, file, line, column, address,
                        !mergeIgnoresAddress() && address != 0);
}

PSVModelItem *PSVModelItem::findChild(const Position &position) const
{
    const QString file = position.file.filePath();
    const AddressMatch addressMatch = searchAddressMatch(position.address);
    const bool checkAddress = addressMatch != AddressMatch::Ignored;
    return firstChildMatching(position.function, position.line, position.column, position.address, addressMatch,
                              [&](const PSVModelItem &child) {
                                  return &child.m_position == &position
                                         || frameMatches(child.m_position, position.function, file, position.line,
                                                         position.column, position.address, checkAddress);
                              });
}

PSVModelItem *PSVModelItem::findFrame(const QString &function, const QString &file, int line, int column,
                                      quint64 address) const
{
    const AddressMatch addressMatch = searchAddressMatch(address);
    const bool checkAddress = addressMatch != AddressMatch::Ignored;
    return firstChildMatching(function, line, column, address, addressMatch, [&](const PSVModelItem &child) {
        return frameMatches(child.m_position, function, file, line, column, address, checkAddress);
    });
}

// ------------------------------------------------------------ merging

void PSVModelItem::merge(PSVModelItem *other, void *context)
{
    // One step per pair of matched items being merged, or one holding the
    // pairs a mergeChild() handed back, to be merged in their order.
    struct Step
    {
        PSVModelItem *mine = nullptr;
        PSVModelItem *other = nullptr;
        // The other item loses its unmatched children during the merge.
        QList<PSVModelItem *> children;
        int next = 0;
        MergePairs matches;
        size_t nextMatch = 0;
    };
    std::vector<Step> steps;
    const auto begin = [&steps, context](PSVModelItem *mine, PSVModelItem *theirs) {
        mine->mergeData(theirs, context);
        Step step;
        step.mine = mine;
        step.other = theirs;
        step.children = theirs->children();
        steps.push_back(std::move(step));
    };
    begin(this, other);
    while (!steps.empty()) {
        Step &step = steps.back();
        if (!step.mine) {
            if (step.nextMatch < step.matches.size()) {
                const auto pair = step.matches[step.nextMatch++];
                begin(pair.first, pair.second);
            } else {
                steps.pop_back();
            }
            continue;
        }
        if (step.next < step.children.size()) {
            PSVModelItem *mine = step.mine;
            PSVModelItem *child = step.children.at(step.next++);
            MergePairs matches;
            {
                const ScopedValue<MergePairs *> collecting(t_mergeMatches, &matches);
                mine->mergeChild(child, context);
            }
            if (matches.size() == 1) {
                begin(matches.front().first, matches.front().second);
            } else if (!matches.empty()) {
                Step pairs;
                pairs.matches = std::move(matches);
                steps.push_back(std::move(pairs));
            }
            continue;
        }
        PSVModelItem *mine = step.mine;
        PSVModelItem *theirs = step.other;
        steps.pop_back();
        mine->mergeFinished(theirs, context);
    }
}

void PSVModelItem::mergeData(PSVModelItem *, void *)
{
}

void PSVModelItem::mergeFinished(PSVModelItem *, void *)
{
}

void PSVModelItem::mergeChild(PSVModelItem *child, void *context)
{
    setMergeIgnoresAddress(mergeIgnoresAddress() && child->mergeIgnoresAddress());
    if (PSVModelItem *match = findChild(child->m_position)) {
        mergeMatchedChild(match, child, context);
        return;
    }
    appendChild(child->removeFromParent());
}

void PSVModelItem::mergeMatchedChild(PSVModelItem *match, PSVModelItem *child, void *context)
{
    if (t_mergeMatches)
        t_mergeMatches->emplace_back(match, child);
    else
        match->merge(child, context);
}

// ------------------------------------------------------------ XML

void PSVModelItem::writeFrameAttributes(QXmlStreamWriter &writer) const
{
    if (m_parent) {
        if (!m_position.function.isEmpty())
            writer.writeAttribute(QStringLiteral("function"), m_position.function);
        if (!m_position.file.isEmpty())
            writer.writeAttribute(QStringLiteral("file"), m_position.file.filePath());
        if (m_position.line > 0)
            writer.writeAttribute(QStringLiteral("line"), QString::number(m_position.line));
        if (m_position.address != 0)
            writer.writeAttribute(QStringLiteral("address"), QString::number(m_position.address));
        if (!mergeIgnoresAddress())
            writer.writeAttribute(QStringLiteral("merge_ignores_address"), QStringLiteral("no"));
    }
    writeXmlAttributes(writer);
}

void PSVModelItem::writeXml(QXmlStreamWriter &writer) const
{
    // The items whose "node" elements are open, with their next child.
    std::vector<std::pair<const PSVModelItem *, size_t>> open{{this, 0}};
    writeFrameAttributes(writer);
    while (!open.empty()) {
        auto &[item, next] = open.back();
        item->compactChildren();
        if (next < item->m_children.size()) {
            const PSVModelItem *child = item->m_children[next++].get();
            writer.writeStartElement(QStringLiteral("node"));
            child->writeFrameAttributes(writer);
            open.emplace_back(child, 0);
            continue;
        }
        open.pop_back();
        if (!open.empty())
            writer.writeEndElement();
    }
}

void PSVModelItem::readXmlAttributes(const QXmlStreamAttributes &attributes)
{
    readPositionAttributes(attributes);
}

template <typename Attributes>
void PSVModelItem::readPositionAttributes(const Attributes &attributes)
{
    m_position = Position();
    if (m_parent)
        m_parent->dropIndex();
    // One pass over the attributes, each read where it lies; the frame's
    // texts are interned without a copy when the cache holds them.
    for (const auto &attribute : attributes) {
        const QStringRef name = attribute.qualifiedName();
        const QStringRef value = attribute.value();
        if (xmlNameIs(name, "function")) {
            if (!value.isEmpty())
                m_position.function = InternStringCache::intern(value);
        } else if (xmlNameIs(name, "file")) {
            if (!value.isEmpty())
                m_position.file = PathString(value);
        } else if (xmlNameIs(name, "line")) {
            if (!value.isEmpty())
                m_position.line = xmlDecimalInt(value);
        } else if (xmlNameIs(name, "address")) {
            m_position.address = xmlDecimalUInt64(value);
        } else if (xmlNameIs(name, "merge_ignores_address")) {
            setMergeIgnoresAddress(value == QLatin1String("yes"));
        }
    }
}

template void PSVModelItem::readPositionAttributes(const QXmlStreamAttributes &);
template void PSVModelItem::readPositionAttributes(const XmlAttributeList &);

bool PSVModelItem::readXml(QXmlStreamReader &reader, QString *errorText)
{
    // The items from this one down to the "node" element being read.
    std::vector<PSVModelItem *> open{this};
    // The child of this item on the failing node's path goes, with all that
    // was read below it; an inner message, when set, stands.
    const auto fail = [&open, errorText](const QString &message) {
        if (errorText && errorText->isNull())
            *errorText = message;
        if (errorText && errorText->isNull() && open.size() > 1)
            *errorText = StackTreeTexts::tr("failed to read child node element");
        if (open.size() > 1)
            open[1]->removeFromParent();
        return false;
    };
    readXmlAttributes(reader.attributes());
    while (!open.empty()) {
        PSVModelItem *item = open.back();
        if (!xmlNextChildElement(reader)) {
            // Only the item's own end element ends it well; a damaged or
            // truncated document fails the read with the reader's message.
            if (reader.hasError() || !reader.isEndElement())
                return fail(reader.errorString());
            open.pop_back();
            continue;
        }
        if (reader.name() == QLatin1String("node")) {
            PSVModelItem *child = item->createChild();
            open.push_back(child);
            child->readXmlAttributes(reader.attributes());
            continue;
        }
        const QString element = reader.name().toString();
        if (!item->readXmlElement(reader, errorText))
            return fail(QString());
        // An element the hook left unread is passed over whole, so that
        // its end tag does not end this item.
        if (reader.isStartElement() && reader.name() == element && !xmlSkipToEndElement(reader)) {
            if (errorText)
                *errorText = XmlReadingTexts::tr("failed to read %1 end element").arg(element);
            return fail(QString());
        }
    }
    return true;
}

void PSVModelItem::writeXmlAttributes(QXmlStreamWriter &) const
{
}

bool PSVModelItem::readXmlElement(QXmlStreamReader &, QString *)
{
    return true;
}
