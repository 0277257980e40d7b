#pragma once

// "retrieve source file": the text of one source file from the remote
// system and its full path. Document form: the parameters "full file path"
// (required) and "source code", both QString, written as CDATA.

#include "protocol/replies/response.h"

class SourceFileResponse : public Response
{
public:
    SourceFileResponse();
    ~SourceFileResponse() override;

    QString fullFilePath() const { return m_fullFilePath; }
    // Null when the reply carried no source code.
    QString sourceCode() const { return m_sourceCode; }
    void setFullFilePath(const QString &path) { m_fullFilePath = path; }
    void setSourceCode(const QString &code) { m_sourceCode = code; }

    QDomDocument *toDocument() const override;
    bool fromDocument(QDomElement element) override;

private:
    QString m_fullFilePath;
    QString m_sourceCode;
};
