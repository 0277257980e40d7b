/*
 * Turns a watchpoint reply into a document and back, and folds matching replies from several
 * processes into one. Writer and reader share the reply name and use the same parameter names and
 * type words, so a change on one side must be made on the other too. Merging changes the pin texts
 * in place, and a merged reply is written with those texts.
 */
#include "protocol/replies/watchaddedresponse.h"

#include "protocol/replies/replyparameters.h"
#include "protocol/replies/responsecreators.h"

#include <QCoreApplication>

KYR_REGISTER_RESPONSE("watch added", WatchAddedResponse)

namespace {
const char watchReplyName[] = "watch added";
}

WatchAddedResponse::WatchAddedResponse() = default;

WatchAddedResponse::~WatchAddedResponse() = default;

bool WatchAddedResponse::merge(const Command *, Response *other)
{
    auto *typed = dynamic_cast<WatchAddedResponse *>(other);
    // A cast that fails, or a reply that differs in id, success or hardware, is refused before any
    // member changes, so this reply stays as it was. The error texts are not compared.
    if (!typed || typed->m_success != m_success || typed->m_id != m_id || typed->m_hardware != m_hardware)
        return false;
    // The placeholder is sticky: after 0x10 meets 0x20, a third reply with 0x10 differs from the
    // placeholder and just sets it again.
    if (typed->m_pinAddress != m_pinAddress)
        m_pinAddress = QCoreApplication::translate("WatchAddedResponse", "<multiple addresses>");
    if (typed->m_pinType != m_pinType)
        m_pinType = QCoreApplication::translate("WatchAddedResponse", "<multiple types>");
    mergeFrom(*typed);
    return true;
}

QDomDocument *WatchAddedResponse::toDocument() const
{
    using namespace ReplyParameters;
    QDomElement root;
    QDomDocument *document = newReplyDocument(QLatin1String(watchReplyName), &root);
    appendParameter(*document, root, QStringLiteral("id"), QStringLiteral("int"), QString::number(m_id));
    appendParameter(*document, root, QStringLiteral("success"), QStringLiteral("bool"), yesNo(m_success));
    appendParameter(*document, root, QStringLiteral("hardware"), QStringLiteral("bool"), yesNo(m_hardware));
    if (!m_error.isEmpty())
        appendParameter(*document, root, QStringLiteral("error"), QStringLiteral("QString"), m_error);
    // The type is written only beside an address.
    if (!m_pinAddress.isEmpty()) {
        appendParameter(*document, root, QStringLiteral("pin address"), QStringLiteral("QString"), m_pinAddress);
        if (!m_pinType.isEmpty())
            appendParameter(*document, root, QStringLiteral("pin type"), QStringLiteral("QString"), m_pinType);
    }
    return document;
}

bool WatchAddedResponse::fromDocument(QDomElement element)
{
    using namespace ReplyParameters;
    // Only the id's reader can report a bad text; the others accept what they find.
    const std::vector<Field> fields = {
        {"id", "int", [this](const QDomElement &e) { return readInt(e.text(), &m_id); }, true},
        {"success", "bool", [this](const QDomElement &e) { m_success = isYes(e.text()); return true; }, true},
        {"hardware", "bool", [this](const QDomElement &e) { m_hardware = isYes(e.text()); return true; }},
        {"pin address", "QString", [this](const QDomElement &e) { m_pinAddress = e.text(); return true; }},
        {"pin type", "QString", [this](const QDomElement &e) { m_pinType = e.text(); return true; }},
        {"error", "QString", [this](const QDomElement &e) { m_error = e.text(); return true; }},
    };
    return readParameters(element, QLatin1String(watchReplyName), fields);
}
