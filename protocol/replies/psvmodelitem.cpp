#include "protocol/replies/psvmodelitem.h"

#include "libs/util/pathstring.h"
#include "protocol/replies/saxhandler.h"

#include <QCoreApplication>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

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
    // Every descendant is emptied of its children before it is destroyed,
    // so that no destructor recurses.
    std::vector<std::unique_ptr<PSVModelItem>> doomed = std::move(m_children);
    while (!doomed.empty()) {
        std::unique_ptr<PSVModelItem> item = std::move(doomed.back());
        doomed.pop_back();
        for (auto &child : item->m_children)
            doomed.push_back(std::move(child));
        item->m_children.clear();
    }
}

void PSVModelItem::cloneChildrenOf(const PSVModelItem &other)
{
    if (t_cloningTree)
        return;
    const ScopedValue<bool> cloning(t_cloningTree, true);
    // (item to clone, parent of its copy), taken in the tree's pre-order:
    // each clone() copies one item, its children are queued after it.
    std::vector<std::pair<const PSVModelItem *, PSVModelItem *>> pending;
    for (auto it = other.m_children.rbegin(); it != other.m_children.rend(); ++it)
        pending.emplace_back(it->get(), this);
    while (!pending.empty()) {
        const auto [original, parent] = pending.back();
        pending.pop_back();
        PSVModelItem *copy = original->clone();
        parent->appendChild(std::unique_ptr<PSVModelItem>(copy));
        for (auto it = original->m_children.rbegin(); it != original->m_children.rend(); ++it)
            pending.emplace_back(it->get(), copy);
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
    m_children.push_back(std::move(child));
}

std::unique_ptr<PSVModelItem> PSVModelItem::removeFromParent()
{
    if (!m_parent)
        return nullptr;
    auto &siblings = m_parent->m_children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() == this) {
            std::unique_ptr<PSVModelItem> self = std::move(*it);
            siblings.erase(it);
            m_parent = nullptr;
            return self;
        }
    }
    m_parent = nullptr;
    return nullptr;
}

PSVModelItem *PSVModelItem::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    return m_children[size_t(index)].get();
}

QList<PSVModelItem *> PSVModelItem::children() const
{
    QList<PSVModelItem *> list;
    for (const auto &child : m_children)
        list.append(child.get());
    return list;
}

QVector<PSVModelItem *> PSVModelItem::childrenVector() const
{
    QVector<PSVModelItem *> vector;
    vector.reserve(int(m_children.size()));
    for (const auto &child : m_children)
        vector.append(child.get());
    return vector;
}

int PSVModelItem::indexOfChild(const PSVModelItem *child) const
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].get() == child)
            return int(i);
    }
    return -1;
}

QList<Position> PSVModelItem::positionPath() const
{
    QList<Position> path;
    for (const PSVModelItem *item = this; item->m_parent; item = item->m_parent)
        path.prepend(item->m_position);
    return path;
}

bool PSVModelItem::matches(const PSVModelItem &child, const QString &function, const QString &file, int line,
                           int column, quint64 address) const
{
    const Position &own = child.m_position;
    if (own.function != function || own.column != column || own.line != line)
        return false;
    if (!PathString::fileNamesEqual(own.file.filePath(), file))
        return false;
    if (!m_mergeIgnoresAddress && own.address != 0 && address != 0 && own.address != address)
        return false;
    return true;
}

PSVModelItem *PSVModelItem::findChild(const Position &position) const
{
    const QString file = position.file.filePath();
    for (const auto &child : m_children) {
        if (&child->m_position == &position
            || matches(*child, position.function, file, position.line, position.column, position.address))
            return child.get();
    }
    return nullptr;
}

PSVModelItem *PSVModelItem::findFrame(const QString &function, const QString &file, int line, int column,
                                      quint64 address) const
{
    for (const auto &child : m_children) {
        if (matches(*child, function, file, line, column, address))
            return child.get();
    }
    return nullptr;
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
    m_mergeIgnoresAddress = m_mergeIgnoresAddress && child->m_mergeIgnoresAddress;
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
        if (!m_mergeIgnoresAddress)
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
    m_position = Position();
    const QStringRef function = attributes.value(QLatin1String("function"));
    if (!function.isEmpty())
        m_position.function = InternStringCache::intern(function);
    const QStringRef file = attributes.value(QLatin1String("file"));
    if (!file.isEmpty())
        m_position.file = PathString(file.toString());
    const QStringRef line = attributes.value(QLatin1String("line"));
    if (!line.isEmpty())
        m_position.line = line.toInt(nullptr, 10);
    if (attributes.hasAttribute(QLatin1String("address")))
        m_position.address = attributes.value(QLatin1String("address")).toULongLong(nullptr, 10);
    if (attributes.hasAttribute(QLatin1String("merge_ignores_address")))
        m_mergeIgnoresAddress = attributes.value(QLatin1String("merge_ignores_address")) == QLatin1String("yes");
}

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
