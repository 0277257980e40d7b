#pragma once

// The backend reply "success": whether a command succeeded, with an error
// text when it did not. Both travel as attributes of the reply element
// ("success" = "yes"/"no", "error" when not empty). It is read only element
// by element; the document road reads nothing and refuses it.

#include "protocol/replies/response.h"

#include <QString>

class SuccessResponse : public Response
{
public:
    SuccessResponse(bool success, const QString &name);
    ~SuccessResponse() override;

    bool success() const { return m_success; }
    // Null when the reply carried none.
    const QString &error() const { return m_error; }

    void readAttributes(const QString &elementName, const SaxAttributes &attributes) override;
    // Equal flags and both error texts empty or both not: the headers merge
    // (this reply's text stays).
    bool merge(const Command *command, Response *other) override;
    void writeBody(QXmlStreamWriter &writer) const override;
    bool fromDocument(QDomElement element) override;

private:
    bool m_success = false;
    QString m_error;
};
