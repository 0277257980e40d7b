#include "protocol/replies/filesresponse.h"

#include "protocol/replies/replyparameters.h"
#include "protocol/replies/responsecreators.h"

#include <QDomText>

KYR_REGISTER_RESPONSE("files", FilesResponse)

namespace {

// The text directly inside an element, without that of its children.
QString filesOwnElementText(const QDomElement &element)
{
    QString text;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isText() || node.isCDATASection())
            text += node.toCharacterData().data();
    }
    return text;
}

} // namespace

FilesResponse::FilesResponse()
    : Response(QStringLiteral("files"))
{
}

FilesResponse::~FilesResponse() = default;

QSet<QString> FilesResponse::allFiles() const
{
    if (m_allFilesCache.isEmpty()) {
        for (auto it = m_files.constBegin(); it != m_files.constEnd(); ++it) {
            for (const QString &file : it.value())
                m_allFilesCache.insert(file);
        }
    }
    return m_allFilesCache;
}

bool FilesResponse::merge(const Command *, Response *other)
{
    auto *typed = dynamic_cast<FilesResponse *>(other);
    if (!typed)
        return false;
    m_allFilesCache.clear();
    for (auto it = typed->m_files.constBegin(); it != typed->m_files.constEnd(); ++it) {
        auto mine = m_files.find(it.key());
        if (mine == m_files.end()) {
            m_files.insert(it.key(), it.value());
            continue;
        }
        for (const QString &file : it.value()) {
            if (!mine->contains(file))
                mine->append(file);
        }
    }
    mergeFrom(*typed);
    return true;
}

QDomDocument *FilesResponse::toDocument() const
{
    QDomElement root;
    QDomDocument *document = ReplyParameters::newReplyDocument(QStringLiteral("files"), &root);
    QDomElement parameter = ReplyParameters::appendParameter(*document, root, QStringLiteral("files"),
                                                             QStringLiteral("QVariantMap"), QString());
    int count = 0;
    for (auto it = m_files.constBegin(); it != m_files.constEnd(); ++it) {
        QDomElement binary = document->createElement(QStringLiteral("binary"));
        binary.appendChild(document->createTextNode(it.key()));
        for (const QString &file : it.value()) {
            QDomElement source = document->createElement(QStringLiteral("source_file"));
            source.appendChild(document->createTextNode(file));
            binary.appendChild(source);
            ++count;
        }
        parameter.appendChild(binary);
    }
    parameter.setAttribute(QStringLiteral("num_files"), count);
    return document;
}

bool FilesResponse::fromDocument(QDomElement element)
{
    m_allFilesCache.clear();
    if (element.tagName() != QLatin1String("response") || element.attribute(QStringLiteral("name")) != QLatin1String("files"))
        return false;
    bool seen = false;
    for (QDomElement parameter = element.firstChildElement(QStringLiteral("parameter")); !parameter.isNull();
         parameter = parameter.nextSiblingElement(QStringLiteral("parameter"))) {
        if (parameter.attribute(QStringLiteral("name")) != QLatin1String("files")
            || parameter.attribute(QStringLiteral("type")) != QLatin1String("QVariantMap"))
            continue;
        seen = true;
        for (QDomElement binary = parameter.firstChildElement(QStringLiteral("binary")); !binary.isNull();
             binary = binary.nextSiblingElement(QStringLiteral("binary"))) {
            QStringList sources;
            for (QDomElement file = binary.firstChildElement(); !file.isNull(); file = file.nextSiblingElement())
                sources.append(file.text());
            m_files.insert(filesOwnElementText(binary), sources);
        }
    }
    return seen;
}
