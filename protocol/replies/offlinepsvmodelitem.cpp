#include "protocol/replies/offlinepsvmodelitem.h"

#include "protocol/replies/variablesresponse.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <vector>

namespace {

// The "no process" rank.
const int offlineNoRank = -6;

bool isOfflineMarked(const KyrPSVModelItem &item)
{
    return item.isUnexpectedStop() || item.isOnUnexpectedStopPath();
}

} // namespace

OfflinePSVModelItem::OfflinePSVModelItem() = default;

OfflinePSVModelItem::OfflinePSVModelItem(const Position &position)
    : KyrPSVModelItem(position)
{
}

OfflinePSVModelItem::OfflinePSVModelItem(PSVModelItem *parent)
    : KyrPSVModelItem(parent)
{
}

OfflinePSVModelItem::OfflinePSVModelItem(PSVModelItem *parent, const Position &position)
    : KyrPSVModelItem(parent, position)
{
}

OfflinePSVModelItem::OfflinePSVModelItem(const OfflinePSVModelItem &other)
    : KyrPSVModelItem(other), m_thread(other.m_thread)
{
    if (other.m_variables)
        m_variables = std::make_unique<VariablesResponse>(*other.m_variables);
}

OfflinePSVModelItem::~OfflinePSVModelItem() = default;

PSVModelItem *OfflinePSVModelItem::clone() const
{
    return new OfflinePSVModelItem(*this);
}

PSVModelItem *OfflinePSVModelItem::createChild()
{
    return createChild(Position());
}

KyrPSVModelItem *OfflinePSVModelItem::createChild(const Position &position)
{
    return adopt(std::make_unique<OfflinePSVModelItem>(position));
}

void OfflinePSVModelItem::setVariables(std::unique_ptr<VariablesResponse> variables, int thread)
{
    m_variables = std::move(variables);
    m_thread = thread;
}

void OfflinePSVModelItem::readXmlAttributes(const QXmlStreamAttributes &attributes)
{
    KyrPSVModelItem::readXmlAttributes(attributes);
    if (attributes.hasAttribute(QLatin1String("thread"))) {
        bool ok = false;
        const int thread = attributes.value(QLatin1String("thread")).toInt(&ok, 10);
        if (ok)
            m_thread = thread;
    }
}

void OfflinePSVModelItem::writeXmlAttributes(QXmlStreamWriter &writer) const
{
    KyrPSVModelItem::writeXmlAttributes(writer);
    writer.writeAttribute(QStringLiteral("thread"), QString::number(m_thread));
    if (!m_variables)
        return;
    writer.writeStartElement(QStringLiteral("variables"));
    const ProcessSet processes = m_variables->processes();
    writer.writeAttribute(QStringLiteral("nodes"), QString::number(processes.isEmpty() ? 0 : processes.first()));
    m_variables->writeBody(writer);
    writer.writeEndElement();
}

bool OfflinePSVModelItem::readXmlElement(QXmlStreamReader &reader, QString *errorText)
{
    if (reader.name() != QLatin1String("variables"))
        return true;
    bool ok = false;
    int rank = reader.attributes().value(QLatin1String("nodes")).toInt(&ok, 10);
    if (!ok)
        rank = 0;
    auto variables = std::make_unique<VariablesResponse>();
    variables->setProcesses(ProcessSet(rank));
    if (!variables->readXml(reader, errorText))
        return false;
    m_variables = std::move(variables);
    return true;
}

int OfflinePSVModelItem::variablesRank() const
{
    // The first answer in the subtree's pre-order: an offline node answers
    // for its variables or passes the question to its children, any other
    // node answers for itself.
    std::vector<const KyrPSVModelItem *> pending{this};
    while (!pending.empty()) {
        const KyrPSVModelItem *item = pending.back();
        pending.pop_back();
        const auto *offline = dynamic_cast<const OfflinePSVModelItem *>(item);
        if (!offline) {
            const int rank = item->variablesRank();
            if (rank != offlineNoRank)
                return rank;
            continue;
        }
        if (offline->m_variables) {
            const ProcessSet processes = offline->m_variables->processes();
            return processes.isEmpty() ? offlineNoRank : processes.first();
        }
        for (int i = offline->childCount() - 1; i >= 0; --i) {
            if (const auto *child = dynamic_cast<const KyrPSVModelItem *>(offline->child(i)))
                pending.push_back(child);
        }
    }
    return offlineNoRank;
}

bool OfflinePSVModelItem::preferVariablesOf(int currentRank, const OfflinePSVModelItem &mine,
                                            const OfflinePSVModelItem &other)
{
    const bool otherMarked = isOfflineMarked(other);
    const bool mineMarked = isOfflineMarked(mine);
    if (otherMarked && !mineMarked)
        return true;
    if (mineMarked && !otherMarked)
        return false;
    const int otherRank = other.variablesRank();
    if (otherRank == currentRank)
        return true;
    const int mineRank = mine.variablesRank();
    if (mineRank == currentRank)
        return false;
    return otherRank < mineRank;
}

void OfflinePSVModelItem::mergeData(PSVModelItem *otherItem, void *context)
{
    KyrPSVModelItem::mergeData(otherItem, context);
    auto *other = dynamic_cast<OfflinePSVModelItem *>(otherItem);
    if (!other || !other->m_variables)
        return;
    // Whose variables to keep is decided before they meet.
    const int currentRank = context ? *static_cast<const int *>(context) : offlineNoRank;
    const bool hadVariables = bool(m_variables);
    const bool preferOther = hadVariables && preferVariablesOf(currentRank, *this, *other);
    if (!hadVariables) {
        m_variables = std::make_unique<VariablesResponse>(*other->m_variables);
        m_thread = other->m_thread;
        return;
    }
    if (preferOther) {
        auto copy = std::make_unique<VariablesResponse>(*other->m_variables);
        copy->merge(nullptr, m_variables.get());
        m_variables = std::move(copy);
        m_thread = other->variablesThread();
    } else {
        m_variables->merge(nullptr, other->m_variables.get());
    }
}
