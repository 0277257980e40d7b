/*
 * Owns the records of one reply and does most of its work record by record, leaving the details to
 * Variable. Because an aggregate value has a reply of its own as children, numbering descends the
 * tree by recursion. Merging pairs records by name and tag, while comparing and range merging go
 * by name alone. The language belongs to the reply; appendCopiesOf() writes it into the values it
 * copies, so that they can live under another reply.
 */
#include "protocol/replies/variablesresponse.h"

#include "common/sourcelanguage.h"
#include "protocol/replies/pointervalue.h"
#include "protocol/replies/responsecreators.h"
#include "protocol/replies/saxhandler.h"
#include "protocol/replies/statisticsresponse.h"
#include "protocol/replies/value.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

KYR_REGISTER_RESPONSE("variables", VariablesResponse)

VariablesResponse::VariablesResponse()
    : ResponseAdaptor<VariablesResponse>(QStringLiteral("variables"))
{
}

VariablesResponse::VariablesResponse(const VariablesResponse &other)
    : ResponseAdaptor<VariablesResponse>(other)
{
    // The base copy brought the header; the records are copied anew.
    appendCopiesOf(other);
}

VariablesResponse::~VariablesResponse() = default;

QList<Variable *> VariablesResponse::values() const
{
    QList<Variable *> list;
    for (const auto &variable : m_variables)
        list.append(variable.get());
    return list;
}

Variable *VariablesResponse::variableAt(int index) const
{
    if (index < 0 || index >= variableCount())
        return nullptr;
    return m_variables[size_t(index)].get();
}

void VariablesResponse::addVariable(int position, const QString &name, const VariablesResponse *children,
                                    const QString &value, const QString &type, const QString &rttiType,
                                    int language, int tag, int valueKind)
{
    // The new record gets its own tree, so the caller keeps the one passed in. Copying also writes
    // that tree's language into its values.
    VariablesResponse *copy = children ? new VariablesResponse(*children) : nullptr;
    auto variable = std::make_unique<Variable>(name, tag, value, copy, type, rttiType, language, valueKind);
    if (position < 0 || position >= variableCount())
        m_variables.push_back(std::move(variable));
    else
        m_variables.insert(m_variables.begin() + position, std::move(variable));
}

void VariablesResponse::addVariable(const QString &name, const VariablesResponse *children, const QString &value,
                                    const QString &type, const QString &rttiType, int language, int tag,
                                    int valueKind)
{
    addVariable(-1, name, children, value, type, rttiType, language, tag, valueKind);
}

void VariablesResponse::appendVariable(Variable *variable)
{
    appendVariable(std::unique_ptr<Variable>(variable));
}

void VariablesResponse::appendVariable(std::unique_ptr<Variable> variable)
{
    if (variable)
        m_variables.push_back(std::move(variable));
}

void VariablesResponse::removeVariable(int position)
{
    if (position < 0 || position >= variableCount())
        return;
    m_variables.erase(m_variables.begin() + position);
}

// Looks at this level only, not inside children, and the first of several records with the name
// wins.
Variable *VariablesResponse::findVariable(const QString &name)
{
    for (const auto &variable : m_variables) {
        if (variable->name() == name)
            return variable.get();
    }
    return nullptr;
}

const Variable *VariablesResponse::findVariable(const QString &name) const
{
    return const_cast<VariablesResponse *>(this)->findVariable(name);
}

std::unique_ptr<Variable> VariablesResponse::copyVariable(const Variable &variable) const
{
    auto copy = std::make_unique<Variable>(variable);
    // Away from this reply a value could no longer rely on the reply's language, so it is written
    // into values whose own is 0, the unset mark. A language already set stays.
    if (m_language != 0) {
        for (Value *value : copy->allValues()) {
            if (value->language() == 0)
                value->setLanguage(m_language);
        }
    }
    return copy;
}

void VariablesResponse::appendCopiesOf(const VariablesResponse &other)
{
    // The copy is made by the other reply, since its language, not this one's, applies to these
    // records.
    for (const auto &variable : other.m_variables)
        m_variables.push_back(other.copyVariable(*variable));
}

QString VariablesResponse::valueTextAt(int position) const
{
    const Variable *variable = variableAt(position);
    if (!variable)
        return QString(QLatin1String(""));
    if (!variable->values().empty())
        return variable->values().begin()->second->text();
    if (!variable->aggregates().empty())
        return variable->aggregates().front()->text();
    return QString(QLatin1String(""));
}

QString VariablesResponse::firstValueText() const
{
    return variableCount() == 1 ? valueTextAt(0) : QString(QLatin1String(""));
}

bool VariablesResponse::isTruncated() const
{
    for (const auto &variable : m_variables) {
        for (const Value *value : variable->allValues()) {
            if (value->isTruncated())
                return true;
        }
    }
    return false;
}

// Parents are numbered before their children, and a record that has a tag is still descended into.
// From 5, an untagged A with an untagged child B, then C tagged 9 and an untagged D, get 5, 6, 9
// and 7, leaving the counter at 8. Start above 0, because 0 means no tag.
void VariablesResponse::numberVariables(int &counter)
{
    for (const auto &variable : m_variables) {
        if (variable->tag() == 0)
            variable->setTag(counter++);
        for (const auto &aggregate : variable->aggregates())
            aggregate->children()->numberVariables(counter);
    }
}

