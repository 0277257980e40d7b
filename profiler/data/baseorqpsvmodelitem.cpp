#include "profiler/data/baseorqpsvmodelitem.h"

#include "libs/util/pathstring.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

namespace {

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

} // namespace

quint32 specialKindFromName(const QString &name)
{
    if (name.isEmpty())
        return OrqSpecialNone;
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
    return (a == OrqSpecialOmp && b == OrqSpecialNone) || (a == OrqSpecialNone && b == OrqSpecialOmp);
}

BaseOrqPSVModelItem::BaseOrqPSVModelItem() = default;

BaseOrqPSVModelItem::BaseOrqPSVModelItem(PSVModelItem *parent, const Position &position, const QString &library)
    : PSVModelItem(parent, position), m_library(InternStringCache::intern(library))
{
}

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

void BaseOrqPSVModelItem::readXmlAttributes(const QXmlStreamAttributes &attributes)
{
    PSVModelItem::readXmlAttributes(attributes);
    m_special = attributes.hasAttribute(QLatin1String("special"))
                    ? specialKindFromName(attributes.value(QLatin1String("special")).toString())
                    : quint32(OrqSpecialNone);
    const QStringRef library = attributes.value(QLatin1String("library"));
    if (!library.isEmpty())
        m_library = InternStringCache::intern(library);
}

void BaseOrqPSVModelItem::writeXmlAttributes(QXmlStreamWriter &writer) const
{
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
    if (m_library.isEmpty())
        m_library = that->m_library;
    else if (!that->m_library.isEmpty() && that->m_library != m_library)
        m_library = multipleLibraries();
    if (m_special == OrqSpecialNone && that->m_special == OrqSpecialOmp)
        m_special = OrqSpecialOmp;
}
