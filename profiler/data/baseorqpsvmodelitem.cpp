/*
 * Extends a tree item with a library name and a special kind, reads and writes both as XML
 * attributes, and combines them when two items are merged. Kinds are numbers in memory and names
 * in XML, with one table serving both directions. Attributes arrive through readFrameAttributes,
 * while the string-based SaxHandler callbacks just throw. A separate walk over a tree finds the
 * OpenMP runtime its functions belong to.
 */
#include "profiler/data/baseorqpsvmodelitem.h"

#include "libs/util/pathstring.h"
#include "profiler/data/functionclassifiers.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/saxhandler.h"
#include "protocol/replies/xmlattributelist.h"

#include <QCoreApplication>
#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

#include <vector>

namespace {

// Indexed by the kind's number, so the order must follow the enumeration; entry 0 stands for no
// special kind.
const char *const kSpecialNames[] = {
    "",        "program",  "main",        "thread",              "mpi_thread",  "omp_thread",
    "accelerator_thread",  "omp",         "partial",             "overhead",    "mpi_monitor",
    "accelerator_monitor", "omp_monitor", "python_node",         "callsite_tracing_overhead",
};

const QString &multipleLibraries()
{
    static const QString text = QStringLiteral("[multiple libraries]");
    return text;
}

// Gives the free function below the translation context of BaseOrqPSVModelItem.
class StackTreeItemTexts
{
    Q_DECLARE_TR_FUNCTIONS(BaseOrqPSVModelItem)
};

} // namespace

// Leaves by exception on every call, which is why getNestedStruct can end without returning a
// value.
void throwDeprecatedSaxHandlerUse(const char *signature)
{
    throw new Exception(21011, StackTreeItemTexts::tr("Use of deprecated SaxHandler method %1")
                                   .arg(QString::fromLatin1(signature)));
}

int detectOpenMpRuntime(const PSVModelItem *item)
{
    if (!item)
        return 0;
    // A node's answer is its own function's runtime, else the last non-zero
    // answer of its children; the children are visited only for a node
    // without one, one open node per level of the walk.
    struct Open
    {
        const PSVModelItem *item;
        int next;
        int runtime;
    };
    std::vector<Open> open{{item, 0, openMPRuntimeFamily(item->position().function)}};
    int answer = 0;
    while (!open.empty()) {
        Open &top = open.back();
        // A node with a runtime of its own is finished at once. One that took its runtime from a
        // child has next above 0 and goes on, so later children are compared too: answers 1 and
        // then 2 give a warning and the result 2.
        if (top.runtime == 0 || top.next > 0) {
            if (const PSVModelItem *child = top.item->child(top.next)) {
                // Advanced before the push below, which may reallocate the vector and leave top
                // dangling.
                ++top.next;
                const int own = openMPRuntimeFamily(child->position().function);
                open.push_back({child, own != 0 ? -1 : 0, own});
                continue;
            }
        }
        answer = top.runtime;
        open.pop_back();
        // An answer of 0 must not overwrite what an earlier child gave the parent.
        if (open.empty() || answer == 0)
            continue;
        Open &parent = open.back();
        if (parent.runtime != 0 && parent.runtime != answer)
            qWarning("Morvane Sampler: Multiple OpenMP compilers detected.");
        parent.runtime = answer;
    }
    return answer;
}

quint32 specialKindFromName(const QString &name)
{
    return specialKindFromName(QStringRef(&name));
}

quint32 specialKindFromName(const QStringRef &name)
{
    if (name.isEmpty())
        return OrqSpecialNone;
    // Starts at 1 because entry 0 is the empty name. "omp" gives 7; a name not in the table gives
    // OrqSpecialNone, just like an empty one.
    for (quint32 kind = 1; kind < OrqSpecialCount; ++kind) {
        if (name == QLatin1String(kSpecialNames[kind]))
            return kind;
    }
    return OrqSpecialNone;
}

QString specialKindName(quint32 kind)
{
    if (kind < OrqSpecialCount)
        return QString::fromLatin1(kSpecialNames[kind]);
    if (kind == OrqSpecialCount)
        return QStringLiteral("special-count");
    return QStringLiteral("[unknown special: %1").arg(kind);
}

bool isThreadSpecial(quint32 kind)
{
    switch (kind) {
    case OrqSpecialMain:
    case OrqSpecialThread:
    case OrqSpecialMpiThread:
    case OrqSpecialOmpThread:
    case OrqSpecialMpiMonitor:
    case OrqSpecialOmpMonitor:
        return true;
    default:
        return false;
    }
}

