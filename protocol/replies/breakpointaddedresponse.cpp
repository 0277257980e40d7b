/*
 * Converts the answer to setting a breakpoint to and from XML, and merges equal answers. Reading
 * goes through a table of fields whose functions store straight into the members; writing appends
 * the same parameters one by one. A nested condition reply is owned by this reply and takes part
 * in reading, writing and merging through its own methods.
 */
#include "protocol/replies/breakpointaddedresponse.h"

#include "protocol/replies/replyparameters.h"
#include "protocol/replies/responsecreators.h"

// The class has no default constructor, so the registration spells out how to create it. Both name
// strings must agree, since fromDocument() checks the reply against the one passed to the
// constructor.
KYR_REGISTER_RESPONSE_AS("breakpoint added", BreakpointAddedResponse,
                         new BreakpointAddedResponse(QStringLiteral("breakpoint added")))

BreakpointAddedResponse::BreakpointAddedResponse(const QString &replyName)
    : m_replyName(replyName)
{
}

BreakpointAddedResponse::~BreakpointAddedResponse() = default;

bool BreakpointAddedResponse::merge(const Command *command, Response *other)
{
    // The cast gives null for a null pointer or a reply of another class, and the merge is then
    // refused.
    auto *typed = dynamic_cast<BreakpointAddedResponse *>(other);
    if (!typed || typed->m_success != m_success || typed->m_id != m_id || typed->m_line != m_line
        || typed->m_undefined != m_undefined || typed->m_function != m_function)
        return false;
    if (bool(m_condition) != bool(typed->m_condition))
        return false;
    // The nested merge is tried after the plain comparisons, so a mismatch in those returns before
    // either condition is touched.
    if (m_condition && !m_condition->merge(command, typed->m_condition.get()))
        return false;
    mergeFrom(*typed);
    return true;
}

QDomDocument *BreakpointAddedResponse::toDocument() const
{
    using namespace ReplyParameters;
    QDomElement root;
    QDomDocument *document = newReplyDocument(m_replyName, &root);
    appendParameter(*document, root, QStringLiteral("id"), QStringLiteral("int"), QString::number(m_id));
    appendParameter(*document, root, QStringLiteral("success"), QStringLiteral("bool"), yesNo(m_success));
    appendParameter(*document, root, QStringLiteral("undefined"), QStringLiteral("bool"), yesNo(m_undefined));
    if (!m_error.isEmpty())
        appendParameter(*document, root, QStringLiteral("error"), QStringLiteral("QString"), m_error);
    appendParameter(*document, root, QStringLiteral("filename"), QStringLiteral("QString"), m_fileName);
    appendParameter(*document, root, QStringLiteral("line"), QStringLiteral("int"), QString::number(m_line));
    // Tests for null, not for empty: an empty function name is still written, which keeps it
    // distinct from no function at all.
    if (!m_function.isNull())
        appendParameter(*document, root, QStringLiteral("function"), QStringLiteral("QString"), m_function);
    if (m_condition) {
        QDomElement parameter = appendParameter(*document, root, QStringLiteral("condition"),
                                                QStringLiteral("condition"), QString());
        // The nested document is temporary and freed at the end of this block, so its root is
        // imported as a deep copy that belongs to the outer document.
        std::unique_ptr<QDomDocument> nested(m_condition->toDocument());
        if (nested)
            parameter.appendChild(document->importNode(nested->documentElement(), true));
    }
    return document;
}

bool BreakpointAddedResponse::readCondition(const QDomElement &parameter)
{
    // Created before the nested reply is read, so condition() is not null after a "condition"
    // parameter even when the nested read fails.
    m_condition = std::make_unique<ConditionAddedResponse>();
    // The nested reply's verdict does not decide this one's; a nested reply
    // that fails stays empty.
    m_condition->fromDomElement(parameter.firstChildElement());
    return true;
}

bool BreakpointAddedResponse::fromDocument(QDomElement element)
{
    using namespace ReplyParameters;
    // Turns a null text into an empty one, so that a "function" parameter without text still
    // leaves m_function non-null.
    const auto text = [](const QDomElement &e) {
        const QString value = e.text();
        return value.isNull() ? QString(QLatin1String("")) : value;
    };
    const std::vector<Field> fields = {
        {"id", "int", [this](const QDomElement &e) { return readInt(e.text(), &m_id); }, true},
        {"success", "bool", [this](const QDomElement &e) { m_success = isYes(e.text()); return true; }, true},
        {"undefined", "bool", [this](const QDomElement &e) { m_undefined = isYes(e.text()); return true; }},
        {"filename", "QString", [this, text](const QDomElement &e) { m_fileName = text(e); return true; }},
        {"line", "int", [this](const QDomElement &e) { return readInt(e.text(), &m_line); }},
        {"function", "QString", [this, text](const QDomElement &e) { m_function = text(e); return true; }},
        {"condition", "condition", [this](const QDomElement &e) { return readCondition(e); }},
        {"error", "QString", [this, text](const QDomElement &e) { m_error = text(e); return true; }},
    };
    return readParameters(element, m_replyName, fields);
}
