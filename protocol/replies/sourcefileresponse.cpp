/*
 * Carries a file path and its text between member strings and the document form, leaning on
 * ReplyParameters for the element layout. A null source text means that none was sent, and both
 * directions keep that apart from an empty file.
 */
#include "protocol/replies/sourcefileresponse.h"

#include "protocol/replies/replyparameters.h"
#include "protocol/replies/responsecreators.h"

KYR_REGISTER_RESPONSE("retrieve source file", SourceFileResponse)

SourceFileResponse::SourceFileResponse()
    : Response(QStringLiteral("retrieve source file"))
{
}

SourceFileResponse::~SourceFileResponse() = default;

QDomDocument *SourceFileResponse::toDocument() const
{
    QDomElement root;
    QDomDocument *document = ReplyParameters::newReplyDocument(QStringLiteral("retrieve source file"), &root);
    QDomElement path = ReplyParameters::appendParameter(*document, root, QStringLiteral("full file path"),
                                                        QStringLiteral("QString"), QString());
    path.appendChild(document->createCDATASection(m_fullFilePath));
    // An empty text that is not null still gets its parameter, so an empty file survives the round
    // trip.
    if (!m_sourceCode.isNull()) {
        QDomElement code = ReplyParameters::appendParameter(*document, root, QStringLiteral("source code"),
                                                            QStringLiteral("QString"), QString());
        code.appendChild(document->createCDATASection(m_sourceCode));
    }
    return document;
}

bool SourceFileResponse::fromDocument(QDomElement element)
{
    using namespace ReplyParameters;
    const std::vector<Field> fields = {
        {"full file path", "QString", [this](const QDomElement &e) { m_fullFilePath = e.text(); return true; }, true},
        {"source code", "QString",
         [this](const QDomElement &e) {
             const QString text = e.text();
             // The parameter was present, so a null text becomes an empty one; left null, it would
             // read as no source code at all.
             m_sourceCode = text.isNull() ? QString(QLatin1String("")) : text;
             return true;
         }},
    };
    return readParameters(element, QStringLiteral("retrieve source file"), fields);
}
