#include "protocol/replies/progressresponse.h"

#include "protocol/replies/replyparameters.h"
#include "protocol/replies/responsecreators.h"

#include <QDomDocument>
#include <QDomElement>

KYR_REGISTER_RESPONSE("progress", ProgressResponse)

ProgressResponse::ProgressResponse()
{
    setMore(true);
}

ProgressResponse::~ProgressResponse() = default;

bool ProgressResponse::merge(const Command *, Response *other)
{
    auto *progress = dynamic_cast<ProgressResponse *>(other);
    if (!progress)
        return false;
    mergeFrom(*progress);
    m_progress += progress->m_progress;
    return true;
}

QDomDocument *ProgressResponse::toDocument() const
{
    QDomElement root;
    QDomDocument *document = ReplyParameters::newReplyDocument(QStringLiteral("progress"), &root);
    ReplyParameters::appendParameter(*document, root, QStringLiteral("text"), QStringLiteral("QString"), m_text);
    ReplyParameters::appendParameter(*document, root, QStringLiteral("progress"), QStringLiteral("float"),
                                     QString::number(double(m_progress), 'g', 6));
    return document;
}

bool ProgressResponse::fromDocument(QDomElement element)
{
    const std::vector<ReplyParameters::Field> fields = {
        {"text", "QString", [this](const QDomElement &p) { m_text = p.text(); return true; }, true},
        {"progress", "float",
         [this](const QDomElement &p) {
             bool ok = false;
             const float value = p.text().toFloat(&ok);
             if (ok)
                 m_progress = value;
             return ok;
         },
         true},
    };
    return ReplyParameters::readParameters(element, QStringLiteral("progress"), fields);
}