bool specialKindsMatch(quint32 a, quint32 b)
{
    if (a == b)
        return true;
    // An OpenMP item and an ordinary one count as the same kind, in either order; mergeData then
    // settles on OrqSpecialOmp.
    return (a == OrqSpecialOmp && b == OrqSpecialNone) || (a == OrqSpecialNone && b == OrqSpecialOmp);
}

BaseOrqPSVModelItem::BaseOrqPSVModelItem() = default;

BaseOrqPSVModelItem::BaseOrqPSVModelItem(PSVModelItem *parent, const Position &position, const QString &library)
    : PSVModelItem(parent, position), m_library(InternStringCache::intern(library))
{
}

// Takes over the position, library, kind and children, but not the parent. The library string is
// already interned and is simply shared.
BaseOrqPSVModelItem::BaseOrqPSVModelItem(const BaseOrqPSVModelItem &other)
    : PSVModelItem(other.position()), m_library(other.m_library), m_special(other.m_special)
{
    cloneChildrenOf(other);
}

BaseOrqPSVModelItem::~BaseOrqPSVModelItem() = default;

void BaseOrqPSVModelItem::setLibrary(const QString &library)
{
    m_library = InternStringCache::intern(library);
}

SaxHandler *BaseOrqPSVModelItem::getNestedStruct(const QString &)
{
    throwDeprecatedSaxHandlerUse(Q_FUNC_INFO);
}

void BaseOrqPSVModelItem::nestedResponse(const QString &, std::unique_ptr<Response>)
{
    throwDeprecatedSaxHandlerUse(Q_FUNC_INFO);
}

void BaseOrqPSVModelItem::readAttributes(const QString &, const SaxAttributes &)
{
    throwDeprecatedSaxHandlerUse(Q_FUNC_INFO);
}

void BaseOrqPSVModelItem::readParam(const QString &, const QString &)
{
    throwDeprecatedSaxHandlerUse(Q_FUNC_INFO);
}

void BaseOrqPSVModelItem::readListItem(const QString &, const QString &)
{
    throwDeprecatedSaxHandlerUse(Q_FUNC_INFO);
}

void BaseOrqPSVModelItem::readXmlAttributes(const QXmlStreamAttributes &attributes)
{
    readFrameAttributes(attributes);
}

template <typename Attributes>
void BaseOrqPSVModelItem::readFrameAttributes(const Attributes &attributes)
{
    readPositionAttributes(attributes);
    // Reset first, so an element without the attribute does not keep a kind read earlier.
    m_special = OrqSpecialNone;
    for (const auto &attribute : attributes) {
        const QStringRef name = attribute.qualifiedName();
        if (xmlNameIs(name, "special")) {
            m_special = specialKindFromName(attribute.value());
        } else if (xmlNameIs(name, "library")) {
            const QStringRef library = attribute.value();
            if (!library.isEmpty())
                m_library = InternStringCache::intern(library);
        }
    }
}

// The template is defined in this source file, so callers elsewhere can link only to the attribute
// types instantiated here.
template void BaseOrqPSVModelItem::readFrameAttributes(const QXmlStreamAttributes &);
template void BaseOrqPSVModelItem::readFrameAttributes(const XmlAttributeList &);

void BaseOrqPSVModelItem::writeXmlAttributes(QXmlStreamWriter &writer) const
{
    // No kind and no library are expressed by leaving the attribute out, which readFrameAttributes
    // reads back as OrqSpecialNone for the kind.
    if (m_special != OrqSpecialNone)
        writer.writeAttribute(QStringLiteral("special"), specialKindName(m_special));
    if (!m_library.isEmpty())
        writer.writeAttribute(QStringLiteral("library"), m_library);
}

void BaseOrqPSVModelItem::mergeData(PSVModelItem *other, void *context)
{
    PSVModelItem::mergeData(other, context);
    auto *that = dynamic_cast<BaseOrqPSVModelItem *>(other);
    if (!that)
        return;
    // An unknown library adopts the other's name. Two different names become the "[multiple
    // libraries]" text, which then stays, as any further name differs from it and leads to the
    // same text.
    if (m_library.isEmpty())
        m_library = that->m_library;
    else if (!that->m_library.isEmpty() && that->m_library != m_library)
        m_library = multipleLibraries();
    // The reverse case needs no code, since an item that is already OrqSpecialOmp keeps its kind;
    // the result is the same whichever item is merged into the other.
    if (m_special == OrqSpecialNone && that->m_special == OrqSpecialOmp)
        m_special = OrqSpecialOmp;
}
