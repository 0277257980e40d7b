#include "protocol/replies/psvmodelitem.h"

#include "libs/util/pathstring.h"

#include <QCoreApplication>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

class StackTreeTexts
{
    Q_DECLARE_TR_FUNCTIONS(PSVModelItem)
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

PSVModelItem::~PSVModelItem() = default;

void PSVModelItem::cloneChildrenOf(const PSVModelItem &other)
{
    for (const auto &child : other.m_children)
        appendChild(std::unique_ptr<PSVModelItem>(child->clone()));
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
    mergeData(other, context);
    // The other tree loses its unmatched children during the loop.
    const QList<PSVModelItem *> snapshot = other->children();
    for (PSVModelItem *child : snapshot)
        mergeChild(child, context);
}

void PSVModelItem::mergeData(PSVModelItem *, void *)
{
}

void PSVModelItem::mergeChild(PSVModelItem *child, void *context)
{
    m_mergeIgnoresAddress = m_mergeIgnoresAddress && child->m_mergeIgnoresAddress;
    if (PSVModelItem *match = findChild(child->m_position)) {
        match->merge(child, context);
        return;
    }
    appendChild(child->removeFromParent());
}

// ------------------------------------------------------------ XML

void PSVModelItem::writeXml(QXmlStreamWriter &writer) const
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
    for (const auto &child : m_children) {
        writer.writeStartElement(QStringLiteral("node"));
        child->writeXml(writer);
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
    readXmlAttributes(reader.attributes());
    while (xmlNextChildElement(reader)) {
        if (reader.name() == QLatin1String("node")) {
            PSVModelItem *child = createChild();
            if (!child->readXml(reader, errorText)) {
                if (errorText && errorText->isNull())
                    *errorText = StackTreeTexts::tr("failed to read child node element");
                child->removeFromParent();
                return false;
            }
        } else {
            const QString element = reader.name().toString();
            if (!readXmlElement(reader, errorText))
                return false;
            // An element the hook left unread is passed over whole, so that
            // its end tag does not end this item.
            if (reader.isStartElement() && reader.name() == element && !xmlSkipToEndElement(reader))
                return true;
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
