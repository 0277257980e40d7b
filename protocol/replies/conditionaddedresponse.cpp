#include "protocol/replies/conditionaddedresponse.h"

#include "protocol/replies/replyparameters.h"
#include "protocol/replies/responsecreators.h"

KYR_REGISTER_RESPONSE("condition added", ConditionAddedResponse)

namespace {
const char conditionReplyName[] = "condition added";
}

ConditionAddedResponse::ConditionAddedResponse() = default;

ConditionAddedResponse::~ConditionAddedResponse() = default;

bool ConditionAddedResponse::merge(const Command *, Response *other)
{
    auto *typed = dynamic_cast<ConditionAddedResponse *>(other);
    if (!typed || typed->m_oldBreakpoint != m_oldBreakpoint || typed->m_conditionSuccess != m_conditionSuccess)
        return false;
    mergeFrom(*typed);
    return true;
}

QDomDocument *ConditionAddedResponse::toDocument() const
{
    using namespace ReplyParameters;
    QDomElement root;
    QDomDocument *document = newReplyDocument(QLatin1String(conditionReplyName), &root);
    appendParameter(*document, root, QStringLiteral("old breakpoint"), QStringLiteral("int"),
                    QString::number(m_oldBreakpoint));
    appendParameter(*document, root, QStringLiteral("condition success"), QStringLiteral("int"),
                    QString::number(m_conditionSuccess));
    if (!m_error.isEmpty())
        appendParameter(*document, root, QStringLiteral("error"), QStringLiteral("QString"), m_error);
    return document;
}

bool ConditionAddedResponse::fromDocument(QDomElement element)
{
    using namespace ReplyParameters;
    const std::vector<Field> fields = {
        {"old breakpoint", "int", [this](const QDomElement &e) { return readInt(e.text(), &m_oldBreakpoint); }, true},
        {"condition success", "int", [this](const QDomElement &e) { return readInt(e.text(), &m_conditionSuccess); }, true},
        {"error", "QString", [this](const QDomElement &e) { m_error = e.text(); return true; }},
    };
    return readParameters(element, QLatin1String(conditionReplyName), fields);
}