VariablesResponse *VariablesResponse::childResponseAtDepth(int depth)
{
    VariablesResponse *current = this;
    for (int step = 0; step < depth; ++step) {
        if (current->m_variables.empty())
            return nullptr;
        const Variable &first = *current->m_variables.front();
        // Only the first record is followed, and a leaf value in it breaks the chain. Depth 0
        // returns this reply itself.
        if (!first.values().empty() || first.aggregates().empty())
            return nullptr;
        const Value &value = *first.aggregates().front();
        // Aggregates that lost their children in collapseAggregates() are still in the list, so
        // being listed does not prove there is a reply to enter.
        if (!value.hasChildren())
            return nullptr;
        current = value.children();
    }
    return current;
}

void VariablesResponse::computeStatistics(const QStringList &baselines)
{
    int nextBaseline = 0;
    for (const auto &variable : m_variables) {
        auto statistics = std::make_unique<StatisticsResponse>();
        // Baselines pair with records by position: "3" and "abc" for three records give a number,
        // a text and no baseline.
        if (nextBaseline < baselines.size()) {
            const QString &baseline = baselines.at(nextBaseline++);
            bool isNumber = false;
            const double number = baseline.toDouble(&isNumber);
            if (isNumber)
                statistics->setBaselineNumber(number);
            else
                statistics->setBaselineText(baseline);
        }
        if (variable->hasValues()) {
            for (const Value *value : variable->allValues())
                statistics->addValue(*value);
        } else {
            // A record without values still counts, as one filtered entry.
            statistics->addFiltered(1);
        }
        variable->setStatistics(std::move(statistics));
    }
}

void VariablesResponse::markNotEqualTo(const VariablesResponse &other)
{
    for (const auto &variable : m_variables) {
        if (const Variable *same = other.findVariable(variable->name()))
            variable->mergeNotEqual(*same);
    }
}

void VariablesResponse::mergeRangesFrom(const VariablesResponse &other)
{
    for (const auto &theirs : other.m_variables) {
        if (Variable *mine = findVariable(theirs->name()))
            mine->mergeRanges(*theirs);
    }
}

// ------------------------------------------------------------ merging

bool VariablesResponse::mergeTyped(const Command *, VariablesResponse *other)
{
    if (command().isEmpty())
        setCommand(other->command());
    if (tag() != other->tag())
        return false;

    // Differing languages make the result unknown only when both sides bring records; otherwise an
    // unset language is taken from the other. This must come before the loop below, which may fill
    // an empty list and so change the test.
    if (!m_variables.empty() && !other->m_variables.empty() && m_language != other->m_language)
        m_language = LanguageUnknown;
    else if (m_language == 0)
        m_language = other->m_language;

    // Records appended here take part in the search for the ones that follow, so two of the same
    // name and tag in the other reply also end up as one.
    for (const auto &theirs : other->m_variables) {
        Variable *mine = nullptr;
        for (const auto &candidate : m_variables) {
            if (candidate->name() == theirs->name() && candidate->tag() == theirs->tag()) {
                mine = candidate.get();
                break;
            }
        }
        if (mine)
            mine->merge(*theirs);
        else
            m_variables.push_back(std::make_unique<Variable>(*theirs));
    }
    return true;
}

bool VariablesResponse::isComplete() const
{
    return true;
}

void VariablesResponse::cancel(const ProcessSet &processes)
{
    // Only the reply's own process set shrinks; the records keep their values and threads.
    ProcessSet remaining = this->processes();
    remaining.subtract(processes);
    setProcesses(remaining);
}

// ------------------------------------------------------------ XML

bool VariablesResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    if (attributes.hasAttribute(QLatin1String("language")))
        m_language = languageFromName(attributes.value(QLatin1String("language")).toString());
    while (xmlNextChildElement(reader)) {
        if (reader.name() != QLatin1String("variable"))
            continue;  // not consumed: its children are looked at in turn
        auto variable = std::make_unique<Variable>();
        if (!variable->readXml(reader, errorText))
            return false;
        m_variables.push_back(std::move(variable));
    }
    return true;
}

void VariablesResponse::writeVariables(QXmlStreamWriter &writer) const
{
    for (const auto &variable : m_variables)
        variable->writeXml(writer);
}

void VariablesResponse::writeBody(QXmlStreamWriter &writer) const
{
    // The attribute joins the start tag the caller opened, so it must precede the first record.
    if (m_language != 0)
        writer.writeAttribute(QStringLiteral("language"), languageName(m_language));
    writeVariables(writer);
}

void VariablesResponse::collapseAggregates()
{
    for (const auto &variable : m_variables)
        variable->collapseAggregates();
}

void VariablesResponse::fillBucket(int rank, const ProcessSet &all)
{
    const int bucket = Variable::bucketOf(rank, all);
    if (bucket < 0)
        return;
    for (const auto &variable : m_variables)
        variable->fillBucket(bucket);
}

void VariablesResponse::fillSummary()
{
    // The union has to be complete before any record is filled, so that a process lands in the
    // same bucket everywhere. With A on 0 to 3 and B on 0 to 7, process 2 goes to 2 * 24 / 8 = 6
    // in both; A alone would put it in 12.
    ProcessSet all;
    for (const auto &variable : m_variables)
        all.unite(variable->threads());
    for (const auto &variable : m_variables)
        variable->fillSummary(all);
}
